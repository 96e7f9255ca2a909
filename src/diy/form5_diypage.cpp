// Long local work of the DIY corpus pages: the run that the Progress page's "Stop Process" ends.

#include "KovarenMainSearchScreenUnit5.h"

#include <QPushButton>

void TForm5::startprocess()
{
    // Nothing starts once the program is closing.
    processgoeson = !applicationisclosing;
    if (CancelWordlistButton)
        CancelWordlistButton->setEnabled(processgoeson);
}

void TForm5::stopprocess()
{
    processgoeson = false;
    if (CancelWordlistButton)
        CancelWordlistButton->setEnabled(false);
}
