// The transform engine's texts, dimensions, angular dimensions, leaders,
// balloons and hatches: the picked lists are built here and the per-kind
// routines run under an operation whose state is set as the engine's
// set-up sets it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cad/commands/transform_annot.h"
#include "cad/commands/transform_engine.h"
#include "cad/engine/pick_list.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "common/geometry/geo_matrix.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// Absolute tolerance for coordinates that have been through sines, cosines and matrix products,
// where exact equality cannot be expected.
constexpr double kEps = 1e-6;

// One operation: a matrix (or the free placement) and the state the
// engine's set-up derives from it.
struct Op {
  // Selects the matrix that Doc::Set builds. kFree builds none and hands the engine a free
  // placement instead.
  enum Kind { kMirror, kScale, kRotate, kTranslate, kPointMirror, kShear, kFree } kind;
  // The free placement reads a, b as its origin and c, d as its target; the shear takes its factor
  // from a, and the point mirror reads none of them.
  double a = 0, b = 0, c = 0, d = 0;  // mirror line / factors / angle / vector
};

Op Mirror(double x1, double y1, double x2, double y2) { return {Op::kMirror, x1, y1, x2, y2}; }
// The helpers fill just the fields their kind reads; the others keep their default of 0.
Op Scale(double sx, double sy) { return {Op::kScale, sx, sy}; }
Op Rotate(double angle) { return {Op::kRotate, angle}; }
Op Move(double dx, double dy) { return {Op::kTranslate, dx, dy}; }

// A document with its pick lists and transform engine, ready for one operation. The Add helpers
// append a figure and pick it, Set prepares the operation state and Run carries it out. The member
// order matters: lists is built from doc, and x from doc, lists and dim, so these must be declared
// before the objects that take them.
struct Doc {
  CDrawDoc doc;
  PickLists lists{doc};
  DimSettings dim;  // the program's dimension settings the engine is handed
  SelectionTransform x{doc, lists, dim};
  RecordingStatusBar status;
  // The operation holds a pointer to this matrix, so it is a member that outlives Set and not a
  // local variable there. Tests also use it afterwards to transform points themselves.
  tagGEOMATRIX m{};
  TextDisplaySettings text;  // the program's settings the engine is handed

  Doc() {
    doc.SetStatusBar(&status);
    x.SetTextSettings(&text);
  }
  // Members are destroyed in reverse order, so status goes before doc. The document must let go of
  // it first.
  ~Doc() { doc.SetStatusBar(nullptr); }

  // The operation's state as the engine's set-up makes it; origin (0, 0).
  void Set(const Op& o, int count) {
    GeoMatrixInit(&m);
    const tagBPOINT origin{0, 0};
    XformOp& op = x.Op();
    // Starts from a blank operation, so no sign, mirror or filter setting of an earlier run
    // remains. Fields a test wants to add have to be set after this call.
    op = XformOp{};
    op.count = count;
    // A count of 0 is a move, which still produces one result; otherwise the magnitude counts, so
    // 3 and -3 both give three copies.
    op.copies = count == 0 ? 1 : std::abs(count);
    op.matrix = &m;
    switch (o.kind) {
      case Op::kMirror: {
        const tagBLINE l{{o.a, o.b}, {o.c, o.d}};
        XformMirrorMatrix(l, &m);
        break;
      }
      case Op::kScale:
        GeoMatrixScale(&origin, o.a, o.b, &m);
        break;
      case Op::kRotate:
        GeoMatrixRotate(&origin, o.a, &m);
        break;
      case Op::kTranslate: {
        const tagBPOINT v{o.a, o.b};
        GeoMatrixTranslate(&v, &m);
        break;
      }
      case Op::kPointMirror:
        GeoMatrixPointMirror(&origin, &m);
        break;
      case Op::kShear:
        GeoMatrixShearX(&origin, o.a, &m);
        break;
      case Op::kFree: {
        // A null matrix goes with the free placement. The early return leaves the factor and
        // mirror fields at their defaults, since there is no matrix to derive them from. The angle
        // is fixed at 90 degrees.
        op.matrix = nullptr;
        FreePlacement p;
        p.origin = {o.a, o.b};
        p.target = {o.c, o.d};
        p.angle = 90;
        x.SetFreePlacement(p);
        return;
      }
    }
    op.sx = m.sx;
    op.sy = m.sy;
    // Magnitudes are compared, so (-2, 2) counts as uniform and (2, 1) does not. Differences below
    // 0.01 are taken as equal.
    op.uniform = std::fabs(std::fabs(op.sx) - std::fabs(op.sy)) < 0.01;
    op.mirrored = m.kind == GEO_MATRIX_MIRROR_LINE || m.kind == GEO_MATRIX_POINT_MIRROR;
    // An m.angle of 0 gives 180, and one of 90 gives 0.
    if (m.kind == GEO_MATRIX_MIRROR_LINE) op.mirrorTerm = 2 * (90 - m.angle);
    // Negative factors act as a mirror too. Their signs are kept in a matrix of their own, so
    // Scale(-2, 1) yields the sign matrix (-1, 1), free of the change in size.
    if (!op.mirrored && (op.sx < 0 || op.sy < 0)) {
      op.mirrored = true;
      op.hasSign = true;
      GeoMatrixInit(&op.sign);
      GeoMatrixScale(&origin, op.sx < 0 ? -1 : 1, op.sy < 0 ? -1 : 1, &op.sign);
    }
    // The direction of turning flips for a mirror line or for a single negative factor. With both
    // negative the product is positive, so Scale(-1, -1) is mirrored but not reversed: it equals a
    // half turn.
    op.reversed = m.kind == GEO_MATRIX_MIRROR_LINE || op.sx * op.sy < 0;
    // Signs do not count as a change of size: (-1, -1) leaves this false, while (2, 1) sets it
    // because one axis is enough.
    op.sizeChanged =
        !(std::fabs(std::fabs(op.sx) - 1) < 0.01 && std::fabs(std::fabs(op.sy) - 1) < 0.01);
  }

