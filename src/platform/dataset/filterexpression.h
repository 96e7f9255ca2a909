#pragma once

// Filter expressions: comparisons (= <> < > <= >=) of a field with a number or a
// single-quoted text (quotes inside doubled), joined by AND / OR / NOT and parentheses.
// Field names and keywords are matched without regard to case.

#include "tablestore.h"

#include <memory>

namespace kv::dataset {

class FilterExpression {
public:
    virtual ~FilterExpression() = default;
    // Raises DataSetError on bad syntax or an unknown field. An empty text matches every row.
    static std::unique_ptr<FilterExpression> compile(const QString &text, const TableStore &store);
    virtual bool matches(RowId row) const = 0;
    // Appends the `n` rows from `in` that match to `out`, in their order: a whole column at a
    // time where the expression allows it.
    virtual void select(const RowId *in, std::size_t n, std::vector<RowId> &out) const = 0;
    const std::vector<int> &referencedColumns() const { return m_columns; }

protected:
    std::vector<int> m_columns;
};

} // namespace kv::dataset
