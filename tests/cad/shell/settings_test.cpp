// The settings load, the group saves and their round trip through the
// profile file.
#include <gtest/gtest.h>

#include <fstream>

#include "cad/engine/number_input.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/shell/settings/app_settings.h"
#include "platform/cp932.h"
#include "platform/ini_file.h"
#include "shell_test_util.h"

using namespace shelltest;
using tv::AppSettings;
using tv::DrawAppSettings;

namespace {

// The program settings' snap and selection parts back at their defaults.
void ResetEngineSettings(DrawAppSettings& app) {
  // Both parts are replaced as a whole, so fields that no setting stores, such as nSavedAreaMode,
  // go back to their defaults too.
  app.program.snap = tv::SnapState{};
  app.program.selection = tv::SelectionSettings{};
}

// Creates the parent folders first, because std::ofstream opens a file but makes no folder. An
// existing file is cut down to the single "x", so use it where the file only has to exist.
void Touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

// The order of the members matters: C++ initialises them as declared, so tmp must come before
// profile, which takes its folder from it, and app must follow the profile and the host it is
// built on. They are destroyed in reverse, so tmp goes last.
struct Fixture {
  TempFolder tmp;
  cw::Profile profile{"Tevara7", tmp.Path() / "config"};
  FakeHost host;
  DrawAppSettings app{profile, host};
  Fixture() {
    ResetEngineSettings(app);
    app.programFolder = tmp.Path() / "prog";
    app.dataFolder = tmp.Path() / "data";
    app.backupFolder = tmp.Str("backup/");
  }
  // The body of a destructor runs before the members are destroyed, so app is still whole here.
  ~Fixture() { ResetEngineSettings(app); }
  // Reads in the order of a program start: the early values first, then type 0, which loads the
  // rest. The group numbers passed to the same LoadSaveSettings elsewhere write instead.
  void Load() {
    app.LoadEarlySettings();
    app.LoadSaveSettings(0);
  }
};

// Sets every value that some group writes to something other than its default.
void Mutate(AppSettings& v, tv::ProgramSettings& program, const TempFolder& tmp) {
  // The values must stay different from the defaults, for example 222 here against a default
  // TreeWidth of 180. A key that is not saved or not read then comes back as its default and
  // breaks a round trip. Keep to that when adding a setting.
  v.settings.TreeLR = 0;
  v.settings.TreeWidth = 222;
  v.settings.KeyHeight = 99;
  v.settings.treeTabState = 2;
  v.settings.treeTabIndex = 1;
  auto& P = v.papers;
  P.Open_Last = 1;
  // The blank in the name is deliberate input: the path has to come back whole from a text value.
  P.Last_File = tmp.Str("last file.tvd");
  P.Recent_File = 5;
  P.ShellNew = 1;
  P.Open_Attr = 1;
  P.AutoSave = 0;
  P.AutoSave_Span = 12;
  P.Backup_Files = 4;
  P.Save = 1;
  P.Backup = 1;
  // This file, my.cst and my.fig are created by LoadAndMutate after the values are set. Renaming
  // one here means renaming it there as well.
  program.textEntry.wordFile = tmp.Str("words.txt");
  // Texts in the settings are CP932 bytes, so non-ASCII text is written as escapes here instead of
  // as UTF-8 literals.
  P.Word = {"\x8E\x9A", "two words"};
  P.DimText = {"\x82\xA0"};
  P.Subfig = 1, P.Write_Layer = 0, P.View_Layer = 1, P.Edit_Layer = 1, P.Layer_Data = 1;
  P.Layer_Scale = 1, P.All_Scale = 1, P.Layer_Part = 3, P.Subfig_Part = 0, P.History = 7;
  P.Emf_Color = 1, P.Export_Image = 2, P.Export_Pixcel = 1200, P.Export_Dpi = 300;
  P.Image_Color = 1, P.Jpeg_Quality = 4, P.Copy_Type = 1, P.Part_Type = 2;
  P.Jws_Color = {1, 2, 3, 4, 5, 6, 7, 8};
  P.Jws_Wide = {2, 2, 2, 2, 3, 3, 3, 3};
  P.Layer_Attr = tmp.Str("my.cst");
  P.Same_Time[0] = 1, P.Same_Time[2] = 3;
  P.Figure = tmp.Str("my.fig");
  P.Name_Attr = tmp.Str("good.lna");
  auto& D = v.displays;
  D.Back_Color = 0xFFFFFF;
  D.Check_Update = 1;
  D.Cursor = 1;
  D.Number_Table = 1;
  D.Color16[5] = 0x123456;
  // Several arrays are changed at a high index, like this one and View_Wides[16], so that a block
  // written or read too short loses the value.
  D.Color_Extend[39] = 0x00ABCDEF;
  D.Grid_Color = 1, D.Hit_Color = 2, D.Scale_Color = 3, D.View_Color = 4, D.Normal_Color = 5;
  D.Refer_Color = 6, D.Reverse_Color = 0, D.Wide_Base = 5, D.View_Wide = 2;
  D.Wide_Old[4] = 9;
  D.Parallel = 3;
  D.Cloud[1] = 4.25;
  D.View_Wides[16] = 7;
  D.Hit_Dot = 6, D.Cursor_Length = 31, D.X_Length = 19, D.Big_Dot = 32, D.Both_Button = 0;
  D.LU_Drag = 2, D.RU_Drag = 1, D.LD_Drag = 0, D.Right_Drag = 1, D.Drag_Angle = 30;
  D.Drag_Area = 1, D.Double_Down = 0, D.Wheel = 0, D.Big_One = 1, D.Dclick = 0;
  D.Point_Drag = 0, D.Line_Drag = 0, D.Rect_Drag = 0, D.Triangle_Drag = 0;
  D.Circle_Drag = 0, D.Arc_Drag = 0, D.Unit_Drag = 0, D.Fig_Drag = 0;
  D.Seq_Key = 3, D.Space_Key = 1, D.Big_Key = 1, D.Scroll_Bar = 0, D.Viewer = 1, D.Fep = 0;
  D.Startup = 1;
  D.Hit_Save[0] = 1, D.Hit_Save[1] = 1;
  D.Kanji_Dot = 0, D.Text_Offset = 1.25, D.Text_Variable = 0, D.Text_Cut = 0, D.Text_Clean = 1;
  D.Text_Clean_Offset[1] = 0.5;
  D.Refer_Wide = 4, D.Refer_Text = 7, D.Refer_Bold = 1, D.Refer_Italic = 0, D.SXF_Image = 0;
  D.Marker_Wide = 6;
  D.Marker_Factor[3] = 0.75;
  D.Move_Pitch = 5, D.Grid_Big = 1, D.Grid_Hit = 1, D.Grid_4 = 1, D.Grid_Type = 2,
  D.Unit_Status = 0;
  D.Q_Under[5] = 1;
  D.KeyPlan = 0, D.Hatting_Scale = 1, D.YX = 1, D.Grid_Axis = 1, D.Origin_Axis = 1, D.angle_180 = 1;
  D.Min_Length = 9, D.Caluc = 1, D.Caluc_Only = 1;
  // "Hit_Mode" and "Hit_Area" are the snap engine's and the selection's.
  program.snap.SetHitMode({32772, 1, 3});
  // Nine different numbers, so two swapped positions cannot cancel out. The ninth is the one that
  // must return as bAddMode 9.
  program.selection.SetHitArea({1, 2, 3, 4, 5, 6, 7, 8, 9});
  D.Text_Space = 1, D.Text_Adjust = 0, D.Text_Cal = 1, D.Touch_Pan = 0;
  D.Find_Whole = 1;
  // "Word_Sort", "Word_List", "Text_IME" are the text entry's.
  program.textEntry.bWordSort = 0, program.textEntry.bShowWordList = 0;
  program.textEntry.bImeAtTextEntry = 1;
  D.Custom_Color[15] = 0x010203;
  auto& M = v.dimensions;
  M.Make = 0, M.Make_Label = 2, M.Make_Balloon = 3, M.Extend = 12.5;
  M.block.Gap = 0.75;
  M.block.Length[2] = 33;
  M.LengthTail[1] = 11;
  M.Length_Fix = 0;
  M.LengthAngleMode = 1;
  M.block.LengthAngle[1] = 20;
  M.block.TypeR = 1, M.block.Comma = 1, M.block.ZeroCut = 1;
  M.block.Arrow_Type[6] = 3;
  M.block.Unders[1] = 1;
  M.Length_T = 0.25;
  M.Arrow_Factor[11] = 0.125;
  M.UpLeft = 0, M.Format = 2, M.Kanji = 1, M.Type2[1] = 3, M.TypeA = 0, M.Kanji2 = 1;
  M.Length_D = 21, M.Text_L = 1, M.Length_L = 1.5, M.LengthX_L = 2.5, M.Balloon = 6, M.LR = 0,
  M.XY = 1;
  auto& R = v.prints;
  // The count of 4 lies within the 0 to 10 that the load keeps, and lengths[2] lies inside the
  // count.
  R.Line_Types[1].count = 4;
  R.Line_Types[1].lengths[2] = 3;
  R.Line_Wide[10] = 1.75;
  R.Factor = 1, R.Factor_Paper = 2, R.Percent = 50, R.Move[0] = 5, R.Print_90 = 1, R.Stroke = 1;
  R.Ami = 0, R.Wide_Equ = 0, R.Orientation = 2, R.Form = 0, R.Precision = 60, R.Color_Bits = 2;
  R.Wide_Mode = 1, R.Color_Mode = 0, R.Color_Black = 1, R.Color_256 = 0;
  R.Color_Wide[3] = 4;
  R.Color[2] = 0x777777;
  R.Wide_Color[16] = 0.6;
  R.Pen_Flat = 1, R.Marker_Wide = 7, R.Refer_Wide = 6, R.Ami_Wide = 2, R.Stroke_Wide = 8,
  R.OLE_Wide = 11;
  R.View_Color = 0x00FFFFFE;
  auto& U = v.menus;
  // A caption with blanks, an entry with an empty caption and, below, one at the far end of the
  // shifted menu cover the shapes an entry's stored text can take here.
  U.Menu[0] = {"\x89\x7E caption with blanks", 32801, -1};
  U.Menu[1] = {"", 33264, -1};
  U.MenuShift[49] = {"last", 33173, -1};
  U.Key[0] = 32801;
  U.ShiftKey[35] = 32802;
  U.Draft_Menu = 1, U.Icon = 0, U.Ctrl = 1;
  auto& T = v.commandTrees;
  T.Large = 1, T.Collapse = 0, T.Expand = 0, T.Tab = 2;
  // Clears the built-in groups that the load put in, so that 170 and 174 are the only entries and
  // the rest are zeros.
  T.Tree = {};
  T.Tree[0] = 170;
  T.Tree[1] = 174;
  // Three folders only, though group 16 writes ten numbered keys. The first one is also what the
  // host's current folder must become after the next load.
  v.folder.tvd = {tmp.Str(), tmp.Str("a"), tmp.Str("b")};
  v.dxf.WexlarPath = tmp.Str("dwg tools");
  v.dxf.WexlarDwg = 0;
  v.dxf.DXF3[0] = 1;
  v.dxf.DXF3_Attr[4] = 2;
}

// A first start, then every value changed and the files the values name.
void LoadAndMutate(Fixture& f) {
  // The load has to run first, since it would overwrite what Mutate sets. It also fills what
  // Mutate leaves alone, such as the hatch patterns. The files are created because a later load
  // looks for them: a stored layer set whose file is missing is not kept.
  f.Load();
  Mutate(f.app.values, f.app.program, f.tmp);
  for (const char* file : {"words.txt", "my.cst", "my.fig"}) Touch(f.tmp.Path() / file);
}

// The types that write something. 0 is absent because it loads and would undo the values being
// saved; 28, 31 and 97 are absent because they write no key, as the table in
// GroupsWriteTheirOwnKeysOnly shows.
const int kAllGroups[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                          16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 29, 30, 98};

}  // namespace

