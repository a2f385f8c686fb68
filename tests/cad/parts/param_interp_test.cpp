// The parametric part language against a host that records what the
// script draws and answers its dialogs from queues.
#include "cad/parts/param_interp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/geometry/expr.h"
#include "platform/cp932.h"

namespace tv {
namespace {

// Runs scripts of the parametric language in PrmInterpreter against a host that writes what is
// drawn as short text lines, so a drawing is compared as a list of strings. A run goes in a fixed
// order: set the script, run the header, then either the preview, or begin a placement and run the
// statements. A placement that stops to wait for input goes on once its step is set back to
// running. The interpreters share the evaluator of PrmEvaluator(), so variables outlast a test,
// and a test that needs a starting value sets it first.
struct RecordingHost : PrmHost {
  std::vector<std::string> log;
  std::vector<std::string> boxes;
  std::deque<int> boxAnswers;
  std::deque<double> numbers;  // empty: Cancel
  std::vector<PrmNumberAsk> asked;
  double scale = 1;
  int beeps = 0;

  static std::string F(double v) {
    char b[40];
    // Values nearer to zero than 1e-9 print as "0". Turning (10, 0) by 90 degrees leaves an x of
    // about 6e-16, which would otherwise spoil the text comparison, as would a "-0".
    std::snprintf(b, sizeof b, "%g", std::fabs(v) < 1e-9 ? 0.0 : v);
    return b;
  }
  void Line(const tagBLINE& l, const PrmPen& p, char tag) override {
    std::string s = "L " + F(l.p1.x) + " " + F(l.p1.y) + " " + F(l.p2.x) + " " + F(l.p2.y) + " c" +
                    std::to_string(p.color);
    // The tag is written only when it is not zero, so untagged lines keep the short form the
    // tables expect.
    if (tag) s += std::string(" t") + tag;
    log.push_back(s);
  }
  void Arc(const tagBCIRC& c, const PrmPen& p, char) override {
    log.push_back("A " + F(c.cx) + " " + F(c.cy) + " " + F(c.r) + " " + F(c.start) + " " +
                  F(c.sweep) + " c" + std::to_string(p.color));
  }
  void Disc(const tagBCIRC& c, const PrmPen&, char) override {
    // The pen is left out here, as it is for points, ellipses and texts, so a test of the colour
    // has to draw a line or an arc.
    log.push_back("D " + F(c.cx) + " " + F(c.cy) + " " + F(c.r));
  }
  void Point(const tagBPOINT& p, const PrmPen&) override {
    log.push_back("P " + F(p.x) + " " + F(p.y));
  }
  void Ellipse(const PrmEllipse& e, const PrmPen&, char) override {
    log.push_back("E " + F(e.centre.x) + " " + F(e.centre.y) + " " + F(e.a) + " " + F(e.ratio) +
                  (e.full ? " full" : " " + F(e.start) + " " + F(e.sweep)) + " tilt " + F(e.tilt));
  }
  void Text(const PrmText& t, const PrmPen&) override {
    log.push_back("T " + t.text + " " + F(t.pos.x) + " " + F(t.pos.y) + " a" + F(t.angle) + " h" +
                  std::to_string(t.hAlign) + " v" + std::to_string(t.vAlign) + " d" +
                  std::to_string(t.format.direction));
  }
  int MessageBox(const std::string& text, PrmBox kind) override {
    boxes.push_back(text);
    // With no queued answer a question gets Retry and any other box OK, so a test queues answers
    // only when it wants something else, such as Cancel.
    if (boxAnswers.empty()) return kind == PrmBox::Question ? kPrmAnswerRetry : kPrmAnswerOk;
    const int a = boxAnswers.front();
    boxAnswers.pop_front();
    return a;
  }
  bool AskNumber(PrmNumberAsk& a) override {
    // The question is recorded before it is answered, so a cancelled one counts as asked too.
    asked.push_back(a);
    if (numbers.empty()) return false;
    a.value = numbers.front();
    numbers.pop_front();
    // A NAN in the queue is a Cancel that can stand between real answers; an empty queue can only
    // cancel from there on.
    return !std::isnan(a.value);
  }
  void Beep() override { ++beeps; }
  double Scale() const override { return scale; }
};

struct ScriptRun {
  // The interpreter is built with this host and calls it while running, so the host must be
  // declared first: members are constructed in this order and destroyed in reverse.
  RecordingHost host;
  PrmInterpreter in{host, PrmEvaluator()};
  bool header = false;
  PrmRun result = PrmRun::Ended;

