#include "KovarenMainSearchScreenUnit5.h"