// Runs the load on an empty profile and checks three things: the values it sets, the calls it
// makes to the host, and the little it writes back to the file.
TEST(Settings, FirstStartGivesTheDefaults) {
  Fixture f;
  // The labels are the second part of each pair; the first of them must turn up in
  // specialFolderLabels.
  f.host.folders = {{"/l", "LOCAL_APPDATA"}, {"/d", "Documents"}, {"", ""}, {"/h", "h"}};
  tv::g_RecallValues[2] = "9";  // the load resets the keypad's measured values
  f.Load();
  const AppSettings& v = f.app.values;
  // Built without a load. Comparing against it shows that the load's defaults agree with those of
  // the constructor.
  const AppSettings def;
  struct IntCase {
    const char* name;
    int got;
    int want;
  };
  // The wanted numbers are literals and not taken from def, so a default changed in both the
  // constructor and the load still fails here. A new default has to be entered in this table on
  // purpose.
  const IntCase ints[] = {
      {"TreeLR", v.settings.TreeLR, 1},
      {"TreeWidth", v.settings.TreeWidth, 180},
      {"KeyHeight", v.settings.KeyHeight, 140},
      {"TreeTab", v.settings.treeTabState, 0},
      {"Recent_File", v.papers.Recent_File, 8},
      {"AutoSave_Span", v.papers.AutoSave_Span, 30},
      {"Backup_Files", v.papers.Backup_Files, 1},
      {"Layer_Part", v.papers.Layer_Part, 2},
      {"History", v.papers.History, 20},
      {"Export_Pixcel", v.papers.Export_Pixcel, 800},
      {"Export_Dpi", v.papers.Export_Dpi, 96},
      {"Jpeg_Quality", v.papers.Jpeg_Quality, 2},
      {"Hit_Dot", v.displays.Hit_Dot, 5},
      {"LD_Drag", v.displays.LD_Drag, 2},
      {"Drag_Angle", v.displays.Drag_Angle, 15},
      {"Seq_Key", v.displays.Seq_Key, 8},
      {"Refer_Wide", v.displays.Refer_Wide, 2},
      {"Refer_Text", v.displays.Refer_Text, 6},
      {"Displays Marker_Wide", v.displays.Marker_Wide, 3},
      {"Min_Length", v.displays.Min_Length, 2},
      {"Parallel", v.displays.Parallel, 2},
      {"Grid_Type", v.displays.Grid_Type, 1},
      {"Make", v.dimensions.Make, 1},
      {"Make_Label", v.dimensions.Make_Label, 1},
      {"Format (current text format)", v.dimensions.Format, 4},
      {"TypeA", v.dimensions.TypeA, 1},
      {"Percent", v.prints.Percent, 100},
      {"Orientation", v.prints.Orientation, 1},
      {"Prints Marker_Wide (Wide_Base)", v.prints.Marker_Wide, 3},
      {"Stroke_Wide (Wide_Base)", v.prints.Stroke_Wide, 3},
      {"Prints Refer_Wide", v.prints.Refer_Wide, 5},
      {"OLE_Wide", v.prints.OLE_Wide, 10},
      {"Precision", v.prints.Precision, 100},
      {"Icon", v.menus.Icon, 1},
      {"Collapse", v.commandTrees.Collapse, 1},
      {"Tab", v.commandTrees.Tab, 1},
      {"WexlarDwg", v.dxf.WexlarDwg, 1},
      {"Current_Backup (kept)", v.papers.Current_Backup, 1},
      {"Word_List", f.app.program.textEntry.bShowWordList, 1},
  };
  for (const IntCase& c : ints) EXPECT_EQ(c.got, c.want) << c.name;
  EXPECT_EQ(v.displays.Back_Color, 0u);
  // The contrast colour follows the background: black gives white here, while the backgrounds ff
  // and ffffff in later tests give 0.
  EXPECT_EQ(f.app.contrastColor, 0xFFFFFFu);
  EXPECT_EQ(v.displays.Grid_Color, 0x800000u);
  EXPECT_EQ(v.displays.Refer_Color, 0x4a45efu);
  EXPECT_EQ(v.prints.View_Color, 0xFFFFFFFFu);
  EXPECT_EQ(v.displays.Color16, tv::kDefaultDrawingColors);
  EXPECT_EQ(v.prints.Color, tv::kDefaultDrawingColors);
  EXPECT_EQ(v.displays.Custom_Color[7], 0xFFFFFFu);
  EXPECT_EQ(v.displays.Color_Extend[0], 0xFFFFFFFFu);
  for (double w : v.prints.Wide_Color) EXPECT_EQ(w, 0.25);
  // The default widths are not all alike: entry 10 is -1, while entry 7 is 1.0 in
  // BinaryBlocksOfAnotherSizeAreIgnored.
  EXPECT_EQ(v.prints.Line_Wide[10], -1);
  EXPECT_EQ(v.prints.Line_Types[0].count, 0);
  EXPECT_EQ(v.prints.Line_Types[14].count, 10);
  EXPECT_EQ(v.prints.Line_Types[14].lengths[2], 20);
  EXPECT_EQ(v.prints.Line_Types[4].lengths[0], 40);
  EXPECT_EQ(v.dimensions.Arrow_Factor[0], 0);
  EXPECT_EQ(v.dimensions.Arrow_Factor[11], 0.5);
  EXPECT_EQ(v.dimensions.block, def.dimensions.block);
  // The snapshot must equal the loaded block, so it has to be taken after the dimension values are
  // read.
  EXPECT_EQ(f.app.dimSnapshot, v.dimensions.block);
  EXPECT_EQ(v.dimensions.block.Arrow_Type[6], 2);
  EXPECT_EQ(v.dimensions.LengthTail[1], 10);
  EXPECT_EQ(v.displays.Cloud[1], 2.5);
  EXPECT_EQ(v.displays.Q_Under[3], 1);
  EXPECT_EQ(v.displays.Marker_Factor[0], 1.0);
  EXPECT_EQ(v.displays.Text_Offset, 0.6);
  EXPECT_FALSE(v.displays.textCleanOffsetSet);
  EXPECT_EQ(v.dxf.DXF3_Attr[3], 6);
  EXPECT_EQ(v.papers.Jws_Color, def.papers.Jws_Color);
  EXPECT_EQ(v.menus.Menu[0].command, 0);
  EXPECT_EQ(v.menus.Menu[0].kind, -1);
  EXPECT_TRUE(v.menus.Menu[49].caption.empty());
  // The built-in 23 tree groups, then zeros.
  EXPECT_TRUE(std::equal(tv::kDefaultTreeGroups.begin(), tv::kDefaultTreeGroups.end(),
                         v.commandTrees.Tree.begin()));
  // Index 23 is the first entry behind the 23 built-in ones, which take indexes 0 to 22.
  EXPECT_EQ(v.commandTrees.Tree[23], 0);
  // The nine hatch patterns.
  ASSERT_EQ(f.app.hatchPatterns.size(), 9u);
  // The source literal is UTF-8 while the pattern names are kept in CP932, so the wanted name is
  // converted before the comparison.
  EXPECT_EQ(f.app.hatchPatterns[4].name, cw::Utf8ToCp932("横ﾚﾝｶﾞ"));
  EXPECT_EQ(f.app.hatchPatterns[4].lineCount, 2);
  EXPECT_EQ(f.app.hatchPatterns[4].style, 1);
  EXPECT_EQ(f.app.hatchPatterns[4].values[1], 20);
  EXPECT_EQ(f.app.hatchPatterns[6].values[1], 0.5);
  EXPECT_EQ(f.app.hatchPatterns[8].name, cw::Utf8ToCp932("網かけ"));
  // Application values of the load.
  EXPECT_TRUE(f.app.firstStartOfDay);
  EXPECT_EQ(f.app.userName, "user");
  EXPECT_EQ(f.app.webAddress, "res105");
  // The "9" put in before the load must be gone, which a value that merely started as "0" would
  // not show.
  EXPECT_EQ(tv::g_RecallValues[2], "0");  // the keypad's recall values
  EXPECT_EQ(f.app.specialFolderLabels[0], "LOCAL_APPDATA");
  EXPECT_EQ(f.app.currentBackupName, f.tmp.Str("backup/") + "_back01.tvd");
  const std::string& wordFile = f.app.program.textEntry.wordFile;
  EXPECT_EQ(wordFile, (f.tmp.Path() / "data/File/Word.txt").string());
  // The word file found by the load must also head the recent list with the key 258.
  EXPECT_EQ(f.app.recent.GetKeyedRecentList(258)->operator[](0), wordFile);
  EXPECT_EQ(f.app.defaultTextFont.lfCharSet, 128);
  EXPECT_EQ(f.app.defaultTextFont.lfQuality, 2);
  EXPECT_STREQ(f.app.defaultTextFont.lfFaceName, cw::Utf8ToCp932("ＭＳ ゴシック").c_str());
  // The whole list is compared, so a new, missing or reordered host call during the load fails
  // here.
  EXPECT_EQ(f.host.calls,
            (std::vector<std::string>{"cursors:own", "conv:JWC", "conv:WEB", "conv:SXF", "conv:PDF",
                                      "conv:PDA", "dwg:", "conv:DXF"}));
  // The load wrote today's date and the next backup number, nothing else.
  cw::Profile fresh("Tevara7", f.tmp.Path() / "config");
  // Read through a second Profile on the same folder, so this sees what reached the disk and not
  // what f.profile holds in memory. The backup number is 1 because a ring of one file wraps back
  // to its start.
  EXPECT_EQ(ProfileValues(fresh),
            (std::map<std::string, std::string>{{"Displays/Date", "2026/12/14"},
                                                {"Papers/Current_Backup", "1"}}));
  // A second start on the same day is not the first of the day.
  f.app.LoadSaveSettings(0);
  EXPECT_FALSE(f.app.firstStartOfDay);
}

