/*
 * Checks how ConversionStore carries the DXF, JWC, WEB, SXF, PDF and PDA settings between memory,
 * the profile and DXF template files. A test puts values into the profile or the store, runs a
 * load or a save, and then looks at the store or at a newly opened profile over the same file. For
 * the DXF settings 0 loads and 1 saves, and a path selects a template in place of the profile; the
 * other formats take false and true. The last test checks that the options handed to the file
 * readers follow the stored values.
 */
#include "cad/tools/settings/conversion_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "cad/formats/jwc/jwc_format.h"
#include "cad/formats/sxf/sxf_read.h"
#include "cad/formats/viewer_file.h"
#include "platform/ini_file.h"
#include "platform/profile.h"
#include "platform/temp_dir.h"

namespace tv {
namespace {

// Gives each test its own folder and profile file. The member order matters: the store is
// destroyed before the profile it points to, and the folder last, after the profiles that use it.
struct StoreFixture : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(dir.Create("conv"));
    profile = std::make_unique<cw::Profile>("Tevara7", dir.Path());
    store.SetProfile(profile.get());
    // The SXF author defaults to the user's name; a fixed one makes the expected text the same on
    // each machine.
    store.hooks.userName = [] { return std::string("taro"); };
  }
  // A fresh profile object over the same file (what a new run reads).
  cw::Profile& Reopened() {
    // The assignment destroys the object an earlier call returned, so a reference or a store built
    // on that one must not be used afterwards.
    reopened = std::make_unique<cw::Profile>("Tevara7", dir.Path());
    return *reopened;
  }
  cw::TempDir dir;
  std::unique_ptr<cw::Profile> profile, reopened;
  ConversionStore store;
};

// Every key's stored text after loading from an empty profile and saving.
TEST_F(StoreFixture, EmptyProfileGivesEveryDefault) {
  store.LoadSaveDxfSettings(0, nullptr);
  store.LoadSaveDxfLayerMap(true, nullptr);
  // The sections are loaded before they are saved, so the saves write the defaults that took the
  // place of the missing keys.
  for (const char* s : {"JWC", "WEB", "SXF", "PDF", "PDA"}) ASSERT_TRUE(store.LoadSection(s));
  store.LoadSaveDxfSettings(1, nullptr);
  store.LoadSaveJwcSettings(true);
  store.LoadSaveWebSettings(true);
  store.LoadSaveSxfSettings(true);
  store.LoadSavePdfSettings(true);
  store.LoadSavePdaSettings(true);
  cw::Profile& p = Reopened();
  // The default name of layer n is its two hex digits with a dash between: 26 is 0x1A and gives
  // 1-A, 255 gives F-F. The JWC pens are expected in the DXF section, not in the JWC one.
  const struct {
    const char* section;
    const char* key;
    const char* text;
  } rows[] = {
      {"DXF", "Output_Layer", "0"},       {"DXF", "DXF_OutData", "1"},
      {"DXF", "DXF_Logfile", "0"},        {"DXF", "DXF_OutMode", "0"},
      {"DXF", "DXF_OutName", "0"},        {"DXF", "DXF_Binary", "0"},
      {"DXF", "DXF_OutColor16", "0"},     {"DXF", "DXF_Text", "1"},
      {"DXF", "DXF_Polyline", "1"},       {"DXF", "DXF_Under", "4"},
      {"DXF", "DXF_ACADVER", "1"},        {"DXF", "DXF_Style#0", "STANDARD"},
      {"DXF", "DXF_Style#1", "TATEGAKI"}, {"DXF", "DXF_ArcToLine", "0"},
      {"DXF", "DXF_CircToPoint", "0"},    {"DXF", "DXF_TextRate", "0.5"},
      {"DXF", "DXF_UndefLayer", "0"},     {"DXF", "DXF_AutoPaper", "1"},
      {"DXF", "DXF_InPaper", "3"},        {"DXF", "DXF_InPosition", "1"},
      {"DXF", "DXF_InScale", "100"},      {"DXF", "DXF_InAscii", "0"},
      {"DXF", "DXF_TextDivide", "0"},     {"DXF", "DXF_AutoLayer", "1"},
      {"DXF", "DXF_SetLayer", "1"},       {"DXF", "DXF_SortLayerNo", "1"},
      {"DXF", "DXF_SortLayer", "1"},      {"DXF", "DXF_Defpoints", "0"},
      {"DXF", "DXF_Line#0", "CONTINUOUS"},
      {"DXF", "DXF_Line#2", "DASHED2,HIDDEN2,ACAD_ISO02W100"},
      {"DXF", "DXF_Line#10", "BORDER,ACAD_ISO11W100"},
      {"DXF", "DXF_Line#14", "ACAD_ISO15W100"},
      {"DXF", "DXF_Layer#0", "0-0"},      {"DXF", "DXF_Layer#26", "1-A"},
      {"DXF", "DXF_Layer#255", "F-F"},    {"JWC", "Output_Layer", "0"},
      {"JWC", "Addi", "-1 0 0"},          {"JWC", "Open_Scale", "0"},
      {"JWC", "Open_Dim", "0"},           {"JWC", "Open_2.5D", "0"},
      {"DXF", "JWC_Pen#0", "8"},          {"DXF", "JWC_Pen#4", "11"},
      {"DXF", "JWC_Pen#16", "12"},        {"WEB", "Output_Layer", "0"},
      {"WEB", "Figure", "1 1 1"},         {"WEB", "Vml_Size", "600"},
      {"WEB", "SVG_Wide", "1"},           {"SXF", "Author", "taro"},
      {"SXF", "Organization", ""},        {"SXF", "Output_Layer", "0"},
      {"SXF", "LayerName", "1"},          {"SXF", "LayerNo", "0"},
      {"SXF", "Text", "1"},               {"SXF", "LayerGroupNo", "1"},
      {"SXF", "LayerGroup", "1"},         {"SXF", "Length", "0.001"},
      {"SXF", "Angle", "0.001"},          {"SXF", "Logfile", "0"},
      {"PDF", "Mode", "0"},               {"PDF", "Papers", "0 0"},
      {"PDF", "Figure", "1 1"},           {"PDF", "Attrib", "0 1"},
      {"PDA", "Output_Layer", "0"},       {"PDA", "Figure", "1 1"},
      {"PDA", "Back_Color", "0"},         {"PDA", "Attrib", "0"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.section) + "\\" + r.key);
    // Tested apart from the text because an absent key and a stored empty text, as for
    // Organization, could otherwise look alike.
    ASSERT_TRUE(p.HasValue(r.section, r.key));
    EXPECT_EQ(p.GetString(r.section, r.key), r.text);
  }
  // The web line types: 15 little-endian words 2, 1, 1 ...
  std::array<std::int32_t, 15> types{};
  ASSERT_TRUE(p.GetBinary("WEB", "Line_Type", types.data(), 60));
  EXPECT_EQ(types[0], 2);
  for (int n = 1; n < 15; ++n) EXPECT_EQ(types[static_cast<std::size_t>(n)], 1);
}

