// Owner-drawn buttons: the swatch rules, the index button's separator and
// cross, the menu arrow, the picture button's margin and transparency, the
// hover repaints and the subclassing of a dialog's control.
#include <gtest/gtest.h>

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "cad/shell/widgets/dialog_base.h"
#include "cad/shell/widgets/owner_buttons.h"
#include "cad/shell/widgets/palette_colors.h"
#include "gui_test_util.h"

namespace tv {
namespace {

// Fixed colours keep the pixel checks independent of the desktop's palette.
OwnerBtnColors Classic() {
  OwnerBtnColors c;
  c.face = QColor(212, 208, 200);
  c.shadow = QColor(128, 128, 128);
  c.darkShadow = QColor(0, 0, 0);
  c.light = QColor(224, 224, 224);
  c.highlight = QColor(255, 255, 255);
  c.text = QColor(0, 0, 0);
  c.grayText = QColor(160, 160, 160);
  return c;
}

// The fill matches none of the colours in Classic(), so a pixel that was never painted cannot pass
// for a painted one.
QImage Canvas(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(QColor(1, 2, 3));
  return img;
}

TEST(OwnerButtons, ColourButtonShowsItsSwatchOnlyWhenEnabledWithAColour) {
  struct Case {
    std::uint32_t color;
    bool disabled;
    QColor centre;
  };
  // Colour values hold red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
  const OwnerBtnColors c = Classic();
  const Case cases[] = {
      {0x0000FF, false, QColor(255, 0, 0)},  // red swatch
      {0xFF0000, false, QColor(0, 0, 255)},  // blue swatch
      {kFreeColor, false, c.face},  // -1: the face alone
      {0x0000FF, true, c.face},  // disabled: never the swatch
  };
  for (const Case& k : cases) {
    QImage img = Canvas(40, 24);
    {
      // The inner block ends the painter before the image is read. The other drawing tests do the
      // same.
      QPainter g(&img);
      OwnerItemState s;
      s.rect = img.rect();
      s.disabled = k.disabled;
      DrawColorBtnItem(g, s, c, k.color);
    }
    EXPECT_EQ(img.pixelColor(20, 12), k.centre) << std::hex << k.color << " " << k.disabled;
    // The grey frame 4 pixels inside the content (content = rect less 2).
    const bool swatch = !k.disabled && k.color != kFreeColor;
    // The content starts at x = 2 and the frame 4 pixels further in, at x = 6. Without a swatch
    // that pixel has the face colour.
    EXPECT_EQ(img.pixelColor(6, 12) == QColor(128, 128, 128), swatch);
  }
}

TEST(OwnerButtons, ColourIndexButtonDrawsSeparatorAndCrossAndSwatchForAnIndex) {
  std::array<std::uint32_t, 256> table{};
  table[6] = 0xFF0000;  // blue
  const OwnerBtnColors c = Classic();
  struct Case {
    int index;
    bool enabled;
    bool swatch;
  };
  const Case cases[] = {{-1, true, false}, {6, true, true}, {6, false, false}};
  for (const Case& k : cases) {
    QImage img = Canvas(60, 20);
    img.fill(c.face);
    // In the offsets below, right is the exclusive edge x + width = 60, not QRect::right(), which
    // is 59. The separator is therefore at 60 - 13 = 47 and the cross starts at 60 - 5 = 55.
    const QRect content(0, 0, 60, 20);
    {
      QPainter g(&img);
      DrawColorIndexContent(g, content, k.enabled, k.index, table.data(), c);
    }
    // Separator: text colour at x = right - 13, highlight at right - 12.
    EXPECT_EQ(img.pixelColor(47, 8), k.enabled ? c.text : c.grayText);
    EXPECT_EQ(img.pixelColor(48, 8), c.highlight);
    // The cross: both lines start at (right - 5, m +- 2), m = 10.
    EXPECT_EQ(img.pixelColor(55, 12), k.enabled ? c.text : c.grayText);
    EXPECT_EQ(img.pixelColor(55, 8), k.enabled ? c.text : c.grayText);
    EXPECT_EQ(img.pixelColor(20, 10) == QColor(0, 0, 255), k.swatch) << k.index;
    // The dark edge around the swatch appears only together with the swatch. A disabled button
    // shows neither, even with a valid index.
    EXPECT_EQ(img.pixelColor(5, 4) == c.darkShadow, k.swatch);
  }
}

TEST(OwnerButtons, MenuArrowGeometry) {
  struct Case {
    QSize size;
    bool right;
    double scale;
    std::vector<QLine> lines;
  };
  // The arrow has 4 lines at scale 1 and 6 at scale 1.5. The first is twice as long as the number
  // of lines, and each next one loses a pixel at both ends, down to 2 pixels. Line ends are
  // inclusive: 6 to 13 is 8 pixels.
  const Case cases[] = {
      {QSize(20, 20), false, 1.0, {{6, 8, 13, 8}, {7, 9, 12, 9}, {8, 10, 11, 10}, {9, 11, 10, 11}}},
      {QSize(20, 20), true, 1.0, {{8, 7, 8, 14}, {9, 8, 9, 13}, {10, 9, 10, 12}, {11, 10, 11, 11}}},
      {QSize(30, 16),
       false,
       1.5,
       {{9, 5, 20, 5},
        {10, 6, 19, 6},
        {11, 7, 18, 7},
        {12, 8, 17, 8},
        {13, 9, 16, 9},
        {14, 10, 15, 10}}},
  };
  for (const Case& k : cases) EXPECT_EQ(MenuArrowLines(k.size, k.right, k.scale), k.lines);
}

TEST(OwnerButtons, MenuOpensBelowOrAtTheTopRightCorner) {
  const QRect button(100, 50, 30, 20);
  // Below means the left edge and y = 50 + 20 = 70. To the right means x = 100 + 30 = 130 at the
  // button's top.
  EXPECT_EQ(MenuButtonMenuPoint(button, false), QPoint(100, 70));
  EXPECT_EQ(MenuButtonMenuPoint(button, true), QPoint(130, 50));

  test::TestApp();
  QWidget dlg;
  CMenuButton b(&dlg);
  b.setGeometry(10, 10, 30, 20);
  b.m_bOpenRight = true;
  QPoint at;
  // Takes the place of the pop-up menu, which would wait for a user. It records the opening point
  // and returns the chosen id, which TrackMenu both returns and passes to the callback.
  b.chooseForTest = [&](QPoint p) {
    at = p;
    return 57634u;
  };
  unsigned got = 0;
  EXPECT_EQ(b.TrackMenu(237, [&](unsigned id) { got = id; }), 57634u);
  EXPECT_EQ(got, 57634u);
  EXPECT_EQ(at, b.mapToGlobal(QPoint(30, 0)));
}

TEST(OwnerButtons, PictureButtonMarginAndTransparency) {
  struct Case {
    QRect content;
    QSize bitmap;
    int x, y, margin, textLeft;
  };
  // The free space is half of the content height less the bitmap height, and the margin is that
  // value but at least 6. In these rows the text starts at x + bitmap width - margin / 2: 14 + 16
  // - 6 = 24 in the second.
  const Case cases[] = {
      {QRect(0, 0, 80, 24), QSize(16, 16), 6, 4, 6, 19},  // free 4 -> margin 6
      {QRect(2, 2, 80, 40), QSize(16, 16), 14, 14, 12, 24},  // free 12
      {QRect(0, 0, 80, 10), QSize(16, 16), 6, -3, 6, 19},  // taller bitmap: margin 6
  };
  for (const Case& k : cases) {
    const BmpButtonLayout l = LayoutBmpButton(k.content, k.bitmap);
    EXPECT_EQ(l.x, k.x);
    EXPECT_EQ(l.y, k.y);
    EXPECT_EQ(l.margin, k.margin);
    EXPECT_EQ(l.textRect.left(), k.textLeft);
  }
  // RGB32 has no alpha channel, so the transparency seen below comes from BmpTransparent alone,
  // which clears the grey background and keeps the black pixel.
  QImage bmp(4, 4, QImage::Format_RGB32);
  bmp.fill(QColor(192, 192, 192));
  bmp.setPixelColor(1, 1, QColor(0, 0, 0));
  const QImage t = BmpTransparent(bmp);
  EXPECT_EQ(qAlpha(t.pixel(0, 0)), 0);
  EXPECT_EQ(t.pixelColor(1, 1), QColor(0, 0, 0));

  // Disabled: the picture at alpha 112 over the colour under it.
  const OwnerBtnColors c = Classic();
  for (bool enabled : {true, false}) {
    QImage img(40, 24, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
      QPainter g(&img);
      DrawBmpContent(g, QRect(0, 0, 40, 24), bmp, QString(), enabled, c, Qt::white);
    }
    // The same layout function tells where the picture was drawn. Its black pixel at (1, 1) gives
    // 0 when enabled and about 255 - 112 = 143 over white when disabled, with 2 allowed for
    // rounding.
    const BmpButtonLayout l = LayoutBmpButton(QRect(0, 0, 40, 24), bmp.size());
    EXPECT_EQ(img.pixelColor(l.x, l.y), QColor(Qt::white));  // transparent corner
    const int v = img.pixelColor(l.x + 1, l.y + 1).red();
    if (enabled) EXPECT_EQ(v, 0);
    else EXPECT_NEAR(v, 255 - 112, 2);
  }
}

TEST(OwnerButtons, HoverOnAndOffRepaintsTwice) {
  test::TestApp();
  QWidget dlg;
  CColorBtn b(&dlg);
  b.setGeometry(0, 0, 40, 20);
  dlg.show();
  // The events are sent directly to the button, so the test does not depend on the real pointer.
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&b, &move);
  EXPECT_TRUE(b.m_bHover);
  QApplication::sendEvent(&b, &move);  // still inside: no new repaint
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&b, &leave);
  EXPECT_FALSE(b.m_bHover);
  // One repaint for entering and one for leaving. The second move adds none because the hover flag
  // was already set.
  EXPECT_EQ(b.m_nHoverRepaints, 2);
}

