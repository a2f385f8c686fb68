// The leader, balloon and arrow commands.

#include "cad/annotation/leader_commands.h"

#include <algorithm>
#include <cmath>

#include "cad/annotation/dim_geometry.h"
#include "cad/annotation/text_entry.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/numfmt.h"

namespace tv {

namespace {

// Points closer than this count as the same. It is also the smallest leg, cut or radius worth
// working with, and the margin by which an arc must fall short of 360 degrees.
constexpr double kSame = 0.001;
constexpr int kCursorPoint = 11;
constexpr int kCursorPick = 13;
constexpr int kCursorArrowLine = 14;
// The drag modes of the leader form (29), with the balloon circle (30), and
// the plain rubber line (14).
constexpr int kDragLeader = 29;
constexpr int kDragBalloon = 30;
constexpr int kDragRubber = 14;
constexpr int kMaskLinesArcs = 2 | FIG_CIRCLE;
constexpr int kCommandEnd = 32830;

constexpr int kPromptLeaderStart = 502;
constexpr int kPromptLeaderEnd = 503;
constexpr int kPromptLeaderSide = 711;
constexpr int kPromptBalloonStart = 504;
constexpr int kPromptBalloonEnd = 505;
constexpr int kPromptBalloonSide = 712;
constexpr int kPromptArrowStart = 650;
constexpr int kPromptArrowEnd = 651;
constexpr int kPromptArrowEndPoint = 729;

bool Same(const tagBPOINT& a, const tagBPOINT& b) { return GeoPointsNear(&a, &b, kSame) != 0; }

// An angle truncated toward zero after a push of 0.001 away from it.
int TruncatedAngle(double a) { return static_cast<int>(a >= 0 ? a + 0.001 : a - 0.001); }

}  // namespace

// Sorts a segment into the direction indices used by LeaderPointInDirection: 0 left, 1 right, 2
// up, 3 down. Both the cast and the division truncate toward zero, so the whole span between -45
// and 45 gives quotient 0 and class 1. An angle of 100 gives 2 and so class 2, -100 gives -2 and
// so class 3, and 150 gives 3, which falls to the default, left.
int LeaderDirectionClass(const tagBLINE& segment) {
  const int q = static_cast<int>(GeoLineAngle(&segment)) / 45;
  switch (q) {
    case 0:
      return 1;
    case 1:
    case 2:
      return 2;
    case -1:
    case -2:
      return 3;
    default:
      return 0;
  }
}

// The table is indexed by direction class and turned by the axis angle. With no axis rotation,
// class 2 and length 5 take (10,10) to (10,15). Classes outside 0-3 are clamped to the nearest
// entry.
tagBPOINT LeaderPointInDirection(double length, int directionClass, const tagBPOINT& p,
                                 double axisAngle) {
  static constexpr double kAngles[] = {180, 0, 90, 270};
  const double a = kAngles[std::clamp(directionClass, 0, 3)] + axisAngle;
  tagBPOINT q;
  GeoPolarPoint(&p, a, length, &q);
  return q;
}

// Balloon text has one origin whatever the direction. Otherwise right and up share one table, left
// and down the other: a textL of 1 gives 0 for class 2 but 2 for class 3.
int LeaderTextOrigin(int textL, int directionClass, bool balloon) {
  if (balloon) return 4;
  static constexpr int kRightUp[] = {6, 0, 3};
  static constexpr int kLeftDown[] = {8, 2, 5};
  const int t = std::clamp(textL, 0, 2);
  return directionClass == 1 || directionClass == 2 ? kRightUp[t] : kLeftDown[t];
}

LeaderCommands::LeaderCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : DimCommandSet(engine, snap, selection) {}

const std::vector<int>& LeaderCommands::CommandIds() {
  static const std::vector<int> ids = {
      ID_LEADER,     ID_BALLOON,           ID_LEADER_CONTINUOUS, ID_BALLOON_CONTINUOUS,
      ID_ARROW_LINE, ID_ARROW_AT_END_POINT};
  return ids;
}

// Menu names start a command, and the step registry then sends its events to the matching Step
// method. Leader and balloon share step code and differ only by the flag bound here. Both sets of
// handlers capture this, so the object must outlive them. The returned count covers the menu
// handlers only.
std::size_t LeaderCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnLeader") return [this] { OnLeader(); };
    if (name == "OnBalloon") return [this] { OnBalloon(); };
    if (name == "OnLeaderContinuous") return [this] { OnLeaderContinuous(); };
    if (name == "OnBalloonContinuous") return [this] { OnBalloonContinuous(); };
    if (name == "OnArrowLine") return [this] { OnArrowLine(); };
    if (name == "OnArrowAtEndPoint") return [this] { OnArrowAtEndPoint(); };
    return nullptr;
  });
  StepRegistry& steps = m_engine.Steps();
  steps.Set(StepId::Leader, [this](CommandEngine&, int e) { StepLeader(e, false); });
  steps.Set(StepId::Balloon, [this](CommandEngine&, int e) { StepLeader(e, true); });
  steps.Set(StepId::LeaderContinuous,
            [this](CommandEngine&, int e) { StepLeaderContinuous(e, false); });
  steps.Set(StepId::BalloonContinuous,
            [this](CommandEngine&, int e) { StepLeaderContinuous(e, true); });
  steps.Set(StepId::ArrowLine, [this](CommandEngine&, int e) { StepArrowLine(e); });
  steps.Set(StepId::ArrowAtEndPoint, [this](CommandEngine&, int e) { StepArrowAtEndPoint(e); });
  return n;
}