TEST_F(StoreFixture, LineTypeBlockTakenOnlyAtSixtyBytes) {
  for (int size : {59, 60, 61}) {
    SCOPED_TRACE(size);
    // Zeros differ from the defaults 2 and 1, so the loaded values show whether the block was
    // taken. Only 60 bytes, 15 words of 4, are accepted; one byte less or more leaves the
    // defaults.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size), 0);
    profile->WriteBinary("WEB", "Line_Type", bytes.data(), bytes.size());
    ConversionStore s(&Reopened());
    s.LoadSaveWebSettings(false);
    EXPECT_EQ(s.web.lineType[0], size == 60 ? 0 : 2);
    EXPECT_EQ(s.web.lineType[5], size == 60 ? 0 : 1);
  }
}

TEST_F(StoreFixture, UndefinedLayerText) {
  const struct {
    const char* text;
    // The value -1 is kept as it is, text that is no number becomes 0, and 300 also becomes 0
    // because the layers end at 255.
    int layer;
  } cases[] = {{"-1", -1}, {"abc", 0}, {"17", 17}, {"300", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    profile->WriteString("DXF", "DXF_UndefLayer", c.text);
    ConversionStore s(&Reopened());
    s.LoadSaveDxfSettings(0, nullptr);
    EXPECT_EQ(s.dxf.undefLayer, c.layer);
  }
}

TEST_F(StoreFixture, ProfileReadOncePerRun) {
  profile->WriteInt("DXF", "DXF_Under", 7);
  ConversionStore s(&Reopened());
  s.LoadSaveDxfSettings(0, nullptr);
  EXPECT_EQ(s.dxf.under, 7);
  s.dxf.under = 9;
  // Written through the very object the store reads from, so a second real read would give 2. The
  // field stays at 9, which shows that a later load leaves the values in memory alone.
  reopened->WriteInt("DXF", "DXF_Under", 2);
  s.LoadSaveDxfSettings(0, nullptr);
  EXPECT_EQ(s.dxf.under, 9);
  // The exit writes what the run holds.
  s.SaveAtExit();
  EXPECT_EQ(Reopened().GetInt("DXF", "DXF_Under", 0), 9);
}

// A save takes the layer-name map the profile holds, whatever a read or an
// edit left in the store's map and lists; the store keeps them.
TEST_F(StoreFixture, SaveOptionsTakeTheProfilesLayerMap) {
  profile->WriteStringCp932("DXF", "DXF_Layer#1", "WALL");
  profile->WriteInt("DXF", "DXF_Under", 6);
  store.LoadSaveDxfSettings(0, nullptr);
  // Spoils the whole map in memory so that a name taken from it by mistake would show up in the
  // options.
  for (DxfLayerName& e : store.dxf.layerMap) e.name = "0";
  store.dxf.layerMap[0] = {"Defpoints", true};
  store.AddDxfUndefinedLayer("X");
  const DxfOptions o = store.DxfSaveOptions();
  EXPECT_EQ(o.under, 6);
  // The profile has no key for layer 0, so its default name is expected, while layer 1 has the
  // stored WALL. Neither the edited Defpoints nor its defined flag may come through.
  EXPECT_EQ(o.layerMap[0].name, "0-0");
  EXPECT_FALSE(o.layerMap[0].defined);
  EXPECT_EQ(o.layerMap[1].name, "WALL");
  EXPECT_EQ(o.layerMap[255].name, "F-F");
  EXPECT_TRUE(o.undefinedLayers.empty());
  // The store's own map and list must survive the call, since it builds a separate set of options.
  EXPECT_EQ(store.dxf.layerMap[0].name, "Defpoints");
  EXPECT_EQ(store.dxf.undefinedLayers.size(), 1u);
}

// A store that has loaded nothing holds no values of the user, so writing at exit would replace
// the profile's settings with defaults.
TEST_F(StoreFixture, NoExitWriteWithoutLoad) {
  store.SaveAtExit();
  EXPECT_FALSE(Reopened().HasValue("DXF", "DXF_Under"));
}

TEST_F(StoreFixture, TemplateRoundTripAndNullNames) {
  const std::filesystem::path dxt = dir.Path() / "my.dxt";
  std::vector<std::string> recent;
  // Counts the template files reported as used; the save and the load below each add one. The
  // second store gets a copy of the hooks, which still refers to this same list.
  store.hooks.addRecentTemplate = [&](const std::filesystem::path& p) {
    recent.push_back(p.string());
  };
  store.LoadSaveDxfSettings(0, nullptr);
  store.dxf.under = 6;
  store.dxf.textRate = 0.75;
  // The name starts with a two-byte character and must come back byte for byte. The S ends the hex
  // escape; a letter from A to F there would be read as part of it.
  store.dxf.style = {"\x82\xa0STD", "V"};
  // A null name is accepted and is read back from the template as the text (NULL).
  store.SetDxfLayerName(nullptr, 3);
  store.SetDxfLayerName("WALL", 4);
  ASSERT_TRUE(store.LoadSaveDxfSettings(1, &dxt));
  EXPECT_EQ(recent.size(), 1u);
  // Saving a template also writes the map to the profile.
  EXPECT_EQ(Reopened().GetString("DXF", "DXF_Layer#4"), "WALL");

  ConversionStore other(&Reopened());
  other.hooks = store.hooks;
  ASSERT_TRUE(other.LoadSaveDxfSettings(0, &dxt));
  EXPECT_EQ(other.dxf.under, 6);
  EXPECT_DOUBLE_EQ(other.dxf.textRate, 0.75);
  EXPECT_EQ(other.dxf.style[0], "\x82\xa0STD");
  EXPECT_EQ(other.dxf.layerMap[3].name, "(NULL)");
  EXPECT_EQ(other.dxf.layerMap[4].name, "WALL");
  EXPECT_EQ(recent.size(), 2u);
  // A template lacking keys resets them.
  const std::filesystem::path bare = dir.Path() / "bare.dxt";
  cw::PrivateProfileWriteString("DXF", "DXF_Under", "3", bare);
  // The template holds one key only, so the text rate must fall from 0.75 to its default 0.5 and
  // the layer names return to theirs, instead of keeping what the previous template set.
  ASSERT_TRUE(other.LoadSaveDxfSettings(0, &bare));
  EXPECT_EQ(other.dxf.under, 3);
  EXPECT_DOUBLE_EQ(other.dxf.textRate, 0.5);
  EXPECT_EQ(other.dxf.layerMap[0].name, "0-0");
  EXPECT_EQ(other.dxf.layerMap[255].name, "F-F");
  // Loading a template replaced the profile's map at once.
  EXPECT_EQ(Reopened().GetString("DXF", "DXF_Layer#4"), "0-4");
}

// Lets Python's INI parser read the template, which shows that the file keeps to the common format
// and not merely to what the store itself can read.
TEST_F(StoreFixture, TemplateReadsInConfigParser) {
  const std::filesystem::path dxt = dir.Path() / "t.dxt";
  store.LoadSaveDxfSettings(0, nullptr);
  store.dxf.inScale = 0.5;
  ASSERT_TRUE(store.LoadSaveDxfSettings(1, &dxt));
  const std::string script = dir.Path().string() + "/read.py";
  {
    // The stream lives in its own block so that the script is flushed and closed before Python
    // starts.
    std::ofstream py(script);
    // Interpolation is off so that a percent sign stays plain text, and optionxform keeps the case
    // of the keys, which the parser would otherwise turn to lower case.
    py << "import configparser,sys\n"
          "c=configparser.ConfigParser(interpolation=None)\n"
          "c.optionxform=str\n"
          "c.read(sys.argv[1],encoding='cp932')\n"
          "d=c['DXF']\n"
          "print(d['DXF_InScale'],d['DXF_Style#1'],d['DXF_Layer#255'],d['DXF_Line#1'],len(d))\n";
  }
  const std::string cmd = std::string(CW_PYTHON) + " " + script + " " + dxt.string();
  FILE* f = ::popen(cmd.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buf[512] = {};
  // Waits until the buffer is full or the script closes its end, so one call collects the whole
  // line.
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  ::pclose(f);
  // 15 line types, 2 styles, 5 reals and 21 integers, 256 map entries.
  EXPECT_EQ(std::string(buf, n), "0.5 TATEGAKI F-F DOT,ACAD_ISO07W100 299\n");
  // CR LF lines.
  std::ifstream in(dxt, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(bytes.find("\r\n"), std::string::npos);
}

// A list with too few numbers sets the fields it can: "5" fills only the first of the JWC values,
// and "3 x" stops at the x. The fields after that keep their default 0.
TEST_F(StoreFixture, ShortPairKeepsFields) {
  profile->WriteString("JWC", "Addi", "5");
  profile->WriteString("PDF", "Papers", "3 x");
  ConversionStore s(&Reopened());
  s.LoadSaveJwcSettings(false);
  s.LoadSavePdfSettings(false);
  EXPECT_EQ(s.jwc.addi[0], 5);
  EXPECT_EQ(s.jwc.addi[1], 0);
  EXPECT_EQ(s.pdf.papers[0], 3);
  EXPECT_EQ(s.pdf.papers[1], 0);
}

TEST_F(StoreFixture, ReadersFollowTheValues) {
  store.sxf.length = 0.01;
  store.sxf.layerGroup = 0;
  // The stored integers become the readers' own types here, so a layerGroup of 0 must arrive as
  // false.
  const SxfOptions r = SxfReadOptionsOf(store.sxf);
  EXPECT_DOUBLE_EQ(r.tolLength, 0.01);
  EXPECT_FALSE(r.layerGroup);
  store.pda.figure[0] = 2;
  store.pda.backColor = 1;
  const ViewerOptions v = ViewerOptionsOf(store.pda);
  EXPECT_EQ(v.points, 2);
  EXPECT_TRUE(v.whiteBackground);
  store.jwc.pens[1] = 1;
  store.jwc.addi[0] = 4;
  store.jwc.open25D = 1;
  // Starts from default reader settings and puts the stored values over them.
  const jwc::JwcSettings j = JwcSettingsOf(store.jwc, jwc::JwcSettings{});
  EXPECT_EQ(j.convert.auxLayer, 4);
  EXPECT_TRUE(j.convert.risePositions);
  // Pen 1 is now JWC colour 1 (the first entry equal to 1).
  EXPECT_EQ(j.colorTable[1], 1);
}

}  // namespace
}  // namespace tv
