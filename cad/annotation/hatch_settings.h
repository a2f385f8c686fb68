#pragma once
// The hatch pattern settings: one record per pattern kind (0-8) with its
// name, line family count, brick flag and two pitches, plus the program
// values the hatch commands share (real-size pitches, the screen preview
// option, the last drawing scale the pitches were scaled to).  The current
// pattern and angle are the option bar's values (OptionValues of the
// program's settings); the accessors here read and set them.
//
// The shell fills the records from the profile at start-up
// (AppSettings::hatchPatterns) and writes them back only through the
// pattern dialog's "既定値に設定(&D)".
//
// Also here: the data and OK rule of the pitch editor (template 443
// "パターンの編集") and the hook the shell installs to show it, and the
// pitch texts of the pattern dialog and the option bar.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cad/engine/annotation_settings.h"
#include "cad/engine/option_lists.h"

namespace tv {

struct OptionValues;

// The default pitches of kind k (0-8) as the profile's default text.
std::string HatchDefaultPitchText(int kind);

// Setting #index of s; an index outside 0-8 throws std::invalid_argument.
tagHATCHSETTING* GetHatchSettingAt(int index, HatchSettings& s);
const tagHATCHSETTING& HatchSettingAt(int index, const HatchSettings& s);  // throws the same

// The current pattern (0-8; a stored value outside is read as 0) and its
// setting; the current hatch angle (degrees, the user's convention).
int CurrentHatchPattern(const OptionValues& o);
void SetCurrentHatchPattern(OptionValues& o, int kind);
const tagHATCHSETTING& CurrentHatchSetting(const OptionValues& o, const HatchSettings& s);
double CurrentHatchAngle(const OptionValues& o);
void SetCurrentHatchAngle(OptionValues& o, double degrees);

// With real-size pitches on and s differing from the last scale: the
// pitches of kinds 0-7 times last / s; s becomes the last scale.
void RescaleHatchSettings(double drawingScale, HatchSettings& s);

// The factor the pitches are shown with: the drawing scale with real-size
// pitches on (never for kind 8), else 1.
double HatchDisplayFactor(int kind, double drawingScale, const HatchSettings& s);
// The pattern dialog's pitch label of kind k: "%6.1f %6.1f", "%6.1f" or
// kind 8 "%5.1fmm" (never scaled).
std::string HatchPitchLabel(int kind, double drawingScale, const HatchSettings& s);
// The nine entries of the option bar's pattern list (pitches unscaled; the
// list multiplies them by HatchListScale).
std::vector<HatchPatternEntry> HatchPatternEntries(const HatchSettings& s);
double HatchListScale(double drawingScale, const HatchSettings& s);

// Whether the hatch engine can lay the pitches of kind k: a pitch the kind
// uses must be positive, except kind 8's first pitch (0 is a solid fill);
// a second pitch is unused by one-family kinds and free (0 allowed) for RC
// and ALC.
bool HatchPitchesUsable(int kind, const double pitch[2]);

// ---- the pitch editor, template 443 "パターンの編集" ---------------------------------
inline constexpr int kDlgChangeHatch = 443;
inline constexpr int kIdcChangeHatPitch1 = 1295;  // "(&1):"
inline constexpr int kIdcChangeHatPitch2 = 1224;  // "(&2):"
inline constexpr int kIdcChangeHatKeypad = 1265;  // "数値ｷｰ(&K)..."

struct CChangeHatDlgData {
  int bRealSize = 0;  // the values are scaled: limit 1000000, else 100
  int kind = 0;  // the pattern kind (decides which zero pitches are allowed)
  int families = 1;  // 1: the second value is disabled
  double value1 = 0;  // in: shown values (already times the scale); out: on OK
  double value2 = 0;
  std::string text1;  // the combos' texts (ASCII); Load fills them "%g"
  std::string text2;
  int lastFocus = kIdcChangeHatPitch1;  // the combo the keypad works on

