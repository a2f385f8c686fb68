#pragma once
// The three panes of the frame's client area: the drawing view, the command
// pane and the key-plan pane.  The frame knows them through the interfaces
// here, so that the full drawing view, command tree and key plan replace the
// plain panes of this file without changes to the frame.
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
  // Each paint of the view (the program's start-up time ends at the first
  // one after the start's drawing is there).
  void painted();
};

// What the frame needs of the command pane (the command tree beside the
// view, command_tree.h).
class CommandPane : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  // Greys the commands that have no handler.
  virtual void UpdateCommandState(const CommandRouter& router) = 0;
  // The pane's background (the look's command-tree colour).
  virtual void SetBackColor(unsigned bgr) = 0;
  // The commands 33106-33111 and 33251: rebuild a tree, select a tab, next tab.
  virtual void OnPaneCommand(unsigned id) = 0;
  // The active tab, 0-2.
  virtual int CurrentTab() const = 0;
  // Selects the standard tree's remembered open group (a command ended).
  virtual void SelectExpandedItem() {}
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
