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

} // namespace kv::concordance
