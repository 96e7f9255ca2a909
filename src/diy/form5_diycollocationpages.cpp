// "Calculate MI Col." and "Calculate LL Col." of the DIY word list: the collocations of the
// selected word, computed from the corpus's pair table (or kept from the last computation for
// that word), shown as a "Table N" page of association scores or of LL evidence rows.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "diyconcordance.h"
#include "resulttablerules.h"

#include "dataset/dataset.h"
#include "system/guard.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"
#include "ui/timer.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>

#include <array>
#include <exception>

using kv::dataset::DataSet;
using kv::dataset::Field;
using kv::ui::StringGrid;

namespace {

// Table kinds passed to newresultstable, chosen by which of the two buttons was clicked.
constexpr int kMITable = 16, kLLTable = 17;

// The results table's fields of one row, read through the table's current record.
struct ResultFields {
    // The fields follow the table's current record, so one ResultFields serves a whole loop. It
    // has to be built after the table is open and holds the rows to be shown.
    Field col_form, collexclass;
    // freq1 to freq8 in window order: index 0 goes to the L4 column, 3 to L1, 4 to R1 and 7 to R4.
    std::array<Field, 8> freq;
    std::array<Field, 6> scores; // in the MI table's column order
    // Both arrays run left gap, left adjacent, right adjacent, right gap. The groups and texts
    // built in the click method use the same order, so one index g serves all four.
    std::array<Field, 4> ll, bayes;

    explicit ResultFields(DataSet &t)
    {
        auto f = [&t](const char *name) { return t.fieldByName(QString::fromLatin1(name)); };
        col_form = f("col_form");
        collexclass = f("collexclass");
        for (int k = 0; k < 8; ++k)
            freq[std::size_t(k)] = t.fieldByName(QStringLiteral("freq%1").arg(k + 1));
        const char *const s[] = {"t_score", "mi3_score", "dice_score", "delta_p", "delta_p_LR", "delta_p_RL"};
        for (std::size_t i = 0; i < scores.size(); ++i)
            scores[i] = f(s[i]);
        const char *const l[] = {"ll_left_gap", "ll_left_nogap", "ll_right_nogap", "ll_right_gap"};
        const char *const b[] = {"bayes_left_gap", "bayes_left_nogap", "bayes_right_nogap", "bayes_right_gap"};
        for (std::size_t g = 0; g < 4; ++g) {
            ll[g] = f(l[g]);
            bayes[g] = f(b[g]);
        }
    }
};

} // namespace

// Fills columns 1 to 4 of one LL row. The score goes in as a number, which the sort on column 3
// relies on. The caller passes levels above 0, so the last wording stands for level 1.
void Form5DIYPart::addllevidencerow(StringGrid *grid, int row, const QString &text, qint64 frequency, int level,
                                    double ll)
{
    grid->setCell(1, row, text);
    grid->setCell(2, row, frequency);
    grid->setCell(3, row, ll);
    grid->setCell(4, row,
                  level >= 3   ? QStringLiteral("Very Strong Evidence")
                  : level == 2 ? QStringLiteral("Strong Evidence")
                               : QStringLiteral("Some Evidence"));
}

