#pragma once

#include <QString>

namespace kv::concordance {

// The card template for "Wider context" with citations, installed at start-up.
const QString &cardTemplateT1();
// "Wider context" without citations.
const QString &cardTemplateT2();
// "Sentence only" with citations.
const QString &cardTemplateT3();
// "Sentence only" without citations.
const QString &cardTemplateT4();

// The template for a context choice and citation choice.
const QString &cardtemplate(bool widercontext, bool citations);

// What a card template's data tag shows of a line field: the caption, category and citation,
// plain text in the line table, escaped; the card lines, stored as card markup, as they are.
QString cardfieldmarkup(const QString &fieldName, const QString &text);

} // namespace kv::concordance
