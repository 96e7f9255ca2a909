// The priming-features table's values for one page and side, worked out by hand from the
// line counts: closing rows from the page's sums, the whole-corpus and norm shares, and the
// cells that stay empty (filtered lines, a missing summary value, an unknown norm).

#include "primingtablerules.h"

#include <QTest>

using kv::results::PrimingTableItem;
using kv::results::PrimingTableSide;
using kv::results::PrimingTableValues;

using Items = QList<QPair<int, int>>;   // kind, code
using Entries = QList<QPair<int, int>>; // feature code, value
using Expected = QList<QVariantList>;   // Set Freq., Set%, All%, Norm% (invalid: empty)

// Needed for the types to serve as QTest columns. Items and Entries are the same type, so one
// declaration covers both and a second would be a redefinition.
Q_DECLARE_METATYPE(Items)
Q_DECLARE_METATYPE(Expected)

namespace {

// Builds one side's input from short lists. Features left out of counts keep the default, which
// the cases expect to read as 0.
PrimingTableSide side(int lines, const Entries &counts, const Entries &summary, const Entries &norms,
                      bool filtered = false)
{
    PrimingTableSide s;
    s.set[0] = lines;
    for (auto [code, n] : counts)
        s.set[std::size_t(code)] = n;
    // An empty list stands for a side without any summary; a negative entry only for one missing
    // field in a summary that exists.
    s.hasSummary = !summary.isEmpty();
    for (auto [code, v] : summary)
        if (v >= 0)
            s.summary[std::size_t(code)] = v;
    // -1 marks an unknown norm. It has to be filled in before the listed values, or it would wipe
    // them.
    s.norm.fill(-1);
    for (auto [code, v] : norms)
        s.norm[std::size_t(code)] = v;
    s.filtered = filtered;
    return s;
}

// Kind 1 is a feature's own row. Kinds 0 and 6 close a page: 0 with what the features leave, 6
// with what is neither in the second nor in the third.
std::vector<PrimingTableItem> items(const Items &list)
{
    std::vector<PrimingTableItem> out;
    for (auto [kind, code] : list)
        out.push_back({kind, code});
    return out;
}

// An empty optional becomes an invalid QVariant, so an empty cell and a value of 0 never compare
// equal.
QVariant opt(const std::optional<double> &v)
{
    return v ? QVariant(*v) : QVariant();
}

// The expected value of a cell that must stay empty.
const QVariant none;

} // namespace

class TestPrimingTableRules : public QObject {
    Q_OBJECT

private slots:
    void pageValues_data();
    void pageValues();
    void evidenceOnFeatureRowsOnly();
    void evidenceWords();
};

