// "Calculate MI Col." and "Calculate LL Col." through the real window. A small pasted corpus
// whose expected cells the test works out from the word instances (neighbours within four
// tokens of the node in its sentence) and the scoring rule; and "jury" in the Brown corpus,
// imported through the window, against the pair table read by the test. The Brown case skips
// without the texts (bench/brown_to_text.py writes them into <build>/brown-text;
// KOVAREN_BROWN_TEXT_DIR names another folder). KV_SCREENSHOT_DIR keeps a picture of the MI table.

#include "checks.h"
#include "diybrowntexts.h"
#include "diytablechecks.h"
#include "mainwindowfixture.h"
#include "screenchecks.h"
#include "waits.h"
#include "windowtestmain.h"

#include "dataset/tablestore.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"
#include "ui/timer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>
#include <cmath>
#include <map>
#include <optional>

using kv::dataset::DataSet;
using kv::ui::DialogScript;
using kv::ui::StringGrid;
using namespace diychecks;
using namespace Qt::StringLiterals;

namespace {

// The cells that show exactly this text, as (column, row).
QList<QPoint> cellsshowing(const kv::ui::StringGrid *grid, const QString &text)
{
    // Compares the text on display, not the stored value, so a share held as 50.0 is found as
    // "50%". Matches come row by row, and no match gives an empty list.
    QList<QPoint> found;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->cellText(c, r) == text)
                found.append(QPoint(c, r));
    return found;
}

const QString kZeroHits = u"Your query returned no results\r\n\r\nZero hits."_s;

// The node "cat": "black" at L1 three times and at R2 three times and nowhere else, "sat" at
// R1, "42" (a number) and "." (punctuation) near it more than once, "big" once on each side,
// and words seen once beside it. "zebra" twice, each neighbour once; "alpha" once. The
// repeated filler makes the corpus large enough for evidence.
QString corpustext()
{
    // The window of "cat" here holds 36 neighbours in 8 sentences. The full stop of the first
    // sentence stands at R5 and so falls outside, while in the second it is R4 and counts.
    QStringList s{u"The black cat sat on 42 mats."_s, u"A black cat sat by 42."_s, u"One black cat sat."_s,
                  u"Big cat ran home."_s, u"Cat saw big whales."_s};
    for (int i = 0; i < 3; ++i)
        s << u"Cat eats black fish."_s;
    s << u"Zebra alpha bravo charlie delta echo."_s << u"Foxtrot golf zebra hotel india juliet kilo lima."_s;
    // The filler decides whether there is attraction at all. Without it the corpus has 61 tokens,
    // and "black" would be 3 of 36 before "cat" against 3 of the other 25, a higher rate outside
    // the window, so evidence() would refuse it. With it the corpus has 1461 tokens and the rest
    // is 1425.
    for (int i = 0; i < 200; ++i)
        s << u"Dogs run fast and far today."_s;
    return s.join(u"\n\n"_s);
}

// One collocate of the node as the rule makes it.
struct Expected {
    QString form;
    // 1 is punctuation and 2 a number, the two classes that listed() can hide.
    int lexclass = 0;
    // The collocate's frequency in the whole corpus, not just near the node.
    qint64 f2 = 0;
    // The node has no slot of its own: L1 is index 3 and R1 is index 4.
    std::array<qint64, 8> freq{}; // L4..R4 of the node
    qint64 total() const { return std::accumulate(freq.cbegin(), freq.cend(), qint64(0)); }
    qint64 group(int g) const
    {
        // The groups are 0 for L4 to L2, 1 for L1, 2 for R1 and 3 for R2 to R4, so direct
        // neighbours stay apart from distant ones. llrows() relies on this order for its texts,
        // and scores() adds 0 and 1 for the left side.
        return g == 0 ? freq[0] + freq[1] + freq[2] : g == 1 ? freq[3] : g == 2 ? freq[4] : freq[5] + freq[6] + freq[7];
    }
};

// f1 is the node's frequency, N the tokens in the corpus and N1 the tokens in all windows of the
// node. N1 also counts the neighbours that are left out of collocates because they were seen once.
struct Node {
    QString form;
    qint64 f1 = 0, N = 0, N1 = 0;
    std::vector<Expected> collocates; // seen more than once
};

