// Paper, scale and units, the change of paper and scale, and the copy of a
// view area to the clipboard.
#include "cad/commands/paper_scale_commands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "cad/commands/shape_commands.h"
#include "cad/commands/transform_engine.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/engine_host.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/layers/scale_area_ops.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"
#include "cad/res/ids/command_ids.h"
#include "common/geometry/geo_textbox.h"
#include "common/geometry/paper.h"

namespace tv {

namespace {

constexpr int kCmdPaperAndScale = 32980;
constexpr int kCmdPaperSetting = 32914;
constexpr int kCmdScaleSettings = 32915;
constexpr int kCmdUnitsSettings = 32913;
constexpr int kCmdChangePaper = 32981;
constexpr int kCmdCopyArea = 33506;

constexpr int kPromptOrigin = 496;
constexpr int kPromptOriginCoords = 605;
constexpr int kPromptChangeArea = 645;
constexpr int kPromptCopyArea = 973;
constexpr unsigned kAskChange = 591;
constexpr unsigned kClipboardFailed = 786;
constexpr unsigned kBackupNote = 909;
constexpr unsigned kNoBackup = 5501;
constexpr unsigned kReadBackFailed = 5502;
constexpr unsigned kTransformFailed = 5503;

constexpr int kDragPoint = 11;
constexpr int kDragRect = 27;
constexpr int kDragCopyRect = 44;
constexpr int kStripPoint = 593;

constexpr unsigned kMbOk = 0;
constexpr unsigned kMbYesNo = 4;
constexpr unsigned kMbIconWarning = 0x30;
constexpr int kIdYes = 6;

// Layer group scales closer than this to the new scale count as unchanged and are not rescaled.
constexpr double kScaleSame = 0.001;


// The differences are signed, so a rectangle with its corners swapped gives a negative size and
// fails the "greater than zero" tests of the callers.
double Width(const tagBLINE& r) { return r.p2.x - r.p1.x; }
double Height(const tagBLINE& r) { return r.p2.y - r.p1.y; }

}  // namespace

// ---- numbers and papers ------------------------------------------------------------------

int NumParseScale(const char* text, double* value) {
  // Takes a whole positive number with an optional sign and blanks around it. On failure it
  // returns 0 and leaves *value as it was.
  if (!text) return 0;
  std::string_view s(text);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i == s.size()) return 0;
  // The digits are checked by hand because from_chars for a double would also take "2.5", "1e3" or
  // "inf".
  for (std::size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return 0;
  double v = 0;
  // The sign is cut off first, since from_chars does not accept a leading plus.
  const std::string_view digits = s.substr(i);
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return 0;
  if (s[0] == '-') v = -v;
  // Written as !(v > 0) so that zero and negative input both fail: "0" and "-5" are refused, "+50"
  // gives 50.
  if (!(v > 0) || v > 1e15) return 0;
  *value = v;
  return 1;
}

// Splits a scale into a whole number and a direction. 100 gives "100" and returns 0; 0.02 gives
// "50" and returns 1, meaning the reciprocal. The buffer must hold 128 bytes.
int PaperFormatScale(char* buf, double scale) {
  // Zero, negative and NaN scales are not inverted, which avoids a division by zero.
  const bool reciprocal = !(scale >= 1) && scale > 0;
  const double v = reciprocal ? 1.0 / scale : scale;
  std::snprintf(buf, 128, "%.0f", v);
  return reciprocal ? 1 : 0;
}

bool PaperEnableOrientation(int position, int extra) {
  // Positions 0 to 6 have an orientation, and so does the one further position that the caller
  // names in extra.
  return (position >= 0 && position < 7) || position == extra;
}

tagBLINE DocPaperRect(const CDrawDoc& doc) {
  const double* f = doc.m_Native.paperFrame;
  tagBLINE r{{f[0], f[1]}, {f[2], f[3]}};
  // A standard paper (m_nPaper 0 or more) takes its size from the paper table, not from the stored
  // frame. The stored frame counts for a negative index, provided that it has a real width and
  // height.
  if (doc.m_nPaper >= 0 || !(r.p2.x > r.p1.x && r.p2.y > r.p1.y)) {
    tagBLINE sheet{};
    PaperGetSize(doc.m_nPaper, &sheet);
    // If the table gives no width, the stored frame is returned after all.
    if (sheet.p2.x > sheet.p1.x) return sheet;
  }
  return r;
}

int SetPaperAndAnchor(CDrawDoc& doc, int anchor, int rotated, int position, int shift) {
  doc.m_Native.originPosition = anchor;
  tagBLINE rect{};
  int index = -1;
  // The position meaning "unspecified" moves down by shift: ApplyPaper passes 0, the change
  // command passes 1 because its list counts one less.
  if (position == PAPER_POSITION_UNSPECIFIED - shift) {
    // Without a named paper the sheet becomes the extents of the figures, so these are worked out
    // afresh first. The index then stays -1.
    doc.ApplyToAllFigs(BULK_EXTENTS, 0, 0);
    rect = {doc.m_ExtMin, doc.m_ExtMax};
    // An empty drawing, or one with only a horizontal line, has no area and cannot serve as a
    // sheet.
    if (!(rect.p2.x - rect.p1.x > 0) || !(rect.p2.y - rect.p1.y > 0)) return 0;
  } else {
    index = PaperIndexFromPosition(position, rotated);
    if (index < 0) return 0;
    PaperGetSize(index, &rect);
  }
  doc.m_nPaper = index;
  const double frame[4] = {rect.p1.x, rect.p1.y, rect.p2.x, rect.p2.y};
  std::copy(frame, frame + 4, doc.m_Native.paperFrame);
  std::copy(frame, frame + 4, doc.m_Native.appliedPaperFrame);
  doc.SetModifiedFlag();
  return 1;
}

// Applies m to the figures of one subfigure, or of one layer group when subfig is negative.
// Nothing to transform counts as success with *changed left false; a failed transform is undone
// and returns false.
bool TransformFigs(CDrawDoc& doc, const DimSettings& dim, const tagGEOMATRIX& m, int subfig,
                   int group, bool* changed) {
  if (changed) *changed = false;
  auto takes = [&](const tagFIGHEADS& h) {
    if (h.state < 0) return false;
    // Sixteen layers make a group, so layer 37 belongs to group 37 / 16 = 2.
    return subfig >= 0 ? h.subfig == subfig : h.layer / 16 == group;
  };
  PickLists lists(doc);
  auto pick = [&](auto& list, auto& store, int kind) {
    const int n = store.Count();
    for (int i = 0; i < n; ++i) {
      const auto& rec = store[i];
      if (!takes(rec.head)) continue;
      list.Add(list.Make(kind, i));
    }
  };
  pick(lists.lines, doc.m_Lines, FIG_LINE);
  pick(lists.polylines, doc.m_Polylines, FIG_POLYLINE);
  pick(lists.circles, doc.m_Circles, FIG_CIRCLE);
  pick(lists.ellipses, doc.m_Ellipses, FIG_ELLIPSE);
  pick(lists.marks, doc.m_Marks, FIG_POINT);
  pick(lists.texts, doc.m_Texts, FIG_TEXT);
  pick(lists.dims, doc.m_Dims, FIG_DIM);
  pick(lists.angDims, doc.m_AngDims, FIG_ANGDIM);
  pick(lists.leaders, doc.m_Leaders, FIG_LEADER);
  pick(lists.balloons, doc.m_Balloons, FIG_BALLOON);
  pick(lists.hatches, doc.m_Hatches, FIG_HATCH);
  pick(lists.curves, doc.m_Curves, FIG_CURVE);
  // The image is considered only for a subfigure; a call for a layer group leaves it alone.
  const bool image = subfig >= 0 && SxfImageIsLive(&doc.m_SxfImage) &&
                     doc.m_SxfImage.head.subfig == subfig;
  if (!lists.AnyPickListNonEmpty() && !image) return true;
  if (lists.AnyPickListNonEmpty()) {
    // The counter before the step tells the rollback below how far to undo.
    const int mark = doc.UndoStepCounter();
    int r = 0;
    {
      // The guard sits in its own block so that the undo step is closed before a failure undoes
      // it.
      UndoStepGuard step(doc);
      SelectionTransform xf(doc, lists, dim);
      tagGEOMATRIX copy = m;
      r = xf.TransformSelection(&copy, 0, 0, true);
    }
    if (r == 0) {
      // Half a transform is no drawing: the step is taken back whole.
      while (doc.UndoStepCounter() > mark && doc.CanUndo()) doc.UndoStep(false);
      doc.TrimUndoLog();
      return false;
    }
  }
  if (image) {
    tagSXFIMAGE& im = doc.m_SxfImage;
    // The image is in no pick list, so its corners are moved here and its width, height and angle
    // are then derived from them to stay in agreement.
    for (tagBPOINT& c : im.corners) GeoMatrixApply(&m, &c);
    im.width = GeoDistance(&im.corners[0], &im.corners[1]);
    im.height = GeoDistance(&im.corners[0], &im.corners[3]);
    im.angle = std::atan2(im.corners[1].y - im.corners[0].y, im.corners[1].x - im.corners[0].x) *
               180.0 / 3.14159265358979323846;
    // atan2 gives -180 to 180 degrees; negative results move into the upper half, so -90 becomes
    // 270.
    if (im.angle < 0) im.angle += 360.0;
    doc.NoteFigChange();
  }
  doc.SetModifiedFlag();
  if (changed) *changed = true;
  return true;
}

// ---- dialogs' data ---------------------------------------------------------------------

void ScaleChoice::Preset(double s) {
  char buf[128];
  kind = PaperFormatScale(buf, s);
  text = buf;
}

// Ok also fills value from the text, so it has to succeed before the scale is used; the dialog
// handlers below test it first.
bool ScaleChoice::Ok() { return NumParseScale(text.c_str(), &value) != 0; }

void CPaperScaleDlgData::OnPaperChanged() {
  // A paper without a choice of orientation falls back to 0, so an earlier turned setting is not
  // carried over to it.
  if (!OrientationEnabled()) orientation = 0;
}

void CPaperDlgData::OnPaperChanged() {
  if (!OrientationEnabled()) orientation = 0;
}

std::string CPaperDlgData::InfoText(double w, double h, double ox, double oy) {
  // "ｻｲｽﾞ: %g, %g  原点: %g, %g mm" in CP932.
  char buf[160];
  // The Japanese words are given as byte escapes, which keeps the text independent of the encoding
  // of the source.
  std::snprintf(buf, sizeof buf, "\xbb\xb2\xbd\xde: %g, %g  \x8c\xb4\x93\x5f: %g, %g mm", w, h, ox,
                oy);
  return buf;
}

void CChangeScaleDlgData::OnPaperChanged() {
  if (!OrientationEnabled()) orientation = 0;
}

// Proposes a scale at which the picked area fits the chosen paper. For scale 100, an area of 600 x
// 300 and a sheet of 420 x 297, m is min(0.7, 0.99) = 0.7, s is about 142.9 and the proposal is
// 145.
bool CChangeScaleDlgData::CalculateScale() {
  // With an unspecified paper there is nothing to fit into, and a set lock also leaves the scale
  // text untouched.
  if (position == kUnspecified || calcLock != 0) return false;
  if (!(areaWidth > 0) || !(areaHeight > 0)) return false;
  tagBLINE paper{};
  PaperGetSize(PaperIndexFromPosition(position, orientation), &paper);
  const double W = Width(paper), H = Height(paper);
  if (!(W > 0) || !(H > 0)) return false;
  const double m = std::min(W / areaWidth, H / areaHeight);
  const double s = drawingScale / m;
  char buf[128];
  if (s >= 1) {
    scale.kind = 0;
    // Goes to the next multiple of 5 strictly above s, so an exact fit still gains some margin:
    // 200 becomes (40 + 1) * 5 = 205.
    std::snprintf(buf, sizeof buf, "%.0f", (std::trunc(s / 5) + 1) * 5);
  } else {
    scale.kind = 1;
    std::snprintf(buf, sizeof buf, "%.0f", 1.0 / s);
    double n = 0;
    // The reciprocal is read back after rounding so that one is taken off the rounded number. For
    // s = 0.24, 1 / s is about 4.17, rounds to 4 and is proposed as 3.
    std::from_chars(buf, buf + std::strlen(buf), n);
    std::snprintf(buf, sizeof buf, "%.0f", n - 1);
  }
  scale.text = buf;
  return true;
}

// The factors stand in the order text, end marks, dimension values, markers. Going from scale 50
// to 100 gives 0.5, and 0 stands for a size not chosen for change. The last three need the details
// switched on as well.
std::array<double, 4> CChangeScaleDlgData::SizeFactors(double newScale) const {
  const double f = drawingScale / newScale;
  return {changeTextSize ? f : 0.0, details && changeEndMarks ? f : 0.0,
          details && moveDimValues ? f : 0.0, details && changeMarkers ? f : 0.0};
}

// ---- the commands ------------------------------------------------------------------------

PaperScaleCommands::PaperScaleCommands(CommandEngine& engine, SnapEngine& snap,
                                       DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

const std::vector<int>& PaperScaleCommands::CommandIds() {
  static const std::vector<int> ids = {kCmdPaperAndScale, kCmdPaperSetting, kCmdScaleSettings,
                                       kCmdUnitsSettings, kCmdChangePaper,  kCmdCopyArea};
  return ids;
}

std::size_t PaperScaleCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnPaperAndScale") return [this] { OnPaperAndScale(); };
    if (name == "OnPaperSetting") return [this] { OnPaperSetting(); };
    if (name == "OnScaleSettings") return [this] { OnScaleSettings(); };
    if (name == "OnUnitsSettings") return [this] { OnUnitsSettings(); };
    if (name == "OnChangePaperScale") return [this] { OnChangePaperScale(); };
    if (name == "OnCopyAreaToClipboard") return [this] { OnCopyAreaToClipboard(); };
    return nullptr;
  });
  // Only the area copy has an update handler, because it alone can be disabled by a setting.
  docMap.OnUpdate(kCmdCopyArea, [this](CmdUI& ui) { OnUpdateCopyAreaToClipboard(ui); });
  StepRegistry& steps = m_engine.Steps();
  // Three of the six commands need points in the drawing and get a step function; the others
  // finish within their dialog handler.
  steps.Set(StepId::PaperSetting, [this](CommandEngine&, int e) { StepPaperSetting(e); });
  steps.Set(StepId::ChangePaperAndScale,
            [this](CommandEngine&, int e) { StepChangePaperAndScale(e); });
  steps.Set(StepId::CopyAreaToClipboard,
            [this](CommandEngine&, int e) { StepCopyAreaToClipboard(e); });
  return n;
}

