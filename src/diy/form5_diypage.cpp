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

bool Form5DIYPart::diyconcordance(const QString &searchstring, int side, bool usecomparecorpus, QObject *sender)
{
    return diyconcordancehook ? diyconcordancehook(searchstring, side, usecomparecorpus, sender) : false;
}
