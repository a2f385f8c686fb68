#include "browser/core/ext_apps.h"

#include <gtest/gtest.h>

#include "platform/profile.h"
#include "platform/temp_dir.h"

namespace lm {
namespace {

TEST(ExtApps, StoredListRemovalAndLookup) {
  cw::TempDir t;
  ASSERT_TRUE(t.Create("lmapps"));
  cw::Profile p("Lumeno7", t.Path());
  std::vector<tagEXTAPP> apps = {{"txt", "/usr/bin/editor one", 1}, {"dxf", "/opt/cad", 0}, {"pdf", "/usr/bin/pdf", 1}};
  SaveApplications(apps, 0, p);
  EXPECT_EQ(p.GetString("Application", "Item#1A", ""), "dxf 0");
  EXPECT_EQ(p.GetString("Application", "Item#0B", ""), "/usr/bin/editor one");
  const int before = static_cast<int>(apps.size());
  apps.pop_back();
  SaveApplications(apps, before, p);
  EXPECT_FALSE(p.HasValue("Application", "Item#2A"));
  EXPECT_FALSE(p.HasValue("Application", "Item#2B"));
  const auto back = LoadApplications(p);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].ext, "dxf");
  EXPECT_EQ(back[1].passLong, 0);
  EXPECT_EQ(back[0].program, "/usr/bin/editor one");

  // Case of the extension does not matter; the last definition wins.
  apps.push_back({"txt", "/second", 1});
  EXPECT_EQ(FindApplication(apps, "TXT"), 2);
  EXPECT_EQ(FindApplication(apps, "doc"), -1);
  EXPECT_EQ(CheckApplication(apps, "", "/x", true), 162);
  EXPECT_EQ(CheckApplication(apps, "DXF", "/x", true), 163);
  EXPECT_EQ(CheckApplication(apps, "doc", "", true), 164);
  EXPECT_EQ(CheckApplication(apps, "dxf", "/x", false), 0);
}

TEST(ExtApps, StartsInReverseOrderOneProcessEach) {
  const std::vector<std::string> sel = {"/d/a.TXT", "/d/b c.dxf", "/d/-x.doc"};
  auto starts = OpenSelectedIn("/usr/bin/Tevara7", sel);
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_EQ(starts[0].args, std::vector<std::string>{"/d/-x.doc"});
  EXPECT_EQ(starts[2].args, std::vector<std::string>{"/d/a.TXT"});
  std::vector<tagEXTAPP> apps = {{"txt", "/ed", 1}, {"dxf", "/cad", 1}};
  bool unmatched = false;
  starts = StartApplications(apps, sel, &unmatched);
  EXPECT_TRUE(unmatched);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].program, "/cad");
  EXPECT_EQ(starts[0].args, std::vector<std::string>{"/d/b c.dxf"});
  EXPECT_EQ(starts[1].program, "/ed");
}

}  // namespace
}  // namespace lm
