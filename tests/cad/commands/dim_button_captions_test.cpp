// The captions of the option-bar buttons over the dimension dialogs: the
// extension-line spacings, and the leader and balloon settings.
#include <gtest/gtest.h>

#include <string>

#include "cad/annotation/dim_settings_dlgs.h"

namespace tv {
namespace {

TEST(DimSettingsButtonCaption, ShowsTheSettingsTheButtonsEdit) {
  struct Case {
    int control;
    int continuous;
    double length, last;
    int lr, textPos;
    std::string caption;
  };
  const Case cases[] = {
      {1410, 0, 10, 0, 1, 0, "引出線=10 半径=5"},
      {1410, 0, 10, 5, 1, 0, "引出線=10 水平線=5 半径=5"},
      {1410, 0, 0, -5, 3, 0, "引出線=0 垂直線=5 半径=5"},  // the last length without sign
      {1410, 0, 2.5, 4, 4, 0, "引出線=2.5 最終線=4 半径=5"},
      {1410, 1, 10, 0, 1, 0, "連続指定 半径=5"},
      {1410, 1, 10, 3, 1, 0, "連続指定 最終線=3 半径=5"},
      {1412, 0, 10, 0, 0, 0, "引出線=10 線上"},
      {1412, 0, 10, 7, 2, 1, "引出線=10 垂直線=7 線下"},
      {1412, 1, 10, 0, 1, 2, "連続指定 端点"},
      {1388, 0, 10, 0, 1, 0, ""},
  };
  for (const Case& c : cases) {
    DimSettings s;
    s.ContinuousLeader = c.continuous;
    s.Length_L = c.length;
    s.LengthX_L = c.last;
    s.LR = c.lr;
    s.Text_L = c.textPos;
    s.Balloon = 5;
    EXPECT_EQ(DimSettingsButtonCaption(c.control, s), c.caption) << c.caption;
  }
  DimSettings s;
  s.work.Length[0] = 0;
  s.work.Length[1] = 50;
  s.work.Length[2] = 30.5;
  EXPECT_EQ(DimSettingsButtonCaption(1407, s), "始点=30.5 寸法値=50 終点=0");
}

}  // namespace
}  // namespace tv
