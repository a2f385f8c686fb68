// The text placing commands: the text command and its nested twin, the
// variable replacement, the area calculation and the number settings.

#include "cad/annotation/text_place_commands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <system_error>

#include "cad/annotation/text_entry.h"
#include "cad/annotation/text_layout.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/drag_display.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/geo_textbox.h"
#include "common/geometry/num.h"
#include "common/geometry/numfmt.h"
#include "platform/cp932.h"

namespace tv {

namespace {

constexpr int kFamilyText = 32825;
constexpr int kCmdReplaceVariables = 32973;
constexpr int kCmdNumberSettings = 32983;

constexpr int kPromptText = 533;
constexpr int kPromptAreaPick = 620;
constexpr int kPromptAreaPlace = 621;
constexpr int kStripReplace = 593;

std::string TooLargeMessage() {
  return cw::Utf8ToCp932("置換えリストが大きすぎます（4 MB まで）。");
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The drag box's anchor (rows bottom to top) of a text origin code (rows
// top to bottom).
int BoxAnchorOfOrigin(int code) {
  // A code outside 0 to 8 falls back to 4, the middle of the three by three grid, so the
  // arithmetic below stays in range.
  if (code < 0 || code > 8) code = 4;
  // The column stays and the row is mirrored: code 1 (top row) gives 7, code 7 gives 1, and the
  // middle row 3 to 5 maps to itself.
  return (2 - code / 3) * 3 + code % 3;
}

}  // namespace

// ---- numbers in texts ---------------------------------------------------------------------

int TextParseNumber(std::string_view text, double* value, bool* thousands) {
  if (text.empty()) {
    if (value) *value = 0;
    return 0;
  }
  // Collects the number without its commas, so that NumAtof and the count of decimals see plain
  // digits.
  std::string copy;
  bool point = false;
  bool separators = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A byte of 0x80 or more behind the first place ends the scan. What follows it is not checked,
    // so a comma or a second point there no longer rejects the text.
    if (static_cast<unsigned char>(c) >= 0x80) {
      if (i == 0) return -1;
      break;
    }
    if (c == '+' || c == '-') {
      if (i != 0) return -1;
    } else if (c == ',') {
      if (point) return -1;
      // The count of bytes behind the comma is tested first, which keeps the three digit reads
      // inside the text.
      const std::size_t rest = text.size() - i - 1;
      if (rest < 3 || !IsDigit(text[i + 1]) || !IsDigit(text[i + 2]) || !IsDigit(text[i + 3]))
        return -1;
      // The group must end the text or be followed by another comma or the point. "1,234.5" passes
      // because the byte behind the group is '.', while "1,2345" is refused, and so is "1,234m",
      // although "1234m" would be read as 1234.
      if (rest > 3 && text[i + 4] != ',' && text[i + 4] != '.') return -1;
      separators = true;
      continue;
    } else if (c == '.') {
      if (i == 0 || point) return -1;
      point = true;
    }
    copy.push_back(c);
  }
  const double v = NumAtof(copy.c_str());
  // An infinite value is refused, since one such text would spoil the whole sum.
  if (!std::isfinite(v)) return -1;
  int decimals = 0;
  // Counts the digits behind the point as written, trailing zeros included: "12.50m" has two
  // decimals.
  if (const std::size_t p = copy.find('.'); p != std::string::npos)
    while (p + 1 + static_cast<std::size_t>(decimals) < copy.size() &&
           IsDigit(copy[p + 1 + static_cast<std::size_t>(decimals)]))
      ++decimals;
  if (value) *value = v;
  // Reported only here, after the last check, so a rejected text cannot switch the separators on.
  if (separators && thousands) *thousands = true;
  return decimals;
}

// Adds what TextParseNumber accepts. The separators parameter doubles as its thousands flag: it is
// never cleared, so the caller's true survives and a single text with commas is enough to set it.
// "1,234.5" and "10.25" add up to 1244.75 with two decimals and print as "1,244.75".
std::string TextSumOfNumbers(const std::vector<std::string>& texts, bool separators) {
  double sum = 0;
  int decimals = 0;
  for (const std::string& t : texts) {
    double v = 0;
    const int d = TextParseNumber(t, &v, &separators);
    if (d < 0) continue;
    sum += v;
    decimals = std::max(decimals, d);
  }
  decimals = std::min(decimals, 15);
  // Large enough for the longest finite double in fixed notation: 309 digits, a sign, a point and
  // 15 decimals. One byte is held back because to_chars writes no terminator.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf - 1, sum, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return "0";
  *r.ptr = '\0';
  std::string s(buf);
  // A sum that rounds to nothing shows no sign.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  if (separators) {
    char grouped[128];
    // A sum of 128 characters or more is returned without separators.
    if (s.size() < sizeof grouped) {
      std::snprintf(grouped, sizeof grouped, "%s", s.c_str());
      NumInsertThousandsSeparators(grouped, sizeof grouped);
      s = grouped;
    }
  }
  return s;
}

