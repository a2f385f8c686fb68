// Figure memory ("図形記憶", "矩形図形記憶") and alignment ("図形揃え").
#include "cad/commands/align_commands.h"

#include <cmath>

#include "cad/commands/transform_engine.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"

namespace tv {

namespace {

constexpr int kFamilyFigure = 32828;
constexpr int kStripFigureMemory = 660;
constexpr int kStripExternalTransform = 571;
constexpr int kPromptMemoryPick = 659;  // "[図形記憶] 図形を個別または選択範囲で指定"
constexpr int kPromptMemoryOrigin = 668;  // "[図形記憶] 原点を指定"
constexpr int kPromptMemoryRect = 854;  // "[図形記憶] 図形を選択範囲で指定"
constexpr int kPromptAlign = 756;  // "[図形揃え] 揃えるグループか部品を個別または選択範囲で指定"
constexpr int kPromptAlignReference = 757;  // "[図形揃え] 基準となるグループか部品を指定"
constexpr int kMsgPartNotAllowed = 566;  // "部品不可\n変更するには、..."
// Serves both as the pick filter of figure memory and as the mask of the reference pick in
// StepAlignFigures, so a change here alters both commands.
constexpr int kMemoryPickKinds = 0x3F0FC;
// Matches no branch of StepRectFigureMemory, so an event that arrives with the step at this value
// selects and writes nothing.
constexpr int kStepDone = 99;

}  // namespace

// ---- pure rules ----------------------------------------------------------------------------

tagBPOINT AlignOffset(const AlignBox& r, const AlignBox& b, int method) {
  // With y methods only y is filled and with x methods only x: a reference top of 50 and a box top
  // of 30 give {0, 20} for method 0.
  switch (method) {
    case 0:
      return {0, r.ymax - b.ymax};
    case 1:
      return {r.xmin - b.xmin, 0};
    case 2:
      return {0, r.ymin - b.ymin};
    case 3:
      return {r.xmax - b.xmax, 0};
    case 4:
      // Half the difference of the coordinate sums is the distance between the centres: ref 0 to
      // 10 and box 20 to 24 give (10 - 44) * 0.5 = -17, which takes centre 22 to 5.
      return {((r.xmin + r.xmax) - (b.xmin + b.xmax)) * 0.5, 0};
    case 5:
      return {0, ((r.ymin + r.ymax) - (b.ymin + b.ymax)) * 0.5};
    default:
      return {0, 0};
  }
}

tagBPOINT AlignOffset(const AlignBox& ref, const AlignBox& box, const OptionValues& options) {
  return AlignOffset(ref, box, options.nFigureAlign);
}

bool AlignTransform(int mode, int method, const AlignBox& ref, const AlignBox& box,
                    tagGEOMATRIX* out) {
  // Done before any return, so the matrix is initialised even when the result is false.
  GeoMatrixInit(out);
  if (mode == 0) {
    const tagBPOINT v = AlignOffset(ref, box, method);
    if (v.x == 0 && v.y == 0) return false;
    GeoMatrixTranslate(&v, out);
    return true;
  }
  const tagBPOINT centre{(box.xmin + box.xmax) * 0.5, (box.ymin + box.ymax) * 0.5};
  double sx = 1, sy = 1;
  if (mode == 1) {
    const double w = box.xmax - box.xmin;
    // Written as a negation so that a NaN width is refused along with zero and negative ones,
    // before it becomes a divisor.
    if (!(w > 0)) return false;
    // Only x is scaled and the box centre stays put: a box from 10 to 30 against a reference 30
    // wide gets the factor 1.5 and ends up from 5 to 35.
    sx = (ref.xmax - ref.xmin) / w;
  } else if (mode == 2) {
    const double h = box.ymax - box.ymin;
    if (!(h > 0)) return false;
    sy = (ref.ymax - ref.ymin) / h;
  } else {
    return false;
  }
  if (sx == 1 && sy == 1) return false;
  GeoMatrixScale(&centre, sx, sy, out);
  return true;
}

// ---- the family ----------------------------------------------------------------------------

AlignCommands::AlignCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection,
                             SelectionTransform& transform)
    : CommandSet(engine, snap, selection), m_transform(transform) {}

