// The multiple search's checks before a request: words per box, "*" as the node, the symbol
// question, and the box captions for a node.

#include "multisearchcheck.h"

#include <QTest>

using namespace kv::search;
using Boxes = std::array<QString, 6>;
// QTest stores column values as QVariant, so the type is declared as a metatype. The alias also
// keeps the comma of std::array<QString, 6> from splitting the macro's argument.
Q_DECLARE_METATYPE(Boxes)

namespace {

// The checks go by blanks, and n words are joined by n - 1 gaps: words(21) holds 20 single blanks,
// words(22) holds 21.
QString words(int n, const QString &gap = QStringLiteral(" "))
{
    QStringList w;
    for (int i = 0; i < n; ++i)
        w << QStringLiteral("w%1").arg(i);
    return w.join(gap);
}

// Box numbers run from 1 to 6, as in the messages, and become indexes 0 to 5; any other number
// would write outside the array. Boxes not named stay null strings.
Boxes boxes(std::initializer_list<std::pair<int, QString>> set)
{
    Boxes b;
    for (const auto &[box, text] : set)
        b[size_t(box - 1)] = text;
    return b;
}

} // namespace

class TestMultiSearchCheck : public QObject {
    Q_OBJECT

private slots:
    void countsEveryBlank();
    void boxCheck_data();
    void boxCheck();
    void diyBoxCheck();
    void symbols_data();
    void symbols();
    void question();
    void labels();
};

void TestMultiSearchCheck::countsEveryBlank()
{
    QCOMPARE(countspaces(QString()), 0);
    // One leading, two inner and one trailing blank make 4: nothing is trimmed or merged.
    QCOMPARE(countspaces(QStringLiteral(" a  b ")), 4);
    QCOMPARE(countspaces(QStringLiteral("a\tb\nc")), 0); // only the blank counts
}

void TestMultiSearchCheck::boxCheck_data()
{
    QTest::addColumn<Boxes>("texts");
    QTest::addColumn<bool>("wildcards");
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("message"); // empty: valid

    // 20 blanks equal the limit of 20 given by boxCheck() and still pass; the 21 blanks of the
    // next row are the first count to fail.
    QTest::addRow("21 words pass") << boxes({{1, words(21)}}) << true << 1 << QString();
    QTest::addRow("22 words fail") << boxes({{1, words(22)}}) << true << 1 << QStringLiteral("Too many words in box 1");
    // 12 words have 11 gaps of two blanks, 22 in all, so they fail although 12 words with single
    // blanks would pass.
    QTest::addRow("double blanks count twice")
        << boxes({{3, words(12, QStringLiteral("  "))}}) << true << 1 << QStringLiteral("Too many words in box 3");
    QTest::addRow("boxes 2 and 6") << boxes({{2, words(30)}, {6, words(25)}}) << true << 1
                                   << QStringLiteral("Too many words in boxes 2 and 6");
    QTest::addRow("star as node")
        << boxes({{2, QStringLiteral("*")}}) << true << 2
        << QStringLiteral("Node cannot be just *.  Use the slider to select a different box for the node.");
    // Same text as the row before, but the node is box 1, so the lone star is accepted.
    QTest::addRow("star as co-text") << boxes({{2, QStringLiteral("*")}}) << true << 1 << QString();
    // Without wildcards a lone star passes here; symbols() shows that the symbol mask reports it
    // instead.
    QTest::addRow("star node without wildcards") << boxes({{1, QStringLiteral("*")}}) << false << 1 << QString();
    // Both rules are broken at once, which fixes their order: the word count is reported before
    // the star.
    QTest::addRow("too many words first")
        << boxes({{1, QStringLiteral("*")}, {4, words(40)}}) << true << 1 << QStringLiteral("Too many words in box 4");
}

void TestMultiSearchCheck::boxCheck()
{
    QFETCH(Boxes, texts);
    QFETCH(bool, wildcards);
    QFETCH(int, node);
    QFETCH(QString, message);
    const BoxCheck c = multisearchboxcheck(texts, 20, wildcards, node);
    QCOMPARE(c.invalid, !message.isEmpty());
    QCOMPARE(c.message, message);
}

