#pragma once
// "ハイパーリンク" (dialog 639): the link text of the chosen parts and
// groups, with the menu of usual address pieces (">", menu 269) and a file
// browser ("参照").  Over CLinkDlgData (cad/commands/hyperlink_commands.h).
#include <functional>

#include "cad/commands/hyperlink_commands.h"
#include "cad/shell/widgets/dialog_base.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tv {

class CMenuButton;

class CLinkDlg : public CBaseDialog {
  Q_OBJECT
 public:
  static constexpr int kTemplate = 639;
  static constexpr int kName = 1052, kLink = 1053, kMenu = 1243, kCounts = 1027, kBrowse = 1642;

  explicit CLinkDlg(CLinkDlgData& data, QWidget* parent = nullptr);

  // A link-menu item 1027-1033 appended to the link; 1642 browses.
  void OnLinkMenu(unsigned item);
  void OnBrowse();
  // The link into the edit, focused, caret at its end.
  void ShowLinkText();
  void accept() override;

  // Tests: the file the browser returns (unset: the file dialog).
  std::function<QString()> chooseFile;

 protected:
  void OnInitDialog() override;

 private:
  CLinkDlgData& data_;
  QLabel* name_ = nullptr;
  QLineEdit* link_ = nullptr;
  CMenuButton* menu_ = nullptr;
  QLabel* counts_ = nullptr;
};

// Runs the dialog modally; true on OK (data.link holds the entry).
bool RunLinkDialog(CLinkDlgData& data, QWidget* parent);

}  // namespace tv
