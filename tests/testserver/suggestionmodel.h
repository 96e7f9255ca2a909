#pragma once

// The lookups that help while the user types, computed from the server's own index: completions,
// units, stems and similar meanings of a word; labels; sounds-like words; counts of words and
// phrases; word families; and the word and pattern frequencies of the string breakdown.
// docs/testserver.md describes every table.

#include "corpus.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kvtest {

// The texts a listing holds, by text id - 1.
using TextSelection = QList<bool>;

// How often the word occurs in the selected texts.
int wordCount(const Corpus &corpus, const TextSelection &texts, const QString &word);

// How often the phrase occurs inside one sentence of the selected texts: its words in order,
// side by side, where a ".." between two words stands for one to three words of any kind.
int phraseCount(const Corpus &corpus, const TextSelection &texts, const QString &phrase);

struct Suggestions {
    QByteArray autocomplete, automwu, stems, meanings; // `themwu` String 255, `cb_freq` Int32 each
    bool partwordexists = false;
};

// Datasets 1 and 2: completions of the part word (most frequent first, then ordinal order),
// two-word units holding the word, the word's family (familyStem) and its similar meanings
// (the list in similarmeanings.txt) that the texts hold; each at most `limit` rows, a zero-row
// packet when there is none. partwordexists: a word of the texts begins with the part word.
// Dataset 4 (a word combination, gaps written ".."): stems are the combination's own count
// when it occurs; meanings the three-word to five-word units that begin with its first word
// and hold every word of it.
Suggestions allSuggestions(const Corpus &corpus, const TextSelection &texts, const QString &partword,
                           const QString &wholestring, int dataset, int limit);

// The labels whose text holds the string (A to Z folded): the categories (`tag_type` 0, id the
// category id) and the texts (`tag_type` 2, id the text id) of the selection, with
// `idcb_metadata` Int32, `meta_text` String 255, `meta_freq` Int32 (the words under the label),
// `tag_type` Int32; categories first, each kind in id order.
QByteArray labelSuggestions(const Corpus &corpus, const TextSelection &texts, const QString &partstring);

// Words of the texts within edit distance 2 of the word, the word itself left out: nearest
// first, then most frequent, then ordinal order, at most 10 (`themwu`, `cb_freq`).
QByteArray soundsLikePacket(const Corpus &corpus, const TextSelection &texts, const QString &word);

// The stem of the suffix rule: a word loses the first of "ing", "ed", "es", "er", "s", "ly"
// it ends with, when at least three letters stay.
QString familyStem(const QString &word);

// Every word of the texts whose stem is the stem of one of the words (blank or line-break
// separated), CR LF between them, in the order of first appearance in the corpus.
QString wordFamily(const Corpus &corpus, const TextSelection &texts, const QString &setofwords);

struct WordFrequencies {
    QString wordsnotfound;    // CR LF between the items the texts do not hold
    QByteArray wordsfound;    // `word_order` Int32 (1.. in the sent list), `themwu` String 255, `cb_freq` Int32
    QByteArray patternsfound; // `themwu` String 255, `cb_freq` Int32: each pattern found at least once
};

// The items of the list (CR LF separated). For each found word W1, the words that follow it in
// the list within four places (W2 .. W5, by their place) make the patterns: W1 with any of
// them in order, skipped places written " .. ".
WordFrequencies freqsOfWords(const Corpus &corpus, const TextSelection &texts, const QString &lexiconlist);

} // namespace kvtest
