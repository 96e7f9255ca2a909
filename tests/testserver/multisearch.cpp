/*
 * Turns a search typed as boxes of words into lists of word ids, finds the places where those
 * words stand near each other, and packs results as tables. planMultiSearch resolves the words
 * against the listing and writes the search out as text through multiSearchInstructions.
 * readMultiSearchLine rebuilds the same search line by line, and findMultiHits runs it, so writer
 * and reader must agree on prefixes and numbering. The hits feed patternFrequencyPacket, while
 * plotPackets takes bare sentence and position pairs. No state is kept between calls: the corpus
 * and the `inListing` flags, indexed by text id - 1, are passed in.
 */
#include "multisearch.h"
#include "concordance.h"
#include "tablepacket.h"

#include "dataset/dataset.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <functional>
#include <map>

namespace kvtest {

using kv::dataset::DataSet;
using kv::dataset::FieldDef;
using kv::dataset::FieldType;

namespace {

// Reads the comma-separated numbers after a prefix of `from` characters. Empty items are skipped,
// so "3,,4" gives 3 and 4 and a bare prefix gives an empty list; callers that need a number check
// the size themselves. An item of blanks alone is not skipped and raises the error.
QList<int> numbersOf(const QString &line, qsizetype from)
{
    QList<int> numbers;
    for (const QString &item : line.mid(from).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = item.trimmed().toInt(&ok);
        if (!ok || n < 1)
            throw ConcordanceError(QStringLiteral("concinstructions: \"%1\" needs whole numbers from 1").arg(line));
        numbers << n;
    }
    return numbers;
}

// The listing's frequency of each word id, counted once per request.
QList<int> listingFrequencies(const Corpus &corpus, const QList<bool> &inListing)
{
    // Word ids count from 1, so the list has one slot more than there are types and can be indexed
    // by id directly.
    QList<int> counts(corpus.typeCount() + 1, 0);
    for (const CorpusSentence &s : corpus.sentences()) {
        if (inListing.value(s.text - 1)) {
            for (int id : s.ids)
                ++counts[id];
        }
    }
    return counts;
}

struct Box {
    // Distinct ids, in the order the box's words brought them in.
    QList<int> ids;
    bool unmatched = false; // words, none of them in the listing
    // The wildcard matches passed kMultiSearchWildcardForms; `ids` is still filled.
    bool tooWild = false;
};

// A box's words (CR LF between) as the listing's word ids; "*" stands for any letters when
// wildcards are on.
Box readBox(const Corpus &corpus, const QList<int> &frequencies, const QString &text, bool wildcards)
{
    Box box;
    int words = 0;
    // Counts matches, not distinct forms: a form that two wildcard words both match counts twice
    // towards the limit.
    int wildForms = 0;
    QSet<int> seen;
    for (const QString &raw : text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        const QString word = foldCase(raw.trimmed());
        if (word.isEmpty())
            continue;
        ++words;
        if (wildcards && word.contains(u'*')) {
            // The pieces between the stars are escaped, so that other pattern characters in a
            // typed word stand for themselves. "walk*" becomes "walk\p{L}*", which matches "walk"
            // and "walks" but not "walk2", since a star also stands for no letters and the match
            // must cover the whole form.
            QStringList parts = word.split(u'*');
            for (QString &part : parts)
                part = QRegularExpression::escape(part);
            const QString pattern = parts.join(QStringLiteral("\\p{L}*"));
            const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
            for (int id = 1; id <= corpus.typeCount(); ++id) {
                // Forms that occur only outside the listing neither enter the box nor count
                // towards the limit.
                if (frequencies.value(id) > 0 && re.match(corpus.wordForm(id)).hasMatch()) {
                    ++wildForms;
                    if (!seen.contains(id)) {
                        seen.insert(id);
                        box.ids << id;
                    }
                }
            }
            continue;
        }
        const int id = corpus.wordId(word);
        // Id 0 means the corpus does not know the word. Such a word is dropped quietly as long as
        // another word of the box is found.
        if (id && frequencies.value(id) > 0 && !seen.contains(id)) {
            seen.insert(id);
            box.ids << id;
        }
    }
    // A blank box has no words and so is not unmatched; it simply takes no part in the search.
    box.unmatched = words > 0 && box.ids.isEmpty();
    box.tooWild = wildForms > kMultiSearchWildcardForms;
    return box;
}

// Adds up how often a box's words occur in the listing. The ids must be distinct, as readBox
// leaves them, or a word would be counted twice.
int boxFrequency(const QList<int> &ids, const QList<int> &frequencies)
{
    int sum = 0;
    for (int id : ids)
        sum += frequencies.value(id);
    return sum;
}

} // namespace

QString citationOf(const Corpus &corpus, int textId)
{
    // Text ids and category numbers both count from 1, hence the shift for each lookup.
    const CorpusText &text = corpus.texts()[textId - 1];
    return QStringLiteral("%1 (%2)").arg(text.title, corpus.categories()[text.category - 1].name);
}

QList<MultiHit> findMultiHits(const Corpus &corpus, const QList<bool> &inListing, const MultiSearch &search)
{
    const int node = search.nodeBox - 1;
    // `others`, `otherIds`, `candidates` and `chosen` run in parallel: entry k of each belongs to
    // the same box.
    QList<int> others; // box indexes, in box order
    for (int b = 0; b < 5; ++b) {
        if (b != node && !search.boxes[b].isEmpty())
            others << b;
    }
    QList<QSet<int>> otherIds;
    for (int b : others)
        otherIds << QSet<int>(search.boxes[b].cbegin(), search.boxes[b].cend());
    const QSet<int> excluded(search.excluded.cbegin(), search.excluded.cend());

    QList<MultiHit> hits;
    // The ids are expected to be distinct, since a repeated one would list its hits twice. An id
    // without a word form is passed over.
    for (int nodeId : search.boxes[node]) {
        const QString form = corpus.wordForm(nodeId);
        if (form.isEmpty())
            continue;
        for (const Occurrence &o : corpus.occurrences(form)) {
            if (!inListing.value(o.text - 1))
                continue;
            // Sentence numbers within a text and positions within a sentence count from 1 in an
            // occurrence, but from 0 in the hits.
            const int index = corpus.texts()[o.text - 1].firstSentence + o.sentence - 1;
            const CorpusSentence &s = corpus.sentences()[index];
            if (std::any_of(s.ids.cbegin(), s.ids.cend(), [&](int id) { return excluded.contains(id); }))
                continue;
            const int p = o.position - 1;
            // Candidates of each other box, nearest first, the left one first on equal distance.
            QList<QList<int>> candidates;
            bool possible = true;
            for (qsizetype k = 0; k < others.size() && possible; ++k) {
                QList<int> at;
                for (int d = 1; d <= kMultiSearchReach; ++d) {
                    // With the node at 5 the places are tried as 4, 6, 3, 7, 2, 8, 1, 9. The
                    // distance starts at 1, so the node's own place is never a candidate.
                    for (int q : {p - d, p + d}) {
                        if (q < 0 || q >= s.ids.size() || !otherIds[k].contains(s.ids[q]))
                            continue;
                        // Drops places on the wrong side of the node early: with box 3 as node,
                        // box 1 must stand to its left and box 4 to its right. The order among the
                        // other boxes is checked once all places are chosen.
                        if (search.ordered && ((others[k] < node) != (q < p)))
                            continue;
                        at << q;
                    }
                }
                possible = !at.isEmpty();
                candidates << at;
            }
            if (!possible)
                continue;
            // The first assignment in candidate order that keeps the places apart, in box order
            // when ordered and side by side when no gaps are allowed.
            QList<int> chosen;
            // Backtracking search: takes a free candidate for box k, tries the later boxes, and
            // undoes the choice if they cannot be placed. On success `chosen` holds the places in
            // the order of `others`; with no other boxes the node alone succeeds.
            std::function<bool(qsizetype)> assign = [&](qsizetype k) {
                if (k == others.size()) {
                    QList<std::pair<int, int>> byBox{{node, p}}; // box, place
                    for (qsizetype i = 0; i < others.size(); ++i)
                        byBox.append({others[i], chosen[i]});
                    // Sorting by box number puts the node among the others, so that comparing
                    // neighbours checks the whole order.
                    std::sort(byBox.begin(), byBox.end());
                    int low = p;
                    int high = p;
                    for (qsizetype i = 0; i < byBox.size(); ++i) {
                        low = qMin(low, byBox[i].second);
                        high = qMax(high, byBox[i].second);
                        if (search.ordered && i > 0 && byBox[i].second <= byBox[i - 1].second)
                            return false;
                    }
                    // The places are all different, so they are side by side exactly when their
                    // span equals their number: 4, 5, 6 span 3 for three boxes, while 4, 5, 7 span
                    // 4 and fail.
                    return !search.noGaps || high - low + 1 == byBox.size();
                }
                for (int q : candidates[k]) {
                    if (chosen.contains(q))
                        continue;
                    chosen << q;
                    if (assign(k + 1))
                        return true;
                    chosen.removeLast();
                }
                return false;
            };
            if (!assign(0))
                continue;
            hits.append({index, QList<int>{p} + chosen});
        }
    }
    // Hits were gathered node word by node word, so they need sorting to come out in corpus order.
    std::sort(hits.begin(), hits.end(), [](const MultiHit &a, const MultiHit &b) {
        return a.sentence != b.sentence ? a.sentence < b.sentence : a.positions.first() < b.positions.first();
    });
    return hits;
}

// Writes only what differs from an empty search: empty boxes and switches that are off get no
// line, and the reader's defaults stand for them. Box 2 with ids 7 and 9 becomes "msbox:2,7,9".
QString multiSearchInstructions(const MultiSearch &search)
{
    QStringList lines{QStringLiteral("msnode:%1").arg(search.nodeBox)};
    auto idsText = [](const QList<int> &ids) {
        QStringList items;
        for (int id : ids)
            items << QString::number(id);
        return items.join(u',');
    };
    for (int b = 0; b < 5; ++b) {
        if (!search.boxes[b].isEmpty())
            lines << QStringLiteral("msbox:%1,%2").arg(b + 1).arg(idsText(search.boxes[b]));
    }
    if (!search.excluded.isEmpty())
        lines << QStringLiteral("msexclude:") + idsText(search.excluded);
    if (search.ordered)
        lines << QStringLiteral("msordered:y");
    if (search.noGaps)
        lines << QStringLiteral("msnogaps:y");
    return lines.join(QStringLiteral("\n\r"));
}

// Each line sets one part of `search` and leaves the rest, so the caller passes the same object
// for all lines. A second line for the same box replaces the first.
bool readMultiSearchLine(const QString &line, MultiSearch &search)
{
    if (line.startsWith(u"msnode:")) {
        const QList<int> n = numbersOf(line, 7);
        if (n.size() != 1 || n.first() > 5)
            throw ConcordanceError(QStringLiteral("concinstructions: \"%1\" is not \"msnode:1\" to 5").arg(line));
        search.nodeBox = n.first();
    } else if (line.startsWith(u"msbox:")) {
        const QList<int> n = numbersOf(line, 6);
        // A box line needs its number and at least one id, which fits the writer's leaving out
        // empty boxes.
        if (n.size() < 2 || n.first() > 5)
            throw ConcordanceError(QStringLiteral("concinstructions: \"%1\" is not \"msbox:BOX,ID,...\"").arg(line));
        search.boxes[n.first() - 1] = n.mid(1);
    } else if (line.startsWith(u"msexclude:")) {
        search.excluded = numbersOf(line, 10);
    } else if (line.startsWith(u"msordered:")) {
        // Any value but "y" turns the switch off without an error.
        search.ordered = line.mid(10).trimmed() == u"y";
    } else if (line.startsWith(u"msnogaps:")) {
        search.noGaps = line.mid(9).trimmed() == u"y";
    } else {
        return false;
    }
    return true;
}

MultiSearchPlan planMultiSearch(const Corpus &corpus, const QList<bool> &inListing, const MultiSearchQuery &query)
{
    if (query.nodeBox < 1 || query.nodeBox > 5)
        throw ConcordanceError(QStringLiteral("nodeiswordno %1 is not a box (1 to 5)").arg(query.nodeBox));
    const QList<int> frequencies = listingFrequencies(corpus, inListing);
    MultiSearchPlan plan;
    plan.search.nodeBox = query.nodeBox;
    plan.search.ordered = query.ordered;
    plan.search.noGaps = query.noGaps;
    // The boxes in box order: the node box, and the others around it.
    QList<QString> texts;
    // `other` advances only past boxes that are not the node. With node box 3 the order is
    // others[0], others[1], nodes, others[2], others[3].
    for (int b = 1, other = 0; b <= 5; ++b)
        texts << (b == query.nodeBox ? query.nodes : query.others[other++]);
    std::array<int, 5> boxFreqs{};
    for (int b = 0; b < 5; ++b) {
        const Box box = readBox(corpus, frequencies, texts[b], query.wildcards);
        plan.search.boxes[b] = box.ids;
        if (box.unmatched)
            plan.problemBoxes |= 1 << b;
        if (box.tooWild)
            plan.wildcardBoxes |= 1 << b;
        boxFreqs[b] = boxFrequency(box.ids, frequencies);
    }
    // Only the ids are used: excluded words missing from the listing, or wildcards matching too
    // many forms, do not refuse the search.
    plan.search.excluded = readBox(corpus, frequencies, query.excluded, query.wildcards).ids;
    // A blank node box also ends here, with no problem bit set. The command stays empty.
    if (plan.problemBoxes || plan.wildcardBoxes || plan.search.boxes[query.nodeBox - 1].isEmpty())
        return plan;
    // The node advice: the rarest other box, when far rarer than the node.
    if (!query.overrideOptimisation) {
        int rarest = -1;
        // `position` numbers the other boxes from 2, skipping the node: with node box 3, box 4
        // gets position 4 and box 2 gets 3. On equal frequency the earlier box is kept.
        for (int b = 0, position = 2; b < 5; ++b) {
            if (b == query.nodeBox - 1)
                continue;
            if (!plan.search.boxes[b].isEmpty() && (rarest < 0 || boxFreqs[b] < boxFreqs[rarest])) {
                rarest = b;
                plan.changeNodeTo = position;
            }
            ++position;
        }
        // The advice needs the other box to be more than ten times rarer. For a node frequency of
        // 500, 50 keeps the node and 49 advises the change. The 64-bit product avoids overflow.
        if (rarest < 0 || qint64(boxFreqs[rarest]) * 10 >= qint64(boxFreqs[query.nodeBox - 1]))
            plan.changeNodeTo = 1;
        if (plan.changeNodeTo != 1)
            return plan;
    }
    QStringList command;
    const QString start = query.commandWithLimits.trimmed();
    if (!start.isEmpty())
        command << start;
    command << multiSearchInstructions(plan.search);
    plan.command = command.join(QStringLiteral("\n\r"));
    return plan;
}

QByteArray patternFrequencyPacket(const Corpus &corpus, const QList<bool> &inListing, const QList<MultiHit> &hits)
{
    std::map<QString, int> counts;
    for (const MultiHit &h : hits) {
        // Positions start with the node, so they are sorted to read as in the sentence: 7, 5, 9
        // becomes 5, 7, 9. Words standing between them are not part of the pattern.
        QList<int> places = h.positions;
        std::sort(places.begin(), places.end());
        QStringList words;
        for (int q : places)
            words << corpus.sentences()[h.sentence].words[q];
        ++counts[words.join(u' ')];
    }
    qint64 tokens = 0;
    for (const CorpusText &t : corpus.texts()) {
        if (inListing.value(t.id - 1))
            tokens += t.tokenCount;
    }
    QList<std::pair<QString, int>> rows(counts.cbegin(), counts.cend());
    // The map already yields the patterns in ordinal order, and the stable sort keeps that order
    // among equal frequencies.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QList<QVariantList> out;
    // 3 hits in 1,500,000 tokens give 2.0 per million; a listing without tokens gives 0 instead of
    // a division by zero.
    for (const auto &[pattern, freq] : rows)
        out.append({pattern, freq, tokens > 0 ? 1e6 * freq / double(tokens) : 0.0});
    return packetOf({{QStringLiteral("pattern"), FieldType::String, 255},
                     {QStringLiteral("freq"), FieldType::Int32},
                     {QStringLiteral("per_million"), FieldType::Float}},
                    out);
}

std::array<QByteArray, 2> plotPackets(const Corpus &corpus, const QList<bool> &inListing, const QList<PlotHit> &hits,
                                      int plotLimit)
{
    QList<bool> plotted = inListing;
    if (plotLimit > 0) {
        int taken = 0;
        for (qsizetype t = 0; t < plotted.size(); ++t) {
            // Only listed texts raise `taken`: flags yes, no, yes, yes with a limit of 2 leave the
            // first and third texts.
            if (plotted[t] && ++taken > plotLimit)
                plotted[t] = false;
        }
    }
    QList<QVariantList> texts;
    // Turns a place in a sentence into one in its text: after sentences of 10 and 8 words,
    // position 3 of the next is word 21.
    QList<int> wordsBefore(corpus.sentences().size(), 0); // in its text
    for (const CorpusText &t : corpus.texts()) {
        int before = 0;
        for (int i = t.firstSentence; i < t.firstSentence + t.sentenceCount; ++i) {
            wordsBefore[i] = before;
            before += int(corpus.sentences()[i].ids.size());
        }
        // A plotted text gets its row even when it has no hit.
        if (plotted.value(t.id - 1))
            texts.append({t.id, t.tokenCount});
    }
    QList<PlotHit> ordered = hits;
    std::sort(ordered.begin(), ordered.end(), [](const PlotHit &a, const PlotHit &b) {
        return a.sentence != b.sentence ? a.sentence < b.sentence : a.position < b.position;
    });
    QList<QVariantList> rows;
    // Each text's citation is built once and reused for its later hits.
    QHash<int, QString> citations;
    for (const PlotHit &h : ordered) {
        const int text = corpus.sentences()[h.sentence].text;
        if (!plotted.value(text - 1))
            continue;
        auto citation = citations.constFind(text);
        if (citation == citations.cend())
            citation = citations.insert(text, citationOf(corpus, text));
        rows.append({text, wordsBefore[h.sentence] + h.position, *citation});
    }
    // The order matters to callers: the hit table first, then the text table.
    return {packetOf({{QStringLiteral("cb_corpus_text"), FieldType::Int32},
                      {QStringLiteral("cb_word_number"), FieldType::Int32},
                      {QStringLiteral("citationfield"), FieldType::String, 255}},
                     rows),
            packetOf({{QStringLiteral("idcb_corpus_texts"), FieldType::Int32},
                      {QStringLiteral("cb_max_word_number"), FieldType::Int32}},
                     texts)};
}

} // namespace kvtest
