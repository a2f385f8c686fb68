// The shape commands: rectangles, regular polygons and triangles.

#include "cad/commands/shape_commands.h"

#include <cmath>

#include "cad/commands/envelope.h"
#include "cad/commands/line_geometry.h"
#include "cad/commands/line_options.h"
#include "cad/commands/shape_options.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/command_settings.h"
#include "cad/engine/drag_display.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/doc_cut.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/geo_intersect.h"

namespace tv {

namespace {

// Status note: the shape became a polyline.
constexpr unsigned kNotePolyline = 812;
// Two clicks closer than this are one point.
constexpr double kSamePoint = 0.001;

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Turns the vector (x, y) counter-clockwise about the origin; (10,0) by 90 degrees becomes (0,10).
tagBPOINT Turned(double x, double y, double degrees) {
  const double c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
  return {x * c - y * s, x * s + y * c};
}

}  // namespace

// Gives the radius of the circle through the corners. A side s spans 360/n degrees at the centre,
// so r = s / (2 sin(180/n)): side 10 gives 10 for a hexagon and about 7.07 for a square. Below 3
// corners the size is returned as it is, which also keeps n = 0 out of the division.
double CmdPolygonRadius(double size, bool sizeIsSide, int n) {
  if (!sizeIsSide || n < 3) return size;
  return size / (2.0 * std::sin(180.0 / n * kDegToRad));
}

// Offset of the anchor from the lower-left corner of a w by h box. Anchors run row by row from the
// top left, so 0 is (0,h), 4 the centre and 8 (w,0). For a 40 by 20 box anchor 5 is column 2, row
// 1, giving (40,10). An unknown anchor counts as the centre.
tagBPOINT GeoAnchorInBox(int anchor, double w, double h) {
  if (anchor < 0 || anchor > 8) anchor = 4;
  const int col = anchor % 3, row = anchor / 3;
  return {col * w / 2.0, (2 - row) * h / 2.0};
}

ShapeCommands::ShapeCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

const std::vector<int>& ShapeCommands::CommandIds() {
  static const std::vector<int> ids = {ID_RECTANGLE,       ID_RECTANGLE_BY_SIDES,
                                       ID_REGULAR_POLYGON, ID_REGULAR_POLYGON_BY_POINTS,
                                       ID_TRIANGLE,        ID_TRIANGLE_BY_SIDES};
  return ids;
}

std::size_t ShapeCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
// The command table's handler name has to equal the method name, since the macro compares against
// the name's own text.
#define TV_SHAPE_HANDLER(N) \
  if (name == #N) return [this] { N(); };
    TV_SHAPE_HANDLER(OnRectangle)
    TV_SHAPE_HANDLER(OnRectangleBySides)
    TV_SHAPE_HANDLER(OnRegularPolygon)
    TV_SHAPE_HANDLER(OnRegularPolygonByPoints)
    TV_SHAPE_HANDLER(OnTriangle)
    TV_SHAPE_HANDLER(OnTriangleBySides)
#undef TV_SHAPE_HANDLER
    return nullptr;
  });
  StepRegistry& steps = m_engine.Steps();
// The two polygon commands share StepRegularPolygon, which tells them apart by the engine's
// nCommand, so there is no separate step for the by-points form.
#define TV_SHAPE_STEP(N) steps.Set(StepId::N, [this](CommandEngine&, int e) { Step##N(e); });
  TV_SHAPE_STEP(Rectangle)
  TV_SHAPE_STEP(RectangleBySides)
  TV_SHAPE_STEP(RegularPolygon)
  TV_SHAPE_STEP(Triangle)
  TV_SHAPE_STEP(TriangleBySides)
#undef TV_SHAPE_STEP
  return n;
}

// ---- helpers ---------------------------------------------------------------------------

bool ShapeCommands::Begin(int command, int prompt, int n1, int n2, int drag) {
  if (!StartCommand(command)) return false;
  // With these reset, a Back event cannot reopen a shape or a base line left from an earlier
  // command.
  m_made = false;
  m_baseIndex = -1;
  UpdatePreview();
  m_engine.SetCommandPrompt(prompt, n1, n2, drag, 0);
  ShowCommandStrip(command);
  return true;
}

