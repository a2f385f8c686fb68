// Groups made by the drawing commands themselves, picked by a click in group
// mode: each member is in its group's member table once, an idle click
// selects the whole group, 図形削除 removes it with one click and 線分化
// turns its polylines into lines.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cad/commands/cloud_commands.h"
#include "cad/commands/delete_commands.h"
#include "cad/commands/explode_commands.h"
#include "cad/commands/move_commands.h"
#include "cad/commands/offset_commands.h"
#include "cad/commands/shape_options.h"
#include "cad/commands/shape_commands.h"
#include "cad/engine/pick_list.h"
#include "cad/model/record_ops.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

struct GroupFixture : CommandFixture {
  GroupFixture() {
    ResetMoveOptions(opts);
    opts.nCloudType = 0;
    opts.nCloudConvex = 0;
    opts.cloudChord = 10;
    opts.cloudHeight = 2;
    Route(*s.shapeCommands);
    Route(*s.cloudCommands);
    Route(*s.offsetCommands);
    Route(*s.moveCommands);
    Route(*s.deleteCommands);
    Route(*s.explodeCommands);
  }
  ~GroupFixture() { ResetMoveOptions(opts); }

  // The live entities (kind, index) that belong to a group: polyline
  // segments stand for their polyline.
  std::set<std::pair<int, int>> LiveOf(int group) {
    std::set<std::pair<int, int>> r;
    for (int i = 0; i < doc.m_Lines.Count(); ++i) {
      const tagFIGLINE& l = doc.m_Lines[i];
      if (l.head.state >= 0 && l.head.link == group) r.emplace(FIG_LINE, i);
    }
    for (int i = 0; i < doc.m_Polylines.Count(); ++i) {
      const tagFIGPOLY& p = doc.m_Polylines[i];
      if (p.head.state >= 0 && p.head.link == group) r.emplace(FIG_POLYLINE, i);
    }
    for (int i = 0; i < doc.m_Circles.Count(); ++i) {
      const tagFIGCIRC& c = doc.m_Circles[i];
      if (c.head.state >= 0 && c.head.link == group) r.emplace(FIG_CIRCLE, i);
    }
    return r;
  }
  int LivePolylinesOf(int group) {
    int n = 0;
    for (const auto& [kind, index] : LiveOf(group)) n += kind == FIG_POLYLINE ? 1 : 0;
    return n;
  }
  // The group of the entity under a point.
  int GroupAt(const tagBPOINT& p) {
    int kind = 0;
    const int index = engine.PickEntity(p, FIG_ALL_KINDS, &kind);
    return index < 0 ? 0 : doc.GetFigLink(index, kind);
  }
  // The member table of a group as (kind, index) pairs in its order.
  std::vector<std::pair<int, int>> Members(int group) {
    std::vector<std::pair<int, int>> r;
    const tagFIGGROUP* g = doc.GetGroupByNumber(group);
    if (!g) return r;
    for (std::size_t i = 0; i < g->memberKinds.size() && i < g->memberIndexes.size(); ++i)
      r.emplace_back(g->memberKinds[i], g->memberIndexes[i]);
    return r;
  }
};

// A point halfway along an arc.
tagBPOINT ArcMiddle(const tagBCIRC& a) {
  const double m = (a.start + a.sweep / 2) * 3.14159265358979323846 / 180;
  return {a.cx + a.r * std::cos(m), a.cy + a.r * std::sin(m)};
}

struct GroupCase {
  const char* name;
  // Makes a group with the command, ends the command and gives a point on
  // one of its members.
  std::function<tagBPOINT(GroupFixture&)> make;
  bool polylines;  // the group holds polylines (線分化 has work to do)
};