  // Runs every annotation routine as one operation (one undo step).
  int Run(const Op& o, int count = 0) {
    Set(o, count);
    lists.ClearPreviousFigures();
    // The guard lives until the return expression has been evaluated, which puts all six routines
    // into the same undo step. The && chain stops at the first routine that fails.
    UndoStepGuard step(doc);
    return TransformPickedTexts(x) && TransformPickedDims(x) && TransformPickedAngDims(x) &&
           TransformPickedLeaders(x) && TransformPickedBalloons(x) && TransformPickedHatches(x);
  }

  // Appends "ABC" with the given alignment code and insertion point, and picks it. The returned
  // index stays that of the source, because results are appended behind it.
  int Text(double x0, double y0, int code, double angle = 0) {
    tagFIGTEXT t;
    FigInitText(&t);
    t.attr.format = 1;
    TextAttrSetAlignCode(code, &t.attr);
    t.attr.pos = {x0, y0};
    t.attr.angle = angle;
    const int i = doc.AppendText("ABC", &t);
    lists.texts.push_back(lists.texts.Make(FIG_TEXT, i));
    return i;
  }
  void Frame(int i, tagBPOINT f[5]) { doc.GetTextFrame(&doc.m_Texts[i], f); }
  // Transformed texts are appended, so after a run this is the newest result. Read it before
  // anything else is appended.
  const tagFIGTEXT& LastText() { return doc.m_Texts[doc.m_Texts.Count() - 1]; }
};

bool Near(const tagBPOINT& a, const tagBPOINT& b, double tol = kEps) {
  return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol;
}

// The box of a frame as (xmin, ymin, xmax, ymax).
std::vector<double> Box(const tagBPOINT f[5]) {
  double x0 = f[0].x, y0 = f[0].y, x1 = f[0].x, y1 = f[0].y;
  // Minimum and maximum make the box independent of the corner order, which a mirror changes. Four
  // corners are enough; the fifth frame point is not read.
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, f[i].x), y0 = std::min(y0, f[i].y);
    x1 = std::max(x1, f[i].x), y1 = std::max(y1, f[i].y);
  }
  return {x0, y0, x1, y1};
}

// ---- texts ---------------------------------------------------------------------------------------

struct TextCase {
  const char* what;
  int code;  // alignment before
  Op op;
  bool upright;
  int wantCode;
  tagBPOINT wantPos;
  double wantAngle;
};

