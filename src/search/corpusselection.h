#pragma once

// The widget-free rules of the corpus choice.

#include <QString>

namespace kv::search {

// The compare list's filter: every corpus but the one named, the name in single quotes with
// each quote inside it doubled, so that a name such as "Writers' Corpus" filters correctly.
QString comparecorpusfilter(const QString &maincorpusname);

// "db:" followed by the schema, or empty when there is no schema: a request never names a
// corpus it does not have.
QString corpusdbname(const QString &schema);

} // namespace kv::search
