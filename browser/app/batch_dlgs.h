#pragma once
// Text replacement (32886) and drawing conversion (32806) on the selected
// drawings: their dialogs, the overwrite question and the runs through an
// invisible Tevara7 or the DWG converter.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/core/doc_driver.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace lm {

class CViewerApp;

// "上書きの確認": はい / すべて上書き / いいえ / キャンセル.
class CCheckSaveDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CCheckSaveDlg(const QString& path, QWidget* parent = nullptr);
  OverwriteAnswer Answer() const { return answer_; }
  void Choose(OverwriteAnswer a);

 private:
  OverwriteAnswer answer_ = OverwriteAnswer::Cancel;
};

// "文字置換え": the "文字" and "変数" pages, the target folder and the
// save-even-unchanged check.
class CTextReplaceDlg : public QDialog {
  Q_OBJECT
 public:
  CTextReplaceDlg(int version, const std::string& sourceFolder, bool saveUnchanged,
                  const std::vector<std::string>& history, const std::string& listFile, QWidget* parent = nullptr);
  void accept() override;

  int ActivePage() const;
  QString Search() const;
  QString Replacement() const;
  QString ListFile() const;
  QString TargetFolder() const;
  bool SaveUnchanged() const;

  QTabWidget* Pages() const { return pages_; }
  QComboBox* SearchBox() const { return search_; }
  QComboBox* ReplaceBox() const { return replace_; }
  QLineEdit* ListEdit() const { return list_; }
  QLineEdit* TargetEdit() const { return target_; }
  QCheckBox* SaveCheck() const { return save_; }
  QPushButton* EditButton() const { return edit_; }
  std::function<void(const QString&)> refuse;  // message of a refused OK

 private:
  void UpdateSaveAlways();
  std::string source_;
  QTabWidget* pages_ = nullptr;
  QComboBox* search_ = nullptr;
  QComboBox* replace_ = nullptr;
  QLineEdit* list_ = nullptr;
  QLineEdit* target_ = nullptr;
  QCheckBox* save_ = nullptr;
  QPushButton* edit_ = nullptr;
};

// "作成者名".
class CAuthorDlg : public QDialog {
  Q_OBJECT
 public:
  CAuthorDlg(bool sxf, const QString& name, const QString& organization, const QString& userName,
             QWidget* parent = nullptr);
  QString Name() const;
  QString Organization() const;

 private:
  QLineEdit* name_ = nullptr;
  QLineEdit* org_ = nullptr;
};

// "図面変換".
class CFileConvertDlg : public QDialog {
  Q_OBJECT
 public:
  CFileConvertDlg(CViewerApp& app, int version, int converterKind, const std::string& sourceExt,
                  QWidget* parent = nullptr);
  void accept() override;
  void OnSelectExtension();
  void OnAuthor();

  QComboBox* ExtBox() const { return ext_; }
  QLineEdit* TargetEdit() const { return target_; }
  QLineEdit* AuthorEdit() const { return authorText_; }
  QPushButton* AuthorButton() const { return authorBtn_; }
  QCheckBox* ByDateCheck() const { return byDate_; }
  std::string TargetExt() const;
  bool UseSxfAuthor() const { return sxf_; }
  std::function<void(const QString&)> refuse;

 private:
  CViewerApp& app_;
  int version_;
  bool sxf_ = false;
  QComboBox* ext_ = nullptr;
  QLineEdit* target_ = nullptr;
  QLineEdit* authorText_ = nullptr;
  QPushButton* authorBtn_ = nullptr;
  QCheckBox* byDate_ = nullptr;
};

// How the runs reach the drawing program and outside programs (tests
// replace them).
struct BatchHooks {
  // A connection to a fresh invisible Tevara7; null with a message when
  // it cannot be made.
  std::function<std::unique_ptr<DrawDocConnection>(const std::string& program, std::string* error)> connect;
  // Runs the converter and waits (cancellable); its exit code.
  ProgramRunner run;
};
BatchHooks& BatchHooksOf();

// The runs themselves over the selected paths.
void ReplaceTextInFiles(CViewerApp& app, const std::vector<std::string>& paths);
void ConvertFiles(CViewerApp& app, const std::vector<std::string>& paths);

void OnTextReplace(CViewerApp& app);
void OnConvertDrawings(CViewerApp& app);

}  // namespace lm
