// The measuring commands.
#include "cad/commands/measure_commands.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <utility>

#include "cad/annotation/dim_value.h"
#include "cad/annotation/hatch_commands.h"
#include "cad/annotation/text_entry.h"
#include "cad/commands/extend_commands.h"
#include "cad/commands/measure_info.h"
#include "cad/engine/axis_angle.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/command_settings.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/engine_host.h"
#include "cad/engine/number_input.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/outline_chain.h"
#include "cad/engine/pick.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/program_settings.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/model/meas_format.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "cad/res/ids/command_ids.h"
#include "common/geometry/geo_intersect.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// Distance in drawing coordinates below which two points count as the same: StepPointAngle refuses
// a repeated point by it, and SingleElementArea uses it to tell whether a polyline or curve is
// closed.
constexpr double kSame = 0.001;
constexpr int kDragPoint = 11;
constexpr int kDragPick = 13;
constexpr int kDragLine = 19;
constexpr int kStripInfo = 685;
constexpr int kStripDistance = 686;
constexpr int kStripPointDistance = 707;
constexpr int kStripArea = 522;
constexpr int kFamilyText = 32825;
constexpr int kFamilyFigure = 32828;
constexpr int kFamilyPoint = 32820;
constexpr int kCmdToggleCircumference = 33508;
constexpr unsigned kHintCtrlPick = 821;
// Lines (polyline segments too) and circles or arcs.
constexpr int kMaskLinesArcs = 18;

// Source literals are UTF-8 while the result texts are CP932, so a Japanese literal has to pass
// through here before it is joined to one.
std::string U(const char* s) { return cw::Utf8ToCp932(s); }

double Len(const tagBLINE& l) { return std::hypot(l.p2.x - l.p1.x, l.p2.y - l.p1.y); }

// Projects p onto the endless line through l, so the foot may lie beyond the line's ends. For the
// line (0,0)-(10,0) and p (12, 3), t is 120/100 = 1.2 and the foot is (12, 0).
tagBPOINT Foot(const tagBLINE& l, const tagBPOINT& p) {
  const double ex = l.p2.x - l.p1.x, ey = l.p2.y - l.p1.y;
  const double d = ex * ex + ey * ey;
  // A line of zero length has no direction to project on and would divide by zero; its start point
  // is returned instead.
  if (!(d > 0)) return l.p1;
  const double t = ((p.x - l.p1.x) * ex + (p.y - l.p1.y) * ey) / d;
  return {l.p1.x + t * ex, l.p1.y + t * ey};
}

// The result lies between -180 and 180, so a difference of two directions has to be wrapped by the
// caller, as AngleBetweenLines and CounterClockwiseSweep do.
double DirDeg(const tagBPOINT& from, const tagBPOINT& to) {
  return std::atan2(to.y - from.y, to.x - from.x) * GEO_DEG_PER_RAD;
}

// Indexed by the kind of a point mark, 0 to 6; StepCoordinateTotals tests against 6 before it
// reads a name, so a new entry needs that test changed too.
const char* const kMarkerNames[] = {"・", "○", "□", "△", "＊", "＋", "×"};

// A result on one tab: its option strip, caption and text, and its values
// (the bare ones the same).
InquiryData MeasOneTabResult(int strip, const std::string& caption, const std::string& text,
                             std::vector<std::string> values) {
  InquiryData d;
  d.SetResultMode(strip);
  d.tabCaptions = {caption};
  d.tabTexts = {text};
  d.values = std::move(values);
  d.bareValues = d.values;
  return d;
}

}  // namespace

// Digits, unit and area options are taken only for the strip that is given, so values belonging to
// a different strip do not overwrite them. The two check boxes at the end are taken for any strip.
void TakeMeasureOptions(MeasureSettings& s, MeasSettings& m, const OptionValues& v, int strip) {
  if (strip == kStripArea) {
    m.areaDecimals = std::clamp(v.nAreaDigits, 0, 4);
    m.areaTruncate = v.bAreaTruncate != 0;
    m.tsubo = v.bTsubo != 0;
  } else if (strip == kStripDistance || strip == kStripPointDistance) {
    m.lengthDecimals = std::clamp(v.nDistanceDigits, 0, 4);
    // The option counts units from 0 and the setting from 1: option 0 is stored as 1, and an
    // out-of-range 7 is clamped to 2 and stored as 3.
    m.measureUnit = std::clamp(v.nMeasureUnit, 0, 2) + 1;
  }
  s.MeasureOnCircumference = v.bPointOnCircle;
  s.TallySearch = v.bTextSearch;
}

void ClearMeasureTotals(MeasureSettings& s, MeasSettings& m) {
  s.MeasureDistanceTotal = 0;
  MeasResetAreaTotals(m);
}

// ---- pure parts -----------------------------------------------------------------------

bool MeasuredSegment(const DistancePick& a, const DistancePick& b, tagBLINE* out) {
  if (!a.isLine && !b.isLine) {
    *out = {a.point, b.point};
    return true;
  }
  // The segment starts at the free point whichever of the two was picked first, so DX and DY read
  // from the point towards the line. The foot may lie beyond the line's ends.
  if (a.isLine && !b.isLine) {
    *out = {b.point, Foot(a.line, b.point)};
    return true;
  }
  if (!a.isLine && b.isLine) {
    *out = {a.point, Foot(b.line, a.point)};
    return true;
  }
  // Line and line: along the first line's perpendicular at the first foot.
  const tagBPOINT f = Foot(a.line, a.point);
  const double ex = a.line.p2.x - a.line.p1.x, ey = a.line.p2.y - a.line.p1.y;
  // A second point on the perpendicular: the first line's direction (ex, ey) turned by 90 degrees
  // is (-ey, ex).
  const tagBPOINT n{f.x - ey, f.y + ex};
  const double dx = b.line.p2.x - b.line.p1.x, dy = b.line.p2.y - b.line.p1.y;
  const double nx = n.x - f.x, ny = n.y - f.y;
  const double den = nx * dy - ny * dx;
  const double scale = std::hypot(nx, ny) * std::hypot(dx, dy);
  // The cross product is compared with the product of the lengths, which makes this a test of the
  // angle and not of the size. It fails for a line of zero length and for a second line at right
  // angles to the first, which runs parallel to the perpendicular and never meets it.
  if (!(scale > 0) || std::fabs(den) <= 1e-12 * scale) return false;
  // For a first line (0,0)-(10,0) with its foot at (4, 0) and a second line (0,3)-(10,3), den is
  // -100 and t is 0.3; the perpendicular (0, 10) then ends at (4, 3), a distance of 3.
  const double t = ((b.line.p1.x - f.x) * dy - (b.line.p1.y - f.y) * dx) / den;
  *out = {f, {f.x + t * nx, f.y + t * ny}};
  return true;
}

// Gives the angle from 0 to 180 between the two half-lines that run from the crossing towards the
// clicks. The clicked sides therefore matter: lines crossing at 30 degrees give 30 or 150.
// Parallel lines and lines of zero length return 0 and leave q1 and q2 unset.
double AngleBetweenLines(const tagBLINE& l1, const tagBPOINT& p1, const tagBLINE& l2,
                         const tagBPOINT& p2, tagBLINE* q1, tagBLINE* q2) {
  const double ax = l1.p2.x - l1.p1.x, ay = l1.p2.y - l1.p1.y;
  const double bx = l2.p2.x - l2.p1.x, by = l2.p2.y - l2.p1.y;
  const double den = ax * by - ay * bx;
  const double scale = std::hypot(ax, ay) * std::hypot(bx, by);
  if (!(scale > 0) || std::fabs(den) <= 1e-12 * scale) return 0;
  const double t = ((l2.p1.x - l1.p1.x) * by - (l2.p1.y - l1.p1.y) * bx) / den;
  const tagBPOINT q{l1.p1.x + t * ax, l1.p1.y + t * ay};
  const tagBPOINT f1 = Foot(l1, p1), f2 = Foot(l2, p2);
  // The end of each line on its foot's side of the crossing.
  auto half = [&q](const tagBLINE& l, const tagBPOINT& f) {
    // The dot product with the direction to the foot is larger for the end that lies on the foot's
    // side, and that end bounds the half-line.
    const double d1 = (l.p1.x - q.x) * (f.x - q.x) + (l.p1.y - q.y) * (f.y - q.y);
    const double d2 = (l.p2.x - q.x) * (f.x - q.x) + (l.p2.y - q.y) * (f.y - q.y);
    return tagBLINE{q, d1 >= d2 ? l.p1 : l.p2};
  };
  if (q1) *q1 = half(l1, f1);
  if (q2) *q2 = half(l2, f2);
  double a = std::fabs(DirDeg(q, f1) - DirDeg(q, f2));
  // Directions of 170 and -170 degrees differ by 340, but the angle between them is 20.
  if (a > 180) a = 360 - a;
  return a;
}

