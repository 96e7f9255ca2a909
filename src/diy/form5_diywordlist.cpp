// The DIY word list: the lexicon's clone by falling frequency, filtered by word class and
// numbered as shown.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "dataset/datasetmodel.h"
#include "ui/advedit.h"
#include "ui/datagrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

using kv::dataset::DataSet;

// Does nothing until both the data hub and the model exist, and sets the data set only when it
// differs, so repeated calls cost nothing.
void Form5DIYPart::binddiywordlistgrid()
{
    if (Form2 && DIYWordsModel && DIYWordsModel->dataSet() != &Form2->DIYWordsCloneClientDataSet1)
        DIYWordsModel->setDataSet(&Form2->DIYWordsCloneClientDataSet1);
}

// Rebuilds order, filter and row numbers from scratch on the shared clone; a closed list is left
// as it is. Form2 must exist, since it is dereferenced without a test here.
void Form5DIYPart::sortandfilterdiywordlist(bool hidepunctuation, bool hidenumbers)
{
    binddiywordlistgrid();
    DataSet &list = Form2->DIYWordsCloneClientDataSet1;
    if (!list.isOpen())
        return;
    // The old filter and index are let go before the index definitions are cleared, so the list is
    // not using a definition while it is removed.
    list.setFiltered(false);
    list.setIndexName({});
    list.setIndexFieldNames({});
    list.clearIndexDefs();
    // The last argument makes lex_freq descending while lex_form stays ascending: frequencies 3
    // (b), 7 (the), 3 (a) come out as the, a, b.
    list.addIndex(QStringLiteral("byfreq"), QStringLiteral("lex_freq;lex_form"), kv::dataset::ixNone,
                  QStringLiteral("lex_freq"));
    list.setIndexName(QStringLiteral("byfreq"));
    if (hidepunctuation || hidenumbers) {
        // Class 1 is dropped as punctuation and class 2 as numbers; with both hidden, only class 0
        // stays.
        if (hidepunctuation && hidenumbers)
            list.setFilter(QStringLiteral("lex_class = 0"));
        else if (hidepunctuation)
            list.setFilter(QStringLiteral("lex_class <> 1"));
        else
            list.setFilter(QStringLiteral("lex_class <> 2"));
        list.setFiltered(true);
    }

    // One redraw for the whole renumbering, not one per row.
    list.disableControls();
    try {
        const int rownumber = list.fieldByName(QStringLiteral("rownumber")).index();
        int count = 0;
        list.first();
        // The walk meets only rows that pass the filter, so the shown rows count 1, 2, 3 without
        // gaps and hidden rows keep their former number. Writing rownumber touches neither the
        // sort fields nor lex_class, so a post does not move or hide the row being visited.
        while (!list.eof()) {
            list.edit();
            list.field(rownumber).setValue(++count);
            list.post();
            list.next();
        }
        list.first();
    } catch (...) {
        // A failure between edit and post leaves a row half edited; it is cancelled before the
        // controls come back.
        if (list.state() == kv::dataset::DataSetState::Edit)
            list.cancel();
        list.enableControls();
        throw;
    }
    list.enableControls();
}

bool Form5DIYPart::diycorpushaswords() const
{
    // Form2 is tested first because the record count dereferences it.
    return Form2 && datasetrecordcount(Form2->DIYCorpusWordsClientDataSet1) > 0 && DIYWordlistSummaryLabelTag > 0;
}

void Form5DIYPart::enablediywordlisttools()
{
    const bool any = diycorpushaswords();
    for (QPushButton *b :
         {DIYWordListGetKeyWordsAdvGlowButton, DIYWordListGetKeyKeyWordsAdvGlowButton, DIYKeyAssociatesAdvGlowButton,
          DIYMICollocationsAdvGlowButton27, DIYLLCollocationsAdvGlowButton26, DIYCalculateClustersAdvGlowButton,
          DIYWordListGetKeyWordsPerTextAdvGlowButton, DIYWordListGetKeyWordsPerCategoryAdvGlowButton,
          HighlightMWUinTextAdvglowbutton})
        if (b)
            b->setEnabled(any);
    // Status 255 counts as offline here.
    enablediyservertools(ConnectionStatus != 255);
}

void Form5DIYPart::enablediyservertools(bool online)
{
    const bool any = diycorpushaswords();
    for (QPushButton *b :
         {DIYWordListGetWordListStatsAdvGlowButton, DIYGetMIScoresAdvGlowButton,
          DIYWordListGetWordListStatsPerTextAdvGlowButton, DIYWordListGetWordListStatsPerCategoryAdvGlowButton})
        if (b)
            b->setEnabled(online && any);
}

void Form5DIYPart::DIYWordListHidePunctuationCheckBox1Click()
{
    if (!Form2)
        return;
    DataSet &list = Form2->DIYWordsCloneClientDataSet1;
    if (!list.isOpen())
        return;
    // This outer hold also covers the index and filter changes, which the call makes before its
    // own hold begins.
    list.disableControls();
    try {
        sortandfilterdiywordlist(DIYWordListHidePunctuationCheckBox1->isChecked(),
                                 DIYWordListHideDigitsCheckBox1->isChecked());
    } catch (...) {
        list.enableControls();
        throw;
    }
    list.enableControls();
    DIYWordListDBAdvGrid5->viewport()->update();
}

void Form5DIYPart::DIYWordListDBAdvGrid5ClickCell(int, int)
{
    if (!Form2 || !DIYSearchAdvEdit3)
        return;
    DataSet &list = Form2->DIYWordsCloneClientDataSet1;
    if (!list.isOpen() || list.isEmpty())
        return;
    // The clicked row and column are ignored: the form comes from the list's current record.
    DIYSearchAdvEdit3->setText(list.fieldByName(QStringLiteral("lex_form")).asString());
}

void Form5DIYPart::DIYWordListDBAdvGrid5MouseEnter()
{
    // Hovering takes the focus only while one of the application's windows is active and no popup
    // is open.
    if (!QApplication::activeWindow() || QApplication::activePopupWidget() || DIYWordListDBAdvGrid5->hasFocus())
        return;
    DIYWordListDBAdvGrid5->setFocus();
}
