#pragma once
// The parametric part language: a ".prm" script read into lines, its
// header pass, and the statement loop that draws its figure through a host.
//
// The interpreter knows no document and no toolkit: every entity, message,
// dialog and file goes through PrmHost.  The drawing program places
// entities into the drawing (cad/parts/param_commands.h) or draws the
// dialogs' previews; the browser's preview uses the same core with its own
// dialect (PrmDialect::Browser).
//
//   PrmScript script;
//   PrmLoadScript("/parts/door.prm", &script);
//   PrmInterpreter in(host, PrmEvaluator(), PrmDialect::Cad);
//   in.SetScript(std::move(script));
//   if (in.RunHeader(true)) in.RunPreview();
//
// Script positions are line numbers (0-based) in the script's lines; a
// line longer than 255 bytes is read as several lines, as the program has
// always read them.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/geometry/geo.h"

class ExprEvaluator;

namespace tv {

// The program's expression variables (a-z, A-Z, _a-_z, _A-_Z): one
// evaluator for the whole run, shared by every script and dialog.
ExprEvaluator& PrmEvaluator();

// The longest piece read as one line.
inline constexpr std::size_t kPrmLineBytes = 255;
// Larger files are refused as scripts.
inline constexpr std::uintmax_t kPrmMaxScriptBytes = 64u << 20;
// Label names are at most this many bytes.
inline constexpr std::size_t kPrmLabelBytes = 10;

// A script's lines as read (each piece keeps its line feed when it had
// one; a CR before the line feed is dropped).
struct PrmScript {
  std::vector<std::string> lines;
  std::filesystem::path path;  // empty for a script given as text
};
// Splits text into the script's lines.
PrmScript PrmScriptFromText(std::string_view text);
// Reads a file; false when it cannot be read (script untouched).
bool PrmLoadScript(const std::filesystem::path& path, PrmScript* out);

// The script's title: the text after "!" of the first "!" line preceded
// only by empty lines or "{" lines, without its line end.  False (out
// untouched) when there is none.
bool PrmTitleOf(const PrmScript& script, std::string* out);
// PrmTitleOf of a file; a file that cannot be read leaves out unchanged.
bool PrmReadTitle(const std::filesystem::path& path, std::string* out);

// The items of a line: blank- or tab-separated words.
std::vector<std::string_view> PrmItems(std::string_view text);

// ---- declarations ("?" lines) ---------------------------------------------------------
// A declaration's label and its optional range or list.
struct PrmDeclaration {
  std::string label;
  bool hasRange = false;  // low:high with high > low
  double low = 0, high = 0;
  std::vector<double> list;  // at least two values, at most 10
};
// The text after "?".  A range or list enclosed in two "$" is used when
// usable; otherwise the whole text is the label.
PrmDeclaration PrmParseDeclaration(std::string_view afterQuestion, ExprEvaluator& eval);
// The variable a default line assigns: its first byte, or its first two
// when it begins with "_" ("" for an empty line).
std::string PrmDefaultVariable(std::string_view line);

// ---- the interpreter's values -------------------------------------------------------------
enum class PrmDialect {
  Cad,  // the drawing program: "end" in lower case, VER5, LTYPE, input statements
  Browser,  // the browser's preview: "END" in any case, COLOR#, LTYPE#, no input
};

// The pen of the entities (colour index, line type, width index, layer).
struct PrmPen {
  int color = 3;
  int lineType = 0;
  int width = 1;
  int layerGroup = 0;
  int layer = 0;
};

// The text settings of FMT.
struct PrmTextFormat {
  double height = 0, width = 0, spacing = 0;
  int direction = 0;  // 0 horizontal, 3 vertical
};
struct PrmText {
  tagBPOINT pos{};  // placed
  double angle = 0;  // degrees, [0, 360)
  int hAlign = 6;  // 0 left, 6 centre, 2 right
  int vAlign = 24;  // 0 top, 8 bottom, 24 base line
  PrmTextFormat format;
  std::string text;  // CP932
};
struct PrmEllipse {
  tagBPOINT centre{};
  double a = 0;  // semi-axis along the tilt
  double ratio = 1;  // b / a
  double start = 0, sweep = 360;
  double tilt = 0;
  bool full = true;
};

// The number dialog of "<KEY>" and the variables dialog.
struct PrmNumberAsk {
  std::string prompt;
  double value = 0;
  double low = -1000000, high = 1000000;
  std::vector<double> list;
};

// Message-box answers.
inline constexpr int kPrmAnswerOk = 1;
inline constexpr int kPrmAnswerCancel = 2;
inline constexpr int kPrmAnswerRetry = 4;
// Message-box kinds.
enum class PrmBox { Question, Information, Ok };

// What the interpreter asks of the outside.  Every member has a harmless
// default, so a host overrides only what it serves.
class PrmHost {
 public:
  virtual ~PrmHost() = default;
  // Entities, in drawing coordinates while placing, in script units in a
  // preview.  tag: the element's tag character (0 when none).
  virtual void Line(const tagBLINE&, const PrmPen&, char /*tag*/) {}
  virtual void Arc(const tagBCIRC&, const PrmPen&, char /*tag*/) {}
  virtual void Point(const tagBPOINT&, const PrmPen&) {}
  virtual void Disc(const tagBCIRC&, const PrmPen&, char /*tag*/) {}
  virtual void Ellipse(const PrmEllipse&, const PrmPen&, char /*tag*/) {}
  virtual void Text(const PrmText&, const PrmPen&) {}
  // "<CUT>": the rectangle's four corners (placed), the placement angle.
  virtual void CutRect(const tagBPOINT* /*corners4*/, double /*angle*/) {}

