// The DIY corpus compared with an online corpus: once the online lines are shown on side B,
// the DIY corpus's own lines for the same words go to side A.

#include "KovarenMainSearchScreenUnit5.h"

#include "system/guard.h"
#include "ui/dialogs.h"
#include "ui/pager.h"
#include "ui/timer.h"

#include <QLabel>
#include <QProgressBar>

#include <exception>

void Form5SearchPart::comparewithdiycorpus(const QString &searchstring, QObject *sender)
{
    TForm5 &w = form();
    // The local run lets events through; no tick may step in meanwhile.
    SearchrequestTimer1->setEnabled(false);
    TipupdateTimer1->setEnabled(false);
    w.ProgressTabLabel->setText(QStringLiteral("Finding matches for node word(s)."));
    w.ProgressTabAdvSmoothProgressBar2->setValue(0);
    allowmaintabchanges = true;
    MainOfficePager->setActivePage(w.ProgressTabAdvOfficePage);
    allowmaintabchanges = false;
    w.startprocess();
    lastsearchbutton = lsmDoingNothing0;

    bool ok = false;
    QString failure;
    try {
        ok = w.diyconcordance(searchstring, 1, false, sender);
    } catch (...) {
        // Ends as a run that found nothing: the window must not stay locked on "Progress".
        failure = kv::system::reportfailure("diyconcordance", std::current_exception());
    }
    // "Stop Process" is for the run only, whatever came of it.
    w.stopprocess();
    w.setcomparelayout(!jumptodualscreennext);
    allowmaintabchanges = true;
    MainOfficePager->setActivePage(ok ? KWICTab : SearchTab);
    for (QLabel *l : {JustaMomentAdvSmoothLabel1, SystemWorkingAdvSmoothLabel2})
        if (l)
            l->hide();
    TipupdateTimer1->setEnabled(false);
    showrequestfailure(failure);
}
