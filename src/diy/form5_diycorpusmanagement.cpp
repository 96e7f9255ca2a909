// Managing the two DIY corpora on the "Corpus Files" page: the swap, closing the compare corpus,
// walking the texts and renaming or re-categorising one; and the DIY search box's clear button.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "diycorpusbuilder.h"
#include "diycorpusfile.h"
#include "ui/advedit.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "waitscope.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

using kv::dataset::DataSet;
using kv::diy::DIYCorpusTables;

namespace {

// One closed table is enough to make a corpus count as not loaded. The swap pairs this test with
// the word count, so a corpus takes part only when it has words and all its tables are open.
bool allopen(const DIYCorpusTables &t)
{
    for (DataSet *d : t.all())
        if (!d->isOpen())
            return false;
    return true;
}

// An unfinished record is dropped first, so that taking the index off does not meet a half-entered
// row.
void noindex(DataSet &t)
{
    kv::dataset::dropUnfinishedRecord(t);
    t.clearIndexDefs();
    t.setIndexFieldNames(QString());
}

// The locale is fixed so that the grouping is the same on every machine: 1234567 gives
// "1,234,567".
QString countText(qint64 n)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(n);
}

} // namespace

void Form5DIYPart::SwapDIYCorporaAdvGlowButton43Click()
{
    // The tables must not change places while a build is using them, so the click does nothing
    // during a run.
    if (!Form2 || diyrunning || diybuilderrun)
        return;
    TForm2 &hub = *Form2;
    const DIYCorpusTables diy = diytables(false), compare = diytables(true);
    // The tag holds the corpus's word count, 0 meaning none is loaded. With 0 words in the main
    // corpus and 5000 in the compare corpus, main is false and other is true, and the last branch
    // below moves the compare corpus over.
    const bool main = DIYWordlistSummaryLabelTag >= 1 && allopen(diy);
    const bool other = DIYOpenCompareCorpusAdvGlowButton27Tag >= 1 && allopen(compare);
    if (!main && !other)
        return;
    DataSet &words = hub.DIYCorpusWordsClientDataSet1, &clone = hub.DIYWordsCloneClientDataSet1,
            &texts = hub.DIYCorpusTextsClientDataSet1;
    // The Progress page and its lock end with the click, however it ends.
    WaitScope wait(form());
    {
        // The inner block ends the disabling of the controls before the grid is repainted at the
        // end of the method.
        kv::dataset::ControlsDisabled wordsoff(words), cloneoff(clone), textsoff(texts);
        wait.loadprogresspage(QStringLiteral("Swapping DIY Corpora"));
        QProgressBar *bar = ProgressTabAdvSmoothProgressBar2;
        forgetdiycorpuscaches();
        // Collocations computed on one corpus mean nothing for the other.
        hub.DIYCollocationResultsClientDataSet1.clearIndexDefs();
        if (hub.DIYCollocationResultsClientDataSet1.isOpen()) {
            hub.DIYCollocationResultsClientDataSet1.setIndexFieldNames(QString());
            hub.DIYCollocationResultsClientDataSet1.emptyDataSet();
        }

        kv::diy::DIYLoadProgress progress;
        progress.bar = [bar](int position) {
            if (bar)
                bar->setValue(position);
        };
        // Both flags were taken before anything moved, so the table exchange and the bookkeeping
        // below act on the same case.
        kv::diy::diyexchangecorpora(diy, compare, main, other, &clone, progress);
        // The count, display name, spoken mode and grey-out list belong to the corpus and must
        // travel with its tables. Counts of 5000 and 800 become 800 and 5000.
        if (main && other) {
            std::swap(DIYWordlistSummaryLabelTag, DIYOpenCompareCorpusAdvGlowButton27Tag);
            std::swap(DIYCorpusDisplayname, DIYCompareCorpusDisplayname);
            std::swap(diycorpusspokenmode, diycomparecorpusspokenmode);
            std::swap(diycorpusgreyoutlist, diycomparecorpusgreyoutlist);
        } else if (main) {
            // Each value is copied to the compare side before the main one is reset; the other way
            // round, the compare corpus would get a count of 0 and the default name.
            DIYOpenCompareCorpusAdvGlowButton27Tag = DIYWordlistSummaryLabelTag;
            DIYWordlistSummaryLabelTag = 0;
            DIYCompareCorpusDisplayname = DIYCorpusDisplayname;
            DIYCorpusDisplayname = QStringLiteral("DIY Corpus");
            diycomparecorpusspokenmode = diycorpusspokenmode;
            diycorpusspokenmode = 0;
            diycomparecorpusgreyoutlist = diycorpusgreyoutlist;
            diycorpusgreyoutlist.clear();
            DIYOpenCompareCorpusAdvGlowButton27->hide();
            DIYCloseCompareCorpusAdvGlowButton27->show();
        } else {
            // The compare count and name are read before they are cleared. The Open button then
            // returns, because the compare place is empty again.
            DIYWordlistSummaryLabelTag = DIYOpenCompareCorpusAdvGlowButton27Tag;
            DIYCorpusDisplayname = DIYCompareCorpusDisplayname;
            diycorpusspokenmode = diycomparecorpusspokenmode;
            diycorpusgreyoutlist = diycomparecorpusgreyoutlist;
            DIYCompareCorpusDisplayname.clear();
            DIYOpenCompareCorpusAdvGlowButton27Tag = 0;
            DIYCloseCompareCorpusAdvGlowButton27->hide();
            DIYOpenCompareCorpusAdvGlowButton27->show();
        }
        placeswapdiycorporabutton();
        if (bar)
            bar->setValue(8);
        // This comes after the exchange, so that the words (the tag) and the types (the rows of
        // the word table) both describe the corpus now in the main place.
        if (DIYWordlistSummaryLabel)
            DIYWordlistSummaryLabel->setText(
                QStringLiteral("DIY Wordlist has %1 words and %2 types")
                    .arg(countText(DIYWordlistSummaryLabelTag), countText(datasetrecordcount(words))));
        // The first argument picks the corpus, true for compare and false for main. Both have
        // different texts now, so both are counted again.
        calcdiycategorysubtotals(true, false);
        calcdiycategorysubtotals(false, false);
        // An empty word list is not sorted. A check box that does not exist counts as checked, so
        // punctuation and digits are then hidden.
        if (datasetrecordcount(clone) > 0)
            sortandfilterdiywordlist(!DIYWordListHidePunctuationCheckBox1 ||
                                         DIYWordListHidePunctuationCheckBox1->isChecked(),
                                     !DIYWordListHideDigitsCheckBox1 || DIYWordListHideDigitsCheckBox1->isChecked());
        enablediywordlisttools();
        cleardiysearchboxmessage();
    }
    if (DIYWordListDBAdvGrid5)
        DIYWordListDBAdvGrid5->viewport()->update();
}