TEST(OwnerButtons, ClearButtonKeepsTheFontOfItsFirstPaint) {
  test::TestApp();
  CClearButton b;
  b.m_bThemed = false;
  b.resize(40, 30);
  QImage img(40, 30, QImage::Format_ARGB32);
  {
    QPainter g(&img);
    b.Render(g);
  }
  const int first = b.m_Font.pixelSize();
  // 30 less 2 at each side for the content and 3 more at top and bottom gives 20.
  EXPECT_EQ(first, 30 - 4 - 6);  // content less 3 at top and bottom
  EXPECT_EQ(b.font().pixelSize(), first);
  b.resize(80, 60);
  QImage big(80, 60, QImage::Format_ARGB32);
  {
    QPainter g(&big);
    b.Render(g);
  }
  // A font computed anew for a height of 60 would be 50 pixels, so 20 shows that the first one was
  // kept.
  EXPECT_EQ(b.m_Font.pixelSize(), first);
}

TEST(OwnerButtons, SubclassingTakesTheControlsPlace) {
  test::TestApp();
  QWidget dlg;
  auto* old = DlgControl(new QPushButton(QStringLiteral("色"), &dlg), 1040);
  old->setGeometry(5, 6, 50, 22);
  // The button becomes a child of dlg when it takes the control's place. It must be declared after
  // dlg so that it is destroyed first and leaves its parent. Otherwise dlg would delete an object
  // on the stack.
  CColorBtn b;
  // An id with no control returns false and leaves the button usable for the next call.
  EXPECT_FALSE(b.SubclassColorItem(&dlg, 9999, 0));
  ASSERT_TRUE(b.SubclassColorItem(&dlg, 1040, 0x00FF00));
  EXPECT_EQ(b.geometry(), QRect(5, 6, 50, 22));
  EXPECT_EQ(b.text(), QStringLiteral("色"));
  EXPECT_EQ(b.m_Color, 0x00FF00u);
  // The lookup by id now finds the new button, so code that searches for 1040 reaches it without a
  // change.
  EXPECT_EQ(dlg.findChild<QWidget*>(QStringLiteral("1040")), &b);

  CColorIndexBtn ib;
  DlgControl(new QPushButton(&dlg), 1041);
  std::array<std::uint32_t, 256> table{};
  ASSERT_TRUE(ib.SubclassWithIndex(&dlg, 1041, table.data(), 3));
  EXPECT_EQ(ib.m_nColorIndex, 3);
  // -1 stands for no index, the case the index button draws without a swatch.
  ib.SetColorIndex(-1);
  EXPECT_EQ(ib.m_nColorIndex, -1);
}