// The evidence rule: LL of O1 in N1 against O2 in N2, and its level from the BIC.
std::pair<std::optional<double>, int> evidence(qint64 O1, qint64 O2, qint64 N1, qint64 N2)
{
    // O2 can fall below zero: where two nodes stand close together, one neighbour is counted in
    // both windows, so its window count may exceed its corpus frequency. A higher rate outside the
    // window means the words avoid each other, which is no evidence for a collocation.
    if (O2 < 0 || N1 <= 0 || N2 <= 0 || double(O2) / double(N2) > double(O1) / double(N1))
        return {std::nullopt, 0};
    // The common rate expected if the word were spread evenly over window and rest.
    const double E = double(O1 + O2) / double(N1 + N2);
    // A zero count adds nothing; computing it would give 0 times the logarithm of 0, which is not
    // a number.
    const double t1 = O1 >= 1 ? double(O1) * std::log(double(O1) / (double(N1) * E)) : 0;
    const double t2 = O2 >= 1 ? double(O2) * std::log(double(O2) / (double(N2) * E)) : 0;
    const double ll = 2 * (t1 + t2);
    // For "black" directly before "cat": O1 = 3, O2 = 3, N1 = 36, N2 = 1425. LL is about 14.05,
    // the logarithm of 1461 about 7.29, so the BIC is about 6.77 and the level 2.
    const double bic = ll - std::log(double(N1 + N2));
    return {ll, bic >= 10 ? 3 : bic >= 6 ? 2 : bic >= 2 ? 1 : 0};
}

double atleastzero(double v)
{
    // Negative, infinite and NaN results all become 0, so the formulas in scores() need no check
    // of their own for a logarithm or quotient that fails.
    return std::isfinite(v) && v > 0 ? v : 0;
}

// The six scores as the MI table shows them (a score that cannot be formed shows 0).
std::array<double, 6> scores(const Node &n, const Expected &c)
{
    std::array<double, 6> out{};
    const double N = double(n.N), f1 = double(n.f1), f2 = double(c.f2), O = double(c.total());
    // What is left of each frequency once the joint occurrences are taken off. Overlapping windows
    // can push either below zero, and then the first four scores stay 0.
    const double a = f1 - O, b = f2 - O;
    auto deltap = [&](double o) {
        const double aa = f1 - o, bb = f2 - o;
        // For "black" with "cat", f1 = 8, f2 = 6 and N = 1461. Both sides together give 6/8 -
        // 0/1453 = 0.75; the left side alone gives 3/8 - 3/1453, about 0.373.
        return aa >= 0 && bb >= 0 && f1 > 0 && N - f1 != 0 ? atleastzero(o / f1 - bb / (N - f1)) : 0;
    };
    if (a >= 0 && b >= 0) {
        // The collocates were seen more than once, so O is at least 2 and the root is never zero.
        out[0] = atleastzero((O - a * b / N) / std::sqrt(O));
        out[1] = atleastzero(std::log2(O * O * O * N / (f1 * f2)));
        out[2] = a + b > 0 ? atleastzero(2 * O / (a + b)) : 0;
        out[3] = deltap(O);
    }
    // The one-sided scores stand outside the condition above: the count of one side can still fit
    // within f1 and f2 when the count of both sides does not.
    out[4] = deltap(double(c.group(0) + c.group(1)));
    out[5] = deltap(double(c.group(2) + c.group(3)));
    return out;
}

struct LLRow {
    QString text;
    qint64 freq;
    double ll;
    QString wording;
};

std::vector<LLRow> llrows(const Node &n, const Expected &c)
{
    // Indexed by group: two dots stand for a gap between the words, a plain space for direct
    // neighbours, and the order of the words shows the side.
    const QString texts[] = {c.form + u" .. "_s + n.form, c.form + u' ' + n.form, n.form + u' ' + c.form,
                             n.form + u" .. "_s + c.form};
    // Indexed by the level from evidence(). The empty entry for level 0 only keeps the index
    // straight, since such rows are dropped.
    const QString wordings[] = {QString(), u"Some Evidence"_s, u"Strong Evidence"_s, u"Very Strong Evidence"_s};
    std::vector<LLRow> out;
    for (int g = 0; g < 4; ++g) {
        // Each group is tested by itself, so one collocate gives between zero and four rows. The
        // group's count is taken from f2 to leave the occurrences elsewhere, including those in
        // the node's other positions.
        const auto [ll, level] = evidence(c.group(g), c.f2 - c.group(g), n.N1, n.N - n.N1);
        if (ll && level > 0)
            out.push_back({texts[g], c.group(g), *ll, wordings[level]});
    }
    return out;
}

bool listed(const Expected &c, bool hidepunctuation, bool hidenumbers)
{
    return !(hidepunctuation && c.lexclass == 1) && !(hidenumbers && c.lexclass == 2);
}