void ShapeCommands::Prompt(int prompt, int n1, int n2, int drag) {
  // The drag fields are filled before the prompt names the drag kind that goes with them.
  UpdatePreview();
  m_engine.SetCommandPrompt(prompt, n1, n2, drag, 0);
}

// Converts an option length to drawing units; the hook, when set, takes precedence over the
// document's own conversion.
double ShapeCommands::Len(double v) const {
  if (m_hooks.unitToDrawing) return m_hooks.unitToDrawing(v);
  return DocLength(v);
}


// Copies the sizes of the running command into the drag display, so what follows the cursor
// matches what a click would store. Without drag fields it does nothing.
void ShapeCommands::UpdatePreview() {
  DragDisplayFields* f = m_hooks.dragFields;
  if (!f) return;
  const int cmd = m_engine.nCommand;
  const ShapeSettings& o = m_engine.Settings().shape;
  if (cmd == ID_RECTANGLE_BY_SIDES) {
    // The drag box counts its rows from the bottom.
    const int a = o.RectangleAnchor >= 0 && o.RectangleAnchor <= 8 ? o.RectangleAnchor : 4;
    f->box.width = Len(o.RectangleWidth);
    f->box.height = Len(o.RectangleHeight);
    // Flips the row and keeps the column: 0 (top left) becomes 6, 5 stays 5 and 8 becomes 2.
    f->box.anchor = (2 - a / 3) * 3 + a % 3;
    f->box.angle = 0;
  } else if (cmd == ID_REGULAR_POLYGON || cmd == ID_REGULAR_POLYGON_BY_POINTS) {
    f->polygonSides = o.PolygonCorners;
    f->previewRadius =
        Len(CmdPolygonRadius(o.PolygonSize, o.PolygonSizeIsSide != 0, o.PolygonCorners));
    // In the by-points form the second click decides the direction, so the preview starts
    // unturned.
    f->box.angle = cmd == ID_REGULAR_POLYGON ? o.PolygonStartAngle : 0;
  } else if (cmd == ID_TRIANGLE || cmd == ID_TRIANGLE_BY_SIDES) {
    f->refLine = m_base;
    f->refPoint = m_base.p2;
  }
}

void ShapeCommands::OnOptionsChanged() {
  if (m_engine.nCommand != ID_RECTANGLE_BY_SIDES) return;
  // The bar's anchor as it stands (taking the whole bar would write its
  // texts back and come here again); the next click takes it as well.
  m_engine.Settings().shape.RectangleAnchor = OptionBarValues().nRectAnchor;
  UpdatePreview();
}

// The points travel to CmdStoreOutline in the document's m_VertexWork, which replaces whatever it
// held and is left empty afterwards.
void ShapeCommands::StoreOutline(const tagBPOINT* pts, int n) {
  CDrawDoc& d = Doc();
  d.m_VertexWork.assign(pts, pts + n);
  CmdStoreOutline();
  d.m_VertexWork.clear();
}

// Stores the points in m_VertexWork as separate lines or as one polyline, depending on
// ShapeAsLines. Returns the index of the first line or of the polyline, or -1 if nothing was made;
// lastCreated gets the same value, except that fewer than two points leave it untouched.
int ShapeCommands::CmdStoreOutline() {
  CDrawDoc& d = Doc();
  const int n = static_cast<int>(d.m_VertexWork.size());
  if (n < 2) return -1;
  // Keeps the whole shape in one undo step, so a single Back removes it.
  UndoStepGuard step(d);
  const int group = d.NewGroupStep();
  int first = -1;
  if (m_engine.Settings().shape.ShapeAsLines) {
    // n points give n - 1 lines, so the caller repeats the first point to close a shape: a
    // rectangle's 5 points make 4 sides.
    for (int i = 0; i + 1 < n; ++i) {
      const tagBLINE l{d.m_VertexWork[static_cast<std::size_t>(i)],
                       d.m_VertexWork[static_cast<std::size_t>(i) + 1]};
      const int li = d.AppendLineGeom(&l, group);
      // Lines made before a failure stay and are already recorded for undo.
      if (li < 0) break;
      if (first < 0) first = li;
      d.RecordLineChange(UNDO_ADDED, li);
    }
  } else {
    tagFIGPOLY rec;
    d.FillFigHeadLinked(&rec.head, group);
    rec.head.state = 1;
    rec.firstSegment = -1;
    const int poly = d.AppendPolyline(0, &rec, nullptr);
    // The polyline is recorded for undo only once its segments exist, so a failed one leaves no
    // undo entry.
    if (poly >= 0 && d.ExplodePolyline(poly)) {
      d.RecordPolylineChange(UNDO_ADDED, poly);
      d.StatusNotice(kNotePolyline, 0);
      first = poly;
    } else if (poly >= 0) {
      // The segment lines could not all be made: nothing stays of it.
      d.m_Polylines[poly].head.state = -1;
    }
  }
  if (group > 0) d.PickHost().UpdateGroupMembers(d);
  m_engine.State().lastCreated = first;
  if (first >= 0) m_made = true;
  return first;
}

