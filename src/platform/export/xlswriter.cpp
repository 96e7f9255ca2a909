#include "xlswriter.h"

#include "compoundfile.h"
#include "savefile.h"

#include <QHash>
#include <QLocale>
#include <QMap>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv::exporting {

namespace {

// Record types.
constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kWindow1 = 0x003D;
constexpr quint16 kFont = 0x0031;
constexpr quint16 kXf = 0x00E0;
constexpr quint16 kStyle = 0x0293;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kSst = 0x00FC;
constexpr quint16 kExtSst = 0x00FF;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kDefColWidth = 0x0055;
constexpr quint16 kColInfo = 0x007D;
constexpr quint16 kDimensions = 0x0200;
constexpr quint16 kLabelSst = 0x00FD;
constexpr quint16 kNumber = 0x0203;
constexpr quint16 kWindow2 = 0x023E;

constexpr quint8 kUtf16Flag = 0x01;
constexpr int kStyleXfs = 15; // the format wants 15 style XFs before the cell XFs
constexpr int kNormalFont = 0;
constexpr int kBoldFont = 1;

// A BIFF stream built record by record; a record's length is filled in when it ends.
class BiffStream {
public:
    void begin(quint16 type)
    {
        m_start = m_bytes.size();
        u16(type);
        u16(0);
    }
    void end() { qToLittleEndian(quint16(length()), m_bytes.data() + m_start + 2); }
    // Bytes of data in the open record.
    qsizetype length() const { return m_bytes.size() - m_start - 4; }
    qsizetype recordOffset() const { return m_bytes.size() - m_start; }
    qsizetype size() const { return m_bytes.size(); }

    void u8(quint8 v) { m_bytes.append(char(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_bytes.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_bytes.append(b, 4);
    }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        m_bytes.append(b, 8);
    }
    void utf16(const QChar *s, qsizetype n)
    {
        const qsizetype at = m_bytes.size();
        m_bytes.resize(at + 2 * n);
        qToLittleEndian<quint16>(s, n, m_bytes.data() + at);
    }
    void zeros(qsizetype n) { m_bytes.append(n, '\0'); }
    void patch32(qsizetype at, quint32 v) { qToLittleEndian(v, m_bytes.data() + at); }
    void reserve(qsizetype n) { m_bytes.reserve(n); }

    void record(quint16 type, std::initializer_list<quint16> words)
    {
        begin(type);
        for (quint16 w : words)
            u16(w);
        end();
    }
    // Short string with an 8-bit length, always UTF-16.
    void shortString(const QString &s)
    {
        u8(quint8(s.size()));
        u8(kUtf16Flag);
        utf16(s.constData(), s.size());
    }

    QByteArray take() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;
    qsizetype m_start = 0;
};

struct XfKey {
    bool bold;
    Alignment alignment;
    bool wrap;
    int key() const { return (bold ? 1 : 0) | (int(alignment) << 1) | (wrap ? 8 : 0); }
};

void writeBof(BiffStream &s, quint16 kind)
{
    s.begin(kBof);
    s.u16(0x0600); // BIFF8
    s.u16(kind);
    s.u16(0x0DBB); // build
    s.u16(0x07CC); // year
    s.u32(0);
    s.u32(0x00000006);
    s.end();
}

void writeFont(BiffStream &s, bool bold)
{
    s.begin(kFont);
    s.u16(200);               // 10 points, in twips
    s.u16(bold ? 0x0001 : 0); // the old bold bit, which some readers still go by
    s.u16(0x7FFF);            // window text colour
    s.u16(bold ? 700 : 400);
    s.u16(0); // no super- or subscript
    s.u8(0);  // no underline
    s.u8(0);  // family
    s.u8(0);  // character set
    s.u8(0);
    s.shortString(QStringLiteral("Arial"));
    s.end();
}

void writeXf(BiffStream &s, int font, bool style, Alignment alignment, bool wrap)
{
    s.begin(kXf);
    s.u16(quint16(font));
    s.u16(0); // General number format
    // Locked; a style XF has no parent (0xFFF), a cell XF the Normal style.
    s.u16(style ? 0xFFF5 : 0x0001);
    quint8 align = 0x20; // bottom
    if (!style)
        align |= alignment == Alignment::Left ? 1 : alignment == Alignment::Centre ? 2 : 3;
    if (wrap)
        align |= 0x08;
    s.u8(align);
    s.u8(0);                   // no rotation
    s.u8(0);                   // no indent
    s.u8(style ? 0x00 : 0xF8); // a cell XF sets every attribute itself
    s.u32(0);                  // no borders
    s.u32(0);
    s.u16(0x20C0); // no pattern; system colours
    s.end();
}

// The shared string table: unique strings in order of first use.
class StringTable {
public:
    quint32 index(const QString &s)
    {
        ++m_total;
        const auto it = m_index.constFind(s);
        if (it != m_index.cend())
            return *it;
        const quint32 n = quint32(m_strings.size());
        m_index.insert(s, n);
        m_strings.append(s);
        return n;
    }