void TestMultiSearchCheck::diyBoxCheck()
{
    // The DIY check takes five boxes and neither a wildcard flag nor a node, so a lone star
    // passes.
    QVERIFY(!diymultisearchboxcheck({words(21), QString(), QStringLiteral("*"), QString(), QString()}, 20).invalid);
    const BoxCheck c = diymultisearchboxcheck({words(22), QString(), QString(), QString(), words(30)}, 20);
    QVERIFY(c.invalid);
    QCOMPARE(c.message, QStringLiteral("Too many words for online corpus in boxes 1 and 5"));
}

void TestMultiSearchCheck::symbols_data()
{
    QTest::addColumn<Boxes>("texts");
    QTest::addColumn<bool>("wildcards");
    QTest::addColumn<unsigned>("mask");

    QTest::addRow("plain words") << boxes({{1, QStringLiteral("make made")}, {6, QStringLiteral("not")}}) << true << 0u;
    QTest::addRow("wildcard in a box") << boxes({{1, QStringLiteral("mak*")}}) << true << 0u;
    // Bit n - 1 of the mask stands for box n, so 1 is box 1 and 32 in the next row is box 6.
    QTest::addRow("star without wildcards") << boxes({{1, QStringLiteral("*")}}) << false << 1u;
    QTest::addRow("star in the exclusions") << boxes({{6, QStringLiteral("no*")}}) << true << 32u;
    // Boxes 2, 3 and 4 give 2 + 4 + 8 = 14. Box 5 would add 16, but ".." with blanks around it is
    // not reported, whereas the spaced | of box 2 is.
    QTest::addRow("dividers") << boxes({{2, QStringLiteral("a | b")},
                                        {3, QStringLiteral("a_b")},
                                        {4, QStringLiteral("a..b")},
                                        {5, QStringLiteral("a .. b")}})
                              << true << 14u;
}

void TestMultiSearchCheck::symbols()
{
    QFETCH(Boxes, texts);
    QFETCH(bool, wildcards);
    QFETCH(unsigned, mask);
    QCOMPARE(multisearchsymbolmask(texts, wildcards), mask);
}

void TestMultiSearchCheck::question()
{
    QCOMPARE(multisearchsymbolquestion(1u | 32u, true),
             QStringLiteral("When using Multiple Search, you can't use .. _ or | like you can on the normal search "
                            "tab.\n\r\n\rCheck boxes 1 and 6\n\r\n\rDo you want to actually search for these symbols "
                            "in the corpus?"));
    // Mask 4 is bit 2, hence box 3 in the singular. With wildcards off the star joins the listed
    // symbols and the hint about "Use wildcards" is added.
    QCOMPARE(multisearchsymbolquestion(4u, false),
             QStringLiteral("When using Multiple Search, you can't use .. _ * or | like you can on the normal search "
                            "tab.\n\rSelect \"Use wildcards\" if you want to use * for zero or more letters.\n\r\n\r"
                            "Check box 3\n\r\n\rDo you want to actually search for these symbols in the corpus?"));
}

void TestMultiSearchCheck::labels()
{
    // Co-text numbers skip the node, so with the node in box 3 the fourth box is "Co-text 3:".
    const std::array<QString, 5> three{QStringLiteral("Co-text 1:"), QStringLiteral("Co-text 2:"),
                                       QStringLiteral("Node word(s):"), QStringLiteral("Co-text 3:"),
                                       QStringLiteral("Co-text 4:")};
    QCOMPARE(multisearchboxlabels(3), three);
    QCOMPARE(multisearchboxlabels(1)[0], QStringLiteral("Node word(s):"));
    QCOMPARE(multisearchboxlabels(5)[3], QStringLiteral("Co-text 4:"));
}

QTEST_APPLESS_MAIN(TestMultiSearchCheck)
#include "tst_multisearchcheck.moc"