TEST(TransformAnnot, MirroredTextsReadForwardsInTheMirroredBox) {
  // A mirror about a horizontal line swaps the vertical alignment: 6 becomes 0 and 2 becomes 8,
  // while 4 is its own counterpart. About a vertical line there are two ways to fill the same
  // mirrored box: turned to 180 degrees with code 0, or, kept upright, at 0 degrees with code 8.
  // Both extend left and up from (-10, 10).
  const TextCase cases[] = {
      {"left-bottom about a horizontal line", 6, Mirror(0, 0, 100, 0), false, 0, {10, -10}, 0},
      {"left-bottom about a horizontal line off the origin",
       6,
       Mirror(0, 5, 100, 5),
       false,
       0,
       {10, 0},
       0},
      {"left-bottom about a vertical line", 6, Mirror(0, 0, 0, 100), false, 0, {-10, 10}, 180},
      {"the same kept upright", 6, Mirror(0, 0, 0, 100), true, 8, {-10, 10}, 0},
      {"right-top about a horizontal line", 2, Mirror(0, 0, 100, 0), false, 8, {10, -10}, 0},
      {"centre-middle is only moved", 4, Mirror(0, 0, 100, 0), false, 4, {10, -10}, 0},
      {"negative X factor", 6, Scale(-2, 1), false, 0, {-20, 10}, 180},
      {"both factors negative: turned half round", 6, Scale(-1, -1), false, 6, {-10, -10}, 180},
      {"a rotation keeps the alignment", 6, Rotate(90), false, 6, {-10, 10}, 90},
  };
  for (const TextCase& c : cases) {
    Doc d;
    d.text.TextKeepUpright = c.upright;
    const int i = d.Text(10, 10, c.code);
    tagBPOINT before[5];
    d.Frame(i, before);
    ASSERT_TRUE(d.Run(c.op)) << c.what;
    const tagFIGTEXT& t = d.LastText();
    EXPECT_EQ(TextAttrAlignCode(&t.attr), c.wantCode) << c.what;
    EXPECT_TRUE(Near(t.attr.pos, c.wantPos))
        << c.what << " " << t.attr.pos.x << "," << t.attr.pos.y;
    // The small nudge keeps an angle that rounding left just below 0 from wrapping round to nearly
    // 360 and missing an expected 0. It is well inside the tolerance.
    EXPECT_NEAR(GeoNormalizeAngle(t.attr.angle + 1e-9), c.wantAngle, 1e-6) << c.what;
    // The width is carried over unchanged in every case, including the one with an X factor of -2.
    EXPECT_EQ(t.attr.width, d.doc.m_Texts[i].attr.width) << c.what;
    if (c.op.kind == Op::kMirror) {
      // The box lies where the mirrored box lies.
      tagBPOINT mirrored[5];
      // The expected box is the source frame taken through the same matrix, point by point. It is
      // compared as a box because the mirrored corners come in another order.
      for (int k = 0; k < 5; ++k) d.x.XformPoint(&d.m, before[k], &mirrored[k]);
      tagBPOINT after[5];
      d.Frame(d.doc.m_Texts.Count() - 1, after);
      const std::vector<double> a = Box(after), b = Box(mirrored);
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(a[k], b[k], 1e-6) << c.what << " box " << k;
    }
    // With a count of 0 the operation is a move, so the source record is retired.
    EXPECT_LT(d.doc.m_Texts[i].head.state, 0) << c.what;
  }
}

TEST(TransformAnnot, TextCopiesAreCumulativeAndTheSourceIsThePreviousFigure) {
  Doc d;
  const int i = d.Text(10, 0, 6);
  ASSERT_TRUE(d.Run(Rotate(30), 3));
  ASSERT_EQ(d.doc.m_Texts.Count(), 4);
  for (int k = 1; k <= 3; ++k) {
    // The copies follow the source directly in the store. Copy k is turned by 30 * k degrees about
    // the origin, so the third stands at (0, 10) with an angle of 90.
    const tagFIGTEXT& t = d.doc.m_Texts[i + k];
    const double r = 30.0 * k / GEO_DEG_PER_RAD;
    EXPECT_TRUE(Near(t.attr.pos, {10 * std::cos(r), 10 * std::sin(r)})) << k;
    EXPECT_NEAR(t.attr.angle, 30.0 * k, 1e-9) << k;
  }
  // When copying, the source stays live and is itself recorded as the previous figure, not its
  // copies.
  EXPECT_GE(d.doc.m_Texts[i].head.state, 0);
  ASSERT_EQ(d.lists.previousFigures.size(), 1u);
  EXPECT_EQ(d.lists.previousFigures[0].kind, FIG_TEXT);
  EXPECT_EQ(d.lists.previousFigures[0].index, i);
}

TEST(TransformAnnot, FreePlacementTurnsTexts) {
  Doc d;
  d.Text(10, 0, 6);
  ASSERT_TRUE(d.Run({Op::kFree, 0, 0, 100, 0}));
  // The text at (10, 0) turns by 90 degrees about the origin to (0, 10), then travels from origin
  // to target by (100, 0), which gives (100, 10).
  EXPECT_TRUE(Near(d.LastText().attr.pos, {100, 10}));
  EXPECT_NEAR(d.LastText().attr.angle, 90, 1e-6);
}

// ---- dimensions -----------------------------------------------------------------------------------

int AddDim(Doc& d, double x1, double x2, double y) {
  // Builds a picked horizontal dimension: the measured points lie on the X axis, the dimension
  // line at height y, and the text centred one unit above it. For 0, 10 and 5 the text stands at
  // (5, 6).
  tagFIGDIM r;
  FigInitDim(&r);
  r.head.state = 1;
  r.dimKind = DIM_LINEAR;
  for (int e = 0; e < 2; ++e) {
    const double xe = e == 0 ? x1 : x2;
    r.endGiven[e] = 1;
    r.endPoint[e] = {xe, 0};
    // Each extension line starts one unit off the measured point and runs two units past the
    // dimension line.
    r.extLine[e] = {{xe, 1}, {xe, y + 2}};
    r.arrowSet[e] = 1;
    r.arrowPos[e] = {xe, y};
  }
  r.dimLine = {{x1, y}, {x2, y}};
  r.textKind = DIM_TEXT_COMPOSED;
  r.value = "10";
  r.text.format = 1;
  r.text.text = "10";
  r.text.lineSpacing = -1;
  TextAttrSetAlignCode(7, &r.text);
  r.text.pos = {(x1 + x2) / 2, y + 1};
  const int i = d.doc.AppendDim(&r, false);
  d.lists.dims.push_back(d.lists.dims.Make(FIG_DIM, i));
  return i;
}