  // The whole run takes place in the constructor, so a test only looks at what it left. Without a
  // header end the body is not run, and the log stays empty. The result says something only for a
  // placement; after a preview it is still the initial Ended.
  explicit ScriptRun(const std::string& text, bool placing = false, double angle = 0,
                     PrmDialect dialect = PrmDialect::Cad)
      : in(host, PrmEvaluator(), dialect) {
    in.SetScript(PrmScriptFromText(text));
    header = in.RunHeader(true);
    if (!header) return;
    if (placing) {
      in.BeginPlacement(angle);
      in.ResetPen();
      result = in.RunStatements();
    } else {
      in.RunPreview();
    }
  }
  double Var(const char* name) { return PrmEvaluator().ExprEvaluate(name); }
};

// The interpreter hands its texts over in CP932, so Japanese literals written in UTF-8 are
// converted before they are compared.
std::string Cp(const char* utf8) { return cw::Utf8ToCp932(utf8); }

// ---- scripts against the entities they draw ---------------------------------------------------

struct ScriptCase {
  const char* name;
  const char* script;
  std::vector<std::string> expected;
};

class ScriptTable : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptTable, DrawsTheRecordedEntities) {
  ScriptRun r(GetParam().script);
  EXPECT_EQ(r.host.log, GetParam().expected) << GetParam().script;
}

// The scripts run as previews. "IF A = B" truncates 2.9 and 2.1 both to 2 and runs its block,
// while "==" compares the values and skips it. When "REPEAT 0" is skipped, the first "}" closes
// the nested IF and the second the REPEAT, so only the line to 3 is drawn. The crossing lines meet
// at (5, 5) and set F to 1. "COLOR 3" gives index 2 until "VER5" makes the number the index
// itself.
const ScriptCase kScripts[] = {
    {"NoHeaderEndPlacesNothing", "W=5\n/ 0 0 10 0\n", {}},
    {"Line", "%%\n/ 0 0 10 5\n", {"L 0 0 10 5 c3"}},
    {"LineWithTooFewNumbers", "%%\n/ 0 0 10\n", {}},
    {"PenLinesAndVector",
     "%%\n/ 0 0 10 0\n\\ 10 10\n+ -10 0\n",
     {"L 0 0 10 0 c3", "L 10 0 10 10 c3", "L 10 10 0 10 c3"}},
    {"Rectangle",
     "%%\n\xDB 0 0 4 2\n",
     {"L 0 0 4 0 c3", "L 4 0 4 2 c3", "L 4 2 0 2 c3", "L 0 2 0 0 c3"}},
    {"FullCircleWithFourNumbers", "%%\n@ 0 0 10 45\n", {"A 0 0 10 0 360 c3"}},
    {"QuarterArc", "%%\n@ 0 0 10 45 90\n", {"A 0 0 10 45 90 c3"}},
    {"ColorNumberThreeIsGreen", "%%\nCOLOR 3\n/ 0 0 1 0\n", {"L 0 0 1 0 c2"}},
    {"ColorAfterVer5IsTheIndex", "%%\nVER5\nCOLOR 3\n/ 0 0 1 0\n", {"L 0 0 1 0 c3"}},
    {"ColorWord", "%%\nDBLUE\n/ 0 0 1 0\n", {"L 0 0 1 0 c13"}},
    {"IfTruncatedEqualRuns", "A=2.9\nB=2.1\n%%\nIF A = B\n/ 0 0 1 0\n}\n", {"L 0 0 1 0 c3"}},
    {"IfCloseEqualSkips", "A=2.9\nB=2.1\n%%\nIF A == B\n/ 0 0 1 0\n}\n", {}},
    {"IfWithTooFewItemsSkips", "%%\nIF 1 =\n/ 0 0 1 0\n}\n/ 0 0 2 0\n", {"L 0 0 2 0 c3"}},
    {"RepeatZeroSkipsNestedIf",
     "%%\nREPEAT 0\nIF 1 = 1\n/ 0 0 1 0\n}\n/ 0 0 2 0\n}\n/ 0 0 3 0\n",
     {"L 0 0 3 0 c3"}},
    {"RepeatRunsItsBody",
     "%%\n/ 0 0 0 0\nREPEAT 3\n+ 10 0\n}\n",
     {"L 0 0 10 0 c3", "L 10 0 20 0 c3", "L 20 0 30 0 c3"}},
    {"GotoMissingLabelEndsAtEnd", "%%\nGOTO nowhere\n/ 0 0 1 0\nend\n/ 0 0 2 0\n", {}},
    {"GotoForwardSkipsLines", "%%\nGOTO there\n/ 0 0 1 0\n.there\n/ 0 0 2 0\n", {"L 0 0 2 0 c3"}},
    {"UpperCaseEndIsNoEndHere", "%%\nEND\n/ 0 0 2 0\n", {"L 0 0 2 0 c3"}},
    {"LineTypeThreeNeedsItsLineEnd", "%%\n_ _", {}},
    {"StringAssignmentJoinsText",
     "W=900\n%%\nFMT 0 0 3 0 0\nSET $A=\"W\"&W\n- $A\n",
     {"T W900 0 0 a0 h6 v24 d0"}},
    {"TextBeforeFmtDrawsNothing", "%%\n- \"x\"\n", {}},
    {"FmtAlignmentAndVertical", "%%\nFMT 1 2 3 0 30 LD\n| \"ab\"\n", {"T ab 1 2 a30 h0 v8 d3"}},
    {"EllipseArcWithTilt", "%%\nE 0 0 10 5 0 90 30\n", {"E 0 0 10 0.5 0 90 tilt 30"}},
    {"PointAndDisc", "%%\n* 1 2\n@. 0 0 5\n", {"P 1 2", "D 0 0 5"}},
    {"CrossingLines",
     "%%\n<CROSS_L1> 0 0 10 10\n<CROSS_L2> 0 10 10 0\n<CROSS_LL> F X Y\nIF F = 1\n/ 0 0 X Y\n}\n",
     {"L 0 0 5 5 c3"}},
};

// The case's name becomes part of the test's name, so it must be unique and made of letters and
// digits only, as googletest requires.
INSTANTIATE_TEST_SUITE_P(Prm, ScriptTable, ::testing::ValuesIn(kScripts),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(PrmHeader, BlankedAssignmentAssignsNothingAndDefaultsRun) {
  PrmEvaluator().ExprEvaluate("W=1");
  // With blanks around the sign the header line is not taken as an assignment, so W keeps the 1
  // set just before; "W=900" without blanks is.
  ScriptRun spaced("W = 900\n%%\n");
  EXPECT_EQ(spaced.Var("W"), 1);
  ScriptRun tight("W=900\n%%\n");
  EXPECT_EQ(tight.Var("W"), 900);
}

TEST(PrmHeader, DeclarationDefaultsRunAtStartOnly) {
  const char* script = "!Door\n{\n?$100:2000$Width\nW=900\n}\n%%\n";
  RecordingHost host;
  PrmInterpreter in(host, PrmEvaluator());
  in.SetScript(PrmScriptFromText(script));
  ASSERT_TRUE(in.RunHeader(true));
  EXPECT_EQ(PrmEvaluator().ExprEvaluate("W"), 900);
  PrmEvaluator().ExprEvaluate("W=1200");
  // With false the default line after the "?" declaration is passed over, so the 1200 set in
  // between survives a second header run.
  ASSERT_TRUE(in.RunHeader(false));
  EXPECT_EQ(PrmEvaluator().ExprEvaluate("W"), 1200);
  std::string title;
  EXPECT_TRUE(PrmTitleOf(in.Script(), &title));
  EXPECT_EQ(title, "Door");
}

TEST(PrmHeader, DeclarationRangeAndList) {
  ExprEvaluator& e = PrmEvaluator();
  const PrmDeclaration r = PrmParseDeclaration("$100:2000$Width", e);
  EXPECT_TRUE(r.hasRange);
  EXPECT_EQ(r.label, "Width");
  EXPECT_EQ(r.high, 2000);
  // A range whose ends are equal is no range, so the text is kept whole as the label, with its
  // dollar signs.
  const PrmDeclaration bad = PrmParseDeclaration("$5:5$W", e);
  EXPECT_FALSE(bad.hasRange);
  EXPECT_EQ(bad.label, "$5:5$W");
  const PrmDeclaration list = PrmParseDeclaration("$600,900,750$W", e);
  EXPECT_EQ(list.list.size(), 3u);
  // The limits of a list are its smallest and largest values, not its first and last: 600,900,750
  // gives 600 and 900.
  EXPECT_EQ(list.low, 600);
  EXPECT_EQ(list.high, 900);
  EXPECT_EQ(PrmDefaultVariable("_W=3\n"), "_W");
  EXPECT_EQ(PrmDefaultVariable("W=3\n"), "W");
}

TEST(PrmVariables, ValuesKeepTheirFullPrecision) {
  RecordingHost host;
  PrmInterpreter in(host, PrmEvaluator());
  // The value has eight significant digits. Passed on as text with the usual six it would come
  // back as 12345.7, so the exact comparison shows that none are lost.
  in.SetVariable("V", 12345.678);
  EXPECT_EQ(PrmEvaluator().ExprEvaluate("V"), 12345.678);
}

// ---- placement ------------------------------------------------------------------------------

TEST(PrmPlacement, ArcStartTurnsWithThePlacementAngle) {
  // The start angle becomes 45 + 90 = 135 while the sweep stays 90, and the line's end turns from
  // (10, 0) to (0, 10).
  ScriptRun r("%%\n@ 0 0 10 45 90\n/ 0 0 10 0\n", true, 90);
  ASSERT_EQ(r.host.log.size(), 2u);
  EXPECT_EQ(r.host.log[0], "A 0 0 10 135 90 c3");
  EXPECT_EQ(r.host.log[1], "L 0 0 0 10 c3");
}

TEST(PrmPlacement, ScaleDividesScriptSizes) {
  RecordingHost host;
  host.scale = 100;
  PrmInterpreter in(host, PrmEvaluator());
  in.SetScript(PrmScriptFromText("%%\n/ 0 0 1000 0\n<SCALE> S\n"));
  ASSERT_TRUE(in.RunHeader(true));
  in.BeginPlacement(0);
  // The origin is in drawing units and is not divided by the scale: the length 1000 becomes 1000 /
  // 100 = 10, and the line runs from x = 5 to 15.
  in.SetOrigin({5, 5});
  EXPECT_EQ(in.RunStatements(), PrmRun::Ended);
  EXPECT_EQ(host.log, std::vector<std::string>{"L 5 5 15 5 c3"});
  EXPECT_EQ(PrmEvaluator().ExprEvaluate("S"), 100);
}

TEST(PrmPlacement, InputStatementsWaitOnlyWhilePlacing) {
  ScriptRun preview("%%\n<POS>\n/ 0 0 1 0\n");
  EXPECT_EQ(preview.host.log.size(), 1u);
  ScriptRun placing("%%\n<POS>\n/ 0 0 1 0\n", true);
  EXPECT_EQ(placing.result, PrmRun::Waiting);
  EXPECT_EQ(placing.in.step(), kPrmStepPos);
  EXPECT_TRUE(placing.host.log.empty());
  // This is how a caller resumes after an input: once the step is back at running, the next call
  // goes on behind the "<POS>" instead of asking again.
  placing.in.SetStep(kPrmStepRunning);
  EXPECT_EQ(placing.in.RunStatements(), PrmRun::Ended);
  EXPECT_EQ(placing.host.log.size(), 1u);
}

TEST(PrmPlacement, InputNeedsItsNames) {
  // "<LEN>" has no name and "<LOC>" only one of its two, so neither has a place for its result;
  // both are passed over without waiting.
  ScriptRun r("%%\n<LEN>\n<LOC> X\n/ 0 0 1 0\n", true);
  EXPECT_EQ(r.result, PrmRun::Ended);
  EXPECT_EQ(r.host.log.size(), 1u);
}

TEST(PrmPlacement, CancelledKeyStepsBackToThePreviousMark) {
  RecordingHost host;
  PrmInterpreter in(host, PrmEvaluator());
  in.SetScript(
      PrmScriptFromText("%%\n[CANCEL]\n<KEY> A\n/ 0 0 A 0\n[CANCEL]\n<KEY> B\n/ 0 0 B 0\n"));
  ASSERT_TRUE(in.RunHeader(true));
  in.BeginPlacement(0);
  // A = 10, B cancelled: A is asked again (20), then B (30).
  host.numbers = {10, NAN, 20, 30};
  EXPECT_EQ(in.RunStatements(), PrmRun::Ended);
  // The log only grows, so the line drawn with A = 10 is still in it although the run went back
  // over that statement.
  EXPECT_EQ(host.log,
            (std::vector<std::string>{"L 0 0 10 0 c3", "L 0 0 20 0 c3", "L 0 0 30 0 c3"}));
}

TEST(PrmPlacement, CancelledFirstKeyEndsTheRun) {
  // No mark comes before the key and no number is queued, so the cancel ends the run. The first
  // line stays and the second is not reached.
  ScriptRun r("%%\n/ 0 0 1 0\n<KEY> A\n/ 0 0 2 0\n", true);
  EXPECT_EQ(r.result, PrmRun::Cancelled);
  EXPECT_EQ(r.host.log.size(), 1u);
  ASSERT_EQ(r.host.asked.size(), 1u);
  EXPECT_EQ(r.host.asked[0].prompt, Cp("パラメトリック変数を入力"));
}

TEST(PrmPlacement, KeyRangeAndList) {
  RecordingHost host;
  PrmInterpreter in(host, PrmEvaluator());
  // The text of "<MSG>" serves the next question only; the second falls back to the standard
  // prompt.
  in.SetScript(PrmScriptFromText("%%\n<MSG> Width?\n<KEY> A 10:20\n<KEY> B 3,1,2\n"));
  ASSERT_TRUE(in.RunHeader(true));
  in.BeginPlacement(0);
  host.numbers = {15, 2};
  EXPECT_EQ(in.RunStatements(), PrmRun::Ended);
  ASSERT_EQ(host.asked.size(), 2u);
  EXPECT_EQ(host.asked[0].prompt, "Width?");
  EXPECT_EQ(host.asked[0].low, 10);
  EXPECT_EQ(host.asked[0].high, 20);
  EXPECT_EQ(host.asked[1].prompt, Cp("パラメトリック変数を入力"));
  EXPECT_EQ(host.asked[1].list.size(), 3u);
  // The lower limit is the smallest of 3,1,2, not the first item.
  EXPECT_EQ(host.asked[1].low, 1);
  EXPECT_EQ(PrmEvaluator().ExprEvaluate("A"), 15);
}

// ---- messages, CALL and the budget ------------------------------------------------------------

TEST(PrmMessages, LongLabelAsksAndIsNotRegistered) {
  // The label has eleven letters, one more than allowed. The default answer lets the run go on, so
  // the line after it is still drawn.
  ScriptRun r("%%\n.abcdefghijk\n/ 0 0 1 0\n");
  ASSERT_EQ(r.host.boxes.size(), 1u);
  EXPECT_EQ(r.host.boxes[0], Cp("ラベルが長すぎます。10文字まで"));
  EXPECT_EQ(r.host.log.size(), 1u);
}

TEST(PrmCall, CalledFileResolvesAgainstTheScriptFolder) {
  const auto dir = std::filesystem::temp_directory_path() / "prm_call_test";
  std::filesystem::create_directories(dir);
  {
    std::ofstream(dir / "main.prm") << "%%\nCALL sub.prm\n/ 0 0 2 0\n";
    // The "end" closes only the called file: its line to 9 is left out, yet the caller goes on and
    // draws its line to 2.
    std::ofstream(dir / "sub.prm") << "/ 0 0 1 0\nend\n/ 0 0 9 0\n";
  }
  const auto cwd = std::filesystem::current_path();
  RecordingHost host;
  PrmInterpreter in(host, PrmEvaluator());
  PrmScript s;
  ASSERT_TRUE(PrmLoadScript(dir / "main.prm", &s));
  in.SetScript(std::move(s));
  ASSERT_TRUE(in.RunHeader(true));
  in.RunPreview();
  EXPECT_EQ(host.log, (std::vector<std::string>{"L 0 0 1 0 c3", "L 0 0 2 0 c3"}));
  // The called file is found beside the calling script, and the process's working folder must be
  // the same after the run as before it.
  EXPECT_EQ(std::filesystem::current_path(), cwd);
  std::filesystem::remove_all(dir);
}

TEST(PrmCall, MissingFileAsksAndCancelEnds) {
  RecordingHost host;
  // Cancel ends the whole run and not just the CALL, so the line after it is missing from the log.
  host.boxAnswers = {kPrmAnswerCancel};
  PrmInterpreter in(host, PrmEvaluator());
  in.SetScript(PrmScriptFromText("%%\nCALL /nonexistent/x.prm\n/ 0 0 2 0\n"));
  ASSERT_TRUE(in.RunHeader(true));
  in.RunPreview();
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0], Cp("/nonexistent/x.prm がオープンできません。"));
  EXPECT_TRUE(host.log.empty());
}

