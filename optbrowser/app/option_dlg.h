#pragma once
// "オプション": the application look (six buttons, the scheme of the
// Office 2007 look) and large tool-bar buttons.  The look is applied while
// the user clicks through the choices; cancel returns to the look before
// the dialog.  LookController applies a look to the running program: the
// Fusion style with the look's palette, the colour set for the folder
// pane, the file list and the preview, and the stored value.
#include <QDialog>
#include <QPalette>
#include <functional>

#include "optbrowser/core/look_colors.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;

namespace orvix {

class COptionDlg : public QDialog {
  Q_OBJECT
 public:
  COptionDlg(int look, bool largeButtons, QWidget* parent = nullptr);

  int Button() const;
  int Scheme() const;
  int Look() const { return LookFromButtons(Button(), Scheme()); }
  bool LargeButtons() const;
  // Reads the controls, enables the scheme box for button 5 only and tells
  // onLookChange the chosen look.
  void OnLookChange();
  std::function<void(int look)> onLookChange;

  QButtonGroup* LookButtons() const { return buttons_; }
  QComboBox* SchemeBox() const { return scheme_; }
  QCheckBox* LargeBox() const { return large_; }

 private:
  QButtonGroup* buttons_ = nullptr;
  QComboBox* scheme_ = nullptr;
  QCheckBox* large_ = nullptr;
};

// The palette of a look over the Fusion style's standard palette.
QPalette PaletteOfLook(int look, const QPalette& standard);
// The system colours a look's colour set takes from a palette.
SystemColors SystemColorsOf(const QPalette& palette, int look);

class LookController {
 public:
  LookController() = default;

  int Look() const { return look_; }
  const LookColorSet& Colors() const { return colors_; }
  bool LargeButtons() const { return largeButtons_; }
  // Applies look; a negative look applies the current one again without
  // storing it.  Looks 0 or more become current and are stored.
  void SetApplicationLook(int look);
  // Sets the look to start with (read from the settings) without applying.
  void SetInitialLook(int look);
  void SetLargeButtons(bool on) { largeButtons_ = on; }

  // Runs the option dialog (exec replaceable by tests).  On OK the large
  // buttons follow the choice (applyLargeButtons, never stored); on cancel
  // a changed look is set back.  true on OK.
  bool OnViewOptions(QWidget* parent);
  std::function<int(COptionDlg& dlg)> execDialog;

  // Hooks: the colour set to the folder pane ("TreeColor"), the file list
  // ("LisColor") and the preview; the stored look; the tool bar's buttons.
  std::function<void(const LookColorSet&)> treeColor;
  std::function<void(const LookColorSet&)> listColor;
  std::function<void(const LookColorSet&)> previewColor;
  std::function<void(int look)> storeLook;
  std::function<void(bool large)> applyLargeButtons;

 private:
  int look_ = 7;
  bool largeButtons_ = false;
  LookColorSet colors_{};
};

}  // namespace orvix
