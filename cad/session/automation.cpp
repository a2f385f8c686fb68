/*
 * Carries out the automation calls on the document of a drawing session. Coordinates given by the
 * caller are divided by the current scale and shifted by the paper origin, then appended as
 * figures with the current layer, colour and group link. A pen position, text and part settings
 * and the open group persist between calls. Many calls do nothing until Init has set m_active, and
 * out-of-range arguments are mostly ignored without a report. Work that belongs to the
 * application, such as opening, saving and redrawing, goes through optional hooks that are tested
 * before use.
 */
#include "cad/session/automation.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "cad/annotation/text_entry.h"
#include "cad/annotation/text_replace.h"
#include "cad/layers/attr_current.h"
#include "cad/model/attr_tables.h"
#include "cad/model/doc_summary.h"
#include "cad/model/record_ops.h"
#include "cad/parts/figure_text.h"
#include "cad/parts/part_placement.h"
#include "cad/session/draw_session.h"
#include "common/geometry/geo_textbox.h"
#include "common/geometry/paper.h"

namespace tv {

// An initialiser list shorter than the array would leave null pointers at the end, so
// kAutomationMethodCount and this list have to change together.
const std::array<const char*, kAutomationMethodCount> kAutomationMethodNames = {
    "Quit",          "New",           "Open",           "SaveAs",
    "Redraw",        "AddLine",       "AddCircle",      "AddArc",
    "AddPoint",      "SetFormat",     "AddText",        "SetColor",
    "SetLineType",   "SetPaper",      "SetScale",       "MoveTo",
    "MoveToRel",     "LineTo",        "LineToRel",      "OpenPart",
    "SaveAsPart",    "SetOrigin",     "Init",           "SetVisible",
    "SetLayerGroup", "SetLayer",      "SetColorNo",     "SetLineTypeNo",
    "SetLineWide",   "SetTextFormat", "SetTextAngle",   "SetTextAlign",
    "SetLayerGroupName", "SetLayerGroupScale", "SetLayerName", "SetPartAngle",
    "SetPartFactor", "SetPartLayer",  "TextReplace",    "SetTextGap",
    "StartGroup",    "EndGroup",      "GetVersion",     "SetRGB",
    "AddEllipse",    "AddEllipseArc", "AddMarker",      "GetAuthor",
    "SetAuthor",     "GetOrganization", "SetOrganization", "FindText",
    "FindBehindText", "SetFindArea",  "FindTextRight",  "OpenChecked",
    "SaveAsChecked"};

// The position is the colour number that SetColor stores, GRAY being 0 and RED 4. Entries must be
// upper case, because the caller's name is converted to upper case before the comparison.
const std::array<const char*, 15> kAutomationColorNames = {
    "GRAY", "YELLOW", "GREEN", "WHITE", "RED",    "PINK",   "BLUE",  "LBLUE",
    "DYELLOW", "DGREEN", "DGRAY", "DRED", "DPINK", "DBLUE", "DLBLUE"};

// The position is the line type number. These names reach 0 to 7, while SetLineTypeNo takes
// numbers up to 14.
const std::array<const char*, 8> kAutomationLineTypeNames = {"___", "...",   "---",  "- -",
                                                             "_._", "__.__", "_.._", "__..__"};

namespace {

// The highest text format number accepted, itself included.
constexpr int kMaxTextFormats = 64;

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string TrimBoth(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

// A record may have no text at all, which counts as empty here. The returned view points into the
// record and must not outlive or survive a change of its text.
std::string_view TextOf(const tagFIGTEXT& t) {
  return t.attr.text ? t.attr.text.view() : std::string_view();
}

bool Live(const tagFIGHEADS& h) { return h.state >= 0; }

}  // namespace

// Gives the major number times 100 plus two minor digits: "7.05" gives 705, "7.1" gives 710 and
// "7.123" gives 712. Text without a leading number gives 0. Blanks are skipped by hand because
// from_chars does not skip them.
long AutomationVersionNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  long major = 0;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  auto [p, ec] = std::from_chars(first, last, major);
  // The upper limit keeps the result within a 32-bit long: 20000000 * 100 + 99 is 2000000099,
  // below 2147483647.
  if (ec != std::errc() || major < 0 || major > 20000000) return 0;
  long minor = 0;
  if (p < last && *p == '.') {
    ++p;
    int digits = 0;
    while (p < last && digits < 2 && *p >= '0' && *p <= '9') {
      minor = minor * 10 + (*p - '0');
      ++p;
      ++digits;
    }
    // A single digit after the point means tenths, so ".1" counts as 10 and not as 1.
    if (digits == 1) minor *= 10;
  }
  return major * 100 + minor;
}

DocAutomation::DocAutomation(DrawSession& session) : m_session(session) {}

CDrawDoc& DocAutomation::Doc() { return m_session.doc; }
const CDrawDoc& DocAutomation::Doc() const { return m_session.doc; }

double DocAutomation::Scale() const {
  // The result is used as a divisor. A zero, negative or non-finite scale in the document is
  // therefore replaced by 1.
  const double s = Doc().m_dCurScale;
  return s > 0 && std::isfinite(s) ? s : 1.0;
}

int DocAutomation::OriginCode() const { return Doc().m_Native.originPosition; }

tagBPOINT DocAutomation::Origin() const {
  // The origin the paper's origin code chose (the document keeps it).
  return Doc().m_Origin;
}

// Divides by the scale first and adds the origin afterwards, so the origin is in world units. At
// scale 0.01 with the origin at (10, 20), the input (50, 0) becomes (5010, 20).
tagBPOINT DocAutomation::ToWorld(double x, double y) const {
  const tagBPOINT o = Origin();
  const double s = Scale();
  return {x / s + o.x, y / s + o.y};
}

// A length has no position, so the origin stays out of it.
double DocAutomation::ToWorldLength(double length) const { return length / Scale(); }

// ---- 1-5 ------------------------------------------------------------------------------

void DocAutomation::Quit() {
  if (hooks.quit) hooks.quit();
}

void DocAutomation::New() {
  if (!m_active) return;
  if (hooks.newDocument) hooks.newDocument();
}

void DocAutomation::Open(const std::string& path) {
  if (!m_active) return;
  std::string message;
  OpenChecked(path, &message);
}

void DocAutomation::SaveAs(const std::string& path) {
  if (!m_active) return;
  std::string message;
  SaveAsChecked(path, &message);
}

void DocAutomation::Redraw() {
  if (hooks.redraw) hooks.redraw();
}

// ---- drawing ---------------------------------------------------------------------------

void DocAutomation::AppendLineTo(const tagBPOINT& to) {
  tagBLINE line{m_point, to};
  Doc().AppendLineGeom(&line, m_groupLink);
  // The end of the line becomes the pen position, which lets a following LineTo continue from
  // here. AddLine moves the pen the same way.
  m_point = to;
}

void DocAutomation::AddLine(double x1, double y1, double x2, double y2) {
  if (!m_active) return;
  m_point = ToWorld(x1, y1);
  AppendLineTo(ToWorld(x2, y2));
}

void DocAutomation::AddCircle(double x, double y, double r) {
  // Written as !(r > 0) and not as r <= 0 so that a NaN radius is refused too. The other size
  // tests in this file use the same form.
  if (!m_active || !(r > 0)) return;
  const tagBPOINT c = ToWorld(x, y);
  tagBCIRC circ{c.x, c.y, ToWorldLength(r), 0, 360};
  Doc().AppendCircleGeom(m_groupLink, &circ);
}

void DocAutomation::AddArc(double x, double y, double r, double start, double sweep) {
  if (!m_active || !(r > 0) || !(sweep > 0) || !std::isfinite(start)) return;
  const tagBPOINT c = ToWorld(x, y);
  // A whole turn stays a whole circle: a reduced sweep of 0 would be
  // dropped as degenerate by the next save.
  double s = GeoReduceAngle(sweep);
  if (s <= 0) s = 360;
  tagBCIRC circ{c.x, c.y, ToWorldLength(r), GeoNormalizeAngle(start), s};
  Doc().AppendCircleGeom(m_groupLink, &circ);
}

void DocAutomation::AddPoint(double x, double y) {
  if (!m_active) return;
  AddMarker(x, y, 0, Doc().Settings().markerSizes[0], 0);
}

void DocAutomation::SetFormat(long n, double height, double width, double spacing,
                              const std::string& direction) {
  CDrawDoc& d = Doc();
  const int count = d.m_TextFormats.Count();
  // A number equal to the count appends a format and a lower one replaces it, so no gaps arise.
  // With three formats, 0 to 2 replace, 3 appends and 4 is ignored.
  if (n < 0 || n > kMaxTextFormats || n > count) return;
  tagTEXTFORMAT f;
  FigInitState(&f);
  f.state = 1;
  f.height = height;
  f.width = width;
  f.spacing = spacing;
  // Only the first letter counts: R or r gives 0, anything else, an empty string included, gives
  // 3. FindBehindText considers just the formats with direction 0.
  f.direction = !direction.empty() && (direction[0] == 'R' || direction[0] == 'r') ? 0 : 3;
  f.font = d.Settings().defaultFont;
  if (n == count) {
    d.AppendTextFormat(&f);
  } else {
    tagTEXTFORMAT& old = d.m_TextFormats.At(static_cast<int>(n));
    // The new values overwrite the whole record, so the use count of the old one has to be carried
    // over or it would be lost.
    f.useCount = old.useCount;
    old = f;
    d.NoteFigChange();
  }
}

void DocAutomation::AddText(double x, double y, const std::string& text) {
  // AppendText receives a C string, which ends at the first zero byte. Text with an embedded zero
  // is refused instead of being stored cut off.
  if (text.empty() || text.find('\0') != std::string::npos) return;
  CDrawDoc& d = Doc();
  const tagBPOINT p = ToWorld(x, y);
  int format = d.m_Native.currentTextFormat;
  d.ValidateTextFormatIndex(&format);
  const IAngleSystem& a = d.Angles();
  const double angle = a.AngleWithAxis(1, a.AngleToSurvey(m_textAngle));
  tagFIGTEXT rec;
  FigInitText(&rec);
  rec.head.layer = static_cast<std::uint8_t>(d.m_nCurLayer);
  rec.head.color = static_cast<std::uint8_t>(d.m_nCurColor);
  rec.head.subfig = d.m_nCurSubfig;
  rec.head.link = m_groupLink;
  TextAttrSetAlignCode(m_textAlign, &rec.attr);
  rec.attr.format = static_cast<std::uint8_t>(format);
  rec.attr.pos = p;
  rec.attr.angle = angle;
  // A carriage return marks text of several lines, which takes the line spacing from the settings.
  // Text without one gets -1.
  rec.attr.lineSpacing = text.find('\r') != std::string::npos ? d.Settings().lineSpacing : -1;
  d.AppendText(text.c_str(), &rec);
}

void DocAutomation::SetColor(const std::string& name) {
  // Compares without regard to ASCII case. A name that matches no entry leaves the current colour
  // as it is.
  const std::string u = Upper(name);
  for (std::size_t i = 0; i < kAutomationColorNames.size(); ++i)
    if (u == kAutomationColorNames[i]) Doc().m_nCurColor = static_cast<int>(i);
}

void DocAutomation::SetLineType(const std::string& name) {
  const std::string u = Upper(name);
  for (std::size_t i = 0; i < kAutomationLineTypeNames.size(); ++i)
    if (u == kAutomationLineTypeNames[i]) Doc().m_nCurLineType = static_cast<int>(i);
}

// Switches the document to a paper whose index the caller has already checked. The frame is
// written to both the current and the applied copy, and the origin is worked out again from the
// new rectangle. Coordinates passed to ToWorld after this call therefore refer to the new origin.
void DocAutomation::ApplyPaperIndex(int paper) {
  CDrawDoc& d = Doc();
  tagBLINE rect{};
  PaperGetSize(paper, &rect);
  d.m_nPaper = paper;
  const double r[4] = {rect.p1.x, rect.p1.y, rect.p2.x, rect.p2.y};
  for (int i = 0; i < 4; ++i) d.m_Native.paperFrame[i] = d.m_Native.appliedPaperFrame[i] = r[i];
  const int code = d.m_Native.originPosition;
  // Codes 0 to 8 choose an anchor point of the paper rectangle. With another code the document
  // keeps the origin it has.
  if (code >= 0 && code <= 8) GeoAnchorPointOfRect(code, &rect, &d.m_Origin);
  d.NoteFigChange();
  if (hooks.refreshPanes) hooks.refreshPanes();
}

void DocAutomation::SetPaper(const std::string& name) {
  const int paper = PaperFindByName(name.c_str());
  int rotated = 0;
  if (paper < 0 || PaperSplitIndex(paper, &rotated) == PAPER_POSITION_UNSPECIFIED) return;
  ApplyPaperIndex(paper);
}

void DocAutomation::SetScale(double scale, long mode) {
  if (!(scale > 0) || !std::isfinite(scale)) return;
  CDrawDoc& d = Doc();
  d.m_dCurScale = d.m_dDisplayScale = scale;
  // A layer number is group * 16 + layer within the group, so layer 37 belongs to group 2. The
  // clamp keeps a bad current layer from indexing outside the groups.
  const int current = std::clamp(d.m_nCurLayer / 16, 0, DOC_LAYER_GROUPS - 1);
  bool changed = false;
  for (int g = 0; g < DOC_LAYER_GROUPS; ++g) {
    // Mode 0 changes the current group alone; other values change all groups.
    if (mode == 0 && g != current) continue;
    if (d.m_LayerGroups[g].scale != scale) {
      d.m_LayerGroups[g].scale = scale;
      changed = true;
    }
  }
  // When a group scale really changes, the running command is ended first and the undo log is
  // emptied after it. Setting the scale the groups already have leaves both alone.
  if (changed) {
    m_session.engine.EndCommand(false);
    d.ClearUndoLog();
  }
  if (hooks.refreshPanes) hooks.refreshPanes();
}

// The pen is kept in world coordinates, so a later change of scale or origin does not move it.
void DocAutomation::MoveTo(double x, double y) { m_point = ToWorld(x, y); }

void DocAutomation::MoveToRel(double dx, double dy) {
  const tagBPOINT o = Origin();
  m_point.x += dx / Scale() + o.x;
  m_point.y += dy / Scale() + o.y;
}

void DocAutomation::LineTo(double x, double y) {
  if (!m_active) return;
  AppendLineTo(ToWorld(x, y));
}

void DocAutomation::LineToRel(double dx, double dy) {
  if (!m_active) return;
  const tagBPOINT o = Origin();
  AppendLineTo({m_point.x + dx / Scale() + o.x, m_point.y + dy / Scale() + o.y});
}

void DocAutomation::OpenPart(double x, double y, const std::string& path, long flag) {
  if (!m_active || path.empty()) return;
  CDrawDoc& d = Doc();
  std::error_code ec;
  // The overload with an error code reports a missing or unreadable path as false instead of
  // throwing.
  if (!std::filesystem::is_regular_file(path, ec)) return;
  const std::string title = std::filesystem::path(path).stem().string();
  int link = 0;
  // A non-zero flag puts the figures into a named group, whose number is used as the link.
  // Otherwise they become a part, which is stored as a negative link: part 3 gives -3. If no part
  // could be made, the link is 0.
  if (flag != 0) {
    link = d.NewNamedGroup(title.c_str(), "");
  } else {
    const int part = d.NewNamedPart(title.c_str(), path.c_str(), "");
    link = part > 0 ? -part : 0;
  }
  // The automation's own factors, over the program's other part settings.
  PartSettings factors = m_session.settings.part;
  factors.PartXFactor = m_partX;
  factors.PartYFactor = m_partY;
  PartPlacer placer;
  placer.settings = &factors;
  placer.origin = ToWorld(x, y);
  placer.newLink = link;
  placer.SetPartScale(nullptr, d.m_dCurScale, 1.0);
  placer.SetPlacementAngle(GeoNormalizeAngle(m_partAngle));
  PartFigurePlacement placement(placer, d, d.m_dCurScale, 1.0);
  FigureReadOptions o;
  o.dim = m_session.settings.dim;
  o.mode = 2;  // no undo records
  o.placement = &placement;
  o.newLink = link;
  o.layerMode = m_partLayer;
  o.openPart = true;
  const FigureReadResult r = ReadFigureText(std::filesystem::path(path), d, o);
  if (r.opened && r.hasLink && !r.linkText.empty() && link != 0)
    if (tagFIGGROUP* g = d.GetGroupOrPart(link)) g->linkText = r.linkText;
  // Ends a group opened by StartGroup. Figures added afterwards are ungrouped until StartGroup is
  // called again.
  m_groupLink = 0;
}

void DocAutomation::SaveAsPart(double x, double y, const std::string& path) {
  if (!m_active || path.empty()) return;
  DocSelection& sel = m_session.selection;
  // The selection decides what is written: the picks are made here, copied into a FigureSelection
  // and cleared at the end. They are cleared even when nothing was found, in which case no file is
  // written.
  sel.SelectByCriterion(5);
  const FigureSelection picked = FigureSelectionFromPicks(sel.lists);
  const bool any = !picked.lines.empty() || !picked.polylines.empty() ||
                   !picked.circles.empty() || !picked.ellipses.empty() ||
                   !picked.points.empty() || !picked.texts.empty() || !picked.dims.empty() ||
                   !picked.angDims.empty() || !picked.leaders.empty() ||
                   !picked.balloons.empty() || !picked.hatches.empty() || !picked.curves.empty();
  if (any) {
    FigureWriteOptions w;
    w.base = ToWorld(x, y);
    WriteFigureTextFile(Doc(), picked, w, std::filesystem::path(path));
  }
  Doc().PickHost().ClearAllPicks(Doc(), false);
}

void DocAutomation::SetOrigin(long code) {
  if (code < 0 || code > 8) return;
  // The code is stored even when no usable paper is set. With a valid paper, applying the same
  // paper again is what recomputes the origin, so the new code takes effect at once.
  Doc().m_Native.originPosition = static_cast<std::int32_t>(code);
  const int paper = Doc().m_nPaper;
  int rotated = 0;
  if (paper >= 0 && PaperSplitIndex(paper, &rotated) != PAPER_POSITION_UNSPECIFIED)
    ApplyPaperIndex(paper);
}

bool DocAutomation::Init() {
  // The flag is cleared before the hooks run, so newDocument meets an unmodified document. On the
  // first call m_active is still off during the hooks, and calls that test it are ignored until
  // they are done.
  Doc().SetModifiedFlag(false);
  if (hooks.newDocument) hooks.newDocument();
  if (hooks.prepareClient) hooks.prepareClient();
  m_point = {0, 0};
  m_findAll = 1;
  m_active = true;
  return true;
}

void DocAutomation::SetVisible(long show) {
  if (!m_active || show < 0 || show > 3) return;
  if (hooks.setVisible) hooks.setVisible(static_cast<int>(show));
}

void DocAutomation::SetLayerGroup(long n) {
  if (n < 0 || n > 15) return;
  CDrawDoc& d = Doc();
  // The layer number within the group is kept when the group changes: group 3 with layer 5 gives 3
  // * 16 + 5 = 53. The scale of the group becomes the current scale if it is usable.
  const int layer = d.m_nCurLayerInGroup;
  d.m_nCurLayer = static_cast<int>(n) * 16 + std::clamp(layer, 0, 15);
  const double s = d.m_LayerGroups[n].scale;
  if (s > 0 && std::isfinite(s)) d.m_dCurScale = d.m_dDisplayScale = s;
}

void DocAutomation::SetLayer(long n) {
  if (n < 0 || n > 15) return;
  CDrawDoc& d = Doc();
  d.m_nCurLayerInGroup = static_cast<int>(n);
  // The integer division drops the old layer and keeps the group: from 53, n = 2 gives 48 + 2 =
  // 50.
  d.m_nCurLayer = (d.m_nCurLayer / 16) * 16 + static_cast<int>(n);
  // The group keeps it as its own write layer: what a saved drawing
  // records and what the group brings back when it is made current again.
  d.m_LayerGroups[d.m_nCurLayer / 16].writeLayer = static_cast<std::uint8_t>(n);
}

void DocAutomation::SetColorNo(long n) {
  if (n < 0 || n > 215) return;
  Doc().m_nCurColor = static_cast<int>(n);
  if (hooks.applicationColor) hooks.applicationColor(static_cast<int>(n));
}

void DocAutomation::SetLineTypeNo(long n) {
  if (n < 0 || n > 14) return;
  Doc().m_nCurLineType = static_cast<int>(n);
}

void DocAutomation::SetLineWide(long n) {
  if (n < 0 || n > 16 || n == 10) return;
  Doc().m_nCurWidth = static_cast<int>(n);
}

void DocAutomation::SetTextFormat(long n) {
  CDrawDoc& d = Doc();
  if (n < 0 || n > kMaxTextFormats || n >= d.m_TextFormats.Count()) return;
  // A number inside the table is not enough; the entry must also have state 1, the state SetFormat
  // gives its formats.
  if (d.m_TextFormats.At(static_cast<int>(n)).state != 1) return;
  d.m_Native.currentTextFormat = static_cast<int>(n);
}

void DocAutomation::SetTextAngle(double angle) {
  if (std::isfinite(angle)) m_textAngle = angle;
}

void DocAutomation::SetTextAlign(const std::string& code) {
  if (code.size() < 2) return;
  // The first letter picks the column and the second adds the row in steps of three, so C means 1
  // in first place and 3 in second. "LU" gives 0, "RC" gives 2 + 3 = 5 and "CD" gives 1 + 6 = 7.
  // Further letters are ignored, and an unknown one leaves the alignment unchanged.
  const std::string u = Upper(code.substr(0, 2));
  int h = -1, v = -1;
  switch (u[0]) {
    case 'L': h = 0; break;
    case 'C': h = 1; break;
    case 'R': h = 2; break;
    default: return;
  }
  switch (u[1]) {
    case 'U': v = 0; break;
    case 'C': v = 3; break;
    case 'D': v = 6; break;
    default: return;
  }
  m_textAlign = h + v;
}

void DocAutomation::SetLayerGroupName(const std::string& name) {
  if (name.size() > LAYERGROUP_NAME_MAX) return;
  CDrawDoc& d = Doc();
  tagLAYERGROUP& g = d.m_LayerGroups[std::clamp(d.m_nCurLayer / 16, 0, 15)];
  // Clears the field before copying, so a shorter name leaves no tail of the longer one it
  // replaces. The length limit above counts bytes, not characters.
  std::memset(g.name, 0, sizeof(g.name));
  std::memcpy(g.name, name.data(), name.size());
}

void DocAutomation::SetLayerGroupScale(double scale) {
  if (!(scale > 0) || !std::isfinite(scale)) return;
  CDrawDoc& d = Doc();
  d.m_LayerGroups[std::clamp(d.m_nCurLayer / 16, 0, 15)].scale = scale;
  d.m_dCurScale = scale;
  if (hooks.refreshPanes) hooks.refreshPanes();
}

void DocAutomation::SetLayerName(const std::string& name) {
  CDrawDoc& d = Doc();
  d.m_Layers[std::clamp(d.m_nCurLayer, 0, DOC_LAYERS - 1)].SetName(name.c_str(), true);
}

void DocAutomation::SetPartAngle(double angle) {
  if (std::isfinite(angle)) m_partAngle = angle;
}

void DocAutomation::SetPartFactor(double x, double y) {
  // A zero factor would flatten the part and is refused. Negative factors are accepted.
  if (!std::isfinite(x) || !std::isfinite(y) || x == 0 || y == 0) return;
  m_partX = x;
  m_partY = y;
}

void DocAutomation::SetPartLayer(long mode) {
  if (mode >= 0 && mode <= 2) m_partLayer = static_cast<int>(mode);
}

bool DocAutomation::TextReplace(const std::string& listPath) {
  PendingText read;
  if (listPath.empty() || !TextLoadPendingFromFile(read, listPath)) return false;
  const std::string list = read ? *read : std::string();
  TextReplaceMode mode;
  mode.interactive = false;
  // True means that texts were changed. A list that cannot be loaded and a list that changes
  // nothing both give false.
  return TextReplaceVariables(Doc(), list, mode) == TextReplaceResult::Changed;
}

void DocAutomation::SetTextGap(double gap) {
  if (std::isfinite(gap)) m_textGap = gap;
}

// Figures added from here on carry this link until EndGroup or OpenPart resets it. Groups do not
// nest: a second StartGroup simply replaces the link.
void DocAutomation::StartGroup() { m_groupLink = Doc().NewGroup(); }

void DocAutomation::EndGroup() { m_groupLink = 0; }

long DocAutomation::GetVersion() const { return AutomationVersionNumber(productVersion); }

void DocAutomation::SetRGB(long r, long g, long b) {
  // Red goes into the lowest byte: 255, 128, 0 packs to 0x0080FF. The range test comes first
  // because a value above 255 would spill into the next colour.
  if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) return;
  const std::uint32_t rgb = static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
                            static_cast<std::uint32_t>(b) << 16;
  const int index = AttrColorIndexOrAdd(rgb);
  if (index < 0 || index > 255) return;
  CDrawDoc& d = Doc();
  // Indices above 215 lie beyond what SetColorNo accepts. For these the colour table is copied
  // before the index becomes the current colour.
  if (index > 215)
    CopyColorTable(d, false, d.Settings().reverseColors, d.Settings().backgroundColor);
  d.m_nCurColor = index;
  if (hooks.applicationColor) hooks.applicationColor(index);
}

