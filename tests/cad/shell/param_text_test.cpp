// Parameter texts: the id mapping, produce and load round trips through
// the settings, the leading text-format number, the hatch pitch scale
// rule, the arrow's two forms, hexadecimal flag words and texts that stop
// matching part-way.
#include <gtest/gtest.h>

#include <string>

#include <functional>
#include <vector>

#include "cad/annotation/hatch_settings.h"
#include "cad/annotation/text_edit_commands.h"
#include "cad/commands/arc_commands.h"
#include "cad/commands/circle_options.h"
#include "cad/commands/cloud_commands.h"
#include "cad/commands/corner_commands.h"
#include "cad/commands/curve_options.h"
#include "cad/commands/ellipse_options.h"
#include "cad/commands/extend_commands.h"
#include "cad/commands/line_options.h"
#include "cad/commands/move_commands.h"
#include "cad/commands/offset_commands.h"
#include "cad/commands/point_options.h"
#include "cad/commands/shape_options.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/program_settings.h"
#include "cad/layers/attr_engine.h"
#include "cad/parts/part_placement.h"
#include "cad/engine/program_settings.h"
#include "cad/shell/custom/param_text.h"

namespace tv {
namespace {

// Loads parameter texts into settings and produces them again, through one exchange function that
// does both. Fixture keeps the values in a plain ParamValues store and answers the context's
// questions about text format, scale and hatch option from its own members, so a test steers them
// by assignment. Its callbacks hold a pointer to the fixture, which therefore must not be copied
// or moved. The last two tests use a context with the program's settings instead, where each value
// belongs to its owner's structure.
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
  // A null text asks for the current values as text. The id goes in by pointer because the call
  // may replace it with its canonical id.
  std::string Produce(unsigned* id) { return CmdExchangeParamText(nullptr, id, ctx); }
  // The same function with a text stores the values; here too the id may come back changed.
  void Load(const std::string& text, unsigned* id) { CmdExchangeParamText(text.c_str(), id, ctx); }
};

// Several commands share one row of values: 32813 becomes 32812, while an id that is already
// canonical stays.
TEST(ParamText, MappedIdsBecomeTheirCanonicalId) {
  const struct {
    unsigned id, canonical;
  } cases[] = {{32813, 32812}, {32812, 32812}, {33168, 33168}, {32844, 32843}, {32848, 32847},
               {33176, 32899}, {33175, 32898}, {33160, 32903}, {33467, 33464}, {32831, 32823},
               {33141, 33140}};
  for (const auto& c : cases) {
    Fixture f;
    unsigned id = c.id;
    // The produced text is ignored here; the call is made for its effect on id.
    f.Produce(&id);
    EXPECT_EQ(id, c.canonical) << c.id;
    EXPECT_EQ(ParamCanonicalId(c.id), c.canonical) << c.id;
  }
  // An id outside the table gives no text and stays as it is.
  Fixture f;
  // ParamCanonicalId reports an unknown id as 0, whereas the exchange leaves the caller's variable
  // alone.
  unsigned id = 12345;
  EXPECT_EQ(f.Produce(&id), "");
  EXPECT_EQ(id, 12345u);
  EXPECT_EQ(ParamCanonicalId(12345), 0u);
}

// The text is loaded and produced under 32813 both times; each call must arrive at the same values
// of 32812.
TEST(ParamText, RectangleMemoryStoresTheCanonicalRectangle) {
  Fixture f;
  unsigned id = 32813;
  f.Load("1,12.5,7,4,0,1", &id);
  EXPECT_EQ(id, 32812u);
  unsigned again = 32813;
  EXPECT_EQ(f.Produce(&again), "1,12.5,7,4,0,1");
  EXPECT_EQ(again, 32812u);
}

// The first number is taken only when it is a usable format: 3 and 0 go into the current format
// and into replayTextFormat. With 12 or -1 the format keeps the fixture's 2 and replayTextFormat
// is -1.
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
    // Producing writes the format that is current now, 5, not the number that was loaded.
    EXPECT_EQ(f.Produce(&id), "5,1,2.5") << c.text;
    // Producing also clears the replay number, which was 3 or 0 after two of the loads.
    EXPECT_EQ(f.ctx.replayTextFormat, -1);
  }
}

