// The interpreters of external programs in the profile, and the choice
// text of the option choice dialog.
#include <gtest/gtest.h>

#include "cad/shell/dialogs/ext_dlgs.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/settings/ext_settings.h"
#include "cad/tools/external/ext_run.h"
#include "shell_test_util.h"

using namespace shelltest;

namespace {

// Follows interpreter commands from defaults through a profile write into a second application,
// then checks how a command is split into words. The choice text test is independent of this and
// needs no profile.
TEST(ExtInterpreterSettings, DefaultsAndRoundTrip) {
  TempFolder tmp;
  cw::Profile profile{"Tevara7", tmp.Path() / "config"};
  FakeHost host;
  {
    tv::ext::ExtInterpreterSettings s;
    // Filler that the load must replace, so the defaults below cannot be leftovers.
    s.command = {"x", "y", "z", "q", "r"};
    tv::DrawAppSettings app(profile, host);
    // The rows work on s through this pointer, so s is declared before app and outlives it.
    app.AddSettingRows(tv::ExtInterpreterRows(), &s);
    app.LoadSaveSettings(tv::kSettingsLoadAll);
    // Nothing stored: perl and ruby, no interpreter for the others.
    EXPECT_EQ(s.command, (std::array<std::string, 5>{"", "", "", "perl", "ruby"}));
    s.command[0] = "wine cmd /c";
    app.LoadSaveSettings(tv::kGroupGeneral);
  }
  // Element 0 of the array is stored under the bat key.
  EXPECT_EQ(profile.GetString("External", "Interpreter_bat"), "wine cmd /c");
  tv::ext::ExtInterpreterSettings back;
  tv::DrawAppSettings app(profile, host);
  app.AddSettingRows(tv::ExtInterpreterRows(), &back);
  app.LoadSaveSettings(tv::kSettingsLoadAll);
  EXPECT_EQ(back.command[0], "wine cmd /c");
  EXPECT_EQ(tv::ext::ExtInterpreterWords(back, 0),
            (std::vector<std::string>{"wine", "cmd", "/c"}));
  // An empty command gives no words at all, not one empty word.
  EXPECT_TRUE(tv::ext::ExtInterpreterWords(back, 1).empty());
}

TEST(ExtChoiceText, CaptionAndItems) {
  struct Case {
    const char* text;
    const char* caption;
    std::vector<std::string> items;
  };
  // The first field is the caption. Leading blanks of items are dropped, a trailing bar adds no
  // item, but an empty field between two bars stays as an item.
  const Case cases[] = {
      {"種類|一| 二|  三", "種類", {"一", "二", "三"}},
      {"c|a|b|", "c", {"a", "b"}},
      {"c||b", "c", {"", "b"}},
      {"only", "only", {}},
  };
  for (const Case& c : cases) {
    std::string caption;
    std::vector<std::string> items;
    tv::CExeoptSelDlg::SplitChoice(c.text, &caption, &items);
    EXPECT_EQ(caption, c.caption) << c.text;
    EXPECT_EQ(items, c.items) << c.text;
  }
}

}  // namespace
