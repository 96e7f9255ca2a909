// The one- and two-sided layouts of the line views.

#include "KovarenMainSearchScreenUnit5.h"

#include <QWidget>

void TForm5::setcomparelayout(bool onesided)
{
    // The one-sided layout hides side B; the full layout rules arrive with the line views.
    const bool twosides = !onesided && !hidedualmode;
    KWICViewRightPanel->setVisible(twosides);
    for (const char *name : {"CollocationsMainRightPanel", "TagsMainRightPanel", "AssociatesMainRightPanel"})
        if (QWidget *panel = findChild<QWidget *>(QString::fromLatin1(name)))
            panel->setVisible(twosides);
    if (FrequenciesMainRightAdvSmoothPanel)
        FrequenciesMainRightAdvSmoothPanel->setVisible(twosides);
}