  // Fills the members for setting `kind` shown with factor b.
  void Load(int kind, const tagHATCHSETTING& setting, double factor, bool realSize);
  // The OK button: each used value must be a decimal 0 <= v < limit that
  // the hatch engine can lay (HatchPitchesUsable); the first failing
  // combo's id goes to *focusId (may be null), beep is called and false is
  // returned.  On success both values go to the distance history and true
  // is returned.
  bool OnOK(const std::function<void()>& beep, int* focusId = nullptr);
};

// Shows the pitch editor over the data; IDOK (1) or IDCANCEL (2).  The
// shell installs it; empty answers IDCANCEL.
using ChangeHatchDialogHook = std::function<int(CChangeHatDlgData&)>;
ChangeHatchDialogHook& ChangeHatchDialog();
int RunChangeHatchDialog(CChangeHatDlgData& data);

// The pattern dialog's "編集(&E)...": the editor over setting `kind` shown
// with the display factor; on IDOK the pitches (divided back by the factor)
// go into the setting at once.  True when they were changed.
bool EditHatchSettingPitches(int kind, double drawingScale, HatchSettings& s);

// ---- the pattern dialog, template 437 "パターン" -------------------------------------
inline constexpr int kDlgHatting = 437;
inline constexpr int kIdcHatPreview0 = 1043;  // preview boxes of kinds 0-8: 1043 + k
inline constexpr int kIdcHatLabel0 = 1027;  // pitch labels of kinds 0-8: 1027 + k
inline constexpr int kIdcHatScreenName = 1263;  // kind 8's name label
inline constexpr int kIdcHatAngle = 1214;  // "角度(&A):"
inline constexpr int kIdcHatShowScreen = 1297;  // "網かけ表示(&V)"
inline constexpr int kIdcHatRealSize = 1578;  // "実寸値(S)"
inline constexpr int kIdcHatEdit = 1249;  // "編集(&E)..."
inline constexpr int kIdcHatKeypad = 1265;  // "数値ｷｰ(&K)..."
inline constexpr int kIdcHatDefaults = 1332;  // "既定値に設定(&D)"

// The preview pitches in pixels of kind k (kind 8 uses its real pitch).
void HatchPreviewPitches(int kind, double pitch[2], const HatchSettings& s);

// One preview: the pattern lines of kind k laid in a box of w x h units
// (y up, origin at the lower-left corner) at the angle (degrees, already in
// the mathematical convention), and the dots of kind 8's screen.  Kind 8
// with pitch 0 gives nothing (the box is filled solid).
struct HatchPreview {
  std::vector<std::pair<double, double>> segments;  // x1,y1 / x2,y2 pairs
  std::vector<std::pair<double, double>> dots;
  bool solid = false;
};
HatchPreview MakeHatchPreview(int kind, double width, double height, double angle,
                              const HatchSettings& s);

// The dialog's state and rules; the Qt dialog binds to it.  The edits of
// "編集(&E)..." and "実寸値(S)" go into the settings at once.
struct CHattingDlgData {
  unsigned command = 0;  // the running command: 32834 and 32835 limit the kinds
  double drawingScale = 100;
  int selected = 0;  // the selected box's kind
  std::string angleText;  // the angle combo's text (ASCII)
  double angle = 0;  // the angle last taken (user's convention)
  int bShowScreen = 1;
  // The option values whose current pattern and angle the dialog shows and
  // sets (null: the dialog starts at pattern 0, angle 0 and sets neither).
  OptionValues* options = nullptr;
  // The program's hatch settings the dialog shows and edits (set before Load).
  HatchSettings* hatch = nullptr;
  // "既定値に設定(&D)": writes the nine "Hat#%d" keys (the shell's hook).
  std::function<void()> storeDefaults;

  // From the settings and the current pattern and angle.
  void Load(unsigned runningCommand, double scale);
  // Whether box k can be shown and chosen in the running command.
  bool KindAllowed(int kind) const;
  // A click on box k: selects it unless it is not allowed.
  bool Select(int kind);
  std::string Label(int kind) const;  // the pitch label (CP932)
  std::string ScreenName() const;  // "塗潰し" or "網かけ" (CP932)
  std::string ScreenCheckText() const;  // "塗潰し表示(&V)" or "網かけ表示(&V)" (UTF-8)
  bool ScreenCheckShown() const;  // hidden in 32834 and 32835
  // The angle text typed or chosen: -90 <= a <= 90 is taken (true);
  // anything else is refused (false: the host beeps).
  bool TakeAngleText(const std::string& text);
  // "実寸値(S)" on or off (the settings' Hatting_Scale at once).
  void SetRealSize(bool on);
  bool RealSize() const;
  // "編集(&E)...": the editor over the selected kind (RunChangeHatchDialog).
  bool EditSelected();
  // OK: the angle must parse as above (else false: beep, focus to the
  // angle); then it becomes the current hatch angle and joins the angle
  // history, the selected kind the current pattern, the screen option its
  // global.
  bool OnOK();
};

struct HatchSettingsHooks {
  // Runs the pattern dialog; IDOK (1) or IDCANCEL (2).
  std::function<int(CHattingDlgData&)> runDialog;
  // Writes the nine "Hat#%d" keys from the program's hatch settings.
  std::function<void()> storeDefaults;
  // The option bar shows the new pattern and pitches.
  std::function<void()> refreshOptionBar;
};

class CommandEngine;
class CommandMap;

// Command 32975 "ハッチングの設定(&H)..." (and the hatch option bar's "..."):
// the pitches scaled to the drawing scale, then the pattern dialog.
class HatchSettingsCommands {
 public:
  explicit HatchSettingsCommands(CommandEngine& engine) : m_engine(engine) {}
  HatchSettingsCommands(const HatchSettingsCommands&) = delete;
  HatchSettingsCommands& operator=(const HatchSettingsCommands&) = delete;

  HatchSettingsHooks& Hooks() { return m_hooks; }
  std::size_t Register(CommandMap& docMap);
  // 1 when the dialog closed with OK.
  int OnHatchSettings();

 private:
  CommandEngine& m_engine;
  HatchSettingsHooks m_hooks;
};

}  // namespace tv