// ---- rectangle by two corners --------------------------------------------------------------

void ShapeCommands::OnRectangle() {
  // The options are read first because they decide which of the two rectangle commands starts.
  TakeOptions();
  if (m_engine.Settings().shape.RectangleBySides) {
    OnRectangleBySides();
    return;
  }
  Begin(ID_RECTANGLE, 429, 1, 2, 11);
}

// Step 1 waits for the first corner and step 2 for the opposite one. The first corner is kept as
// marks[0] between the events, so the marks are working data here and not just display.
void ShapeCommands::StepRectangle(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  if (event == kEventPoint) {
    tagBPOINT p;
    const int kind = Snapped(&p);
    if (step == 1) {
      // The two marks of the previous rectangle stay until now because Back needs the first of
      // them.
      ClearMarks();
      Mark(p, kind, -1);
      st.dragBasePoint = p;
      step = 2;
    } else {
      if (m_sel.lists.marks.empty()) return;
      const tagBPOINT first = m_sel.lists.marks[0].pt;
      // Coinciding corners are ignored and the step stays at 2, still waiting for a usable second
      // corner.
      if (GeoDistance(&first, &p) < kSamePoint) return;
      Mark(p, kind, -1);
      tagBPOINT outline[5];
      CmdAxisRectFromCorners(p, nullptr, outline, first, AxisAngle());
      StoreOutline(outline, 5);
      step = 1;
    }
  } else if (event == kEventBack) {
    if (step == 1) {
      UndoLast();
      // After undoing a rectangle made in this command, Back returns to the choice of its second
      // corner: the second mark goes and the first corner becomes the drag base again.
      if (st.lastCreated >= 0 && m_made && !m_sel.lists.marks.empty()) {
        RemoveLastMark();
        if (!m_sel.lists.marks.empty()) st.dragBasePoint = m_sel.lists.marks[0].pt;
        step = 2;
      }
      // Clearing this makes the next Back at step 1 a plain undo instead of reopening the same
      // rectangle again.
      st.lastCreated = -1;
    } else {
      RemoveLastMark();
      step = 1;
    }
  }
  if (step == 1) Prompt(429, 1, 2, 11);
  else Prompt(429, 2, 2, 27);
}

// ---- rectangle by its side lengths ----------------------------------------------------------

void ShapeCommands::OnRectangleBySides() { Begin(ID_RECTANGLE_BY_SIDES, 430, 0, 0, 20); }

