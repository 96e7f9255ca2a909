// Long local work of the DIY corpus pages: the run that the Progress page's "Stop Process" ends.

#include "KovarenMainSearchScreenUnit5.h"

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