// The order of a and b matters: directions 170 then -170 give a sweep of 20, the reverse order
// gives 340. Equal directions give 0, not a full turn.
double CounterClockwiseSweep(const tagBPOINT& c, const tagBPOINT& a, const tagBPOINT& b) {
  double s = std::fmod(DirDeg(c, b) - DirDeg(c, a), 360.0);
  // fmod keeps the sign of its first argument, so -340 stays -340 and needs one more turn to
  // become 20.
  if (s < 0) s += 360.0;
  return s;
}

// ---- the command set -------------------------------------------------------------------

MeasureCommands::MeasureCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection),
      m_outline(std::make_unique<HatchCommands>(engine, snap, selection)) {}

// Destroying a unique_ptr needs the complete type, and HatchCommands is complete here.
MeasureCommands::~MeasureCommands() = default;

// The area commands collect their outline in the hatch commands' own chain, so BuildChainOutline
// in FinishArea works on the very elements picked here.
OutlineChain& MeasureCommands::Chain() { return m_outline->Chain(); }

// The circumference switch is bound in Register but not listed here, because it changes between
// two commands and is no command that runs by itself.
const std::vector<int>& MeasureCommands::CommandIds() {
  static const std::vector<int> ids = {
      ID_FIGURE_INFO,  ID_MEASURE_DISTANCE, ID_POINT_DISTANCE, ID_ARC_POINT_DISTANCE,
      ID_MEASURE_ANGLE, ID_POINT_ANGLE,     ID_MEASURE_AREA,   ID_TRACED_AREA,
      ID_TEXT_TOTALS,  ID_FIGURE_TOTALS,    ID_COORDINATE_TOTALS};
  return ids;
}

// Each command is connected twice: its menu id starts it through an On routine, and its StepId
// lets the engine send later events to the matching Step routine. The lambdas hold this, so the
// object has to live as long as the map and the registry can call them.
std::size_t MeasureCommands::Register(CommandMap& docMap) {
  docMap.On(ID_FIGURE_INFO, [this] { OnEntityInfo(); });
  docMap.On(ID_MEASURE_DISTANCE, [this] { OnMeasureDistance(); });
  docMap.On(ID_POINT_DISTANCE, [this] { OnPointDistance(); });
  docMap.On(ID_ARC_POINT_DISTANCE, [this] { OnArcPointDistance(); });
  docMap.On(ID_MEASURE_ANGLE, [this] { OnMeasureAngle(); });
  docMap.On(ID_POINT_ANGLE, [this] { OnPointAngle(); });
  docMap.On(ID_MEASURE_AREA, [this] { OnMeasureArea(); });
  docMap.On(ID_TRACED_AREA, [this] { OnTraceArea(); });
  docMap.On(ID_TEXT_TOTALS, [this] { OnTextTotals(); });
  docMap.On(ID_FIGURE_TOTALS, [this] { OnFigureTotals(); });
  docMap.On(ID_COORDINATE_TOTALS, [this] { OnCoordinateTotals(); });
  docMap.On(kCmdToggleCircumference, [this] { OnToggleCircumference(); });
  // The menu item is checked while its command (or its twin) runs.
  auto checked = [this](std::initializer_list<int> ids) {
    // The array behind an initializer_list does not outlive the call, while the returned lambda
    // runs later, so the ids are copied into a vector that the lambda owns.
    std::vector<int> v(ids);
    return [this, v](CmdUI& ui) {
      ui.SetCheck(std::find(v.begin(), v.end(), m_engine.nCommand) != v.end() ? 1 : 0);
    };
  };
  docMap.OnUpdate(ID_FIGURE_INFO, checked({ID_FIGURE_INFO}));
  docMap.OnUpdate(ID_MEASURE_DISTANCE, checked({ID_MEASURE_DISTANCE}));
  docMap.OnUpdate(ID_POINT_DISTANCE, checked({ID_POINT_DISTANCE, ID_ARC_POINT_DISTANCE}));
  docMap.OnUpdate(ID_MEASURE_ANGLE, checked({ID_MEASURE_ANGLE, ID_POINT_ANGLE}));
  docMap.OnUpdate(ID_POINT_ANGLE, checked({ID_MEASURE_ANGLE, ID_POINT_ANGLE}));
  docMap.OnUpdate(ID_MEASURE_AREA, checked({ID_MEASURE_AREA, ID_TRACED_AREA}));
  docMap.OnUpdate(ID_TRACED_AREA, checked({ID_MEASURE_AREA, ID_TRACED_AREA}));
  StepRegistry& s = m_engine.Steps();
  s.Set(StepId::FigureInfo, [this](CommandEngine&, int e) { StepEntityInfo(e); });
  s.Set(StepId::MeasureDistance, [this](CommandEngine&, int e) { StepMeasureDistance(e); });
  s.Set(StepId::PointDistance, [this](CommandEngine&, int e) { StepPointDistance(e); });
  s.Set(StepId::ArcPointDistance, [this](CommandEngine&, int e) { StepArcPointDistance(e); });
  s.Set(StepId::MeasureAngle, [this](CommandEngine&, int e) { StepMeasureAngle(e); });
  s.Set(StepId::PointAngle, [this](CommandEngine&, int e) { StepPointAngle(e); });
  s.Set(StepId::MeasureArea, [this](CommandEngine&, int e) { StepMeasureArea(e); });
  s.Set(StepId::TracedArea, [this](CommandEngine&, int e) { StepTraceArea(e); });
  s.Set(StepId::TextTotals, [this](CommandEngine&, int e) { StepTextTotals(e); });
  s.Set(StepId::FigureTotals, [this](CommandEngine&, int e) { StepFigureTotals(e); });
  s.Set(StepId::CoordinateTotals, [this](CommandEngine&, int e) { StepCoordinateTotals(e); });
  return CommandIds().size();
}

// Without a hook the result counts as accepted and d stays as the caller prepared it, so a command
// runs through to its normal end.
int MeasureCommands::Inquire(InquiryData& d) {
  return m_hooks.inquire ? m_hooks.inquire(d) : kInquiryOk;
}

// Returns the engine's shared settings, not a copy, so callers can change the totals through it
// even though the method is const. The length unit is refreshed from the document on each call;
// reading the settings directly could use an outdated unit.
MeasSettings& MeasureCommands::Numbers() const {
  MeasSettings& m = m_engine.Settings().meas;
  m.lengthUnit = m_engine.Doc().m_nLengthUnit;
  return m;
}

std::string MeasureCommands::UnitName() const {
  static const char* const names[] = {"mm", "cm", "m", "km"};
  const int u = MeasEffectiveUnit(Numbers());
  // A unit outside the table falls back to mm.
  return names[(u >= 0 && u <= 3) ? u : 0];
}

std::string MeasureCommands::PointText(const tagBPOINT& p, std::string* xs, std::string* ys) {
  const EntityInfoContext ctx{Doc(), Numbers(), AxisAngle(), false};
  return InfoPointText(ctx, p, xs, ys);
}

// Starts a command, or ends it when it or one of its twins is already running, so choosing the
// menu item again switches it off. On false the caller must stop: either the command was just
// ended or the engine refused to begin it.
bool MeasureCommands::BeginOneShot(int command, std::initializer_list<int> twins) {
  // The options are read before ShowCommandStrip puts up the strip of the new command.
  TakeOptions();
  const int running = m_engine.nCommand;
  if (running == command || std::find(twins.begin(), twins.end(), running) != twins.end()) {
    ClearAllPicks();
    Chain().Clear();
    m_engine.InterruptCommand(false, 0);
    return false;
  }
  m_engine.InterruptCommand(true, command);
  // The running command has been interrupted by now; after a refusal the step and the pick lists
  // are left as they were.
  if (!m_engine.BeginCommandCore(command, 0)) return false;
  ShowCommandStrip(command);
  StepRef() = 1;
  // EndOneShot does not empty these two lists, and several commands share m_points, so a leftover
  // point would count as the first pick of the new command.
  m_picks.clear();
  m_points.clear();
  Chain().Clear();
  return true;
}