// ---- the family ---------------------------------------------------------------------------

TextPlaceCommands::TextPlaceCommands(CommandEngine& engine, SnapEngine& snap,
                                     DocSelection& selection, DocSettings* settings,
                                     OptionValues* options)
    : m_engine(engine),
      m_snap(snap),
      m_sel(selection),
      m_settings(settings),
      m_options(options ? options : &engine.Settings().options) {}

const std::vector<int>& TextPlaceCommands::CommandIds() {
  static const std::vector<int> ids = {ID_TEXT, ID_TEXT_2, ID_AREA_CALCULATION,
                                       kCmdReplaceVariables, kCmdNumberSettings};
  return ids;
}

std::size_t TextPlaceCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  // The handlers and the step routines below capture this object by pointer, so it must outlive
  // the calls made through the map and the engine's registry. For a handler name that belongs to
  // another class the lookup answers with nullptr.
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnText") return [this] { OnText(); };
    if (name == "OnAreaCalculation") return [this] { OnAreaCalculation(); };
    if (name == "OnReplaceVariables") return [this] { OnReplaceVariables(); };
    if (name == "OnNumberSettings") return [this] { OnNumberSettings(); };
    return nullptr;
  });
  docMap.On(ID_TEXT_2, [this] { BeginNestedText(); });
  StepRegistry& steps = m_engine.Steps();
  steps.Set(StepId::Text, [this](CommandEngine&, int e) { StepText(e); });
  steps.Set(StepId::AreaCalculation, [this](CommandEngine&, int e) { StepAreaCalculation(e); });
  return n;
}

CDrawDoc& TextPlaceCommands::Doc() { return m_engine.Doc(); }

std::optional<std::string>& TextPlaceCommands::Pending() { return m_engine.State().pendingText; }

int& TextPlaceCommands::Step() { return m_engine.State().step; }

// Carries the bar's values through the option values into the document's settings. The step
// routines call it first, because measuring and the box anchor read the document's settings and
// not the bar.
void TextPlaceCommands::TakeOptions() {
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  OptionValues& v = *m_options;
  v.nTextAnchor = std::clamp(v.nTextAnchor, 0, 8);
  // The bar's origin and line spacing are the document's defaults.
  if (m_settings) {
    m_settings->textAlignCode = v.nTextAnchor;
    m_settings->lineSpacing = v.textLineSpacing;
  }
}

// From step 2 on a text hangs at the cursor, so its box is measured again with the new spacing,
// origin and angle. The area calculation is not followed here; it takes the bar's values at its
// next step.
void TextPlaceCommands::OnOptionsChanged() {
  const int c = m_engine.nCommand;
  if (c != ID_TEXT && c != ID_TEXT_2) return;
  TakeOptions();
  if (Step() >= 2 && Pending()) PreparePlacement(Doc().Settings().lineSpacing);
}

// The reverse of TakeOptions. It has to run when a command begins, before the first TakeOptions,
// or values left over from earlier would overwrite the document's defaults.
void TextPlaceCommands::ShowDefaults() {
  if (!m_settings) return;
  m_options->nTextAnchor = std::clamp(m_settings->textAlignCode, 0, 8);
  m_options->textLineSpacing = m_settings->lineSpacing;
}

// The index is validated in a local copy: the document gets the corrected value while the option
// value stays as it was.
int TextPlaceCommands::SyncTextFormat() {
  CDrawDoc& d = Doc();
  int f = m_options->nTextFormat;
  d.ValidateTextFormatIndex(&f);
  d.m_Native.currentTextFormat = f;
  return f;
}

// TextPreviewDefaults uses the same conversion. Change both together, or the frame shown during
// the entry will lie at another angle than the placed text.
double TextPlaceCommands::PlacementAngle() const {
  const IAngleSystem& a = m_engine.Doc().Angles();
  return a.AngleWithAxis(1, a.AngleToSurvey(m_options->textAngle));
}