const std::vector<int>& AlignCommands::CommandIds() {
  static const std::vector<int> ids = {ID_FIGURE_MEMORY, ID_RECT_FIGURE_MEMORY, ID_ALIGN_FIGURES};
  return ids;
}

// The handlers capture this object, so it must outlive the command map and the step registry. The
// update handler tests the write hook each time it runs, which lets the hook be set after
// registration.
std::size_t AlignCommands::Register(CommandMap& docMap) {
  docMap.On(ID_FIGURE_MEMORY, [this] { OnFigureMemory(); });
  docMap.On(ID_RECT_FIGURE_MEMORY, [this] { OnRectFigureMemory(); });
  docMap.On(ID_ALIGN_FIGURES, [this] { OnAlignFigures(); });
  // Figure memory needs the figure-text writer of the copy file.
  auto writable = [this](CmdUI& ui) { ui.Enable(static_cast<bool>(m_hooks.writeCopyFile)); };
  docMap.OnUpdate(ID_FIGURE_MEMORY, writable);
  docMap.OnUpdate(ID_RECT_FIGURE_MEMORY, writable);
  StepRegistry& steps = m_engine.Steps();
  steps.Set(StepId::FigureMemory, [this](CommandEngine&, int e) { StepFigureMemory(e); });
  steps.Set(StepId::RectFigureMemory, [this](CommandEngine&, int e) { StepRectFigureMemory(e); });
  steps.Set(StepId::AlignFigures, [this](CommandEngine&, int e) { StepAlignFigures(e); });
  // Width and height alignment take whole groups only.
  m_sel.Hooks().alignGroupsOnly = [this] { return OptionBarValues().nAlignMode != 0; };
  return 3;
}

// The document's m_ExtMin and m_ExtMax serve as the accumulator, so whatever they held before the
// call is overwritten. Only picks count: members of link that are not in the pick lists add
// nothing to the box.
bool AlignCommands::PickedBox(int link, AlignBox* out) {
  CDrawDoc& d = Doc();
  PickLists& l = m_sel.lists;
  GeoBoundsInit(&d.m_ExtMin, &d.m_ExtMax);
  // Filters one pick: negative kinds or indexes, records that cannot be fetched and records with a
  // negative state are skipped, and a nonzero link must match exactly, sign included.
  auto of = [&](int kind, const tagPICKITEM& it) {
    if (it.kind < 0 || it.index < 0) return false;
    const tagFIGHEADS* h = d.GetFigAt(it.index, kind);
    return h && h->state >= 0 && (link == 0 || h->link == link);
  };
  for (const tagPICKLINE& it : l.lines)
    if (of(FIG_LINE, it)) d.ExtendExtentsBySegment(&it.line);
  for (const tagPICKCIRC& it : l.circles)
    if (of(FIG_CIRCLE, it)) d.ExtendExtentsByArc(&it.circ);
  // The marks list is also checked for the entry's own kind, because only real point figures may
  // widen the box.
  for (const tagPICKMARK& it : l.marks)
    if (it.kind == FIG_POINT && of(FIG_POINT, it)) d.ExtendExtents(it.pt.x, it.pt.y);
  // The loop is bounded both by the reported count and by the vector's size, and a null result
  // adds no points.
  auto path = [&](int kind, int index) {
    int n = 0;
    const std::vector<tagBPOINT>* pts = l.PathPoints(kind, index, nullptr, &n);
    for (int i = 0; pts && i < n && i < static_cast<int>(pts->size()); ++i)
      d.ExtendExtents((*pts)[static_cast<std::size_t>(i)].x, (*pts)[static_cast<std::size_t>(i)].y);
  };
  for (const tagPICKPATH& it : l.polylines)
    if (of(FIG_POLYLINE, it)) path(FIG_POLYLINE, it.index);
  for (const tagPICKPATH& it : l.curves)
    if (of(FIG_CURVE, it)) path(FIG_CURVE, it.index);
  for (const tagPICKELLIPSE& it : l.ellipses)
    if (of(FIG_ELLIPSE, it)) path(FIG_ELLIPSE, it.index);
  for (const tagPICKFRAME& it : l.texts)
    if (of(FIG_TEXT, it))
      for (int i = 0; i < 4; ++i) d.ExtendExtents(it.frame[i].x, it.frame[i].y);
  // From here on the geometry comes from the document's records by index, not from a copy held in
  // the pick.
  for (const tagPICKFRAME& it : l.dims)
    if (of(FIG_DIM, it)) d.ExtendExtentsByDim(&d.m_Dims.At(it.index));
  for (const tagPICKFRAME& it : l.angDims)
    if (of(FIG_ANGDIM, it)) d.ExtendExtentsByAngDim(&d.m_AngDims.At(it.index));
  for (const tagPICKFRAME& it : l.leaders)
    if (of(FIG_LEADER, it)) d.ExtendExtentsByLeader(&d.m_Leaders.At(it.index));
  for (const tagPICKFRAME& it : l.balloons)
    if (of(FIG_BALLOON, it)) d.ExtendExtentsByBalloon(&d.m_Balloons.At(it.index));
  for (const tagPICKHATCH& it : l.hatches)
    if (of(FIG_HATCH, it)) d.ExtendExtentsByHatch(&d.m_Hatches.At(it.index));
  // Bounds still inverted mean that nothing was added, and out is left untouched. A single point
  // gives equal limits and passes, so a box may have zero width or height.
  if (d.m_ExtMin.x > d.m_ExtMax.x || d.m_ExtMin.y > d.m_ExtMax.y) return false;
  *out = {d.m_ExtMin.x, d.m_ExtMin.y, d.m_ExtMax.x, d.m_ExtMax.y};
  return true;
}

