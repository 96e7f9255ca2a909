// Preparing the display fields of a side's lines.

#include "KovarenMainSearchScreenUnit5.h"

void TForm5::preparelinefields(int)
{
    // The line views fill in the lines' display fields here.
}