void Form5DIYPart::DIYCloseCompareCorpusAdvGlowButton27Click()
{
    if (!Form2)
        return;
    DIYCompareCorpusDisplayname.clear();
    forgetdiycorpuscaches();
    // Each table loses its index while it is still open, and is closed after that.
    for (DataSet *t : diytables(true).all()) {
        noindex(*t);
        t->close();
    }
    // The message depends on the old count, so the tag may only be set to 0 after this test. With
    // no compare corpus loaded, the method still tidies up but says nothing.
    if (DIYOpenCompareCorpusAdvGlowButton27Tag != 0)
        kv::ui::messageBox(QStringLiteral("Corpus file closed."), kv::ui::MsgType::Information, kv::ui::Ok,
                           QStringLiteral("Compare Corpus"));
    DIYOpenCompareCorpusAdvGlowButton27Tag = 0;
    // The subtotals are worked out after the tables are closed and the count is 0, so they no
    // longer reflect the closed corpus.
    calcdiycategorysubtotals(true, false);
    DIYCloseCompareCorpusAdvGlowButton27->hide();
    DIYOpenCompareCorpusAdvGlowButton27->show();
    placeswapdiycorporabutton();
}

void Form5DIYPart::AdvGlowButton11Click()
{
    DataSet &texts = Form2->DIYCorpusTextsClientDataSet1;
    // Record numbers start at 1, so on text 3 of 3 the click does nothing and the cursor does not
    // run past the last text.
    if (!texts.isOpen() || texts.isEmpty() || texts.recNo() >= texts.recordCount())
        return;
    texts.next();
}

void Form5DIYPart::AdvGlowButton15Click()
{
    DataSet &texts = Form2->DIYCorpusTextsClientDataSet1;
    if (!texts.isOpen() || texts.isEmpty() || texts.recNo() <= 1)
        return;
    texts.prior();
}

namespace {

// Asks for a new value of one field of the current text; Cancel writes the old one back.
bool edittextfield(DataSet &texts, const QString &field, const QString &caption, const QString &prompt)
{
    if (!texts.isOpen() || texts.isEmpty())
        return false;
    QString value = texts.fieldByName(field).asString();
    kv::ui::inputQuery(caption, prompt, value);
    // The value is first reduced to what the field can hold, so the post below stores exactly the
    // text that is compared and reported afterwards.
    const QString kept = kv::diy::diyfieldkeeps(texts.fieldByName(field).def(), value);
    // If setting or posting fails, the record is taken out of its edit state before the error goes
    // on; otherwise the table would stay in the middle of an edit.
    texts.edit();
    try {
        texts.fieldByName(field).setString(kept);
        texts.post();
    } catch (...) {
        kv::dataset::dropUnfinishedRecord(texts);
        throw;
    }
    // A difference in length means the value was cut. The user is told after the post, when the
    // shorter value is already stored.
    if (kept.size() != value.size())
        kv::ui::messageBox(kv::diy::diycutnamesmessage({{field, value, kept}}), kv::ui::MsgType::Information,
                           kv::ui::Ok);
    return true;
}

} // namespace

void Form5DIYPart::DIYfilenameeditAdvGlowButton27Click()
{
    // The result is ignored here because, unlike a category, a new file name leaves the category
    // subtotals as they are.
    edittextfield(Form2->DIYCorpusTextsClientDataSet1, QStringLiteral("filename"), QStringLiteral("DIY Text Filename"),
                  QStringLiteral("Enter a filename for the currently selected DIY corpus text."));
}

void Form5DIYPart::DIYCategoryEditAdvGlowButton33Click()
{
    // The category views and new search summaries read the slots: they follow the new name.
    if (edittextfield(Form2->DIYCorpusTextsClientDataSet1, QStringLiteral("textcategory"),
                      QStringLiteral("DIY Text Category"),
                      QStringLiteral("Enter a text category for the currently selected DIY corpus text.")))
        calcdiycategorysubtotals(false, false);
}

void Form5DIYPart::AdvGlowButton26Click()
{
    if (DIYSearchAdvEdit3)
        DIYSearchAdvEdit3->clear();
}
