// "パラメトリックを開く": the step routine around the parametric part
// interpreter and the host that adds its entities to the drawing.

#include "cad/parts/param_commands.h"

#include <cmath>
#include <cstdio>

#include "cad/annotation/text_formats.h"
#include "cad/annotation/text_layout.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/attr_tables.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/parts/part_placement.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/expr.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// Angles in this file are in degrees: atan2 results are multiplied by this and arguments of cos
// and sin are divided by it.
constexpr double kDegPerRad = 57.29577951471995;
// Passed to PickEntity by PickLine, which then reads the hit as a line by its index.
constexpr int kMaskLines = 2;

// The status text after Esc ended a run.
constexpr unsigned kStringParamStopped = 1032;

// Prompts of the steps.
constexpr int kPromptClick = 628;
constexpr int kPromptPos = 629;
constexpr int kPromptEndLine = 630;
constexpr int kPromptLenLine = 631;
constexpr int kPromptCentreLine = 632;
constexpr int kPromptDistLine = 633;
constexpr int kPromptAngLine = 637;
constexpr int kPromptLen2 = 638;
constexpr int kPromptLenAng = 639;
constexpr int kPromptDir = 640;
constexpr int kPromptLenP = 719;
constexpr int kPromptLoc = 797;

// The angle of a line from its first to its second point.
double LineAngle(double dy, double dx) {
  // Differences under 0.001 give an exact 0, 180, 90 or -90, so rounding noise in a picked line
  // does not tilt the part. With dy = -0.0005 and dx = -5 the result is 180, where atan2 would
  // give almost -180. Two equal points give 0.
  if (std::fabs(dy) < 0.001) return dx >= 0 ? 0 : 180;
  if (std::fabs(dx) < 0.001) return dy > 0 ? 90 : -90;
  return std::atan2(dy, dx) * kDegPerRad;
}
double LineAngle(const tagBLINE& l) { return LineAngle(l.p2.y - l.p1.y, l.p2.x - l.p1.x); }
double Length(const tagBLINE& l) { return std::hypot(l.p2.x - l.p1.x, l.p2.y - l.p1.y); }
double DistanceToInfiniteLine(const tagBPOINT& p, const tagBLINE& l) {
  // The cross product of the line's direction and the vector from p1 to p, divided by the line's
  // length. For the line (0,0)-(10,0) and the point (3,4) this is 40 / 10 = 4. A line without
  // length has no direction, so the distance to its first point is used.
  const double len = Length(l);
  if (len < 1e-12) return std::hypot(p.x - l.p1.x, p.y - l.p1.y);
  return std::fabs((l.p2.x - l.p1.x) * (p.y - l.p1.y) - (l.p2.y - l.p1.y) * (p.x - l.p1.x)) / len;
}
tagBPOINT Mid(const tagBLINE& l) { return {(l.p1.x + l.p2.x) / 2, (l.p1.y + l.p2.y) / 2}; }

// The line through p at angle across the extent.
tagBLINE Across(const tagBLINE& extent, const tagBPOINT& p, double angle) {
  // The diagonal of the extent, laid off to both sides of p, reaches across the whole extent from
  // a point inside it. The added 1 keeps the result a real line when the extent is empty.
  const double span = std::hypot(extent.p2.x - extent.p1.x, extent.p2.y - extent.p1.y) + 1;
  const double c = std::cos(angle / kDegPerRad), s = std::sin(angle / kDegPerRad);
  return {{p.x - c * span, p.y - s * span}, {p.x + c * span, p.y + s * span}};
}

}  // namespace

// ---- the host that adds entities to the drawing ------------------------------------------------

class ParamCommands::DocHost : public PrmHost {
 public:
  explicit DocHost(ParamCommands& owner) : m_owner(owner) {}

  CDrawDoc& Doc() { return m_owner.Doc(); }
  const CDrawDoc& Doc() const { return m_owner.m_engine.Doc(); }

