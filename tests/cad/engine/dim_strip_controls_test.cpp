// The option-bar controls of the dimension value and slant edits: "原点(&2)"
// of the value move cycles the value's own anchor, "端点からの距離(&2):" of
// the value position and "角度(&3):" of the slant are read back into their
// values, and the buttons over the dimension dialogs take the caption their
// subsystem composes.
#include <gtest/gtest.h>

#include <string>

#include "cad/engine/option_bar_model.h"
#include "common/geometry/geo_textbox.h"
#include "platform/cp932.h"

namespace tv {
namespace {

std::string J(const char* utf8) { return cw::Utf8ToCp932(utf8); }

TEST(DimStripControls, OriginButtonOfTheValueMoveCyclesTheValueAnchorOnly) {
  OptionBarModel m;
  m.values.nTextAnchor = 4;
  m.values.nDimValueAnchor = 7;
  m.BuildOptionBar(672);
  ASSERT_TRUE(m.Find(1388));
  EXPECT_EQ(m.Find(1388)->caption, std::string(GetAnchorName(7)) + "(&2)");
  const int expected[] = {8, 0, 1};
  for (int a : expected) {
    m.Click(1388);
    EXPECT_EQ(m.values.nDimValueAnchor, a);
    EXPECT_EQ(m.Find(1388)->caption, std::string(GetAnchorName(a)) + "(&2)");
  }
  EXPECT_EQ(m.values.nTextAnchor, 4) << "the text commands' anchor stays";
}

TEST(DimStripControls, NumberFieldsAreReadBackWithTheirRange) {
  struct Case {
    int strip;
    unsigned command;
    int control;
    const char* typed;
    double expected;  // the value after the read-back (old value: 0.5 / 0)
  };
  const Case cases[] = {
      {690, 33469, 1237, "2.5", 2.5},   {690, 33470, 1237, "0", 0},
      {690, 33469, 1237, "1000", 1000}, {690, 33469, 1237, "1000.5", 0.5},
      {690, 33469, 1237, "-1", 0.5},    {690, 33469, 1237, "x", 0.5},
      {680, 33446, 1230, "30", 30},     {680, 33447, 1230, "-15", -15},
  };
  for (const Case& c : cases) {
    OptionBarModel m;
    m.values.valueEndDistance = 0.5;
    m.values.slantAngle = 0;
    m.command = c.command;
    m.BuildOptionBar(c.strip);
    ASSERT_TRUE(m.Find(c.control)) << c.strip;
    if (c.strip == 690) {
      EXPECT_EQ(m.Find(c.control)->text, "0.5") << "the program's value shows";
    }
    m.TypeText(c.control, c.typed);
    m.ReadValues(c.command);
    const double got = c.strip == 690 ? m.values.valueEndDistance : m.values.slantAngle;
    EXPECT_DOUBLE_EQ(got, c.expected) << c.typed;
  }
}

TEST(DimStripControls, ComposedCaptionsOfTheDialogButtons) {
  struct Case {
    int strip, control;
    std::string tail;
  };
  const Case cases[] = {
      {503, 1407, "(&6)"}, {550, 1407, "(&6)"}, {507, 1410, "(&5)"}, {508, 1412, "(&5)"}};
  for (const Case& c : cases) {
    OptionBarModel m;
    m.hooks.buttonCaption = [](int id) {
      return id == 1407 ? J("始点=1") : id == 1410 ? J("半径=5") : J("線上");
    };
    m.BuildOptionBar(c.strip);
    ASSERT_TRUE(m.Find(c.control)) << c.strip;
    const std::string text = c.control == 1407   ? J("始点=1")
                             : c.control == 1410 ? J("半径=5")
                                                 : J("線上");
    EXPECT_EQ(m.Find(c.control)->caption, text + c.tail) << c.strip;
  }
  OptionBarModel plain;  // no hook: the template's caption
  plain.BuildOptionBar(503);
  EXPECT_EQ(plain.Find(1407)->caption, "(&6)");
}

}  // namespace
}  // namespace tv
