#pragma once
// The partial-drawing dialogs: 636 "部分図の設定" (`CSubfigDlg`, over the
// window-free SubfigDialogModel of cad/layers/subfig_ops.h), 637 "部分図"
// (`CSubfigAddDlg`, add and edit), 675 "書込み部分図" (`CSubfigSelDlg`), 711
// "部分図一覧" (`CSubfigListDlg`) and the scale dialog 644 "縮尺"
// (`CScale1Dlg`) of a new scale area.  InstallSubfigDialogs fills the
// session's SubfigCommands hooks with them.
#include <functional>
#include <string>

#include "cad/model/org_records.h"
#include "cad/shell/widgets/dialog_base.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QToolBar;
class QTreeWidget;
class QAction;

namespace tv {

class CDrawDoc;
class DrawSession;
class SubfigDialogModel;

// 637: a partial drawing's name, scale, coordinate system, base point,
// angle and SXF layer.  OK checks the fields in order (beep and focus; a
// duplicate name also shows 826) and writes them into m_rec.
class CSubfigAddDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CSubfigAddDlg(CDrawDoc& doc, QWidget* parent = nullptr);
  tagSUBFIG m_rec{};
  int m_nIndex = 0;  // the edited entry, 0 for a new one
  bool m_bFigures = false;  // "図形も変更する" (disabled when adding)
  std::function<void()> beep;
  std::function<void(const QString&)> message;

  void accept() override;
  QLineEdit* NameEdit() const { return name_; }
  QComboBox* ScaleCombo() const { return scale_; }
  QComboBox* XCombo() const { return x_; }
  QComboBox* YCombo() const { return y_; }
  QComboBox* AngleCombo() const { return angle_; }
  QCheckBox* FiguresCheck() const { return figures_; }
  QRadioButton* EnlargeRadio() const { return enlarge_; }

 protected:
  void OnInitDialog() override;

 private:
  CDrawDoc& doc_;
  QLineEdit* name_ = nullptr;
  QComboBox* scale_ = nullptr;
  QRadioButton* reduce_ = nullptr;
  QRadioButton* enlarge_ = nullptr;
  QRadioButton* math_ = nullptr;
  QRadioButton* survey_ = nullptr;
  QComboBox* x_ = nullptr;
  QComboBox* y_ = nullptr;
  QComboBox* angle_ = nullptr;
  QComboBox* group_ = nullptr;
  QComboBox* layer_ = nullptr;
  QCheckBox* none_ = nullptr;
  QCheckBox* figures_ = nullptr;
};

// 636: the list of partial drawings with its tool bar.  Every action edits
// the model (and so the document) at once; the handler of 33209 runs the
// closing steps however the dialog ends.
class CSubfigDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CSubfigDlg(CDrawDoc& doc, SubfigDialogModel& model, QWidget* parent = nullptr);
  // "Subfig": the edit dialog's "図形も変更する" (in and out).
  bool figuresOption = false;
  bool splitDisplay = false;  // "部分図を確認表示する" is disabled
  // The first corner of the drawing's paper window (a new record's base).
  std::function<tagBPOINT()> paperCorner;
  // The add/edit dialog (default: CSubfigAddDlg); true on OK.
  std::function<bool(tagSUBFIG& rec, int index, bool& figures)> editRecord;

  // The actions (the widgets call these; so do tests).
  void RowClick(int row, int column);
  void RowRightClick(int row);
  void RowDoubleClick(int row);
  void OnWrite();  // 1747
  void OnToggleAll();  // 1748
  void OnAdd();  // 1348
  void OnEdit();  // 1249
  void OnDelete();  // 1250
  void OnMove(int kind);  // 1719, 1720, 1721

  QTreeWidget* List() const { return list_; }
  QAction* Action(int id) const;
  QCheckBox* ConfirmCheck() const { return confirm_; }
  void Refill();

 protected:
  void OnInitDialog() override;

 private:
  void UpdateButtons();
  CDrawDoc& doc_;
  SubfigDialogModel& model_;
  QTreeWidget* list_ = nullptr;
  QToolBar* tools_ = nullptr;
  QCheckBox* confirm_ = nullptr;
};

// 675: choose the write partial drawing; a click on the image column
// toggles the shown flag.
class CSubfigSelDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CSubfigSelDlg(CDrawDoc& doc, bool keepWriteLayer, QWidget* parent = nullptr);
  int m_nChosen = -1;
  bool m_bChanged = false;  // a shown flag changed
  void RowClick(int row, int column);
  QTreeWidget* List() const { return list_; }

 private:
  void Refill();
  CDrawDoc& doc_;
  bool keepWriteLayer_;
  QTreeWidget* list_ = nullptr;
};

// 711: choose an existing partial drawing.
class CSubfigListDlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CSubfigListDlg(CDrawDoc& doc, QWidget* parent = nullptr);
  int m_nIndex = -1;
  void accept() override;
  QTreeWidget* List() const { return list_; }

 private:
  CDrawDoc& doc_;
  QTreeWidget* list_ = nullptr;
};

// 644: the scale of a new scale area and the partial drawing it is bound
// to ("割付けない", "既存に割付ける", "新規に割付ける").
class CScale1Dlg : public CBaseDialog {
  Q_OBJECT
 public:
  CScale1Dlg(CDrawDoc& doc, QWidget* parent = nullptr);
  double m_dAxisAngle = 0;
  int m_nCoordSystem = 0;  // 0 mathematical, 1 surveying
  tagBPOINT m_ptBase{0, 0};  // a new partial drawing's base point
  // Out: the scale (the reciprocal for "倍尺" without a partial drawing)
  // and the partial drawing (-1 none).
  double m_dScale = 0;
  int m_nSubfig = -1;
  std::function<void()> beep;
  // The choosers (defaults: CSubfigListDlg, CSubfigAddDlg); true on OK.
  std::function<bool(int& index)> chooseExisting;
  std::function<bool(tagSUBFIG& rec)> makeNew;

  void accept() override;
  void OnAssign(int item);
  QComboBox* ScaleCombo() const { return scale_; }
  QComboBox* AssignCombo() const { return assign_; }
  QRadioButton* EnlargeRadio() const { return enlarge_; }

 private:
  CDrawDoc& doc_;
  QComboBox* scale_ = nullptr;
  QRadioButton* reduce_ = nullptr;
  QRadioButton* enlarge_ = nullptr;
  QComboBox* assign_ = nullptr;
};

// Fills the hooks of the session's SubfigCommands with these dialogs;
// figuresOption is the profile value Papers/"Subfig".
void InstallSubfigDialogs(DrawSession& session, int* figuresOption, QWidget* parent);

}  // namespace tv