int PaperScaleCommands::Message(unsigned id, unsigned flags) {
  return m_engine.Host().MessageBox(Doc().LoadString(id), flags);
}

void PaperScaleCommands::PaperStatus() {
  if (m_hooks.updatePanes) m_hooks.updatePanes();
}

bool PaperScaleCommands::ApplyPaper(int anchor, int rotated, int position) {
  CDrawDoc& d = Doc();
  // A refused paper returns before any hook is called or the origin is moved.
  if (!SetPaperAndAnchor(d, anchor, rotated, position, 0)) return false;
  if (m_hooks.paperChanged) m_hooks.paperChanged();
  // Anchors 0 to 8 put the origin on a point of the new sheet. Any other value, such as the -1
  // that SetOrigin stores, keeps the origin where it is.
  if (anchor >= 0 && anchor <= 8) {
    const tagBLINE r = DocPaperRect(d);
    GeoAnchorPointOfRect(anchor, &r, &d.m_Origin);
  }
  if (m_hooks.refreshView) m_hooks.refreshView();
  return true;
}

// Brings one or all layer groups to the document's current scale, so SetScale stores that scale
// first. With changeFigures the figures are resized by old scale / new scale: from 100 to 50 they
// become twice as large on the sheet and keep their real sizes.
bool PaperScaleCommands::RescaleLayerGroups(bool allGroups, bool changeFigures) {
  CDrawDoc& d = Doc();
  const double s = d.m_dCurScale;
  const int writeGroup = d.m_nCurLayer / 16;
  bool any = false;
  for (int g = 0; g < DOC_LAYER_GROUPS; ++g) {
    if (!allGroups && g != writeGroup) continue;
    tagLAYERGROUP& group = d.m_LayerGroups[g];
    if (std::fabs(group.scale - s) < kScaleSame) continue;
    const double r = group.scale / s;
    // A ratio that is infinite, NaN or not positive cannot scale figures; the group then only
    // takes over the new scale.
    if (changeFigures && std::isfinite(r) && r > 0) {
      const tagBPOINT zero{0, 0};
      tagGEOMATRIX m;
      GeoMatrixInit(&m);
      // The figures are scaled about the coordinate zero, not about the document's origin.
      GeoMatrixScale(&zero, r, r, &m);
      if (!TransformFigs(d, m_engine.Settings().dim, m, -1, g)) {
        Message(kTransformFailed, kMbOk | kMbIconWarning);
        // TransformFigs has undone its own work, so the group keeps its old scale and still
        // matches its figures. The other groups go on.
        continue;
      }
    }
    group.scale = s;
    any = true;
  }
  if (any) {
    m_engine.EndCommand(true);
    m_engine.ResetCommand(true);
    // The group scales are set without undo records. Undoing just the figures would bring them
    // back at the old size under the new scale, so the log is emptied.
    d.ClearUndoLog();
    d.SetModifiedFlag();
    if (m_hooks.refreshView) m_hooks.refreshView();
  }
  return any;
}

