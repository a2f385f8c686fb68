#pragma once
// The three panes of the frame's client area: the drawing view, the command
// pane and the key-plan pane.  The frame knows them through the interfaces
// here, so that the full drawing view, command tree and key plan replace the
// plain panes of this file without changes to the frame.
#include <QTreeWidget>
#include <QWidget>

#include <functional>

namespace tv {

class CommandRouter;

// What the frame and the application need of the drawing view.
class DrawingViewPane : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  // The wheel over the view: key modifiers, screen position, wheel delta.
  virtual void OnMouseWheel(Qt::KeyboardModifiers mods, QPoint global, int delta) = 0;
  // The wheel over the key-plan pane, turned into the view's zoom and
  // scroll commands.
  virtual void OnKeyPlanWheel(Qt::KeyboardModifiers mods, int delta) = 0;
  // Scroll bars on or off (full screen hides them).
  virtual void SetScrollBarsVisible(bool on) = 0;
  virtual bool ScrollBarsVisible() const = 0;

 signals:
  // The first paint of the view (the program's start-up time ends here).
  void firstPainted();
};

// The plain command pane: the command groups of the command tree with their
// commands; activating a command routes it.
class CommandPane : public QTreeWidget {
  Q_OBJECT
 public:
  // groups: the menu resources of the tree groups (0 ends the list).
  CommandPane(const int* groups, int count, QWidget* parent = nullptr);
  std::function<void(unsigned)> runCommand;
  // Greys the commands that have no handler.
  void UpdateCommandState(const CommandRouter& router);
  void SetBackColor(unsigned bgr);

 protected:
  // Keys note and reset the input method as in the drawing view.
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
};

// The plain key-plan pane: the whole paper in small.
class KeyPlanPane : public QWidget {
  Q_OBJECT
 public:
  KeyPlanPane(int paperIndex, unsigned backColor, unsigned frameColor, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int paper_;
  unsigned back_, frame_;
};

// A 0x00BBGGRR value as a colour.
QColor ColorFromRef(unsigned bgr);

}  // namespace tv
