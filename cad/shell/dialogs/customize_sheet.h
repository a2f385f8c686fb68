#pragma once
// The customisation sheet "カスタマイズ" (command 32982): the user's entries
// of the right-click menu and of the Shift menu, the commands of the 36 keys
// with and without Shift, and the shortcut file ".sct".  The pages edit the
// application's tables in place; the models are in cad/shell/custom.
#include <QString>

#include <functional>
#include <string>

#include "cad/shell/custom/menu_key_sct.h"
#include "cad/shell/widgets/dialog_base.h"
#include "cad/shell/widgets/property_sheet.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace tv {

inline constexpr unsigned kCmdCustomize = 32982;

inline constexpr int kDlgUserMenuPage = 471;
inline constexpr int kDlgAddMenu = 472;
inline constexpr int kDlgUserKeyPage = 473;
inline constexpr int kDlgAddKey = 474;
inline constexpr int kDlgUserComPage = 566;
inline constexpr int kStrMenuPage = 666;  // "メニュー"
inline constexpr int kStrShiftMenuPage = 667;  // "シフトメニュー"
inline constexpr int kStrShortcutFilter = 718;

inline constexpr int kIdcCustList = 1243;
inline constexpr int kIdcCustDelete = 1250;  // "削除(&R)"
inline constexpr int kIdcCustDescription = 1263;
inline constexpr int kIdcCustCurrentCommand = 1280;  // "現在のｺﾏﾝﾄﾞ:"
inline constexpr int kIdcCustOpen = 1285;  // "開く(&O)..."
inline constexpr int kIdcCustSave = 1286;  // "保存(S)..."
inline constexpr int kIdcCustCommandText = 1302;  // "ｺﾏﾝﾄﾞ:"
inline constexpr int kIdcCustShift = 1324;  // "&Shift"
inline constexpr int kIdcCustAdd = 1348;  // "追加(&A)..."
inline constexpr int kIdcCustUp = 1349;  // "上へ移動(&U)"
inline constexpr int kIdcCustDown = 1350;  // "下へ移動(&D)"
inline constexpr int kIdcCustKinds = 1351;  // "種類(&C):"
inline constexpr int kIdcCustCommands = 1352;  // "ｺﾏﾝﾄﾞ(&O):"
inline constexpr int kIdcCustKey = 1354;  // "ｼｮｰﾄｶｯﾄｷｰ(&K):"
inline constexpr int kIdcCustRename = 1368;  // "名称変更(&N)"

// The kinds and commands lists shared by the two choosers.
class CCommandChooser {
 public:
  void Build(QWidget* dlg, bool withSubmenu);
  void OnSelectKind();
  void OnSelectCommand();
  // The selected command (0 none), its text and the kind's position.
  unsigned SelectedCommand() const;
  std::string SelectedText() const;  // UTF-8
  int SelectedKind() const;
  QListWidget* kinds = nullptr;
  QListWidget* commands = nullptr;
  QListWidget* ids = nullptr;  // hidden, the commands' ids ("%u")
  QLabel* description = nullptr;
  QPushButton* ok = nullptr;
};

// "コマンドの選択": a command for a user menu.
class CAddMenuDlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CAddMenuDlg(bool withSubmenu, QWidget* parent = nullptr);
  void accept() override;
  CCommandChooser& Chooser() { return chooser_; }
  // After OK.
  std::string m_strCaption;  // UTF-8
  unsigned m_nCommand = 0;
  int m_nKind = -1;

 private:
  CCommandChooser chooser_;
};

// "キーボードの割付け": a key, with or without Shift, and its command.
class CAddKeyDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CAddKeyDlg(const custom::KeyTable& plain, const custom::KeyTable& shift,
             QWidget* parent = nullptr);
  void accept() override;
  CCommandChooser& Chooser() { return chooser_; }
  QComboBox* KeyBox() const { return key_; }
  QCheckBox* ShiftBox() const { return shift_; }
  void UpdateCurrent();
  // After OK.
  char m_cKey = 0;
  bool m_bShift = false;
  std::string m_strCaption;  // UTF-8
  unsigned m_nCommand = 0;

 private:
  const custom::KeyTable& plain_;
  const custom::KeyTable& shiftTable_;
  CCommandChooser chooser_;
  QComboBox* key_ = nullptr;
  QCheckBox* shift_ = nullptr;
  QLabel* current_ = nullptr;
};

