#pragma once
// The tool bars of the main frame.  Each button is an action whose data is
// its command id; a combo box or other control sits in a CmdWidgetAction
// with the same data.  Right-button tables send a command or show a menu
// for a button; tips come from the frame.
#include <QAction>
#include <QColor>
#include <QIcon>
#include <QToolBar>
#include <QWidgetAction>

#include <functional>
#include <span>
#include <vector>

class QComboBox;

namespace tv {

// A tool-bar control with a command id (the combo boxes of the standard bar).
class CmdWidgetAction : public QWidgetAction {
  Q_OBJECT
 public:
  CmdWidgetAction(unsigned id, QWidget* widget, QObject* parent);
};

// The command id of a tool-bar or menu action (0 for none or a separator).
unsigned ActionCommand(const QAction* action);

class CKoToolBar : public QToolBar {
  Q_OBJECT
 public:
  CKoToolBar(unsigned barId, const QString& title, QWidget* parent = nullptr);

  unsigned BarId() const { return barId_; }

  // Replaces the buttons by the list (0 a separator).
  void SetButtons(std::span<const unsigned> ids);
  // While held, buttons are made without their pictures (a window that is
  // never shown needs none); releasing gives every button its picture.
  void HoldPictures(bool hold);
  // The command ids of the buttons in order, 0 for separators.
  std::vector<unsigned> ButtonIds() const;
  // The first button of the command, or null.
  QAction* FindButton(unsigned id) const;
  // Removes every button after the command's button, from the last back.
  void RemoveButtonsAfter(unsigned id);
  // Changes the tip of the command's button.
  void UpdateButtonTip(unsigned id, const QString& text);
  // Puts a control in place of the command's button.
  CmdWidgetAction* ReplaceWithWidget(unsigned id, QWidget* widget);
  // The button position under a point in bar coordinates, -1 none.
  int ButtonAt(QPoint p) const;

  // Right-button tables by button position: a command to post, a menu to show.
  std::vector<unsigned> rightCommands;
  std::vector<unsigned> rightMenus;
  int m_nRightPressed = -1;

  // Set by the frame.
  std::function<void(unsigned)> sendCommand;
  std::function<void(unsigned)> postCommand;
  std::function<void(unsigned menu, QPoint global)> showMenu;
  std::function<bool()> tipsEnabled;
  std::function<QString(unsigned)> buttonTip;
  // The command's description: under the tip, and in the status bar while
  // the pointer is over the button (lines joined there).
  std::function<QString(unsigned)> buttonDescription;
  // Shows a text in the status bar's message pane; empty: the idle text.
  std::function<void(const QString&)> showStatus;

  // The tip of a button: its text (the frame's, else the action's) with
  // the description below it; empty: no tip.
  QString TipText(QAction* a) const;
  // The description of a button, on one line, as the status bar shows it.
  QString StatusText(QAction* a) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void actionEvent(QActionEvent* e) override;

 private:
  unsigned barId_;
  bool holdPictures_ = false;
};

// The colour button of the standard tool bar (command 32997): its image is a
// swatch of the current colour.
class CKoColorButton : public QObject {
  Q_OBJECT
 public:
  CKoColorButton(QAction* action, QObject* parent);
  void SetColor(QColor c);
  QColor Color() const { return color_; }

 private:
  QAction* action_;
  QColor color_;
};

// The image of a layer-group or layer button for its image index (0-15
// editable with the button's number, +16 holding entities, +32 display
// only; 64, 65 hidden; 66-71 a layer that may not be updated) and its
// number 0-15, which every state shows.
QIcon LayerButtonIcon(int image, int number);
// Sets the button's image when its image index changed since the last
// call; true when it changed.
bool SetLayerButtonImage(CKoToolBar* bar, unsigned id, int image, int number);

// The line-type combo box of the standard tool bar (command 32995): the 15
// line types "0" to "14" (item data 1 to 15), each drawn as its pattern.
QComboBox* MakeLineTypeCombo(int width, QWidget* parent);
// The width combo (command 32996): widths 1 to 9 of the table as "%g" texts,
// the entry "0.25" selected when present.
QComboBox* MakeLineWidthCombo(const double* widths, int count, int width, QWidget* parent);

}  // namespace tv