void MeasureCommands::EndOneShot() {
  ClearAllPicks();
  Chain().Clear();
  m_engine.InterruptCommand(false, 0);
}

// The prompt is derived from the running command and its step, so the step routines have to update
// the step and the points before they call this.
void MeasureCommands::Prompt() {
  const int c = m_engine.nCommand;
  const int step = StepRef();
  switch (c) {
    case ID_FIGURE_INFO:
      m_engine.SetCommandPrompt(569, 0, 0, kDragPoint, 0);
      break;
    case ID_MEASURE_DISTANCE:
      m_engine.SetCommandPrompt(570, step, 2, kDragPoint, 0);
      break;
    case ID_POINT_DISTANCE:
      // The rubber band runs from the last point picked (after a point
      // taken back, from the one before it).
      if (!m_points.empty()) m_engine.State().dragBasePoint = m_points.back();
      m_engine.SetCommandPrompt(974, static_cast<int>(m_points.size()) + 1, 0,
                                m_points.empty() ? kDragPoint : kDragLine, 1);
      break;
    case ID_ARC_POINT_DISTANCE:
      m_engine.SetCommandPrompt(step <= 1 ? 975 : step == 2 ? 976 : 977, 0, 0,
                                step <= 1 ? kDragPick : kDragPoint, 0);
      break;
    case ID_MEASURE_ANGLE:
      m_engine.SetCommandPrompt(571, step, 2, kDragPick, 0);
      break;
    case ID_POINT_ANGLE:
      m_engine.SetCommandPrompt(step <= 1 ? 769 : step == 2 ? 770 : 771, 0, 0, kDragPoint, 0);
      break;
    case ID_MEASURE_AREA:
      Doc().StatusNotice(kHintCtrlPick, 2);
      m_engine.SetCommandPrompt(572, step, 0, kDragPick, step >= 2 ? 1 : 0);
      break;
    case ID_TRACED_AREA:
      m_engine.SetCommandPrompt(558, step, 0, kDragPick, step >= 2 ? 1 : 0);
      break;
    default:
      break;
  }
}

// A negative v takes back a measurement that was cancelled. The floor at 0 keeps rounding from
// leaving a small negative total.
void MeasureCommands::AddDistanceTotal(double v) {
  m_engine.Settings().measure.MeasureDistanceTotal =
      std::max(0.0, m_engine.Settings().measure.MeasureDistanceTotal + v);
}

// ---- 32889 図形情報 ------------------------------------------------------------------------

void MeasureCommands::OnEntityInfo() {
  if (!BeginOneShot(ID_FIGURE_INFO, {})) return;
  Prompt();
}

// Shows the information of one entity while it is highlighted, and returns the command chosen in
// the result, or 0 when there is nothing to show.
int MeasureCommands::ShowEntityInfo(int kind, int index) {
  InquiryData d;
  d.caption = U("図形情報");
  d.strip = kStripInfo;
  d.showRemember = true;
  EntityInfoContext ctx{Doc(), Numbers(), AxisAngle(), m_engine.bGroupMode != 0,
                        &OptionBarValues(), &m_engine.Settings().hatch};
  if (!BuildEntityInformation(ctx, kind, index, &d)) return 0;
  PickLists& L = m_sel.lists;
  // With group picking on and the four-tab result, every member of the entity's group is
  // highlighted; otherwise only the entity itself is.
  if (ctx.groupPicking && d.tabCaptions.size() == 4) {
    const int link = Doc().GetFigAt(index, kind)->link;
    if (tagFIGGROUP* g = Doc().GetGroupOrPart(link))
      for (std::size_t i = 0; i < g->memberKinds.size(); ++i)
        L.PickEntityAt(g->memberKinds[i], g->memberIndexes[i]);
  } else {
    L.PickEntityAt(kind, index);
  }
  if (Inquire(d) == kInquiryOk && d.remember) {
    RememberEntityInfo(ctx, kind, index);
    RememberTextFormat(kind, index);
  }
  // The highlight lasts only while the result is shown and has to go before AfterResult can hand
  // over to the text command.
  L.ClearAllPicks(true);
  AfterResult(d);
  return d.command;
}

void MeasureCommands::RememberTextFormat(int kind, int index) {
  // Texts, dimensions and leaders make their text format the current one,
  // texts their alignment too.
  CDrawDoc& doc = Doc();
  const tagTEXTATTR* t = nullptr;
  if (kind == FIG_TEXT) t = &doc.m_Texts.At(index).attr;
  else if (kind == FIG_DIM) t = &doc.m_Dims.At(index).text;
  else if (kind == FIG_ANGDIM) t = &doc.m_AngDims.At(index).text;
  else if (kind == FIG_LEADER) t = &doc.m_Leaders.At(index).text;
  else if (kind == FIG_BALLOON) t = &doc.m_Balloons.At(index).text;
  if (!t) return;
  int format = t->format;
  // A local copy is validated, so the entity keeps its own format index while the option bar and
  // the document get the checked one.
  doc.ValidateTextFormatIndex(&format);
  OptionBarValues().nTextFormat = format;
  doc.m_Native.currentTextFormat = format;
  if (kind == FIG_TEXT && m_hooks.setTextAlign)
    m_hooks.setTextAlign(TextAlignCode(t->hAlign, t->vAlign));
}

// A snapped click reports coordinates even where an entity lies beneath it. An unsnapped click
// looks for an entity first, and if none is hit it reports the position of the cursor.
void MeasureCommands::StepEntityInfo(int event) {
  if (event == kEventFinish) {
    EndOneShot();
    return;
  }
  if (event != kEventPoint) {
    Prompt();
    return;
  }
  tagBPOINT p;
  const tagBPOINT cursor = m_engine.State().clickPoint;
  const int snapped = Snapped(&p);
  if (snapped == 0) {
    int kind = 0;
    const int index = m_engine.PickEntity(cursor, kPickAllKinds, &kind);
    if (index >= 0 && kind != 0) {
      ShowEntityInfo(kind, index);
      Prompt();
      return;
    }
    p = cursor;
  }
  // The mark shows the point while the result is open and is removed by ClearMarks below.
  Mark(p, 0, -1);
  InquiryData d;
  d.caption = U("図形情報");
  d.strip = kStripInfo;
  d.showRemember = true;
  std::string xs, ys;
  const std::string xy = PointText(p, &xs, &ys);
  d.tabCaptions = {U("座標")};
  d.tabTexts = {U("座標 ") + xy};
  d.AddValue(xs + "," + ys, xs + "," + ys);
  if (Inquire(d) == kInquiryOk && d.remember) {
    if (m_hooks.addTypedString) m_hooks.addTypedString(xs + "," + ys);
    // The numbers are parsed back from the shown texts, so the history holds the coordinates as
    // the user saw them.
    AddDistanceHistory(MeasParseNumber(Numbers(), xs));
    AddDistanceHistory(MeasParseNumber(Numbers(), ys));
  }
  ClearMarks();
  AfterResult(d);
  Prompt();
}

// ---- 32926 距離測定, 33221 点間距離, 33507 円周上 ------------------------------------------------

void MeasureCommands::OnMeasureDistance() {
  // The running command has to be read before BeginOneShot replaces it. Coming from ID_TEXT_2
  // means that a result was just placed as text and measuring resumes, so the total goes on; any
  // other start sets it to zero.
  const int before = m_engine.nCommand;
  if (!BeginOneShot(ID_MEASURE_DISTANCE, {})) return;
  if (before != ID_TEXT_2) m_engine.Settings().measure.MeasureDistanceTotal = 0;
  Prompt();
}

void MeasureCommands::OnPointDistance() {
  // With the option on, the ordinary menu item starts the measurement along the circle instead.
  // OnArcPointDistance then does the whole start, including the total, so nothing may follow it
  // here.
  if (m_engine.Settings().measure.MeasureOnCircumference) {
    OnArcPointDistance();
    return;
  }
  const int before = m_engine.nCommand;
  if (!BeginOneShot(ID_POINT_DISTANCE, {ID_ARC_POINT_DISTANCE})) return;
  if (before != ID_TEXT_2) m_engine.Settings().measure.MeasureDistanceTotal = 0;
  Prompt();
}

