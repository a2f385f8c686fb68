// Cloud marks: rectangle, polygon and polyline clouds of small arcs.

#include "cad/commands/cloud_commands.h"

#include <cmath>
#include <string>

#include "cad/commands/shape_commands.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/geo_arc.h"
#include "common/geometry/geo_measure.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// Two points closer than this are one point; shorter edges get no arcs.
constexpr double kSamePoint = 0.001;
// Factor from degrees to radians. The outline code works in degrees where it turns a direction by
// 90 and in radians for the sine and cosine.
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Prompts: the diagonal corner, the first point, the next point.
constexpr int kPromptCorner = 871;
constexpr int kPromptStart = 872;
constexpr int kPromptNext = 873;

constexpr const char* kTooManyArcs = "雲マークの円弧が多すぎます (100000 以下)";

// The arc count of an edge of length d: int(d / chord + 0.5), at least 1
// (as a double, so that a huge edge cannot overflow).
double ArcsOnEdge(double d, double chord) {
  // Adding 0.5 before the floor rounds to the nearest count: with chord 4 an edge of 10 gives
  // floor(3.0) = 3 arcs, and an edge of 1 gives floor(0.75) = 0, which is raised to 1.
  const double n = std::floor(d / chord + 0.5);
  return n < 1 ? 1 : n;
}

}  // namespace

// Works in two passes over the edges: the first only adds up the arc counts, so the limit is
// tested before anything is written to out, and the second builds the arcs. A null out makes it a
// pure count.
long long CloudArcsAlong(const std::vector<tagBPOINT>& pts, bool closed, bool concave, double chord,
                         double height, double bisectorLength, std::vector<tagBCIRC>* out,
                         long long maxArcs) {
  // Written as !(chord > 0) so that a NaN chord is refused together with zero and negative ones. A
  // single point has no edge and also gives 0.
  if (!(chord > 0) || !std::isfinite(chord) || !std::isfinite(height) || pts.size() < 2) return 0;
  // Count first: a cloud too large is refused whole.
  double total = 0;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const double d = GeoDistance(&pts[i], &pts[i + 1]);
    // The negated comparison skips a NaN distance as well as an edge that is too short. The second
    // pass uses the same test, so both passes see the same edges.
    if (!(d >= kSamePoint)) continue;
    total += ArcsOnEdge(d, chord);
    // An infinite or NaN total fails this comparison too and is refused, so the counts that reach
    // the integer conversion below are bounded by maxArcs.
    if (!(total <= static_cast<double>(maxArcs))) return -1;
  }
  // Bulges to the right (-90) for a counter-clockwise closed outline, else
  // to the left; concave turns them over.
  bool right = closed && GeoPolygonArea(static_cast<int>(pts.size()), pts.data(), nullptr) == 1;
  if (concave) right = !right;
  long long made = 0;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const tagBPOINT& p = pts[i];
    const tagBPOINT& q = pts[i + 1];
    const double d = GeoDistance(&p, &q);
    if (!(d >= kSamePoint)) continue;
    // The count is computed just as in the first pass, which already limited the sum, so the
    // conversion to an integer cannot overflow.
    const long long n = static_cast<long long>(ArcsOnEdge(d, chord));
    // The edge is divided evenly, and the bow height shrinks or grows with the chord so that the
    // arcs keep their shape. With d = 10, chord 4 and height 1 there are 3 arcs of chord 3.33 and
    // height 0.83.
    const double l = d / static_cast<double>(n);
    const double h = height * l / chord;
    const double m = std::atan2(q.y - p.y, q.x - p.x);
    // Direction of the bulge, at right angles to the edge. For an edge along +x (m = 0) a
    // right-hand bulge points to 270 degrees, which is downwards.
    const double t = GeoNormalizeAngle(m / kDegToRad + (right ? -90.0 : 90.0)) * kDegToRad;
    const double ux = std::cos(m), uy = std::sin(m);
    tagBPOINT a = p;
    for (long long k = 0; k < n; ++k) {
      // The last chord ends on the corner itself, free of rounding.
      const tagBPOINT b = k + 1 == n ? q : tagBPOINT{a.x + l * ux, a.y + l * uy};
      // The apex lies above the middle of the chord at the bow height; together with the two chord
      // ends it fixes the arc.
      const tagBPOINT apex{(a.x + b.x) / 2 + h * std::cos(t), (a.y + b.y) / 2 + h * std::sin(t)};
      tagBCIRC arc{};
      if (GeoArcThroughThreePoints(&apex, &a, &b, bisectorLength, &arc) < 0) continue;
      if (out) out->push_back(arc);
      ++made;
      a = b;
    }
  }
  return made;
}

CloudCommands::CloudCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

