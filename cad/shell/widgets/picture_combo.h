#pragma once
// Combo boxes that show pictures instead of texts: the line-type combo
// (`CLineComboBox`, line samples drawn from a small pattern table) and the
// marker- and arrowhead-kind combos on their shared base
// (`CBitmapComboBox`, `CMarkerComboBox`, `CArrowComboBox`).  Items carry
// their picture number (line type 1-15, or 16 and above for "no line";
// marker 1-7; arrowhead 1-23) as item data.
//
// The drawing rules are free functions over a QPainter and a rectangle, so
// tests check them on a QImage without showing a widget; the line pattern
// itself is also given as pixel runs (LineComboPatternRuns).

#include <QComboBox>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <vector>

class QPainter;

namespace tv {

// The height of every list item of the picture combos and picture lists.
inline constexpr int kPictureItemHeight = 15;

// ---- line samples ---------------------------------------------------------------------

inline constexpr int kLineSamplePatterns = 15;
// Pattern p's entries in pixels (positive dash, negative gap); pattern 0 is
// solid and has none.
std::vector<int> LineSamplePattern(int p);

// A drawn run of pixels [x1, x2) on the sample's line.
struct PixelRun {
  int x1 = 0;
  int x2 = 0;
  bool operator==(const PixelRun&) const = default;
};
// The runs LineComboDrawPattern draws for pattern p from x1 to x2: whole
// periods, the first dash shortened by half the rest so the sample is
// centred, then a solid tail up to x2.
std::vector<PixelRun> LineComboPatternRuns(int p, int x1, int x2);
void LineComboDrawPattern(QPainter& g, int p, int x1, int x2, int y);

// How an item is drawn.
struct PictureItemState {
  bool selected = false;
  bool enabled = true;
};
// One item of the line-type combo in rect: nothing for data -1; the filled
// background (highlight when selected, else the window colour); a crossed
// box for data 16 and above; else the sample of pattern data - 1 along the
// middle.
void LineComboDrawItem(QPainter& g, const QRect& rect, int data, PictureItemState state,
                       const QPalette& palette);

// ---- marker and arrowhead pictures ------------------------------------------------------

enum class PictureSet { Marker, Arrow };
// Picture n (from 1) of the set: 16 x 16 markers (7), 32 x 16 arrowheads
// (23: 1 no arrowhead, 2-12 the first set, 13-23 the second, mirrored).
// A null pixmap for a number outside the set.  An arrowhead picture shows
// the head of kind ArrowPictureKind(n) as the drawing draws it.
QPixmap PicturePixmap(PictureSet set, int n);
// The arrowhead kind (0-11) an arrowhead picture shows: 0 for picture 1,
// n - 1 for the first set, n - 12 for the second; -1 outside 1-23.
int ArrowPictureKind(int n);
int PictureCount(PictureSet set);
// The arrowhead picture of kind k (0-11) as every list of arrowhead kinds
// shows it: picture 1 for kind 0, else the picture of the first set, or of
// the second (mirrored) set when secondSet.  The dialogs' lists take their
// pictures from here, so that each kind looks as it does in the strip.
QPixmap ArrowKindPixmap(int kind, bool secondSet = false);
// One item of a picture combo: the picture at (left, top + (height - 13) /
// 2); selected: a 1-pixel highlight frame and the picture blended with the
// highlight; not selected: the window colour behind it.
void BitmapComboDrawItem(QPainter& g, const QRect& rect, PictureSet set, int picture,
                         PictureItemState state, const QPalette& palette);

// ---- the combo boxes --------------------------------------------------------------------

// A combo that draws its items and its selection field through DrawItem.
class CPictureComboBox : public QComboBox {
 public:
  explicit CPictureComboBox(QWidget* parent = nullptr);
  // Draws one item (its data) into rect.
  virtual void DrawItem(QPainter& g, const QRect& rect, int data, PictureItemState state) const = 0;
  // The item data of index (its text's number when it has no data).
  int ItemData(int index) const;

  // The selection field's item height (14; the option bar raises it by 2
  // when its first strip is taller than 31 pixels).
  int ComboItemHeight = 14;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

class CLineComboBox : public CPictureComboBox {
 public:
  using CPictureComboBox::CPictureComboBox;
  void DrawItem(QPainter& g, const QRect& rect, int data, PictureItemState state) const override;
  // Items 1-15 and, when extra is not 0, one more item with that data.
  static void AddLineTypes(CLineComboBox* combo, int extra);
};

class CBitmapComboBox : public CPictureComboBox {
 public:
  CBitmapComboBox(PictureSet set, QWidget* parent = nullptr);
  void DrawItem(QPainter& g, const QRect& rect, int data, PictureItemState state) const override;
  PictureSet Set() const { return set_; }

 private:
  PictureSet set_;
};

class CMarkerComboBox : public CBitmapComboBox {
 public:
  explicit CMarkerComboBox(QWidget* parent = nullptr)
      : CBitmapComboBox(PictureSet::Marker, parent) {}
  // Items 1-7, selection (a list position) chosen; false without a combo.
  static bool SubclassMarkerCombo(CMarkerComboBox* combo, int selection);
};

class CArrowComboBox : public CBitmapComboBox {
 public:
  explicit CArrowComboBox(QWidget* parent = nullptr) : CBitmapComboBox(PictureSet::Arrow, parent) {}
  // Unless hasNoNone, a first item 1 (no arrowhead); then items 2-12, or
  // 13-23 with the second set; selection chosen.  False without a combo.
  static bool SubclassArrowCombo(CArrowComboBox* combo, int selection, bool hasNoNone,
                                 bool secondSet);
  // Empties the combo and adds the eleven items of the set (no item 1).
  static void RefillArrows(bool secondSet, CArrowComboBox* combo, int selection);
};

// Gives a combo box's list items the picture item height (15).
void SetPictureItemHeight(QComboBox* combo);

}  // namespace tv
