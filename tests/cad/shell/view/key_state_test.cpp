// The key-state service behind the view host: Esc asked while a long
// script runs (the event loop does not), on the offscreen platform.
#include "cad/shell/view/key_state.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <fstream>
#include <string>

#include "cad/engine/command_engine.h"
#include "cad/engine/engine_host.h"
#include "cad/model/draw_doc.h"
#include "cad/parts/param_commands.h"
#include "cad/res/ids/command_ids.h"
#include "cad/res/res.h"
#include "cad/session/draw_session.h"
#include "platform/temp_dir.h"
#include "view_test_util.h"

namespace tv {
namespace {

// Restores the service after a test.
struct ServiceGuard {
  KeyStateService& k = KeyStateService::Instance();
  ServiceGuard() { k.Reset(); }
  ~ServiceGuard() {
    k.source = nullptr;
    k.interval = std::chrono::milliseconds(15);
    k.Reset();
  }
};

TEST(KeyState, AsksTheSourceAtMostOncePerInterval) {
  test::ViewTestApp();
  ServiceGuard g;
  bool down = false;
  g.k.source = [&down](int vk) { return vk == kKeyEscape && down; };
  const int q0 = g.k.queries;
  g.k.interval = std::chrono::milliseconds(0);
  EXPECT_FALSE(g.k.IsDown(kKeyEscape));
  down = true;
  EXPECT_TRUE(g.k.IsDown(kKeyEscape));
  EXPECT_FALSE(g.k.IsDown(0x41));  // other keys are not known
  EXPECT_EQ(g.k.queries, q0 + 3);
  // Within the interval the last answer stands without a question.
  g.k.interval = std::chrono::hours(1);
  g.k.IsDown(kKeyEscape);
  down = false;
  const int q1 = g.k.queries;
  EXPECT_TRUE(g.k.IsDown(kKeyEscape));
  EXPECT_TRUE(g.k.IsDown(kKeyEscape));
  EXPECT_EQ(g.k.queries, q1);
}

TEST(KeyState, WithoutADisplayServerNothingIsDown) {
  test::ViewTestApp();
  ServiceGuard g;
  g.k.interval = std::chrono::milliseconds(0);
  EXPECT_FALSE(g.k.IsDown(kKeyEscape));
}

// Counts the Esc presses it gets.
class EscCounter : public QWidget {
 public:
  int presses = 0;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape) ++presses;
  }
};

TEST(KeyState, TheEscThatStoppedARunDoesNotActAgain) {
  test::ViewTestApp();
  ServiceGuard g;
  g.k.interval = std::chrono::milliseconds(0);
  EscCounter w;
  auto send = [&w](QEvent::Type t) {
    QKeyEvent e(t, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
  };
  send(QEvent::KeyPress);
  EXPECT_EQ(w.presses, 1);  // nothing seen down yet: delivered
  g.k.source = [](int vk) { return vk == kKeyEscape; };
  ASSERT_TRUE(g.k.IsDown(kKeyEscape));
  send(QEvent::KeyPress);  // queued while the run went on: dropped
  send(QEvent::KeyRelease);
  EXPECT_EQ(w.presses, 1);
  send(QEvent::KeyPress);  // a new press after the release acts again
  EXPECT_EQ(w.presses, 2);
}

TEST(KeyState, EscStopsALongScriptInTheView) {
  auto p = test::MakeView();
  ServiceGuard g;
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("keystate"));
  const auto path = dir.Path() / "loop.prm";
  // One line, then a loop that would run until the budget ends it.
  std::ofstream(path, std::ios::binary) << "%%\n/ 0 0 10 0\n.top\nSET A=A+1\nGOTO top\n";
  PrmSettings& prm = p.view->Session().settings.part.Prm;
  prm = {};
  prm.path = path.string();
  prm.name = "loop";
  int asked = 0;
  g.k.interval = std::chrono::milliseconds(0);
  g.k.source = [&asked](int vk) { return vk == kKeyEscape && ++asked >= 3; };
  std::string pane;
  auto& host = p.view->Host();
  host.messagePane = [&pane](const std::string& t) { pane = t; };

  DrawSession& s = p.view->Session();
  s.docCommands.Dispatch(ID_OPEN_PARAMETRIC);
  ASSERT_EQ(s.engine.nCommand, ID_OPEN_PARAMETRIC);
  s.engine.State().clickPoint = {100, 100};
  s.engine.DispatchClick(0);
  EXPECT_TRUE(s.paramCommands->Interpreter().StoppedByHost());
  EXPECT_LT(s.paramCommands->Interpreter().StatementsRun(), 100000u);
  EXPECT_EQ(pane, std::string(res::StringCp932(1032)));
  int lines = 0;
  for (int i = 0; i < s.doc.m_Lines.Count(); ++i) lines += s.doc.m_Lines[i].head.state >= 0;
  EXPECT_EQ(lines, 1);  // what was drawn stays
  EXPECT_EQ(s.engine.State().step, 1);
  prm = {};
}

}  // namespace
}  // namespace tv
