// The coordinate file: points, lines, polar input, curve runs, placement
// and scale, long records, line ends, unreadable files and the one undo
// step of a placement, driven through the command.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <array>
#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cad/commands/coord_file.h"
#include "cad/res/command_router.h"
#include "cad/session/draw_session.h"
#include "platform/file_error.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// Each command test writes records to a temporary file, names it through the chooseFile hook,
// starts the command and then clicks or finishes to place the result. The live lines and curves
// left in the document are compared with the expected coordinates, which are already shifted by
// the placement point. The choice is made when the command starts, so the path has to be set
// before that. The angle cases call the parser directly, and the last test builds a session of its
// own to look the command up.
constexpr double kDeg = 3.14159265358979323846 / 180;

// A text file in the test's temporary folder, removed afterwards.
struct TempText {
  std::filesystem::path path;
  explicit TempText(const std::string& content) {
    static int serial = 0;
    // The process id separates test processes running at once, and the serial separates files
    // within one process.
    path = std::filesystem::path(::testing::TempDir()) /
           ("coord_" + std::to_string(::getpid()) + "_" + std::to_string(++serial) + ".txt");
    // Binary mode keeps "\r\n" as written. The unnamed stream closes at the end of this statement,
    // so the text is on disk before the command opens it.
    std::ofstream(path, std::ios::binary) << content;
  }
  ~TempText() {
    // The overload with an error code reports failure without throwing, which matters in a
    // destructor.
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

struct CoordFixture : CommandFixture {
  CoordFileCommands& coords = *s.coordFileCommands;
  std::string chosen;
  std::vector<std::string> errors;

  CoordFixture() {
    opts.coordFileFactor = 1;
    Route(coords);
    // An empty path stands for a cancelled dialog: the hook returns false and the command does not
    // begin.
    coords.Hooks().chooseFile = [this](std::string& path) {
      path = chosen;
      return !chosen.empty();
    };
    coords.Hooks().showFileError = [this](const std::string& m) { errors.push_back(m); };
  }
  // Puts the factor back to 1 after a test that changed it, such as the one that places with
  // factor 2.
  ~CoordFixture() { opts.coordFileFactor = 1; }

  // Places the text at (x, y).
  void Place(const std::string& text, double x, double y) {
    // The file is removed when Place returns, so the command must have finished reading it by the
    // click.
    TempText file(text);
    chosen = file.path.string();
    cmd(ID_COORDINATE_FILE);
    click(x, y);
  }
  std::vector<tagFIGCURVE> LiveCurves() {
    std::vector<tagFIGCURVE> v;
    // A negative state marks a record that is no longer live, though it still counts in m_Curves.
    for (int i = 0; i < doc.m_Curves.Count(); ++i)
      if (doc.m_Curves[i].head.state >= 0) v.push_back(doc.m_Curves[i]);
    return v;
  }
};

using Seg = std::array<double, 4>;

struct FileCase {
  const char* name;
  const char* text;
  double scale;  // the drawing scale (1:scale)
  std::vector<Seg> lines;  // placed at (10, 10)
};

class CoordLines : public ::testing::TestWithParam<FileCase> {};

TEST_P(CoordLines, RecordsMakeTheseLines) {
  const FileCase& c = GetParam();
  CoordFixture f;
  // At 1:100 a file distance of 100 becomes 1 in the drawing, so the point (100, 0) placed at (10,
  // 10) lands on (11, 10).
  f.doc.m_dCurScale = c.scale;
  f.Place(c.text, 10, 10);
  const std::vector<tagBLINE> got = f.LiveLines();
  // Stops here on a wrong count, because the loop indexes c.lines by the position in got.
  ASSERT_EQ(got.size(), c.lines.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].p1.x, c.lines[i][0], 1e-9) << i;
    EXPECT_NEAR(got[i].p1.y, c.lines[i][1], 1e-9) << i;
    EXPECT_NEAR(got[i].p2.x, c.lines[i][2], 1e-9) << i;
    EXPECT_NEAR(got[i].p2.y, c.lines[i][3], 1e-9) << i;
  }
  EXPECT_TRUE(f.LiveCurves().empty());
  EXPECT_EQ(f.h.command(), 0);  // one placement ends the command
}

