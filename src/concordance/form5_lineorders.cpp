// The sort orders of the line views.

#include "KovarenMainSearchScreenUnit5.h"

void TForm5::RankingMethodAdvSmoothComboBox1CloseUp()
{
    // The line views apply side A's sort order here.
}

void TForm5::RightSideRankingAdvSmoothComboBox2CloseUp()
{
    // The line views apply side B's sort order here.
}