// Vertices, highlighted legs and point marks describe the same unfinished leader, so they are
// dropped together.
void LeaderCommands::ClearWork() {
  m_vertices.clear();
  m_sel.lists.ClearPickedLines(true);
  ClearMarks();
}

// ---- leader and balloon ---------------------------------------------------------------------------

void LeaderCommands::OnLeader() {
  // The setting turns the simple command into the continuous one before Begin, so only one command
  // is ever started.
  if (m_engine.Settings().dim.ContinuousLeader) {
    OnLeaderContinuous();
    return;
  }
  m_vertices.clear();
  if (Begin(ID_LEADER, kPromptLeaderStart, kCursorPoint)) PromptLeader(false);
}

void LeaderCommands::OnBalloon() {
  if (m_engine.Settings().dim.ContinuousLeader) {
    OnBalloonContinuous();
    return;
  }
  m_vertices.clear();
  if (Begin(ID_BALLOON, kPromptBalloonStart, kCursorPoint)) PromptLeader(true);
}

void LeaderCommands::OnLeaderContinuous() {
  m_vertices.clear();
  if (Begin(ID_LEADER_CONTINUOUS, kPromptLeaderStart, kCursorPoint)) PromptLeader(false);
}

void LeaderCommands::OnBalloonContinuous() {
  m_vertices.clear();
  if (Begin(ID_BALLOON_CONTINUOUS, kPromptBalloonStart, kCursorPoint)) PromptLeader(true);
}

// Chooses prompt and rubber band from the current step, command and vertices, so the step methods
// call it last, after updating them.
void LeaderCommands::PromptLeader(bool balloon) {
  const int step = StepRef();
  // Step 3 asks for the side in the simple commands, but the continuous ones go on asking for the
  // next end point for as long as vertices are added.
  const int prompt =
      step <= 1   ? (balloon ? kPromptBalloonStart : kPromptLeaderStart)
      : step == 2 ? (balloon ? kPromptBalloonEnd : kPromptLeaderEnd)
      : m_engine.nCommand == ID_LEADER_CONTINUOUS || m_engine.nCommand == ID_BALLOON_CONTINUOUS
          ? (balloon ? kPromptBalloonEnd : kPromptLeaderEnd)
          : (balloon ? kPromptBalloonSide : kPromptLeaderSide);
  // From the second step on the rubber band runs from the last vertex: the
  // leader form (its last leg and the balloon circle) for the simple
  // commands, a plain rubber line for the continuous leader.
  const bool continuous =
      m_engine.nCommand == ID_LEADER_CONTINUOUS || m_engine.nCommand == ID_BALLOON_CONTINUOUS;
  int mode = kCursorPoint;
  if (step >= 2 && !m_vertices.empty()) {
    const DimSettings& c = m_engine.Settings().dim;
    CommandState& st = m_engine.State();
    DragConstraintInputs& in = st.dragConstraints;
    const bool side = step >= 3 && !continuous;
    st.dragBasePoint = side && m_vertices.size() >= 2 ? m_vertices[1] : m_vertices.back();
    // The extra last leg is previewed only while the simple command waits for its end point. In
    // the side step the moving leg is itself that last leg, and the continuous form shows none.
    in.leaderLastLength = side || continuous ? 0.0 : std::fabs(c.LengthX_L);
    // 4 means that no direction is fixed, the same value that makes StepLeader ask for the side.
    in.leaderLastDirection = c.LR >= 0 && c.LR <= 3 ? c.LR : 4;
    in.balloonRadius = balloon ? std::fabs(c.Balloon) : 0.0;
    // The balloon test comes first, so a continuous balloon also uses the balloon mode, with a
    // last leg of length 0.
    mode = balloon ? kDragBalloon : continuous ? kDragRubber : kDragLeader;
  }
  Prompt(prompt, mode);
}

