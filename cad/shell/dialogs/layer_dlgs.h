#pragma once
// The layer dialog 403 "レイヤの設定" (`CLayerDlg`): the 16 layer groups and
// the 16 layers of the listed group with their display states, names,
// scales and flags, the layer-name files (".nam", recent list 262 "Nam
// List"), the colour correspondence mode and the buttons to the colour-and-
// layer dialog.  It edits the document's tables in place; the closing
// steps (RunLayerSettings) take the write layer, rescale groups when asked
// and refresh the bars and the view.
//
// The three small dialogs it opens: 525 "レイヤグループ名" (`CClassNameDlg`),
// 526 "レイヤ名" (`CLayerNameDlg`) and 657 "縮尺" (`CScaleClassDlg`).
#include <QTimer>

#include <array>
#include <vector>
#include <functional>
#include <string>

#include "cad/shell/widgets/dialog_base.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTreeWidget;
class QToolBar;

struct tagLAYERGROUP;

namespace tv {

class CDraftLayer;

class CDrawDoc;
class DrawAppSettings;
class DrawSession;
class LayerState;
class RecentLists;

// 525: a name of at most maxBytes bytes (CP932).
class CClassNameDlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CClassNameDlg(QWidget* parent = nullptr);
  QString m_strCaption;  // empty: the template's caption
  int m_nMaxLength = 16;
  std::string m_strName;  // CP932
  void accept() override;
  QLineEdit* NameEdit() const { return name_; }

 protected:
  void OnInitDialog() override;

 private:
  QLineEdit* name_ = nullptr;
};

// 526: the short name (8 bytes) and the full name (256 bytes).
class CLayerNameDlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CLayerNameDlg(QWidget* parent = nullptr);
  std::string m_strName;  // CP932
  std::string m_strLongName;
  void accept() override;
  QLineEdit* NameEdit() const { return name_; }
  QLineEdit* LongEdit() const { return long_; }

 protected:
  void OnInitDialog() override;

 private:
  QLineEdit* name_ = nullptr;
  QLineEdit* long_ = nullptr;
};

// Asks for a layer's short and full name — through the hook when one is set
// (tests), else with CLayerNameDlg — and writes both into the layer.  False
// when the user cancels; the layer is then unchanged.
bool AskLayerName(QWidget* parent, CDraftLayer& layer,
                  const std::function<bool(std::string& name, std::string& longName)>& hook);
// The same for a layer group's name with CClassNameDlg.
bool AskGroupName(QWidget* parent, tagLAYERGROUP& group,
                  const std::function<bool(std::string& name)>& hook);

// 657: a scale as a denominator ("縮尺") or a factor ("倍尺").
class CScaleClassDlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CScaleClassDlg(QWidget* parent = nullptr);
  // In and out: the scale (below 1 an enlargement) and "Layer_Scale".
  double m_dScale = 1.0;
  bool m_bChangeFigures = false;
  void accept() override;
  std::function<void()> beep;
  QComboBox* ScaleCombo() const { return scale_; }
  QRadioButton* EnlargeRadio() const { return enlarge_; }

 protected:
  void OnInitDialog() override;

 private:
  QComboBox* scale_ = nullptr;
  QRadioButton* reduce_ = nullptr;
  QRadioButton* enlarge_ = nullptr;
  QCheckBox* figures_ = nullptr;
};

// Reads (writes) a ".nam" file into (from) the drawing; on success it becomes
// the last file (*lastFile, UTF-8, when given) and heads the recent list, on
// failure a message box says so.  recent: the program's recent lists
// (null: no recent list).
bool ReadLayerNameFileOrWarn(QWidget* parent, CDrawDoc& doc, const QString& file,
                             std::string* lastFile, RecentLists* recent);
bool WriteLayerNameFileOrWarn(QWidget* parent, CDrawDoc& doc, const QString& file,
                              std::string* lastFile, RecentLists* recent);

// The scale text of a group ("1:%.0f", "X%.0f").
QString LayerScaleText(double scale);
// The scale dialog's starting text and kind for a scale.
void LayerScaleToDialog(double scale, QString* text, bool* enlarge);
// The text back to a scale; false unless 0 < value <= 1e15.
bool LayerScaleFromDialog(const QString& text, bool enlarge, double* scale);

class CLayerDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CLayerDlg(CDrawDoc& doc, LayerState& layers, QWidget* parent = nullptr);

  // "Write_Layer" and "Layer_Scale" (in and out).
  bool keepWriteLayer = true;
  // The last layer-name file of the run (UTF-8; the file windows start
  // there and a file read or written becomes it); null: none kept.
  std::string* lastNameFile = nullptr;
  // The program's recent lists (the layer-name files' drop-down); null:
  // none.
  RecentLists* recentLists = nullptr;
  bool layerScaleOption = false;
  // The key plan follows the shown layers; switching it to the
  // specified layers.
  std::function<bool()> keyPlanFollowsShown;
  std::function<void()> keyPlanToSpecified;
  // Services (the defaults: QApplication::beep, a message box, the real
  // dialogs).
  std::function<void()> beep;
  std::function<bool(const QString& text)> askYesNo;
  std::function<bool(std::string& name)> editGroupName;
  std::function<bool(std::string& name, std::string& longName)> editLayerName;
  std::function<bool(double& scale, bool& changeFigures)> editScale;
  std::function<void()> openColorAndLayer;
  // 1368 "名称": the drawing-layer-name dialog on the document; the group
  // it ended on.  1635 "ｵﾌﾟｼｮﾝ(&O)...": the layer and scale options.
  std::function<int(int listedGroup)> openDrawingLayerNames;
  std::function<void()> openOptions;
  void DrawingLayerNames();

  // Outcome for the closing steps.
  int CurrentGroup() const { return curGroup_; }
  int ListedGroup() const { return listedGroup_; }
  bool DisplayChanged() const { return displayChanged_; }
  bool NamesChanged() const { return namesChanged_; }
  int ColorMode() const { return colorMode_; }
  const std::array<double, 16>& SavedScales() const { return savedScales_; }

  // The lists' actions (the widgets call these; so do tests).
  void GroupClick(int row, int column);
  void GroupDoubleClick(int row, int column);
  void GroupRightClick();
  void GroupHeaderClick(int column);
  void LayerClick(int row, int column);
  void LayerDoubleClick(int row, int column);
  void LayerRightClick();
  void LayerHeaderClick(int column);
  void SetColorMode(int mode);
  void SelectGroup(int row);
  bool OpenNameFile(const QString& file);
  bool SaveNameFile(const QString& file);

  QTreeWidget* GroupList() const { return groups_; }
  QTreeWidget* LayerList() const { return layers_; }
  // The pending deferred action (0 none, 10, 20, 30) and its timer.
  int PendingAction() const { return pending_; }
  void RunPendingAction();

  void FillGroupList();
  void FillLayerList();

 protected:
  void OnInitDialog() override;

 private:
  void UpdateGroupRow(int g);
  void UpdateLayerRow(int n);
  void CycleGroup(int g);
  void CycleLayer(int n);
  void MakeCurrentGroup(int g);
  void MakeWriteLayer(int n);
  void RenameGroup(int g);
  void ScaleGroups();
  void RenameLayer(int n);
  void ToggleLayerFlag(int column);
  std::vector<int> SelectedRows(QTreeWidget* list) const;
  void Defer(int action);
  void Beep();
  bool IsProtectedLayer(int n) const;

  CDrawDoc& doc_;
  LayerState& state_;
  int curGroup_ = 0;
  int listedGroup_ = 0;
  int colorMode_ = 0;
  bool displayChanged_ = false;
  bool namesChanged_ = false;
  int pending_ = 0;
  std::array<double, 16> savedScales_{};
  QTimer timer_;
  QTreeWidget* groups_ = nullptr;
  QTreeWidget* layers_ = nullptr;
  QComboBox* colorCombo_ = nullptr;
  QToolBar* tools_ = nullptr;
};

// The handler of 32796 on a drawing: the dialog, then its closing steps.
// rescaleGroup scales the entities of a group by a factor about the origin
// (null: groups are not rescaled).
struct LayerSettingsServices {
  std::function<void(int group, double factor)> rescaleGroup;
  std::function<void()> endCommand;
  // The split display's mode: 0 none, 1 layers, 2 layer groups, 3
  // partial drawings.
  std::function<int()> splitMode;
  std::function<void()> redraw;
  std::function<void()> clearMessage;
  std::function<void()> reshowPartPlacementBar;
  std::function<bool()> partPlacementRunning;
  // The last layer-name file of the run (UTF-8); null: none kept.
  std::string* lastNameFile = nullptr;
};
// keyPlanToSpecified switches the key plan to the specified layers.
// settings: the program's (the "Papers" layer options and the profile).
void RunLayerSettings(DrawSession& session, DrawAppSettings& settings, QWidget* parent,
                      const LayerSettingsServices& svc,
                      const std::function<void()>& keyPlanToSpecified);

// 1635: the layer and scale options ("オプション"); on OK they are stored,
// saved and given to the drawing.
void RunLayerOptions(DrawSession& session, DrawAppSettings& settings, QWidget* parent);

// The entities of a group's layers (outside parts) scaled by factor about
// the origin through the session's transform engine.
void RescaleLayerGroup(DrawSession& session, int group, double factor);

// The closing steps of the layer dialog (also reached by Escape).
void ApplyLayerDlgClose(CLayerDlg& dlg, DrawSession& session, const LayerSettingsServices& svc,
                        int oldColorMode);

}  // namespace tv