TEST(OwnerButtons, ColourButtonsTakeTheDialogsChoice) {
  test::TestApp();
  CColorStdBtn stdBtn;
  stdBtn.runColorDialog = [](std::uint32_t& rgb, bool, QWidget*) {
    rgb = 0x336699;
    return true;
  };
  stdBtn.click();
  EXPECT_EQ(stdBtn.m_Color, 0x336699u);
  // Returning false stands for Cancel, and the colour chosen before has to remain.
  stdBtn.runColorDialog = [](std::uint32_t&, bool, QWidget*) { return false; };
  stdBtn.click();  // cancel keeps the colour
  EXPECT_EQ(stdBtn.m_Color, 0x336699u);

  CColor256Btn b256;
  // -2 is neither a table index nor the -1 for no index, so it shows if the palette was never
  // opened.
  int offered = -2;
  b256.runPalette = [&](int& index, QWidget*) {
    offered = index;
    index = 4;
    return true;
  };
  b256.click();
  // The palette works with indices, while the button keeps the colour found at the chosen index.
  EXPECT_EQ(b256.m_Color, ProgramPalette().At(4));
  int black = -1;  // the button starts black: its index is offered
  // Stops at the first black entry, so the button is expected to offer the lowest matching index.
  for (int i = 0; i < 256 && black < 0; ++i)
    if (ProgramPalette().At(i) == 0) black = i;
  EXPECT_EQ(offered, black);
}

}  // namespace
}  // namespace tv
