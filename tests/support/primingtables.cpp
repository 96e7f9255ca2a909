#include "primingtables.h"

#include "dataset/dataset.h"

using kv::dataset::FieldDef;
using kv::dataset::FieldType;

namespace kvtest {

void setprimingnorms(kv::dataset::DataSet &table, const QList<QPair<int, int>> &norms)
{
    table.close();
    table.fieldDefs() = {FieldDef(QStringLiteral("feature"), FieldType::String, 20),
                         FieldDef(QStringLiteral("proportion"), FieldType::Int32),
                         FieldDef(QStringLiteral("freq"), FieldType::Int32)};
    table.createDataSet();
    for (auto [code, proportion] : norms)
        table.appendRecord({QString::number(code), proportion, proportion * 100});
}

void setprimingsummary(kv::dataset::DataSet &table, const std::function<int(int code)> &share,
                       const QList<int> &missing)
{
    table.close();
    QList<FieldDef> fields;
    QVariantList values;
    for (int k = 1; k <= 51; ++k) {
        if (missing.contains(k))
            continue;
        fields.append(FieldDef(QStringLiteral("f%1").arg(k), FieldType::Int32));
        values << share(k);
    }
    table.fieldDefs() = fields;
    table.createDataSet();
    table.appendRecord(values);
    table.first();
}

} // namespace kvtest
