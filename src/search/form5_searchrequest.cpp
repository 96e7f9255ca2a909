// The search launchers and the request state machine's tick.

#include "KovarenClientLexiconSeveralLookupThreadUnit4.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "Tsearchboxwords2.h"
#include "querysyntax.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "ui/advedit.h"
#include "ui/dialogs.h"
#include "ui/timer.h"

#include <QLabel>
#include <QPushButton>

namespace {

const QString kLookingUp = QStringLiteral("Looking up words in the selected corpus...");
const QString kEnterAWord = QStringLiteral("You need to enter at least one word");

// "db:" + the schema of the table's current corpus ("db:" alone when no corpus is listed).
QString corpusdb(kv::dataset::DataSet &corpora)
{
    QString schema;
    if (corpora.isOpen() && !corpora.isEmpty())
        if (kv::dataset::Field f = corpora.findField(QStringLiteral("corpus_schema")); f.isValid())
            schema = f.asString();
    return QStringLiteral("db:") + schema;
}

void setbuttons(TForm5 &w, bool enabled)
{
    for (QPushButton *b : {w.LeftSideSearchBoxAdvGlowButton1, w.RightSideSearchBoxAdvGlowButton1}) {
        b->setEnabled(enabled);
        b->repaint();
    }
}

} // namespace

void TForm5::showwildcardtip()
{
    if (wildcardtipdue(LeftSideSearchBoxAdvEditTag))
        kv::ui::messageBox(wildcardtiptext(), kv::ui::MsgType::Information, kv::ui::Ok, wildcardtipcaption());
}

void TForm5::clearlinefilters()
{
    // The line filters come with the line views; until then there is nothing to clear.
}

void TForm5::setfocussafely(QWidget *box)
{
    if (box && box->isEnabled())
        box->setFocus();
}

void TForm5::startrequestmachine()
{
    needresizeorredraw = true;
    repaint();
    SearchrequestTimer1->setEnabled(true);
    SearchrequestTimer1Timer();
}

void TForm5::LeftSideSearchBoxAdvGlowButton1Click()
{
    setbuttons(*this, false);
    clearlinefilters();
    KeyPressTimer1->setEnabled(false);

    const int code = checkquerydividers(LeftSideSearchBoxAdvEdit->text(), false, false, false);
    if (code > 0) {
        SearchWordsLeftPanelText->setText(dividererrormessage(code, [this] { showwildcardtip(); }));
        setbuttons(*this, true);
        return;
    }

    QString left, right;
    if (splitalternatives(LeftSideSearchBoxAdvEdit->text(), left, right)) {
        LeftSideSearchBoxAdvEdit->setText(left);
        RightSideSearchBoxAdvEdit->setText(right);
        LeftSideSearchBoxAdvEdit->end(false);
        RightSideSearchBoxAdvEdit->end(false);
        KeyPressTimer1->setEnabled(false);
        SearchWordsLeftPanelText->setText(kLookingUp);
        SearchWordsRightPanelText->setText(kLookingUp);
        jumptodualscreennext = true;
        lastsearchbutton = lsmMainSearchTabRightStep1Go2;
    } else {
        SearchWordsLeftPanelText->setText(kLookingUp);
        lastsearchbutton = lsmMainSearchTabLeftStep1Go1;
        jumptodualscreennext = false;
    }
    startrequestmachine();
}

void TForm5::RightSideSearchBoxAdvGlowButton1Click()
{
    setbuttons(*this, false);
    clearlinefilters();
    KeyPressTimer1->setEnabled(false);

    int code = checkquerydividers(RightSideSearchBoxAdvEdit->text(), false, false, false);
    if (code > 0) {
        SearchWordsRightPanelText->setText(dividererrormessage(code, [this] { showwildcardtip(); }));
        setbuttons(*this, true);
        SearchWordsLeftPanelText->setText(dividererrormessage(code, [this] { showwildcardtip(); }));
        return;
    }
    code = checkquerydividers(LeftSideSearchBoxAdvEdit->text(), false, false, false);
    if (code > 0) {
        SearchWordsLeftPanelText->setText(dividererrormessage(code, [this] { showwildcardtip(); }));
        setbuttons(*this, true);
        return;
    }
    SearchWordsLeftPanelText->setText(kLookingUp);
    SearchWordsRightPanelText->setText(kLookingUp);
    jumptodualscreennext = true;
    lastsearchbutton = lsmMainSearchTabRightStep1Go2;
    startrequestmachine();
}

void TForm5::CompareCorpusAdvGlowButton16Click()
{
    CompareCorpusAdvGlowButton16->setEnabled(false);
    CompareCorpusAdvGlowButton16->repaint();
    clearlinefilters();
    KeyPressTimer1->setEnabled(false);

    const int code = checkquerydividers(CompareCorpusAdvEdit2->text(), false, false, false);
    if (code > 0) {
        CompareWordsLeftPanelText->setText(dividererrormessage(code, [this] { showwildcardtip(); }));
        CompareCorpusAdvGlowButton16->setEnabled(true);
        return;
    }
    CompareWordsLeftPanelText->setText(kLookingUp);
    CompareWordsRightPanelText->setText(kLookingUp);
    jumptodualscreennext = true;
    lastsearchbutton = lsmCompareCorpusTabStep1Go41;
    startrequestmachine();
}

