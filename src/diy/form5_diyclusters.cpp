// The DIY clusters: "Calculate Clusters" for the word selected in the DIY word list, and the
// "Clusters" page's "Get Clusters" and "Match Clusters with Online Corpus" over the whole corpus.
// The counting runs on the main thread with the "Progress" page and "Stop Process"; the matching
// sends the display table to the server through the DIY batch request.

#include "KovarenClient_TextKeyWords_Thread.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "diyclusters.h"
#include "diyconcordance.h"
#include "resulttablerules.h"
#include "waitscope.h"

#include "dataset/dataset.h"
#include "system/guard.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"
#include "ui/timer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>

#include <cmath>
#include <exception>

using kv::dataset::DataSet;
using kv::ui::StringGrid;

namespace {

// Table kinds passed to newresultstable. The page for one word uses the first; the page over the
// whole corpus takes the second or third, by whether its categories are kept separate.
constexpr int kWordClustersTable = 3, kSeparateTable = 24, kMergedTable = 25;

const QString kCancelled = QStringLiteral("Operation cancelled.");
const QString kZeroHits = QStringLiteral("Your query returned no results\r\n\r\nZero hits.");
const QString kZeroHitsForDIY = QStringLiteral("Your query returned no results for the DIY corpus.\r\n\r\nZero hits.");

void inform(const QString &text)
{
    kv::ui::messageBox(text, kv::ui::MsgType::Information, kv::ui::Ok);
}

// The run's hold on the texts table: its controls off and its row kept, given back at the end
// unless the program is closing.
class TextsHeld {
public:
    // Keeps a reference, so the table must outlive this object. A bookmark is taken when there is
    // a row to mark; otherwise m_place stays default-built and giveback leaves the row alone.
    explicit TextsHeld(DataSet &texts) : m_texts(texts)
    {
        if (m_texts.isOpen() && !m_texts.isEmpty())
            m_place = m_texts.bookmark();
        m_texts.disableControls();
    }
    // Also runs on the early returns taken when the program is closing, so the controls come back
    // even where giveback is not called.
    ~TextsHeld()
    {
        if (m_texts.controlsDisabled())
            m_texts.enableControls();
    }
    void giveback()
    {
        // A text that went meanwhile is no reason to fail.
        kv::system::guarded("DIY clusters", [this] {
            // The run lets events through, so the table may have been closed or the marked row
            // removed since the constructor ran; in either case the row is left where it is.
            if (m_place.isValid() && m_texts.isOpen() && m_texts.bookmarkValid(m_place))
                m_texts.gotoBookmark(m_place);
        });
    }

private:
    DataSet &m_texts;
    kv::dataset::Bookmark m_place;
};

// A cluster run's progress callback: the label of a step when the run reaches it, the bar at the
// share done, events let through so that "Stop Process" is heard. shownstep is kept by the
// caller, as the run may hold a copy of the callback.
template <typename StepLabel> auto clusterprogress(Form5DIYPart &w, int &shownstep, StepLabel steplabel)
{
    // w and shownstep are held by reference and must outlive the callback and its copies;
    // steplabel is copied in. The callers start shownstep at the step whose label is already on
    // the page, so calls for that step leave the label alone.
    return [&w, &shownstep, steplabel](int step, qint64 done, qint64 total) {
        if (step != shownstep) {
            shownstep = step;
            w.ProgressTabLabel->setText(steplabel(step));
        }
        w.ProgressTabAdvSmoothProgressBar2->setProperty("Tag", total);
        // The bar's full position is 50, not 100: 30 done of 100 gives 0.3 * 50 = 15, and done
        // equal to total gives 50. A total of 0 gives position 0 instead of a division by zero.
        const int at = total > 0 ? int(kv::diy::roundhalfeven(double(done) / double(total) * 50)) : 0;
        if (w.ProgressTabAdvSmoothProgressBar2->value() != at)
            w.ProgressTabAdvSmoothProgressBar2->setValue(at);
        // Events go through before the flags are read, so a stop handled within this very call
        // already makes the result false.
        QCoreApplication::processEvents();
        return w.processgoeson && !w.applicationisclosing;
    };
}

// The end of a cluster run, whatever came of it; the results list is shown unless a request
// sent on the run's results holds the Wait page.
void endclusterrun(Form5DIYPart &w, TextsHeld &held, bool waiting, const QString &failure)
{
    // When the program is closing no page, cursor or message is touched. The caller's TextsHeld
    // still turns the controls on as it goes out of scope.
    if (w.applicationisclosing)
        return;
    // The row goes back while the controls are still off, since held is destroyed after this
    // function returns.
    held.giveback();
    w.stopprocess();
    // With a request under way the Wait page belongs to it, so endwait is skipped and one level of
    // the override cursor is taken off. Qt returns a null pointer when no override cursor is set,
    // hence the test.
    if (!waiting)
        w.endwait(true);
    else if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    Form5DIYPart::showrequestfailure(failure);
}

} // namespace

