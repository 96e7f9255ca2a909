// The picture writers: widgets rendered into the metafile device come out of an independent
// converter (emf2svg) with their words as text; the records are walked here; JPEG is written
// at quality 80.

#include "export/emfdevice.h"
#include "export/jpegwriter.h"
#include "waits.h"

#include "tempdir.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QTableWidget>
#include <QTest>
#include <QXmlStreamReader>
#include <QtEndian>

#include <memory>

using namespace kv::exporting;

namespace {

// Type numbers as they stand in the first four bytes of a metafile record. walkRecords demands the
// header first and the end record last; the others are looked up by the tests.
constexpr quint32 kEmrHeader = 1;
constexpr quint32 kEmrPolygon = 3;
constexpr quint32 kEmrPolyline = 4;
constexpr quint32 kEmrEof = 14;
constexpr quint32 kEmrCreateBrushIndirect = 39;
constexpr quint32 kEmrBeginPath = 59;
constexpr quint32 kEmrStretchDibits = 81;
constexpr quint32 kEmrExtCreateFontIndirectW = 82;
constexpr quint32 kEmrExtTextOutW = 84;

// Record types in order, or a failed test when the records do not fill the file exactly or
// the header's counts disagree with them.
bool walkRecords(const QByteArray &emf, QList<quint32> &types)
{
    // A record starts with its type and its size, both 32-bit little-endian, and the size counts
    // these eight bytes too, so adding it leads to the next record. Types are appended to the
    // caller's list, which must be empty at the start or the count check below fails.
    qsizetype at = 0;
    while (at + 8 <= emf.size()) {
        const quint32 type = qFromLittleEndian<quint32>(emf.constData() + at);
        const quint32 size = qFromLittleEndian<quint32>(emf.constData() + at + 4);
        // A size of 0 would keep the walk in place for ever, and one past the end would lead to
        // reads outside the array. Records are also whole multiples of four bytes.
        if (size < 8 || size % 4 != 0 || at + qsizetype(size) > emf.size()) {
            qWarning("record %u at %lld has a bad size %u", type, qint64(at), size);
            return false;
        }
        types.append(type);
        at += size;
    }
    // The loop also ends when one to seven stray bytes remain, too few for another record head;
    // the first comparison catches those.
    if (at != emf.size() || types.isEmpty() || types.first() != kEmrHeader || types.last() != kEmrEof) {
        qWarning("the records do not make a whole metafile");
        return false;
    }
    // The header record keeps the length of the whole file at byte 48 and the number of records at
    // byte 52.
    const quint32 nBytes = qFromLittleEndian<quint32>(emf.constData() + 48);
    const quint32 nRecords = qFromLittleEndian<quint32>(emf.constData() + 52);
    if (nBytes != quint32(emf.size()) || nRecords != quint32(types.size())) {
        qWarning("header says %u bytes and %u records; found %lld and %lld", nBytes, nRecords, qint64(emf.size()),
                 qint64(types.size()));
        return false;
    }
    return true;
}

// The colours of the solid brushes the metafile makes, as 0xRRGGBB.
QList<quint32> solidBrushColours(const QByteArray &emf)
{
    QList<quint32> colours;
    for (qsizetype at = 0; at + 8 <= emf.size();) {
        const quint32 type = qFromLittleEndian<quint32>(emf.constData() + at);
        const quint32 size = qFromLittleEndian<quint32>(emf.constData() + at + 4);
        // Stops a walk that could not move on. The colours found so far are still returned, so a
        // caller who needs a well-formed file runs walkRecords first, as translucentFills does.
        if (size < 8)
            break;
        // ihBrush, then the brush: style, colour (red, green, blue, 0), hatch.
        if (type == kEmrCreateBrushIndirect && size >= 24 &&
            qFromLittleEndian<quint32>(emf.constData() + at + 12) == 0) {
            const auto *c = reinterpret_cast<const uchar *>(emf.constData() + at + 16);
            // The file holds red first, so the bytes FF 37 37 become 0xFF3737.
            colours.append((quint32(c[0]) << 16) | (quint32(c[1]) << 8) | c[2]);
        }
        at += size;
    }
    return colours;
}

// The SVG emf2svg makes of the metafile: every text run, and the names of its elements.
bool convert(const QByteArray &emf, QStringList &texts, QStringList &elements)
{
    kvtest::TempDir dir;
    const QString in = dir.filePath(QStringLiteral("picture.emf"));
    const QString out = dir.filePath(QStringLiteral("picture.svg"));
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly) || f.write(emf) != emf.size())
        return false;
    // Closing writes out what QFile still buffers; the converter is another process and would
    // otherwise read a short file.
    f.close();
    QProcess p;
    p.start(QStringLiteral(KV_EMF2SVG), {QStringLiteral("-i"), in, QStringLiteral("-o"), out});
    if (!p.waitForStarted(kvtest::kEventWaitMs)) {
        qWarning("cannot run %s: %s", KV_EMF2SVG, qPrintable(p.errorString()));
        return false;
    }
    // Three failures are told apart from success: no end within the wait, a crash, and an exit
    // code other than 0.
    if (!p.waitForFinished(kvtest::kEventWaitMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("emf2svg failed: %s", p.readAllStandardError().constData());
        return false;
    }
    QFile svg(out);
    if (!svg.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&svg);
    // Counts the text elements now open. Characters inside a child element, such as a tspan, thus
    // join the run of the text around them, while blanks between other elements are ignored.
    int inText = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            elements << xml.name().toString();
            if (xml.name() == QLatin1String("text")) {
                ++inText;
                texts << QString();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("text")) {
            --inText;
        } else if (xml.isCharacters() && inText > 0) {
            // There is a last entry here, since inText rises above 0 only together with a new
            // string in the list.
            texts.last() += xml.text();
        }
    }
    // atEnd() is also true after a parse error, so the loop ending does not yet mean that the SVG
    // was read to its end.
    if (xml.hasError()) {
        qWarning("the SVG does not parse: %s", qPrintable(xml.errorString()));
        return false;
    }
    return true;
}