  // Fills what the records share: colour, layer, subfigure and the group of the running placement.
  // A script layer outside 0 to DOC_LAYERS - 1 is ignored, and the entity goes to the current
  // layer.
  void Head(tagFIGHEADS& h, const PrmPen& pen) {
    CDrawDoc& d = Doc();
    h.state = 1;
    h.color = static_cast<std::uint8_t>(pen.color);
    const int write = d.m_nCurLayer;
    int out = write;
    bool check = true;
    if (pen.layer >= 0 && pen.layer < DOC_LAYERS) {
      switch (m_owner.m_engine.Settings().part.PartLayerMode) {
        case 0:
          out = write;
          break;
        case 1:
          // Keeps the current layer's block of 16 and takes the place within the block from the
          // script. Current layer 37 and script layer 20 give 2 * 16 + 4 = 36.
          out = (write / 16) * 16 + pen.layer % 16;
          break;
        case 2:
          out = pen.layer;
          break;
        default:
          out = pen.layer;
          // In this mode the script's layer is used even when it is not editable.
          check = false;
          break;
      }
    }
    // An entity meant for a locked layer is drawn on the current layer instead of being lost.
    if (check && out != write && !d.IsLayerEditable(out)) out = write;
    h.layer = static_cast<std::uint8_t>(out);
    h.subfig = d.m_nCurSubfig;
    // Zero when no group could be made; Logged() then leaves out the group membership as well.
    h.link = m_owner.m_group;
  }
  void Head(tagFIGHEAD& h, const PrmPen& pen) {
    // The cast selects the overload for the shorter head. Without it the call would resolve to
    // this same function and recurse without end.
    Head(static_cast<tagFIGHEADS&>(h), pen);
    h.lineType = static_cast<std::uint8_t>(pen.lineType);
    h.lineWidth = static_cast<std::uint8_t>(pen.width);
  }
  void Logged(int kind, int index) {
    // A failed append arrives here as a negative index and leaves no undo record.
    if (index < 0) return;
    CDrawDoc& d = Doc();
    // From the second record of a placement on, the step already begun is continued, so that one
    // undo takes back the whole part. ContinueUndoStep() has to come before the record it is meant
    // for.
    if (m_owner.m_placeStep > 0) d.ContinueUndoStep();
    if (kind == FIG_LINE) d.RecordLineChange(UNDO_ADDED, index);
    else if (kind == FIG_CIRCLE) d.RecordCircleChange(UNDO_ADDED, index);
    else if (kind == FIG_ELLIPSE) d.RecordEllipseChange(UNDO_ADDED, index);
    else if (kind == FIG_POINT) d.RecordPointChange(UNDO_ADDED, index);
    else if (kind == FIG_TEXT) d.RecordTextChange(UNDO_ADDED, index);
    else if (kind == FIG_HATCH) d.RecordHatchChange(UNDO_ADDED, index);
    // The first record of a placement opens its undo step, and the step's number is kept for the
    // records that follow. When StartPlacement() has already logged a group, the number is set
    // before the first entity arrives.
    if (m_owner.m_placeStep == 0) m_owner.m_placeStep = d.UndoStepCounter();
    if (m_owner.m_group > 0) m_owner.m_sel.AddGroupMember(index, m_owner.m_group, kind);
  }

  void Line(const tagBLINE& l, const PrmPen& pen, char) override {
    tagFIGLINE r{};
    FigInitHead(&r.head);
    Head(r.head, pen);
    r.line = l;
    Logged(FIG_LINE, Doc().AppendLine(&r));
  }
  void Arc(const tagBCIRC& c, const PrmPen& pen, char) override {
    tagFIGCIRC r{};
    FigInitHead(&r.head);
    Head(r.head, pen);
    r.circ = c;
    Logged(FIG_CIRCLE, Doc().AppendCircle(&r));
  }
  void Point(const tagBPOINT& p, const PrmPen& pen) override {
    tagFIGMARK r;
    FigInitHead(&r.head);
    Head(r.head, pen);
    r.pos = p;
    Logged(FIG_POINT, Doc().AppendMark(&r));
  }
  void Disc(const tagBCIRC& c, const PrmPen& pen, char) override {
    CDrawDoc& d = Doc();
    // The hatch is created in the drawing first and then completed in place through GetHatchAt(),
    // unlike the other entities, which are filled in a local record. It is logged last, when its
    // head and pattern are set.
    const int i = d.AppendHatchForCircle(0, &c);
    if (i < 0) return;
    tagFIGHATCH& h = *d.GetHatchAt(i);
    Head(h.head, pen);
    h.pattern = HATCH_SOLID;
    h.angle = 0;
    Logged(FIG_HATCH, i);
  }
  void Ellipse(const PrmEllipse& e, const PrmPen& pen, char) override {
    tagFIGELLIPSE r;
    FigInitEllipse(&r);
    Head(r.head, pen);
    // A full ellipse gets 0 and 360 whatever start and sweep the script left in the structure.
    r.arc = {e.centre.x, e.centre.y, e.a, e.full ? 0 : e.start, e.full ? 360 : e.sweep};
    r.ratio = e.ratio;
    r.tilt = GeoNormalizeAngle(e.tilt);
    CDrawDoc& d = Doc();
    // An ellipse that yields no points is dropped before anything is appended or logged.
    if (d.BuildEllipsePoints(&r, 1) <= 0) return;
    Logged(FIG_ELLIPSE, d.AppendEllipse(&r, false));
  }
  void Text(const PrmText& t, const PrmPen& pen) override {
    CDrawDoc& d = Doc();
    // Texts refer to a format by its index in the drawing's table, so the script's format is first
    // matched to an entry there: an equal one, else a new one, else the nearest.
    tagTEXTFORMAT tf{};
    tf.state = 1;
    tf.height = t.format.height;
    tf.width = t.format.width;
    tf.spacing = t.format.spacing;
    tf.direction = static_cast<std::uint8_t>(t.format.direction);
    tf.font = d.m_DefaultFont;
    int format = -1;
    auto& store = d.m_TextFormats;
    for (int i = 0; i < store.Size() && format < 0; ++i)
      if (store[i].state >= 0 && TextFormatEqual(&store[i], &tf)) format = i;
    // The table is kept to 64 formats; beyond that a text has to make do with an existing one.
    if (format < 0 && store.Size() < 64) {
      format = d.AppendTextFormat(&tf);
      if (format >= 0) {
        // Logged() handles entities and not formats, so the same joining of undo steps is repeated
        // here. A new format may well be the first record of the placement, and then it opens the
        // step.
        if (m_owner.m_placeStep > 0) d.ContinueUndoStep();
        d.AddUndoRecord(FIG_TEXTFORMAT, format, UNDO_ADDED);
        if (m_owner.m_placeStep == 0) m_owner.m_placeStep = d.UndoStepCounter();
      }
    }
    // Reached with a negative index when the table is full or the append failed. If there is no
    // near format either, the text is left out.
    if (format < 0) format = TextFormatFindNearest(&tf, d);
    if (format < 0 || format >= store.Size()) return;
    tagFIGTEXT r;
    FigInitText(&r);
    Head(r.head, pen);
    r.attr.format = static_cast<std::uint8_t>(format);
    r.attr.hAlign = static_cast<std::uint8_t>(t.hAlign);
    r.attr.vAlign = static_cast<std::uint8_t>(t.vAlign);
    r.attr.pos = t.pos;
    r.attr.angle = t.angle;
    r.attr.lineSpacing = -1;
    r.attr.text = t.text;
    // Measured with the format found in the table and not with the requested one, since the two
    // differ when the nearest format was taken.
    r.attr.width = TextMeasureLine(d, *d.GetTextFormatAt(format), t.text, false);
    Logged(FIG_TEXT, d.AppendText(nullptr, &r));
  }
  void CutRect(const tagBPOINT* c, double angle) override {
    if (m_owner.m_hooks.cutRect) m_owner.m_hooks.cutRect(c, angle);
  }

