// The command parameters of the option bar kept in the profile.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cad/engine/option_readback.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/settings/option_settings.h"
#include "shell_test_util.h"

using namespace shelltest;

namespace {

// Option bar values are saved to a profile in a temporary folder and loaded back, to check exact
// numbers, ranges and the handling of damaged text. Each test makes its own Fixture, whose folder
// has to exist before the profile is opened in it, hence the member order. LoadFrom binds the
// setting rows to a set of values, loads all groups and returns the result, so a test chooses the
// values that stand there before loading.
struct Fixture {
  TempFolder tmp;
  cw::Profile profile{"Tevara7", tmp.Path() / "config"};
  FakeHost host;
};

// Loads a fresh set of option values from the profile.
tv::OptionValues LoadFrom(Fixture& f, tv::OptionValues start = {}) {
  tv::DrawAppSettings app(f.profile, f.host);
  // The rows write into start, so the pointer must stay valid until the load below has finished.
  app.AddSettingRows(tv::OptionSettingRows(), &start);
  app.LoadSaveSettings(tv::kSettingsLoadAll);
  return start;
}

}  // namespace

TEST(OptionSettings, ValuesRoundTripThroughTheProfileAtExit) {
  Fixture f;
  tv::OptionValues v;
  v.linePair[0] = 1234.5678901234;
  v.linePair[1] = -0.1;
  v.wave[2] = 3.25;
  v.hatchAngle = 30.000001;
  v.copyCount = 7;
  v.nPartAnchor = 8;
  v.bDimParallel = 1;
  v.nMarkerKind = 5;
  v.nElevationBaseY = 8;
  // Values of strips added later than the first rows.
  v.angleLineLength = 2500;
  v.valueEndDistance = 1.5;
  v.freeMoveAngle = 45;
  v.freeMoveScale[1] = 0.5;
  v.nDimValueAnchor = 4;
  v.coordFileFactor = 100;
  {
    tv::DrawAppSettings app(f.profile, f.host);
    app.AddSettingRows(tv::OptionSettingRows(), &v);
    // Saving the general group writes these rows; the next test shows that the options group does
    // not.
    app.LoadSaveSettings(tv::kGroupGeneral);
  }
  // An array is one text with a blank between its numbers, and with enough digits to read back
  // exactly. That is why the comparisons below need no tolerance.
  EXPECT_EQ(f.profile.GetString(tv::kOptionSection, "linePair"), "1234.5678901234 -0.1");
  tv::OptionValues back = LoadFrom(f);
  EXPECT_EQ(back.linePair[0], 1234.5678901234);
  EXPECT_EQ(back.linePair[1], -0.1);
  EXPECT_EQ(back.wave[2], 3.25);
  EXPECT_EQ(back.hatchAngle, 30.000001);
  EXPECT_EQ(back.copyCount, 7);
  EXPECT_EQ(back.nPartAnchor, 8);
  EXPECT_EQ(back.bDimParallel, 1);
  EXPECT_EQ(back.nMarkerKind, 5);
  EXPECT_EQ(back.nElevationBaseY, 8);
  EXPECT_EQ(back.angleLineLength, 2500);
  EXPECT_EQ(back.valueEndDistance, 1.5);
  EXPECT_EQ(back.freeMoveAngle, 45);
  // Never set above, so this is the default; only the second scale was changed to 0.5.
  EXPECT_EQ(back.freeMoveScale[0], 1);
  EXPECT_EQ(back.freeMoveScale[1], 0.5);
  EXPECT_EQ(back.nDimValueAnchor, 4);
  EXPECT_EQ(back.coordFileFactor, 100);
}

TEST(OptionSettings, OtherGroupsDoNotWriteTheParameters) {
  Fixture f;
  tv::OptionValues v;
  tv::DrawAppSettings app(f.profile, f.host);
  app.AddSettingRows(tv::OptionSettingRows(), &v);
  app.LoadSaveSettings(tv::kGroupOptions);
  EXPECT_FALSE(f.profile.HasValue(tv::kOptionSection, "hatchAngle"));
}

