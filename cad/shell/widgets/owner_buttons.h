#pragma once
// Owner-drawn push buttons of the dialogs: the face with its hover light
// (COwnerBtn), colour swatches (CColorBtn, CColorStdBtn, CColor256Btn,
// CColorIndexBtn), the calculator's clear key (CClearButton), the menu
// button with its arrow (CMenuButton), the picture button (CBmpButton) and
// the icon button (CExtIcon).
//
// Each button paints through a free function over a QPainter so that the
// drawing rules are checked on a QImage without a display.  A dialog puts a
// button to work with its Subclass… call, which takes the place of the
// control with that id (geometry, layout slot, text, enabled state).
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QLine>
#include <QPushButton>
#include <QRect>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QStyle;

namespace tv {

// The system colours a button draws with.
struct OwnerBtnColors {
  QColor face, shadow, darkShadow, light, highlight, text, grayText;
  static OwnerBtnColors FromPalette(const QPalette& p);
};

// The item record of one paint.
struct OwnerItemState {
  QRect rect;  // the item rectangle
  bool selected = false;  // pressed
  bool focus = false;  // has the focus
  bool focusAction = false;  // the paint is a focus change
  bool disabled = false;
  bool hover = false;
};

// Paints the face and returns the content rectangle.  With a style (the
// desktop's look) the style's push-button bevel is drawn and the content
// loses one pixel at the left and right; without one, the classic 3-D face.
QRect DrawOwnerFrame(QPainter& g, const OwnerItemState& s, const OwnerBtnColors& c,
                     QStyle* style = nullptr, const QWidget* w = nullptr);

// CColorBtn: the face, then (enabled, colour not kFreeColor) a grey frame 4
// pixels inside the content and the colour 1 pixel inside it.
void DrawColorBtnItem(QPainter& g, const OwnerItemState& s, const OwnerBtnColors& c,
                      std::uint32_t color, QStyle* style = nullptr, const QWidget* w = nullptr);
// CColorIndexBtn's content: etched separator, cross, and (enabled, index
// >= 0) the swatch of table[index].
void DrawColorIndexContent(QPainter& g, const QRect& content, bool enabled, int index,
                           const std::uint32_t* table, const OwnerBtnColors& c);
// CMenuButton's arrow in item coordinates: lines with exclusive ends,
// pointing down (menu below) or right; scale is g_UiScale.
std::vector<QLine> MenuArrowLines(QSize item, bool right, double scale);
// Where CMenuButton::TrackMenu opens its menu: the button's bottom-left
// corner, or its top-right corner for a button that opens to the right
// (screen rectangle, exclusive right and bottom).
QPoint MenuButtonMenuPoint(const QRect& button, bool right);

// CBmpButton's layout in the content rectangle.
struct BmpButtonLayout {
  int x = 0, y = 0;  // the bitmap's top-left corner
  int margin = 0;
  QRect textRect;
};
BmpButtonLayout LayoutBmpButton(const QRect& content, QSize bitmap);
// The bitmap with RGB(192, 192, 192) made transparent.
QImage BmpTransparent(const QImage& bitmap);
// CBmpButton's content: picture (disabled: alpha 112 over the colour at its
// corner, under) and the caption.
void DrawBmpContent(QPainter& g, const QRect& content, const QImage& bitmap, const QString& caption,
                    bool enabled, const OwnerBtnColors& c, const QColor& under);

// ---------------------------------------------------------------------------

class COwnerBtn : public QPushButton {
  Q_OBJECT
 public:
  explicit COwnerBtn(QWidget* parent = nullptr);
  QColor m_clrFace, m_clrShadow, m_clrDkShadow;
  bool m_bHover = false;
  // Paint the desktop's look (true) or the classic face.
  bool m_bThemed = true;
  // How often the button asked for a repaint on a hover change.
  int m_nHoverRepaints = 0;

  QRect DrawFrame(QPainter& g, const OwnerItemState& s);
  OwnerItemState ItemState() const;
  OwnerBtnColors Colors() const;
  // Paints the whole button into g (its item rectangle at 0, 0).
  void Render(QPainter& g);

  // Takes the place of the control id of parent (a child found by its
  // object name); false when there is none.
  bool SubclassDlgItem(QWidget* parent, int id);