// Stores the first half-axis as the radius and the second as a ratio to it: 10 and 4 give 0.4. The
// ratio needs no scaling because the scale would cancel out. Callers must make sure that a is
// above zero.
void DocAutomation::AppendEllipse(double x, double y, double a, double b, double angle,
                                  double start, double sweep) {
  const tagBPOINT c = ToWorld(x, y);
  tagFIGELLIPSE e;
  Doc().FillFigHeadLinked(&e.head, m_groupLink);
  e.arc = {c.x, c.y, ToWorldLength(a), start, sweep};
  e.ratio = b / a;
  e.tilt = GeoNormalizeAngle(angle);
  Doc().AppendEllipse(&e, true);
}

void DocAutomation::AddEllipse(double x, double y, double a, double b, double angle) {
  if (!m_active || !(a > 0) || !(b > 0) || !std::isfinite(angle)) return;
  AppendEllipse(x, y, a, b, angle, 0, 360);
}

void DocAutomation::AddEllipseArc(double x, double y, double a, double b, double angle,
                                  double start, double sweep) {
  if (!m_active || !(a > 0) || !(b > 0) || !(sweep > 0) || !std::isfinite(angle) ||
      !std::isfinite(start))
    return;
  double s = GeoReduceAngle(sweep);
  if (s <= 0) s = 360;
  AppendEllipse(x, y, a, b, angle, GeoNormalizeAngle(start), s);
}