// The stored number names this run's backup file, and the number after it is stored for the next
// start, going back to 1 past the last file. With 3 files, 3 gives _back03 and stores 1. A number
// outside 1 to 3, such as 5 or 0, counts as 1: it gives _back01 and stores 2.
TEST(Settings, BackupRing) {
  struct Case {
    int files;
    // No value means that the key is not written at all, which must act like a stored 1.
    std::optional<int> current;
    const char* name;
    int next;
  };
  const Case cases[] = {
      {2, std::nullopt, "_back01.tvd", 2},
      {1, std::nullopt, "_back01.tvd", 1},
      {3, 3, "_back03.tvd", 1},
      {3, 5, "_back01.tvd", 2},
      {3, 0, "_back01.tvd", 2},
      {10, 9, "_back09.tvd", 10},
  };
  for (const Case& c : cases) {
    Fixture f;
    {
      // The batch ends with this block, so both values are in place before the load reads them.
      cw::Profile::Batch setup(f.profile);
      f.profile.WriteInt("Papers", "Backup_Files", c.files);
      if (c.current) f.profile.WriteInt("Papers", "Current_Backup", *c.current);
    }
    f.Load();
    EXPECT_EQ(f.app.currentBackupName, f.tmp.Str("backup/") + c.name)
        << c.files << "/" << c.current.value_or(-1);
    // The fallback of -1 is no valid next number, so a key that was not written fails instead of
    // passing by chance.
    EXPECT_EQ(f.profile.GetInt("Papers", "Current_Backup", -1), c.next);
  }
}