// With the option on, the text holds pitch times drawing scale, and loading divides by the scale
// then in force. Pitches 2 and 1 at scale 50 are written as 100 and 50; loaded at scale 100 they
// become 1 and 0.5. With the option off they pass unchanged, and the last value is 1 instead of
// the scale.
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
    // The pitches are stored under names of their own rather than under the row's id, so that the
    // hatch change, 33074, finds the same values.
    f.values.Set("hatch.pitch1", 2);
    f.values.Set("hatch.pitch2", 1);
    f.values.Set("32823.5", 45);
    f.values.Set("32823.7", 1);
    f.scale = c.produceScale;
    unsigned id = 32823;
    const std::string text = f.Produce(&id);
    EXPECT_EQ(text, c.written);
    f.scale = c.loadScale;
    // Overwritten before loading, so the expected pitch can only come from the text.
    f.values.Set("hatch.pitch1", 99);
    f.Load(text, &id);
    EXPECT_DOUBLE_EQ(f.values.Get("hatch.pitch1"), c.pitch1) << c.written;
    // The second pitch started as half the first, and scaling must keep that ratio.
    EXPECT_DOUBLE_EQ(f.values.Get("hatch.pitch2"), c.pitch1 / 2) << c.written;
  }
  // The hatch change shares the pitch values and puts them third and fourth.
  Fixture f;
  f.values.Set("hatch.pitch1", 4);
  unsigned id = 33074;
  EXPECT_EQ(f.Produce(&id), "0,0,4,0,0,1");
}

// The first value chooses the form: 0 is followed by four more values, 1 by a single one.
// Producing follows the form loaded last.
TEST(ParamText, ArrowShortAndLongForms) {
  Fixture f;
  unsigned id = 33141;
  f.Load("0,2.5,30,1,2", &id);
  EXPECT_EQ(id, 33140u);
  EXPECT_EQ(f.values.Get("33140.0"), 0);
  EXPECT_EQ(f.values.Get("33140.1"), 2.5);
  EXPECT_EQ(f.values.Get("33140.4"), 2);
  EXPECT_EQ(f.Produce(&id), "0,2.5,30,1,2");
  // The 7 belongs to the short form and has its own place, so it does not overwrite the 2.5 of the
  // long form.
  f.Load("1,7", &id);
  EXPECT_EQ(f.values.Get("33140.0"), 1);
  EXPECT_EQ(f.values.Get("33140.1"), 2.5);  // the long form's values stay
  EXPECT_EQ(f.Produce(&id), "1,7");
}

// Flag words are read and written as hexadecimal without a prefix, in lower case. The second value
// given to 32882 is not part of its text, so "ff,3" comes back as "ff".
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
  // Reading stops at the x, so the 7 behind it is never used. The 9 is already stored by then and
  // stays, and 32799 shows it because both rows share their first value.
  f.Load("9,x,7", &id);  // only the first value matches
  id = 32799;
  EXPECT_EQ(f.Produce(&id), "9,2,3,4,5");
  // Every move and copy row shares its first value.
  id = 32894;
  // 3 is loaded through 32894 and then appears as the first value of 32903, whose own second value
  // is still 0.
  f.Load("3,1,1,1,0,1", &id);
  id = 32903;
  EXPECT_EQ(f.Produce(&id), "3,0");
  // The pattern placement's fourth value also becomes the part's third.
  id = 33459;
  // The third value, 2, becomes the first of 32918 and the fourth, 5, both its second and third,
  // which gives "2,5,5,0,0".
  f.Load("1,0,2,5", &id);
  id = 32918;
  EXPECT_EQ(f.Produce(&id), "2,5,5,0,0");
}

TEST(ParamText, CornerSettingsAreTheCornerCommandsOwn) {
  // Stays bound to the program's table after the test.
  static ProgramSettings program;
  // Without a ParamValues store the values come from the program's settings, so the results can be
  // read from the corner structure directly.
  ParamContext ctx;  // the program's values
  ctx.program = &program;
  unsigned id = 32861;
  CmdExchangeParamText("1,3.5,45,2,2", &id, ctx);
  EXPECT_EQ(program.corner.CornerChangeFirst, 1);
  EXPECT_EQ(program.corner.ChamferLength, 3.5);
  EXPECT_EQ(program.corner.ChamferMethod, 2);
  id = 32863;
  // Only the first value is compared: it is the 1 loaded through 32861, which 32863 shares.
  EXPECT_EQ(CmdExchangeParamText(nullptr, &id, ctx).substr(0, 2), "1,");
}

