// The help pages' operating steps against what the commands show: every
// command the program's session runs is started headless on a small
// drawing and driven through a few scripted inputs (clicks on lines, a
// circle, free points, area drags, selection ends), after what it needs
// before it prompts (Setups: a dialog's answer, a setting, a small data
// file, the entity a context-menu entry acts on, the split display); the
// prompts it shows and the option strips it builds are recorded in order.
// Every command with a step routine must be driven to its prompts.  The recording
// must equal cad/res/help/command_steps.tsv, the file the help generator
// reads, and each command's generated help page must list those prompts in
// that order and the controls of those strips.
//
// After a change of a command's prompts, write the file anew: run
//   CW_WRITE_COMMAND_STEPS=cad/res/help/command_steps.tsv test_commands
// with --gtest_filter='HelpSteps.*' from the source root.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cad/annotation/text_entry.h"
#include "cad/commands/context_commands.h"
#include "cad/commands/coord_file.h"
#include "cad/commands/hyperlink_commands.h"
#include "cad/commands/ortho_commands.h"
#include "cad/commands/paper_scale_commands.h"
#include "cad/engine/axis_angle.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/grid_commands.h"
#include "cad/layers/split_commands.h"
#include "cad/parts/fit_commands.h"
#include "cad/parts/fit_option_data.h"
#include "cad/parts/line_symbol_commands.h"
#include "cad/parts/part_placement.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "cad/session/draw_session.h"
#include "cad/tools/external/ext_transform.h"
#include "tests/support/test_support.h"

namespace tv::helpsteps {

namespace fs = std::filesystem;

// What a command showed while it ran: prompt string ids and strip ids, each
// in the order first shown.
struct Shown {
  std::vector<int> prompts;
  std::vector<int> strips;
  bool operator==(const Shown&) const = default;
};

void AddOnce(std::vector<int>& v, int id) {
  if (std::find(v.begin(), v.end(), id) == v.end()) v.push_back(id);
}

constexpr unsigned kMbYesNoCancel = 3;
constexpr unsigned kMbYesNo = 4;
constexpr int kIdOk = 1;
constexpr int kIdYes = 6;

// The program's host as far as the commands see it headless: dialogs are
// cancelled, questions answered OK, sent and posted commands delivered
// through the router; the strips built while the command runs are recorded.
class DriveHost : public EngineHost {
 public:
  int command = 0;
  const CommandEngine* engine = nullptr;
  Shown shown;
  CommandRouter* router = nullptr;
  std::deque<unsigned> posted;
  int sends = 0;
  // Commands the program's frame adds to a session, made for one drive
  // (dropped before the session goes).
  std::vector<std::shared_ptr<void>> added;
  // The view shows the split display's tiles.
  bool splitDisplay = false;
  bool IsSplitDisplayOn() const override { return splitDisplay; }