  // Messages: a box with the text; returns kPrmAnswer*.
  virtual int MessageBox(const std::string& /*text*/, PrmBox kind) {
    return kind == PrmBox::Question ? kPrmAnswerRetry : kPrmAnswerOk;
  }
  // "<MSG>": the status-bar prompt shows the text.
  virtual void ShowMessage(const std::string& /*text*/) {}
  virtual void Beep() {}
  // The input dialogs; false on Cancel.
  virtual bool AskNumber(PrmNumberAsk&) { return false; }
  virtual bool AskText(const std::string& /*prompt*/, const std::string& /*choices*/,
                       std::string& /*value*/) {
    return false;
  }
  virtual bool AskItem(const std::string& /*prompt*/, const std::string& /*choices*/,
                       int& /*index*/) {
    return false;
  }

  // The document's values.
  virtual PrmPen CurrentPen() const { return {}; }
  virtual bool LayerEditable(int /*layer*/) const { return true; }
  virtual double Scale() const { return 1.0; }  // the scale denominator S
  // "#BBGGRR" colours into a colour index.
  virtual int ColorIndexOf(std::uint32_t /*bgr*/) { return 0; }
  // The width index of legacy pen n (1-5).
  virtual int WidthOfPen(int n) const { return n; }
  // "'": a length in millimetres in the display unit with digits decimals.
  virtual std::string FormatLength(double mm, int digits) const;
  // "<LEN_TEXT>": the drawn width of a text in a format.
  virtual double TextWidth(const PrmTextFormat& f, const std::string& text) const;
  // CALL: the called file's lines; false when it cannot be read.
  virtual bool OpenScript(const std::filesystem::path& path, PrmScript* out) {
    return PrmLoadScript(path, out);
  }
  // Polled while a run goes on: true stops it (Esc).
  virtual bool StopRequested() { return false; }
};

// Input steps of the placement (the command's step numbers).
enum PrmStep {
  kPrmStepIdle = 1,
  kPrmStepRunning = 2,
  kPrmStepPos = 3,
  kPrmStepEndLine1 = 4,
  kPrmStepEndLine2 = 5,
  kPrmStepCentreLine1 = 6,
  kPrmStepCentreLine2 = 7,
  kPrmStepDistLine1 = 8,
  kPrmStepDistLine2 = 9,
  kPrmStepAng = 12,
  kPrmStepLen = 13,
  kPrmStepLen2a = 14,
  kPrmStepLen2b = 15,
  kPrmStepLenAnga = 16,
  kPrmStepLenAngb = 17,
  kPrmStepPosDir = 18,
  kPrmStepDir = 19,
  kPrmStepLenPa = 20,
  kPrmStepLenPb = 21,
  kPrmStepLoc = 22,
};

// How a statement loop ended.
enum class PrmRun {
  Ended,  // end of file, "end", the budget, Esc, or a CALL answered with Cancel
  Waiting,  // an input statement waits (step() tells which)
  Cancelled,  // a cancelled "<KEY>" found no earlier "[CANCEL]"
};

// How much one run may do before it stops with what it drew: statements
// and jumps (each REPEAT pass and GOTO counts as a jump).  The interpreter
// runs some 7 million statements a second (bench/parts), so a run stops
// after about a second and a half.
struct PrmBudget {
  std::uint64_t statements = 10'000'000;
  std::uint64_t jumps = 2'000'000;
};

class PrmInterpreter {
 public:
  PrmInterpreter(PrmHost& host, ExprEvaluator& eval, PrmDialect dialect = PrmDialect::Cad);

  void SetScript(PrmScript script);
  const PrmScript& Script() const { return m_script; }
  bool HasScript() const { return !m_script.lines.empty() || !m_script.path.empty(); }
  // Drops the script (the file is closed).
  void CloseScript() { m_script = {}; }
  // The current position (next line read) and moving it.
  std::size_t Position() const { return m_pos; }
  void SetPosition(std::size_t pos) { m_pos = pos; }

  // The header pass: from the first line, empties the string variables,
  // runs the header rules (atStart: default lines after "?" evaluated;
  // else skipped) and stops after "%%" (true), or returns false at the end
  // of the script or when a GOTO ends it.
  bool RunHeader(bool atStart);
  // Pen, layer, text and version flags from the host's current values.
  void ResetPen();

