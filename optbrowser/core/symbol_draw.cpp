#include "optbrowser/core/symbol_draw.h"
