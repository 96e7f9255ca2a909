#include "sentencemwu.h"

#include <cmath>

namespace kv::results {

namespace {

const QString kLinkEnd = QStringLiteral("</A>");

// Halves to even, as every rounding of these scores.
int roundeven(double v)
{
    return int(std::nearbyint(v));
}

QString scoretext(double score)
{
    return QString::asprintf("%4.2f", score);
}

} // namespace

int thresholdband(double value, const SliceLimits &limits)
{
    int band = 0;
    while (band < 10 && double(limits[band + 1]) >= value)
        ++band;
    return band;
}

void SentenceMWUScorer::startword(const SentencePair &pair)
{
    m_word = pair.word1num;
    m_wordstr = pair.word1str;
    m_k = 1;
    m_bandsums.fill(0);
}

void SentenceMWUScorer::add(const SentencePair &pair)
{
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
    for (int i = 0; i < 6; ++i)
        m_bandsums[i] += bands[i];
    // A value in the weakest band counts as absent.
    auto kept = [&](int i, double v) { return bands[i] == 10 ? 0.0 : v; };
    const double t = kept(0, pair.tscore), d = kept(1, pair.dicescore), m = kept(2, pair.mi3score),
                 r = kept(4, pair.deltaplr), l = kept(5, pair.ll);
    if (t + d + m + r + l <= 0 || pair.word1num >= pair.word2num)
        return;
    const QString tab = QStringLiteral("\t"), end = QStringLiteral("\r\n");
    if (t + d + m > 0)
        m_midata += scoretext(10 - (bands[0] + bands[1] + bands[2]) / 3.0) + tab + pair.word1str +
                    QStringLiteral(" | ") + pair.word2str + tab + pair.tscoretext + tab + pair.dicescoretext + tab +
                    pair.mi3scoretext + end;
    if (r > 0)
        m_deltapdata += scoretext(10 - bands[4]) + tab + pair.word1str + QStringLiteral(" * ") + pair.word2str + tab +
                        pair.deltaplrtext + end;
    if (l > 0) {
        const QString join = pair.word2num == pair.word1num + 1 ? QStringLiteral(" ") : QStringLiteral(" .. ");
        m_lldata += scoretext(10 - bands[5]) + tab + pair.word1str + join + pair.word2str + tab + pair.lltext + end;
    }
}

void SentenceMWUScorer::finishsentencescore()
{
    const int k = m_k;
    if (k <= 0)
        return;
    const int sumt = m_bandsums[0], sumd = m_bandsums[1], summ = m_bandsums[2], sumr = m_bandsums[4],
              suml = m_bandsums[5];
    if (sumt == 10 * k && sumd == 10 * k && summ == 10 * k)
        ++m_zmi;
    if (sumr == 10 * k)
        ++m_zr;
    if (suml == 10 * k)
        ++m_zl;
    const double mt = double(sumt) / k, md = double(sumd) / k, mm = double(summ) / k, mr = double(sumr) / k,
                 ml = double(suml) / k;
    const int rr = 255 - roundeven(mr / 10 * 70);
    const int gg = 255 - roundeven((mt + md + mm) / 30 * 70);
    const int bb = 255 - roundeven(ml / 10 * 70);
    m_shaded += QStringLiteral("<FONT bgcolor=\"#") + QString::asprintf("%02X%02X%02X", rr, gg, bb) +
                QStringLiteral("\">") + m_wordstr + QStringLiteral(" </FONT>");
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
    const qsizetype at = cell.indexOf(kLinkEnd);
    return at < 0 ? cell : cell.left(at + kLinkEnd.size());
}

QString sentencelinkdata(const QString &cell)
{
    const qsizetype at = cell.indexOf(kLinkEnd);
    return at < 0 ? QString() : cell.mid(at + kLinkEnd.size());
}

} // namespace kv::results