  int MessageBox(const std::string& text, PrmBox kind) override {
    // MB_RETRYCANCEL | MB_ICONQUESTION, MB_ICONINFORMATION, MB_OK.
    const unsigned flags = kind == PrmBox::Question      ? 0x25u
                           : kind == PrmBox::Information ? 0x40u
                                                         : 0u;
    return m_owner.m_engine.Host().MessageBox(text, flags);
  }
  void ShowMessage(const std::string& text) override {
    m_owner.m_engine.Host().SetMessagePaneText(text);
  }
  void Beep() override { m_owner.m_engine.Host().Beep(); }
  bool AskNumber(PrmNumberAsk& a) override {
    return m_owner.m_hooks.askNumber && m_owner.m_hooks.askNumber(a);
  }
  bool AskText(const std::string& p, const std::string& c, std::string& v) override {
    return m_owner.m_hooks.askText && m_owner.m_hooks.askText(p, c, v);
  }
  bool AskItem(const std::string& p, const std::string& c, int& i) override {
    return m_owner.m_hooks.askItem && m_owner.m_hooks.askItem(p, c, i);
  }
  PrmPen CurrentPen() const override {
    const CDrawDoc& d = Doc();
    PrmPen p;
    p.color = d.m_nCurColor;
    p.lineType = d.m_nCurLineType;
    p.width = d.m_nCurWidth;
    p.layer = d.m_nCurLayer;
    // Layers are grouped in blocks of 16, as in Head(): layer 37 belongs to group 2.
    p.layerGroup = d.m_nCurLayer / 16;
    return p;
  }
  bool LayerEditable(int layer) const override {
    // The range is tested first, so a layer number from a script cannot reach the document's
    // lookup when it is out of bounds.
    return layer >= 0 && layer < DOC_LAYERS && Doc().IsLayerEditable(layer);
  }
  double Scale() const override { return Doc().m_dCurScale; }
  int ColorIndexOf(std::uint32_t bgr) override {
    const int index = AttrColorIndexOrAdd(bgr);
    // An extended entry the script filled is copied into the drawing's
    // table so that its records show the colour.
    if (index >= ATTR_FIXED_COLORS && index < DOC_COLORS)
      Doc().m_ColorTable[static_cast<std::size_t>(index)] =
          g_ColorTable[static_cast<std::size_t>(index)];
    return index;
  }
  std::string FormatLength(double mm, int digits) const override {
    if (m_owner.m_hooks.formatLength) return m_owner.m_hooks.formatLength(mm, digits);
    // Millimetres in the drawing's length unit (cm, m).
    const int unit = Doc().m_nLengthUnit;
    // The conversion comes before the formatting, so digits counts decimals of the displayed unit.
    // 1250 mm is passed on as 125 for unit 1 and as 1.25 for unit 2.
    return PrmHost::FormatLength(unit == 1 ? mm / 10 : unit == 2 ? mm / 1000 : mm, digits);
  }
  double TextWidth(const PrmTextFormat& f, const std::string& text) const override {
    tagTEXTFORMAT tf{};
    tf.state = 1;
    tf.height = f.height;
    tf.width = f.width;
    tf.spacing = f.spacing;
    // The same default font as in Text(), so that a width the script computes with agrees with the
    // text it then draws.
    tf.font = Doc().m_DefaultFont;
    return TextMeasureLine(Doc(), tf, text, false);
  }
  bool StopRequested() override {
    // When the hook is set, it replaces the test of the Escape key; the two are not combined.
    if (m_owner.m_hooks.stopRequested) return m_owner.m_hooks.stopRequested();
    return m_owner.m_engine.Host().IsKeyDown(kKeyEscape);
  }