// Works from two inputs that the caller must have ready: state 1 on the groups and parts to move,
// and their members in the pick lists for PickedBox.
bool AlignCommands::AlignMarked(const AlignBox& ref) {
  CDrawDoc& d = Doc();
  const int mode = OptionBarValues().nAlignMode;
  const int method = OptionBarValues().nFigureAlign;
  // The marked groups and parts with their boxes, all taken before the
  // first move.
  struct Target {
    // Positive for a group, negative for a part, and set to 0 below when no member of it is
    // picked.
    int link;
    AlignBox box;
  };
  std::vector<Target> groups, parts;
  // Links count from 1 while the arrays count from 0, so group 0 has link 1 and part 0 has link
  // -1.
  for (int i = 0; i < d.m_Groups.Count(); ++i)
    if (d.m_Groups[i].state == 1) groups.push_back({i + 1, {}});
  for (int i = 0; i < d.m_Parts.Count(); ++i)
    if (d.m_Parts[i].state == 1) parts.push_back({-(i + 1), {}});
  // Zero means "skip" in this list, whereas PickedBox takes it as "all picks", so it must be
  // tested before a target is used.
  for (Target& t : groups)
    if (!PickedBox(t.link, &t.box)) t.link = 0;
  for (Target& t : parts)
    if (!PickedBox(t.link, &t.box)) t.link = 0;

  UndoStepGuard step(d);
  bool newStep = true;
  auto move = [&](const Target& t) {
    tagGEOMATRIX m;
    // A target whose box equals the reference, such as the reference itself, yields no transform
    // and is passed over without touching newStep.
    if (t.link == 0 || !AlignTransform(mode, method, ref, t.box, &m)) return true;
    // The origin has to be set for each target before its transform, since every box has its own
    // centre.
    m_transform.SetOrigin({(t.box.xmin + t.box.xmax) * 0.5, (t.box.ymin + t.box.ymax) * 0.5});
    const int r = m_transform.TransformSelection(&m, 0, t.link, newStep);
    // The result of one transform decides the flag for the next target: 0 clears it, anything else
    // sets it.
    newStep = r != 0;
    return true;
  };
  for (const Target& t : groups) move(t);
  for (const Target& t : parts) {
    if (t.link == 0) continue;
    // Parts can be moved but not scaled. The groups have been handled by now, so their scaling
    // stays in the drawing, inside the same undo step, when this returns false.
    if (mode != 0) {
      m_engine.Host().StatusWarn(kMsgPartNotAllowed);
      return false;
    }
    move(t);
  }
  return true;
}

