// The fitting strip's "基準点" list follows the symbol in hand: a coded
// symbol offers "外端" and "内法" (a setting above 1 becomes 0), a plain one
// the three positions across the wall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/engine/option_bar_model.h"
#include "cad/parts/fit_commands.h"
#include "cad/parts/fit_draw.h"
#include "cad/session/draw_session.h"
#include "cad/shell/frame/fit_wiring.h"
#include "platform/cp932.h"
#include "view_test_util.h"

namespace tv {
namespace {

std::vector<std::string> Items(const OptionBarModel& bar, int id) {
  std::vector<std::string> out;
  if (const OptionControl* c = bar.Find(id))
    for (const std::string& t : c->items) out.push_back(cw::Cp932ToUtf8(t));
  return out;
}

TEST(FitStrip, BasePointListFollowsTheSymbol) {
  auto p = test::MakeView();
  OptionBarModel bar;
  InstallFitWiring(p.view, bar, nullptr);
  FittingCommands& fit = *p.view->Session().fittingCommands;
  FitSettings& fitSettings = p.view->Session().settings.Fit;
  const FitSettings saved = fitSettings;

  fit.Data().coordMode = 0;
  fitSettings.basePoint = 2;
  bar.BuildOptionBar(kStripFitPlace);
  ASSERT_NE(bar.Find(1506), nullptr);
  EXPECT_EQ(Items(bar, 1506).size(), 3u);
  EXPECT_EQ(bar.Find(1506)->curSel, 2);

  fit.Data().coordMode = 1;
  bar.BuildOptionBar(kStripFitPlace);
  EXPECT_EQ(Items(bar, 1506), (std::vector<std::string>{"外端", "内法"}));
  EXPECT_EQ(fitSettings.basePoint, 0);
  EXPECT_EQ(bar.Find(1506)->curSel, 0);
  fitSettings = saved;
}

}  // namespace
}  // namespace tv