 private:
  ParamCommands& m_owner;
};

// ---- the command ---------------------------------------------------------------------------------

ParamCommands::ParamCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection),
      m_host(std::make_unique<DocHost>(*this)),
      m_interp(std::make_unique<PrmInterpreter>(*m_host, PrmEvaluator())) {}

// Defined here because DocHost and UndoStepGuard are incomplete types in the header, and
// unique_ptr needs the complete type to delete its object.
ParamCommands::~ParamCommands() = default;

const std::vector<int>& ParamCommands::CommandIds() {
  static const std::vector<int> ids = {ID_OPEN_PARAMETRIC};
  return ids;
}

std::size_t ParamCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  // The table supplies command names, and the lambda returns a handler for the one name this class
  // serves and null for the others. The step routine is registered separately, under its StepId.
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnOpenParametric") return [this] { OnOpenParametric(); };
    return nullptr;
  });
  m_engine.Steps().Set(StepId::OpenParametric,
                       [this](CommandEngine&, int e) { StepOpenParametric(e); });
  return n;
}

PrmSettings& ParamCommands::Prm() { return m_engine.Settings().part.Prm; }

bool ParamCommands::OpenScript() {
  PrmScript s;
  // The file is read into a local script, so a failed load leaves the interpreter with the script
  // it had.
  if (Prm().path.empty() || !PrmLoadScript(std::filesystem::path(Prm().path), &s)) return false;
  m_interp->SetScript(std::move(s));
  return true;
}

void ParamCommands::OnOpenParametric() {
  if (m_engine.nCommand == ID_OPEN_PARAMETRIC) {
    // Choosing the command while it is active abandons the running placement first. The script is
    // closed and the undo guard released before the engine leaves the command.
    EndRun();
    m_engine.EndCommand(true);
    m_engine.ResetCommand(true);
  }
  std::error_code ec;
  const bool exists = !Prm().path.empty() && std::filesystem::is_regular_file(Prm().path, ec);
  if (exists) {
    if (Prm().name.empty()) {
      // A path from outside the command (a dropped file): read its header.
      Prm().name = std::filesystem::path(Prm().path).stem().string();
      // The header pass is wanted for the variables it sets. The script is closed again right
      // after it, because StartPlacement() opens the file anew for each placement.
      if (OpenScript()) m_interp->RunHeader(true);
      m_interp->CloseScript();
      PrmReadTitle(Prm().path, &Prm().comment);
      if (m_hooks.addRecent) m_hooks.addRecent(Prm().path);
    }
  } else {
    // A path that no longer leads to a file is forgotten together with its name, so that the two
    // do not get out of step. Without a dialog, or when it is cancelled, the command does not
    // start.
    Prm().path.clear();
    Prm().name.clear();
    if (!m_hooks.openDialog || !m_hooks.openDialog()) {
      m_engine.ResetCommand(true);
      return;
    }
    if (m_hooks.addRecent) m_hooks.addRecent(Prm().path);
  }
  if (!StartCommand(ID_OPEN_PARAMETRIC)) return;
  StepRef() = kPrmStepIdle;
  ShowCommandStrip(ID_OPEN_PARAMETRIC);
  SetPrompt();
}

void ParamCommands::OnFileButton() {
  // Restricted to the idle step, because at the other steps the interpreter is in the middle of a
  // script and the path must not change under it.
  if (m_engine.nCommand != ID_OPEN_PARAMETRIC || StepRef() != kPrmStepIdle) return;
  if (m_hooks.openDialog && m_hooks.openDialog()) {
    if (m_hooks.addRecent) m_hooks.addRecent(Prm().path);
  }
  SetPrompt();
}