  void BuildOptionBar(int strip, std::intptr_t, std::intptr_t, const std::string*) override {
    if (engine && engine->nCommand != 0 && (command == 0 || engine->nCommand == command) &&
        strip > 0)
      AddOnce(shown.strips, strip);
  }
  void SendCommand(int id) override {
    if (router && ++sends < 200) router->Send(static_cast<unsigned>(id));
  }
  void PostCommand(int id) override { posted.push_back(static_cast<unsigned>(id)); }
  // The automatic backup a command writes first (図形整理) is written.
  bool AutoSave() override { return true; }
  // A question is answered Yes (or OK).
  int MessageBox(const std::string&, unsigned flags) override {
    const unsigned buttons = flags & 0xF;
    return buttons == kMbYesNo || buttons == kMbYesNoCancel ? kIdYes : kIdOk;
  }
  void Pump() {
    for (int n = 0; !posted.empty() && n < 50; ++n) {
      const unsigned id = posted.front();
      posted.pop_front();
      if (router) router->Send(id);
    }
    posted.clear();
  }
};

// One input of a script.
struct Input {
  enum Kind { Click, Area, Finish } kind;
  tagBPOINT a{}, b{};
};

// The scripts each command is driven with; the one that shows the most
// prompts gives the command's steps.  The drawing: lines along y = 0 and
// y = 50 from x = 0 to 100, a line up x = 0, a circle at (200, 25) of
// radius 20, a point and a text.
const std::vector<std::vector<Input>>& Scripts() {
  static const std::vector<std::vector<Input>> scripts = {
      // Two lines picked, then free points, then the selection end.
      {{Input::Click, {50, 0}}, {Input::Click, {50, 50}}, {Input::Click, {150, 150}},
       {Input::Click, {250, 150}}, {Input::Click, {300, 120}}, {Input::Finish},
       {Input::Click, {320, 200}}, {Input::Click, {360, 220}}, {Input::Finish}},
      // Free points first.
      {{Input::Click, {150, 150}}, {Input::Click, {250, 150}}, {Input::Click, {300, 200}},
       {Input::Click, {350, 250}}, {Input::Finish}, {Input::Click, {320, 260}}},
      // A line picked, the selection ended, then points.
      {{Input::Click, {50, 0}}, {Input::Finish}, {Input::Click, {150, 150}},
       {Input::Click, {250, 150}}, {Input::Click, {300, 200}}, {Input::Finish}},
      // An area over everything, the selection ended, then points.
      {{Input::Area, {-20, -20}, {260, 120}}, {Input::Finish}, {Input::Click, {150, 150}},
       {Input::Click, {250, 150}}, {Input::Click, {300, 200}}, {Input::Finish}},
      // The circle, then a line, then points.
      {{Input::Click, {220, 25}}, {Input::Click, {50, 0}}, {Input::Click, {150, 150}},
       {Input::Click, {250, 150}}, {Input::Finish}, {Input::Click, {300, 200}}},
      // The selection end first (commands that start on the picked entities).
      {{Input::Finish}, {Input::Click, {150, 150}}, {Input::Click, {250, 150}},
       {Input::Click, {300, 200}}, {Input::Finish}},
  };
  return scripts;
}

// What a command needs before it prompts, done on the drawing before it
// starts: the entity its context-menu entry acts on, a setting, a file or a
// state the user would have made first.
// A command that runs under another id starts from the menu command that
// starts it; one driven by other inputs than the view's clicks (the split
// display's tiles) has its own inputs instead of the scripts.
struct Setup {
  std::function<void(DrawSession&, DriveHost&)> before;
  unsigned start = 0;
  std::function<void(DrawSession&, DriveHost&)> inputs;
};

// A linear dimension from (0, -20) to (100, -20), its value at (50, -15).
int AddDimension(DrawSession& s) {
  tagFIGDIM d;
  s.doc.FillFigHead(&d.head);
  d.head.state = 1;
  d.dimLine = {{0, -20}, {100, -20}};
  d.extLine[0] = {{0, -5}, {0, -22}};
  d.extLine[1] = {{100, -5}, {100, -22}};
  d.extShown[0] = d.extShown[1] = 1;
  d.textKind = DIM_TEXT_COMPOSED;
  d.text.pos = {50, -15};
  return s.doc.AppendDim(&d, false);
}

// A small data file in the temporary folder (CR LF lines, as the data
// files are written); its path.
fs::path DataFile(const std::string& name, const std::string& text) {
  const fs::path p = fs::temp_directory_path() /
                     ("cw-help-steps-" + std::to_string(::getpid()) + "-" + name);
  std::string body;
  for (char c : text) {
    if (c == '\n') body += '\r';
    body += c;
  }
  std::ofstream(p, std::ios::binary | std::ios::trunc) << body;
  return p;
}

// Fitting data read as the fitting commands read a dropped file: a plan
// (or section) symbol of a line and a door leaf, an elevation of a frame.
const char* FittingText(int kind) {
  return kind == kFitKindElevation ? "2\n1 2 0 0 0 10000 1 1 - L 0 0\n0\n"
                                   : "2\n1 1 0 0 0 35 1 1 - L 0 0\n"
                                     "1 1 0 0 100 0 1 1 - E 90 0\n0\n";
}

// The fitting settings the fitting tests use.
void FittingSettings(DrawSession& s) {
  s.settings.Fit.depth = 70;
  s.settings.Fit.frameWidth = 25;
  s.settings.Fit.innerWidth = 900;
  s.settings.Fit.elevWidth = 1000;
  s.settings.Fit.elevHeight = 1000;
}

// The fitting commands hold data of kind, as after an earlier use.
void HoldFittingData(DrawSession& s, int kind) {
  FittingSettings(s);
  const fs::path p = DataFile("fit.dat", FittingText(kind));
  FitReadOptionData(s.fittingCommands->Data(), p, kind, true);
  fs::remove(p);
}

const std::map<unsigned, Setup>& Setups() {
  static const std::map<unsigned, Setup> setups = [] {
    std::map<unsigned, Setup> m;
    // The context menu's entries act on the entity under the cursor as the
    // menu opened: the line along y = 0, the circle, a dimension.
    const auto onLine = [](DrawSession& s, DriveHost&) {
      s.contextCommands->SetContextPick(FIG_LINE, 0, {50, 0});
    };
    for (unsigned id : {32867u, 32920u, 32925u}) m[id].before = onLine;
    m[33166].before = [](DrawSession& s, DriveHost&) {
      s.contextCommands->SetContextPick(FIG_CIRCLE, 0, {220, 25});
    };
    m[33414].before = m[33470].before = [](DrawSession& s, DriveHost&) {
      s.contextCommands->SetContextPick(FIG_DIM, AddDimension(s), {50, -15});
    };
    m[33449].before = [](DrawSession& s, DriveHost&) {
      s.contextCommands->SetContextPick(FIG_DIM, AddDimension(s), {100, -10});
    };
    // A partial drawing made the write partial drawing: its move and its
    // base point's move.
    m[33207].before = m[33208].before = [](DrawSession& s, DriveHost&) {
      const int part = s.doc.AppendNamedSubfig("B");
      if (part > 0) s.doc.m_nCurSubfig = part;
    };
    // 範囲コピー copies as a picture only when a copy type is set.
    m[33506].before = [](DrawSession& s, DriveHost&) {
      s.paperScaleCommands->Settings().copyType = 1;
    };
    // Commands a dialog's button turns into picks: 軸角度の設定 set from a
    // line, グリッドの設定's area range, 用紙の設定's origin.
    // 軸角度 without an angle set opens 軸角度の設定 the same way.
    m[32777].before = m[32798].before = [](DrawSession& s, DriveHost&) {
      s.axisCommands.Hooks().runDialog = [](CSetAngleDlgData& d) {
        d.bFromLine = 1;
        return 1;
      };
    };
    m[32778].before = [](DrawSession& s, DriveHost&) {
      s.gridCommands.Hooks().runDialog = [](CGridDlgData& d) {
        d.x = d.y = 10;
        d.rangeMode = 10;
        return 1;
      };
    };
    m[32914].before = [](DrawSession& s, DriveHost&) {
      s.paperScaleCommands->Hooks().runPaperDialog = [](CPaperDlgData&) {
        return kPaperDlgPickOrigin;
      };
    };
    // 座標ファイル places the file chosen: a short run of points.
    m[33205].before = [](DrawSession& s, DriveHost& host) {
      const fs::path file = DataFile("coords.txt", "0 0\n10 0\n10 10\n");
      // The file goes with the drive.
      host.added.push_back(std::shared_ptr<void>(nullptr, [file](void*) { fs::remove(file); }));
      s.coordFileCommands->Hooks().chooseFile = [file](std::string& path) {
        path = file.string();
        return true;
      };
    };
    // SXF画像の移動 and its resize move the drawing's SXF image: one of
    // 100 by 50 at (300, 0).
    m[33390].before = m[33391].before = [](DrawSession& s, DriveHost&) {
      tagSXFIMAGE& img = s.doc.m_SxfImage;
      img.head.state = 1;
      img.width = 100;
      img.height = 50;
      const tagBPOINT corners[5] = {{300, 0}, {400, 0}, {400, 50}, {300, 50}, {300, 0}};
      std::copy(std::begin(corners), std::end(corners), img.corners);
    };
    // ハイパーリンク: the frame adds it to the session.
    m[33361].before = [](DrawSession& s, DriveHost& host) {
      auto links = std::make_shared<HyperlinkCommands>(s.engine, s.snap, s.selection);
      links->Register(s.docCommands);
      host.added.push_back(links);
    };
    // The fittings run on the fitting data held (read from a file).
    const auto plan = [](DrawSession& s, DriveHost&) { HoldFittingData(s, kFitKindPlan); };
    const auto section = [](DrawSession& s, DriveHost&) {
      HoldFittingData(s, kFitKindSection);
    };
    const auto elevation = [](DrawSession& s, DriveHost&) {
      HoldFittingData(s, kFitKindElevation);
    };
    m[33118].before = m[33119].before = plan;
    m[33120].before = m[33121].before = section;
    m[33153].before = m[33154].before = elevation;
    // 建具1, 2 and 3 read a dropped file and run the fitting it is for.
    const std::pair<unsigned, int> drops[] = {
        {33114u, kFitKindPlan}, {33115u, kFitKindSection}, {33116u, kFitKindElevation}};
    for (const auto& [id, kind] : drops)
      m[id].before = [kind](DrawSession& s, DriveHost& host) {
        FittingSettings(s);
        const fs::path p = DataFile("drop.dat", FittingText(kind));
        host.added.push_back(std::shared_ptr<void>(nullptr, [p](void*) { fs::remove(p); }));
        FitSetDroppedOptionFile(p);
      };
    // 線記号変形 on line-symbol data held: an end piece.
    m[33117].before = [](DrawSession& s, DriveHost&) {
      const fs::path p = DataFile("symbol.dat",
                                  "0 end\n10 10 -100 0 0 0 1 1 - L\n1 1 0 0 0 50 1 1 - L\n0\n");
      FitReadOptionData(s.lineSymbolCommands->Data(), p, kFitKindLineSymbol, true);
      fs::remove(p);
    };
    // 部品を開く and パラメトリックを開く on the parts of the part tests.
    // 図形パターンを描く runs the pattern command of the bar's mode on the part.
    m[32918].before = m[33459].before = [](DrawSession& s, DriveHost&) {
      const std::string part = (fs::path(CW_SOURCE_DIR) / "tests/cad/parts/data/part.pt").string();
      SetPartFile(s.settings.part, PartFileKindOf(part), part);
    };
    m[32971].before = [](DrawSession& s, DriveHost&) {
      s.settings.part.Prm.path =
          (fs::path(CW_SOURCE_DIR) / "tests/cad/parts/data/param_door.prm").string();
    };
    // 外部変形 with the frame's transformation commands added to the session,
    // on a program that takes a selection and one point (it is not run).
    m[33191].before = [](DrawSession& s, DriveHost& host) {
      auto ext = std::make_shared<ext::ExtTransformCommands>(s.engine, s.snap, s.selection);
      ext->Register(s.docCommands);
      ext::ConnectExtTransformSession(*ext, s);
      const fs::path program = DataFile("t.bat", "REM #jw\nREM #1 point\nREM #e\n");
      host.added.push_back(ext);
      host.added.push_back(std::shared_ptr<void>(nullptr, [program](void*) { fs::remove(program); }));
      ext::ExtTransformHooks& k = ext->Hooks();
      k.programPath = [program] { return program.string(); };
      k.runProgram = [](int, const std::string&, const std::vector<std::string>&) {
        return ext::ExtRunResult{};
      };
    };
    // The split displays: a source tile, a destination tile, then 実行.
    const auto tiles = [](DrawSession& s, DriveHost& host) {
      host.splitDisplay = true;
      s.split.TileClicked(0);
      host.Pump();
      s.split.TileClicked(1);
      host.Pump();
    };
    const auto splitOn = [](DrawSession&, DriveHost& host) { host.splitDisplay = true; };
    m[33198] = {splitOn, static_cast<unsigned>(kCmdLayerSplitDisplay), tiles};
    m[33197] = {splitOn, static_cast<unsigned>(kCmdLayerGroupSplitDisplay), tiles};
    m[33437] = {[](DrawSession& s, DriveHost& host) {
                  s.doc.AppendNamedSubfig("B");
                  host.splitDisplay = true;
                }, static_cast<unsigned>(kCmdPartialDrawingSplitDisplay), tiles};
    return m;
  }();
  return setups;
}

// Starts command id on a fresh drawing and runs a script; the prompts it
// showed in order.  Empty when the command shows no prompt of its own.
Shown Drive(unsigned id, const std::vector<Input>& script) {
  DriveHost host;
  ProgramSettings settings;
  DrawSession s({host, settings});
  CommandRouter router;
  router.SetTarget(CmdTarget::Document, &s.docCommands);
  router.SetTarget(CmdTarget::Application, &s.appCommands);
  host.router = &router;
  host.engine = &s.engine;
  host.command = 0;
  const tagBLINE lines[] = {{{0, 0}, {100, 0}}, {{0, 50}, {100, 50}}, {{0, 0}, {0, 50}}};
  for (const tagBLINE& l : lines) s.doc.AppendLineGeom(&l, 0);
  const tagBCIRC c{200, 25, 20, 0, 360};
  s.doc.AppendCircleGeom(0, &c);
  const tagBPOINT mark{150, 100};
  s.doc.AppendMarkGeom(&mark, 0);
  const tagBPOINT at{50, 100};
  s.doc.AppendTextAt(0, "ABC", 0.0, 0, &at);

  // The frame's commands go before the session.
  struct DropAdded {
    DriveHost& host;
    ~DropAdded() { host.added.clear(); }
  } dropAdded{host};
  // The file dialog of the orthographic views' saves is cancelled too (it
  // would write beside the test).
  s.orthoCommands->Hooks().askFileName = [](const std::string&) {
    return std::optional<std::string>();
  };
  const auto setup = Setups().find(id);
  const Setup* how = setup == Setups().end() ? nullptr : &setup->second;
  if (how && how->before) how->before(s, host);

  auto& hooks = s.engine.Hooks();
  auto text = hooks.promptText;
  // While the menu command starts, every prompt counts (a command may start
  // another: 回転移動 runs the one its settings choose); afterwards those of
  // the command then running.
  hooks.promptText = [&host, &s, text](int prompt) {
    if ((host.command == 0 || s.engine.nCommand == host.command) && s.engine.nCommand != 0 &&
        prompt > 0 && prompt != kIdlePromptString)
      AddOnce(host.shown.prompts, prompt);
    return text ? text(prompt) : std::string();
  };
  const bool sent = router.Send(how && how->start ? how->start : id);
  host.Pump();
  host.command = s.engine.nCommand;
  if (!sent || host.command == 0) return {};
  if (how && how->start && host.command != static_cast<int>(id)) return {};
  if (how && how->inputs) {
    how->inputs(s, host);
    Shown shown = host.shown;
    if (shown.prompts.empty()) shown.strips.clear();
    return shown;
  }
  for (const Input& in : script) {
    if (s.engine.nCommand != host.command) break;
    switch (in.kind) {
      case Input::Area:
        s.engine.State().areaStart = in.a;
        [[fallthrough]];
      case Input::Click: {
        const tagBPOINT p = in.kind == Input::Area ? in.b : in.a;
        s.engine.State().clickPoint = p;
        s.engine.State().dragCurrentPoint = p;
        s.engine.DispatchClick(0);
        break;
      }
      case Input::Finish:
        s.engine.OnEndSelection();
        break;
    }
    host.Pump();
  }
  Shown shown = host.shown;
  if (shown.prompts.empty()) shown.strips.clear();
  return shown;
}

// Every command the session runs that shows prompts, with the best of the
// scripts (driven once for both tests).
std::map<int, Shown> DriveEach() {
  std::map<int, Shown> all;
  // The text entry answers with a short text.
  const TextEntryEnv savedEntry = TextEntry();
  TextEntry().runText1 = [](CText1Dlg& d) {
    d.text = "ABC";
    return kTextIdOk;
  };
  for (const res::CommandInfo& info : res::Commands()) {
    Shown best;
    for (const auto& script : Scripts()) {
      Shown s = Drive(info.id, script);
      if (s.prompts.size() > best.prompts.size()) best = s;
      if (s.prompts.empty() && best.prompts.empty()) {
        // A command that shows nothing on its start shows nothing at all.
        break;
      }
    }
    if (!best.prompts.empty()) all[static_cast<int>(info.id)] = best;
  }
  TextEntry() = savedEntry;
  return all;
}

const std::map<int, Shown>& DriveAll() {
  static const std::map<int, Shown> all = DriveEach();
  return all;
}

std::string Join(const std::vector<int>& v) {
  std::string out;
  for (int x : v) out += (out.empty() ? "" : ",") + std::to_string(x);
  return out;
}

std::vector<int> Split(const std::string& cell) {
  std::vector<int> v;
  std::stringstream in(cell);
  std::string part;
  while (std::getline(in, part, ','))
    if (!part.empty()) v.push_back(std::stoi(part));
  return v;
}

const char kHeader[] =
    "# The prompts (string ids) each command shows, in the order shown, and the option strips\n"
    "# it builds while it runs: recorded by driving the commands headless (test_commands,\n"
    "# HelpSteps); the help generator writes the pages' steps from it.\n"
    "# id\tprompts\tstrips\n";

std::map<int, Shown> ReadSteps(const fs::path& file) {
  std::map<int, Shown> steps;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream row(line);
    std::string id, prompts, strips;
    std::getline(row, id, '\t');
    std::getline(row, prompts, '\t');
    std::getline(row, strips, '\t');
    steps[std::stoi(id)] = {Split(prompts), Split(strips)};
  }
  return steps;
}

