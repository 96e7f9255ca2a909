#pragma once

// The feature sets the server writes into its concordance lines, computed from the text by
// rules of its own (docs/testserver.md, "The feature sets"): where a sentence stands, what kind
// of sentence it is, and per word its part of speech, article, verb group, place, quotation and
// preposition levels, feeling and repetition.

#include "corpus.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kvtest {

// The five sets of one word, as the line record carries them.
struct WordFeatureSets {
    int word = 0;         // article code in bits 5-7
    int context = 0;      // 0x01 basic have, 0x02 basic be, 0x04 passive, modal code in bits 4-7
    int bracketQuote = 0; // quotation nibble, preposition level in bits 4-7
    int additional = 0;   // part of speech in bits 0-2, feeling 0x08/0x10/0x20, repetition 0x40/0x80
    int position = 0;     // 0x01 first fifth .. 0x08 last fifth, 0x10 has a verb, 0x20 before it
    bool operator==(const WordFeatureSets &) const = default;
};

// Brown tags of a sentence's words: the corpus's own tags where it has them, else those of the
// server's small rule-based tagger.
QStringList wordTags(const CorpusSentence &sentence);
// The tagger alone, over the sentence's string (tags lower-case, Brown style).
QStringList tagSentence(const QString &sentence);
// The part-of-speech tag a word counts as: no "fw-" prefix, nothing after "-" or "+".
QString baseTag(const QString &tag);
// Part-of-speech code of a Brown tag: 1 noun, 2 proper noun, 3 pronoun, 4 verb, 5 adjective,
// 6 adverb, 7 number, 0 anything else.
int partOfSpeechCode(const QString &tag);

// 0x01 title, 0x02 heading, 0x04 first and 0x08 last body paragraph, 0x10 first and 0x20 last
// sentence of its paragraph, 0x40 first sentence after a heading. `index` into Corpus::sentences().
int sentencePositionSet(const Corpus &corpus, int index);
// Whether a sentence follows another of its paragraph: then the string the server sends carries
// the blank between them at its start, and positions in it count that blank.
bool sentenceHasLeadingBlank(const Corpus &corpus, int index);
// The sentence's string as the server sends it in lines and texts alike.
QString sentenceStringAsSent(const Corpus &corpus, int index);
// 0x01 negated, 0x08 subordinate clause, 0x10 reporting clause.
int sentenceTypeSet(const CorpusSentence &sentence);
// The five sets of every word of a sentence, in word order.
QList<WordFeatureSets> wordFeatureSets(const Corpus &corpus, int index);
// The same for every sentence of a text (id from 1), in one pass over it.
QList<QList<WordFeatureSets>> textWordFeatureSets(const Corpus &corpus, int textId);

} // namespace kvtest