    // SST with CONTINUE records as needed, then EXTSST.
    void write(BiffStream &s) const
    {
        const qsizetype unique = m_strings.size();
        const qsizetype bucketSize = std::max<qsizetype>(8, (unique + 127) / 128);
        QList<std::pair<quint32, quint16>> buckets;

        s.begin(kSst);
        s.u32(m_total);
        s.u32(quint32(unique));
        const auto room = [&] { return kBiffMaxRecordData - s.length(); };
        const auto nextRecord = [&] {
            s.end();
            s.begin(kContinue);
        };
        for (qsizetype i = 0; i < unique; ++i) {
            const QString &str = m_strings.at(i);
            const qsizetype n = str.size();
            // The length and flags stay with the first character (or surrogate pair).
            if (room() < 3 + (n > 0 ? 4 : 0))
                nextRecord();
            if (i % bucketSize == 0)
                buckets.append({quint32(s.size()), quint16(s.recordOffset())});
            s.u16(quint16(n));
            s.u8(kUtf16Flag);
            qsizetype at = 0;
            while (at < n) {
                qsizetype part = std::min(room() / 2, n - at);
                // A surrogate pair stays in one record.
                if (part > 0 && at + part < n && str.at(at + part - 1).isHighSurrogate())
                    --part;
                s.utf16(str.constData() + at, part);
                at += part;
                if (at < n) {
                    nextRecord();
                    s.u8(kUtf16Flag); // a string going on repeats its flags
                }
            }
        }
        s.end();

        s.begin(kExtSst);
        s.u16(quint16(bucketSize));
        for (const auto &[streamPos, recordPos] : buckets) {
            s.u32(streamPos);
            s.u16(recordPos);
            s.u16(0);
        }
        s.end();
    }

private:
    QHash<QString, quint32> m_index;
    QStringList m_strings;
    quint32 m_total = 0;
};

} // namespace

int xlsColumnWidth(int pixels)
{
    if (pixels <= 0)
        return 0;
    return int(std::min<qint64>(qint64(pixels) * 256 / 7, 0xFFFF));
}

QString cutAtCharacter(const QString &text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    qsizetype n = maxChars;
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

std::optional<QByteArray> xlsBytes(const Sheet &sheet, QString *error)
{
    const QList<qsizetype> shown = sheet.shownColumns();
    const qsizetype rowCount = sheet.rows.size() + 1;
    if (rowCount > kXlsMaxRows) {
        if (error)
            *error =
                QStringLiteral("The sheet has %1 rows with its header; an Excel 97-2003 workbook holds at most %2.")
                    .arg(rowCount)
                    .arg(kXlsMaxRows);
        return std::nullopt;
    }
    if (shown.size() > kXlsMaxColumns) {
        if (error)
            *error = QStringLiteral("The sheet has %1 columns; an Excel 97-2003 workbook holds at most %2.")
                         .arg(shown.size())
                         .arg(kXlsMaxColumns);
        return std::nullopt;
    }

    // Cell formats: one XF per kind of cell that occurs, after the style XFs and the default.
    QMap<int, quint16> xfIndex;
    QList<XfKey> xfs;
    const auto xfFor = [&](XfKey k) {
        const auto it = xfIndex.constFind(k.key());
        if (it != xfIndex.cend())
            return *it;
        const quint16 index = quint16(kStyleXfs + 1 + xfs.size());
        xfIndex.insert(k.key(), index);
        xfs.append(k);
        return index;
    };
    QList<quint16> headerXf, cellXf;
    for (const qsizetype c : shown) {
        const SheetColumn &col = sheet.columns.at(c);
        headerXf.append(xfFor({true, col.alignment, false}));
        cellXf.append(xfFor({false, col.alignment, col.wrap}));
    }

    // The worksheet first, so the string table is complete before the globals are written.
    StringTable strings;
    BiffStream ws;
    ws.reserve(qsizetype(sheet.rows.size()) * shown.size() * 14 + 4096);
    writeBof(ws, 0x0010);
    ws.record(kDefColWidth, {8});
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const SheetColumn &col = sheet.columns.at(shown.at(i));
        ws.begin(kColInfo);
        ws.u16(quint16(i));
        ws.u16(quint16(i));
        ws.u16(quint16(xlsColumnWidth(col.widthPixels)));
        ws.u16(cellXf.at(i));
        ws.u16(0);
        ws.u16(0);
        ws.end();
    }
    ws.begin(kDimensions);
    ws.u32(0);
    ws.u32(quint32(rowCount));
    ws.u16(0);
    ws.u16(quint16(shown.size()));
    ws.u16(0);
    ws.end();
    const auto label = [&](qsizetype row, qsizetype col, quint16 xf, const QString &text) {
        if (text.isEmpty())
            return;
        ws.begin(kLabelSst);
        ws.u16(quint16(row));
        ws.u16(quint16(col));
        ws.u16(xf);
        ws.u32(strings.index(cutAtCharacter(text, kXlsMaxCellChars)));
        ws.end();
    };
    for (qsizetype i = 0; i < shown.size(); ++i)
        label(0, i, headerXf.at(i), sheet.columns.at(shown.at(i)).header);
    for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const qsizetype c = shown.at(i);
            const QString text = sheet.cell(r, c);
            double value = 0;
            if (sheet.columns.at(c).numeric && readsAsNumber(text, &value)) {
                ws.begin(kNumber);
                ws.u16(quint16(r + 1));
                ws.u16(quint16(i));
                ws.u16(cellXf.at(i));
                ws.f64(value);
                ws.end();
            } else {
                label(r + 1, i, cellXf.at(i), text);
            }
        }
    }
    ws.begin(kWindow2);
    ws.u16(0x06B6); // grid, headers, zeros, outline symbols shown; selected
    ws.u16(0);
    ws.u16(0);
    ws.u32(0x40); // default grid colour
    ws.u16(0);
    ws.u16(0);
    ws.u32(0);
    ws.end();
    ws.record(kEof, {});

    BiffStream wb;
    writeBof(wb, 0x0005);
    wb.record(kCodePage, {1200}); // UTF-16
    wb.begin(kWindow1);
    wb.u16(0);
    wb.u16(0);
    wb.u16(0x4000);
    wb.u16(0x2000);
    wb.u16(0x0038); // scroll bars and sheet tabs shown
    wb.u16(0);
    wb.u16(0);
    wb.u16(1);
    wb.u16(600);
    wb.end();
    // Font index 4 does not exist in the format, so the two used fonts come first.
    writeFont(wb, false);
    writeFont(wb, true);
    writeFont(wb, false);
    writeFont(wb, false);
    for (int i = 0; i < kStyleXfs; ++i)
        writeXf(wb, kNormalFont, true, Alignment::Left, false);
    writeXf(wb, kNormalFont, false, Alignment::Left, false);
    for (const XfKey &k : std::as_const(xfs))
        writeXf(wb, k.bold ? kBoldFont : kNormalFont, false, k.alignment, k.wrap);
    wb.record(kStyle, {0x8000, 0xFF00}); // built-in Normal on XF 0
    wb.begin(kBoundSheet);
    const qsizetype sheetOffsetAt = wb.size();
    wb.u32(0); // filled in below
    wb.u8(0);  // visible
    wb.u8(0);  // worksheet
    wb.shortString(QStringLiteral("Sheet1"));
    wb.end();
    strings.write(wb);
    wb.record(kEof, {});
    wb.patch32(sheetOffsetAt, quint32(wb.size()));

    QByteArray stream = wb.take();
    stream += ws.take();
    return compoundFile(QStringLiteral("Workbook"), stream);
}

bool saveXls(const Sheet &sheet, const QString &path, QString *error)
{
    const std::optional<QByteArray> bytes = xlsBytes(sheet, error);
    if (!bytes) {
        if (error)
            *error = QStringLiteral("Cannot save file \"%1\": %2").arg(path, *error);
        return false;
    }
    return saveBytes(path, *bytes, error);
}

} // namespace kv::exporting
