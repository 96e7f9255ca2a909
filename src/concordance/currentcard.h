#pragma once

// The expanded card of the Text Info tab: the current-card fields and the card text built from
// them, without widgets. The main window holds the fields; its showcurrentcardcontext puts the
// text through the display options' spacing into the card label.

#include <QString>

namespace kv::dataset {
class DataSet;
}

namespace kv::concordance {

struct CurrentCardFields {
    QString CurrentCardDb;     // "db:" and the corpus schema
    QString CurrentCardHeader; // mini-HTML: caption, category and citation
    QString CurrentCardTopLine, CurrentCardMiddleLine, CurrentCardBottomLine;
    QString CurrentCardTopLineSpeaker, CurrentCardNodeSpeaker, CurrentCardNodeAloneSpeaker,
        CurrentCardBottomLineSpeaker;
    int CurrentCardTopLineParagraphNumber = 0, CurrentCardMiddleLineParagraphNumber = 0,
        CurrentCardBottomLineParagraphNumber = 0;
    // Sentence position flags; -1: the sentence is not there.
    int CurrentCardTopLinePositionSet = -1, CurrentCardMiddleLinePositionSet = -1,
        CurrentCardBottomLinePositionSet = -1;
    int CurrentCardOriginalSentenceID = 0, CurrentCardTextID = 0, CurrentCardSentenceID = 0;
    int CurrentCardOriginalSentenceNumber = 0, CurrentCardTotalSentences = 0, CurrentCardSentenceNumber = 0;
};

// The paragraph numbers and the speakers (escaped) of the card's three sentences, from the
// current row of a table that names them m1_, cb_ and p1_: a concordance line or a block of its
// text. A field the table lacks or leaves empty reads as 0 or as no speaker.
void readcardparagraphsandspeakers(CurrentCardFields &card, kv::dataset::DataSet &row);

// The card text, before the spacing of the display options.
QString currentcardtext(const CurrentCardFields &card);

// The header of a card opened on a concordance line; the texts are plain and escaped here.
QString currentcardheader(const QString &caption, const QString &category, const QString &citation);
// The header of a text shown from its start, from the corpus text list.
QString textdetailsheader(const QString &category, const QString &citation);

// The sentence the scroll buttons move to: -1 up, +1 down, 0 when the card already keeps the
// first (last) sentence of the text just above (below) its middle.
int currentcardscroll(bool up, int sentencenumber, int totalsentences);

} // namespace kv::concordance