// Asks for the text, then builds and commits the figure. False means that the dialog was left
// without OK, the text was empty or the build failed. The callers then keep their vertices and
// step, so the user can try again without starting over.
bool LeaderCommands::EnterAndBuild(bool balloon, bool continuous, int directionClass, int origin,
                                   const std::vector<tagBPOINT>& vertices,
                                   const tagBPOINT& balloonCentre) {
  CDrawDoc& d = Doc();
  PendingText& pending = m_engine.State().pendingText;
  // The dialog runs with the leader's text defaults, restored afterwards.
  OptionValues& options = OptionBarValues();
  // The text commands' current text format is the document's from now on.
  int format = options.nTextFormat;
  // The index is checked against this document's formats before it is stored, since the option
  // value may not fit them.
  d.ValidateTextFormatIndex(&format);
  d.m_Native.currentTextFormat = format;
  const double oldAngle = options.textAngle;
  const int oldOrigin = m_leaderHooks.textOrigin ? *m_leaderHooks.textOrigin : 0;
  options.textAngle = 0;
  if (m_leaderHooks.textOrigin) *m_leaderHooks.textOrigin = origin;
  // Proposes the coordinates of the leader's first point as the text. For a point at 12.5 and 30
  // in document units, the continuous form gives "12.5,30" and the simple one "X=12.5,Y=30".
  if (m_engine.Settings().dim.XY && !vertices.empty()) {
    const std::string x = NumToStringG(DocUnit(vertices[0].x));
    const std::string y = NumToStringG(DocUnit(vertices[0].y));
    pending = continuous ? x + "," + y : "X=" + x + ",Y=" + y;
  }
  CText1Dlg dlg(pending, &d, &m_engine.Settings().textEntry);
  dlg.bShowOptionalButtons = false;
  const int answer = dlg.DoModal();
  // Restored before the answer is examined, so that every return below leaves the user's text
  // angle and origin as they were.
  options.textAngle = oldAngle;
  if (m_leaderHooks.textOrigin) *m_leaderHooks.textOrigin = oldOrigin;
  if (answer != kTextIdOk || !pending || pending->empty()) {
    // The highlights go; the step stays.
    m_sel.lists.ClearPickedLines(true);
    if (dlg.bFinish) m_engine.Host().PostCommand(kCommandEnd);
    return false;
  }
  const std::string text = *pending;
  DimBuildEnv env(d, m_engine.Settings().dim);
  PrepareEnv(env);
  env.work.text = text;
  env.work.vertices = vertices;
  env.work.balloonCentre = balloonCentre;
  env.work.leaderCommand = m_engine.nCommand;
  // Opened only after the dialog has succeeded, so a cancelled entry opens no undo step. It stays
  // open through both build and commit.
  UndoStepGuard guard(d);
  if (balloon) {
    tagFIGBALLOON rec;
    // A negative result means that the record could not be built; returning here keeps an
    // incomplete record from being committed.
    if (LeaderBuild(env, &rec, directionClass, 0) < 0) return false;
    BalloonCommit(env, &rec);
  } else {
    tagFIGLEADER rec;
    if (LeaderBuild(env, &rec, directionClass, 1) < 0) return false;
    LeaderCommit(env, &rec);
  }
  return true;
}

