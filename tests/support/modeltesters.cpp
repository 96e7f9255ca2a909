/*
 * Attaches a Qt model tester to each of the window's models listed in windowmodels, as a child of
 * the model, and later finds the testers again through that parentage to delete them. Testing and
 * untesting walk the same list, so a model added there is covered by both.
 */
#include "modeltesters.h"

#include "KovarenMainSearchScreenUnit5.h"
#include "dataset/datasetmodel.h"
#include "failloudly.h"

#include <QAbstractItemModelTester>

#include <array>
#include <utility>

namespace kvtest {

void testmodel(QAbstractItemModel *model)
{
    if (model)
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
}

namespace {

std::array<std::pair<QAbstractItemModel *, const char *>, 4> windowmodels(TForm5 &window)
{
    return {{
        {window.LeftLinesModel, "LeftLinesModel"},
        {window.RightLinesModel, "RightLinesModel"},
        {window.SearchCacheModel, "SearchCacheModel"},
        {window.DIYWordsModel, "DIYWordsModel"},
    }};
}

} // namespace

void testwindowmodels(TForm5 &window)
{
    const auto models = windowmodels(window);
    // A model made later than the window would go untested without a word.
    for (const auto &[model, name] : models) {
        // fixturefailed throws, so the loop ends at the first missing model; models before it keep
        // their testers.
        if (!model)
            fixturefailed(QStringLiteral("the main window has no %1 to test").arg(QLatin1String(name)));
        testmodel(model);
    }
}

void untestwindowmodels(TForm5 &window)
{
    for (const auto &[model, name] : windowmodels(window))
        if (model)
            qDeleteAll(model->findChildren<QAbstractItemModelTester *>(Qt::FindDirectChildrenOnly));
}

} // namespace kvtest
