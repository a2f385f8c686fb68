// "寸法許容差": the dialog's OK rule, the signed deviation texts and the
// command that writes them onto picked texts.

#include "cad/annotation/dim_tolerance.h"

#include "cad/annotation/text_layout.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/number_input.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/num.h"
#include "platform/mbcs.h"
#include "common/geometry/numfmt.h"

#include <cstdlib>

namespace tv {

namespace {

// Passed to SetCommandPrompt by Prompt(), which runs at the start of the command and after each of
// its steps.
constexpr int kPromptTolerance = 776;  // "[寸法許容差] 寸法値の文字を個別または選択範囲で指定"
const char* const kPlusMinus = "\x81\x7d";  // "±" in CP932

// The frame (bottom-start, bottom-end, top-end, top-start) of `text` laid
// out with the attributes of `attr`.
void FrameOf(const CDrawDoc& doc, const tagTEXTATTR& attr, const std::string& text, int vAlign,
             tagBPOINT out[5]) {
  // Angle, position, horizontal alignment, format and line spacing come from `attr`, but the
  // vertical alignment is the caller's, so Apply can lay out one attribute set under a different
  // alignment.
  double w = 0, h = 0;
  TextMeasureBlockAt(text, doc, attr.format, &w, &h, attr.lineSpacing);
  TextBuildFrame(attr.angle, w, h, attr.hAlign, attr.pos, vAlign, out);
}

}  // namespace

std::vector<std::string> DimToleranceDlgData::SignModeNames() {
  return {"0の時符号なし", "±を記入", "符号あり", "符号なし"};
}

int DimToleranceDlgData::OnOK(const std::function<void()>& beep) {
  if (upper.empty()) {
    if (beep) beep();
    return kDimTolFieldUpper;
  }
  if (signMode != 1 && lower.empty()) {
    if (beep) beep();
    return kDimTolFieldLower;
  }
  // A text that is not a decimal number is still accepted; it just stays out of the millimetre
  // history. In mode 1 the lower text is neither checked nor entered, whatever the box still
  // holds.
  if (NumCheckDecimal(upper.c_str()) > 0) AddMmHistory(NumAtof(upper.c_str()));
  if (signMode != 1 && NumCheckDecimal(lower.c_str()) > 0) AddMmHistory(NumAtof(lower.c_str()));
  return 0;
}

DimToleranceTexts DimToleranceSigned(int mode, const std::string& upper, const std::string& lower) {
  DimToleranceTexts t;
  switch (mode) {
    case 1:
      t.up = kPlusMinus + upper;
      return t;
    case 0:
      // The test is on the exact text: upper "0.2" and lower "0" give "+0.2" and " 0", with the
      // blank in the place of the sign, while "0.0" would still get its sign.
      t.up = (upper == "0" ? " " : "+") + upper;
      t.down = (lower == "0" ? " " : "-") + lower;
      return t;
    case 2:
      t.up = "+" + upper;
      t.down = "-" + lower;
      return t;
    default:
      t.up = upper;
      t.down = lower;
      return t;
  }
}

DimToleranceCommands::DimToleranceCommands(CommandEngine& engine, SnapEngine& snap,
                                           DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

const std::vector<int>& DimToleranceCommands::CommandIds() {
  static const std::vector<int> ids = {ID_DIMENSION_TOLERANCE};
  return ids;
}

std::size_t DimToleranceCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnDimensionTolerance") return [this] { OnDimensionTolerance(); };
    return nullptr;
  });
  m_engine.Steps().Set(StepId::DimensionTolerance,
                       [this](CommandEngine&, int e) { StepDimensionTolerance(e); });
  return n;
}

void DimToleranceCommands::Prompt() {
  m_engine.SetCommandPrompt(kPromptTolerance, 1, 0, 13, 1);
  m_engine.SetPickKindMask(FIG_TEXT);
}

void DimToleranceCommands::OnDimensionTolerance() {
  if (!StartCommand(ID_DIMENSION_TOLERANCE)) return;
  Prompt();
  m_engine.ShowOptionBar(593, 0, 0);
}

// Leaves the pick list as it is and returns the usable indexes in pick order. Entries without a
// positive kind, outside the text store or with a negative state are passed over.
std::vector<int> DimToleranceCommands::LivePickedTexts() {
  std::vector<int> v;
  for (const tagPICKFRAME& it : m_sel.lists.texts)
    if (it.kind > 0 && it.index >= 0 && it.index < Doc().m_Texts.Count() &&
        Doc().m_Texts.At(it.index).head.state >= 0)
      v.push_back(it.index);
  return v;
}

