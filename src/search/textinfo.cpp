/*
 * Supplies the fixed row headers of the text details and turns raw values into what is shown: a
 * date as text, a score or sentence position as a number, a sentence with its highlight. No
 * function depends on an earlier call, and input that yields no number gives an empty optional
 * instead of a zero.
 */
#include "textinfo.h"

#include <cmath>

namespace kv::search {

const QStringList &textinforowheaders()
{
    static const QStringList headers{
        QStringLiteral("Filename"),
        QStringLiteral("Date/Time Added"),
        QStringLiteral("Text Length (Words)"),
        QStringLiteral("Sentence Count"),
        QStringLiteral("Paragraph Count"),
        QStringLiteral("Sampling Method"),
        QStringLiteral("Text URL"),
        QStringLiteral("MAT Closest Text Type"),
        QString::fromUtf8("Involved\u2015Informational"),
        // The middle four dimensions have no agreed headers yet.
        QStringLiteral("Dimension 2"),
        QStringLiteral("Dimension 3"),
        QStringLiteral("Dimension 4"),
        QStringLiteral("Dimension 5"),
        QString::fromUtf8("Online Informational Elaboration\u2015Less Online Informational Elaboration"),
    };
    return headers;
}

QString textinfodatetime(const QDateTime &added)
{
    if (!added.isValid())
        return {};
    // Case matters in the format: "mm" is minutes, "MM" the month.
    return added.toString(QStringLiteral("hh:mm:ss dd'/'MM'/'yyyy"));
}

std::optional<double> dimensionvalue(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<double> positionfromend(int sentencenumber, int totalsentences)
{
    if (totalsentences <= 0)
        return std::nullopt;
    // Sentence 5 of 20 gives 75 and the last one 0. Without the casts, 5 / 20 would be cut to 0.
    return 100.0 - double(sentencenumber) / double(totalsentences) * 100.0;
}

int roundposition(double value)
{
    // So 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(value)); // the default rounding mode: to nearest, ties to even
}

QString highlightedcardline(const QString &sentence, int sentenceid, int originalsentenceid)
{
    if (sentenceid != originalsentenceid)
        return sentence;
    return QStringLiteral("<FONT bgcolor=\"#80DFFF\">") + sentence + QStringLiteral("</FONT>");
}

} // namespace kv::search