// A text counts only when all of it is a number within range. An array needs exactly its own count
// of numbers, all usable: "1 nan" resets both values of linePair, not just the second.
TEST(OptionSettings, DamagedValuesLoadAsTheDefault) {
  struct Case {
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {"hatchAngle", "nan"},        {"hatchAngle", "inf"},   {"hatchAngle", "1e400"},
      {"hatchAngle", "abc"},        {"hatchAngle", ""},      {"hatchAngle", "30 degrees"},
      {"hatchAngle", "1e7"},        {"hatchAngle", "30,5"},  {"linePair", "5"},
      {"linePair", "1 nan"},        {"linePair", "1 2 3"},   {"copyCount", "1.5"},
      {"copyCount", "99999999999"}, {"copyCount", "1001"},   {"copyCount", "-1"},
      {"nMarkerKind", "0"},         {"nMarkerKind", "8"},    {"bDimParallel", "2"},
      {"nPartAnchor", "-2"},        {"polygonCorners", "2"}, {"wave", "1 2"},
  };
  const tv::OptionValues defaults;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = \"" + c.text + "\"");
    Fixture f;
    f.profile.WriteString(tv::kOptionSection, c.key, c.text);
    // Start away from the defaults: a damaged value must not keep them either.
    tv::OptionValues start;
    start.hatchAngle = 12;
    start.linePair[0] = start.linePair[1] = 7;
    start.copyCount = 9;
    start.nMarkerKind = 3;
    start.bDimParallel = 1;
    start.nPartAnchor = 4;
    start.polygonCorners = 6;
    start.wave[0] = start.wave[1] = start.wave[2] = 5;
    tv::OptionValues got = LoadFrom(f, start);
    // Every field is checked in each case: the damaged one falls back to its default, and so do
    // those whose keys are missing from the profile.
    EXPECT_EQ(got.hatchAngle, defaults.hatchAngle);
    EXPECT_EQ(got.linePair[0], defaults.linePair[0]);
    EXPECT_EQ(got.linePair[1], defaults.linePair[1]);
    EXPECT_EQ(got.copyCount, defaults.copyCount);
    EXPECT_EQ(got.nMarkerKind, defaults.nMarkerKind);
    EXPECT_EQ(got.bDimParallel, defaults.bDimParallel);
    EXPECT_EQ(got.nPartAnchor, defaults.nPartAnchor);
    EXPECT_EQ(got.polygonCorners, defaults.polygonCorners);
    EXPECT_EQ(got.wave[0], defaults.wave[0]);
  }
}

// The limits themselves are valid: copyCount takes 1000 but not 1001, nPartAnchor takes -1 but not
// -2. Blanks around a number are allowed.
TEST(OptionSettings, ValuesAtTheEdgesOfTheirRangesLoad) {
  Fixture f;
  f.profile.WriteString(tv::kOptionSection, "copyCount", "1000");
  f.profile.WriteString(tv::kOptionSection, "nPartAnchor", " -1 ");
  f.profile.WriteString(tv::kOptionSection, "hatchAngle", "-1e6");
  tv::OptionValues got = LoadFrom(f);
  EXPECT_EQ(got.copyCount, 1000);
  EXPECT_EQ(got.nPartAnchor, -1);
  EXPECT_EQ(got.hatchAngle, -1e6);
}

// The two numbers are judged one by one, and an unusable one keeps the current value. From 4 and
// 1, the pair 1001 and 1000 gives 4 and 1000, since only the first is over the limit; zero,
// negative and NaN are refused too.
TEST(OptionSettings, CloudPairTakesOnlyUsableNumbers) {
  struct Case {
    double stored[2];
    double chord, height;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {{10, 2.5}, 10, 2.5},
      {{nan, 3}, 4, 3},
      {{0, -1}, 4, 1},
      {{1001, 1000}, 4, 1000},
  };
  for (const Case& c : cases) {
    tv::OptionValues v;
    v.cloudChord = 4;
    v.cloudHeight = 1;
    tv::TakeCloudPair(c.stored, v);
    EXPECT_EQ(v.cloudChord, c.chord);
    EXPECT_EQ(v.cloudHeight, c.height);
  }
}
