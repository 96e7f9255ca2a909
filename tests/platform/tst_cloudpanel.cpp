/*
 * Tests the word cloud: how labels are made, laid out, shaded, cleared and hooked to the mouse,
 * how points become pixels, and the text on the range slider's track. Most tests build a panel,
 * run layOutCloud() on the sample words and inspect the labels that wordLabels() returns. The
 * program also serves as its own child: when an environment variable is set, main() prints one
 * layout instead of running tests, and the dpi test compares two such runs. The layout fonts are
 * registered before any layout in both modes.
 */
#include <QtTest>

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSlider>

#include "ui/cloudpanel.h"
#include "ui/fonts.h"
#include "ui/rangeslider.h"
#include "waits.h"

using namespace kv::ui;
using kv::results::CloudKind;
using kv::results::CloudRect;
using kv::results::CloudRectsOverlap;

namespace {

// Twelve words, heaviest first, some with "&".
QList<CloudItem> sampleItems()
{
    // Thirteen entries, one more than the twelve labels that layout() accepts at most, so its
    // upper bound is really tried.
    const QStringList words = {QStringLiteral("time"),      QStringLiteral("R&D"),   QStringLiteral("people"),
                               QStringLiteral("way"),       QStringLiteral("year"),  QStringLiteral("bread & butter"),
                               QStringLiteral("day"),       QStringLiteral("thing"), QStringLiteral("man"),
                               QStringLiteral("world"),     QStringLiteral("life"),  QStringLiteral("hand"),
                               QStringLiteral("thirteenth")};
    QList<CloudItem> items;
    // Weights fall by one every second word: 12 for "time" and "R&D", 11 for "people" and "way",
    // down to 6 for the last. Neighbours with equal weight are therefore part of each full layout.
    for (int i = 0; i < words.size(); ++i)
        items.append({words[i], 12 - i / 2});
    return items;
}

// A label panel as the window has it: a header button and a range slider, then the cloud.
struct LabelPanel {
    // Has to stay the first member, because the header and slider are built with its address as
    // their parent. The panel owns both, so they need no deleting here, and a test may delete them
    // early since Qt then takes them off the panel's child list.
    CloudPanel panel;
    QPushButton *header = new QPushButton(QStringLiteral("Text labels"), &panel);
    QSlider *slider = new QSlider(Qt::Horizontal, &panel);

    LabelPanel()
    {
        panel.resize(520, 360);
        // The same 2 is passed to cloudBox() in layout(); change both together or the box checked
        // there is not the one used here.
        panel.setFillBorderWidth(2);
        header->setGeometry(4, 4, 200, 24);
        slider->setGeometry(210, 4, 200, 24);
    }
};

// Right and bottom are one past the last pixel, unlike QRect::right(): a widget at x = 10 with
// width 30 gives 40, not 39.
CloudRect bounds(const QWidget *w)
{
    return {w->x(), w->y(), w->x() + w->width(), w->y() + w->height()};
}

// Gives a line per label with text, x, y, width, height and font pixel size, so a difference in
// any of them shows up when two runs are compared as plain strings.
QString geometryText(const QWidget *panel)
{
    QStringList lines;
    for (const QLabel *l : wordLabels(panel))
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(l->text())
                     .arg(l->x())
                     .arg(l->y())
                     .arg(l->width())
                     .arg(l->height())
                     .arg(l->font().pixelSize());
    return lines.join(QLatin1Char('\n'));
}

// Run as a child: lays out the sample cloud and prints the screen's dpi and the geometry.
int printGeometry()
{
    // The child never reaches initTestCase(), so it registers the fonts itself.
    registerLayoutFonts();
    LabelPanel p;
    layOutCloud(&p.panel, CloudKind::Labels, sampleItems(), tahoma(40));
    QTextStream out(stdout);
    // The dpi stands alone on the first line, where the parent can cut it off before comparing the
    // rest.
    out << p.panel.logicalDpiY() << '\n' << geometryText(&p.panel) << '\n';
    return 0;
}

} // namespace