// Builds a picked angular dimension on a circle of radius 10 about the origin, sweeping
// counterclockwise from start. Arrow 0 stands at the start of the arc and arrow 1 at its end, the
// order the tests expect to find again after a transform.
int AddAngDim(Doc& d, double start, double sweep) {
  tagFIGANGDIM r;
  FigInitDim(&r);
  r.head.state = 1;
  r.dimArc = {0, 0, 10, start, sweep};
  for (int e = 0; e < 2; ++e) {
    const double a = (e == 0 ? start : start + sweep) / GEO_DEG_PER_RAD;
    r.arrowSet[e] = 1;
    r.arrowPos[e] = {10 * std::cos(a), 10 * std::sin(a)};
    r.arrowKind[e] = static_cast<std::uint8_t>(e + 1);  // tells the ends apart
  }
  const int i = d.doc.AppendAngDim(&r, false);
  d.lists.angDims.push_back(d.lists.angDims.Make(FIG_ANGDIM, i));
  return i;
}

TEST(TransformAnnot, UnequalFactorsLeaveAngularDimensionsWithAWarningAndScaleTheRest) {
  Doc d;
  const int text = d.Text(10, 10, 6);
  const int dim = AddDim(d, 0, 10, 5);
  const int ang = AddAngDim(d, 0, 90);
  // Unequal factors would turn the dimension's circular arc into an ellipse, which its centre,
  // radius and angles cannot describe. The run still succeeds; that figure is merely left out.
  ASSERT_TRUE(d.Run(Scale(2, 1)));
  // The angular dimension stays, listed among the previous figures.
  EXPECT_EQ(d.doc.m_AngDims.Count(), 1);
  EXPECT_GE(d.doc.m_AngDims[ang].head.state, 0);
  ASSERT_FALSE(d.status.notes.empty());
  EXPECT_EQ(d.status.notes.back(), "\x8ap\x93x\x90\xa1\x96@\x95s\x89\xc2");  // 角度寸法不可
  bool listed = false;
  for (const tagFIGREF& r : d.lists.previousFigures)
    listed |= r.kind == FIG_ANGDIM && r.index == ang;
  EXPECT_TRUE(listed);
  // The others are scaled.
  EXPECT_LT(d.doc.m_Texts[text].head.state, 0);
  EXPECT_TRUE(Near(d.LastText().attr.pos, {20, 10}));
  EXPECT_LT(d.doc.m_Dims[dim].head.state, 0);
  // X doubles and Y stays: the line end (10, 5) goes to (20, 5), the measured point (10, 0) to
  // (20, 0) and the text (5, 6) to (10, 6).
  const tagFIGDIM& moved = d.doc.m_Dims[d.doc.m_Dims.Count() - 1];
  EXPECT_TRUE(Near(moved.dimLine.p2, {20, 5}));
  EXPECT_TRUE(Near(moved.endPoint[1], {20, 0}));
  EXPECT_TRUE(Near(moved.text.pos, {10, 6}));
}

TEST(TransformAnnot, EqualFactorsTransformAngularDimensionsWithTheirEndsInArcOrder) {
  // The source runs from 0 to 90 degrees. The mirror about the vertical sends 0 to 180 and 90 to
  // 90, so the new arc starts at 90, at what was the far end. About the X axis the ends fall on 0
  // and 270, and the arc starts at 270. The sweep remains 90 throughout.
  const struct {
    const char* what;
    Op op;
    tagBCIRC want;
  } cases[] = {
      {"rotation", Rotate(45), {0, 0, 10, 45, 90}},
      {"mirror about the vertical through the centre", Mirror(0, 0, 0, 10), {0, 0, 10, 90, 90}},
      {"mirror about the drawing's X axis", Mirror(-5, 0, 5, 0), {0, 0, 10, 270, 90}},
      {"point mirror", {Op::kPointMirror}, {0, 0, 10, 180, 90}},
      {"uniform scale", Scale(2, 2), {0, 0, 20, 0, 90}},
      {"both factors negative", Scale(-1, -1), {0, 0, 10, 180, 90}},
  };
  for (const auto& c : cases) {
    Doc d;
    AddAngDim(d, 0, 90);
    ASSERT_TRUE(d.Run(c.op)) << c.what;
    ASSERT_EQ(d.doc.m_AngDims.Count(), 2) << c.what;
    const tagFIGANGDIM& r = d.doc.m_AngDims[1];
    EXPECT_NEAR(r.dimArc.r, c.want.r, 1e-6) << c.what;
    EXPECT_NEAR(r.dimArc.start, c.want.start, 1e-6) << c.what;
    EXPECT_NEAR(r.dimArc.sweep, c.want.sweep, 1e-6) << c.what;
    // Arrow 0 must lie at the start of the new arc and arrow 1 at its end, whichever source end
    // each came from.
    const double a0 = r.dimArc.start / GEO_DEG_PER_RAD;
    const double a1 = (r.dimArc.start + r.dimArc.sweep) / GEO_DEG_PER_RAD;
    EXPECT_TRUE(Near(r.arrowPos[0], {r.dimArc.r * std::cos(a0), r.dimArc.r * std::sin(a0)}))
        << c.what;
    EXPECT_TRUE(Near(r.arrowPos[1], {r.dimArc.r * std::cos(a1), r.dimArc.r * std::sin(a1)}))
        << c.what;
    // The ends travel whole: a mirror exchanges them.
    const bool mirror = c.op.kind == Op::kMirror;
    EXPECT_EQ(r.arrowKind[0], mirror ? 2 : 1) << c.what;
  }
}

