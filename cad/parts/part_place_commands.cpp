// Open part and Paste figures: the figure file follows the cursor and each
// click places it.

#include "cad/parts/part_place_commands.h"

#include <cmath>

#include "cad/engine/axis_angle.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/drag_display.h"
#include "cad/engine/draw_context.h"
#include "cad/engine/line_types.h"
#include "cad/engine/selection.h"
#include "cad/engine/temp_figures.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_geom.h"
#include "cad/model/record_ops.h"
#include "cad/parts/figure_text.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// Drag kinds: the figure text's figures, a Jw_cad part's figures (read by
// their own scale).
constexpr int kDragFigureText = 38;
constexpr int kDragJwPart = 39;
constexpr int kDragBox = 20;  // the box of the extents (figure drag off)

// Stored as UTF-8; both places that show it convert it with Utf8ToCp932 first.
constexpr const char* kNoJwReader = "Jw_cad の部品ファイルは読み込めません";

}  // namespace

// The placer keeps a pointer to the engine's part settings, the same object Part() returns, so an
// option change is seen by both without copying. That settings object must outlive the placer.
PartPlaceCommands::PartPlaceCommands(CommandEngine& engine, SnapEngine& snap,
                                     DocSelection& selection)
    : CommandSet(engine, snap, selection) {
  m_placer.settings = &m_engine.Settings().part;
}

PartSettings& PartPlaceCommands::Part() { return m_engine.Settings().part; }

const PartSettings& PartPlaceCommands::Part() const { return m_engine.Settings().part; }

PartPlaceCommands::~PartPlaceCommands() {
  // The drag figures stop calling into this placement.
  TempFigures& t = m_sel.temps;
  t.mapPartPoint = nullptr;
  t.placePartArc = nullptr;
  t.setPartScale = nullptr;
}

const std::vector<int>& PartPlaceCommands::CommandIds() {
  static const std::vector<int> ids = {ID_OPEN_PART, ID_PASTE_FIGURE_FILE};
  return ids;
}

std::size_t PartPlaceCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  // The lookup answers the two command names served here and gives an empty handler for other
  // names. The handlers capture this, so the map must not call them once this object is gone.
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnOpenPart") return [this] { OnOpenPart(); };
    if (name == "OnPasteFigures") return [this] { OnPasteFigures(); };
    return nullptr;
  });
  m_engine.Steps().Set(StepId::PlaceFigureFile,
                       [this](CommandEngine&, int e) { StepPlaceFigureFile(e); });
  InstallDragPlacement();
  return n;
}

// ---- the commands ---------------------------------------------------------------------------

bool PartPlaceCommands::ChoosePartFile(bool fullPreview) {
  // Without the hook the result is false, the same as a cancelled choice, so OnOpenPart then
  // resets the command.
  return m_hooks.choosePartFile && m_hooks.choosePartFile(fullPreview);
}

void PartPlaceCommands::OnOpenPart() {
  // Choosing the command again while it runs ends the running one first, so the start below begins
  // from a clean state.
  if (m_engine.nCommand == ID_OPEN_PART) m_engine.EndCommand(true);
  TakeOptions();
  // The dialog comes up only when the part file in the settings does not exist; otherwise the last
  // part is reused without asking.
  if (!PartFileExists(Part()) && !ChoosePartFile(true)) {
    m_engine.ResetCommand(true);
    return;
  }
  if (!StartCommand(ID_OPEN_PART)) return;
  // Must be set before the load, which picks the file kind and path by this flag.
  m_pasting = false;
  m_placer.KeepFileLinks = 0;
  // The load comes before the prompt because its result is the drag kind the prompt is given.
  m_dragKind = LoadPartForPlacement(true);
  m_engine.SetCommandPrompt(kPromptPlacePart, 0, 0, m_dragKind, 0);
  ShowCommandStrip(ID_OPEN_PART);
  if (m_hooks.refreshOptions) m_hooks.refreshOptions();
}

void PartPlaceCommands::OnPasteFigures() {
  if (!StartCommand(ID_PASTE_FIGURE_FILE)) return;
  m_pasting = true;
  // Works on the settings shared with Open part, and must precede the load, whose PrepareDrag
  // reads offset and angle from them.
  ResetPlacementSettings(Part());
  m_placer.KeepFileLinks = 1;
  m_dragKind = LoadPartForPlacement(true);
  m_engine.SetCommandPrompt(kPromptPasteFigures, 0, 0, m_dragKind, 0);
  ShowCommandStrip(ID_PASTE_FIGURE_FILE);
  if (m_hooks.refreshOptions) m_hooks.refreshOptions();
}