class TestCloudPanel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerLayoutFonts(); }
    void sameGeometryAtTwoDpis();
    void labelMaking_data();
    void labelMaking();
    void layout_data();
    void layout();
    void clearKeepsFixedChildren();
    void mouseHook();
    void pointsToPixels_data();
    void pointsToPixels();
    void sliderTrackLabel_data();
    void sliderTrackLabel();
};

void TestCloudPanel::sameGeometryAtTwoDpis()
{
    // Each run is a child whose screen has the given logical dpi (unscaled, so fonts see it).
    auto run = [](int dpi) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Only the presence of this variable matters to main(); it turns the child into a geometry
        // printer.
        env.insert(QStringLiteral("KV_CLOUD_GEOMETRY"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
        env.insert(QStringLiteral("QT_FONT_DPI"), QString::number(dpi));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        const bool finished = child.waitForFinished(kvtest::kEventWaitMs);
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        // A child that does not start, runs past the wait or exits with an error yields an empty
        // string, which the parent checks for before it cuts the output.
        return finished && child.exitCode() == 0 ? out : QString();
    };
    const QString at96 = run(96);
    const QString at144 = run(144);
    QVERIFY(!at96.isEmpty() && !at144.isEmpty());
    // The first newline parts the dpi from the geometry: left(cut) is "96" or "144", and mid(cut)
    // is everything after it, which must be equal at both.
    const qsizetype cut96 = at96.indexOf(QLatin1Char('\n'));
    const qsizetype cut144 = at144.indexOf(QLatin1Char('\n'));
    // The two screens really differ.
    QCOMPARE(at96.left(cut96), QStringLiteral("96"));
    QCOMPARE(at144.left(cut144), QStringLiteral("144"));
    // Two empty layouts would also compare equal. With n labels the output has n + 1 newlines, so
    // more than five means at least five labels were placed.
    QVERIFY(at96.count(QLatin1Char('\n')) > 5);
    QCOMPARE(at144.mid(cut144), at96.mid(cut96));
}

// Caption and expected text are the same in every row: an ampersand must not turn into a shortcut
// mark, nor a tag into formatting.
void TestCloudPanel::labelMaking_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("plain");
    QTest::newRow("ampersand") << QStringLiteral("R&D") << QStringLiteral("R&D");
    QTest::newRow("two ampersands") << QStringLiteral("a && b") << QStringLiteral("a && b");
    QTest::newRow("markup") << QStringLiteral("<b>x</b>") << QStringLiteral("<b>x</b>");
}

void TestCloudPanel::labelMaking()
{
    QFETCH(QString, caption);
    QFETCH(QString, plain);
    CloudPanel panel;
    QFont cloudFont = tahoma(40);
    // Bold and italic are set on purpose. The label must take the family from the cloud font but
    // neither of these.
    cloudFont.setBold(true);
    cloudFont.setItalic(true);
    QLabel *label = panel.makeWordLabel(caption, 16, cloudFont);
    QCOMPARE(label->parentWidget(), &panel);
    QCOMPARE(label->text(), plain);
    QCOMPARE(label->font().family(), cloudFont.family());
    // 16 points at a fixed 96 dpi are 16 x 96 / 72 = 21.33, rounded to 21 pixels.
    QCOMPARE(label->font().pixelSize(), 21);
    QVERIFY(!label->font().bold() && !label->font().italic());
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
    // Sized to the text as written, every character shown.
    const QFontMetrics fm(label->font());
    QCOMPARE(label->width(), fm.boundingRect(QRect(), Qt::AlignLeft, plain).width());
    QCOMPARE(label->height(), fm.height());
}