const std::vector<GroupCase>& Cases() {
  static const std::vector<GroupCase> cases = {
      {"2点間線 with 左右線 5",
       [](GroupFixture& f) {
         f.opts.linePair[0] = 5;
         f.opts.linePair[1] = -5;
         f.cmd(ID_TWO_POINT_LINE);
         f.click(0, 0);
         f.click(100, 0);
         f.end();
         return tagBPOINT{50, 5};
       },
       false},
      {"連続線",
       [](GroupFixture& f) {
         f.cmd(ID_CONTINUOUS_LINE);
         f.click(0, 0);
         f.click(100, 0);
         f.click(100, 100);
         f.click(0, 100);
         f.finish();
         f.end();
         return tagBPOINT{50, 0};
       },
       true},
      {"連続線 with 左右線 and rounded corners",
       [](GroupFixture& f) {
         f.opts.cornerRadius = 10;
         f.opts.linePair[0] = 5;
         f.opts.linePair[1] = -5;
         f.cmd(ID_CONTINUOUS_LINE);
         f.click(0, 0);
         f.click(100, 0);
         f.click(100, 100);
         f.finish();
         f.end();
         return tagBPOINT{40, 5};
       },
       false},
      {"矩形",
       [](GroupFixture& f) {
         f.cmd(ID_RECTANGLE);
         f.click(0, 0);
         f.click(100, 50);
         f.end();
         return tagBPOINT{50, 0};
       },
       true},
      {"雲マーク",
       [](GroupFixture& f) {
         f.cmd(ID_CLOUD_MARK);
         f.click(0, 0);
         f.click(40, 20);
         f.end();
         return ArcMiddle(f.LiveCircles().at(0));
       },
       false},
      {"オフセット with two distances",
       [](GroupFixture& f) {
         f.Line(0, 0, 100, 0);
         f.s.settings.edit.OffsetDistance1 = 10;
         f.s.settings.edit.OffsetDistance2 = -10;
         f.cmd(ID_OFFSET);
         f.click(10, 0);
         f.finish();
         f.end();
         return tagBPOINT{50, 10};
       },
       false},
      {"回転コピー of a grouped double line",
       [](GroupFixture& f) {
         f.opts.linePair[0] = 5;
         f.opts.linePair[1] = -5;
         f.cmd(ID_TWO_POINT_LINE);
         f.click(10, 0);
         f.click(100, 0);
         f.end();
         f.opts.bRotationAngle = 1;
         f.opts.rotationAngle = 90;
         f.opts.copyCount = 1;
         f.cmd(ID_ROTATE_COPY);
         f.click(50, 5);  // the whole double line; the selection ends at once
         EXPECT_EQ(f.step(), 2);
         f.click(0, 0);  // the origin
         f.end();
         return tagBPOINT{5, 50};
       },
       false},
  };
  return cases;
}

TEST(CommandGroups, EachMemberIsInItsTableOnceAndAnIdleClickSelectsTheGroup) {
  for (const GroupCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    GroupFixture f;
    const tagBPOINT at = c.make(f);
    const int group = f.GroupAt(at);
    ASSERT_GT(group, 0);
    const auto live = f.LiveOf(group);
    ASSERT_FALSE(live.empty());
    EXPECT_TRUE(f.s.selection.lists.AnyPickListNonEmpty() == false);
    f.click(at.x, at.y);
    EXPECT_EQ(f.s.selection.lists.CountLive(), static_cast<int>(live.size()));
    // The table holds each live member once, however often it was walked.
    const auto members = f.Members(group);
    const std::set<std::pair<int, int>> unique(members.begin(), members.end());
    EXPECT_EQ(unique.size(), members.size());
    for (const auto& m : live) EXPECT_EQ(unique.count(m), 1u);
    // A second click picks the group off again.
    f.click(at.x, at.y);
    EXPECT_EQ(f.s.selection.lists.CountLive(), 0);
  }
}

TEST(CommandGroups, OneClickOfDeleteRemovesTheWholeGroup) {
  for (const GroupCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    GroupFixture f;
    const tagBPOINT at = c.make(f);
    const int group = f.GroupAt(at);
    ASSERT_GT(group, 0);
    f.cmd(ID_DELETE_FIGURES);
    f.click(at.x, at.y);
    EXPECT_TRUE(f.LiveOf(group).empty());
  }
}

TEST(CommandGroups, ExplodeTurnsTheGroupsPolylinesIntoLines) {
  for (const GroupCase& c : Cases()) {
    if (!c.polylines) continue;
    SCOPED_TRACE(c.name);
    GroupFixture f;
    const tagBPOINT at = c.make(f);
    const int group = f.GroupAt(at);
    ASSERT_GT(group, 0);
    ASSERT_GT(f.LivePolylinesOf(group), 0);
    f.cmd(ID_EXPLODE_TO_SEGMENTS);
    f.click(at.x, at.y);
    EXPECT_EQ(f.LivePolylinesOf(group), 0);
    EXPECT_FALSE(f.LiveOf(group).empty());
  }
}

}  // namespace
}  // namespace tv::cmdtest
