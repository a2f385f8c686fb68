#pragma once
// Programs on the selected files: the family's drawing programs, the
// user's applications by extension ("アプリケーションの設定"), the file
// manager and the properties of the current folder.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "browser/core/ext_apps.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace lm {

class CViewerApp;

// Starts program with args without waiting, through the application's
// startProcess.
bool ExtStartProcess(CViewerApp& app, const QString& program, const QStringList& args);

// The user's applications, read from the profile on first use.
std::vector<tagEXTAPP>& UserApps(CViewerApp& app);

class CCommandDlg : public QDialog {
  Q_OBJECT
 public:
  CCommandDlg(bool addMode, const std::vector<std::string>& typeExts, const std::vector<tagEXTAPP>& apps,
              QWidget* parent = nullptr);
  void accept() override;
  QComboBox* ExtBox() const { return ext_; }
  QLineEdit* ProgramEdit() const { return program_; }
  QCheckBox* LongCheck() const { return long_; }
  std::function<void(const QString&)> refuse;

 private:
  bool add_;
  const std::vector<tagEXTAPP>& apps_;
  QComboBox* ext_ = nullptr;
  QLineEdit* program_ = nullptr;
  QCheckBox* long_ = nullptr;
};

class CComdlistDlg : public QDialog {
  Q_OBJECT
 public:
  CComdlistDlg(CViewerApp& app, QWidget* parent = nullptr);
  void FillList(int index);
  void OnAdd();
  void OnDelete();
  void OnEdit();
  QTreeWidget* List() const { return list_; }

 private:
  CViewerApp& app_;
  QTreeWidget* list_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* delete_ = nullptr;
};

void OnOpenIn(CViewerApp& app, const std::string& program);
void OnStartApplication(CViewerApp& app);
void OnApplicationSettings(CViewerApp& app);
void OnFolderProperties(CViewerApp& app);

}  // namespace lm
