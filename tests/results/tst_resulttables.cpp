// The "Table N" result pages on the real window connected to the loopback server: the page
// factory and its limits, the close buttons, and every kind of table filled through
// populateresearchtoolsresultsgrid from packets made of the server's own corpus index, as a
// research worker's last step would, checked on the grid's headers, texts, widths, order,
// brushes and bold rows. KV_SCREENSHOT_DIR keeps a picture of the keyword, plot and sentence
// tables.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "checks.h"
#include "keyness.h"
#include "onlinewindow.h"
#include "resulttablerules.h"
#include "sentencemwu.h"
#include "unexpectedreports.h"
#include "waits.h"
#include "windowtestmain.h"

#include "dataset/dataset.h"
#include "ui/checklist.h"
#include "ui/dialogs.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/polypager.h"
#include "ui/stringgrid.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;
using kv::ui::StringGrid;
using kvtest::Corpus;

namespace {

// Only the opening of the message. zeroHits hands this to the dialog script and afterwards
// compares the whole text, which goes on with a second paragraph.
const QString kZeroHits = QStringLiteral("Your query returned no results");

// A packet of these fields and rows, loaded into the hub's table as a worker loads its result.
void load(DataSet &target, const QList<FieldDef> &fields, const QList<QVariantList> &rows)
{
    // The table is built in a local DataSet and only its finished data goes to the target, so
    // whatever layout the target had from an earlier test plays no part here. The values of each
    // row are matched to the fields by position: a field added to one list needs a value at the
    // same place in the other.
    DataSet t;
    t.fieldDefs() = fields;
    t.createDataSet();
    for (const QVariantList &r : rows)
        t.appendRecord(r);
    target.setData(t.data());
}

// These three makers keep a table's layout readable as one list. The order of that list is the
// order in which each row must give its values, because load appends rows without naming fields.
FieldDef text(const char *name, int size = 100)
{
    return {QString::fromLatin1(name), FieldType::String, size};
}
FieldDef integer(const char *name)
{
    return {QString::fromLatin1(name), FieldType::Int32};
}
FieldDef number(const char *name)
{
    return {QString::fromLatin1(name), FieldType::Float};
}

// Hidden columns are included, so an index into this list is the grid's own column number. Tests
// that don't care about the numbering column drop it with mid(1).
QStringList headers(const StringGrid *g)
{
    QStringList h;
    for (int c = 0; c < g->columnCount(); ++c)
        h << g->headerText(c);
    return h;
}

QString twoplaces(double v)
{
    QLocale l(QLocale::English, QLocale::UnitedStates);
    return l.toString(v, 'f', 2);
}

// Word counts of the corpus: in all, by category and by text.
struct Counts {
    QHash<QString, int> all;
    // The outer key is the category number, counted from 1. Tests read both levels with value()
    // where a word may be missing from a category, which then counts as 0.
    QHash<int, QHash<QString, int>> bycategory;
    // A set of text ids for each word, so a word used five times in one text still counts that
    // text once. Its size is the word's text range.
    QHash<QString, QSet<int>> texts;
    // The token totals that serve as denominators for the per-million rates and as corpus sizes
    // for the log-likelihood.
    QHash<int, int> categorytokens;
    // The key is two neighbouring words joined by one space. The keyword tests rely on that space
    // to tell a two-word unit from a single word.
    QHash<QString, int> bigrams;
    QHash<int, QHash<QString, int>> bigramsbycategory;
    int tokens = 0;
};

// Counts everything in one pass over the sentences, giving the tests figures of their own to hold
// against the grid. A sentence "sea water sea" adds 3 tokens, "sea" twice, "water" once, and the
// units "sea water" and "water sea" once each.
Counts countcorpus(const Corpus &corpus)
{
    Counts c;
    // A sentence knows only the id of its text, so the category of each text has to be at hand
    // before the sentences are walked.
    QHash<int, int> categoryoftext;
    for (const kvtest::CorpusText &t : corpus.texts())
        categoryoftext.insert(t.id, t.category);
    for (const kvtest::CorpusSentence &s : corpus.sentences()) {
        const int category = categoryoftext.value(s.text);
        for (qsizetype i = 0; i < s.words.size(); ++i) {
            const QString &w = s.words[i];
            ++c.all[w];
            ++c.bycategory[category][w];
            c.texts[w].insert(s.text);
            ++c.categorytokens[category];
            ++c.tokens;
            // The last word of a sentence has no follower, and units do not run on into the next
            // sentence: n words give n - 1 units.
            if (i + 1 < s.words.size()) {
                const QString b = w + u' ' + s.words[i + 1];
                ++c.bigrams[b];
                ++c.bigramsbycategory[category][b];
            }
        }
    }
    return c;
}

} // namespace

// One window, one server and one set of corpus counts serve all the tests. Each test therefore
// leaves the pager with the history page alone, by the close-others button's slot or a click on
// it, because several tests count pages or address them by index. A slot ending in _data supplies
// the rows for the slot of the same name.
class TestResultTables : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void pagesKeepTenAndCountOn();
    void closeButtons();
    void type77GivesTwoPagesFirstInFront();
    void keywords();
    void keywordsPerThousand();
    void comparison_data();
    void comparison();
    void comparisonZeroLL_data();
    void comparisonZeroLL();
    void formatsAndAlignment_data();
    void formatsAndAlignment();
    void headerClickSorts_data();
    void headerClickSorts();
    void zeroHits_data();
    void zeroHits();
    void missingField_data();
    void missingField();
    void numberColumnAndHighlights();
    void wordList();
    void textScores();
    void clusters_data();
    void clusters();
    void statistics_data();
    void statistics();
    void plot_data();
    void plot();
    void sentenceMWU();
    void norms();
    void llCalculatorReadable();

private:
    // This and the next accessors reach through m_f, so they can be used only between initTestCase
    // and cleanupTestCase.
    TForm5 &w() { return m_f->window(); }
    TForm2 &hub() { return m_f->hub(); }
    const Corpus &corpus() { return m_f->server().corpus(); }
    kv::ui::Pager *pager() { return w().SearchHistoryAdvOfficePager2; }
    // The first StringGrid found on the page in front, or null when that page holds none. After a
    // fill that opens several pages it gives only the grid of the active one.
    StringGrid *activegrid() { return pager()->activePage()->findChild<StringGrid *>(); }
    StringGrid *populate(int type, const QString &caption, const QString &extra = {});
    void keep(const QString &name);
    // The keyword tables of category 1 against the whole corpus, ranked by LL as the server does.
    void loadkeywords();

    std::unique_ptr<OnlineWindowFixture> m_f;
    // Filled once in initTestCase and used as the expected figures from then on. The tests only
    // look words up in it; none changes a count.
    Counts m_counts;
};

// The start-up includes a search for "water", which is what gives the history page its rows. The
// corpus is counted after it because the corpus is reached through the fixture's server.
void TestResultTables::initTestCase()
{
    KV_CALL(startsearched(m_f, QStringLiteral("water")));
    m_counts = countcorpus(corpus());
}

void TestResultTables::cleanupTestCase()
{
    // The window and the server go away here, while the test run and its application object still
    // exist, and not later with the test object.
    m_f.reset();
}

// Runs before each test and before each data row. The window is shared, so a test that switched to
// rates per thousand or hid the arrows would otherwise change the headers and widths the next one
// expects. The plot options are not put back here, because plot sets its own for each row.
void TestResultTables::init()
{
    w().PerthousandRadioItem25->setChecked(false);
    w().PermillionRadioItem26->setChecked(true);
    w().ShowArrowIndicatorsCheckItem10->setChecked(true);
}

// The events are processed before the grid is returned, so that widths, visibility and painting
// are settled when a test measures them. Tests that expect two new pages, or none, call the window
// directly, since the active page alone would not tell them enough.
StringGrid *TestResultTables::populate(int type, const QString &caption, const QString &extra)
{
    w().populateresearchtoolsresultsgrid(type, caption, extra);
    QApplication::processEvents();
    return activegrid();
}

// Does nothing unless the variable is set. The folder is created when needed, and a picture of the
// same name is written over, so a test that runs with several data rows should keep only one of
// them or vary the name.
void TestResultTables::keep(const QString &name)
{
    const QString dir = qEnvironmentVariable("KV_SCREENSHOT_DIR");
    if (!dir.isEmpty() && QDir().mkpath(dir))
        w().grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

// ---------------------------------------------------------------------------- pages

void TestResultTables::pagesKeepTenAndCountOn()
{
    // Page 0 is held by pointer so that the later checks can show it is the same widget and not a
    // new page in its place.
    QWidget *history = pager()->page(0);
    auto *historygrid = history->findChild<QTableView *>(QStringLiteral("DBAdvGrid3"));
    QVERIFY(historygrid);
    const int historyrows = historygrid->model()->rowCount();
    QVERIFY(historyrows > 0); // the search of the start-up
    // The pager's Tag is the running number of result tables. Earlier tests have already moved it
    // on, so the expected captions are reckoned from its present value instead of from 1.
    const int start = pager()->property("Tag").toInt();
    // A QPointer becomes null when its widget is destroyed, which is how the check after closing
    // the pages can tell whether the panel went with them.
    QPointer<QWidget> fontpanel = w().FontControlPanel;
    for (int i = 1; i <= 12; ++i)
        w().newresultstable(93, QStringLiteral("caption %1").arg(i));
    // Twelve tables were opened, but only ten stay beside the history page, which makes eleven
    // pages.
    QCOMPARE(pager()->pageCount(), 11);
    QCOMPARE(pager()->page(0), history);
    // The two oldest tables have been dropped, so the first one left is the third. With a start of
    // 0 the tabs read "Table 3" to "Table 12".
    for (int i = 1; i <= 10; ++i)
        QCOMPARE(pager()->tabCaption(i), QStringLiteral("Table %1").arg(start + i + 2));
    QCOMPARE(pager()->activePageIndex(), 10);
    // The caption panel comes first on the page, the caption inside it.
    QWidget *page = pager()->activePage();
    const auto children = page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(!children.isEmpty());
    QCOMPARE(children.first()->height(), 48);
    auto *label = children.first()->findChild<kv::ui::MiniHtmlLabel *>();
    QVERIFY(label);
    QCOMPARE(label->html(), QStringLiteral("<FONT size=\"12\">caption 12</FONT>"));
    // The grid's Tag holds the table type it was opened with. Other tests use it to see which kind
    // of table a fill produced.
    QCOMPARE(activegrid()->property("Tag").toInt(), 93);

    // A real click on the button is tested here. The last lines of the tests call its slot
    // directly, which is only tidying up.
    QTest::mouseClick(w().CloseotherresultstabsAdvGlowButton27, Qt::LeftButton);
    QCOMPARE(pager()->pageCount(), 1);
    QCOMPARE(pager()->page(0), history);
    QCOMPARE(pager()->tabCaption(0), QStringLiteral("Search History"));
    QCOMPARE(historygrid->model()->rowCount(), historyrows);
    // The shell's font panel was on the last page shown: it stays alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The posted deletions were forced through just before this. Without that, a panel still
    // waiting to be deleted with its page would look alive and the check would prove nothing.
    QVERIFY(!fontpanel.isNull());
    w().newresultstable(93, QStringLiteral("after"));
    // Closing tables does not free their numbers. Twelve were used above, so the next is start +
    // 13 although only the history page was left.
    QCOMPARE(pager()->tabCaption(1), QStringLiteral("Table %1").arg(start + 13));
    w().CloseotherresultstabsAdvGlowButton27Click();
}

void TestResultTables::closeButtons()
{
    w().newresultstable(93, QStringLiteral("one"));
    w().newresultstable(93, QStringLiteral("two"));
    QTabBar *bar = pager()->tabBar();
    // The style decides on which side of a tab the close button sits, and tabButton answers only
    // for the right side. A fixed left or right would find nothing under some styles.
    const auto side =
        QTabBar::ButtonPosition(bar->style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, bar));
    // The history tab has no close button; result tabs do.
    QVERIFY(!bar->tabButton(0, side));
    QVERIFY(bar->tabButton(1, side));
    QVERIFY(bar->tabButton(2, side));
    QPointer<QWidget> first = pager()->page(1);
    QTest::mouseClick(bar->tabButton(1, side), Qt::LeftButton);
    QCOMPARE(pager()->pageCount(), 2);
    KV_TRY_VERIFY(first.isNull());
    // The page "one" stood at index 1 and is gone, so "two" has moved up into its place. The tool
    // tip carries the caption given to the table, while the tab itself shows only its number.
    QCOMPARE(bar->tabToolTip(1), QStringLiteral("two"));
    w().CloseotherresultstabsAdvGlowButton27Click();
}

