// A window's frame, title bar and borders included, is moved and shrunk
// into the work area.
#include <gtest/gtest.h>

#include <QRect>

#include "browser/app/shell_utils.h"

namespace lm {
namespace {

TEST(FrameFit, FrameMovesAndShrinksIntoTheWorkArea) {
  const QRect work(0, 0, 1600, 1000);
  struct Case {
    const char* what;
    QRect frame, want;
  } cases[] = {
      {"inside stays", QRect(10, 10, 800, 600), QRect(10, 10, 800, 600)},
      {"title above the screen", QRect(0, -20, 1440, 1000), QRect(0, 0, 1440, 1000)},
      {"taller than the area", QRect(0, -20, 1440, 1024), QRect(0, 0, 1440, 1000)},
      {"wider and left of it", QRect(-8, 5, 1700, 300), QRect(0, 5, 1600, 300)},
      {"past the bottom right", QRect(1000, 900, 800, 300), QRect(800, 700, 800, 300)},
  };
  for (const Case& c : cases) EXPECT_EQ(FitFrameRect(work, c.frame), c.want) << c.what;
  // A work area that does not start at the origin (a panel at the top).
  EXPECT_EQ(FitFrameRect(QRect(0, 30, 1600, 970), QRect(0, 0, 1440, 1000)), QRect(0, 30, 1440, 970));
}

}  // namespace
}  // namespace lm
