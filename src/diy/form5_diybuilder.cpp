// The DIY corpus builder's run in the main window: the import buttons and the probe command
// start it, a source hands it the texts, and it indexes them with the Progress page up.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "diybuilderrun.h"
#include "diyconcordance.h"
#include "diycorpusbuilder.h"
#include "ui/dialogs.h"
#include "ui/pager.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QThreadPool>
#include <cmath>

using kv::dataset::DataSet;
using kv::diy::DIYCorpusBuilder;

namespace {

// Picks which import function rundiybuilder calls; the senders table and diymakeprobecorpus supply
// the value.
enum class DIYSource { Files, Folder, PastedText, ProbeCards };

// The braces fill the tables by position, so this order must match the order DIYCorpusTables
// declares. They are the hub's own data sets by address, not copies, so the builder changes what
// the window shows and a cancelled run needs restore().
kv::diy::DIYCorpusTables diycorpustables(TForm2 &hub)
{
    return {&hub.DIYCorpusTextsClientDataSet1,         &hub.DIYCorpusSentencesClientDataSet1,
            &hub.DIYCorpusWordsClientDataSet1,         &hub.DIYCorpusWordInstancesClientDataSet1,
            &hub.DIYCorpusPairsClientDataSet1,         &hub.DIYCorpusPairInstancesClientDataSet1,
            &hub.DIYCorpusSubTotalCountsClientDataSet1};
}

// True while the run may go on: nobody has stopped it and the application is not closing. The
// progress callbacks return this value, so false from here is what ends the reading or indexing.
bool stopenabled(const Form5DIYPart &w)
{
    return w.processgoeson && !w.applicationisclosing;
}

// A control that does not exist gives `otherwise`, so callers pass the value that should stand
// without it.
bool ischecked(const QAbstractButton *b, bool otherwise)
{
    return b ? b->isChecked() : otherwise;
}

// Starts from the defaults and lets the controls that exist override them, so a window without
// some of them still gives complete settings.
kv::diy::DIYTokeniserSettings readtokenisersettings(const Form5DIYPart &w)
{
    kv::diy::DIYTokeniserSettings s = kv::diy::DIYTokeniserSettings::defaults();
    s.skipTags = ischecked(w.DIYSkipTagsCheckItem, s.skipTags);
    s.processEntities = ischecked(w.ProcessEntitiesCheckItem9, s.processEntities);
    // Item 25 wins over item 26, and 27 is what remains when neither is checked or neither exists,
    // so the mode is one of the three values the tokeniser knows.
    if (ischecked(w.DIYParagraphRadioItem25, false))
        s.paragraphMode = 25;
    else if (ischecked(w.DIYParagraphRadioItem26, false))
        s.paragraphMode = 26;
    else
        s.paragraphMode = 27;
    s.singleLineSpace = ischecked(w.DIYSingleLineSpaceCheckItem15, s.singleLineSpace);
    // The memo's lines replace the default set rather than adding to it, so a default line the
    // user deleted stays deleted.
    if (w.DIYSentenceBreakMemo2)
        s.keepPunctuation = kv::diy::DIYTokeniserSettings::setFromLines(w.DIYSentenceBreakMemo2->toPlainText());
    if (w.DIYTagSentenceBreakMemo3)
        s.sentenceBreakTags = kv::diy::DIYTokeniserSettings::setFromLines(w.DIYTagSentenceBreakMemo3->toPlainText());
    return s;
}

// The bar at a position of its 50 steps; the message loop runs so the window repaints and
// "Stop Process" can be pressed.
void showposition(Form5DIYPart &w, int position)
{
    if (QProgressBar *bar = w.ProgressTabAdvSmoothProgressBar2)
        if (position != bar->value())
            bar->setValue(position);
    // Runs even when the bar has not moved, since a click on the stop button is handled in here.
    // Any handler may run during this call, so callers must ask stopenabled() after it, not
    // before.
    QCoreApplication::processEvents();
}

// The rounded share of the items done.
void showprogress(Form5DIYPart &w, qint64 done, qint64 total)
{
    // Scales to the bar's 50 steps; a total of 0 gives 0 instead of a division by zero. Halves go
    // to the even step under the default rounding: 1 of 4 is 12.5 and gives 12, 3 of 4 is 37.5 and
    // gives 38.
    showposition(w, total > 0 ? int(std::nearbyint(double(done) / double(total) * 50.0)) : 0);
}

// Repaints at once instead of waiting for the event loop, because the work announced by the text
// may keep the thread busy before the loop runs again.
void setprogresstext(Form5DIYPart &w, const QString &text)
{
    if (w.ProgressTabLabel) {
        w.ProgressTabLabel->setText(text);
        w.ProgressTabLabel->repaint();
    }
}

// "%.n": thousands separators and no decimals, whatever the machine's locale.
QString countText(qint64 n)
{
    // For example, 1234567 becomes "1,234,567".
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(n);
}

// The hourglass while the indexer sorts; put back however the run ends.
class WaitCursor {
public:
    // Qt stacks override cursors, and each one set needs its own restore. m_on lets at most one be
    // set from here, so two set(true) calls in a row still need a single set(false).
    void set(bool on)
    {
        if (on && !m_on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else if (!on && m_on)
            QApplication::restoreOverrideCursor();
        m_on = on;
    }
    // Covers the ways out that skip set(false), such as an exception thrown by the indexer or the
    // early return when the application closes.
    ~WaitCursor() { set(false); }

private:
    bool m_on = false;
};

// Runs a whole import on the window's thread: it notes the old state, lets the chosen import
// function feed texts through diyaddtext, and indexes them. Then it either restores the corpus or
// finishes it. Both outcomes share the closing part, which refreshes the word list, the subtotals
// and the pages.
void rundiybuilder(Form5DIYPart &w, DIYSource source, bool newcorpus)
{
    // The run pumps the message loop, so another import click can arrive in the middle of it. The
    // pointer stays set until the pages are back in order, and such a click returns here.
    if (w.diybuilderrun || !Form2)
        return; // one run at a time
    TForm2 &hub = *Form2;
    const kv::diy::DIYCorpusTables tables = diycorpustables(hub);
    DataSet &words = hub.DIYCorpusWordsClientDataSet1, &clone = hub.DIYWordsCloneClientDataSet1,
            &texts = hub.DIYCorpusTextsClientDataSet1;

    // What a stopped or failed run puts back besides the tables.
    const QString oldName = w.DIYCorpusDisplayname;
    const QStringList oldGreyout = w.diycorpusgreyoutlist;
    const quint8 oldSpokenMode = w.diycorpusspokenmode;
    // The label's tag holds the corpus's token count between runs, and a run that adds texts
    // counts on from it.
    const qint32 oldTokenCount = w.DIYWordlistSummaryLabelTag;
    const QString oldMemoText = w.PlainTextMemoForKeyWords ? w.PlainTextMemoForKeyWords->toPlainText() : QString();

    // The bound views are held still while rows are replaced underneath them; the matching
    // enableControls calls come after the list has been sorted and filtered again. The clone's
    // filter is lifted so that the run does not work on a filtered view of the words.
    words.disableControls();
    clone.disableControls();
    clone.setFiltered(false);
    texts.disableControls();
    w.DIYCorpusDisplayname = QStringLiteral("DIY Corpus");
    w.startprocess();

    auto run = std::make_shared<DIYBuilderRun>();
    run->settings = readtokenisersettings(w);
    // Must be set before an import function is called: diyaddtext finds the builder and settings
    // through this member and refuses texts without it. The local pointer keeps the run alive
    // until this function returns, even after the member is reset.
    w.diybuilderrun = run;
    bool gotowordlist = false;
    QString failure, cutnames;
    // Begins as the old count, so a cancelled or failed run writes the old figure back into the
    // label and its tag.
    std::int64_t tokenCount = oldTokenCount;
    {
        WaitCursor cursor;
        try {
            // A new corpus counts its tokens from 0; an addition starts from the old total, so
            // adding to 5,000 tokens starts at 5,000. The last argument is a fresh random 64-bit
            // number for each run.
            run->builder = std::make_unique<DIYCorpusBuilder>(tables, &clone, newcorpus, run->settings,
                                                              newcorpus ? 0 : oldTokenCount,
                                                              QRandomGenerator::global()->generate64());
            bool accepted = false;
            switch (source) {
            case DIYSource::Files:
                accepted = w.diyimportfiles(newcorpus);
                break;
            case DIYSource::Folder:
                accepted = w.diyimportfolder(newcorpus);
                break;
            case DIYSource::PastedText:
                accepted = w.diyimportpastedtext(newcorpus);
                break;
            case DIYSource::ProbeCards:
                accepted = w.diyimportprobecards(newcorpus);
                break;
            }
            // The import's answer decides only whether the word list page is opened at the end.
            // Whether to index is decided by stopenabled() below.
            gotowordlist = accepted;
            if (stopenabled(w)) {
                QProgressBar *bar = w.ProgressTabAdvSmoothProgressBar2;
                DIYCorpusBuilder::Callbacks callbacks;
                // The callbacks capture locals by reference, which holds because index() is called
                // inside this same block.
                callbacks.stage = [&](DIYCorpusBuilder::Stage stage, qint64 total) {
                    switch (stage) {
                    case DIYCorpusBuilder::Stage::PreparingWords:
                    case DIYCorpusBuilder::Stage::PreparingPairs:
                        setprogresstext(w, stage == DIYCorpusBuilder::Stage::PreparingWords
                                               ? QStringLiteral("Preparing to index words...")
                                               : QStringLiteral("Preparing to index word pairs..."));
                        cursor.set(true);
                        if (bar) {
                            // The stage's real total is kept in the Tag property, while the bar
                            // itself has a fixed 50 steps that showprogress scales to.
                            bar->setProperty("Tag", total);
                            bar->setMaximum(50);
                            bar->setValue(0);
                        }
                        break;
                    case DIYCorpusBuilder::Stage::IndexingWords:
                    case DIYCorpusBuilder::Stage::IndexingPairs:
                        setprogresstext(w, stage == DIYCorpusBuilder::Stage::IndexingWords
                                               ? QStringLiteral("Indexing words...")
                                               : QStringLiteral("Indexing word pairs..."));
                        // Indexing moves the bar again, so the hourglass from the preparing stage
                        // goes; preparing the pairs brings it back.
                        cursor.set(false);
                        break;
                    }
                };
                // showprogress pumps the message loop first, so a stop pressed during this call is
                // already seen by the value returned.
                callbacks.progress = [&](qint64 done, qint64 total) {
                    showprogress(w, done, total);
                    return stopenabled(w);
                };
                // Texts without a single word (nothing, or punctuation only) would only replace
                // the corpus with one nobody can search, or add such texts to it: the run ends as
                // cancelled.
                if (run->builder->index(callbacks) && run->builder->runwordcount() == 0) {
                    kv::ui::messageBox(run->nowords, kv::ui::MsgType::Information, kv::ui::Ok);
                    // The outcome below is read from processgoeson, so ending the process here is
                    // what sends a run without words down the restoring path.
                    w.stopprocess();
                }
            }
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            // The text must not be empty, because an empty `failure` means that nothing went
            // wrong.
            failure = QStringLiteral("unknown error");
        }
        // When the application closes without a failure, the run ends here with no restoring,
        // finishing or message. After a failure the corpus is restored first, and the closing test
        // behind this block ends the run.
        if (failure.isEmpty() && w.applicationisclosing) {
            w.diybuilderrun.reset();
            return;
        }
        // Read once, before stopprocess() is called for the normal ending further down; a failure
        // counts as cancelled, so both take the restoring path.
        const bool cancelled = !failure.isEmpty() || !w.processgoeson;
        try {
            if (cancelled) {
                // The corpus as it was; the user's pasted text and the corpus's name stay too.
                if (run->builder)
                    run->builder->restore();
                gotowordlist = false;
                w.diycorpusgreyoutlist = oldGreyout;
                w.diycorpusspokenmode = oldSpokenMode;
                w.DIYCorpusDisplayname = oldName;
                // Compared first because setPlainText also resets the cursor and the undo history,
                // which an unchanged memo should keep.
                if (w.PlainTextMemoForKeyWords && w.PlainTextMemoForKeyWords->toPlainText() != oldMemoText)
                    w.PlainTextMemoForKeyWords->setPlainText(oldMemoText);
                // A failure gets its own message at the very end, so the user sees one of the two,
                // not both.
                if (failure.isEmpty())
                    kv::ui::messageBox(QStringLiteral("Text import cancelled."), kv::ui::MsgType::Information,
                                       kv::ui::Ok);
            } else {
                // From here on the run can no longer be stopped: "Stop Process" is disabled and the
                // caption says the corpus is being finished, while the window goes on painting.
                setprogresstext(w, QStringLiteral("Finishing the DIY corpus..."));
                if (w.CancelWordlistButton)
                    w.CancelWordlistButton->setEnabled(false);
                if (QProgressBar *bar = w.ProgressTabAdvSmoothProgressBar2)
                    bar->setValue(bar->maximum());
                // Passed to finish() and diyrunaside() so that the window can go on painting. It
                // returns nothing, so neither of them can be stopped through it.
                const auto idle = [] { QCoreApplication::processEvents(); };
                run->builder->finish(idle);
                tokenCount = run->builder->tokencount();
                cutnames = kv::diy::diycutnamesmessage(run->builder->cutnames());
                // What every search reuses, made while the progress still shows, so that the
                // first search after an import does not wait for it. A search makes it anyway.
                kv::diy::DIYCorpusCache &cache = w.diycache(false);
                const kv::diy::DIYCorpusView view = w.diycorpusview(false);
                try {
                    // The refresh runs on a pool thread while this one pumps messages. The lambda
                    // holds `cache` and `view` by reference, so it relies on diyrunaside not
                    // returning before the work has ended.
                    kv::diy::diyrunaside(
                        QThreadPool::globalInstance(), [&] { cache.refresh(view); }, idle);
                } catch (const std::exception &) {
                    // The corpus is already finished here, so a cache that could not be made must
                    // not count as a failed import. It is emptied and `failure` stays empty.
                    cache.clear();
                }
            }
        } catch (const std::exception &e) {
            // Keeps the first reason: an error thrown by restore() would otherwise hide what ended
            // the import.
            if (failure.isEmpty())
                failure = QString::fromUtf8(e.what());
        }
    }

    // Input queued while the Progress page showed reaches that page, where "Stop Process" no
    // longer acts, rather than the page that takes its place.
    QCoreApplication::processEvents();
    // Tested again because the message loop has run since the last test, in finish(), the cache
    // refresh and the line above. A closing window's pages and lists are left alone.
    if (w.applicationisclosing) {
        w.diybuilderrun.reset();
        return;
    }

    w.DIYWordlistSummaryLabelTag = qint32(tokenCount);
    if (w.DIYWordlistSummaryLabel)
        w.DIYWordlistSummaryLabel->setText(QStringLiteral("DIY Wordlist has %1 words and %2 types")
                                               .arg(countText(tokenCount), countText(datasetrecordcount(words))));
    w.stopprocess();
    w.allowmaintabchanges = true;
    if (w.MainOfficePager && w.SearchTab)
        w.MainOfficePager->setActivePage(w.SearchTab);
    // Counted again after a cancelled run too, so the subtotals always follow the tables as they
    // now stand.
    w.calcdiycategorysubtotals(false, false);
    if (datasetrecordcount(clone) > 0)
        w.sortandfilterdiywordlist(ischecked(w.DIYWordListHidePunctuationCheckBox1, true),
                                   ischecked(w.DIYWordListHideDigitsCheckBox1, true));
    w.enablediywordlisttools();
    w.cleardiysearchboxmessage();
    // Enabled only after the sort and filter above, so the grids do not follow the intermediate
    // states.
    words.enableControls();
    clone.enableControls();
    texts.enableControls();
    if (texts.isOpen())
        texts.setIndexFieldNames(QStringLiteral("idcorpustexts"));
    if (w.DIYWordListDBAdvGrid5)
        w.DIYWordListDBAdvGrid5->viewport()->update();
    // Opened only when the import function accepted and the run was neither cancelled nor failed;
    // otherwise the user stays on the text tool page that was active.
    if (gotowordlist && w.DIYTextToolsAdvOfficePager1 && w.DIYTextToolWordListAdvOfficePage)
        w.DIYTextToolsAdvOfficePager1->setActivePage(w.DIYTextToolWordListAdvOfficePage);
    // Released before the message boxes below, which run a message loop of their own; from here on
    // diyaddtext refuses texts.
    w.diybuilderrun.reset();

    if (!failure.isEmpty()) {
        kv::ui::messageBox(
            QStringLiteral("The text import failed, so the DIY corpus is as it was before.\r\r%1").arg(failure),
            kv::ui::MsgType::Error, kv::ui::Ok);
        return;
    }
    if (!cutnames.isEmpty())
        kv::ui::messageBox(cutnames, kv::ui::MsgType::Information, kv::ui::Ok);
    if (source == DIYSource::ProbeCards && !w.diyproberemembershown) {
        w.diyproberemembershown = true;
        kv::ui::messageBox(QStringLiteral("The probe corpus has been created.  Remember a probe corpus is quite "
                                          "different from a normal DIY corpus, so collocations and other measures "
                                          "will need a different interpretation."),
                           kv::ui::MsgType::Information, kv::ui::Ok, QStringLiteral("Remember!"));
    }
}

} // namespace

// One handler serves six buttons: the sender is looked up by address in a table giving its source
// and whether it replaces the corpus or adds to it.
void Form5DIYPart::DIYCreateWordlistfromFileAdvGlowButtonClick(QObject *Sender)
{
    if (!Sender)
        return;
    const struct {
        QPushButton *button;
        DIYSource source;
        bool newcorpus;
    } senders[] = {
        {DIYCreateWordlistfromFileAdvGlowButton, DIYSource::Files, true},
        {DIYAddFilestoWordlistAdvGlowButton, DIYSource::Files, false},
        {DIYCreateWordlistfromFolderAdvGlowButton, DIYSource::Folder, true},
        {DIYAddFoldertoWordlistAdvGlowButton, DIYSource::Folder, false},
        {DIYMemotoNewWordlistAdvGlowButton, DIYSource::PastedText, true},
        {DIYAddMemotoWordlistAdvGlowButton, DIYSource::PastedText, false},
    };
    // Buttons that do not exist are skipped, and a sender that is not in the table starts nothing.
    for (const auto &s : senders)
        if (s.button && s.button == Sender) {
            rundiybuilder(*this, s.source, s.newcorpus);
            return;
        }
}

// The flag is turned round: merge = true means newcorpus = false, which adds the cards to the
// present corpus.
void Form5DIYPart::diymakeprobecorpus(bool merge)
{
    rundiybuilder(*this, DIYSource::ProbeCards, !merge);
}

// The import functions started by rundiybuilder hand over their texts here one at a time. `index`
// counts from 0 up to count - 1 and serves only the progress bar. False tells the caller to hand
// over no more; outside a run the answer is false and nothing is added.
bool Form5DIYPart::diyaddtext(const QString &filename, const QString &text, const QString &category, qint64 index,
                              qint64 count)
{
    if (!diybuilderrun || !diybuilderrun->builder || !stopenabled(*this))
        return false;
    // The import's questions may have switched these on since the last text.
    kv::diy::DIYTokeniserSettings &settings = diybuilderrun->settings;
    // These two are read again for each text, with the present value standing in for a missing
    // control. Paragraph mode, line spaces, punctuation and break tags stay as they were when the
    // run began.
    settings.skipTags = ischecked(DIYSkipTagsCheckItem, settings.skipTags);
    settings.processEntities = ischecked(ProcessEntitiesCheckItem9, settings.processEntities);
    // The callback may run many times within one long text, which lets a stop act before the text
    // ends. The position inside the text is combined with index and count, so the bar moves over
    // the whole import.
    diybuilderrun->builder->addtext(filename, text, category,
                                    [this, index, count](qsizetype position, qsizetype length) {
                                        showposition(*this, kv::diy::diyimportposition(index, count, position, length));
                                        return stopenabled(*this);
                                    });
    if (ProgressTabAdvSmoothProgressBar2) {
        // The start of the next text is the end of this one, so a text too short to trigger the
        // callback still moves the bar.
        ProgressTabAdvSmoothProgressBar2->setValue(kv::diy::diyimportposition(index + 1, count, 0, 1));
        ProgressTabAdvSmoothProgressBar2->repaint();
    }
    // Asked again because a stop may have been pressed while this text was being read.
    return stopenabled(*this);
}

// Refills the category names and token counts of one corpus, the compared one when othercorpus is
// set. It must run after the tables change, as it reads the texts and subtotal tables afresh.
void Form5DIYPart::calcdiycategorysubtotals(bool othercorpus, bool keepposition)
{
    // The walk reads the texts without moving their cursor, so there is no position to keep.
    Q_UNUSED(keepposition);
    auto &names = othercorpus ? DIYothercategorynamelist : DIYCategoryNameList;
    auto &tokens = othercorpus ? DIYothercategoryproportions : DIYCategoryProportions;
    // Emptied before the Form2 test, so that without the hub the slots hold nothing rather than
    // the figures of an earlier corpus.
    names.fill(QString());
    tokens.fill(0);
    if (!Form2)
        return;
    TForm2 &hub = *Form2;
    // The category views of the sides that show this corpus's lines read the slots instead.
    const bool rightdiy = ResultSource == rsRightDIY || ResultSource == rsBothDIY;
    // rsBothDIY counts for both sides, so it sets leftdiy as well as rightdiy.
    const bool leftdiy = ResultSource == rsLeftDIY || ResultSource == rsBothDIY;
    if (othercorpus) {
        // The right side may show either corpus, and RightDIYwasCompareDIYCorpus tells which, so
        // its summary is closed only when it shows the one being recounted. The left summary is
        // closed only for the main corpus.
        if (rightdiy && RightDIYwasCompareDIYCorpus)
            hub.CategorySummaryClientDataSet2.close();
    } else {
        if (rightdiy && !RightDIYwasCompareDIYCorpus)
            hub.CategorySummaryClientDataSet2.close();
        if (leftdiy)
            hub.CategorySummaryClientDataSet1.close();
    }
    const kv::diy::DIYCategorySlots found =
        othercorpus ? kv::diy::diycategorysubtotals(hub.DIYCompareCorpusTextsClientDataSet,
                                                    hub.DIYCompareCorpusSubTotalCountsClientDataSet)
                    : kv::diy::diycategorysubtotals(hub.DIYCorpusTextsClientDataSet1,
                                                    hub.DIYCorpusSubTotalCountsClientDataSet1);
    // Names and tokens are taken from the same result, so a slot number means the same category in
    // both.
    names = found.names;
    tokens = found.tokens;
}
