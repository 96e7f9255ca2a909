#include "lineorders.h"