// Position of the JPEG's first luminance quantisation value, read from its DQT segment.
int firstLuminanceQuantiser(const QByteArray &jpeg)
{
    // Reads past the end give 0, so a file cut short ends in -1 or a wrong value instead of a read
    // outside the array.
    const auto byte = [&](qsizetype i) { return i < jpeg.size() ? quint8(jpeg.at(i)) : 0; };
    if (byte(0) != 0xFF || byte(1) != 0xD8)
        return -1;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && byte(at) == 0xFF) {
        const int marker = byte(at + 1);
        // The length is stored high byte first and counts its own two bytes but not the two of the
        // marker, hence the step of 2 + length at the end of the loop.
        const qsizetype length = (byte(at + 2) << 8) | byte(at + 3);
        if (marker == 0xDB) {
            // Tables of 1 + 64 (8-bit) or 1 + 128 (16-bit) bytes each.
            qsizetype t = at + 4;
            // One segment may hold several tables, so the search goes through them until it meets
            // table 0, which JPEG encoders customarily use for luminance.
            while (t < at + 2 + length) {
                // The first byte of a table holds two numbers: 0x00 is table 0 with 8-bit values,
                // 0x10 is table 0 with 16-bit values, 0x01 is table 1 with 8-bit values.
                const int precision = byte(t) >> 4;
                const int id = byte(t) & 0x0F;
                if (id == 0)
                    return precision ? (byte(t + 1) << 8) | byte(t + 2) : byte(t + 1);
                t += 1 + 64 * (precision ? 2 : 1);
            }
        }
        // After the start of scan comes compressed picture data, which is not divided into
        // segments with lengths, so the walk cannot go on.
        if (marker == 0xDA)
            break;
        at += 2 + length;
    }
    return -1;
}

// The table test picks these by position: 0 and 3 are its headers, 1 and 2 its cells. Three
// scripts are covered, so a writer that kept Latin letters alone would fail.
const QStringList words = {QStringLiteral("Concordance"), QStringLiteral("Ελληνικά"), QStringLiteral("Кириллица"),
                           QStringLiteral("frequency")};

} // namespace

