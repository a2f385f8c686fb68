#pragma once
// The plug-in settings dialog: the folder whose Qt image plug-ins the
// previews may use (its "imageformats" sub-folder, or the folder itself),
// the list of image formats that can be read, the DWG and DWF preview
// choices and the folder of the outside DWG converter.
#include <QDialog>
#include <QStringList>
#include <functional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QButtonGroup;

namespace lm {

// Loads the Qt image plug-ins of a folder (trailing separators ignored)
// into the application's library paths; returns the plug-in files found.
// An empty folder text loads nothing.
QStringList LoadImagePlugins(const QString& folder);
// The image formats QImageReader can read now.
QStringList ImageFormatList();

class CPluginDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CPluginDlg(QWidget* parent = nullptr);

  int dwgView = 0, dwgCom = 0, dwfCom = 0;
  QString spiPath, converterDir;
  // Asks message 166 (Yes/No); replaceable by tests.
  std::function<bool(const QString&)> askYesNo;
  // Picks a folder; empty when cancelled (replaceable by tests).
  std::function<QString(const QString& start)> pickFolder;

  // Puts the members into the controls (call before showing).
  void OnInitDialog();
  void OnBrowsePluginFolder();
  void OnBrowseConverterFolder();
  void accept() override;
  QListWidget* List() const { return list_; }
  QLineEdit* PluginFolderEdit() const { return spiEdit_; }

 private:
  void TakeValues();
  void FillPluginList();
  QComboBox* dwgViewCombo_ = nullptr;
  QButtonGroup* dwgComGroup_ = nullptr;
  QButtonGroup* dwfComGroup_ = nullptr;
  QLineEdit* spiEdit_ = nullptr;
  QLineEdit* convEdit_ = nullptr;
  QListWidget* list_ = nullptr;
};

}  // namespace lm