// One call of this type fills two pages: the first from KeyWordClientDataSet under the caption,
// the second from KeyMWUClientDataSet under the extra text. The second table gets only five of the
// rows, so the row counts show that the two sources were not mixed up.
void TestResultTables::type77GivesTwoPagesFirstInFront()
{
    QList<QVariantList> rows;
    for (auto it = m_counts.all.cbegin(); it != m_counts.all.cend(); ++it)
        rows.append({it.key(), it.value(), 1e6 * it.value() / m_counts.tokens, it.value(),
                     1e6 * it.value() / m_counts.tokens, 0.0, QString()});
    const QList<FieldDef> fields{text("word"),        integer("freq"),  number("study_per_million"),
                                 integer("ref_freq"), number("ref_pm"), number("ll"),
                                 text("evidence")};
    load(hub().KeyWordClientDataSet, fields, rows);
    load(hub().KeyMWUClientDataSet, fields, rows.mid(0, 5));
    // New pages go to the end of the pager, so the old page count is the index of the first new
    // page and the count plus one that of the second.
    const int before = pager()->pageCount();
    w().populateresearchtoolsresultsgrid(77, QStringLiteral("DIY against reference"), QStringLiteral("second"));
    QCOMPARE(pager()->pageCount(), before + 2);
    QCOMPARE(pager()->activePageIndex(), before);
    QCOMPARE(pager()->activePage()->property("Hint").toString(), QStringLiteral("DIY against reference"));
    QCOMPARE(pager()->page(before + 1)->property("Hint").toString(), QStringLiteral("second"));
    auto *first = pager()->page(before)->findChild<StringGrid *>();
    auto *second = pager()->page(before + 1)->findChild<StringGrid *>();
    // Both grids carry type 9, the comparison table, and not the 77 that was asked for. Code that
    // looks at the Tag sees two ordinary comparison tables.
    QCOMPARE(first->property("Tag").toInt(), 9);
    QCOMPARE(second->property("Tag").toInt(), 9);
    QCOMPARE(first->rowCount(), int(rows.size()));
    QCOMPARE(second->rowCount(), 5);
    // The fill also brings the Search tab and its history page to the front, since the result
    // pages live there and would otherwise stay out of sight.
    QCOMPARE(w().MainOfficePager->activePage(), w().SearchTab);
    QCOMPARE(w().SearchWordsorTagsAdvOfficePager1->activePage(), w().HistoryTab);
    w().CloseotherresultstabsAdvGlowButton27Click();
}

// ---------------------------------------------------------------------------- keywords

void TestResultTables::loadkeywords()
{
    // Category 1 against the whole corpus: words and two-word units.
    const qint64 n1 = m_counts.categorytokens.value(1), n2 = m_counts.tokens;
    // Makes the records of one table from its counts inside the category and in the whole corpus.
    // Rates are per million of their own total: 3 hits among 600 tokens give 5000. The category's
    // own hits are part of the whole-corpus count, which is why the grid subtracts to get the
    // outside frequency.
    auto rows = [&](const QHash<QString, int> &inside, const QHash<QString, int> &all, bool units) {
        QList<QVariantList> r;
        for (auto it = inside.cbegin(); it != inside.cend(); ++it) {
            const qint64 o1 = it.value(), o2 = all.value(it.key());
            // Units seen once in the category are dropped, while single words with one hit stay.
            if (units && o1 < 2)
                continue;
            const auto k =
                kv::results::loglikelihoodandbayes(o1, o2, n1, n2, false, kv::results::KeynessWording::Bayes);
            // Both limits are exclusive: an LL of 12 gives 4, and one of exactly 15.13 still gives
            // 4. The keywords test turns the same limits into the wording it expects in the
            // evidence column, so the two places must change together.
            const int bits = k.ll > 15.13 ? 8 : k.ll > 10.83 ? 4 : 0;
            r.append({k.ll, o1, o2, 1e6 * o1 / n1, 1e6 * o2 / n2, it.key(), bits, k.wording});
        }
        // Highest LL first, LL being the first value of each record. Rows with the same LL come in
        // no fixed order, so tests may compare neighbouring values but not the exact sequence of
        // labels.
        std::sort(r.begin(), r.end(),
                  [](const QVariantList &a, const QVariantList &b) { return a[0].toDouble() > b[0].toDouble(); });
        return r;
    };
    QList<QVariantList> words = rows(m_counts.bycategory.value(1), m_counts.all, false);
    // One damaged record: more hits inside than in the whole corpus.
    for (QVariantList &r : words)
        if (r[2].toInt() > r[1].toInt()) {
            // With 7 hits inside and 12 in all, the record now claims 6 in all, and a plain
            // subtraction would give -1 outside. Only the first fitting record is changed. Its LL
            // and wording stay as computed, so its place in the order does not move.
            r[2] = r[1].toInt() - 1;
            break;
        }
    const QList<QVariantList> units = rows(m_counts.bigramsbycategory.value(1), m_counts.bigrams, true);
    load(hub().KeyWordClientDataSet,
         {number("ll"), integer("freq"), integer("lex_freq"), number("insidepermil"), number("outsidepermil"),
          text("lex_form"), integer("feature_value"), text("bayes")},
         words);
    // The same layout as the word table by position, but the whole-corpus count is called cb_freq
    // and the label themwu. The fill has to read each table by its own names.
    load(hub().KeyMWUClientDataSet,
         {number("ll"), integer("freq"), integer("cb_freq"), number("insidepermil"), number("outsidepermil"),
          text("themwu"), integer("feature_value"), text("bayes")},
         units);
}