void ParamCommands::OnValuesButton() {
  if (m_engine.nCommand != ID_OPEN_PARAMETRIC || StepRef() != kPrmStepIdle) return;
  // The angle typed in the bar is stored before the dialog opens, since SetPrompt() refreshes the
  // bar at the end.
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  if (m_hooks.valuesDialog) m_hooks.valuesDialog();
  SetPrompt();
}

void ParamCommands::SetPrompt() {
  // Maps the step to its prompt number, its drag mode and, for inputs made of two picks, a count
  // such as 1 of 2. The running step has no prompt, so the last one stays.
  const int step = StepRef();
  int prompt = 0, drag = 13, count = 0, total = 0;
  switch (step) {
    case kPrmStepIdle:
      prompt = kPromptClick;
      drag = 31;
      break;
    case kPrmStepPos:
    case kPrmStepPosDir:
      prompt = kPromptPos;
      drag = 11;
      break;
    case kPrmStepEndLine1:
      prompt = kPromptEndLine;
      break;
    case kPrmStepCentreLine1:
      prompt = kPromptCentreLine;
      break;
    case kPrmStepDistLine1:
      prompt = kPromptDistLine;
      break;
    case kPrmStepEndLine2:
    case kPrmStepCentreLine2:
    case kPrmStepDistLine2:
    case kPrmStepLen:
      prompt = kPromptLenLine;
      break;
    case kPrmStepAng:
      prompt = kPromptAngLine;
      break;
    case kPrmStepLen2a:
    case kPrmStepLen2b:
      prompt = kPromptLen2;
      // Step a gives 1 and step b gives 2. This relies on the two values being consecutive, as do
      // the ++step and --step in StepOpenParametric().
      count = step - kPrmStepLen2a + 1;
      total = 2;
      break;
    case kPrmStepLenAnga:
    case kPrmStepLenAngb:
      prompt = kPromptLenAng;
      count = step - kPrmStepLenAnga + 1;
      total = 2;
      break;
    case kPrmStepDir:
      prompt = kPromptDir;
      break;
    case kPrmStepLenPa:
    case kPrmStepLenPb:
      prompt = kPromptLenP;
      drag = 11;
      count = step - kPrmStepLenPa + 1;
      total = 2;
      break;
    case kPrmStepLoc:
      prompt = kPromptLoc;
      drag = 11;
      break;
    default:
      break;
  }
  if (prompt) m_engine.SetCommandPrompt(prompt, count, total, drag, 0);
  // Writes back the step read at the start, so that setting the prompt cannot leave the command at
  // another step.
  StepRef() = step;
  // The script's own message replaces the standard text while input is awaited. The test relies on
  // the input steps being numbered from kPrmStepPos upwards.
  if (step >= kPrmStepPos && m_interp->MessagePending())
    m_engine.Host().SetMessagePaneText(m_interp->Message());
  if (m_hooks.refreshOptions) m_hooks.refreshOptions(step != kPrmStepIdle);
  // Comes last so that the notice is not overwritten by the prompt. The flag is cleared at once,
  // and the notice appears a single time.
  if (m_stoppedByEsc) {
    m_stoppedByEsc = false;
    m_engine.Host().SetMessagePaneText(std::string(res::StringCp932(kStringParamStopped)));
  }
}

void ParamCommands::OpenStep() {
  // One guard spans the handling of one event, from here to CloseStep().
  m_guard = std::make_unique<UndoStepGuard>(Doc());
  // A placement that waits for input is spread over several events. As long as its undo step is
  // still the latest one, the new event continues it, and the part remains a single step. If
  // another step has come in between, the counter differs and this event does not join it.
  if (m_placeStep > 0 && Doc().UndoStepCounter() == m_placeStep) Doc().ContinueUndoStep();
}

void ParamCommands::CloseStep() { m_guard.reset(); }

void ParamCommands::StartPlacement() {
  ClearAllPicks();
  // The file is read again at each placement, so changes made to it since the last click take
  // effect. When it cannot be read, the command stays at its idle step.
  if (!OpenScript()) {
    m_engine.Host().Beep();
    StepRef() = kPrmStepIdle;
    return;
  }
  m_interp->RunHeader(false);
  m_interp->ResetPen();
  // Has to come before the next line, which reads the angle that the bar has just stored.
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  m_interp->BeginPlacement(AngleWithAxisFor(Prm().angle));
  CDrawDoc& d = Doc();
  // Zero tells Logged() and Text() that no undo step has been opened yet, so the step of the
  // previous placement is not continued.
  m_placeStep = 0;
  m_group = d.NewGroup();
  // The group is logged ahead of its members and thereby opens the placement's undo step. If no
  // group is available, the entities are drawn ungrouped and the first of them opens the step.
  if (m_group > 0) {
    d.AddUndoRecord(FIG_GROUP, m_group, UNDO_ADDED);
    m_placeStep = d.UndoStepCounter();
  } else {
    m_group = 0;
  }
  Run();
}