// Only an absolute path replaces the start-up folder. It is brought to exactly one closing slash:
// both "/srv/copies" and "/srv/copies//" become "/srv/copies/".
TEST(Settings, BackupFolderOfTheUsersOwn) {
  // "Backup_Folder", set by hand in the settings file, takes the automatic
  // copies; nothing usable there keeps the folder chosen at start-up.
  struct Case {
    std::optional<std::string> stored;
    std::optional<std::string> folder;  // unset: the start-up's folder
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt}, {"", std::nullopt},
      {"relative/copies", std::nullopt}, {"/srv/copies", "/srv/copies/"},
      {"/srv/copies//", "/srv/copies/"}, {"/home/u/バックアップ", "/home/u/バックアップ/"},
  };
  for (const Case& c : cases) {
    // Adds the stored text to a failure message, since all cases share the same expectations
    // below.
    SCOPED_TRACE(c.stored.value_or("(unset)"));
    Fixture f;
    // An unset key and an empty value are separate cases, so nothing is written for the first.
    if (c.stored) f.profile.WriteString("Papers", "Backup_Folder", *c.stored);
    f.Load();
    const std::string folder = c.folder.value_or(f.tmp.Str("backup/"));
    EXPECT_EQ(f.app.backupFolder, folder);
    // The file name is appended directly, which is why the folder must end in a slash.
    EXPECT_EQ(f.app.currentBackupName, folder + "_back01.tvd");
    // No settings dialog writes it; it is kept as it was read.
    EXPECT_EQ(f.app.values.papers.Backup_Folder, c.stored.value_or(""));
  }
}

// A block is used only when it decodes to the exact size of its array. Otherwise the defaults
// stay, and a block of the right size can still have single values corrected.
TEST(Settings, BinaryBlocksOfAnotherSizeAreIgnored) {
  Fixture f;
  // Sixteen 32-bit colours take 64 bytes, so 63 is one too few.
  std::vector<uint8_t> b63(63, 0x11);
  f.profile.WriteBinary("Displays", "Color16", b63.data(), b63.size());
  f.profile.WriteString("Prints", "Line_Wide", "not hex");
  // 1320 bytes are 15 line types of 88 bytes each, which is the right size, so this block is
  // accepted. Byte 88 is therefore the start of type 1, where its count is.
  std::vector<uint8_t> lt(1320, 0);
  lt[88] = 99;  // type 1 with an impossible count
  f.profile.WriteBinary("Prints", "Line_Types", lt.data(), lt.size());
  f.Load();
  EXPECT_EQ(f.app.values.displays.Color16, tv::kDefaultDrawingColors);
  EXPECT_EQ(f.app.values.prints.Color, tv::kDefaultDrawingColors);
  EXPECT_EQ(f.app.values.prints.Line_Wide[7], 1.0);
  // The 99 is lowered to 10. The default is not put back, and the other types of the block, such
  // as type 2 with its count of 0, are still taken.
  EXPECT_EQ(f.app.values.prints.Line_Types[1].count, 10);  // counts are kept within 0-10
  EXPECT_EQ(f.app.values.prints.Line_Types[2].count, 0);
}

// Damaged or short values must be read as the C functions would read them. The number formats
// differ in what they do on failure: a real becomes 0, while a colour or a missing list field
// keeps its default.
TEST(Settings, TextFieldsParseLikeTheirFormats) {
  Fixture f;
  {
    cw::Profile::Batch setup(f.profile);
    f.profile.WriteString("Dimensions", "Gap", "abc");  // strtod: 0
    f.profile.WriteString("Dimensions", "Extend", "12.5mm");  // strtod: the number in front
    f.profile.WriteString("Dimensions", "Length", "1 2 x 4 5");  // fields after a bad one stay
    // Two fields for a longer list: the second sets Arrow_Type[1] to 3, and Arrow_Type[2] keeps
    // its default of 1.
    f.profile.WriteString("Dimensions", "Arrow_Type", "3 3");
    // Colours are hexadecimal with or without the prefix: this one has it, while Back_Color below
    // is a bare "ff".
    f.profile.WriteString("Displays", "Grid_Color", "0xFF00");
    f.profile.WriteString("Displays", "Hit_Color", "zz");  // unparsable: default stays
    f.profile.WriteString("Displays", "Hat#2", "7,8");
    f.profile.WriteString("Displays", "Hat#3", "7 8");  // no comma: second keeps its default
    f.profile.WriteString("CommandTrees", "Tree#0", "170");
    f.profile.WriteString("Displays", "Back_Color", "ff");
  }
  f.Load();
  const auto& M = f.app.values.dimensions;
  EXPECT_EQ(M.block.Gap, 0);
  EXPECT_EQ(M.Extend, 12.5);
  EXPECT_EQ(M.block.Length[0], 1);
  EXPECT_EQ(M.block.Length[1], 2);
  // Reading stops at the "x". The third length keeps its default of 30, and the 4 and 5 behind it
  // are dropped, so LengthTail[1] keeps 10 as well.
  EXPECT_EQ(M.block.Length[2], 30);
  EXPECT_EQ(M.LengthTail[1], 10);
  EXPECT_EQ(M.block.Arrow_Type[1], 3);
  EXPECT_EQ(M.block.Arrow_Type[2], 1);
  EXPECT_EQ(f.app.values.displays.Grid_Color, 0xFF00u);
  // This 0xFF is the default colour, not something read from "zz".
  EXPECT_EQ(f.app.values.displays.Hit_Color, 0xFFu);
  EXPECT_EQ(f.app.hatchPatterns[2].values[0], 7);
  EXPECT_EQ(f.app.hatchPatterns[2].values[1], 8);
  EXPECT_EQ(f.app.hatchPatterns[3].values[0], 7);
  EXPECT_EQ(f.app.hatchPatterns[3].values[1], 0);
  // A first tree group 170 followed by nothing gives one group.
  EXPECT_EQ(f.app.values.commandTrees.Tree[0], 170);
  EXPECT_EQ(f.app.values.commandTrees.Tree[1], 0);
  EXPECT_EQ(f.app.contrastColor, 0u);
}