void TestResultTables::keywords()
{
    loadkeywords();
    // Both counts are taken before the fill, so the grid is compared with what was loaded.
    const int words = hub().KeyWordClientDataSet.recordCount(), units = hub().KeyMWUClientDataSet.recordCount();
    QVERIFY(units > 0);
    StringGrid *g = populate(1, QStringLiteral("Key words of Academic"));
    keep(QStringLiteral("keywords"));
    QCOMPARE(g->property("Tag").toInt(), 1);
    QCOMPARE(headers(g), (QStringList{QString(), QStringLiteral("Key Word/Collocation"), QStringLiteral("Freq. Inside"),
                                      QStringLiteral("Freq. Outside"), QStringLiteral("Inside per Mil."),
                                      QStringLiteral("Outside per Mil."), QStringLiteral("Arrows"),
                                      QStringLiteral("Log-likelihood"), QStringLiteral("Bayes Factor")}));
    // Words and units are merged into one table of at most 1000 rows: 300 words and 40 units give
    // 340 rows, while 1200 and 40 would give 1000.
    QCOMPARE(g->rowCount(), std::min(1000, words + units));
    // Ordered by the exact LL, numbered from 1.
    for (int r = 0; r < g->rowCount(); ++r) {
        // The grid's cell functions take the column first and the row second, while the model's
        // index() takes the row first. Both orders occur side by side in these tests.
        QCOMPARE(g->cellValue(0, r).toInt(), r + 1);
        if (r > 0)
            QVERIFY(g->cellValue(7, r - 1).toDouble() >= g->cellValue(7, r).toDouble());
    }
    QCOMPARE(g->sortColumn(), 7);
    QCOMPARE(g->sortOrder(), Qt::DescendingOrder);
    // Each row as its record says; the damaged one shows no negative outside frequency.
    bool sawdamaged = false, sawunit = false;
    for (int r = 0; r < g->rowCount(); ++r) {
        const QString label = g->cellText(1, r);
        // A label with a space is a two-word unit and has to be looked up among the bigrams.
        // Looked up among the words it would count as 0.
        const bool unit = label.contains(u' ');
        sawunit = sawunit || unit;
        const int freq = g->cellValue(2, r).toInt();
        const int inside = unit ? m_counts.bigramsbycategory[1].value(label) : m_counts.bycategory[1].value(label);
        const int all = unit ? m_counts.bigrams.value(label) : m_counts.all.value(label);
        QCOMPARE(freq, inside);
        // For an intact record the outside frequency is the corpus count less the inside count, so
        // a 0 where the corpus holds more hits can only be the damaged one. It is left before the
        // subtraction check below, which it could not meet.
        if (g->cellValue(3, r).toInt() == 0 && all > freq) {
            sawdamaged = true;
            continue;
        }
        QCOMPARE(g->cellValue(3, r).toInt(), all - freq);
        const QString bits = g->cellText(8, r);
        const double ll = g->cellValue(7, r).toDouble();
        // The expected wording is worked out again from the LL shown in the row. It matches the
        // feature_value that loadkeywords put in, because both use the same exclusive limits.
        QCOMPARE(bits, ll > 15.13   ? QStringLiteral("Very strong evidence")
                       : ll > 10.83 ? QStringLiteral("Strong evidence")
                                    : QStringLiteral("Some evidence"));
    }
    QVERIFY(sawdamaged);
    QVERIFY(sawunit);
    // Formats: counts whole, per-million values and the LL with two places.
    QCOMPARE(g->cellText(7, 0), QString::number(g->cellValue(7, 0).toDouble(), 'f', 2));
    QCOMPARE(g->cellText(4, 0), QString::number(g->cellValue(4, 0).toDouble(), 'f', 2));
    // The numbering column grows once the row numbers can have three digits: 30 wide up to 99
    // rows, 40 from 100 on.
    QCOMPARE(g->shownColumnWidth(0), g->rowCount() >= 100 ? 40 : 30);
    QVERIFY(g->shownColumnWidth(6) > 0);
    // Every column but the label is right-aligned.
    QCOMPARE(g->model()->data(g->model()->index(0, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
             int(Qt::AlignRight));
    // Only the right-alignment bit is looked at, since the role's value also carries the vertical
    // alignment.
    QCOMPARE(g->model()->data(g->model()->index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, 0);
    w().CloseotherresultstabsAdvGlowButton27Click();
}

void TestResultTables::keywordsPerThousand()
{
    loadkeywords();
    w().PerthousandRadioItem25->setChecked(true);
    w().ShowArrowIndicatorsCheckItem10->setChecked(false);
    StringGrid *g = populate(6, QStringLiteral("Feature key words"));
    QCOMPARE(headers(g).mid(4, 2),
             (QStringList{QStringLiteral("Inside per Thou."), QStringLiteral("Outside per Thou.")}));
    const QString label = g->cellText(1, 0);
    const bool unit = label.contains(u' ');
    // The rate per million of whatever label came out on top, counted from the corpus. The first
    // row is a word or a unit, depending on the LL values, so both kinds of count have to be at
    // hand.
    const double inside = 1e6 *
                          (unit ? m_counts.bigramsbycategory[1].value(label) : m_counts.bycategory[1].value(label)) /
                          m_counts.categorytokens.value(1);
    // The scaled rate passes through single precision in the table: 5000 per million becomes 5
    // exactly, but most quotients lose digits. The expected value must take the same cast, because
    // QCOMPARE on doubles is far stricter than the precision of a float.
    QCOMPARE(g->cellValue(4, 0).toDouble(), double(float(inside / 1000)));
    // The arrows keep their column, hidden.
    QCOMPARE(g->shownColumnWidth(6), 0);
    // Hiding the arrows only takes the column's width away. The text is still filled in and the
    // columns after it keep their numbers.
    QVERIFY(!g->cellText(6, 0).isEmpty());
    // Kind 1 takes the wording from the table's own field.
    const int all = unit ? m_counts.bigrams.value(label) : m_counts.all.value(label);
    const qint64 o1 = unit ? m_counts.bigramsbycategory[1].value(label) : m_counts.bycategory[1].value(label);
    QCOMPARE(g->cellText(8, 0),
             kv::results::loglikelihoodandbayes(o1, all, m_counts.categorytokens.value(1), m_counts.tokens, false,
                                                kv::results::KeynessWording::Bayes)
                 .wording);
    w().CloseotherresultstabsAdvGlowButton27Click();
}

// ---------------------------------------------------------------------------- comparison

void TestResultTables::comparison_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("thousand");
    QTest::addColumn<bool>("arrows");
    // The three types share one layout of fields and columns. Between them the rows cover both
    // units and the arrows both shown and hidden.
    QTest::newRow("cross-corpus, per million, arrows") << 2 << false << true;
    QTest::newRow("DIY statistics, per thousand") << 9 << true << true;
    QTest::newRow("DIY keywords, no arrows") << 10 << false << false;
}

void TestResultTables::comparison()
{
    QFETCH(int, type);
    QFETCH(bool, thousand);
    QFETCH(bool, arrows);
    w().PerthousandRadioItem25->setChecked(thousand);
    w().PermillionRadioItem26->setChecked(!thousand);
    w().ShowArrowIndicatorsCheckItem10->setChecked(arrows);
    // News against Fiction.
    const qint64 n1 = m_counts.categorytokens.value(3), n2 = m_counts.categorytokens.value(2);
    QList<QVariantList> rows;
    // Only the words of the first category become rows. A word that is missing from the second
    // gets a reference count of 0 through value(), so the table also holds rows with nothing on
    // the reference side.
    for (auto it = m_counts.bycategory[3].cbegin(); it != m_counts.bycategory[3].cend(); ++it) {
        const qint64 o1 = it.value(), o2 = m_counts.bycategory[2].value(it.key());
        const auto k = kv::results::loglikelihoodandbayes(o1, o2, n1, n2, false, kv::results::KeynessWording::Bayes);
        rows.append({it.key(), o1, 1e6 * o1 / n1, o2, 1e6 * o2 / n2, k.ll, k.wording});
    }
    load(hub().KeyWordClientDataSet,
         {text("word"), integer("freq"), number("study_pm"), integer("ref_freq"), number("ref_pm"), number("ll"),
          text("evidence")},
         rows);
    StringGrid *g = populate(type, QStringLiteral("News against Fiction"));
    QCOMPARE(g->columnCount(), 9);
    // Per million, the rate columns keep their field names as headers. Per thousand, those two
    // headers are replaced along with the scaled values, and the rest stay as they are.
    QStringList expected{QString(),
                         QStringLiteral("word"),
                         QStringLiteral("freq"),
                         thousand ? QStringLiteral("Study Per Thousand") : QStringLiteral("study_pm"),
                         QStringLiteral("ref_freq"),
                         thousand ? QStringLiteral("Ref. Per Thousand") : QStringLiteral("ref_pm"),
                         QStringLiteral("Arrows"),
                         QStringLiteral("ll"),
                         QStringLiteral("evidence")};
    QCOMPARE(headers(g), expected);
    QCOMPARE(g->rowCount(), int(rows.size()));
    // The width rule is asked with one more than the number of rows, just as the fill does it. The
    // word list test uses the same sum.
    QCOMPARE(g->shownColumnWidth(0), kv::results::numbercolumnwidth(int(rows.size()) + 1));
    QCOMPARE(g->shownColumnWidth(6) > 0, arrows);
    // A row whose LL is shown blank is excused from the order check, since type 9 leaves the cell
    // empty when the LL is 0.
    for (int r = 1; r < g->rowCount(); ++r)
        QVERIFY(g->cellValue(7, r - 1).toDouble() >= g->cellValue(7, r).toDouble() || g->cellText(7, r).isEmpty());
    const QString word = g->cellText(1, 0);
    // A rate of 2500 per million becomes 2.5 per thousand. The same divisor applies to both sides,
    // so the ratio behind the arrow does not depend on the unit chosen.
    const double study = 1e6 * m_counts.bycategory[3].value(word) / n1 / (thousand ? 1000 : 1);
    const double reference = 1e6 * m_counts.bycategory[2].value(word) / n2 / (thousand ? 1000 : 1);
    QCOMPARE(g->cellValue(3, 0).toDouble(), study);
    // Type 10 prints the rate without thousands separators and the other two types with them:
    // "1234.50" against "1,234.50".
    QCOMPARE(g->cellText(3, 0), type == 10 ? QString::number(study, 'f', 2) : twoplaces(study));
    QCOMPARE(g->cellText(6, 0), kv::results::ratioarrow(study, reference).text);
    w().CloseotherresultstabsAdvGlowButton27Click();
}

// The two types treat an LL of 0 differently: one leaves the cell empty, the other prints it with
// two places. Both run on the same records, so the difference can only come from the type.
void TestResultTables::comparisonZeroLL_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("shown");
    QTest::newRow("type 9 leaves it blank") << 9 << QString();
    QTest::newRow("type 10 shows it") << 10 << QStringLiteral("0.00");
}

void TestResultTables::comparisonZeroLL()
{
    QFETCH(int, type);
    QFETCH(QString, shown);
    // The corpus against itself: every LL is 0.
    const qint64 n = m_counts.tokens;
    QList<QVariantList> rows;
    for (auto it = m_counts.all.cbegin(); it != m_counts.all.cend(); ++it) {
        const auto k =
            kv::results::loglikelihoodandbayes(it.value(), it.value(), n, n, false, kv::results::KeynessWording::Bayes);
        // Study and reference get the same count and the same total, so no word is over- or
        // underused and the LL comes out as 0 for each.
        rows.append({it.key(), it.value(), 1e6 * it.value() / n, it.value(), 1e6 * it.value() / n, k.ll, k.wording});
    }
    load(hub().KeyWordClientDataSet,
         {text("word"), integer("freq"), number("study_pm"), integer("ref_freq"), number("ref_pm"), number("ll"),
          text("evidence")},
         rows);
    StringGrid *g = populate(type, QStringLiteral("Corpus against itself"));
    QCOMPARE(g->rowCount(), int(rows.size()));
    for (int r = 0; r < g->rowCount(); ++r)
        QCOMPARE(g->cellText(7, r), shown);
    w().CloseotherresultstabsAdvGlowButton27Click();
}

// ---------------------------------------------------------------------------- display rules

void TestResultTables::formatsAndAlignment_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("format"); // how the value of the first row shows
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("width"); // of column 0
    // Per-million rates of the commonest words, whole numbers, with separators ("1,234").
    QTest::newRow("5: whole per-million counts") << 5 << 2 << QStringLiteral("%.n") << true << 30;
    QTest::newRow("11: rates with two places") << 11 << 3 << QStringLiteral("%.2n") << true << 30;
    QTest::newRow("12: per cent of texts (\"12.35%\")") << 12 << 3 << QStringLiteral("%.2f%%") << true << 30;
    QTest::newRow("4: sorted on column 2, column 3 plain") << 4 << 3 << QStringLiteral("%.2f") << true << 30;
    QTest::newRow("3: every column whole") << 3 << 3 << QStringLiteral("%.n") << true << 30;
    // An empty format skips the text comparison, because the label column holds words and not
    // numbers. Only the alignment and the width of column 0 are checked for this row.
    QTest::newRow("label column left") << 5 << 1 << QString() << false << 30;
}

void TestResultTables::formatsAndAlignment()
{
    QFETCH(int, type);
    QFETCH(int, column);
    QFETCH(QString, format);
    QFETCH(bool, right);
    QFETCH(int, width);
    // The twenty commonest words: word, per-million count, per-million rate, per cent of texts.
    QList<QPair<QString, int>> common;
    for (auto it = m_counts.all.cbegin(); it != m_counts.all.cend(); ++it)
        common.append({it.key(), it.value()});
    // The commonest words come first so that the first row has a rate large enough to show a
    // thousands separator. The loop below takes twenty of them, so the corpus must have at least
    // that many different words.
    std::sort(common.begin(), common.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QList<QVariantList> rows;
    const int texts = int(corpus().texts().size());
    for (int i = 0; i < 20; ++i) {
        const double rate = 1e6 * common[i].second / m_counts.tokens;
        // With 25 hits among 2000 tokens the rate is 12500 per million. The second field holds it
        // rounded to a whole number and the third unrounded. A word found in 6 of 12 texts gets
        // 50.0 in the last field.
        rows.append({common[i].first, int(std::lround(rate)), rate,
                     100.0 * m_counts.texts.value(common[i].first).size() / texts});
    }
    load(hub().KeyWordClientDataSet, {text("word"), integer("pm"), number("rate"), number("textpercent")}, rows);
    StringGrid *g = populate(type, QStringLiteral("formats"));
    QCOMPARE(g->rowCount(), 20);
    QCOMPARE(g->shownColumnWidth(0), width);
    // The expected text is made from the cell's own value, so this checks how the number is
    // written and not which number it is.
    if (!format.isEmpty())
        QCOMPARE(g->cellText(column, 0), kv::ui::formatNumber(format, g->cellValue(column, 0).toDouble()));
    // Below 1000 a format with separators and one without look the same, so the comparison above
    // could pass for the wrong format. The comma proves that the value was large enough to tell
    // them apart.
    if (type == 5)
        QVERIFY2(g->cellText(2, 0).contains(u','), qPrintable(g->cellText(2, 0)));
    // Digits, a point, two digits and the sign: the pattern allows no thousands separator.
    if (type == 12)
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d%$")).match(g->cellText(3, 0)).hasMatch(),
                 qPrintable(g->cellText(3, 0)));
    const int align = g->model()->data(g->model()->index(0, column), Qt::TextAlignmentRole).toInt();
    QCOMPARE(bool(align & Qt::AlignRight), right);
    w().CloseotherresultstabsAdvGlowButton27Click();
}