TEST(TransformAnnot, ShearOnlyCarriesAngularDimensionsWithTheirCentre) {
  Doc d;
  AddAngDim(d, 0, 90);
  // The centre is lifted to y = 10 because a shear along X leaves points on the X axis where they
  // are, and nothing would move. With a factor of 1, x grows by y: the centre goes from (0, 10) to
  // (10, 10) and arrow 0 from (10, 10) to (20, 10), with the radius still 10.
  d.doc.m_AngDims[0].dimArc.cy = 10;
  d.doc.m_AngDims[0].arrowPos[0].y += 10;
  ASSERT_TRUE(d.Run({Op::kShear, 1}));
  const tagFIGANGDIM& r = d.doc.m_AngDims[1];
  EXPECT_TRUE(Near({r.dimArc.cx, r.dimArc.cy}, {10, 10}));
  EXPECT_NEAR(r.dimArc.r, 10, 1e-9);
  EXPECT_TRUE(Near(r.arrowPos[0], {20, 10}));
}

TEST(TransformAnnot, OneEndOfADimensionMovesAlone) {
  Doc d;
  AddDim(d, 0, 10, 5);
  // This kind picks just the end with index 1, so x = 10 goes to 15 while the other end stays at
  // 0.
  d.lists.dims[0].kind = FIG_DIM + 2;
  ASSERT_TRUE(d.Run(Move(5, 0)));
  const tagFIGDIM& r = d.doc.m_Dims[1];
  EXPECT_TRUE(Near(r.dimLine.p1, {0, 5}));
  EXPECT_TRUE(Near(r.dimLine.p2, {15, 5}));
  EXPECT_TRUE(Near(r.endPoint[0], {0, 0}));
  EXPECT_TRUE(Near(r.endPoint[1], {15, 0}));
}

TEST(TransformAnnot, MirroredDimensionTextStaysOnItsSideOfTheLine) {
  Doc d;
  AddDim(d, 0, 10, 5);  // the text sits on the line's upper side, bottom-aligned
  ASSERT_TRUE(d.Run(Mirror(0, 0, 10, 0)));
  const tagFIGDIM& r = d.doc.m_Dims[1];
  EXPECT_TRUE(Near(r.dimLine.p1, {0, -5}));
  // The text goes from (5, 6) to (5, -6), below the line at y = -5. Had it stayed bottom-aligned,
  // it would grow upwards from -6 and run across the line.
  EXPECT_TRUE(Near(r.text.pos, {5, -6}));
  EXPECT_EQ(r.text.vAlign, TEXT_TOP);  // it hangs below the mirrored line, clear of it
  EXPECT_NEAR(r.text.angle, 0, 1e-6);
}

// ---- leaders and balloons -------------------------------------------------------------------------

int AddLeader(Doc& d, std::vector<std::uint8_t> marks) {
  // Builds a leader with one bend, ending at (10, 10), and its text "A" two units to the right of
  // that end. Empty marks pick the whole leader; otherwise a mark of 1 picks the vertex at the
  // same position.
  tagFIGLEADER r;
  r.head.state = 1;
  r.vertices = {{0, 0}, {10, 0}, {10, 10}};
  r.vertexCount = 3;
  r.hasText = 1;
  r.text.format = 1;
  r.text.lineSpacing = -1;
  TextAttrSetAlignCode(6, &r.text);
  r.text.pos = {12, 10};
  const int i = d.doc.AppendLeader("A", &r, true);
  d.doc.m_Leaders[i].vertexMarks = marks;
  // The kind tells the engine how to read the pick: FIG_LEADER for the whole figure, one more for
  // a leader picked by its marked vertices.
  d.lists.leaders.push_back(d.lists.leaders.Make(marks.empty() ? FIG_LEADER : FIG_LEADER + 1, i));
  return i;
}

