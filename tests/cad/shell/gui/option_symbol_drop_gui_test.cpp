// A symbol dragged out of Orvix7 and dropped on the frame: the frame takes
// the drag's data and the fitting or line-symbol command of the symbol's
// kind starts on it.  The files are what Orvix7 writes for symbols of the
// option pages in tests/optbrowser/data (its test checks those bytes).
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QMimeData>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cad/parts/fit_commands.h"
#include "cad/parts/option_symbol_drop.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/frame_input.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/view/draw_view.h"
#include "gui_test_util.h"
#include "platform/cp932.h"
#include "platform/temp_dir.h"

namespace option_symbol_drop_gui_test {
namespace fs = std::filesystem;

struct DroppedSymbol {
  int kind;
  const char* text;  // UTF-8 text of the hand-over file
  std::vector<int> commands;  // the commands that may run on it
};

TEST(OptionSymbolDropOnFrame, EveryKindStartsItsCommandOnTheSymbol) {
  const DroppedSymbol symbols[] = {
      {1, "1 片開き戸\r\n1 1 0 0 0 60 2 1\r\n1 1 0 0 60 0 5 1 - E 90 1\r\n999 70 25\r\n",
       {tv::ID_FITTING_PLAN_BY_LINE, tv::ID_FITTING_PLAN_BY_POINT}},
      {2, "1 水切り\r\n1\t1\t0\t0\t600\t0\t2\t1   \r\n1 1 0 0 0 -30 2 1\r\n1 1 600 0 600 30 2 1\r\n999 60 20\r\n",
       {tv::ID_FITTING_SECTION_BY_LINE, tv::ID_FITTING_SECTION_BY_POINT}},
      {3, "1 窓\r\n1 1 0 0 300 0 2 1\r\n1 1 0 0 0 200 2 1\r\n1 1 300 0 300 200 2 1\r\n"
          "1 1 0 200 300 200 2 1\r\n1 1 150 100 0 360 3 1 - E 50 0\r\n999\r\n",
       {tv::ID_FITTING_ELEVATION, tv::ID_FITTING_ELEVATION_RECT}},
      {4, "1 矢印\r\n1 0 -10 0 10 0 2 1\r\n1 0 10 0 6 3 2 1 - a1 0 0 0 -6 255\r\n999\r\n",
       {static_cast<int>(tv::kCmdOptionSymbolBase) + 4}},
  };
  auto app = tv::test::StartApp(tv::test::FreshFolder("optsymdrop"));
  tv::CMainFrame* f = app->MainFrame();
  auto* view = qobject_cast<tv::CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  tv::CommandEngine& engine = view->Session().engine;
  const fs::path base = cw::PrivateTempBase();
  ASSERT_FALSE(base.empty());
  const QString type = QString::fromLatin1(tv::kOptionSymbolMime.data(), tv::kOptionSymbolMime.size());
  auto send = f->Input().sendCommand;
  std::vector<unsigned> sent;
  f->Input().sendCommand = [&](unsigned id) {
    sent.push_back(id);
    return send ? send(id) : false;
  };
  for (const DroppedSymbol& s : symbols) {
    const fs::path file = base / ("orvix-drop-" + std::to_string(s.kind) + ".dat");
    std::ofstream(file, std::ios::binary) << cw::Utf8ToCp932(s.text);
    QMimeData data;
    data.setData(type, QByteArray::fromStdString(tv::OptionSymbolPayload(s.kind, file)));
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f, &enter);
    EXPECT_TRUE(enter.isAccepted()) << s.kind;
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    sent.clear();
    QCoreApplication::sendEvent(f, &drop);
    EXPECT_TRUE(drop.isAccepted()) << s.kind;
    EXPECT_EQ(sent, std::vector<unsigned>{tv::kCmdOptionSymbolBase + static_cast<unsigned>(s.kind)});
    EXPECT_FALSE(fs::exists(file)) << "taken over by the drawing program";
    const bool started = tv::test::SpinUntil([&] {
      for (int c : s.commands)
        if (engine.nCommand == c) return true;
      return false;
    });
    EXPECT_TRUE(started) << "kind " << s.kind << ": command " << engine.nCommand;
  }
}

}  // namespace option_symbol_drop_gui_test
