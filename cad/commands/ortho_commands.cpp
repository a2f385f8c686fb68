/*
 * Turns picked figures, or the whole document, into DXF data for 3D use through two step-driven
 * commands and one immediate save. The view command gathers picks in step 1, takes a reference
 * point in step 2 and writes the figures for the plane chosen on the bar. The rising command adds
 * a reference line, a plan marker and an elevation marker to the document, each in its own undo
 * step, and the save later writes the document with the same settings. Both step functions keep
 * their place in the engine's step counter and refresh the prompt after an event. File names,
 * settings and messages pass through optional hooks.
 */
#include "cad/commands/ortho_commands.h"

#include <algorithm>
#include <filesystem>

#include "cad/engine/command_engine.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"

namespace tv {

namespace {

constexpr int kCmdView = 33498;
constexpr int kCmdRising = 33499;
constexpr int kPromptPick = 959;
constexpr int kPromptOrigin = 960;
constexpr int kPromptLineStart = 962;
constexpr int kPromptLineEnd = 963;
constexpr int kPromptPlanPoint = 964;
constexpr int kPromptElevationPoint = 965;
constexpr int kDragPoint = 11;
constexpr int kDragPick = 13;
constexpr int kDragLine = 14;  // rubber band from the start point

}  // namespace

OrthoCommands::OrthoCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

std::size_t OrthoCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  // Names that belong to other command classes get a null handler, so this lambda claims just the
  // three methods below.
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnOrthographicView") return [this] { OnOrthographicView(); };
    if (name == "OnOrthographicLayerProjection") return [this] { OnOrthographicLayerProjection(); };
    if (name == "OnSaveOrthographicAssembly") return [this] { OnSaveOrthographicAssembly(); };
    return nullptr;
  });
  StepRegistry& steps = m_engine.Steps();
  steps.Set(StepId::OrthographicView, [this](CommandEngine&, int e) { StepOrthographicView(e); });
  // This step id drives the rising positions, not a save; the save command has no steps of its
  // own.
  steps.Set(StepId::OrthographicDxfSave,
            [this](CommandEngine&, int e) { StepOrthographicLayerProjection(e); });
  return n;
}

const std::vector<int>& OrthoCommands::CommandIds() {
  // 33500 is the save. It runs at once and never calls StartCommand.
  static const std::vector<int> ids = {kCmdView, kCmdRising, 33500};
  return ids;
}

std::optional<std::string> OrthoCommands::AskName(const std::string& proposed) {
  // An empty result means cancelled. Without the hook nobody is asked and the caller writes to the
  // proposed path.
  if (m_hooks.askFileName) return m_hooks.askFileName(proposed);
  return proposed;
}

// Collects the picks kind by kind, not in pick order, then replaces polyline segments by their
// owner. Picking two segments of polyline 2 gives one entry {FIG_POLYLINE, 2}.
std::vector<tagFIGREF> OrthoCommands::PickedFigures() {
  std::vector<tagFIGREF> out;
  const PickLists& L = m_sel.lists;
  auto add = [&out](const auto& list, int kind) {
    for (const auto& it : list)
      if (it.kind > 0 && it.index >= 0) out.push_back({kind, it.index});
  };
  add(L.lines, FIG_LINE);
  add(L.polylines, FIG_POLYLINE);
  add(L.circles, FIG_CIRCLE);
  add(L.ellipses, FIG_ELLIPSE);
  add(L.curves, FIG_CURVE);
  // A picked polyline segment stands for its polyline.
  const DocLines lines(Doc());
  std::vector<tagFIGREF> kept;
  for (const tagFIGREF& f : out) {
    if (f.kind == FIG_LINE) {
      const int owner = lines.OwnerOf(f.index);
      if (owner >= 0) {
        const tagFIGREF poly{FIG_POLYLINE, owner};
        // The polyline may have been picked itself (in out) or already added for an earlier
        // segment (in kept); both are tested so that it is written once.
        if (std::none_of(out.begin(), out.end(), [&](const tagFIGREF& g) {
              return g.kind == poly.kind && g.index == poly.index;
            }) &&
            std::none_of(kept.begin(), kept.end(), [&](const tagFIGREF& g) {
              return g.kind == poly.kind && g.index == poly.index;
            }))
          kept.push_back(poly);
        // The segment is dropped in either case, because its polyline already carries it.
        continue;
      }
    }
    kept.push_back(f);
  }
  return kept;
}

// ---- 範囲投影 --------------------------------------------------------------------------------

void OrthoCommands::OnOrthographicView() {
  // The bar must be read first, since the next line decides by the projection mode it delivers.
  TakeOptions();
  if (OptionBarValues().nProjectionMode == 1) {
    OnOrthographicLayerProjection();
    return;
  }
  if (!StartCommand(kCmdView)) return;
  // Only what becomes LINE entities can be picked: lines, polylines,
  // circles and arcs, ellipses and curves.
  m_engine.SetPickKindMask(FIG_LINE | FIG_POLYLINE | FIG_CIRCLE | FIG_ELLIPSE | FIG_CURVE);
  ShowCommandStrip(kCmdView);
  PromptView();
}

void OrthoCommands::PromptView() {
  if (StepRef() <= 1) m_engine.SetCommandPrompt(kPromptPick, 0, 0, kDragPick, 0);
  else m_engine.SetCommandPrompt(kPromptOrigin, 0, 0, kDragPoint, 0);
}

