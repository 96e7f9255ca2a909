/*
 * Records QPainter drawing as an enhanced metafile held in memory. The device hands QPainter an
 * engine; begin opens a record buffer and writes the header, state changes are only noted, and
 * each drawing call first writes the clip, pen, brush or font records that it needs and then its
 * own. Shapes are mapped to device units before they are written, so the file holds no transform.
 * The end of painting completes the header and copies the bytes out, and only then can the device
 * return them.
 */
#include "emfdevice.h"

#include <QFontMetricsF>
#include <QImage>
#include <QMimeData>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QTransform>

#include <uemf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kv::exporting {

namespace {

constexpr int kDpi = 96;
// The reference screen of the header: 1920 x 1080 pixels at 96 dpi.
constexpr int kRefWidth = 1920;
constexpr int kRefHeight = 1080;

// Clamped before rounding, so that a huge coordinate still fits an int. Halves round away from
// zero: 2.5 gives 3 and -2.5 gives -3.
int toUnit(qreal v)
{
    return int(std::lround(std::clamp<qreal>(v, -1e8, 1e8)));
}

U_POINTL point(const QPointF &p)
{
    return point32_set(toUnit(p.x()), toUnit(p.y()));
}

// Bounds as the records want them: inclusive-inclusive device units.
U_RECTL bounds(const QRectF &r)
{
    // Grows outward to whole units, and QRect's right and bottom are already the last unit inside:
    // 0.5 to 3.2 becomes 0 to 3.
    const QRect i = r.toAlignedRect();
    return rectl_set(point32_set(i.left(), i.top()), point32_set(i.right(), i.bottom()));
}

// The records have no alpha: a translucent colour is laid on white, the usual ground.
U_COLORREF colour(const QColor &c)
{
    const QColor rgb = c.toRgb();
    const int a = rgb.alpha();
    // Adding 127 rounds to the nearest value. Black at alpha 128 gives (0 + 255 * 127 + 127) / 255
    // = 127, while an opaque colour comes out unchanged.
    const auto flat = [a](int v) { return uint8_t((v * a + 255 * (255 - a) + 127) / 255); };
    return colorref_set(flat(rgb.red()), flat(rgb.green()), flat(rgb.blue()));
}

// Fainter fills are tints laid over what is already drawn (selection, hover); made opaque they
// would hide it, so they are left out.
constexpr int kFaintestFill = 128;

// A gradient is reduced to the colour of its first stop, because only solid brushes are written.
// The test whether to fill and the brush itself both use this, so they agree.
QColor brushColour(const QBrush &b)
{
    if (const QGradient *g = b.gradient(); g && !g->stops().isEmpty())
        return g->stops().first().second;
    return b.color();
}

} // namespace

// Claiming AllFeatures makes QPainter pass shapes on untransformed, so each drawing method has to
// apply m_transform itself.
class EmfPaintEngine : public QPaintEngine {
public:
    explicit EmfPaintEngine(const QSize &size) : QPaintEngine(AllFeatures), m_size(size) {}
    ~EmfPaintEngine() override { release(); }

    QByteArray bytes() const { return m_bytes; }

    bool begin(QPaintDevice *device) override;
    bool end() override;
    void updateState(const QPaintEngineState &changed) override;
    void drawPath(const QPainterPath &path) override;
    void drawPolygon(const QPointF *points, int pointCount, PolygonDrawMode mode) override;
    void drawLines(const QLineF *lines, int lineCount) override;
    void drawRects(const QRectF *rects, int rectCount) override;
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override;
    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags flags) override;
    void drawTextItem(const QPointF &p, const QTextItem &textItem) override;
    Type type() const override { return User; }

