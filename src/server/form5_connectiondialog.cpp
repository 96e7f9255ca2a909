// The main window's ways into the connection dialog: "Check Connection", "Go online" and the
// page guards that need the server while offline.

#include "KovarenClientGetIPForm.h"
#include "KovarenMainSearchScreenUnit5.h"

#include "system/waiter.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <memory>

namespace {

void setcorpusboxesenabled(TForm5 &w, bool on)
{
    for (QComboBox *box : {w.DBAdvSmoothComboBox1, w.DBAdvSmoothComboBox2})
        if (box)
            box->setEnabled(on);
}

void disablediyserverbuttons(TForm5 &w)
{
    w.enablediyservertools(false);
}

// Offline, only the history and the DIY tools work without the server.
void leaveserverpage(TForm5 &w)
{
    kv::ui::Pager *pager = w.SearchWordsorTagsAdvOfficePager1;
    if (!pager)
        return;
    QWidget *shown = pager->activePage();
    if (shown != w.HistoryTab && shown != w.ResearchToolsOfficePage)
        pager->setActivePage(w.HistoryTab);
}

int runconnectiondialog()
{
    auto dialog = std::make_unique<TForm9>();
    return kv::ui::execModal(dialog.get());
}

} // namespace

bool Form5ServerPart::connectbydialog(bool cancelstillconnects)
{
    setcorpusboxesenabled(form(), false);
    const int result = runconnectiondialog();

    if (result == TForm9::mrCancel) {
        if (ConnectionStatus == 4) {
            // Disconnected and then closed: there is nothing left to work with.
            if (!applicationisclosing)
                close();
            return false;
        }
        if (ConnectionStatus != 255)
            setcorpusboxesenabled(form(), true);
        if (!cancelstillconnects)
            return false;
    } else if (result == TForm9::mrAbort) {
        disablediyserverbuttons(form());
        leaveserverpage(form());
        return false;
    }
    ConnectionStatus = 1;
    if (AuthenticationTimer1)
        AuthenticationTimer1->setEnabled(true);
    return true;
}

bool Form5ServerPart::showconnectiondialog()
{
    return connectbydialog(false);
}

void Form5ServerPart::GoOnlineAdvGlowButtonClick()
{
    // Closing the dialog still tries the servers already chosen.
    connectbydialog(true);
}

void Form5ServerPart::ConnectionSettingsAdvGlowButtonClick()
{
    const auto busy = [this] {
        const TForm5 &w = form();
        return w.performinglookup || w.performingsecondarylookup || w.performingthirdlookup;
    };
    bool answeredno = false;
    while (busy()) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        kv::system::waiter().sleep(1000);
        QApplication::restoreOverrideCursor();
        if (kv::ui::messageBox(QStringLiteral("Another lookup is currently being processed.  Try again?"),
                               kv::ui::MsgType::Confirmation, kv::ui::Yes | kv::ui::No, {},
                               kv::ui::No) != kv::ui::Yes) {
            answeredno = true;
            break;
        }
    }
    if (answeredno || busy())
        return;
    showconnectiondialog();
}