void TestResultTables::headerClickSorts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("sorts");
    // Whether column 0 holds running numbers that must be counted anew after a sort. The text
    // scores show the text's id there, which belongs to its row and moves with it.
    QTest::addColumn<bool>("numbered");
    QTest::newRow("frequencies of a word list") << 5 << true << true;
    QTest::newRow("a table sorted as it fills") << 4 << true << true;
    QTest::newRow("corpus word list") << 8 << true << true;
    QTest::newRow("text scores") << 14 << true << false;
    QTest::newRow("clusters never") << 3 << false << true;
}

void TestResultTables::headerClickSorts()
{
    QFETCH(int, type);
    QFETCH(bool, sorts);
    QFETCH(bool, numbered);
    // Words with 9 and 10 hits among others, in an order that is neither up nor down, each
    // count in the grid's column 2 whatever the table's shape.
    QList<FieldDef> fields;
    if (type == 8) {
        fields = {text("lex_form"), integer("lex_freq"), number("per_million")};
        for (int c = 1; c <= 12; ++c)
            fields << FieldDef(QStringLiteral("category%1").arg(c), FieldType::Int32);
        fields << integer("text_range") << text("text_range_note");
    } else if (type == 14) {
        fields = {integer("idcorpustexts"), text("filename"),         integer("count_fullwindow"),
                  number("sum_tscore"),     number("sum_mi3score"),   number("sum_dicescore"),
                  number("sum_deltap"),     number("sum_deltaplrrl"), number("sum_ll")};
    } else {
        fields = {text("word"), integer("freq")};
    }
    QList<QVariantList> rows;
    QSet<int> values;
    for (auto it = m_counts.all.cbegin(); it != m_counts.all.cend(); ++it) {
        const int n = it.value();
        // The counts are kept to 8 to 12 so that one-digit and two-digit numbers meet. A sort by
        // text would put "10" before "9", and only a sort by value passes.
        if (n < 8 || n > 12)
            continue;
        values.insert(n);
        if (type == 8) {
            QVariantList r{it.key(), n, 1e6 * n / m_counts.tokens};
            for (int c = 1; c <= 12; ++c)
                r << 0;
            rows.append(r << 1 << QString());
        } else if (type == 14) {
            // The window count is 1, so the mean shown in column 2 is the sum itself, n, and the
            // row can be checked like those of the other types.
            rows.append({int(rows.size()) + 1, it.key(), 1, double(n), 0.0, 0.0, 0.0, 0.0, 0.0});
        } else {
            rows.append({it.key(), n});
        }
    }
    // Without both a 9 and a 10 among the counts the test could not tell a numeric sort from a
    // textual one, so it stops here.
    QVERIFY(values.contains(9) && values.contains(10));
    load(hub().KeyWordClientDataSet, fields, rows);
    StringGrid *g = populate(type, QStringLiteral("sorting"));
    QVERIFY(g->isVisible());
    QList<double> before;
    for (int r = 0; r < g->rowCount(); ++r)
        before << g->cellValue(2, r).toDouble();
    QHeaderView *h = g->horizontalHeader();
    // The click goes to the middle of the section, away from its edges, where a header takes a
    // press as the start of resizing.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(2) + h->sectionSize(2) / 2, h->height() / 2));
    QList<double> after;
    for (int r = 0; r < g->rowCount(); ++r)
        after << g->cellValue(2, r).toDouble();
    if (sorts) {
        // The first click sorts upwards. For the text scores the closing corpus row is among the
        // compared rows too: its mean lies between the smallest and the largest count, so it has
        // to leave the bottom and take its place by value.
        QVERIFY(std::is_sorted(after.begin(), after.end()));
        if (numbered)
            QCOMPARE(g->cellValue(0, 0).toInt(), 1); // the numbers follow
        // The arrow says how the rows stand now.
        QVERIFY(h->isSortIndicatorShown());
        QCOMPARE(h->sortIndicatorSection(), 2);
        QCOMPARE(h->sortIndicatorOrder(), Qt::AscendingOrder);
    } else {
        // A cluster table ignores the click altogether: the rows stay as they were and no arrow
        // appears that would claim otherwise.
        QCOMPARE(after, before);
        QVERIFY(!h->isSortIndicatorShown());
    }
    w().CloseotherresultstabsAdvGlowButton27Click();
}

void TestResultTables::zeroHits_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("keywords") << 1;
    QTest::newRow("comparison") << 2;
    QTest::newRow("field by field") << 5;
    QTest::newRow("word list") << 8;
    QTest::newRow("text scores") << 14;
}

void TestResultTables::zeroHits()
{
    QFETCH(int, type);
    // Each filler reads its fields by name, so even an empty table needs the right layout. Types 2
    // and 5 share the last one.
    const QList<FieldDef> fields =
        type == 1    ? QList<FieldDef>{number("ll"),
                                       integer("freq"),
                                       integer("lex_freq"),
                                       number("insidepermil"),
                                       number("outsidepermil"),
                                       text("lex_form"),
                                       integer("feature_value")}
        : type == 8  ? QList<FieldDef>{text("lex_form"),      integer("lex_freq"),    number("per_million"),
                                       integer("category1"),  integer("category2"),   integer("category3"),
                                       integer("category4"),  integer("category5"),   integer("category6"),
                                       integer("category7"),  integer("category8"),   integer("category9"),
                                       integer("category10"), integer("category11"),  integer("category12"),
                                       integer("text_range"), text("text_range_note")}
        : type == 14 ? QList<FieldDef>{integer("idcorpustexts"), text("filename"),         integer("count_fullwindow"),
                                       number("sum_tscore"),     number("sum_mi3score"),   number("sum_dicescore"),
                                       number("sum_deltap"),     number("sum_deltaplrrl"), number("sum_ll")}
                     : QList<FieldDef>{text("word"), integer("freq"), number("a"), integer("b"),
                                       number("c"),  number("ll"),    text("e")};
    load(hub().KeyWordClientDataSet, fields, {});
    // The keyword table also takes rows from this data set. Left open, it could still hold the
    // units of an earlier test and the result would not be empty.
    hub().KeyMWUClientDataSet.close();
    // The message and its answer are laid down before the fill, because the fill itself raises the
    // dialog and does not return until it is answered.
    kv::ui::DialogScript script;
    script.expectMessage(kZeroHits, kv::ui::Ok);
    StringGrid *g = populate(type, QStringLiteral("nothing"));
    KV_CALL(kvtest::verifyprompts(script));
    QCOMPARE(script.prompts().first().type, kv::ui::MsgType::Information);
    QCOMPARE(script.prompts().first().text,
             kv::ui::messageText(QStringLiteral("Your query returned no results\r\n\r\nZero hits.")));
    // The text scores may still show their closing corpus row. The other types must have no rows,
    // yet the checks below want their columns and header in place, so that an empty result is
    // still a recognisable table.
    QVERIFY(g->rowCount() <= (type == 14 ? 1 : 0));
    QVERIFY(g->columnCount() > 1);
    QVERIFY(g->horizontalHeader()->isVisible());
    w().CloseotherresultstabsAdvGlowButton27Click();
}

void TestResultTables::missingField_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("missing");
    QTest::newRow("keywords without their evidence") << 1 << QStringLiteral("feature_value");
    QTest::newRow("word list without its range note") << 8 << QStringLiteral("text_range_note");
    QTest::newRow("text scores without the LL sum") << 14 << QStringLiteral("sum_ll");
    QTest::newRow("plot without citations") << 20 << QStringLiteral("citationfield");
    QTest::newRow("clusters without reference texts") << 21 << QStringLiteral("ref_text_count");
}

void TestResultTables::missingField()
{
    QFETCH(int, type);
    QFETCH(QString, missing);
    // Two rows of the table the type's filler reads, less the one field.
    QList<FieldDef> fields;
    QList<QVariantList> rows;
    // Closed first so that no units from an earlier test reach the keyword filler. The plot case
    // loads this table again with the text lengths it needs.
    hub().KeyMWUClientDataSet.close();
    switch (type) {
    case 1:
        fields = {number("ll"),
                  integer("freq"),
                  integer("lex_freq"),
                  number("insidepermil"),
                  number("outsidepermil"),
                  text("lex_form"),
                  integer("feature_value")};
        rows = {{12.5, 10, 40, 100.0, 30.0, QStringLiteral("water"), 7},
                {8.0, 5, 9, 50.0, 4.0, QStringLiteral("sea"), 3}};
        break;
    case 8:
        fields = {text("lex_form"), integer("lex_freq"), number("per_million")};
        for (int c = 1; c <= 12; ++c)
            fields << FieldDef(QStringLiteral("category%1").arg(c), FieldType::Int32);
        fields << integer("text_range") << text("text_range_note");
        for (const char *word : {"water", "sea"}) {
            QVariantList r{QString::fromLatin1(word), 4, 12.5};
            for (int c = 1; c <= 12; ++c)
                r << 1;
            r << 3 << QStringLiteral("of 12");
            rows.append(r);
        }
        break;
    case 14:
        fields = {integer("idcorpustexts"), text("filename"),         integer("count_fullwindow"),
                  number("sum_tscore"),     number("sum_mi3score"),   number("sum_dicescore"),
                  number("sum_deltap"),     number("sum_deltaplrrl"), number("sum_ll")};
        rows = {{1, QStringLiteral("a.txt"), 4, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0},
                {2, QStringLiteral("b.txt"), 2, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0}};
        break;
    // The plot reads two tables: the hits, and the length of each text. Only the hits lose a
    // field, so the failure comes from the first table while the second is complete.
    case 20:
        fields = {integer("cb_corpus_text"), integer("cb_word_number"), text("citationfield")};
        rows = {{1, 5, QStringLiteral("a")}, {2, 7, QStringLiteral("b")}};
        load(hub().KeyMWUClientDataSet, {integer("idcb_corpus_texts"), integer("cb_max_word_number")},
             {{1, 10}, {2, 10}});
        break;
    default:
        fields = {text("clusterstring"),     text("textcategory"),        integer("cluster_length"),
                  integer("cluster_freq"),   number("study_per_million"), integer("text_count"),
                  integer("category_count"), integer("ref_freq"),         number("ref_per_million"),
                  integer("ref_text_count")};
        rows = {{QStringLiteral("of the"), QStringLiteral("All"), 2, 9, 90.0, 3, 2, 9, 90.0, 3},
                {QStringLiteral("in the"), QStringLiteral("All"), 2, 5, 50.0, 2, 1, 5, 50.0, 2}};
        break;
    }
    const qsizetype at =
        std::find_if(fields.cbegin(), fields.cend(), [&](const FieldDef &f) { return f.name == missing; }) -
        fields.cbegin();
    // find_if gives the end when no field has that name. A misspelt name in the data rows is
    // caught here, before removeAt is called with an index outside the list.
    QVERIFY(at < fields.size());
    // The definition and the value at the same index are removed from the layout and from each
    // row. Taking out only one of them would shift the later values under the wrong fields.
    fields.removeAt(at);
    for (QVariantList &r : rows)
        r.removeAt(at);
    load(hub().KeyWordClientDataSet, fields, rows);

    const int before = pager()->pageCount();
    QWidget *shownbefore = pager()->activePage();
    QApplication::setOverrideCursor(Qt::WaitCursor); // as a launcher leaves it
    kv::ui::DialogScript script;
    script.expectMessage(QStringLiteral("The request could not be completed."), kv::ui::Ok);
    {
        // The reports are collected only within this block, around the call that must fail. The
        // comparison asks for exactly one report, naming the function, the data set and the field.
        kvtest::ExpectedReports reports;
        w().populateresearchtoolsresultsgrid(type, QStringLiteral("broken"), QString());
        QApplication::processEvents();
        QCOMPARE(
            reports.messages(),
            QStringList{QStringLiteral("populateresearchtoolsresultsgrid: KeyWordClientDataSet: Field '%1' not found")
                            .arg(missing)});
    }
    KV_CALL(kvtest::verifyprompts(script));
    // The user sees one error, not one for each layer the failure passes through.
    QCOMPARE(script.prompts().size(), 1);
    QCOMPARE(script.prompts().first().type, kv::ui::MsgType::Error);
    QVERIFY2(script.prompts().first().text.contains(missing), qPrintable(script.prompts().first().text));
    // No half-filled page, the override cursor gone and the tables left without an index.
    QCOMPARE(pager()->pageCount(), before);
    QCOMPARE(pager()->activePage(), shownbefore);
    // Qt keeps override cursors on a stack, and this is null only when the stack is empty. A
    // failed fill that forgot to restore it would leave the wait cursor over the whole
    // application.
    QVERIFY(!QApplication::overrideCursor());
    // Tab changes must be allowed again after a failure, or the user could not leave the page.
    QVERIFY(w().allowmaintabchanges);
    // Both tables are checked, since fillers may sort either one through an index and a leftover
    // would reorder the next result. The constant view selects the overload of indexDefs that only
    // reads.
    for (DataSet *t : {&hub().KeyWordClientDataSet, &hub().KeyMWUClientDataSet}) {
        QVERIFY(t->indexFieldNames().isEmpty());
        QVERIFY(t->indexName().isEmpty());
        QVERIFY(std::as_const(*t).indexDefs().isEmpty());
    }
    // The next result shows as usual.
    load(hub().KeyWordClientDataSet, {text("word"), integer("freq")}, {{QStringLiteral("water"), 3}});
    StringGrid *g = populate(3, QStringLiteral("after"));
    QCOMPARE(pager()->pageCount(), before + 1);
    QCOMPARE(g->cellText(1, 0), QStringLiteral("water"));
    w().CloseotherresultstabsAdvGlowButton27Click();
}

