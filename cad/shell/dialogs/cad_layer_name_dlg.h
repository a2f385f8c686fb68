#pragma once
// The drawing-layer-name dialog 667 "レイヤ名の設定" (`CCadLayerNameDlg`,
// command 33403 and the layer dialog's 名称 button): every group and layer
// name in one place, moving groups and layers with their entities, sorting
// layers by name, long names from group names, arranging layers by the
// drafting standard's names ("ﾚｲﾔ分け") and changing their responsible
// body (`CCadLifeDlg`, 668 "責任主体").  The edits act on the drawing at
// once; renumbering is done by cad/layers/layer_renumber.
#include <functional>
#include <string>
#include <vector>

#include "cad/shell/widgets/dialog_base.h"

class QAction;
class QCheckBox;
class QComboBox;
class QPushButton;
class QToolBar;
class QTreeWidget;

namespace tv {

class LayerNameAttrList;
class RecentLists;

class CDrawDoc;
class CMainFrame;
class CommandMap;
struct AppSettings;
class DrawSession;

// 668: the letter of "SDCM" chosen by index (0-3).
class CCadLifeDlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CCadLifeDlg(QWidget* parent = nullptr);
  int m_nIndex = 0;  // in and out
  void accept() override;
  QComboBox* Combo() const { return combo_; }

 protected:
  void OnInitDialog() override;

 private:
  QComboBox* combo_ = nullptr;
};

class CCadLayerNameDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CCadLayerNameDlg(CDrawDoc& doc, int listedGroup, QWidget* parent = nullptr);
  // The program's layer-name attributes the ".lna" file beside an opened
  // name file goes into (null: it is not read).
  LayerNameAttrList* layerNameAttrs = nullptr;

  // Check 1486 "ﾚｲﾔ名属性ﾌｧｲﾙも開く" (in and out).
  bool openAttrFileToo = false;
  // The last layer-name file of the run (UTF-8); null: none kept.
  std::string* lastNameFile = nullptr;
  // The program's recent lists (the layer-name files' drop-down); null:
  // none.
  RecentLists* recentLists = nullptr;
  // Services (defaults: message boxes and the real small dialogs).
  std::function<bool(const QString& text)> askYesNo;
  std::function<void(const QString& text)> warn;
  std::function<bool(std::string& name)> editGroupName;
  std::function<bool(std::string& name, std::string& longName)> editLayerName;
  std::function<bool(int& index)> chooseResponsibleBody;

  int ListedGroup() const { return listedGroup_; }
  bool Changed() const { return changed_; }

  // The actions of the buttons and lists (the widgets call these; so do tests).
  void SelectGroup(int g);
  void SelectLayerRow(int row);
  int SelectedLayerRow() const;
  void RenameGroup();
  void RenameLayer();
  void DeleteGroupName();  // 1250
  void MoveGroup(int step);  // 1349 (-1), 1350 (+1)
  void LongNamesFromGroups();  // 1791
  void Sort(int which);  // 1027 listed group, 1028 each group, 1029 all layers
  void DeleteLayerNames();  // 1771
  void MoveLayer(int step);  // 1773 (-1), 1774 (+1)
  void ArrangeByStandardNames();  // 1449
  void ChangeResponsibleBody();  // 1772
  bool OpenNameFile(const QString& file);  // 1285, 1589
  bool SaveNameFile(const QString& file);  // 1286

  QTreeWidget* GroupList() const { return groups_; }
  QTreeWidget* LayerList() const { return layers_; }
  void FillGroupList();
  void FillLayerList();
  void UpdateButtons();

 protected:
  void OnInitDialog() override;

 private:
  QAction* Tool(QToolBar* bar, int id, const QString& text);
  bool Ask(const QString& text);
  QString LastFileStart() const {
    return lastNameFile ? QString::fromStdString(*lastNameFile) : QString();
  }

  CDrawDoc& doc_;
  int listedGroup_ = 0;
  bool changed_ = false;
  QTreeWidget* groups_ = nullptr;
  QTreeWidget* layers_ = nullptr;
  QToolBar* groupBar_ = nullptr;
  QToolBar* layerBar_ = nullptr;
  QCheckBox* attrToo_ = nullptr;
  QPushButton* responsible_ = nullptr;
  QPushButton* arrange_ = nullptr;
  QAction* sortAll_ = nullptr;
};

// The handler of 33403 on a drawing: the dialog on the drawing, then the
// write layer's panes and attributes are refreshed.  The group the dialog
// ended on; openAttrFileToo in and out; recent: the program's recent lists
// (null: none).
int RunDrawingLayerNames(DrawSession& session, QWidget* parent, int listedGroup,
                         bool* openAttrFileToo, std::string* lastNameFile,
                         RecentLists* recent);

// 33403 on the frame's map, on the frame's drawing.
// settings: the program's ("Same_Time"); lastNameFile: the last layer-name
// file of the run (UTF-8); recent: the program's recent lists.
void RegisterDrawingLayerNamesCommand(CommandMap& map, CMainFrame& frame, AppSettings& settings,
                                      std::string& lastNameFile, RecentLists& recent);

}  // namespace tv
