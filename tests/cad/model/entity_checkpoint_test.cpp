// The checkpoint of a writer's temporary primitives: whatever happens in
// its scope, the drawing comes out as it went in.
#include <gtest/gtest.h>

#include <stdexcept>

#include "cad/model/draw_doc.h"
#include "cad/model/entity_checkpoint.h"

namespace {

// Appends a unit-high vertical line at x; the result is used as a member index.
int Line(tv::CDrawDoc& d, double x) {
  tagBLINE l{{x, 0}, {x, 1}};
  return d.AppendLineGeom(&l, 0);
}

TEST(EntityCheckpoint, AnExceptionRollsThePrimitivesBack) {
  tv::CDrawDoc doc;
  Line(doc, 1);
  tagBCIRC c{0, 0, 5, 0, 360};
  doc.AppendCircleGeom(0, &c);
  const int g = doc.NewGroup();
  ASSERT_GT(g, 0);
  tagFIGGROUP& grp = *doc.GetGroupByNumber(g);
  // Position i of the two member arrays describes one member, so both must be written together.
  grp.memberKinds = {FIG_LINE};
  grp.memberIndexes = {0};
  try {
    tv::EntityCheckpoint cp(doc);
    const int added = Line(doc, 2);
    doc.AppendCircleGeom(0, &c);
    // This group is older than the checkpoint, so its lists must be restored too, not just the
    // stores cut back.
    doc.GetGroupByNumber(g)->memberKinds.push_back(FIG_LINE);
    doc.GetGroupByNumber(g)->memberIndexes.push_back(added);
    doc.NewGroup();
    // Unwinding destroys cp before the handler runs, so the checks below see the rolled-back
    // drawing.
    throw std::runtime_error("writer failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(doc.m_Lines.Size(), 1);
  EXPECT_EQ(doc.m_Circles.Size(), 1);
  EXPECT_EQ(doc.m_Groups.Size(), g);
  const tagFIGGROUP& after = *doc.GetGroupByNumber(g);
  EXPECT_EQ(after.memberIndexes, std::vector<std::int32_t>{0});
  EXPECT_EQ(after.memberKinds, std::vector<std::int32_t>{FIG_LINE});
}

TEST(EntityCheckpoint, NothingAddedNothingChanged) {
  tv::CDrawDoc doc;
  Line(doc, 1);
  // An empty scope must not count as an edit either.
  const auto before = doc.ChangeCounter();
  { tv::EntityCheckpoint cp(doc); }
  EXPECT_EQ(doc.m_Lines.Size(), 1);
  EXPECT_EQ(doc.ChangeCounter(), before);
}

}  // namespace