// Reads the current file in a drag mode, so its figures only follow the cursor, and returns the
// drag kind for the prompt. A failed read does not stop the command: a kind is returned all the
// same, and the user hears a beep or sees a message where the Jw_cad branch reports one.
int PartPlaceCommands::LoadPartForPlacement(bool fullOutline) {
  m_sel.temps.ClearTempFigures();
  const int kind = m_pasting ? kPartFileText : Part().PartFileKind;
  const std::string& path = m_pasting ? Part().CopyFilePath : Part().PartPath;
  const int mode = fullOutline ? kReadDragFull : kReadDragLight;
  m_dragDetailed = fullOutline;
  if (kind == kPartFileText) {
    ReadFile(path, mode);
  } else if (m_hooks.readJwPart) {
    if (!m_hooks.readJwPart(Doc(), kind, path, mode)) m_engine.Host().Beep();
  } else {
    m_engine.Host().SetMessagePaneText(cw::Utf8ToCp932(kNoJwReader));
  }
  // Runs after the read, which can replace the placer's Scale that the drag is prepared with.
  PrepareDrag();
  if (DragsBox()) return kDragBox;
  return kind == kPartFileText ? kDragFigureText : kDragJwPart;
}

// The box replaces the figures only when figure drag is off and the hook offers somewhere to put
// the box; without the hook the figures are dragged regardless of the setting.
bool PartPlaceCommands::DragsBox() const {
  return Part().PartFigureDrag == 0 && m_hooks.dragFields;
}

// Serves both the drag and the placing, told apart by mode. An installed readFigureText hook takes
// over the whole read, and then it alone is responsible for filling in the placer.
void PartPlaceCommands::ReadFile(const std::string& path, int mode) {
  CDrawDoc& d = Doc();
  if (m_hooks.readFigureText) {
    m_hooks.readFigureText(d, path, mode, m_placer);
    return;
  }
  // A file without a scale line is not rescaled.
  m_placer.SetPartScale(nullptr, d.m_dCurScale, 1.0);
  PartFigurePlacement placement(m_placer, d, d.m_dCurScale, 1.0);
  FigureReadOptions o;
  o.dim = m_engine.Settings().dim;
  o.mode = mode;
  // The drag figures stay in file coordinates: the drag maps them for the
  // cursor on every frame.
  const bool drag = mode == kReadDragFull || mode == kReadDragLight;
  o.placement = drag ? nullptr : &placement;
  // Open part always keeps the file's subfigures; pasting keeps them only when PasteKeepSubfigs is
  // set.
  o.keepFileSubfigs = !m_pasting || Part().PasteKeepSubfigs != 0;
  o.keepFileLinks = m_placer.KeepFileLinks != 0;
  o.newLink = m_placer.newLink;
  o.layerMode = Part().PartLayerMode;
  o.openPart = !m_pasting;
  o.reportSubfigMismatch = m_pasting && Part().PasteKeepSubfigs != 0;
  const FigureReadResult r = ReadFigureText(std::filesystem::path(path), d, o);
  if (!r.opened) return;
  // A missing, infinite, NaN, zero or negative scale counts as 1. Only a drag read stores it, so
  // the placing reads that follow leave the value the drag found.
  if (drag) m_placer.Scale = r.hasScale && std::isfinite(r.scale) && r.scale > 0 ? r.scale : 1.0;
  if (r.hasNamedPoints) m_placer.NamedPoints = {r.A, r.B, r.C, r.D};
  if (!m_pasting) {
    // Cleared when the file has no link, so that StepPlaceFigureFile cannot give a new group or
    // part the text of an earlier file.
    m_placer.linkText = r.hasLink ? r.linkText : std::string();
    if (r.hasComment) m_placer.Comment = r.comment;
  }
}