bool near(double a, double b)
{
    // The tolerance is relative to the expected value b for large numbers and absolute, 1e-9, for
    // values below 1, so an expected 0 can still match.
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

} // namespace

// Qt Test runs the slots in the order declared here, and all share one window. The cases on the
// pasted corpus come first; juryinbrown() must stay last because its import replaces that corpus.
class TestDiyCollocationPagesWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void tables_data();
    void tables();
    void frequencyonedoesnothing();
    void zerohits();
    void reusesthesameword();
    void juryinbrown();

private:
    TForm5 &w() const { return m_fixture->window(); }
    TForm2 &hub() const { return m_fixture->hub(); }
    kv::ui::Pager *results() const { return w().SearchHistoryAdvOfficePager2; }
    void select(const QString &form);
    // Clicks a button; the grid of the page it made, or null.
    StringGrid *click(QPushButton *button);
    // Takes the first grid on the front page whatever its name, and is null when that page has
    // none.
    StringGrid *shown() const { return results()->activePage()->findChild<StringGrid *>(); }
    // The node's collocates from the word instances: the neighbours of each instance.
    Node fromtokens(const QString &form);
    // The same from the pair table, mirrored where the node is the second form.
    Node frompairs(const QString &form);
    void checkmitable(StringGrid *grid, const Node &n, bool hidepunctuation, bool hidenumbers);
    void checklltable(StringGrid *grid, const Node &n, bool hidepunctuation, bool hidenumbers);
    void checkendstate();

    std::unique_ptr<MainWindowFixture> m_fixture;
    QList<QWidget *> m_pages; // the main pager's pages shown during a click
};

void TestDiyCollocationPagesWindow::initTestCase()
{
    // One window serves all cases, so check boxes, result pages and the kept collocation table
    // carry over from one case to the next.
    m_fixture = std::make_unique<MainWindowFixture>();
    DialogScript script;
    w().PlainTextMemoForKeyWords->setPlainText(corpustext());
    w().DIYMemotoNewWordlistAdvGlowButton->click();
    KV_CALL(kvtest::verifyprompts(script));
    // The whole paste is one text, blank lines included.
    QCOMPARE(hub().DIYCorpusTextsClientDataSet1.recordCount(), 1);
    QVERIFY(w().DIYMICollocationsAdvGlowButton27);
    QCOMPARE(w().DIYMICollocationsAdvGlowButton27->text(), u"Calculate MI Col."_s);
    QCOMPARE(w().DIYLLCollocationsAdvGlowButton26->text(), u"Calculate LL Col."_s);
    // Records each page the main pager changes to, in order, so that a case can see the waiting
    // page even though it is gone again when the click returns.
    connect(w().MainOfficePager, &kv::ui::Pager::changed, this,
            [this] { m_pages << w().MainOfficePager->activePage(); });
}

void TestDiyCollocationPagesWindow::cleanupTestCase()
{
    // Without this the window would die with the members, after m_pages, which is declared later
    // and so destroyed earlier; a page change during that time would write into a dead list.
    m_fixture.reset();
}

void TestDiyCollocationPagesWindow::select(const QString &form)
{
    DataSet &list = hub().DIYWordsCloneClientDataSet1;
    // Moves the cursor of the word list, and the two buttons work on the word it stands on. The
    // form must be written as the list stores it, here in lower case.
    QVERIFY2(list.locate(u"lex_form"_s, {form}), qPrintable(form));
}

StringGrid *TestDiyCollocationPagesWindow::click(QPushButton *button)
{
    const int count = results()->pageCount();
    // The pager's Tag changes when a result page is made. The page count cannot show this alone,
    // as it stays the same once the oldest page is being replaced.
    const int tag = results()->property("Tag").toInt();
    m_pages.clear();
    button->click();
    // Null also stands for a page in the wrong place or without its grid, so a case that expects
    // nothing to happen checks m_pages as well.
    if (results()->property("Tag").toInt() == tag)
        return nullptr;
    // One new page, in front, at the end (or in place of the oldest when ten stand).
    if (results()->pageCount() != std::min(count + 1, 11) || results()->activePageIndex() != results()->pageCount() - 1)
        return nullptr;
    return results()->activePage()->findChild<StringGrid *>(u"ResultsTableAdvStringGrid"_s);
}