// Saves by group, checks the file with a second reader, loads it into a new application object and
// saves again. What the first save holds and the second lacks was lost on the way in or out, apart
// from the few keys removed before the comparison.
TEST(Settings, EveryGroupRoundTripsAndAnotherReaderAgrees) {
  Fixture f;
  LoadAndMutate(f);
  // Gives group 98 a template entry to write, since Mutate does not touch the recent lists.
  f.app.recent.GetRecentListById(tv::kRecentTemplateFirst)->Add("/t/one.tvt");
  {
    cw::Profile::Batch all(f.profile);  // one file update for all groups
    for (int t : kAllGroups) f.app.LoadSaveSettings(t);
    // The scale options are not part of any group, so they are saved by their own call; true saves
    // and false loads.
    f.app.LoadSaveScaleOptions(true);
  }
  // Opened after the batch has closed, so the file on disk is complete when it is read.
  cw::Profile written("Tevara7", f.tmp.Path() / "config");
  std::map<std::string, std::string> first = ProfileValues(written);
  // SetHitMode took three numbers, but four are stored; the last is a fixed 0.
  EXPECT_EQ(first["Displays/Hit_Mode"], "32772 1 3 0");
  // This entry has an empty caption, so its stored text is the command number alone.
  EXPECT_EQ(first["Menus/Menu#1"], "33264");
  // An unused folder slot is written as an empty value instead of being left out.
  EXPECT_EQ(first["Folder/tvd#3"], "");
  EXPECT_EQ(first["Displays/Hat#4"], "10,20");
  // One key holds several values: LengthAngleMode comes first with its 1, and LengthAngle[1] last
  // with its 20.
  EXPECT_EQ(first["Dimensions/Length_Angle"], "1 3 20");
  EXPECT_EQ(first["Displays/Back_Color"], "ffffff");
  // An independent INI reader sees exactly the same keys and values.
  EXPECT_EQ(ReadWithConfigParser(written.FilePath()), first);

  // Load into fresh values and save everything again: the same file.
  Fixture g;
  // Removed first because fs::copy without options reports an error when a target file already
  // exists. Without options it copies the files of the folder but not its subfolders.
  fs::remove_all(g.tmp.Path() / "config");
  fs::copy(f.tmp.Path() / "config", g.tmp.Path() / "config");
  // Both sides need the same program folder, since the load looks there for files such as
  // Default.cst and would otherwise end up with different paths.
  g.app.programFolder = f.app.programFolder;
  ResetEngineSettings(g.app);  // the load must bring them back
  g.Load();
  const AppSettings& v = g.app.values;
  // The first and third numbers of "32772 1 3 0" land in these two fields.
  EXPECT_EQ(g.app.program.snap.nSnapMode, 32772);
  EXPECT_EQ(g.app.program.snap.nSnapStateBits, 3);
  EXPECT_EQ(g.app.program.selection.bAddMode, 9);
  EXPECT_EQ(v.displays.Refer_Bold, 1);
  EXPECT_EQ(v.displays.Refer_Italic, 0);
  // Mutate set this to 1 and the file holds it, yet the load leaves 0. That is why the key is
  // taken out of both maps below.
  EXPECT_EQ(v.displays.Startup, 0);  // written only
  EXPECT_TRUE(v.displays.textCleanOffsetSet);
  EXPECT_EQ(v.menus.Menu[0].caption, "\x89\x7E caption with blanks");
  EXPECT_EQ(v.papers.Word, f.app.values.papers.Word);
  EXPECT_EQ(v.papers.Export_Pixcel, 1200);
  EXPECT_EQ(v.papers.Name_Attr, f.tmp.Str("good.lna"));
  // The file has ten folder keys, but the empty ones at the end must not become entries.
  EXPECT_EQ(v.folder.tvd.size(), 3u);
  EXPECT_EQ(g.host.currentFolder, f.tmp.Str());
  EXPECT_EQ(g.app.contrastColor, 0u);
  // Starts the second save from an empty profile. Otherwise keys copied over from the first file
  // would stay and hide a group that no longer writes them.
  fs::remove(g.profile.FilePath());
  g.profile.Reload();
  {
    cw::Profile::Batch all(g.profile);
    for (int t : kAllGroups) g.app.LoadSaveSettings(t);
    g.app.LoadSaveScaleOptions(true);
  }
  std::map<std::string, std::string> second = ProfileValues(g.profile);
  // The date and the backup number are written by the load, not by a group. The first file has
  // them from f's load, but the second was emptied after g's load.
  first.erase("Displays/Date");
  first.erase("Papers/Current_Backup");
  first.erase("Displays/Startup");
  second.erase("Displays/Startup");
  EXPECT_EQ(second, first);
}

namespace {

// Adds step * (i + 1) to element i of n.
template <class T>
void Shift(void* m, size_t n, T step) {
  // The amount grows with the index, so elements that change places or slip by one are noticed:
  // three zeros with a step of 1 become 1, 2, 3. T must be the real element type behind the
  // pointer, since the cast is unchecked.
  for (size_t i = 0; i < n; ++i)
    static_cast<T*>(m)[i] = static_cast<T>(static_cast<T*>(m)[i] + step * static_cast<T>(i + 1));
}

// Gives every row of a plain kind a value other than its default (and other
// than what Mutate set); Custom rows keep what Mutate gave them.
void MutateRow(tv::SettingsContext& c, const tv::SettingRow& row) {
  using K = tv::SettingKind;
  // The second application cannot read such a row and will save its default, so the first must
  // save the default as well or the bytes would differ.
  if (row.phase == tv::SettingPhase::WriteOnly) {
    tv::SetSettingDefault(c, row);  // never read back
    return;
  }
  // Rows without a member accessor give a null pointer. Only the kinds that do not touch m, Custom
  // and Step, may have none.
  void* m = row.member ? row.member(c.base) : nullptr;
  const size_t n = row.count;
  switch (row.kind) {
    case K::Int:
      Shift<int>(m, 1, 7);
      break;
    case K::Int16:
      Shift<std::int16_t>(m, 1, 7);
      break;
    // The steps for reals are 0.25, 0.5 and 0.125, which binary floating point holds exactly, so
    // the change itself brings in no rounding.
    case K::Real:
      Shift<double>(m, 1, 0.25);
      break;
    case K::Ints:
      Shift<int>(m, n, 1);
      break;
    case K::Reals:
      Shift<double>(m, n, 0.5);
      break;
    // The three bytes rise by different amounts, 1, 2 and 3, so swapped colour channels are
    // noticed.
    case K::Color:
      Shift<std::uint32_t>(m, 1, 0x010203);
      break;
    // The key is part of the text, so two text rows with different keys that mix up their members
    // are noticed.
    case K::Text:
      *static_cast<std::string*>(m) = std::string("/text/") + row.key;
      break;
    // Signed blocks are shifted as unsigned too, because unsigned addition wraps in a defined way;
    // an entry of 0xFFFFFFFF can overflow here.
    case K::U32Block:
    case K::I32Block:
    case K::ColorList:
      Shift<std::uint32_t>(m, n, 0x10203);
      break;
    case K::F64Block:
      Shift<double>(m, n, 0.125);
      break;
    case K::ByteBlock:
      Shift<std::uint8_t>(m, n, 2);
      break;
    case K::Custom:
    case K::Step:
      break;  // Mutate gave the Custom rows theirs
  }
}

// The key a row writes first ("<name>#0" for the numbered ones).
std::string FirstKey(const tv::SettingRow& row) {
  // The row must have a key, since a std::string cannot be built from a null pointer; the caller
  // skips rows without one. The marker "#%d" at the end is what tells a numbered row from a plain
  // one.
  std::string key = row.key;
  return key.ends_with("#%d") ? row.NumberedKey(0) : key;
}

}  // namespace