const std::vector<int>& CloudCommands::CommandIds() {
  static const std::vector<int> ids = {ID_CLOUD_MARK, ID_POLYGON_CLOUD_MARK,
                                       ID_POLYLINE_CLOUD_MARK};
  return ids;
}

// The handlers and step routines capture this object, so it has to outlive both the command map
// and the engine's step registry. Names the lookup does not know get no handler from here.
std::size_t CloudCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnCloudMark") return [this] { OnCloudMark(); };
    if (name == "OnPolygonCloudMark") return [this] { OnPolygonCloudMark(); };
    if (name == "OnPolylineCloudMark") return [this] { OnPolylineCloudMark(); };
    return nullptr;
  });
  StepRegistry& steps = m_engine.Steps();
  steps.Set(StepId::CloudMark, [this](CommandEngine&, int e) { StepCloudMark(e); });
  steps.Set(StepId::PolygonCloudMark, [this](CommandEngine&, int e) { StepPolygonCloudMark(e); });
  steps.Set(StepId::PolylineCloudMark, [this](CommandEngine&, int e) { StepPolylineCloudMark(e); });
  return n;
}

// ---- helpers ---------------------------------------------------------------------------

bool CloudCommands::Begin(int command, int prompt, int n1, int n2, int drag) {
  // When the engine refuses to start the command, no prompt or option strip is shown and m_made
  // keeps its value.
  if (!StartCommand(command)) return false;
  m_made = false;
  m_engine.SetCommandPrompt(prompt, n1, n2, drag, 0);
  ShowCommandStrip(command);
  return true;
}

void CloudCommands::Prompt(int prompt, int n1, int n2, int drag, int param) {
  m_engine.SetCommandPrompt(prompt, n1, n2, drag, param);
  // A refusal stays readable after the prompt.
  if (!m_note.empty()) {
    m_engine.Host().SetMessagePaneText(m_note);
    m_note.clear();
  }
}


// Reads the outline from the document's m_VertexWork, which the caller fills before the call and
// clears afterwards. For a closed cloud the last point must repeat the first.
int CloudCommands::AddCloudArcs(bool closed) {
  CDrawDoc& d = Doc();
  std::vector<tagBCIRC> arcs;
  const long long n = CloudArcsAlong(d.m_VertexWork, closed, OptionBarValues().nCloudConvex != 0,
                                     OptionBarValues().cloudChord, OptionBarValues().cloudHeight,
                                     m_engine.longLineLength, &arcs);
  if (n < 0) {
    m_engine.Host().Beep();
    // The text is only stored here; Prompt shows it after the next prompt, which would otherwise
    // replace it at once.
    m_note = cw::Utf8ToCp932(kTooManyArcs);
    return 0;
  }
  // An outline whose edges are all too short makes nothing but still counts as done, and no undo
  // step or group is opened for it.
  if (arcs.empty()) return 1;
  // Opened before the group is made, so that the group and its arcs fall into the same undo step.
  UndoStepGuard step(d);
  const int group = d.NewGroupStep();
  if (group <= 0) return 0;
  bool stored = true;
  for (const tagBCIRC& arc : arcs) {
    const int i = d.AppendCircleGeom(group, &arc);
    if (i < 0) {
      stored = false;
      break;
    }
    d.RecordCircleChange(UNDO_ADDED, i);
  }
  // Runs after a failed append as well, because the arcs stored before the failure remain in the
  // group.
  d.PickHost().UpdateGroupMembers(d);
  if (!stored) return 0;
  m_made = true;
  return 1;
}

// ---- the rectangle cloud -----------------------------------------------------------------

void CloudCommands::OnCloudMark() {
  // The bar is read first because its cloud type decides which of the three commands really
  // starts.
  TakeOptions();
  if (OptionBarValues().nCloudType == 1) {
    OnPolygonCloudMark();
    return;
  }
  if (OptionBarValues().nCloudType == 2) {
    OnPolylineCloudMark();
    return;
  }
  Begin(ID_CLOUD_MARK, kPromptCorner, 1, 2, 11);
}

