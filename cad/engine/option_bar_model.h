#pragma once
// The option bar: the strip of controls under the tool bars that shows the
// running command's parameters.  The model holds the strip now shown (its
// template id and value), every control's caption, text, list items,
// selection, check, enabled and shown state, builds a strip from its
// template (cad/res/data/strips.txt) and the command parameters, answers
// the controls' actions (the numeric-combo protocol, Enter, right clicks,
// the handler families of the controls) and serves the read-back
// (option_readback.h) through OptionControlTexts.
//
// No toolkit: the Qt strip (cad/shell/widgets/option_bar.h) observes the
// model through `onRebuilt` and `onControlChanged` and reports the user's
// actions back to it.  What the model needs of the outside are hooks; an
// unset hook does nothing.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cad/engine/drag_constraint.h"
#include "cad/engine/option_lists.h"
#include "cad/engine/option_readback.h"
#include "cad/res/res.h"

namespace tv {

inline constexpr int kStripIdle = 486;
inline constexpr int kStripDocument = 528;
inline constexpr int kStripSelection = 593;

// Control ids with a meaning of their own to the bar.
enum : int {
  kIdcCommandButton = 1385,
  kIdcPitchButton = 1370,
  kIdcTitle = 1454,
  kIdcDocumentTitle = 1452,
  kIdcExternalText = 1626,
  kIdcHorzVert = 1367,
};

// The list item that opens the number keypad (CP932 of "数値...").
const std::string& NumberDotsItem();

// The command-name button's caption of a string-table text: what follows
// the last line break, cut before the last "/" unless it is the first
// character.
std::string CommandButtonText(const std::string& commandString);
// A caption's mnemonic tail: from its last "(" on; the whole caption when it
// has none.
std::string OptionItemTail(const std::string& caption);
// The number kind a numeric combo of a strip lists (NumberKind), -1 when the
// control is not a numeric combo.
int NumericComboKind(int controlId, int strip);

// One control of the strip.  Texts are CP932.
struct OptionControl {
  res::ControlKind kind = res::ControlKind::Static;
  int id = 0;
  int x = 0, y = 0, width = 0, height = 0;  // pixels at 96 dpi
  std::string caption;  // buttons, check boxes, radio buttons, statics
  std::string text;  // edit field of a combo or an edit
  std::vector<std::string> items;  // combo lists
  int curSel = -1;
  bool checked = false;
  bool enabled = true;
  bool visible = true;
  bool pushed = false;  // the command button
  bool stretched = false;  // reaches the bar's right edge less 10 pixels
  int spinPos = 0;
  // A picture combo: its items are picture numbers (item data, from 1).
  int picture = 0;  // OptionPicture
};

// The picture combos of the strips: marker kinds (pictures 1-7) and arrow
// kinds (pictures 2-12, after picture 1, no arrow, where the combo has it).
enum OptionPicture : int {
  kPictureNone = 0,
  kPictureMarker = 1,
  kPictureArrow = 2,
  kPictureArrowOrNone = 3
};
// The picture combo a control of a strip is (kPictureNone for others).
int OptionPictureOf(int controlId, int strip);

// What the bar asks of the outside.  Every hook may be left empty.
struct OptionBarHooks {
  std::function<void(int)> sendToView;  // a command to the drawing view (33419)
  // A list the running command fills itself (its items depend on what the
  // command holds); true when it set the items.
  std::function<bool(int id, std::vector<std::string>* items)> listItems;
  std::function<void(unsigned)> readOptionValues;  // the running command's read-back
  std::function<void()> focusView;
  std::function<void(int)> postCommand;  // WM_COMMAND posted to the main window
  std::function<void(int)> sendCommand;  // sent now
  // The number keypad on a text: the text on OK, nothing on cancel.
  std::function<std::optional<std::string>(const std::string&)> numberInput;
  // The pitch dialog under button 1370 with (pitch, angle): the new pair on
  // OK.
  std::function<std::optional<std::pair<double, double>>(double, double)> pitchDialog;
  std::function<void(const std::string&)> statusTip;  // the message pane (tool tips)
  // Hooks of subsystems that answer controls the bar does not own; listed
  // by control id (a dialog or chooser that belongs to its subsystem).
  std::function<void(int controlId)> subsystem;
  // The caption (CP932, without the template's mnemonic tail) of a button
  // whose text its subsystem composes from its settings: 1407, 1410, 1412
  // (the dimension settings behind them), 1504 and 1564 (the fittings'),
  // the label 1814 (the orthographic DXF's target); empty keeps the template's.
  std::function<std::string(int controlId)> buttonCaption;
  // The position palettes: "□" 1527 (an anchor 0-8, the dialog under
  // 1388), 1427 (the part anchor, -1 its own origin, under 1528), "ALIGN"
  // 1391 (an alignment 0-5, under the button); the chosen index on OK.
  std::function<std::optional<int>(int controlId, int index)> positionDialog;
  // The cloud mark's chord length and arc height (1767): the new pair on OK.
  std::function<std::optional<std::pair<double, double>>(double, double)> cloudDialog;
  // The drawing's lists: its text formats (1386) and hatching patterns
  // with their scale (1397); unset: every format unused, empty patterns.
  std::function<std::vector<TextFormatEntry>()> textFormats;
  std::function<std::vector<HatchPatternEntry>()> hatchPatterns;
  std::function<double()> hatchScale;
  // The document's current text format, used instead of the stored one
  // while a text command (family 32825) runs.
  std::function<int()> documentTextFormat;
  std::function<void(int)> setDocumentTextFormat;
  // Trace mode ("追跡" 1375) toggled; the measurement totals cleared;
  // the text move method changed (1389); the snap mode to set (1648).
  std::function<void(bool)> traceModeChanged;
  std::function<void()> measureCleared;
  std::function<void(int)> textMoveMethodChanged;
  std::function<void(int)> setSnapMode;
};

class OptionBarModel : public OptionControlTexts {
 public:
  // With values of its own (tests), or over the program's values.
  OptionBarModel();
  explicit OptionBarModel(OptionValues& shared);

