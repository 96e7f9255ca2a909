// The "Open website..." buttons: each reads an address the server sent and hands it to one door.

#include "KovarenDatabaseConnections20130116Unit2.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "dataset/dataset.h"
#include "system/weblinks.h"
#include "ui/dialogs.h"

using kv::dataset::currentFieldText;

void Form5Shell::openweblink(const QString &address)
{
    const QUrl url = kv::system::webaddress(address);
    // The && order matters: an address that webaddress turns into an invalid QUrl stops here and
    // never reaches openUrl. A valid one that openUrl fails to open falls through to the same
    // message.
    if (url.isValid() && kv::system::openUrl(url))
        return;
    kv::ui::messageBox(QStringLiteral("Unable to open URL."), kv::ui::MsgType::Error, kv::ui::Ok,
                       QStringLiteral("Error"));
}

void Form5Shell::MainCorpusWebsiteLinkButtonClick()
{
    openweblink(currentFieldText(Form2->CorporaAvailableClientDataSet, "corpus_url"));
}

void Form5Shell::OpenCompareCorpusWebsitelinkButtonClick()
{
    // Same field name as for the main corpus; only the dataset decides whose site opens.
    openweblink(currentFieldText(Form2->CorporaAvailableCloneClientDataSet2, "corpus_url"));
}

void Form5Shell::OpenTextURLButtonClick()
{
    // With the text list closed, the click ends silently, without the error box.
    if (Form2->CorpusTextListClientDataSet.isOpen())
        openweblink(currentFieldText(Form2->CorpusTextListClientDataSet, "cb_text_url"));
}