// The text between two marks of a page, or empty.
std::string Between(const std::string& page, const std::string& from, const std::string& to) {
  const auto a = page.find(from);
  if (a == std::string::npos) return {};
  const auto b = page.find(to, a + from.size());
  return page.substr(a + from.size(), b == std::string::npos ? std::string::npos : b - a - from.size());
}

std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#x27;"; break;
      default: out += c;
    }
  }
  return out;
}

// The strip's button that shows the running command's name.
constexpr unsigned kCommandButton = 1385;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(HelpSteps, TheStepsFileIsWhatTheCommandsShow) {
  const std::map<int, Shown>& driven = DriveAll();
  if (const char* out = std::getenv("CW_WRITE_COMMAND_STEPS")) {
    std::ofstream f(out, std::ios::binary);
    f << kHeader;
    for (const auto& [id, shown] : driven)
      f << id << '\t' << Join(shown.prompts) << '\t' << Join(shown.strips) << '\n';
  }
  // Among them the commands whose table row names no first prompt.
  for (int id : {32803, 32872, 32894, 32895, 33190, 33229})
    EXPECT_TRUE(driven.count(id)) << id << " shows prompts";
  const std::map<int, Shown> file =
      ReadSteps(fs::path(CW_SOURCE_DIR) / "cad/res/help/command_steps.tsv");
  for (const auto& [id, shown] : driven) {
    auto it = file.find(id);
    ASSERT_NE(it, file.end()) << "command " << id << " is missing from command_steps.tsv";
    EXPECT_EQ(Join(it->second.prompts), Join(shown.prompts)) << "prompts of " << id;
    EXPECT_EQ(Join(it->second.strips), Join(shown.strips)) << "strips of " << id;
  }
  for (const auto& [id, shown] : file)
    EXPECT_TRUE(driven.count(id)) << "command " << id << " shows no prompt but is in the file";
}

