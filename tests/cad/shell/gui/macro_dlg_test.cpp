// The macro window over a controller: rows, buttons and caption follow the
// state; "上に移動" is disabled on the first row.
#include <gtest/gtest.h>

#include <QAction>

#include "cad/shell/custom/custom_items.h"
#include "cad/shell/custom/macro_run.h"
#include "cad/shell/dialogs/macro_dlg.h"
#include "cad/shell/widgets/list_controls.h"
#include "gui_test_util.h"

namespace tv {
namespace {

// Dialog and controller work on the same lists: a button goes to the controller, which changes the
// lists and calls its refresh hook, and the hook makes the dialog read them again. The hook
// therefore has to be set before a button is triggered.
TEST(MacroDlg, RowsButtonsAndCaption) {
  test::TestApp();
  CustomLists lists;
  MacroController macro(lists);
  CMacroDlg dlg(macro, nullptr);
  macro.Hooks().refresh = [&] { dlg.Refresh(); };
  for (const char* n : {"move", "copy"}) {
    tagCUSTOMITEM e;
    e.name = n;
    e.command = 32800;
    lists.AddMacroItem(e);
  }
  lists.macro[1].param = "a b";
  lists.macroState = kMacroEditing;
  macro.Select(0);
  dlg.Refresh();
  ASSERT_EQ(dlg.List()->topLevelItemCount(), 2);
  EXPECT_EQ(dlg.List()->topLevelItem(1)->text(1), QStringLiteral("a b"));
  EXPECT_FALSE(dlg.Button(1349)->isEnabled());
  EXPECT_TRUE(dlg.Button(1350)->isEnabled());
  EXPECT_TRUE(dlg.Button(1671)->isEnabled());
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("マクロの編集"));
  dlg.Button(1350)->trigger();
  // Button 1350 moved the first entry from index 0 to 1. The selection goes with it, so 1349
  // becomes available.
  EXPECT_EQ(lists.macro[1].name, "move");
  EXPECT_TRUE(dlg.Button(1349)->isEnabled());
  std::vector<unsigned> posted;
  macro.Hooks().post = [&](unsigned id) { posted.push_back(id); };
  dlg.Button(1671)->trigger();
  EXPECT_EQ(macro.State(), kMacroRunning);
  EXPECT_TRUE(dlg.Button(1671)->isChecked());
  EXPECT_FALSE(dlg.Button(1669)->isEnabled());
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("マクロの実行"));
  // Starting a run posts one step command and executes no macro item itself.
  EXPECT_EQ(posted, std::vector<unsigned>{kCmdMacroStep});
}

}  // namespace
}  // namespace tv
