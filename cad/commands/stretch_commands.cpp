// The stretch commands "引伸ばし" (free and relative).
#include "cad/commands/stretch_commands.h"

#include <cmath>

#include "cad/commands/transform_engine.h"
#include "cad/commands/trim_commands.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/drag_constraint.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/res/command_router.h"
#include "common/geometry/geo_matrix.h"

namespace tv {

namespace {

constexpr int kPromptPick = 524;  // "[任意引伸ばし] 移動する図形を個別または選択範囲で指定"
constexpr int kPromptOrigin = 525;  // "[任意引伸ばし] 移動する原点を指定"
constexpr int kPromptTarget = 526;  // "[任意引伸ばし] 移動する位置を指定"
constexpr int kPromptRelative = 527;  // "[相対引伸ばし] 移動する図形を個別または選択範囲で指定"

// Compares each axis on its own: (0, 0) and (0.0005, -0.0009) count as one point, a difference of
// 0.001 or more does not. The step routines use it to refuse a move or a line of no length.
bool Same(const tagBPOINT& a, const tagBPOINT& b) {
  return std::fabs(a.x - b.x) < 0.001 && std::fabs(a.y - b.y) < 0.001;
}

double Dist(const tagBPOINT& a, const tagBPOINT& b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

StretchCommands::StretchCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection,
                                 SelectionTransform& transform)
    : CommandSet(engine, snap, selection), m_transform(transform) {}

const std::vector<int>& StretchCommands::CommandIds() {
  static const std::vector<int> ids = {ID_STRETCH, ID_RELATIVE_STRETCH};
  return ids;
}

// The handlers and step routines capture this, so the object must outlive both the command map and
// the engine's step registry. A nullptr answer means the name belongs to some other command set.
std::size_t StretchCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnStretch") return [this] { OnStretch(); };
    if (name == "OnRelativeStretch") return [this] { OnRelativeStretch(); };
    return nullptr;
  });
  StepRegistry& steps = m_engine.Steps();
  steps.Set(StepId::Stretch, [this](CommandEngine&, int e) { StepStretch(e); });
  steps.Set(StepId::RelativeStretch, [this](CommandEngine&, int e) { StepRelativeStretch(e); });
  return n;
}

// When there is no stored range the two outputs are left untouched, so the caller must test the
// result first.
bool StretchCommands::Range(tagBPOINT* c1, tagBPOINT* c2) const {
  if (!m_hasRange) return false;
  *c1 = m_range[0];
  *c2 = m_range[1];
  return true;
}

int StretchCommands::Stage() const { return m_engine.nStretchStage; }
void StretchCommands::SetStage(int stage) { m_engine.nStretchStage = stage; }

// ---- handlers ----------------------------------------------------------------------------------

void StretchCommands::OnStretch() {
  // The switch to the relative form comes before StartCommand, so only one of the two commands is
  // started.
  if (OptionBarValues().bStretchCoord) {
    OnRelativeStretch();
    return;
  }
  if (!StartCommand(ID_STRETCH)) return;
  m_hasRange = false;
  m_work.clear();
  m_line = -1;
  Prompt();
  ShowCommandStrip(ID_STRETCH);
}

void StretchCommands::OnRelativeStretch() {
  if (!StartCommand(ID_RELATIVE_STRETCH)) return;
  m_hasRange = false;
  m_work.clear();
  m_line = -1;
  PromptRelative();
  ShowCommandStrip(ID_RELATIVE_STRETCH);
}

// Steps 1 and 4 share the default case, which also arms the next pick: the stage goes back to "no
// range", so only a new area selection can lead the next click into the range branch of
// StepStretch. Steps 2, 3 and 5 leave the stage alone.
void StretchCommands::Prompt() {
  switch (StepRef()) {
    case 2:
      m_engine.SetCommandPrompt(kPromptOrigin, 0, 0, 11, 0);
      break;
    case 3:
      m_engine.SetCommandPrompt(kPromptTarget, 0, 0, 40, 0);
      break;
    case 5:
      m_engine.SetCommandPrompt(kPromptTarget, 0, 0, 14, 0);
      break;
    default:
      m_engine.SetCommandPrompt(kPromptPick, 0, 0, 13, 1);
      SetStage(kStretchNoRange);
      m_engine.SetPickKindMask(FIG_ALL_KINDS);
      break;
  }
}

void StretchCommands::PromptRelative() {
  m_engine.SetCommandPrompt(kPromptRelative, 0, 0, 13, 1);
  SetStage(kStretchNoRange);
  m_engine.SetPickKindMask(FIG_ALL_KINDS);
}

// ---- shared pieces ------------------------------------------------------------------------------

int StretchCommands::OnlyPickedLine() {
  // The one live pick must have exactly the kind FIG_LINE. A line with only one end inside a range
  // carries a different kind value and gives -1, as does a single entity of another kind.
  PickLists& l = m_sel.lists;
  if (l.CountLive() != 1) return -1;
  for (const tagPICKLINE& it : l.lines)
    if (it.kind == FIG_LINE && DocLines(Doc()).Has(it.index)) return it.index;
  return -1;
}

