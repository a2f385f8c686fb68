// GoogleTest and the standard headers of the test programs, precompiled
// once per test program.
#pragma once

#include "cmake/pch/std.h"

#include <random>

#include <gtest/gtest.h>