// Step 1 waits for picks and step 2 for the reference point. A written view returns to step 1,
// ready for the next set of figures.
void OrthoCommands::StepOrthographicView(int event) {
  int& step = StepRef();
  if (step < 1) step = 1;
  if (event == kEventPoint || event == kEventFinish) TakeOptions();
  if ((event == kEventPoint || event == kEventFinish) && step == 1) {
    // A click that leaves the pick lists empty keeps the command in step 1, so step 2 is not
    // entered by a point without a picked figure.
    if (!PickedFigures().empty()) step = 2;
  } else if (event == kEventPoint && step == 2) {
    tagBPOINT ref{};
    Snapped(&ref);
    Mark(ref, 0, -1);
    OrthoView view;
    // The plane is limited to 0..4 whatever the option value holds; a 7 would be used as 4.
    view.plane = std::clamp(OptionBarValues().nProjectionPlane, 0, 4);
    view.ref = ref;
    view.figures = PickedFigures();
    const std::optional<std::string> path = AskName(OrthoViewFileName(Doc().GetPathName(), view.plane));
    if (!path) {
      // After a cancelled dialog the step stays at 2, so another click can give a new reference
      // point.
      ClearMarks();
    } else {
      if (!WriteOrthoViewFile(Doc(), *path, view, Settings(), SaveSettings()) && m_hooks.writeFailed)
        m_hooks.writeFailed(*path);
      // The figures are noted as the previous selection from the view's own copy, before the pick
      // lists are cleared. This happens after a failed write too.
      for (const tagFIGREF& f : view.figures) m_sel.lists.AddPreviousFigure(f.kind, f.index);
      ClearAllPicks();
      step = 1;
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      Doc().CancelSelectionOrUndo();
    } else {
      ClearAllPicks();
      step = 1;
    }
  } else if (event == kEventReset) {
    ClearAllPicks();
    step = 1;
  }
  PromptView();
}

// ---- 立上げ位置 -------------------------------------------------------------------------------

void OrthoCommands::OnOrthographicLayerProjection() {
  if (!StartCommand(kCmdRising)) return;
  ShowCommandStrip(kCmdRising);
  PromptRising();
}

void OrthoCommands::PromptRising() {
  const int step = StepRef();
  static const int kPrompts[4] = {kPromptLineStart, kPromptLineEnd, kPromptPlanPoint,
                                  kPromptElevationPoint};
  // A step of 0, before the first event, shows the first prompt; step 4 gives index 3, the last
  // one.
  const int i = std::clamp(step, 1, 4) - 1;
  m_engine.SetCommandPrompt(kPrompts[i], 0, 0, i == 1 ? kDragLine : kDragPoint, 0);
  if (m_hooks.showSaveButton) m_hooks.showSaveButton(step <= 1);
}

void OrthoCommands::StepOrthographicLayerProjection(int event) {
  int& step = StepRef();
  if (step < 1) step = 1;
  CDrawDoc& doc = Doc();
  const OrthoSettings s = Settings();
  if (event == kEventPoint) {
    tagBPOINT p{};
    int kind = 0;
    // Only the line's start uses the vertex hook, which also supplies the snap kind for the mark;
    // later points keep kind 0.
    if (step == 1 && m_hooks.snapVertex) m_hooks.snapVertex(&p, &kind);
    else Snapped(&p);
    if (step == 1) {
      m_start = p;
      Mark(p, kind, -1);
      step = 2;
    } else if (step == 2) {
      // A second point equal to the start would make a line without length, so the step stays at
      // 2. The test comes before the undo step is opened.
      if (GeoPointsEqual(&m_start, &p)) {
        PromptRising();
        return;
      }
      UndoStepGuard guard(doc);
      const tagBLINE l{m_start, p};
      // A negative index means that no line was added; the step then stays at 2 and the click can
      // be repeated.
      const int i = doc.AppendLineGeom(&l, 0);
      if (i >= 0) {
        tagFIGLINE& rec = doc.m_Lines.At(i);
        rec.head.color = static_cast<std::uint8_t>(s.planColor);
        rec.head.lineType = static_cast<std::uint8_t>(s.refLineType);
        doc.RecordLineChange(UNDO_ADDED, i);
        step = 3;
      }
    } else {
      // Steps 3 and 4 share this branch and differ only in colour, marker kind and next step.
      // After the elevation marker the command returns to step 1 for another reference line.
      const bool plan = step == 3;
      UndoStepGuard guard(doc);
      const int i = doc.AppendMarkGeom(&p, 0);
      if (i >= 0) {
        tagFIGMARK& m = doc.m_Marks.At(i);
        m.head.color = static_cast<std::uint8_t>(plan ? s.planColor : s.elevColor);
        m.kind = static_cast<std::uint8_t>(plan ? s.planMarker : s.elevMarker);
        doc.RecordPointChange(UNDO_ADDED, i);
        Mark(p, 0, -1);
        step = plan ? 4 : 1;
        if (step == 1) ClearAllPicks();
      }
    }
  } else if (event == kEventBack) {
    // Each step takes back only what it made: the start point is a mark,
    // the reference line and the plan marker are undo steps.
    if (step == 2) {
      RemoveLastMark();
      step = 1;
    } else if (step >= 3) {
      RemoveLastMark();
      UndoLast();
      step -= 1;
    } else {
      UndoLast();
    }
  } else if (event == kEventReset) {
    // Only picks and marks are cleared; lines and markers already added stay in the document.
    ClearAllPicks();
    step = 1;
  }
  PromptRising();
}

void OrthoCommands::OnSaveOrthographicAssembly() {
  ClearAllPicks();
  std::filesystem::path proposed(Doc().GetPathName().empty() ? std::string("untitled")
                                                             : Doc().GetPathName());
  proposed.replace_extension(".dxf");
  const std::optional<std::string> path = AskName(proposed.string());
  if (!path) return;
  if (!WriteOrthoAssemblyFile(Doc(), *path, Settings(), SaveSettings()) && m_hooks.writeFailed)
    m_hooks.writeFailed(*path);
}

}  // namespace tv
