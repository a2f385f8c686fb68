#pragma once
// The small "検索中..." window of long operations on the user-interface
// thread: armed with a delay, it stays hidden for operations shorter than
// the delay, then shows a caption line, a live counter and a cancel button
// and ticks once a second.  While armed, input to the main window is held
// back.  The operation polls IsCancelled between units of work, which
// also lets messages through.
#include <QDialog>
#include <functional>

class QLabel;
class QTimer;

namespace lm {

class CCounterDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CCounterDlg(QWidget* mainWindow, QWidget* parent = nullptr);
  ~CCounterDlg() override;

  // Arms the window: cancelled cleared, hidden until seconds have passed,
  // the main window's input held back.
  void Start(int seconds);
  // Caption line and the value shown as the counter (none: empty text).
  void SetSource(const QString& caption, const long* counter);
  // Lets waiting messages through (a quit request counts as a cancel) and
  // returns whether the operation was cancelled.
  bool IsCancelled();
  // Disarms: hidden, the main window's input released.
  void Stop();

  bool Armed() const { return armed_; }
  bool Shown() const { return shown_; }
  bool Cancelled() const { return cancelled_; }
  bool MainBlocked() const { return blocked_; }
  int IconToggle() const { return iconToggle_; }
  QString CounterText() const;
  QString CaptionText() const;

  // Milliseconds of a steady clock (tests give their own).
  std::function<qint64()> clock;
  // Checks the clock: shows the window once the delay has passed, then
  // updates the counter and toggles the icon every second.
  void Poll();

 protected:
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Block(bool on);
  void ToggleIcon();

  QWidget* main_;
  QLabel* icon_ = nullptr;
  QLabel* caption_ = nullptr;
  QLabel* count_ = nullptr;
  QTimer* timer_ = nullptr;
  const long* counter_ = nullptr;
  bool armed_ = false, shown_ = false, cancelled_ = false, blocked_ = false;
  int iconToggle_ = 1;
  qint64 due_ = 0;
};

}  // namespace lm
