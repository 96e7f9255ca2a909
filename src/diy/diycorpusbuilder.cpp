#include "diycorpusbuilder.h"