Node TestDiyCollocationPagesWindow::fromtokens(const QString &form)
{
    DataSet &words = hub().DIYCorpusWordsClientDataSet1;
    std::map<qint32, Expected> lexicon;
    qint32 nodeid = -1;
    for (words.first(); !words.eof(); words.next()) {
        const qint32 id = words.fieldByName(u"lex_id"_s).asInteger();
        Expected e;
        e.form = words.fieldByName(u"lex_form"_s).asString();
        e.f2 = words.fieldByName(u"lex_freq"_s).asInteger();
        e.lexclass = words.fieldByName(u"lex_class"_s).asInteger();
        if (e.form == form)
            nodeid = id;
        lexicon[id] = e;
    }
    DataSet &inst = hub().DIYCorpusWordInstancesClientDataSet1;
    const std::vector<qint32> lex = ints(inst, "lex_id"), text = ints(inst, "textid"), sent = ints(inst, "sentenceid"),
                              word = ints(inst, "word_number");
    // The sentence is part of the key, so an offset that runs past either end of a sentence finds
    // nothing instead of a word from the next one.
    std::map<std::tuple<int, int, int>, qint32> at;
    for (std::size_t i = 0; i < lex.size(); ++i)
        at[{text[i], sent[i], word[i]}] = lex[i];
    Node n;
    n.form = form;
    // A form that is not in the word list leaves nodeid at -1, and this lookup then makes an empty
    // entry with frequency 0.
    n.f1 = lexicon[nodeid].f2;
    n.N = qint64(lex.size());
    std::map<qint32, Expected> seen;
    for (std::size_t i = 0; i < lex.size(); ++i) {
        if (lex[i] != nodeid)
            continue;
        for (int offset = -4; offset <= 4; ++offset) {
            const auto it = at.find({text[i], sent[i], word[i] + offset});
            if (offset == 0 || it == at.end())
                continue;
            // The entry is copied from the lexicon at the first meeting only; later ones keep the
            // counts gathered so far.
            auto [e, fresh] = seen.try_emplace(it->second, lexicon[it->second]);
            // Offsets -4 to -1 go to slots 0 to 3 and 1 to 4 go to slots 4 to 7, closing the gap
            // the node leaves.
            ++e->second.freq[std::size_t(offset < 0 ? offset + 4 : offset + 3)];
            // Counted for every neighbour, before the ones seen once are dropped below, because
            // the evidence rule needs the full window size.
            ++n.N1;
        }
    }
    for (const auto &[id, e] : seen)
        if (e.total() > 1)
            n.collocates.push_back(e);
    return n;
}

Node TestDiyCollocationPagesWindow::frompairs(const QString &form)
{
    DataSet &words = hub().DIYCorpusWordsClientDataSet1;
    const QStringList forms = strings(words, "lex_form");
    const std::vector<qint32> ids = ints(words, "lex_id"), freqs = ints(words, "lex_freq");
    std::vector<int> classes;
    {
        // The classes are read straight from the column in the store's natural row order. They
        // must line up with forms, ids and freqs, since one index is used for all four.
        const kv::dataset::TableStore &s = *words.store();
        const kv::dataset::Column &c = *s.columns[std::size_t(s.fieldIndex(u"lex_class"_s))];
        for (kv::dataset::RowId r : s.natural) {
            qint64 v = 0;
            c.integerAt(r, v);
            classes.push_back(int(v));
        }
    }
    QHash<QString, std::size_t> byform;
    for (qsizetype i = 0; i < forms.size(); ++i)
        byform.insert(forms[i], std::size_t(i));

    Node n;
    n.form = form;
    // The form has to be in the corpus: value() gives 0 for a missing key, which would be the
    // first word of the list.
    const std::size_t node = byform.value(form);
    n.f1 = freqs[node];
    // The window's own token count; tables() checks on the small corpus that it equals the number
    // of word instances.
    n.N = w().DIYWordlistSummaryLabelTag;
    DataSet &pairs = hub().DIYCorpusPairsClientDataSet1;
    const std::vector<qint32> id1 = ints(pairs, "lex_id1"), id2 = ints(pairs, "lex_id2");
    const QStringList form1 = strings(pairs, "lex_form1"), form2 = strings(pairs, "lex_form2");
    std::array<std::vector<qint32>, 8> f;
    for (int k = 0; k < 8; ++k)
        f[std::size_t(k)] = ints(pairs, QStringLiteral("freq%1").arg(k + 1).toLatin1().constData());
    // A pair is stored with its two forms in a fixed order, so the node's neighbours are partly in
    // rows where it is first and partly in rows where it is second.
    for (const bool mirrored : {false, true})
        for (std::size_t r = 0; r < id1.size(); ++r) {
            if ((mirrored ? id2[r] : id1[r]) != ids[node])
                continue;
            Expected e;
            // Seen from the second form, the positions run the other way. If it stands at R1 of
            // the first (index 4), the first stands at L1 of it (index 3 = 7 - 4).
            for (std::size_t k = 0; k < 8; ++k)
                e.freq[k] = f[mirrored ? 7 - k : k][r];
            // Added before the cut below, as in fromtokens(), so both ways give the same window
            // size.
            n.N1 += e.total();
            if (e.total() <= 1)
                continue;
            e.form = mirrored ? form1[qsizetype(r)] : form2[qsizetype(r)];
            const auto it = byform.constFind(e.form);
            if (it == byform.cend())
                continue;
            e.f2 = freqs[*it];
            e.lexclass = classes[*it];
            n.collocates.push_back(e);
        }
    return n;
}