private:
    void put(char *record);
    void release();
    void selectPen();
    void selectBrush();
    void selectFont(const QFont &font);
    void selectClip();
    void setFillRule(Qt::FillRule rule);
    void replaceObject(uint32_t &current, uint32_t created);
    // The square root of the area factor gives one number for pen widths and font heights. Scaling
    // by 2 across and 8 down gives 4, and a plain rotation gives 1.
    qreal scale() const { return std::sqrt(std::abs(m_transform.determinant())); }
    bool drawsPen() const { return m_pen.style() != Qt::NoPen && m_pen.color().alpha() > 0; }
    bool drawsBrush() const { return m_brush.style() != Qt::NoBrush && brushColour(m_brush).alpha() >= kFaintestFill; }
    void polygonRecord(const QPolygonF &devicePoints, bool closed);

    QSize m_size;
    // Owned by the engine and null unless a recording is open, which the drawing methods test
    // before they write.
    EMFTRACK *m_et = nullptr;
    EMFHANDLES *m_eht = nullptr;
    // Stays set until the next begin, so that one failed record makes the whole recording yield no
    // bytes.
    bool m_failed = false;
    QByteArray m_bytes;

    QPen m_pen;
    QBrush m_brush;
    QTransform m_transform;
    // Set at the start, so that the first shape creates a pen and a brush.
    bool m_penDirty = true;
    bool m_brushDirty = true;
    // Handles of the objects now selected in the file; 0 means that none has been created yet.
    uint32_t m_penHandle = 0;
    uint32_t m_brushHandle = 0;
    uint32_t m_fontHandle = 0;
    QFont m_font;
    int m_fontHeight = 0;
    QColor m_textColour;
    // 0 is neither of the two fill modes, so the first filled shape writes its mode.
    int m_fillMode = 0;

    // In device units, already mapped.
    QRegion m_clip;
    bool m_clipEnabled = false;
    bool m_clipDirty = false;
};

// Called from begin, end and the destructor, so pointers must not be left dangling for a second
// call.
void EmfPaintEngine::release()
{
    if (m_et) {
        std::free(m_et->buf);
        std::free(m_et);
        m_et = nullptr;
    }
    if (m_eht)
        emf_htable_free(&m_eht);
}

// Takes over the record: the last argument has emf_append free it once it is copied, so callers do
// not free what they pass. A null record, as from a failed allocation, only sets m_failed, which
// spares the drawing methods a check after each record.
void EmfPaintEngine::put(char *record)
{
    if (!record || !m_et) {
        m_failed = true;
        return;
    }
    if (emf_append(reinterpret_cast<PU_ENHMETARECORD>(record), m_et, 1) != 0)
        m_failed = true;
}

bool EmfPaintEngine::begin(QPaintDevice *)
{
    release();
    m_bytes.clear();
    m_failed = false;
    // The tracker is made here rather than by emf_start, which would open a file.
    constexpr size_t initial = 64 * 1024;
    // Zeroed, so the counts of bytes and records start at 0.
    m_et = static_cast<EMFTRACK *>(std::calloc(1, sizeof(EMFTRACK)));
    if (m_et) {
        m_et->buf = static_cast<char *>(std::malloc(initial));
        m_et->allocated = m_et->buf ? initial : 0;
        m_et->chunk = initial;
    }
    if (!m_et || !m_et->buf || emf_htable_create(128, 128, &m_eht) != 0) {
        release();
        return false;
    }
    // The engine can record more than once. Handles from an earlier recording belong to a table
    // now freed, and a new file starts with no objects, so the state must not carry over.
    m_pen = QPen();
    m_brush = QBrush();
    m_transform = QTransform();
    m_penDirty = m_brushDirty = true;
    m_penHandle = m_brushHandle = m_fontHandle = 0;
    m_font = QFont();
    m_fontHeight = 0;
    m_textColour = QColor();
    m_fillMode = 0;
    m_clip = QRegion();
    m_clipEnabled = false;
    m_clipDirty = false;

    // At least one unit each way, so that an empty size does not give negative bounds.
    const int w = std::max(1, m_size.width());
    const int h = std::max(1, m_size.height());
    const U_RECTL device = rectl_set(point32_set(0, 0), point32_set(w - 1, h - 1));
    // In 0.01 mm at 96 dpi.
    const U_RECTL frame = rectl_set(point32_set(0, 0), point32_set((w - 1) * 2540 / kDpi, (h - 1) * 2540 / kDpi));
    // Must be the first record, since end finds the header at the start of the buffer. The
    // reference screen comes to 1920 * 254 / 960 = 508 mm by 285 mm.
    put(U_EMRHEADER_set(device, frame, nullptr, 0, nullptr, sizel_set(kRefWidth, kRefHeight),
                        sizel_set(kRefWidth * 254 / (kDpi * 10), kRefHeight * 254 / (kDpi * 10)), 0));
    put(U_EMRSETMAPMODE_set(U_MM_TEXT));
    put(U_EMRSETBKMODE_set(U_TRANSPARENT));
    // drawTextItem gives the position of the baseline, so the file must place text by it too.
    put(U_EMRSETTEXTALIGN_set(U_TA_BASELINE));
    return !m_failed;
}