// Step 1 takes the start, step 2 the end, and step 3, where needed, a click that shows the side
// for the last leg. The figure is built as soon as a direction is known, which is already in step
// 2 when the settings fix one.
void LeaderCommands::StepLeader(int event, bool balloon) {
  int& step = StepRef();
  PickLists& lists = m_sel.lists;
  if (event == kEventPoint) {
    TakeOptions();
    tagBPOINT p;
    const int code = Snapped(&p);
    const DimBuildSettings s = CurrentSettings();
    // -1 marks the direction as undecided; the build below runs only once it is 0 or more.
    int direction = -1;
    if (step <= 1) {
      ClearWork();
      m_vertices = {p};
      Mark(p, code, -1);
      step = 2;
    } else if (step == 2) {
      if (!m_vertices.empty() && !Same(p, m_vertices[0])) {
        // A cancelled text dialog leaves step 2 with two vertices. Cutting back to the start lets
        // the new click replace the old end instead of adding a third point.
        m_vertices.resize(1);
        m_vertices.push_back(p);
        lists.AddPickedTempLine({m_vertices[0], p});
        // A balloon without a last leg has no side to choose, so the question is skipped. The
        // clamp then turns 4 into 3, which adds no leg because the length is 0 and does not affect
        // the balloon's text origin.
        const bool side = s.LR == 4 && (!balloon || s.LengthX_L != 0);
        if (side) step = 3;
        else direction = std::clamp(s.LR, 0, 3);
      }
    } else if (m_vertices.size() >= 2 && !Same(p, m_vertices[1])) {
      // The third click gives only a direction and never becomes a vertex. A click at (3,10) from
      // an end at (0,0) lies at about 73 degrees, which is class 2, up.
      direction = LeaderDirectionClass({m_vertices[1], p});
    }
    if (direction >= 0) {
      // Works on a copy, so the added leg does not stay in m_vertices when the text dialog is
      // cancelled.
      std::vector<tagBPOINT> v(m_vertices.begin(), m_vertices.begin() + 2);
      const double lx = std::fabs(s.LengthX_L);
      if (lx != 0) v.push_back(LeaderPointInDirection(lx, direction, v[1], AxisAngle()));
      // The balloon continues the last segment by its radius.
      tagBPOINT centre = v.back();
      // With a last segment running right to (20,0) and a radius of 5, the centre is (25,0). A
      // segment too short to have a direction leaves the centre on the end point.
      const tagBLINE last{v[v.size() - 2], v.back()};
      if (GeoLineLength(&last) >= kSame)
        GeoPolarPoint(&v.back(), GeoLineAngle(&last), std::fabs(s.Balloon), &centre);
      const int origin = LeaderTextOrigin(s.Text_L, direction, balloon);
      if (EnterAndBuild(balloon, false, direction, origin, v, centre)) {
        ClearWork();
        step = 1;
      }
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      // With nothing in progress, stepping back removes the last finished figure instead of a
      // point.
      UndoLastBuild();
    } else if (step == 2) {
      ClearWork();
      step = 1;
    } else {
      lists.ClearPickedLines(true);
      // The minimum only lets the list shrink: it keeps the start point, and an empty list stays
      // empty.
      m_vertices.resize(std::min<std::size_t>(m_vertices.size(), 1));
      step = 2;
    }
  }
  PromptLeader(balloon);
}