void PaperScaleCommands::RescaleCommandSizes() {
  // These commands take their option values again under the new scale or unit; other running
  // commands are left alone. Callers therefore store the new values first.
  switch (m_engine.nCommand) {
    case 32813:
    case 32814:
    case 32837:
    case 32956:
      if (m_hooks.takeOptions) m_hooks.takeOptions();
      break;
    default:
      break;
  }
}

void PaperScaleCommands::SetScale(double scale, int groupMode, int changeFigures) {
  CDrawDoc& d = Doc();
  if (d.m_dDisplayScale != scale || d.m_dCurScale != scale) d.SetModifiedFlag();
  // Both scales are set before the groups are treated, since RescaleLayerGroups compares against
  // m_dCurScale.
  d.m_dDisplayScale = d.m_dCurScale = scale;
  m_settings.groupMode = groupMode;
  m_settings.changeFigures = changeFigures;
  if (groupMode != kGroupsUnchanged)
    RescaleLayerGroups(groupMode == kGroupsAll, changeFigures != 0);
  RescaleCommandSizes();
}

// ---- 32980 ------------------------------------------------------------------------------------

void PaperScaleCommands::OnPaperAndScale() {
  CDrawDoc& d = Doc();
  CPaperScaleDlgData data;
  data.position = PaperSplitIndex(d.m_nPaper, &data.orientation);
  data.anchor = d.m_Native.originPosition;
  data.scale.Preset(d.m_dDisplayScale);
  data.unit = d.m_nLengthUnit;
  data.digits = m_settings.digits;
  data.groupMode = m_settings.groupMode;
  data.changeFigures = m_settings.changeFigures;
  // Without a dialog hook the preset data counts as accepted; any result but 1 leaves the document
  // as it is.
  if (!m_hooks.runPaperScaleDialog || m_hooks.runPaperScaleDialog(data) != 1) return;
  // An unreadable scale stops here, before paper, unit or settings have been touched.
  if (!data.scale.Ok()) return;
  ApplyPaper(data.anchor, data.orientation, data.position);
  m_settings.digits = data.digits;
  m_settings.unit = data.unit;
  if (d.m_nLengthUnit != data.unit) d.SetModifiedFlag();
  // The unit is stored ahead of SetScale, which ends by having the running command take its
  // options again.
  d.m_nLengthUnit = data.unit;
  SetScale(data.scale.Scale(), data.groupMode, data.changeFigures);
  if (m_hooks.saveSettings) m_hooks.saveSettings(m_settings);
  PaperStatus();
  if (m_hooks.numberFormatChanged) m_hooks.numberFormatChanged();
}