void TestResultTables::numberColumnAndHighlights()
{
    // The numbering column of the tables that never size it keeps the grid's width of 40.
    const QList<FieldDef> clusterfields{
        text("clusterstring"),       text("textcategory"),     integer("cluster_length"), integer("cluster_freq"),
        number("study_per_million"), integer("text_count"),    integer("category_count"), integer("ref_freq"),
        number("ref_per_million"),   integer("ref_text_count")};
    QList<QVariantList> clusters;
    for (int i = 0; i < 6; ++i)
        clusters.append(
            {QStringLiteral("cluster %1").arg(i), QStringLiteral("All"), 2, 10 - i, 100.0 - i, 3, 2, 9, 90.0, 3});
    load(hub().KeyWordClientDataSet, clusterfields, clusters);
    StringGrid *g = populate(22, QStringLiteral("Clusters"));
    QCOMPARE(g->shownColumnWidth(0), 40);
    load(hub().KeyWordClientDataSet,
         {integer("marker"), text("filename"), text("category"), integer("tokens"), integer("types"), number("ttr")},
         {{0, QStringLiteral("a.txt"), QStringLiteral("one"), 100, 50, 0.5}});
    QCOMPARE(populate(95, QStringLiteral("Statistics"))->shownColumnWidth(0), 40);
    // Type 96 takes its rows from the extra text and not from a data set: score, pair and second
    // value parted by tabs, with a line break after each record.
    QCOMPARE(populate(96, QStringLiteral("Pairs"), QStringLiteral("3.5\tsea * water\t12.25\r\n"))->shownColumnWidth(0),
             40);

    // The clusters' grid: a click selects the row; the cell clicked is shaded $9DD8F9 to
    // $5EC1F1 (blue, green, red) in bold, the rest of the row in the selection's $FFDF80.
    QVERIFY(pager()->setActivePage(g->parentWidget()));
    QApplication::processEvents();
    // The helper takes column and row like the grid's own functions, and turns them round for the
    // model's index.
    auto cellrect = [g](int column, int row) { return g->visualRect(g->model()->index(row, column)); };
    auto picture = [g] { return g->viewport()->grab().toImage(); };
    // Allows a difference of 6 per colour channel, because the first and last pixel lines of a
    // shaded cell need not hit the end colours exactly.
    auto near = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) <= 6 && qAbs(a.green() - b.green()) <= 6 && qAbs(a.blue() - b.blue()) <= 6;
    };
    // Dark pixels of a cell: its text's ink.
    auto ink = [](const QImage &image, const QRect &rect) {
        int dark = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 110;
        return dark;
    };
    // The existing note gives the colours with blue first, while QColor takes red first: $FFDF80
    // becomes red 80, green DF, blue FF, and $9DD8F9 becomes red F9, green D8, blue 9D.
    const QColor selection(0x80, 0xDF, 0xFF), top(0xF9, 0xD8, 0x9D), bottom(0xF1, 0xC1, 0x5E);
    const QColor hover(0xE6, 0xF2, 0xFF);
    // Taken before any click or mouse movement. It is the reference both for the plain row
    // background and for the amount of ink in normal weight.
    const QImage untouched = picture();
    // The point lies three pixels in from the top right corner, clear of the grid line and above
    // the text, so the colour read there is the background.
    auto inside = [&](int column, int row) { return cellrect(column, row).topRight() + QPoint(-3, 3); };
    // Two pixels are taken off on each side so that grid lines and the focus frame do not count as
    // text.
    const int plainink = ink(untouched, cellrect(1, 1).adjusted(2, 2, -2, -2));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellrect(1, 1).center());
    // The mouse moves on to row 4 so that the selected row 1 shows its plain selection colour and
    // the hover colour appears in a row of its own.
    QTest::mouseMove(g->viewport(), cellrect(1, 4).center());
    QApplication::processEvents();
    QImage shot = picture();
    const QRect active = cellrect(1, 1);
    // The shade runs from top to bottom of the cell.
    QVERIFY2(near(shot.pixelColor(active.right() - 2, active.top()), top),
             qPrintable(shot.pixelColor(active.right() - 2, active.top()).name()));
    QVERIFY2(near(shot.pixelColor(active.right() - 2, active.bottom()), bottom),
             qPrintable(shot.pixelColor(active.right() - 2, active.bottom()).name()));
    // The same text in bold has more dark pixels. The shading does not add to them: even its
    // darker end has a grey value of about 194, well above the limit of 110.
    QVERIFY2(ink(shot, active.adjusted(2, 2, -2, -2)) > plainink, "the current cell's text is not bold");
    QCOMPARE(shot.pixelColor(inside(3, 1)), selection);
    // The row under the mouse; a selected row under it turns a shade darker; none after leaving.
    QCOMPARE(shot.pixelColor(inside(3, 4)), hover);
    // Row 3 is neither selected nor under the mouse, so its background must be the same as in the
    // first picture.
    QCOMPARE(shot.pixelColor(inside(3, 3)), untouched.pixelColor(inside(3, 3)));
    QTest::mouseMove(g->viewport(), cellrect(3, 1).center());
    QApplication::processEvents();
    shot = picture();
    // Compared as 8-bit colours. darker() works with finer steps than those of a pixel, so
    // comparing the QColor objects themselves could fail for the same visible colour.
    QCOMPARE(shot.pixelColor(inside(3, 1)).rgb(), selection.darker(110).rgb());
    QCOMPARE(shot.pixelColor(inside(3, 4)), untouched.pixelColor(inside(3, 4)));
    // The leave event is sent by hand, so the check does not depend on where the real pointer is.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(g->viewport(), &leave);
    QApplication::processEvents();
    QCOMPARE(picture().pixelColor(inside(3, 1)), selection);
    w().CloseotherresultstabsAdvGlowButton27Click();
}

// ---------------------------------------------------------------------------- word list, text scores

