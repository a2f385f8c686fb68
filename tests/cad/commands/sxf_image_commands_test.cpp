// The scanned-plan image's move and resize through the command harness.
#include <gtest/gtest.h>

#include "cad/commands/sxf_image_commands.h"
#include "cad/engine/option_readback.h"
#include "cad/formats/sxf/sxf_image.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// Drives the scanned-plan image commands with one image whose top-left corner is (100, 200), 80
// wide, 40 high and unrotated, so it spans x 100 to 180 and y 160 to 200 round the centre (140,
// 180). The tests send a command, click points and read the corners back, index 0 being the
// bottom-left and 3 the top-left. The option nImageOp picks move (0) or resize (1), so it is set
// before the command is sent and put back to 0 when the fixture goes.
struct ImageFixture : CommandFixture {
  ImageFixture() {
    Route(*s.sxfImageCommands);
    opts.nImageOp = 0;
    SxfImageInitRecord(&doc.m_SxfImage);
    doc.m_SxfImage.fileName = std::string("scan.tif");
    SxfImageSetFrame(&doc.m_SxfImage, {100, 200}, 80, 40, 0);
  }
  ~ImageFixture() { opts.nImageOp = 0; }
};

TEST(SxfImageCommands, AClickFarFromTheCornersMovesByTheCentre) {
  ImageFixture f;
  f.cmd(33390);
  EXPECT_EQ(f.prompt(), 850);
  f.click(130, 175);  // inside, far from every corner
  EXPECT_EQ(f.prompt(), 851);
  f.click(0, 0);  // the centre (140, 180) goes here
  const tagSXFIMAGE& img = f.doc.m_SxfImage;
  // The centre goes from (140, 180) to (0, 0), a shift of (-140, -180), which takes the top-left
  // corner (100, 200) to (-40, 20).
  EXPECT_NEAR(img.corners[3].x, -40, 1e-9);
  EXPECT_NEAR(img.corners[3].y, 20, 1e-9);
  EXPECT_EQ(f.step(), 1);
}

TEST(SxfImageCommands, AClickOnACornerMovesThatCorner) {
  ImageFixture f;
  f.cmd(33390);
  f.click(100, 200);  // top-left
  f.click(0, 0);
  EXPECT_NEAR(f.doc.m_SxfImage.corners[3].x, 0, 1e-9);
  EXPECT_NEAR(f.doc.m_SxfImage.corners[3].y, 0, 1e-9);
}

TEST(SxfImageCommands, ResizeFromTheBarKeepsARectangle) {
  ImageFixture f;
  f.opts.nImageOp = 1;
  f.cmd(33390);
  EXPECT_EQ(f.prompt(), 852);
  f.click(180, 200);  // top-right
  EXPECT_EQ(f.prompt(), 853);
  f.click(200, 230);
  const tagSXFIMAGE& img = f.doc.m_SxfImage;
  // Measured from the fixed corner (100, 160) to the click (200, 230): 100 wide, 70 high.
  EXPECT_NEAR(img.width, 100, 1e-9);
  EXPECT_NEAR(img.height, 70, 1e-9);
  EXPECT_NEAR(img.angle, 0, 1e-9);
  EXPECT_NEAR(img.corners[0].x, 100, 1e-9);  // the opposite corner stays
  EXPECT_NEAR(img.corners[0].y, 160, 1e-9);
}

TEST(SxfImageCommands, DeleteAsksFirst) {
  ImageFixture f;
  std::vector<std::string> asked;
  bool answer = false;
  // The hook captures answer by reference, so one hook refuses first and accepts the second time.
  f.s.sxfImageCommands->Hooks().askYesNo = [&](const std::string& t) {
    asked.push_back(t);
    return answer;
  };
  f.cmd(33392);
  EXPECT_TRUE(SxfImageIsLive(&f.doc.m_SxfImage));
  answer = true;
  f.cmd(33392);
  EXPECT_FALSE(SxfImageIsLive(&f.doc.m_SxfImage));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(asked[0].find("scan.tif"), std::string::npos);
}

}  // namespace
}  // namespace tv::cmdtest
