#pragma once
// The splash window: a small borderless window with the product picture,
// the version line and the legal notice that stays on top without taking
// the focus and closes shortly after the main window shows; on the first
// start of a day it fades out.
#include <QBasicTimer>
#include <QWidget>

#include <functional>

class QLabel;

namespace tv {

class CSplashWnd : public QWidget {
  Q_OBJECT
 public:
  // version: the product version text; notice: the legal notice.
  CSplashWnd(const QString& version, const QString& notice);
  ~CSplashWnd() override;

  // Shows the window topmost without activating it.  fadeAvailable: the
  // window system can change a window's opacity (false when fading is
  // switched off).
  bool CreateSplash(bool fadeAvailable);
  // Restarts timer 1 (see the .cpp for the periods).
  void StartCloseTimer(bool fade);
  // One tick of timer 1 (the timer calls it; tests may too).
  void OnTimerTick();

  int FadeCounter() const { return fadeCounter_; }
  bool Layered() const { return layered_; }
  int TimerInterval() const { return interval_; }
  // The opacity last set, 0-255 (255 until the fade begins).
  int Opacity() const { return opacity_; }

  // Called when the window is to close (the application destroys it).
  std::function<void()> onClose;

  // The picture's size for a client width: scaled to the width keeping its
  // aspect ratio when the client is more than 2 pixels wider.
  static QSize FitPicture(QSize picture, int clientWidth);

 protected:
  void timerEvent(QTimerEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  QBasicTimer timer_;
  bool layered_ = false;
  int fadeCounter_ = 0;
  int interval_ = 0;
  int opacity_ = 255;
  QLabel* version_ = nullptr;
  QLabel* notice_ = nullptr;
  QLabel* picture_ = nullptr;
};

// The product picture of the splash window and the about box.
QPixmap ProductPicture(QSize size);

}  // namespace tv
