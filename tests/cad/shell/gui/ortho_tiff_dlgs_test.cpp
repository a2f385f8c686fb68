// The orthographic DXF dialogs 703 and 704 and the image dialog 658,
// offscreen.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include "cad/formats/sxf/sxf_image.h"
#include "cad/shell/dialogs/ortho_dlgs.h"
#include "cad/shell/dialogs/tiff_dlgs.h"
#include "tests/cad/shell/gui/gui_test_util.h"

namespace tv {
namespace {

template <class D>
int RunWith(D& dlg, const std::function<void()>& body) {
  // The timer fires inside the loop that DoModal starts. body has to close the dialog, or DoModal
  // does not return. Capturing by reference works because RunWith is still waiting at that moment.
  QTimer::singleShot(0, &dlg, [&] { body(); });
  return dlg.DoModal();
}

TEST(Dxf3SaveDlg, ColourAndLineTypeFollowTheTarget) {
  test::TestApp();
  OrthoSettings s;  // SketchUp
  CDxf3SaveDlg dlg(s);
  EXPECT_EQ(RunWith(dlg,
                    [&] {
                      EXPECT_TRUE(dlg.SketchUp()->isChecked());
                      EXPECT_FALSE(dlg.Colors()->isEnabled());
                      EXPECT_FALSE(dlg.LineTypes()->isEnabled());
                      // Switching the target enables the colour box at once, while the dialog is
                      // open. Target 1 in the stored settings is this choice.
                      dlg.AutoCad()->setChecked(true);
                      EXPECT_TRUE(dlg.Colors()->isEnabled());
                      dlg.Layers()->setChecked(false);
                      dlg.accept();
                    }),
            QDialog::Accepted);
  EXPECT_EQ(dlg.m_Settings.target, 1);
  EXPECT_FALSE(dlg.m_Settings.layers);
  EXPECT_TRUE(dlg.m_Settings.colors);
}

TEST(Dxf3SaveDlg, PlacedBesideTheButton) {
  const QRect button(100, 50, 40, 20);
  // 10240 places the dialog below the button, at y = 50 + 20 = 70. 10241 places it above, at 50 -
  // 150 = -100, with no clamping to the screen. Both align with the button's left edge.
  EXPECT_EQ(OrthoDialogPosition(button, 10240, QSize(200, 150)), QPoint(100, 70));
  EXPECT_EQ(OrthoDialogPosition(button, 10241, QSize(200, 150)), QPoint(100, -100));
}

TEST(Dxf3AttrDlg, StoresTheFiveValues) {
  test::TestApp();
  OrthoSettings s;
  CDxf3AttrDlg dlg(s);
  // Replaces the colour dialog: the index is returned through the reference, and true means that a
  // colour was chosen.
  dlg.chooseColor = [](int& index) {
    index = 3;
    return true;
  };
  EXPECT_EQ(RunWith(dlg,
                    [&] {
                      EXPECT_EQ(dlg.LineType()->currentIndex(), 1);
                      dlg.OnColor(1545);
                      dlg.PlanMarker()->setCurrentIndex(2);
                      dlg.ElevMarker()->setCurrentIndex(4);
                      dlg.LineType()->setCurrentIndex(5);
                      dlg.accept();
                    }),
            QDialog::Accepted);
  EXPECT_EQ(dlg.m_Settings.elevColor, 3);
  // Button 1545 changes the elevation colour only, so the plan colour keeps its default.
  EXPECT_EQ(dlg.m_Settings.planColor, 5);
  EXPECT_EQ(dlg.m_Settings.planMarker, 2);
  EXPECT_EQ(dlg.m_Settings.elevMarker, 4);
  EXPECT_EQ(dlg.m_Settings.refLineType, 5);
}

TEST(TiffDlg, RefusesBadValuesAndTurnsTheFrame) {
  test::TestApp();
  tagSXFIMAGE img;
  SxfImageInitRecord(&img);
  img.pixelWidth = 400;
  img.pixelHeight = 200;
  img.resolution = 200;
  // 400 x 200 pixels at 200 per inch are 2 x 1 inches, which gives the frame of 50.8 x 25.4 mm.
  SxfImageSetFrame(&img, {0, 100}, 50.8, 25.4, 0);
  // Each row holds the field as a pointer to its accessor, a text that is refused, and the id
  // expected in m_nBadField. The angle 360 is already out of range.
  struct Bad {
    QLineEdit* (CTiffDlg::*field)() const;
    const char* text;
    int id;
  } bads[] = {{&CTiffDlg::WidthEdit, "0", 1218},
              {&CTiffDlg::XEdit, "1e6", 1212},
              {&CTiffDlg::AngleEdit, "360", 1214}};
  for (const Bad& b : bads) {
    // A new dialog for each row keeps one bad field from hiding another.
    CTiffDlg dlg(img, 0, 0);
    RunWith(dlg, [&] {
      (dlg.*b.field)()->setText(QString::fromLatin1(b.text));
      dlg.accept();
      EXPECT_TRUE(dlg.isVisible()) << b.text;
      EXPECT_EQ(dlg.m_nBadField, b.id) << b.text;
      // accept() was refused and the dialog is still open, so reject() is needed to end the modal
      // loop.
      dlg.reject();
    });
  }
  CTiffDlg dlg(img, 0x23, 0);
  EXPECT_EQ(RunWith(dlg,
                    [&] {
                      dlg.KeepRatio()->setChecked(true);
                      dlg.WidthEdit()->setText("100");
                      // setText does not emit textEdited, the signal sent for typing, so it is
                      // emitted by hand. The height follows the ratio: 100 * 25.4 / 50.8 = 50.
                      emit dlg.WidthEdit()->textEdited("100");
                      EXPECT_EQ(dlg.HeightEdit()->text(), "50");
                      dlg.AngleEdit()->setText("90");
                      dlg.accept();
                    }),
            QDialog::Accepted);
  EXPECT_NEAR(img.width, 100, 1e-9);
  EXPECT_NEAR(img.angle, 90, 1e-9);
  EXPECT_EQ(img.rotated, 1);
  // Corner 3 is the frame's position. It stays at (0, 100), so the frame turns about that corner.
  EXPECT_NEAR(img.corners[3].x, 0, 1e-9);
  EXPECT_NEAR(img.corners[3].y, 100, 1e-9);
}

// At 1:100 in metres from the origin (10, 10), surveying convention: the
// fields show (northing, easting) and (height, width) in metres; typed
// values go back to paper millimetres.
TEST(TiffDlg, UserUnitsAndTheSurveyingConvention) {
  test::TestApp();
  tagSXFIMAGE img;
  SxfImageInitRecord(&img);
  img.pixelWidth = 400;
  img.pixelHeight = 200;
  img.resolution = 200;
  SxfImageSetFrame(&img, {20, 30}, 40, 20, 0);
  TiffDlgUnits units;
  units.toUser = 0.1;  // 1 mm on paper = 100 mm = 0.1 m
  units.origin = {10, 10};
  units.survey = true;
  CTiffDlg dlg(img, 0, 0, nullptr, units);
  // The X field shows the northing, (30 - 10) * 0.1 = 2, and the Y field the easting, (20 - 10) *
  // 0.1 = 1. The width field shows the frame's height, 20 * 0.1 = 2, and the height field its
  // width, 40 * 0.1 = 4.
  EXPECT_EQ(dlg.XEdit()->text(), "2");
  EXPECT_EQ(dlg.YEdit()->text(), "1");
  EXPECT_EQ(dlg.WidthEdit()->text(), "2");
  EXPECT_EQ(dlg.HeightEdit()->text(), "4");
  EXPECT_EQ(dlg.AngleEdit()->text(), "90");  // east is 90 from north
  EXPECT_EQ(RunWith(dlg,
                    [&] {
                      dlg.XEdit()->setText("0");
                      dlg.YEdit()->setText("0.5");
                      dlg.HeightEdit()->setText("3");
                      dlg.accept();
                    }),
            QDialog::Accepted);
  // The way back swaps again: easting 0.5 / 0.1 + 10 = 15, northing 0 + 10 = 10, and the typed
  // height 3 becomes the width 30. The untouched fields return 20 and angle 0.
  EXPECT_NEAR(img.corners[3].x, 15, 1e-9);
  EXPECT_NEAR(img.corners[3].y, 10, 1e-9);
  EXPECT_NEAR(img.width, 30, 1e-9);
  EXPECT_NEAR(img.height, 20, 1e-9);
  EXPECT_NEAR(img.angle, 0, 1e-9);
}

}  // namespace
}  // namespace tv