// Each bound row: its text loads into the owner's own setting, and the
// text produced from the settings is the same text again.
TEST(ParamText, BoundRowsRoundTripThroughTheOwnersSettings) {
  using Get = std::function<double()>;
  // The owners are functions rather than values, because the table is built before any text is
  // loaded; each one reads its setting when called, after the load.
  struct Case {
    unsigned id;
    std::string text;
    std::vector<std::pair<Get, double>> owners;
  };
  // The program's settings whose option values the texts name (they stay
  // bound to the program's table after the test).
  static ProgramSettings prog;
  // Each text must be in the exact form the producer writes, since it is compared as a whole
  // afterwards. The owners name only some of a row's values; the rest are covered by that
  // comparison. Flag words are hexadecimal, so "1f" is 31, and rows such as 32812 also check the
  // option bar's copy of the loaded values.
  const Case cases[] = {
      {32799,
       "1.5,-2,45,0,1",
       {{[&] { return prog.options.linePair[0]; }, 1.5},
        {[&] { return prog.options.linePair[1]; }, -2},
        {[&] { return prog.optionCommands.DragAnglePitch; }, 45},
        {[&] { return prog.options.bEnvelope; }, 1}}},
      {32800, "1.5,-2,45,0,3.25", {{[&] { return prog.options.cornerRadius; }, 3.25}}},
      {32801, "1", {{[&] { return prog.options.nHvLineDirection; }, 1}}},
      {32804,
       "12,0,3,2",
       {{[&] { return prog.options.parallelDistance; }, 12},
        {[&] { return prog.options.doubleLineWidth; }, 3},
        {[&] { return prog.options.nParallelMethod; }, 2}}},
      {32805,
       "4,2.5,1,1",
       {{[&] { return prog.options.copyCount; }, 4},
        {[&] { return prog.options.copyInterval; }, 2.5},
        {[&] { return prog.options.bThroughPoint; }, 1},
        {[&] { return prog.options.bCopyContinuous; }, 1}}},
      {32806,
       "0,7,9",
       {{[&] { return prog.edit.OffsetDistance1; }, 7},
        {[&] { return prog.edit.OffsetDistance2; }, 9}}},
      {32807,
       "1,30,100",
       {{[&] { return prog.options.bTwoPointAngle; }, 1},
        {[&] { return prog.optionCommands.AngleLineAngle; }, 30},
        {[&] { return prog.options.angleLineLength; }, 100}}},
      {32808,
       "5,1",
       {{[&] { return prog.options.divisionCount; }, 5},
        {[&] { return prog.options.bBothEnds; }, 1}}},
      {32809,
       "3,1",
       {{[&] { return prog.options.midLineCount; }, 3},
        {[&] { return prog.options.bAngleDivision; }, 1}}},
      {32810,
       "1,60",
       {{[&] { return prog.options.bTangentAngle; }, 1},
        {[&] { return prog.options.tangentAngle; }, 60}}},
      {32812,
       "1,12.5,7,4,1,1",
       {{[&] { return prog.shape.RectangleBySides; }, 1},
        {[&] { return prog.shape.RectangleWidth; }, 12.5},
        {[&] { return prog.shape.RectangleHeight; }, 7},
        {[&] { return prog.shape.RectangleAnchor; }, 4},
        {[&] { return prog.shape.ShapeAsLines; }, 1},
        // The bar shows what was loaded.
        {[&] { return prog.options.rectSize[0]; }, 12.5},
        {[&] { return prog.options.bRectCoord; }, 1}}},
      {32814,
       "20,1,6,15,1,0",
       {{[&] { return prog.shape.PolygonSize; }, 20},
        {[&] { return prog.shape.PolygonSizeIsSide; }, 1},
        {[&] { return prog.shape.PolygonCorners; }, 6},
        {[&] { return prog.shape.PolygonStartAngle; }, 15},
        {[&] { return prog.shape.PolygonUseStartAngle; }, 1},
        {[&] { return prog.shape.ShapeAsLines; }, 0}}},
      {32815, "1", {{[&] { return prog.shape.TriangleBySides; }, 1}}},
      {32836,
       "1,25,10,90",
       {{[&] { return prog.options.bCircleCoord; }, 1},
        {[&] { return prog.options.circleRadius; }, 25},
        {[&] { return prog.options.circleStartAngle; }, 10},
        {[&] { return prog.options.circleOpenAngle; }, 90}}},
      {32838, "25,1", {{[&] { return prog.options.bArcMode; }, 1}}},
      {33218, "2", {{[&] { return prog.options.nArcKind; }, 2}}},
      {32955,
       "1,30,20,15,0,180",
       {{[&] { return prog.options.bEllipseCoord; }, 1},
        {[&] { return prog.options.ellipseAxes[0]; }, 30},
        {[&] { return prog.options.ellipseAxes[1]; }, 20},
        {[&] { return prog.options.ellipseAxisAngle; }, 15},
        {[&] { return prog.options.ellipseOpenAngle; }, 180}}},
      {32962,
       "3,40,100,5,2,1",
       {{[&] { return prog.options.nCurveType; }, 3},
        {[&] { return prog.options.curveDivision; }, 40},
        {[&] { return prog.options.wave[0]; }, 100},
        {[&] { return prog.options.wave[1]; }, 5},
        {[&] { return prog.options.wave[2]; }, 2},
        {[&] { return prog.options.nClosedCurve; }, 1}}},
      {32854, "3", {{[&] { return prog.options.nMarkerKind; }, 3}}},
      {33399,
       "1,1,8,2",
       {{[&] { return prog.options.nCloudType; }, 1},
        {[&] { return prog.options.nCloudConvex; }, 1},
        {[&] { return prog.options.cloudChord; }, 8},
        {[&] { return prog.options.cloudHeight; }, 2}}},
      {32857, "12.5", {{[&] { return prog.edit.ExtendLength; }, 12.5}}},
      {32894,
       "3,45,2,0.5,1,0",
       {{[&] { return prog.options.copyCount; }, 3},
        {[&] { return prog.options.freeMoveAngle; }, 45},
        {[&] { return prog.options.freeMoveScale[0]; }, 2},
        {[&] { return prog.options.freeMoveScale[1]; }, 0.5},
        {[&] { return prog.options.bMoveOrigin; }, 1}}},
      {32896,
       "2,0,100,-50",
       {{[&] { return prog.options.relativePair[0]; }, 100},
        {[&] { return prog.options.relativePair[1]; }, -50}}},
      {32898,
       "1,1,0,90",
       {{[&] { return prog.options.bRotationAngle; }, 1},
        {[&] { return prog.options.rotationAngle; }, 90}}},
      {32900,
       "1,1,2,3,0,0",
       {{[&] { return prog.options.bScaleRatio; }, 1},
        {[&] { return prog.options.scaleRatio[0]; }, 2},
        {[&] { return prog.options.scaleRatio[1]; }, 3},
        {[&] { return prog.options.bScaleXyEqual; }, 0}}},
      {32902, "1,2", {{[&] { return prog.options.nMirrorKind; }, 2}}},
      {32906, "15", {{[&] { return prog.options.moveDistance; }, 15}}},
      {33076,
       "1,30",
       {{[&] { return prog.options.nShearDirection; }, 1},
        {[&] { return prog.options.shearAngle; }, 30}}},
      {32916, "2", {{[&] { return prog.options.nTextEditMode; }, 2}}},
      {32922,
       "1,3,0,0,0,0,0",
       {{[&] { return prog.options.nTextMoveMethod; }, 1},
        {[&] { return prog.options.nTextAttach; }, 3}}},
      {32967, "4", {{[&] { return prog.options.nTextAlign; }, 4}}},
      {32881, "1f", {{[&] { return prog.attrCommands.changeFlags; }, 31}}},
      {32882, "13", {{[&] { return prog.attrCommands.takeFlags; }, 0x13}}},
      {32939, "2", {{[&] { return prog.attrCommands.groupMode; }, 2}}},
      {32823,
       "1,3,0,2.5,5,45,0,0,1",
       {{[&] { return prog.hatch.nSubCommand; }, 1},
        {[&] { return CurrentHatchPattern(prog.options); }, 3},
        {[&] { return CurrentHatchSetting(prog.options, prog.hatch).pitch[0]; }, 2.5},
        {[&] { return CurrentHatchSetting(prog.options, prog.hatch).pitch[1]; }, 5},
        {[&] { return CurrentHatchAngle(prog.options); }, 45}}},
      {33464, "1,0", {{[&] { return prog.options.nInsideCutWay; }, 1}}},
      {32934, "2", {{[&] { return prog.options.nScaleAreaOp; }, 2}}},
      {33398, "1", {{[&] { return prog.options.nHatchVertexOp; }, 1}}},
      {33361, "1", {{[&] { return prog.options.nLinkMode; }, 1}}},
      {33446,
       "1,22.5",
       {{[&] { return prog.options.nSlantKind; }, 1},
        {[&] { return prog.options.slantAngle; }, 22.5}}},
      {32971, "15,0", {{[&] { return prog.options.parametricAngle; }, 15}}},
      {33498, "1,0,0", {{[&] { return prog.options.nProjectionMode; }, 1}}},
      {32918,
       "30,2,-2,4,1",
       {{[&] { return prog.part.PartAngle; }, 30},
        {[&] { return prog.part.PartXFactor; }, 2},
        {[&] { return prog.part.PartYFactor; }, -2},
        {[&] { return prog.part.PartRefPosition; }, 4},
        {[&] { return prog.options.partRatio[1]; }, -2}}},
  };
  // Like the corner test, this one leaves ParamValues unset and reads the owners' structures.
  ParamContext ctx;  // the program's values
  ctx.program = &prog;
  // The settings are the program's: put back as they were at the end.
  const OptionValues barBefore = prog.options;
  // Whole copies are taken of options, hatch and attrCommands. The other structures the rows
  // write, such as shape, edit and part, are put back through their texts alone.
  const HatchSettings hatchBefore = prog.hatch;
  const AttrCommandSettings attrBefore = prog.attrCommands;
  // Holds each row's text from before it was loaded, in the order of the loads, for the way back
  // at the end.
  std::vector<std::pair<unsigned, std::string>> before;
  // These two are saved ahead of the loop because the rows overlap. By the time the loop reaches
  // 32902, rows such as 32805 and 32894 have already changed the copy count it shares.
  for (unsigned id : {32902u, 32918u}) {
    unsigned k = id;
    before.emplace_back(id, CmdExchangeParamText(nullptr, &k, ctx));
  }
  for (const Case& c : cases) {
    unsigned id = c.id;
    // Taken just before the row is loaded, so it may already contain shared values set by earlier
    // rows; the reverse order at the end allows for that.
    before.emplace_back(c.id, CmdExchangeParamText(nullptr, &id, ctx));
    CmdExchangeParamText(c.text.c_str(), &id, ctx);
    // The settings are checked before the text is produced again: two mistakes that cancel out
    // could still return the same text.
    for (std::size_t k = 0; k < c.owners.size(); ++k)
      EXPECT_EQ(c.owners[k].first(), c.owners[k].second) << c.id << " value " << k;
    // A fresh copy of the row's own id, since the calls above may have changed the other one.
    unsigned again = c.id;
    EXPECT_EQ(CmdExchangeParamText(nullptr, &again, ctx), c.text) << c.id;
  }
  // The copy count is the first value of every move and copy row.
  unsigned id = 32902;
  // The count was last loaded as 1, by row 32902 itself, so 7 shows that this load arrived.
  CmdExchangeParamText("7,0", &id, ctx);
  EXPECT_EQ(prog.options.copyCount, 7);
  // The figure pattern's third and fourth values are the part's angle
  // and X factor; the fourth also becomes the Y factor.
  id = 33459;
  CmdExchangeParamText("0,0,15,3", &id, ctx);
  EXPECT_EQ(prog.part.PartAngle, 15);
  EXPECT_EQ(prog.part.PartXFactor, 3);
  // Row 32918 left the Y factor at -2, so 3 can only come from the fourth value loaded here.
  EXPECT_EQ(prog.part.PartYFactor, 3);
  // Backwards, so that the oldest text is loaded last and wins where rows share a value. The copy
  // count, for example, is set by several rows, and its final value comes from the text of 32902
  // taken before the loop.
  for (auto it = before.rbegin(); it != before.rend(); ++it) {
    unsigned k = it->first;
    CmdExchangeParamText(it->second.c_str(), &k, ctx);
  }
  prog.hatch = hatchBefore;
  // The structures come after the texts, because loading a text also writes into them; copied back
  // earlier, they would be changed again by the loop above.
  prog.options = barBefore;
  prog.attrCommands = attrBefore;
}

}  // namespace
}  // namespace tv
