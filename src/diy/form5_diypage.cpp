// Long local work of the DIY corpus pages: the run that the Progress page's "Stop Process" ends,
// the Progress page it runs on, and the sizing of the statistics tables it ends with.

#include "KovarenMainSearchScreenUnit5.h"

#include "resulttablerules.h"
#include "ui/pager.h"
#include "ui/stringgrid.h"
#include "ui/timer.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

void Form5DIYPart::startprocess()
{
    // Nothing starts once the program is closing.
    processgoeson = !applicationisclosing;
    if (CancelWordlistButton)
        CancelWordlistButton->setEnabled(processgoeson);
}

void Form5DIYPart::stopprocess()
{
    processgoeson = false;
    if (CancelWordlistButton)
        CancelWordlistButton->setEnabled(false);
}

void Form5DIYPart::showdiyprogresspage(const QString &label)
{
    ProgressTabLabel->setText(label);
    ProgressTabAdvSmoothProgressBar2->setMaximum(50);
    ProgressTabAdvSmoothProgressBar2->setValue(0);
    allowmaintabchanges = true;
    MainOfficePager->setActivePage(ProgressTabAdvOfficePage);
    allowmaintabchanges = false;
    TipupdateTimer1->setEnabled(false);
}

void Form5DIYPart::showdiyloadprogresspage(const QString &label)
{
    if (ProgressTabLabel)
        ProgressTabLabel->setText(label);
    if (QProgressBar *bar = ProgressTabAdvSmoothProgressBar2) {
        bar->setMaximum(8);
        bar->setValue(0);
    }
    if (MainOfficePager && ProgressTabAdvOfficePage)
        MainOfficePager->setActivePage(ProgressTabAdvOfficePage);
    // Painted before the work holds the event loop.
    QCoreApplication::processEvents();
    allowmaintabchanges = false;
}

void Form5DIYPart::sizediytablecolumns(kv::ui::StringGrid *grid)
{
    grid->setShownColumnWidth(0, kv::results::numbercolumnwidth(grid->rowCount() + 1));
    grid->setShownColumnWidth(1, 40);
    for (int c = 2; c < grid->columnCount(); ++c)
        grid->setShownColumnWidth(c, 30);
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->growColumn(c);
}
