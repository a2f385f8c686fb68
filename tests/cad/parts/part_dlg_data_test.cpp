// The OK rules of the part dialogs: factor and angle texts, the reference
// position radios, the browser's file choice and the save dialog's name.
#include "cad/parts/part_dlg_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/temp_dir.h"

namespace tv {
namespace {

// Text without a comma sets both factors. With a comma, a blank side keeps the old factor of its
// axis, so "2," gives X 2 and Y 4. The Y-first order swaps the sides, so there the same "2," sets
// Y to 2 and leaves X at 1.5. Empty text gives 1.5 for both, the old X factor used as a single
// number.
TEST(PartDlgData, FactorTexts) {
  struct Case {
    const char* text;
    bool yFirst;
    bool ok;
    double x, y;
  };
  // The old factors are 1.5 (X) and 4 (Y).
  const Case cases[] = {
      {"2", false, true, 2, 2},     {"2,", false, true, 2, 4},    {",3", false, true, 1.5, 3},
      {"2..3", false, true, 2, 3},  {"2, 3", false, true, 2, 3},  {"2,3", false, true, 2, 3},
      {"-1,1", false, true, -1, 1}, {",", false, true, 1.5, 4},   {"", false, true, 1.5, 1.5},
      {"3,2", true, true, 2, 3},    {"2", true, true, 2, 2},      {"2,", true, true, 1.5, 2},
      {"0", false, false, 0, 0},    {"2,0", false, false, 0, 0},  {"a", false, false, 0, 0},
      {"2,x", false, false, 0, 0},  {"2,3x", false, false, 0, 0}, {"1.2.3", false, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.yFirst ? " (Y first)" : ""));
    // No accepted row expects -7, so finding it again after a refusal shows that the output was
    // not written.
    double x = -7, y = -7;
    EXPECT_EQ(PartParseFactorText(c.text, c.yFirst, 1.5, 4, &x, &y), c.ok);
    if (!c.ok) {
      EXPECT_EQ(x, -7);
      continue;
    }
    EXPECT_DOUBLE_EQ(x, c.x);
    EXPECT_DOUBLE_EQ(y, c.y);
  }
}

TEST(PartDlgData, AngleTexts) {
  struct Case {
    const char* text;
    bool ok;
    double angle;
  };
  // Both ends of the range are open: 360 and -360 are refused, while 359.9 and -359.5 pass with
  // their sign and fraction kept.
  const Case cases[] = {{"360", false, 0},      {"-360", false, 0}, {"-359.5", true, -359.5},
                        {"359.9", true, 359.9}, {"0", true, 0},     {"x", false, 0},
                        {"90", true, 90}};
  for (const Case& c : cases) {
    double a = 0;
    EXPECT_EQ(PartParseAngleText(c.text, &a), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(a, c.angle) << c.text;
    }
  }
}

// One set of values goes through init, two refusals and two accepts, so each block depends on the
// state that the one before it left in d and v.
TEST(PartDlgData, OkTakesTheValuesOrNamesTheFieldToFocus) {
  PartPlacementValues v;
  v.xFactor = 2;
  v.yFactor = 3;
  v.angle = 15;
  v.refPosition = 2;
  v.layerMode = 1;
  CPartDlgData d = PartDlgInit(v, false);
  EXPECT_EQ(d.factorText, "2,3");
  EXPECT_EQ(d.angleText, "15");
  EXPECT_FALSE(d.original);
  EXPECT_EQ(d.position, 2);
  // The Y-first flag only swaps the order in the text; the values stay X 2 and Y 3.
  EXPECT_EQ(PartDlgInit(v, true).factorText, "3,2");

  // The angle is checked first; nothing changes on a refusal.
  d.angleText = "360";
  // Both fields are now bad, so field 1 in the result proves that the angle is tested before the
  // factor.
  d.factorText = "0";
  const PartPlacementValues before = v;
  EXPECT_FALSE(PartDlgAccept(d, false, &v));
  EXPECT_EQ(d.failedField, 1);
  // The angle is valid now and the factor "0" is still refused, so field 2 is named. The stored
  // angle must stay 15, which shows that nothing is written until both texts have passed.
  d.angleText = "-359.5";
  EXPECT_FALSE(PartDlgAccept(d, false, &v));
  EXPECT_EQ(d.failedField, 2);
  EXPECT_EQ(v.xFactor, before.xFactor);
  EXPECT_EQ(v.angle, before.angle);

  // The blank X side falls back to the factor held in v, so the result is X 2 and Y 5.
  d.factorText = ",5";
  d.asGroup = true;
  PartDlgSetOriginal(d, true);
  // With "original" set no radio is checked; position becomes -1, and the accept below stores that
  // same -1 as the reference position.
  EXPECT_EQ(d.position, -1);
  ASSERT_TRUE(PartDlgAccept(d, false, &v));
  EXPECT_EQ(d.failedField, 0);
  EXPECT_EQ(v.refPosition, -1);
  EXPECT_TRUE(v.asGroup);
  EXPECT_DOUBLE_EQ(v.angle, -359.5);
  EXPECT_DOUBLE_EQ(v.xFactor, 2);
  EXPECT_DOUBLE_EQ(v.yFactor, 5);

  // Clearing "ｵﾘｼﾞﾅﾙ" checks the centre; a radio clears it.
  PartDlgSetOriginal(d, false);
  EXPECT_EQ(d.position, 4);
  PartDlgSetOriginal(d, true);
  PartDlgSetPosition(d, 7);
  EXPECT_FALSE(d.original);
  ASSERT_TRUE(PartDlgAccept(d, false, &v));
  EXPECT_EQ(v.refPosition, 7);

  // A disabled layer combo stays disabled.
  v.layerMode = -1;
  EXPECT_EQ(PartDlgInit(v, false).layerIndex, -1);
}

// Acceptance needs an existing regular file with a known extension in upper or lower case. The
// kinds are 0 for .pt, 1 for .jwk and 2 for .jws. A folder, an empty name and a missing file are
// refused.
TEST(PartDlgData, BrowserAcceptsExistingPartFilesByTheirExtension) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("parts"));
  // One byte is enough content, as the choice is judged by name and existence and not by what the
  // file holds.
  for (const char* name : {"door.PT", "a.jwk", "b.jws", "note.txt", "c.pt"})
    std::ofstream(dir.Path() / name) << "x";
  std::filesystem::create_directory(dir.Path() / "sub");
  const std::string folder = dir.Path().string();
  struct Case {
    const char* name;
    bool ok;
    int kind;
  };
  const Case cases[] = {{"door.PT", true, 0},    {"a.jwk", true, 1},        {"b.jws", true, 2},
                        {"note.txt", false, -1}, {"missing.pt", false, -1}, {"sub", false, -1},
                        {"", false, -1}};
  for (const Case& c : cases) {
    PartChoice ch;
    EXPECT_EQ(PartCallAccept(folder, c.name, &ch), c.ok) << c.name;
    if (!c.ok) continue;
    EXPECT_EQ(ch.kind, c.kind) << c.name;
    EXPECT_EQ(ch.path, (dir.Path() / c.name).string());
  }
  PartChoice ch;
  // A full path wins over the folder argument, so the folder that does not exist does no harm
  // here. The title is the file name without its extension.
  ASSERT_TRUE(PartCallAccept("/nowhere", (dir.Path() / "door.PT").string(), &ch));
  EXPECT_EQ(ch.title, "door");

  // The second argument is the kind to list. Names come back sorted and the extension test ignores
  // case, so "door.PT" is listed after "c.pt".
  EXPECT_EQ(PartListFiles(folder, 0), (std::vector<std::string>{"c.pt", "door.PT"}));
  EXPECT_EQ(PartListFiles(folder, 2), (std::vector<std::string>{"b.jws"}));
  EXPECT_EQ(PartListFolders(folder), (std::vector<std::string>{"..", "sub"}));
  EXPECT_EQ(PartListFolders("/").front() != "..", true);
  // The result is the index of the first match: "door" at 1 is taken before "dz" at 2. No match
  // gives -1.
  EXPECT_EQ(PartFindPrefix({"abc", "door", "dz"}, "d"), 1);
  EXPECT_EQ(PartFindPrefix({"abc", "door"}, "x"), -1);
}