  OptionBarHooks hooks;
  // The strip was rebuilt (a new template or the same one anew).
  std::function<void()> onRebuilt;
  // One control's state changed outside a rebuild.
  std::function<void(int id)> onControlChanged;

  // The command parameters the strip shows and feeds: the check boxes,
  // radio groups and drop-down lists store into them as the user changes
  // them; the numeric fields are read back (ReadValues).
  OptionValues& values;
  // The drag constraints' option values (direction, pitch, offsets); the
  // command engine's when wired, else the bar's own.
  DragConstraintInputs* drag = &ownDrag_;
  // The running command (0: none); the command button and the read-back
  // use it.
  unsigned command = 0;
  int commandFamily = 0;  // its tool-bar family (text commands: 32825)
  // Pairs shown Y first (the display setting).
  int yFirst = 0;
  // Extended tool tips on (the status bar shows a control's tip).
  bool toolTips = true;

  // ---- building ----------------------------------------------------------------------
  // Builds the strip of nTemplate with its value (lo, hi; text: the title of
  // 486, 528 and 593).  nTemplate 0 rebuilds the current strip unless it is
  // 486 or 528.  A template the data lack leaves no strip shown.
  int BuildOptionBar(int nTemplate, std::intptr_t lo = 0, std::intptr_t hi = 0,
                     const std::string* text = nullptr);
  int Template() const { return template_; }
  bool HasStrip() const { return hasStrip_; }
  std::intptr_t ValueLo() const { return lo_; }
  std::intptr_t ValueHi() const { return hi_; }
  const std::vector<OptionControl>& Controls() const { return controls_; }
  const OptionControl* Find(int id) const;
  // Every caption a button whose caption follows a setting can show (the
  // origin buttons' anchor names, ALIGN's alignments, the command button of
  // a strip whose "座標" switches between two commands), so the strip can
  // size it once for the widest; empty for the other controls.
  std::vector<std::string> CaptionChoices(int id) const;
  int BuildCount() const { return builds_; }
  // Item counts of the number kinds, refreshed at every build.
  int ItemCount(int kind) const;

