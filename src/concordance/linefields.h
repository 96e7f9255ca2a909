#pragma once

// The display fields of concordance lines: the context parts cut to the KWIC window, the
// sort keys, the card caption and the card lines. Widget-free; the main window's
// preparelinefields(side) calls preparelinefields(table, ...) below.

#include <QString>
#include <QStringList>

#include <functional>

namespace kv::dataset {
class DataSet;
}

namespace kv::concordance {

// Characters of context kept on each side of the node, sentence part and neighbour together.
inline constexpr int kContextWindow = 275;

inline constexpr QChar kCutMark = QChar(0x2014);      // "—" where a context was cut
inline constexpr QChar kEllipsis = QChar(0x2026);     // "…" where a card's text goes on
inline constexpr QChar kNbsp = QChar(0x00A0);         // filler of an empty sort-key word
inline constexpr QChar kSentenceJoin = QChar(0x200B); // where the node sentence meets its neighbour

// Sentence position flags.
enum SentencePosition : int {
    spTextTitle = 0x01,
    spHeading = 0x02,
    spFirstParagraph = 0x04,
    spLastParagraph = 0x08,
    spFirstInParagraph = 0x10,
    spLastInParagraph = 0x20,
    spFollowsHeading = 0x40,
};

// Moves a 1-based cut position in `text` by `step` (-1 or +1) until it stands on a blank,
// stopping at 1 and at the text's length; a position at or past the end is left as it is.
int nextwordboundary(const QString &text, int position, int step);

// Corpus text (a sentence, speaker, caption, category or citation) made safe to stand in
// card markup: "&", "<" and ">" as entities, so that it is never read as a tag.
QString escapecardtext(const QString &text);

// False only for a speaker marker line: " #Speaker:...#", at least 11 characters.
bool isnotspeakerline(const QString &text);

// The caption and the sort keys of a line, before the trimming the table fields get.
struct NodeContextSplit {
    QString caption;
    QString reversedLeftContext, revL2, revL3, revL4; // L1 L2 L3 L4 and its rotations
    QString rightKwic, r2, r3, r4;                    // R1 R2 R3 R4 and its rotations
};
// `bits`: the low eight bits of cb_left_right, naming the words that go into the caption.
NodeContextSplit splitnodecontext(const QString &leftkwic, const QString &node, const QString &rightkwic, int bits);

// What the context parts and the card lines are made from: one line's sentences and marks.
// Positions are 1-based in UTF-16 code units of `sentence`.
struct LineSource {
    QString sentence, previous, next; // the node sentence and its neighbours
    int wordStart = 0, wordEnd = 0;
    int paragraph = 0, previousParagraph = 0, nextParagraph = 0; // an empty number reads as 0
    int position = 0, previousPosition = 0, nextPosition = 0;    // sentence position flags
    bool hasPrevious = false, hasNext = false; // a neighbour is there when its flags field is not empty
    QString speaker, previousSpeaker, nextSpeaker;
};

// The node sentence's text left and right of the node and the neighbours' text, cut to the
// window, each with "—" where it was cut.
struct ContextParts {
    QString previous, left, right, next;
    bool cutPrevious = false, cutLeft = false, cutRight = false, cutNext = false;
};
ContextParts cutcontexts(const LineSource &line);

QString leftfull(const LineSource &line, const ContextParts &parts);
QString rightfull(const LineSource &line, const ContextParts &parts);

enum class CardLayout { A1, A2, B1, B2 };

struct CardLines {
    CardLayout layout = CardLayout::A1;
    QString topLine, nodeLeft, node, nodeRight, bottomLine;
    QString topSpeaker, nodeSpeaker, nodeAloneSpeaker, bottomSpeaker;
    bool writesBottomSpeaker = true; // layout B1 leaves the bottom speaker as it is
};
// `nodeString`: the node as the table holds it.
CardLines buildcardlines(const LineSource &line, const ContextParts &parts, const QString &nodeString);

// The cb_category of a category id in a categories table keyed on idcb_text_categories: the
// current record when it already has the id, else the record found by key (the cursor moves
// to it); "General" when there is none or the table is closed.
QString categoryname(kv::dataset::DataSet &categories, int id);

// Completes the display fields of every line of a table in the line layout, in natural
// order (the table's index is cleared first): fills what is empty, numbers rowid where it is
// 0 and leaves a fully prepared line alone. Returns the number of lines.
int preparelinefields(kv::dataset::DataSet &lines, const std::function<QString(int)> &categoryname);

// The fields of a line answer that the window reads: those preparelinefields reads and
// writes, the priming features, the orders' keys, and what a card and the Text Info tab take
// from a line.
QStringList linefieldsread();

} // namespace kv::concordance
