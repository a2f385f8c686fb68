#pragma once
// The browser's about box: the program picture, "Version " and the
// product version in bold Arial, the legal notice, and the maker's link.
#include <QDialog>

class QLabel;

namespace lm {

class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
  QLabel* VersionLabel() const { return version_; }
  QLabel* LegalLabel() const { return legal_; }
  QLabel* Link() const { return link_; }

 private:
  QLabel* version_ = nullptr;
  QLabel* legal_ = nullptr;
  QLabel* link_ = nullptr;
};

}  // namespace lm
