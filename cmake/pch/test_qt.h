// The test programs of the widget libraries: GoogleTest and Qt.
#pragma once

#include "cmake/pch/qt.h"
#include "cmake/pch/test.h"