void TestCloudPanel::layout_data()
{
    QTest::addColumn<CloudKind>("kind");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<int>("black");
    // On a bare panel the first two words stay black; beside fixed children only the first.
    QTest::newRow("collocations") << CloudKind::MWUCollocations << false << 2;
    QTest::newRow("labels") << CloudKind::Labels << true << 1;
    QTest::newRow("associates") << CloudKind::CategoryAssociates << true << 1;
}

void TestCloudPanel::layout()
{
    QFETCH(CloudKind, kind);
    QFETCH(bool, fixed);
    QFETCH(int, black);
    LabelPanel p;
    // Both pointers dangle after this, so the header is looked at below only when the row says
    // fixed.
    if (!fixed) {
        delete p.header;
        delete p.slider;
    }
    const int made = layOutCloud(&p.panel, kind, sampleItems(), tahoma(40));
    const QList<QLabel *> labels = wordLabels(&p.panel);
    QCOMPARE(labels.size(), made);
    // The layout may leave out words that it finds no room for, so the number is bounded rather
    // than exact.
    QVERIFY(made >= 6 && made <= 12);
    // The heaviest word first, at the cloud font's size.
    QCOMPARE(labels.first()->text(), QStringLiteral("time"));
    QCOMPARE(labels.first()->font().pixelSize(), 40);

    const CloudRect box = kv::results::cloudBox(kind, 2, p.panel.width(), p.panel.height());
    for (int i = 0; i < labels.size(); ++i) {
        const CloudRect r = bounds(labels[i]);
        // The first label is excused from the box and header checks, but not from the overlap
        // check: it is the j = 0 partner of every later label.
        if (i > 0) {
            QVERIFY2(r.left >= box.left && r.right <= box.right && r.top >= box.top && r.bottom <= box.bottom,
                     qPrintable(labels[i]->text()));
            if (fixed)
                QVERIFY(!CloudRectsOverlap(bounds(p.header), r, 0, 0));
        }
        // Looking only at earlier labels compares each pair once.
        for (int j = 0; j < i; ++j)
            QVERIFY2(!CloudRectsOverlap(bounds(labels[j]), r, 0, 0), qPrintable(labels[i]->text()));
    }

    // Greys: black first, then lighter down the list.
    QList<int> greys;
    // In a grey all three channels are equal, so the red one is enough to tell how light it is.
    for (const QLabel *l : labels)
        greys << l->palette().color(QPalette::WindowText).red();
    // The right side is a list of as many zeros as the row expects black labels: {0, 0} for the
    // bare panel.
    QCOMPARE(greys.mid(0, black), QList<int>(black, 0));
    // Starts at the first label that is not black and compares it with the last black one, so the
    // step out of black is checked too. It relies on at least one black label, else i - 1 would be
    // -1.
    for (int i = black; i < greys.size(); ++i)
        QVERIFY(greys[i] > greys[i - 1]);
}

void TestCloudPanel::clearKeepsFixedChildren()
{
    LabelPanel p;
    layOutCloud(&p.panel, CloudKind::Labels, sampleItems(), tahoma(21));
    QVERIFY(!wordLabels(&p.panel).isEmpty());
    ClearCloudPanel(&p.panel);
    QVERIFY(wordLabels(&p.panel).isEmpty());
    // The children must come back in the order they were created, with the header before the
    // slider.
    QCOMPARE(cloudChildren(&p.panel), (QList<QWidget *>{p.header, p.slider}));
    // A new build replaces the old one rather than adding to it.
    const int made = layOutCloud(&p.panel, CloudKind::Labels, sampleItems().mid(0, 3), tahoma(21));
    // Three words fit with ease, so all are expected; a higher count from wordLabels() would mean
    // that old labels were left behind.
    QCOMPARE(made, 3);
    QCOMPARE(wordLabels(&p.panel).size(), 3);
    QCOMPARE(cloudChildren(&p.panel).mid(0, 2), (QList<QWidget *>{p.header, p.slider}));
}

