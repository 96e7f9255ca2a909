#pragma once

// The values of a DIY corpus read from a file, checked before the corpus is replaced, merged or
// loaded as the compare corpus: a file changed by hand or by a faulty program must not become a
// corpus whose word list, searches or keyness read negative counts, ids that point nowhere or
// fields of the wrong type.

#include "diycorpusbuilder.h"

namespace kv::diy {

// Raises DIYCorpusFileInvalid naming the table, field and value at fault. Checks every field the
// corpus is read by for its type (and presence, where the readers need it), the counts for not
// being negative, the ids for being unique and found where they point, each form's frequency
// against its word instances, and the token count against the lexicon's frequencies. A closed
// table counts as empty. Each column is read in one typed pass.
void checkdiycorpustables(const DIYCorpusTables &tables, qint64 tokenCount);

} // namespace kv::diy
