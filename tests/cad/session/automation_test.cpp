// The automation methods called directly on a program session: argument
// checks, the client coordinate system, the attribute setters and the text
// finds.
#include "cad/session/automation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cad/model/attr_tables.h"
#include "cad/session/draw_session.h"

namespace tv {
namespace {

// Drives DocAutomation directly on a session wired as the program's and reads the results back
// from the session's document. The fixture prepares an A3 drawing at scale 1:1 but leaves Init to
// the tests, because the line, arc, circle and mark calls do nothing before it, while setters,
// texts and finds already work. Its newDocument hook only answers true, so Init goes on with the
// prepared document. Most tests feed tables of good and refused arguments, where a refused one
// must leave the earlier value or count in place.
class AutomationTest : public ::testing::Test {
 protected:
  // Scale 1:1 with the origin at the bottom left makes client coordinates equal to paper
  // coordinates, so tests that set neither can compare plain numbers.
  AutomationTest() {
    CDrawDoc& d = s.doc;
    d.EnsureStandardTextFormats();
    d.m_Native.originPosition = 6;
    a.SetPaper("A3");  // 420 x 297, origin bottom left
    a.SetScale(1, 1);
    // Init's new drawing: this one as it stands.
    a.hooks.newDocument = [] { return true; };
  }
  int Lines() { return s.doc.m_Lines.Count(); }