TEST(PrmBudget, EndlessGotoEndsWithWhatWasDrawn) {
  RecordingHost host;
  PrmInterpreter in(host, PrmEvaluator());
  // A round of the loop makes one jump and has at most three lines, so the 1000 jumps are used up
  // well before the 10000 statements.
  in.budget.statements = 10000;
  in.budget.jumps = 1000;
  in.SetScript(PrmScriptFromText("%%\n/ 0 0 1 0\n.top\nSET Z=Z+1\nGOTO top\n"));
  ASSERT_TRUE(in.RunHeader(true));
  in.RunPreview();
  EXPECT_TRUE(in.BudgetExceeded());
  EXPECT_EQ(host.log.size(), 1u);
}

TEST(PrmBudget, HugeRepeatStopsAtTheBudget) {
  RecordingHost host;
  PrmInterpreter in(host, PrmEvaluator());
  in.budget.statements = 5000;
  in.SetScript(PrmScriptFromText("%%\nREPEAT 1000000000\n/ 0 0 1 0\n}\n"));
  ASSERT_TRUE(in.RunHeader(true));
  in.RunPreview();
  EXPECT_TRUE(in.BudgetExceeded());
  // The limit also holds inside a loop body, so a count of a thousand million cannot make the host
  // receive more than the budget allows.
  EXPECT_LT(host.log.size(), 5000u);
}