void TestPrimingTableRules::pageValues_data()
{
    QTest::addColumn<Items>("page");
    QTest::addColumn<Entries>("counts");
    QTest::addColumn<Entries>("summary"); // a value below 0: the field is missing
    QTest::addColumn<Entries>("norms");   // a feature not listed has no norm
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<Expected>("expected");

    // With 200 lines the last row is 200 - 30 - 10 = 160, or 80%; its shares are 100 - 12 - 8 = 80
    // and 100 - 10 - 5 = 85.
    const Items heading{{1, 2}, {1, 3}, {0, 0}};
    QTest::newRow("heading closes the page")
        << heading << Entries{{2, 30}, {3, 10}} << Entries{{2, 12}, {3, 8}} << Entries{{2, 10}, {3, 5}} << false
        << Expected{{30.0, 15.0, 12.0, 10.0}, {10.0, 5.0, 8.0, 5.0}, {160.0, 80.0, 80.0, 85.0}};
    // One feature and its counterpart: 200 - 8 = 192 lines are 96%, with shares of 100 - 3 = 97
    // and 100 - 2 = 98.
    QTest::newRow("title and its complement")
        << Items{{1, 1}, {0, 1}} << Entries{{1, 8}} << Entries{{1, 3}} << Entries{{1, 2}} << false
        << Expected{{8.0, 4.0, 3.0, 2.0}, {192.0, 96.0, 97.0, 98.0}};
    // The closing row takes off 18 and 20 only: 200 - 40 - 50 = 110. Taking off all four would
    // give 60.
    QTest::newRow("sentence position closes on 2nd and 3rd")
        << Items{{1, 17}, {1, 18}, {1, 20}, {1, 19}, {6, 0}} << Entries{{17, 20}, {18, 40}, {20, 50}, {19, 30}}
        << Entries{{17, 5}, {18, 10}, {20, 20}, {19, 15}} << Entries{{17, 6}, {18, 11}, {20, 21}, {19, 9}} << false
        << Expected{{20.0, 10.0, 5.0, 6.0},
                    {40.0, 20.0, 10.0, 11.0},
                    {50.0, 25.0, 20.0, 21.0},
                    {30.0, 15.0, 15.0, 9.0},
                    {110.0, 55.0, 70.0, 68.0}};
    // 60 + 10 + 50 + 5 lines of 100: windows overlap, so the rest would be -25.
    QTest::newRow("overlapping features close at 0")
        << Items{{1, 46}, {1, 47}, {1, 48}, {1, 49}, {0, 0}} << Entries{{46, 60}, {47, 10}, {48, 50}, {49, 5}}
        << Entries{{46, 70}, {47, 20}, {48, 40}, {49, 1}} << Entries{{46, 40}, {47, 20}, {48, 30}, {49, 20}} << false
        << Expected{{60.0, 60.0, 70.0, 40.0},
                    {10.0, 10.0, 20.0, 20.0},
                    {50.0, 50.0, 40.0, 30.0},
                    {5.0, 5.0, 1.0, 20.0},
                    {0.0, 0.0, 0.0, 0.0}};
    // One unknown part makes the whole remainder unknown, so the closing row's All% is empty
    // although feature 3 has its 8. Counts and norms are not touched by this.
    QTest::newRow("missing summary value leaves its cells empty")
        << heading << Entries{{2, 30}, {3, 10}} << Entries{{2, -1}, {3, 8}} << Entries{{2, 10}, {3, 5}} << false
        << Expected{{30.0, 15.0, none, 10.0}, {10.0, 5.0, 8.0, 5.0}, {160.0, 80.0, none, 85.0}};
    QTest::newRow("no summary") << heading << Entries{{2, 30}, {3, 10}} << Entries{} << Entries{{2, 10}, {3, 5}}
                                << false
                                << Expected{
                                       {30.0, 15.0, none, 10.0}, {10.0, 5.0, none, 5.0}, {160.0, 80.0, none, 85.0}};
    // Feature 3 has no norm, and 100 - 10 = 90 would be a wrong remainder, so the closing cell is
    // empty too.
    QTest::newRow("unknown norm leaves its row and the closing row empty")
        << heading << Entries{{2, 30}, {3, 10}} << Entries{{2, 12}, {3, 8}} << Entries{{2, 10}} << false
        << Expected{{30.0, 15.0, 12.0, 10.0}, {10.0, 5.0, 8.0, none}, {160.0, 80.0, 80.0, none}};
    QTest::newRow("unknown norm of a complemented feature")
        << Items{{1, 1}, {0, 1}} << Entries{{1, 8}} << Entries{{1, 3}} << Entries{} << false
        << Expected{{8.0, 4.0, 3.0, none}, {192.0, 96.0, 97.0, none}};
    // Feature 17 is no part of this closing sum, so its unknown norm does no harm: 100 - 11 - 21 =
    // 68. Features 17 and 19 have no counts and come out as 0.
    QTest::newRow("unknown first fifth norm keeps the 2nd-and-3rd closing")
        << Items{{1, 17}, {1, 18}, {1, 20}, {1, 19}, {6, 0}} << Entries{{18, 40}, {20, 50}} << Entries{}
        << Entries{{18, 11}, {20, 21}, {19, 9}} << false
        << Expected{{0.0, 0.0, none, none},
                    {40.0, 20.0, none, 11.0},
                    {50.0, 25.0, none, 21.0},
                    {0.0, 0.0, none, 9.0},
                    {110.0, 55.0, none, 68.0}};
    // 3 filtered lines: 2 in a heading, 1 following one.
    QTest::newRow("filtered lines have no whole-corpus share")
        << heading << Entries{{2, 2}, {3, 1}} << Entries{{2, 12}, {3, 8}} << Entries{{2, 10}, {3, 5}} << true
        << Expected{{2.0, 200.0 / 3, none, 10.0}, {1.0, 100.0 / 3, none, 5.0}, {0.0, 0.0, none, 85.0}};
}