void TestResultTables::wordList()
{
    QList<QVariantList> rows;
    for (auto it = m_counts.all.cbegin(); it != m_counts.all.cend(); ++it) {
        QVariantList r{it.key(), it.value(), 1e6 * it.value() / m_counts.tokens};
        // The table has a fixed set of twelve category fields. The corpus fills the first few, and
        // the others get 0 through value().
        for (int c = 1; c <= 12; ++c)
            r << m_counts.bycategory.value(c).value(it.key());
        r << int(m_counts.texts.value(it.key()).size()) << QStringLiteral("of %1").arg(corpus().texts().size());
        rows.append(r);
    }
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a[1].toInt() > b[1].toInt(); });
    QList<FieldDef> fields{text("lex_form"), integer("lex_freq"), number("per_million")};
    for (int c = 1; c <= 12; ++c)
        fields << FieldDef(QStringLiteral("category%1").arg(c), FieldType::Int32);
    fields << integer("text_range") << text("text_range_note");
    load(hub().KeyWordClientDataSet, fields, rows);
    StringGrid *g = populate(8, QStringLiteral("Word list"));
    QCOMPARE(g->rowCount(), int(rows.size())); // no limit
    // Seventeen fields and the numbering column before them.
    QCOMPARE(g->columnCount(), 18);
    const QStringList h = headers(g);
    QCOMPARE(h.mid(1, 3),
             (QStringList{QStringLiteral("Word"), QStringLiteral("Frequency"), QStringLiteral("Per Million")}));
    QCOMPARE(h.mid(4, 3), (QStringList{QStringLiteral("Academic"), QStringLiteral("Fiction"), QStringLiteral("News")}));
    QCOMPARE(h.mid(16, 2), (QStringList{QStringLiteral("Text Range"), QStringLiteral("Note")}));
    // Categories the corpus has are shown 40 wide. The rest keep their columns at width 0, so the
    // column numbers of range and note do not depend on how many categories exist.
    for (int c = 4; c <= 6; ++c)
        QCOMPARE(g->shownColumnWidth(c), 40);
    for (int c = 7; c <= 15; ++c)
        QCOMPARE(g->shownColumnWidth(c), 0);
    QCOMPARE(g->shownColumnWidth(0), kv::results::numbercolumnwidth(g->rowCount() + 1));
    // "35%" in the category columns, the rate with separators, the note as text.
    const int academic = m_counts.bycategory.value(1).value(g->cellText(1, 0));
    // The category column prints its whole value with a per cent sign and does no reckoning: the
    // 35 loaded here would show as "35%".
    QCOMPARE(g->cellText(4, 0), QStringLiteral("%1%").arg(academic));
    QCOMPARE(g->cellText(3, 0), twoplaces(1e6 * m_counts.all.value(g->cellText(1, 0)) / m_counts.tokens));
    QVERIFY(g->cellText(3, 0).contains(u','));
    QCOMPARE(g->cellText(17, 0), QStringLiteral("of %1").arg(corpus().texts().size()));
    // Every column but the last is right-aligned.
    QVERIFY(g->model()->data(g->model()->index(0, 16), Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    QVERIFY(!(g->model()->data(g->model()->index(0, 17), Qt::TextAlignmentRole).toInt() & Qt::AlignRight));
    // Every text shows whole.
    QVERIFY(g->shownColumnWidth(1) >= g->contentWidth(1));
    w().CloseotherresultstabsAdvGlowButton27Click();
}

void TestResultTables::textScores()
{
    // Each text's "windows": its sentences longer than the shortest text's longest sentence,
    // so that one text has none; the sums are real counts of those sentences.
    QHash<int, int> longest;
    // With longest sentences of 9, 12 and 15 words in three texts, the limit below becomes 9. The
    // first text then has no sentence above it, while the other two have at least one each.
    for (const kvtest::CorpusSentence &s : corpus().sentences())
        longest[s.text] = std::max(longest.value(s.text), int(s.words.size()));
    int limit = INT_MAX;
    for (int v : std::as_const(longest))
        limit = std::min(limit, v);
    QList<QVariantList> rows;
    double sums[6] = {};
    qint64 windows = 0;
    double meanoftexts = 0;
    int textswithwindows = 0;
    for (const kvtest::CorpusText &t : corpus().texts()) {
        int count = 0;
        double words = 0, letters = 0;
        for (int i = 0; i < t.sentenceCount; ++i) {
            const kvtest::CorpusSentence &s = corpus().sentences()[t.firstSentence + i];
            if (s.words.size() <= limit)
                continue;
            ++count;
            words += double(s.words.size());
            letters += double(s.string.size());
        }
        // The divisors make the measures differ from one another, so a filler that read one field
        // for another would show a wrong mean. The order is that of the sum fields in the table
        // loaded below.
        const double v[6] = {words, letters, words / 2, letters / 3, words / 4, letters / 5};
        if (count > 0) {
            for (int i = 0; i < 6; ++i)
                sums[i] += v[i];
            windows += count;
            // The mean of the texts' own means is kept only to show that the corpus row is not
            // computed that way.
            meanoftexts += words / count;
            ++textswithwindows;
        }
        rows.append({t.id, t.title, count, v[0], v[1], v[2], v[3], v[4], v[5]});
    }
    load(hub().KeyWordClientDataSet,
         {integer("idcorpustexts"), text("filename"), integer("count_fullwindow"), number("sum_tscore"),
          number("sum_mi3score"), number("sum_dicescore"), number("sum_deltap"), number("sum_deltaplrrl"),
          number("sum_ll")},
         rows);
    w().DIYCorpusDisplayname = QStringLiteral("My corpus");
    StringGrid *g = populate(14, QStringLiteral("Text scores"));
    // One row for each text and a closing one for the whole corpus, which the filler works out
    // itself: it is not among the loaded records.
    QCOMPARE(g->rowCount(), int(rows.size()) + 1);
    QCOMPARE(headers(g).mid(1),
             (QStringList{QStringLiteral("Filename"), QStringLiteral("T Score"), QStringLiteral("MI3 Score"),
                          QStringLiteral("Dice Score"), QStringLiteral("Delta P"), QString::fromUtf8("Delta P \u2194"),
                          QStringLiteral("LL")}));
    bool sawempty = false;
    for (int r = 0; r < g->rowCount() - 1; ++r) {
        QCOMPARE(g->cellValue(0, r).toInt(), rows[r][0].toInt());
        // A text without windows has nothing to divide by, so its six score cells stay empty
        // instead of showing 0.
        if (rows[r][2].toInt() == 0) {
            sawempty = true;
            for (int c = 2; c <= 7; ++c)
                QVERIFY(g->cellText(c, r).isEmpty());
        } else {
            QCOMPARE(g->cellValue(2, r).toDouble(), rows[r][3].toDouble() / rows[r][2].toDouble());
        }
    }
    QVERIFY(sawempty);
    const int last = g->rowCount() - 1;
    QCOMPARE(g->cellText(1, last), QStringLiteral("My corpus"));
    // The sums of all texts are divided by all windows. With 2 windows summing to 20 in one text
    // and 1 window with 16 in another this gives 36 / 3 = 12, while the mean of the two means
    // would be 13.
    QCOMPARE(g->cellValue(2, last).toDouble(), sums[0] / double(windows));
    // Over windows, not over texts.
    QVERIFY(std::abs(g->cellValue(2, last).toDouble() - meanoftexts / textswithwindows) > 1e-9);
    QVERIFY(g->isBoldRow(last));
    QVERIFY(!g->isBoldRow(0));
    w().CloseotherresultstabsAdvGlowButton27Click();
}

// ---------------------------------------------------------------------------- clusters

void TestResultTables::clusters_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("per category") << 21;
    QTest::newRow("by frequency") << 22;
    QTest::newRow("by categories") << 23;
}

void TestResultTables::clusters()
{
    QFETCH(int, type);
    // Two- and three-word clusters of the corpus seen at least twice, with their counts.
    struct Cluster {
        int length = 0, freq = 0;
        QSet<int> texts, categories;
        QHash<int, int> bycategory;
    };
    QHash<QString, Cluster> found;
    QHash<int, int> categoryoftext;
    for (const kvtest::CorpusText &t : corpus().texts())
        categoryoftext.insert(t.id, t.category);
    for (const kvtest::CorpusSentence &s : corpus().sentences())
        for (int n = 2; n <= 3; ++n)
            for (qsizetype i = 0; i + n <= s.words.size(); ++i) {
                // The words of a cluster are joined by one space, the same text the grid shows, so
                // rows can be looked up here by their label. A sentence of five words gives four
                // two-word and three three-word clusters.
                Cluster &c = found[s.words.mid(i, n).join(u' ')];
                c.length = n;
                ++c.freq;
                c.texts.insert(s.text);
                c.categories.insert(categoryoftext.value(s.text));
                ++c.bycategory[categoryoftext.value(s.text)];
            }
    QList<QVariantList> rows;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        // Clusters with one or two hits stay out of the table.
        if (it->freq < 3)
            continue;
        const double pm = 1e6 * it->freq / m_counts.tokens;
        // The reference columns repeat the study's own figures, as though the corpus were compared
        // with itself. The checks here concern the order of the rows and not the comparison.
        rows.append({it.key(), QStringLiteral("All"), it->length, it->freq, pm, int(it->texts.size()),
                     int(it->categories.size()), it->freq, pm, int(it->texts.size())});
    }
    QVERIFY(rows.size() > 10);
    load(hub().KeyWordClientDataSet,
         {text("clusterstring"), text("textcategory"), integer("cluster_length"), integer("cluster_freq"),
          number("study_per_million"), integer("text_count"), integer("category_count"), integer("ref_freq"),
          number("ref_per_million"), integer("ref_text_count")},
         rows);
    StringGrid *g = populate(type, QStringLiteral("Clusters"));
    QCOMPARE(g->columnCount(), 10);
    QCOMPARE(g->rowCount(), int(rows.size()));
    // The per-million column stands one place further right in the table per category, although
    // all three types have ten columns.
    QCOMPARE(headers(g).at(type == 21 ? 5 : 4), QStringLiteral("Per Million"));
    // Longer clusters first; then, for 23, more categories, more hits, more texts, the alphabet.
    for (int r = 1; r < g->rowCount(); ++r) {
        // The labels shown come from the same collection, so these lookups find existing entries
        // and insert nothing, which keeps the first reference valid while the second is made.
        const Cluster &a = found[g->cellText(1, r - 1)], &b = found[g->cellText(1, r)];
        QVERIFY(a.length >= b.length);
        if (a.length != b.length)
            continue;
        // Negating the counts turns "more first" into an ordinary ascending comparison, with the
        // label last to settle ties. A cluster in 3 categories with 10 hits gives (-3, -10) and
        // stands before one in 2 categories with 50 hits.
        if (type == 23) {
            const auto ka =
                std::make_tuple(-int(a.categories.size()), -a.freq, -int(a.texts.size()), g->cellText(1, r - 1));
            const auto kb =
                std::make_tuple(-int(b.categories.size()), -b.freq, -int(b.texts.size()), g->cellText(1, r));
            QVERIFY2(ka <= kb, qPrintable(g->cellText(1, r - 1) + u'/' + g->cellText(1, r)));
        } else {
            QVERIFY(a.freq >= b.freq);
        }
    }
    // The table is left without an index.
    QVERIFY(std::as_const(hub().KeyWordClientDataSet).indexDefs().isEmpty());
    QVERIFY(hub().KeyWordClientDataSet.indexName().isEmpty());
    w().CloseotherresultstabsAdvGlowButton27Click();
}

// ---------------------------------------------------------------------------- statistics

void TestResultTables::statistics_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("fields");
    QTest::addColumn<int>("columns");
    QTest::newRow("one corpus, 30 fields") << 95 << 30 << 31;
    QTest::newRow("two corpora, 31 fields: MTTR") << 94 << 31 << 33;
    // Fields beyond those the type knows are ignored: 36 fields still give 33 columns.
    QTest::newRow("more fields than columns") << 94 << 36 << 33;
}