void TestCloudPanel::mouseHook()
{
    CloudPanel panel;
    panel.resize(400, 300);
    QList<QPair<QString, QEvent::Type>> seen;
    // The hook sits on the panel, yet it is called for events on the labels and told which label
    // was hit.
    panel.setMouseHook([&](QLabel *label, QMouseEvent *event) { seen.append({label->text(), event->type()}); });
    layOutCloud(&panel, CloudKind::Collocates, {{QStringLiteral("one"), 4}}, tahoma(21));
    // value(0) gives null for an empty list, so a missing label fails the next check instead of
    // crashing.
    QLabel *label = wordLabels(&panel).value(0);
    QVERIFY(label);
    QTest::mousePress(label, Qt::RightButton);
    QTest::mouseDClick(label, Qt::LeftButton);
    // A simulated double click sends several events, so the list is searched rather than compared
    // whole.
    QVERIFY(seen.contains({QStringLiteral("one"), QEvent::MouseButtonPress}));
    QVERIFY(seen.contains({QStringLiteral("one"), QEvent::MouseButtonDblClick}));
}

// Pixels are points x 96 / 72, rounded: 30 gives 40, 16 gives 21.33 and so 21, 8 gives 10.67 and
// so 11, 1 gives 1.33 and so 1.
void TestCloudPanel::pointsToPixels_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("pixels");
    QTest::newRow("30") << 30 << 40;
    QTest::newRow("16") << 16 << 21;
    QTest::newRow("8") << 8 << 11;
    QTest::newRow("1") << 1 << 1;
}

void TestCloudPanel::pointsToPixels()
{
    QFETCH(int, points);
    QFETCH(int, pixels);
    QCOMPARE(cloudPixelSize(points), pixels);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    // The way back must also land on the same size: 21 pixels are 15.75 points and round to 16, 11
    // pixels are 8.25 and round to 8. One point is tested in the forward direction only.
    if (points > 1)
        QCOMPARE(cloudFontPoints(font), points);
}

// The first %d takes the left position and the second the right, and %% prints one percent sign. A
// format with a single %d shows just the left one. Positions are held to 0 to 100, so 240 shows as
// 100 and -3 as 0.
void TestCloudPanel::sliderTrackLabel_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("label");
    QTest::newRow("span") << QStringLiteral("%d-%d%% of 500") << 35 << 72 << QStringLiteral("35-72% of 500");
    // Overlapping labels can cover more than all hits together: the slider stops at 100.
    QTest::newRow("past the whole") << QStringLiteral("%d-%d%% of 500") << 35 << 240
                                    << QStringLiteral("35-100% of 500");
    QTest::newRow("one position") << QStringLiteral("%d%% of 500") << 35 << 35 << QStringLiteral("35% of 500");
    QTest::newRow("links") << QStringLiteral("%d-%d%% of 80 (3 links)") << 5 << 9
                           << QStringLiteral("5-9% of 80 (3 links)");
    // Anything but %d and %% is text: the format never reaches printf.
    QTest::newRow("stray conversions") << QStringLiteral("%s %d %n%") << 1 << 2 << QStringLiteral("%s 1 %n%");
    QTest::newRow("below 0") << QStringLiteral("%d-%d") << -3 << 4 << QStringLiteral("0-4");
}

void TestCloudPanel::sliderTrackLabel()
{
    QFETCH(QString, format);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(QString, label);
    RangeSlider slider;
    slider.setTrackLabelFormat(format);
    slider.setPositions(left, right);
    QCOMPARE(slider.trackLabel(), label);
}

// Written out instead of using QTEST_MAIN because the child mode has to branch off before QtTest
// starts.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Keeps test output out of the child's printed geometry. It also ends the recursion: a child
    // that ran the tests would start children of its own.
    if (qEnvironmentVariableIsSet("KV_CLOUD_GEOMETRY"))
        return printGeometry();
    TestCloudPanel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cloudpanel.moc"
