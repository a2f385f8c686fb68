// The started program's keys: the key tables reached from the command pane,
// the accelerators of the frame, the option-bar activation and drops.
#include <gtest/gtest.h>

#include <QAction>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/frame_input.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/frame/tool_bar.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/view/pane_views.h"
#include "cad/shell/widgets/picture_combo.h"
#include "gui_test_util.h"

namespace tv {
namespace {

using test::FreshFolder;
using test::Spin;
using test::StartApp;

QAction* ShortcutAction(QWidget* w, const QKeySequence& seq) {
  for (QAction* a : w->actions())
    if (a->shortcut() == seq && a->isEnabled()) return a;
  return nullptr;
}

TEST(FrameKeys, NumericPadAndLetterKeysRunTheirTableCommands) {
  auto app = StartApp(FreshFolder("framekeys"));
  CMainFrame* f = app->MainFrame();
  auto& menus = app->Settings().values.menus;
  menus.Key[5] = 33458;  // hide the tool bars
  menus.Key[11] = 33457;  // the default tool bars
  QTest::keyClick(f->CommandView(), Qt::Key_5, Qt::KeypadModifier);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(f->ToolBarAt(i)->isHidden()) << i;
  QTest::keyClick(f->CommandView(), Qt::Key_B);
  Spin(50);
  EXPECT_FALSE(f->ToolBarAt(0)->isHidden());
}

TEST(FrameKeys, AcceleratorsOfTheFrameTable) {
  auto app = StartApp(FreshFolder("frameaccel"));
  CMainFrame* f = app->MainFrame();
  QAction* f4 = ShortcutAction(f, QKeySequence(Qt::Key_F4));
  ASSERT_NE(f4, nullptr);
  int asked = 0;
  f->Input().hasOptionBar = [] { return true; };
  f->Input().tabStopControl = [](int) {
    return TabStopControl{TabStopControl::Kind::DropDownList, false, false};
  };
  f->Input().dropDownTabStopCombo = [&](int n) { asked = n; };
  f4->trigger();
  EXPECT_EQ(asked, 3);
  // The full-screen key is the frame table's only; the in-place table's
  // keys are off.
  EXPECT_NE(ShortcutAction(f, QKeySequence(Qt::Key_F11)), nullptr);
  EXPECT_TRUE(f->acceptDrops());
}

TEST(FrameKeys, DroppedDrawingStartsAnInstanceAndThePartOpens) {
  auto app = StartApp(FreshFolder("framedrop"));
  CMainFrame* f = app->MainFrame();
  std::vector<std::string> started;
  f->Input().startInstance = [&](const std::filesystem::path& p) { started.push_back(p.string()); };
  std::vector<unsigned> sent;
  f->Input().sendCommand = [&](unsigned id) {
    sent.push_back(id);
    return true;
  };
  std::filesystem::path part;
  f->Input().setPartFile = [&](int, const std::filesystem::path& p, const std::string&) {
    part = p;
  };
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile("/tmp/plan.jww"), QUrl::fromLocalFile("/tmp/door.jwk")});
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(f, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(f, &drop);
  EXPECT_EQ(started, std::vector<std::string>{"/tmp/plan.jww"});
  EXPECT_EQ(part, "/tmp/door.jwk");
  EXPECT_EQ(sent, std::vector<unsigned>{32918});
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

TEST(FrameToolBarSettings, TheDialogsChoiceIsAppliedAndStored) {
  auto app = test::StartApp(test::FreshFolder("frametoolbars"));
  CMainFrame* f = app->MainFrame();
  ToolBarChoice shown;
  f->Input().runToolBarDialog = [&](ToolBarChoice& c) {
    shown = c;
    c.visible = {1, 0, 0, 0, 0, 1};
    c.defaultBar = {1, 1, 0, 0, 0, 0};
    c.toolTips = false;
    return true;
  };
  app->SendCommand(kCmdToolBarSettings);
  EXPECT_TRUE(shown.toolTips);
  EXPECT_EQ(shown.visible[0], 1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f->ToolBarAt(i)->isHidden(), i != 0 && i != 5) << i;
  EXPECT_FALSE(f->m_bToolTips);
  EXPECT_EQ(app->Profile().GetInt("Settings", "ToolTips", 1), 0);
  std::uint8_t def[6] = {};
  ASSERT_TRUE(app->Profile().GetBinary("Settings", "Default_Bar", def, sizeof def));
  EXPECT_EQ(def[1], 1);
  EXPECT_EQ(def[2], 0);
  // Cancelled: nothing changes.
  f->Input().runToolBarDialog = [](ToolBarChoice&) { return false; };
  app->SendCommand(kCmdToolBarSettings);
  EXPECT_FALSE(f->ToolBarAt(5)->isHidden());
}

// The line-type button's tip follows the dialog's tip switch at once and
// as later line types are chosen.
TEST(FrameToolBarSettings, TheLineTypeTipFollowsTheTipSwitch) {
  auto app = test::StartApp(test::FreshFolder("frametooltips"));
  CMainFrame* f = app->MainFrame();
  auto* view = dynamic_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  CLineComboBox* lineTypes = nullptr;
  for (CLineComboBox* c : f->findChildren<CLineComboBox*>())
    if (c->toolTip().endsWith(QStringLiteral("/設定"))) lineTypes = c;
  ASSERT_NE(lineTypes, nullptr);
  const struct {
    bool tips;
    QString tipNow;  // right after the dialog
    int lineType;  // then chosen
    QString tipAfter;
  } cases[] = {
      {false, QString(), 2, QString()},
      {true, QStringLiteral("3:破線/設定"), 0, QStringLiteral("1:実線/設定")},
      {false, QString(), 2, QString()},
  };
  for (const auto& c : cases) {
    f->Input().runToolBarDialog = [&c](ToolBarChoice& choice) {
      choice.toolTips = c.tips;
      return true;
    };
    app->SendCommand(kCmdToolBarSettings);
    EXPECT_EQ(lineTypes->toolTip(), c.tipNow) << c.tips;
    SetCurrentAttributes(view->Session().doc, view->Session().CurrentAttrs(), -1, c.lineType, -1,
                         true);
    EXPECT_EQ(lineTypes->currentIndex(), c.lineType);
    EXPECT_EQ(lineTypes->toolTip(), c.tipAfter) << c.tips << " " << c.lineType;
  }
}

}  // namespace
}  // namespace tv