class TestPictureExport : public QObject {
    Q_OBJECT
private slots:
    void widgetsKeepTheirWords_data();
    void widgetsKeepTheirWords();
    void shapesAndPictures();
    void translucentFills();
    void paintingAgainStartsAnew();
    void clipboardData();
    void jpegQuality();
    void jpegOfNothing();
};

void TestPictureExport::widgetsKeepTheirWords_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("table") << QStringLiteral("table");
    QTest::newRow("label") << QStringLiteral("label");
}

void TestPictureExport::widgetsKeepTheirWords()
{
    QFETCH(QString, kind);
    std::unique_ptr<QWidget> widget;
    if (kind == QLatin1String("table")) {
        auto table = std::make_unique<QTableWidget>(2, 2);
        table->setHorizontalHeaderLabels({words.at(0), words.at(3)});
        // The table takes ownership of its items, so they are not deleted here.
        table->setItem(0, 0, new QTableWidgetItem(words.at(1)));
        table->setItem(1, 1, new QTableWidgetItem(words.at(2)));
        table->resize(420, 160);
        // Item views shorten text that does not fit with an ellipsis, and a shortened word would
        // not be found in the converted text.
        table->horizontalHeader()->resizeSection(0, 200);
        widget = std::move(table);
    } else {
        auto label = std::make_unique<QLabel>(words.join(u' '));
        label->resize(500, 40);
        widget = std::move(label);
    }
    widget->show();
    // Rendering waits until the window is on screen, when its layout has been settled at the size
    // the device was given.
    QVERIFY(QTest::qWaitForWindowExposed(widget.get()));

    EmfDevice device(widget->size());
    widget->render(&device);
    const QByteArray emf = device.bytes();
    QList<quint32> types;
    QVERIFY(walkRecords(emf, types));
    QVERIFY(types.contains(kEmrExtCreateFontIndirectW));
    QVERIFY(types.contains(kEmrExtTextOutW));

    QStringList texts, elements;
    QVERIFY(convert(emf, texts, elements));
    // The runs are joined with blanks, so a word that the writer split over two runs counts as
    // missing.
    const QString all = texts.join(u' ');
    for (const QString &w : words)
        QVERIFY2(all.contains(w), qPrintable(QStringLiteral("%1 not in: %2").arg(w, all)));
}