void MeasureCommands::OnArcPointDistance() {
  const int before = m_engine.nCommand;
  if (!BeginOneShot(ID_ARC_POINT_DISTANCE, {ID_POINT_DISTANCE})) return;
  if (before != ID_TEXT_2) m_engine.Settings().measure.MeasureDistanceTotal = 0;
  Prompt();
}

void MeasureCommands::OnToggleCircumference() {
  // The check box switches between the two point-distance commands.
  const int c = m_engine.nCommand;
  // Acts only when the option disagrees with the running command, so the option must already hold
  // its new state when this is called.
  if (c == ID_POINT_DISTANCE && m_engine.Settings().measure.MeasureOnCircumference) {
    ClearAllPicks();
    // The engine is called directly because BeginOneShot would find the twin running and end it.
    // The distance total is not reset on this path, so it carries over to the other command.
    m_engine.BeginCommandCore(ID_ARC_POINT_DISTANCE, 0);
    StepRef() = 1;
    m_points.clear();
    Prompt();
  } else if (c == ID_ARC_POINT_DISTANCE && !m_engine.Settings().measure.MeasureOnCircumference) {
    ClearAllPicks();
    m_engine.BeginCommandCore(ID_POINT_DISTANCE, 0);
    StepRef() = 1;
    m_points.clear();
    Prompt();
  }
}

void MeasureCommands::AfterResult(InquiryData& d) {
  // No command means that the result was only closed and measuring goes on.
  if (!d.command) return;
  // The text or the value goes to the nested text command, which resumes
  // this command when it is placed.
  if (!d.textToPlace.empty()) m_engine.State().pendingText = d.textToPlace;
  // Callers put their picks and step back to the start before they come here, so nothing half done
  // remains when the text command takes over.
  m_engine.Host().SendCommand(ID_TEXT_2);
}

// Back to the first pick with the command still running, unlike EndOneShot, which ends it.
void MeasureCommands::RestartPoints() {
  ClearAllPicks();
  m_points.clear();
  StepRef() = 1;
}

// Shared end of a distance measurement: it draws the segment, adds to the total, asks the user,
// and then either takes back the second pick or starts over. The total is raised before the
// question because the text shows it.
void MeasureCommands::OnDistanceResult(const tagBLINE& seg, int strip) {
  CDrawDoc& doc = Doc();
  PickLists& L = m_sel.lists;
  L.AddPickedTempLine(seg);
  const double len = Len(seg);
  const std::string lt = FormatCoordinate(Numbers(), doc, len);
  const std::string dx = FormatCoordinate(Numbers(), doc, seg.p2.x - seg.p1.x);
  const std::string dy = FormatCoordinate(Numbers(), doc, seg.p2.y - seg.p1.y);
  g_RecallValues[2] =
      MeasFormatScaledTrim(Numbers(), Numbers().lengthDecimals, len, doc.m_dDisplayScale);
  // The total adds the number as displayed, not the exact length. With one decimal shown, 10.04
  // measured twice adds 10.0 + 10.0 = 20.0, which matches what the user has read.
  const double v = MeasParseNumber(Numbers(), lt);
  AddDistanceTotal(v);
  m_lastValue = v;
  const std::string total = MeasFormatNumber(Numbers(), Numbers().lengthDecimals,
                                             m_engine.Settings().measure.MeasureDistanceTotal);
  const std::string unit = UnitName();
  InquiryData d;
  d.SetResultMode(strip);
  d.tabCaptions = {U("距離")};
  std::string text = U("距離") + "=" + lt + unit + " DX=" + dx + " DY=" + dy;
  // The first measurement equals its own total, so the total line appears only once the two
  // differ.
  const bool showTotal = total != lt;
  if (showTotal) text += "\r\n" + U("累計") + "=" + total + unit;
  d.tabTexts = {text};
  d.values = {lt + unit};
  if (showTotal) d.values.push_back(total + unit);
  d.bareValues = {lt};
  if (showTotal) d.bareValues.push_back(total);
  // The display list and the bare list run parallel: the bare numbers
  // follow as values of their own.
  for (const std::string& b : std::vector<std::string>(d.bareValues)) d.values.push_back(b);
  // For 12.5 with a total of 30.5 in mm, both lists end up as 12.5mm, 30.5mm, 12.5, 30.5, so the
  // same index fits either list.
  d.bareValues = d.values;
  const int answer = Inquire(d);
  // Cancel takes back the second pick alone: its mark, its share of the total and the measured
  // segment.
  if (answer == kInquiryCancel) {
    RemoveLastMark();
    AddDistanceTotal(-v);
    L.UnpickLastLine();
    if (m_engine.nCommand == ID_MEASURE_DISTANCE && !m_picks.empty()) {
      // The segment was added after the picked line and is already gone, so the last line in the
      // list is now the highlight of the second pick.
      if (m_picks.back().isLine) L.UnpickLastLine();
      m_picks.pop_back();
    }
    // The first pick is kept and the command waits for another second one.
    StepRef() = 2;
    return;
  }
  if (d.remember) {
    AddDistanceHistory(MeasParseNumber(Numbers(), dx));
    AddDistanceHistory(MeasParseNumber(Numbers(), dy));
    AddDistanceHistory(v);
    AddXySizeHistory(MeasParseNumber(Numbers(), dx), MeasParseNumber(Numbers(), dy));
  }
  ClearAllPicks();
  m_picks.clear();
  StepRef() = 1;
  AfterResult(d);
}

void MeasureCommands::StepMeasureDistance(int event) {
  int& step = StepRef();
  // Finish ends the command only while nothing is picked; with a first pick made it falls through
  // to the next test and just drops that pick.
  if (event == kEventFinish && step <= 1) {
    EndOneShot();
    return;
  }
  if (event == kEventBack || event == kEventFinish || event == kEventReset) {
    ClearAllPicks();
    m_picks.clear();
    step = 1;
    Prompt();
    return;
  }
  if (event != kEventPoint) return;
  TakeOptions();
  tagBPOINT p;
  const tagBPOINT cursor = m_engine.State().clickPoint;
  DistancePick pick;
  if (Snapped(&p) != 0) {
    pick.point = p;
  } else {
    int kind = 0;
    const int index = m_engine.PickEntity(cursor, kPickAnyLine, &kind);
    // Only a click without a snap can take a line, so snapping to a line's end measures from that
    // point. The line is kept for the perpendicular, and the foot of the cursor on it marks where
    // the measurement starts.
    if (index >= 0 && kind == FIG_LINE) {
      pick.isLine = true;
      pick.line = DocLines(Doc()).At(index).line;
      pick.point = Foot(pick.line, cursor);
      m_sel.lists.AddPickedLine(FIG_LINE, index, pick.line);
    } else {
      pick.point = cursor;
    }
  }
  Mark(pick.point, 0, -1);
  m_picks.push_back(pick);
  if (m_picks.size() < 2) {
    step = 2;
    Prompt();
    return;
  }
  tagBLINE seg;
  // Two lines at right angles have no perpendicular distance. The second pick is undone in full,
  // its highlight included, and the step stays at 2 so that the first pick can still be used.
  if (!MeasuredSegment(m_picks[0], m_picks[1], &seg)) {
    RemoveLastMark();
    if (m_picks.back().isLine) m_sel.lists.UnpickLastLine();
    m_picks.pop_back();
    Prompt();
    return;
  }
  OnDistanceResult(seg, kStripDistance);
  Prompt();
}

