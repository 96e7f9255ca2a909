#include "linefields.h"