// Recomputes everything the drag derives from the settings. It has to run again after a read or an
// option change, and before an origin is taken for a placing.
void PartPlaceCommands::PrepareDrag() {
  const CDrawDoc& d = m_engine.Doc();
  const tagBPOINT offset{DocLength(Part().PartOffsetX), DocLength(Part().PartOffsetY)};
  const double angle = PartPlacer::UserAngleToDrawing(Part().PartAngle, m_sel.temps.Context());
  m_placer.PrepareDrag(d.m_dCurScale, offset, angle);
  // The drag's own placement state only sizes the radii it leaves out as
  // too small (points and arcs go through the placer's hooks): a ratio of 1
  // and the placer's effective factors.
  PartPlacement& P = m_sel.temps.placement;
  P.partScale = 1.0;
  P.xFactor = m_placer.effX;
  P.yFactor = m_placer.effY;
  P.angleSetting = 0;
  P.refCode = -1;
  P.xOffset = P.yOffset = 0;
  if (!DragsBox()) return;
  // The box of the extents, anchored at the reference position (rows of
  // the anchor count from the bottom, those of the position from the top).
  DragPreviewBox& box = m_hooks.dragFields->box;
  box.width = m_placer.dragWidth;
  box.height = m_placer.dragHeight;
  const int pos = Part().PartRefPosition;
  // Swaps the row and keeps the column: position 0 (top left) gives (2 - 0) * 3 + 0 = 6, position
  // 8 gives (2 - 2) * 3 + 2 = 2, and the centre 4 stays 4. Anything outside 0 to 8 gives -1.
  box.anchor = pos >= 0 && pos <= 8 ? (2 - pos / 3) * 3 + pos % 3 : -1;
  box.angle = Part().PartAngle;
}

void PartPlaceCommands::InstallDragPlacement() {
  TempFigures& t = m_sel.temps;
  // The drag display puts the cursor into placement.point before it draws;
  // each mapped point follows it.
  t.mapPartPoint = [this](const tagBPOINT& in, tagBPOINT* out) {
    m_placer.origin = m_placer.OriginForCursor(m_sel.temps.placement.point);
    *out = m_placer.MapPartPoint(in);
  };
  t.placePartArc = [this](const tagBCIRC& arc) {
    DrawContext* dc = m_sel.temps.Context();
    m_placer.origin = m_placer.OriginForCursor(m_sel.temps.placement.point);
    const PlacedArc placed = m_placer.PlaceArcGeometry(arc);
    // A dropped arc draws nothing but still returns 1, as the drawn ones do.
    if (!dc || placed.dropped) return 1;
    if (!placed.elliptic) {
      DcDrawArc(&placed.arc, dc);
      return 1;
    }
    tagFIGCIRC source;
    FigInitHead(&source.head);
    source.circ = placed.arc;
    CDrawDoc& d = Doc();
    // The document's temporary lines serve as scratch space: the segments of the ellipse are
    // appended after n0, drawn, then cut off again, so lines already there survive.
    const std::size_t n0 = d.m_TempLines.size();
    AddEllipseFromArc(-1, d, &source, placed.ratio, placed.tilt);
    for (std::size_t i = n0; i < d.m_TempLines.size(); ++i) {
      const tagBLINE& l = d.m_TempLines[i];
      DcDrawSegment(l.p1.x, l.p1.y, l.p2.x, l.p2.y, dc);
    }
    d.m_TempLines.resize(n0);
    return 1;
  };
  // A Jw_cad part's figures are drawn at the part's own scale, by the
  // part reader from the import work it keeps.
  t.setPartScale = [this](const char*) { PrepareDrag(); };
  t.drawPartFigures = [this] {
    const int kind = m_pasting ? kPartFileText : Part().PartFileKind;
    // Figure text returns false here, as its points and arcs go through the two hooks above.
    if (kind == kPartFileText || !m_hooks.drawJwPart) return false;
    DrawContext* dc = m_sel.temps.Context();
    if (!dc) return true;
    m_placer.origin = m_placer.OriginForCursor(m_sel.temps.placement.point);
    // In the drag's pen, as every drag: the records' own colours under
    // the drag's raster operation could vanish (a white line on black).
    DcBeginSingleColour(dc, dc->pen.penColour);
    m_hooks.drawJwPart(dc, m_placer, m_dragDetailed);
    DcEndSingleColour(dc);
    DcSelectStylePen(dc, static_cast<int>(PenStyle::Solid));
    return true;
  };
}