// ---- 32914 ------------------------------------------------------------------------------------

void PaperScaleCommands::OnPaperSetting() {
  CDrawDoc& d = Doc();
  CPaperDlgData data;
  data.position = PaperSplitIndex(d.m_nPaper, &data.orientation);
  data.anchor = d.m_Native.originPosition;
  const tagBLINE r = DocPaperRect(d);
  data.info = CPaperDlgData::InfoText(Width(r), Height(r), d.m_Origin.x, d.m_Origin.y);
  // Here a missing hook means cancel, unlike the other dialogs of this class.
  const int result = m_hooks.runPaperDialog ? m_hooks.runPaperDialog(data) : kPaperDlgCancel;
  if (result == kPaperDlgOk) {
    ApplyPaper(data.anchor, data.orientation, data.position);
    PaperStatus();
    return;
  }
  if (result != kPaperDlgPickOrigin) return;
  // The running command waits (it resumes once the origin is set).
  m_engine.InterruptCommand(true, kCmdPaperSetting);
  if (!m_engine.BeginCommandCore(kCmdPaperSetting, 0)) return;
  m_engine.SetCommandPrompt(kPromptOrigin, 0, 0, kDragPoint, 0);
  m_engine.ShowOptionBar(kStripPoint, 0, 0);
}