// Places the rectangle with its anchor on p. Depending on the sizes and options it stores nothing,
// a single line, four sides with the covered drawing cut away, or an ordinary outline.
void ShapeCommands::RectangleBySidesAt(const tagBPOINT& p) {
  const ShapeSettings& o = m_engine.Settings().shape;
  CDrawDoc& d = Doc();
  const double w = Len(o.RectangleWidth), h = Len(o.RectangleHeight);
  if (std::fabs(w) < GEO_TOL && std::fabs(h) < GEO_TOL) return;
  // For a 40 by 20 rectangle anchored at its centre the offset is (20,10), so a click at (100,100)
  // puts the lower-left corner at (80,90).
  const tagBPOINT off = GeoAnchorInBox(o.RectangleAnchor, w, h);
  const double axis = AxisAngle();
  tagBPOINT outline[5];
  // With a turned axis the offset has to turn along with the sides, so the plain subtraction below
  // serves only the unturned case.
  if (std::fabs(axis) > 1e-12) {
    const CmdRectSize size{w, h, off.x, off.y};
    CmdRectOutlineAtAnchor(size, axis, p, outline);
  } else {
    const tagBPOINT ll{p.x - off.x, p.y - off.y};
    outline[0] = ll;
    outline[1] = {ll.x + w, ll.y};
    outline[2] = {ll.x + w, ll.y + h};
    outline[3] = {ll.x, ll.y + h};
    outline[4] = ll;
  }
  // This case returns before the envelope and outline code, which expect a rectangle with an area.
  if (std::fabs(w) < GEO_TOL || std::fabs(h) < GEO_TOL) {
    // One side only: the bottom (width only) or the side from the
    // lower-right corner upwards (height only).
    const tagBLINE l = std::fabs(h) < GEO_TOL ? tagBLINE{outline[0], outline[1]}
                                              : tagBLINE{outline[1], outline[2]};
    UndoStepGuard step(d);
    const int i = AppendLogged(l);
    m_engine.State().lastCreated = i;
    if (i >= 0) m_made = true;
    return;
  }
  if (OptionBarValues().bEnvelope) {
    // The cut and the new sides share one undo step, so undoing brings the cut parts back together
    // with removing the sides.
    UndoStepGuard step(d);
    bool cut = false;
    // If the cut fails, no rectangle is added. If it succeeds but cuts nothing, cut stays false
    // and the outline is stored the usual way below.
    if (!CutOutlineFromEditable(d, outline, axis, &cut)) return;
    if (cut) {
      std::vector<int> added;
      for (int i = 0; i < 4; ++i) {
        const tagBLINE side{outline[i], outline[i + 1]};
        if (!AppendLineEnveloped(d, side, &added)) break;
      }
      m_engine.State().lastCreated = added.empty() ? -1 : added.front();
      m_made = true;
      return;
    }
  }
  StoreOutline(outline, 5);
}

void ShapeCommands::StepRectangleBySides(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  if (event == kEventPoint) {
    tagBPOINT p;
    const int kind = Snapped(&p);
    RectangleBySidesAt(p);
    // Replaces the mark of the previous placement. The command has no second step, so each click
    // places another rectangle.
    RemoveLastMark();
    Mark(p, kind, -1);
  } else if (event == kEventBack) {
    ClearMarks();
    UndoLast();
  }
  Prompt(430, 0, 0, 20);
}

// ---- regular polygon ----------------------------------------------------------------------

void ShapeCommands::OnRegularPolygon() {
  TakeOptions();
  if (!m_engine.Settings().shape.PolygonUseStartAngle) {
    OnRegularPolygonByPoints();
    return;
  }
  Begin(ID_REGULAR_POLYGON, 431, 0, 0, 23);
}

void ShapeCommands::OnRegularPolygonByPoints() {
  Begin(ID_REGULAR_POLYGON_BY_POINTS, 431, 0, 0, 23);
}

// Puts n corners on a circle about centre, the first at start degrees counter-clockwise from the x
// axis. With n = 4 and start = 45 they lie at 45, 135, 225 and 315. The caller must have ruled out
// n below 1, since the first corner is read back to close the outline.
void ShapeCommands::PolygonAt(const tagBPOINT& centre, double start) {
  const ShapeSettings& o = m_engine.Settings().shape;
  const int n = o.PolygonCorners;
  const double r = Len(CmdPolygonRadius(o.PolygonSize, o.PolygonSizeIsSide != 0, n));
  std::vector<tagBPOINT> pts;
  pts.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i < n; ++i) {
    const tagBPOINT v = Turned(r, 0, start + 360.0 * i / n);
    pts.push_back({centre.x + v.x, centre.y + v.y});
  }
  pts.push_back(pts.front());
  StoreOutline(pts.data(), static_cast<int>(pts.size()));
}

