// The colour palettes: position table, hit tests, selection texts, adding
// an extended colour, the profile's Color_Extend, and the three dialogs
// offscreen (open, change, OK applies, Cancel changes nothing).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

#include "cad/shell/settings/app_settings.h"
#include "cad/shell/settings/settings_table.h"
#include "cad/shell/widgets/owner_buttons.h"
#include "cad/shell/widgets/palette_colors.h"
#include "cad/shell/widgets/palette_dlgs.h"
#include "gui_test_util.h"
#include "platform/profile.h"

namespace tv {
namespace {

// A fixture table: entry i of the fixed part is 0x010101 * i, the first
// extended entries hold three colours, the rest are free.
struct Table {
  std::array<std::uint32_t, 256> t{};
  PaletteColors pc;
  Table() {
    t.fill(kFreeColor);
    for (int i = 0; i < kPaletteFixed; ++i) t[i] = 0x010101u * static_cast<std::uint32_t>(i);
    t[216] = 0x123456;
    t[217] = 0x654321;
    t[218] = 0xABCDEF;
    pc.table = &t;
    std::array<std::uint32_t, 16> basic{};
    for (std::size_t i = 0; i < 16; ++i) basic[i] = t[i];
    pc.SetBasic(basic);
  }
};

template <class W>
W* Ctl(QWidget* d, int id) {
  return d->findChild<W*>(QString::number(id));
}

void ClickAt(QWidget* w, QPoint p, bool dbl = false) {
  QMouseEvent press(dbl ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, QPointF(p),
                    w->mapToGlobal(QPointF(p)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

TEST(Palette, PositionTable) {
  struct Case {
    int index, position;
  };
  const Case cases[] = {{3, 0},     {38, 17},   {0, 18},   {21, 25}, {16, 90},
                        {215, 215}, {199, 198}, {216, -1}, {-1, -1}, {300, -1}};
  for (const Case& c : cases) EXPECT_EQ(PalettePositionOf(c.index), c.position) << c.index;
  // Every fixed index shows in exactly one cell.
  std::array<int, kPaletteFixed> sorted = kPalettePositions;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < kPaletteFixed; ++i) EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i);
}

TEST(Palette, HitTests) {
  Table f;
  struct Case {
    int grid, x, y;
    bool dbl;
    int hit;
  };
  const Case cases[] = {
      {kGridFixed, 0, 0, false, 3},
      {kGridFixed, 16, 0, false, 22},
      {kGridFixed, 5, 20, false, 0},
      {kGridFixed, 18 * 16 + 1, 5, false, -1},  // margin
      {kGridFixed, 5, 12 * 16 + 2, false, -1},
      {kGridFixed, -1, 5, false, -1},
      {kGridExtended, 0, 0, false, 216},
      {kGridExtended, 16 * 5, 0, false, 221},
      {kGridExtended, 16 * 5, 0, true, -1},  // free slot on a double-click
      {kGridExtended, 16, 0, true, 217},
      {kGridExtended, 16 * 3, 32, false, 255},
      {kGridExtended, 16 * 4, 32, false, -1},  // past the 40th slot
      {kGridBasic, 16 * 2 + 3, 4, false, 2},
      {kGridBasic, 16 * 16, 4, false, -1},
      {kGridBasic, 3, 17, false, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PaletteHitTest(c.grid, c.x, c.y, 16, 16, f.pc, c.dbl), c.hit)
        << c.grid << " " << c.x << "," << c.y;
  // A basic colour whose slot is free hits nothing.
  f.pc.basicIndex[5] = 230;
  EXPECT_EQ(PaletteHitTest(kGridBasic, 16 * 5, 2, 16, 16, f.pc), -1);
}

TEST(Palette, SelectionTextsAndTheAddButton) {
  Table f;
  EXPECT_EQ(PaletteIndexText(5, f.pc), "  5  RGB:   5,   5,   5");
  EXPECT_EQ(PaletteIndexText(216, f.pc), "216  RGB:  86,  52,  18");
  EXPECT_EQ(PaletteIndexText(230, f.pc), "230");
  EXPECT_EQ(PaletteIndexText(-1, f.pc), "");
  struct Case {
    int index;
    bool enabled, change;
  };
  const Case cases[] = {{5, true, false}, {216, true, true}, {230, true, false}};
  for (const Case& c : cases) {
    const PaletteAddButton b = PaletteAddButtonFor(c.index, f.pc);
    EXPECT_EQ(b.enabled, c.enabled) << c.index;
    EXPECT_EQ(b.change, c.change) << c.index;
  }
  // All forty extended slots used: a fixed colour cannot add one.
  for (int i = 216; i < 256; ++i) f.t[i] = 0x800000u + static_cast<std::uint32_t>(i);
  EXPECT_FALSE(PaletteAddButtonFor(5, f.pc).enabled);
  EXPECT_TRUE(PaletteAddButtonFor(240, f.pc).enabled);
  EXPECT_EQ(PaletteAddTarget(5, f.pc), -1);
}

TEST(Palette, AddingAColour) {
  Table f;
  const auto before = f.t;
  // A colour already in the table selects its entry and changes nothing.
  EXPECT_EQ(PaletteTakeColor(5, 0x654321, f.pc), 217);
  EXPECT_EQ(PaletteTakeColor(5, 0x070707, f.pc), 7);
  EXPECT_EQ(f.t, before);
  // A new colour fills the first free slot from a fixed colour ...
  EXPECT_EQ(PaletteTakeColor(5, 0x00ABCD, f.pc), 219);
  EXPECT_EQ(f.t[219], 0x00ABCDu);
  // ... and changes the current extended slot.
  EXPECT_EQ(PaletteTakeColor(216, 0x0000FE, f.pc), 216);
  EXPECT_EQ(f.t[216], 0x0000FEu);
}

TEST(Palette, ColorExtendRoundTripsThroughTheProfile) {
  const auto folder = test::FreshFolder("palette-profile");
  Table f;
  f.t[255] = 0x0F0F0F;
  {
    cw::Profile profile("Tevara7", folder);
    SettingsHost host;
    DrawAppSettings settings(profile, host);
    SaveExtendedColors(settings, f.pc);
  }
  // The profile holds the forty values (160 bytes, little-endian) ...
  cw::Profile profile("Tevara7", folder);
  std::array<std::uint32_t, 40> stored{};
  ASSERT_TRUE(profile.GetBinary("Displays", "Color_Extend", stored.data(), sizeof stored));
  for (int i = 0; i < 40; ++i) EXPECT_EQ(stored[static_cast<std::size_t>(i)], f.t[216 + i]) << i;
  // ... and the loaded values go back into a table.
  SettingsHost host;
  DrawAppSettings settings(profile, host);
  settings.values.displays.Color_Extend = stored;
  Table g;
  for (int i = 216; i < 256; ++i) g.t[i] = 0;
  LoadExtendedColors(settings, g.pc);
  for (int i = 216; i < 256; ++i) EXPECT_EQ(g.t[i], f.t[i]) << i;
}

TEST(Palette, PaintsTheSelectedCellFramed) {
  Table f;
  const int w = 16, h = 16;
  QImage img(18 * w + 4, 12 * h + 4, QImage::Format_ARGB32);
  img.fill(Qt::gray);
  {
    QPainter g(&img);
    PaintPaletteGrid(g, kGridFixed, img.size(), w, h, f.pc, 22);  // cell 1
  }
  EXPECT_EQ(img.pixelColor(w + 1, 1), QColor(Qt::black));  // selection frame
  EXPECT_EQ(img.pixelColor(w + 2, 2), QColor(Qt::white));
  EXPECT_EQ(img.pixelColor(w + 8, 8), PaletteQColor(f.t[22]));
  EXPECT_EQ(img.pixelColor(2 * w + 1, 1), QColor(Qt::white));  // unselected neighbour
  // A free extended slot: white with a black top-left edge.
  QImage ext(18 * w + 4, 3 * h + 4, QImage::Format_ARGB32);
  {
    QPainter g(&ext);
    PaintPaletteGrid(g, kGridExtended, ext.size(), w, h, f.pc, -1);
  }
  const QRect r = PaletteSwatchRect(kGridExtended, 5, w, h);
  EXPECT_EQ(ext.pixelColor(r.topLeft()), QColor(Qt::black));
  EXPECT_EQ(ext.pixelColor(r.center()), QColor(Qt::white));
  EXPECT_EQ(ext.pixelColor(r.bottomRight()), QColor(128, 128, 128));
}

TEST(Palette, PopUpOpensBelowOrAboveItsAnchor) {
  const QRect main(0, 0, 800, 600);
  struct Case {
    QRect anchor;
    QPoint at;
  };
  const Case cases[] = {
      {QRect(100, 100, 20, 20), QPoint(100, 120)},
      {QRect(100, 560, 20, 20), QPoint(100, 490)},  // near the bottom: above
      {QRect(750, 100, 20, 20), QPoint(640, 120)},  // near the right: shifted
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceBelowAnchor(c.anchor, QSize(160, 70), main), c.at);

  test::TestApp();
  Table f;
  CColorBtnDlg dlg(f.pc);
  dlg.m_rcAnchor = QRect(100, 560, 20, 20);
  dlg.m_rcMainWindow = main;
  dlg.show();
  EXPECT_EQ(dlg.pos(), QPoint(100, 560 - dlg.height()));
  dlg.close();
}

TEST(PaletteDialogs, BasicColourPopUp) {
  test::TestApp();
  Table f;
  {
    CColorBtnDlg dlg(f.pc);
    dlg.show();
    Ctl<QAbstractButton>(&dlg, 5103)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_nChosen, f.pc.basicIndex[2]);
  }
  {
    CColorBtnDlg dlg(f.pc);
    dlg.show();
    Ctl<QAbstractButton>(&dlg, 5117)->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(dlg.m_bOtherRequested);
    EXPECT_EQ(dlg.m_nChosen, -1);
  }
  {
    CColorBtnDlg dlg(f.pc);
    dlg.m_bShowOther = false;
    dlg.show();
    EXPECT_EQ(dlg.height(), Ctl<QWidget>(&dlg, 5117)->y() + 2);
    dlg.close();
  }
}

TEST(PaletteDialogs, FullPaletteSelectsAddsAndApplies) {
  test::TestApp();
  Table f;
  const auto before = f.t;
  {
    CPalletDlg dlg(f.pc);
    dlg.m_nCurrent = 5;
    dlg.show();
    EXPECT_EQ(dlg.m_nCellW, 16);
    EXPECT_EQ(Ctl<QLineEdit>(&dlg, 1052)->text(), QStringLiteral("  5  RGB:   5,   5,   5"));
    // A click on the second cell of the fixed grid selects index 22.
    ClickAt(Ctl<QWidget>(&dlg, kGridFixed), QPoint(16 + 5, 5));
    EXPECT_EQ(dlg.m_nCurrent, 22);
    EXPECT_EQ(Ctl<QPushButton>(&dlg, 1348)->text(), QStringLiteral("色の追加(&A)..."));
    // A used extended slot: the button changes it.
    ClickAt(Ctl<QWidget>(&dlg, kGridExtended), QPoint(5, 5));
    EXPECT_EQ(dlg.m_nCurrent, 216);
    EXPECT_EQ(Ctl<QPushButton>(&dlg, 1348)->text(), QStringLiteral("色の変更(&E)..."));
    Ctl<QPushButton>(&dlg, 1)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_nCurrent, 216);
  }
  EXPECT_EQ(f.t, before);
  {
    // Double-clicking a free slot opens the colour dialog for that slot.
    int asked = 0;
    CPalletDlg dlg(f.pc);
    dlg.runColorDialog = [&](std::uint32_t& rgb, bool fullOpen, QWidget*) {
      ++asked;
      EXPECT_TRUE(fullOpen);
      rgb = 0x00C0DE;
      return true;
    };
    dlg.m_nCurrent = 5;
    dlg.show();
    QWidget* ext = Ctl<QWidget>(&dlg, kGridExtended);
    ClickAt(ext, QPoint(16 * 6 + 5, 5));
    ClickAt(ext, QPoint(16 * 6 + 5, 5), true);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dlg.m_nCurrent, 222);
    EXPECT_EQ(dlg.Colors().At(222), 0x00C0DEu);
    EXPECT_TRUE(dlg.isVisible());
    // Cancel: no choice is returned.
    Ctl<QPushButton>(&dlg, 2)->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
  }
  {
    // All forty slots used and a fixed colour current: no adding.
    for (int i = 216; i < 256; ++i) f.t[i] = 0x800000u + static_cast<std::uint32_t>(i);
    CPalletDlg dlg(f.pc);
    dlg.m_nCurrent = 5;
    dlg.show();
    EXPECT_FALSE(Ctl<QPushButton>(&dlg, 1348)->isEnabled());
    EXPECT_EQ(Ctl<QPushButton>(&dlg, 1348)->text(), QStringLiteral("色の追加(&A)..."));
    dlg.close();
  }
}

TEST(PaletteDialogs, SetDefaultStoresTheExtendedColours) {
  test::TestApp();
  Table f;
  std::array<std::uint32_t, 40> stored{};
  CPalletDlg dlg(f.pc);
  dlg.storeDefaultExtendedColors = [&](const PaletteColors& pc) {
    for (int i = 0; i < 40; ++i) stored[static_cast<std::size_t>(i)] = pc.At(216 + i);
  };
  dlg.show();
  Ctl<QPushButton>(&dlg, 1332)->click();
  EXPECT_EQ(stored[0], 0x123456u);
  EXPECT_EQ(stored[39], kFreeColor);
  dlg.close();
}

TEST(PaletteDialogs, FixedPaletteDoubleClickChooses) {
  test::TestApp();
  Table f;
  {
    CPallet216Dlg dlg(f.pc);
    dlg.m_nCurrent = 0;
    dlg.show();
    QWidget* grid = Ctl<QWidget>(&dlg, kGridFixed);
    ClickAt(grid, QPoint(5, 16 + 5));
    EXPECT_EQ(dlg.m_nCurrent, 0);  // row 1, column 0 shows index 0
    ClickAt(grid, QPoint(16 * 2 + 5, 5));
    EXPECT_EQ(dlg.m_nCurrent, 23);
    EXPECT_TRUE(dlg.isVisible());
    ClickAt(&dlg, QPoint(2, 2), true);  // elsewhere: nothing
    EXPECT_TRUE(dlg.isVisible());
    ClickAt(grid, QPoint(16 * 3 + 5, 5), true);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_nCurrent, 24);
  }
  {
    CPallet216Dlg dlg(f.pc);
    dlg.m_nCurrent = 7;
    dlg.show();
    ClickAt(Ctl<QWidget>(&dlg, kGridFixed), QPoint(5, 5));
    Ctl<QPushButton>(&dlg, 2)->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
  }
}

}  // namespace
}  // namespace tv