// Ends the origin input and lets the interrupted command resume. The position -1 records that the
// origin is a free point and no longer tied to the sheet.
void PaperScaleCommands::SetOrigin(const tagBPOINT& p) {
  CDrawDoc& d = Doc();
  d.m_Origin = p;
  d.m_Native.originPosition = -1;
  d.SetModifiedFlag();
  ClearMarks();
  if (m_hooks.refreshView) m_hooks.refreshView();
  m_engine.InterruptCommand(false, 0);
}

// A plain click only marks a candidate and finishing takes it as the origin. A click with Ctrl
// asks which coordinates the point should have and derives the origin from them.
void PaperScaleCommands::StepPaperSetting(int event) {
  CDrawDoc& d = Doc();
  PickLists& L = m_sel.lists;
  if (event == kEventPoint) {
    tagBPOINT p;
    Snapped(&p);
    // Earlier marks are removed first, so the finish event finds just the latest point.
    ClearMarks();
    Mark(p, 0, -1);
    if (!m_engine.Host().IsKeyDown(kKeyControl)) {
      m_engine.ShowPrompt(kPromptOrigin);
      return;
    }
    // The picked point's coordinates as the user reads them: from the
    // origin, turned by the axis angle, at the scale in the length unit.
    const double a = -AxisAngle() * 3.14159265358979323846 / 180.0;
    // With an axis angle of 90 degrees, a point 10 to the right of the origin reads as x = 0, y =
    // -10 before the unit conversion.
    const double dx = p.x - d.m_Origin.x, dy = p.y - d.m_Origin.y;
    double x = DocUnit(dx * std::cos(a) - dy * std::sin(a));
    double y = DocUnit(dx * std::sin(a) + dy * std::cos(a));
    // In the surveying convention the first coordinate is the northing.
    const bool survey = d.Angles().SurveyConvention() != 0;
    if (survey) std::swap(x, y);
    m_engine.ShowPrompt(kPromptOriginCoords);
    // After a cancelled dialog the mark remains, so finishing can still take the point itself as
    // the origin.
    if (!m_hooks.runCoordDialog || m_hooks.runCoordDialog(p, &x, &y) != 1) {
      m_engine.ShowPrompt(kPromptOrigin);
      return;
    }
    // Undoes the swap made for display, so that x and y are again along the drawing's own axes.
    if (survey) std::swap(x, y);
    const double lx = DocLength(x), ly = DocLength(y);
    const double b = -a;
    // The typed lengths are turned back by the axis angle, and the origin is set that far behind
    // the point. Without rotation or scaling, point (100, 50) typed as 20, 10 puts the origin at
    // (80, 40).
    const tagBPOINT off{lx * std::cos(b) - ly * std::sin(b), lx * std::sin(b) + ly * std::cos(b)};
    SetOrigin({p.x - off.x, p.y - off.y});
    return;
  }
  if (event == kEventFinish) {
    if (!L.marks.empty()) {
      SetOrigin(L.marks.back().pt);
      return;
    }
    // Finishing without a marked point leaves the origin alone and only resumes the waiting
    // command.
    ClearMarks();
    m_engine.InterruptCommand(false, 0);
  }
}

// ---- 32915 and 32913 -----------------------------------------------------------------------

void PaperScaleCommands::OnScaleSettings() {
  CDrawDoc& d = Doc();
  CScaleDlgData data;
  data.scale.Preset(d.m_dDisplayScale);
  data.groupMode = m_settings.groupMode;
  data.changeFigures = m_settings.changeFigures;
  if (!m_hooks.runScaleDialog || m_hooks.runScaleDialog(data) != 1) return;
  // Text that does not parse as a scale is dropped without changing the document or the settings.
  if (!data.scale.Ok()) return;
  SetScale(data.scale.Scale(), data.groupMode, data.changeFigures);
  if (m_hooks.saveSettings) m_hooks.saveSettings(m_settings);
  PaperStatus();
}

void PaperScaleCommands::OnUnitsSettings() {
  CDrawDoc& d = Doc();
  CUnitDlgData data;
  data.digits = m_settings.digits;
  data.unit = d.m_nLengthUnit;
  if (!m_hooks.runUnitDialog || m_hooks.runUnitDialog(data) != 1) return;
  // The dialog's values are limited before they are stored: digits to 0..4, the unit to 0..2.
  m_settings.digits = std::clamp(data.digits, 0, 4);
  m_settings.unit = std::clamp(data.unit, 0, 2);
  if (d.m_nLengthUnit != m_settings.unit) d.SetModifiedFlag();
  d.m_nLengthUnit = m_settings.unit;
  // The scale is unchanged, so SetScale is not run and the command sizes are refreshed directly
  // for the new unit.
  RescaleCommandSizes();
  if (m_hooks.saveSettings) m_hooks.saveSettings(m_settings);
  PaperStatus();
  if (m_hooks.numberFormatChanged) m_hooks.numberFormatChanged();
}

// ---- 32981 ------------------------------------------------------------------------------------