// A point event takes the picked texts through the dialog to Apply; a back event undoes one step.
// Both end with the picks cleared and the prompt set again, so a cancelled dialog also drops the
// selection.
void DimToleranceCommands::StepDimensionTolerance(int event) {
  if (event == kEventPoint) {
    const std::vector<int> picked = LivePickedTexts();
    if (!picked.empty()) {
      DimToleranceDlgData data;
      data.upper = m_upper;
      data.lower = m_lower;
      // A reference into the program settings: the mode is written back through it after OK, and a
      // cancelled dialog leaves it alone.
      int& signMode = m_engine.Settings().dimTolerance.DimToleranceSignMode;
      data.signMode = signMode;
      const bool ok = m_hooks.runDialog && m_hooks.runDialog(data, m_engine.State().clickPoint);
      if (ok) {
        signMode = data.signMode;
        m_upper = data.upper;
        // The lower text does not count in mode 1, so the one from an earlier run is kept for the
        // next dialog.
        if (data.signMode != 1) m_lower = data.lower;
        if (Apply(picked, data.signMode, data.upper, data.lower) > 0) m_engine.Host().RefreshView();
      }
    }
  } else if (event == kEventBack) {
    Doc().UndoStep(false);
  }
  m_sel.lists.texts.Clear(true);
  Prompt();
}

int DimToleranceCommands::Apply(const std::vector<int>& texts, int mode, const std::string& upper,
                                const std::string& lower) {
  CDrawDoc& d = Doc();
  // The list is refilled below with the new main texts; the separate deviation texts are not
  // entered in it.
  m_sel.lists.ClearPreviousFigures();
  const DimToleranceTexts dev = DimToleranceSigned(mode, upper, lower);
  int changed = 0;
  UndoStepGuard step(d);
  for (int i : texts) {
    if (i < 0 || i >= d.m_Texts.Count()) continue;
    // Held by value, because the deviations are still derived from the old attributes after the
    // replacement has been appended.
    const tagFIGTEXT old = d.m_Texts.At(i);
    if (old.head.state < 0) continue;
    const std::string oldText = old.attr.text.value_or(std::string());
    tagFIGTEXT main = old;
    main.head.state = 1;
    // With "±" the deviation becomes part of the same string: "50" with upper "0.1" turns into
    // "50±0.1". Position and alignment stay, and no further texts are needed.
    if (mode == 1) {
      main.attr.text = oldText + dev.up;
      const int n = d.AppendText(nullptr, &main);
      if (n < 0) break;
      d.RecordTextReplace(i, n);
      m_sel.lists.AddPreviousFigure(FIG_TEXT, n);
      ++changed;
      continue;
    }
    // The old text with the longer deviation appended fixes the line along
    // its top: the main text is centred on it from its top-start corner.
    const std::string& longer = dev.down.size() > dev.up.size() ? dev.down : dev.up;
    tagBPOINT f[5];
    // Laying out the old text plus deviation with the old alignment keeps the combined block where
    // the old text was anchored. For an unrotated text with its bottom start at (0,0) and height
    // 3, f[3] is (0,3), and the main text is then centred on y = 3.
    FrameOf(d, old.attr, oldText + longer, old.attr.vAlign, f);
    main.attr.pos = f[3];
    main.attr.hAlign = TEXT_LEFT;
    main.attr.vAlign = TEXT_MIDDLE;
    const int n = d.AppendText(nullptr, &main);
    if (n < 0) break;
    d.RecordTextReplace(i, n);
    m_sel.lists.AddPreviousFigure(FIG_TEXT, n);
    ++changed;
    // The deviations stand at the end of that line, above and below it.
    tagBPOINT g[5];
    // TEXT_TOP instead of the main text's own TEXT_MIDDLE puts the top edge of this frame on the
    // line through main.attr.pos, so g[2] is the point on that line where the main text ends.
    FrameOf(d, main.attr, oldText, TEXT_TOP, g);
    tagFIGTEXT up = old;
    up.head.state = 1;
    up.attr.text = dev.up;
    up.attr.pos = g[2];
    up.attr.hAlign = TEXT_LEFT;
    up.attr.vAlign = TEXT_BOTTOM;
    up.attr.lineSpacing = -1;
    const int nu = d.AppendText(nullptr, &up);
    if (nu < 0) break;
    d.RecordTextChange(UNDO_ADDED, nu);
    // Shares the point g[2] with the upper text; the vertical alignment alone makes it hang below
    // the line instead of standing on it.
    tagFIGTEXT down = up;
    down.attr.text = dev.down;
    down.attr.vAlign = TEXT_TOP;
    const int nd = d.AppendText(nullptr, &down);
    if (nd < 0) break;
    d.RecordTextChange(UNDO_ADDED, nd);
  }
  return changed;
}

}  // namespace tv