// Goes through the setting tables themselves, so a row added to a table is covered without a
// change here, unless it is a Custom row, which needs its value from Mutate. The files are
// compared as bytes, so the order of the keys and the line ends count too.
TEST(Settings, EveryRowRoundTripsByteIdentical) {
  Fixture f;
  LoadAndMutate(f);
  // Folder lists that Mutate does not set; they are filled here so that they have something to
  // write.
  f.app.values.folder.pt = {"/parts"};
  f.app.values.folder.prm = {"/parametric", "/more"};
  f.app.values.folder.bat = {"/batch"};
  // The load of the second application brings in today's date, so the first must save that same
  // date.
  f.app.values.displays.Date = f.host.today;
  for (const tv::SettingTable& t : f.app.SettingTables()) {
    // Each table describes members of its own object, so the context must be made from that
    // table's base before its rows are applied.
    tv::SettingsContext c = f.app.Context(t.base);
    for (const tv::SettingRow& row : t.rows) MutateRow(c, row);
  }
  // Clears what the first load wrote, so the file holds only the output of SaveAllSettingRows.
  fs::remove(f.profile.FilePath());
  f.profile.Reload();
  f.app.SaveAllSettingRows();
  const std::string first = *cw::ReadWholeFile(f.profile.FilePath());

  // Every row with a key is in the file.
  size_t rows = 0;
  for (const tv::SettingTable& t : f.app.SettingTables())
    for (const tv::SettingRow& row : t.rows) {
      // Rows without a key store nothing, so there is nothing to look for.
      if (!row.key) continue;
      ++rows;
      EXPECT_TRUE(f.profile.HasValue(row.section, FirstKey(row))) << row.section << "/" << row.key;
    }
  // Guards against tables that are empty or cut short, with which the loop above would pass
  // without checking much.
  EXPECT_GT(rows, 170u);

  // Read into fresh values and write again: the same bytes.
  Fixture g;
  fs::remove_all(g.tmp.Path() / "config");
  fs::copy(f.tmp.Path() / "config", g.tmp.Path() / "config");
  g.app.programFolder = f.app.programFolder;
  // The file was exchanged beneath a profile object that already existed, so it has to read it
  // again.
  g.profile.Reload();
  ResetEngineSettings(g.app);  // the load must bring them back
  g.Load();
  fs::remove(g.profile.FilePath());
  g.profile.Reload();
  g.app.SaveAllSettingRows();
  EXPECT_EQ(*cw::ReadWholeFile(g.profile.FilePath()), first);
}

namespace {

// A subsystem with keys of its own.
struct ExtraValues {
  // These starting zeros differ from the row defaults 3 and 1.5, so only a load that applies the
  // rows can meet the expectations.
  int Level = 0;
  double Factor = 0;
  std::string Name;
};
using ExtraRows = tv::SettingRowsOf<ExtraValues>;
// Each row ties a key to a member, a default and the groups that save it. Level and Factor sit in
// different groups and Name in both, so saving one group shows which rows it picks.
const tv::SettingRow kExtraRows[] = {
    ExtraRows::Int(
        "Extra", "Level", [](ExtraValues& v) { return &v.Level; }, 3, tv::kGroupGeneral),
    ExtraRows::Real(
        "Extra", "Factor", [](ExtraValues& v) { return &v.Factor; }, "1.5", tv::kGroupOptions),
    ExtraRows::Text("Extra", "Name", [](ExtraValues& v) { return &v.Name; },
                    {tv::kGroupOptions, tv::kGroupGeneral}),
};

}  // namespace

// Rows added from outside must behave like built-in ones: get their defaults in a load, be saved
// with their groups and be read by another application object that registers the same rows.
TEST(Settings, SubsystemRowsJoinTheLoadAndTheGroups) {
  Fixture f;
  ExtraValues extra;
  // Must come before the load, or these rows would take no part in it. The application works on
  // extra through this pointer, so extra must live as long as loads and saves are made.
  f.app.AddSettingRows(kExtraRows, &extra);
  f.Load();
  EXPECT_EQ(extra.Level, 3);
  EXPECT_EQ(extra.Factor, 1.5);
  extra.Level = 9;
  extra.Factor = 2.25;
  extra.Name = "abc";
  f.app.LoadSaveSettings(tv::kGroupOptions);
  // The options group saves Factor and Name only. Level appears once the general group is saved.
  EXPECT_FALSE(f.profile.HasValue("Extra", "Level"));
  EXPECT_EQ(f.profile.GetString("Extra", "Factor"), "2.25");
  EXPECT_EQ(f.profile.GetString("Extra", "Name"), "abc");
  f.app.LoadSaveSettings(tv::kGroupGeneral);
  EXPECT_EQ(f.profile.GetInt("Extra", "Level", 0), 9);
  ExtraValues fresh;
  // Shares the profile but has its own target object, so the values in fresh can come only from
  // what was stored.
  DrawAppSettings h(f.profile, f.host);
  h.AddSettingRows(kExtraRows, &fresh);
  h.LoadSaveSettings(tv::kSettingsLoadAll);
  EXPECT_EQ(fresh.Level, 9);
  EXPECT_EQ(fresh.Factor, 2.25);
  EXPECT_EQ(fresh.Name, "abc");
}