// ---- 図形揃え ----------------------------------------------------------------------------------

void AlignCommands::OnAlignFigures() {
  if (!StartCommand(ID_ALIGN_FIGURES)) return;
  AlignPrompt();
  ShowCommandStrip(ID_ALIGN_FIGURES);
}

void AlignCommands::AlignPrompt() {
  if (StepRef() == 2) {
    m_engine.SetCommandPrompt(kPromptAlignReference, 0, 0, 13, 0);
    // The reference is picked by the step itself.
    m_engine.ClearPickFilter(false);
    return;
  }
  m_engine.SetCommandPrompt(kPromptAlign, 0, 0, 13, 0);
  // Runs again after each event, so the filter follows the alignment mode: parts can be picked
  // only for position alignment.
  m_engine.SetPickKindMask(OptionBarValues().nAlignMode == 0 ? (FIG_GROUP | FIG_PART) : FIG_GROUP);
}

// Step 1 collects the targets and step 2 takes the reference. Going back from step 2 drops the
// picks, while going back in step 1 undoes a drawing step.
void AlignCommands::StepAlignFigures(int event) {
  int& step = StepRef();
  if (event == kEventBack) {
    if (step == 2) {
      ClearAllPicks();
      step = 1;
    } else {
      Doc().UndoStep(false);
    }
  } else if (event == kEventPoint) {
    if (step == 1) {
      if (m_sel.lists.HasPickedEntities()) step = 2;
    } else if (step == 2) {
      int kind = 0;
      const int index = m_engine.PickEntity(m_engine.State().clickPoint, kMemoryPickKinds, &kind);
      // A miss and a figure outside any group or part both give 0, which leaves the step at 2 and
      // asks for the reference again.
      const int link = index >= 0 ? Doc().GetFigLink(index, kind) : 0;
      // Only a member of a group or part can be the reference.
      if (link != 0) {
        // Taken just before aligning, so that AlignMarked reads the mode and method now shown in
        // the bar.
        if (m_hooks.takeOptions) m_hooks.takeOptions();
        m_sel.ForEachPicked(2, 0);
        // PickedBox sees only picked entities, so the reference's members must be picked before
        // its box can be measured.
        m_sel.PickGroupMembers(link);
        AlignBox ref;
        if (PickedBox(link, &ref)) AlignMarked(ref);
        // Runs even when the reference had no box. Marks left at state 1 would be aligned again in
        // the next round.
        ClearAllPicks();
        Doc().ResetGroupPartMarks(FIG_GROUP | FIG_PART);
        step = 1;
      }
    }
  }
  AlignPrompt();
}

// ---- 図形記憶 ----------------------------------------------------------------------------------

void AlignCommands::OnFigureMemory() {
  if (!m_hooks.writeCopyFile) return;
  if (!m_engine.BeginSelectionCommand(ID_FIGURE_MEMORY, kFamilyFigure, 0)) return;
  const bool held = m_engine.State().selectionHeld;
  if (m_engine.nExternalTransformPhase != 0) {
    m_engine.ShowOptionBar(kStripExternalTransform, 0, 0);
  } else {
    // An existing selection forces the individual form, overriding a stored rectangle choice.
    // Without one, kind 1 hands over to the rectangle command, which starts itself and shows the
    // bar.
    if (held) {
      OptionBarValues().nFigureMemoryKind = 0;
    } else if (OptionBarValues().nFigureMemoryKind == 1) {
      OnRectFigureMemory();
      return;
    }
    m_engine.ShowOptionBar(kStripFigureMemory, 0, 0);
  }
  if (held) {
    // The held selection stands in for the picking: the point event finds it in step 1 and goes on
    // to ask for the origin. The step sets the prompt itself, hence the return.
    StepFigureMemory(kEventPoint);
    return;
  }
  FigureMemoryPrompt();
}

