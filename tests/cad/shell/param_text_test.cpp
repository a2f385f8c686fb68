// Parameter texts: the id mapping, produce and load round trips through
// the settings, the leading text-format number, the hatch pitch scale
// rule, the arrow's two forms, hexadecimal flag words and texts that stop
// matching part-way.
#include <gtest/gtest.h>

#include <string>

#include "cad/commands/corner_commands.h"
#include "cad/shell/custom/param_text.h"

namespace tv {
namespace {

struct Fixture {
  ParamValues values;
  ParamContext ctx;
  int textFormat = 2;
  double scale = 1;
  bool hatchScale = false;
  Fixture() {
    ctx.values = &values;
    ctx.textFormat = [this] { return textFormat; };
    ctx.setTextFormat = [this](int n) { textFormat = n; };
    ctx.hatchScaleOn = [this] { return hatchScale; };
    ctx.drawingScale = [this] { return scale; };
    ctx.hatchPattern8 = [] { return false; };
  }
  std::string Produce(unsigned* id) { return CmdExchangeParamText(nullptr, id, ctx); }
  void Load(const std::string& text, unsigned* id) { CmdExchangeParamText(text.c_str(), id, ctx); }
};

TEST(ParamText, MappedIdsBecomeTheirCanonicalId) {
  const struct {
    unsigned id, canonical;
  } cases[] = {{32813, 32812}, {32812, 32812}, {33168, 33168}, {32844, 32843}, {32848, 32847},
               {33176, 32899}, {33175, 32898}, {33160, 32903}, {33467, 33464}, {32831, 32823},
               {33141, 33140}};
  for (const auto& c : cases) {
    Fixture f;
    unsigned id = c.id;
    f.Produce(&id);
    EXPECT_EQ(id, c.canonical) << c.id;
    EXPECT_EQ(ParamCanonicalId(c.id), c.canonical) << c.id;
  }
  // An id outside the table gives no text and stays as it is.
  Fixture f;
  unsigned id = 12345;
  EXPECT_EQ(f.Produce(&id), "");
  EXPECT_EQ(id, 12345u);
  EXPECT_EQ(ParamCanonicalId(12345), 0u);
}

TEST(ParamText, RectangleMemoryStoresTheCanonicalRectangle) {
  Fixture f;
  unsigned id = 32813;
  f.Load("1,12.5,7,4,0,1", &id);
  EXPECT_EQ(id, 32812u);
  unsigned again = 32813;
  EXPECT_EQ(f.Produce(&again), "1,12.5,7,4,0,1");
  EXPECT_EQ(again, 32812u);
}

TEST(ParamText, TheLeadingTextFormatNumber) {
  const struct {
    const char* text;
    int format, replay;
  } cases[] = {{"12,1,2.5", 2, -1}, {"3,1,2.5", 3, 3}, {"0,1,2.5", 0, 0}, {"-1,1,2.5", 2, -1}};
  for (const auto& c : cases) {
    Fixture f;
    unsigned id = 32845;
    f.Load(c.text, &id);
    EXPECT_EQ(f.textFormat, c.format) << c.text;
    EXPECT_EQ(f.ctx.replayTextFormat, c.replay) << c.text;
    // The other values are loaded either way; the first is written from
    // the current number.
    f.textFormat = 5;
    EXPECT_EQ(f.Produce(&id), "5,1,2.5") << c.text;
    EXPECT_EQ(f.ctx.replayTextFormat, -1);
  }
}

TEST(ParamText, HatchPitchFollowsTheDrawingScale) {
  const struct {
    bool option;
    double produceScale, loadScale;
    const char* written;
    double pitch1;  // stored after loading
  } cases[] = {
      {true, 50, 100, "1,2,3,100,50,45,0,1,50", 1.0},  // halves: 2 → 1
      {true, 50, 50, "1,2,3,100,50,45,0,1,50", 2.0},
      {false, 50, 100, "1,2,3,2,1,45,0,1,1", 2.0},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.hatchScale = c.option;
    f.values.Set("32823.0", 1);
    f.values.Set("32823.1", 2);
    f.values.Set("32823.2", 3);
    f.values.Set("hatch.pitch1", 2);
    f.values.Set("hatch.pitch2", 1);
    f.values.Set("32823.5", 45);
    f.values.Set("32823.7", 1);
    f.scale = c.produceScale;
    unsigned id = 32823;
    const std::string text = f.Produce(&id);
    EXPECT_EQ(text, c.written);
    f.scale = c.loadScale;
    f.values.Set("hatch.pitch1", 99);
    f.Load(text, &id);
    EXPECT_DOUBLE_EQ(f.values.Get("hatch.pitch1"), c.pitch1) << c.written;
    EXPECT_DOUBLE_EQ(f.values.Get("hatch.pitch2"), c.pitch1 / 2) << c.written;
  }
  // The hatch change shares the pitch values and puts them third and fourth.
  Fixture f;
  f.values.Set("hatch.pitch1", 4);
  unsigned id = 33074;
  EXPECT_EQ(f.Produce(&id), "0,0,4,0,0,1");
}

TEST(ParamText, ArrowShortAndLongForms) {
  Fixture f;
  unsigned id = 33141;
  f.Load("0,2.5,30,1,2", &id);
  EXPECT_EQ(id, 33140u);
  EXPECT_EQ(f.values.Get("33140.0"), 0);
  EXPECT_EQ(f.values.Get("33140.1"), 2.5);
  EXPECT_EQ(f.values.Get("33140.4"), 2);
  EXPECT_EQ(f.Produce(&id), "0,2.5,30,1,2");
  f.Load("1,7", &id);
  EXPECT_EQ(f.values.Get("33140.0"), 1);
  EXPECT_EQ(f.values.Get("33140.1"), 2.5);  // the long form's values stay
  EXPECT_EQ(f.Produce(&id), "1,7");
}

TEST(ParamText, HexadecimalFlagWords) {
  Fixture f;
  unsigned id = 32881;
  f.Load("1f0a", &id);
  EXPECT_EQ(f.Produce(&id), "1f0a");
  id = 32882;
  f.Load("ff,3", &id);
  EXPECT_EQ(f.Produce(&id), "ff");
}

TEST(ParamText, ValuesStopAtTheFirstMismatchAndSharedValuesFollow) {
  Fixture f;
  unsigned id = 32799;
  f.Load("1,2,3,4,5", &id);
  id = 32800;
  f.Load("9,x,7", &id);  // only the first value matches
  id = 32799;
  EXPECT_EQ(f.Produce(&id), "9,2,3,4,5");
  // Every move and copy row shares its first value.
  id = 32894;
  f.Load("3,1,1,1,0,1", &id);
  id = 32903;
  EXPECT_EQ(f.Produce(&id), "3,0");
  // The pattern placement's fourth value also becomes the part's third.
  id = 33459;
  f.Load("1,0,2,5", &id);
  id = 32918;
  EXPECT_EQ(f.Produce(&id), "2,5,5,0,0");
}

TEST(ParamText, CornerSettingsAreTheCornerCommandsOwn) {
  ParamContext ctx;  // the program's values
  const int first = g_CornerChangeFirst;
  const double length = g_ChamferLength;
  unsigned id = 32861;
  CmdExchangeParamText("1,3.5,45,2,2", &id, ctx);
  EXPECT_EQ(g_CornerChangeFirst, 1);
  EXPECT_EQ(g_ChamferLength, 3.5);
  EXPECT_EQ(g_ChamferMethod, 2);
  id = 32863;
  EXPECT_EQ(CmdExchangeParamText(nullptr, &id, ctx).substr(0, 2), "1,");
  g_CornerChangeFirst = first;
  g_ChamferLength = length;
}

}  // namespace
}  // namespace tv
