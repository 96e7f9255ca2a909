// The Text Info tab's requests: "Show details" of the corpus text list, and the steps in which
// the text's details and the card's wider context reach the tab.

#include "KovarenMainSearchScreenUnit5.h"

#include "KovarenClient_Get_More_Text_Thread.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "currentcard.h"
#include "linefields.h"
#include "textinfo.h"
#include "waitscope.h"

#include "dataset/dataset.h"
#include "system/guard.h"
#include "ui/dialogs.h"
#include "ui/minihtml.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"

#include <QProgressBar>
#include <QPushButton>
#include <QSlider>

using kv::dataset::DataSet;
using kv::dataset::Field;
using kv::dataset::fieldInteger;
using kv::dataset::fieldText;

namespace {

// The row of the text's address in the details grid.
constexpr int kUrlRow = 6;

// A neighbour the text does not have comes without a position set: -1, the card's "absent".
int positionset(DataSet &table, const char *name)
{
    // A missing column and a null value both give -1, while a stored 0 is returned as 0 and so
    // stays distinct from "absent".
    const Field f = table.findField(QString::fromLatin1(name));
    return f.isValid() && !f.isNull() ? f.asInteger() : -1;
}

} // namespace

// Call it once, after both buttons exist: Qt keeps duplicate connections, so a second call would
// run each handler twice per click.
void Form5ConcordancePart::connecttextinfo()
{
    using kv::system::guard;
    connect(ShowTextDetailsButton, &QPushButton::clicked, this,
            guard("ShowTextDetailsButtonClick", [this] { ShowTextDetailsButtonClick(); }));
    connect(OpenTextWebsiteAdvGlowButton, &QPushButton::clicked, this,
            guard("OpenTextWebsiteAdvGlowButtonClick", [this] { OpenTextWebsiteAdvGlowButtonClick(); }));
}

// Sends the request for the text list's current record. The header, ids and sentence count travel
// in the thread's opening, and no card field is changed here.
void Form5ConcordancePart::ShowTextDetailsButtonClick()
{
    DataSet &corpora = Form2->CorporaAvailableClientDataSet;
    DataSet &texts = Form2->CorpusTextListClientDataSet;
    // The isEmpty test protects the field reads below, which need a current record;
    // performinglookup keeps a second request from starting during a running one. In each case the
    // click does nothing.
    if (!corpora.isOpen() || !texts.isOpen() || texts.isEmpty() || performinglookup)
        return;
    WaitScope wait(form());
    wait.busy();
    GetMoreTextThread &t = wait.thread(thegetmoretextthread);
    // The card takes the text on only when its details have come too.
    TextOpening &opening = t.opening;
    // A reference into the thread, so what is set here travels with the request. Resetting it
    // whole leaves any field not assigned below at its default.
    opening = {};
    opening.header =
        kv::concordance::textdetailsheader(fieldText(texts, "cb_category"), fieldText(texts, "cb_citation"));
    opening.textid = fieldInteger(texts, "idcb_corpus_texts");
    opening.totalsentences = fieldInteger(texts, "cb_sentence_count");
    opening.db = QStringLiteral("db:") + fieldText(corpora, "corpus_schema");
    t.thedb = opening.db;
    // The request goes by text id, so no sentence is named.
    t.thesentenceid = -1;
    t.thetextid = opening.textid;
    // Comes last: the thread in this holder must have its request fields filled before it starts.
    wait.start(thegetmoretextthread);
}

// Reads the address from the grid, not from a data set, so it opens the text whose details are on
// show even if the list's current record has moved since.
void Form5ConcordancePart::OpenTextWebsiteAdvGlowButtonClick()
{
    openweblink(TextInfoAdvStringGrid1->cellText(1, kUrlRow));
}