void MeasureCommands::StepPointDistance(int event) {
  int& step = StepRef();
  PickLists& L = m_sel.lists;
  if (event == kEventPoint) {
    tagBPOINT p;
    Snapped(&p);
    // The leg needs the previous point, so it is drawn before the new one is stored.
    if (!m_points.empty()) L.AddPickedTempLine({m_points.back(), p});
    Mark(p, 0, -1);
    m_points.push_back(p);
    step = static_cast<int>(m_points.size()) + 1;
  } else if (event == kEventBack) {
    if (!m_points.empty()) {
      RemoveLastMark();
      // There is one leg fewer than points; taking back the very first point leaves no line to
      // remove.
      if (m_points.size() >= 2) L.UnpickLastLine();
      m_points.pop_back();
    }
    step = static_cast<int>(m_points.size()) + 1;
  } else if (event == kEventReset) {
    RestartPoints();
  } else if (event == kEventFinish) {
    // Fewer than two points give no distance, so finish means leaving the command here.
    if (m_points.size() < 2) {
      EndOneShot();
      return;
    }
    CDrawDoc& doc = Doc();
    // Each leg is formatted and parsed back before it is added, so the sum agrees with the legs as
    // displayed rather than with their exact lengths.
    double sum = 0;
    for (std::size_t i = 1; i < m_points.size(); ++i)
      sum += MeasParseNumber(Numbers(),
                             FormatCoordinate(Numbers(), doc, Len({m_points[i - 1], m_points[i]})));
    char buf[64];
    std::string pts;
    std::snprintf(buf, sizeof buf, "\r\n%s=%d", U("頂点数").c_str(),
                  static_cast<int>(m_points.size()));
    pts += buf;
    for (std::size_t i = 0; i < m_points.size(); ++i) {
      std::snprintf(buf, sizeof buf, "\r\n%d ", static_cast<int>(i + 1));
      pts += buf + PointText(m_points[i]);
    }
    const std::string st = MeasFormatNumber(Numbers(), Numbers().lengthDecimals, sum);
    std::string reg = MeasRoundDecimal(sum, Numbers().lengthDecimals, false);
    MeasTrimZeros(reg);
    g_RecallValues[2] = reg;
    // Added before the question so that the text can show the new total; the cancel branch takes
    // the same sum off again.
    AddDistanceTotal(sum);
    const std::string total = MeasFormatNumber(Numbers(), Numbers().lengthDecimals,
                                               m_engine.Settings().measure.MeasureDistanceTotal);
    const std::string unit = UnitName();
    std::string text = U("距離") + "=" + st + unit;
    if (total != st) text += " " + U("累計") + "=" + total + unit;
    InquiryData d = MeasOneTabResult(kStripPointDistance, U("距離"), text + pts, {st + unit, st});
    if (Inquire(d) == kInquiryCancel) {
      AddDistanceTotal(-sum);
      // Cancel removes only the last point and its leg, so the run can be continued from the
      // points before it.
      RemoveLastMark();
      if (m_points.size() >= 2) L.UnpickLastLine();
      m_points.pop_back();
      step = static_cast<int>(m_points.size()) + 1;
    } else {
      if (d.remember) AddDistanceHistory(sum);
      RestartPoints();
      AfterResult(d);
    }
  }
  Prompt();
}

// Step 1 picks the circle, steps 2 and 3 each pick a point, and the second point brings up the
// result. The points give directions from the centre only and need not lie on the circle.
void MeasureCommands::StepArcPointDistance(int event) {
  int& step = StepRef();
  PickLists& L = m_sel.lists;
  if (event == kEventBack || event == kEventReset) {
    // At step 3 back removes the first point and its ray. Earlier there is only the circle to give
    // up, so everything is cleared.
    if (event == kEventReset || step <= 2) {
      RestartPoints();
    } else {
      L.UnpickLastLine();
      m_points.pop_back();
      --step;
    }
    Prompt();
    return;
  }
  if (event == kEventFinish) {
    if (step <= 1) {
      EndOneShot();
      return;
    }
    RestartPoints();
    Prompt();
    return;
  }
  if (event != kEventPoint) return;
  if (step <= 1) {
    int kind = 0;
    const int index = m_engine.PickEntity(m_engine.State().clickPoint, FIG_CIRCLE, &kind);
    if (index < 0) return;
    m_arc = Doc().GetCircleAt(index)->circ;
    L.AddPickedCircle(FIG_CIRCLE, index, m_arc);
    step = 2;
    Prompt();
    return;
  }
  tagBPOINT p;
  Snapped(&p);
  const tagBPOINT c{m_arc.cx, m_arc.cy};
  const double dist = std::hypot(p.x - c.x, p.y - c.y);
  // A point at the centre has no direction and would divide by zero below, so the click is
  // ignored.
  if (!(dist > 0)) return;
  // The ray reaches at least to the circle: with a radius of 10, a point at distance 4 gets a ray
  // of 10, and a point at distance 15 one of 15.
  const double len = std::max(dist, m_arc.r);
  L.AddPickedTempLine({c, {c.x + (p.x - c.x) * len / dist, c.y + (p.y - c.y) * len / dist}});
  m_points.push_back(p);
  if (step == 2) {
    step = 3;
    Prompt();
    return;
  }
  // The arc runs counterclockwise from the first point to the second, so the order of the picks
  // chooses the arc: directions 30 then 90 give 60 degrees, 90 then 30 give 300.
  const double sweep = CounterClockwiseSweep(c, m_points[0], m_points[1]);
  tagBCIRC arc = m_arc;
  arc.start = DirDeg(c, m_points[0]);
  arc.sweep = sweep;
  L.AddPickedCircle(0, -1, arc);
  // The share of the full circumference: a radius of 100 and a sweep of 90 give 100 * 6.283185307
  // * 90 / 360, about 157.08.
  const double length = m_arc.r * 6.283185307 * sweep / 360.0;
  CDrawDoc& doc = Doc();
  const std::string lt = FormatCoordinate(Numbers(), doc, length);
  g_RecallValues[2] =
      MeasFormatScaledTrim(Numbers(), Numbers().lengthDecimals, length, doc.m_dDisplayScale);
  const double v = MeasParseNumber(Numbers(), lt);
  AddDistanceTotal(v);
  const std::string total = MeasFormatNumber(Numbers(), Numbers().lengthDecimals,
                                             m_engine.Settings().measure.MeasureDistanceTotal);
  const std::string unit = UnitName();
  std::string text = U("距離") + "=" + lt + unit;
  if (total != lt) text += "\r\n" + U("累計") + "=" + total + unit;
  InquiryData d = MeasOneTabResult(kStripPointDistance, U("距離"), text, {lt + unit, lt});
  if (Inquire(d) == kInquiryCancel) {
    AddDistanceTotal(-v);
    // The measured arc was added after the picked circle, so this removes the arc and leaves the
    // circle. With the second ray and point gone too and the step still 3, another second point
    // can be picked.
    L.UnpickLastCircle();
    L.UnpickLastLine();
    m_points.pop_back();
  } else {
    if (d.remember) AddDistanceHistory(v);
    RestartPoints();
    AfterResult(d);
  }
  Prompt();
}

// ---- 32927 角度測定, 33223 点間角度 ---------------------------------------------------------

void MeasureCommands::OnMeasureAngle() {
  if (!BeginOneShot(ID_MEASURE_ANGLE, {ID_POINT_ANGLE})) return;
  Prompt();
}

void MeasureCommands::OnPointAngle() {
  if (!BeginOneShot(ID_POINT_ANGLE, {ID_MEASURE_ANGLE})) return;
  Prompt();
}

namespace {

std::string AngleText(const MeasSettings& m, const DimSettings& dims, double a) {
  // The angle follows the dimension settings: type 2 is written by DimFormatDms, any other type as
  // a plain number with the measuring commands' angle decimals.
  if (dims.TypeA == 2) {
    std::string out;
    DimFormatDms(&out, a, false);
    return out;
  }
  return MeasFormatNumber(m, m.angleDecimals, a);
}

}  // namespace