// How the pages ask for a command, a key or a file (replaced by the tests).
struct CustomizeHooks {
  // The chooser: true with caption (UTF-8), command and kind position.
  std::function<bool(QWidget*, bool withSubmenu, std::string&, unsigned&, int&)> chooseCommand;
  // The key dialog: true with key character, Shift and command.
  std::function<bool(QWidget*, const custom::KeyTable&, const custom::KeyTable&, char&, bool&,
                     unsigned&)>
      chooseKey;
  // A file to open (save false) or to save to; empty when cancelled.
  std::function<std::string(QWidget*, bool save)> chooseFile;
  std::function<void(QWidget*, const QString&)> message;  // a warning or an error
  std::function<void()> beep;
};
// The hooks with the program's dialogs.
CustomizeHooks DefaultCustomizeHooks();

// "メニュー" and "シフトメニュー".
class CUserMenuPage : public CBasePropertyPage {
  Q_OBJECT
 public:
  CUserMenuPage(custom::UserMenuTable& table, int captionId, CustomizeHooks& hooks,
                QWidget* parent = nullptr);
  void FillList(int row, bool warn);
  void OnAdd();
  void OnDelete();
  void OnRename();
  void OnMove(bool up);
  int SelectedRow() const;
  QListWidget* List() const { return list_; }

 private:
  void OnSelect();
  void OnEdited(int row, const QString& text);
  custom::UserMenuTable& table_;
  CustomizeHooks& hooks_;
  QListWidget* list_ = nullptr;
  QLabel* command_ = nullptr;
  QPushButton *add_ = nullptr, *del_ = nullptr, *rename_ = nullptr, *up_ = nullptr,
              *down_ = nullptr;
  bool filling_ = false;
};

// "キーボード".
class CUserKeyPage : public CBasePropertyPage {
  Q_OBJECT
 public:
  CUserKeyPage(custom::KeyTable& plain, custom::KeyTable& shift, CustomizeHooks& hooks,
               QWidget* parent = nullptr);
  int FillList(int command);
  void OnAdd();
  void OnDelete();
  QTreeWidget* List() const { return list_; }

 private:
  custom::KeyTable& plain_;
  custom::KeyTable& shift_;
  CustomizeHooks& hooks_;
  QTreeWidget* list_ = nullptr;
  QPushButton* del_ = nullptr;
};

// "共通": open and save a shortcut file.
class CUserComPage : public CBasePropertyPage {
  Q_OBJECT
 public:
  CUserComPage(const custom::ShortcutTables& tables, CustomizeHooks& hooks,
               QWidget* parent = nullptr);
  void OnOpen();
  void OnSave();
  // Set when a file was read: the sheet closes and opens again.
  bool reopen = false;

 private:
  custom::ShortcutTables tables_;
  CustomizeHooks& hooks_;
};

// The sheet over the application's menus and keys.
class CCustomizeSheet : public CClosePropertySheet {
  Q_OBJECT
 public:
  CCustomizeSheet(AppSettings& settings, CustomizeHooks hooks, QWidget* parent = nullptr);
  CUserMenuPage* MenuPage(bool shift) const { return shift ? shiftMenu_ : menu_; }
  CUserKeyPage* KeyPage() const { return keys_; }
  CUserComPage* ComPage() const { return com_; }
  CustomizeHooks& Hooks() { return hooks_; }

 private:
  CustomizeHooks hooks_;
  CUserMenuPage* menu_ = nullptr;
  CUserMenuPage* shiftMenu_ = nullptr;
  CUserKeyPage* keys_ = nullptr;
  CUserComPage* com_ = nullptr;
};

// Runs the sheet; true when it closed to open again (a shortcut file was read).
bool RunCustomizeSheet(AppSettings& settings, QWidget* parent);

}  // namespace tv