void ShapeCommands::StepRegularPolygon(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  const bool byPoints = m_engine.nCommand == ID_REGULAR_POLYGON_BY_POINTS;
  if (event == kEventPoint) {
    const ShapeSettings& o = m_engine.Settings().shape;
    // A zero size or fewer than 3 corners makes no polygon; the click is dropped and the same step
    // is prompted again.
    if (std::fabs(o.PolygonSize) < GEO_TOL || o.PolygonCorners <= 2) {
      if (step == 1) Prompt(431, 0, 0, 23);
      else Prompt(730, 0, 0, 11);
      return;
    }
    tagBPOINT p;
    const int kind = Snapped(&p);
    if (!byPoints) {
      const IAngleSystem& a = Doc().Angles();
      // The start angle is typed in the user's angle convention and relative to the axis, so it is
      // converted before PolygonAt, which turns from the x axis. The by-points form passes its
      // angle directly.
      const double start = a.AngleWithAxis(1, a.AngleToSurvey(o.PolygonStartAngle));
      PolygonAt(p, start);
      RemoveLastMark();
      Mark(p, kind, -1);
    } else if (step == 1) {
      RemoveLastMark();
      Mark(p, kind, -1);
      st.dragBasePoint = p;
      step = 2;
    } else if (!m_sel.lists.marks.empty()) {
      const tagBPOINT centre = m_sel.lists.marks[0].pt;
      if (GeoDistance(&centre, &p) >= kSamePoint) {
        // The second click gives only the direction of the first corner; its distance from the
        // centre does not matter, as the radius comes from the options.
        PolygonAt(centre, GeoAngleTo(&centre, &p));
        RemoveLastMark();
        // The centre stays marked after the polygon is made, and the next centre click replaces
        // it.
        Mark(centre, 0, -1);
        step = 1;
      }
    }
  } else if (event == kEventBack) {
    ClearMarks();
    // At step 2 nothing has been stored yet, so Back only drops the centre; undoing there would
    // remove an earlier shape.
    if (step == 1) UndoLast();
    else step = 1;
  }
  if (step == 1) Prompt(431, 0, 0, 23);
  else Prompt(730, 0, 0, 11);
}

// ---- triangles --------------------------------------------------------------------------

void ShapeCommands::OnTriangle() {
  TakeOptions();
  if (m_engine.Settings().shape.TriangleBySides) {
    OnTriangleBySides();
    return;
  }
  Begin(ID_TRIANGLE, 432, 0, 0, 13);
}

void ShapeCommands::OnTriangleBySides() { Begin(ID_TRIANGLE_BY_SIDES, 434, 0, 0, 13); }

// Finds a line at the click and enters it in the pick list, which also fills in its geometry. On a
// miss it returns -1 and leaves line unchanged, so the caller stays at step 1.
int ShapeCommands::PickBaseLine(tagBLINE* line) {
  int kind = 0;
  const int i = m_engine.PickEntity(m_engine.State().clickPoint, FIG_LINE, &kind);
  if (i < 0) return -1;
  m_sel.lists.PickLine(i, line);
  return i;
}

void ShapeCommands::StepTriangle(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  CDrawDoc& d = Doc();
  if (event == kEventPoint) {
    if (step == 1) {
      ClearMarks();
      const int i = PickBaseLine(&m_base);
      if (i >= 0) {
        m_baseIndex = i;
        st.dragBasePoint = m_base.p1;
        // Until an apex is placed, Back must not take up the previous triangle; the test in the
        // Back branch needs a value of 0 or more.
        st.lastCreated = -1;
        step = 2;
      }
    } else {
      tagBPOINT apex;
      const int kind = Snapped(&apex);
      // An apex practically on the base line would give a flat triangle, so the click is ignored
      // and step 2 goes on.
      if (GeoDistanceToLine(&apex, &m_base) < kSamePoint) return;
      Mark(apex, kind, -1);
      {
        UndoStepGuard guard(d);
        // The base is already a line of the drawing, so only the two sides to the apex are added,
        // both in one undo step.
        const tagBLINE sides[2] = {{apex, m_base.p1}, {apex, m_base.p2}};
        for (const tagBLINE& l : sides)
          if (AppendLogged(l) < 0) break;
      }
      // This holds the base line's index, not that of a new side; it tells Back that a triangle on
      // this base can be reopened.
      st.lastCreated = m_baseIndex;
      m_made = true;
      m_sel.lists.ClearPickedLines(true);
      step = 1;
    }
  } else if (event == kEventBack) {
    if (step == 1) {
      UndoLast();
      // After the undo the same base is picked again and the apex is asked for anew. m_base still
      // holds the geometry, so l only receives what PickLine returns.
      if (m_made && m_baseIndex >= 0 && st.lastCreated >= 0) {
        RemoveLastMark();
        tagBLINE l;
        m_sel.lists.PickLine(m_baseIndex, &l);
        st.dragBasePoint = m_base.p1;
        step = 2;
      }
      st.lastCreated = -1;
    } else {
      m_sel.lists.ClearPickedLines(true);
      step = 1;
    }
  }
  if (step == 1) Prompt(432, 0, 0, 13);
  else Prompt(433, 0, 0, 22);
}

