// Partial drawings and scale areas: the record rules without windows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cad/layers/scale_area_ops.h"
#include "cad/layers/subfig_ops.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "common/geometry/geo_matrix.h"

namespace tv {
namespace {

// A drawing with a known partial drawing store: entry 0 is the sheet, so the first Add returns 1,
// the next 2, and so on. The tests use these indices as plain numbers, so the order of the Add
// calls in a test matters.
struct SubfigDoc {
  CDrawDoc doc;
  SubfigDoc() {
    // Cleared first so that the sheet gets index 0 whatever a fresh CDrawDoc already holds.
    doc.m_Subfigs.Clear();
    tagSUBFIG s;
    FigInitSubfig(&s);
    doc.AppendSubfig(&s);  // entry 0, the sheet
    doc.m_nCurSubfig = 0;
  }
  // Appends an entry and returns its index. Only the name, scale, base point and angle are set;
  // the rest stays as FigInitSubfig leaves it.
  int Add(const std::string& name, double scale, double x = 0, double y = 0, double angle = 0) {
    tagSUBFIG s;
    FigInitSubfig(&s);
    FigSubfigSetName(&s, name);
    s.scale = scale;
    s.originX = x;
    s.originY = y;
    s.angle = angle;
    // The current index is put back after the append, so a test has entry 0 as the write one until
    // it sets another.
    const int keep = doc.m_nCurSubfig;
    const int i = doc.AppendSubfig(&s);
    doc.m_nCurSubfig = keep;
    return i;
  }
  // Puts a line into the given entry. The owner is written into the stored record after the
  // append, so the line lands there whichever entry is current.
  int LineIn(int subfig, double x1, double y1, double x2, double y2) {
    const tagBLINE l{{x1, y1}, {x2, y2}};
    const int i = doc.AppendLineGeom(&l, 0);
    doc.m_Lines[i].head.subfig = subfig;
    return i;
  }
};

// Takes the point by value because GeoMatrixApply changes it in place; this lets the tests pass
// literal points.
tagBPOINT Apply(const tagGEOMATRIX& m, tagBPOINT p) {
  GeoMatrixApply(&m, &p);
  return p;
}

// The figures shrink by 50 / 100 = 0.5. The point (120,80) lies (20,40) from the base (100,40),
// which halves to (10,20) and gives (110,60). The base itself must stay put.
TEST(SubfigEdit, ScaleFrom50To100HalvesAboutTheBasePoint) {
  tagSUBFIG before;
  FigInitSubfig(&before);
  before.scale = 50;
  before.originX = 100;
  before.originY = 40;
  tagSUBFIG after = before;
  after.scale = 100;
  const SubfigEditTransform t = SubfigEditMatrix(before, after);
  EXPECT_TRUE(t.changed);
  const tagBPOINT p = Apply(t.matrix, {120, 80});
  EXPECT_NEAR(p.x, 110, 1e-9);
  EXPECT_NEAR(p.y, 60, 1e-9);
  const tagBPOINT base = Apply(t.matrix, {100, 40});
  EXPECT_NEAR(base.x, 100, 1e-9);
  EXPECT_NEAR(base.y, 40, 1e-9);
}

// The first row tells the orders apart: (20,0) turns to (0,20), halves to (0,10) and moves to
// (10,10). Moving first would give (30,0) and end at (0,15).
TEST(SubfigEdit, RotateThenScaleThenTranslate) {
  struct Case {
    double angle0, angle1, scale0, scale1, dx, dy;
    tagBPOINT in, want;
    bool changed;
  };
  const Case cases[] = {
      // Turned by 90 about the base (0,0), then halved, then moved by (10,0).
      {0, 90, 50, 100, 10, 0, {20, 0}, {10, 10}, true},
      // Only the name differs: no change.
      {30, 30, 100, 100, 0, 0, {5, 5}, {5, 5}, false},
      // A base point move within 0.001 is no change.
      {0, 0, 100, 100, 0.0005, 0, {5, 5}, {5.0005, 5}, false},
      // Enlargement 1:1 to 2:1 doubles.
      {0, 0, 1, 0.5, 0, 0, {3, 4}, {6, 8}, true},
  };
  for (const Case& c : cases) {
    tagSUBFIG a, b;
    FigInitSubfig(&a);
    a.angle = c.angle0;
    a.scale = c.scale0;
    b = a;
    b.angle = c.angle1;
    b.scale = c.scale1;
    // The old base point stays at (0,0), so dx and dy are both the new base point and the distance
    // moved.
    b.originX = c.dx;
    b.originY = c.dy;
    const SubfigEditTransform t = SubfigEditMatrix(a, b);
    EXPECT_EQ(t.changed, c.changed) << c.angle1 << " " << c.scale1;
    // The matrix is checked for unchanged rows too. The move of 0.0005 is reported as no change,
    // yet the matrix still carries it.
    const tagBPOINT p = Apply(t.matrix, c.in);
    EXPECT_NEAR(p.x, c.want.x, 1e-9);
    EXPECT_NEAR(p.y, c.want.y, 1e-9);
  }
}

// Apart from the name, a field fails by its text or its range. A scale must be positive, without
// an exponent, and 10 to the 15th still passes while 10 to the 16th does not. An angle of -180 or
// 360 is refused, 359.5 is taken. A lone sign or point is no number.
TEST(SubfigForm, ChecksInOrder) {
  SubfigDoc f;
  f.Add("A", 50);  // 1
  const int gone = f.Add("Gone", 50);  // 2, deleted below
  f.Add("B", 50);  // 3
  // Deleting only marks the state. The name stays in the store and the later entries keep their
  // indices.
  f.doc.m_Subfigs[gone].state = -1;
  // Entry 0 gets a name here so that the "Sheet" row can show that the search for duplicates
  // passes over it.
  FigSubfigSetName(&f.doc.m_Subfigs[0], "Sheet");
  struct Case {
    std::string name, scale, x, y, angle;
    int editing;
    SubfigFormError want;
  };
  const Case cases[] = {
      {"", "50", "0", "0", "0", 0, SubfigFormError::EmptyName},
      {"A", "50", "0", "0", "0", 0, SubfigFormError::DuplicateName},
      {"A", "50", "0", "0", "0", 1, SubfigFormError::None},  // itself
      {"B", "50", "0", "0", "0", 1, SubfigFormError::DuplicateName},
      {"Gone", "50", "0", "0", "0", 0, SubfigFormError::None},  // deleted entries do not count
      {"Sheet", "50", "0", "0", "0", 0, SubfigFormError::None},  // entry 0 is not compared
      {"C", "0", "0", "0", "0", 0, SubfigFormError::Scale},
      {"C", "-5", "0", "0", "0", 0, SubfigFormError::Scale},
      {"C", "1e3", "0", "0", "0", 0, SubfigFormError::Scale},
      {"C", "1000000000000000", "0", "0", "0", 0, SubfigFormError::None},
      {"C", "10000000000000000", "0", "0", "0", 0, SubfigFormError::Scale},
      {"C", "50", "", "0", "0", 0, SubfigFormError::X},
      {"C", "50", "-", "0", "0", 0, SubfigFormError::X},
      {"C", "50", "1.5", ".", "0", 0, SubfigFormError::Y},
      {"C", "50", "1.5", "-2", "-180", 0, SubfigFormError::Angle},
      {"C", "50", "1.5", "-2", "360", 0, SubfigFormError::Angle},
      {"C", "50", "1.5", "-2", "359.5", 0, SubfigFormError::None},
  };
  for (const Case& c : cases) {
    SubfigForm form;
    form.name = c.name;
    form.scale = c.scale;
    form.x = c.x;
    form.y = c.y;
    form.angle = c.angle;
    tagSUBFIG out;
    FigInitSubfig(&out);
    // The editing index names the entry left out of the duplicate search; 0 stands for a new
    // entry, which has no name of its own to skip.
    EXPECT_EQ(CheckSubfigForm(f.doc, form, c.editing, &out), c.want)
        << c.name << " " << c.scale << " " << c.x << " " << c.y << " " << c.angle;
  }
  EXPECT_EQ(SubfigFormErrorControl(SubfigFormError::DuplicateName), 1393);
  EXPECT_EQ(SubfigFormErrorControl(SubfigFormError::Angle), 1214);
}

// Checks that a valid form fills the record and that SubfigFormOf turns the record back into the
// same form values.
TEST(SubfigForm, StoresTheValues) {
  SubfigDoc f;
  SubfigForm form;
  form.name = "Detail";
  form.scale = "2";
  form.enlarge = true;
  form.coordSystem = 1;
  form.x = "10.5";
  form.y = "-3";
  form.angle = "-90";
  form.noSxfLayer = false;
  form.sxfGroup = 2;
  form.sxfLayer = 15;
  tagSUBFIG out;
  FigInitSubfig(&out);
  ASSERT_EQ(CheckSubfigForm(f.doc, form, 0, &out), SubfigFormError::None);
  EXPECT_STREQ(out.name, "Detail");
  // With enlarge set, the text "2" means 2:1 and is stored as its reciprocal, 1 / 2 = 0.5.
  EXPECT_DOUBLE_EQ(out.scale, 0.5);
  EXPECT_EQ(out.coordMode, 2);
  EXPECT_DOUBLE_EQ(out.originX, 10.5);
  EXPECT_DOUBLE_EQ(out.originY, -3);
  EXPECT_DOUBLE_EQ(out.angle, -90);
  // Group and layer share one number with 16 layers to a group: 2 * 16 + 15 = 47. Going back, 47 /
  // 16 gives 2 with 15 left over.
  EXPECT_EQ(out.layer, 2 * 16 + 15);
  // And back to the dialog's texts.
  const SubfigForm again = SubfigFormOf(out);
  // A stored scale of 0.5 must come back as "2" with enlarge set, not as "0.5".
  EXPECT_EQ(again.scale, "2");
  EXPECT_TRUE(again.enlarge);
  EXPECT_EQ(again.coordSystem, 1);
  EXPECT_FALSE(again.noSxfLayer);
  EXPECT_EQ(again.sxfGroup, 2);
  EXPECT_EQ(again.sxfLayer, 15);
}

TEST(SubfigStore, NewRecordTakesTheFirstDeletedSlot) {
  SubfigDoc f;
  f.Add("A", 50);
  f.Add("B", 50);
  f.Add("C", 50);
  // Entry 2 of 0 to 3 is now the only deleted one, so it is the slot to be reused.
  f.doc.m_Subfigs[2].state = -1;
  tagSUBFIG s = NewSubfigRecord(f.doc, {5, 6});
  EXPECT_EQ(f.doc.GetSubfigName(0), "[\x97\x70\x8E\x86]");
  // The digit is a literal of its own because a hex escape takes in every hex digit after it, so a
  // 2 written directly behind \x7d would become part of the escape. It matches the slot the record
  // is stored in next.
  EXPECT_EQ(std::string(s.name), "\x95\x94\x95\xaa\x90\x7d" "2");  // 部分図2
  EXPECT_EQ(s.layer, -1);
  EXPECT_EQ(StoreNewSubfig(f.doc, s), 2);
  // The first store filled slot 2 again, so with no deleted entry left the second one is appended
  // as 4. Neither store changes the write entry.
  EXPECT_EQ(StoreNewSubfig(f.doc, s), 4);
  EXPECT_EQ(f.doc.m_nCurSubfig, 0);
}

// Invert flips the live entries, and with keep set the write entry 2 stays shown. WriteOnly leaves
// just that one shown among the live entries, and All shows all of them.
TEST(SubfigShow, CommandsKeepTheWriteOneUnderWriteLayer) {
  struct Case {
    SubfigShow how;
    bool keep;
    std::vector<int> want;  // shown flags of entries 0..3 after
  };
  // Start: 0 shown, 1 hidden, 2 shown (write), 3 deleted.
  const Case cases[] = {
      {SubfigShow::Invert, false, {0, 1, 0, 1}},
      {SubfigShow::Invert, true, {0, 1, 1, 1}},
      {SubfigShow::WriteOnly, false, {0, 0, 1, 1}},
      {SubfigShow::All, false, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SubfigDoc f;
    f.Add("A", 50);
    f.Add("B", 50);
    f.Add("C", 50);
    f.doc.m_Subfigs[1].shown = 0;
    // The deleted entry starts with its shown flag at 1 and must end with 1 in each row, even
    // after WriteOnly, because the commands skip deleted entries.
    f.doc.m_Subfigs[3].state = -1;
    f.doc.m_nCurSubfig = 2;
    ShowSubfigs(f.doc, c.how, c.keep);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(f.doc.m_Subfigs[i].shown, c.want[i]) << static_cast<int>(c.how) << " " << i;
  }
}

TEST(SubfigRows, TextsOfTheLists) {
  SubfigDoc f;
  f.Add("Detail", 50, 10, 20, 30);
  f.Add("Big", 0.5);
  f.Add("Gone", 1);
  f.doc.m_Subfigs[2].coordMode = 2;
  f.doc.m_Subfigs[3].state = -1;
  f.LineIn(1, 0, 0, 1, 1);
  // Runs after the line is stored and before the rows are built, so that the line counts in the
  // used column.
  MarkSubfigsUsed(f.doc);
  f.doc.m_nCurSubfig = 1;
  const std::vector<SubfigRow> rows = SubfigRows(f.doc);
  // The deleted entry keeps its row, so a row number is also the index in the store.
  ASSERT_EQ(rows.size(), 4u);
  // A star marks the write entry; the others get a blank in its place, so the numbers line up.
  EXPECT_EQ(rows[1].number, "*1");
  EXPECT_EQ(rows[2].number, " 2");
  EXPECT_EQ(rows[1].scale, "1:50");
  // A scale below 1 is shown as an enlargement by its reciprocal: 1 / 0.5 = 2.
  EXPECT_EQ(rows[2].scale, "X2");
  EXPECT_EQ(rows[1].coord, "\x90\x94\x8a\x77");
  EXPECT_EQ(rows[2].coord, "\x91\xaa\x97\xca");
  EXPECT_EQ(rows[1].angle, "30");
  EXPECT_EQ(rows[1].base, "10, 20");
  EXPECT_EQ(rows[1].image, 3);
  EXPECT_EQ(rows[1].used, "\x81\x9b");
  EXPECT_EQ(rows[2].used, "");
  EXPECT_FALSE(rows[3].live);
  // The picture index differs by state: 3 for the write entry, 4 for a deleted one, whose name is
  // left blank although the record still holds it.
  EXPECT_EQ(rows[3].image, 4);
  EXPECT_EQ(rows[3].name, "");
  EXPECT_TRUE(RenameSubfig(f.doc, 2, "Renamed"));
  EXPECT_FALSE(RenameSubfig(f.doc, 3, "x"));
  EXPECT_EQ(f.doc.GetSubfigName(2), "Renamed");
}

// Entry 0 can be neither edited, deleted nor moved. Entry 1 holds a line, so it can be moved but
// not deleted; the empty entry 2 is the other way round. A hidden entry can be made the write one
// or deleted, but not edited.
TEST(SubfigDialog, ButtonsFollowTheSelectedRow) {
  SubfigDoc f;
  f.Add("Full", 50);  // 1 holds a line
  f.Add("Empty", 50);  // 2
  f.Add("Hidden", 50);  // 3
  f.LineIn(1, 0, 0, 1, 1);
  f.doc.m_Subfigs[3].shown = 0;
  MarkSubfigsUsed(f.doc);
  SubfigDialogModel m(f.doc, true);
  struct Case {
    int row;
    bool write, edit, del, move, attrs;
  };
  const Case cases[] = {
      {0, true, false, false, false, true},
      {1, true, true, false, true, true},
      {2, true, true, true, false, true},
      {3, true, false, true, false, false},
  };
  for (const Case& c : cases) {
    m.selected = c.row;
    EXPECT_EQ(m.CanMakeWrite(), c.write) << c.row;
    EXPECT_EQ(m.CanEdit(), c.edit) << c.row;
    EXPECT_EQ(m.CanDelete(), c.del) << c.row;
    EXPECT_EQ(m.CanMove(), c.move) << c.row;
    EXPECT_EQ(m.CanAttributes(), c.attrs) << c.row;
  }
  // The write one cannot be hidden under "Write_Layer" nor deleted.
  m.MakeWrite(3);
  // Entry 3 was hidden; becoming the write one shows it, which is why displayChanged is set.
  EXPECT_EQ(f.doc.m_Subfigs[3].shown, 1);
  EXPECT_TRUE(m.displayChanged);
  m.Click(3, 0);
  EXPECT_EQ(f.doc.m_Subfigs[3].shown, 1);
  // The same row could be deleted in the table above; being the write entry now prevents it.
  EXPECT_FALSE(m.CanDelete());
  // The toggle hides all others first, then shows them.
  m.ToggleAll();
  EXPECT_EQ(f.doc.m_Subfigs[0].shown, 0);
  EXPECT_EQ(f.doc.m_Subfigs[3].shown, 1);
  m.ToggleAll();
  EXPECT_EQ(f.doc.m_Subfigs[0].shown, 1);
  // The star has moved to the new write entry.
  EXPECT_EQ(m.Rows()[3].number, "*3");
}

// Edit returns true only when the figures must be transformed as well; result and matrix then tell
// the caller how. The record is stored even when it returns false.
TEST(SubfigDialog, EditWithEntitiesEndsWithTheTransformation) {
  SubfigDoc f;
  f.Add("Full", 50, 10, 10);
  f.LineIn(1, 0, 0, 1, 1);
  SubfigDialogModel m(f.doc, false);
  tagSUBFIG renamed = f.doc.m_Subfigs[1];
  FigSubfigSetName(&renamed, "Other");
  EXPECT_FALSE(m.Edit(1, renamed, true));  // a new name only: no transformation
  EXPECT_EQ(m.result, 0);
  // Read again from the store, so this copy has the new name and differs only in scale.
  tagSUBFIG halved = f.doc.m_Subfigs[1];
  halved.scale = 100;
  EXPECT_FALSE(m.Edit(1, halved, false));  // the figures stay
  EXPECT_DOUBLE_EQ(f.doc.m_Subfigs[1].scale, 100);
  halved.scale = 200;
  EXPECT_TRUE(m.Edit(1, halved, true));
  EXPECT_EQ(m.result, 1);
  // The change is taken from the stored 100, not the first 50: 100 / 200 = 0.5 about the base x of
  // 10 brings 30 to 10 + 20 * 0.5 = 20.
  EXPECT_NEAR(Apply(m.matrix, {30, 10}).x, 20, 1e-9);
  EXPECT_FALSE(m.Edit(0, halved, true));  // entry 0 is not edited
}

// ---- scale areas --------------------------------------------------------------------------

tagSCALEAREA Rect(double x0, double y0, double x1, double y1) {
  // An outline is four corners in order round the rectangle, with the first repeated as point 4 to
  // close it.
  const tagBPOINT o[5] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
  // The scale is 50, and -1 means that the area is bound to no partial drawing.
  return MakeScaleArea(o, 50, -1);
}

// A point on an edge is outside. The areas overlap from x 50 to 100, where the lower index wins:
// (60,25) gives 0. (100,25) lies on the edge of area 0 but inside area 1, so it gives 1.
TEST(ScaleArea, InsideIsStrict) {
  CDrawDoc doc;
  tagSCALEAREA a = Rect(0, 0, 100, 50);
  doc.AppendScaleArea(&a);
  tagSCALEAREA b = Rect(50, 0, 150, 50);
  doc.AppendScaleArea(&b);
  struct Case {
    tagBPOINT p;
    int want;
  };
  const Case cases[] = {
      {{10, 10}, 0},  {{0, 10}, -1},  {{100, 25}, 1},  {{50, 0}, -1},
      {{60, 25}, 0},  {{120, 25}, 1}, {{150, 25}, -1}, {{200, 25}, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindScaleAreaAt(doc, c.p), c.want) << c.p.x << "," << c.p.y;
  // An inactive area leaves the live count and is no longer found, so (60,25) now falls to area 1.
  SetScaleAreaActive(doc, 0, false);
  EXPECT_EQ(doc.m_ScaleAreas.live, 1);
  EXPECT_EQ(FindScaleAreaAt(doc, {10, 10}), -1);
  EXPECT_EQ(FindScaleAreaAt(doc, {60, 25}), 1);
}

TEST(ScaleArea, ResizeAtARotatedAxisStaysARectangle) {
  // A 40 x 20 rectangle along 30 degrees.
  const double c = std::cos(30 * M_PI / 180), s = std::sin(30 * M_PI / 180);
  // Turns u along the 30 degree side and v across it into a world point, with corner 0 at (10,5).
  auto at = [&](double u, double v) { return tagBPOINT{10 + u * c - v * s, 5 + u * s + v * c}; };
  const tagBPOINT o[5] = {at(0, 0), at(0, 20), at(40, 20), at(40, 0), at(0, 0)};
  tagSCALEAREA a = MakeScaleArea(o, 50, -1);
  int corner = -1;
  CDrawDoc doc;
  doc.AppendScaleArea(&a);
  ASSERT_EQ(FindScaleAreaCorner(doc, at(40, 20), 0.5, &corner), 0);
  ASSERT_EQ(corner, 2);
  // The opposite corner is two steps on round the outline: 2 leads to 0.
  const int fixed = OppositeScaleAreaCorner(corner);
  ASSERT_EQ(fixed, 0);
  // Two corners are now given, the fixed one and (60,50). The other two follow from the kept side
  // direction: the diagonal (50,45) is about 65.8 along 30 degrees and 13.97 across it.
  ResizeScaleArea(&a, fixed, {60, 50});
  const tagBPOINT* q = a.outline;
  auto dot = [](tagBPOINT a0, tagBPOINT a1, tagBPOINT b0, tagBPOINT b1) {
    return (a1.x - a0.x) * (b1.x - b0.x) + (a1.y - a0.y) * (b1.y - b0.y);
  };
  EXPECT_NEAR(q[0].x, o[0].x, 1e-9);
  EXPECT_NEAR(q[0].y, o[0].y, 1e-9);
  EXPECT_NEAR(q[2].x, 60, 1e-9);
  EXPECT_NEAR(q[2].y, 50, 1e-9);
  // Neighbouring sides have a dot product of 0 at a right angle. The modulo 4 walks the corners
  // without the closing point, and the tolerance is wider because lengths are multiplied.
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(dot(q[i], q[(i + 1) % 4], q[(i + 1) % 4], q[(i + 2) % 4]), 0, 1e-6) << i;
  // The same direction: corner 0 towards 3 still along 30 degrees.
  EXPECT_NEAR(std::atan2(q[3].y - q[0].y, q[3].x - q[0].x) * 180 / M_PI, 30, 1e-9);
  // A tolerance of 0: the closing point must equal corner 0 exactly.
  EXPECT_NEAR(q[4].x, q[0].x, 0);
  EXPECT_NEAR(q[4].y, q[0].y, 0);
}

TEST(ScaleArea, MoveTakesTheCentreToThePoint) {
  tagSCALEAREA a = Rect(0, 0, 100, 50);
  // The centre (50,25) goes to (0,0), so each point moves by (-50,-25), the closing point
  // included.
  MoveScaleArea(&a, {0, 0});
  EXPECT_DOUBLE_EQ(a.outline[0].x, -50);
  EXPECT_DOUBLE_EQ(a.outline[0].y, -25);
  EXPECT_DOUBLE_EQ(a.outline[4].x, -50);
  EXPECT_DOUBLE_EQ(a.outline[2].x, 50);
}

TEST(ScaleArea, SyncFollowsAndUnbinds) {
  SubfigDoc f;
  f.Add("A", 50);
  f.Add("B", 30);
  tagSCALEAREA a = Rect(0, 0, 10, 10);
  a.subfig = 1;
  a.scale = 20;
  f.doc.AppendScaleArea(&a);
  a.subfig = 2;
  f.doc.AppendScaleArea(&a);
  a.subfig = 9;  // outside the store
  f.doc.AppendScaleArea(&a);
  f.doc.m_Subfigs[2].state = -1;
  // All three areas change: the first takes the scale 50 of its partial drawing, the other two
  // lose their binding.
  EXPECT_EQ(SyncScaleAreasWithSubfigs(f.doc), 3);
  EXPECT_EQ(f.doc.m_ScaleAreas[0].subfig, 1);
  EXPECT_DOUBLE_EQ(f.doc.m_ScaleAreas[0].scale, 50);
  // An area bound to a deleted entry is unbound and does not take that entry's scale of 30.
  EXPECT_EQ(f.doc.m_ScaleAreas[1].subfig, -1);
  EXPECT_DOUBLE_EQ(f.doc.m_ScaleAreas[1].scale, 20);  // stays as it was
  EXPECT_EQ(f.doc.m_ScaleAreas[2].subfig, -1);
}

}  // namespace
}  // namespace tv
