#pragma once

#include <QString>

#include <array>

namespace kv::search {

// The checked request of one search side, as the term check left it. A new object has every
// field zero or empty; clearsearchrequest is what sets searchtype to "none".
class Tsearchboxwords2 {
public:
    std::array<int, 5> searchboxwordids{};
    QString searchboxdb; // "db:" followed by the corpus schema
    QString searchstring;
    QString searchcommand; // empty: no request
    QString searchnode;
    int searchdivider = 0; // over 1: a divided query
    int searchtable = 0;
    int searchtype = 0; // -1: no collocation type

    void clearsearchrequest();
    // The five ids joined by CR LF (0 as an empty line); empty when the first id is not set.
    QString givelistofids() const;
};

// The decimal text of a word id, empty for 0.
QString idtotext(int value);

} // namespace kv::search