void StretchCommands::ClearSelection() {
  m_sel.ClearStretchMarks();
  ClearAllPicks();
}

void StretchCommands::ReselectRange() {
  // The stage is 3 only while the selection runs and ends at 2, the state the first range
  // selection left behind. nAreaMode is borrowed for the one call and put back, so the user's own
  // area mode survives.
  SetStage(kStretchReselect);
  m_sel.ApplySelectionPolicy();
  SelectionSettings& s = m_sel.Settings();
  const int saved = s.nAreaMode;
  s.nAreaMode = kAreaStretch;
  s.nLineMatchMode = 2;
  m_sel.SelectInArea(FIG_ALL_KINDS, &m_range[0], &m_range[1]);
  s.nAreaMode = saved;
  SetStage(kStretchRange);
}

int StretchCommands::ReplaceLine(int index, const tagBPOINT& a, const tagBPOINT& b) {
  CDrawDoc& d = Doc();
  ClearSelection();
  UndoStepGuard step(d);
  // A polyline segment leaves its polyline first: the polyline is dissolved
  // into free lines, of which the segment's is then replaced.
  const DocLines lines(d);
  if (lines.At(index).IsSegment()) DissolvePolylineKeepLines(d, index, 0);
  // After dissolving, the line to replace is the free one, which need not have the index passed
  // in, so it is looked up again.
  const int free = lines.FreeLineOf(index);
  if (free < 0) return -1;
  // Starting from a copy of the old record carries its other attributes over; only the end points
  // and the state are set anew. The old line is exchanged only once the new one has been stored.
  tagFIGLINE rec = lines.Record(free);
  rec.line = {a, b};
  rec.head.state = 1;
  const int added = d.AppendLine(&rec);
  if (added < 0) return -1;
  d.RecordLineReplace(free, added);
  return added;
}

void StretchCommands::MoveSelection(const tagBPOINT& v) {
  tagGEOMATRIX m;
  GeoMatrixInit(&m);
  GeoMatrixTranslate(&v, &m);
  // The free form has its origin as first work point. The relative form empties m_work before
  // calling, so the transform's origin is not touched there.
  if (!m_work.empty()) m_transform.SetOrigin(m_work.front());
  if (m_transform.TransformSelection(&m, 0, 0, true) != 0) m_sel.ClearStretchMarks();
}

tagBPOINT StretchCommands::ConstrainedClick(const tagBPOINT& base) {
  tagBPOINT p{0, 0};
  Snapped(&p);
  // ConstrainDrag gets a copy, so the caller's base, which may be the first element of m_work,
  // cannot be altered. The length and angle it reports are not needed here.
  tagBPOINT b = base;
  double length = 0, angle = 0;
  DragConstraint(m_engine, m_sel.temps.Context()).ConstrainDrag(&b, &p, &length, &angle);
  return p;
}

// ---- 引伸ばし ----------------------------------------------------------------------------------