  // The declaration order matters: the session refers to the host and the settings, and the
  // automation object to the session, so each must be built after what it uses.
  EngineHost host;
  ProgramSettings settings;
  DrawSession s{{host, settings, nullptr, DrawSession::Wiring::Program}};
  DocAutomation a{s};
};

TEST_F(AutomationTest, DrawingWaitsForInitWhileSettersWork) {
  a.AddLine(0, 0, 10, 10);
  a.LineTo(5, 5);
  a.AddCircle(0, 0, 5);
  a.AddArc(0, 0, 5, 0, 90);
  a.AddPoint(1, 1);
  a.AddMarker(1, 1, 2, 1, 0);
  a.AddEllipse(0, 0, 4, 2, 0);
  EXPECT_EQ(Lines(), 0);
  EXPECT_EQ(s.doc.m_Circles.Count(), 0);
  EXPECT_EQ(s.doc.m_Marks.Count(), 0);
  EXPECT_EQ(s.doc.m_Ellipses.Count(), 0);
  a.MoveTo(3, 4);
  EXPECT_DOUBLE_EQ(a.CurrentPoint().x, 3);
  a.SetColorNo(7);
  EXPECT_EQ(s.doc.m_nCurColor, 7);
  // Texts are not held back by Init, which is why the find tests below never call it.
  a.AddText(1, 2, "abc");
  EXPECT_EQ(s.doc.m_Texts.Count(), 1);
  EXPECT_TRUE(a.Init());
  a.AddLine(0, 0, 10, 10);
  EXPECT_EQ(Lines(), 1);
  // A line moves the current point to its end, here from (3, 4) to (10, 10).
  EXPECT_DOUBLE_EQ(a.CurrentPoint().x, 10);
}

TEST_F(AutomationTest, ClientPointsAreScaledFromThePaperOrigin) {
  struct Case {
    // The offsets are points of the 420 x 297 sheet: top left, centre, bottom left and bottom
    // right.
    int code;
    double ox, oy;
  } cases[] = {{0, 0, 297}, {4, 210, 148.5}, {6, 0, 0}, {8, 420, 0}};
  a.Init();
  // At 50:1 a client length is divided by 50 and then moved by the origin: 100 gives ox + 2 and
  // -50 gives oy - 1.
  a.SetScale(50, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    a.SetOrigin(c.code);
    a.AddLine(100, -50, 500, 250);
    const tagFIGLINE& l = s.doc.m_Lines.At(Lines() - 1);
    EXPECT_NEAR(l.line.p1.x, c.ox + 2, 1e-9);
    EXPECT_NEAR(l.line.p1.y, c.oy - 1, 1e-9);
    EXPECT_NEAR(l.line.p2.x, c.ox + 10, 1e-9);
    EXPECT_NEAR(l.line.p2.y, c.oy + 5, 1e-9);
    a.AddCircle(100, 100, 250);
    const tagFIGCIRC& k = s.doc.m_Circles.At(s.doc.m_Circles.Count() - 1);
    EXPECT_NEAR(k.circ.cx, c.ox + 2, 1e-9);
    // The radius is a length, so it is scaled but not moved by the origin: 250 / 50 = 5.
    EXPECT_NEAR(k.circ.r, 5, 1e-9);
  }
  // LineToRel adds the origin to the step, as specified.
  a.SetOrigin(6);
  // Origin 6 is (0, 0), so what LineToRel adds for it is nothing and the step of 100 ends at 2.
  a.MoveTo(0, 0);
  a.LineToRel(100, 0);
  EXPECT_NEAR(a.CurrentPoint().x, 2, 1e-9);
}

// The start is brought into one turn (-90 becomes 270) and a sweep above 360 is reduced (450
// becomes 90), but exactly 360 must not collapse to 0. A zero radius and a zero or negative sweep
// add nothing.
TEST_F(AutomationTest, ArcsKeepAWholeTurnAndRejectBadArguments) {
  a.Init();
  struct Case {
    double r, start, sweep;
    bool added;
    double storedStart, storedSweep;
  } cases[] = {{5, 0, 360, true, 0, 360},  {5, -90, 90, true, 270, 90},
               {5, 30, 450, true, 30, 90}, {0, 0, 90, false, 0, 0},
               {5, 0, 0, false, 0, 0},     {5, 0, -10, false, 0, 0}};
  for (const Case& c : cases) {
    const int before = s.doc.m_Circles.Count();
    a.AddArc(0, 0, c.r, c.start, c.sweep);
    ASSERT_EQ(s.doc.m_Circles.Count() - before, c.added ? 1 : 0) << c.sweep;
    if (!c.added) continue;
    // Arcs are appended to the circle store, so the count taken before the call is the new
    // record's index.
    const tagBCIRC& k = s.doc.m_Circles.At(before).circ;
    EXPECT_NEAR(k.start, c.storedStart, 1e-9);
    EXPECT_NEAR(k.sweep, c.storedSweep, 1e-9);
  }
  a.AddEllipseArc(0, 0, 4, 2, 0, 0, 360);
  ASSERT_EQ(s.doc.m_Ellipses.Count(), 1);
  EXPECT_NEAR(s.doc.m_Ellipses.At(0).arc.sweep, 360, 1e-9);
  EXPECT_NEAR(s.doc.m_Ellipses.At(0).ratio, 0.5, 1e-12);
}

// A full code gives column plus three times row: "rd" is 2 + 6 = 8 and "LC" is 0 + 3 = 3. The
// incomplete "l" and the unknown "xd" and "lx" expect the value the case before them left, so keep
// the rows in order.
TEST_F(AutomationTest, TextAlignCodes) {
  struct Case {
    const char* code;
    int expected;
  } cases[] = {{"cc", 4}, {"l", 4}, {"rd", 8}, {"cu", 1}, {"xd", 1}, {"lx", 1}, {"LC", 3}};
  for (const Case& c : cases) {
    a.SetTextAlign(c.code);
    EXPECT_EQ(a.TextAlignCode(), c.expected) << c.code;
  }
}

TEST_F(AutomationTest, AttributeRanges) {
  a.SetLineWide(3);
  // Width 10 is refused and 3 stays, although the higher 16 is accepted: the valid widths are not
  // one unbroken range.
  a.SetLineWide(10);
  EXPECT_EQ(s.doc.m_nCurWidth, 3);
  a.SetLineWide(16);
  EXPECT_EQ(s.doc.m_nCurWidth, 16);
  a.SetColorNo(12);
  a.SetColorNo(216);
  EXPECT_EQ(s.doc.m_nCurColor, 12);
  a.SetRGB(1, 2, 3);  // not among the fixed colours: an extended entry
  EXPECT_GT(s.doc.m_nCurColor, 215);
  // Red lies in the lowest byte, so (1, 2, 3) is stored as 0x030201.
  EXPECT_EQ(s.doc.m_ColorTable[static_cast<std::size_t>(s.doc.m_nCurColor)], 0x030201u);
  // The call names no document, so the extended entries it clears are not the fixture's own;
  // without it the entry made above could reach later tests.
  AttrClearExtendedColors();
  a.SetColor("red");
  EXPECT_EQ(s.doc.m_nCurColor, 4);
  // An unknown colour name leaves the index that "red" set.
  a.SetColor("purple");
  EXPECT_EQ(s.doc.m_nCurColor, 4);
  a.SetLineType("_._");
  EXPECT_EQ(s.doc.m_nCurLineType, 4);
  a.SetLineTypeNo(15);
  EXPECT_EQ(s.doc.m_nCurLineType, 4);
}

TEST_F(AutomationTest, SetLayerIsTheGroupsOwnWriteLayer) {
  // A client's layer stays the write layer when the drawing's current
  // settings are taken again (as after saving and opening it), and its group
  // brings it back when made current again.
  struct Case {
    long group, layer;
  } cases[] = {{3, 5}, {0, 15}, {15, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group * 16 + c.layer);
    // The group comes first because SetLayer writes into the current group. Both combine as group
    // * 16 + layer, so group 3 with layer 5 is 53.
    a.SetLayerGroup(c.group);
    a.SetLayer(c.layer);
    EXPECT_EQ(s.doc.m_nCurLayer, c.group * 16 + c.layer);
    EXPECT_EQ(s.doc.m_LayerGroups[c.group].writeLayer, c.layer);
    // This takes the current layer from the group's writeLayer again, so a SetLayer that changed
    // only m_nCurLayer would be undone here.
    s.SyncCurrentSettings();
    EXPECT_EQ(s.doc.m_nCurLayer, c.group * 16 + c.layer);
  }
  // Out of range: nothing changes.
  a.SetLayer(16);
  EXPECT_EQ(s.doc.m_nCurLayer, 15 * 16 + 1);
  EXPECT_EQ(s.doc.m_LayerGroups[15].writeLayer, 1);
}

TEST_F(AutomationTest, SetFormatAppendsOnlyAtTheEnd) {
  const int n = s.doc.m_TextFormats.Count();
  // Index n is the next free place and appends; n + 1 would leave a gap and is refused; a lower
  // index overwrites, as index 0 does below.
  a.SetFormat(n + 1, 5, 5, 0, "R");
  EXPECT_EQ(s.doc.m_TextFormats.Count(), n);
  a.SetFormat(n, 7, 6, 1, "R");
  ASSERT_EQ(s.doc.m_TextFormats.Count(), n + 1);
  EXPECT_DOUBLE_EQ(s.doc.m_TextFormats.At(n).height, 7);
  EXPECT_EQ(s.doc.m_TextFormats.At(n).direction, 0);
  a.SetFormat(0, 3, 3, 0, "V");
  EXPECT_EQ(s.doc.m_TextFormats.Count(), n + 1);
  EXPECT_EQ(s.doc.m_TextFormats.At(0).direction, 3);
  a.SetTextFormat(n);
  EXPECT_EQ(s.doc.m_Native.currentTextFormat, n);
  a.SetTextFormat(n + 1);
  EXPECT_EQ(s.doc.m_Native.currentTextFormat, n);
}

// Mode 0 needs every word, though they may lie in different texts, as "wall" and "door" do; mode 1
// needs just one. A leading blank makes the mode 0 find fail.
TEST_F(AutomationTest, FindTextModes) {
  a.AddText(0, 0, "north wall");
  a.AddText(0, 10, "door");
  struct Case {
    long mode;
    const char* words;
    bool found;
  } cases[] = {{0, "wall door", true},  {0, "wall window", false}, {1, "wall window", true},
               {1, "roof window", false}, {0, "door", true},      {0, " door", false}};
  for (const Case& c : cases) EXPECT_EQ(a.FindText(c.mode, c.words), c.found) << c.words;
}

TEST_F(AutomationTest, FindBehindTextTakesTheNearestOnTheRight) {
  a.SetFormat(s.doc.m_TextFormats.Count(), 3, 3, 0, "R");
  a.SetTextFormat(s.doc.m_TextFormats.Count() - 1);
  EXPECT_EQ(a.FindBehindText("名称", 1e9, 100, 1), "");
  a.AddText(0, 0, "名称");
  tagBPOINT f[5];
  s.doc.GetTextFrame(&s.doc.m_Texts.At(0), f);
  // Corner 2 of the frame serves as both the right edge and the top of the label.
  const double right = f[2].x;
  EXPECT_EQ(a.FindBehindText("名称", 1e9, 100, 1), "");  // nothing beside it
  a.AddText(right + 20, 0, "far");
  a.AddText(right + 5, 0, "  near  ");
  a.AddText(right + 5, 0, "near twin");  // the same place, a higher number
  a.AddText(right - 50, 0, "left");
  // The text 5 away wins over the one 20 away, the lower number wins at the same place, and the
  // blanks around the result are trimmed.
  EXPECT_EQ(a.FindBehindText("名称", 1e9, 100, 1), "near");
  EXPECT_EQ(a.FindBehindText("名称", f[2].y - 1, 100, 1), "");  // above maxTop
  EXPECT_EQ(a.FindBehindText("名", 1e9, 100, 1), "");  // not equal
}

// The argument must match the end of a text, and the whole text is returned.
TEST_F(AutomationTest, FindTextRightTrimsLeadingBlanks) {
  a.AddText(0, 0, "  Room: 101");
  a.AddText(0, 5, "Hall");
  EXPECT_EQ(a.FindTextRight("101"), "Room: 101");
  EXPECT_EQ(a.FindTextRight("all"), "Hall");
  EXPECT_EQ(a.FindTextRight("xyz"), "");
  // Only inside the paper when the find area is the paper.
  a.AddText(-5000, 0, "outside 7");
  EXPECT_EQ(a.FindTextRight(" 7"), "outside 7");
  a.SetFindArea(0);
  EXPECT_EQ(a.FindTextRight(" 7"), "");
}

// The result is the major number times 100 plus two decimals: "7.5" is padded to 750, "7.123" is
// cut to 712, and text without a number gives 0.
TEST(AutomationVersion, ParsedWithIntegers) {
  struct Case {
    const char* text;
    long value;
  } cases[] = {{"7.79", 779}, {"7.0", 700}, {"7.5", 750}, {"7", 700}, {"7.123", 712}, {"x", 0}};
  for (const Case& c : cases) EXPECT_EQ(AutomationVersionNumber(c.text), c.value) << c.text;
}

TEST_F(AutomationTest, CheckedOpenAndSaveRefuseRelativePaths) {
  std::string message;
  EXPECT_FALSE(a.SaveAsChecked("/tmp/x.tvd", &message));  // before Init
  a.Init();
  bool called = false;
  // The assignment records the call and also reports success, so the flag shows whether a path got
  // past the checks.
  a.hooks.saveAs = [&](const std::string&, std::string*) { return called = true; };
  EXPECT_FALSE(a.SaveAsChecked("rel/x.tvd", &message));
  EXPECT_FALSE(message.empty());
  EXPECT_FALSE(called);
  EXPECT_TRUE(a.SaveAsChecked("/tmp/x.tvd", &message));
  EXPECT_TRUE(called);
}

TEST_F(AutomationTest, GroupsLinkTheEntitiesAdded) {
  a.Init();
  a.StartGroup();
  const int link = a.GroupLink();
  EXPECT_GT(link, 0);
  a.AddLine(0, 0, 1, 1);
  a.EndGroup();
  a.AddLine(0, 0, 1, 1);
  EXPECT_EQ(s.doc.m_Lines.At(0).head.link, link);
  EXPECT_EQ(s.doc.m_Lines.At(1).head.link, 0);
  // Entities added through automation leave no undo records, grouped or not.
  EXPECT_TRUE(s.doc.UndoLog().empty());
}

// Spot checks from index 0 to 56: a name inserted or removed in between shifts the later ones and
// fails here.
TEST(AutomationNames, FiftySevenInDispatchOrder) {
  EXPECT_STREQ(kAutomationMethodNames[0], "Quit");
  EXPECT_STREQ(kAutomationMethodNames[22], "Init");
  EXPECT_STREQ(kAutomationMethodNames[42], "GetVersion");
  EXPECT_STREQ(kAutomationMethodNames[54], "FindTextRight");
  EXPECT_STREQ(kAutomationMethodNames[56], "SaveAsChecked");
}

}  // namespace
}  // namespace tv
