/*
 * Brings the feature frequencies and category counts of two corpora in one server call and puts
 * them into the hub's tables. The worker clears the four packets, makes the call and checks every
 * packet; the tables are touched only afterwards, in one synchronized step. An empty packet is no
 * error: its table keeps the rows it has.
 */
#include "KovarenClientPrimingFreqsThread.h"

#include "KovarenDataSnapClientClasses.h"
#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "dataset/dataset.h"

using kv::dataset::DataSet;

PrimingFreqsThread *theprimingfreqsthread = nullptr;

namespace {

// An empty answer leaves the table as it stands: the category tables keep the previous
// corpus's categories rather than none.
void loadifsent(DataSet &table, const QByteArray &packet)
{
    if (!packet.isEmpty())
        table.setData(packet);
    // Outside the test above, so it also covers a table that kept its earlier rows; a closed table
    // is skipped.
    if (table.isOpen())
        table.setLogChanges(false);
}

const QString kCategoryIndex = QStringLiteral("idcb_text_categories");

} // namespace

PrimingFreqsThread::PrimingFreqsThread()
    : RequestThread(RequestConnection::SQLConnection3, &TForm5::performingthirdlookup, "PrimingFreqsThread")
{}

QString PrimingFreqsThread::failuresubject() const
{
    return QStringLiteral("The corpus frequencies of %1 could not be loaded; the graphs' norms stay those loaded "
                          "before.")
        .arg(thecorpora);
}

void PrimingFreqsThread::callserver(TServerMethods1Client &proxy, bool lan)
{
    // Cleared first, so that a packet the call does not fill reads as empty and leaves its table
    // alone.
    theprimingfreqs.clear();
    thecategories.clear();
    theprimingfreqs2.clear();
    thecategories2.clear();
    auto call = lan ? &TServerMethods1Client::getcorpusfreqs2L : &TServerMethods1Client::getcorpusfreqs2;
    (proxy.*call)(Kvoversioncode, thedb, thecompdb, theprimingfreqs, thecategories, theprimingfreqs2, thecategories2);
}

void PrimingFreqsThread::handresults()
{
    // A failed connection or call has been reported and reset; the tables stay as they are.
    if (!theconnectionok || calledexceptionhandling)
        return;
    // The earlier tables stay until the whole answer is read: the graphs' norms come from them.
    const auto checkpriming = [](const QByteArray &packet, const QString &table) {
        checkanswer(packet, table, {{"feature"}, {"freq", true}, {"proportion", true}});
    };
    const auto checkcategories = [](const QByteArray &packet, const QString &table) {
        checkanswer(packet, table, {{"idcb_text_categories", true}, {"cb_token_count", true}});
    };
    // All four checks come before the synchronized step: a damaged packet for the compare corpus
    // must also keep the main corpus's tables unchanged, or the two would come from different
    // answers.
    checkpriming(theprimingfreqs, QStringLiteral("priming frequencies"));
    checkcategories(thecategories, QStringLiteral("categories"));
    checkpriming(theprimingfreqs2, QStringLiteral("compare corpus priming frequencies"));
    checkcategories(thecategories2, QStringLiteral("compare corpus categories"));
    synchronize([this] {
        if (!Form2)
            return;
        TForm2 &hub = *Form2;
        loadifsent(hub.PrimingFreqsClientDataSet, theprimingfreqs);
        loadifsent(hub.CategoriesClientDataSet, thecategories);
        if (hub.CategoriesClientDataSet.isOpen()) {
            // The clone is taken again whenever the table is open, even if this answer brought no
            // categories, and before the index order is set on the original.
            hub.ClonedCategoriesClientDataSet1.cloneCursor(hub.CategoriesClientDataSet, true, false);
            hub.ClonedCategoriesClientDataSet1.setLogChanges(false);
            hub.CategoriesClientDataSet.setIndexFieldNames(kCategoryIndex);
        }
        loadifsent(hub.PrimingFreqsClientDataSet2, theprimingfreqs2);
        loadifsent(hub.CategoriesClientDataSet2, thecategories2);
        if (hub.CategoriesClientDataSet2.isOpen())
            hub.CategoriesClientDataSet2.setIndexFieldNames(kCategoryIndex);
        // One category packet is enough to tell the window; when both are empty, no category rows
        // have changed.
        if (Form5 && (!thecategories.isEmpty() || !thecategories2.isEmpty()))
            Form5->categoriesloaded();
    });
}