// Collects vertices until the finish event, which asks for the text and builds. While points are
// being entered the step is one more than the number of vertices, so adding and removing a point
// must change both together. A click on the previous vertex is ignored, which keeps zero-length
// legs out.
void LeaderCommands::StepLeaderContinuous(int event, bool balloon) {
  int& step = StepRef();
  PickLists& lists = m_sel.lists;
  if (event == kEventPoint) {
    TakeOptions();
    tagBPOINT p;
    const int code = Snapped(&p);
    if (step <= 1) {
      ClearWork();
      m_vertices = {p};
      Mark(p, code, -1);
      step = 2;
    } else if (!m_vertices.empty() && !Same(p, m_vertices.back())) {
      lists.AddPickedTempLine({m_vertices.back(), p});
      m_vertices.push_back(p);
      ++step;
    }
  } else if (event == kEventFinish) {
    // Finishing with fewer than two points builds nothing and leaves the command waiting for more.
    if (m_vertices.size() >= 2) {
      TakeOptions();
      const DimBuildSettings s = CurrentSettings();
      const tagBLINE last{m_vertices[m_vertices.size() - 2], m_vertices.back()};
      const int t = TruncatedAngle(GeoLineAngle(&last));
      // Straight up, 90, counts as right and straight down, -90, as left. The small push in
      // TruncatedAngle keeps an angle computed as 89.9995 at 90.
      const bool right = t >= -89 && t <= 90;
      int direction = right ? 1 : 0;
      // Only the direction handed to the builder is reversed; the text origin below still uses the
      // true side.
      if (s.Text_L == 1) direction = 1 - direction;
      const int origin = LeaderTextOrigin(s.Text_L, right ? 1 : 0, balloon);
      std::vector<tagBPOINT> v = m_vertices;
      tagBPOINT end = v.back();
      const double lx = std::fabs(s.LengthX_L);
      // The extension follows the last segment's own angle, not the axis directions, and is not
      // added to v; it only moves the balloon centre. With a last vertex at (20,0) heading right,
      // a length of 10 and a radius of 5, the centre is (35,0).
      if (lx != 0) GeoPolarPoint(&v.back(), GeoLineAngle(&last), lx, &end);
      tagBPOINT centre = end;
      GeoPolarPoint(&end, GeoLineAngle(&last), std::fabs(s.Balloon), &centre);
      if (EnterAndBuild(balloon, true, direction, origin, v, centre)) {
        ClearWork();
        step = 1;
      }
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      UndoLastBuild();
    } else if (step == 2) {
      ClearWork();
      step = 1;
    } else {
      // Highlight, vertex and step go back by one together, so the next click continues from the
      // previous vertex.
      lists.UnpickLastLine();
      m_vertices.pop_back();
      --step;
    }
  }
  PromptLeader(balloon);
}

// ---- arrow line -------------------------------------------------------------------------------------

void LeaderCommands::OnArrowLine() {
  // The options are taken first because the arrow target read on the next line decides which
  // command starts.
  TakeOptions();
  if (OptionBarValues().nArrowTarget == 1) {
    OnArrowAtEndPoint();
    return;
  }
  // Without this reset, stepping back in the new command could resume from a start point of an
  // earlier run.
  m_justBuilt = false;
  if (Begin(ID_ARROW_LINE, kPromptArrowStart, kCursorPoint)) PromptArrowLine();
}

void LeaderCommands::PromptArrowLine() {
  const int step = StepRef();
  const OptionValues& v = OptionBarValues();
  // The rubber line runs from the start.
  if (step >= 2) m_engine.State().dragBasePoint = m_lineStart;
  Prompt(step <= 1 ? kPromptArrowStart : kPromptArrowEnd,
         step <= 1 ? kCursorPoint : kCursorArrowLine);
  // One kind is passed on for the hint: the start mark if it is an arrow, otherwise the end mark,
  // whatever that is.
  const int kind = DimKindIsArrow(v.nStartArrow) ? v.nStartArrow : v.nEndArrow;
  CtrlHint(kind, step == 2);
}

