// "寸法許容差" through the engine: the signed deviation texts, the dialog's
// OK rule, the texts written above and below the picked value or appended
// to it, and one undo step over a range of texts.

#include "cad/annotation/dim_tolerance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "cad/annotation/text_layout.h"
#include "cad/model/record_ops.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// Given as the two bytes of its double-byte code, so the comparison does not depend on how this
// source is saved.
const std::string kPm = "\x81\x7d";  // "±"

// Replaces the dialog with a queue of answers, one used per opening in the order given, and
// records the state in which each dialog opened.
struct ToleranceFixture : CommandFixture {
  DimToleranceCommands& tol = *s.dimToleranceCommands;
  std::deque<std::function<bool(DimToleranceDlgData&)>> answers;
  std::vector<DimToleranceDlgData> opened;

  ToleranceFixture() {
    doc.EnsureStandardTextFormats();
    Route(tol);
    tol.Hooks().runDialog = [this](DimToleranceDlgData& d, const tagBPOINT&) {
      // Stored before the answer edits the data, so a test can check what the dialog was prefilled
      // with.
      opened.push_back(d);
      // An empty queue acts as Cancel. The cancel test relies on this, and a dialog opened more
      // often than expected is cancelled too.
      if (answers.empty()) return false;
      // Moved out first, because pop_front destroys the element that holds the function.
      auto f = std::move(answers.front());
      answers.pop_front();
      return f(d);
    };
  }

  void Answer(int mode, const std::string& up, const std::string& down) {
    // Captures copies, because the function runs only later, when a pick opens the dialog and the
    // caller's strings may be gone.
    answers.push_back([=](DimToleranceDlgData& d) {
      d.signMode = mode;
      d.upper = up;
      d.lower = down;
      return d.OnOK({}) == 0;
    });
  }
  // A bottom-left aligned text in format 2; its index.
  int Text(const std::string& s, double x, double y) {
    tagFIGTEXT rec;
    FigInitText(&rec);
    rec.head.state = 1;
    TextAttrSetAlignCode(6, &rec.attr);
    rec.attr.format = 2;
    rec.attr.pos = {x, y};
    rec.attr.lineSpacing = -1;
    return doc.AppendText(s.c_str(), &rec);
  }
  void Frame(const tagTEXTATTR& a, tagBPOINT f[5]) { TextGetFrame(&a, f, doc); }
  void ClickText(int i) {
    tagBPOINT f[5];
    Frame(doc.m_Texts.At(i).attr, f);
    // Corners 0 and 2 of the frame are opposite each other, so their midpoint is the centre of the
    // text.
    click((f[0].x + f[2].x) / 2, (f[0].y + f[2].y) / 2);
  }
  // Looks only at live records, so a text that was replaced is not found even though its record is
  // still in the store. A missing string compares as an empty one.
  const tagFIGTEXT* LiveWith(const std::string& s) {
    for (int i = 0; i < doc.m_Texts.Count(); ++i) {
      const tagFIGTEXT& t = doc.m_Texts[i];
      if (t.head.state >= 0 && t.attr.text.value_or("") == s) return &t;
    }
    return nullptr;
  }
  int LiveCount() {
    int n = 0;
    for (int i = 0; i < doc.m_Texts.Count(); ++i) n += doc.m_Texts[i].head.state >= 0;
    return n;
  }
  // Turns each live text into one line, so undo and redo can be checked by comparing whole lists.
  // The index is part of the line, so a text that comes back in another slot counts as a
  // difference.
  std::vector<std::string> Records() {
    std::vector<std::string> v;
    for (int i = 0; i < doc.m_Texts.Count(); ++i) {
      const tagFIGTEXT& t = doc.m_Texts[i];
      if (t.head.state < 0) continue;
      std::ostringstream o;
      // 17 significant digits are enough to tell any two doubles apart, so even a tiny shift in
      // position shows up.
      o.precision(17);
      o << i << '|' << int(t.head.layer) << '|' << int(t.head.color) << '|' << t.head.link << '|'
        << int(t.attr.format) << '|' << int(t.attr.hAlign) << '|' << int(t.attr.vAlign) << '|'
        << t.attr.pos.x << ',' << t.attr.pos.y << '|' << t.attr.angle << '|'
        << t.attr.text.value_or("<null>") << '|' << t.attr.width;
      v.push_back(o.str());
    }
    return v;
  }
};

