/*
 * Gathers words into one pending batch: add hands it back once it is complete and opens the next,
 * and finish hands back the rest, so finish must follow the last add.
 */
#include "diybatches.h"

namespace kv::search {

std::optional<SentenceBatch> SentenceBatcher::add(int sentencenum, const QString &word)
{
    std::optional<SentenceBatch> sent;
    if (!m_started) {
        m_started = true;
        m_batch.sentencenum = sentencenum;
    } else if (sentencenum != m_lastsentence) {
        // A new sentence after 150 lines adds an empty line and stays in the batch; after 200 it
        // opens a new one.
        if (m_batch.lines.size() < kSentenceBreakLines) {
            m_batch.lines.append(QString());
        } else {
            m_batch.moretofollow = false;
            sent = std::move(m_batch);
            m_batch = SentenceBatch();
            m_batch.sentencenum = sentencenum;
        }
    }
    m_lastsentence = sentencenum;
    m_batch.lines.append(word);
    if (m_batch.lines.size() >= kMaxLines) {
        // Only inside a sentence: at a sentence start from 200 lines the batch has gone.
        m_batch.moretofollow = true;
        SentenceBatch next;
        next.sentencenum = sentencenum;
        next.isfollowon = true;
        next.lines = m_batch.lines.mid(m_batch.lines.size() - kOverlapLines);
        sent = std::move(m_batch);
        m_batch = std::move(next);
    }
    return sent;
}

std::optional<SentenceBatch> SentenceBatcher::finish()
{
    if (m_batch.lines.isEmpty())
        return std::nullopt;
    m_batch.moretofollow = false;
    SentenceBatch last = std::move(m_batch);
    m_batch = SentenceBatch();
    return last;
}

} // namespace kv::search
