/*
 * Checks how the browser hands files to other programs: the list of programs by extension, the
 * starts made for a selection, and the open-in entries of the file menu. The list goes through a
 * Profile in a temporary folder and is read back. The starts are returned as a program with its
 * arguments, so the test runs none of them. The menu test works on a list of command ids that
 * AddOpenInMenuItems edits in place.
 */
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
  // Each program takes two values: Item#nA holds the extension and the flag, Item#nB the program
  // path, which may contain blanks.
  EXPECT_EQ(p.GetString("Application", "Item#1A", ""), "dxf 0");
  EXPECT_EQ(p.GetString("Application", "Item#0B", ""), "/usr/bin/editor one");
  const int before = static_cast<int>(apps.size());
  apps.pop_back();
  // The count before the removal is passed so that values past the new end are deleted; otherwise
  // Item#2A and Item#2B would stay in the profile.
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
  // With false, an extension already in the list is accepted. 0 means no objection, and the other
  // numbers tell the refusals apart.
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
  // No program is listed for doc, so "-x.doc" sets unmatched and gets no start, while the other
  // two still start from the last to the first.
  starts = StartApplications(apps, sel, &unmatched);
  EXPECT_TRUE(unmatched);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].program, "/cad");
  EXPECT_EQ(starts[0].args, std::vector<std::string>{"/d/b c.dxf"});
  EXPECT_EQ(starts[1].program, "/ed");
}

// The file context menu's open-in entries, as lists of command ids (-1 and
// -2 stand for a separator and a submenu, which keep their places).
TEST(ExtApps, OpenInMenuByExtensionAndPrograms) {
  using namespace openin;
  std::vector<tabEXTKIND> rows(3);
  rows[0].ext = ".tvd";
  rows[1].ext = ".dxf";
  rows[1].cadOpens = 1;
  rows[2].ext = ".pdf";
  const std::vector<int> base = {kOpenWithApp, kStartApp, -1, 32779, -2};
  struct Case {
    const char* what;
    int typeRow, selCount;
    const char* name;
    bool openWith, cad, quonz, wistan;
    std::vector<int> want;
  };
  // The base menu holds the shell's open entry, which is taken out when openWith is false or when
  // an Enter entry takes its place. The items from the separator on keep their order.
  const Case cases[] = {
      {"tvd row, Tevara7 known: Enter entry replaces the shell's open", 0, 1, "a.tvd", true, true, false, false,
       {kTevaraEnter, kStartApp, -1, 32779, -2}},
      {"tvd with the siblings beside it", 0, 2, "", true, true, true, true,
       {kTevaraEnter, kQuonz, kWistan, kStartApp, -1, 32779, -2}},
      {"tvd without Tevara7 keeps the shell's open", 0, 1, "a.tvd", true, false, true, false,
       {kOpenWithApp, kQuonz, kStartApp, -1, 32779, -2}},
      {"all files, one qnz selected", 3, 1, "/d/plan.qnz", true, true, true, false,
       {kQuonzEnter, kTevara, kStartApp, -1, 32779, -2}},
      {"all files, one wsn selected", 3, 1, "x.wsn", true, false, false, true,
       {kWistanEnter, kStartApp, -1, 32779, -2}},
      {"jww: Tevara7 and Wistan before the shell's open", 3, 1, "p.jww", true, true, false, true,
       {kTevara, kWistan, kOpenWithApp, kStartApp, -1, 32779, -2}},
      {"jwc without an associated program", 3, 1, "p.jwc", false, true, false, false,
       {kTevara, kStartApp, -1, 32779, -2}},
      {"dxf row opens in Tevara7", 1, 4, "", true, true, false, false,
       {kTevara, kOpenWithApp, kStartApp, -1, 32779, -2}},
      {"upper-case DXF name falls to the last case", 3, 1, "A.DXF", false, true, false, false,
       {kStartApp, -1, 32779, -2}},
      {"dxf row without Tevara7", 1, 1, "a.dxf", false, false, false, false, {kStartApp, -1, 32779, -2}},
      {"pdf row: nothing opens it in Tevara7", 2, 1, "a.pdf", true, true, false, false, base},
      {"several files under all files: the row's flag", 3, 2, "", true, true, false, false, base},
      {"a name without an extension", 3, 1, ".profile", true, true, true, true, base},
  };
  for (const Case& c : cases) {
    OpenInMenuState st;
    st.types = &rows;
    st.typeRow = c.typeRow;
    // Row 3 lies just past the three types and means all files; there the extension of a single
    // selected name decides.
    st.typeRows = 3;
    st.selCount = c.selCount;
    st.openWithApp = c.openWith;
    st.cadKnown = c.cad;
    st.quonzKnown = c.quonz;
    st.wistanKnown = c.wistan;
    // Each case needs a fresh copy, because the call changes the list it is given.
    std::vector<int> menu = base;
    AddOpenInMenuItems(menu, st, c.name);
    EXPECT_EQ(menu, c.want) << c.what;
  }
  // Any other type that Tevara7 opens: its entry goes to position 2.
  rows[2].cadOpens = 1;
  OpenInMenuState st;
  st.types = &rows;
  st.typeRow = 2;
  st.typeRows = 3;
  st.selCount = 1;
  st.openWithApp = true;
  st.cadKnown = true;
  std::vector<int> menu = base;
  AddOpenInMenuItems(menu, st, "a.pdf");
  // Counted from 0, position 2 lies behind the two standing entries and in front of the separator.
  EXPECT_EQ(menu, (std::vector<int>{kOpenWithApp, kStartApp, kTevara, -1, 32779, -2}));
}

}  // namespace
}  // namespace lm