TEST(TransformAnnot, LeaderTextFollowsWhenWholeOrItsLastVertexMoves) {
  // The text hangs on the last vertex: when that moves by 5, the text goes from x = 12 to 17, even
  // if no other vertex moves. With only the first two marked, it stays at 12.
  const struct {
    const char* what;
    std::vector<std::uint8_t> marks;
    std::vector<tagBPOINT> vertices;
    tagBPOINT text;
  } cases[] = {
      {"whole", {}, {{5, 0}, {15, 0}, {15, 10}}, {17, 10}},
      {"last vertex", {0, 0, 1}, {{0, 0}, {10, 0}, {15, 10}}, {17, 10}},
      {"first vertices", {1, 1, 0}, {{5, 0}, {15, 0}, {10, 10}}, {12, 10}},
  };
  for (const auto& c : cases) {
    Doc d;
    AddLeader(d, c.marks);
    ASSERT_TRUE(d.Run(Move(5, 0))) << c.what;
    const tagFIGLEADER& r = d.doc.m_Leaders[1];
    ASSERT_EQ(r.vertices.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(Near(r.vertices[k], c.vertices[k])) << c.what << k;
    EXPECT_TRUE(Near(r.text.pos, c.text)) << c.what;
    EXPECT_EQ(r.text.text, std::optional<std::string>("A")) << c.what;
  }
}

TEST(TransformAnnot, MirroredLeaderTextReadsForwards) {
  Doc d;
  AddLeader(d, {});
  ASSERT_TRUE(d.Run(Mirror(0, 0, 0, 10)));
  const tagFIGLEADER& r = d.doc.m_Leaders[1];
  EXPECT_TRUE(Near(r.vertices[2], {-10, 10}));
  // Upright and anchored at the mirrored insertion point.
  EXPECT_NEAR(r.text.angle, 0, 1e-6);
  // The mirrored point lies two units left of the last vertex. Right alignment makes the text run
  // away from the leader; left-aligned, it would run from -12 back towards the vertex at -10.
  EXPECT_TRUE(Near(r.text.pos, {-12, 10}));
  EXPECT_EQ(r.text.hAlign, TEXT_RIGHT);
}

TEST(TransformAnnot, BalloonCircleFollowsItsLastVertex) {
  Doc d;
  tagFIGBALLOON r;
  r.head.state = 1;
  r.vertices = {{0, 0}, {10, 0}};
  r.vertexCount = 2;
  // The centre is 13 and the radius 3, so the circle touches the last vertex at x = 10. Both
  // halves of the test rely on that contact.
  r.balloon = {13, 0, 3, 0, 360};
  const int i = d.doc.AppendBalloon(nullptr, &r, true);
  d.lists.balloons.push_back(d.lists.balloons.Make(FIG_BALLOON, i));
  ASSERT_TRUE(d.Run(Scale(2, 2)));
  const tagFIGBALLOON& whole = d.doc.m_Balloons[1];
  EXPECT_TRUE(Near({whole.balloon.cx, whole.balloon.cy}, {26, 0}));
  EXPECT_NEAR(whole.balloon.r, 6, 1e-9);

  // Only the last vertex picked: the circle keeps its radius beyond it.
  Doc p;
  r.vertexMarks = {0, 1};
  const int j = p.doc.AppendBalloon(nullptr, &r, true);
  p.doc.m_Balloons[j].vertexMarks = {0, 1};
  p.lists.balloons.push_back(p.lists.balloons.Make(FIG_BALLOON + 1, j));
  ASSERT_TRUE(p.Run(Rotate(90)));
  const tagFIGBALLOON& part = p.doc.m_Balloons[1];
  EXPECT_TRUE(Near(part.vertices[1], {0, 10}));
  // The last vertex turns to (0, 10) while the first stays at the origin, so the final segment now
  // points straight up. The centre lies one radius further along it: 10 + 3 = 13.
  EXPECT_TRUE(Near({part.balloon.cx, part.balloon.cy}, {0, 13}));
  EXPECT_NEAR(part.balloon.r, 3, 1e-9);
}

// ---- hatches ------------------------------------------------------------------------------------------

// The upper half disc of radius 10 about the origin: (10,0), the arc to
// (-10,0), back to (10,0).
int AddHalfDisc(Doc& d) {
  const int first = d.doc.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 1, 10, 0);
  // An arc element stores its centre, here the origin; its ends are the vertices before and after
  // it in the chain.
  d.doc.AppendHatchEdgeAt(HATCHEDGE_ARC_CCW, 1, 0, 0);
  d.doc.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 1, -10, 0);
  // The chain closes by repeating its first point, and this last element carries 0 where the
  // others carry 1.
  d.doc.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 0, 10, 0);
  const int i = d.doc.AppendHatchFromEdges(first, 4, 0);
  d.lists.hatches.push_back(tagPICKHATCH{{FIG_HATCH, i}});
  return i;
}