void TestPictureExport::shapesAndPictures()
{
    EmfDevice device(QSize(200, 120));
    QImage picture(16, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    {
        // The painter lives in its own block because its destructor ends the painting, and the
        // device gives no bytes before that.
        QPainter p(&device);
        p.setPen(QPen(Qt::blue, 2));
        p.setBrush(Qt::yellow);
        p.drawRect(10, 10, 50, 30);
        p.drawLine(0, 100, 190, 100);
        p.drawEllipse(QRectF(100, 10, 40, 40));
        // The 16 by 8 picture is drawn at 32 by 16, so the record has to carry a scaled bitmap.
        p.drawImage(QRect(150, 60, 32, 16), picture);
        // The origin moves, so the text drawn at (0, 20) belongs at (20, 80). The test asks that
        // the word survives the move and does not check where it lands.
        p.translate(20, 60);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        p.drawText(QPointF(0, 20), QStringLiteral("moved"));
        QVERIFY(device.bytes().isEmpty()); // nothing before painting ends
    }
    const QByteArray emf = device.bytes();
    QList<quint32> types;
    QVERIFY(walkRecords(emf, types));
    // Each kind of record must turn up at least once; which of the shapes produced it is not
    // checked.
    QVERIFY(types.contains(kEmrPolygon));
    QVERIFY(types.contains(kEmrPolyline));
    QVERIFY(types.contains(kEmrBeginPath));
    QVERIFY(types.contains(kEmrStretchDibits));

    QStringList texts, elements;
    QVERIFY(convert(emf, texts, elements));
    QVERIFY2(texts.join(u' ').contains(QStringLiteral("moved")), qPrintable(texts.join(u'|')));
    QVERIFY2(elements.contains(QStringLiteral("image")), qPrintable(elements.join(u' ')));
    // Either element will do, as it is the converter's choice how to write the outlines.
    QVERIFY(elements.contains(QStringLiteral("path")) || elements.contains(QStringLiteral("polygon")));
}

void TestPictureExport::translucentFills()
{
    EmfDevice device(QSize(100, 40));
    {
        QPainter p(&device);
        // Blended with white, green and blue become 255 * (255 - 200) / 255 = 55, or 0x37, while
        // red stays 255. That makes the 0xFF3737 expected below.
        p.fillRect(QRect(0, 0, 50, 40), QColor(255, 0, 0, 200));
        p.drawText(QPointF(55, 20), QStringLiteral("under"));
        // Drawn after the text, so a solid blue in its place would cover the word.
        p.fillRect(QRect(50, 0, 50, 40), QColor(0, 0, 255, 60)); // a selection tint over the text
    }
    QList<quint32> types;
    QVERIFY(walkRecords(device.bytes(), types));
    // Red at 200/255 on white; the faint blue is left out rather than hiding the text.
    QCOMPARE(solidBrushColours(device.bytes()), QList<quint32>{0xFF3737});
    QStringList texts, elements;
    QVERIFY(convert(device.bytes(), texts, elements));
    QCOMPARE(texts.join(QString()).trimmed(), QStringLiteral("under"));
}

void TestPictureExport::paintingAgainStartsAnew()
{
    EmfDevice device(QSize(100, 40));
    {
        QPainter p(&device);
        p.drawText(QPointF(5, 20), QStringLiteral("first"));
    }
    // Taken before the second painting and checked after it, which shows that the earlier result
    // is not disturbed by using the device again.
    const QByteArray first = device.bytes();
    {
        QPainter p(&device);
        p.drawText(QPointF(5, 20), QStringLiteral("second"));
    }
    const QByteArray second = device.bytes();
    QList<quint32> types;
    QVERIFY(walkRecords(first, types));
    // walkRecords appends, and compares the length of the list with the header's count, so the
    // types of the first file have to go.
    types.clear();
    QVERIFY(walkRecords(second, types));
    // Two headers would mean that the second picture had been added behind the first.
    QCOMPARE(types.count(kEmrHeader), 1);
    QStringList texts, elements;
    QVERIFY(convert(second, texts, elements));
    QCOMPARE(texts.join(QString()).trimmed(), QStringLiteral("second"));
}

void TestPictureExport::clipboardData()
{
    // Any bytes will do: the function must pass them on unchanged under one format. The caller
    // owns the object it returns.
    const QByteArray emf("not really a metafile");
    std::unique_ptr<QMimeData> data(emfMimeData(emf));
    QCOMPARE(data->formats(), QStringList{QStringLiteral("image/x-emf")});
    QCOMPARE(data->data(QStringLiteral("image/x-emf")), emf);
}

void TestPictureExport::jpegQuality()
{
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // The factors keep each channel within a byte: at most 63 * 4 = 252, 47 * 5 = 235 and (63
        // + 47) * 2 = 220.
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, (x + y) * 2));
    }
    QString error;
    // Quality 80 scales the table by 200 - 2 * 80 = 40 percent, and 690 / 100 is 6 in whole
    // numbers. Quality 75 would scale by 50 percent and give 8, so a writer left at that setting
    // is noticed.
    const QByteArray jpeg = jpegBytes(image, &error);
    QVERIFY2(!jpeg.isEmpty(), qPrintable(error));
    // The standard luminance table's 16 scaled to quality 80: (16 * 40 + 50) / 100.
    QCOMPARE(firstLuminanceQuantiser(jpeg), 6);

    kvtest::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.jpg"));
    QVERIFY2(saveJpeg(image, path, &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file must be the very bytes jpegBytes made, so the quality checked above holds for saved
    // pictures too.
    QCOMPARE(f.readAll(), jpeg);
    QCOMPARE(QImage(path).size(), image.size());
}

void TestPictureExport::jpegOfNothing()
{
    kvtest::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("nothing.jpg"));
    QString error;
    // A null image has nothing to encode. The save must report failure, name the path in the
    // message and leave no empty file behind.
    QVERIFY(!saveJpeg(QImage(), path, &error));
    QVERIFY(error.contains(path));
    QVERIFY(!QFile::exists(path));
}

// Widgets need a QApplication, which this macro creates when the test is built with Qt Widgets.
QTEST_MAIN(TestPictureExport)
#include "tst_pictureexport.moc"