double ParamCommands::AngleWithAxisFor(double angle) const {
  const IAngleSystem& a = m_engine.Doc().Angles();
  // Under the survey convention the angle counts the other way round, so its sign is turned before
  // the axis angle is added. An angle of 30 with an axis at 10 gives -20 there and 40 otherwise.
  double v = a.SurveyConvention() ? -angle : angle;
  return v + AxisAngle();
}

void ParamCommands::Run() {
  // The command and the interpreter each hold a step, and both are set to running. Continue()
  // recognises a wait for input by the interpreter's step having moved on from this value.
  StepRef() = kPrmStepRunning;
  m_interp->SetStep(kPrmStepRunning);
  m_interp->ClearMessage();
  Continue();
}

void ParamCommands::Continue() {
  const PrmRun r = m_interp->RunStatements();
  // The script has reached an input statement. Its step becomes the command's step, and control
  // returns to the engine until the next click brings it back through StepOpenParametric(). Every
  // other result ends the run below.
  if (r == PrmRun::Waiting && m_interp->step() != kPrmStepRunning) {
    StepRef() = m_interp->step();
    return;
  }
  // Marks are removed here when the script came to its end; after a stop they are left as they
  // are.
  if (r == PrmRun::Ended) ClearMarks();
  // Esc ended the run: what was drawn stays; the status line says so once
  // the prompt is shown again.
  m_stoppedByEsc = m_interp->StoppedByHost();
  FinishRun();
}

// Ends the run but not the event: the undo guard stays until the caller's CloseStep(). m_group is
// kept too, so that LastGroup() can still answer after the run.
void ParamCommands::FinishRun() {
  m_interp->CloseScript();
  m_interp->SetStep(kPrmStepIdle);
  StepRef() = kPrmStepIdle;
  m_placeStep = 0;
}

// Used when the command is broken off from outside a step, so it also releases the guard. The step
// number is left to the caller, which resets the command.
void ParamCommands::EndRun() {
  m_interp->CloseScript();
  m_placeStep = 0;
  m_guard.reset();
}

bool ParamCommands::PickLine(int* index, tagBLINE* line) {
  int kind = 0;
  const int i = m_engine.PickEntity(m_engine.State().clickPoint, kMaskLines, &kind);
  // A click beside all lines leaves both outputs unchanged, and the callers stay at their step so
  // that the user can try again.
  if (i < 0) return false;
  Doc().GetLineGeometry(i, line);
  *index = i;
  return true;
}

tagBLINE ParamCommands::Oriented(tagBLINE l, const tagBPOINT& c) const {
  const double d1 = std::hypot(l.p1.x - c.x, l.p1.y - c.y);
  const double d2 = std::hypot(l.p2.x - c.x, l.p2.y - c.y);
  // Turns the line so that p1 is the end nearer to c. The line (0,0)-(10,0) with c at (8,1)
  // becomes (10,0)-(0,0). At equal distances the order is kept.
  if (d2 < d1) std::swap(l.p1, l.p2);
  return l;
}