#include <QComboBox>
#include <QAbstractItemView>

#include "cad/engine/option_bar_model.h"
#include "cad/shell/widgets/option_bar.h"

namespace tv {
namespace {

// The option-bar keys of the started program reach the strip shown: the
// n-th control that Tab stops at, captions left out.
TEST(FrameKeys, OptionBarKeysReachTheStripsControls) {
  auto app = test::StartApp(test::FreshFolder("frameoptionkeys"));
  CMainFrame* f = app->MainFrame();
  f->show();
  f->OptionBar().BuildOptionBar(407);
  FrameInput& in = f->Input();
  ASSERT_TRUE(in.hasOptionBar && in.hasOptionBar());
  EXPECT_EQ(in.optionStripId(), 407);
  struct Case {
    int n;
    TabStopControl::Kind kind;
  };
  // Counted from the command button: the first step is "距離".
  for (const Case c :
       {Case{1, TabStopControl::Kind::EditCombo}, Case{2, TabStopControl::Kind::Other},
        Case{5, TabStopControl::Kind::DropDownList}, Case{6, TabStopControl::Kind::None}})
    EXPECT_EQ(in.tabStopControl(c.n).kind, c.kind) << c.n;
  // 1373 (作成) is hidden in this strip, so the list "方法" is five steps
  // on; the first, the numeric combo "距離", drops its number list down.
  auto* distance = qobject_cast<QComboBox*>(f->OptionStrip()->Control(1222));
  ASSERT_NE(distance, nullptr);
  in.ActivateOptionControl(1);
  EXPECT_TRUE(test::SpinUntil([distance] { return distance->view()->isVisible(); }, 2000));
  distance->hidePopup();
}

}  // namespace
}  // namespace tv

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>

namespace tv {
namespace {

// F2 ... F10 pressed in the drawing while a command runs: each reaches the
// control that many Tab steps after the command's button (F2 the first
// after it), the command button itself never, and the command runs on.
// Three commands whose strips hold buttons, check boxes, numeric combos and
// a list.
TEST(FrameKeys, FunctionKeysStepFromTheCommandButton) {
  auto app = test::StartApp(test::FreshFolder("framefkeys"));
  CMainFrame* f = app->MainFrame();
  f->resize(1200, 800);
  f->show();
  f->activateWindow();
  auto* view = dynamic_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  QWidget* canvas = view->Canvas();
  // A window a control opens (the pitch, the position palette) is closed
  // again.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (QWidget* m = QApplication::activeModalWidget()) m->close();
  });
  closer.start(20);
  struct Case {
    unsigned command;
    int strip;
    int reached[9];  // the control of F2 ... F10, 0 none
  };
  const Case cases[] = {
      // 2点間線: 水平垂直, ﾋﾟｯﾁ, 単線, 左右線, 包絡, ±, <->.
      {32799, 404, {1367, 1370, 1371, 1376, 1455, 1606, 1633, 0, 0}},
      // 円: 半径, 始角, 開角, 円, 原点, 座標, □.
      {32836, 414, {1227, 1230, 1231, 1380, 1388, 1420, 1527, 0, 0}},
      // 平行線: 距離, 単線, W線, 包絡, the list 方法 (作成 is hidden here).
      {32804, 407, {1222, 1371, 1384, 1455, 1470, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    for (int k = 0; k < 9; ++k) {
      SCOPED_TRACE(testing::Message() << "command " << c.command << " F" << k + 2);
      app->SendCommand(c.command);
      test::SpinUntil([&] { return f->Input().optionStripId() == c.strip; }, 2000);
      ASSERT_EQ(f->Input().optionStripId(), c.strip);
      ASSERT_NE(view->Session().engine.nCommand, 0);
      // What the key reached: a button or box pressed, a list dropped down.
      int reached = 0;
      QObject watching;  // the watch ends with this key
      std::vector<QPointer<QComboBox>> combos;  // a key may build the strip anew
      for (QAbstractButton* b : f->OptionStrip()->findChildren<QAbstractButton*>()) {
        const int id = b->objectName().toInt();
        QObject::connect(b, &QAbstractButton::pressed, &watching, [&reached, id] { reached = id; });
      }
      for (QComboBox* b : f->OptionStrip()->findChildren<QComboBox*>()) combos.push_back(b);
      // The keys are the frame's: its window is the active one again after
      // a window a control opened closed.
      f->activateWindow();
      ASSERT_TRUE(test::SpinUntil([f] { return QApplication::activeWindow() == f; }, 2000));
      canvas->setFocus();
      QTest::keyClick(canvas, static_cast<Qt::Key>(Qt::Key_F2 + k));
      for (const QPointer<QComboBox>& b : combos)
        if (b && b->view()->isVisible()) {
          reached = b->objectName().toInt();
          b->hidePopup();
        }
      test::Spin(30);
      EXPECT_EQ(reached, c.reached[k]);
      EXPECT_NE(view->Session().engine.nCommand, 0) << "the command ended";
    }
  }
}

}  // namespace
}  // namespace tv
