// The one- and two-sided layouts of the line views.

#include "KovarenMainSearchScreenUnit5.h"

#include <QWidget>

void TForm5::setcomparelayout(bool onesided)
{
    // The one-sided layout hides side B's panels.
    const bool twosides = !onesided && !hidedualmode;
    KWICViewRightPanel->setVisible(twosides);
    for (QWidget *panel : {CollocationsMainRightPanel, TagsMainRightPanel, AssociatesMainRightPanel,
                           FrequenciesMainRightAdvSmoothPanel})
        if (panel)
            panel->setVisible(twosides);
}