// Step 1 waits for the first corner and step 2 for the diagonal one. After a cloud the step
// returns to 1 but both marks stay, so that a step back can reopen the second corner.
void CloudCommands::StepCloudMark(int event) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  if (event == kEventPoint) {
    tagBPOINT p;
    const int kind = Snapped(&p);
    if (step == 1) {
      ClearMarks();
      Mark(p, kind, -1);
      st.dragBasePoint = p;
      step = 2;
    } else if (!m_sel.lists.marks.empty()) {
      const tagBPOINT first = m_sel.lists.marks[0].pt;
      // A second corner on top of the first is ignored and the command keeps waiting in step 2.
      if (GeoDistance(&first, &p) >= kSamePoint) {
        Mark(p, kind, -1);
        // Five points: the four corners and the first one again, which closes the outline for
        // AddCloudArcs.
        tagBPOINT outline[5];
        CmdAxisRectFromCorners(p, nullptr, outline, first, AxisAngle());
        CDrawDoc& d = Doc();
        d.m_VertexWork.assign(outline, outline + 5);
        if (AddCloudArcs(true)) st.lastCreated = 0;
        d.m_VertexWork.clear();
        step = 1;
      }
    }
  } else if (event == kEventBack) {
    // Going back right after a cloud undoes it, drops the second corner's mark and returns to step
    // 2 with the first corner as the drag base.
    if (step == 1) {
      UndoLast();
      if (st.lastCreated >= 0 && m_made && !m_sel.lists.marks.empty()) {
        RemoveLastMark();
        if (!m_sel.lists.marks.empty()) st.dragBasePoint = m_sel.lists.marks[0].pt;
        step = 2;
      }
      // Cleared so that a further step back in step 1 only undoes and does not reopen a corner.
      st.lastCreated = -1;
    } else {
      RemoveLastMark();
      step = 1;
    }
  }
  if (step == 1) Prompt(kPromptCorner, 1, 2, 11);
  else Prompt(kPromptCorner, 2, 2, 27);
}

// ---- polygon and polyline clouds ---------------------------------------------------------

void CloudCommands::OnPolygonCloudMark() { Begin(ID_POLYGON_CLOUD_MARK, kPromptStart, 1, 0, 11); }

void CloudCommands::OnPolylineCloudMark() { Begin(ID_POLYLINE_CLOUD_MARK, kPromptStart, 0, 0, 11); }

// The minimum also selects the kind of cloud: 3 stands for the closed polygon, 2 for the open
// polyline. With fewer marks nothing happens and the input goes on.
void CloudCommands::FinishCloudPoints(int minimum) {
  const auto& marks = m_sel.lists.marks;
  if (static_cast<int>(marks.size()) < minimum) return;
  CDrawDoc& d = Doc();
  d.m_VertexWork.clear();
  for (std::size_t i = 0; i < marks.size(); ++i) d.m_VertexWork.push_back(marks[i].pt);
  const bool closed = minimum == 3;
  // Repeats the first point, since the outline needs its closing edge spelled out.
  if (closed) d.m_VertexWork.push_back(d.m_VertexWork.front());
  AddCloudArcs(closed);
  ClearAllPicks();
  d.m_VertexWork.clear();
  StepRef() = 1;
}

// Shared by the polygon and the polyline. The step is one more than the number of points marked so
// far, so step 4 means that three points are set.
void CloudCommands::StepCloudPoints(int event, int minimum) {
  if (event == kEventPoint || event == kEventExecute) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  auto& marks = m_sel.lists.marks;
  if (event == kEventPoint) {
    tagBPOINT p;
    const int kind = Snapped(&p);
    bool take = true;
    if (step >= 2 && !marks.empty()) {
      const tagBPOINT last = marks[marks.size() - 1].pt;
      // A second click on the last point is dropped, so it neither adds a mark nor raises the
      // step.
      if (GeoDistance(&last, &p) < kSamePoint) {
        take = false;
      } else {
        m_sel.lists.AddPickedTempLine({last, p});
        // A click on the first point closes the polygon.
        const tagBPOINT first = marks[0].pt;
        const double r = m_engine.snapRadius;
        // Closing needs three points already set, and the test is a square of side 2r around the
        // first point, not a circle.
        if (minimum == 3 && step >= 4 && std::fabs(p.x - first.x) <= r &&
            std::fabs(p.y - first.y) <= r) {
          FinishCloudPoints(minimum);
          take = false;
        }
      }
    }
    if (take) {
      // The marks and lines of an earlier input are removed only when the first point of a new one
      // arrives.
      if (step == 1) ClearAllPicks();
      Mark(p, kind, -1);
      st.dragBasePoint = p;
      ++step;
    }
  } else if (event == kEventFinish) {
    FinishCloudPoints(minimum);
  } else if (event == kEventBack) {
    if (step == 1) {
      UndoLast();
    } else {
      RemoveLastMark();
      --step;
      if (step > 1) {
        // There is one line fewer than there are marks, so taking back the first point has no line
        // to remove.
        if (!m_sel.lists.lines.empty()) m_sel.lists.UnpickLastLine();
        if (!marks.empty()) st.dragBasePoint = marks[marks.size() - 1].pt;
      }
    }
  }
  // For the next point the last argument becomes 1 once enough points are marked to finish: from
  // step 4 for a polygon, from step 3 for a polyline.
  if (step == 1) Prompt(kPromptStart, 1, 0, 11);
  else Prompt(kPromptNext, step, 0, 19, step > minimum ? 1 : 0);
}

}  // namespace tv
