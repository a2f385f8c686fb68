#pragma once
// "プロパティ": a file's icon, name and property rows; "名前の変更": a new
// file name, refused while it holds a character names may not contain.
#include <QDialog>
#include <functional>

class QLineEdit;
class QTreeWidget;

namespace lm {

struct ViewerSettings;

class CInformationDlg : public QDialog {
  Q_OBJECT
 public:
  CInformationDlg(const QString& path, const ViewerSettings& s, QWidget* parent = nullptr);
  QTreeWidget* List() const { return list_; }

 private:
  QTreeWidget* list_ = nullptr;
};

class CRenameDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CRenameDlg(QWidget* parent = nullptr);
  QString Name() const;
  QLineEdit* Edit() const { return edit_; }
  void accept() override;
  std::function<void(const QString&)> showMessage;

 private:
  QLineEdit* edit_ = nullptr;
};

// Whether a file name may be used: no \ / , ; : * ? " < > | and not "." or "..".
bool IsValidFileName(const QString& name);
// Message 181.
QString InvalidNameMessage();

}  // namespace lm