void TestPrimingTableRules::pageValues()
{
    QFETCH(Items, page);
    QFETCH(Entries, counts);
    QFETCH(Entries, summary);
    QFETCH(Entries, norms);
    QFETCH(bool, filtered);
    QFETCH(Expected, expected);
    // The line count is not a column but follows from the case: 3 when filtered, 100 for the
    // overlapping page, known by its first code 46, and 200 otherwise. isEmpty is asked first
    // because first() must not be called on an empty list.
    const int lines = filtered ? 3 : counts.isEmpty() || counts.first().first != 46 ? 200 : 100;

    const std::vector<PrimingTableValues> rows =
        kv::results::primingpagevalues(items(page), side(lines, counts, summary, norms, filtered));
    // One result per item, in the same order; the loop indexes both lists by it.
    QCOMPARE(int(rows.size()), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const PrimingTableValues &v = rows[std::size_t(i)];
        QCOMPARE(v.setFreq, expected[i][0].toDouble());
        // 200 / 3 has no exact binary form, so the percentages are compared within a small
        // absolute margin, which also works at 0.
        QVERIFY2(qAbs(v.setPercent - expected[i][1].toDouble()) < 1e-9, qPrintable(QString::number(i)));
        QCOMPARE(opt(v.allPercent), expected[i][2]);
        QCOMPARE(opt(v.normPercent), expected[i][3]);
    }
}

void TestPrimingTableRules::evidenceOnFeatureRowsOnly()
{
    // The summary and the norms hardly matter here; the evidence is set directly on the side
    // below.
    PrimingTableSide s = side(200, {{1, 8}, {2, 30}, {3, 10}}, {{1, 3}}, {});
    // Level and log-likelihood are both given, so both cells are filled.
    s.evidence[2] = 3;
    s.ll[2] = 12.5;
    s.evidence[3] = 2; // no log-likelihood: nothing shown
    s.evidence[1] = 1; // a level without words
    s.ll[1] = 4.25;
    // The closing row comes last and must show no evidence, although a feature above it has some.
    const auto heading = kv::results::primingpagevalues(items({{1, 2}, {1, 3}, {0, 0}}), s);
    QCOMPARE(opt(heading[0].ll), QVariant(12.5));
    QCOMPARE(heading[0].bayes, QStringLiteral("Strong evidence"));
    QCOMPARE(opt(heading[1].ll), QVariant());
    QVERIFY(heading[1].bayes.isEmpty());
    QCOMPARE(opt(heading[2].ll), QVariant());

    const auto title = kv::results::primingpagevalues(items({{1, 1}, {0, 1}}), s);
    QCOMPARE(opt(title[0].ll), QVariant(4.25));
    // Level 1 has no words, yet its log-likelihood of 4.25 is still shown.
    QVERIFY(title[0].bayes.isEmpty());
    QCOMPARE(opt(title[1].ll), QVariant()); // a complement carries no evidence

    // The same side again with only the flag changed: feature 2 keeps its 12.5 in the input, but
    // the result must leave it out.
    s.filtered = true;
    QCOMPARE(opt(kv::results::primingpagevalues(items({{1, 2}}), s)[0].ll), QVariant());
}

void TestPrimingTableRules::evidenceWords()
{
    // Levels 2 to 4 have words; 0 and 5, just outside the scale, must give an empty text and not
    // fail. Level 1 is covered by the title row in evidenceOnFeatureRowsOnly.
    QCOMPARE(kv::results::primingevidencewords(2), QStringLiteral("Some evidence"));
    QCOMPARE(kv::results::primingevidencewords(3), QStringLiteral("Strong evidence"));
    QCOMPARE(kv::results::primingevidencewords(4), QStringLiteral("Very strong evidence"));
    QVERIFY(kv::results::primingevidencewords(0).isEmpty());
    QVERIFY(kv::results::primingevidencewords(5).isEmpty());
}

// The rules need no widgets, so a main with a plain QCoreApplication is enough and no display is
// required.
QTEST_GUILESS_MAIN(TestPrimingTableRules)
#include "tst_primingtablerules.moc"