// Check box i stands for cluster length i + 3, so the six boxes cover lengths 3 to 8. A click sets
// the whole row anew: boxes from the chosen length up are ticked and the shorter ones cleared.
void Form5DIYPart::DIYClusterButtonBarItem1ElementClick(int index)
{
    // "Select all", "Clear all", then "4+" .. "7+": the shortest length ticked.
    if (index < 0 || index > 5)
        return;
    // Index 0 gives 3, which ticks the whole row. Index 1 gives 9, above the longest length of 8,
    // which clears it. Index 2 gives 4, and index 5 gives 7, which leaves 7 and 8 ticked.
    const int shortest = index == 0 ? 3 : index == 1 ? 9 : index + 2;
    for (int i = 0; i < 6; ++i)
        DIYClustersCheckItems[std::size_t(i)]->setChecked(i + 3 >= shortest);
}

void Form5DIYPart::RefCorpusClusterMatchSingleCategoryCheckItem9ItemCheckChanged(bool checked)
{
    // Disabling the box keeps its selected item, so the match run tests this check box again
    // before it uses the choice.
    RefCorpusCategoriesDBAdvSmoothComboBox3->setEnabled(checked);
}

// Checks the selected word, counts its clusters from the cached token stream, writes them to a
// temporary table and copies that to a new results page. A normal end, a stop and an exception all
// finish in endclusterrun; closing the program returns early.
void Form5DIYPart::DIYCalculateClustersAdvGlowButtonClick()
{
    // The progress callback lets events through, so the button can be clicked again during a run;
    // diyrunning turns that click away.
    if (diyrunning || !Form2)
        return;
    DataSet &words = Form2->DIYCorpusWordsClientDataSet1;
    DataSet &list = Form2->DIYWordsCloneClientDataSet1;
    if (!words.isOpen())
        return;
    // Taken off before the lookup and before the lexicon is built from the same table, so that
    // neither depends on what the table was last filtered to.
    words.setFiltered(false);
    if (!list.isOpen() || list.isEmpty())
        return;
    const QVariant id = list.fieldByName(QStringLiteral("lex_id")).value();
    // The frequency is looked up by id in the word table, not read from the list's row. An id that
    // is not found gives an invalid value, which the next test stops.
    const QVariant frequency = words.lookup(QStringLiteral("lex_id"), {id}, QStringLiteral("lex_freq"));
    // A word that occurs once cannot be in a cluster that repeats. A null frequency reads as 0 and
    // is turned away as well.
    if (!frequency.isValid() || frequency.toInt() < 2)
        return;
    // Id and form are copied before the run, because events let through later could move the list
    // to another row, and the caption is built at the end.
    const qint32 nodeid = id.toInt();
    const QString node = list.fieldByName(QStringLiteral("lex_form")).asString();

    // This puts up the label of step 1, which is why shownstep starts at 1 below.
    showdiyprogresspage(QStringLiteral("Step 1 of 2: Finding and Counting Clusters"));
    startprocess();
    const DIYRunningScope running(diyrunning);
    DataSet &texts = Form2->DIYCorpusTextsClientDataSet1;
    // Declared outside the try block so that it is still there for endclusterrun, and after
    // running, so that it is destroyed first and the controls are back before that scope ends.
    TextsHeld held(texts);

    QString failure;
    try {
        const kv::diy::DIYClusterLexicon lexicon(words);
        const kv::diy::DIYCorpusView view = diycorpusview(false);
        kv::diy::DIYCorpusCache &cache = diycache(false);
        // Must come before stream() is read, as the count works on what the cache holds at that
        // moment.
        cache.refreshstream(view);
        // Category name by text id. A text without an entry gets an empty name, and if an id is
        // repeated the later row wins.
        QHash<qint32, QString> categories;
        if (texts.isOpen()) {
            const int textid = texts.fieldByName(QStringLiteral("idcorpustexts")).index();
            const int category = texts.fieldByName(QStringLiteral("textcategory")).index();
            for (int r = 0; r < texts.recordCount(); ++r)
                categories.insert(texts.valueAt(r, textid).toInt(), texts.valueAt(r, category).toString());
        }
        int shownstep = 1;
        const auto progress =
            clusterprogress(*this, shownstep, [](int) { return QStringLiteral("Step 2 of 2: Preparing Display"); });
        const kv::diy::DIYWordClusterRun run = kv::diy::countwordclusters(
            cache.stream(), nodeid, [&categories](qint32 t) { return categories.value(t); }, progress);
        // Returning from inside the try block skips endclusterrun; the destructors of held and
        // running do what is still needed.
        if (applicationisclosing)
            return;
        // Called by hand to change the label before the display is written. It also lets events
        // through, so processgoeson is tested after it.
        progress(2, 0, qint64(run.clusters.size()));
        DataSet display;
        if (processgoeson)
            kv::diy::writewordclusterdisplay(display, run, lexicon, lexicon.lexclass(nodeid),
                                             DIYWordListHidePunctuationCheckBox1->isChecked(),
                                             DIYWordListHideDigitsCheckBox1->isChecked(), progress);
        if (applicationisclosing)
            return;

        // The page is made before the outcome is known, so a cancelled run or one without clusters
        // still has its page behind the message.
        StringGrid *grid = newresultstable(
            kWordClustersTable,
            QStringLiteral("Clusters for ") + node + QStringLiteral(" (") + DIYCorpusDisplayname + QStringLiteral(")"),
            {QString(), QStringLiteral("Cluster"), QStringLiteral("Length"), QStringLiteral("Freq."),
             QStringLiteral("Categories"), QStringLiteral("Texts")});
        kv::ui::StringGridFill fill(grid);
        // The stop is tested first: a run stopped before the display was written leaves that table
        // unopened, which would otherwise pass for zero hits.
        if (!processgoeson) {
            inform(kCancelled);
        } else if (!display.isOpen() || display.isEmpty()) {
            inform(kZeroHits);
        } else {
            // The grid gets its full size first and is cut afterwards to the rows filled. With
            // 5000 rows and a stop handled after row 1999, the loop ends with row at 2000 and the
            // last 3000 are dropped.
            grid->setRowCount(display.recordCount());
            // The order matters: entry c goes to grid column c + 1, so cluster_freq at index 2
            // lands in column 3, "Freq.".
            const int f[] = {display.fieldByName(QStringLiteral("clusterstring")).index(),
                             display.fieldByName(QStringLiteral("cluster_length")).index(),
                             display.fieldByName(QStringLiteral("cluster_freq")).index(),
                             display.fieldByName(QStringLiteral("category_count")).index(),
                             display.fieldByName(QStringLiteral("text_count")).index()};
            int row = 0;
            for (; row < display.recordCount() && processgoeson; ++row) {
                grid->setCell(1, row, display.valueAt(row, f[0]).toString());
                for (int c = 1; c < 5; ++c)
                    grid->setCell(c + 1, row, qint64(display.valueAt(row, f[c]).toInt()));
                if (row % 1000 == 999)
                    QCoreApplication::processEvents();
            }
            grid->setRowCount(row);
        }
        sizediytablecolumns(grid);
    } catch (...) {
        // An exception must not escape into Qt's event loop, so it becomes a text that
        // endclusterrun passes on after the pages are back.
        failure = kv::system::reportfailure("DIYCalculateClustersAdvGlowButtonClick", std::current_exception());
    }
    endclusterrun(*this, held, false, failure);
}

