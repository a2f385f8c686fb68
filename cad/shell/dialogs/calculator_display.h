#pragma once
// The calculator's display in the manner of a liquid-crystal display:
// black face, green digits right-aligned 20 pixels in from the right edge,
// thousands ticks under the integer part, the memory mark "M" and the pair
// prefix in a smaller font at the top.  The unit keypads use it too.
#include <QRect>
#include <QString>
#include <QWidget>

class QPainter;

namespace tv {

// Paints the display into the rectangle r (its outer two pixels stay
// untouched).
void CalcPaintDisplay(QPainter& g, const QString& text, bool pair, const QString& prefix,
                      bool memory, const QRect& r);

// The display control (object name "1027") of the calculator and keypad
// pages: holds what CalcPaintDisplay shows.
class CCalcDisplay : public QWidget {
  Q_OBJECT
 public:
  explicit CCalcDisplay(QWidget* parent = nullptr);
  void Show(const QString& text, bool pair, const QString& prefix, bool memory);
  const QString& Text() const { return text_; }
  bool Memory() const { return memory_; }
  QString Prefix() const { return pair_ ? prefix_ : QString(); }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QString text_;
  QString prefix_;
  bool pair_ = false;
  bool memory_ = false;
};

}  // namespace tv