void PaperScaleCommands::OnChangePaperScale() {
  if (Message(kAskChange, kMbYesNo | kMbIconWarning) != kIdYes) return;
  // The command's start writes the automatic backup; the change runs only
  // when it was written (an unset time afterwards tells that none was).
  AutoSaveSettings& backup = m_engine.autoSave;
  const double lastBackup = backup.lastSave;
  // NaN serves as "not written yet": if it is still there after StartCommand, no backup was made.
  backup.lastSave = std::nan("");
  const bool started = StartCommand(kCmdChangePaper);
  const bool written = started && !std::isnan(backup.lastSave);
  // Without a new backup the earlier time is put back, so that no NaN stays in the settings.
  if (std::isnan(backup.lastSave)) backup.lastSave = lastBackup;
  if (!started) return;
  // The command is already running at this point and has to be ended, while one that failed to
  // start needs only the return above.
  if (!written) {
    Message(kNoBackup, kMbOk | kMbIconWarning);
    m_engine.EndCommand(true);
    m_engine.ResetCommand(true);
    return;
  }
  m_engine.SetCommandPrompt(kPromptChangeArea, 1, 2, kDragPoint, 0);
  m_engine.SetPickKindMask(0);
  ShowCommandStrip(kCmdChangePaper);
}

// Writes the area to a file, takes out the figures, sets paper and scales, and reads the file back
// at the middle of the sheet. On failure after the removal, figures, paper and scales are restored
// and false is returned.
bool PaperScaleCommands::ChangePaperAndScale(const tagBPOINT outline[5],
                                             const CChangeScaleDlgData& data) {
  CDrawDoc& d = Doc();
  const double oldScale = d.m_dDisplayScale;
  const double s = data.scale.Scale();
  // Both file hooks are required before anything is touched, since figures written but not
  // readable would be lost to the drawing.
  if (!(s > 0) || !m_hooks.writeAreaFile || !m_hooks.readAreaFile) return false;
  auto wait = [&](bool on) {
    if (m_hooks.waitCursor) m_hooks.waitCursor(on);
  };
  std::array<double, 4> factors = data.SizeFactors(s);
  std::string path;
  wait(true);
  const bool written = m_hooks.writeAreaFile(outline, factors, &path);
  // The picks refer to figures that are about to be removed, so they go first.
  ClearAllPicks();
  if (!written) {
    wait(false);
    return false;
  }
  // Paper, frames, origin and scales are set directly, without undo records here; this copy is
  // what a failed read puts back.
  struct Saved {
    int paper;
    double frame[4], applied[4];
    int anchor;
    tagBPOINT origin;
    double scale, cur;
    double groups[DOC_LAYER_GROUPS];
    std::vector<double> subfigs;
  } saved{};
  saved.paper = d.m_nPaper;
  std::copy(d.m_Native.paperFrame, d.m_Native.paperFrame + 4, saved.frame);
  std::copy(d.m_Native.appliedPaperFrame, d.m_Native.appliedPaperFrame + 4, saved.applied);
  saved.anchor = d.m_Native.originPosition;
  saved.origin = d.m_Origin;
  saved.scale = d.m_dDisplayScale;
  saved.cur = d.m_dCurScale;
  for (int g = 0; g < DOC_LAYER_GROUPS; ++g) saved.groups[g] = d.m_LayerGroups[g].scale;
  for (int i = 0; i < d.m_Subfigs.Count(); ++i) saved.subfigs.push_back(d.m_Subfigs[i].scale);

  // The old entities are taken out in one undo step, so that a failed read
  // brings them back.
  const int mark = d.UndoStepCounter();
  bool ok = true;
  {
    UndoStepGuard step(d);
    auto drop = [&](auto& store, int kind) {
      for (int i = 0; i < store.Count(); ++i) {
        const auto& rec = store[i];
        if (rec.head.state < 0) continue;
        // A record that cannot be made ends the whole removal; ok then keeps the remaining kinds
        // and the reading from running.
        if (d.AddUndoRecord(kind, i, UNDO_DELETED) == 0) {
          ok = false;
          return;
        }
      }
    };
    drop(d.m_Lines, FIG_LINE);
    if (ok) drop(d.m_Polylines, FIG_POLYLINE);
    if (ok) drop(d.m_Circles, FIG_CIRCLE);
    if (ok) drop(d.m_Ellipses, FIG_ELLIPSE);
    if (ok) drop(d.m_Marks, FIG_POINT);
    if (ok) drop(d.m_Texts, FIG_TEXT);
    if (ok) drop(d.m_Dims, FIG_DIM);
    if (ok) drop(d.m_AngDims, FIG_ANGDIM);
    if (ok) drop(d.m_Leaders, FIG_LEADER);
    if (ok) drop(d.m_Balloons, FIG_BALLOON);
    if (ok) drop(d.m_Hatches, FIG_HATCH);
    if (ok) drop(d.m_Curves, FIG_CURVE);
    if (ok) {
      // A named paper is set before the reading because its middle is the target point. An
      // unspecified one has to wait until the new figures exist.
      if (data.position != CChangeScaleDlgData::kUnspecified)
        SetPaperAndAnchor(d, d.m_Native.originPosition, data.orientation, data.position, 1);
      d.m_dDisplayScale = d.m_dCurScale = s;
      for (tagLAYERGROUP& g : d.m_LayerGroups) g.scale = s;
      const tagBLINE paper = DocPaperRect(d);
      const tagBPOINT centre{(paper.p1.x + paper.p2.x) / 2, (paper.p1.y + paper.p2.y) / 2};
      // The default text size counts only together with the text size change itself.
      ok = m_hooks.readAreaFile(path, centre, data.changeTextSize && data.defaultTextSize);
    }
  }
  wait(false);
  // The undo guard's block has ended, so the step is closed and can be undone whole.
  if (!ok) {
    while (d.UndoStepCounter() > mark && d.CanUndo()) d.UndoStep(false);
    d.TrimUndoLog();
    d.m_nPaper = saved.paper;
    std::copy(saved.frame, saved.frame + 4, d.m_Native.paperFrame);
    std::copy(saved.applied, saved.applied + 4, d.m_Native.appliedPaperFrame);
    d.m_Native.originPosition = saved.anchor;
    d.m_Origin = saved.origin;
    d.m_dDisplayScale = saved.scale;
    d.m_dCurScale = saved.cur;
    for (int g = 0; g < DOC_LAYER_GROUPS; ++g) d.m_LayerGroups[g].scale = saved.groups[g];
    // Both counts are checked, because the number of subfigures may differ from that at the time
    // of saving.
    for (int i = 0; i < d.m_Subfigs.Count() && i < static_cast<int>(saved.subfigs.size()); ++i)
      d.m_Subfigs[i].scale = saved.subfigs[static_cast<std::size_t>(i)];
    // Paper and view may already have followed the new values, so they are told again after the
    // restore.
    if (m_hooks.paperChanged) m_hooks.paperChanged();
    if (m_hooks.refreshView) m_hooks.refreshView();
    Message(kReadBackFailed, kMbOk | kMbIconWarning);
    return false;
  }
  // Now that the figures have been read back, their extents can become the sheet.
  if (data.position == CChangeScaleDlgData::kUnspecified)
    SetPaperAndAnchor(d, d.m_Native.originPosition, data.orientation, data.position, 1);
  // Entry 0 is passed over, and entries whose state is not positive keep their scale.
  for (int i = 1; i < d.m_Subfigs.Count(); ++i)
    if (d.m_Subfigs[i].state > 0) d.m_Subfigs[i].scale = d.m_dCurScale;
  SyncScaleAreasWithSubfigs(d);
  (void)oldScale;
  // The old paper and scales are not in the log; undoing the figures alone would place them on the
  // wrong sheet.
  d.ClearUndoLog();
  d.SetModifiedFlag();
  if (m_hooks.paperChanged) m_hooks.paperChanged();
  if (m_hooks.refreshView) m_hooks.refreshView();
  PaperStatus();
  return true;
}