 protected:
  virtual void DrawItem(QPainter& g, const OwnerItemState& s) = 0;
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
};

class CColorBtn : public COwnerBtn {
  Q_OBJECT
 public:
  using COwnerBtn::COwnerBtn;
  std::uint32_t m_Color = 0;
  bool SubclassColorItem(QWidget* parent, int id, std::uint32_t color);
  void SetColor(std::uint32_t color) {
    m_Color = color;
    update();
  }

 protected:
  void DrawItem(QPainter& g, const OwnerItemState& s) override;
};

// Runs the standard colour dialog: true on OK with the chosen colour in
// rgb (in: the initial colour).
bool RunColorDialog(std::uint32_t& rgb, bool fullOpen, QWidget* parent);

// A colour button whose click runs the standard colour dialog.
class CColorStdBtn : public CColorBtn {
  Q_OBJECT
 public:
  explicit CColorStdBtn(QWidget* parent = nullptr);
  void OnClicked();
  // The colour dialog (tests replace it).  Unset: RunColorDialog.
  std::function<bool(std::uint32_t& rgb, bool fullOpen, QWidget* parent)> runColorDialog;
};

// A colour button whose click runs the palette dialog.
class CColor256Btn : public CColorBtn {
  Q_OBJECT
 public:
  explicit CColor256Btn(QWidget* parent = nullptr);
  void OnClicked();
  // The palette dialog: true on OK with the chosen index (in: the current
  // one).  Unset: CPalletDlg over the program's palette.
  std::function<bool(int& index, QWidget* parent)> runPalette;
};

class CColorIndexBtn : public COwnerBtn {
  Q_OBJECT
 public:
  explicit CColorIndexBtn(QWidget* parent = nullptr);
  int m_nColorIndex = -1;
  const std::uint32_t* m_pColorTable = nullptr;  // null: the program's palette
  QColor m_clrText, m_clrGrayText, m_clrHighlight;
  bool SubclassWithIndex(QWidget* parent, int id, const std::uint32_t* table, int index);
  void SetColorIndex(int index);

 protected:
  void DrawItem(QPainter& g, const OwnerItemState& s) override;
};

class CClearButton : public COwnerBtn {
  Q_OBJECT
 public:
  using COwnerBtn::COwnerBtn;
  bool m_bFontMade = false;
  QFont m_Font;

 protected:
  void DrawItem(QPainter& g, const OwnerItemState& s) override;
};

class CMenuButton : public COwnerBtn {
  Q_OBJECT
 public:
  explicit CMenuButton(QWidget* parent = nullptr);
  bool m_bOpenRight = false;
  bool SubclassMenuItem(QWidget* parent, int id, bool openRight);
  // Shows sub-menu 0 of the menu resource at the button; the chosen
  // command goes to target.  Returns it (0: none).
  unsigned TrackMenu(unsigned menuId, const std::function<void(unsigned)>& target);
  // Tests: answers the menu instead of showing it (gets the menu's point).
  std::function<unsigned(QPoint at)> chooseForTest;

 protected:
  void DrawItem(QPainter& g, const OwnerItemState& s) override;
};

class CBmpButton : public COwnerBtn {
  Q_OBJECT
 public:
  explicit CBmpButton(QWidget* parent = nullptr);
  QImage m_Bitmap;
  QString m_strCaption;
  QColor m_clrText, m_clrGrayText;
  // The picture of a resource id (the tool-bar icon of that id).
  bool SubclassWithBitmap(QWidget* parent, int id, unsigned bitmapId);
  void SetBitmap(const QImage& bitmap) { m_Bitmap = bitmap; }

 protected:
  void DrawItem(QPainter& g, const OwnerItemState& s) override;
};

class CExtIcon : public QPushButton {
  Q_OBJECT
 public:
  using QPushButton::QPushButton;
  QIcon m_Icon;
  void SetIcon(const QIcon& icon) {
    m_Icon = icon;
    update();
  }
  void FreeIcon() { m_Icon = QIcon(); }
  // A square of floor(32 x g_UiScale) pixels, not moved.
  void FitToIcon();

 protected:
  void paintEvent(QPaintEvent* e) override;
};

}  // namespace tv