// Two clicks make one line, after which the command is ready for the next start. A second click on
// the start point is ignored.
void LeaderCommands::StepArrowLine(int event) {
  int& step = StepRef();
  CDrawDoc& d = Doc();
  if (event == kEventPoint) {
    TakeOptions();
    tagBPOINT p;
    const int code = Snapped(&p);
    if (step <= 1) {
      ClearMarks();
      m_lineStart = p;
      Mark(p, code, -1);
      m_justBuilt = false;
      step = 2;
    } else if (!Same(p, m_lineStart)) {
      const OptionValues& v = OptionBarValues();
      bool built;
      // With no mark at either end an ordinary line is appended, without the dimension builder.
      if (v.nStartArrow == 0 && v.nEndArrow == 0) {
        UndoStepGuard guard(d);
        built = AppendLogged({m_lineStart, p}) >= 0;
      } else {
        DimBuildEnv env(d, m_engine.Settings().dim);
        PrepareEnv(env);
        env.settings.Type2[0] = v.nStartArrow;
        env.settings.Type2[1] = v.nEndArrow;
        // Each chain entry pairs a point with its distance from the start: (0,0) to (30,40) gives
        // 0 and 50.
        env.work.chain = {{m_lineStart, 0}, {p, GeoDistance(&m_lineStart, &p)}};
        UndoStepGuard guard(d);
        const int group = DimNewGroupFor(env, 0);
        built = DimBuildChain(env, -2, group, ID_ARROW_LINE) != 0;
      }
      if (built) {
        ClearMarks();
        Mark(p, code, -1);
        m_justBuilt = true;
        step = 1;
      }
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      // Stepping back right after a build removes the line and returns to step 2 with the same
      // start, so that only the end has to be given again. The flag is cleared afterwards, so
      // further steps back at step 1 undo earlier builds without reviving a start point.
      const bool after = m_justBuilt;
      if (UndoLastBuild() && after) {
        ClearMarks();
        Mark(m_lineStart, -1, -1);
        step = 2;
      }
      m_justBuilt = false;
    } else {
      ClearMarks();
      step = 1;
    }
  }
  PromptArrowLine();
}

// ---- arrowhead at an end point ---------------------------------------------------------------------

void LeaderCommands::OnArrowAtEndPoint() {
  if (Begin(ID_ARROW_AT_END_POINT, kPromptArrowEndPoint, kCursorPick))
    Prompt(kPromptArrowEndPoint, kCursorPick);
}

// The command has a single step that repeats: each click handles one line or arc, and a click that
// hits neither only renews the prompt.
void LeaderCommands::StepArrowAtEndPoint(int event) {
  if (event == kEventPoint) {
    TakeOptions();
    // The raw click is used, not a snapped point, because it serves to pick the figure and to tell
    // which of its ends is nearer.
    const tagBPOINT click = m_engine.State().clickPoint;
    int kind = 0;
    const int i = m_engine.PickEntity(click, kMaskLinesArcs, &kind);
    if (i >= 0 && kind == FIG_LINE) ArrowheadOnLine(i, click);
    else if (i >= 0 && kind == FIG_CIRCLE) ArrowheadOnArc(i, click);
  } else if (event == kEventBack) {
    UndoLastBuild();
  }
  Prompt(kPromptArrowEndPoint, kCursorPick);
}

// Puts the head on the end nearer the click and, for some kinds, shortens the line so that it
// stops at the back of the mark. True means that the head was placed, even if the line kept its
// length.
bool LeaderCommands::ArrowheadOnLine(int index, const tagBPOINT& click) {
  CDrawDoc& d = Doc();
  const DocLines lines(d);
  const tagFIGLINE src = lines.Record(index);
  // A polyline's segment gets the head but is not shortened.
  const bool segment = lines.OwnerOf(index) >= 0;
  // The result is compared by address with src.line.p1, here and again when the line is shortened,
  // so src must remain this same local copy throughout.
  const tagBPOINT* nearer = GeoNearerEnd(&src.line, &click);
  const tagBPOINT tip = *nearer;
  const tagBPOINT other = nearer == &src.line.p1 ? src.line.p2 : src.line.p1;
  // A line without length gives the head no direction to point in.
  if (Same(tip, other)) return false;
  const int kind = std::clamp(OptionBarValues().nArrowKind, 0, kArrowKinds - 1);
  if (kind == 0) return false;
  // A record whose dimension line is the picked line carries the head at
  // its end 1, pointing outward.
  tagFIGDIM rec;
  rec.head = src.head;
  rec.dimLine = {other, tip};
  const DimSettings& dims = m_engine.Settings().dim;
  DimPlaceArrowheadLinear(&rec, 1, kind, 1, tip, dims);
  DimBuildEnv env(d, dims);
  PrepareEnv(env);
  // Opened before the group is made and kept to the end, so it covers the arrowhead as well as the
  // line replacement.
  UndoStepGuard guard(d);
  const int group = DimNewGroupFor(env, 99);
  DimEmitArrowheads(env, rec, group);
  double cut = 0;
  // For a build size of 2, kind 4 cuts 15 and kinds 7 and 8 cut 2.5; the other kinds leave the
  // line whole.
  if (kind == 4) cut = 7.5 * ArrowBuildSize(kind, ArrowDefaultSize(kind, dims), dims);
  else if (kind == 7 || kind == 8)
    cut = 1.25 * ArrowBuildSize(kind, ArrowDefaultSize(kind, dims), dims);
  const double length = GeoDistance(&tip, &other);
  // The cut must be shorter than the line, otherwise the new end would pass the far end and
  // reverse it.
  if (!segment && cut >= kSame && cut < length) {
    tagFIGLINE shorter = src;
    tagBPOINT end;
    GeoPolarPoint(&tip, GeoAngleTo(&tip, &other), cut, &end);
    shorter.line = {other, end};
    // Keeps the order of the end points. With the tip at p2, a line from (0,0) to (100,0) cut by
    // 15 becomes (0,0) to (85,0); with the tip at p1 it becomes (15,0) to (100,0).
    if (nearer == &src.line.p1) shorter.line = {end, other};
    const int n = d.AppendLine(&shorter);
    // The old line is replaced only if the append succeeded; otherwise it stays at full length
    // behind the head.
    if (n >= 0) d.RecordLineReplace(index, n);
  }
  return true;
}