// Saves each type alone into an empty profile and counts the keys. A new setting raises the count
// of its group, so the table has to be changed with it; types with a count of 0 must write
// nothing.
TEST(Settings, GroupsWriteTheirOwnKeysOnly) {
  struct Case {
    int type;
    size_t keys;
    const char* oneKey;
  };
  // Type 98 with Hit_Save on, two words, one dimension text, one template.
  const Case cases[] = {
      {1, 8, "Prints/Move"},
      {2, 7, "Prints/OLE_Wide"},
      {3, 11, "Displays/Color16"},
      {4, 1, "Prints/Line_Types"},
      {5, 16, "Displays/Dclick"},
      {6, 16, "Dimensions/Arrow_Factor"},
      {7, 2, "Dimensions/Length"},
      {8, 1, "Dimensions/Length_D"},
      {9, 6, "Dimensions/Balloon"},
      {10, 5, "Papers/Backup"},
      {11, 8, "Displays/Fig_Drag"},
      {12, 189, "Keys/ShiftKey#35"},
      {13, 17, "Displays/Hit_Save"},
      {14, 31, "CommandTrees/Tree#25"},
      {15, 5, "Settings/TreeLR"},
      {16, 10, "Folder/tvd#9"},
      {17, 11, "Displays/SXF_Image"},
      {18, 4, "Displays/View_Wides"},
      {19, 8, "Prints/Wide_Color"},
      {20, 6, "Papers/Emf_Color"},
      {21, 2, "DXF/WexlarPath"},
      {22, 1, "Displays/Color_Extend"},
      {23, 2, "Displays/Marker_Factor"},
      {24, 9, "Displays/Hat#8"},
      {25, 4, "Displays/Wide_Old"},
      {26, 2, "Papers/Jws_Wide"},
      {27, 3, "Settings/TreeTab"},
      {28, 0, nullptr},
      {29, 3, "Prints/Color_Bits"},
      {30, 1, "Papers/Last_File"},
      {31, 0, nullptr},
      {97, 0, nullptr},
      {98, 68, "Template List/File1"},
      {-1, 0, nullptr},
  };
  Fixture f;
  Mutate(f.app.values, f.app.program, f.tmp);
  // No load runs in this test, so what it would have set up is made by hand: nine hatch patterns
  // for group 24 and, below, the recent lists that the template is added to.
  f.app.hatchPatterns.resize(9);
  f.app.recent.CreateApplicationLists();
  f.app.recent.GetRecentListById(tv::kRecentTemplateFirst)->Add("/t/one.tvt");
  for (const Case& c : cases) {
    // Without an empty file for every case the counts would add up from type to type.
    fs::remove(f.profile.FilePath());
    f.profile.Reload();
    f.app.LoadSaveSettings(c.type);
    std::map<std::string, std::string> keys = ProfileValues(f.profile);
    EXPECT_EQ(keys.size(), c.keys) << "type " << c.type;
    if (c.oneKey) {
      EXPECT_TRUE(keys.count(c.oneKey)) << "type " << c.type << " " << c.oneKey;
    }
    if (c.type == 98) {
      // Two words take the numbers 0 and 1, so a key with the number 2 would mean an entry too
      // many.
      EXPECT_TRUE(keys.count("Papers/Word#1") && !keys.count("Papers/Word#2"));
      EXPECT_TRUE(keys.count("Displays/Custom_Color#15"));
    }
  }
}

TEST(Settings, HitModeWritesFourNumbersAndReadsThree) {
  Fixture f;
  f.Load();
  auto& D = f.app.values.displays;
  // The first "Hit_Save" number switches "Hit_Mode" on; the second does the same for "Hit_Area",
  // which is why that key is missing below.
  D.Hit_Save[0] = 1;
  f.app.program.snap.SetHitMode({32772, 1, 0});
  f.app.LoadSaveSettings(98);
  EXPECT_EQ(f.profile.GetString("Displays", "Hit_Mode"), "32772 1 0 0");
  EXPECT_FALSE(f.profile.HasValue("Displays", "Hit_Area"));
  // Saving twice writes the same file.
  std::string once = *cw::ReadWholeFile(f.profile.FilePath());
  f.app.LoadSaveSettings(98);
  EXPECT_EQ(*cw::ReadWholeFile(f.profile.FilePath()), once);
  // Group 13 stores "Hit_Save" itself. Without it the next load would not read the "Hit_Mode" that
  // group 98 has saved.
  f.app.LoadSaveSettings(13);
  Fixture g;
  fs::remove_all(g.tmp.Path() / "config");
  fs::copy(f.tmp.Path() / "config", g.tmp.Path() / "config");
  ResetEngineSettings(g.app);
  g.Load();
  EXPECT_EQ(g.app.program.snap.HitMode(), (std::array<int, 3>{32772, 1, 0}));
  // Whatever the snap engine keeps is what is saved (after a one-shot
  // mode it keeps the mode that was replaced).
  f.app.program.snap.nSnapMode = 32775;
  f.app.LoadSaveSettings(98);
  EXPECT_EQ(f.profile.GetString("Displays", "Hit_Mode"), "32775 1 0 0");
  // Without "Hit_Save" the stored value is not read: the defaults stay.
  g.profile.WriteString("Displays", "Hit_Save", "0 0");
  // A further application object on the same profile, where "Hit_Mode" is still stored but its
  // switch is now off.
  DrawAppSettings h(g.profile, g.host);
  h.LoadSaveSettings(0);
  EXPECT_EQ(h.program.snap.HitMode(), tv::SnapState{}.HitMode());
}

TEST(Settings, HitAreaIsTheSelectionSettings) {
  // A first start: nothing stored, the selection's own defaults stay.
  Fixture f;
  f.Load();
  const std::array<int, 9> defaults{1, 0, 1, 258300, 0, -1, -1, 1, 0};
  EXPECT_EQ(f.app.program.selection.HitArea(), defaults);
  // Saved with the second "Hit_Save" number on: the selection's values
  // in the selection's format, and nothing else of the selection.
  f.app.values.displays.Hit_Save[1] = 1;
  // In the saved text bGroupMode is the first number, bContinuousPick the second, SelectableKinds
  // the fourth and nAreaMode the eighth. The kinds are written in decimal, so 0x34 appears as 52.
  f.app.program.selection.bGroupMode = 0;
  f.app.program.selection.nAreaMode = 2;
  f.app.program.selection.bContinuousPick = 1;
  f.app.program.selection.SelectableKinds = 0x34;
  f.app.program.selection.nSavedAreaMode = 5;  // not part of "Hit_Area"
  // Both groups are needed: 13 stores the switch and 98 the values it switches.
  f.app.LoadSaveSettings(13);
  f.app.LoadSaveSettings(98);
  EXPECT_EQ(f.profile.GetString("Displays", "Hit_Area"), "0 1 1 52 0 -1 -1 2 0");
  EXPECT_FALSE(f.profile.HasValue("Displays", "Hit_Mode"));
  // The next start reads them back into the selection settings, which
  // the engine and the mode commands refer to.
  Fixture g;
  fs::remove_all(g.tmp.Path() / "config");
  fs::copy(f.tmp.Path() / "config", g.tmp.Path() / "config");
  g.Load();
  EXPECT_EQ(g.app.program.selection.HitArea(), (std::array<int, 9>{0, 1, 1, 52, 0, -1, -1, 2, 0}));
  // The 5 set in the first application was not stored, so the default of 1 is found here.
  EXPECT_EQ(g.app.program.selection.nSavedAreaMode, 1);
  // A short value sets the numbers it has; the rest keep their defaults.
  g.profile.WriteString("Displays", "Hit_Area", "0 1");
  DrawAppSettings h(g.profile, g.host);
  h.LoadSaveSettings(0);
  EXPECT_EQ(h.program.selection.HitArea(), (std::array<int, 9>{0, 1, 1, 258300, 0, -1, -1, 1, 0}));
  // With the second "Hit_Save" number off the stored value is not read.
  g.profile.WriteString("Displays", "Hit_Save", "1 0");
  DrawAppSettings k(g.profile, g.host);
  k.LoadSaveSettings(0);
  EXPECT_EQ(k.program.selection.HitArea(), defaults);
}

// All ten numbered keys are written each time, so a shorter list overwrites the entries of a
// longer one saved before. The load drops the empty ones at the end.
TEST(Settings, DrawingFolderListSavedWithEmptyTail) {
  Fixture f;
  f.Load();
  f.app.values.folder.tvd = {"/a", "/b", "/c"};
  f.app.LoadSaveSettings(16);
  EXPECT_EQ(f.profile.GetString("Folder", "tvd#2"), "/c");
  EXPECT_TRUE(f.profile.HasValue("Folder", "tvd#9"));
  // The fallback "x" tells a stored empty value from a missing key, which would return "x".
  EXPECT_EQ(f.profile.GetString("Folder", "tvd#3", "x"), "");
  // Emptied first, so the three folders can come only from the file.
  f.app.values.folder.tvd.clear();
  f.app.LoadSaveSettings(0);
  EXPECT_EQ(f.app.values.folder.tvd, (std::vector<std::string>{"/a", "/b", "/c"}));
}

