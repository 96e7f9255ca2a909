// The line views' routines that the search flow calls.

#include "KovarenMainSearchScreenUnit5.h"

void TForm5::tallylinefeatures(int)
{
    // The line views count the side's priming features here.
}
