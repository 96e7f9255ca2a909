// The named orders of the line tables over a small table whose keys are set by hand, the
// numbering of the lines in each order, and the key word of the alphabetical orders.

#include "lineorders.h"

#include "dataset/dataset.h"
#include "dataset/field.h"

#include <QtTest>

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;
namespace lo = kv::concordance;

namespace {

// Ordinary spaces separate the four no-break spaces, so the key still has four places. It begins
// with U+00A0, which has a higher code than z, and so a line without words sorts after the lines
// that begin with an ASCII letter or a punctuation mark.
const QString kNbsp4 = QStringLiteral("\u00A0 \u00A0 \u00A0 \u00A0"); // a side without words

// Five lines, named by their token id. Columns: id, node_sent, cb_word_number,
// mwu_rank, set_bonding, mwu_rank_left, set_bonding_left, mwu_rank_right, set_bonding_right,
// cohesive_bonds, good_for_dictionary, then the eight four-word keys L1, L2, L3, L4, R1, R2, R3, R4.
struct Line {
    // The initialisers in kLines are positional, so eleven ints in a row must keep this order;
    // swapping two of them would still compile and only change the sorting.
    int id, sent, word, rank, bond, rankl, bondl, rankr, bondr, cohesive, dictionary;
    QString l1, l2, l3, l4, r1, r2, r3, r4;
};

// The rows stand in the order 50, 10, 40, 20, 30, which is none of the expected orders, so a sort
// that did nothing would fail every row of everyorder. The repeated values are deliberate: they
// force the later keys of an order to decide. Changing one value can shift several expected lists.
const QList<Line> kLines = {
    {50, 3, 7, 5, 1, 4, 0, 1, 0, 0, 3, QStringLiteral("the cat sat on"), QStringLiteral("mat on the cat"),
     QStringLiteral("b"), QStringLiteral("on the"), QStringLiteral(", and then ."), QStringLiteral("b"),
     QStringLiteral("q"), QStringLiteral("\u00E9")},
    {10, 2, 9, 5, 3, 4, 2, 0, 0, 2, 0, QStringLiteral("a dog ran to"), QStringLiteral("same key here ."),
     QStringLiteral("c"), QStringLiteral("on"), QStringLiteral("and so on ."), QStringLiteral("a"), QStringLiteral("r"),
     QStringLiteral("e")},
    {40, 2, 4, 2, 0, 1, 0, 9, 9, 2, 1, QStringLiteral("the cat sat on"), QStringLiteral("same key here ."),
     QStringLiteral("a"), QStringLiteral("one"), QStringLiteral("and so on ."), QStringLiteral("a b"),
     QStringLiteral("s"), QStringLiteral("\u00A0")},
    {20, 1, 5, 5, 3, 4, 2, 6, 0, 5, 0, QStringLiteral("The end of it"), QStringLiteral("end of it The"),
     QStringLiteral("e"), QStringLiteral("o"), QStringLiteral("Zebra crossing here now"), QStringLiteral("c"),
     QStringLiteral("p"), QStringLiteral("f")},
    {30, 3, 2, 8, 0, 7, 0, 0, 1, 0, 3, kNbsp4, kNbsp4, QStringLiteral("d"), QStringLiteral("zz"), kNbsp4,
     QStringLiteral("a"), QStringLiteral("t"), QStringLiteral("E")},
};

// Builds the table in memory: the field definitions first, then the open data set, the rows, and
// last the named orders that applylineorder and setIndexName look up.
void makelines(DataSet &t)
{
    QList<FieldDef> fields;
    for (const char *n :
         {"idcb_corpus_words", "node_sent", "cb_word_number", "cb_conc_mwu_rank", "cb_conc_set_bonding",
          "cb_conc_mwu_rank_left", "cb_conc_set_bonding_left", "cb_conc_mwu_rank_right", "cb_conc_set_bonding_right"})
        fields << FieldDef(QString::fromLatin1(n), FieldType::Int32);
    fields << FieldDef(QStringLiteral("cb_cohesive_bonds"), FieldType::Int8)
           << FieldDef(QStringLiteral("cb_good_for_dictionary"), FieldType::Int8);
    for (const char *n : {"ReversedLeftContext", "RevL2", "RevL3", "RevL4", "RightKWIC", "R2", "R3", "R4"})
        fields << FieldDef(QString::fromLatin1(n), FieldType::String, 185);
    fields << FieldDef(QStringLiteral("filteredout"), FieldType::Int32)
           << FieldDef(QStringLiteral("rowid"), FieldType::Int64);
    t.fieldDefs() = fields;
    t.createDataSet();
    t.setLogChanges(false);
    // The values are matched to the fields by position, so this list must follow the order in
    // which the definitions were added above.
    for (const Line &l : kLines)
        t.appendRecord({l.id,    l.sent,     l.word,       l.rank,
                        l.bond,  l.rankl,    l.bondl,      l.rankr,
                        l.bondr, l.cohesive, l.dictionary, l.l1,
                        l.l2,    l.l3,       l.l4,         l.r1,
                        l.r2,    l.r3,       l.r4,         l.id == 40 || l.id == 20 ? 1 : 0,
                        0});
    lo::addlineorderindexes(t);
}

// The token ids and the row numbers in the table's order.
QList<int> ids(DataSet &t)
{
    // The walk sees only the rows the filter lets through, in the current index order, and leaves
    // the cursor past the last row. Callers that need a position afterwards must set it again.
    QList<int> out;
    for (t.first(); !t.eof(); t.next())
        out << t.fieldByName(QStringLiteral("idcb_corpus_words")).asInteger();
    return out;
}
QList<qint64> rowids(DataSet &t)
{
    QList<qint64> out;
    for (t.first(); !t.eof(); t.next())
        out << t.fieldByName(QStringLiteral("rowid")).asLargeInt();
    return out;
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and the suffix _data. Each
// run builds its own table, so no order, filter or numbering carries over to the next.
class TestLineOrders : public QObject {
    Q_OBJECT
private slots:
    void everyorder_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QList<int>>("expected");
        // Despite its name this order is fixed: it sorts by ascending token id.
        QTest::addRow("token id") << "Random Order" << QList<int>{10, 20, 30, 40, 50};
        QTest::addRow("sentence, then word") << "Text Order" << QList<int>{20, 40, 10, 30, 50};
        QTest::addRow("collocations, a full tie left to the token id")
            << "Collocations (Both)" << QList<int>{30, 10, 20, 50, 40};
        QTest::addRow("collocations left, then the right keys")
            << "Collocations (Left)" << QList<int>{30, 20, 10, 50, 40};
        QTest::addRow("collocations right, then the bonding")
            << "Collocations (Right)" << QList<int>{40, 20, 50, 30, 10};
        QTest::addRow("links across, then the rank") << "Links Across Texts (Both)" << QList<int>{10, 20, 50, 30, 40};
        QTest::addRow("links across left, down to the fourth key")
            << "Links Across Texts (Left)" << QList<int>{20, 10, 30, 50, 40};
        QTest::addRow("links across right") << "Links Across Texts (Right)" << QList<int>{40, 30, 20, 50, 10};
        QTest::addRow("links within, ties by token id") << "Links Within Texts" << QList<int>{20, 10, 40, 30, 50};
        QTest::addRow("dictionary, ties by token id") << "Dictionary Style" << QList<int>{30, 50, 40, 10, 20};
        // Text keys in code order: capitals before small letters, the no-word filler after letters.
        QTest::addRow("L1, a tie left to the sentence") << "Alphabetical L1" << QList<int>{20, 10, 40, 50, 30};
        QTest::addRow("L2, a tie left to the word number") << "Alphabetical L2" << QList<int>{20, 50, 40, 10, 30};
        QTest::addRow("L3") << "Alphabetical L3" << QList<int>{40, 50, 10, 30, 20};
        // A key that is the start of another sorts before it: o, on, on the, one. The space in "on
        // the" has a lower code than the e in "one".
        QTest::addRow("L4, prefixes first") << "Alphabetical L4" << QList<int>{20, 10, 50, 40, 30};
        QTest::addRow("R1, punctuation first") << "Alphabetical R1" << QList<int>{50, 20, 40, 10, 30};
        QTest::addRow("R2, a tie across sentences") << "Alphabetical R2" << QList<int>{10, 30, 40, 50, 20};
        QTest::addRow("R3") << "Alphabetical R3" << QList<int>{20, 50, 10, 40, 30};
        // By code: E (30), e (10), f (20), the no-break space (40), é (50). A locale-aware
        // comparison would put é next to e and fail this row.
        QTest::addRow("R4, accented after the filler") << "Alphabetical R4" << QList<int>{30, 10, 20, 40, 50};
    }
    void everyorder()
    {
        QFETCH(QString, order);
        QFETCH(QList<int>, expected);
        DataSet t(QStringLiteral("lines"));
        makelines(t);
        t.last(); // the numbering starts from the first line wherever the cursor stood
        lo::applylineorder(t, order);
        QCOMPARE(ids(t), expected);
        QCOMPARE(rowids(t), (QList<qint64>{1, 2, 3, 4, 5}));
        // The two walks above have left the cursor at the end, so it is moved back before the
        // record number, which counts from 1, is checked.
        t.first();
        QCOMPARE(t.recNo(), 1);
    }

    // A table re-sorted while filtered numbers the lines it shows; the hidden ones keep theirs.
    void filteredtable()
    {
        DataSet t(QStringLiteral("lines"));
        makelines(t);
        lo::applylineorder(t, QStringLiteral("Random Order")); // 10 20 30 40 50 numbered 1..5
        t.setFilter(QStringLiteral("filteredout=1"));
        t.setFiltered(true);
        lo::applylineorder(t, QStringLiteral("Text Order"));
        QCOMPARE(ids(t), (QList<int>{20, 40}));
        QCOMPARE(rowids(t), (QList<qint64>{1, 2}));
        t.setFiltered(false);
        QCOMPARE(ids(t), (QList<int>{20, 40, 10, 30, 50}));
        QCOMPARE(rowids(t), (QList<qint64>{1, 2, 1, 3, 5}));
    }

    // A closed table keeps the order for its next rows, and nothing is numbered.
    void closedtable()
    {
        DataSet t(QStringLiteral("lines"));
        makelines(t);
        t.close();
        lo::applylineorder(t, QStringLiteral("Alphabetical R3"));
        QCOMPARE(t.indexName(), QStringLiteral("Alphabetical R3"));
        QVERIFY(!t.isOpen());
    }

    // The lists start at the second word because keyword() moves on from word 1 before it takes
    // the first name.
    void keyword_data()
    {
        QTest::addColumn<bool>("rightside");
        QTest::addColumn<QStringList>("names");
        QTest::addRow("left") << false
                              << QStringList{QStringLiteral("Alphabetical L2"), QStringLiteral("Alphabetical L3"),
                                             QStringLiteral("Alphabetical L4"), QStringLiteral("Alphabetical L1")};
        QTest::addRow("right") << true
                               << QStringList{QStringLiteral("Alphabetical R2"), QStringLiteral("Alphabetical R3"),
                                              QStringLiteral("Alphabetical R4"), QStringLiteral("Alphabetical R1")};
    }
    // Four moves of the key word come back to the first word; each name is an order of the table.
    void keyword()
    {
        QFETCH(bool, rightside);
        QFETCH(QStringList, names);
        DataSet t(QStringLiteral("lines"));
        makelines(t);
        int keyword = 1;
        QStringList seen;
        for (int k = 0; k < 4; ++k) {
            keyword = lo::nextkeyword(keyword);
            seen << lo::alphabeticalname(rightside, keyword);
            t.setIndexName(seen.last()); // raises when no such order exists
        }
        QCOMPARE(seen, names);
    }

    void storedcaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("keyword");
        // The item counts from 0 in the list of captions. The key word is 0 for an order that has
        // none, and an unknown caption gives item -1 with key word 0.
        QTest::addRow("plain order") << "Collocations" << 2 << 0;
        QTest::addRow("first item") << "Random Order" << 0 << 0;
        QTest::addRow("left key word") << "Alphabetical L1" << 10 << 1;
        QTest::addRow("right key word") << "Alphabetical R3" << 11 << 3;
        // The caption of this order is plain "Collocations"; the longer index name must not be
        // accepted in its place.
        QTest::addRow("an index name is not a caption") << "Collocations (Both)" << -1 << 0;
        QTest::addRow("no fifth word") << "Alphabetical L5" << -1 << 0;
        QTest::addRow("empty") << "" << -1 << 0;
    }
    void storedcaption()
    {
        QFETCH(QString, caption);
        QFETCH(int, item);
        QFETCH(int, keyword);
        const lo::RankingChoice c = lo::rankingchoice(caption);
        QCOMPARE(c.item, item);
        QCOMPARE(c.keyword, keyword);
    }
};

// This main creates no GUI application, so the tests run without a display and must not use
// widgets. The moc file is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestLineOrders)
#include "tst_lineorders.moc"