void DocAutomation::AddMarker(double x, double y, long kind, double size, double angle) {
  if (!m_active || kind < 0 || kind > 6 || !(size >= 0) || !std::isfinite(angle)) return;
  CDrawDoc& d = Doc();
  tagFIGMARK m;
  FigInitHead(&m.head);
  m.head.layer = static_cast<std::uint8_t>(d.m_nCurLayer);
  m.head.color = static_cast<std::uint8_t>(d.m_nCurColor);
  m.head.subfig = d.m_nCurSubfig;
  m.head.link = m_groupLink;
  m.pos = ToWorld(x, y);
  m.kind = static_cast<std::uint8_t>(kind);
  // The size is stored as given; unlike a radius, it is not divided by the scale. Zero is allowed.
  m.size = size;
  m.angle = GeoNormalizeAngle(angle);
  d.AppendMark(&m);
}

std::string DocAutomation::GetAuthor() const { return m_session.docSettings.author; }

void DocAutomation::SetAuthor(const std::string& name) {
  // The name goes to two places, the summary when the document has one and the session's settings.
  // GetAuthor reads the settings, so it works without a summary.
  if (CDocSummaryProps* s = Doc().Summary()) s->SetAuthor(name);
  m_session.docSettings.author = name;
}

std::string DocAutomation::GetOrganization() const { return organization; }

