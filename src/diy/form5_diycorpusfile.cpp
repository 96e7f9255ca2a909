// The DIY corpus file in the main window: "Save DIY Corpus...", the three open buttons and the
// start-up hand-over, with the Progress page, the messages and the buttons around the compare
// corpus.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "dataset/builtinpackets.h"
#include "diyconcordance.h"
#include "diycorpusfile.h"
#include "diywordlistindex.h"
#include "savefile.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/timer.h"
#include "waitscope.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <optional>
#include <utility>

using kv::dataset::DataSet;
using kv::diy::DIYCorpusTables;
using kv::diy::DIYCorpusValues;

namespace {

// Shared by the save dialog and the open dialog, so both offer the same *.KvoDIY pattern.
const QString kFilter = QStringLiteral("Kovaren DIY Corpus file (*.KvoDIY)");

// The tables of the corpus in use. The seven addresses are matched by position (texts, sentences,
// words, word instances, pairs, pair instances, subtotals), and the two functions below keep the
// same order, so a change to the order has to be made in all three.
DIYCorpusTables maintables(TForm2 &hub)
{
    return {&hub.DIYCorpusTextsClientDataSet1,         &hub.DIYCorpusSentencesClientDataSet1,
            &hub.DIYCorpusWordsClientDataSet1,         &hub.DIYCorpusWordInstancesClientDataSet1,
            &hub.DIYCorpusPairsClientDataSet1,         &hub.DIYCorpusPairInstancesClientDataSet1,
            &hub.DIYCorpusSubTotalCountsClientDataSet1};
}

// The second set, filled only by a compare load. Keeping it apart from the main set lets a compare
// corpus be loaded or closed without touching the main corpus.
DIYCorpusTables comparetables(TForm2 &hub)
{
    return {&hub.DIYCompareCorpusTextsClientDataSet,         &hub.DIYCompareCorpusSentencesClientDataSet,
            &hub.DIYCompareCorpusWordsClientDataSet,         &hub.DIYCompareCorpusWordInstancesClientDataSet,
            &hub.DIYCompareCorpusPairsClientDataSet,         &hub.DIYCompareCorpusPairInstancesClientDataSet,
            &hub.DIYCompareCorpusSubTotalCountsClientDataSet};
}

// Working tables that are handed to the merge beside the main set; a replacing load does not use
// them.
DIYCorpusTables scratchtables(TForm2 &hub)
{
    return {&hub.DIYCorpusTextsClientDataSet2,         &hub.DIYCorpusSentencesClientDataSet2,
            &hub.DIYCorpusWordsClientDataSet2,         &hub.DIYCorpusWordInstancesClientDataSet2,
            &hub.DIYCorpusPairsClientDataSet2,         &hub.DIYCorpusPairInstancesClientDataSet2,
            &hub.DIYCorpusSubTotalCountsClientDataSet2};
}

// The name without folder and extension (the part from the last full stop on).
QString shortname(const QString &filename)
{
    // Only the last full stop counts: "my.corpus.KvoDIY" gives "my.corpus". A name without a full
    // stop is returned whole, and ".KvoDIY" gives an empty string.
    QString n = QFileInfo(filename).fileName();
    const qsizetype dot = n.lastIndexOf(u'.');
    if (dot >= 0)
        n.truncate(dot);
    return n;
}

QString countText(qint64 n)
{
    // The locale is fixed, so the grouping does not follow the user's system: 1234567 is always
    // shown as "1,234,567".
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(n);
}

// Ties the wait cursor to a scope. Qt keeps override cursors on a stack, so each set needs exactly
// one restore; the destructor supplies it on an exception as well.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Drops what was derived from the corpus tables, for both corpora at once. It has to run whenever
// table contents are replaced, merged or restored, or later lookups would answer from the earlier
// rows.
void Form5DIYPart::forgetdiycorpuscaches()
{
    diycorpuscache.reset();
    diycomparecorpuscache.reset();
    diywordlistindex.reset();
}

void Form5DIYPart::placeswapdiycorporabutton()
{
    // The open and close compare buttons take turns, so the swap button is placed beside whichever
    // one is showing. isHidden() is true only after an explicit hide, so the choice also holds
    // while the page itself is not on screen.
    QPushButton *shown = DIYCloseCompareCorpusAdvGlowButton27 && !DIYCloseCompareCorpusAdvGlowButton27->isHidden()
                             ? DIYCloseCompareCorpusAdvGlowButton27
                             : DIYOpenCompareCorpusAdvGlowButton27;
    if (!shown || !SwapDIYCorporaAdvGlowButton43)
        return;
    // At least 110 pixels, more for a wide caption: a width hint of 90 gives max(110, 98) = 110,
    // and a hint of 130 gives 138.
    const int gap = std::max(110, shown->sizeHint().width() + 8);
    SwapDIYCorporaAdvGlowButton43->move(shown->x() + gap, shown->y());
}

void Form5DIYPart::SaveDIYCorpusAdvGlowButtonClick()
{
    if (!Form2)
        return;
    QString path;
    if (!kv::ui::chooseFile(this, {"SaveDialog4", true, {kFilter}, QStringLiteral("KvoDIY"), diycorpusfilefolder, {}},
                            path))
        return;
    bool saved = false;
    {
        // The inner block ends the wait cursor before the message box below can appear.
        WaitCursor cursor;
        try {
            const DIYCorpusValues values{DIYWordlistSummaryLabelTag, diycorpusgreyoutlist, diycorpusspokenmode};
            const QByteArray bytes = kv::diy::diycorpusfilebytes(
                Form2->DIYCorpusWrapperClientDataSet1, kv::dataset::builtinPacket(93), maintables(*Form2), values);
            // A failed write (false) and an exception while the bytes are built end in the same
            // message, so the user gets one report for either.
            saved = kv::saveBytes(path, bytes, nullptr);
        } catch (const std::exception &) {
            saved = false;
        }
    }
    // The folder is remembered even when the save fails, so the next dialog starts there; the
    // display name changes only after a successful save.
    diycorpusfilefolder = QFileInfo(path).absolutePath();
    if (saved)
        DIYCorpusDisplayname = shortname(path);
    else
        kv::ui::messageBox(
            QStringLiteral("Unable to save the DIY Corpus file to this path.  Please choose another file location."),
            kv::ui::MsgType::Error, kv::ui::Ok, QStringLiteral("Invalid path"));
}

void Form5DIYPart::OpenDIYCorpusAdvGlowButtonClick(QObject *Sender)
{
    checkfileassociations();
    QString path;
    if (!kv::ui::chooseFile(this, {"OpenDialog4", false, {kFilter}, QStringLiteral("KvoDIY"), diycorpusfilefolder, {}},
                            path))
        return;
    diycorpusfilefolder = QFileInfo(path).absolutePath();
    opendiycorpusfromfile(Sender, path);
}

// Sender decides the kind of load: the compare button fills the compare tables, the add button
// merges, and anything else, a null Sender included, replaces the main corpus.
void Form5DIYPart::opendiycorpusfromfile(QObject *Sender, const QString &filename)
{
    // A load rewrites tables and caches, so it is refused while either of these flags says that
    // other work is under way.
    if (!Form2 || diyrunning || diybuilderrun)
        return;
    // The Progress page and its lock end with the load, however it ends.
    WaitScope wait(form());
    wait.loadprogresspage(QStringLiteral("Loading Corpus File"));

    bool loaded = false, wasreplaceormerge = false;
    const QString name = shortname(filename);
    if (Sender && Sender == DIYOpenCompareCorpusAdvGlowButton27) {
        if (opendiycorpusfile(filename, true, true)) {
            DIYCompareCorpusDisplayname = name;
            kv::ui::messageBox(DIYCompareCorpusDisplayname + QStringLiteral(" corpus loaded."),
                               kv::ui::MsgType::Information, kv::ui::Ok, QStringLiteral("Compare Corpus"));
            DIYOpenCompareCorpusAdvGlowButton27->hide();
            DIYCloseCompareCorpusAdvGlowButton27->show();
        } else {
            kv::ui::messageBox(QStringLiteral("Unable to open file: ") + name + QStringLiteral("; corpus not loaded."),
                               kv::ui::MsgType::Information, kv::ui::Ok, QStringLiteral("Compare Corpus"));
            // No compare corpus is left half-loaded.
            for (DataSet *t : comparetables(*Form2).all())
                t->close();
            Form2->DIYCorpusWrapperClientDataSet1.close();
            // This tag holds the compare corpus's token count, so it goes back to 0 together with
            // the closed tables, before the subtotals are recalculated.
            DIYOpenCompareCorpusAdvGlowButton27Tag = 0;
            DIYCompareCorpusDisplayname.clear();
            calcdiycategorysubtotals(true, false);
            DIYCloseCompareCorpusAdvGlowButton27->hide();
            DIYOpenCompareCorpusAdvGlowButton27->show();
        }
        placeswapdiycorporabutton();
    } else {
        // Earlier collocation results belong to the corpus that is about to change. They are
        // cleared before the load, so they stay empty even if the file is then refused.
        Form2->DIYCollocationResultsClientDataSet1.clearIndexDefs();
        if (Form2->DIYCollocationResultsClientDataSet1.isOpen()) {
            Form2->DIYCollocationResultsClientDataSet1.setIndexFieldNames(QString());
            Form2->DIYCollocationResultsClientDataSet1.emptyDataSet();
        }
        wasreplaceormerge = true;
        // Adding to an empty corpus is treated as a replace, so the corpus takes the file's own
        // name. Only a real merge gets the general name "DIY Corpus", as no single file describes
        // it any more.
        if (Sender && Sender == AddtoDIYCorpusAdvGlowButton &&
            datasetrecordcount(Form2->DIYCorpusWordsClientDataSet1) > 0) {
            loaded = opendiycorpusfile(filename, false, false);
            if (loaded)
                DIYCorpusDisplayname = QStringLiteral("DIY Corpus");
        } else {
            loaded = opendiycorpusfile(filename, true, false);
            if (loaded)
                DIYCorpusDisplayname = name;
        }
    }
    // Ended by hand rather than at the end of the scope, because it changes the page; the word
    // list page must be chosen after that.
    wait.end(); // back on the Search page
    if (wasreplaceormerge && loaded && DIYTextToolsAdvOfficePager1 && DIYTextToolWordListAdvOfficePage)
        DIYTextToolsAdvOfficePager1->setActivePage(DIYTextToolWordListAdvOfficePage);
}

// Reads the file into the wrapper first and touches the corpus tables only once that has worked,
// so an unreadable file leaves the loaded corpus as it was. After that, a compare load reports
// failure and leaves the clearing to its caller, while a main load puts the former corpus back
// from a snapshot. With compare set, replace is not looked at.
bool Form5DIYPart::opendiycorpusfile(const QString &filename, bool replace, bool compare)
{
    TForm2 &hub = *Form2;
    DataSet &wrapper = hub.DIYCorpusWrapperClientDataSet1;
    DataSet &words = hub.DIYCorpusWordsClientDataSet1, &clone = hub.DIYWordsCloneClientDataSet1,
            &texts = hub.DIYCorpusTextsClientDataSet1;
    // These stay in force until the function returns, on whichever path, so bound views do not
    // follow the rows while they are being rewritten.
    kv::dataset::ControlsDisabled wordsoff(words), cloneoff(clone), textsoff(texts);
    QProgressBar *bar = ProgressTabAdvSmoothProgressBar2;
    kv::diy::DIYLoadProgress progress;
    progress.bar = [bar](int position) {
        if (bar)
            bar->setValue(position);
        // Lets the bar repaint during a long load. It also delivers other pending events, so slots
        // can run between two steps of the load.
        QCoreApplication::processEvents();
    };
    progress.converting = [this] {
        // The closing bracket marks a label that already has the suffix, so repeated calls add it
        // only once.
        if (ProgressTabLabel && !ProgressTabLabel->text().endsWith(u')'))
            ProgressTabLabel->setText(ProgressTabLabel->text() + QStringLiteral(" (importing; please wait)"));
    };

    auto finish = [&] {
        if (DIYWordListDBAdvGrid5)
            DIYWordListDBAdvGrid5->viewport()->update();
    };
    try {
        QFile file(filename);
        if (!file.open(QIODevice::ReadOnly))
            throw kv::diy::DIYCorpusFileInvalid(file.errorString().toStdString());
        const QByteArray bytes = file.readAll();
        // readAll() returns whatever it got and does not throw, so a read that broke off part way
        // shows only in error().
        if (file.error() != QFileDevice::NoError)
            throw kv::diy::DIYCorpusFileInvalid(file.errorString().toStdString());
        kv::diy::readdiycorpusfile(wrapper, bytes);
    } catch (const std::exception &) {
        wrapper.close();
        // The compare corpus's caller says the file was not loaded, once.
        if (!compare)
            kv::ui::messageBox(QStringLiteral("Invalid DIY Corpus file:\r") + filename, kv::ui::MsgType::Error,
                               kv::ui::Ok, QStringLiteral("Cannot open DIY Corpus file"));
        finish();
        return false;
    }
    progress.at(1);

    if (compare) {
        DIYCorpusValues values;
        try {
            // The compare tables are replaced: nothing may keep what it knew of them.
            forgetdiycorpuscaches();
            DataSet &instances = hub.DIYCorpusWordInstancesClientDataSet1;
            // The layout follows the main word instances table when that is open, and otherwise
            // the standard one. as_const picks the read-only fieldDefs().
            const QList<kv::dataset::FieldDef> layout = instances.isOpen()
                                                            ? std::as_const(instances).fieldDefs()
                                                            : kv::diy::diytablelayout(kv::diy::DIYTable::WordInstances);
            // Set to 0 before the load, so a load that throws cannot leave the previous corpus's
            // count behind. The new values are collected in a local and reach the members only
            // after the tables are filled.
            DIYOpenCompareCorpusAdvGlowButton27Tag = 0;
            kv::diy::diyloadcomparecorpus(wrapper, comparetables(hub), values, layout, progress);
            diycomparecorpusgreyoutlist = values.greyouts;
            diycomparecorpusspokenmode = values.spokenMode;
            DIYOpenCompareCorpusAdvGlowButton27Tag = values.tokenCount;
            calcdiycategorysubtotals(true, false);
            for (DataSet *t : comparetables(hub).all())
                if (t->isOpen())
                    t->setLogChanges(false);
        } catch (const std::exception &) {
            wrapper.close();
            finish();
            return false;
        }
        // Nothing reads the record again: its packets would only hold the corpus twice.
        wrapper.close();
        finish();
        return true;
    }

    const DIYCorpusTables tables = maintables(hub);
    // Starts from the present count, grey-out list and mode, which the snapshot needs for a later
    // restore and which are also handed to the load.
    DIYCorpusValues values{DIYWordlistSummaryLabelTag, diycorpusgreyoutlist, diycorpusspokenmode};
    // Holds values by reference, so the same code shows the new corpus after a success and the
    // former one after a restore.
    const auto showwordlist = [&] {
        DIYWordlistSummaryLabelTag = values.tokenCount;
        if (DIYWordlistSummaryLabel)
            DIYWordlistSummaryLabel->setText(
                QStringLiteral("DIY Wordlist has %1 words and %2 types")
                    .arg(countText(DIYWordlistSummaryLabelTag), countText(datasetrecordcount(words))));
        // A checkbox that does not exist counts as ticked, so punctuation and digits are then
        // hidden.
        if (datasetrecordcount(clone) > 0)
            sortandfilterdiywordlist(!DIYWordListHidePunctuationCheckBox1 ||
                                         DIYWordListHidePunctuationCheckBox1->isChecked(),
                                     !DIYWordListHideDigitsCheckBox1 || DIYWordListHideDigitsCheckBox1->isChecked());
        enablediywordlisttools();
    };
    bool ok = true;
    // Built inside the try, so a failure to take the snapshot is caught too. It is then empty, and
    // since no table has been changed by that point there is nothing to restore.
    std::optional<kv::diy::DIYCorpusSnapshot> snapshot;
    try {
        snapshot.emplace(tables, values, !replace);
        forgetdiycorpuscaches();
        if (replace)
            kv::diy::diyreplacecorpus(wrapper, tables, values, progress);
        else
            kv::diy::diymergecorpus(wrapper, tables, scratchtables(hub), values, progress);
        kv::diy::setdiystandardindexes(tables, &clone);
        wrapper.close();
        // What the window shows of the corpus is part of the load: a table it cannot show
        // refuses the file as any other fault does.
        diycorpusgreyoutlist = values.greyouts;
        diycorpusspokenmode = values.spokenMode;
        calcdiycategorysubtotals(false, false);
        showwordlist();
        cleardiysearchboxmessage();
    } catch (const std::exception &) {
        ok = false;
    }
    // Covers the path where an exception skipped the close inside the try.
    wrapper.close();
    if (!ok) {
        if (snapshot) {
            // Restores the tables and also refills values, so the members and the word list
            // summary below are set from the former corpus.
            snapshot->restore(tables, values, &clone);
            diycorpusgreyoutlist = values.greyouts;
            diycorpusspokenmode = values.spokenMode;
        }
        // Needed a second time: anything cached since the first call could describe the refused
        // corpus.
        forgetdiycorpuscaches();
        calcdiycategorysubtotals(false, false);
        showwordlist();
        kv::ui::messageBox(QStringLiteral("Error in corpus file; load cancelled."), kv::ui::MsgType::Information,
                           kv::ui::Ok);
    }
    finish();
    return ok;
}
