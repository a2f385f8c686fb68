#pragma once
// The parametric part dialogs over cad/parts/param_dlg_data.h:
// "パラメトリックを開く" (CParmCallDlg, a ".prm" browser whose preview the
// script draws itself), "パラメトリックの変数" (CParameValueDlg, the
// declared variables with a preview, "更新" writing the defaults back) and
// the three input dialogs of "<KEY>" (CParameKeyDlg number,
// CParameKeyStringDlg text, CParameKeyItemDlg choice).
#include <functional>
#include <string>
#include <vector>

#include "cad/parts/param_dlg_data.h"
#include "cad/shell/dialogs/part_dlgs.h"
#include "cad/shell/widgets/dialog_base.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace tv {

// What the dialogs share with the program: the preview colours, the
// remembered position of the input dialogs (profile "Settings"
// "ParamePos") and the typed-string history.
struct ParamDlgEnv {
  unsigned background = 0xFFFFFF;  // 0x00BBGGRR
  std::vector<unsigned> penColours;
  unsigned highlight = 0x0000FF;
  std::function<std::string()> readPos;  // "%d,%d"
  std::function<void(const std::string&)> writePos;
  std::function<std::vector<std::string>()> typedHistory;  // CP932, newest first
  std::function<void(const std::string&)> addTyped;
};
// The environment the dialogs use (the shell's wiring fills it).
ParamDlgEnv& ParamDialogEnv();

// ---- "パラメトリックを開く" ------------------------------------------------------------------
struct ParmCallState {
  std::string folder;  // UTF-8
  std::vector<std::string> history;  // folders, newest first
  std::string name;  // file name to select (with ".prm")
  bool showFigures = true;
  // OK: the full path and the name without extension.
  std::string path;
  std::string title;
};

class CParmCallDlg : public CPartBaseDlg {
  Q_OBJECT
 public:
  CParmCallDlg(ParmCallState& state, QWidget* parent = nullptr);
  void accept() override;

 protected:
  void OnInitDialog() override;
  std::vector<std::string> ListFiles(const std::string& folder) const override;
  void UpdatePreview() override;

 private:
  ParmCallState& state_;
};

// ---- "パラメトリックの数値入力" ----------------------------------------------------------------
class CParameKeyDlg : public CKeyUnitDlg {
  Q_OBJECT
 public:
  // fromValues: opened by the variables dialog (placed beside it; its
  // position is then not remembered).
  CParameKeyDlg(PrmNumberAsk& ask, QWidget* parent = nullptr, bool fromValues = false);
  void accept() override;
  void done(int r) override;
  QComboBox* ValueBox() const { return value_; }

 protected:
  void OnInitDialog() override;

 private:
  PrmNumberAsk& ask_;
  bool fromValues_;
  QComboBox* value_ = nullptr;
};

// ---- "パラメトリックの文字入力" / "パラメトリックの項目選択" ---------------------------------------
class CParameKeyStringDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CParameKeyStringDlg(const std::string& prompt, const std::string& choices, std::string& value,
                      QWidget* parent = nullptr);
  void accept() override;
  void done(int r) override;
  QComboBox* TextBox() const { return text_; }

 protected:
  void OnInitDialog() override;

 private:
  std::string& value_;
  QComboBox* text_ = nullptr;
};

class CParameKeyItemDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CParameKeyItemDlg(const std::string& prompt, const std::string& choices, int& index,
                    QWidget* parent = nullptr);
  void accept() override;
  QComboBox* ItemBox() const { return items_; }

 protected:
  void OnInitDialog() override;

 private:
  int& index_;
  QComboBox* items_ = nullptr;
};

// ---- "パラメトリックの変数" -------------------------------------------------------------------
class CParameValueDlg : public CBaseDialog {
  Q_OBJECT
 public:
  // path: the script; angle: the placement angle (in and out on OK).
  CParameValueDlg(const std::string& path, double& angle, QWidget* parent = nullptr);
  // The number dialog of an edit (tests replace it).
  std::function<bool(PrmNumberAsk&)> askNumber;
  QTreeWidget* List() const { return list_; }
  CPartPreview* PreviewArea() const { return preview_; }
  bool Opened() const { return opened_; }
  // "編集", "すべて編集", "更新", "再表示".
  void EditSelected();
  void EditAll();
  void WriteDefaults();
  void Redraw();
  void accept() override;

 private:
  void Fill(int select);
  bool Ask(PrmNumberAsk& a, int index);
  std::string path_;
  double& angle_;
  bool opened_ = false;
  PrmScript script_;
  std::vector<PrmVariableItem> items_;
  QTreeWidget* list_ = nullptr;
  QCheckBox* show_ = nullptr;
  QCheckBox* changes_ = nullptr;
  QComboBox* angleBox_ = nullptr;
  QPushButton* redraw_ = nullptr;
  QPushButton* editAll_ = nullptr;
  QPushButton* update_ = nullptr;
  CPartPreview* preview_ = nullptr;
  QLineEdit* comment_ = nullptr;
};

}  // namespace tv