void TForm5::SearchrequestTimer1Timer()
{
    if (performinglookup)
        return;
    switch (lastsearchbutton) {
    case lsmMainSearchTabLeftStep1Go1:
    case lsmMainSearchTabRightStep1Go2:
    case lsmCompareCorpusTabStep1Go41: startsearchtermcheck(); break;
    default: break; // a worker is running, or nothing to do
    }
}

void TForm5::startsearchtermcheck()
{
    QString leftwords, rightwords, comparewords;
    int leftmode = 0, rightmode = 0, comparemode = 0;

    if (lastsearchbutton == lsmMainSearchTabRightStep1Go2
        && !splitquerywords(RightSideSearchBoxAdvEdit->text(), rightwords, rightmode)) {
        lastsearchbutton = lsmDoingNothing0;
        if (rightwords.isEmpty()) {
            SearchWordsRightPanelText->setText(kEnterAWord);
        } else {
            SearchWordsRightPanelText->setText(rightmode == 3 ? QStringLiteral("Clusters must have <9 words")
                                                              : QStringLiteral("Only queries with _ can have >5 words"));
            RightBreakDownStringButton->show();
        }
        SearchWordsLeftPanelText->setText(QStringLiteral(" "));
    }
    if ((lastsearchbutton == lsmMainSearchTabLeftStep1Go1 || lastsearchbutton == lsmMainSearchTabRightStep1Go2)
        && !splitquerywords(LeftSideSearchBoxAdvEdit->text(), leftwords, leftmode)) {
        lastsearchbutton = lsmDoingNothing0;
        if (leftwords.isEmpty()) {
            SearchWordsLeftPanelText->setText(kEnterAWord);
        } else if (leftmode == 3) {
            SearchWordsLeftPanelText->setText(QStringLiteral("Clusters must have <9 words"));
        } else {
            SearchWordsLeftPanelText->setText(QStringLiteral("Only queries with _ can have > 5 words"));
            BreakDownStringButton->show();
        }
        SearchWordsRightPanelText->setText(QStringLiteral(" "));
    }
    if (lastsearchbutton == lsmCompareCorpusTabStep1Go41
        && !splitquerywords(CompareCorpusAdvEdit2->text(), comparewords, comparemode)) {
        lastsearchbutton = lsmDoingNothing0;
        if (comparewords.isEmpty()) {
            CompareWordsLeftPanelText->setText(kEnterAWord);
        } else {
            CompareWordsLeftPanelText->setText(comparemode == 3
                                                   ? QStringLiteral("Clusters must have fewer than 9 words")
                                                   : QStringLiteral("Only queries using _ can have more than 5 words"));
            CompareBreakDownStringButton->show();
        }
        CompareWordsRightPanelText->setText(QStringLiteral(" "));
    }
    if (lastsearchbutton == lsmDoingNothing0)
        return;

    performinglookup = true;
    LexiconSeveralLookup4 &t = createsuspended(thelexiconseverallookup4);
    t.theleftdb = corpusdb(Form2->CorporaAvailableClientDataSet);
    switch (lastsearchbutton) {
    case lsmMainSearchTabLeftStep1Go1:
        t.therightdb.clear();
        t.theleftstring = LeftSideSearchBoxAdvEdit->text();
        t.therightstring.clear();
        t.theleftwords = leftwords;
        t.therightwords.clear();
        t.theleftdivider = leftmode;
        t.therightdivider = 0;
        lastsearchbutton = lsmMainSearchTabLeftStep2CheckSearchTerm3;
        break;
    case lsmMainSearchTabRightStep1Go2:
        t.therightdb = t.theleftdb;
        t.theleftstring = LeftSideSearchBoxAdvEdit->text();
        t.therightstring = RightSideSearchBoxAdvEdit->text();
        t.theleftwords = leftwords;
        t.therightwords = rightwords;
        t.theleftdivider = leftmode;
        t.therightdivider = rightmode;
        lastsearchbutton = lsmMainSearchTabRightStep2CheckSearchTerm4;
        break;
    default: // the compare-corpus page: one query, both corpora
        t.therightdb = corpusdb(Form2->CorporaAvailableCloneClientDataSet2);
        t.theleftstring = t.therightstring = CompareCorpusAdvEdit2->text();
        t.theleftwords = t.therightwords = comparewords;
        t.theleftdivider = t.therightdivider = comparemode;
        lastsearchbutton = lsmCompareCorpusTabStep2CheckSearchTerm44;
        break;
    }
    startfromholder(thelexiconseverallookup4);
}

int datasetrecordcount(const kv::dataset::DataSet &table)
{
    return table.isOpen() ? table.recordCount() : 0;
}
