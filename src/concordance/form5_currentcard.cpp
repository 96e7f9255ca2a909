// The expanded card of the Text Info tab: "Show info..." on a line, the card drawn from the
// current-card fields, and the scroll buttons that move it through its text.

#include "KovarenClient_Get_Info_For_Sentence_Thread.h"
#include "KovarenClient_Get_More_Text_Thread.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "currentcard.h"
#include "linefields.h"
#include "waitscope.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "system/guard.h"
#include "ui/dialogs.h"
#include "ui/minihtml.h"

#include <QPushButton>

using kv::dataset::DataSet;
using kv::dataset::fieldInteger;
using kv::dataset::fieldText;
namespace lc = kv::concordance;

namespace {

// A field the table lacks, a null and an empty string all count as empty, so tables without the
// neighbour columns can be read too.
bool empty(DataSet &t, const char *name)
{
    const kv::dataset::Field f = t.findField(QString::fromLatin1(name));
    return !f.isValid() || f.isNull() || f.asString().isEmpty();
}

// A neighbouring sentence the line does not have (every field of it empty) is absent, -1; one
// whose position alone is empty is there, with no flags.
int positionset(DataSet &t, const char *prefix)
{
    const QByteArray p(prefix);
    const bool absent = empty(t, p + "_sentence_string") && empty(t, p + "_sentence_position_set") &&
                        empty(t, p + "_paragraph_number") && empty(t, p + "_speaker");
    // The difference between -1 and 0 shows on the card: currentcardtext gives an absent sentence
    // no line of its own, but treats 0 as a sentence in mid-paragraph and marks it with an
    // ellipsis.
    return absent ? -1 : fieldInteger(t, p + "_sentence_position_set");
}

} // namespace

void Form5ConcordancePart::connectcurrentcard()
{
    using kv::system::guard;
    ScrollCurrentCardUpButton->setToolTip(QStringLiteral(
        "Scroll up: Downloads the sentence above the currently displayed concordance card (if permitted)"));
    ScrollCurrentCardDownButton->setToolTip(QStringLiteral(
        "Scroll down: Downloads the sentence below the currently displayed concordance card (if permitted)"));
    // Both buttons share one handler, and the clicked button is passed along because the handler
    // takes the direction from it.
    for (QPushButton *b : {ScrollCurrentCardUpButton, ScrollCurrentCardDownButton})
        connect(b, &QPushButton::clicked, this,
                guard("ScrollCurrentCardUpButtonClick", [this, b] { ScrollCurrentCardUpButtonClick(b); }));
}

void Form5ConcordancePart::showcurrentcardcontext()
{
    // This object itself serves as the set of current-card fields, so they must be up to date
    // before the call.
    if (HTMLabel1)
        HTMLabel1->setHtml(typographicspacing(lc::currentcardtext(*this)));
}

bool Form5ConcordancePart::showinfocanact(const QObject *sender) const
{
    if (ConnectionStatus == 255)
        return false;
    // Any sender other than the left grid or the left label, null included, counts as the right
    // side.
    const bool left = sender && (sender == DBAdvGrid1 || sender == DBHTMLabel2);
    const DataSet &lines = left ? Form2->LeftLinesClientDataSet1 : Form2->RightLinesClientDataSet1;
    if (!lines.isOpen() || lines.isEmpty())
        return false;
    // A DIY sentence id means nothing to the server: such lines get no card, as offline.
    return !(ResultSource == rsBothDIY || ResultSource == (left ? rsLeftDIY : rsRightDIY));
}

