// The "Open website..." buttons: each reads an address the server sent and hands it to one door.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "dataset/dataset.h"
#include "system/weblinks.h"
#include "ui/dialogs.h"

using kv::dataset::DataSet;

namespace {

QString fieldofcurrent(DataSet &table, const char *field)
{
    if (!table.isOpen() || table.isEmpty())
        return {};
    const auto f = table.findField(QString::fromLatin1(field));
    return f.isValid() ? f.asString() : QString();
}

} // namespace

void Form5Shell::openweblink(const QString &address)
{
    const QUrl url = kv::system::webaddress(address);
    if (url.isValid() && kv::system::openUrl(url))
        return;
    kv::ui::messageBox(QStringLiteral("Unable to open URL."), kv::ui::MsgType::Error, kv::ui::Ok,
                       QStringLiteral("Error"));
}

void Form5Shell::MainCorpusWebsiteLinkButtonClick()
{
    openweblink(fieldofcurrent(Form2->CorporaAvailableClientDataSet, "corpus_url"));
}

void Form5Shell::OpenCompareCorpusWebsitelinkButtonClick()
{
    openweblink(fieldofcurrent(Form2->CorporaAvailableCloneClientDataSet2, "corpus_url"));
}

void Form5Shell::OpenTextURLButtonClick()
{
    if (Form2->CorpusTextListClientDataSet.isOpen())
        openweblink(fieldofcurrent(Form2->CorpusTextListClientDataSet, "cb_text_url"));
}