// A loop jumping to a label that follows 100 000 others of its length, in
// the header pass and in the body: each jump finds its label at once, so
// the run ends at its budget in a moment (it took minutes when every jump
// looked through the labels in order).
TEST(PrmBudget, JumpsAmongManyLabelsEndAtTheBudgetInAMoment) {
  std::string labels;
  for (int i = 0; i < 100000; ++i) {
    char b[16];
    // Six padded digits give the labels one length, seven characters, within the limit of ten. The
    // numbers end at 099999, so none is the same as l999999.
    std::snprintf(b, sizeof b, ".l%06d\n", i);
    labels += b;
  }
  const struct {
    const char* what;
    std::string script;
    bool header;  // the loop is in the header (no "%%" reached)
  } cases[] = {
      {"header", "GOTO l999999\n" + labels + ".l999999\nGOTO l999999\n%%\n", true},
      {"body", "%%\nGOTO l999999\n" + labels + ".l999999\nSET Z=Z+1\nGOTO l999999\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingHost host;
    PrmInterpreter in(host, PrmEvaluator());
    in.budget.statements = 2'000'000;
    in.budget.jumps = 100'000;
    in.SetScript(PrmScriptFromText(c.script));
    const auto t0 = std::chrono::steady_clock::now();
    // In the header case the loop comes before the "%%", so the budget runs out first and the
    // header reports no end; only the body case may go on to the preview.
    const bool headerEnded = in.RunHeader(true);
    if (!c.header) {
      ASSERT_TRUE(headerEnded);
      in.RunPreview();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    EXPECT_TRUE(in.BudgetExceeded());
    EXPECT_EQ(headerEnded, !c.header);
  }
}

// The first of two labels of one name is the one jumped to.
TEST(PrmLabels, TheFirstOfTwoLabelsOfOneNameIsTaken) {
  RecordingHost host;
  PrmInterpreter in(host, PrmEvaluator());
  // With N starting at 0, the jump to b makes it 1 and the IF jumps to a. The first a draws the
  // line to 1 and leaves for c; taking the second would draw the line to 2 instead.
  in.SetScript(PrmScriptFromText(
      "%%\nGOTO b\n.a\n/ 0 0 1 0\nGOTO c\n.a\n/ 0 0 2 0\n.b\nSET N=N+1\nIF N < 2 {\nGOTO a\n}\n.c\n"));
  ASSERT_TRUE(in.RunHeader(true));
  in.RunPreview();
  ASSERT_EQ(host.log.size(), 1u);
  // The colour is read from the interpreter's pen, so the check depends on the label taken and not
  // on the default colour.
  EXPECT_EQ(host.log[0], "L 0 0 1 0 c" + std::to_string(in.Pen().color));
}

TEST(PrmBudget, EscStopsTheRun) {
  struct EscHost : RecordingHost {
    // The request is there from the first time the interpreter asks, and the script's loop has no
    // exit of its own. A stop by the host also shows as an exceeded budget.
    bool StopRequested() override { return true; }
  } host;
  PrmInterpreter in(host, PrmEvaluator());
  in.SetScript(PrmScriptFromText("%%\n.top\nGOTO top\n"));
  ASSERT_TRUE(in.RunHeader(true));
  in.RunPreview();
  EXPECT_TRUE(in.BudgetExceeded());
}

// ---- any input ----------------------------------------------------------------------------------

TEST(PrmRobustness, RandomScriptsRunToTheirEnd) {
  // Words of the language with broken and extreme arguments, in any order.
  const char* words[] = {"/",       "\\",       "+",          "\xDB",  "@",          "@.",
                         "*",       "FMT",      "-",          "|",     "'",          "SET",
                         "XGROUP",  "XLAYER",   "LAYER",      "COLOR", "WIDE",       "<MSG>",
                         "<POS>",   "<KEY>",    "<ANYKEY>",   "<CUT>", "<CROSS_L1>", "<CROSS_LL>",
                         "<SCALE>", "<N_TEXT>", "<LEN_TEXT>", "VER5",  "LTYPE",      "E",
                         "IF",      "GOTO",     "REPEAT",     "CALL",  "[CANCEL]",   "BREAK",
                         "}",       "end",      ".l",         "%%",    "?$1:$",      "_TRACE",
                         "COLOR#",  "LTYPE#",   "_",          "$A=",   "!"};
  const char* args[] = {
      "",           "1e308", "-1e308",          "nan", "0x",      "#zz",          "$",   "$A=\"x",
      "\"",         "A=A+1", "1 2 3 4 5 6 7 8", "l",   "0 0 0 0", "9999999999 1", "a:b", "1,2",
      "$Z \"p,q\"", "/ / /"};
  unsigned seed = 12345;
  auto next = [&] {
    // The fixed seed and the defined wrap-around of unsigned numbers give the same scripts on each
    // run, so a failure can be repeated. The low bits of such a generator vary least and are
    // shifted out.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFF;
  };
  for (int n = 0; n < 400; ++n) {
    std::string text;
    for (int i = 0; i < 30; ++i) {
      text += words[next() % std::size(words)];
      text += ' ';
      text += args[next() % std::size(args)];
      text += ' ';
      text += args[next() % std::size(args)];
      // About one line in seven gets no line end, so the next word runs straight into its last
      // argument.
      text += (next() % 7 == 0) ? "" : "\n";
    }
    for (bool placing : {false, true}) {
      RecordingHost host;
      host.numbers = {1, 2, 3};
      // Odd rounds use the browser's dialect and even ones the other, and below each third round
      // runs the header with its defaults, so the settings mix over the 400 scripts.
      PrmInterpreter in(host, PrmEvaluator(), n % 2 ? PrmDialect::Browser : PrmDialect::Cad);
      in.budget.statements = 20000;
      in.budget.jumps = 2000;
      in.SetScript(PrmScriptFromText(text));
      in.RunHeader(n % 3 == 0);
      if (placing) {
        in.BeginPlacement(30);
        // The statements run inside the condition. A script that keeps waiting is resumed at most
        // five times, which bounds the test even when a loop asks for input without end.
        for (int k = 0; k < 5 && in.RunStatements() == PrmRun::Waiting; ++k)
          in.SetStep(kPrmStepRunning);
      } else {
        in.RunPreview();
      }
    }
  }
  // The scripts change A in the shared evaluator, for example through "A=A+1", so it is set back
  // for later tests.
  PrmEvaluator().ExprEvaluate("A=0");
}

// ---- the browser's dialect --------------------------------------------------------------------

TEST(PrmBrowser, DialectDifferences) {
  // In this dialect "COLOR# 300" is ignored and 200 stays, and "COLOR 3" still gives index 2 after
  // "VER5". The text "x" measures 4 with the FMT numbers 3 and 1, so the last line drawn ends at
  // 4. "End" with a capital stops the script, so the line to 9 is not drawn.
  ScriptRun r(
      "%%\nCOLOR# 200\n/ 0 0 1 0\nCOLOR# 300\n/ 0 0 2 0\nLTYPE# 3\nVER5\nCOLOR 3\n"
      "/ 0 0 3 0\nFMT 0 0 3 1 0\nSET $A=\"x\"\n<LEN_TEXT> $A L\n/ 0 0 L 0\nEnd\n/ 0 0 9 0\n",
      false, 0, PrmDialect::Browser);
  EXPECT_EQ(r.host.log, (std::vector<std::string>{"L 0 0 1 0 c200", "L 0 0 2 0 c200",
                                                  "L 0 0 3 0 c2", "L 0 0 4 0 c2"}));
}

TEST(PrmBrowser, NumberTextFormatsItself) {
  // The second number is the count of decimals: 3.14159 with 2 gives "3.14". Without it four are
  // written, so 2.5 gives "2.5000".
  ScriptRun r("%%\nFMT 0 0 3 0 0\n' 3.14159 2\n' 2.5\n", false, 0, PrmDialect::Browser);
  EXPECT_EQ(r.host.log,
            (std::vector<std::string>{"T 3.14 0 0 a0 h6 v24 d0", "T 2.5000 0 0 a0 h6 v24 d0"}));
}

}  // namespace
}  // namespace tv