void Form5ConcordancePart::AdvStickyPopupMenu1MenuItems15Click()
{
    TForm5 &w = form();
    const QObject *sender = w.lastpopupsender;
    // The side comes from the control the popup menu was last opened on. Nothing is started while
    // another lookup runs.
    if (performinglookup || !showinfocanact(sender))
        return;
    // Table and database are chosen by the same flag and must stay paired, since a sentence id has
    // meaning only in its own corpus.
    const bool left = sender && (sender == DBAdvGrid1 || sender == DBHTMLabel2);
    DataSet &lines = left ? Form2->LeftLinesClientDataSet1 : Form2->RightLinesClientDataSet1;
    const QString db = left ? thelastleftdb : thelastrightdb;
    // Asked for sentence 0, the server answers with nothing, and the Text Info page would show
    // the previous text's details beside this line's card.
    const kv::dataset::Field sentence = lines.findField(QStringLiteral("node_sent"));
    if (!sentence.isValid() || sentence.isNull() || sentence.asInteger() <= 0) {
        kv::ui::messageBox(QStringLiteral("No information can be shown for this line: it does not say which "
                                          "sentence it comes from."),
                           kv::ui::MsgType::Information, kv::ui::Ok);
        return;
    }

    WaitScope wait(w);
    InfoforSentenceThread &info = wait.thread(theinfoforsentencethread);
    wait.busy();
    info.thedb = db;
    info.thesentenceids = QString::number(fieldInteger(lines, "node_sent"));
    // Without the spin button, or without a Tag on it, the level sent is 0.
    info.thebondlevel = w.LeftMeaningSpinButton1 ? w.LeftMeaningSpinButton1->property("Tag").toInt() : 0;

    // The card is filled from the row already at hand and drawn before the request starts, so it
    // does not wait for the server's answer.
    CurrentCardDb = db;
    CurrentCardHeader = lc::currentcardheader(fieldText(lines, "CardCaption"), fieldText(lines, "Category"),
                                              fieldText(lines, "citationfield"));
    // The original and the current position start out equal, both at the line's own sentence.
    CurrentCardOriginalSentenceNumber = CurrentCardSentenceNumber = fieldInteger(lines, "cb_sentence_number");
    CurrentCardOriginalSentenceID = CurrentCardSentenceID = fieldInteger(lines, "node_sent");
    CurrentCardTextID = fieldInteger(lines, "cb_corpus_text");
    CurrentCardTopLine = lc::escapecardtext(fieldText(lines, "m1_sentence_string"));
    // The highlight is added after escaping, or its tags would be shown as text. joinsentences
    // looks past it when it decides on a blank.
    CurrentCardMiddleLine = QStringLiteral("<FONT bgcolor=\"#80DFFF\">") +
                            lc::escapecardtext(fieldText(lines, "cb_sentence_string")) + QStringLiteral("</FONT>");
    CurrentCardBottomLine = lc::escapecardtext(fieldText(lines, "p1_sentence_string"));
    // Only the neighbours go through positionset, as they may be missing at the start or end of a
    // text. The middle sentence is taken as present, and an empty position reads as no flags.
    CurrentCardTopLinePositionSet = positionset(lines, "m1");
    CurrentCardMiddleLinePositionSet = fieldInteger(lines, "cb_sentence_position_set");
    CurrentCardBottomLinePositionSet = positionset(lines, "p1");
    lc::readcardparagraphsandspeakers(*this, lines);
    // The drawing reads the sentences, positions, paragraph numbers and speakers together, so it
    // comes after the last of them is set; earlier it would mix this line with the previous card.
    showcurrentcardcontext();
    wait.start(theinfoforsentencethread);
}

void Form5ConcordancePart::ScrollCurrentCardUpButtonClick(QObject *Sender)
{
    if (performinglookup)
        return;
    // Any sender but the up button means down. A result of 0 ends the click before the wait state
    // begins, so no request goes out at the edge of a text.
    const int move = lc::currentcardscroll(Sender == ScrollCurrentCardUpButton, CurrentCardSentenceNumber,
                                           CurrentCardTotalSentences);
    if (move == 0)
        return;
    WaitScope wait(form());
    wait.busy();
    GetMoreTextThread &t = wait.thread(thegetmoretextthread);
    t.thedb = CurrentCardDb;
    // The neighbour is addressed by adding -1 or 1 to the sentence id, which relies on ids running
    // on without gaps within a text. From id 500, up asks for 499. The card's own fields are left
    // unchanged here.
    t.thesentenceid = CurrentCardSentenceID + move;
    t.thetextid = CurrentCardTextID;
    wait.start(thegetmoretextthread);
}