bool EmfPaintEngine::end()
{
    if (!m_et)
        return false;
    // Deleted before the end record, which has to be the last one.
    for (uint32_t *h : {&m_penHandle, &m_brushHandle, &m_fontHandle}) {
        if (*h)
            put(deleteobject_set(h, m_eht));
    }
    put(U_EMREOF_set(0, nullptr, m_et));
    if (!m_failed) {
        // What emf_finish would fill in before writing a file.
        auto *header = reinterpret_cast<PU_EMRHEADER>(m_et->buf);
        // These totals are known only now. The count of handles is one above the peak because
        // index 0 is reserved for the metafile itself.
        header->nBytes = uint32_t(m_et->used);
        header->nRecords = m_et->records;
        header->nHandles = uint16_t(m_eht->peak + 1);
        // Copies the data, since release frees the buffer next.
        m_bytes = QByteArray(m_et->buf, qsizetype(m_et->used));
    }
    release();
    return !m_failed;
}

// Only notes what changed. The records wait until a shape needs them, so a pen that is set and
// replaced before anything is drawn leaves nothing in the file.
void EmfPaintEngine::updateState(const QPaintEngineState &changed)
{
    const DirtyFlags flags = changed.state();
    if (flags & DirtyTransform) {
        m_transform = changed.transform();
        m_penDirty = true; // widths scale with it
    }
    if (flags & DirtyPen) {
        m_pen = changed.pen();
        m_penDirty = true;
    }
    if (flags & DirtyBrush) {
        m_brush = changed.brush();
        m_brushDirty = true;
    }
    if (flags & DirtyClipEnabled) {
        m_clipEnabled = changed.isClipEnabled();
        m_clipDirty = true;
    }
    if (flags & (DirtyClipRegion | DirtyClipPath)) {
        // Mapped with the transform in force now, because a clip stays where it was set when the
        // transform changes later. A clip path becomes a polygon with whole-number corners.
        const QRegion region = (flags & DirtyClipRegion)
                                   ? changed.transform().map(changed.clipRegion())
                                   : QRegion(changed.transform().map(changed.clipPath()).toFillPolygon().toPolygon());
        switch (changed.clipOperation()) {
        case Qt::NoClip:
            m_clipEnabled = false;
            break;
        case Qt::ReplaceClip:
            m_clip = region;
            m_clipEnabled = true;
            break;
        case Qt::IntersectClip:
            // With clipping off, m_clip may hold an old region, so the new one is taken alone.
            m_clip = m_clipEnabled ? m_clip & region : region;
            m_clipEnabled = true;
            break;
        }
        m_clipDirty = true;
    }
}

// Selects the new object before deleting the old one, so that the object deleted is no longer in
// use. The handle is overwritten last, because the delete record still needs it.
void EmfPaintEngine::replaceObject(uint32_t &current, uint32_t created)
{
    put(selectobject_set(created, m_eht));
    if (current)
        put(deleteobject_set(&current, m_eht));
    current = created;
}

void EmfPaintEngine::selectPen()
{
    // Comes before the early return, since the clip can change while the pen does not.
    selectClip();
    if (!m_penDirty)
        return;
    m_penDirty = false;
    uint32_t style = U_PS_SOLID;
    switch (m_pen.style()) {
    case Qt::NoPen:
        style = U_PS_NULL;
        break;
    case Qt::DashLine:
        style = U_PS_DASH;
        break;
    case Qt::DotLine:
        style = U_PS_DOT;
        break;
    case Qt::DashDotLine:
    // Shares the dash-dot style; a custom dash pattern takes the default and is drawn solid.
    case Qt::DashDotDotLine:
        style = U_PS_DASHDOT;
        break;
    default:
        break;
    }
    // An invisible pen must still be selected as a null pen: a polygon record outlines with
    // whatever pen is current, so a shape that is only filled would otherwise get the previous
    // outline.
    if (m_pen.color().alpha() == 0)
        style = U_PS_NULL;
    // A cosmetic pen keeps one unit at any scale. Other widths scale but do not fall below 1:
    // width 2 at scale 3 gives 6, and 0.4 at scale 1 gives 1.
    const int width = m_pen.isCosmetic() ? 1 : std::max(1, toUnit(m_pen.widthF() * scale()));
    uint32_t handle = 0;
    put(createpen_set(&handle, m_eht, logpen_set(style, point32_set(width, 0), colour(m_pen.color()))));
    replaceObject(m_penHandle, handle);
}

