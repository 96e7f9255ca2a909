/*
 * Turns a stream of word pairs into one score row per sentence. add() sees from a changed sentence
 * or first-word number that something has ended, closes it, and passes the pair to
 * scorewordpair(), which sums the bands and writes the pair lines. finishsentencescore() makes
 * averages and a shaded piece of text from a word's sums, and addsentencescorerow() averages those
 * over the words. Pairs must arrive grouped by sentence and first word, and finish() must follow
 * the last one, or the last sentence gets no row.
 */
#include "sentencemwu.h"

#include <array>
#include <cmath>

namespace kv::results {

namespace {

const QString kLinkEnd = QStringLiteral("</A>");

// Halves to even, as every rounding of these scores.
int roundeven(double v)
{
    // nearbyint follows the current rounding mode, by default to nearest with ties to even: 2.5
    // gives 2 and 3.5 gives 4.
    return int(std::nearbyint(v));
}

// The score of a line, 10 less a third of the sum of three bands (0 to 30), as "%4.2f" writes
// it; a line of one measure takes three times its band. Made once: a table writes it per line.
const QString &scoretext(int bandsum)
{
    // One text for each sum from 0 to 30, so the caller must stay in that range: 0 gives 10.00, 7
    // gives 7.67 and 30 gives 0.00.
    static const std::array<QString, 31> texts = [] {
        std::array<QString, 31> t;
        for (int s = 0; s <= 30; ++s)
            t[size_t(s)] = QString::asprintf("%4.2f", 10 - s / 3.0);
        return t;
    }();
    return texts[size_t(bandsum)];
}

// A colour part of 0 to 255 as "%02X" writes it.
void appendhex(QString &out, int v)
{
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    out += QChar(digits[(v >> 4) & 15]);
    out += QChar(digits[v & 15]);
}

} // namespace

int thresholdband(double value, const SliceLimits &limits)
{
    // limits[0] is not read. A value equal to a limit does not pass it, so only a value above the
    // slice-1 limit gets band 0. The test of band comes first and keeps the index from reaching
    // 11.
    int band = 0;
    while (band < 10 && double(limits[band + 1]) >= value)
        ++band;
    return band;
}

void SentenceMWUScorer::startword(const SentencePair &pair)
{
    m_word = pair.word1num;
    m_wordstr = pair.text(SentenceText::Word1);
    m_k = 1;
    m_bandsums.fill(0);
}

void SentenceMWUScorer::add(const SentencePair &pair)
{
    // The sentence is tested before the word: two sentences in a row can share a first-word
    // number, and the word test alone would merge them.
    if (!m_open || pair.sentencenum != m_sentence) {
        if (m_open) {
            finishsentencescore();
            addsentencescorerow();
        }
        m_open = true;
        m_sentence = pair.sentencenum;
        m_shaded.clear();
        m_midata.clear();
        m_deltapdata.clear();
        m_lldata.clear();
        m_sumt = m_sumd = m_summ = m_sumr = m_suml = 0;
        m_zmi = m_zr = m_zl = 0;
        m_w = 1;
        startword(pair);
    } else if (pair.word1num != m_word) {
        finishsentencescore();
        ++m_w;
        startword(pair);
    } else {
        ++m_k;
    }
    scorewordpair(pair);
}

void SentenceMWUScorer::finish()
{
    if (!m_open)
        return;
    finishsentencescore();
    addsentencescorerow();
    m_open = false;
}

void SentenceMWUScorer::scorewordpair(const SentencePair &pair)
{
    const SentenceThresholds &x = m_thresholds;
    const int bands[6] = {thresholdband(pair.tscore, x.tscore),     thresholdband(pair.dicescore, x.dicescore),
                          thresholdband(pair.mi3score, x.mi3score), thresholdband(pair.deltap, x.deltap),
                          thresholdband(pair.deltaplr, x.deltaplr), thresholdband(pair.ll, x.ll)};
    // Summed before the early return below, so a pair that writes no line still counts in its
    // word's averages.
    for (int i = 0; i < 6; ++i)
        m_bandsums[i] += bands[i];
    // A value in the weakest band counts as absent.
    auto kept = [&](int i, double v) { return bands[i] == 10 ? 0.0 : v; };
    const double t = kept(0, pair.tscore), d = kept(1, pair.dicescore), m = kept(2, pair.mi3score),
                 r = kept(4, pair.deltaplr), l = kept(5, pair.ll);
    if (t + d + m + r + l <= 0 || pair.word1num >= pair.word2num)
        return;
    const QString word1 = pair.text(SentenceText::Word1), word2 = pair.text(SentenceText::Word2);
    auto line = [&](QString &data, int bandsum, QLatin1StringView join) {
        data += scoretext(bandsum);
        data += u'\t';
        data += word1;
        data += join;
        data += word2;
    };
    if (t + d + m > 0) {
        line(m_midata, bands[0] + bands[1] + bands[2], QLatin1StringView(" | "));
        for (SentenceText measure : {SentenceText::TScore, SentenceText::DiceScore, SentenceText::MI3Score}) {
            m_midata += u'\t';
            m_midata += pair.text(measure);
        }
        m_midata += QLatin1StringView("\r\n");
    }
    if (r > 0) {
        // A single band is tripled to fill the 0 to 30 scale of scoretext(): band 2 gives 6 and
        // the text 8.00.
        line(m_deltapdata, 3 * bands[4], QLatin1StringView(" * "));
        m_deltapdata += u'\t';
        m_deltapdata += pair.text(SentenceText::DeltaPLR);
        m_deltapdata += QLatin1StringView("\r\n");
    }
    if (l > 0) {
        line(m_lldata, 3 * bands[5],
             pair.word2num == pair.word1num + 1 ? QLatin1StringView(" ") : QLatin1StringView(" .. "));
        m_lldata += u'\t';
        m_lldata += pair.text(SentenceText::LL);
        m_lldata += QLatin1StringView("\r\n");
    }
}

void SentenceMWUScorer::finishsentencescore()
{
    const int k = m_k;
    if (k <= 0)
        return;
    const int sumt = m_bandsums[0], sumd = m_bandsums[1], summ = m_bandsums[2], sumr = m_bandsums[4],
              suml = m_bandsums[5];
    // A sum of 10 for each of the k pairs means the word has no evidence in that measure. The
    // first group needs this of all three of its measures at once.
    if (sumt == 10 * k && sumd == 10 * k && summ == 10 * k)
        ++m_zmi;
    if (sumr == 10 * k)
        ++m_zr;
    if (suml == 10 * k)
        ++m_zl;
    const double mt = double(sumt) / k, md = double(sumd) / k, mm = double(summ) / k, mr = double(sumr) / k,
                 ml = double(suml) / k;
    // Each colour part runs from 255 at a mean band of 0 down to 185 at 10, so weaker words come
    // out darker. With mr = 5 the red part is 255 - 35 = 220, written DC.
    const int rr = 255 - roundeven(mr / 10 * 70);
    const int gg = 255 - roundeven((mt + md + mm) / 30 * 70);
    const int bb = 255 - roundeven(ml / 10 * 70);
    m_shaded += QLatin1StringView("<FONT bgcolor=\"#");
    appendhex(m_shaded, rr);
    appendhex(m_shaded, gg);
    appendhex(m_shaded, bb);
    m_shaded += QLatin1StringView("\">");
    m_shaded += m_wordstr;
    m_shaded += QLatin1StringView(" </FONT>");
    m_sumt += mt;
    m_sumd += md;
    m_summ += mm;
    m_sumr += mr;
    m_suml += ml;
}

void SentenceMWUScorer::addsentencescorerow()
{
    const double w = m_w;
    SentenceScoreRow row;
    row.sentencenum = m_sentence;
    row.score = 10 - (m_sumt / w + m_sumd / w + m_summ / w + m_sumr / w + m_suml / w) / 5;
    // w is at least 1 here and, being a double, keeps the division from truncating. With 4 words
    // of which 1 lacks evidence, 3 / 4 gives 75.
    row.mipercent = roundeven((w - m_zmi) / w * 100);
    row.deltappercent = roundeven((w - m_zr) / w * 100);
    row.llpercent = roundeven((w - m_zl) / w * 100);
    row.midata = m_midata;
    row.deltapdata = m_deltapdata;
    row.lldata = m_lldata;
    row.shaded = m_shaded;
    m_rows.append(row);
}

QString sentencelinkshown(const QString &cell)
{
    // Together with sentencelinkdata() this splits a cell without loss: one that has no end tag is
    // shown whole and has no data.
    const qsizetype at = cell.indexOf(kLinkEnd);
    return at < 0 ? cell : cell.left(at + kLinkEnd.size());
}

QString sentencelinkdata(const QString &cell)
{
    const qsizetype at = cell.indexOf(kLinkEnd);
    return at < 0 ? QString() : cell.mid(at + kLinkEnd.size());
}

} // namespace kv::results
