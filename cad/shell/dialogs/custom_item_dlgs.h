#pragma once
// The dialogs that make and edit one entry of the custom command set, the
// launcher and the display-layer memory, and the command-history dialog:
// 535 "カスタム" (`CAddCustomDlg`), 558 "表示レイヤ" (`CViewNameDlg`), 557
// "ランチャー" (`CAddFigureDlg`) and 568 "コマンドの履歴" (`CHistoryDlg`), over
// the two bases with the attribute controls (`CAddAttrBaseDlg`) and the
// layer controls (`CAddTreeBaseDlg`).
//
// The callers fill the public members before DoModal and read them after
// an accepted run; nothing outside the dialog changes before that.  The
// rules of the OK buttons are free functions below so that they can be
// checked without windows.
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "cad/shell/widgets/dialog_base.h"

#include "cad/tools/external/ext_helpers.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tv {

class AttrColorButton;
class CListCtrlEx;
class CMenuButton;
class CustomLists;

// ---- combo positions ------------------------------------------------------

// Layer group and layer combos: "0"-"F" then "Ｘ" (keep, -1) at 16.
int LayerComboIndex(int value);
int LayerFromComboIndex(int index);
// Line-type combo: the 15 types, then the keep entry (-1) at 15.
int LineTypeComboIndex(int lineType);
int LineTypeFromComboIndex(int index);
// Width combo: positions 0-8 widths 1-9, 9-14 widths 11-16, 15 "×" (keep,
// -1).  A width of 0 (or any other value) selects nothing (-1) and no
// selection reads back as 0.
int WidthComboIndex(int width);
int WidthFromComboIndex(int index);

// ---- rules of the OK buttons ----------------------------------------------

// The key a key text gives: '-' for an empty text, else its first character
// upper-cased, which must be '0'-'9' or 'A'-'Z' (false otherwise).
bool KeyFromText(std::string_view text, char& key);

// What refused an OK (the control that gets the focus).
enum class ItemDlgCheck { Ok, Name, Key, NothingSet, Path, NoProgram };

// The values of the custom entry dialog as its controls hold them.
struct CustomDlgValues {
  std::string name;  // CP932
  std::string keyText;
  bool shift = false;
  bool folder = false;
  int group = -1;
  int layer = -1;
  int colour = -1;
  int lineType = -1;
  int width = -1;
  std::uint32_t command = 0;
  bool keyControls = true;
  char key = '-';  // out
};
// The OK rule of 535: an empty name and a key outside '0'-'9', 'A'-'Z'
// are refused; a folder needs only its name (group -11, layer, line type
// and width -1, no command, no key); an entry without a command needs the
// key controls on and at least one of group, layer, colour, line type and
// width.  On Ok the values are the entry's (key set, Shift cleared without
// a key).
ItemDlgCheck CheckCustomDlg(CustomDlgValues& v);

// The values of the launcher entry dialog.
struct LauncherDlgValues {
  std::string name;  // CP932
  std::string path;  // CP932
  std::string keyText;
  bool shift = false;
  bool folder = false;
  int group = -1;
  int layer = -1;
  int colour = -1;
  int lineType = -1;
  int width = -1;
  char key = '-';  // out
};
// What the launcher rule asks of the system.
struct LauncherDlgSystem {
  std::function<bool(const std::string& path)> fileExists;
  std::function<int(const std::string& path)> linkKind;  // -1 unknown
  std::function<bool(const std::string& path)> hasProgram;  // an associated program
};
// The OK rule of 557: a name; for a folder nothing more (group -11, layer,
// line type and width -1, no key); otherwise a path that names an existing
// file or is a web or ftp address, a program for a file of unknown kind,
// and a key as in 535.
ItemDlgCheck CheckLauncherDlg(LauncherDlgValues& v, const LauncherDlgSystem& sys);

// Whether a text is a web or ftp address: ExtIsUrl of cad/tools/external.
// The text of an item of the "URL" menu (1027-1032) after its first blank.
std::string UrlMenuAppendText(unsigned item);
// The name the browse button proposes for a path: the file title, with its
// extension when the kind of the file is unknown.
std::string NameFromPath(const std::string& path, bool kindKnown);
// A CP932 name cut to the 18 bytes of an entry at a character boundary.
std::string CutEntryName(const std::string& name);

// ---- the bases -------------------------------------------------------------

// The colour, line-type and width controls.
class CAddAttrBaseDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CAddAttrBaseDlg(int templateId, QWidget* parent);
  int m_nColor = -1;
  int m_nLineType = -1;
  int m_nWidth = -1;
  // The colour grid: true with the chosen index (in: the current one).
  // Unset: the grid of basic colours and, through its "その他(&O)...", the
  // 216-colour palette.
  std::function<bool(int& index)> pickColor;

  // Makes the colour button and the line-type combo and shows the values.
  void InitAttrControls();
  // Fills a width combo and selects m_nWidth.
  void FillWidthCombo(QComboBox* combo);
  // A click on the colour button; nearRightEdge: within 12 pixels of its
  // right edge (keep the colour).
  void OnColorButton(bool nearRightEdge);
  // Reads the line type and width back from their combos.
  void TakeAttrControls();

 protected:
  AttrColorButton* colour_ = nullptr;
  QComboBox* lineType_ = nullptr;
  QComboBox* width_ = nullptr;
};

// The layer-group, layer and key controls over the attribute controls.
class CAddTreeBaseDlg : public CAddAttrBaseDlg {
  Q_OBJECT
 public:
  CAddTreeBaseDlg(int templateId, QWidget* parent);
  int m_nGroup = -1;  // -1 keep; -11 a folder
  int m_nLayer = -1;