bool TextPlaceCommands::PreparePlacement(double lineSpacing) {
  if (!Pending()) return false;
  CDrawDoc& d = Doc();
  double w = 0, h = 0;
  TextMeasureBlockAt(*Pending(), d, d.m_Native.currentTextFormat, &w, &h, lineSpacing);
  // Written as a negated comparison so that a NaN measure is refused along with zero and negative
  // ones.
  if (!(w > 0) || !(h > 0)) return false;
  DragPreviewBox box;
  box.width = w;
  box.height = h;
  box.anchor = BoxAnchorOfOrigin(d.Settings().textAlignCode);
  box.angle = PlacementAngle();
  if (m_hooks.setPreviewBox) m_hooks.setPreviewBox(box);
  return true;
}

// Leaves the pending text alone on success and on failure. Continuous placement relies on this to
// put the same text down again, and a failed click can simply be repeated; callers that are done
// with the text free it themselves.
int TextPlaceCommands::PlacePending() {
  if (!Pending()) return -1;
  CDrawDoc& d = Doc();
  tagBPOINT p{0, 0};
  m_snap.GetSnappedPoint(&p, m_engine.State().clickPoint);
  UndoStepGuard guard(d);
  const int i =
      d.AppendTextAt(d.m_Native.currentTextFormat, Pending()->c_str(), PlacementAngle(), 0, &p);
  if (i < 0) return -1;
  if (m_hooks.applyCurrentAttributes) m_hooks.applyCurrentAttributes(FIG_TEXT, i);
  d.RecordTextChange(UNDO_ADDED, i);
  return i;
}

// ---- the text command ---------------------------------------------------------------------

void TextPlaceCommands::BeginTextCommand(bool fromMenu) {
  // Ending the previous command frees the pending text; a text handed in
  // (a dropped file) is kept over the start.
  std::optional<std::string> keep;
  if (!fromMenu) keep = Pending();
  if (!m_engine.BeginCommand(ID_TEXT, kFamilyText)) return;
  if (keep) Pending() = keep;
  m_nested = false;
  m_continuous = false;
  m_placed = 0;
  ShowDefaults();
  m_engine.ShowOptionBar(492, 0, 0);
  // At step 0 TextEntryStep keeps the pending text; at step 1 it would free it before the dialog
  // opens.
  if (!fromMenu) Step() = 0;
  // A point event below step 2 places nothing and goes straight to the entry, so the dialog opens
  // without a click.
  StepText(kEventPoint, true);
}

void TextPlaceCommands::BeginNestedText() {
  // A text handed over (a measured value) stays over the interruption and
  // is offered in the entry.
  const std::optional<std::string> keep = Pending();
  m_engine.InterruptCommand(true, ID_TEXT_2);
  if (!m_engine.BeginCommandCore(ID_TEXT_2, kFamilyText)) return;
  Pending() = keep;
  if (keep) Step() = 0;
  // Set only once the nested command has begun. It makes EndTextCommand resume the interrupted
  // command instead of ending the current one.
  m_nested = true;
  m_continuous = false;
  m_placed = 0;
  ShowDefaults();
  StepText(kEventPoint, true);
}

// The file is loaded before the command begins, so a failed load does not end a running command.
// True says that the file was loaded, not that a text was placed.
bool TextPlaceCommands::StartTextFromFile(const std::filesystem::path& path) {
  if (!TextLoadPendingFromFile(Pending(), path)) return false;
  BeginTextCommand(false);
  return true;
}

void TextPlaceCommands::EndTextCommand() {
  TextFreePending(Pending());
  m_continuous = false;
  m_placed = 0;
  if (m_nested) {
    // The flag is cleared before the other command resumes, so it cannot carry over into a later
    // text command.
    m_nested = false;
    m_engine.InterruptCommand(false, 0);
    return;
  }
  m_engine.OnCommandEnd();
}