// Splitting this record of 304 characters would leave "1 2" as a point, and "10 10" could then
// draw a line from it.
const std::string kLongThree = "1 2" + std::string(300, ' ') + "3\n10 10\n";
// "45.3000" means 45 degrees 30 minutes, that is 45.5 degrees, so at distance 10 the expected
// point is about (17.009, 17.133) from (10, 10).
const double kC = 10 * std::cos(45.5 * kDeg), kS = 10 * std::sin(45.5 * kDeg);

// The first point of a run draws nothing, so three records give two lines. In PolarTurning "0 10"
// starts at (20, 10), the first 90 heads up to (20, 20) and the second heads back to (10, 20). In
// PolarBackDirection the first leg points to 0, its reverse is 180, and 90 more gives 270, down to
// (20, 0). In CrLf a line holding just "\r\n" counts as blank, so nothing joins (100, 0) to (5,
// 5).
INSTANTIATE_TEST_SUITE_P(
    Cases, CoordLines,
    ::testing::Values(
        FileCase{
            "ThreePoints", "0 0\n100 0\n100 100\n", 1, {{10, 10, 110, 10}, {110, 10, 110, 110}}},
        FileCase{
            "AtOneToHundred", "0 0\n100 0\n100 100\n", 100, {{10, 10, 11, 10}, {11, 10, 11, 11}}},
        FileCase{
            "CrLf", "0 0\r\n100 0\r\n\r\n5 5\r\n6 5\r\n", 1, {{10, 10, 110, 10}, {15, 15, 16, 15}}},
        FileCase{"BlankLineEndsTheRun",
                 "0 0\n10 0\n\n20 0\n30 0\n",
                 1,
                 {{10, 10, 20, 10}, {30, 10, 40, 10}}},
        // Each leg turns 90 degrees from the previous one.
        FileCase{
            "PolarTurning", "k11\n0 10\n90 10\n90 10\n", 1, {{20, 10, 20, 20}, {20, 20, 10, 20}}},
        // "k" alone: every point from the placement point.
        FileCase{"PolarRadial", "k\n0 10\n90 10\n", 1, {{20, 10, 10, 20}}},
        FileCase{"PolarNegated", "k-1\n0 10\n90 10\n", 1, {{20, 10, 10, 0}}},
        // Absolute angles, each point from the previous one.
        FileCase{
            "PolarAbsolute", "k31\n0 10\n90 10\n90 10\n", 1, {{20, 10, 20, 20}, {20, 20, 20, 30}}},
        // Measured from the back direction: the turn is from the reverse
        // of the previous leg.
        FileCase{"PolarBackDirection", "k21\n0 10\n90 10\n", 1, {{20, 10, 20, 0}}},
        FileCase{"DegreesMinutes", "k2\n45.3000 10\n0 0\n", 1, {{10 + kC, 10 + kS, 10, 10}}},
        FileCase{"ThreeWordsMakeNothing", "1 2 3\n", 1, {}},
        FileCase{"FourWordsLineThenContinue",
                 "0 0 10 0\n20 0\n",
                 1,
                 {{10, 10, 20, 10}, {20, 10, 30, 10}}},
        FileCase{"OtherWordsAreIgnored", "abc\n0 0\nxyz\n5 0\n", 1, {{10, 10, 15, 10}}},
        FileCase{"NoNumberReadsAsZero", "a b\n5 0\n", 1, {{10, 10, 15, 10}}},
        // Points that are no finite numbers are left out.
        FileCase{
            "NonFiniteIsSkipped", "nan 0\n5 0\n1e999 0\n10 0\ninf 0 1 1\n", 1, {{15, 10, 20, 10}}},
        // A record longer than the reading piece stays one record: here
        // three words, which make nothing, so the next point only starts.
        FileCase{"LongRecordIsReadWhole", kLongThree.c_str(), 1, {}},
        FileCase{"RunOfTwoCurvePointsIsALine", "c\n0 0\n5 5\n", 1, {{10, 10, 15, 15}}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(CoordFile, ACurveRunClosingOnItsStartIsOneClosedSplineThroughFourPoints) {
  CoordFixture f;
  f.Place("c\n0 0\n10 0\n10 10\n0 10\n0 0\n\n", 0, 0);
  const std::vector<tagFIGCURVE> curves = f.LiveCurves();
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0].kind, 1);
  EXPECT_NE(curves[0].closed, 0);
  EXPECT_EQ(curves[0].divisions, 0);
  // Five points are given, but the last repeats the first. It sets the closed flag and is not
  // stored again, so the last control point is (0, 10).
  ASSERT_EQ(curves[0].nControl, 4);
  EXPECT_EQ(curves[0].control[3].x, 0);
  EXPECT_EQ(curves[0].control[3].y, 10);
  EXPECT_GT(curves[0].nComputed, 0);
  EXPECT_TRUE(f.LiveLines().empty());
}

TEST(CoordFile, TwoCurveRunsMakeTwoOpenCurves) {
  CoordFixture f;
  f.Place("c\n0 0\n10 0\n10 10\n\nc\n20 0\n30 0\n30 10\n", 0, 0);
  const std::vector<tagFIGCURVE> curves = f.LiveCurves();
  ASSERT_EQ(curves.size(), 2u);
  for (const tagFIGCURVE& c : curves) {
    EXPECT_EQ(c.closed, 0);
    EXPECT_EQ(c.nControl, 3);
  }
  // The second curve starts at its own first point, not at (10, 10) where the first one ended.
  EXPECT_EQ(curves[1].control[0].x, 20);
}

TEST(CoordFile, TheCurveBuilderHookComputesThePoints) {
  CoordFixture f;
  int calls = 0;
  f.coords.Hooks().buildCurvePoints = [&calls](CDrawDoc&, tagFIGCURVE* c) {
    ++calls;
    // Seven points are unrelated to the three control points of the run, so finding seven later
    // shows that the hook's result was kept.
    c->computed.assign(7, tagBPOINT{1, 2});
    c->nComputed = 7;
    return 7;
  };
  f.Place("c\n0 0\n10 0\n10 10\n", 0, 0);
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(f.LiveCurves().size(), 1u);
  EXPECT_EQ(f.LiveCurves()[0].nComputed, 7);
}

// Without a builder given, a curve run is the smooth spline through its
// points (sampled along its length), not the control polygon: many more
// points, from the first control point to the last.
TEST(CoordFile, ACurveRunIsASmoothSplineByDefault) {
  CoordFixture f;
  f.Place("c\n0 0\n10 0\n10 10\n0 10\n", 0, 0);
  const std::vector<tagFIGCURVE> curves = f.LiveCurves();
  ASSERT_EQ(curves.size(), 1u);
  const tagFIGCURVE& c = curves[0];
  ASSERT_EQ(c.nControl, 4);
  // The control polygon would have 4 points; the sampled spline must have more than 8.
  ASSERT_GT(c.nComputed, 2 * c.nControl);
  EXPECT_NEAR(c.computed[0].x, 0, 1e-9);
  EXPECT_NEAR(c.computed[0].y, 0, 1e-9);
  EXPECT_NEAR(c.computed[c.nComputed - 1].x, 0, 1e-9);
  EXPECT_NEAR(c.computed[c.nComputed - 1].y, 10, 1e-9);
}

TEST(CoordFile, TheWholeFileIsOneUndoStep) {
  CoordFixture f;
  f.h.AddLine(0, 0, 1, 1);
  const Snapshot before = f.Snap();
  const int steps = f.doc.UndoStepCounter();
  f.Place("0 0\n10 0\n10 10\n\nc\n0 0\n5 0\n5 5\n\n1 1 2 2\n", 0, 0);
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  // One line was there before, the three points add two and the four-word record adds one. The
  // undo must take away the last three and leave the first.
  EXPECT_EQ(f.LiveLines().size(), 4u);
  EXPECT_EQ(f.LiveCurves().size(), 1u);
  f.doc.UndoStep(false);
  EXPECT_EQ(f.Snap(), before);
  EXPECT_TRUE(f.LiveCurves().empty());
}

TEST(CoordFile, UnreadableFileShowsTheErrorAndMakesNothing) {
  CoordFixture f;
  const Snapshot before = f.Snap();
  // Place would create the file, so this test sets a missing path and drives the command itself.
  f.chosen = (std::filesystem::path(::testing::TempDir()) / "no_such_coordinate_file.txt").string();
  f.cmd(ID_COORDINATE_FILE);
  f.click(0, 0);
  EXPECT_EQ(f.Snap(), before);
  ASSERT_EQ(f.errors.size(), 1u);
  // The file layer's own message for a missing file.
  EXPECT_EQ(f.errors[0], cw::CFileException::FromErrno(ENOENT, f.chosen).GetErrorMessage());
  EXPECT_EQ(f.h.command(), ID_COORDINATE_FILE);  // the command keeps running
  EXPECT_EQ(f.prompt(), 751);
}

TEST(CoordFile, NoFileChosenBeginsNothing) {
  CoordFixture f;
  f.cmd(ID_COORDINATE_FILE);
  EXPECT_EQ(f.h.command(), 0);
}

TEST(CoordFile, FinishPlacesAtTheDrawingOriginWithTheFactor) {
  CoordFixture f;
  f.doc.m_Origin = {5, 7};
  f.opts.coordFileFactor = 2;
  // The file is held here and not in Place, since it must exist until finish() places it. With
  // factor 2 the point (10, 0) goes to 5 + 10 * 2 = 25.
  TempText file("0 0\n10 0\n");
  f.chosen = file.path.string();
  f.cmd(ID_COORDINATE_FILE);
  EXPECT_EQ(f.prompt(), 751);
  f.finish();
  const std::vector<tagBLINE> lines = f.LiveLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].p1.x, 5, 1e-12);
  EXPECT_NEAR(lines[0].p1.y, 7, 1e-12);
  EXPECT_NEAR(lines[0].p2.x, 25, 1e-12);
}