// The commands the program's command table gives a step routine: the ones
// that take clicks and so show prompts.
std::vector<int> CommandsWithSteps() {
  std::vector<int> ids;
  std::ifstream in(fs::path(CW_SOURCE_DIR) / "cad/res/data/commands.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::stringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    // id, name, menu, string, family, strip, first prompt, handler, invented, symbol, step
    if (cells.size() > 10 && cells[10] != "-") ids.push_back(std::stoi(cells[0]));
  }
  return ids;
}

// Every command with a step routine is driven to its prompts.
TEST(HelpSteps, EveryCommandWithStepsIsDriven) {
  const std::map<int, Shown>& driven = DriveAll();
  const std::vector<int> ids = CommandsWithSteps();
  ASSERT_GT(ids.size(), 200u);
  for (int id : ids) EXPECT_TRUE(driven.count(id)) << "command " << id << " shows no prompt";
}

// The generated page of each command that shows prompts lists them in the
// order shown, and the controls of the strips it builds.
TEST(HelpSteps, EveryCommandPageListsItsPromptsInOrder) {
  cw::test::TempFolder tmp("cw-help-steps");
  const fs::path src(CW_SOURCE_DIR);
  int status = -1;
  const std::string said = cw::test::RunProgram(
      {CW_PYTHON, (src / "cad/res/gen_help.py").string(), (src / "cad/res/data").string(),
       (tmp.Path() / "help").string(), (src / "cad/res/help/getting-started.html").string()},
      &status);
  ASSERT_EQ(status, 0) << said;
  const fs::path topics = tmp.Path() / "help" / "topics";
  const std::map<int, Shown>& driven = DriveAll();
  ASSERT_GT(driven.size(), 100u);
  for (const auto& [id, shown] : driven) {
    SCOPED_TRACE("command " + std::to_string(id));
    const std::string page = ReadAll(topics / (std::to_string(id) + ".html"));
    ASSERT_FALSE(page.empty());
    const std::string steps = Between(page, "<h2>操作の手順</h2>", "</ol>");
    std::vector<std::string> items;
    for (std::size_t at = 0; (at = steps.find("<li>", at)) != std::string::npos;) {
      const auto end = steps.find("</li>", at);
      items.push_back(steps.substr(at + 4, end - at - 4));
      at = end;
    }
    std::vector<std::string> want;
    for (int p : shown.prompts) want.push_back(Escaped(res::String(static_cast<unsigned>(p))));
    EXPECT_EQ(items, want);
    const std::string bar = Between(page, "<h2>コントロールバー</h2>", "</table>");
    for (int strip : shown.strips) {
      const res::Strip* s = res::FindStrip(static_cast<unsigned>(strip));
      ASSERT_NE(s, nullptr) << strip;
      for (const res::StripControl& c : s->controls) {
        if (c.id == kCommandButton) {
          // The command button shows the command's name.
          const res::CommandInfo* info = res::FindCommand(static_cast<unsigned>(id));
          ASSERT_NE(info, nullptr);
          EXPECT_NE(bar.find("<td>" + Escaped(info->name) + "</td>"), std::string::npos)
              << "strip " << strip << ": the command button";
          continue;
        }
        if (c.caption.empty() || c.caption == "-") continue;
        // The caption as the page shows it: without its mnemonic.
        std::string caption(c.caption);
        const auto amp = caption.find("(&");
        if (amp != std::string::npos && amp + 3 < caption.size() && caption[amp + 3] == ')')
          caption.erase(amp, 4);
        caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
        if (caption.empty()) continue;
        EXPECT_NE(bar.find(Escaped(caption)), std::string::npos)
            << "strip " << strip << " control " << c.id << " " << caption;
      }
    }
  }
}

}  // namespace tv::helpsteps
