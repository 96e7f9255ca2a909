#include "modeltesters.h"

#include "KovarenMainSearchScreenUnit5.h"
#include "dataset/datasetmodel.h"

#include <QAbstractItemModelTester>

namespace kvtest {

void testmodel(QAbstractItemModel *model)
{
    if (model)
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
}

void testwindowmodels(TForm5 &window)
{
    for (QAbstractItemModel *model :
         {static_cast<QAbstractItemModel *>(window.LeftLinesModel), static_cast<QAbstractItemModel *>(window.RightLinesModel),
          static_cast<QAbstractItemModel *>(window.SearchCacheModel),
          static_cast<QAbstractItemModel *>(window.DIYWordsModel)})
        testmodel(model);
}

} // namespace kvtest