void ParamCommands::StepOpenParametric(int event) {
  // Other events open no undo step; they just bring the prompt up to date.
  if (event != kEventPoint && event != kEventBack) {
    SetPrompt();
    return;
  }
  OpenStep();
  int& step = StepRef();
  const tagBPOINT cursor = m_engine.State().clickPoint;
  // Lengths measured in the drawing are multiplied by the scale before they go to the script, and
  // SetFactor() gets the inverse for the way back. At scale 50 a line of length 4 reaches the
  // script as 200.
  const double S = Doc().m_dCurScale;
  PrmInterpreter& in = *m_interp;
  // The variable named at place i in the arguments of the waiting input statement; the picked
  // values are stored under these names.
  auto name = [&](std::size_t i) { return in.ArgName(i); };
  // Hands control back to the script once an input is complete. Both steps must be set to running
  // before Continue(), or the old input step would still be in place when it looks for a new wait.
  // The message is cleared so that it does not reappear at the next input.
  auto resume = [&] {
    in.SetStep(kPrmStepRunning);
    step = kPrmStepRunning;
    in.ClearMessage();
    Continue();
  };
  if (event == kEventBack) {
    switch (step) {
      case kPrmStepIdle:
        // The guard is released first, so the undo does not take place inside a step that is still
        // open.
        CloseStep();
        UndoLast();
        SetPrompt();
        return;
      case kPrmStepEndLine2:
        // The first pick of this input left both a picked line and a mark at its end, so both are
        // taken back.
        m_sel.lists.UnpickLastLine();
        RemoveLastMark();
        step = kPrmStepEndLine1;
        in.SetStep(step);
        break;
      case kPrmStepCentreLine2:
      case kPrmStepDistLine2:
      case kPrmStepLen2b:
      case kPrmStepLenAngb:
        // These inputs began with a picked line and no mark. Going down by one leads to the first
        // pick, which relies on the step values being consecutive.
        m_sel.lists.UnpickLastLine();
        --step;
        in.SetStep(step);
        break;
      case kPrmStepDir:
      case kPrmStepLenPb:
        // The step before these two set a mark at a point and picked no line, so the mark alone is
        // removed.
        RemoveLastMark();
        --step;
        in.SetStep(step);
        break;
      default:
        // At the first pick of an input there is nothing within it to take back, so the script
        // itself goes back to its last mark and runs on from there. Without such a mark the run
        // ends.
        if (!in.StepBackToMark()) {
          FinishRun();
        } else {
          ClearAllPicks();
          resume();
        }
        break;
    }
    CloseStep();
    SetPrompt();
    return;
  }

  tagBPOINT p{};
  tagBLINE l{};
  int index = -1;
  switch (step) {
    case kPrmStepIdle:
      // This click merely starts the run; the positions a part needs are asked for by the script's
      // input statements.
      StartPlacement();
      break;
    case kPrmStepRunning:
      Continue();
      break;
    case kPrmStepPos:
    case kPrmStepPosDir: {
      const int kind = Snapped(&p);
      in.SetOrigin(p);
      // The inverse of the scale brings the script's sizes to drawing size. A scale of zero or
      // less would make that useless, so 1 is used.
      in.SetFactor(S > 0 ? 1 / S : 1);
      ClearAllPicks();
      Mark(p, kind, -1);
      // This variant asks for a direction as well, and the script does not resume until that is
      // known.
      if (step == kPrmStepPosDir) {
        step = kPrmStepDir;
        in.SetStep(step);
      } else {
        resume();
      }
      break;
    }
    case kPrmStepEndLine1:
      if (!PickLine(&index, &l)) break;
      // The end nearer to the click becomes p1 and gets the mark.
      l = Oriented(l, cursor);
      ClearAllPicks();
      Mark(l.p1, 0, -1);
      m_sel.lists.lines.Pick(index);
      m_line1 = index;
      m_first = l;
      step = kPrmStepEndLine2;
      in.SetStep(step);
      break;
    case kPrmStepCentreLine1:
    case kPrmStepDistLine1:
    case kPrmStepLen2a:
    case kPrmStepLenAnga:
      if (!PickLine(&index, &l)) break;
      ClearAllPicks();
      m_sel.lists.lines.Pick(index);
      m_line1 = index;
      m_first = l;
      // Leads to the second pick of the same input, which has to be the next step value.
      ++step;
      in.SetStep(step);
      break;
    case kPrmStepEndLine2: {
      // The same line cannot serve as both picks; such a click is ignored and the step stays.
      if (!PickLine(&index, &l) || index == m_line1) break;
      // The first line is turned again, now by the second click: its end nearer to that click
      // becomes the origin, and the placement angle runs from there. For the first line
      // (0,0)-(10,0) and a second click at (10,5), the origin is (10,0) and the angle 180.
      const tagBLINE first = Oriented(m_first, cursor);
      in.SetVariable(name(0), Length(first) * S);
      in.SetPlacementAngle(LineAngle(first));
      in.SetOrigin(first.p1);
      in.SetVariable(name(1), Length(l) * S);
      m_sel.lists.lines.Pick(index);
      resume();
      break;
    }
    case kPrmStepCentreLine2: {
      if (!PickLine(&index, &l) || index == m_line1) break;
      l = Oriented(l, cursor);
      const tagBLINE first = Oriented(m_first, cursor);
      // Across() uses nothing but the diagonal of this area, so its position does not matter.
      const tagBLINE area = m_hooks.drawingArea ? m_hooks.drawingArea() : [&] {
        tagBLINE r{};
        PaperGetSize(Doc().m_nPaper, &r);
        return r;
      }();
      const double a1 = LineAngle(first), a2 = LineAngle(l);
      // The origin is where the perpendicular bisectors of the two lines meet. The lines
      // (0,0)-(10,0) and (0,0)-(0,6) have the bisectors x = 5 and y = 3, which gives (5,3).
      const tagBLINE n1 = Across(area, Mid(first), a1 + 90);
      const tagBLINE n2 = Across(area, Mid(l), a2 + 90);
      tagBPOINT o{};
      // Parallel lines have no such point. The test precedes the setting of variables, so the
      // interpreter is untouched and another second line can be picked.
      if (GeoIntersectLines(&n1, &n2, &o) == GEO_CROSS_NONE) break;
      in.SetVariable(name(0), Length(first) * S);
      in.SetPlacementAngle(a1);
      in.SetVariable(name(1), Length(l) * S);
      in.SetOrigin(o);
      Mark(o, 0, -1);
      m_sel.lists.lines.Pick(index);
      resume();
      break;
    }
    case kPrmStepDistLine2: {
      if (!PickLine(&index, &l) || index == m_line1) break;
      const tagBPOINT m = Mid(m_first);
      tagBPOINT f{};
      // The part is placed between the midpoint of the first line and the foot of its
      // perpendicular on the second. With the first line (0,0)-(10,0) and the second on y = 8, the
      // foot is (5,8), the distance 8, the angle 90 and the origin (5,4).
      GeoPerpendicularFoot(&m, &l, &f);
      in.SetVariable(name(0), Length(m_first) * S);
      in.SetVariable(name(1), std::hypot(f.x - m.x, f.y - m.y) * S);
      in.SetPlacementAngle(LineAngle(f.y - m.y, f.x - m.x));
      in.SetOrigin({(m.x + f.x) / 2, (m.y + f.y) / 2});
      m_sel.lists.lines.Pick(index);
      resume();
      break;
    }
    case kPrmStepAng:
      if (!PickLine(&index, &l)) break;
      l = Oriented(l, cursor);
      // A statement that names a variable receives the angle there; without one the angle turns
      // the part itself. The angle runs away from the end nearer to the click.
      if (!in.ArgText().empty() && !name(0).empty()) in.SetVariable(name(0), LineAngle(l));
      else in.SetPlacementAngle(LineAngle(l));
      ClearAllPicks();
      m_sel.lists.lines.Pick(index);
      resume();
      break;
    case kPrmStepLen:
      if (!PickLine(&index, &l)) break;
      in.SetVariable(name(0), Length(l) * S);
      ClearAllPicks();
      m_sel.lists.lines.Pick(index);
      resume();
      break;
    case kPrmStepLen2b:
    case kPrmStepLenAngb: {
      if (!PickLine(&index, &l) || index == m_line1) break;
      m_sel.lists.lines.Pick(index);
      tagBPOINT f{};
      // The distance is measured from the clicked place, dropped onto the second line, to the
      // first line extended. Between parallel lines the place makes no difference; otherwise it
      // decides the value.
      GeoPerpendicularFoot(&cursor, &l, &f);
      in.SetVariable(name(0), DistanceToInfiniteLine(f, m_first) * S);
      if (step == kPrmStepLenAngb) {
        double a = LineAngle(m_first);
        // Brings the angle into the range above -90 up to 90, so it does not depend on which end
        // the line was drawn from: 135 becomes -45, 180 becomes 0 and -90 becomes 90.
        if (a > 90) a -= 180;
        else if (a <= -90) a += 180;
        if (!name(1).empty()) in.SetVariable(name(1), a);
        else in.SetPlacementAngle(a);
      }
      resume();
      break;
    }
    case kPrmStepDir: {
      Snapped(&p);
      const tagBPOINT o = in.Origin();
      // The direction is taken relative to the placement angle and brought into -180 to 180, so
      // the quadrants turn with the part.
      double a = LineAngle(p.y - o.y, p.x - o.x) - in.PlacementAngle();
      while (a > 180) a -= 360;
      while (a < -180) a += 360;
      // Quadrant 4 is what the tests below leave over: from -90 to 0, both included. With a
      // placement angle of 30, a point seen at 150 degrees gives 120 and so quadrant 2.
      int q = 4;
      if (a > 0 && a <= 90) q = 1;
      else if (a > 90 && a <= 180) q = 2;
      else if (a >= -180 && a < -90) q = 3;
      in.SetVariableInt(name(0), q);
      resume();
      break;
    }
    case kPrmStepLenPa: {
      const int kind = Snapped(&p);
      // Kept for the next step, which measures from here to the second point.
      m_p1 = p;
      ClearAllPicks();
      Mark(p, kind, -1);
      step = kPrmStepLenPb;
      in.SetStep(step);
      break;
    }
    case kPrmStepLenPb: {
      const int kind = Snapped(&p);
      Mark(p, kind, -1);
      in.SetVariable(name(0), std::hypot(p.x - m_p1.x, p.y - m_p1.y) * S);
      resume();
      break;
    }
    case kPrmStepLoc: {
      const int kind = Snapped(&p);
      // The point's coordinates go to the script as scaled numbers; the origin of the part is not
      // moved.
      in.SetVariable(name(0), p.x * S);
      in.SetVariable(name(1), p.y * S);
      ClearAllPicks();
      Mark(p, kind, -1);
      resume();
      break;
    }
    default:
      break;
  }
  // Completed inputs and missed picks both arrive here, so the guard of the event is released in
  // either case before the prompt is shown.
  CloseStep();
  SetPrompt();
}

}  // namespace tv
