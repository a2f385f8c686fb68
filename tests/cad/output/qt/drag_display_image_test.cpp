// The drag display on a backing image: a preview or a view operation's
// rubber rectangle drawn with the inverting raster operations changes the
// picture, and erasing it gives back the picture byte for byte.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <cstring>
#include <memory>

#include "cad/engine/command_engine.h"
#include "cad/engine/drag_display.h"
#include "cad/engine/draw_context.h"
#include "cad/engine/line_types.h"
#include "cad/engine/program_settings.h"
#include "cad/model/draw_doc.h"
#include "cad/output/qt/image_device.h"
#include "tests/cad/output/qt/gui_app.h"

namespace tv {
namespace {

bool SameBytes(const QImage& a, const QImage& b) {
  return a.size() == b.size() && a.sizeInBytes() == b.sizeInBytes() &&
         std::memcmp(a.constBits(), b.constBits(), static_cast<size_t>(a.sizeInBytes())) == 0;
}

TEST(DragDisplayImage, DrawnAndErasedLeavesThePictureAsItWas) {
  test::GuiTestApp();
  EngineHost host;
  ProgramSettings settings;
  DocSettings docSettings;
  CDrawDoc doc{&docSettings};
  CommandEngine engine{doc, host, settings};

  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  // The device paints until destroyed: one per phase.
  auto device = std::make_unique<ImageDevice>(&image);
  DrawContext dc;
  DcInit(&dc, nullptr, 1.0);
  DcSetDeviceRect(&dc, 0, 0, 400, 300);
  DcSetWorldWindow(&dc, 0, 0, 400, 300);
  DcFitWindowWithMargin(&dc, nullptr);
  // A picture under the preview: coloured lines and a circle.
  ASSERT_TRUE(DcPushDC(&dc, device.get()));
  DcSetCopyMode(&dc);
  DcSelectSolidPen(&dc, 0x0000FF);
  for (int i = 0; i < 20; ++i) DcDrawSegment(0, i * 15.0, 400, 300 - i * 15.0, &dc);
  DcSelectSolidPen(&dc, 0x00A000);
  DcDrawCircleXY(200, 150, 80, &dc);
  DcPopDC(&dc);
  device.reset();
  const QImage before = image.copy();

  DragDisplay drag(engine, nullptr, nullptr);
  drag.SetContext(&dc);
  drag.shownFlag = true;
  engine.nCommand = 32799;
  engine.State().dragBasePoint = {50, 60};
  engine.State().dragConstraints.lineLength = 40;
  drag.fields.refLine = {{0, 250}, {400, 250}};
  drag.fields.dimLine = {{100, 100}, {300, 100}};
  drag.fields.box = {60, 12, -1, 0};
  drag.fields.previewRadius = 30;
  for (int mode : {14, 24, 44, 28, 15, 16, 17, 23, 43, 46}) {
    engine.State().dragMode = mode;
    device = std::make_unique<ImageDevice>(&image);
    drag.SetDevice(device.get());
    drag.UpdateDragPreview(300, 40);
    device.reset();
    EXPECT_FALSE(SameBytes(image, before)) << mode;
    device = std::make_unique<ImageDevice>(&image);
    drag.SetDevice(device.get());
    drag.UpdateDragPreview(310, 200);  // erased, then drawn elsewhere
    drag.EraseDragDisplay();
    device.reset();
    EXPECT_TRUE(SameBytes(image, before)) << mode;
  }
  // The rubber rectangle of a view operation, moved and taken off.
  device = std::make_unique<ImageDevice>(&image);
  drag.SetDevice(device.get());
  drag.ShowViewRect(true, 20, 30, 200, 150);
  device.reset();
  EXPECT_FALSE(SameBytes(image, before));
  device = std::make_unique<ImageDevice>(&image);
  drag.SetDevice(device.get());
  drag.ShowViewRect(true, 20, 30, 260, 190);
  drag.ShowViewRect(false, 0, 0, 0, 0);
  device.reset();
  EXPECT_TRUE(SameBytes(image, before));
  EXPECT_FALSE(drag.ViewRectShown());
  // The key-plan band: a solid white pen in XOR, moved and taken off.
  InvertingRect band;
  device = std::make_unique<ImageDevice>(&image);
  band.Show(device.get(), true, 10, 10, 120, 90, {PenStyle::Solid, 1, 0xFFFFFF}, RasterOp::Xor);
  device.reset();
  EXPECT_FALSE(SameBytes(image, before));
  device = std::make_unique<ImageDevice>(&image);
  band.Show(device.get(), true, 90, 80, 15, 20, {PenStyle::Solid, 1, 0xFFFFFF}, RasterOp::Xor);
  band.Show(device.get(), false, 0, 0, 0, 0);
  device.reset();
  EXPECT_TRUE(SameBytes(image, before));
  DcFree(&dc);
  DcDestroy(&dc);
}

}  // namespace
}  // namespace tv