TEST(TransformAnnot, HatchArcsBecomeVerticesOnlyUnderUnequalFactors) {
  // A circular arc stays one under equal factors, a mirror or a rotation, though the mirror turns
  // it clockwise. Unequal factors make it elliptical, so the boundary is rebuilt from vertices:
  // Scale(2, 1) puts them on x^2/400 + y^2/100 = 1.
  const struct {
    const char* what;
    Op op;
    bool rebuilt;
    int arcKind;  // kept arcs
    double a, b, sign;  // the new boundary: x^2/a^2 + y^2/b^2 = 1, y of the sign
  } cases[] = {
      {"X 2 Y 1", Scale(2, 1), true, 0, 20, 10, 1},
      {"X 1 Y 2", Scale(1, 2), true, 0, 10, 20, 1},
      {"X -2 Y 1", Scale(-2, 1), true, 0, 20, 10, 1},
      {"equal factors", Scale(2, 2), false, HATCHEDGE_ARC_CCW, 20, 20, 1},
      {"mirror", Mirror(-1, 0, 1, 0), false, HATCHEDGE_ARC_CW, 10, 10, -1},
      {"rotation", Rotate(180), false, HATCHEDGE_ARC_CCW, 10, 10, -1},
  };
  for (const auto& c : cases) {
    Doc d;
    const int i = AddHalfDisc(d);
    ASSERT_TRUE(d.Run(c.op)) << c.what;
    ASSERT_EQ(d.doc.m_Hatches.Count(), 2) << c.what;
    const tagFIGHATCH& h = d.doc.m_Hatches[1];
    EXPECT_LT(d.doc.m_Hatches[i].head.state, 0) << c.what;
    std::vector<tagHATCHEDGE> els;
    // A hatch owns no elements itself; it refers to edgeCount consecutive entries of the shared
    // element store, beginning at firstEdge.
    for (int k = 0; k < h.edgeCount; ++k) els.push_back(d.doc.m_HatchEdges[h.firstEdge + k]);
    int arcs = 0;
    for (const tagHATCHEDGE& e : els) {
      if (e.kind != HATCHEDGE_VERTEX) {
        ++arcs;
        EXPECT_EQ(e.kind, c.arcKind) << c.what;
        continue;
      }
      // Each vertex on the transformed boundary: the diameter or the curve.
      const double on = e.x * e.x / (c.a * c.a) + e.y * e.y / (c.b * c.b);
      EXPECT_TRUE(std::fabs(e.y) < kEps || std::fabs(on - 1) < 1e-9) << c.what;
      EXPECT_GE(e.y * c.sign, -kEps) << c.what;
    }
    if (c.rebuilt) {
      EXPECT_EQ(arcs, 0) << c.what;
      // The source had four elements, so more than ten means that the curve really was divided and
      // not replaced by a chord.
      EXPECT_GT(h.edgeCount, 10) << c.what;
      // Closed on its first vertex, which is the reference point.
      EXPECT_NEAR(els.front().x, els.back().x, kEps) << c.what;
      EXPECT_NEAR(els.front().y, els.back().y, kEps) << c.what;
      EXPECT_EQ(els.back().edge, 0) << c.what;
      EXPECT_TRUE(Near(h.ref, {els.front().x, els.front().y})) << c.what;
      // The rebuilt chain runs round the half disc without doubling back.
      for (std::size_t k = 1; k < els.size(); ++k)
        EXPECT_FALSE(Near({els[k].x, els[k].y}, {els[k - 1].x, els[k - 1].y}, 1e-3)) << c.what;
    } else {
      EXPECT_EQ(arcs, 1) << c.what;
      EXPECT_EQ(h.edgeCount, 4) << c.what;
    }
  }
}

