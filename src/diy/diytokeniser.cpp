// The DIY tokeniser and sentence splitter.

#include "diytokeniser.h"
