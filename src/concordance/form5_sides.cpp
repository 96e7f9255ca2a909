// The one- and two-sided layouts of the line views.

#include "KovarenMainSearchScreenUnit5.h"

#include <QWidget>

void Form5ConcordancePart::setcomparelayout(bool onesided)
{
    // The one-sided layout hides side B's panels.
    const bool twosides = !onesided && !hidedualmode;
    KWICViewRightPanel->setVisible(twosides);
    for (QWidget *panel : {CollocationsMainRightPanel, TagsMainRightPanel, AssociatesMainRightPanel,
                           form().FrequenciesMainRightAdvSmoothPanel})
        if (panel)
            panel->setVisible(twosides);
}
