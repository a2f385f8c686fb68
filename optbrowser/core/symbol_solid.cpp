#include "optbrowser/core/symbol_solid.h"
