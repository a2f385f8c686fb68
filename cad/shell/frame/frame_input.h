#pragma once
// The main frame's own input, without windows: the digit and letter keys
// that run the assignable key commands (two tables of 36 entries, digits
// 0-9 then letters A-Z, plain and with Shift), the choice between the
// assigned command, the custom-command key and the launcher key by the
// command tree's tab, the activation of the n-th option-bar control
// (commands 33131-33139) and the files dropped onto the frame.
//
// The frame wires the hooks; every hook may stay empty.
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tv {

// ---- commands of the frame's input -------------------------------------------------------
inline constexpr unsigned kCmdKeyPlainFirst = 1225;  // 1225-1260: key 0-9, A-Z
inline constexpr unsigned kCmdKeyShiftFirst = 1261;  // 1261-1296: Shift + key
inline constexpr int kKeyCount = 36;
inline constexpr unsigned kCmdEraseRubberBand = 32773;  // to the drawing view
inline constexpr unsigned kCmdTreeTabFirst = 33109;  // 33109-33111: command-tree tab 0-2
inline constexpr unsigned kCmdTreeTabLast = 33111;
inline constexpr unsigned kCmdNextTreeTab = 33251;
inline constexpr unsigned kCmdTreeModeFirst = 33106;  // 33106-33108: display modes of the tree
inline constexpr unsigned kCmdFocusDrawView = 33125;
inline constexpr unsigned kCmdFocusCommandPane = 33126;
inline constexpr unsigned kCmdFocusOptionBar = 33127;
inline constexpr unsigned kCmdOptionControlFirst = 33131;  // F2 ... F10
inline constexpr unsigned kCmdOptionControlLast = 33139;
inline constexpr unsigned kCmdOpenPart = 32918;
inline constexpr unsigned kCmdOpenParametric = 32971;
inline constexpr unsigned kCmdOptionSetBase = 33065;  // + the first character of the name
inline constexpr unsigned kCmdInsertObject = 57856;

// Windows virtual-key codes the key rules are written in.
inline constexpr int kVkNumpad0 = 96;

// The key index of a digit key: 0-9 for VK_NUMPAD0-9 (96-105) and '0'-'9';
// -1 for any other key.
int DigitKeyIndex(int vk);
// The key index of a letter: 10-35 for codes 65-90 and 97-122; -1 otherwise.
// (97-122 are also VK_NUMPAD1-9 and F1-F11: callers pass letter keys.)
int LetterKeyIndex(int vk);
// The character the custom-command and launcher lists know the key by:
// '0'-'9' for 0-9, 'A'-'Z' for 10-35.
char KeyIndexChar(int index);

// ---- dropped files -----------------------------------------------------------------------
enum class DropAction {
  OpenPart,  // part kind 0 ".pt", 1 ".jwk", 2 ".jws"; command 32918
  OpenParametric,  // ".prm"; command 32971
  OptionSet,  // kind 1-4 ".opt", ".rx5", ".rx6", ".rx7"; command 33065 + first name character
  PlaceImage,  // ".tif": SXF image of the active drawing
  NewInstance,  // a drawing: a new instance of the program opens it
  ImportText,  // ".txt": into the text command, else inserted as an object
  InsertObject,  // anything else: command 57856
};

struct DropStep {
  DropAction action = DropAction::InsertObject;
  std::filesystem::path path;
  std::string name;  // the file's name without folder and extension
  int kind = 0;  // part kind 0-2, option-set kind 1-4
  unsigned command = 0;  // the command sent, 0 for none
};

// What dropping these files does, in order: every drawing starts an
// instance and the next file is looked at; the first file of any other
// kind is the last one handled.
std::vector<DropStep> PlanDroppedFiles(const std::vector<std::filesystem::path>& files);

// ---- option-bar controls -----------------------------------------------------------------
// The tab-stop control the n-th activation reaches, as the bar describes it.
struct TabStopControl {
  enum class Kind { None, Other, DropDownList, EditCombo };
  Kind kind = Kind::None;
  bool editHasFocus = false;  // an edit combo whose edit has the focus
  bool isCountField = false;  // the count field 1233 enabled for this command
};

// ---- tool-bar settings (command 33471) ---------------------------------------------------
inline constexpr unsigned kCmdToolBarSettings = 33471;
// What the tool-bar settings dialog shows and returns.
struct ToolBarChoice {
  std::array<unsigned char, 6> visible{};  // the six bars' visibility bytes
  std::array<unsigned char, 6> defaultBar{};  // "Default_Bar"
  bool toolTips = true;
  bool largeIcons = false;
};

// ---- the frame's input -------------------------------------------------------------------
class FrameInput {
 public:
  // The key tables (plain and Shift; null: nothing assigned).
  const std::array<int, kKeyCount>* keys = nullptr;
  const std::array<int, kKeyCount>* shiftKeys = nullptr;

  // ---- hooks to the frame ----
  std::function<bool(unsigned)> sendCommand;  // to the frame's router
  std::function<void(unsigned)> postCommand;  // after the current event
  std::function<bool()> shiftDown;  // the Shift key is held now
  // The command tree's tab, 0-2; without it the tab the frame last sent
  // to the pane (treeTab).
  std::function<int()> commandTreeTab;
  // The commands 33106-33111 and 33251, sent on to the command pane.
  std::function<void(unsigned)> sendToCommandPane;
  std::function<void()> focusOptionBar;  // 33127, when there is an option bar
  std::function<void()> activateDrawView;
  std::function<void(unsigned)> sendToDrawView;  // 32773 erases the rubber band
  // The custom-command and launcher keys (key character, Shift): true
  // when the list took the key.
  std::function<bool(char, bool)> runCustomCommandKey;
  std::function<bool(char, bool)> runLauncherKey;

  // Option bar.
  std::function<bool()> hasOptionBar;
  std::function<int()> optionStripId;  // the strip template shown
  std::function<bool()> optionCopyFlag;  // the copy switch of strips 438, 510, 511
  std::function<void(bool)> enableCountField;  // control 1233
  // The control n tab stops after the command button 1385.
  std::function<TabStopControl(int)> tabStopControl;
  // The number input dialog on the n-th tab stop's edit (its text in and out).
  std::function<void(int)> numberInputOnTabStop;
  // Opens the list of the n-th tab stop, a drop-down-list combo box.
  std::function<void(int)> dropDownTabStopCombo;
  // A click on the n-th tab stop.
  std::function<void(int)> clickTabStopControl;
  std::function<void()> setArrowCursor;

  // The tool-bar settings dialog: true when closed with OK (choice changed).
  std::function<bool(ToolBarChoice&)> runToolBarDialog;

  // Dropped files.
  std::function<void()> bringToFront;
  // The part (kind 0-2), parametric, option-set and object files are stored
  // for the command sent after them (32918, 32971, 33065 + c, 57856).
  std::function<void(int kind, const std::filesystem::path&, const std::string& name)> setPartFile;
  std::function<void(const std::filesystem::path&)> setParametricFile;
  std::function<void(int kind, const std::filesystem::path&)> setOptionSetFile;
  std::function<void(const std::filesystem::path&)> placeImage;
  std::function<void(const std::filesystem::path&)> startInstance;
  std::function<bool(const std::filesystem::path&)> importText;
  std::function<void(const std::filesystem::path&)> setObjectFile;

  // A digit key down from the drawing view or the command pane: true when
  // vk is a digit key (its command ran).
  bool DigitKey(int vk);
  // A key up the drawing view or the command pane did not handle: a letter
  // posts its key command (1225 + index, 1261 + index with Shift).
  void LetterKeyUp(int vk);
  // Commands 1225-1296: the key command of that id; false for other ids.
  bool OnKeyCommandId(unsigned id);
  void KeyCommand(int index, unsigned command, bool shift);
  // Commands 33131-33139.
  void ActivateOptionControl(int n);
  void DropFiles(const std::vector<std::filesystem::path>& files);
  // Commands 33106-33111 and 33251: on to the command pane; the tab they
  // select is remembered.
  void OnCommandPaneCommand(unsigned id);
  int TreeTab() const { return commandTreeTab ? commandTreeTab() : treeTab; }

  int treeTab = 0;

 private:
  bool Send(unsigned id);
  bool Custom(int index, bool shift);
  bool Launcher(int index, bool shift);
  int Entry(bool shift, int index) const;
};

}  // namespace tv
