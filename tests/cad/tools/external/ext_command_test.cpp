// The commands 33191 and 33169 driven headless, with real Perl programs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "cad/commands/align_commands.h"
#include "cad/commands/paper_scale_commands.h"
#include "cad/engine/drag_display.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/draw_doc.h"
#include "cad/parts/part_placement.h"
#include "cad/parts/part_save.h"
#include "cad/tools/external/ext_run.h"
#include "cad/tools/external/ext_transform.h"
#include "cad/tools/external/ext_web_hook.h"
#include "platform/cp932.h"
#include "tests/cad/engine/harness/engine_harness.h"

namespace tv::ext {
namespace {

namespace fs = std::filesystem;

void App() {
  static int argc = 1;
  static char name[] = "test_ext_transform";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

bool HavePerl() { return fs::exists("/usr/bin/perl"); }

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A Perl program that dumps its arguments (one a line) into argv.txt,
// keeps a copy of the interchange text it got and answers with `answer`.
std::string Program(const std::vector<std::string>& directives, const std::string& answer,
                    const char* exchange = "jwc_temp.txt") {
  std::string s = "# test program\n";
  for (const std::string& d : directives) s += "# " + d + "\n";
  s += "open(my $a, '>', 'argv.txt') or die; print $a join(\"\\n\", @ARGV); close $a;\n";
  s += std::string("open(my $i, '<', '") + exchange + "') or die; my @in = <$i>; close $i;\n";
  s += "open(my $c, '>', 'got.txt') or die; print $c @in; close $c;\n";
  s += std::string("open(my $o, '>', '") + exchange + "') or die; print $o \"" + answer +
       "\"; close $o;\n";
  return cw::Utf8ToCp932(s);
}

struct ExtFixture {
  harness::EngineHarness h;
  ExtTransformCommands ext{h.engine, h.session.snap, h.session.selection};
  fs::path dir;
  std::string program;
  std::vector<std::string> messages;
  std::deque<std::pair<int, std::string>> texts;  // answers of the text dialogs
  std::deque<int> confirms;  // answers of the program dialog (default OK)
  std::vector<std::string> confirmArguments;
  int runs = 0;
  ExtInterpreterSettings interpreters;

  ExtFixture() {
    App();
    dir = fs::temp_directory_path() / ("cw_ext_cmd_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    h.settings.part.CopyFilePath = (dir / "_copys_.pt").string();
    h.session.selection.Attach();
    h.session.snap.Attach();
    h.session.snap.modes.nSnapMode = kSnapFree;
    h.session.snap.modes.nStickySnapMode = kSnapFree;
    h.session.ConnectCopyFileHooks();
    h.session.partSaveCommands->Hooks().copyFilePath = [this] { return h.settings.part.CopyFilePath; };
    ConnectExtTransformSession(ext, h.session);
    ext.Register(h.session.docCommands);
    for (int id : ExtTransformCommands::CommandIds())
      h.handlers[id] = [this, id](harness::EngineHarness&) {
        h.session.docCommands.Dispatch(static_cast<unsigned>(id));
      };
    h.session.alignCommands->Register(h.session.docCommands);
    for (int id : AlignCommands::CommandIds())
      h.handlers[id] = [this, id](harness::EngineHarness&) {
        h.session.docCommands.Dispatch(static_cast<unsigned>(id));
      };
    ExtTransformHooks& k = ext.Hooks();
    k.programPath = [this] { return program; };
    k.setProgramPath = [this](const std::string& p) { program = p; };
    k.runProgram = [this](int kind, const std::string& p, const std::vector<std::string>& args) {
      ++runs;
      return ExtRunProgramFile(interpreters, kind, p, args);
    };
    k.message = [this](const std::string& t) { messages.push_back(cw::Cp932ToUtf8(t)); };
    k.askText = [this](const std::string&, bool, std::string* answer) {
      if (texts.empty()) return kExtDlgCancel;
      auto [code, text] = texts.front();
      texts.pop_front();
      *answer = cw::Utf8ToCp932(text);
      return code;
    };
    k.confirm = [this](const std::string&, const std::string&, std::string* args) {
      confirmArguments.push_back(*args);
      if (confirms.empty()) return kExtDlgOk;
      const int a = confirms.front();
      confirms.pop_front();
      return a;
    };
    h.view.aperturePixels = 5;
    h.ApplyViewport();
  }
  ~ExtFixture() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  std::string Write(const char* name, const std::string& content) {
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  int LiveLines() {
    int n = 0;
    for (int i = 0; i < h.doc.m_Lines.Size(); ++i) n += h.doc.m_Lines[i].head.state >= 0;
    return n;
  }
  std::string Argv() { return ReadFile(dir / "argv.txt"); }
  std::string Prompt() { return cw::Cp932ToUtf8(h.host.messagePane); }
};

TEST(ExtCommand, SelectionInputRunAndOneUndoStep) {
  if (!HavePerl()) GTEST_SKIP() << "/usr/bin/perl is missing";
  ExtFixture f;
  f.program = f.Write("conv.pls", Program({"#jw", "#1", "#e"}, "hd\\r\\n 0 0 100 0\\r\\n"));
  const int old = f.h.AddLine(0, 0, 10, 10);
  f.h.AddLine(50, 50, 60, 60);
  f.h.cmd(33191);
  EXPECT_EQ(f.h.command(), 33191);
  EXPECT_EQ(f.h.step(), kExtStepIdle);
  f.h.click(200, 200);
  EXPECT_EQ(f.h.step(), kExtStepSelect);
  f.h.session.selection.lists.PickEntityAt(FIG_LINE, old);
  f.h.finish();
  EXPECT_EQ(f.h.step(), kExtStepInput0 + 1);
  EXPECT_EQ(f.Prompt(), "[外部変形] No.1 基準点マウス指示");
  const int stepBefore = f.h.doc.UndoStepCounter();
  f.h.click(30, 40);
  EXPECT_EQ(f.runs, 1);
  EXPECT_EQ(f.h.step(), kExtStepIdle);
  EXPECT_EQ(f.h.command(), 33191);  // ready for the next run
  // The program got the interchange text with the picked line and input 1.
  const std::string got = ReadFile(f.dir / "got.txt");
  EXPECT_EQ(got.rfind("hq\r\n", 0), 0u);
  EXPECT_NE(got.find("hp1 "), std::string::npos);
  EXPECT_NE(got.find("#\r\n"), std::string::npos);
  EXPECT_EQ(f.Argv(), "");
  // Its answer replaced the selection, in one undo step.
  EXPECT_EQ(f.h.doc.UndoStepCounter(), stepBefore + 1);
  EXPECT_LT(f.h.doc.m_Lines[old].head.state, 0);
  ASSERT_EQ(f.h.doc.m_Lines.Size(), 3);
  const tagBPOINT origin = DocPaperRect(f.h.doc).p1;
  EXPECT_DOUBLE_EQ(f.h.doc.m_Lines[2].line.p2.x, origin.x + 100 / f.h.doc.m_dCurScale);
  // The interchange text is deleted after the reading.
  EXPECT_FALSE(fs::exists(f.dir / "jwc_temp.txt"));
  // Back at the first step takes the run back.
  f.h.back();
  EXPECT_EQ(f.LiveLines(), 2);
  EXPECT_GE(f.h.doc.m_Lines[old].head.state, 0);
}

TEST(ExtCommand, AnswersWithBlanksArriveWhole) {
  if (!HavePerl()) GTEST_SKIP() << "/usr/bin/perl is missing";
  ExtFixture f;
  f.program = f.Write(
      "ask.pls", Program({"#jw", "#h0", "#c名前/_", "#c幅/_w=", "#c空/_x", "#e"}, "h#done\\r\\n"));
  f.texts = {{kExtDlgOk, "a b  c"}, {kExtDlgOk, "1 2"}, {kExtDlgOk, ""}};
  f.h.cmd(33191);
  f.h.click(0, 0);
  EXPECT_EQ(f.runs, 1);
  EXPECT_EQ(cw::Cp932ToUtf8(f.Argv()), "a b  c\nw=1 2");
  EXPECT_EQ(f.messages, (std::vector<std::string>{"done"}));
  EXPECT_EQ(f.ext.LastArguments().size(), 2u);
}

TEST(ExtCommand, CancelAndBackInTheDialogs) {
  if (!HavePerl()) GTEST_SKIP() << "/usr/bin/perl is missing";
  ExtFixture f;
  f.program = f.Write("two.pls", Program({"#jw", "#h0", "#c一/_", "#c二/_", "#e"}, "h#x\\r\\n"));
  // Cancel in the second dialog asks the first again without its answer.
  f.texts = {{kExtDlgOk, "first"}, {kExtDlgCancel, ""}, {kExtDlgOk, "again"},
             {kExtDlgOk, "second"}};
  f.h.cmd(33191);
  f.h.click(0, 0);
  EXPECT_TRUE(f.texts.empty());
  EXPECT_EQ(f.Argv(), "again\nsecond");
  // "終了(&X)" ends the command; nothing runs.
  f.texts = {{kExtDlgQuit, ""}};
  f.h.click(0, 0);
  EXPECT_EQ(f.runs, 1);
  EXPECT_EQ(f.h.command(), 0);
}

TEST(ExtCommand, BackFromTheFirstInputReturnsToTheSelection) {
  if (!HavePerl()) GTEST_SKIP() << "/usr/bin/perl is missing";
  ExtFixture f;
  f.program = f.Write("p.pls", Program({"#jw", "#1", "#2", "#e"}, "h#x\\r\\n"));
  const int l = f.h.AddLine(0, 0, 10, 10);
  f.h.cmd(33191);
  f.h.click(0, 0);
  f.h.session.selection.lists.PickEntityAt(FIG_LINE, l);
  f.h.finish();
  EXPECT_EQ(f.h.step(), kExtStepInput0 + 1);
  f.h.click(1, 1);
  EXPECT_EQ(f.h.step(), kExtStepInput0 + 2);
  f.h.back();  // input 1 taken back
  EXPECT_EQ(f.h.step(), kExtStepInput0 + 1);
  f.h.back();
  EXPECT_EQ(f.h.step(), kExtStepSelect);
  EXPECT_EQ(f.runs, 0);
}

TEST(ExtCommand, OptionalInputIsSkippedByFinish) {
  if (!HavePerl()) GTEST_SKIP() << "/usr/bin/perl is missing";
  ExtFixture f;
  f.program = f.Write("o.pls", Program({"#jw", "#h0", "#1", "#2|終点", "#3", "#e"}, "h#x\\r\\n"));
  f.h.cmd(33191);
  f.h.click(0, 0);
  EXPECT_EQ(f.h.step(), kExtStepInput0 + 1);
  f.h.click(5, 5);
  EXPECT_EQ(f.h.step(), kExtStepInput0 + 2);
  f.h.finish();  // skips inputs 2 and 3
  EXPECT_EQ(f.runs, 1);
  const std::string got = ReadFile(f.dir / "got.txt");
  EXPECT_NE(got.find("hp1 "), std::string::npos);
  EXPECT_EQ(got.find("hp2"), std::string::npos);
  EXPECT_EQ(got.find("hp3"), std::string::npos);
}

TEST(ExtCommand, ChainedProgramAndBackToTheFirst) {
  if (!HavePerl()) GTEST_SKIP() << "/usr/bin/perl is missing";
  ExtFixture f;
  f.Write("second.pls", Program({"#jw", "#h0", "#c二番目/_", "#e"}, "h#second\\r\\n"));
  f.program = f.Write("first.pls", Program({"#jw", "#h0", "#h/second.pls", "#e"}, "h#first\\r\\n"));
  f.texts = {{kExtDlgOk, "x"}};
  f.h.cmd(33191);
  f.h.click(0, 0);
  EXPECT_EQ(f.messages, (std::vector<std::string>{"first"}));
  EXPECT_EQ(fs::path(f.ext.State().programPath).filename(), "second.pls");
  f.h.click(0, 0);  // the second program's directives
  EXPECT_EQ(f.messages, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(f.Argv(), "x");
  // Its own "#h/" would not be followed; back at step 1 returns to the first.
  f.h.back();
  EXPECT_EQ(fs::path(f.ext.State().programPath).filename(), "first.pls");
}

TEST(ExtCommand, AProgramThatCannotStartChangesNothing) {
  ExtFixture f;
  f.interpreters.command[kExtKindPerl] = "/nonexistent/perl-missing";
  f.program = f.Write("x.pls", Program({"#jw", "#h0", "#e"}, "hd\\r\\n 0 0 1 0\\r\\n"));
  // An old answer lies beside it: it must not be read.
  f.Write("jwc_temp.txt", " 0 0 50 0\r\n");
  f.h.AddLine(0, 0, 10, 10);
  const auto log = f.h.doc.UndoLog().size();
  f.h.cmd(33191);
  f.h.click(0, 0);
  EXPECT_EQ(f.h.doc.m_Lines.Size(), 1);
  EXPECT_EQ(f.h.doc.UndoLog().size(), log);
  ASSERT_EQ(f.messages.size(), 1u);
  EXPECT_NE(f.messages[0].find("起動できません"), std::string::npos);

  // A kind without an interpreter is refused with a message.
  ExtFixture g;
  g.program = g.Write("x.bat", "rem t\r\nREM #jw\r\nREM #h0\r\nREM #e\r\n");
  g.h.cmd(33191);
  g.h.click(0, 0);
  ASSERT_EQ(g.messages.size(), 1u);
  EXPECT_NE(g.messages[0].find("インタプリタ"), std::string::npos);
  EXPECT_EQ(g.runs, 1);
}

TEST(ExtCommand, PlainProgramAndCopyFileProgram) {
  if (!HavePerl()) GTEST_SKIP() << "/usr/bin/perl is missing";
  ExtFixture f;
  // Without directives the program dialog comes at once; its argument line
  // reaches the program split at blanks.
  f.program = f.Write("plain.pls",
                      "# plain\n# %Says hello\n"
                      "open(my $a, '>', 'argv.txt'); print $a join(\"|\", @ARGV); close $a;\n");
  f.ext.Hooks().confirm = [&f](const std::string& caption, const std::string& description,
                               std::string* args) {
    EXPECT_EQ(caption, "# plain");
    EXPECT_EQ(description, "Says hello");
    *args = "one \"two three\"";
    ++f.runs;
    return kExtDlgOk;
  };
  f.ext.Hooks().runProgram = [&f](int kind, const std::string& p,
                                  const std::vector<std::string>& args) {
    return ExtRunProgramFile(f.interpreters, kind, p, args);
  };
  f.h.cmd(33169);
  EXPECT_EQ(f.Argv(), "one|two three");
  EXPECT_EQ(f.h.command(), 0);

  // "#pt": the figure memory takes the selection and the origin, the
  // program rewrites the copy file, and Paste figures follows.
  ExtFixture g;
  g.program = g.Write("copy.pls",
                      "# copy\n# #pt\n"
                      "open(my $c, '>>', '" + (g.dir / "_copys_.pt").string() +
                          "'); print $c \"# touched\\n\"; close $c;\n");
  int pasted = 0;
  g.h.handlers[32976] = [&pasted](harness::EngineHarness&) { ++pasted; };
  const int l = g.h.AddLine(0, 0, 10, 10);
  g.h.cmd(33169);
  EXPECT_EQ(g.h.command(), 33158);
  EXPECT_EQ(g.h.host.optionBars.back(), 571);
  g.h.session.selection.lists.PickEntityAt(FIG_LINE, l);
  g.h.finish();  // the selection is taken
  g.h.click(5, 5);  // the origin
  EXPECT_NE(ReadFile(g.dir / "_copys_.pt").find("# touched"), std::string::npos);
  EXPECT_EQ(pasted, 1);

  // The copy file is not pasted when the program could not start.
  ExtFixture k;
  k.interpreters.command[kExtKindPerl] = "/nonexistent/perl-missing";
  k.program = k.Write("copy.pls", "# copy\n# #pt\n");
  int kPasted = 0;
  k.h.handlers[32976] = [&kPasted](harness::EngineHarness&) { ++kPasted; };
  const int kl = k.h.AddLine(0, 0, 10, 10);
  k.h.cmd(33169);
  k.h.session.selection.lists.PickEntityAt(FIG_LINE, kl);
  k.h.finish();
  k.h.click(5, 5);
  EXPECT_EQ(kPasted, 0);
  EXPECT_EQ(k.messages.size(), 1u);
}

}  // namespace
}  // namespace tv::ext

namespace tv::ext {
namespace {

// A web script: the run goes to the network's runner with the local
// interchange files; without a runner the user is told and nothing runs.
TEST(ExtCommand, WebScriptGoesToTheRunner) {
  ExtFixture f;
  f.program = f.Write("conv.zfx", "web\r\n#jw\r\n#h0\r\n#c値/_v=\r\n#e\r\n");
  f.texts = {{kExtDlgOk, "5"}};
  cw::ext::SetWebRunner({});
  f.h.cmd(33191);
  f.h.click(0, 0);
  ASSERT_EQ(f.messages.size(), 1u);
  EXPECT_EQ(f.runs, 0);

  std::vector<cw::ext::WebRunRequest> requests;
  cw::ext::SetWebRunner([&](const cw::ext::WebRunRequest& r) {
    requests.push_back(r);
    std::ofstream(r.interchangePath, std::ios::binary) << " 0 0 10 0\r\n";
  });
  f.texts = {{kExtDlgOk, "7"}};
  f.h.click(0, 0);
  cw::ext::SetWebRunner({});
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].exchangeKind, kExchangeJw);
  EXPECT_EQ(requests[0].answers, (std::vector<std::string>{"v=7"}));
  EXPECT_EQ(fs::path(requests[0].interchangePath).filename(), "jwc_temp.txt");
  EXPECT_TRUE(requests[0].figurePath.empty());
  EXPECT_EQ(f.h.doc.m_Lines.Size(), 1);  // the downloaded result was read
  EXPECT_EQ(f.runs, 0);
}

// A script fetched through a web-script link does not chain to another
// program; the same directive in a program file of the user's does.
TEST(ExtCommand, DownloadedWebScriptDoesNotChain) {
  for (const char* name : {"_temp_.zfx", "mine.zfx"}) {
    SCOPED_TRACE(name);
    ExtFixture f;
    f.Write("second.pls", Program({"#jw", "#h0", "#e"}, "h#second\\r\\n"));
    f.program = f.Write(name, "web\r\n#jw\r\n#h0\r\n#h/second.pls\r\n#e\r\n");
    int requests = 0;
    cw::ext::SetWebRunner([&](const cw::ext::WebRunRequest& r) {
      ++requests;
      std::ofstream(r.interchangePath, std::ios::binary) << " 0 0 10 0\r\n";
    });
    f.h.cmd(33191);
    f.h.click(0, 0);
    cw::ext::SetWebRunner({});
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(f.h.doc.m_Lines.Size(), 1);
    const bool downloaded = std::string(name) == "_temp_.zfx";
    EXPECT_EQ(fs::path(f.ext.State().programPath).filename(), downloaded ? name : "second.pls");
  }
}

}  // namespace
}  // namespace tv::ext

namespace tv::ext {
namespace {

// The rubber band of the mouse inputs follows the types of the points
// given before: '/' a band with the 15° step, '+' a polygon whose closing
// edge is shown, a two-letter entity code an entity pick.
TEST(ExtCommand, DragModesOfTheInputs) {
  ExtFixture f;
  f.program = f.Write("d.pls", Program({"#jw", "#h0", "#1/", "#2", "#3+", "#4+", "#5", "#6ln",
                                        "#e"},
                                       "h#x\\r\\n"));
  DragDisplayFields fields;
  f.ext.Hooks().dragFields = &fields;
  f.h.cmd(33191);
  f.h.click(0, 0);
  EXPECT_EQ(f.h.step(), kExtStepInput0 + 1);
  EXPECT_EQ(f.h.dragMode(), 11);
  f.h.click(10, 0);
  EXPECT_EQ(f.h.dragMode(), 14);
  EXPECT_DOUBLE_EQ(f.h.engine.State().dragConstraints.externalAngle, 15.0);
  EXPECT_DOUBLE_EQ(f.h.engine.State().dragBasePoint.x, 10);
  f.h.click(20, 0);
  EXPECT_EQ(f.h.dragMode(), 11);  // input 2 has no type
  f.h.click(30, 0);
  EXPECT_EQ(f.h.dragMode(), 14);
  EXPECT_DOUBLE_EQ(f.h.engine.State().dragConstraints.externalAngle, 0.0);
  f.h.click(40, 0);
  EXPECT_EQ(f.h.dragMode(), 22);
  EXPECT_DOUBLE_EQ(fields.refPoint.x, 30);
  f.h.click(50, 0);
  EXPECT_EQ(f.h.dragMode(), 13);
  EXPECT_EQ(f.Prompt(), "[外部変形] No.6 線マウス指示");
}

}  // namespace
}  // namespace tv::ext

namespace tv::ext {
namespace {

// An entity input picks a line; its record is handed over after "hhp".
TEST(ExtCommand, EntityInputPicksALine) {
  if (!HavePerl()) GTEST_SKIP() << "/usr/bin/perl is missing";
  ExtFixture f;
  f.program = f.Write("e.pls", Program({"#jw", "#h0", "#1ln", "#e"}, "h#x\\r\\n"));
  const int l = f.h.AddLine(0, 0, 100, 0);
  f.h.cmd(33191);
  f.h.click(0, 0);
  EXPECT_EQ(f.h.dragMode(), 13);
  f.h.click(50, 200);  // nothing there: asked again
  EXPECT_EQ(f.h.step(), kExtStepInput0 + 1);
  EXPECT_EQ(f.runs, 0);
  f.h.click(50, 1);
  EXPECT_EQ(f.runs, 1);
  const std::string got = ReadFile(f.dir / "got.txt");
  const std::size_t at = got.find("hhp1ln\r\n");
  ASSERT_NE(at, std::string::npos);
  // The line is not part of the selection block, which is empty.
  EXPECT_EQ(got.substr(got.find("#\r\n"), at - got.find("#\r\n")), "#\r\n");
  EXPECT_TRUE(f.h.session.selection.lists.lines.empty() ||
              !f.h.session.selection.lists.lines.AnyLive());
  EXPECT_GE(f.h.doc.m_Lines[l].head.state, 0);
}

}  // namespace
}  // namespace tv::ext

namespace tv::ext {
namespace {

// A menu before the selection: the chosen item's number leads the
// arguments and the lines after its label are read.
TEST(ExtCommand, MenuChoice) {
  if (!HavePerl()) GTEST_SKIP() << "/usr/bin/perl is missing";
  ExtFixture f;
  f.program = f.Write("m.pls", Program({"#jw", "#hm 種類|一|二", "#:1", "#h0", "#c一番/_", "#e",
                                        "#:2", "#h0", "#c二番/_b", "#e"},
                                       "h#x\\r\\n"));
  std::vector<std::string> menus;
  f.ext.Hooks().askChoice = [&menus](const std::string& text, int* index) {
    menus.push_back(cw::Cp932ToUtf8(text));
    *index = 1;
    return kExtDlgOk;
  };
  f.texts = {{kExtDlgOk, "x y"}};
  f.h.cmd(33191);
  f.h.click(0, 0);
  EXPECT_EQ(menus, (std::vector<std::string>{" 種類|一|二"}));
  EXPECT_EQ(f.Argv(), "2\nbx y");
}

// The own dialect with a figure result: the selection goes out as figure
// text relative to input 0 and comes back at input 0 in the same undo step
// as the deletion.
TEST(ExtCommand, OwnDialectFigureRoundTrip) {
  if (!HavePerl()) GTEST_SKIP() << "/usr/bin/perl is missing";
  ExtFixture f;
  f.program = f.Write("tv.pls", Program({"#tv", "#0", "#e"}, "hd\\r\\n", "tvd_temp.txt"));
  const int l = f.h.AddLine(10, 10, 30, 20);
  f.h.cmd(33191);
  f.h.click(0, 0);
  f.h.session.selection.lists.PickEntityAt(FIG_LINE, l);
  f.h.finish();
  EXPECT_EQ(f.h.step(), kExtStepInput0);
  const int stepBefore = f.h.doc.UndoStepCounter();
  f.h.click(55, 45);
  EXPECT_EQ(f.runs, 1);
  const std::string got = ReadFile(f.dir / "got.txt");
  EXPECT_NE(got.find("hp0 5.500000e+01 4.500000e+01\r\n"), std::string::npos);
  EXPECT_NE(got.find("FILE="), std::string::npos);
  EXPECT_EQ(f.h.doc.UndoStepCounter(), stepBefore + 1);
  EXPECT_LT(f.h.doc.m_Lines[l].head.state, 0);
  ASSERT_EQ(f.LiveLines(), 1);
  const tagFIGLINE& back = f.h.doc.m_Lines[f.h.doc.m_Lines.Size() - 1];
  EXPECT_NEAR(back.line.p1.x, 10, 1e-9);
  EXPECT_NEAR(back.line.p2.y, 20, 1e-9);
  EXPECT_FALSE(fs::exists(f.dir / "tvd_temp.pt"));
  f.h.back();
  EXPECT_EQ(f.LiveLines(), 1);
  EXPECT_GE(f.h.doc.m_Lines[l].head.state, 0);
}

// "#tt": a result line "tt" hands the copy file to Paste figures.
TEST(ExtCommand, OwnDialectPaste) {
  if (!HavePerl()) GTEST_SKIP() << "/usr/bin/perl is missing";
  ExtFixture f;
  f.program = f.Write("tt.pls", Program({"#tt", "#h4", "#e"}, "tt\\r\\n", "tvd_temp.txt"));
  f.h.AddLine(10, 10, 30, 20);
  int pasted = 0;
  f.h.handlers[32976] = [&pasted](harness::EngineHarness&) { ++pasted; };
  f.h.cmd(33191);
  f.h.click(0, 0);  // "#h4": everything is taken
  EXPECT_EQ(f.runs, 1);
  EXPECT_EQ(pasted, 1);
  EXPECT_NE(ReadFile(f.h.settings.part.CopyFilePath).find("10.0 10.0 30.0 20.0"), std::string::npos);
}

// Whether a process is gone (or only waits to be reaped).
bool ExtProcessGone(const std::string& pidText) {
  if (pidText.empty()) return false;
  const std::string stat = ReadFile(fs::path("/proc") / pidText / "stat");
  if (stat.empty()) return true;
  const auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

TEST(ExtCommand, AHangingProgramIsStoppedByCancel) {
  if (!HavePerl()) GTEST_SKIP() << "/usr/bin/perl is missing";
  ExtFixture f;
  // It answers at once, then starts a child and both hang.
  f.program = f.Write(
      "hang.pls",
      cw::Utf8ToCp932(
          "# hang\n# #jw\n# #h0\n# #e\n"
          "open(my $o, '>', 'jwc_temp.txt') or die; print $o \" 0 0 50 0\\r\\n\"; close $o;\n"
          "my $pid = fork(); if ($pid == 0) { exec('sleep', '60'); }\n"
          "open(my $p, '>', 'pids.txt'); print $p \"$$ $pid\"; close $p;\n"
          "sleep 60;\n"));
  int shown = 0, hidden = 0;
  f.ext.Hooks().runProgram = [&](int kind, const std::string& p,
                                 const std::vector<std::string>& args) {
    ExtProcessWatch watch;
    watch.quietMs = 100;
    watch.show = [&](std::function<void()> cancel) {
      ++shown;
      // The user presses キャンセル a little later.
      QTimer::singleShot(400, [cancel] { cancel(); });
      return std::function<void()>([&] { ++hidden; });
    };
    return ExtRunProgramFile(f.interpreters, kind, p, args, watch);
  };
  f.h.AddLine(0, 0, 10, 10);
  const auto log = f.h.doc.UndoLog().size();
  f.h.cmd(33191);
  const auto start = std::chrono::steady_clock::now();
  f.h.click(0, 0);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(f.messages, (std::vector<std::string>{f.program + " 未実行です。"}));
  // The drawing is as it was; the command waits for the next run.
  EXPECT_EQ(f.h.doc.m_Lines.Size(), 1);
  EXPECT_EQ(f.h.doc.UndoLog().size(), log);
  EXPECT_EQ(f.h.command(), 33191);
  EXPECT_EQ(f.h.step(), kExtStepIdle);
  // The program and the child it started are stopped.
  std::string pids = ReadFile(f.dir / "pids.txt");
  const auto blank = pids.find(' ');
  ASSERT_NE(blank, std::string::npos) << pids;
  const std::string parent = pids.substr(0, blank), child = pids.substr(blank + 1);
  for (int i = 0; i < 100 && !(ExtProcessGone(parent) && ExtProcessGone(child)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_TRUE(ExtProcessGone(parent)) << parent;
  EXPECT_TRUE(ExtProcessGone(child)) << child;
}

TEST(ExtCommand, AFailingProgramShowsItsExitCodeAndErrorOutput) {
  if (!HavePerl()) GTEST_SKIP() << "/usr/bin/perl is missing";
  // It leaves an answer but fails: the answer is not read, the message
  // ends with the last ten lines of its error output.
  const std::string body =
      "open(my $o, '>', 'jwc_temp.txt') or die; print $o \" 0 0 50 0\\r\\n\"; close $o;\n"
      "print STDERR \"error $_\\n\" for 1..15; print STDERR \"\\n\"; exit 3;\n";
  struct Case {
    int command;
    const char* directives;
  };
  for (const Case& c : {Case{33191, "# #jw\n# #h0\n# #e\n"}, Case{33169, ""}}) {
    ExtFixture f;
    f.program = f.Write("fail.pls", "# fail\n" + std::string(c.directives) + body);
    f.h.AddLine(0, 0, 10, 10);
    const auto log = f.h.doc.UndoLog().size();
    f.h.cmd(c.command);
    if (c.command == 33191) f.h.click(0, 0);
    EXPECT_EQ(f.h.doc.m_Lines.Size(), 1) << c.command;
    EXPECT_EQ(f.h.doc.UndoLog().size(), log) << c.command;
    ASSERT_EQ(f.messages.size(), 1u) << c.command;
    std::string want = f.program + " 未実行です。\n終了コード: 3";
    for (int i = 6; i <= 15; ++i) want += "\nerror " + std::to_string(i);
    EXPECT_EQ(f.messages[0], want) << c.command;
  }
}

}  // namespace
}  // namespace tv::ext
