#pragma once
// The part dialogs over the data and OK rules of cad/parts/part_dlg_data.h:
// "部品を開く" (CPartCallDlg, a file browser over the home folder, the
// mounted file systems and the part folder history, with a live preview),
// "部品" (CPartDlg, the placement options), "JWS属性" (CPartJwsDlg, the pen
// mapping of ".jws" parts), and the save dialog of "部品を保存".
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "cad/parts/part_dlg_data.h"
#include "cad/parts/part_save.h"
#include "cad/shell/widgets/dialog_base.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace tv {

class DrawSession;
class PartPlaceCommands;
class DrawAppSettings;

// The preview area: a part's figures fitted into the frame shrunk by 2
// pixels, on the preview background, in the pens' colours.
class CPartPreview : public QWidget {
  Q_OBJECT
 public:
  explicit CPartPreview(QWidget* parent = nullptr);
  void SetPreview(PartPreview preview) {
    preview_ = std::move(preview);
    update();
  }
  void Clear() { SetPreview({}); }
  const PartPreview& Preview() const { return preview_; }
  unsigned background = 0xFFFFFF;  // 0x00BBGGRR
  std::function<unsigned(int colourIndex)> penColour;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  PartPreview preview_;
};

// What "部品を開く" starts from and gives back.
struct PartCallDlgState {
  std::string folder;  // the current folder (UTF-8)
  std::vector<std::string> history;  // part folders, newest first
  std::string name;  // file name (with extension)
  int kind = 0;  // file type 0-2
  bool showFigures = true;  // "図表示(&Z)", kept between uses
  bool fullPreview = true;
  // The preview's colours (0x00BBGGRR): background and pens by index.
  unsigned background = 0xFFFFFF;
  std::vector<unsigned> penColours;
  PartChoice choice;  // OK
};

// The file browser the open-part and open-parametric dialogs are built
// on: a folder's files and subfolders, the folder history, the file name,
// the figure switch "図表示" and the preview of the chosen file.  The
// derived dialog makes and lays out the controls, then calls
// ConnectBrowser; it says which files a folder lists and what the
// preview shows.
class CPartBaseDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CPartBaseDlg(int templateId, QWidget* parent);
  CPartPreview* PreviewArea() const { return preview_; }
  // The folder the lists show; false when it cannot be read (with a
  // message when warnOnRefusedFolder_).
  bool ChangeFolder(const std::string& folder);
  void SelectFile(const QString& name);

 protected:
  // The files of a folder the list shows (names).
  virtual std::vector<std::string> ListFiles(const std::string& folder) const = 0;
  virtual void UpdatePreview() = 0;
  // After the folder changed (the lists are filled).
  virtual void FolderShown() {}
  // The signals of the shared controls; showFigures follows "図表示".
  void ConnectBrowser(bool* showFigures);
  // The start: the switch, the history, the folder (the first existing of
  // the history when start is not one) and the name.
  void StartBrowser(const std::string& start, const std::vector<std::string>& history,
                    const std::string& name, bool showFigures);
  void ListFolder();

  std::string folder_;
  bool warnOnRefusedFolder_ = false;
  QLineEdit* name_ = nullptr;
  QListWidget* files_ = nullptr;
  QListWidget* folders_ = nullptr;
  QComboBox* history_ = nullptr;
  QLineEdit* location_ = nullptr;
  QCheckBox* show_ = nullptr;
  CPartPreview* preview_ = nullptr;
  QLineEdit* comment_ = nullptr;
  int lastPreviewed_ = -2;  // the row shown in the preview (-2: none yet)
};

class CPartCallDlg : public CPartBaseDlg {
  Q_OBJECT
 public:
  CPartCallDlg(PartCallDlgState& state, QWidget* parent = nullptr);
  void SetKind(int kind);
  void accept() override;
  std::function<void()> runJwsDialog;  // "JWS属性(&A)"

 protected:
  void OnInitDialog() override;
  std::vector<std::string> ListFiles(const std::string& folder) const override;
  void UpdatePreview() override;
  void FolderShown() override { FillPlaces(); }

 private:
  void FillPlaces();
  PartCallDlgState& state_;
  QComboBox* type_ = nullptr;
  QComboBox* places_ = nullptr;
  QPushButton* jws_ = nullptr;
};

class CPartDlg : public CKeyUnitDlg {
  Q_OBJECT
 public:
  CPartDlg(CPartDlgData& data, bool yFirst, PartPlacementValues& values, QWidget* parent = nullptr);
  void accept() override;

 private:
  CPartDlgData& data_;
  bool yFirst_;
  PartPlacementValues& values_;
  QCheckBox* group_ = nullptr;
  QCheckBox* original_ = nullptr;
  QRadioButton* radios_[9]{};
  QComboBox* layer_ = nullptr;
  QComboBox* angle_ = nullptr;
  QComboBox* factor_ = nullptr;
};

class CPartJwsDlg : public CBaseDialog {
  Q_OBJECT
 public:
  // colours: the program's colour table (0x00BBGGRR by index).
  CPartJwsDlg(JwsPenMap& map, std::vector<unsigned> colours, std::vector<double> widthsMm,
              QWidget* parent = nullptr);
  void accept() override;

 private:
  JwsPenMap& map_;
  JwsPenMap work_;
  std::vector<unsigned> colours_;
  QComboBox* colour_[8]{};
  QComboBox* width_[8]{};
};

// Runs the dialogs: 1 OK, 2 Cancel.
// pens: the ".jws" pen map "JWS属性" edits.
int RunPartCallDialog(PartCallDlgState& state, JwsPenMap& pens, QWidget* parent);
int RunPartDialog(PartPlacementValues& values, bool yFirst, QWidget* parent);
// The part save dialog (CPartSaveDlg of file_dialogs.h, reopened in a
// folder picked from its history) over the part folders.
int RunPartSaveDialog(PartSaveDlgData& data, DrawAppSettings& settings, QWidget* parent);

// Installs the dialogs into a drawing session: the save dialog of
// "部品を保存", the part file chooser and the placement options of
// "部品を開く", and the part folder history of the settings.
void InstallPartDialogs(DrawSession& session, DrawAppSettings& settings, QWidget* parent);
// The dialogs of "部品を開く": the part file chooser (CPartCallDlg, which
// remembers the chosen part and moves its folder to the front of the part
// folder history) and the placement options (CPartDlg over the session's part
// settings; the layer combo disabled while the session's layer-attribute
// mode is on).  The preview draws in the session's colours.
void InstallPartPlaceDialogs(DrawSession& session, PartPlaceCommands& commands,
                             DrawAppSettings& settings, QWidget* parent);
// The choice of "部品を開く" over the settings: true on OK with the part
// remembered (SetPartFile) and the folder history updated.
bool ChoosePartFileDialog(DrawAppSettings& settings, const DrawSession* session, bool fullPreview,
                          QWidget* parent);
// "部品" over the part settings; true on OK.
bool PartOptionsDialog(PartSettings& part, bool layerComboDisabled, QWidget* parent);

}  // namespace tv