void MeasureCommands::StepMeasureAngle(int event) {
  int& step = StepRef();
  PickLists& L = m_sel.lists;
  if (event == kEventFinish) {
    if (step <= 1) {
      EndOneShot();
      return;
    }
    ClearAllPicks();
    step = 1;
  } else if (event == kEventBack || event == kEventReset) {
    ClearAllPicks();
    step = 1;
  } else if (event == kEventPoint) {
    const tagBPOINT cursor = m_engine.State().clickPoint;
    int kind = 0;
    const int index = m_engine.PickEntity(cursor, kPickAnyLine, &kind);
    // A click that hits no line changes nothing and leaves the prompt as it is.
    if (index < 0 || kind != FIG_LINE) return;
    const int n = step <= 1 ? 0 : 1;
    m_lines[n] = DocLines(Doc()).At(index).line;
    // The raw cursor position is kept, because AngleBetweenLines uses it to tell which side of the
    // crossing was meant.
    m_linePicks[n] = cursor;
    L.AddPickedLine(FIG_LINE, index, m_lines[n]);
    if (n == 0) {
      step = 2;
    } else {
      tagBLINE q1, q2;
      const double a = AngleBetweenLines(m_lines[0], m_linePicks[0], m_lines[1], m_linePicks[1],
                                         &q1, &q2);
      // The picked lines are replaced by the two half-lines that bound the measured angle.
      // Parallel lines give 0 and set no half-lines, so their highlights stay and the result reads
      // 0 with an outer angle of 360.
      if (a > 0) {
        L.lines.Clear(true);
        L.AddPickedLine(0, -1, q1);
        L.AddPickedLine(0, -1, q2);
      }
      g_RecallValues[3] = MeasFormatNumber(Numbers(), Numbers().angleDecimals, a);
      const DimSettings& dims = m_engine.Settings().dim;
      const std::string at = AngleText(Numbers(), dims, a),
                        ext = AngleText(Numbers(), dims, 360.0 - a);
      InquiryData d = MeasOneTabResult(
          kStripInfo, U("角度"), U("角度") + "=" + at + " " + U("外角") + "=" + ext, {at, ext});
      if (Inquire(d) == kInquiryCancel) {
        L.lines.Clear(true);
        L.AddPickedLine(FIG_LINE, index, m_lines[0]);
        step = 2;
      } else {
        if (d.remember) AddAngleHistory(a);
        ClearAllPicks();
        step = 1;
        AfterResult(d);
      }
    }
  }
  Prompt();
}

// The first point is the vertex, the second and third give the arms. Unlike the angle between
// lines, the result can exceed 180 degrees.
void MeasureCommands::StepPointAngle(int event) {
  int& step = StepRef();
  PickLists& L = m_sel.lists;
  if (event == kEventFinish) {
    if (m_points.empty()) {
      EndOneShot();
      return;
    }
    RestartPoints();
  } else if (event == kEventBack) {
    if (!m_points.empty()) {
      RemoveLastMark();
      m_points.pop_back();
    }
    step = static_cast<int>(m_points.size()) + 1;
  } else if (event == kEventReset) {
    RestartPoints();
  } else if (event == kEventPoint) {
    tagBPOINT p;
    Snapped(&p);
    // A point that repeats an earlier one is refused; an arm ending at the vertex would have no
    // direction.
    for (const tagBPOINT& q : m_points)
      if (std::hypot(p.x - q.x, p.y - q.y) < kSame) return;
    Mark(p, 0, -1);
    m_points.push_back(p);
    step = static_cast<int>(m_points.size()) + 1;
    if (m_points.size() == 3) {
      const tagBPOINT c = m_points[0];
      // Counted counterclockwise from the second point to the third: with the vertex at (0, 0),
      // picking (10, 0) and then (0, 10) gives 90, the other order 270.
      const double sweep = CounterClockwiseSweep(c, m_points[1], m_points[2]);
      // The arc shown passes through the second point, whose distance from the vertex is its
      // radius.
      tagBCIRC arc{c.x, c.y, std::hypot(m_points[1].x - c.x, m_points[1].y - c.y),
                   DirDeg(c, m_points[1]), sweep};
      L.AddPickedCircle(0, -1, arc);
      g_RecallValues[3] = MeasFormatNumber(Numbers(), Numbers().angleDecimals, sweep);
      const std::string at = AngleText(Numbers(), m_engine.Settings().dim, sweep);
      InquiryData d = MeasOneTabResult(kStripInfo, U("角度"), U("角度") + "=" + at, {at});
      // Cancel drops the arc and the third point only, so the vertex and the first arm can be used
      // again.
      if (Inquire(d) == kInquiryCancel) {
        L.UnpickLastCircle();
        RemoveLastMark();
        m_points.pop_back();
        step = 3;
      } else {
        if (d.remember) AddAngleHistory(sweep);
        RestartPoints();
        AfterResult(d);
      }
    }
  }
  Prompt();
}

// ---- 32928 面積測定, 32946 追跡面積 --------------------------------------------------------

void MeasureCommands::OnMeasureArea() {
  TakeOptions();
  // Trace mode turns this command into the traced one. If the traced command is already running
  // the redirect is skipped, and BeginOneShot ends it as a twin.
  if (m_engine.bTraceMode && m_engine.nCommand != ID_TRACED_AREA) {
    OnTraceArea();
    return;
  }
  const int before = m_engine.nCommand;
  if (!BeginOneShot(ID_MEASURE_AREA, {ID_TRACED_AREA})) return;
  // As with distances, the totals survive only a return from placing a text.
  if (before != ID_TEXT_2) MeasResetAreaTotals(Numbers());
  Prompt();
}

void MeasureCommands::OnTraceArea() {
  const int before = m_engine.nCommand;
  if (!BeginOneShot(ID_TRACED_AREA, {ID_MEASURE_AREA})) return;
  if (before != ID_TEXT_2) MeasResetAreaTotals(Numbers());
  Prompt();
}

