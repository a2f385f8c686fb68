// The drawing rendered for picture exports: screen-like on the view's
// background, print-like on white paper (black only when monochrome), and
// the pictures' round trip through QImage.
#include <gtest/gtest.h>

#include <QColor>
#include <set>

#include "cad/engine/entity_draw.h"
#include "cad/model/draw_doc.h"
#include "cad/output/qt/picture_image.h"
#include "tests/cad/output/qt/gui_app.h"

namespace tv {
namespace {

// Holds a document with one horizontal line and builds the export settings that the tests vary by
// mode and monochrome. Input borrows the document's tables and the drawer by pointer or reference,
// so both must outlive the ExportRender. The 100 unit world maps to 200 pixels, which puts the
// line on row 100 and leaves pixel (5, 5) as bare paper.
struct Drawing {
  CDrawDoc doc;
  DisplayState display;
  Drawing() {
    doc.ResetDocumentState(true);
    // Red sits in the low byte of this colour, while QRgb has it in the high one, so the tests
    // expect 0xFF0000.
    doc.m_ColorTable[1] = 0x0000FF;
    tagFIGLINE l;
    l.head.state = 1;
    l.head.color = 1;
    l.head.lineWidth = 1;
    l.line = {{10, 50}, {90, 50}};
    doc.AppendLine(&l);
  }
  ExportRender Input(int mode, EntityDrawer& drawer) {
    ExportRender in;
    in.world = {{0, 0}, {100, 100}};
    in.width = in.height = 200;
    in.mode = mode;
    in.resolution = 2000;
    in.background = 0x000000;
    in.lineTypes = doc.m_LineTypes.data();
    in.widthsMm = doc.m_WidthMm.data();
    in.drawAll = [&drawer](DrawContext* dc) { return drawer.DrawAll(dc); };
    return in;
  }
};

// The alpha byte is masked off so that only the RGB values are compared.
std::set<QRgb> Colours(const QImage& image) {
  std::set<QRgb> out;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) out.insert(image.pixel(x, y) & 0xFFFFFFu);
  return out;
}

TEST(PictureImage, ModesAndMonochrome) {
  test::GuiTestApp();
  Drawing d;
  EntityDrawer drawer(d.doc, &d.display);
  struct Case {
    int mode;
    bool mono;
    QRgb paper, line;
  } cases[] = {{1, false, 0x000000, 0xFF0000}, {2, false, 0xFFFFFF, 0xFF0000}, {2, true, 0xFFFFFF, 0x000000}};
  for (const Case& c : cases) {
    ExportRender in = d.Input(c.mode, drawer);
    in.monochrome = c.mono;
    QImage image;
    ASSERT_TRUE(RenderExportImage(in, &image));
    EXPECT_EQ(image.size(), QSize(200, 200));
    EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFFu, c.paper) << c.mode << c.mono;
    EXPECT_EQ(image.pixel(100, 100) & 0xFFFFFFu, c.line) << c.mode << c.mono;
    // Exactly two colours may occur, so blended shades along the line would fail.
    EXPECT_EQ(Colours(image), (std::set<QRgb>{c.paper, c.line})) << c.mode << c.mono;
  }
  // Too large: refused before anything is allocated.
  ExportRender huge = d.Input(2, drawer);
  huge.width = huge.height = 900000;
  QImage none;
  EXPECT_FALSE(RenderExportImage(huge, &none));
  EXPECT_TRUE(none.isNull());
}

TEST(PictureImage, RoundTrip) {
  test::GuiTestApp();
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(QColor(1, 2, 3));
  image.setPixel(2, 1, qRgb(200, 100, 50));
  const RgbPicture p = PictureFromImage(image);
  // 200, 100, 50 are C8, 64, 32 in hexadecimal, which pins the channel order as well as the
  // position.
  EXPECT_EQ(p.At(2, 1), 0xC86432u);
  EXPECT_EQ(p.At(0, 0), 0x010203u);
  EXPECT_EQ(ImageFromPicture(p), image);
}

}  // namespace
}  // namespace tv