TEST(TransformAnnot, APartlySelectedHatchMovesItsMarkedElements) {
  const struct {
    const char* what;
    int state;  // 2: the reference point is selected too
    tagBPOINT ref;
  } cases[] = {
      {"reference selected", 2, {10, 5}},
      {"reference not selected", 1, {5, 5}},
  };
  for (const auto& c : cases) {
    Doc d;
    const tagBPOINT square[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    int first = -1;
    for (int k = 0; k < 5; ++k) {
      const int e = d.doc.AppendHatchEdgeAt(HATCHEDGE_VERTEX, k < 4, square[k].x, square[k].y);
      if (first < 0) first = e;
      // Marks the right-hand side of the square, the corners (10, 0) and (10, 10).
      d.doc.m_HatchEdges[e].stretch = k == 1 || k == 2;
    }
    const int i = d.doc.AppendHatchFromEdges(first, 5, 0);
    d.doc.m_Hatches[i].refMode = 1;
    d.doc.m_Hatches[i].ref = {5, 5};
    d.doc.m_Hatches[i].head.state = c.state;
    // One above FIG_HATCH picks the marked elements instead of the whole hatch.
    d.lists.hatches.push_back(tagPICKHATCH{{FIG_HATCH + 1, i}});
    ASSERT_TRUE(d.Run(Move(5, 0))) << c.what;
    const tagFIGHATCH& h = d.doc.m_Hatches[1];
    ASSERT_EQ(h.edgeCount, 5) << c.what;
    // The expected x values after the move by 5: the two marked corners go from 10 to 15, and the
    // closing point stays with the first.
    const double want[5] = {0, 15, 15, 0, 0};
    for (int k = 0; k < 5; ++k)
      EXPECT_NEAR(d.doc.m_HatchEdges[h.firstEdge + k].x, want[k], kEps) << c.what << k;
    EXPECT_TRUE(Near(h.ref, c.ref)) << c.what;
    // The selection state of the source is not handed on: the result has state 1 even where the
    // source had 2.
    EXPECT_EQ(h.head.state, 1) << c.what;
  }
}

TEST(TransformAnnot, ShearedLeaderTextLiesAlongItsLastSegment) {
  Doc d;
  AddLeader(d, {});
  d.doc.m_Leaders[0].text.vAlign = TEXT_BOTTOM;
  ASSERT_TRUE(d.Run({Op::kShear, 1}));
  const tagFIGLEADER& r = d.doc.m_Leaders[1];
  EXPECT_TRUE(Near(r.vertices[2], {20, 10}));
  EXPECT_TRUE(Near(r.text.pos, {22, 10}));
  // With a factor of 1 the vertex (10, 0) stays and (10, 10) goes to (20, 10), so the last segment
  // rises at 45 degrees and the text takes that angle.
  EXPECT_NEAR(r.text.angle, 45, 1e-6);
}

// ---- one undo step -------------------------------------------------------------------------------------

// The live entities of the annotation stores.
std::vector<int> Live(CDrawDoc& doc) {
  std::vector<int> v;
  // Encodes each live record as kind * 1000 + index, so two snapshots are equal only if the same
  // records are live in the same places. The numbers stay distinct as long as a store holds fewer
  // than 1000 records.
  auto add = [&](const auto& store, int kind) {
    for (int i = 0; i < store.Count(); ++i)
      if (store[i].head.state >= 0) v.push_back(kind + i);
  };
  add(doc.m_Texts, FIG_TEXT * 1000);
  add(doc.m_Dims, FIG_DIM * 1000);
  add(doc.m_AngDims, FIG_ANGDIM * 1000);
  add(doc.m_Leaders, FIG_LEADER * 1000);
  add(doc.m_Hatches, FIG_HATCH * 1000);
  return v;
}

TEST(TransformAnnot, AMoveOrCopyIsOneUndoStep) {
  // 0 moves the figures and 2 makes two copies of each; either way one undo must bring back the
  // same set of live records.
  for (int count : {0, 2}) {
    Doc d;
    d.Text(10, 10, 6);
    AddDim(d, 0, 10, 5);
    AddAngDim(d, 0, 90);
    AddLeader(d, {});
    AddHalfDisc(d);
    const std::vector<int> before = Live(d.doc);
    const int steps = d.doc.UndoStepCounter();
    ASSERT_TRUE(d.Run(Rotate(30), count));
    EXPECT_NE(Live(d.doc), before);
    EXPECT_EQ(d.doc.UndoStepCounter(), steps + 1) << count;
    d.doc.UndoStep(false);
    EXPECT_EQ(Live(d.doc), before) << count;
  }
}

TEST(TransformAnnot, TheEngineMovesPickedAnnotationsInOneStep) {
  Doc d;
  const int text = d.Text(10, 10, 6);
  const int dim = AddDim(d, 0, 10, 5);
  const int hatch = AddHalfDisc(d);
  const std::vector<int> before = Live(d.doc);
  GeoMatrixInit(&d.m);
  const tagBPOINT v{5, 5};
  GeoMatrixTranslate(&v, &d.m);
  // No undo guard is opened here: the engine sets up the operation and its step itself, which the
  // single undo at the end confirms.
  ASSERT_EQ(d.x.TransformSelection(&d.m, 0, 0, true), 1);
  EXPECT_LT(d.doc.m_Texts[text].head.state, 0);
  EXPECT_TRUE(Near(d.LastText().attr.pos, {15, 15}));
  EXPECT_TRUE(Near(d.doc.m_Dims[dim + 1].dimLine.p1, {5, 10}));
  // The reference of the half disc is its first vertex, (10, 0), so the move by (5, 5) takes it to
  // (15, 5).
  EXPECT_TRUE(Near(d.doc.m_Hatches[hatch + 1].ref, {15, 5}));
  // One entry for each picked source figure, and the pick lists themselves are empty once the
  // engine has finished.
  EXPECT_EQ(d.lists.previousFigures.size(), 3u);
  EXPECT_FALSE(d.lists.AnyPickListNonEmpty());
  d.doc.UndoStep(false);
  EXPECT_EQ(Live(d.doc), before);
}

TEST(TransformAnnot, ALinkFilteredMoveTakesOnlyThatGroup) {
  Doc d;
  const int a = d.Text(10, 10, 6);
  const int b = d.Text(20, 10, 6);
  d.doc.m_Texts[b].head.link = 3;
  d.Set(Move(1, 0), 0);
  // Must follow Set, which resets the whole operation. For the same reason the text routine is
  // called directly below: Run would call Set again and lose the filter.
  d.x.Op().linkFilter = 3;
  {
    UndoStepGuard step(d.doc);
    ASSERT_TRUE(TransformPickedTexts(d.x));
  }
  EXPECT_GE(d.doc.m_Texts[a].head.state, 0);
  EXPECT_LT(d.doc.m_Texts[b].head.state, 0);
  EXPECT_TRUE(Near(d.LastText().attr.pos, {21, 10}));
}

}  // namespace
}  // namespace tv::cmdtest