void TestDiyCollocationPagesWindow::checkmitable(StringGrid *grid, const Node &n, bool hidepunctuation,
                                                 bool hidenumbers)
{
    QCOMPARE(results()->activePage()->property("Hint").toString(),
             u"MI Collocations for "_s + n.form + u" ("_s + w().DIYCorpusDisplayname + u")"_s);
    QCOMPARE(grid->property("Tag").toInt(), 16);
    QCOMPARE(grid->columnCount(), 17);
    const QStringList headers{u"Collocate"_s,  u"Freq"_s,    u"L4"_s,         u"L3"_s,
                              u"L2"_s,         u"L1"_s,      u"R1"_s,         u"R2"_s,
                              u"R3"_s,         u"R4"_s,      u"T Score"_s,    u"MI3 Score"_s,
                              u"Dice Score"_s, u"Delta P"_s, u"Delta P LR"_s, u"Delta P RL"_s};
    // Column 0 has the row numbers, so header i of the list belongs to column i + 1.
    for (int c = 1; c <= 16; ++c)
        QCOMPARE(grid->headerText(c), headers[c - 1]);
    QMap<QString, const Expected *> expected;
    for (const Expected &c : n.collocates)
        if (listed(c, hidepunctuation, hidenumbers)) {
            // The rows are looked up by form, so a collocate listed twice, such as a pair met in
            // both passes of frompairs(), would hide one of its entries.
            QVERIFY2(!expected.contains(c.form), qPrintable(c.form));
            expected.insert(c.form, &c);
        }
    QCOMPARE(grid->rowCount(), int(expected.size()));
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QString form = grid->cellValue(1, r).toString();
        QVERIFY2(expected.contains(form), qPrintable(form));
        const Expected &c = *expected.value(form);
        // The row number follows the order on screen, after sorting.
        QCOMPARE(grid->cellValue(0, r).toInt(), r + 1);
        QCOMPARE(grid->cellValue(2, r).toLongLong(), c.total());
        for (std::size_t k = 0; k < 8; ++k) {
            // A share is the position's part of the collocate's own total in per cent: "black" has
            // 3 of 6 at L1, so 50. An empty position holds the text " - " and no number.
            const QVariant v = grid->cellValue(3 + int(k), r);
            if (c.freq[k] == 0)
                QCOMPARE(v.toString(), u" - "_s);
            else
                QVERIFY2(v.typeId() == QMetaType::Double && near(v.toDouble(), double(c.freq[k]) / c.total() * 100),
                         qPrintable(form + u' ' + v.toString()));
        }
        const std::array<double, 6> want = scores(n, c);
        // The order of scores() is that of columns 11 to 16, from "T Score" to "Delta P RL".
        for (std::size_t s = 0; s < 6; ++s)
            QVERIFY2(near(grid->cellValue(11 + int(s), r).toDouble(), want[s]),
                     qPrintable(form + u" score "_s + QString::number(s) + u": "_s +
                                grid->cellValue(11 + int(s), r).toString() + u" want "_s + QString::number(want[s])));
        if (r > 0)
            QVERIFY(grid->cellValue(11, r).toDouble() <= grid->cellValue(11, r - 1).toDouble());
    }
    QCOMPARE(grid->sortColumn(), 11);
    QCOMPARE(grid->sortOrder(), Qt::DescendingOrder);
    QVERIFY(grid->sortIndicatorShown());
    // Shares as whole per cents, scores with two decimals.
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int col = 3; col <= 10; ++col)
            if (grid->cellValue(col, r).typeId() == QMetaType::Double)
                QVERIFY(grid->cellText(col, r).endsWith(u'%'));
        QVERIFY(grid->cellText(11, r).contains(u'.'));
    }
    // Widths: at least the starting widths, and nothing cut.
    QVERIFY(grid->columnWidth(1) >= 40);
    int width = 0;
    for (int col = 0; col < grid->columnCount(); ++col) {
        QVERIFY(col < 2 || grid->columnWidth(col) >= 30);
        // For column 0 the index is -1, for which value() gives an empty string, where the index
        // operator would be out of bounds.
        QVERIFY2(grid->columnWidth(col) >= grid->contentWidth(col), qPrintable(headers.value(col - 1)));
        width += grid->columnWidth(col);
    }
    // A table wider than its page gets a scroll bar: the last columns stay within reach.
    KV_TRY_VERIFY(width <= grid->viewport()->width() || grid->horizontalScrollBar()->isVisible());
}