// Runs the entry and leaves the text ready to drag at step 2. Cancelling and a text that measures
// nothing both end the command. After false the caller must return at once without setting a
// prompt, since another command may already have resumed.
bool TextPlaceCommands::TextEntryStep([[maybe_unused]] bool first) {
  int& s = Step();
  // Step 1 follows a finished placement, whose text must not be offered again. Step 0 means the
  // text is to be edited further and is kept.
  if (s == 1) TextFreePending(Pending());
  SyncTextFormat();
  CDrawDoc& d = Doc();
  bool ok = false;
  // A text with a line break goes directly to the multi-line dialog. The continuous choice belongs
  // to the one-line dialog, so on this path m_continuous keeps its earlier value.
  if (Pending() && Pending()->find('\r') != std::string::npos) {
    CTextnDlg multi(Pending(), &d, &m_engine.Settings().textEntry);
    ok = multi.DoModal() == kTextIdOk;
  } else {
    CText1Dlg dlg(Pending(), &d, &m_engine.Settings().textEntry);
    ok = dlg.DoModal() == kTextIdOk;
    m_continuous = dlg.bContinuous;
    // The multi-line dialog takes over the same pending text, and its result replaces the first
    // one: cancelling it cancels the whole entry.
    if (ok && dlg.bMultiLine) {
      CTextnDlg multi(Pending(), &d, &m_engine.Settings().textEntry);
      ok = multi.DoModal() == kTextIdOk;
    }
  }
  // Cancelled: no next text.  A text placed before the entry opened stays
  // where it was put; it was committed with its own undo step, which takes
  // it back if that is what the user wants.
  if (!ok) TextFreePending(Pending());
  if (!Pending()) {
    EndTextCommand();
    return false;
  }
  TakeOptions();
  if (!PreparePlacement(d.Settings().lineSpacing)) {
    EndTextCommand();
    return false;
  }
  s = 2;
  return true;
}

void TextPlaceCommands::TextPrompt() {
  m_engine.SetCommandPrompt(kPromptText, 0, 0, 20, m_continuous ? 1 : 0);
  if (m_hooks.focusView) m_hooks.focusView();
}

// The step number is the state. 0 and 1 lead to the entry, at 2 the text is dragged, and from 3 on
// it has been placed step minus 2 times in continuous mode. A point event places and moves
// forward, a back event undoes or returns to the entry.
void TextPlaceCommands::StepText(int event, bool first) {
  int& s = Step();
  TakeOptions();
  if (event == kEventPoint) {
    if (s >= 2) {
      // A failed placement changes neither step nor text, so the next click tries again.
      if (PlacePending() < 0) {
        TextPrompt();
        return;
      }
      // The placed text is a step of its own before anything else happens
      // (the entry for the next text, the next placement).
      Doc().EndUndoStep();
      ++m_placed;
      // Tested before the continuous choice: a nested command ends after one placement even when
      // continuous was ticked.
      if (m_nested) {
        EndTextCommand();
        return;
      }
      if (m_continuous) {
        ++s;
        TextPrompt();
        return;
      }
      // Step 1 lets the entry free the text just placed and start an empty one.
      s = 1;
    }
    if (!TextEntryStep(first)) return;
  } else if (event == kEventBack) {
    if (m_nested) {
      EndTextCommand();
      return;
    }
    if (s == 2) {
      // Back to the entry with the text kept for editing.
      s = 0;
      m_placed = 0;
      if (!TextEntryStep(false)) return;
    } else if (s >= 3) {
      // Takes back one continuous placement. After two placements the step is 4: the first back
      // event gives 3 and dragging goes on, the second gives 2 with no copy left, and the entry
      // opens again with the same text.
      Doc().UndoStep(false);
      --m_placed;
      --s;
      if (s == 2) {
        s = 0;
        m_placed = 0;
        if (!TextEntryStep(false)) return;
      }
    }
  }
  TextPrompt();
}

// ---- variable replacement -----------------------------------------------------------------

void TextPlaceCommands::OnReplaceVariables() {
  if (!m_engine.BeginCommand(kCmdReplaceVariables, kFamilyText)) return;
  m_engine.ShowOptionBar(kStripReplace, 0, 0);
  // The list travels through the same pending text as the typed texts. It is freed before and
  // after, so that neither is mistaken for the other.
  TextFreePending(Pending());
  CTextnDlg dlg(Pending(), nullptr, &m_engine.Settings().textEntry);
  dlg.bPreview = false;
  dlg.title = cw::Utf8ToCp932("変数文字の置換え");
  if (dlg.DoModal() == kTextIdOk && Pending() && !Pending()->empty()) {
    if (Pending()->size() > kTextListMaxBytes) {
      if (m_hooks.message) m_hooks.message(TooLargeMessage());
    } else {
      TextReplaceMode mode;
      mode.interactive = true;
      // A cancelled question returns false, which stops the run at that variable; the definitions
      // after it are not applied.
      mode.askValue = [settings = &m_engine.Settings().textEntry](const std::string& name,
                                                                   std::string* value) {
        CTextrDlg ask;
        ask.name = name;
        ask.settings = settings;
        if (ask.DoModal() != kTextIdOk) return false;
        *value = ask.result;
        return true;
      };
      TextReplaceVariables(Doc(), *Pending(), mode);
    }
  }
  TextFreePending(Pending());
  m_engine.ResetCommand(true);
}