// Step 1 takes the first corner; step 2 takes the opposite one, runs the dialog and makes the
// change. A cancelled or failed change returns to step 1 for a new area.
void PaperScaleCommands::StepChangePaperAndScale(int event) {
  int& step = StepRef();
  PickLists& L = m_sel.lists;
  if (event == kEventBack) {
    if (step == 2) {
      RemoveLastMark();
      step = 1;
    }
    m_engine.SetCommandPrompt(kPromptChangeArea, 1, 2, kDragPoint, 0);
    return;
  }
  if (event != kEventPoint) return;
  if (step <= 1) {
    tagBPOINT p;
    Snapped(&p);
    ClearMarks();
    Mark(p, 0, -1);
    m_first = p;
    step = 2;
    m_engine.SetCommandPrompt(kPromptChangeArea, 2, 2, kDragRect, 0);
    return;
  }
  // The first corner: the mark placed for it (the select-all entry places
  // its own).
  const tagBPOINT first = L.marks.empty() ? m_first : L.marks.front().pt;
  // When the engine's area start is the marked first corner, the raw click is taken as the second
  // one; otherwise the click is snapped.
  tagBPOINT second = m_engine.State().clickPoint;
  if (L.marks.empty() || m_engine.State().areaStart.x != first.x ||
      m_engine.State().areaStart.y != first.y)
    Snapped(&second);
  // An area without width or height is ignored, and the command keeps waiting in step 2 for
  // another corner.
  if (second.x == first.x || second.y == first.y) return;
  tagBPOINT size{0, 0};
  tagBPOINT outline[5];
  CmdAxisRectFromCorners(second, &size, outline, first, AxisAngle());
  // The sides follow the axis angle, so corners that differ in x and y can still span nothing:
  // with axes at 45 degrees, (0, 0) and (10, 10) lie on one side.
  if (!(std::fabs(size.x) > 0) || !(std::fabs(size.y) > 0)) return;
  CDrawDoc& d = Doc();
  // The four sides show the area while the dialog is open and are removed as soon as it closes.
  for (int i = 0; i < 4; ++i) d.m_TempLines.push_back({outline[i], outline[i + 1]});
  CChangeScaleDlgData data;
  data.drawingScale = d.m_dDisplayScale;
  data.areaWidth = std::fabs(size.x);
  data.areaHeight = std::fabs(size.y);
  data.position = PaperSplitIndex(d.m_nPaper, &data.orientation);
  // These positions become the dialog's own unspecified value, which goes with orientation 0.
  if (data.position >= PAPER_POSITION_UNSPECIFIED || data.position == 14) {
    data.position = CChangeScaleDlgData::kUnspecified;
    data.orientation = 0;
  }
  data.scale.Preset(d.m_dDisplayScale);
  data.changeTextSize = m_settings.changeTextSize;
  data.defaultTextSize = m_settings.defaultTextSize;
  data.changeEndMarks = m_settings.changeEndMarks;
  data.moveDimValues = m_settings.moveDimValues;
  data.changeMarkers = m_settings.changeMarkers;
  data.details = m_settings.details;
  // A missing hook gives 2, which is treated like a cancelled dialog.
  const int r = m_hooks.runChangeScaleDialog ? m_hooks.runChangeScaleDialog(data) : 2;
  d.m_TempLines.clear();
  // Whether the details are open is remembered even after a cancel, which is why the settings are
  // saved further down in every case.
  m_settings.details = data.details;
  bool changed = false;
  if (r == 1 && data.scale.Ok()) {
    m_settings.changeTextSize = data.changeTextSize;
    m_settings.defaultTextSize = data.defaultTextSize;
    // The detail choices are taken over only while they are switched on; otherwise the earlier
    // ones stay stored.
    if (data.details) {
      m_settings.changeEndMarks = data.changeEndMarks;
      m_settings.moveDimValues = data.moveDimValues;
      m_settings.changeMarkers = data.changeMarkers;
    }
    changed = ChangePaperAndScale(outline, data);
  }
  if (m_hooks.saveSettings) m_hooks.saveSettings(m_settings);
  ClearAllPicks();
  step = 1;
  if (changed) {
    // After a change the command ends. Otherwise it stays active and prompts for the first corner
    // again.
    m_engine.EndCommand(true);
    m_engine.ResetCommand(true);
    d.StatusNotice(kBackupNote, 0);
    return;
  }
  m_engine.SetCommandPrompt(kPromptChangeArea, 1, 2, kDragPoint, 0);
}