void ShapeCommands::StepTriangleBySides(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  CDrawDoc& d = Doc();
  if (event == kEventPoint) {
    if (step == 1) {
      tagBLINE l;
      const int i = PickBaseLine(&l);
      if (i >= 0) {
        // The end nearer the cursor is the first.
        if (GeoDistance(&l.p2, &st.clickPoint) < GeoDistance(&l.p1, &st.clickPoint))
          std::swap(l.p1, l.p2);
        // The order of the ends matters from here on: length A is measured from p1 and length B
        // from p2.
        m_base = l;
        m_baseIndex = i;
        Mark(l.p1, 0, -1);
        step = 2;
      }
    } else {
      // The raw click is enough, as it only tells on which side of the base the apex goes and
      // where the dialog belongs.
      const tagBPOINT side = st.clickPoint;
      Mark(side, 0, -1);
      // Declared outside the loop, so the dialog hook gets the earlier entries back when the
      // lengths have to be corrected.
      CTriangleDlgData data;
      const double base = GeoDistance(&m_base.p1, &m_base.p2);
      tagBPOINT x[2];
      for (;;) {
        int r = 2;
        if (m_hooks.runTriangleDialog) {
          r = m_hooks.runTriangleDialog(data, side);
        } else {
          data.Preset();
          r = m_engine.Host().RunDialog(CTriangleDlgData::kTemplate);
          // Anything but 0 from Accept is handled like a cancel.
          if (r == 1 && data.Accept() != 0) r = 2;
        }
        // Cancelling drops only the side mark. The base stays picked at step 2, so another click
        // opens the dialog again.
        if (r != 1) {
          RemoveLastMark();
          Prompt(435, 0, 0, 10);
          return;
        }
        double ra = Len(data.lengthA), rb = Len(data.lengthB);
        // Equilateral goes before isosceles when both are set. The base is measured in the
        // drawing, so it needs no unit conversion.
        if (data.equilateral) ra = rb = base;
        else if (data.isosceles) rb = ra;
        // The apex lies on a circle of radius A about p1 and one of radius B about p2. On a base
        // of 50, lengths 30 and 40 meet, while 10 and 20 cannot reach each other and bring the
        // dialog back.
        const tagBCIRC c1{m_base.p1.x, m_base.p1.y, ra, 0, 360};
        const tagBCIRC c2{m_base.p2.x, m_base.p2.y, rb, 0, 360};
        if (ra > 0 && rb > 0 && GeoIntersectCircles(&c1, &c2, x) > 0) break;
        // Impossible lengths: the dialog again.
        m_engine.Host().Beep();
      }
      // The circles meet at mirrored points on either side of the base; the one on the clicked
      // side becomes the apex.
      const bool sideRight = GeoIsRightOfLine(&side, &m_base) != 0;
      const tagBPOINT apex = (GeoIsRightOfLine(&x[0], &m_base) != 0) == sideRight ? x[0] : x[1];
      ClearMarks();
      m_sel.lists.ClearPickedLines(true);
      {
        UndoStepGuard guard(d);
        const tagBLINE sides[2] = {{m_base.p1, apex}, {m_base.p2, apex}};
        for (const tagBLINE& l : sides)
          if (AppendLogged(l) < 0) break;
      }
      m_made = true;
      step = 1;
    }
  } else if (event == kEventBack) {
    if (step == 1) {
      // Unlike StepTriangle, Back here does not return to the undone triangle; the next one starts
      // with a new base.
      UndoLast();
    } else {
      RemoveLastMark();
      m_sel.lists.ClearPickedLines(true);
      step = 1;
    }
  }
  if (step == 1) Prompt(434, 0, 0, 13);
  else Prompt(435, 0, 0, 10);
}

}  // namespace tv