// Both commands count and write the display table in the same way. After that, getting shows it in
// a grid, while matching fills in per-million figures and hands the table to the request thread.
void Form5DIYPart::DIYAllClustersAdvGlowButtonClick(QObject *Sender)
{
    const bool matching = Sender != DIYAllClustersAdvGlowButton;
    // 255 is treated as not connected. Counting alone needs no server, so it is not held back by
    // this test.
    if (matching && ConnectionStatus == 255) {
        kv::ui::messageBox(QStringLiteral("This function is only available when you are connected to the Kvo Server."),
                           kv::ui::MsgType::Information, kv::ui::Ok, QStringLiteral("Cannot perform request"));
        return;
    }
    // A second request on the connection in use would fail both.
    if (diyrunning || !Form2 || (matching && performinglookup))
        return;
    DataSet &words = Form2->DIYCorpusWordsClientDataSet1;
    if (!words.isOpen())
        return;

    kv::diy::DIYCorpusClusterOptions options;
    for (int i = 0; i < 6; ++i)
        options.lengths[std::size_t(i)] = DIYClustersCheckItems[std::size_t(i)]->isChecked();
    options.minfrequency = DIYClustersSpinEdit->value();
    // Item 25 is tested first, then 27; with neither checked the run merges by category count.
    options.mode = DIYClustersRadioItem25->isChecked()   ? kv::diy::DIYClusterMode::SeparateCategories
                   : DIYClustersRadioItem27->isChecked() ? kv::diy::DIYClusterMode::MergedByFrequency
                                                         : kv::diy::DIYClusterMode::MergedByCategoryCount;
    const QString steps = matching ? QStringLiteral(" of 4: ") : QStringLiteral(" of 3: ");
    const QString stepnames[] = {QStringLiteral("Finding Clusters"), QStringLiteral("Counting Clusters"),
                                 QStringLiteral("Preparing Display")};
    // step must be 1 to 3, as it indexes stepnames. Step 2 of a match reads "Step 2 of 4: Counting
    // Clusters". The lambda refers to steps and stepnames, so both must stay in scope as long as
    // the progress callback.
    auto steplabel = [&](int step) {
        return QStringLiteral("Step ") + QString::number(step) + steps + stepnames[step - 1];
    };

    showdiyprogresspage(steplabel(1));
    startprocess();
    const DIYRunningScope running(diyrunning);
    DataSet &texts = Form2->DIYCorpusTextsClientDataSet1;
    TextsHeld held(texts);

    QString failure;
    // Goes true when the request takes over the Wait page, and tells endclusterrun to leave that
    // page up.
    bool waiting = false;
    try {
        const kv::diy::DIYClusterLexicon lexicon(words);
        const kv::diy::DIYCorpusView view = diycorpusview(false);
        kv::diy::DIYCorpusCache &cache = diycache(false);
        cache.refreshstream(view);
        const kv::diy::DIYClusterCorpus corpus = kv::diy::diyclustercorpus(cache.stream(), texts);
        // Token counts by index into corpus.categories, with -1 filed further down under the empty
        // name. Merged runs leave this empty and divide by the whole corpus.
        QHash<int, qint64> categorytokens;
        if (options.separate())
            categorytokens = kv::diy::diycategorytokens(texts, Form2->DIYCorpusSubTotalCountsClientDataSet1, corpus);
        int shownstep = 1;
        const auto progress = clusterprogress(*this, shownstep, steplabel);
        const kv::diy::DIYCorpusClusterRun run = kv::diy::countcorpusclusters(corpus, options, progress);
        if (applicationisclosing)
            return;
        DataSet display;
        if (processgoeson) {
            progress(3, 0, qint64(run.clusters.size()));
            kv::diy::writecorpusclusterdisplay(display, run, corpus, options, lexicon,
                                               DIYWordListHidePunctuationCheckBox1->isChecked(),
                                               DIYWordListHideDigitsCheckBox1->isChecked(), progress);
        }
        if (applicationisclosing)
            return;

        // The closing bracket has to stay the last character, because the match branch chops
        // exactly one character off.
        QString caption = kv::diy::diyclusterlengthstext(options.lengths) + QStringLiteral(" clusters ") +
                          QStringLiteral(" (") + DIYCorpusDisplayname + QStringLiteral(")");
        // Tokens by category name (kept separate) or of the corpus (merged).
        QHash<QString, qint64> tokensof;
        if (options.separate()) {
            tokensof.insert(QString(), categorytokens.value(-1));
            for (int c = 0; c < corpus.categories.size(); ++c)
                tokensof.insert(corpus.categories[c], categorytokens.value(c));
        }
        // The denominator for normalised figures. A category name without an entry gives 0, so
        // callers test for that before dividing.
        auto tokens = [&](const QString &category) {
            return options.separate() ? tokensof.value(category) : qint64(DIYWordlistSummaryLabelTag);
        };
        const bool empty = !display.isOpen() || display.isEmpty();

        if (!matching) {
            // Per million unless the per-thousand item exists and is checked. 12 hits in 400000
            // tokens give 30 per million or 0.03 per thousand.
            const bool thousand = form().PerthousandRadioItem25 && form().PerthousandRadioItem25->isChecked();
            const QString per = thousand ? QStringLiteral("Per Thousand") : QStringLiteral("Per Million");
            const double scale = thousand ? 1000.0 : 1000000.0;
            // Both layouts have seven columns with "Texts" in column 6, which lets the fill loop
            // share its last setCell.
            StringGrid *grid = newresultstable(
                options.separate() ? kSeparateTable : kMergedTable, caption,
                options.separate()
                    ? QStringList{QString(), QStringLiteral("Cluster"), QStringLiteral("Category"),
                                  QStringLiteral("Length"), QStringLiteral("Freq."), per, QStringLiteral("Texts")}
                    : QStringList{QString(), QStringLiteral("Cluster"), QStringLiteral("Length"),
                                  QStringLiteral("Freq."), per, QStringLiteral("Categories"), QStringLiteral("Texts")});
            kv::ui::StringGridFill fill(grid);
            if (!processgoeson) {
                inform(kCancelled);
            } else if (empty) {
                inform(kZeroHits);
            } else {
                auto field = [&display](const char *name) {
                    return display.fieldByName(QString::fromLatin1(name)).index();
                };
                const int text = field("clusterstring"), length = field("cluster_length"), freq = field("cluster_freq"),
                          category = field("textcategory"), textcount = field("text_count"),
                          categorycount = field("category_count");
                const int rows = display.recordCount();
                grid->setRowCount(rows);
                int row = 0;
                for (; row < rows && processgoeson; ++row) {
                    const QString name = display.valueAt(row, category).toString();
                    const qint64 f = display.valueAt(row, freq).toInt();
                    const qint64 n = tokens(name);
                    // Without tokens the value is null, which avoids a division by zero.
                    const QVariant normalised = n > 0 ? QVariant(double(f) / double(n) * scale) : QVariant();
                    grid->setCell(1, row, display.valueAt(row, text).toString());
                    if (options.separate()) {
                        grid->setCell(2, row, name);
                        grid->setCell(3, row, qint64(display.valueAt(row, length).toInt()));
                        grid->setCell(4, row, f);
                        grid->setCell(5, row, normalised);
                    } else {
                        grid->setCell(2, row, qint64(display.valueAt(row, length).toInt()));
                        grid->setCell(3, row, f);
                        grid->setCell(4, row, normalised);
                        grid->setCell(5, row, qint64(display.valueAt(row, categorycount).toInt()));
                    }
                    grid->setCell(6, row, qint64(display.valueAt(row, textcount).toInt()));
                    if (row % 1000 == 999)
                        QCoreApplication::processEvents();
                }
                grid->setRowCount(row);
            }
            sizediytablecolumns(grid);
        } else if (!processgoeson) {
            inform(kCancelled);
        } else if (empty) {
            inform(kZeroHitsForDIY);
        } else {
            const kv::dataset::Field category = display.fieldByName(QStringLiteral("textcategory"));
            const kv::dataset::Field freq = display.fieldByName(QStringLiteral("cluster_freq"));
            kv::dataset::Field permillion = display.fieldByName(QStringLiteral("study_per_million"));
            // The request gets per-million figures whatever the per-thousand item says. Rows whose
            // category has no tokens are left unedited.
            for (display.first(); !display.eof(); display.next())
                if (const qint64 n = tokens(category.asString()); n > 0) {
                    display.edit();
                    permillion.setFloat(double(freq.asInteger()) / double(n) * 1000000.0);
                    display.post();
                }
            DataSet &corpora = Form2->CorporaAvailableClientDataSet;
            const QString online = corpora.isOpen() && !corpora.isEmpty()
                                       ? corpora.fieldByName(QStringLiteral("corpus_display_name")).asString()
                                       : QString();
            // The bracket comes off and is put back with the online corpus's name after it. Colons
            // in that name become spaces; the replacement works on a copy, since QString::replace
            // changes its string in place.
            caption.chop(1);
            caption += QStringLiteral(") with matches in ") + QString(online).replace(u':', u' ');
            // Stays -1 unless the box is ticked, an item is chosen and its name is found in the
            // categories table. The lookup just confirms the name; the id comes from the item's
            // own data.
            qint32 categoryid = -1;
            QComboBox *box = RefCorpusCategoriesDBAdvSmoothComboBox3;
            if (RefCorpusClusterMatchSingleCategoryCheckItem9->isChecked() && box->currentIndex() >= 0 &&
                Form2->CategoriesClientDataSet.isOpen() &&
                Form2->CategoriesClientDataSet
                    .lookup(QStringLiteral("cb_category"), {box->currentText()}, QStringLiteral("idcb_text_categories"))
                    .isValid())
                categoryid = box->currentData().toInt();

            // The request holds the connection and the Wait page once it starts; until then the
            // wait ends with this block.
            WaitScope wait(form());
            wait.busy();
            TextKeyWordsThread &t = wait.thread(thetextkeywordsthread);
            t.diyrequesttype = 4;
            t.thetooltype = quint8(options.separate()                                           ? 21
                                   : options.mode == kv::diy::DIYClusterMode::MergedByFrequency ? 22
                                                                                                : 23);
            t.totalwordcount = DIYWordlistSummaryLabelTag;
            t.thedb = QStringLiteral("db:") + maincorpusschema();
            t.thetooldisplay = caption;
            display.setIndexName(QString());
            t.theitemlist = display.data();
            t.nodeforassociates = categoryid;
            wait.waitpage();
            // Set once the page is up and before the request starts. From here endclusterrun no
            // longer goes back to the results list.
            waiting = true;
            wait.start(thetextkeywordsthread);
        }
    } catch (...) {
        failure = kv::system::reportfailure("DIYAllClustersAdvGlowButtonClick", std::current_exception());
    }
    endclusterrun(*this, held, waiting, failure);
}