  // Placement and preview set-up.
  // Placing: f = 1/S, origin (0,0), the placement angle, level 0, labels
  // and step-back stack emptied.
  void BeginPlacement(double angle);
  // Preview: f = 1, origin (0,0), no angle, not placing.
  void BeginPreview();
  void SetPlacementAngle(double angle);
  double PlacementAngle() const { return m_angle; }
  void SetOrigin(const tagBPOINT& o) { m_origin = o; }
  const tagBPOINT& Origin() const { return m_origin; }
  void SetFactor(double f) { m_f = f; }
  bool Placing() const { return m_placing; }

  // The statement loop from the current position (level 0).
  PrmRun RunStatements();
  // The preview: BeginPreview, ResetPen and the loop.
  void RunPreview();

  // The step-back stack: the count goes down by 2; false when it became
  // negative (the run ends); otherwise the position is the entry now on
  // top and the count goes up by 1.
  bool StepBackToMark();
  std::size_t MarkCount() const { return m_marks.size(); }

  // Variables.
  void SetVariable(std::string_view name, double value);
  void SetVariableInt(std::string_view name, int value);
  double Variable(std::string_view name);
  const std::string& StringVar(char letter) const;
  void SetStringVar(char letter, std::string value);

  // The waiting input: its step (2 while running, 1 idle), the input
  // statement's argument text and its names.
  int step() const { return m_step; }
  void SetStep(int s) { m_step = s; }
  const std::string& ArgText() const { return m_argText; }
  std::string ArgName(std::size_t i) const;
  // The "<MSG>" text and whether it waits to be shown.
  const std::string& Message() const { return m_message; }
  bool MessagePending() const { return m_messagePending; }
  void ClearMessage() { m_messagePending = false; }

  // The preview's highlight: elements whose tag equals it.
  char highlightTag = 0;
  PrmBudget budget;
  // The statements and jumps the last loop ran (the budget's count).
  std::uint64_t StatementsRun() const { return m_statements; }
  bool BudgetExceeded() const { return m_budgetOut; }
  // The last loop ended because the host asked it to stop (Esc).
  bool StoppedByHost() const { return m_stopped; }

  const PrmPen& Pen() const { return m_pen; }
  // Maps a script point / length as the current placement does.
  tagBPOINT Place(double x, double y) const;
  double PlaceLength(double v) const { return v * m_f; }

 private:
  enum class Flow { Next, Stop, End, Cancelled };
  bool ReadLine(std::string_view* line);
  bool Execute(std::string_view upper, std::string_view word, std::string_view args,
               std::string_view line, Flow* flow, bool canStepBack);
  Flow RunBody(int level, bool called);
  Flow DoIf(std::string_view args, int* skip);
  Flow DoGoto(std::string_view args, int level);
  Flow DoRepeat(std::string_view args, int* skip);
  Flow DoCall(std::string_view args);
  void RegisterLabel(std::string_view line, int level);
  bool IsEnd(std::string_view word) const;
  bool Tick(bool jump);
  std::size_t Numbers(std::string_view args, std::size_t max, double* out,
                      std::vector<std::string_view>* items);
  double Eval(std::string_view text);
  void Set(std::string_view args);
  std::size_t StringAssign(std::string_view s);
  bool KeyInput(std::string_view args, Flow* flow, bool canStepBack);
  bool CancelStepBack(Flow* flow);
  void TextStatement(std::string_view args, int direction);
  void NumberText(std::string_view args);
  void EmitText(std::string text, int direction);
  void EmitLine(const tagBPOINT& a, const tagBPOINT& b, char tag);
  bool AttributeWord(std::string_view upper, std::string_view line);
  void Trace(std::string_view args);

  PrmHost& m_host;
  ExprEvaluator& m_eval;
  PrmDialect m_dialect;
  PrmScript m_script;
  const PrmScript* m_cur = &m_script;  // the script being read (a called one)
  std::size_t m_pos = 0;

  // Placement.
  bool m_placing = false;
  double m_f = 1.0;
  tagBPOINT m_origin{0, 0};
  double m_angle = 0, m_cos = 1, m_sin = 0;

  // Pen and text.
  PrmPen m_pen;
  bool m_ver5 = false;
  tagBPOINT m_penPoint{0, 0};  // the current point, script units
  PrmTextFormat m_format;
  bool m_formatSet = false;
  tagBPOINT m_textPos{0, 0};
  double m_textAngle = 0;
  int m_hAlign = 6, m_vAlign = 24;
  tagBLINE m_cross1{}, m_cross2{};

  // Input.
  int m_step = kPrmStepIdle;
  std::string m_argText;
  std::string m_message;
  bool m_messagePending = false;

  // Strings, labels, marks.
  std::string m_strings[2][26];
  // The labels met so far at one call level: the line after the first
  // label of each name, found at once by its name (a script may hold any
  // number of labels and jump among them as often as the budget lets it).
  struct Labels {
    std::unordered_map<std::string, std::size_t> first;
    bool any = false;
    std::size_t lastPos = 0;  // registrations only move forward
    void clear() {
      first.clear();
      any = false;
      lastPos = 0;
    }
  };
  Labels m_labels[2];
  std::vector<std::size_t> m_marks;

  std::uint64_t m_statements = 0, m_jumps = 0;
  bool m_budgetOut = false;
  bool m_stopped = false;
};

}  // namespace tv
