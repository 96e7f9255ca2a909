// The tips' picture layout and the help's text helpers, without a window. Expected places are
// worked out by hand from the panel's size and the number of entries.

#include "tiprules.h"

#include <QtTest>

using kv::shell::TipPicture;
using Kind = TipPicture::Kind;
using Pictures = QList<TipPicture>;
// Checks where the pictures of a tip are placed and how the text helpers treat ordinary and
// out-of-range input. Each layout row gives a list of entries and a panel size to tippictures,
// which asks sizeof_ for the size of every entry, so the results depend on no real image or
// control. The expected places are written out as numbers and compared one by one. The declaration
// below lets lists of TipPicture travel through the test's data columns.
Q_DECLARE_METATYPE(TipPicture)

namespace {

// The image lists hold 32-pixel images (16 for the right-click list) up to index 39; the named
// pictures are a square 48, a square 256, an oblong 40 x 20 and an empty one; a control is 100 x 40
// (or 400 x 40 for a wide one).
QSize sizeof_(Kind kind, int index, const QString &name)
{
    switch (kind) {
    case Kind::GeneralMessage:
    case Kind::Size32:
        // A default QSize is invalid, which is how this callback says that there is no such image.
        return index < 40 ? QSize(32, 32) : QSize();
    case Kind::RightClick:
        return index < 40 ? QSize(16, 16) : QSize();
    case Kind::Control:
        return name.contains(QLatin1String("Wide")) ? QSize(400, 40) : QSize(100, 40);
    case Kind::Picture:
        if (name == u"square.png")
            return {48, 48};
        if (name == u"big.png")
            return {256, 256};
        if (name == u"oblong.png")
            return {40, 20};
        // Any other name has no size, and that includes a path without its closing bracket, which
        // is taken for a picture name.
        return {};
    }
    return {};
}

TipPicture at(Kind kind, int index, const char *name, int x, int y, int w, int h)
{
    return {kind, index, QString::fromLatin1(name), QRect(x, y, w, h)};
}

TipPicture list32(Kind kind, int index, int x, int y)
{
    return at(kind, index, "", x, y, 32, 32);
}

} // namespace

