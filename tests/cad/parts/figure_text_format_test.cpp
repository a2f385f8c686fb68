// Number printing of the figure text file.

#include <gtest/gtest.h>

#include "cad/parts/figure_text.h"

namespace tv {
namespace {

TEST(FigureTextNumbers, PlaceholderCompiles) { EXPECT_FALSE(PartFormatLength(1).empty()); }

}  // namespace
}  // namespace tv