void EmfPaintEngine::selectBrush()
{
    selectClip();
    if (!m_brushDirty)
        return;
    m_brushDirty = false;
    // A null brush is written for the same reason as a null pen: a polygon that is only outlined
    // would otherwise be filled with the last brush.
    const bool none = !drawsBrush();
    uint32_t handle = 0;
    put(createbrushindirect_set(&handle, m_eht,
                                logbrush_set(none ? U_BS_NULL : U_BS_SOLID, colour(brushColour(m_brush)), 0)));
    replaceObject(m_brushHandle, handle);
}

void EmfPaintEngine::selectFont(const QFont &font)
{
    // pixelSize is -1 for a font set in points, which is then converted at 96 dpi: 9 points give 9
    // * 96 / 72 = 12 pixels.
    const qreal pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * kDpi / 72.0;
    const int height = std::max(1, toUnit(pixels * scale()));
    // The scaled height is compared as well, because the same font under another transform needs a
    // new object.
    if (m_fontHandle && font == m_font && height == m_fontHeight)
        return;
    m_font = font;
    m_fontHeight = height;
    uint16_t face[U_LF_FACESIZE] = {};
    // Cut one short of the array, so that a closing zero remains.
    const QString family = font.family().left(U_LF_FACESIZE - 1);
    for (qsizetype i = 0; i < family.size(); ++i)
        face[i] = family.at(i).unicode();
    // A negative height is the character height, as a pixel size is.
    const U_LOGFONT lf = logfont_set(-height, 0, 0, 0, std::clamp(int(font.weight()), 1, 1000), font.italic(),
                                     font.underline(), font.strikeOut(), U_DEFAULT_CHARSET, U_OUT_DEFAULT_PRECIS,
                                     U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY, U_DEFAULT_PITCH | U_FF_DONTCARE, face);
    uint32_t handle = 0;
    put(extcreatefontindirectw_set(&handle, m_eht, reinterpret_cast<const char *>(&lf), nullptr));
    replaceObject(m_fontHandle, handle);
}

void EmfPaintEngine::selectClip()
{
    if (!m_clipDirty)
        return;
    m_clipDirty = false;
    // With clipping off, the whole picture is written as the region, because the file keeps its
    // last clip until another replaces it.
    const QRegion region = m_clipEnabled ? m_clip : QRegion(0, 0, m_size.width(), m_size.height());
    std::vector<U_RECTL> rects;
    // Region rectangles exclude their right and bottom edges, while QRect's right and bottom are
    // inside, hence the 1: ten units from 0 are written as 0 to 10.
    for (const QRect &r : region)
        rects.push_back(rectl_set(point32_set(r.left(), r.top()), point32_set(r.right() + 1, r.bottom() + 1)));
    const QRect b = region.boundingRect();
    // An empty clip shows nothing: a single empty rectangle says so.
    if (rects.empty())
        rects.push_back(rectl_set(point32_set(0, 0), point32_set(0, 0)));
    PU_RGNDATA data =
        rgndata_set(rgndataheader_set(U_NUM_RECTL(rects.size()), rectl_set(point32_set(b.left(), b.top()),
                                                                           point32_set(b.right() + 1, b.bottom() + 1))),
                    rects.data());
    // Without region data a null goes to put, which marks the recording as failed.
    put(data ? U_EMREXTSELECTCLIPRGN_set(U_RGN_COPY, data) : nullptr);
    // put frees only the record, so the region data is freed here.
    std::free(data);
}

void EmfPaintEngine::setFillRule(Qt::FillRule rule)
{
    const int mode = rule == Qt::WindingFill ? U_WINDING : U_ALTERNATE;
    if (mode != m_fillMode) {
        m_fillMode = mode;
        put(U_EMRSETPOLYFILLMODE_set(uint32_t(mode)));
    }
}