// ---- 33506 ------------------------------------------------------------------------------------

int PaperScaleCommands::CopyType() const {
  // The hook's value wins over the stored setting; 0 means that copying is switched off.
  return m_hooks.copyType ? m_hooks.copyType() : m_settings.copyType;
}

void PaperScaleCommands::OnUpdateCopyAreaToClipboard(CmdUI& ui) const { ui.Enable(CopyType() != 0); }

void PaperScaleCommands::OnCopyAreaToClipboard() {
  // The test is repeated here because the execute event calls this handler directly, without
  // passing the menu state.
  if (CopyType() == 0) return;
  if (!StartCommand(kCmdCopyArea)) return;
  m_engine.SetCommandPrompt(kPromptCopyArea, 1, 2, kDragPoint, 0);
  m_engine.ShowOptionBar(kStripPoint, 0, 0);
}

// Step 1 stores a corner together with the view window; step 2 copies the rectangle and goes back
// to step 1 for the next area.
void PaperScaleCommands::StepCopyAreaToClipboard(int event) {
  int& step = StepRef();
  auto prompt = [&] {
    if (step == 2) m_engine.SetCommandPrompt(kPromptCopyArea, 2, 2, kDragCopyRect, 0);
    else m_engine.SetCommandPrompt(kPromptCopyArea, 1, 2, kDragPoint, 0);
  };
  if (event == kEventExecute) {
    OnCopyAreaToClipboard();
    return;
  }
  if (event == kEventBack) {
    if (step == 2) {
      RemoveLastMark();
      step = 1;
    } else {
      ClearAllPicks();
    }
    prompt();
    return;
  }
  if (event != kEventPoint) return;
  tagBPOINT p;
  Snapped(&p);
  // Without a hook every window is the same row of zeros, so the comparison in step 2 never
  // reports a moved view.
  auto view = [&] { return m_hooks.viewWindow ? m_hooks.viewWindow() : std::array<double, 4>{}; };
  if (step <= 1) {
    ClearAllPicks();
    // Removes the outline that the previous copy left on the drawing.
    Doc().m_TempLines.clear();
    Mark(p, 0, -1);
    m_first = p;
    m_firstView = view();
    step = 2;
    prompt();
    return;
  }
  // Both corners must come from the same view. If it was moved or zoomed in between, or the
  // rectangle has no width or height, the input starts over.
  if (view() != m_firstView || (p.x == m_first.x && p.y == m_first.y) || p.x == m_first.x ||
      p.y == m_first.y) {
    ClearMarks();
    step = 1;
    prompt();
    return;
  }
  // The corners may be clicked in any order: (10, 80) and (60, 20) give lo (10, 20) and hi (60,
  // 80).
  const tagBPOINT lo{std::min(p.x, m_first.x), std::min(p.y, m_first.y)};
  const tagBPOINT hi{std::max(p.x, m_first.x), std::max(p.y, m_first.y)};
  // Picks and marks are cleared before the copy is made; the corner marks are set again
  // afterwards.
  ClearAllPicks();
  const bool copied =
      m_hooks.copyAreaToClipboard && m_hooks.copyAreaToClipboard(lo, hi, CopyType());
  // A missing copy hook is reported in the same way as a failed copy.
  if (!copied) Message(kClipboardFailed, kMbOk | kMbIconWarning);
  if (m_hooks.refreshView) m_hooks.refreshView();
  CDrawDoc& d = Doc();
  Mark(m_first, 0, -1);
  Mark(p, 0, -1);
  // The first corner is repeated at the end so that four lines close the rectangle. It stays
  // visible until the next first corner is clicked.
  const tagBPOINT c[5] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}, lo};
  for (int i = 0; i < 4; ++i) d.m_TempLines.push_back({c[i], c[i + 1]});
  step = 1;
  prompt();
}

}  // namespace tv