void TestDiyCollocationPagesWindow::checklltable(StringGrid *grid, const Node &n, bool hidepunctuation,
                                                 bool hidenumbers)
{
    QCOMPARE(results()->activePage()->property("Hint").toString(),
             u"LL Collocations for "_s + n.form + u" ("_s + w().DIYCorpusDisplayname + u")"_s);
    QCOMPARE(grid->property("Tag").toInt(), 17);
    QCOMPARE(grid->columnCount(), 5);
    const QStringList headers{u"Collocation"_s, u"Freq"_s, u"LL"_s, u"Bayes"_s};
    for (int c = 1; c <= 4; ++c)
        QCOMPARE(grid->headerText(c), headers[c - 1]);
    // Keyed by the whole text, as one collocate may fill several rows, for example "black cat" and
    // "cat .. black".
    QMap<QString, LLRow> expected;
    for (const Expected &c : n.collocates)
        if (listed(c, hidepunctuation, hidenumbers))
            for (const LLRow &row : llrows(n, c))
                expected.insert(row.text, row);
    QCOMPARE(grid->rowCount(), int(expected.size()));
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QString text = grid->cellValue(1, r).toString();
        QVERIFY2(expected.contains(text), qPrintable(text));
        const LLRow want = expected.value(text);
        QCOMPARE(grid->cellValue(2, r).toLongLong(), want.freq);
        QVERIFY2(near(grid->cellValue(3, r).toDouble(), want.ll), qPrintable(text));
        QCOMPARE(grid->cellValue(4, r).toString(), want.wording);
        if (r > 0)
            QVERIFY(grid->cellValue(3, r).toDouble() <= grid->cellValue(3, r - 1).toDouble());
    }
    QCOMPARE(grid->sortColumn(), 3);
    QCOMPARE(grid->sortOrder(), Qt::DescendingOrder);
    QVERIFY(grid->sortIndicatorShown());
    for (int col = 0; col < grid->columnCount(); ++col)
        QVERIFY(grid->columnWidth(col) >= grid->contentWidth(col));
}

void TestDiyCollocationPagesWindow::checkendstate()
{
    // A run must leave this behind whether it found collocates or not: the search page in front
    // again, tabs free to change, the tip timer stopped and the running flag cleared.
    QCOMPARE(w().MainOfficePager->activePage(), w().SearchTab);
    QCOMPARE(w().SearchWordsorTagsAdvOfficePager1->activePage(), w().HistoryTab);
    QVERIFY(w().allowmaintabchanges);
    QVERIFY(!w().TipupdateTimer1->enabled());
    QVERIFY(!w().diyrunning);
}

void TestDiyCollocationPagesWindow::tables_data()
{
    // The names and types must match the QFETCH lines in tables().
    QTest::addColumn<bool>("mitable");
    QTest::addColumn<bool>("hidepunctuation");
    QTest::addColumn<bool>("hidenumbers");
    QTest::newRow("MI, everything shown") << true << false << false;
    QTest::newRow("MI, no punctuation") << true << true << false;
    QTest::newRow("MI, no numbers") << true << false << true;
    QTest::newRow("MI, words only") << true << true << true;
    QTest::newRow("LL, everything shown") << false << false << false;
    QTest::newRow("LL, words only") << false << true << true;
}