void EmfPaintEngine::drawPath(const QPainterPath &path)
{
    const bool stroke = drawsPen();
    const bool fill = drawsBrush();
    if (!m_et || (!stroke && !fill) || path.isEmpty())
        return;
    // Objects and fill mode are written before the path opens, so that only geometry stands
    // between its begin and end records.
    selectPen();
    selectBrush();
    setFillRule(path.fillRule());
    const QPainterPath p = m_transform.map(path);
    put(U_EMRBEGINPATH_set());
    for (int i = 0; i < p.elementCount(); ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        if (e.isMoveTo()) {
            put(U_EMRMOVETOEX_set(point(e)));
        } else if (e.isLineTo()) {
            put(U_EMRLINETO_set(point(e)));
        } else if (e.isCurveTo() && i + 2 < p.elementCount()) {
            // A curve takes three elements: this one is the first control point, and the next two
            // hold the second control point and the end point. The current position is the start,
            // so it is not repeated.
            const U_POINTL pts[3] = {point(e), point(p.elementAt(i + 1)), point(p.elementAt(i + 2))};
            put(U_EMRPOLYBEZIERTO_set(bounds(p.boundingRect()), 3, pts));
            i += 2;
        }
    }
    put(U_EMRENDPATH_set());
    const U_RECTL box = bounds(p.boundingRect());
    // Chosen by the same tests that let the shape through, so at least one of the two applies.
    put(stroke && fill ? U_EMRSTROKEANDFILLPATH_set(box) : fill ? U_EMRFILLPATH_set(box) : U_EMRSTROKEPATH_set(box));
}

// Expects points already in device units. A closed shape gets its last edge from the polygon
// record, so the first point need not be repeated.
void EmfPaintEngine::polygonRecord(const QPolygonF &devicePoints, bool closed)
{
    std::vector<U_POINTL> pts;
    pts.reserve(size_t(devicePoints.size()));
    for (const QPointF &p : devicePoints)
        pts.push_back(point(p));
    const U_RECTL box = bounds(devicePoints.boundingRect());
    put(closed ? U_EMRPOLYGON_set(box, uint32_t(pts.size()), pts.data())
               : U_EMRPOLYLINE_set(box, uint32_t(pts.size()), pts.data()));
}

void EmfPaintEngine::drawPolygon(const QPointF *points, int pointCount, PolygonDrawMode mode)
{
    if (!m_et || pointCount < 2)
        return;
    const QPolygonF poly = m_transform.map(QPolygonF(QList<QPointF>(points, points + pointCount)));
    // A polyline is never filled, so without a visible pen there is nothing to write.
    if (mode == PolylineMode) {
        if (!drawsPen())
            return;
        selectPen();
        polygonRecord(poly, false);
        return;
    }
    if (!drawsPen() && !drawsBrush())
        return;
    selectPen();
    selectBrush();
    // ConvexMode takes the odd-even branch, which fills a convex outline just as winding would.
    setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    polygonRecord(poly, true);
}

void EmfPaintEngine::drawLines(const QLineF *lines, int lineCount)
{
    if (!m_et || !drawsPen())
        return;
    selectPen();
    // Each line is a record of its own, so that separate lines are not joined.
    for (int i = 0; i < lineCount; ++i)
        polygonRecord(m_transform.map(QPolygonF({lines[i].p1(), lines[i].p2()})), false);
}

void EmfPaintEngine::drawRects(const QRectF *rects, int rectCount)
{
    // Goes through drawPolygon so that its four corners are mapped one by one and a rotated
    // rectangle keeps its shape.
    for (int i = 0; i < rectCount; ++i) {
        const QPolygonF poly(rects[i]);
        // QPolygonF(QRectF) repeats the first corner; the polygon closes itself.
        drawPolygon(poly.constData(), int(poly.size()) - 1, OddEvenMode);
    }
}

void EmfPaintEngine::drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr)
{
    drawImage(r, pm.toImage(), sr, Qt::AutoColor);
}

void EmfPaintEngine::drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags)
{
    if (!m_et || image.isNull())
        return;
    const QImage part = image.copy(sr.toAlignedRect());
    if (part.isNull())
        return;
    // Bitmaps carry no alpha here: transparent parts are laid on white.
    QImage flat(part.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        // In a block of its own, so that the painter has finished with the image before it is
        // flipped.
        QPainter p(&flat);
        p.drawImage(0, 0, part);
    }
    // Rows bottom-up, each pixel B, G, R, unused: what Format_RGB32 holds on a little-endian machine.
    flat = flat.mirrored(false, true);
    const int w = flat.width();
    const int h = flat.height();
    // At 32 bits a row needs no padding: 10 by 5 pixels take 200 bytes.
    const uint32_t bytes = uint32_t(w) * uint32_t(h) * 4;
    // 3780 pixels per metre is 96 dpi, rounded.
    PU_BITMAPINFO bmi = bitmapinfo_set(bitmapinfoheader_set(w, h, 1, 32, U_BI_RGB, bytes, 3780, 3780, 0, 0), nullptr);
    if (!bmi) {
        m_failed = true;
        return;
    }
    selectClip();
    // The record takes only an upright target, so the image fills the bounding rectangle of the
    // mapped one.
    const QRectF dest = m_transform.mapRect(r);
    put(U_EMRSTRETCHDIBITS_set(bounds(dest), point(dest.topLeft()),
                               point32_set(toUnit(dest.width()), toUnit(dest.height())), point32_set(0, 0),
                               point32_set(w, h), U_DIB_RGB_COLORS, U_SRCCOPY, bmi, bytes,
                               reinterpret_cast<char *>(flat.bits())));
    // The record holds its own copy of this header, so it is freed here.
    std::free(bmi);
}

