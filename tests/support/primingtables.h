#pragma once

// The data hub's priming tables filled as the server sends them, for the tests and benchmarks of
// the Graphs page.

#include <QList>
#include <QPair>

#include <functional>

class TForm5;

namespace kv::dataset {
class DataSet;
}

namespace kvtest {

// Corpus norm rows: a feature code and its percentage, the count a hundred times that.
void setprimingnorms(kv::dataset::DataSet &table, const QList<QPair<int, int>> &norms);

// The one whole-corpus summary row: field "f" + k holds share(k); the features in `missing`
// have no field at all.
void setprimingsummary(kv::dataset::DataSet &table, const std::function<int(int code)> &share,
                       const QList<int> &missing = {});

// Side A's first n lines ticked on the Lines page, as the user would, and side A filtered to
// them. Use through KV_CALL.
void filterleftfirstlines(TForm5 &w, kv::dataset::DataSet &lines, int n);

} // namespace kvtest