TEST(PartDlgData, FullPreviewDrawsDimensionsLeadersAndBalloons) {
  const std::string path =
      (std::filesystem::path(CW_TEST_SOURCE_DIR) / "data" / "records.pt").string();
  // Only the last argument differs between the full load here and the light load below.
  const PartPreview full = LoadPartPreview(path, 0, true, true);
  ASSERT_TRUE(full.opened);
  // Texts are found by their position alone, so a wrong string at the right place would still
  // pass.
  auto hasText = [&](double x, double y) {
    return std::any_of(full.texts.begin(), full.texts.end(), [&](const PartPreviewText& t) {
      return std::fabs(t.pos.x - x) < 1e-9 && std::fabs(t.pos.y - y) < 1e-9;
    });
  };
  // Only the stored points of a path are compared, not the stretches between them, so each
  // expected position must be a vertex of some path.
  auto hasPathThrough = [&](double x, double y) {
    return std::any_of(full.paths.begin(), full.paths.end(), [&](const PartPreviewPath& p) {
      return std::any_of(p.points.begin(), p.points.end(), [&](const tagBPOINT& q) {
        return std::fabs(q.x - x) < 1e-6 && std::fabs(q.y - y) < 1e-6;
      });
    });
  };
  struct Case {
    const char* what;
    double x, y;
    bool text;
  };
  const Case cases[] = {
      {"linear dimension value", 50, 6, true}, {"angular dimension value", 78, 28, true},
      {"leader text", 85, 45, true},           {"linear dimension line", 40, 5, false},
      {"extension line", 40, 6, false},        {"angular dimension arc", 80, 20, false},
      {"leader line", 80, 40, false},          {"balloon leader", 85, 10, false},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(c.text ? hasText(c.x, c.y) : hasPathThrough(c.x, c.y)) << c.what;
  // The light preview keeps to lines, polylines and arcs.
  const PartPreview light = LoadPartPreview(path, 0, true, false);
  EXPECT_TRUE(light.texts.empty());
  EXPECT_LT(light.paths.size(), full.paths.size());
}

TEST(PartDlgData, SaveNamesAndFolderHistory) {
  // The extension is matched without regard to case. It must be the last one, and a name has to
  // stand before it, so "/p/.pt" is refused.
  for (const char* ok : {"/p/door.pt", "/p/DOOR.PT", "x.Pt"}) EXPECT_TRUE(PartSaveNameAccepted(ok));
  for (const char* bad : {"/p/door.txt", "/p/door", "/p/.pt", "/p/door.pt.bak"})
    EXPECT_FALSE(PartSaveNameAccepted(bad)) << bad;

  std::vector<std::string> h;
  // Twelve folders go into a list that holds ten, so "/f0" and "/f1" drop off the end.
  for (int i = 0; i < 12; ++i) PartFolderToFront(h, "/f" + std::to_string(i));
  EXPECT_EQ(h.size(), 10u);
  EXPECT_EQ(h.front(), "/f11");
  // "/f5" is still in the list, so it moves to the front instead of being added a second time, and
  // the size stays ten.
  PartFolderToFront(h, "/f5");
  EXPECT_EQ(h.front(), "/f5");
  EXPECT_EQ(h.size(), 10u);
  EXPECT_EQ(std::count(h.begin(), h.end(), "/f5"), 1);

  // A scale of 1:50 is written as a ratio, and one below 1 as an enlargement: 0.5 becomes X2. The
  // two spaces stay even when the comment is empty.
  EXPECT_EQ(PartCommentLine(50, "扉"), "1:50  扉");
  EXPECT_EQ(PartCommentLine(0.5, ""), "X2  ");
}

}  // namespace
}  // namespace tv