// A point places the file once and leaves the command running for the next click, back undoes the
// last placing, and finish hands over to the command to rerun. Whatever the event, the prompt is
// set again with the same drag kind.
void PartPlaceCommands::StepPlaceFigureFile(int event) {
  const int prompt = m_pasting ? kPromptPasteFigures : kPromptPlacePart;
  if (event == kEventPoint) {
    TakeOptions();
    CDrawDoc& d = Doc();
    UndoStepGuard step(d);
    // Stays 0 when no group or part gets created, so the figures are then placed without a link.
    m_placer.newLink = 0;
    int group = 0, part = 0;
    if (!m_pasting) {
      const std::string name = cw::Utf8ToCp932(Part().PartName);
      if (Part().PartAsGroup) {
        group = d.NewNamedGroup(name.c_str(), nullptr);
        if (group > 0) {
          d.AddUndoRecord(FIG_GROUP, group, UNDO_ADDED);
          m_placer.newLink = group;
        }
      } else {
        const std::string path = cw::Utf8ToCp932(Part().PartPath);
        part = d.NewNamedPart(name.c_str(), path.c_str(), nullptr);
        if (part > 0) {
          d.AddUndoRecord(FIG_PART, part, UNDO_ADDED);
          // The sign tells the two apart: group 7 gives link 7, part 7 gives link -7.
          m_placer.newLink = -part;
        } else {
          // Only a warning: the figures are still placed, with link 0.
          m_engine.Host().StatusWarn(kStatusPartFailed);
        }
      }
    }
    RemoveLastMark();
    tagBPOINT p;
    const int kind = Snapped(&p);
    Mark(p, kind, -1);
    // TakeOptions may have changed the offset or angle since the last drag frame, so the placer is
    // prepared again before the origin is worked out for the snapped point, not the raw cursor.
    PrepareDrag();
    m_placer.origin = m_placer.OriginForCursor(p);
    const bool created = group > 0 || part > 0;
    // A created group or part has already logged its record in this undo step, so the figures join
    // it and one undo removes both.
    const int mode = created ? kReadPlaceJoin : kReadPlaceNewStep;
    const int fileKind = m_pasting ? kPartFileText : Part().PartFileKind;
    if (fileKind == kPartFileText) {
      ReadFile(m_pasting ? Part().CopyFilePath : Part().PartPath, mode);
      // The created part or group takes the file's link text.
      if (created && !m_placer.linkText.empty()) {
        tagFIGGROUP* g = group > 0 ? d.GetGroupByNumber(group) : d.GetPartByNumber(part);
        if (g) g->linkText = m_placer.linkText;
      }
    } else if (m_hooks.readJwPart) {
      m_hooks.readJwPart(d, fileKind, Part().PartPath, mode);
    } else {
      m_engine.Host().SetMessagePaneText(cw::Utf8ToCp932(kNoJwReader));
    }
    // The link belongs to this placing alone; later reads must not attach figures to it.
    m_placer.newLink = 0;
    StepRef() = 1;
  } else if (event == kEventBack) {
    ClearMarks();
    UndoLast();
  } else if (event == kEventFinish) {
    ClearMarks();
    if (m_hooks.postCommand) {
      m_hooks.postCommand(rerunCommand);
    } else if (rerunCommand) {
      m_engine.Host().SendCommand(rerunCommand);
    }
  }
  m_engine.SetCommandPrompt(prompt, 0, 0, m_dragKind, 0);
}

// ---- option-bar callbacks ---------------------------------------------------------------------

void PartPlaceCommands::OnPartNameButton() {
  if (!ChoosePartFile(true)) return;
  if (m_engine.nCommand == ID_OPEN_PART) {
    // A new file chosen while Open part runs is loaded at once, and the prompt is renewed because
    // the drag kind can differ between file kinds.
    m_dragKind = LoadPartForPlacement(true);
    m_engine.SetCommandPrompt(kPromptPlacePart, 0, 0, m_dragKind, 0);
  }
  if (m_hooks.refreshOptions) m_hooks.refreshOptions();
}

void PartPlaceCommands::OnPartOptions() {
  if (!m_hooks.partOptionsDialog || !m_hooks.partOptionsDialog()) return;
  SettingsChanged();
}

// Cycles through -1, 0, 1 and so on up to 8, then back to -1; a stored value out of range also
// restarts at -1.
void PartPlaceCommands::StepRefPosition() {
  SetRefPosition(
      Part().PartRefPosition >= 8 || Part().PartRefPosition < -1 ? -1 : Part().PartRefPosition + 1);
}

void PartPlaceCommands::SetRefPosition(int position) {
  Part().PartRefPosition = position >= 0 && position <= 8 ? position : -1;
  SettingsChanged();
}

void PartPlaceCommands::RefreshDrag() { PrepareDrag(); }

void PartPlaceCommands::SettingsChanged() {
  PrepareDrag();
  if (m_hooks.refreshOptions) m_hooks.refreshOptions();
}

// Adds the scale from the last drag read to the name, for figure text files only. An empty name
// stays empty, and a scale that cannot be formatted is left off.
std::string PartPlaceCommands::PartButtonText() const {
  std::string text = Part().PartName;
  if (Part().PartFileKind == kPartFileText && !Part().PartName.empty()) {
    char buf[64];
    if (NumFormatScale(m_placer.Scale, buf, sizeof buf) > 0) {
      text += ' ';
      text += buf;
    }
  }
  return text;
}

}  // namespace tv