bool LeaderCommands::ArrowheadOnArc(int index, const tagBPOINT& click) {
  CDrawDoc& d = Doc();
  // Copied by value, because the record is still needed for the shortened arc while the document
  // is being changed.
  const tagFIGCIRC src = *d.GetCircleAt(index);
  const tagBCIRC arc = src.circ;
  // A full circle has no end to carry a head, and an arc without sweep or radius has no usable
  // direction.
  if (arc.sweep >= 360 - kSame || arc.sweep <= 0 || arc.r < kSame) return false;
  const int kind = std::clamp(OptionBarValues().nArrowKind, 0, kArrowKinds - 1);
  if (kind == 0) return false;
  const tagBPOINT centre{arc.cx, arc.cy};
  tagBPOINT ends[2];
  GeoPolarPoint(&centre, arc.start, arc.r, &ends[0]);
  GeoPolarPoint(&centre, arc.start + arc.sweep, arc.r, &ends[1]);
  // A click equally far from both ends takes the start of the arc.
  const int end = GeoDistance(&click, &ends[0]) <= GeoDistance(&click, &ends[1]) ? 0 : 1;
  tagFIGANGDIM rec;
  rec.head = src.head;
  rec.dimArc = arc;
  const DimSettings& dims = m_engine.Settings().dim;
  DimPlaceArrowheadAngular(&rec, end, kind, 1, ends[end], dims);
  DimBuildEnv env(d, dims);
  PrepareEnv(env);
  UndoStepGuard guard(d);
  const int group = DimNewGroupFor(env, 99);
  DimEmitArrowheads(env, rec, group);
  // The filled kinds cut the arc where it meets the mark: the mark's circle
  // (kind 7) or the back edge of the outline (kinds 4 and 8).
  const double size = ArrowBuildSize(kind, ArrowDefaultSize(kind, dims), dims);
  double chord = 0;
  if (kind == 4) chord = 7.5 * size;
  else if (kind == 7 || kind == 8) chord = 1.25 * size;
  // A chord shorter than the diameter keeps the argument of asin below 1.
  if (chord >= kSame && chord < 2 * arc.r) {
    // Turns the straight length of the mark into an angle on the arc. A chord of 15 on radius 50
    // gives 2 * asin(0.15), about 17.25 degrees.
    const double cut = 2 * std::asin(chord / (2 * arc.r)) * 180 / 3.1415926535;
    if (cut < arc.sweep) {
      tagFIGCIRC shorter = src;
      shorter.circ.sweep = arc.sweep - cut;
      // Cutting at the far end only reduces the sweep, but cutting at the start must also move the
      // start forward by the same angle, or the wrong end would shrink. The sum can pass 360,
      // hence the normalising.
      if (end == 0) shorter.circ.start = GeoNormalizeAngle(arc.start + cut);
      const int n = d.AppendCircle(&shorter);
      if (n >= 0) d.RecordCircleReplace(index, n);
    }
  }
  return true;
}

}  // namespace tv