// Serves both buttons from one results table that holds the collocations of a single node word.
// The MI page shows one row for a collocate, the LL page up to four, one for each position group
// with evidence.
void Form5DIYPart::DIYMICollocationsAdvGlowButton27Click(QObject *Sender)
{
    // A DIY run lets events through: another DIY command waits for it to end.
    if (diyrunning || !Form2)
        return;
    DataSet &words = Form2->DIYCorpusWordsClientDataSet1;
    DataSet &list = Form2->DIYWordsCloneClientDataSet1;
    if (!words.isOpen() || !list.isOpen() || list.isEmpty())
        return;
    // The filter comes off first, so that locate can reach the selected word whatever the table
    // was filtered to.
    words.setFiltered(false);
    if (!words.locate(QStringLiteral("lex_id"), {list.fieldByName(QStringLiteral("lex_id")).asInteger()}))
        return;
    const QString word = words.fieldByName(QStringLiteral("lex_form")).asString();
    const qint32 lexid = words.fieldByName(QStringLiteral("lex_id")).asInteger();
    const qint32 frequency = words.fieldByName(QStringLiteral("lex_freq")).asInteger();
    // A word that occurs once has no repeated neighbour, so nothing is computed for it.
    if (frequency <= 1)
        return;
    const bool mitable = Sender != DIYLLCollocationsAdvGlowButton26;

    DataSet &results = Form2->DIYCollocationResultsClientDataSet1;
    bool reuse = false;
    // The first row's node_form tells which word the kept rows belong to, so the second button can
    // reuse what the first computed. A DIY concordance run empties this table, and an empty table
    // means computing again.
    if (results.isOpen() && !results.isEmpty()) {
        results.first();
        reuse = results.fieldByName(QStringLiteral("node_form")).asString() == word;
    }

    showpleasewaitpage();

    const DIYRunningScope running(diyrunning);

    QString failure;
    // Declared outside the try block because the message is shown after it, when the grid has been
    // finished.
    bool zerohits = false;
    try {
        if (!reuse) {
            // Lets the wait page paint before the computation. The callback passed below reports
            // just the closing of the program; "Stop Process" has no part here.
            QCoreApplication::processEvents();
            const std::vector<kv::diy::DIYCollocationRow> rows = kv::diy::computediycollocations(
                opendiycollocationcursors(false), lexid, frequency, DIYWordlistSummaryLabelTag, false,
                [this] { return applicationisclosing; });
            if (applicationisclosing)
                return;
            // The kept rows are replaced after the computation has finished, so an exception in it
            // leaves the former word's rows, still marked with that word.
            kv::diy::writediycollocations(results, rows);
        }

        const QString caption =
            (mitable ? QStringLiteral("MI Collocations for ") : QStringLiteral("LL Collocations for ")) + word +
            QStringLiteral(" (") + DIYCorpusDisplayname + QStringLiteral(")");
        StringGrid *grid = newresultstable(
            mitable ? kMITable : kLLTable, caption,
            mitable
                ? QStringList{QString(), QStringLiteral("Collocate"), QStringLiteral("Freq"), QStringLiteral("L4"),
                              QStringLiteral("L3"), QStringLiteral("L2"), QStringLiteral("L1"), QStringLiteral("R1"),
                              QStringLiteral("R2"), QStringLiteral("R3"), QStringLiteral("R4"),
                              QStringLiteral("T Score"), QStringLiteral("MI3 Score"), QStringLiteral("Dice Score"),
                              QStringLiteral("Delta P"), QStringLiteral("Delta P LR"), QStringLiteral("Delta P RL")}
                : QStringList{QString(), QStringLiteral("Collocation"), QStringLiteral("Freq"), QStringLiteral("LL"),
                              QStringLiteral("Bayes")});
        kv::ui::StringGridFill fill(grid);
        zerohits = !results.isOpen() || results.isEmpty();

        if (!zerohits) {
            const bool hidepunctuation = DIYWordListHidePunctuationCheckBox1->isChecked();
            const bool hidenumbers = DIYWordListHideDigitsCheckBox1->isChecked();
            ResultFields f(results);
            // Class 1 is hidden by the punctuation box and class 2 by the digits box. Both passes
            // below use this same test, so the counted rows and the filled rows agree.
            auto shown = [&] {
                const int c = f.collexclass.asInteger();
                return !(hidepunctuation && c == 1) && !(hidenumbers && c == 2);
            };
            // The rows are counted first: a grid grown row by row costs far more.
            int rows = 0;
            // An MI collocate adds one row. For LL each position group with a level above 0 adds
            // one, so levels 3, 0, 1, 0 add two rows.
            for (results.first(); !results.eof(); results.next()) {
                if (!shown())
                    continue;
                if (mitable)
                    ++rows;
                else
                    for (const Field &b : f.bayes)
                        rows += b.asInteger() > 0;
            }
            grid->setRowCount(rows);
            int row = 0;
            for (results.first(); !results.eof(); results.next()) {
                if (!shown())
                    continue;
                const QString collocate = f.col_form.asString();
                std::array<qint64, 8> freq{};
                qint64 total = 0;
                // Copies the eight counts and sums them in the same step; total is the base of the
                // percentages.
                for (std::size_t k = 0; k < 8; ++k)
                    total += freq[k] = f.freq[k].asInteger();
                if (mitable) {
                    grid->setCell(1, row, collocate);
                    grid->setCell(2, row, total);
                    // Position counts are shown as a share of the collocate's total: counts 1, 0,
                    // 0, 4, 5, 0, 0, 0 give 10 in L4, 40 in L1, 50 in R1 and a dash elsewhere. A
                    // zero count takes the dash, so a total of 0 is not divided by.
                    for (std::size_t k = 0; k < 8; ++k) {
                        const int column = 3 + int(k);
                        if (freq[k] == 0)
                            grid->setCell(column, row, QStringLiteral(" - "));
                        else
                            grid->setCell(column, row, double(freq[k]) / double(total) * 100);
                    }
                    // The six scores fill columns 11 to 16, in the order of the headings from "T
                    // Score" to "Delta P RL".
                    for (std::size_t s = 0; s < f.scores.size(); ++s)
                        grid->setCell(11 + int(s), row, f.scores[s].asFloat());
                    ++row;
                    continue;
                }
                // L4 to L2 are added up as the left gap, L1 and R1 stand alone, and R2 to R4 form
                // the right gap.
                const qint64 groups[] = {freq[0] + freq[1] + freq[2], freq[3], freq[4], freq[5] + freq[6] + freq[7]};
                // With the word "cup" and the collocate "tea" the four texts are "tea .. cup",
                // "tea cup", "cup tea" and "cup .. tea".
                const QString texts[] = {collocate + QStringLiteral(" .. ") + word, collocate + u' ' + word,
                                         word + u' ' + collocate, word + QStringLiteral(" .. ") + collocate};
                for (std::size_t g = 0; g < 4; ++g)
                    if (const int level = f.bayes[g].asInteger(); level > 0)
                        addllevidencerow(grid, row++, texts[g], groups[g], level, f.ll[g].asFloat());
            }
            results.first();
        }
        sizediytablecolumns(grid);
        // Sorted after the fill, by "T Score" for MI and by "LL" for the evidence rows, highest
        // first.
        grid->sortByColumn(mitable ? 11 : 3, Qt::DescendingOrder);
        grid->setSortIndicatorShown(true);
    } catch (...) {
        failure = kv::system::reportfailure("DIYMICollocationsAdvGlowButton27Click", std::current_exception());
    }
    if (zerohits)
        kv::ui::messageBox(QStringLiteral("Your query returned no results\r\n\r\nZero hits."),
                           kv::ui::MsgType::Information, kv::ui::Ok);

    endwait(true);
    showrequestfailure(failure);
}