bool Near(double a, double b) { return std::fabs(a - b) < 1e-9; }

// Mode 0 adds + and - but puts a blank before a zero, so "0" becomes " 0". Mode 1 gives one text
// with the plus-minus sign and leaves the lower one empty. Mode 2 signs zeros as well, and mode 3
// passes both texts through as typed.
TEST(DimToleranceSigned, SignsByMode) {
  struct Case {
    int mode;
    std::string upper, lower, up, down;
  } cases[] = {
      {0, "0", "0.1", " 0", "-0.1"},     {0, "0.2", "0", "+0.2", " 0"},
      {0, "0.2", "0.1", "+0.2", "-0.1"}, {1, "0.05", "0.1", kPm + "0.05", ""},
      {2, "0", "0", "+0", "-0"},         {3, "0.2", "-0.1", "0.2", "-0.1"},
  };
  for (const Case& c : cases) {
    const DimToleranceTexts t = DimToleranceSigned(c.mode, c.upper, c.lower);
    EXPECT_EQ(t.up, c.up) << c.mode << ' ' << c.upper;
    EXPECT_EQ(t.down, c.down) << c.mode << ' ' << c.lower;
  }
}

// Mode 1 uses only the upper text, so an empty lower one is accepted there and its box is
// disabled. The row with "a" and "b" shows that the check is for emptiness, not for a number.
TEST(DimToleranceDlg, EmptyDeviationsBeepAndStay) {
  struct Case {
    int mode;
    std::string upper, lower;
    int refused;
  } cases[] = {
      {0, "", "0.1", kDimTolFieldUpper}, {0, "0.1", "", kDimTolFieldLower},
      {3, "0.1", "", kDimTolFieldLower}, {1, "0.1", "", 0},
      {1, "", "", kDimTolFieldUpper},    {2, "a", "b", 0},
  };
  for (const Case& c : cases) {
    DimToleranceDlgData d;
    d.signMode = c.mode;
    d.upper = c.upper;
    d.lower = c.lower;
    int beeps = 0;
    EXPECT_EQ(d.OnOK([&] { ++beeps; }), c.refused) << c.mode << c.upper << '/' << c.lower;
    EXPECT_EQ(beeps, c.refused ? 1 : 0);
    EXPECT_EQ(d.LowerEnabled(), c.mode != 1);
  }
}

TEST(DimTolerance, ModeZeroWritesBlankZeroAboveAndMinusBelow) {
  ToleranceFixture f;
  const int t = f.Text("100", 50, 50);
  // A copy, because the command marks this record as deleted and the later checks need its former
  // frame, width and format.
  const tagFIGTEXT old = f.doc.m_Texts.At(t);
  f.cmd(ID_DIMENSION_TOLERANCE);
  f.Answer(0, "0", "0.1");
  f.ClickText(t);
  ASSERT_EQ(f.opened.size(), 1u);
  EXPECT_LT(f.doc.m_Texts.At(t).head.state, 0);
  const tagFIGTEXT* main = f.LiveWith("100");
  const tagFIGTEXT* up = f.LiveWith(" 0");
  const tagFIGTEXT* down = f.LiveWith("-0.1");
  // Fatal on purpose: the checks below dereference all three pointers.
  ASSERT_TRUE(main && up && down);
  EXPECT_EQ(f.LiveCount(), 3);
  // The main text is centred on the line along its former top edge, from
  // its former start.
  tagBPOINT of[5];
  f.Frame(old.attr, of);
  EXPECT_TRUE(Near(main->attr.pos.x, of[3].x));
  EXPECT_TRUE(Near(main->attr.pos.y, of[3].y));
  EXPECT_EQ(main->attr.hAlign, TEXT_LEFT);
  EXPECT_EQ(main->attr.vAlign, TEXT_MIDDLE);
  // Both deviations start at the end of that line: above it and below it.
  EXPECT_TRUE(Near(up->attr.pos.x, down->attr.pos.x));
  EXPECT_TRUE(Near(up->attr.pos.y, of[3].y));
  // The text is not rotated, so the end of its top edge is corner 3 moved right by the former
  // width.
  EXPECT_TRUE(Near(up->attr.pos.x, of[3].x + old.attr.width));
  EXPECT_EQ(up->attr.vAlign, TEXT_BOTTOM);
  EXPECT_EQ(down->attr.vAlign, TEXT_TOP);
  EXPECT_EQ(up->attr.format, old.attr.format);
  // The command keeps the texts as typed, "0" and not the signed " 0", so the next dialog can
  // offer them again.
  EXPECT_EQ(f.tol.Upper(), "0");
  EXPECT_EQ(f.tol.Lower(), "0.1");
}

