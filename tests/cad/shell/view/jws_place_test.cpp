// A Jw_cad part (".jws" from the test generator) placed in the view through
// the program's part wiring: the drag draws the part import work, and the
// arrows of its dimension join the placed part's member list with the
// rest of its records.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "cad/engine/command_engine.h"
#include "cad/formats/format_settings.h"
#include "cad/model/draw_doc.h"
#include "cad/parts/part_place_commands.h"
#include "cad/parts/part_placement.h"
#include "cad/res/ids/command_ids.h"
#include "cad/session/draw_session.h"
#include "cad/shell/frame/jww_wiring.h"
#include "platform/temp_dir.h"
#include "tests/support/test_support.h"
#include "view_test_util.h"

namespace tv {
namespace {

using Member = std::pair<int, int>;  // kind, index

// Every live record linked to link, as (kind, index); polylines as
// themselves, not their segment lines.
std::set<Member> Linked(const CDrawDoc& d, int link) {
  std::set<Member> out;
  std::set<int> segments;
  for (int i = 0; i < d.m_Polylines.Count(); ++i) {
    if (d.m_Polylines[i].head.state < 0 || d.m_Polylines[i].head.link != link) continue;
    out.insert({FIG_POLYLINE, i});
    int first = 0, end = 0;
    if (d.SegmentRange(&d.m_Polylines[i], &first, &end))
      for (int k = first; k < end; ++k) segments.insert(k);
  }
  auto take = [&](const auto& store, int kind) {
    for (int i = 0; i < store.Count(); ++i)
      if (store[i].head.state >= 0 && store[i].head.link == link &&
          !(kind == FIG_LINE && segments.count(i)))
        out.insert({kind, i});
  };
  take(d.m_Lines, FIG_LINE);
  take(d.m_Circles, FIG_CIRCLE);
  take(d.m_Ellipses, FIG_ELLIPSE);
  take(d.m_Marks, FIG_POINT);
  take(d.m_Texts, FIG_TEXT);
  take(d.m_Hatches, FIG_HATCH);
  return out;
}

std::set<Member> Members(const tagFIGGROUP& g) {
  std::set<Member> out;
  for (std::size_t i = 0; i < g.memberKinds.size(); ++i)
    out.insert({g.memberKinds[i], g.memberIndexes[i]});
  return out;
}

struct Placed {
  std::set<Member> linked, members;
};

// Places the part once at (100, 100) as a part (not a group); what is
// linked to it and what its member list holds.
Placed PlaceJws(const std::filesystem::path& path) {
  FormatSettings formats;
  auto p = test::MakeView();
  InstallJwwWiring(p.view, [] { return 0; }, formats);
  DrawSession& s = p.view->Session();
  ResetPlacementSettings(s.settings.part);
  s.settings.part.PartAsGroup = 0;
  SetPartFile(s.settings.part, kPartFileJws, path.string());
  s.docCommands.Dispatch(ID_OPEN_PART);
  EXPECT_EQ(s.engine.nCommand, ID_OPEN_PART);
  s.engine.State().clickPoint = {100, 100};
  s.engine.DispatchClick(0);
  Placed r;
  const int parts = s.doc.m_Parts.Count();
  EXPECT_GE(parts, 1);
  if (parts < 1) return r;
  r.linked = Linked(s.doc, -parts);
  r.members = Members(s.doc.m_Parts[parts - 1]);
  s.engine.OnCommandEnd();
  return r;
}

TEST(JwsPlace, ArrowsJoinThePlacedPartsMembers) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("jwsplace"));
  int status = -1;
  const std::string out = cw::test::RunProgram(
      {CW_PYTHON, std::string(CW_SOURCE_DIR) + "/tests/cad/formats/jww_gen.py", "cases",
       dir.Path().string()},
      &status);
  ASSERT_EQ(status, 0) << out;
  const Placed plain = PlaceJws(dir.Path() / "part600.jws");
  const Placed arrows = PlaceJws(dir.Path() / "partarrows.jws");
  EXPECT_FALSE(plain.linked.empty());
  EXPECT_EQ(plain.members, plain.linked);
  // The dimension's two arrows add records, and every one is a member.
  EXPECT_GT(arrows.linked.size(), plain.linked.size());
  EXPECT_EQ(arrows.members, arrows.linked);
}

}  // namespace
}  // namespace tv
