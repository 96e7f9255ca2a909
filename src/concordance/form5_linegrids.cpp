// The line grids and the card view of both sides, and their display options.

#include "KovarenMainSearchScreenUnit5.h"
