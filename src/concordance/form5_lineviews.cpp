// The line views' routines that the search flow calls.

#include "KovarenMainSearchScreenUnit5.h"

void TForm5::preparelinefields(int)
{
    // The line views fill in the lines' display fields here.
}

void TForm5::tallylinefeatures(int)
{
    // The line views count the side's priming features here.
}

void TForm5::RankingMethodAdvSmoothComboBox1CloseUp()
{
    // The line views apply side A's sort order here.
}

void TForm5::RightSideRankingAdvSmoothComboBox2CloseUp()
{
    // The line views apply side B's sort order here.
}