bool TextPlaceCommands::TextReplace(const std::filesystem::path& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // When the size cannot be read, the limit is passed over and the load below decides.
  if (!ec && size > kTextListMaxBytes) {
    if (m_hooks.message) m_hooks.message(TooLargeMessage());
    return false;
  }
  if (!TextLoadPendingFromFile(Pending(), path) || !Pending()) {
    TextFreePending(Pending());
    return false;
  }
  TextReplaceMode mode;
  mode.interactive = false;
  const bool changed =
      TextReplaceVariables(Doc(), *Pending(), mode) == TextReplaceResult::Changed;
  TextFreePending(Pending());
  return changed;
}

// ---- area calculation ---------------------------------------------------------------------

void TextPlaceCommands::AreaPrompt() {
  if (Step() == 2) {
    m_engine.SetCommandPrompt(kPromptAreaPlace, 0, 0, 20, 0);
  } else {
    m_engine.SetCommandPrompt(kPromptAreaPick, 0, 0, 13, 1);
    // Set again on every return to picking, so that only texts can be picked for the sum.
    m_engine.SetPickKindMask(FIG_TEXT);
  }
}

void TextPlaceCommands::OnAreaCalculation() {
  if (!m_engine.BeginCommand(ID_AREA_CALCULATION, kFamilyText)) return;
  TextFreePending(Pending());
  ShowDefaults();
  m_engine.ShowOptionBar(706, 0, 0);
  AreaPrompt();
}

// Has three outcomes. True with a pending text goes on to placing; true without one means the edit
// was cancelled and picking continues; false means the finish button ended the command, and the
// caller must touch nothing more.
bool TextPlaceCommands::AreaEdit() {
  if (!m_options->bAreaEdit) return true;
  CText1Dlg dlg(Pending(), &Doc(), &m_engine.Settings().textEntry);
  dlg.bShowOptionalButtons = false;
  const int r = dlg.DoModal();
  if (r != kTextIdOk) {
    TextFreePending(Pending());
    if (dlg.bFinish) {
      m_engine.OnCommandEnd();
      return false;
    }
  }
  return true;
}

// At step 2 the sum is dragged, at other steps texts are picked. A point event with live picks
// computes the sum, and the next one places it.
void TextPlaceCommands::StepAreaCalculation(int event) {
  int& s = Step();
  TakeOptions();
  SyncTextFormat();
  CDrawDoc& d = Doc();
  PickLists& lists = m_sel.lists;
  if (event == kEventPoint) {
    if (s == 2) {
      if (PlacePending() >= 0) {
        tagBPOINT p{0, 0};
        // PlacePending does not hand back its point, so the click is snapped again for the mark.
        // The mark is added after the picks are cleared, or it would be removed with them.
        m_snap.GetSnappedPoint(&p, m_engine.State().clickPoint);
        lists.ClearAllPicks(true);
        lists.AddPickMark(p, -1, 0);
        TextFreePending(Pending());
        s = 1;
      }
    } else if (lists.texts.AnyLive()) {
      lists.ClearPreviousFigures();
      std::vector<std::string> texts;
      for (const tagPICKFRAME& it : lists.texts) {
        // Skips entries with a negative kind or index, and indexes past the end of the text table.
        if (it.kind < 0 || it.index < 0 || it.index >= d.m_Texts.Count()) continue;
        lists.AddPreviousFigure(FIG_TEXT, it.index);
        const FigString& str = d.m_Texts[it.index].attr.text;
        texts.push_back(str.str());
      }
      // The dimension setting can only switch separators on; commas in the picked texts do so as
      // well.
      const bool separators = m_hooks.dimensionThousands && m_hooks.dimensionThousands();
      TextSetPending(Pending(), TextSumOfNumbers(texts, separators));
      if (!AreaEdit()) return;
      // Without a pending text or a measurable box the step stays at picking, with the picks still
      // in place.
      if (Pending() && PreparePlacement(0)) s = 2;
    }
  } else if (event == kEventBack) {
    if (s == 2) {
      // Drops only the sum. The picks remain, so the next point event can add them up again.
      TextFreePending(Pending());
      s = 1;
    } else {
      lists.ClearAllPicks(true);
      d.UndoStep(false);
    }
  }
  AreaPrompt();
}

// ---- number settings ----------------------------------------------------------------------

void TextPlaceCommands::OnNumberSettings() {
  // The running command is suspended around the modal dialog and resumed afterwards, also when no
  // dialog hook is set.
  m_engine.InterruptCommand(true, 0);
  if (m_hooks.runNumberSettings) m_hooks.runNumberSettings();
  m_engine.InterruptCommand(false, 0);
}

}  // namespace tv
