#include <gtest/gtest.h>

// Placeholder until the first geometry tests land; keeps the suite runnable.
TEST(Build, Links) { SUCCEED(); }
