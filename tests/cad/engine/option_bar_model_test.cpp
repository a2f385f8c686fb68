// The option bar's model: building strips, the command button, the numeric
// combo protocol, Enter and right clicks, the strip templates against the
// controls the commands use, and bad input in every field.
#include "cad/engine/option_bar_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "cad/engine/number_input.h"
#include "platform/cp932.h"
#include "tests/cad/engine/harness/engine_harness.h"

namespace tv {
namespace {

// Drives an OptionBarModel without a window: a test sets the running command, stored values and
// hooks, builds a strip by its number, acts on controls by id, then reads back the values, drag
// inputs, captions or ids the hooks recorded. What a build should show has to be stored before
// BuildOptionBar. The strip tests instead compare the resource tables with data files. Japanese
// text is compared as CP932 bytes, so expected literals go through J first.
std::string J(const char* utf8) { return cw::Utf8ToCp932(utf8); }

// Strip number 0 asks for the present strip again. Strips 486 and 528 must ignore that request,
// while 404, 593 and 498 build once more. In both cases the template number and the pair 7, 9 of
// the first call stay, so the 1 and 2 passed with 0 must not be stored.
TEST(OptionBarModel, RebuildWithTemplateZero) {
  struct Case {
    int strip;
    bool rebuilds;
  };
  const Case cases[] = {{486, false}, {528, false}, {404, true}, {593, true}, {498, true}};
  for (const Case& c : cases) {
    OptionBarModel m;
    const std::string title = "plan";
    m.BuildOptionBar(c.strip, 7, 9, &title);
    const int builds = m.BuildCount();
    m.BuildOptionBar(0, 1, 2);
    EXPECT_EQ(m.BuildCount(), builds + (c.rebuilds ? 1 : 0)) << c.strip;
    EXPECT_EQ(m.Template(), c.strip);
    EXPECT_EQ(m.ValueLo(), 7) << c.strip;  // the value first given
    EXPECT_EQ(m.ValueHi(), 9) << c.strip;
  }
}

// The cases fix the rule: take what follows the last line break, then cut at the last slash,
// unless that slash is the first character. So "a\nb\nc/d/e" gives "c/d/e" and then "c/d", while
// "/abc" stays whole.
TEST(OptionBarModel, CommandButtonCaption) {
  const std::pair<std::string, std::string> cases[] = {
      {J("線太さの切り替え\n線太さ(mm)/設定"), J("線太さ(mm)")},
      {J("長方形"), J("長方形")},
      {"/abc", "/abc"},
      {"tip\n/abc", "/abc"},
      {"a\nb\nc/d/e", "c/d"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(CommandButtonText(in), out) << in;
}

TEST(OptionBarModel, CommandButtonShowsRunningCommandPushed) {
  OptionBarModel m;
  m.command = 32812;
  m.BuildOptionBar(417);
  const OptionControl* b = m.Find(kIdcCommandButton);
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->pushed);
  EXPECT_EQ(b->caption, CommandButtonText(std::string(res::StringCp932(32812))));
  EXPECT_FALSE(b->caption.empty());
}

// The tail is the access key part that starts at "(&"; plain brackets do not count, so "a(b)(&x)"
// gives "(&x)". Text with no such part comes back whole.
TEST(OptionBarModel, ItemTail) {
  const std::pair<std::string, std::string> cases[] = {
      {"(&5)", "(&5)"}, {J("原点(&3)"), "(&3)"}, {J("原点"), J("原点")}, {"a(b)(&x)", "(&x)"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(OptionItemTail(in), out);
}

// The alignment button shows the chosen method's name.
TEST(OptionBarModel, AlignButtonShowsTheMethodName) {
  const std::pair<int, const char*> cases[] = {{0, "上揃え"}, {1, "左揃え"}, {5, "横中央揃え"}};
  for (int strip : {494, 587})
    for (const auto& [method, name] : cases) {
      // Strip 587 keeps its method in nFigureAlign and strip 494 in nTextAlign, though both use
      // button 1391. The conditional expression yields the member itself, so the assignment writes
      // to the right one, and it comes before the build because the caption is made from the
      // stored method.
      OptionBarModel m;
      (strip == 587 ? m.values.nFigureAlign : m.values.nTextAlign) = method;
      m.BuildOptionBar(strip);
      const OptionControl* b = m.Find(1391);
      ASSERT_TRUE(b) << strip;
      EXPECT_EQ(b->caption, J(name)) << strip << " " << method;
    }
}

TEST(OptionBarModel, DropDownTwiceKeepsOneNumberItem) {
  // The number tables live outside the model, so a test that depends on them resets them first and
  // does not rely on which tests ran before.
  ResetNumberTables();
  OptionBarModel m;
  m.command = 32799;
  m.BuildOptionBar(404);
  m.ComboDropDown(kIdcOptLeftRight);
  m.ComboDropDown(kIdcOptLeftRight);
  const OptionControl* c = m.Find(kIdcOptLeftRight);
  ASSERT_TRUE(c);
  const int n = m.ItemCount(kNumLeftRight);
  ASSERT_EQ(static_cast<int>(c->items.size()), n + 1);
  EXPECT_EQ(c->items.back(), NumberDotsItem());
  EXPECT_EQ(std::count(c->items.begin(), c->items.end(), NumberDotsItem()), 1);
}

// Choosing the number item hands the field's present text to the keypad hook and puts the answer
// into the list just before the number item. With n fixed items the keyed "12.5" lands at index n,
// is selected there, and the number item moves to n + 1.
TEST(OptionBarModel, NumberItemOpensKeypadAndKeepsKeyedValue) {
  ResetNumberTables();
  OptionBarModel m;
  m.command = 32804;
  std::string seen;
  m.hooks.numberInput = [&](const std::string& t) -> std::optional<std::string> {
    seen = t;
    return std::string("12.5");
  };
  m.BuildOptionBar(407);
  m.TypeText(kIdcOptParallel, "3");
  m.ComboDropDown(kIdcOptParallel);
  const int n = m.ItemCount(kNumDistance);
  m.ComboSelect(kIdcOptParallel, n);
  const OptionControl* c = m.Find(kIdcOptParallel);
  EXPECT_EQ(seen, "3");
  ASSERT_EQ(static_cast<int>(c->items.size()), n + 2);
  EXPECT_EQ(c->items[n], "12.5");
  EXPECT_EQ(c->items[n + 1], NumberDotsItem());
  EXPECT_EQ(c->curSel, n);
  EXPECT_EQ(c->text, "12.5");
  m.ComboDropDown(kIdcOptParallel);  // drops the keyed value again
  EXPECT_EQ(c->items.back(), NumberDotsItem());
  EXPECT_EQ(static_cast<int>(c->items.size()), n + 1);
}

TEST(OptionBarModel, EnterReadsBackBeforeTheViewGetsFocus) {
  ResetNumberTables();
  OptionBarModel m;
  m.command = 32804;
  std::vector<std::string> log;
  m.hooks.sendToView = [&](int id) { log.push_back("view " + std::to_string(id)); };
  m.hooks.readOptionValues = [&](unsigned c) {
    // Writes down the stored distance at the moment of the call, which proves that the typed 25
    // was stored before the command reads it. std::to_string prints six decimals, hence
    // "25.000000".
    log.push_back("read " + std::to_string(c) + " " + std::to_string(m.values.parallelDistance));
  };
  m.BuildOptionBar(407);
  // Set only after the build, so a focus change made by the build itself cannot enter the log.
  m.hooks.focusView = [&] { log.push_back("focus"); };
  m.TypeText(kIdcOptParallel, "25");
  m.Enter();
  const std::vector<std::string> want = {"view 33419", "read 32804 25.000000", "focus"};
  EXPECT_EQ(log, want);
  EXPECT_EQ(m.values.parallelDistance, 25);
}

TEST(OptionBarModel, RightClickOnPitchResetsWithoutDialog) {
  OptionBarModel m;
  m.command = 32799;
  bool dialog = false;
  m.hooks.pitchDialog = [&](double, double) -> std::optional<std::pair<double, double>> {
    dialog = true;
    return std::pair(5.0, 30.0);
  };
  m.BuildOptionBar(404);
  m.drag->commonPitch = 10;
  m.drag->lineDirection = 90;
  m.SetCheck(kIdcHorzVert, true);
  EXPECT_TRUE(m.RightClick(kIdcPitchButton));
  EXPECT_FALSE(dialog);
  EXPECT_EQ(m.drag->commonPitch, 0);
  EXPECT_EQ(m.drag->lineDirection, 0);
  EXPECT_FALSE(m.Find(kIdcHorzVert)->checked);
  m.Click(kIdcPitchButton);  // a left click opens it
  EXPECT_TRUE(dialog);
  EXPECT_EQ(m.drag->commonPitch, 5);
  EXPECT_EQ(m.drag->lineDirection, 30);
}

TEST(OptionBarModel, IdleStripShowsTitle) {
  OptionBarModel m;
  const std::string title = "drawing";
  m.BuildOptionBar(kStripIdle, 0, 0, &title);
  ASSERT_TRUE(m.Find(kIdcTitle));
  EXPECT_EQ(m.ControlText(kIdcTitle), "drawing");
  EXPECT_TRUE(m.Find(kIdcTitle)->stretched);
  m.SetIdleBarText("other");
  EXPECT_EQ(m.ControlText(kIdcTitle), "other");
  // Strip 404 has no title control, and ControlText gives an empty string for a control that is
  // not in the strip. That is why the last check expects "" and neither "other" nor "x".
  m.BuildOptionBar(404);
  m.SetIdleBarText("x");  // not the idle strip: nothing
  EXPECT_EQ(m.ControlText(kIdcTitle), "");
}

TEST(OptionBarModel, MissingTemplateLeavesNoStrip) {
  OptionBarModel m;
  m.BuildOptionBar(999);
  EXPECT_FALSE(m.HasStrip());
  EXPECT_TRUE(m.Controls().empty());
  m.SetOptionBarItemText(1376, "1");
  EXPECT_EQ(m.ControlText(1376), "");
}

// Returns the lines of a test data file, without blank lines and lines that start with '#'. A file
// that cannot be opened gives an empty list and no error, so callers check the number of lines
// before they loop; otherwise a lost file would pass with nothing tested.
std::vector<std::string> DataLines(const char* name) {
  std::ifstream in(std::string(CW_TEST_SOURCE_DIR) + "/data/" + name);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') out.push_back(line);
  return out;
}

TEST(OptionBarStrips, EveryNamedControlIsInItsStrip) {
  const auto lines = DataLines("strip_controls.tsv");
  ASSERT_GT(lines.size(), 400u);
  for (const std::string& line : lines) {
    std::istringstream s(line);
    unsigned control = 0, strip = 0;
    s >> control >> strip;
    const res::Strip* st = res::FindStrip(strip);
    ASSERT_TRUE(st) << strip;
    bool found = false;
    for (const res::StripControl& c : st->controls) found |= c.id == control;
    EXPECT_TRUE(found) << "control " << control << " in strip " << strip;
  }
}

TEST(OptionBarStrips, EveryTemplateResolvesAndCommandsHaveTheirButton) {
  const auto lines = DataLines("strip_templates.txt");
  ASSERT_GT(lines.size(), 100u);
  for (const std::string& line : lines) EXPECT_TRUE(res::FindStrip(std::stoul(line))) << line;
  for (const res::CommandInfo& c : res::Commands()) {
    if (c.strip == 0) continue;
    const res::Strip* st = res::FindStrip(c.strip);
    ASSERT_TRUE(st) << c.id;
    bool button = false;
    for (const res::StripControl& sc : st->controls) button |= sc.id == kIdcCommandButton;
    EXPECT_TRUE(button) << "strip " << c.strip << " of " << c.id;
  }
}

// Any text in any field: no crash, and the stored values stay as they were
// (a refused count falls back to its minimum by rule, so counts are left out).
TEST(OptionBarModel, BadInputNeverChangesStoredValues) {
  ResetNumberTables();
  // Includes values past the range of double, such as 1e400, an exponent of 298 digits, bytes
  // outside ASCII, and separators without numbers. "nan" and "inf" matter because the standard
  // number parsers accept them as values.
  const std::string bad[] = {"",
                             "nan",
                             "NaN,NaN",
                             "1e400",
                             "-1e400,1e400",
                             "1e" + std::string(298, '9'),
                             std::string(300, 'x'),
                             "\xB1\xB2\xB3",
                             ",",
                             ",,,",
                             "inf"};
  std::set<unsigned> seenStrips;
  for (const res::CommandInfo& cmd : res::Commands()) {
    // insert().second is false for a strip already met, so each strip is tested once, under the
    // first command that uses it.
    if (cmd.strip == 0 || !seenStrips.insert(cmd.strip).second) continue;
    OptionBarModel m;
    m.command = cmd.id;
    m.BuildOptionBar(static_cast<int>(cmd.strip));
    for (const OptionControl& c : m.Controls()) {
      if (c.kind != res::ControlKind::Combo && c.kind != res::ControlKind::Edit) continue;
      for (const std::string& t : bad) {
        // A byte copy catches a change in any field without naming them. The buffer has the
        // alignment of OptionValues because it is read through a pointer of that type further
        // down.
        alignas(OptionValues) unsigned char before[sizeof(OptionValues)];
        std::memcpy(before, &m.values, sizeof before);
        m.TypeText(c.id, t);
        m.ReadValues(cmd.id);
        m.Enter();
        OptionValues& v = m.values;
        const auto* b = reinterpret_cast<const OptionValues*>(before);
        // The counts may have dropped to their minimum, so they are put back before the bytes are
        // compared.
        v.copyCount = b->copyCount;
        v.divisionCount = b->divisionCount;
        v.midLineCount = b->midLineCount;
        v.polygonCorners = b->polygonCorners;
        v.curveDivision = b->curveDivision;
        EXPECT_EQ(std::memcmp(before, &m.values, sizeof before), 0)
            << "command " << cmd.id << " control " << c.id << " text " << t.substr(0, 20);
        // The counts are already back at this point. This also undoes whatever a failed check
        // found, so one failure is not reported again for the following texts.
        std::memcpy(&m.values, before, sizeof before);
      }
    }
  }
  // Guards against a command table that is empty or nearly so, with which the loops would pass
  // without testing much.
  EXPECT_GT(seenStrips.size(), 80u);
}

TEST(OptionBarModel, BeginningACommandBuildsItsStrip) {
  const std::pair<int, int> cases[] = {{32812, 417}, {32799, 404}, {32836, 414}, {32804, 407}};
  for (const auto& [command, strip] : cases) {
    harness::EngineHarness h;
    h.host.optionBars.clear();
    h.engine.BeginCommand(command, 0);
    ASSERT_FALSE(h.host.optionBars.empty()) << command;
    EXPECT_EQ(h.host.optionBars.back(), strip);
  }
}

struct ClickCase {
  int strip;
  unsigned command;
  int control;
  int posted;  // 0: none
};

TEST(OptionBarModel, CommandAndTwinButtonsPost) {
  const ClickCase cases[] = {
      {404, 32799, 1385, 32830}, {486, 0, 1453, 32972},     {407, 32805, 1373, 33021},
      {407, 32804, 1373, 33129}, {509, 32894, 1413, 32895}, {509, 32895, 1413, 32894},
      {408, 32805, 1377, 33177}, {413, 32809, 1661, 32984}, {643, 32981, 1339, 32966},
  };
  for (const ClickCase& c : cases) {
    OptionBarModel m;
    m.command = c.command;
    int posted = 0;
    m.hooks.postCommand = [&](int id) { posted = id; };
    m.BuildOptionBar(c.strip);
    // Command 32895 is the checked side of this pair, so the box is set first and the click then
    // clears it. Among the rows with 1413 only that command is odd.
    if (c.control == 1413 && c.command % 2 == 1) m.SetCheck(1413, true);
    m.Click(c.control);
    EXPECT_EQ(posted, c.posted) << c.strip << " " << c.control;
  }
}

TEST(OptionBarModel, ValueButtons) {
  ResetNumberTables();
  OptionBarModel m;
  m.command = 32799;
  m.BuildOptionBar(404);
  // The text is typed without Enter, so the button has to read the field itself before it negates.
  m.TypeText(1376, "3,4");
  m.Click(1606);  // negated
  EXPECT_EQ(m.values.linePair[0], -3);
  EXPECT_EQ(m.values.linePair[1], -4);
  m.TypeText(1376, "3,4");
  m.Click(1633);  // swapped
  EXPECT_EQ(m.values.linePair[0], 4);
  EXPECT_EQ(m.values.linePair[1], 3);
  EXPECT_EQ(m.drag->lineOffsetLeft, 4);
  m.Click(1371);
  EXPECT_EQ(m.ControlText(1376), "0,0");
  EXPECT_EQ(m.values.linePair[0], 0);
  m.Click(kIdcHorzVert);
  EXPECT_EQ(m.drag->lineDirection, 90);
  m.Click(kIdcHorzVert);
  EXPECT_EQ(m.drag->lineDirection, 0);
}

// The two check boxes share one direction value: -180 for the first alone, -90 for the second
// alone, 90 for both and 0 for none. Clicking both passes through -180 and ends at 90.
TEST(OptionBarModel, HorizontalVerticalChecks) {
  struct Case {
    bool h, v;
    double d;
  };
  const Case cases[] = {
      {true, true, 90}, {true, false, -180}, {false, true, -90}, {false, false, 0}};
  for (const Case& c : cases) {
    OptionBarModel m;
    m.command = 32894;
    m.BuildOptionBar(509);
    if (c.h) m.Click(1590);
    if (c.v) m.Click(1591);
    EXPECT_EQ(m.drag->moveDirection, c.d);
    // The rebuild has to work out both boxes from that one value, which is possible as the four
    // values differ.
    m.BuildOptionBar(0);
    EXPECT_EQ(m.Find(1590)->checked, c.h);
    EXPECT_EQ(m.Find(1591)->checked, c.v);
  }
}

// The frame's 32998: the strip's direction value between 90 and 0, with
// the check boxes that show it; strips without a direction keep theirs.
TEST(OptionBarModel, HorizontalVerticalModeCommand) {
  struct DirCase {
    int strip;
    unsigned command;
    double DragConstraintInputs::*value;
    int check;  // the check box that shows 90 (0: 水平 and 垂直)
  };
  const DirCase cases[] = {
      {404, 32799, &DragConstraintInputs::lineDirection, kIdcHorzVert},
      {548, 33140, &DragConstraintInputs::lineDirection, kIdcHorzVert},
      {493, 32922, &DragConstraintInputs::textDirection, kIdcHorzVert},
      {507, 32851, &DragConstraintInputs::leaderDirection, kIdcHorzVert},
      {509, 32894, &DragConstraintInputs::moveDirection, 0},
      {514, 32908, &DragConstraintInputs::stretchDirection, 0},
      {697, 33487, &DragConstraintInputs::lineDirection, kIdcHorzVert},
  };
  for (const DirCase& c : cases) {
    OptionBarModel m;
    m.command = c.command;
    m.BuildOptionBar(c.strip);
    for (double expect : {90.0, 0.0}) {
      m.OnHorizontalVerticalMode();
      EXPECT_EQ(m.drag->*c.value, expect) << c.strip;
      const bool on = expect == 90;
      if (c.check) {
        if (m.Find(c.check)) {
          EXPECT_EQ(m.Find(c.check)->checked, on) << c.strip;
        }
      } else {
        EXPECT_EQ(m.Find(1590)->checked, on) << c.strip;
        EXPECT_EQ(m.Find(1591)->checked, on) << c.strip;
      }
    }
  }
  // A strip without a direction leaves the line direction alone.
  OptionBarModel m;
  m.command = 32836;
  m.BuildOptionBar(414);
  m.OnHorizontalVerticalMode();
  EXPECT_EQ(m.drag->lineDirection, 0);
}

// The frame's 33214: the 座標 check box of the circle, rectangle, ellipse
// and stretch strips toggles and restarts the twin; the free move and
// copy switch to their relative twins and back; other strips do nothing.
TEST(OptionBarModel, CoordinateModeCommand) {
  struct Case {
    int strip;
    unsigned command;
    bool checkedBefore;
    int posted;  // 0: none
  };
  const Case cases[] = {
      {414, 32836, false, 32837}, {414, 32837, true, 32836}, {417, 32812, false, 32813},
      {417, 32813, true, 32812},  {418, 32955, false, 32956}, {514, 32908, false, 32909},
      {509, 32894, false, 32896}, {509, 32895, false, 32897}, {438, 32896, false, 32894},
      {438, 32897, false, 32895}, {404, 32799, false, 0},
  };
  for (const Case& c : cases) {
    OptionBarModel m;
    m.command = c.command;
    std::vector<int> posted;
    m.hooks.postCommand = [&](int id) { posted.push_back(id); };
    m.BuildOptionBar(c.strip);
    // A new model starts with the box clear, so for the second command of a pair it is set by hand
    // to match.
    if (c.checkedBefore) m.SetCheck(1420, true);
    m.OnCoordinateMode();
    // The whole list is compared, so posting the right id twice would fail too.
    EXPECT_EQ(posted, c.posted ? std::vector<int>{c.posted} : std::vector<int>{})
        << c.strip << " " << c.command;
    if (const OptionControl* box = m.Find(1420)) {
      EXPECT_EQ(box->checked, !c.checkedBefore);
    }
  }
  // The relative move's pair is read back before it switches.
  OptionBarModel m;
  m.command = 32896;
  m.BuildOptionBar(438);
  m.TypeText(1631, "12,-5");
  m.OnCoordinateMode();
  EXPECT_EQ(m.values.relativePair[0], 12);
  EXPECT_EQ(m.values.relativePair[1], -5);
}

TEST(OptionBarModel, BuildShowsStoredValues) {
  ResetNumberTables();
  OptionBarModel m;
  m.command = 32812;
  m.values.rectSize[0] = 10;
  m.values.rectSize[1] = 20;
  m.BuildOptionBar(417);
  EXPECT_EQ(m.ControlText(1631), "10,20");
  EXPECT_EQ(m.Find(1631)->items, NumberComboTexts(kNumXySize));
  // With yFirst set, the second value is shown first: 10 and 20 appear as "20,10".
  m.yFirst = 1;
  m.BuildOptionBar(0);
  EXPECT_EQ(m.ControlText(1631), "20,10");
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// The free move's strip shows its turn and factors, not the direction
// constraint of its check boxes.
TEST(OptionBarModel, FreeMoveStripShowsAngleAndFactors) {
  OptionBarModel m;
  m.command = 32894;
  m.values.freeMoveAngle = 45;
  m.values.freeMoveScale[0] = 2;
  m.values.freeMoveScale[1] = 3;
  m.BuildOptionBar(509);
  // As in the check box test, this click leaves -180 as the move direction, and that must not turn
  // up in the angle field, which still has to show 45.
  m.Click(1590);  // horizontal only: a direction value of its own
  m.BuildOptionBar(0);
  EXPECT_EQ(m.Find(1230)->text, "45");
  EXPECT_EQ(m.Find(1573)->text, "2,3");
}

// Switching the scale or rotate command between its typed and by-points
// forms restarts it; the factors and angle typed before stay in the bar.
TEST(OptionBarModel, ModeSwitchOfScaleAndRotateKeepsTypedValues) {
  struct Case {
    int command, strip, check, field;
    const char* typed;
  };
  for (const Case& c : {Case{32900, 511, 1823, 1573, "2,1"}, Case{33504, 511, 1823, 1573, "3,0.5"},
                        Case{32898, 510, 1604, 1230, "30"}}) {
    OptionBarModel m;
    m.command = c.command;
    m.BuildOptionBar(c.strip);
    ASSERT_TRUE(m.Find(c.field)) << c.command;
    m.TypeText(c.field, c.typed);
    // No postCommand hook is set, so the build that follows plays the part of the restart. The
    // text was typed without Enter, so the click is the step that must keep it.
    m.Click(c.check);
    m.BuildOptionBar(c.strip);  // the restarted command's strip
    EXPECT_EQ(m.Find(c.field)->text, c.typed) << c.command;
  }
}

}  // namespace
}  // namespace tv