void TestDiyCollocationPagesWindow::tables()
{
    QFETCH(bool, mitable);
    QFETCH(bool, hidepunctuation);
    QFETCH(bool, hidenumbers);
    // Set before the click. The expected node is built without any filter, and the check functions
    // apply the same two choices through listed().
    w().DIYWordListHidePunctuationCheckBox1->setChecked(hidepunctuation);
    w().DIYWordListHideDigitsCheckBox1->setChecked(hidenumbers);
    const Node n = fromtokens(u"cat"_s);
    // The corpus holds what the cases are about.
    auto find = [&n](const QString &form) -> const Expected * {
        for (const Expected &c : n.collocates)
            if (c.form == form)
                return &c;
        return nullptr;
    };
    QVERIFY(find(u"."_s) && find(u"."_s)->lexclass == 1);
    QVERIFY(find(u"42"_s) && find(u"42"_s)->lexclass == 2);
    // "big" is at L1 in one sentence and at R2 in another. Its total of 2 makes it a collocate
    // though no single group has more than one.
    QVERIFY(find(u"big"_s) && find(u"big"_s)->group(1) == 1 && find(u"big"_s)->group(3) == 1);
    // Both stand beside "cat" only once.
    QVERIFY(!find(u"mats"_s) && !find(u"the"_s));
    // The two rows are L1 and R2, each with 3 occurrences; the empty groups have no evidence.
    QCOMPARE(llrows(n, *find(u"black"_s)).size(), std::size_t(2));
    QCOMPARE(n.N, qint64(w().DIYWordlistSummaryLabelTag));

    select(u"cat"_s);
    DialogScript script;
    StringGrid *grid = click(mitable ? w().DIYMICollocationsAdvGlowButton27 : w().DIYLLCollocationsAdvGlowButton26);
    KV_CALL(kvtest::verifyprompts(script));
    QVERIFY(grid);
    if (mitable)
        KV_CALL(checkmitable(grid, n, hidepunctuation, hidenumbers));
    else
        KV_CALL(checklltable(grid, n, hidepunctuation, hidenumbers));
    // "black" at L1 and R2, half and half; its other positions show " - ".
    if (mitable) {
        const QList<QPoint> at = cellsshowing(grid, u"black"_s);
        QCOMPARE(at.size(), 1);
        // Columns 6, 7 and 8 are L1, R1 and R2.
        QCOMPARE(grid->cellText(6, at.front().y()), u"50%"_s);
        QCOMPARE(grid->cellText(8, at.front().y()), u"50%"_s);
        QCOMPARE(grid->cellText(7, at.front().y()), u" - "_s);
    }
    // The waiting page comes up once and the search page follows, with no other page between.
    QCOMPARE(m_pages, (QList<QWidget *>{w().PleaseWaitTab, w().SearchTab}));
    KV_CALL(checkendstate());
    if (mitable && !hidepunctuation && !hidenumbers)
        kvtest::keepwindowshot(&w(), u"diy-mi-collocations"_s);
}

void TestDiyCollocationPagesWindow::frequencyonedoesnothing()
{
    select(u"alpha"_s);
    QCOMPARE(hub().DIYWordsCloneClientDataSet1.fieldByName(u"lex_freq"_s).asInteger(), 1);
    for (QPushButton *b : {w().DIYMICollocationsAdvGlowButton27, w().DIYLLCollocationsAdvGlowButton26}) {
        DialogScript script;
        // A word that occurs once is turned away before any work: no result page, no message and
        // not even the waiting page.
        QVERIFY(!click(b));
        KV_CALL(kvtest::verifyprompts(script));
        QVERIFY(m_pages.isEmpty());
    }
}

void TestDiyCollocationPagesWindow::zerohits()
{
    select(u"zebra"_s);
    QCOMPARE(hub().DIYWordsCloneClientDataSet1.fieldByName(u"lex_freq"_s).asInteger(), 2);
    // Makes sure the case is the intended one: the word occurs twice, so it is not turned away for
    // its frequency, yet no neighbour repeats.
    QVERIFY(fromtokens(u"zebra"_s).collocates.empty());
    for (QPushButton *b : {w().DIYMICollocationsAdvGlowButton27, w().DIYLLCollocationsAdvGlowButton26}) {
        DialogScript script;
        script.expectMessage(kv::ui::messageText(kZeroHits), kv::ui::Ok);
        StringGrid *grid = click(b);
        KV_CALL(kvtest::verifyprompts(script));
        // The empty page stays.
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), 0);
        QCOMPARE(grid->headerText(1), b == w().DIYMICollocationsAdvGlowButton27 ? u"Collocate"_s : u"Collocation"_s);
        KV_CALL(checkendstate());
    }
}

