#pragma once

#include <QString>

namespace kv::concordance {

// The card template for "Wider context" with citations, installed at start-up.
const QString &cardTemplateT1();

} // namespace kv::concordance