void DocAutomation::SetOrganization(const std::string& name) { organization = name; }

// ---- finding texts --------------------------------------------------------------------------

bool DocAutomation::InFindArea(const tagBPOINT& p) const {
  // A non-zero value searches the whole document. Otherwise the text position must lie in the
  // paper frame, widened by 0.001 so that positions on the edge still count. The corners are
  // sorted first, so their order in the frame does not matter.
  if (m_findAll) return true;
  const double* f = Doc().m_Native.paperFrame;
  tagBLINE box{{std::min(f[0], f[2]) - 0.001, std::min(f[1], f[3]) - 0.001},
               {std::max(f[0], f[2]) + 0.001, std::max(f[1], f[3]) + 0.001}};
  return GeoPointInLineBox(&p, &box) != 0;
}

// Splits the words at spaces and looks for each one as a part of a text. Mode 0 needs every word
// to occur, though not in the same text; other modes are satisfied by one. Reaching the end thus
// means success in mode 0 and failure otherwise.
bool DocAutomation::FindText(long mode, const std::string& words) {
  std::vector<std::string> list;
  std::size_t start = 0;
  for (;;) {
    const std::size_t sp = words.find(' ', start);
    if (sp == std::string::npos || sp == 0) break;
    list.push_back(words.substr(start, sp - start));
    start = sp + 1;
  }
  list.push_back(words.substr(start));
  const CDrawDoc& d = Doc();
  for (auto w = list.rbegin(); w != list.rend(); ++w) {
    bool found = false;
    for (int i = d.m_Texts.Count() - 1; i >= 0 && !found; --i) {
      const tagFIGTEXT& t = d.m_Texts.At(i);
      if (!Live(t.head) || !InFindArea(t.attr.pos)) continue;
      const std::string_view s = TextOf(t);
      found = s.size() >= w->size() && s.find(*w) != std::string_view::npos;
    }
    if (mode != 0 && found) return true;
    if (mode == 0 && !found) return false;
  }
  return mode == 0;
}