void TestDiyCollocationPagesWindow::reusesthesameword()
{
    // The last row of tables() leaves both boxes ticked.
    w().DIYWordListHidePunctuationCheckBox1->setChecked(false);
    w().DIYWordListHideDigitsCheckBox1->setChecked(false);
    DataSet &table = hub().DIYCollocationResultsClientDataSet1;
    auto shows = [this](const QString &form) { return !cellsshowing(shown(), form).isEmpty(); };
    DialogScript script;
    select(u"cat"_s);
    QVERIFY(click(w().DIYMICollocationsAdvGlowButton27));
    // A mark in the kept table: the next click on "cat" shows it, so nothing was computed.
    table.first();
    // The first record names the word the table was computed for.
    QCOMPARE(table.fieldByName(u"node_form"_s).asString(), u"cat"_s);
    table.last();
    table.edit();
    table.fieldByName(u"col_form"_s).setString(u"kept"_s);
    table.post();
    // The clicks run from left to right: the LL page comes between, so the mark must also survive
    // a run of the other button.
    QVERIFY(click(w().DIYLLCollocationsAdvGlowButton26) && click(w().DIYMICollocationsAdvGlowButton27));
    QVERIFY(shows(u"kept"_s));
    // Another word is computed afresh, and so is "cat" after it.
    select(u"dogs"_s);
    // The table holds one word at a time, so this run replaces the marked rows, and "cat" has to
    // be computed again further down.
    QVERIFY(click(w().DIYMICollocationsAdvGlowButton27));
    QVERIFY(!shows(u"kept"_s));
    QVERIFY(shows(u"run"_s));
    table.first();
    QCOMPARE(table.fieldByName(u"node_form"_s).asString(), u"dogs"_s);
    select(u"cat"_s);
    QVERIFY(click(w().DIYMICollocationsAdvGlowButton27));
    QVERIFY(!shows(u"kept"_s));
    QVERIFY(shows(u"black"_s));
    KV_CALL(kvtest::verifyprompts(script));
    // After a DIY line run the table is empty again, and the buttons compute.
    table.emptyDataSet();
    // "cat" is still selected and was the last word computed. The full check against the word
    // instances shows that an empty table is not taken for a kept result.
    QVERIFY(click(w().DIYMICollocationsAdvGlowButton27));
    KV_CALL(checkmitable(shown(), fromtokens(u"cat"_s), false, false));
}

void TestDiyCollocationPagesWindow::juryinbrown()
{
    const QDir folder(brownFolder());
    // Any other number means an incomplete set, so the case is skipped and not failed.
    if (folder.entryList({u"*.txt"_s}, QDir::Files).size() != 500)
        QSKIP(qPrintable(u"The 500 Brown texts are not in %1 (run bench/brown_to_text.py, or set "
                         u"KOVAREN_BROWN_TEXT_DIR)"_s.arg(folder.absolutePath())));
    w().DIYUseFolderNamesForCategoriesCheckBox1->setChecked(false);
    w().DIYCategoryEdit1->setText(u"DIY"_s);
    {
        DialogScript script;
        // The import asks for the folder first and then for a choice from a list, where the second
        // entry is taken.
        script.expectDialog(u"FolderDialog1"_s, choosefolder(folder.absolutePath()))
            .expectDialog(u"PickDialog1"_s, [](QDialog *d) {
                d->findChild<QListWidget *>(u"PickDialog1List"_s)->setCurrentRow(1);
                return int(QDialog::Accepted);
            });
        w().DIYCreateWordlistfromFolderAdvGlowButton->click();
        KV_CALL(kvtest::verifyprompts(script));
    }
    // Only the imported texts are left; the pasted one is gone.
    QCOMPARE(hub().DIYCorpusTextsClientDataSet1.recordCount(), 500);
    w().DIYWordListHidePunctuationCheckBox1->setChecked(true);
    w().DIYWordListHideDigitsCheckBox1->setChecked(true);
    // Read after the import, since the pair table then belongs to the Brown corpus.
    const Node n = frompairs(u"jury"_s);
    // Keeps the comparisons below from passing on a nearly empty table.
    QVERIFY(n.collocates.size() > 10);
    DialogScript script;
    select(u"jury"_s);
    StringGrid *grid = click(w().DIYMICollocationsAdvGlowButton27);
    QVERIFY(grid);
    KV_CALL(checkmitable(grid, n, true, true));
    kvtest::keepwindowshot(&w(), u"diy-mi-collocations-jury"_s);
    select(u"jury"_s);
    grid = click(w().DIYLLCollocationsAdvGlowButton26);
    QVERIFY(grid);
    KV_CALL(checklltable(grid, n, true, true));
    KV_CALL(kvtest::verifyprompts(script));
}

// The include that follows brings in the meta-object code, which a Q_OBJECT class defined in a
// .cpp file needs after its definition.
KV_WINDOW_TEST_MAIN(TestDiyCollocationPagesWindow)
#include "tst_diycollocationpages_window.moc"