namespace {

// The area of one closed element and its label: false when the element
// encloses nothing by itself.
bool SingleElementArea(const ChainGeometry& g, double* area, bool* approx) {
  *approx = false;
  switch (g.kind) {
    case FIG_CIRCLE:
      // An open arc encloses nothing by itself and needs other elements to close it.
      if (g.circ.sweep < 360.0) return false;
      *area = g.circ.r * g.circ.r * 3.1415926535;
      return true;
    case FIG_ELLIPSE:
      // A full ellipse has the half axes r and r * ratio: r=10 and ratio 0.5 give about 157.08.
      // The result is marked as approximate.
      if (g.ellipse.arc.sweep < 360.0) return false;
      *area = g.ellipse.arc.r * 3.1415926535 * g.ellipse.arc.r * g.ellipse.ratio;
      *approx = true;
      return true;
    case FIG_POLYLINE:
    case FIG_CURVE: {
      if (g.points.size() < 3) return false;
      const tagBPOINT& a = g.points.front();
      const tagBPOINT& b = g.points.back();
      // A polyline or curve counts as closed only when its last point meets its first. The
      // absolute value is taken below because the sign of the area depends on the direction of the
      // points.
      if (std::hypot(a.x - b.x, a.y - b.y) >= kSame) return false;
      *area = std::fabs(PolygonSignedArea(g.points));
      *approx = g.kind == FIG_CURVE;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// Works out the area of the chained outline and shows it. When the outline gives no area yet, it
// returns without a message and leaves the chain untouched, so the user can go on picking
// elements.
void MeasureCommands::FinishArea() {
  OutlineChain& chain = Chain();
  const int k = chain.Count();
  if (k <= 0) {
    EndOneShot();
    return;
  }
  double area = 0;
  bool approx = false;
  // A single element has to be closed in itself; several are joined into one loop of edges first.
  if (k == 1) {
    ChainGeometry g;
    chain.GetChainElementSource(0, &g);
    if (!SingleElementArea(g, &area, &approx)) return;
  } else {
    std::vector<tagHATCHEDGE> el;
    m_outline->SetCloseRequest(false);
    if (m_outline->BuildChainOutline(&el) < 0) return;
    area = EdgeLoopArea(el);
    // One ellipse or curve in the outline is enough to show the area as approximate.
    for (int i = 0; i < k; ++i) {
      const int kind = chain.GetChainElementKind(i);
      if (kind == FIG_ELLIPSE || kind == FIG_CURVE) approx = true;
    }
  }
  // Written this way the test also stops an area that is not a number.
  if (!(area > 0)) return;
  CDrawDoc& doc = Doc();
  std::string m2, tsubo, total, tsuboTotal;
  const std::string text = FormatArea(Numbers(), doc, area, approx ? U("≒") : "=", &m2, &tsubo);
  const std::string totalLine = FormatAreaTotal(Numbers(), m2, &total, &tsuboTotal);
  // The amounts that went into the totals are kept, because a cancelled result has to take exactly
  // these off again.
  const double lastM2 = Numbers().lastAreaM2, lastTsubo = Numbers().lastAreaTsubo;
  InquiryData d;
  d.SetResultMode(kStripArea);
  d.caption.clear();
  d.tabCaptions = {U("面積")};
  d.tabTexts = {text + totalLine};
  for (const std::string* v : {&m2, &tsubo, &total, &tsuboTotal})
    if (!v->empty()) d.AddValue(*v, std::to_string(MeasParseNumber(Numbers(), *v)));
  for (std::string& b : d.bareValues) {
    // The bare number as its text shows it (without the unit).
    std::size_t n = 0;
    // The bytes of CP932 characters can be negative as plain char, for which isdigit is undefined;
    // the cast avoids this.
    while (n < b.size() && (std::isdigit(static_cast<unsigned char>(b[n])) || b[n] == '.' ||
                            b[n] == '-'))
      ++n;
    b.resize(n);
  }
  // The chain is kept on cancel, so the same outline can be extended or finished again.
  if (Inquire(d) == kInquiryCancel) {
    Numbers().totalM2 = std::max(0.0, Numbers().totalM2 - lastM2);
    Numbers().totalTsubo = std::max(0.0, Numbers().totalTsubo - lastTsubo);
    return;
  }
  chain.Clear();
  ClearAllPicks();
  StepRef() = 1;
  AfterResult(d);
}

void MeasureCommands::StepMeasureArea(int event) { StepAreaChain(event, false); }

void MeasureCommands::StepTraceArea(int event) { StepAreaChain(event, true); }

// Both area commands run through here and differ only in how a click adds elements: tracing
// follows the outline from one picked element, while the other command adds one element per click.
// The step stays one ahead of the number of chained elements.
void MeasureCommands::StepAreaChain(int event, bool traced) {
  int& step = StepRef();
  const int command = m_engine.nCommand;
  if (event == kEventPoint) {
    TakeOptions();
    int kind = 0;
    const tagBPOINT p = m_engine.State().clickPoint;
    if (traced) {
      const int index = m_engine.PickEntity(p, kMaskLinesArcs, &kind);
      if (index >= 0) step = TraceHatchOutline(Chain(), kind, index, p, false);
    } else {
      const bool ctrl = m_engine.Host().IsKeyDown(kKeyControl);
      const int index = m_engine.PickEntity(p, CmdPickMaskByCtrl(ctrl), &kind);
      // A refused element leaves the step alone, so the prompt asks for the same element again.
      if (index >= 0 && Chain().AddChainElement(step, kind, index, p, false) == kChainAdded)
        step = Chain().Count() + 1;
    }
  } else if (event == kEventFinish) {
    if (Chain().Count() == 0) {
      EndOneShot();
      return;
    }
    FinishArea();
    // FinishArea may have ended the command or passed its result to the text command. The step and
    // the prompt then belong to someone else and must not be touched.
    if (m_engine.nCommand != command) return;
    // An accepted result has emptied the chain, which gives step 1; after a cancel or an unclosed
    // outline the step follows the elements still there.
    step = Chain().Count() + 1;
  } else if (event == kEventBack) {
    if (step > 1) step = Chain().StepBackChainPick(1);
  } else if (event == kEventReset) {
    Chain().Clear();
    ClearAllPicks();
    step = 1;
  }
  Prompt();
}

// ---- tallies ------------------------------------------------------------------------------

namespace {

constexpr int kPromptTextTotals = 622;
constexpr int kPromptFigureTotals = 623;
constexpr int kPromptCoordinateTotals = 815;

}  // namespace

void MeasureCommands::OnTextTotals() {
  if (!m_engine.BeginSelectionCommand(ID_TEXT_TOTALS, kFamilyText, 0)) return;
  TakeOptions();
  m_engine.SetCommandPrompt(kPromptTextTotals, 0, 0, kDragPick, 0);
  m_engine.SetPickKindMask(FIG_TEXT);
  // Entities selected before the command started are tallied at once, as if they had just been
  // confirmed. The prompt and the pick mask are set first, so they are in place once that result
  // is closed.
  if (m_engine.State().selectionHeld) StepTextTotals(kEventPoint);
}

void MeasureCommands::OnFigureTotals() {
  if (!m_engine.BeginSelectionCommand(ID_FIGURE_TOTALS, kFamilyFigure, 0)) return;
  m_engine.SetCommandPrompt(kPromptFigureTotals, 0, 0, kDragPick, 0);
  // Only groups and parts can be picked, since single entities have no name to be counted by.
  m_engine.SetPickKindMask(FIG_GROUP | FIG_PART);
  if (m_engine.State().selectionHeld) StepFigureTotals(kEventPoint);
}

void MeasureCommands::OnCoordinateTotals() {
  if (!m_engine.BeginSelectionCommand(ID_COORDINATE_TOTALS, kFamilyPoint, 0)) return;
  m_engine.SetCommandPrompt(kPromptCoordinateTotals, 0, 0, kDragPick, 0);
  m_engine.SetPickKindMask(FIG_POINT);
  if (m_engine.State().selectionHeld) StepCoordinateTotals(kEventPoint);
}

namespace {

// Counts equal keys in first-seen order.
// The last component of a path, '/' or a single-byte '\\' ending the folder.
std::string FileNameOf(const std::string& path) {
  std::size_t cut = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    // The second byte of a CP932 character can be 0x5C, the code of the backslash; 表 is 0x95 0x5C,
    // for example. Skipping the byte after a lead byte keeps such a character from splitting the
    // path.
    if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (c == '/' || c == '\\') cut = i + 1;
  }
  return path.substr(cut);
}

// Counts equal keys and remembers in which order they first came, which the map alone would lose.
// Adding b, a, b gives the order b, a with the counts 2 and 1.
struct Tally {
  std::vector<std::string> order;
  std::unordered_map<std::string, long> counts;
  void Add(const std::string& key) {
    auto [it, fresh] = counts.try_emplace(key, 0);
    if (fresh) order.push_back(key);
    ++it->second;
  }
};

}  // namespace

std::vector<std::string> TextTallyLines(const std::vector<std::string>& texts,
                                        const std::string* search, bool exact) {
  Tally t;
  for (const std::string& s : texts) {
    // Each text becomes one line of the table, so texts that contain a line break are left out.
    if (s.find('\r') != std::string::npos || s.find('\n') != std::string::npos) continue;
    // A null search takes every text; otherwise the text must equal the search string when exact
    // is set, or contain it.
    if (search && !(exact ? s == *search : s.find(*search) != std::string::npos)) continue;
    t.Add(s);
  }
  std::vector<std::string> lines;
  lines.reserve(t.order.size());
  for (const std::string& s : t.order) lines.push_back(CsvQuoted(s) + "," + std::to_string(t.counts[s]));
  return lines;
}

void MeasureCommands::StepTextTotals(int event) {
  if (event != kEventPoint) {
    if (event == kEventBack) Doc().CancelSelectionOrUndo();
    m_engine.SetCommandPrompt(kPromptTextTotals, 0, 0, kDragPick, 0);
    return;
  }
  CDrawDoc& doc = Doc();
  PickLists& L = m_sel.lists;
  std::vector<std::string> texts;
  for (const auto& it : L.texts) {
    // Skips entries that stand for no stored text: temporary ones without a kind and indexes the
    // document no longer has. Texts with a negative state are skipped next.
    if (it.kind <= 0 || it.index < 0 || !doc.m_Texts.Has(it.index)) continue;
    const tagFIGTEXT& t = doc.m_Texts.At(it.index);
    if (t.head.state < 0) continue;
    texts.push_back(t.attr.text.value_or(std::string()));
  }
  // The same line-break rule as in TextTallyLines, tested before the search dialog so that the
  // user is not asked when nothing could be counted.
  bool any = false;
  for (const std::string& s : texts)
    if (s.find('\r') == std::string::npos && s.find('\n') == std::string::npos) any = true;
  if (!any) {
    L.ClearAllPicks(true);
    m_engine.SetCommandPrompt(kPromptTextTotals, 0, 0, kDragPick, 0);
    return;
  }
  std::string search;
  bool exact = false;
  const bool searching = m_engine.Settings().measure.TallySearch != 0;
  if (searching) {
    // Giving up the search dialog, or having none, ends the whole command and not just this
    // selection.
    if (!m_hooks.findText || !m_hooks.findText(&search, &exact)) {
      L.ClearAllPicks(true);
      m_engine.OnCommandEnd();
      return;
    }
  }
  InquiryData d;
  d.tabCaptions = {U("文字集計")};
  d.caption = U("文字集計");
  d.tallyCommand = ID_TEXT_TOTALS;
  d.tallyColumns = "\"" + U("文字") + "\",\"" + U("数") + "\"";
  d.tallyLines = TextTallyLines(texts, searching ? &search : nullptr, exact);
  d.documentName = m_hooks.documentName ? m_hooks.documentName() : std::string();
  L.ClearAllPicks(true);
  // The search matched nothing; the command stays active and waits for another selection.
  if (d.tallyLines.empty()) {
    m_engine.SetCommandPrompt(kPromptTextTotals, 0, 0, kDragPick, 0);
    return;
  }
  Inquire(d);
  AfterResult(d);
  // If the result was sent on as text, the text command is running by now and its prompt must
  // stay.
  if (!d.command) m_engine.SetCommandPrompt(kPromptTextTotals, 0, 0, kDragPick, 0);
}

void MeasureCommands::StepFigureTotals(int event) {
  if (event != kEventPoint) {
    if (event == kEventBack) Doc().CancelSelectionOrUndo();
    m_engine.SetCommandPrompt(kPromptFigureTotals, 0, 0, kDragPick, 0);
    return;
  }
  CDrawDoc& doc = Doc();
  PickLists& L = m_sel.lists;
  std::vector<int> links;
  // Collects the link from an entity to its group or part. A link of 0 means that the entity
  // belongs to neither, and a negative state excludes it.
  auto take = [&](int kind, int index) {
    if (index < 0) return;
    const tagFIGHEADS* h = doc.GetFigAt(index, kind);
    if (h && h->state >= 0 && h->link != 0) links.push_back(h->link);
  };
  // Groups are picked through their members, which can be of any kind, so the lists of every
  // entity kind are searched for links.
  for (const auto& it : L.lines) if (it.kind > 0) take(FIG_LINE, it.index);
  for (const auto& it : L.circles) if (it.kind > 0) take(FIG_CIRCLE, it.index);
  for (const auto& it : L.polylines) if (it.kind > 0) take(FIG_POLYLINE, it.index);
  for (const auto& it : L.ellipses) if (it.kind > 0) take(FIG_ELLIPSE, it.index);
  for (const auto& it : L.curves) if (it.kind > 0) take(FIG_CURVE, it.index);
  for (const auto& it : L.hatches) if (it.kind > 0) take(FIG_HATCH, it.index);
  for (const auto& it : L.texts) if (it.kind > 0) take(FIG_TEXT, it.index);
  for (const auto& it : L.dims) if (it.kind > 0) take(FIG_DIM, it.index);
  for (const auto& it : L.angDims) if (it.kind > 0) take(FIG_ANGDIM, it.index);
  for (const auto& it : L.leaders) if (it.kind > 0) take(FIG_LEADER, it.index);
  for (const auto& it : L.balloons) if (it.kind > 0) take(FIG_BALLOON, it.index);
  for (const auto& it : L.marks) if (it.kind > 0) take(FIG_POINT, it.index);
  // A group was collected once per picked member. Sorting and removing repeats makes it count
  // once: 5, -2, 5, 5 becomes -2, 5.
  std::sort(links.begin(), links.end());
  links.erase(std::unique(links.begin(), links.end()), links.end());
  std::vector<FigureTallyItem> items;
  for (int link : links) {
    const tagFIGGROUP* g = doc.GetGroupOrPart(link);
    if (!g || g->state < 0) continue;
    FigureTallyItem item;
    // The sign of the link tells the two apart: negative for a part, positive for a group. The
    // cast to tagFIGPART below relies on it.
    item.part = link < 0;
    item.name = g->name.value_or(std::string());
    if (item.part) item.path = static_cast<const tagFIGPART*>(g)->sourcePath.value_or(std::string());
    items.push_back(item);
  }
  InquiryData d;
  d.caption = U("図形集計");
  d.tabCaptions = {U("図形集計")};
  d.tallyCommand = ID_FIGURE_TOTALS;
  d.tallyColumns = "\"" + U("名称") + "\",\"" + U("数") + "\",\"" + U("コメント") + "\",\"" +
                   U("種類") + "\"";
  d.tallyLines = FigureTallyLines(items, m_hooks.partComment);
  d.documentName = m_hooks.documentName ? m_hooks.documentName() : std::string();
  L.ClearAllPicks(true);
  // A selection without named groups or parts gives no lines, and then no result is shown.
  if (!d.tallyLines.empty()) {
    Inquire(d);
    AfterResult(d);
  }
  m_engine.SetCommandPrompt(kPromptFigureTotals, 0, 0, kDragPick, 0);
}

void MeasureCommands::StepCoordinateTotals(int event) {
  if (event != kEventPoint) {
    if (event == kEventBack) Doc().CancelSelectionOrUndo();
    m_engine.SetCommandPrompt(kPromptCoordinateTotals, 0, 0, kDragPick, 0);
    return;
  }
  CDrawDoc& doc = Doc();
  PickLists& L = m_sel.lists;
  // The heading starts with a line break and the rows are appended to the same string, so the
  // whole table goes out as a single entry of tallyLines.
  std::string text = "\r\n\"" + U("マーカー") + "\",\"" + U("X座標") + "\",\"" + U("Y座標") + "\"";
  int n = 0;
  // The list is walked from its end, so the points come out in the reverse of their order in it.
  for (auto it = L.marks.end(); it != L.marks.begin();) {
    --it;
    if (it->kind <= 0 || it->index < 0 || !doc.m_Marks.Has(it->index)) continue;
    const tagFIGMARK& m = doc.m_Marks.At(it->index);
    if (m.head.state < 0) continue;
    std::string xs, ys;
    PointText(m.pos, &xs, &ys);
    // Kinds above 6 have no name in the table and get an empty one; the point is still listed.
    const std::string name = m.kind <= 6 ? U(kMarkerNames[m.kind]) : std::string();
    text += "\r\n" + CsvQuoted(name) + "," + CsvQuoted(xs) + "," + CsvQuoted(ys);
    ++n;
  }
  L.ClearAllPicks(true);
  if (n > 0) {
    InquiryData d;
    d.caption = U("座標集計");
    d.tabCaptions = {U("座標集計")};
    d.tallyCommand = ID_COORDINATE_TOTALS;
    d.tallyLines = {text};
    d.documentName = m_hooks.documentName ? m_hooks.documentName() : std::string();
    Inquire(d);
    AfterResult(d);
  }
  m_engine.SetCommandPrompt(kPromptCoordinateTotals, 0, 0, kDragPick, 0);
}

std::vector<std::string> FigureTallyLines(
    const std::vector<FigureTallyItem>& items,
    const std::function<std::string(const std::string& path)>& partComment) {
  // Parts are counted by file path, so two files with the same part name stay separate. Groups
  // have only their name to be counted by, and unnamed ones are left out.
  Tally parts, groups;
  std::unordered_map<std::string, std::string> partNames;
  for (const FigureTallyItem& it : items) {
    if (it.part) {
      parts.Add(it.path);
      // The first part seen with a path gives the name shown for it; if that part has no name, the
      // file name stands in.
      partNames.try_emplace(it.path, it.name.empty() ? FileNameOf(it.path) : it.name);
    } else if (!it.name.empty()) {
      groups.Add(it.name);
    }
  }
  std::vector<std::string> lines;
  // The lines of the parts come first and those of the groups after them, each in the order of
  // first appearance.
  for (const std::string& path : parts.order) {
    std::string comment;
    std::string ext = path.size() >= 3 ? path.substr(path.size() - 3) : std::string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The comment is asked for only once per path, and only for names ending in .pt in upper or
    // lower case; other parts get an empty comment.
    if (ext == ".pt" && partComment) comment = partComment(path);
    lines.push_back(CsvQuoted(partNames[path]) + "," + std::to_string(parts.counts[path]) + "," +
                    CsvQuoted(comment) + ",\"" + U("部品") + "\"");
  }
  for (const std::string& name : groups.order)
    lines.push_back(CsvQuoted(name) + "," + std::to_string(groups.counts[name]) + ",\"\",\"" +
                    U("グループ") + "\"");
  return lines;
}

}  // namespace tv
