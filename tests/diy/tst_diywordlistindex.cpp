// The single box's word-list search by key, against a pass over the list in its order: the same
// row for every typed text, and a new index once the list's rows or order change.

#include "diywordlistindex.h"

#include "dataset/fielddef.h"

#include <QtTest>

using kv::dataset::DataSet;
using kv::diy::DIYWordListIndex;
using namespace Qt::StringLiterals;

namespace {

// The rule the index stands in for: a pass over the list in its order.
int scan(DataSet &list, const QString &text)
{
    const int field = list.fieldByName(u"lex_form"_s).index();
    // An exact match anywhere wins over an earlier row that merely begins with the text, so the
    // pass goes on after the first prefix hit. For "ab" the more frequent "abd" (11) and "abc" (9)
    // come first and "abd" is remembered, but the answer is the row of "ab" (2).
    int prefix = -1;
    for (int row = 0; row < list.recordCount(); ++row) {
        const QString form = list.valueAt(row, field).toString();
        if (form.compare(text, Qt::CaseInsensitive) == 0)
            return row;
        if (prefix < 0 && form.startsWith(text, Qt::CaseInsensitive))
            prefix = row;
    }
    // Reached when no form equals the text. The result is -1 when no form begins with it either;
    // an empty text begins any form, so it gives row 0 of a list that has rows.
    return prefix;
}

// A word list as the DIY page keeps it: by falling frequency, then form.
void makelist(DataSet &list, const QList<QPair<QString, int>> &forms)
{
    // The function is also run on a list already in use, as the last change in followsthelist
    // does, so the old data set and its index definitions go before new ones are made.
    if (list.isOpen())
        list.close();
    list.clearIndexDefs();
    list.fieldDefs() = {kv::dataset::stringField("lex_form", 100), kv::dataset::intField("lex_freq"),
                        kv::dataset::intField("lex_class")};
    list.createDataSet();
    list.setLogChanges(false);
    // lex_class is 0 for a form that begins with a letter and 1 for the rest, so the filter
    // "lex_class = 0" hides "," and ",,".
    for (const auto &[form, freq] : forms)
        list.appendRecord({form, freq, form.front().isLetter() ? 0 : 1});
    list.addIndex(u"byfreq"_s, u"lex_freq;lex_form"_s, kv::dataset::ixNone, u"lex_freq"_s);
    list.setIndexName(u"byfreq"_s);
}

// Forms differing in case alone have both unequal ("the", "The") and equal ("iPhone", "IPHONE")
// frequencies, so the index has to settle ties by list order just as the pass does.
const QList<QPair<QString, int>> kForms{{u"the"_s, 900},  {u"The"_s, 5},  {u"then"_s, 40},  {u"theatre"_s, 60},
                                        {u"THEM"_s, 50},  {u"ther"_s, 1}, {u"iPhone"_s, 3}, {u"IPHONE"_s, 3},
                                        {u"Élan"_s, 2},   {u"élan"_s, 7}, {u","_s, 800},    {u",,"_s, 2},
                                        {u"straße"_s, 4}, {u"a"_s, 300},  {u"ab"_s, 2},     {u"abc"_s, 9},
                                        {u"abd"_s, 11},   {u"b"_s, 1},    {u"zz"_s, 1},     {u"z"_s, 1}};

} // namespace

class TestDiyWordListIndex : public QObject {
    Q_OBJECT
private slots:
    void findsasthepass_data();
    void findsasthepass();
    void followsthelist();
};

void TestDiyWordListIndex::findsasthepass_data()
{
    QTest::addColumn<bool>("filtered"); // punctuation hidden
    QTest::addColumn<QString>("text");
    // No expected rows are written down, because scan supplies them. The index therefore has to
    // treat "STRASSE" and "STRAẞE" against "straße" exactly as QString's case-insensitive
    // comparison does.
    const QStringList texts{u"the"_s,  u"THE"_s, u"th"_s,      u"the "_s,   u"them"_s, u"iphone"_s, u"IPH"_s,
                            u"ÉLAN"_s, u"é"_s,   u","_s,       u"a"_s,      u"ab"_s,   u"abe"_s,    u"z"_s,
                            u"zzz"_s,  u"q"_s,   u"STRASSE"_s, u"STRAẞE"_s, QString()};
    for (const bool filtered : {false, true})
        for (const QString &t : texts)
            QTest::addRow("%s%s", filtered ? "filtered, " : "", t.isEmpty() ? "empty box" : qPrintable(t))
                << filtered << t;
}

void TestDiyWordListIndex::findsasthepass()
{
    QFETCH(bool, filtered);
    QFETCH(QString, text);
    DataSet list;
    makelist(list, kForms);
    // The filter goes on before the index is built; set afterwards, it would leave the index out
    // of date, as followsthelist checks.
    if (filtered) {
        list.setFilter(u"lex_class = 0"_s);
        list.setFiltered(true);
    }
    const DIYWordListIndex index(list, u"lex_form"_s);
    QVERIFY(index.current(list));
    QCOMPARE(index.find(text), scan(list, text));
}

void TestDiyWordListIndex::followsthelist()
{
    DataSet list;
    makelist(list, kForms);
    const DIYWordListIndex index(list, u"lex_form"_s);
    QCOMPARE(index.find(u"th"_s), scan(list, u"th"_s));
    // Moving through the list changes nothing of it.
    list.setRecNo(5);
    QVERIFY(index.current(list));
    // The changes pile up on one list, each starting from the state the one before left.
    const std::function<void()> changes[] = {
        [&] { list.setIndexName(QString()); },
        [&] {
            list.setFilter(u"lex_class = 0"_s);
            list.setFiltered(true);
        },
        [&] {
            list.appendRecord({u"thx"_s, 1000, 0});
        },
        [&] {
            list.first();
            list.edit();
            // No form changes here, yet the posted edit must still make the index out of date,
            // since the frequency decides the order.
            list.fieldByName(u"lex_freq"_s).setInteger(1);
            list.post();
        },
        [&] { makelist(list, kForms); },
    };
    for (const auto &change : changes) {
        // Built anew in each round, so that what makes it out of date is this round's change and
        // not an earlier one.
        const DIYWordListIndex before(list, u"lex_form"_s);
        change();
        QVERIFY(!before.current(list));
        const DIYWordListIndex after(list, u"lex_form"_s);
        for (const QString &t : {u"th"_s, u"the"_s, u"a"_s})
            QCOMPARE(after.find(t), scan(list, t));
    }
}

QTEST_GUILESS_MAIN(TestDiyWordListIndex)
#include "tst_diywordlistindex.moc"