// Run this before updatecurrentcardfromtextblock for a newly opened text: that method measures its
// position against the CurrentCardTotalSentences stored here.
void Form5ConcordancePart::filltextinformationpage(DataSet &details)
{
    details.first();
    kv::ui::StringGrid *grid = TextInfoAdvStringGrid1;
    grid->setCellText(1, 0, fieldText(details, "cb_text_name"));
    const Field added = details.findField(QStringLiteral("cb_datetime_added"));
    grid->setCellText(1, 1, added.isValid() ? kv::search::textinfodatetime(added.asDateTime()) : QString());
    grid->setCell(1, 2, fieldInteger(details, "cb_text_length"));
    grid->setCell(1, 3, fieldInteger(details, "cb_sentence_count"));
    grid->setCell(1, 4, fieldInteger(details, "cb_paragraph_count"));
    grid->setCellText(1, 5, fieldText(details, "cb_sampling"));
    grid->setCellText(1, kUrlRow, fieldText(details, "cb_text_url"));
    grid->setCellText(1, 7, fieldText(details, "closest_text_type"));
    // The dimensions follow the text type in row 7: dimension1 goes to row 8 and dimension6 to row
    // 13.
    for (int d = 1; d <= 6; ++d) {
        const QByteArray name = "dimension" + QByteArray::number(d);
        const std::optional<double> v = kv::search::dimensionvalue(fieldText(details, name.constData()));
        // Without a value the cell is emptied, or the number of the text shown before would
        // remain.
        if (v)
            grid->setCell(1, 7 + d, *v);
        else
            grid->setCellText(1, 7 + d, QString());
    }

    CurrentCardTotalSentences = fieldInteger(details, "cb_sentence_count");
    // Both bars start at the card's original sentence. When no position can be worked out, they
    // keep their previous values.
    if (const std::optional<double> at =
            kv::search::positionfromend(CurrentCardOriginalSentenceNumber, CurrentCardTotalSentences)) {
        TextInfoStartingPositionAdvSmoothProgressBar->setValue(kv::search::roundposition(*at));
        TextInfoCurrentPositionAdvTrackBar->setValue(kv::search::roundposition(*at));
    }
    OpenTextWebsiteAdvGlowButton->setEnabled(!grid->cellText(1, kUrlRow).isEmpty());
    CorpusTextHeaderHTMLabel->setHtml(QStringLiteral("<B>Text header:</B><BR>") + fieldText(details, "cb_header"));
}

// Moves the card to the block's middle sentence. CurrentCardOriginalSentenceID is left alone, so
// highlighting still refers to the sentence the card began with.
void Form5ConcordancePart::updatecurrentcardfromtextblock(DataSet &block)
{
    block.first();
    auto line = [&](const char *text, const char *id) {
        // Escaping comes first, so it acts on the sentence text alone and not on what
        // highlightedcardline adds.
        return kv::search::highlightedcardline(kv::concordance::escapecardtext(fieldText(block, text)),
                                               fieldInteger(block, id), CurrentCardOriginalSentenceID);
    };
    CurrentCardTopLine = line("m1_sentence_string", "idm1_corpus_sentences");
    CurrentCardMiddleLine = line("cb_sentence_string", "idcb_corpus_sentences");
    CurrentCardBottomLine = line("p1_sentence_string", "idp1_corpus_sentences");
    CurrentCardSentenceID = fieldInteger(block, "idcb_corpus_sentences");
    CurrentCardTopLinePositionSet = positionset(block, "m1_sentence_position_set");
    CurrentCardMiddleLinePositionSet = positionset(block, "cb_sentence_position_set");
    CurrentCardBottomLinePositionSet = positionset(block, "p1_sentence_position_set");
    kv::concordance::readcardparagraphsandspeakers(*this, block);
    showcurrentcardcontext();
    CurrentCardSentenceNumber = fieldInteger(block, "cb_sentence_number");
    // Only the current position moves; the starting position bar stays where
    // filltextinformationpage put it, so the two can be compared.
    if (const std::optional<double> at =
            kv::search::positionfromend(CurrentCardSentenceNumber, CurrentCardTotalSentences))
        TextInfoCurrentPositionAdvTrackBar->setValue(kv::search::roundposition(*at));
}

// The inner page is chosen first and the tab made visible before it is activated, so the tab opens
// directly on the text's information.
void Form5ConcordancePart::showtextinformationpage()
{
    TextInfoTabAdvOfficePager1->setActivePage(TextInformationTab);
    const int tab = MainOfficePager->indexOf(TextInfoTab);
    MainOfficePager->setTabVisible(tab, true);
    MainOfficePager->setActivePage(TextInfoTab);
}