void StretchCommands::StepStretch(int event) {
  // Step 1 waits for a pick, 2 for the origin, 3 for the target, and 4 is step 1 again after a
  // finished move that can still be stepped back. Step 5 waits for the new end of a single picked
  // line. Each event ends in Prompt, which sets the prompt and drag mode from the step reached.
  int& step = StepRef();
  CommandState& st = m_engine.State();
  if (event == kEventPoint) {
    switch (step) {
      case 1:
      case 4:
        if (Stage() == kStretchRange) {
          if (m_sel.lists.HasPickedEntities()) {
            // The corners are copied because a step back from step 4 has to select the same range
            // again, after the move has been undone.
            m_range[0] = m_sel.area.corner1;
            m_range[1] = m_sel.area.corner2;
            m_hasRange = true;
            step = 2;
          } else if (!m_work.empty()) {
            m_work.pop_back();
          }
        } else {
          m_work.clear();
          m_hasRange = false;
          const int line = OnlyPickedLine();
          if (line >= 0) {
            const tagBLINE l = DocLines(Doc()).At(line).line;
            // The end farther from the click stays. On a line from (0, 0) to (100, 0) clicked at
            // (80, 0) the distances are 80 and 20, so p1 is fixed and p2 follows the cursor. At
            // equal distances p1 stays.
            m_fixed = Dist(l.p1, st.clickPoint) >= Dist(l.p2, st.clickPoint) ? l.p1 : l.p2;
            m_line = line;
            m_transform.SetOrigin(m_fixed);
            st.dragBasePoint = m_fixed;
            step = 5;
          } else {
            ClearSelection();
            step = 1;
          }
        }
        break;
      case 2: {
        tagBPOINT p{0, 0};
        Snapped(&p);
        m_work.assign(1, p);
        Mark(p, 0, -1);
        m_transform.SetOrigin(p);
        st.dragBasePoint = p;
        step = 3;
        break;
      }
      case 3: {
        if (m_work.empty()) {
          step = 2;
          break;
        }
        const tagBPOINT p = ConstrainedClick(m_work.front());
        // A target on the origin would move nothing; the step stays 3 and another click is
        // awaited.
        if (Same(p, m_work.front())) break;
        m_work.push_back(p);
        RemoveLastMark();
        // The vector is target minus origin: from (10, 10) to (30, 15) it is (20, 5). Both points
        // stay in m_work, which is what lets step 4 go back to step 3.
        MoveSelection({p.x - m_work.front().x, p.y - m_work.front().y});
        step = 4;
        break;
      }
      case 5: {
        const tagBPOINT p = ConstrainedClick(m_fixed);
        if (Same(p, m_fixed)) break;
        const DocLines lines(Doc());
        // The line was picked one click earlier, so it is checked again to exist and be live
        // before it is replaced.
        if (lines.Has(m_line) && lines[m_line].head.state >= 0) ReplaceLine(m_line, m_fixed, p);
        m_line = -1;
        step = 1;
        break;
      }
      default:
        break;
    }
  } else if (event == kEventBack) {
    // At step 4 this drops the target and leaves the origin, which the case below needs. Step 3 is
    // left out because its own case clears the list.
    if (!m_work.empty() && step != 3) m_work.pop_back();
    switch (step) {
      case 4:
        // Undoes the move, selects the range again and puts the origin back, so that only the
        // target has to be clicked anew. Without a stored range or origin the step is handled like
        // step 1.
        if (m_hasRange && !m_work.empty()) {
          UndoLast();
          ReselectRange();
          Mark(m_work.front(), 0, -1);
          m_transform.SetOrigin(m_work.front());
          st.dragBasePoint = m_work.front();
          step = 3;
          break;
        }
        [[fallthrough]];
      case 1:
        UndoLast();
        if (m_sel.lists.HasPickedEntities()) ClearSelection();
        step = 1;
        break;
      case 2:
        ClearSelection();
        step = 1;
        break;
      case 3:
        m_work.clear();
        RemoveLastMark();
        step = 2;
        break;
      case 5:
        ClearSelection();
        m_line = -1;
        step = 1;
        break;
      default:
        break;
    }
  }
  Prompt();
}

// ---- 相対引伸ばし -------------------------------------------------------------------------------

void StretchCommands::StepRelativeStretch(int event) {
  if (event == kEventPoint) {
    // The bar is read first, so that offsets typed since the last click are the ones used.
    if (m_hooks.takeOptions) m_hooks.takeOptions();
    OptionValues& v = OptionBarValues();
    double dx = v.relativePair[0], dy = v.relativePair[1];
    // With both offsets zero the click does nothing but renew the prompt. Otherwise the pair is
    // remembered as typed, before it is turned and scaled.
    if (dx != 0 || dy != 0) {
      v.prevRelativePair[0] = dx;
      v.prevRelativePair[1] = dy;
      // The offsets are along the axes the user draws in, in the user's
      // length unit.
      const double a = AxisAngle() * M_PI / 180.0;
      // Turns the offset by the axis angle: at 90 degrees (10, 0) becomes (0, 10). The conversion
      // to drawing units follows the turn.
      if (a != 0) {
        const double rx = dx * std::cos(a) - dy * std::sin(a);
        const double ry = dx * std::sin(a) + dy * std::cos(a);
        dx = rx;
        dy = ry;
      }
      const tagBPOINT off{DocLength(dx), DocLength(dy)};
      if (Stage() == kStretchRange) {
        if (m_sel.lists.HasPickedEntities()) {
          m_range[0] = m_sel.area.corner1;
          m_range[1] = m_sel.area.corner2;
          m_hasRange = true;
          m_work.clear();
          MoveSelection(off);
        }
      } else {
        const int line = OnlyPickedLine();
        if (line < 0) {
          ClearSelection();
        } else {
          const tagBLINE l = DocLines(Doc()).At(line).line;
          const tagBPOINT& c = m_engine.State().clickPoint;
          // Here the end nearer to the click moves and the other stays. At equal distances p1
          // moves, whereas the free form keeps p1 and moves p2.
          const bool firstNearer = Dist(l.p1, c) <= Dist(l.p2, c);
          tagBPOINT a1 = l.p1, a2 = l.p2;
          tagBPOINT& moved = firstNearer ? a1 : a2;
          moved.x += off.x;
          moved.y += off.y;
          // An offset that would bring the two ends together is ignored, so no line of zero length
          // is made.
          if (!Same(a1, a2)) ReplaceLine(line, a1, a2);
        }
      }
    }
  } else if (event == kEventBack) {
    UndoLast();
  } else {
    ClearSelection();
  }
  PromptRelative();
}

}  // namespace tv