// Works in two passes: first it finds a horizontal reference text equal to the given one, then the
// nearest horizontal text to the right of it. The limits maxTop, dx and dy are compared directly
// with world coordinates and are not scaled.
std::string DocAutomation::FindBehindText(const std::string& text, double maxTop, double dx,
                                          double dy) {
  CDrawDoc& d = Doc();
  auto horizontal = [&](const tagFIGTEXT& t) {
    if (std::fabs(t.attr.angle) >= 0.001) return false;
    const tagTEXTFORMAT* f = d.FindTextFormat(t.attr.format);
    return f && f->direction == 0;
  };
  int ref = -1;
  tagBPOINT rf[5];
  // Runs from the end, so of several equal texts the last in the list that is not above maxTop
  // becomes the reference.
  for (int i = d.m_Texts.Count() - 1; i >= 0; --i) {
    const tagFIGTEXT& t = d.m_Texts.At(i);
    if (!Live(t.head) || !InFindArea(t.attr.pos) || !horizontal(t) || TextOf(t) != text)
      continue;
    d.GetTextFrame(&t, rf);
    if (rf[2].y <= maxTop) {
      ref = i;
      break;
    }
  }
  if (ref < 0) return std::string();
  // The window starts at the x of corner 2 of the reference. With corners 0 and 2 at (0, 0) and
  // (30, 5), dx = 20 and dy = 1, a candidate needs corner 0 at x from 30 to 50 and y of at least
  // -1, and corner 2 at y of at most 6.
  const double left = rf[2].x, right = rf[2].x + dx;
  const double bottom = rf[0].y - dy, top = rf[2].y + dy;
  double bestGap = std::numeric_limits<double>::max();
  double bestV = std::numeric_limits<double>::max();
  int best = -1;
  for (int i = d.m_Texts.Count() - 1; i >= 0; --i) {
    if (i == ref) continue;
    const tagFIGTEXT& t = d.m_Texts.At(i);
    if (!Live(t.head) || !horizontal(t)) continue;
    tagBPOINT cf[5];
    d.GetTextFrame(&t, cf);
    if (cf[0].y < bottom || cf[2].y > top || cf[0].x < left || cf[0].x > right) continue;
    const double gap = cf[0].x - rf[2].x;
    const double vgap = std::fabs(cf[0].y - rf[2].y);
    if (gap < 0) continue;
    // Both distances must be no worse than the best so far. With a best of 5 and 4, a candidate
    // with 3 and 6 is passed over. On a full tie the text earlier in the list wins, because the
    // loop runs downwards.
    if (gap <= bestGap && vgap <= bestV) {
      bestGap = gap;
      bestV = vgap;
      best = i;
    }
  }
  return best < 0 ? std::string() : TrimBoth(TextOf(d.m_Texts.At(best)));
}