void TestResultTables::statistics()
{
    QFETCH(int, type);
    QFETCH(int, fields);
    QFETCH(int, columns);
    // One row per text and a corpus row (first field 100): name, category, tokens, types, ...
    QList<FieldDef> defs{integer("marker"), text("filename"), text("category"),
                         integer("tokens"), integer("types"), number("ttr")};
    while (defs.size() < fields)
        defs << FieldDef(QStringLiteral("f%1").arg(defs.size()), FieldType::Int32);
    QList<QVariantList> rows;
    // Adds one record: marker, name, category, tokens, types and their ratio. "the sea the" has 3
    // tokens and 2 types, a ratio of about 0.67. The word list must not be empty, as its size is
    // the divisor. Fields after the sixth are filled with their own index.
    auto addrow = [&](int marker, const QString &name, const QString &category, const QStringList &words) {
        const int types = int(QSet<QString>(words.begin(), words.end()).size());
        QVariantList r{marker, name, category, int(words.size()), types, double(types) / double(words.size())};
        while (r.size() < fields)
            r << int(r.size());
        rows.append(r);
    };
    QStringList all;
    for (const kvtest::CorpusText &t : corpus().texts()) {
        QStringList words;
        for (int i = 0; i < t.sentenceCount; ++i)
            words << corpus().sentences()[t.firstSentence + i].words;
        all << words;
        // Category numbers start at 1 and the list of categories at 0.
        addrow(0, t.title, corpus().categories()[t.category - 1].name, words);
    }
    // The marker 100 sets the corpus record apart from the texts, and its row is the one expected
    // in bold. Its types are counted over all words together, since adding up those of the texts
    // would count shared words several times.
    addrow(100, QStringLiteral("Corpus"), QString(), all);
    load(hub().KeyWordClientDataSet, defs, rows);
    StringGrid *g = populate(type, QStringLiteral("Statistics"));
    QCOMPARE(g->columnCount(), columns);
    const QStringList h = headers(g);
    QCOMPARE(h.first(), QStringLiteral("No."));
    QCOMPARE(h.last(), QStringLiteral("Mean Word Length"));
    QCOMPARE(h.contains(QStringLiteral("MTTR")), columns == 33);
    QCOMPARE(g->rowCount(), int(rows.size()));
    // The marker field has a column but almost no width, so it is not readable in the grid. The
    // file name follows in column 2.
    QCOMPARE(g->shownColumnWidth(1), 1);
    QCOMPARE(g->cellText(2, 0), corpus().texts().first().title);
    QCOMPARE(g->cellValue(4, 0).toInt(), rows[0][3].toInt());
    const int last = g->rowCount() - 1;
    QVERIFY(g->isBoldRow(last));
    QVERIFY(!g->isBoldRow(0));
    QCOMPARE(g->cellText(4, last), QLocale(QLocale::English).toString(m_counts.tokens));
    QCOMPARE(g->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    w().CloseotherresultstabsAdvGlowButton27Click();
}

// ---------------------------------------------------------------------------- plot

void TestResultTables::plot_data()
{
    QTest::addColumn<bool>("blue");
    QTest::addColumn<int>("buckets");
    QTest::addColumn<int>("linewidth");
    QTest::newRow("silver, 80 buckets") << false << 80 << 2;
    QTest::newRow("blue, 20 buckets") << true << 20 << 4;
    QTest::newRow("100 buckets, as wide as allowed") << false << 100 << 20;
}

void TestResultTables::plot()
{
    QFETCH(bool, blue);
    QFETCH(int, buckets);
    QFETCH(int, linewidth);
    w().PlotColourBluesRadioItem26->setChecked(blue);
    w().PlotColourSilversRadioItem25->setChecked(!blue);
    // The bucket count is set before the line width, because the width that is allowed depends on
    // how many buckets must fit.
    w().BucketCountSpinEdit->setValue(buckets);
    w().PlotLineWidthSpinEdit->setValue(linewidth);
    // The Options page keeps the strip within its bounds: it may narrow the buckets.
    QCOMPARE(w().BucketCountSpinEdit->value(), buckets);
    // Read back after both values are set. In the row with 100 buckets and a width of 20 the
    // window may have lowered it, and the grid must follow what the window settled on.
    linewidth = w().PlotLineWidthSpinEdit->value();
    // The hits of "the" and of every text's last word, at word positions from 1.
    QSet<QString> targets{QStringLiteral("the")};
    QHash<int, int> length;
    for (const kvtest::CorpusText &t : corpus().texts()) {
        const kvtest::CorpusSentence &s = corpus().sentences()[t.firstSentence + t.sentenceCount - 1];
        // The last word of each text is a target, so each text is sure to have a hit at its very
        // end, the position that falls into the right border.
        targets.insert(s.words.last());
    }
    QList<QVariantList> hits;
    QHash<int, QList<qint64>> positions;
    for (const kvtest::CorpusText &t : corpus().texts()) {
        int position = 0;
        for (int i = 0; i < t.sentenceCount; ++i)
            for (const QString &word : corpus().sentences()[t.firstSentence + i].words) {
                // Positions run on through the sentences of a text and start again at 1 with the
                // next text. After the inner loops the last position is also the length of the
                // text.
                ++position;
                if (targets.contains(word)) {
                    hits.append({t.id, position, t.title});
                    positions[t.id].append(position);
                }
            }
        length.insert(t.id, position);
    }
    QList<QVariantList> texts;
    for (const kvtest::CorpusText &t : corpus().texts())
        texts.append({t.id, length.value(t.id)});
    std::reverse(hits.begin(), hits.end()); // read in text order all the same
    load(hub().KeyWordClientDataSet, {integer("cb_corpus_text"), integer("cb_word_number"), text("citationfield")},
         hits);
    load(hub().KeyMWUClientDataSet, {integer("idcb_corpus_texts"), integer("cb_max_word_number")}, texts);
    StringGrid *g = populate(20, QStringLiteral("Plots for the"));
    if (buckets == 80)
        keep(QStringLiteral("plot"));
    const int s = buckets;
    // Besides the s buckets there are the number, the text, the frequency, a gap and the two
    // borders. The left border is column 4, bucket b is column b + 5, and the right border is
    // column s + 5.
    QCOMPARE(g->columnCount(), s + 6);
    QCOMPARE(g->rowCount(), int(positions.size()) + 1);
    QCOMPARE(headers(g).mid(1, 2), (QStringList{QStringLiteral("Text"), QStringLiteral("Freq.")}));

    // The colour for a bucket with this many hits, written with blue as the high byte. In silver
    // one hit gives C0C0C0, two give A4A0A0, and three or more stay at the last colour, black. The
    // count must be at least 1.
    auto chain = [&](int count) -> qint32 {
        static const QList<qint32> bluechain{0xF5F0E1, 0xF5D8CA, 0xF0CAA6, 0xFF0000, 0x800000, 0x000000};
        static const QList<qint32> silverchain{0xC0C0C0, 0xA4A0A0, 0x000000};
        const QList<qint32> &c = blue ? bluechain : silverchain;
        return c[std::min<qsizetype>(count, c.size()) - 1];
    };
    // Packs the brush colour with blue high and red low, so that it can be compared with the
    // chain's numbers. A cell without a brush gives -1, which no colour can equal.
    auto colourof = [&](int column, int row) -> qint32 {
        const QBrush brush = g->cellBrush(column, row);
        if (brush.style() == Qt::NoBrush)
            return -1;
        const QColor c = brush.color();
        return c.red() | c.green() << 8 | c.blue() << 16;
    };
    auto checkstrip = [&](int row, const QList<qint64> &at, qint64 total) {
        // Slice b holds the positions p with b x total <= p x s < (b + 1) x total: walk the
        // slices' edges; the border takes what lies at or past the end.
        auto sliceof = [&](qint64 p) {
            // Whole-number reckoning throughout, so no rounding can move a hit across an edge.
            // With 20 buckets and 50 words, position 5 gives 100, which is the lower edge of slice
            // 2. Position 50 gives 1000, at the end of the last slice, so the loop stops at 20,
            // the border.
            int b = 0;
            while (b < s && (b + 1) * total <= p * s)
                ++b;
            return b;
        };
        QHash<int, int> counts;
        for (qint64 p : at)
            ++counts[sliceof(p)];
        for (int b = 0; b <= s; ++b) {
            // The right border stays silver, also where hits at a text's end fall.
            const qint32 expected = b == s ? 0xC0C0C0 : counts.contains(b) ? chain(counts[b]) : -1;
            if (colourof(b + 5, row) != expected) {
                qWarning("row %d bucket %d: %x, expected %x", row, b, colourof(b + 5, row), expected);
                return false;
            }
        }
        // The left border carries the silver brush whatever the hits, and closes the check of the
        // row.
        return colourof(4, row) == 0xC0C0C0;
    };
    int row = 0;
    qint64 offset = 0;
    QList<qint64> corpuspositions;
    bool sawend = false;
    for (const kvtest::CorpusText &t : corpus().texts()) {
        const QList<qint64> at = positions.value(t.id);
        for (qint64 p : at)
            corpuspositions << p + offset;
        // Each text's length is added even when the text has no hits, before such a text is
        // skipped. In the total row a hit at position 5 of the second text counts as 125 if the
        // first has 120 words.
        offset += length.value(t.id);
        if (at.isEmpty())
            continue;
        QCOMPARE(g->cellValue(0, row).toInt(), row + 1);
        QCOMPARE(g->cellText(1, row), t.title);
        QCOMPARE(g->cellValue(2, row).toInt(), int(at.size()));
        QVERIFY(checkstrip(row, at, length.value(t.id)));
        sawend = sawend || at.contains(length.value(t.id));
        // Counts only the texts with hits, since the others get no row. After the loop it is the
        // index of the total row.
        ++row;
    }
    QVERIFY(sawend); // hits at a text's last position: in the border, not in the last bucket
    QCOMPARE(g->cellText(1, row), QStringLiteral("Total"));
    QCOMPARE(g->cellValue(2, row).toInt(), int(hits.size()));
    QVERIFY(checkstrip(row, corpuspositions, offset));
    QCOMPARE(g->shownColumnWidth(5), linewidth);
    QCOMPARE(g->shownColumnWidth(4), 1);
    QCOMPARE(g->shownColumnWidth(s + 5), 1);
    QCOMPARE(g->shownColumnWidth(3), 20);
    // The strip stays in sight: the text column gives way, but keeps a sliver.
    int others = g->shownColumnWidth(0);
    // Column 1 is left out, as the sum is what the text column has to leave room for. With a grid
    // 600 wide and 400 taken by the others, the text column may have at most 170.
    for (int c = 2; c < g->columnCount(); ++c)
        others += g->shownColumnWidth(c);
    QVERIFY(g->shownColumnWidth(1) >= 20);
    QVERIFY(g->shownColumnWidth(1) <= std::max(20, g->width() - others - 30));
    QVERIFY(g->cellText(2, row).size() > 0);
    // The plot's filler empties both tables when it is done, so nothing may be read from them
    // after the fill.
    QVERIFY(hub().KeyWordClientDataSet.isEmpty() && hub().KeyMWUClientDataSet.isEmpty());
    w().CloseotherresultstabsAdvGlowButton27Click();
}

// ---------------------------------------------------------------------------- sentence MWU

void TestResultTables::sentenceMWU()
{
    // The first five sentences of the corpus; a pair's measures are the number of sentences of
    // the corpus that hold both words, so common pairs are strong and rare ones weak.
    QHash<QString, QSet<int>> sentencesof;
    // Holds for each word the sentences that contain it, by index. A pair's strength below is the
    // size of the overlap of two such sets, which is at least 1 because the pair itself comes from
    // a common sentence.
    for (qsizetype i = 0; i < corpus().sentences().size(); ++i)
        for (const QString &word : corpus().sentences()[i].words)
            sentencesof[word].insert(int(i));
    QList<QVariantList> pairs;
    QSet<int> sentences;
    for (int i = 0; i < 5; ++i) {
        const QStringList &words = corpus().sentences()[i].words;
        // Pairs each word with those up to three places before and after it, so each pair occurs
        // twice, once from either side. A sentence of one word gives no pair and would therefore
        // have no row.
        for (qsizetype a = 0; a < words.size(); ++a)
            for (qsizetype b = std::max<qsizetype>(0, a - 3); b < std::min(words.size(), a + 4); ++b) {
                if (a == b)
                    continue;
                const double both = double((sentencesof[words[a]] & sentencesof[words[b]]).size());
                pairs.append({i + 1, int(a) + 1, int(b) + 1, words[a], words[b], both, both, both, both, both, both});
                sentences.insert(i + 1);
            }
    }
    std::reverse(pairs.begin(), pairs.end()); // the fill orders them itself
    QList<QVariantList> limits;
    for (int slice = 1; slice <= 10; ++slice) {
        // The limits fall from 10 in slice 1 to 1 in slice 10, the same for all measures.
        const double l = 11 - slice;
        limits.append({slice, l, l, l, l, l, l});
    }
    limits.append({0, 99.0, 99.0, 99.0, 99.0, 99.0, 99.0}); // not a slice: ignored
    load(hub().KeyWordClientDataSet,
         {integer("cb_slice"), number("tscore"), number("mi3score"), number("dicescore"), number("deltap"),
          number("deltaplr"), number("ll")},
         limits);
    // This table lists dicescore before mi3score and the limits' table the other way round. The
    // measures of a pair are all equal here, so the difference has no effect on the expected
    // scores.
    load(hub().KeyMWUClientDataSet,
         {integer("sentencenum"), integer("word1num"), integer("word2num"), text("word1str"), text("word2str"),
          number("tscore"), number("dicescore"), number("mi3score"), number("deltap"), number("deltaplr"),
          number("ll")},
         pairs);
    StringGrid *g = populate(99, QStringLiteral("Sentences of water"));
    keep(QStringLiteral("sentencemwu"));
    QCOMPARE(headers(g), (QStringList{QStringLiteral("Line"), QStringLiteral("Score"), QStringLiteral("MI"),
                                      QStringLiteral("DeltaP"), QStringLiteral("LL"), QStringLiteral("Sentence")}));
    QCOMPARE(g->rowCount(), int(sentences.size()));
    // The pairs are no longer needed once the sentences are built, and the fill closes their
    // table.
    QVERIFY(!hub().KeyMWUClientDataSet.isOpen());
    for (int r = 0; r < g->rowCount(); ++r) {
        QCOMPARE(g->cellValue(0, r).toInt(), r + 1);
        const double score = g->cellValue(1, r).toDouble();
        QVERIFY(score >= 0 && score <= 10);
        // The shaded sentence holds every word of the sentence, in order.
        const QString plain = g->cellText(5, r).simplified();
        // Row r is compared with sentence r of the corpus, which works because the rows follow the
        // sentence numbers and the first five sentences each have pairs.
        QCOMPARE(plain, corpus().sentences()[r].words.join(u' '));
        for (int c = 2; c <= 4; ++c) {
            const QString full = g->cellValue(c, r).toString();
            // The cell's value holds the whole link with the pair data inside, and what is drawn
            // is a shortened form of it. The link's number is the column less one: 1 for MI, 2 for
            // DeltaP, 3 for LL.
            QVERIFY(full.startsWith(QStringLiteral("<A href=\"%1\">").arg(c - 1)));
            QCOMPARE(g->shownHtml(c, r), kv::results::sentencelinkshown(full));
        }
    }
    // Copying a link cell keeps the hidden pair data.
    const QString copied = g->model()->data(g->model()->index(0, 4), Qt::DisplayRole).toString();
    QVERIFY(copied.contains(u'\t'));

    // A click on the DeltaP percentage of the first line opens its pair table.
    const QString data = kv::results::sentencelinkdata(g->cellValue(3, 0).toString());
    // Each pair ends with a line break, so counting these gives the number of rows the pair table
    // must have.
    const int lines = int(data.count(QStringLiteral("\r\n")));
    QVERIFY(lines > 0);
    const QRect cell = g->visualRect(g->model()->index(0, 3));
    QPoint at;
    // Looks for a point on the link in steps of two pixels, because the place where it is drawn
    // depends on the font and the column width. The outer condition ends the search at the first
    // point found.
    for (int y = cell.top(); y < cell.bottom() && at.isNull(); y += 2)
        for (int x = cell.left(); x < cell.right() && at.isNull(); x += 2)
            if (g->anchorAt(QPoint(x, y)) == QLatin1String("2"))
                at = QPoint(x, y);
    QVERIFY2(!at.isNull(), "the link is drawn in its cell");
    const int before = pager()->pageCount();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    // The page count is awaited instead of read at once, as the new page may open only after the
    // click has been handled.
    KV_TRY_COMPARE(pager()->pageCount(), before + 1);
    StringGrid *pairsgrid = activegrid();
    QCOMPARE(pager()->activePage()->property("Hint").toString(),
             QStringLiteral("Sentence 1 Delta P Sentences of water"));
    // The pair table has a type of its own, 97 for DeltaP, and its caption is put together from
    // the sentence's number, the measure and the caption of the table it came from.
    QCOMPARE(pairsgrid->property("Tag").toInt(), 97);
    QCOMPARE(headers(pairsgrid), (QStringList{QStringLiteral("#"), QStringLiteral("Score"),
                                              QStringLiteral("Delta P Collocation"), QStringLiteral("Delta P LR")}));
    QCOMPARE(pairsgrid->rowCount(), lines);
    QVERIFY(pairsgrid->cellText(2, 0).contains(QLatin1String(" * ")));
    w().CloseotherresultstabsAdvGlowButton27Click();
}

// ---------------------------------------------------------------------------- norms

void TestResultTables::norms()
{
    // Both tables must have been filled by the start-up, since the norms are worked out from them
    // without asking the server for a result table.
    QVERIFY(hub().PrimingFreqsClientDataSet.isOpen());
    QVERIFY(hub().CategoriesClientDataSet.isOpen());
    w().AdvGlowButton23->click();
    StringGrid *g = activegrid();
    QCOMPARE(g->property("Tag").toInt(), 7);
    QVERIFY(pager()->activePage()->property("Hint").toString().startsWith(QLatin1String("Norms for ")));
    QCOMPARE(headers(g).mid(1),
             (QStringList{QStringLiteral("Group"), QStringLiteral("Sub Group"), QStringLiteral("Feature"),
                          QStringLiteral("Freq."), QStringLiteral("Proportion")}));
    QCOMPARE(g->rowCount(), 61);

    // The server's counts, and the catalogue's items with their codes, in order.
    QHash<int, QPair<qint64, int>> counts;
    DataSet &freqs = hub().PrimingFreqsClientDataSet;
    // The feature code is kept as text in the table and is turned into a number here, so that it
    // can be matched with the codes in the list items' tags.
    for (freqs.first(); !freqs.eof(); freqs.next())
        counts.insert(freqs.fieldByName(QStringLiteral("feature")).asString().toInt(),
                      {freqs.fieldByName(QStringLiteral("freq")).asLargeInt(),
                       freqs.fieldByName(QStringLiteral("proportion")).asInteger()});
    qint64 n = 0;
    DataSet &categories = hub().CategoriesClientDataSet;
    // The size of the corpus is the sum over its categories. The complements below are taken from
    // this total.
    for (categories.first(); !categories.eof(); categories.next())
        n += categories.fieldByName(QStringLiteral("cb_token_count")).asLargeInt();
    int row = 0, closing = 0;
    // The last page of the outer pager is left out, as it does not belong to the norms.
    for (int gi = 0; gi + 1 < w().AdvPolyPager1->itemCount(); ++gi) {
        auto *pages = w().AdvPolyPager1->page(gi)->findChild<kv::ui::PolyPager *>();
        for (int p = 0; p < pages->itemCount(); ++p) {
            auto *list = pages->page(p)->findChild<kv::ui::CheckList *>();
            qint64 af = 0, bf = 0;
            int ap = 0, bp = 0;
            for (int i = 0; i < list->count(); ++i, ++row) {
                const int tag = kv::ui::CheckList::itemTag(list->item(i));
                // The tag packs two numbers: the low byte is the feature's code and the rest its
                // kind. A tag of 261 is 0x105, so code 5 and kind 1.
                const int code = tag & 0xFF, kind = tag >> 8;
                QCOMPARE(g->cellText(1, row), w().AdvPolyPager1->itemCaption(gi));
                QCOMPARE(g->cellText(2, row), pages->itemCaption(p));
                QCOMPARE(g->cellText(3, row), list->item(i)->text());
                qint64 freq = 0;
                int proportion = 0;
                if (code > 0) {
                    // Kind 0 shows the complement: with 1000 tokens and 300 hits the row reads
                    // 700, and 30 per cent becomes 70.
                    const auto [f, pr] = counts.value(code);
                    freq = kind == 0 ? n - f : f;
                    proportion = kind == 0 ? 100 - pr : pr;
                    // af adds the count as the server gave it, even for kind 0 where the row shows
                    // the complement, while ap and both b sums add the values shown.
                    af += f;
                    ap += proportion;
                    // The b sums take only the second and third item of a list. They serve the
                    // closing items whose kind is not 0.
                    if (i == 1 || i == 2) {
                        bf += freq;
                        bp += proportion;
                    }
                } else {
                    ++closing;
                    // An item without a code gets what the earlier ones leave over: with 1000
                    // tokens and an af of 640 it shows 360. The sums must be complete by then, so
                    // such an item depends on the order of the list.
                    freq = n - (kind == 0 ? af : bf);
                    proportion = 100 - (kind == 0 ? ap : bp);
                }
                QCOMPARE(g->cellValue(4, row).toLongLong(), freq);
                QCOMPARE(g->cellValue(5, row).toInt(), proportion);
                QCOMPARE(g->cellText(5, row), QStringLiteral("%1%").arg(proportion));
            }
        }
    }
    // The walk over the lists must arrive at the same number of rows as the grid, or some rows at
    // the end would have gone unchecked.
    QCOMPARE(row, 61);
    QVERIFY(closing > 0);
    QVERIFY(g->model()->data(g->model()->index(0, 4), Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    QVERIFY(!(g->model()->data(g->model()->index(0, 3), Qt::TextAlignmentRole).toInt() & Qt::AlignRight));
    w().CloseotherresultstabsAdvGlowButton27Click();
}

// ---------------------------------------------------------------------------- LL Calculator

void TestResultTables::llCalculatorReadable()
{
    // "water" in the Academic texts against the Fiction texts, typed into the real grid.
    QVERIFY(w().MainOfficePager->setActivePage(w().SearchTab));
    // The pages are opened from the outside in. The grid has to be visible, because an editor
    // takes typed keys only on a page that is shown.
    QVERIFY(w().SearchWordsorTagsAdvOfficePager1->setActivePage(w().ResearchToolsOfficePage));
    QVERIFY(w().ResearchToolsAdvOfficePager1->setActivePage(w().DIYLLCalcAdvOfficePage));
    StringGrid *g = w().LLCalcAdvStringGrid1;
    // Types a value into one cell the way a user does, through the cell's editor, so that the
    // grid's own handling of a finished edit runs.
    auto type = [g](int column, int row, const QString &value) {
        // Editors of earlier cells may still be waiting for deletion. They are removed first, so
        // that the search below does not pick up an old one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto openeditor = [g] {
            for (QLineEdit *e : g->findChildren<QLineEdit *>())
                if (e->isVisible())
                    return e;
            return static_cast<QLineEdit *>(nullptr);
        };
        g->setFocus();
        g->setCurrentCell(row, column);
        // Making the cell current may already have opened its editor. Only when it has not is one
        // asked for.
        if (!openeditor())
            g->edit(g->model()->index(row, column));
        // Return may destroy the editor, so it is held by a QPointer: the wait at the end can then
        // ask about it without touching a deleted widget.
        QPointer<QLineEdit> editor = openeditor();
        QVERIFY2(editor, "the cell opens no editor");
        // Selecting the old content makes the typed digits replace it instead of being added to
        // it.
        editor->selectAll();
        QTest::keyClicks(editor, value);
        QTest::keyClick(editor, Qt::Key_Return);
        KV_TRY_VERIFY(!editor || !editor->isVisible());
    };
    // Row 3 takes the corpus sizes and row 2 the word's counts, with Academic in column 1 and
    // Fiction in column 3. The sizes go in first, so the counts meet totals that are already
    // there.
    KV_CALL(type(1, 3, QString::number(m_counts.categorytokens.value(1))));
    KV_CALL(type(3, 3, QString::number(m_counts.categorytokens.value(2))));
    KV_CALL(type(1, 2, QString::number(m_counts.bycategory[1].value(QStringLiteral("water")))));
    KV_CALL(type(3, 2, QString::number(m_counts.bycategory[2].value(QStringLiteral("water")))));
    QApplication::processEvents();
    keep(QStringLiteral("llcalculator"));
    for (int c = 0; c < g->columnCount(); ++c)
        for (int r = 2; r < g->rowCount(); ++r)
            if (g->columnSpan(r, c) == 1 && !g->isColumnHidden(c)) {
                // Cells that span several columns and hidden columns are left out, since for them
                // the width of one column says nothing about the room the text has.
                const QString shown = g->cellText(c, r);
                QVERIFY2(g->fontMetrics().horizontalAdvance(shown) <= g->columnWidth(c),
                         qPrintable(QStringLiteral("column %1 cuts \"%2\"").arg(c).arg(shown)));
            }
}

// The class with Q_OBJECT stands in a source file and not in a header, so its generated
// meta-object code is included after it, where the class is already known.
KV_WINDOW_TEST_MAIN(TestResultTables)
#include "tst_resulttables.moc"