TEST(DimTolerance, ModeOneAppendsAndKeepsTheStoredLowerText) {
  ToleranceFixture f;
  const int a = f.Text("50", 50, 100);
  f.cmd(ID_DIMENSION_TOLERANCE);
  f.Answer(0, "0.2", "0.3");
  f.ClickText(a);
  const int t = f.Text("100", 50, 50);
  // The empty lower text passes in mode 1 and must not overwrite the stored "0.3", which is
  // checked at the end.
  f.Answer(1, "0.05", "");
  f.ClickText(t);
  ASSERT_EQ(f.opened.size(), 2u);
  // The second dialog starts from the texts and mode given before.
  EXPECT_EQ(f.opened[1].upper, "0.2");
  EXPECT_EQ(f.opened[1].lower, "0.3");
  EXPECT_NE(f.LiveWith("100" + kPm + "0.05"), nullptr);
  EXPECT_EQ(f.LiveWith("100"), nullptr);
  EXPECT_EQ(f.tol.Lower(), "0.3");
  EXPECT_EQ(f.s.settings.dimTolerance.DimToleranceSignMode, 1);
}

TEST(DimTolerance, RangeOfTextsIsOneUndoStepAndRedoReappliesIt) {
  ToleranceFixture f;
  f.Text("10", 20, 20);
  f.Text("20", 20, 40);
  f.Text("30", 20, 60);
  const std::vector<std::string> before = f.Records();
  const int stepBefore = f.doc.UndoStepCounter();
  f.cmd(ID_DIMENSION_TOLERANCE);
  // One answer serves the whole range. If the dialog opened once per text, the later ones would be
  // cancelled and the count below would fall short.
  f.Answer(2, "0.1", "0.2");
  f.engine.State().dragMode = 27;
  f.h.drag(0, 0, 100, 100);
  // The box covers all three texts, and each is replaced by a main text and two deviations: 3 x 3
  // = 9 live records.
  EXPECT_EQ(f.LiveCount(), 9);
  EXPECT_EQ(f.doc.UndoStepCounter(), stepBefore + 1);
  const std::vector<std::string> after = f.Records();
  f.back();
  // A single undo must remove the nine new texts and bring the three originals back in their old
  // slots.
  EXPECT_EQ(f.Records(), before);
  f.doc.OnEditRedo();
  EXPECT_EQ(f.Records(), after);
}

TEST(DimTolerance, CancelChangesNothing) {
  ToleranceFixture f;
  const int t = f.Text("100", 50, 50);
  const std::vector<std::string> before = f.Records();
  f.cmd(ID_DIMENSION_TOLERANCE);
  f.ClickText(t);
  EXPECT_EQ(f.opened.size(), 1u);
  EXPECT_EQ(f.Records(), before);
  // Cancelling the dialog does not end the command, so another text can be picked at once.
  EXPECT_EQ(f.h.command(), ID_DIMENSION_TOLERANCE);
}

}  // namespace
}  // namespace tv::cmdtest
