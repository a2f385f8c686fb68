#pragma once
// The about box "バージョン情報": the program's picture and icon, the
// version line in bold, the copyright line, the maker's web-site link and
// the update check.
#include <QString>

#include "cad/shell/widgets/dialog_base.h"

class QLabel;
class QPushButton;

namespace tv {

class CAboutDlg : public CBaseDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplate = 100;
  static constexpr int kPicture = 1029;
  static constexpr int kVersion = 1027;
  static constexpr int kCopyright = 1028;
  static constexpr int kSiteLink = 1361;
  static constexpr int kUpdate = 1347;

  // version: the product version text; copyright: the copyright text.
  CAboutDlg(const QString& version, const QString& copyright, QWidget* parent = nullptr);

  // "Version " and the product version.
  static QString VersionLine(const QString& version);

  // Button 1347: the update check with all its messages; the box closes
  // when the check opened the update page.
  void OnUpdate();
  // Link 1361: the maker's web site.
  void OnSiteLink();

 protected:
  void OnInitDialog() override;
  bool eventFilter(QObject* o, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QLabel* picture_ = nullptr;
  QLabel* version_ = nullptr;
  QLabel* copyright_ = nullptr;
  QLabel* link_ = nullptr;
  QPushButton* update_ = nullptr;
};

}  // namespace tv