void AlignCommands::FigureMemoryPrompt() {
  if (StepRef() == 2) {
    m_engine.SetCommandPrompt(kPromptMemoryOrigin, 0, 0, 11, 0);
    return;
  }
  m_engine.SetCommandPrompt(kPromptMemoryPick, 0, 0, 13, 0);
  m_engine.SetPickKindMask(kMemoryPickKinds);
}

// Both passes over the picks come before the write, and the command is ended last, so callers must
// return at once instead of setting another prompt.
void AlignCommands::WriteCopyFile(const tagBPOINT& origin) {
  m_sel.ForEachPicked(0, 0);
  m_sel.ForEachPicked(1, 0);
  // A file that cannot be written is not reported; the command ends.
  if (m_hooks.writeCopyFile) m_hooks.writeCopyFile(origin);
  m_engine.OnCommandEnd();
}

void AlignCommands::StepFigureMemory(int event) {
  int& step = StepRef();
  if (event == kEventBack) {
    Doc().CancelSelectionOrUndo();
    if (step == 2) step = 1;
  } else if (event == kEventPoint) {
    if (step == 1) {
      // A click with nothing picked leaves the step at 1.
      if (m_sel.lists.HasPickedEntities()) step = 2;
    } else if (step == 2) {
      tagBPOINT origin{0, 0};
      Snapped(&origin);
      WriteCopyFile(origin);
      return;
    }
  }
  FigureMemoryPrompt();
}

void AlignCommands::OnRectFigureMemory() {
  if (!m_hooks.writeCopyFile) return;
  if (!StartCommand(ID_RECT_FIGURE_MEMORY)) return;
  RectFigureMemoryPrompt();
  m_engine.ShowOptionBar(kStripFigureMemory, 0, 0);
}

void AlignCommands::RectFigureMemoryPrompt() {
  switch (StepRef()) {
    case 2:
      // The first corner is put into the engine's state before the prompt starts the drag that
      // uses it.
      m_engine.State().areaStart = m_corner;
      m_engine.State().dragBasePoint = m_corner;
      m_engine.SetCommandPrompt(kPromptMemoryRect, 2, 2, 27, 0);
      break;
    case 3:
      m_engine.SetCommandPrompt(kPromptMemoryOrigin, 0, 0, 11, 0);
      break;
    default:
      m_engine.SetCommandPrompt(kPromptMemoryRect, 1, 2, 11, 0);
      break;
  }
}

void AlignCommands::StepRectFigureMemory(int event) {
  int& step = StepRef();
  if (event == kEventBack) {
    if (step == 3) {
      ClearAllPicks();
      step = 1;
    } else if (step == 2) {
      ClearMarks();
      step = 1;
    }
  } else if (event == kEventPoint) {
    tagBPOINT p{0, 0};
    Snapped(&p);
    if (step == 1) {
      m_corner = p;
      Mark(p, 0, -1);
      step = 2;
    } else if (step == 2) {
      ClearMarks();
      SelectionSettings& s = m_sel.Settings();
      // The area mode is a shared setting, so it is changed for this one selection and put back
      // straight afterwards.
      const int saved = s.nAreaMode;
      s.nAreaMode = kAreaInside;
      m_sel.SelectInArea(FIG_ALL_KINDS, &m_corner, &p);
      s.nAreaMode = saved;
      // An empty rectangle starts over at the first corner, since there would be nothing to write.
      if (m_sel.lists.HasPickedEntities()) step = 3;
      else step = 1;
    } else if (step == 3) {
      // Set before the write, which ends the command, so step 3 cannot be entered a second time.
      step = kStepDone;
      WriteCopyFile(p);
      return;
    }
  }
  RectFigureMemoryPrompt();
}

}  // namespace tv
