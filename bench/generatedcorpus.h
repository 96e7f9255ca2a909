/*
 * Builds a word list, then a table of running weights, and draws words from it until enough tokens
 * are made, appending one name and one text per round. One generator feeds every choice in
 * sequence, so adding, dropping or reordering a draw changes everything after it.
 */
#pragma once

// The generated corpus of the DIY benchmarks: 10 million tokens of made-up words, the same on
// every run.

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

// Deterministic text with a Zipf-like vocabulary, sentences of 4 to 30 words with commas,
// capitals and full stops, and paragraphs of a few sentences.
inline void generate(std::int64_t tokens, QStringList &names, QStringList &texts)
{
    std::mt19937_64 random(20261212);
    static const char *syllables[] = {"ka",  "lo",  "mi", "ne", "ru", "sa", "ti", "vo",  "ze", "pra",
                                      "sto", "gle", "an", "er", "is", "on", "ul", "tha", "ch", "mb"};
    const int vocabulary = 60000;
    QStringList words;
    for (int w = 0; w < vocabulary; ++w) {
        QString word;
        for (int s = 0, n = 1 + int(random() % 4); s < n; ++s)
            word += QLatin1String(syllables[random() % 20]);
        words << word;
    }
    std::vector<double> cdf(vocabulary);
    double sum = 0;
    // Running sums of 1/(w + 1): 1, 1.5, 1.83 and so on, so early words come up far more often.
    for (int w = 0; w < vocabulary; ++w)
        cdf[std::size_t(w)] = sum += 1.0 / (w + 1);
    std::uniform_real_distribution<double> uniform(0, sum);
    const std::int64_t perText = 20000;
    std::int64_t made = 0;
    for (int t = 1; made < tokens; ++t) {
        QString text;
        std::int64_t inText = 0;
        // Checked only between paragraphs, so a text can pass either limit by part of one.
        while (inText < perText && made + inText < tokens) {
            for (int s = 0, sentences = 1 + int(random() % 5); s < sentences; ++s) {
                const int length = 4 + int(random() % 27);
                for (int k = 0; k < length; ++k) {
                    // The first sum not below the draw picks the word: 1.2 gives index 1. The
                    // clamp keeps the index inside the list.
                    const auto w = std::lower_bound(cdf.begin(), cdf.end(), uniform(random)) - cdf.begin();
                    QString word = words[qsizetype(std::min<std::ptrdiff_t>(w, vocabulary - 1))];
                    if (k == 0)
                        word[0] = word[0].toUpper();
                    text += word;
                    if (k + 1 < length && random() % 9 == 0) {
                        text += u',';
                        ++inText;
                    }
                    text += k + 1 < length ? u' ' : u'.';
                }
                text += u' ';
                // Punctuation counts too: 10 words with 2 commas and the full stop make 13.
                inText += length + 1;
            }
            text += QStringLiteral("\n\n");
        }
        made += inText;
        names << QStringLiteral("generated%1").arg(t, 4, 10, QLatin1Char('0'));
        texts << text;
    }
}