TEST(CoordFile, SurveyingConventionExchangesThePairs) {
  CoordFixture f;
  f.doc.Angles().SetSurveyConvention(1);
  f.Place("0 0\n10 0\n", 0, 0);
  // Reset before the checks, because a failing ASSERT_EQ leaves the test at once.
  f.doc.Angles().SetSurveyConvention(0);
  const std::vector<tagBLINE> lines = f.LiveLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].p2.x, 0, 1e-12);
  EXPECT_NEAR(lines[0].p2.y, 10, 1e-12);
}

// ---- deg.mmss angles --------------------------------------------------------------------------

struct DmsCase {
  const char* word;
  bool ok;
  double degrees;
};

class DmsAngle : public ::testing::TestWithParam<DmsCase> {};

TEST_P(DmsAngle, Reads) {
  const DmsCase& c = GetParam();
  // No case expects -999, so a parser that reports success without writing the angle is caught.
  double a = -999;
  EXPECT_EQ(CoordParseDmsAngle(c.word, &a), c.ok) << c.word;
  if (c.ok) {
    EXPECT_NEAR(a, c.degrees, 1e-9) << c.word;
  }
}

// The first two digits after the point are minutes and the next two are seconds: 12.3456 is 12 +
// 34/60 + 56/3600, about 12.58222. Further digits are dropped, so 12.345699 gives the same angle.
// A single digit counts as tens, which makes 45.3 thirty minutes and not three. Either side of the
// point may be empty, but a stray letter on either side refuses the whole word.
INSTANTIATE_TEST_SUITE_P(Cases, DmsAngle,
                         ::testing::Values(DmsCase{"45.3000", true, 45.5},
                                           DmsCase{"12.3456", true, 12 + 34 / 60.0 + 56 / 3600.0},
                                           DmsCase{"12.345699", true, 12 + 34 / 60.0 + 56 / 3600.0},
                                           DmsCase{"45.3", true, 45.5}, DmsCase{"45.", true, 45},
                                           DmsCase{"30", true, 30}, DmsCase{".3000", true, 0.5},
                                           DmsCase{"1x.3000", false, 0}, DmsCase{"abc", false, 0},
                                           DmsCase{"45.30a", false, 0}));

// The program's wiring reaches the coordinate file by id.
TEST(CoordFileWiring, TheCommandHasItsHandlerInTheProgramsDocumentMap) {
  ProgramSettings settings;
  EngineHost host;
  // Nothing is routed by hand here, so the id is found just when the session's own map holds it.
  // The session is declared last and is therefore destroyed before the host and settings.
  DrawSession ds({host, settings});
  EXPECT_TRUE(ds.docCommands.Covers(ID_COORDINATE_FILE));
}

}  // namespace
}  // namespace tv::cmdtest