  // ---- helpers the handlers and the engine use --------------------------------------
  void SetIdleBarText(const std::string& text);
  void SetStretchedItemText(int id, const std::string& text);
  void SetOptionBarItemText(int id, const std::string& text);
  void SetExternalProgramText(const std::string& text);
  void ShowOptionBarItem(int id, bool show);
  void EnableOptionBarItem(int id, bool enable);
  void SetOptionBarComboIndex(int id, int index);
  void SetCheck(int id, bool checked);
  std::string GetOptionItemTail(int id) const;
  // The pitch and the direction value of the strip (SetPitch).
  void SetPitch(double pitch, double angle);

  // ---- OptionControlTexts ---------------------------------------------------------------
  std::string ControlText(int id) const override;
  void SetControlText(int id, const std::string& textCp932) override;
  void SetSpinPosition(int spinId, int pos) override;
  int CurrentStrip() const override { return hasStrip_ ? template_ : 0; }

  // ---- the user's actions (the Qt strip reports them) -----------------------------
  // Typing into an edit field (nothing is read until a read-back).
  void TypeText(int id, const std::string& textCp932);
  // The numeric-combo protocol; n is the item count of the combo's kind.
  void OptionComboDropDown(int id, int n);
  void OptionComboSelEndOk(int id, int n);
  void OptionComboSelChange(int id, int n);
  // A list pick of a combo: selects, then the protocol and the handlers.
  void ComboSelect(int id, int index);
  void ComboDropDown(int id);
  // A click of a button, check box or radio button (a check box toggles).
  void Click(int id);
  // Enter in any control of the strip: 33419 to the view, the running
  // command's read-back, the focus back to the view.
  void Enter();
  // The read-back of a command's values from the strip (the engine asks for
  // it before a step; see EngineHost::ReadOptionBar).
  void ReadValues(unsigned cmd);
  // A right click on a control; true when handled.
  bool RightClick(int id);
  // 32998 "水平垂直モードで作図する": the strip's direction value between 90
  // and 0, its 水平垂直 (or 水平 and 垂直) check boxes following it.
  void OnHorizontalVerticalMode();
  // 33214 "座標モードで作図する": the 座標 check box of the circle, rectangle,
  // ellipse and stretch strips toggled (the twin command restarts with the
  // typed values); the free move and copy switch to their relative twins
  // and back.
  void OnCoordinateMode();
  // A control's tool tip: the string table's text into the status bar.
  void ToolTip(int id);

 private:
  OptionControl* Get(int id);
  void Changed(int id);
  void Fill();
  void FillNumericCombo(OptionControl& c, int kind);
  void RestartCommand();
  void PostTwin(bool flag);
  void Post(int id);
  void ReadBack();
  void RereadLeftRight(bool negate, bool swap);
  void RereadPair(bool negate, bool swap);
  double& DirectionValue();
  // 水平垂直 (or 水平 and 垂直) checked by the direction value.
  void ShowDirectionChecks(double angle);
  void FillList(OptionControl& c);
  void FillStores();
  // Stores a check box's, radio button's or list's state into its value;
  // the old value, or nothing when the control stores none.
  std::optional<int> Store(int id);
  void ListPicked(int id, int index);
  void Radio(int id, int old);
  void CheckBox(int id, bool on);
  void ToggleCoordinateEntry(bool on);
  void ShowClosedOutline();
  bool CopyTwin() const;
  int& AnchorValue();
  void SetAnchorCaption(int id, int anchor);
  std::string TemplateTail(int id) const;
  void SetAlignCaption();
  void SetCloudCaption();

  OptionValues ownValues_;
  DragConstraintInputs ownDrag_;
  int template_ = kStripIdle;
  bool hasStrip_ = false;
  std::intptr_t lo_ = 0, hi_ = 0;
  std::string valueText_;
  bool hasValueText_ = false;
  int builds_ = 0;
  int items_[6]{};
  std::vector<OptionControl> controls_;
};

}  // namespace tv
