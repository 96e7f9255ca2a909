#include "modeltesters.h"

#include "KovarenMainSearchScreenUnit5.h"
#include "dataset/datasetmodel.h"
#include "failloudly.h"

#include <QAbstractItemModelTester>

#include <utility>

namespace kvtest {

void testmodel(QAbstractItemModel *model)
{
    if (model)
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
}

void testwindowmodels(TForm5 &window)
{
    const std::pair<QAbstractItemModel *, const char *> models[] = {
        {window.LeftLinesModel, "LeftLinesModel"},
        {window.RightLinesModel, "RightLinesModel"},
        {window.SearchCacheModel, "SearchCacheModel"},
        {window.DIYWordsModel, "DIYWordsModel"},
    };
    // A model made later than the window would go untested without a word.
    for (const auto &[model, name] : models) {
        if (!model)
            fixturefailed(QStringLiteral("the main window has no %1 to test").arg(QLatin1String(name)));
        testmodel(model);
    }
}

} // namespace kvtest
