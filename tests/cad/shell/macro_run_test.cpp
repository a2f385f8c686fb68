// Command macros: recording keeps only steps that changed the drawing,
// the "!" chain runs the next step at once, buttons and 33230 follow the
// state, ".tmc" files round-trip (the display-layer form too) and closing
// a changed macro asks Yes / No / Cancel.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <vector>

#include "cad/engine/engine_host.h"
#include "cad/engine/program_settings.h"
#include "cad/session/draw_session.h"
#include "cad/shell/custom/custom_files.h"
#include "cad/shell/custom/custom_run.h"
#include "cad/shell/custom/macro_run.h"

namespace tv {
namespace {

struct MacroFixture {
  ProgramSettings settings;
  EngineHost host;
  DrawSession s{{host, settings}};
  CustomLists lists;
  ParamValues values;
  ParamContext params;
  CustomRunner runner{lists, params};
  MacroController macro{lists};
  std::deque<unsigned> queue;  // posted commands
  std::vector<unsigned> ran;  // commands as they leave the queue
  std::vector<unsigned> sent;
  int undo = 0;
  int answer = kAnswerCancel;
  int asked = 0;
  std::string chosen;

  MacroFixture() {
    params.values = &values;
    runner.Hooks().postCommand = [this](unsigned id) { queue.push_back(id); };
    runner.Hooks().sendCommand = [this](unsigned id) { Send(id); };
    MacroHooks& h = macro.Hooks();
    h.post = [this](unsigned id) { queue.push_back(id); };
    h.send = [this](unsigned id) { Send(id); };
    h.undoCounter = [this] { return undo; };
    h.askSave = [this] {
      ++asked;
      return answer;
    };
    h.choosePath = [this](const std::string&) { return chosen; };
    std::size_t count = 0;
    lists.macroChanged = [this, count]() mutable {
      const bool grew = lists.macro.size() > count;
      count = lists.macro.size();
      if (grew) macro.OnStepAppended();
      count = lists.macro.size();
    };
  }
  // 32830 ends a recorded command: the drawing's state as it is.
  void Send(unsigned id) {
    sent.push_back(id);
    if (id != 32830 || lists.macroState != kMacroRecording) return;
    MacroCommandEnd end;
    end.undoCounter = undo;
    end.group = 2;
    end.layer = 5;
    end.colour = 3;
    end.lineType = 1;
    end.width = 4;
    end.command = 100;
    end.optionText = "opt";
    macro.OnCommandEnd(end);
  }
  // Runs the posted commands the way the main window would.
  void Pump(std::size_t most = 100000) {
    while (!queue.empty() && most-- > 0) {
      const unsigned id = queue.front();
      queue.pop_front();
      ran.push_back(id);
      if (id == kCmdMacroStep) {
        if (const tagCUSTOMITEM* step = macro.StepToReplay()) runner.RunItem(s, *step, false);
      } else if (id == kCmdMacroNext) {
        macro.OnNextCommand();
      }
    }
  }
  static tagCUSTOMITEM Step(const char* name, unsigned command) {
    tagCUSTOMITEM e;
    e.name = name;
    e.command = command;
    return e;
  }
};

TEST(Macro, RecordingKeepsOnlyStepsThatChangedTheDrawing) {
  MacroFixture f;
  f.macro.StartRecording();
  EXPECT_EQ(f.macro.State(), kMacroRecording);
  // A command started and ended without drawing: no step.
  f.lists.AddMacroItem(MacroFixture::Step("line", 100));
  f.macro.ToggleRecord();
  EXPECT_EQ(f.macro.State(), kMacroEditing);
  EXPECT_EQ(f.macro.Count(), 0);
  // One that drew: the step takes the drawing's layer, attributes and option text.
  f.macro.ToggleRecord();
  f.lists.AddMacroItem(MacroFixture::Step("line", 100));
  f.undo = 1;
  f.macro.ToggleRecord();
  ASSERT_EQ(f.macro.Count(), 1);
  const tagCUSTOMITEM& st = f.lists.macro[0];
  EXPECT_EQ(st.kind, 2);
  EXPECT_EQ(st.layer, 5);
  EXPECT_EQ(st.colour, 3);
  EXPECT_EQ(st.lineType, 1);
  EXPECT_EQ(st.width, 4);
  EXPECT_EQ(st.param, "opt");
  EXPECT_TRUE(f.macro.Changed());
}

TEST(Macro, ExclamationStepRunsTheNextAtOnce) {
  MacroFixture f;
  f.lists.AddMacroItem(MacroFixture::Step("!move", 32800));
  f.lists.AddMacroItem(MacroFixture::Step("copy", 32801));
  f.lists.AddMacroItem(MacroFixture::Step("end", 32802));
  f.lists.macroState = kMacroEditing;
  f.macro.Select(0);
  f.macro.ToggleRun();
  f.Pump();
  // move, then the chain's next step (copy) at once; copy waits for the user.
  EXPECT_EQ(f.ran, (std::vector<unsigned>{kCmdMacroStep, 32800, kCmdMacroNext, kCmdMacroStep, 32801}));
  EXPECT_EQ(f.macro.Current(), 1);
  // 33230 with one step while running does nothing.
  MacroFixture g;
  g.lists.AddMacroItem(MacroFixture::Step("a", 32800));
  g.lists.macroState = kMacroRunning;
  g.macro.Select(0);
  g.macro.OnNextCommand();
  EXPECT_TRUE(g.queue.empty());
}

TEST(Macro, ButtonsFollowTheState) {
  MacroFixture f;
  for (const char* n : {"a", "b", "c"}) f.lists.AddMacroItem(MacroFixture::Step(n, 32800));
  f.lists.macroState = kMacroEditing;
  f.macro.Select(0);
  MacroButtons b = f.macro.Buttons();
  EXPECT_FALSE(b.upEnabled);
  EXPECT_TRUE(b.downEnabled);
  EXPECT_TRUE(b.runEnabled);
  EXPECT_TRUE(b.addEnabled);
  f.macro.MoveDown();
  EXPECT_EQ(f.lists.macro[1].name, "a");
  EXPECT_EQ(f.macro.Current(), 1);
  f.lists.macroState = kMacroRunning;
  b = f.macro.Buttons();
  EXPECT_FALSE(b.recordEnabled);
  EXPECT_TRUE(b.runPressed);
  EXPECT_FALSE(b.addEnabled);
  EXPECT_FALSE(b.upEnabled);
  f.lists.macroState = kMacroRecording;
  b = f.macro.Buttons();
  EXPECT_TRUE(b.recordPressed);
  EXPECT_FALSE(b.runEnabled);
  // Wrapping at both ends.
  f.lists.macroState = kMacroRunning;
  f.macro.Select(2);
  f.macro.Next();
  EXPECT_EQ(f.macro.Current(), 0);
  f.macro.Previous();
  EXPECT_EQ(f.macro.Current(), 2);
  f.macro.title = "\x83\x7d";  // a CP932 title
  EXPECT_EQ(f.macro.Caption(), "マクロの実行 - マ");
}

TEST(Macro, FileRoundTripAndClosing) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "cw-macro-test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  MacroFixture f;
  tagCUSTOMITEM a = MacroFixture::Step("move", 32800);
  a.kind = 3;
  a.layer = 4;
  a.param = "p1,p2";
  tagCUSTOMITEM v;  // the display-layer form
  v.name = "layers";
  v.kind = CUSTOM_KIND_VIEW_LAYERS;
  v.viewGroup = 2;
  v.viewWriteLayer = 7;
  v.groupBits = 0xA5A5;
  v.layerWords[3] = 0x12345678;
  f.lists.AddMacroItem(a);
  f.lists.AddMacroItem(v);
  f.lists.macroState = kMacroEditing;
  f.macro.SetChanged(true);
  // Cancel keeps everything; Yes without a path asks for one and writes.
  f.answer = kAnswerCancel;
  EXPECT_FALSE(f.macro.Close());
  EXPECT_EQ(f.macro.Count(), 2);
  EXPECT_EQ(f.macro.State(), kMacroEditing);
  f.answer = kAnswerYes;
  f.chosen = (dir / "m.tmc").string();
  EXPECT_TRUE(f.macro.Close());
  EXPECT_EQ(f.macro.State(), kMacroOff);
  EXPECT_EQ(f.macro.Count(), 0);
  EXPECT_EQ(f.asked, 2);
  // Read back and run.
  MacroFixture g;
  ASSERT_TRUE(g.macro.LoadAndRun(f.chosen, "t"));
  ASSERT_EQ(g.macro.Count(), 2);
  EXPECT_EQ(g.macro.State(), kMacroRunning);
  EXPECT_EQ(g.lists.macro[0].param, "p1,p2");
  EXPECT_EQ(g.lists.macro[0].kind, 3);
  EXPECT_EQ(g.lists.macro[1].kind, CUSTOM_KIND_VIEW_LAYERS);
  EXPECT_EQ(g.lists.macro[1].groupBits, 0xA5A5);
  EXPECT_EQ(g.lists.macro[1].layerWords[3], 0x12345678u);
  EXPECT_EQ(g.lists.macro[1].viewWriteLayer, 7);
  // An unchanged macro closes without a question; No drops a changed one.
  g.answer = kAnswerNo;
  EXPECT_TRUE(g.macro.Close());
  EXPECT_EQ(g.asked, 0);
  g.lists.AddMacroItem(MacroFixture::Step("x", 1));
  g.macro.SetChanged(true);
  EXPECT_TRUE(g.macro.MayGiveUp());
  EXPECT_EQ(g.asked, 1);
  EXPECT_EQ(g.macro.Count(), 0);
  // A link step shows the link's kind and file title.
  tagCUSTOMITEM link = MacroFixture::Step("door", kCmdMacroLinkStep);
  link.param = "/d/Door.PT";
  const MacroRow row = MacroRowOf(link);
  EXPECT_EQ(row.image, 8);
  EXPECT_EQ(row.param, "Door.pt");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tv
