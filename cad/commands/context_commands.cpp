// The commands of an entity's context menu.

#include "cad/commands/context_commands.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "cad/commands/explode_commands.h"
#include "cad/commands/trim_commands.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/drag_display.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/curve_geom.h"
#include "cad/model/doc_internal.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_geom.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "cad/res/ids/command_ids.h"
#include "common/geometry/geo_arc.h"

namespace tv {

namespace {

constexpr int kFamilyEdit = 32875;  // "図形を変形する"
constexpr int kPromptMoveVertex = 474;
constexpr int kPromptChangeRadius = 477;
constexpr int kDragOneRubber = 18;
constexpr int kDragTwoRubbers = 22;
constexpr int kDragRadius = 24;
constexpr int kCmdExtendPicked = 32920;
constexpr int kCmdCutMiddlePicked = 32925;
constexpr int kCmdEnvelopeLines = 32924;
constexpr int kCmdGroupParts = 32940;
constexpr int kCmdExplodeGroups = 32942;
constexpr int kCmdTextLinkFirst = 33358;
constexpr int kCmdGroupLinkFirst = 33362;

// The context entries whose whole work belongs to another subsystem.
constexpr int kTextEntries[] = {32917, 32923, 33095};
constexpr int kPartialDrawingEntry = 33490;
constexpr int kDimensionEntries[] = {33353, 33366, 33449, 33414, 33470, 33383};

// Gives -1 for a kind that has no store, so the range test in ContextHasEntity fails for such a
// kind whatever the index is.
int StoreCount(CDrawDoc& d, int kind) {
  int n = -1;
  detail::VisitEntityStores(d, [&](int k, auto& store) {
    if (k == kind) n = store.Count();
  });
  return n;
}

// Whether (kind, index) names a record; a line number may be a polyline
// segment's.
bool ContextHasEntity(CDrawDoc& d, int kind, int index) {
  // Lines go through DocLines and not through the store's count, because a segment's number has to
  // be accepted as well as a free line's.
  if (kind == FIG_LINE) return DocLines(d).Has(index);
  return index >= 0 && index < StoreCount(d, kind);
}

// The state of the entity (kind, index), which ContextHasEntity names.
int ContextEntityState(CDrawDoc& d, int kind, int index) {
  if (kind == FIG_LINE) return DocLines(d)[index].head.state;
  return d.GetFigAt(index, kind)->state;
}

// Announces and logs a change of any entity kind.
void RecordFig(CDrawDoc& d, int kind, int op, int index) {
  // Sends the change to the record function of its kind, so that the callers can treat the kinds
  // alike. An unknown kind is ignored and leaves nothing in the undo log.
  switch (kind) {
    case FIG_LINE:
      d.RecordLineChange(op, index);
      break;
    case FIG_POLYLINE:
      d.RecordPolylineChange(op, index);
      break;
    case FIG_CIRCLE:
      d.RecordCircleChange(op, index);
      break;
    case FIG_ELLIPSE:
      d.RecordEllipseChange(op, index);
      break;
    case FIG_POINT:
      d.RecordPointChange(op, index);
      break;
    case FIG_TEXT:
      d.RecordTextChange(op, index);
      break;
    case FIG_DIM:
      d.RecordDimChange(op, index);
      break;
    case FIG_ANGDIM:
      d.RecordAngDimChange(op, index);
      break;
    case FIG_LEADER:
      d.RecordLeaderChange(op, index);
      break;
    case FIG_BALLOON:
      d.RecordBalloonChange(op, index);
      break;
    case FIG_HATCH:
      d.RecordHatchChange(op, index);
      break;
    case FIG_CURVE:
      d.RecordCurveChange(op, index);
      break;
    default:
      break;
  }
}

std::vector<tagBPOINT> PolylinePoints(const tagFIGPOLY& p) {
  // Takes the smaller of the stored count and the real array length, and treats a negative count
  // as 0, so the copy never reads past the points.
  const std::size_t n = std::min<std::size_t>(p.points.size(), std::max(p.nPoints, 0));
  return {p.points.begin(), p.points.begin() + static_cast<std::ptrdiff_t>(n)};
}

// Only the text is lowered, not the prefix, so callers must pass the prefix in lower case.
bool StartsWithNoCase(const std::string& s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// Strips blanks and tabs at both ends; line breaks stay. A text of blanks only becomes empty.
std::string Trimmed(std::string s) {
  const auto space = [](unsigned char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && space(static_cast<unsigned char>(s.back()))) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && space(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}

}  // namespace

// ---- links and texts ----------------------------------------------------------------------

std::string SplitLinkText(const std::string& text) {
  // Takes the target out of a link tag: <a href="plan.html">Plan</a> gives plan.html. A text that
  // does not have this form is returned as it came, untrimmed, so a plain address passes through.
  const std::string t = Trimmed(text);
  if (!StartsWithNoCase(t, "<a")) return text;
  std::size_t i = 2;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  // At least one blank has to follow "<a"; i still being 2 means there was none and the text is
  // some other tag or word.
  if (i == 2 || !StartsWithNoCase(t.substr(i), "href")) return text;
  i += 4;
  while (i < t.size() && t[i] == ' ') ++i;
  if (i >= t.size() || t[i] != '=') return text;
  ++i;
  while (i < t.size() && t[i] == ' ') ++i;
  // The target ends at the first '>', and without one the tag is incomplete and the whole text is
  // returned.
  const std::size_t close = t.find('>', i);
  if (close == std::string::npos) return text;
  std::string target = Trimmed(t.substr(i, close - i));
  // Quotes are removed only when the same mark stands at both ends; the size test keeps a lone
  // quote from being taken as a pair.
  if (target.size() >= 2 && (target.front() == '"' || target.front() == '\'') &&
      target.back() == target.front())
    target = target.substr(1, target.size() - 2);
  return target;
}

// Chooses the kind of link by its prefix, in any letter case. An empty target returns the default
// request before any prefix is tested.
LinkRequest ClassifyLinkTarget(const std::string& raw) {
  LinkRequest r;
  const std::string target = Trimmed(raw);
  if (target.empty()) return r;
  r.target = target;
  if (StartsWithNoCase(target, "mailto:")) {
    r.kind = LinkKind::Mail;
  } else if (StartsWithNoCase(target, "http://") || StartsWithNoCase(target, "https://")) {
    r.kind = LinkKind::Web;
  } else if (StartsWithNoCase(target, "file://")) {
    r.kind = LinkKind::File;
    r.target = target.substr(7);
    if (r.target.empty()) r.kind = LinkKind::None;
  } else {
    // A target without one of the prefixes above is taken as a file path and keeps its text.
    r.kind = LinkKind::File;
  }
  return r;
}

std::string FirstTextLine(const std::string& text) {
  // Cuts at the first CR or LF, whichever comes first, so a text that begins with a line break
  // gives an empty line.
  const std::size_t end = text.find_first_of("\r\n");
  return end == std::string::npos ? text : text.substr(0, end);
}

// ---- the family ---------------------------------------------------------------------------

ContextCommands::ContextCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

// Besides being the family's list of ids, this drives the general update entry in Register: an id
// missing here would not get the rule that enables it with a context pick.
const std::vector<int>& ContextCommands::CommandIds() {
  static const std::vector<int> ids = {kCmdContextDelete,
                                       kCmdContextInformation,
                                       kCmdContextChangeAttributes,
                                       kCmdTakeLayerAndAttributes,
                                       kCmdTakeLayer,
                                       kCmdTakeAttributes,
                                       kCmdTakeParentAndAttributes,
                                       kCmdContextLayerReadOnly,
                                       kCmdContextLayerShown,
                                       kCmdContextLayerHidden,
                                       kCmdContextGroupPart,
                                       kCmdContextUngroup,
                                       ID_MOVE_VERTEX,
                                       kCmdContextDivide,
                                       ID_CHANGE_RADIUS,
                                       kCmdCopyTextToClipboard,
                                       kCmdContextLineAxisAngle,
                                       kCmdContextExplodeToSegments,
                                       kCmdContextToPolyline,
                                       kCmdContextCurveDivisions,
                                       kCmdBringLineToFront,
                                       kCmdTextLinkFirst,
                                       kCmdTextLinkFirst + 1,
                                       kCmdTextLinkFirst + 2,
                                       kCmdGroupLinkFirst,
                                       kCmdGroupLinkFirst + 1,
                                       kCmdGroupLinkFirst + 2,
                                       33490,
                                       32917,
                                       32923,
                                       33095,
                                       33353,
                                       33366,
                                       33449,
                                       33414,
                                       33470,
                                       33383};
  return ids;
}

// Handlers, update rules and step routines all capture this object, so it must stay at its address
// as long as the map and the step registry are used.
std::size_t ContextCommands::Register(CommandMap& docMap) {
  docMap.On(kCmdContextDelete, [this] { OnDelete(); });
  docMap.On(kCmdContextInformation, [this] { OnInformation(); });
  docMap.On(kCmdContextChangeAttributes, [this] { OnChangeAttributes(); });
  for (const int id :
       {kCmdTakeLayerAndAttributes, kCmdTakeLayer, kCmdTakeAttributes, kCmdTakeParentAndAttributes})
    docMap.On(id, [this, id] { OnTake(id); });
  for (const int id : {kCmdContextLayerReadOnly, kCmdContextLayerShown, kCmdContextLayerHidden})
    docMap.On(id, [this, id] { OnLayerDisplay(id); });
  // The menu entry's own id is exchanged for the id of the general group command, which is what
  // OnGroupCommand compares and hands to the hook.
  docMap.On(kCmdContextGroupPart, [this] { OnGroupCommand(kCmdGroupParts); });
  docMap.On(kCmdContextUngroup, [this] { OnGroupCommand(kCmdExplodeGroups); });
  docMap.On(ID_MOVE_VERTEX, [this] { OnMoveVertex(); });
  docMap.On(kCmdContextDivide, [this] { OnDivide(); });
  docMap.On(ID_CHANGE_RADIUS, [this] { OnChangeRadius(); });
  docMap.On(kCmdCopyTextToClipboard, [this] { OnCopyText(); });
  docMap.On(kCmdContextLineAxisAngle, [this] { OnLineAxisAngle(); });
  docMap.On(kCmdContextExplodeToSegments, [this] { OnExplode(kCmdContextExplodeToSegments); });
  docMap.On(kCmdContextToPolyline, [this] { OnExplode(kCmdContextToPolyline); });
  docMap.On(kCmdContextCurveDivisions, [this] { OnCurveDivisions(); });
  docMap.On(kCmdBringLineToFront, [this] { OnBringToFront(); });
  // Three consecutive ids share one handler; OnLink finds the way of opening from the offset to
  // the first id.
  docMap.OnRange(kCmdTextLinkFirst, kCmdTextLinkFirst + 2,
                 [this](unsigned id) { OnLink(static_cast<int>(id)); });
  docMap.OnRange(kCmdGroupLinkFirst, kCmdGroupLinkFirst + 2,
                 [this](unsigned id) { OnLink(static_cast<int>(id)); });
  for (const int id : kTextEntries)
    docMap.On(id, [this, id] {
      if (m_hooks.textCommand && HasContextPick()) m_hooks.textCommand(id);
    });
  docMap.On(kPartialDrawingEntry, [this] {
    if (m_hooks.partialDrawingCommand && HasContextPick())
      m_hooks.partialDrawingCommand(kPartialDrawingEntry);
  });
  for (const int id : kDimensionEntries)
    docMap.On(id, [this, id] {
      if (m_hooks.dimensionCommand && HasContextPick()) m_hooks.dimensionCommand(id);
    });

  // The first update entry that covers an id decides: the particular
  // ones go first, the general one (enabled with a context pick) last.
  const auto needs = [this](const auto& hook) {
    // The hook is captured by reference, so its presence is tested at each menu update and a hook
    // set after Register still enables its entry.
    return [this, &hook](CmdUI& ui) { ui.Enable(static_cast<bool>(hook) && HasContextPick()); };
  };
  docMap.OnUpdate(kCmdContextInformation, needs(m_hooks.showInformation));
  docMap.OnUpdate(kCmdCopyTextToClipboard, needs(m_hooks.copyToClipboard));
  docMap.OnUpdate(kCmdContextCurveDivisions, needs(m_hooks.runDivisionDialog));
  docMap.OnUpdate(kCmdContextGroupPart, needs(m_hooks.applyGroupCommand));
  docMap.OnUpdate(kCmdContextUngroup, needs(m_hooks.applyGroupCommand));
  docMap.OnUpdate(kCmdContextLineAxisAngle, needs(m_hooks.setAxisFromLine));
  docMap.OnUpdateRange(kCmdTextLinkFirst, kCmdTextLinkFirst + 2, needs(m_hooks.openLink));
  docMap.OnUpdateRange(kCmdGroupLinkFirst, kCmdGroupLinkFirst + 2, needs(m_hooks.openLink));
  for (const int id : kTextEntries) docMap.OnUpdate(id, needs(m_hooks.textCommand));
  docMap.OnUpdate(kPartialDrawingEntry, needs(m_hooks.partialDrawingCommand));
  for (const int id : kDimensionEntries) docMap.OnUpdate(id, needs(m_hooks.dimensionCommand));
  // The entries that start a command are disabled while it runs.
  for (const int id : {kCmdExtendPicked, kCmdCutMiddlePicked, kCmdEnvelopeLines})
    docMap.OnUpdate(id, [this, id](CmdUI& ui) { ui.Enable(m_engine.nCommand != id); });
  for (const int id : {ID_MOVE_VERTEX, ID_CHANGE_RADIUS})
    docMap.OnUpdate(
        id, [this, id](CmdUI& ui) { ui.Enable(m_engine.nCommand != id && HasContextPick()); });
  const auto withPick = [this](CmdUI& ui) { ui.Enable(HasContextPick()); };
  for (const int id : CommandIds()) docMap.OnUpdate(id, withPick);
  StepRegistry& steps = m_engine.Steps();
  steps.Set(StepId::MoveVertex, [this](CommandEngine&, int e) { StepMoveVertex(e); });
  steps.Set(StepId::ChangeRadius, [this](CommandEngine&, int e) { StepChangeRadius(e); });
  return CommandIds().size();
}

// ---- the context pick ---------------------------------------------------------------------

void ContextCommands::SetContextPick(int kind, int index, const tagBPOINT& point) {
  // Kind 0 clears the pick, and the index is then forced to -1. The contextPicked hook is told
  // about clearing too.
  m_pick.kind = kind;
  m_pick.index = kind == 0 ? -1 : index;
  m_pick.point = point;
  if (m_hooks.contextPicked) m_hooks.contextPicked(kind, m_pick.index, point);
}

// The pick holds a kind and a number, not the record, and the record may have been deleted since.
// Every use therefore checks again that the number exists and that its state is not negative.
bool ContextCommands::HasContextPick() {
  CDrawDoc& d = Doc();
  const int kind = m_pick.kind;
  const int index = m_pick.index;
  if (kind == 0 || !ContextHasEntity(d, kind, index)) return false;
  return ContextEntityState(d, kind, index) >= 0;
}

// Writes kind and index only when the pick still holds. With segmentAsPolyline a polyline's
// segment is reported as its polyline, for commands that work on the whole figure; the others
// receive the segment itself.
bool ContextCommands::Picked(int* kind, int* index, bool segmentAsPolyline) {
  if (!HasContextPick()) return false;
  CDrawDoc& d = Doc();
  *kind = m_pick.kind;
  *index = m_pick.index;
  if (segmentAsPolyline && *kind == FIG_LINE) {
    const int owner = DocLines(d).OwnerOf(*index);
    if (owner >= 0) {
      *index = owner;
      *kind = FIG_POLYLINE;
    }
  }
  return true;
}

bool ContextCommands::Editable(int kind, int index) {
  return m_sel.CheckEditable(kind, index) != 0;
}

// Every path that ends an entry after this has to call Resume, which is why the handlers test the
// pick and its editability before suspending.
void ContextCommands::Suspend(int command) { m_engine.InterruptCommand(true, command); }

void ContextCommands::Resume() { m_engine.InterruptCommand(false, 0); }

// Appends a copy of the record and returns its index, or -1. Nothing is logged here: the caller
// decides whether the copy replaces the source. The state is set to 1 so that the copy does not
// inherit the source's state.
int ContextCommands::AppendCopy(int kind, int index) {
  CDrawDoc& d = Doc();
  switch (kind) {
    case FIG_LINE: {
      tagFIGLINE c = DocLines(d).Record(index);
      c.head.state = 1;
      return d.AppendLine(&c);
    }
    case FIG_POLYLINE: {
      tagFIGPOLY c = d.m_Polylines[index];
      c.head.state = 1;
      // The segments belong to the source polyline. The copy starts without any and gets its own
      // from ExplodePolyline.
      c.firstSegment = -1;
      c.stretchFlags = {};
      const std::vector<tagBPOINT> pts = PolylinePoints(c);
      if (pts.size() < 2) return -1;
      // The counts before the append are the way back: if the segments cannot be made, both stores
      // are cut to them, so no half-built polyline remains.
      const int lines = d.m_Lines.Count();
      const int polys = d.m_Polylines.Count();
      const int i = d.AppendPolyline(static_cast<int>(pts.size()), &c, pts.data());
      if (i < 0) return -1;
      if (!d.ExplodePolyline(i)) {
        d.m_Lines.Truncate(lines);
        d.m_Polylines.Truncate(polys);
        return -1;
      }
      return i;
    }
    case FIG_CIRCLE: {
      tagFIGCIRC c = d.m_Circles[index];
      c.head.state = 1;
      return d.AppendCircle(&c);
    }
    case FIG_ELLIPSE: {
      tagFIGELLIPSE c = d.m_Ellipses[index];
      c.head.state = 1;
      return d.AppendEllipse(&c, false);
    }
    case FIG_POINT: {
      tagFIGMARK c = d.m_Marks[index];
      c.head.state = 1;
      return d.AppendMark(&c);
    }
    case FIG_TEXT: {
      tagFIGTEXT c = d.m_Texts[index];
      c.head.state = 1;
      return d.AppendText(nullptr, &c);
    }
    case FIG_DIM: {
      tagFIGDIM c = d.m_Dims[index];
      c.head.state = 1;
      return d.AppendDim(&c, false);
    }
    case FIG_ANGDIM: {
      tagFIGANGDIM c = d.m_AngDims[index];
      c.head.state = 1;
      return d.AppendAngDim(&c, false);
    }
    case FIG_LEADER: {
      tagFIGLEADER c = d.m_Leaders[index];
      c.head.state = 1;
      return d.AppendLeader(nullptr, &c, true);
    }
    case FIG_BALLOON: {
      tagFIGBALLOON c = d.m_Balloons[index];
      c.head.state = 1;
      return d.AppendBalloon(nullptr, &c, true);
    }
    case FIG_HATCH: {
      tagFIGHATCH c = d.m_Hatches[index];
      c.head.state = 1;
      return d.AppendHatch(&c);
    }
    case FIG_CURVE: {
      tagFIGCURVE c = d.m_Curves[index];
      c.head.state = 1;
      return d.AppendCurve(&c, true);
    }
    default:
      return -1;
  }
}

// Logs the deletion and the addition in one undo step, so a single undo brings the old record back
// and takes the new one away. The new record must already be stored.
void ContextCommands::LogReplace(int kind, int oldIndex, int newIndex) {
  CDrawDoc& d = Doc();
  UndoStepGuard step(d);
  RecordFig(d, kind, UNDO_DELETED, oldIndex);
  RecordFig(d, kind, UNDO_ADDED, newIndex);
}

std::vector<std::pair<int, int>> ContextCommands::LinkMembers(int link) {
  std::vector<std::pair<int, int>> out;
  // Link 0 means that a record belongs to no group. Without this test every ungrouped record would
  // match.
  if (link == 0) return out;
  CDrawDoc& d = Doc();
  detail::VisitEntityStores(d, [&](int kind, auto& store) {
    const int n = store.Count();
    for (int i = 0; i < n; ++i) {
      const auto& rec = store[i];
      // Records with a negative state still occupy their place in the store and must be passed
      // over.
      if (rec.head.state < 0 || rec.head.link != link) continue;
      out.emplace_back(kind, i);
    }
  });
  return out;
}

// ---- immediate entries ---------------------------------------------------------------------

void ContextCommands::OnDelete() {
  // The segment is asked for as it is, not as its polyline, so a click on a polyline deletes the
  // clicked segment only.
  int kind = 0, index = -1;
  if (!Picked(&kind, &index, false) || !Editable(kind, index)) return;
  CDrawDoc& d = Doc();
  Suspend(kCmdContextDelete);
  {
    // The inner block closes the undo step before the layers are updated and the interrupted
    // command resumes.
    UndoStepGuard step(d);
    // A polyline's segment goes alone: the polyline falls apart into its
    // other segments first, and the segment's free line is deleted.
    if (kind == FIG_LINE) {
      DissolvePolylineKeepLines(d, index, 0);
      index = DocLines(d).FreeLineOf(index);
    }
    // The index is negative when no free line was found for the segment, and then no deletion is
    // logged.
    if (index >= 0) RecordFig(d, kind, UNDO_DELETED, index);
  }
  if (m_engine.bUpdateLayersEachStep) d.UpdateLayersInUse(true);
  Resume();
}

void ContextCommands::OnInformation() {
  int kind = 0, index = -1;
  if (!m_hooks.showInformation || !Picked(&kind, &index, false)) return;
  Suspend(kCmdContextInformation);
  m_hooks.showInformation(kind, index);
  Resume();
}

void ContextCommands::OnChangeAttributes() {
  int kind = 0, index = -1;
  // A picked segment stands for its whole polyline here, so the polyline is copied and replaced as
  // one.
  if (!Picked(&kind, &index, true) || !Editable(kind, index)) return;
  CDrawDoc& d = Doc();
  Suspend(kCmdContextChangeAttributes);
  // The entity is replaced by a copy with the current attributes, so that
  // the change is one undo step.
  const int copy = AppendCopy(kind, index);
  // If the copy could not be stored, the entity stays as it was and only the interrupted command
  // is resumed.
  if (copy >= 0) {
    if (m_hooks.applyCurrentAttributes) {
      m_hooks.applyCurrentAttributes(kind, copy);
    } else {
      // Without the hook only the colour is taken over from the current attributes.
      tagFIGHEADS* h = d.GetFigAt(copy, kind);
      h->color = static_cast<std::uint8_t>(d.m_nCurColor);
    }
    // (A polyline's segments are drawn with its own attributes.)
    LogReplace(kind, index, copy);
    d.SetModifiedFlag();
  }
  Resume();
}

void ContextCommands::OnTake(int command) {
  int kind = 0, index = -1;
  if (!Picked(&kind, &index, true)) return;
  CDrawDoc& d = Doc();
  // The colour mode decides how a layer is taken: in mode 0 the entity's own layer is used, in the
  // other modes the layer follows from the colour.
  const int mode = d.m_Native.colorMode;
  const int layer = d.GetFigLayer(index, kind);
  const auto takeAttributes = [&] {
    if (m_hooks.takeAttributes) m_hooks.takeAttributes(kind, index);
  };
  const auto takeLayer = [&] {
    // A number outside the layer table is ignored; it would index past m_Layers below.
    if (layer < 0 || layer >= DOC_LAYERS) return;
    if (mode == 0) {
      if (d.m_Layers[layer].IsModifiable() && m_hooks.setWriteLayer) m_hooks.setWriteLayer(layer);
      return;
    }
    // Layers come in groups of 16, so layer 35 belongs to group 2. The group is set first because
    // the current layer read below may depend on it.
    if (mode == 2 && m_hooks.setWriteGroup) m_hooks.setWriteGroup(layer / 16);
    const int colour = d.GetFigAt(index, kind)->color;
    // A group has 16 layers, so a colour above 15 has no layer of its own.
    if (colour > 15) return;
    // Keeps the current group and replaces the place within it: current layer 35 with colour 4
    // gives 2 * 16 + 4 = 36.
    const int target = (d.m_nCurLayer / 16) * 16 + colour;
    if (!d.IsLayerEditable(target)) return;
    if (m_hooks.setWriteLayer) m_hooks.setWriteLayer(target);
    if (m_hooks.setCurrentColour) m_hooks.setCurrentColour(colour);
  };
  if (command == kCmdTakeAttributes) {
    takeAttributes();
  } else if (command == kCmdTakeLayer) {
    takeLayer();
  } else {
    // The combined commands take the group first in mode 2, then the attributes, and the layer
    // only in mode 0. In the other modes the layer is not derived from the colour here.
    if (mode == 2 && m_hooks.setWriteGroup && layer >= 0) m_hooks.setWriteGroup(layer / 16);
    takeAttributes();
    if (mode == 0) takeLayer();
    if (command == kCmdTakeParentAndAttributes) {
      const int subfig = d.GetFigAt(index, kind)->subfig;
      // The part drawing is switched only if it differs from the current one.
      if (subfig != d.m_nCurSubfig) d.SelectFigSubfig(index, kind);
    }
  }
}

// The three entries set two flags: hidden gives shown 0 and editable 0, read-only gives 1 and 0,
// shown gives 1 and 1.
void ContextCommands::OnLayerDisplay(int command) {
  int kind = 0, index = -1;
  if (!Picked(&kind, &index, true)) return;
  CDrawDoc& d = Doc();
  const int layer = d.GetFigLayer(index, kind);
  if (layer < 0 || layer >= DOC_LAYERS) return;
  const bool hide = command == kCmdContextLayerHidden;
  // The hook gets the layer before its flags change, and only when it is being hidden.
  if (hide && m_hooks.pushHiddenLayer) m_hooks.pushHiddenLayer(layer);
  CDraftLayer& l = d.m_Layers[layer];
  l.shown = hide ? 0 : 1;
  l.editable = command == kCmdContextLayerShown ? 1 : 0;
  // The flags are set before the layer is drawn or erased. The pick highlights follow last,
  // because drawing or erasing the layer can disturb them.
  d.ApplyToAllFigs(hide ? BULK_ERASE_LAYER : BULK_DRAW_LAYER, layer, 0);
  m_sel.lists.RedrawPickHighlights();
  // The buttons are refreshed only if the layer is in the current group of 16: layers 35 and 40
  // are both in group 2, layer 50 is in group 3.
  if (layer / 16 == d.m_nCurLayer / 16 && m_hooks.refreshLayerButtons)
    m_hooks.refreshLayerButtons();
}

void ContextCommands::OnGroupCommand(int command) {
  int kind = 0, index = -1;
  if (!m_hooks.applyGroupCommand || !Picked(&kind, &index, true)) return;
  // The sign of the link tells the two apart: negative for a part, positive for a group, 0 for
  // neither.
  const int link = Doc().GetFigLink(index, kind);
  // Part grouping works on a part, ungrouping on a group.
  if (command == kCmdGroupParts ? link >= 0 : link <= 0) return;
  Suspend(command == kCmdGroupParts ? kCmdContextGroupPart : kCmdContextUngroup);
  // The members are collected as kind and index pairs before the hook runs, so the hook may change
  // links without disturbing the search.
  std::vector<std::pair<int, int>> items = LinkMembers(link);
  m_hooks.applyGroupCommand(items, command);
  ClearAllPicks();
  Resume();
}

void ContextCommands::OnExplode(int command) {
  int kind = 0, index = -1;
  if (!Picked(&kind, &index, true)) return;
  const bool toLines = command == kCmdContextExplodeToSegments;
  // Splitting into lines accepts polylines and curves; turning into a polyline accepts curves
  // only.
  if (toLines ? kind != FIG_POLYLINE && kind != FIG_CURVE : kind != FIG_CURVE) return;
  if (!Editable(kind, index)) return;
  CDrawDoc& d = Doc();
  Suspend(command);
  {
    // Whatever the conversion logs falls into one undo step, which the block closes before the
    // interrupted command resumes.
    UndoStepGuard step(d);
    if (toLines) ExplodeFigureToLines(d, index, kind);
    else CurveToPolyline(d, index);
  }
  Resume();
}

void ContextCommands::OnBringToFront() {
  int kind = 0, index = -1;
  if (!Picked(&kind, &index, false) || kind != FIG_LINE) return;
  CDrawDoc& d = Doc();
  // A polyline's segment is refused, because moving it alone would take it out of its polyline.
  if (DocLines(d).OwnerOf(index) >= 0 || !Editable(kind, index)) return;
  Suspend(kCmdBringLineToFront);
  // The line comes to the front by being stored again as the newest record and deleting the old
  // one, in a single undo step. If the append fails, the old line stays.
  const int copy = AppendCopy(FIG_LINE, index);
  if (copy >= 0) LogReplace(FIG_LINE, index, copy);
  Resume();
}

void ContextCommands::OnCurveDivisions() {
  int kind = 0, index = -1;
  if (!m_hooks.runDivisionDialog || !Picked(&kind, &index, false) || kind != FIG_CURVE) return;
  if (!Editable(kind, index)) return;
  CDrawDoc& d = Doc();
  Suspend(kCmdContextCurveDivisions);
  // Picks the curve while the dialog is open; the pick is dropped again below, also after a
  // cancelled dialog.
  Doc().PickHost().PickEntityAt(d, kind, index);
  int count = d.m_Curves[index].divisions;
  // The curve is rebuilt only if the dialog returns 1 and the number really changed, so confirming
  // the old value leaves no undo step.
  if (m_hooks.runDivisionDialog(&count, m_pick.point) == 1 &&
      count != d.m_Curves[index].divisions) {
    tagFIGCURVE copy = d.m_Curves[index];
    CurveCopyRecordArrays(&copy);
    copy.divisions = count;
    // The computed points belong to the old division count. They are emptied so that
    // CurveBuildPoints makes them anew from the changed count.
    copy.computed.clear();
    copy.nComputed = 0;
    // A curve needs at least two computed points to be drawn; with fewer, the original is kept.
    if (CurveBuildPoints(&copy) >= 0 && copy.nComputed > 1) {
      copy.head.state = 1;
      const int i = d.AppendCurve(&copy, false);
      if (i >= 0) LogReplace(FIG_CURVE, index, i);
    }
  }
  m_sel.lists.curves.Clear(true);
  Resume();
}

void ContextCommands::OnCopyText() {
  int kind = 0, index = -1;
  if (!m_hooks.copyToClipboard || !Picked(&kind, &index, false) || kind != FIG_TEXT) return;
  const FigString& s = Doc().m_Texts[index].attr.text;
  const std::string line = FirstTextLine(s.str());
  // A text whose first line is empty leaves both the clipboard and the list of typed strings
  // alone.
  if (line.empty()) return;
  if (m_hooks.addTypedString) m_hooks.addTypedString(line);
  m_hooks.copyToClipboard(line);
}

void ContextCommands::OnLineAxisAngle() {
  int kind = 0, index = -1;
  // The clicked segment itself is wanted, not its polyline, because the axis follows one line. A
  // pick that names a polyline directly is resolved to a segment below.
  if (!m_hooks.setAxisFromLine || !Picked(&kind, &index, false)) return;
  CDrawDoc& d = Doc();
  const tagBPOINT click = m_pick.point;
  tagBLINE line{};
  const DocLines lines(d);
  if (kind == FIG_LINE) {
    line = lines.Line(index);
  } else if (kind == FIG_POLYLINE) {
    // The first visible segment within the pick distance of the click.
    bool found = false;
    lines.ForEachSegmentOf(index, [&](const LineView& l) {
      // The loop cannot be ended from inside the callback, so once a segment is found the
      // remaining calls return at once. Removed and invisible segments are passed over.
      if (found || l.head.state < 0 || !d.IsFigVisible(&l.head)) return;
      // The distance and the position along the segment are both tested against the snap radius.
      if (GeoDistanceToLine(&click, &l.line) <= m_engine.snapRadius &&
          GeoPointOnLineTol(&click, &l.line, m_engine.snapRadius)) {
        line = l.line;
        found = true;
      }
    });
    if (!found) return;
  } else {
    return;
  }
  // The click point goes along with the line so that the receiver knows where on it the user
  // pointed.
  m_hooks.setAxisFromLine(line, click);
}

void ContextCommands::OnLink(int command) {
  int kind = 0, index = -1;
  if (!m_hooks.openLink || !Picked(&kind, &index, false)) return;
  CDrawDoc& d = Doc();
  std::string text;
  int which = 0;
  // The text ids start at 33358 and the group ids at 33362, three of each. Id 33363 is therefore a
  // group link with which = 1.
  if (command >= kCmdGroupLinkFirst) {
    which = command - kCmdGroupLinkFirst;
    const int link = d.GetFigLink(index, kind);
    if (link == 0) return;
    const tagFIGGROUP* g = d.GetGroupOrPart(link);
    if (!g || !g->linkText) return;
    text = g->linkText.view();
  } else {
    which = command - kCmdTextLinkFirst;
    if (kind != FIG_TEXT) return;
    const FigString& s = d.m_Texts[index].attr.text;
    if (!s) return;
    text = s.view();
  }
  LinkRequest link;
  // 0 looks for a link tag in the text first, 1 takes the whole text as the target, and 2 makes a
  // mail address of it.
  if (which == 0) link = ClassifyLinkTarget(SplitLinkText(text));
  else if (which == 1) link = ClassifyLinkTarget(text);
  else {
    // An address that already says "mailto:" is taken as it is.
    const std::string address = Trimmed(text);
    link = {LinkKind::Mail,
            StartsWithNoCase(address, "mailto:") ? address : "mailto:" + address};
  }
  if (link.kind == LinkKind::None) return;
  m_hooks.openLink(link);
}

// ---- divide ------------------------------------------------------------------------------------

int ContextCommands::DivideAt(int kind, int index, const tagBPOINT& p) {
  // Divides a line, arc or ellipse at the point nearest to p and returns 2, or 0 when nothing was
  // divided. Both pieces are stored first and the original is deleted only afterwards, so a failed
  // append can be taken back by cutting the store to its earlier length.
  CDrawDoc& d = Doc();
  int first = -1, second = -1;
  const int before = StoreCount(d, kind);
  if (kind == FIG_LINE) {
    const tagFIGLINE f = DocLines(d).Record(index);
    tagBPOINT foot;
    // The click is seldom exactly on the line, so the cut is made at the foot of the
    // perpendicular: a click at (4, 1) cuts the line (0, 0) to (10, 0) into 0..4 and 4..10.
    GeoPerpendicularFoot(&p, &f.line, &foot);
    tagFIGLINE a = f, b = f;
    a.head.state = b.head.state = 1;
    a.line = {f.line.p1, foot};
    b.line = {foot, f.line.p2};
    first = d.AppendLine(&a);
    if (first < 0) return 0;
    second = d.AppendLine(&b);
  } else if (kind == FIG_CIRCLE || kind == FIG_ELLIPSE) {
    tagBCIRC c{};
    tagBPOINT q = p;
    if (kind == FIG_CIRCLE) {
      // An ellipse is handled in the circle it maps to. The click is mapped with it, so the angles
      // below work alike for both kinds.
      c = d.m_Circles[index].circ;
    } else if (!FigMapToEllipseCircle(&d.m_Ellipses[index], &c, 1, &q)) {
      return 0;
    }
    tagBPOINT on;
    GeoProjectToCircle(&q, &c, &on);
    const double a = GeoArcAngleOfPoint360(&c, &on);
    // The first piece runs from the start to the cut, the second takes the rest. An arc from 30
    // with sweep 90, cut at 50, gives sweeps of 20 and 70.
    double sweep1 = GeoNormalizeAngle(a - c.start);
    double sweep2 = c.sweep - sweep1;
    // A full circle has no real end, so the rest is counted from 360: cut at 90 from a start of 0
    // it gives 90 and 270.
    if (c.sweep >= 360.0) sweep2 = 360.0 - sweep1;
    // A cut outside the arc or on one of its ends is refused: for the arc from 30 with sweep 90, a
    // cut at 200 gives 170 and 90 - 170 = -80.
    if (sweep1 <= 0 || sweep2 <= 0) return 0;
    const auto add = [&](double start, double sweep) {
      if (kind == FIG_CIRCLE) {
        tagFIGCIRC rec = d.m_Circles[index];
        rec.circ.start = GeoNormalizeAngle(start);
        rec.circ.sweep = sweep;
        rec.head.state = 1;
        return d.AppendCircle(&rec);
      }
      tagFIGELLIPSE rec = d.m_Ellipses[index];
      rec.arc.start = GeoNormalizeAngle(start);
      rec.arc.sweep = sweep;
      rec.head.state = 1;
      // The copied outline still describes the whole ellipse. It is emptied and built again for
      // the new angles before the piece is stored.
      rec.points.clear();
      rec.nPoints = 0;
      rec.outlineOnDemand = 0;
      if (d.BuildEllipsePoints(&rec, 1) <= 0) return -1;
      return d.AppendEllipse(&rec, false);
    };
    first = add(c.start, sweep1);
    if (first < 0) return 0;
    second = add(a, sweep2);
  } else {
    return 0;
  }
  if (second < 0) {
    // Nothing changes: the first piece is taken out again.
    if (kind == FIG_LINE) d.m_Lines.Truncate(before);
    else if (kind == FIG_CIRCLE) d.m_Circles.Truncate(before);
    else d.m_Ellipses.Truncate(before);
    return 0;
  }
  // The undo step is opened only when both pieces exist, so a refused division leaves no step in
  // the log.
  UndoStepGuard step(d);
  if (kind == FIG_LINE) {
    // A segment is divided as the free line it becomes when its polyline
    // falls apart.
    DissolvePolylineKeepLines(d, index, 0);
    index = DocLines(d).FreeLineOf(index);
    if (index < 0) {
      d.m_Lines.Truncate(before);
      return 0;
    }
  }
  // The deletion and the two additions share one step, so a single undo restores the undivided
  // figure.
  RecordFig(d, kind, UNDO_DELETED, index);
  RecordFig(d, kind, UNDO_ADDED, first);
  RecordFig(d, kind, UNDO_ADDED, second);
  return 2;
}

void ContextCommands::OnDivide() {
  int kind = 0, index = -1;
  // A polyline's segment is kept as a segment, and DivideAt divides just that one.
  if (!Picked(&kind, &index, false) || !Editable(kind, index)) return;
  Suspend(kCmdContextDivide);
  DivideAt(kind, index, m_pick.point);
  Resume();
}

// ---- vertex move ------------------------------------------------------------------------------

int ContextCommands::ChooseVertex(int kind, int index, const tagBPOINT& click,
                                  std::vector<tagBPOINT>* fixed) {
  CDrawDoc& d = Doc();
  // Returns the number of the vertex nearest the click and fills fixed with the neighbours that
  // stay in place, one for an end and two for an inner vertex. The drag display draws a rubber
  // line to each. -1 means that no vertex can be moved.
  fixed->clear();
  if (kind == FIG_LINE) {
    const tagBLINE l = DocLines(d).Line(index);
    const tagBPOINT* near = GeoNearerEnd(&l, &click);
    const bool second = near == &l.p2;
    // For a line the moving end is the one nearer the click, 0 for p1 and 1 for p2, and the other
    // end is fixed.
    fixed->push_back(second ? l.p1 : l.p2);
    return second ? 1 : 0;
  }
  if (kind != FIG_POLYLINE) return -1;
  const std::vector<tagBPOINT> pts = PolylinePoints(d.m_Polylines[index]);
  const int n = static_cast<int>(pts.size());
  if (n < 2) return -1;
  int v = GeoNearestPointIndex(&click, pts.data(), n);
  const bool closed = n > 2 && GeoPointsEqual(&pts.front(), &pts.back());
  if (closed) {
    // The last point of a closed polyline repeats the first, so both are treated as vertex 0. For
    // the points A B C D A a click near A gives vertex 0 with the neighbours D and B.
    if (v == n - 1) v = 0;
    fixed->push_back(pts[v == 0 ? n - 2 : v - 1]);
    fixed->push_back(pts[v + 1]);
  } else if (v == 0) {
    fixed->push_back(pts[1]);
  } else if (v == n - 1) {
    fixed->push_back(pts[n - 2]);
  } else {
    fixed->push_back(pts[v - 1]);
    fixed->push_back(pts[v + 1]);
  }
  return v;
}

void ContextCommands::OnMoveVertex() {
  int kind = 0, index = -1;
  // A segment is replaced by its polyline here, so the vertex shared by two segments moves in
  // both.
  if (!Picked(&kind, &index, true) || (kind != FIG_LINE && kind != FIG_POLYLINE)) return;
  if (!Editable(kind, index)) return;
  CDrawDoc& d = Doc();
  const tagBPOINT click = m_pick.point;
  std::vector<tagBPOINT> fixed;
  const int vertex = ChooseVertex(kind, index, click, &fixed);
  if (vertex < 0) return;
  Suspend(ID_MOVE_VERTEX);
  if (!m_engine.BeginCommandCore(ID_MOVE_VERTEX, kFamilyEdit)) return;
  // The step routine works from these fields and not from the context pick, which may be set again
  // while the command runs.
  m_kind = kind;
  m_index = index;
  m_click = click;
  m_vertex = vertex;
  m_fixed = fixed;
  d.PickHost().PickEntityAt(d, kind, index);
  // The first fixed point anchors the rubber line; an inner vertex has a second one, which goes to
  // the drag display's reference point.
  m_engine.State().dragBasePoint = fixed[0];
  if (m_hooks.dragFields && fixed.size() > 1) m_hooks.dragFields->refPoint = fixed[1];
  m_engine.SetCommandPrompt(kPromptMoveVertex, 0, 0,
                            fixed.size() > 1 ? kDragTwoRubbers : kDragOneRubber, 0);
}

void ContextCommands::StepMoveVertex(int event) {
  CDrawDoc& d = Doc();
  // The entity may have been removed between the start and the click, so it is checked again
  // before its record is read.
  const bool live =
      ContextHasEntity(d, m_kind, m_index) && ContextEntityState(d, m_kind, m_index) >= 0;
  // Any event other than a point ends the command without a change.
  if (event != kEventPoint || !live || m_fixed.empty()) {
    ClearAllPicks();
    Resume();
    return;
  }
  ClearAllPicks();
  tagBPOINT p;
  Snapped(&p);
  // Dropping the vertex on its fixed neighbour would make an edge of no length, so nothing is
  // stored.
  if (GeoPointsEqual(&p, &m_fixed[0])) return;
  int added = -1;
  if (m_kind == FIG_LINE) {
    tagFIGLINE rec = DocLines(d).Record(m_index);
    rec.head.state = 1;
    // The moved end keeps its place, so the direction of the line does not turn round.
    rec.line = m_vertex == 1 ? tagBLINE{m_fixed[0], p} : tagBLINE{p, m_fixed[0]};
    added = d.AppendLine(&rec);
  } else {
    tagFIGPOLY rec = d.m_Polylines[m_index];
    std::vector<tagBPOINT> pts = PolylinePoints(rec);
    const int n = static_cast<int>(pts.size());
    if (m_vertex >= 0 && m_vertex < n) {
      const bool closed = n > 2 && GeoPointsEqual(&pts.front(), &pts.back());
      pts[m_vertex] = p;
      // A closed polyline stores its first point twice. Moving only one of the two would open it.
      if (closed && m_vertex == 0) pts[n - 1] = p;
      rec.head.state = 1;
      // As in AppendCopy, the new polyline has to get segments of its own and must not point to
      // those of the old one.
      rec.firstSegment = -1;
      rec.stretchFlags = {};
      const int lines = d.m_Lines.Count();
      const int polys = d.m_Polylines.Count();
      added = d.AppendPolyline(n, &rec, pts.data());
      if (added >= 0 && !d.ExplodePolyline(added)) {
        // If the segments cannot be made, both stores return to their former length and the
        // original polyline stays.
        d.m_Lines.Truncate(lines);
        d.m_Polylines.Truncate(polys);
        added = -1;
      }
    }
  }
  // Nothing was stored, so the old figure remains and no undo step is opened.
  if (added < 0) {
    Resume();
    return;
  }
  {
    UndoStepGuard step(d);
    int old = m_index;
    if (m_kind == FIG_LINE) {
      DissolvePolylineKeepLines(d, m_index, 0);
      old = DocLines(d).FreeLineOf(m_index);
    }
    if (old >= 0) {
      RecordFig(d, m_kind, UNDO_DELETED, old);
      RecordFig(d, m_kind, UNDO_ADDED, added);
    } else {
      d.m_Lines.Truncate(added);
    }
  }
  Resume();
}

// ---- radius change ------------------------------------------------------------------------------

void ContextCommands::OnChangeRadius() {
  int kind = 0, index = -1;
  // Arcs are circle records too and are accepted; ellipses are not.
  if (!Picked(&kind, &index, false) || kind != FIG_CIRCLE) return;
  CDrawDoc& d = Doc();
  if (!Editable(kind, index)) {
    d.Painter().DrawEntityAt(d, kind, index, true);
    return;
  }
  Suspend(ID_CHANGE_RADIUS);
  if (!m_engine.BeginCommandCore(ID_CHANGE_RADIUS, kFamilyEdit)) return;
  m_kind = kind;
  m_index = index;
  // The centre is kept for the whole command, as the base of the drag display and for the new
  // radius.
  m_circle = d.m_Circles[index].circ;
  d.PickHost().PickEntityAt(d, kind, index);
  m_engine.State().dragBasePoint = {m_circle.cx, m_circle.cy};
  if (DragDisplayFields* f = m_hooks.dragFields) {
    // The drag display gets the start and opening angle, so that an arc is dragged as an arc and
    // not as a full circle.
    f->arcStart = m_circle.start;
    f->arcOpening = m_circle.sweep;
  }
  m_engine.SetCommandPrompt(kPromptChangeRadius, 0, 0, kDragRadius, 0);
}

void ContextCommands::StepChangeRadius(int event) {
  CDrawDoc& d = Doc();
  // Checks again that the circle still exists, since it may have been deleted after the command
  // began.
  const bool live = m_kind == FIG_CIRCLE && m_index >= 0 && m_index < d.m_Circles.Count() &&
                    d.m_Circles[m_index].head.state >= 0;
  if (event != kEventPoint || !live) {
    ClearAllPicks();
    Resume();
    return;
  }
  ClearAllPicks();
  tagBPOINT p;
  Snapped(&p);
  const tagBPOINT centre{m_circle.cx, m_circle.cy};
  // A click on the centre would give a radius of 0 and is ignored.
  if (GeoPointsEqual(&p, &centre)) return;
  tagFIGCIRC rec = d.m_Circles[m_index];
  rec.head.state = 1;
  // The circle passes through the clicked point: with the centre at (0, 0) a click at (3, 4) gives
  // r = 5. Centre, start and sweep are kept.
  rec.circ.r = GeoDistance(&centre, &p);
  const int added = d.AppendCircle(&rec);
  // The old circle is deleted only when the new one was stored, both in one undo step.
  if (added >= 0) LogReplace(FIG_CIRCLE, m_index, added);
  Resume();
}

}  // namespace tv
