/*
 * Fills dataset tables with priming data and drives the window's line filter as setup for tests.
 * Both table helpers close the table, replace its field definitions, create it empty and only then
 * append, so a repeated call starts afresh. The filter helper goes through the window's own
 * handlers; a failed check there returns from the helper alone.
 */
#include "primingtables.h"

#include "KovarenMainSearchScreenUnit5.h"
#include "linefilters.h"

#include "dataset/dataset.h"
#include "dataset/field.h"
#include "ui/pager.h"

#include <QTest>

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
        // A skipped code adds neither field nor value, so both lists stay in step: with 2 missing,
        // f1 and f3 receive share(1) and share(3).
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

void filterleftfirstlines(TForm5 &w, kv::dataset::DataSet &lines, int n)
{
    // Strictly more than n, so at least one line stays unticked.
    QVERIFY(lines.recordCount() > n);
    w.allowmaintabchanges = true;
    QVERIFY(w.MainOfficePager->setActivePage(w.KWICTab));
    if (w.filtermode == lfsUnfilteredNoCheckboxes)
        w.FiltersAdvStickyPopupMenuMenuItems6Click(kv::concordance::fmiCheckboxes);
    lines.first();
    for (int i = 0; i < n; ++i, lines.next()) {
        lines.edit();
        lines.fieldByName(QStringLiteral("user_rating")).setInteger(1);
        lines.post();
        // The handler gets the grid row, one more than the record's index: the first record is row
        // 1.
        w.DBAdvGrid1CheckBoxChange(w.DBAdvGrid1, 8, i + 1, true);
    }
    QCOMPARE(w.leftnumberselected, n);
    w.FiltersAdvStickyPopupMenuMenuItems6Click(kv::concordance::fmiFilterLeft);
    QCOMPARE(w.leftfilterfeatures[0], n);
}

} // namespace kvtest
