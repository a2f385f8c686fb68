// The tool-bar settings from the running program (33471): the dialog's
// checks become the bars' visibility, "既定に設定(&D)" the default set, and
// both are kept in the profile; the keypad's calculator choices ("Caluc",
// "Caluc_Only") are kept between runs.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QTimer>

#include "cad/engine/number_input.h"
#include "cad/shell/dialogs/toolbar_dlg.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/main_frame.h"
#include "gui_test_util.h"

namespace tv::test {
namespace {

TEST(ToolBarSettings, DialogSetsVisibilityAndDefaults) {
  auto app = StartApp(FreshFolder("toolbar-settings"));
  CMainFrame* frame = app->MainFrame();
  ASSERT_NE(frame, nullptr);
  bool shown = false;
  QTimer::singleShot(0, [&] {
    QWidget* d = QApplication::activeModalWidget();
    ASSERT_NE(d, nullptr);
    shown = true;
    auto* list = d->findChild<QListWidget*>(QString::number(kIdcToolBarList));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 6);
    for (int i = 0; i < 6; ++i) list->item(i)->setCheckState(i == 2 ? Qt::Unchecked : Qt::Checked);
    d->findChild<QAbstractButton*>(QString::number(kIdcToolBarSetDefault))->click();
    // Back to the default set, then one more bar off before closing.
    d->findChild<QAbstractButton*>(QString::number(kIdcToolBarShowDefault))->click();
    EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked);
    list->item(4)->setCheckState(Qt::Unchecked);
    d->findChild<QAbstractButton*>(QStringLiteral("1"))->click();
  });
  EXPECT_TRUE(app->Router().Send(kCmdToolBarSettings));
  EXPECT_TRUE(shown);
  std::uint8_t vis[6];
  frame->GetToolBarVisibility(vis);
  EXPECT_EQ(vis[2], 0);
  EXPECT_EQ(vis[4], 0);
  EXPECT_EQ(vis[0], 1);
  std::uint8_t def[6] = {};
  ASSERT_TRUE(app->Profile().GetBinary("Settings", "Default_Bar", def, 6));
  const std::uint8_t expected[6] = {1, 1, 0, 1, 1, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(def[i], expected[i]) << i;
}

TEST(ToolBarSettings, CalculatorChoicesAreKept) {
  const auto folder = FreshFolder("caluc-kept");
  {
    auto app = StartApp(folder);
    EXPECT_EQ(g_CalcOnly, 0);
    g_CalcOnly = 1;
    g_CalcPageLast = 1;
  }
  g_CalcOnly = 0;
  g_CalcPageLast = 0;
  {
    auto app = StartApp(folder);
    EXPECT_EQ(g_CalcOnly, 1);
    EXPECT_EQ(g_CalcPageLast, 1);
    g_CalcOnly = 0;
  }
  g_CalcOnly = 0;
  g_CalcPageLast = 0;
}

}  // namespace
}  // namespace tv::test