  // Fills and selects the group and layer combos, the key combo and the
  // width combo (the attribute controls first).
  void InitTreeControls();
  void EnableAttrControls(bool enable);
  // A key picked from the list goes into the combo's edit at once.
  void CopyKeyFromList(QComboBox* combo);
  void TakeTreeControls();

 protected:
  QComboBox* group_ = nullptr;
  QComboBox* layer_ = nullptr;
  QComboBox* key_ = nullptr;
  QCheckBox* shift_ = nullptr;
  QLabel* keyHolder_ = nullptr;
  // Builds the key combo (1354), the Shift check (1324) and the conflict
  // static (1280); refresh runs when any of them changes.
  void MakeKeyControls(const std::function<void()>& refresh);
  void MakeLayerControls();
  // Makes and fills the layer and attribute controls and lays out their
  // rows (group and layer, colour and line type, width) from row on; the
  // next free row.
  int AddLayerRows(QGridLayout* grid, int row);
};

// ---- the dialogs -----------------------------------------------------------

// 535 "カスタム".
class CAddCustomDlg : public CAddTreeBaseDlg {
  Q_OBJECT
 public:
  explicit CAddCustomDlg(QWidget* parent = nullptr);
  QString m_strName;
  QString m_strKey;  // at most one character
  bool m_bShift = false;
  char m_cKey = '-';
  std::uint32_t m_nCommand = 0;
  QString m_strParam;  // shown read-only, emptied by a new command
  bool m_bFolder = false;
  // Switches set before the dialog opens.
  bool m_bEnableCommand = true;
  bool m_bEnableFolder = true;
  bool m_bEnableKey = true;

  // The command chooser of "(ｺﾏﾝﾄﾞの選択...)" (in: the current command;
  // out: the chosen id and its text; RunCustomItemDialog sets the menu and
  // key customisation's chooser).  Unset: a plain tree of the
  // command-group menus stands in.
  std::function<bool(std::uint32_t& id, QString& text)> chooseCommand;
  // The name of the set's entry holding a key (empty: none).  Unset: the
  // application's set.
  std::function<QString(char key, bool shift)> keyHolder;

  void OnFolderCheck();
  // A choice of the command combo: 0 "(なし)", 1 "(ｺﾏﾝﾄﾞの選択...)".
  void OnCommandChoice(int index);
  void accept() override;

 protected:
  void OnInitDialog() override;

 private:
  void ShowKeyHolder();
  QLineEdit* name_ = nullptr;
  QComboBox* command_ = nullptr;
  QLineEdit* param_ = nullptr;
  QCheckBox* folder_ = nullptr;
};

// 558 "表示レイヤ".
class CViewNameDlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CViewNameDlg(QWidget* parent = nullptr);
  QString m_strName;
  QString m_strKey;
  bool m_bShift = false;
  char m_cKey = '-';
  std::function<QString(char key, bool shift)> keyHolder;
  void accept() override;

 protected:
  void OnInitDialog() override;

 private:
  void ShowKeyHolder();
  QLineEdit* name_ = nullptr;
  QComboBox* key_ = nullptr;
  QCheckBox* shift_ = nullptr;
  QLabel* keyHolder_ = nullptr;
};

// 557 "ランチャー".
class CAddFigureDlg : public CAddTreeBaseDlg {
  Q_OBJECT
 public:
  explicit CAddFigureDlg(QWidget* parent = nullptr);
  QString m_strName;
  QString m_strPath;
  QString m_strKey;
  bool m_bShift = false;
  char m_cKey = '-';
  bool m_bFolder = false;
  bool m_bEnableFolder = true;

  // The launcher entry holding a key (empty: none).  Unset: the
  // application's launcher.
  std::function<QString(char key, bool shift)> keyHolder;
  // The browse dialog (string 698); empty cancels.  Unset: a file dialog.
  std::function<QString(const QString& start)> browse;
  // The system behind the OK rule.  Unset members: the file system, the
  // application's link classifier and the desktop's associations.
  LauncherDlgSystem system;
  // The message of 781 (unset: a message box).
  std::function<void(const QString&)> showMessage;

  void OnFolderCheck();
  void OnUrlMenu(unsigned item);
  void OnBrowse();
  void accept() override;
  CMenuButton* UrlButton() const { return url_; }

 protected:
  void OnInitDialog() override;

 private:
  void ShowKeyHolder();
  void EnableForFolder();
  QLineEdit* name_ = nullptr;
  QLineEdit* path_ = nullptr;
  CMenuButton* url_ = nullptr;
  QPushButton* browse_ = nullptr;
  QCheckBox* folder_ = nullptr;
};

// 568 "コマンドの履歴" over the application's history.
class CHistoryDlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CHistoryDlg(CustomLists& lists, QWidget* parent = nullptr);
  int m_nSelected = -1;  // the chosen row on OK (-1 none)
  int m_nLength = 0;  // the history length on OK
  CListCtrlEx* List() const { return list_; }
  void accept() override;

 private:
  CustomLists& lists_;
  CListCtrlEx* list_ = nullptr;
  QSpinBox* length_ = nullptr;
};

// The name of the entry of the set (launcher) holding a key with that Shift
// state, as the dialogs show it.
QString CustomKeyHolderName(const CustomLists& lists, char key, bool shift);
QString LauncherKeyHolderName(const CustomLists& lists, char key, bool shift);

}  // namespace tv