class TestTipRules : public QObject {
    Q_OBJECT

private slots:
    void pictures_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<Pictures>("expected");
        // Steps of 299 / 5 = 59.8 across and, the panel counted as 300 high, 60 down.
        QTest::addRow("four entries on the diagonal, tall panel")
            << "Size32:00;Size32:05;Size32:08;Size32:18" << QSize(299, 390)
            << Pictures{list32(Kind::Size32, 0, 30, 30), list32(Kind::Size32, 5, 90, 90),
                        list32(Kind::Size32, 8, 150, 150), list32(Kind::Size32, 18, 209, 210)};
        // Entry k, counted from 0, stands k + 0.5 steps from the corner. Across, that is 29.9,
        // 89.7, 149.5 and 209.3, rounded to 30, 90, 150 and 209; down it is 30, 90, 150 and 210.
        QTest::addRow("empty list: image 0 four times")
            << "" << QSize(299, 300)
            << Pictures{list32(Kind::GeneralMessage, 0, 30, 30), list32(Kind::GeneralMessage, 0, 90, 90),
                        list32(Kind::GeneralMessage, 0, 150, 150), list32(Kind::GeneralMessage, 0, 209, 210)};
        // The skipped entry still counts for the step, 300 / 3 = 100, but not for the position:
        // the second entry stands at half a step, 50.
        QTest::addRow("index not a number: skipped, the next takes its place")
            << "GeneralMessage:x2;RightClick:16" << QSize(300, 300)
            << Pictures{at(Kind::RightClick, 16, "", 50, 50, 16, 16)};
        // (299 - 256) / 2 = 21.5 rounds to 22 across, and (300 - 256) / 2 = 22 down.
        QTest::addRow("256 x 256 drawn centred")
            << "big.png" << QSize(299, 300) << Pictures{at(Kind::Picture, 0, "big.png", 22, 22, 256, 256)};
        // One entry gives a step of 250 / 2 = 125, which is also the side of the square. Half a
        // step is 62.5 across, rounded to the even 62, and 75 down.
        QTest::addRow("256 x 256 in a panel too narrow: a square on the diagonal")
            << "big.png" << QSize(250, 300) << Pictures{at(Kind::Picture, 0, "big.png", 62, 75, 125, 125)};
        // Three entries give steps of 100 and 75. The square starts at 50 and 37.5, rounded to 38.
        // The oblong takes the second position, 150 and 112.5, rounded to the even 112.
        QTest::addRow("square as wide as a step, oblong at its size, empty skipped")
            << "square.png;empty.png;oblong.png" << QSize(400, 300)
            << Pictures{at(Kind::Picture, 0, "square.png", 50, 38, 100, 100),
                        at(Kind::Picture, 0, "oblong.png", 150, 112, 40, 20)};
        // The height counts as 300, not 390: (300 - 40) / 2 = 130 down, and (299 - 100) / 2 =
        // 99.5, rounded to 100, across.
        QTest::addRow("a control centred")
            << "<Form5|LeftSideSearchBoxAdvGlowButton1>" << QSize(299, 390)
            << Pictures{at(Kind::Control, 0, "<Form5|LeftSideSearchBoxAdvGlowButton1>", 100, 130, 100, 40)};
        // (299 - 400) / 2 would be negative, so the left edge is held at 0.
        QTest::addRow("a control wider than the panel at the left")
            << "<Form5|WideCombo>" << QSize(299, 300)
            << Pictures{at(Kind::Control, 0, "<Form5|WideCombo>", 0, 130, 400, 40)};
        QTest::addRow("brackets missing: a picture name") << "<Form5|Button" << QSize(300, 300) << Pictures{};
    }
    void pictures()
    {
        QFETCH(QString, list);
        QFETCH(QSize, panel);
        QFETCH(Pictures, expected);
        const Pictures got = kv::shell::tippictures(list, panel, sizeof_);
        // Runs to the longer of the two lists. Past its end a list yields a default picture, so a
        // missing or an extra entry is reported too.
        for (qsizetype i = 0; i < std::max(got.size(), expected.size()); ++i) {
            const QRect g = got.value(i).place, e = expected.value(i).place;
            QVERIFY2(got.value(i) == expected.value(i),
                     qPrintable(QStringLiteral("picture %1: %2 %3 at %4,%5 %6x%7, expected %8 at %9,%10 %11x%12")
                                    .arg(i)
                                    .arg(got.value(i).index)
                                    .arg(got.value(i).name)
                                    .arg(g.x())
                                    .arg(g.y())
                                    .arg(g.width())
                                    .arg(g.height())
                                    .arg(expected.value(i).name)
                                    .arg(e.x())
                                    .arg(e.y())
                                    .arg(e.width())
                                    .arg(e.height())));
        }
    }

    void tidyhelptext_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tidied");
        // Four of the six become one, which leaves three, and those three become one.
        QTest::addRow("six blanks") << "a      b"
                                    << "a b";
        // Four, four and three become one, one and three; the three one; the pair left is one:
        // two blanks stay.
        QTest::addRow("eleven blanks") << "a           b"
                                       << "a  b";
        // A single blank after a full stop becomes two, two stay two, and the last stop gets none.
        QTest::addRow("full stops") << "One. Two.  Three."
                                    << "One.  Two.  Three.";
        QTest::addRow("nothing to do") << "<P>Plain</P>"
                                       << "<P>Plain</P>";
    }
    void tidyhelptext()
    {
        QFETCH(QString, text);
        QFETCH(QString, tidied);
        QCOMPARE(kv::shell::tidyhelptext(text), tidied);
    }

    void textHelpers()
    {
        // Positions count from 1. Position 0, a position past the end and an empty text all give
        // the null character.
        QCOMPARE(kv::shell::charatposition(QStringLiteral("<ab>"), 1), QChar(u'<'));
        QCOMPARE(kv::shell::charatposition(QStringLiteral("<ab>"), 4), QChar(u'>'));
        QCOMPARE(kv::shell::charatposition(QStringLiteral("<ab>"), 5), QChar(0));
        QCOMPARE(kv::shell::charatposition(QString(), 1), QChar(0));
        QCOMPARE(kv::shell::charatposition(QStringLiteral("ab"), 0), QChar(0));
        QCOMPARE(kv::shell::controlpathnames(QStringLiteral("<Form5|Pager|Button>")),
                 (QStringList{QStringLiteral("Form5"), QStringLiteral("Pager"), QStringLiteral("Button")}));
        // Both brackets are needed; otherwise the list of names is empty.
        QCOMPARE(kv::shell::controlpathnames(QStringLiteral("Form5|Button>")), QStringList{});
        QCOMPARE(kv::shell::controlpathnames(QStringLiteral(">")), QStringList{});
        // Halves go to the even neighbour, so 21.5 and 22.5 both give 22.
        QCOMPARE(kv::shell::roundhalfeven(21.5), 22);
        QCOMPARE(kv::shell::roundhalfeven(22.5), 22);
        QCOMPARE(kv::shell::roundhalfeven(299.67), 300);
    }
};

QTEST_APPLESS_MAIN(TestTipRules)
#include "tst_tiprules.moc"