void DocAutomation::SetFindArea(long all) { m_findAll = static_cast<int>(all); }

// Looks from the end of the list for a text that ends with the given one and returns that whole
// text without its leading blanks. No match gives an empty string.
std::string DocAutomation::FindTextRight(const std::string& text) {
  const CDrawDoc& d = Doc();
  for (int i = d.m_Texts.Count() - 1; i >= 0; --i) {
    const tagFIGTEXT& t = d.m_Texts.At(i);
    if (!Live(t.head) || !InFindArea(t.attr.pos)) continue;
    const std::string_view s = TextOf(t);
    // The length test has to come first: for a shorter text the unsigned subtraction would wrap
    // around and substr would throw.
    if (s.size() < text.size() || s.substr(s.size() - text.size()) != text) continue;
    std::size_t a = 0;
    while (a < s.size() && IsBlank(s[a])) ++a;
    return std::string(s.substr(a));
  }
  return std::string();
}

// ---- checked open and save ----------------------------------------------------------------------

bool DocAutomation::OpenChecked(const std::string& path, std::string* message) {
  // The caller must pass a valid message pointer, since it is cleared before anything else. After
  // that a refusal made here always leaves a reason in it.
  message->clear();
  if (!m_active) {
    *message = "Init has not been called";
    return false;
  }
  // A relative path is refused because its meaning would depend on the current directory of the
  // process.
  if (path.empty() || !std::filesystem::path(path).is_absolute()) {
    *message = "an absolute path is required: " + path;
    return false;
  }
  if (!hooks.open) {
    *message = "opening is not available";
    return false;
  }
  return hooks.open(path, message);
}

bool DocAutomation::SaveAsChecked(const std::string& path, std::string* message) {
  message->clear();
  if (!m_active) {
    *message = "Init has not been called";
    return false;
  }
  if (path.empty() || !std::filesystem::path(path).is_absolute()) {
    *message = "an absolute path is required: " + path;
    return false;
  }
  // The hook does the saving and its result is returned unchanged. SaveAs takes the same route but
  // drops both the result and the message.
  if (!hooks.saveAs) {
    *message = "saving is not available";
    return false;
  }
  return hooks.saveAs(path, message);
}

}  // namespace tv
