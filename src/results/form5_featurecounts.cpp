// The priming-feature counts of the two line tables, kept by the window for the dock, the
// features table and the graphs.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"
#include "primingfeatures.h"

#include "dataset/dataset.h"

namespace {

kv::dataset::DataSet &linetable(kv::Side side)
{
    return side == kv::Side::Left ? Form2->LeftLinesClientDataSet1 : Form2->RightLinesClientDataSet1;
}

} // namespace

// Zeroed priming sets are filled again only by the dock, so the dock is told to rebuild the
// side; else the table would lose its LL and Bayes Factor while the icons still show evidence.
void Form5ResultsPart::ClearPrimingSets(kv::Side side)
{
    kv::concordance::ClearPrimingSets(*this, side);
    (side == kv::Side::Left ? needprimingdockupdateleft : needprimingdockupdateright) = true;
}

void Form5ResultsPart::ClearFeatureCounts(kv::Side side, bool clearsets)
{
    kv::concordance::ClearFeatureCounts(*this, side, false);
    if (clearsets)
        ClearPrimingSets(side);
}

void Form5ResultsPart::tallylinefeatures(kv::Side side)
{
    if (!kv::concordance::tallylinefeatures(*this, side, linetable(side)))
        return;
    // The priming sets were zeroed with the counts; the dock fills them again when next shown.
    (side == kv::Side::Left ? needprimingdockupdateleft : needprimingdockupdateright) = true;
}

void Form5ResultsPart::recountfilteredfeatures(kv::Side side)
{
    kv::concordance::recountfilteredfeatures(*this, side, linetable(side));
}