// Covers a stored file that exists, one that is missing, one that is refused, and one not stored
// at all, which falls back to the program folder's default.
TEST(Settings, FilesOfTheLoad) {
  Fixture f;
  Touch(f.app.programFolder / "Default.cst");
  Touch(f.app.programFolder / "Default.fig");
  Touch(f.tmp.Path() / "w.txt");
  f.profile.WriteString("Papers", "Word_File", f.tmp.Str("w.txt"));
  f.profile.WriteString("Papers", "Layer_Attr", f.tmp.Str("missing.cst"));
  f.profile.WriteString("Papers", "Name_Attr", f.tmp.Str("bad.lna"));
  f.host.acceptCustomSet = false;
  f.Load();
  const auto& P = f.app.values.papers;
  EXPECT_EQ(f.app.program.textEntry.wordFile, f.tmp.Str("w.txt"));
  EXPECT_EQ(P.Layer_Attr, "");  // the default set was rejected by its reader
  // No figure file is stored, so the one in the program folder is taken, and it also heads its
  // recent list.
  EXPECT_EQ(P.Figure, (f.app.programFolder / "Default.fig").string());
  EXPECT_EQ(P.Name_Attr, "");
  EXPECT_EQ((*f.app.recent.GetKeyedRecentList(264))[0], P.Figure);
  EXPECT_TRUE((*f.app.recent.GetKeyedRecentList(263))[0].empty());
  // The empty Layer_Attr alone could mean that no default was tried. This recorded call shows that
  // Default.cst was handed to the host after missing.cst was not found.
  EXPECT_NE(std::find(f.host.calls.begin(), f.host.calls.end(),
                      "cst:" + (f.app.programFolder / "Default.cst").string()),
            f.host.calls.end());
}

TEST(Settings, EarlyValuesScaleOptionsAndLauncherShortcut) {
  Fixture f;
  // One value holds two numbers, the state first and then the index.
  f.profile.WriteString("Settings", "TreeTab", "3 2");
  f.profile.WriteString("Papers", "Last_File", "/x/y.tvd");
  f.app.LoadEarlySettings();
  EXPECT_EQ(f.app.values.settings.treeTabState, 3);
  EXPECT_EQ(f.app.values.settings.treeTabIndex, 2);
  EXPECT_EQ(f.app.values.papers.Last_File, "/x/y.tvd");
  EXPECT_TRUE(f.app.windowVisible);
  // Group 27 writes "0 0" while the tab state is 0.
  f.app.values.settings.treeTabState = 0;
  // The index is still 2 from the early load, yet 0 is written for it as well.
  f.app.LoadSaveSettings(27);
  EXPECT_EQ(f.profile.GetString("Settings", "TreeTab"), "0 0");

  f.profile.WriteInt("Papers", "Write_Scale", 3);
  f.app.LoadSaveScaleOptions(false);
  EXPECT_EQ(f.app.values.papers.Write_Scale, 3);
  EXPECT_EQ(f.app.values.dimensions.Scale, 0);
  // A number is taken as the dimension scale. With -1 the values are again those found after the
  // load, 3 and 0.
  f.app.SetScaleOptions(7);
  EXPECT_EQ(f.app.values.dimensions.Scale, 7);
  f.app.SetScaleOptions(-1);
  EXPECT_EQ(f.app.values.papers.Write_Scale, 3);
  EXPECT_EQ(f.app.values.dimensions.Scale, 0);

  // Points the autostart lookup into the temporary folder, so the result does not depend on the
  // account that runs the test.
  ScopedEnv xdg("XDG_CONFIG_HOME", f.tmp.Str("xdg").c_str());
  std::string path;
  EXPECT_FALSE(f.app.FindLauncherStartupShortcut(path));
  // The path is filled in even when nothing is found, and the next step relies on that to create
  // the file.
  EXPECT_EQ(path, f.tmp.Str("xdg/autostart/calderwyn-halvion7.desktop"));
  Touch(path);
  EXPECT_TRUE(f.app.FindLauncherStartupShortcut(path));
  // The entry that switches a system-wide one off does not count.
  {
    // The inner block closes the stream, so the text is on disk before the file is looked at
    // again.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "[Desktop Entry]\nType=Application\nHidden=true\n";
  }
  EXPECT_FALSE(f.app.FindLauncherStartupShortcut(path));
}

// The second argument picks the store: a path means that file, and a null pointer the "DXF"
// section of the profile. The same keys get different values in the two, so a mix-up is noticed.
TEST(Settings, DxfAccessorsUseTheFileOrTheProfile) {
  Fixture f;
  fs::path ini = f.tmp.Path() / "t.dxt";
  // The second byte of this character is 0x5C, the code of a backslash, so it must pass through as
  // part of the character and not as an escape.
  tv::ProfileWriteDxfString(f.profile, &ini, "DXF_Layer#0", "\x95\x5C layer");
  tv::ProfileWriteDxfInt(f.profile, &ini, "DXF_Binary", 1);
  tv::ProfileWriteDxfInt(f.profile, nullptr, "DXF_Binary", 0);
  tv::ProfileWriteDxfString(f.profile, nullptr, "DXF_Layer#0", "\x95\x5C");
  // The separate file keeps the CP932 bytes unchanged, ends its lines with CR LF and holds the
  // keys in the order they were written.
  EXPECT_EQ(*cw::ReadWholeFile(ini), "[DXF]\r\nDXF_Layer#0=\x95\x5C layer\r\nDXF_Binary=1\r\n");
  std::string s;
  tv::ProfileReadDxfString(f.profile, &ini, "DXF_Layer#0", "", s);
  EXPECT_EQ(s, "\x95\x5C layer");
  tv::ProfileReadDxfString(f.profile, nullptr, "DXF_Layer#0", "", s);
  EXPECT_EQ(s, "\x95\x5C");
  // The profile itself works in UTF-8, so the accessors convert on the way in and back again when
  // reading.
  EXPECT_EQ(f.profile.GetString("DXF", "DXF_Layer#0"), "表");
  EXPECT_EQ(tv::ProfileReadDxfInt(f.profile, &ini, "DXF_Binary", 5), 1);
  EXPECT_EQ(tv::ProfileReadDxfInt(f.profile, nullptr, "DXF_Binary", 5), 0);
  EXPECT_EQ(tv::ProfileReadDxfInt(f.profile, nullptr, "Missing", 5), 5);
  // At most 1023 bytes, never half a character.
  std::string longText = "a";
  // One byte and 600 characters of two bytes make 1201. The limit leaves 1 + 511 * 2 = 1023, a cut
  // between two characters; the leading "a" is what lets whole characters reach the odd limit.
  for (int i = 0; i < 600; ++i) longText += "\x82\xA0";
  tv::ProfileWriteDxfString(f.profile, &ini, "Long", longText);
  tv::ProfileReadDxfString(f.profile, &ini, "Long", "", s);
  EXPECT_EQ(s.size(), 1023u);
}