void EmfPaintEngine::drawTextItem(const QPointF &p, const QTextItem &textItem)
{
    const QString text = textItem.text();
    // Text takes its colour from the pen, so without a pen none is drawn.
    if (!m_et || text.isEmpty() || m_pen.style() == Qt::NoPen)
        return;
    selectClip();
    const QFont font = textItem.font();
    selectFont(font);
    // m_textColour starts as an invalid colour, so the first text writes its colour.
    if (m_pen.color() != m_textColour) {
        m_textColour = m_pen.color();
        put(U_EMRSETTEXTCOLOR_set(colour(m_textColour)));
    }
    // Advances per UTF-16 unit, rounded on the running sum so that they do not drift; the
    // second half of a surrogate pair advances nothing.
    const QFontMetricsF metrics(font, paintDevice());
    const qreal s = scale();
    std::vector<uint16_t> units(size_t(text.size()));
    std::vector<uint32_t> dx(size_t(text.size()), 0);
    qreal x = 0;
    int placed = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        units[size_t(i)] = text.at(i).unicode();
        if (text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate())
            continue;
        // A surrogate pair is measured as one character, and its first half carries the whole
        // advance.
        const qsizetype n = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        x += metrics.horizontalAdvance(text.mid(i, n)) * s;
        const int to = toUnit(x);
        // With advances of 5.4 the sums 5.4, 10.8 and 16.2 round to 5, 11 and 16, so the steps are
        // 5, 6 and 5. Rounding each alone would give 15 in all. A backward step is written as 0,
        // because the values are unsigned.
        dx[size_t(i)] = uint32_t(std::max(0, to - placed));
        placed = to;
    }
    const QPointF at = m_transform.map(p);
    // The mapped point lies on the baseline, so the box starts one ascent above it.
    const QRectF box(at.x(), at.y() - metrics.ascent() * s, x, metrics.height() * s);
    // Right and bottom lie before left and top, which marks the rectangle as empty.
    const U_RECTL none = rectl_set(point32_set(0, 0), point32_set(-1, -1));
    char *emrtext = emrtext_set(point(at), U_NUM_STR(units.size()), 2, units.data(), U_ETO_NONE, none, dx.data());
    if (!emrtext) {
        m_failed = true;
        return;
    }
    put(U_EMREXTTEXTOUTW_set(bounds(box), U_GM_COMPATIBLE, 1.0f, 1.0f, reinterpret_cast<PU_EMRTEXT>(emrtext)));
    std::free(emrtext);
}

EmfDevice::EmfDevice(const QSize &pixels) : m_size(pixels), m_engine(std::make_unique<EmfPaintEngine>(pixels)) {}

EmfDevice::~EmfDevice() = default;

QPaintEngine *EmfDevice::paintEngine() const
{
    return m_engine.get();
}

QByteArray EmfDevice::bytes() const
{
    // Empty while a painter is active, since the bytes exist only after end; finish the painter
    // before calling this.
    return m_engine->isActive() ? QByteArray() : m_engine->bytes();
}

int EmfDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        // Multiplied before dividing, to keep precision in whole numbers: 960 pixels give 254 mm.
        return m_size.width() * 254 / (kDpi * 10);
    case PdmHeightMM:
        return m_size.height() * 254 / (kDpi * 10);
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        // Must match the resolution selectFont uses, or the advances measured for this device
        // would not fit the font height written.
        return kDpi;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // Qt expects this ratio as a scaled whole number; the factor alone stands for 1.
        return int(devicePixelRatioFScale());
    default:
        return QPaintDevice::metric(metric);
    }
}

QString emfMimeType()
{
    return QStringLiteral("image/x-emf");
}

QMimeData *emfMimeData(const QByteArray &emf)
{
    // Has no parent, so the caller owns it until it is handed on, for instance to the clipboard.
    auto *data = new QMimeData;
    data->setData(emfMimeType(), emf);
    return data;
}

} // namespace kv::exporting
