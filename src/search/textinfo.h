#pragma once

// The Text Info tab's rules that need no window: the rows of the text's details, the two
// position bars and the highlight that keeps the card's own sentence marked as it scrolls.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv::search {

// The headers of the details grid's 14 rows, in order.
const QStringList &textinforowheaders();

// "hh:nn:ss dd/mm/yyyy", the "/" literal whatever the machine's date separator.
QString textinfodatetime(const QDateTime &added);

// A dimension score as the grid shows it: empty text stays an empty cell; anything else is its
// number (nothing when it is not one).
std::optional<double> dimensionvalue(const QString &text);

// How far the sentence stands from the end of its text, in per cent: 100 - number / total * 100.
// Nothing for a text without a sentence count, so the bars keep what they showed.
std::optional<double> positionfromend(int sentencenumber, int totalsentences);

// The track bar's whole number: halves go to the even neighbour.
int roundposition(double value);

// A sentence of the card, highlighted when it is the sentence the card was opened on.
QString highlightedcardline(const QString &sentence, int sentenceid, int originalsentenceid);

} // namespace kv::search
