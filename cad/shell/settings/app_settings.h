#pragma once
// Everything Tevara7 remembers between runs: the working copies of the
// profile values, the load at start-up and the groups the settings dialogs
// write.  Plain C++; the application object owns one DrawAppSettings and
// forwards its LoadSaveSettings, LoadEarlySettings and the scale options to
// it.  Values whose owner is another subsystem (snap state, dimension and
// arrow tables, hatch settings, colour table, line widths, conversion
// settings) are kept here until that owner takes them over; what the load
// must do outside these values goes through SettingsHost.
//
// Texts: paths (folders, files) are UTF-8; texts of the model (stored
// words, dimension texts, menu captions, hatch names) are CP932.
#include <array>
#include <cstdint>
#include <ctime>
#include <exception>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cad/engine/program_settings.h"
#include "cad/formats/format_settings.h"
#include "cad/model/fig_records.h"
#include "cad/model/org_records.h"
#include "cad/shell/settings/recent_files.h"
#include "cad/shell/settings/settings_table.h"
#include "cad/tools/settings/conversion_settings.h"
#include "platform/profile.h"

namespace tv {

// One entry of the custom right-click menus: caption (CP932, at most 80
// bytes), command id and a third value that the load sets to -1.
struct CustomMenuEntry {
  std::string caption;
  int command = 0;
  int kind = -1;
};

// One of the nine hatch patterns: name (CP932, at most 8 bytes), two small
// numbers and the two reals of its "Hat#%d" value.
struct HatchPattern {
  std::string name;
  std::uint8_t lineCount = 0;
  std::uint8_t style = 0;
  double values[2] = {0, 0};
};

// The block of dimension settings that documents restore from the
// snapshot: "Gap", the first three "Length" reals, the two "Length_Angle"
// reals, "TypeR", "Comma", "ZeroCut", the seven "Arrow_Type" and the three
// "Unders" values (100 bytes in the file image).
struct DimSettingsBlock {
  double Gap{};
  double Length[3]{};
  double LengthAngle[2]{};
  int TypeR{};
  int Comma{};
  int ZeroCut{};
  int Arrow_Type[7]{};
  int Unders[3]{};
  bool operator==(const DimSettingsBlock&) const = default;
};

// Working copies, one member per key (sections as sub-records).  Their
// defaults are stated once, in the settings rows (settings_rows.cpp): the
// constructor sets them and the load falls back to them.
struct AppSettings {
  struct SettingsSection {
    int TreeLR{};
    int TreeWidth{};
    int KeyHeight{};
    int treeTabState{};  // "TreeTab" first number
    int treeTabIndex{};  // "TreeTab" second number
    int PreviewPages = 0;
  } settings;

  struct PapersSection {
    int Open_Last{};
    std::string Last_File;  // UTF-8 path
    int Recent_File{};
    int ShellNew{};
    int Open_Attr{};
    int AutoSave{};
    int AutoSave_Span{};
    int Backup_Files{};
    int Save{};
    int Backup{};
    int Current_Backup{};
    std::string Backup_Folder;  // UTF-8 path; empty: the data folder's
    // "Word_File" has no copy here: it is the program's text entry
    // settings' word-list file (DrawAppSettings::program.textEntry).
    std::vector<std::string> Word;  // CP932, at most 20, newest first
    std::vector<std::string> DimText;  // CP932, at most 20
    int Subfig{};
    int Write_Layer{};
    int View_Layer{};
    int Edit_Layer{};
    int Layer_Data{};
    int Layer_Scale{};
    int All_Scale{};
    int Layer_Part{};
    int Subfig_Part{};
    int History{};
    int Emf_Color{};
    int Export_Image{};
    std::int16_t Export_Pixcel{};
    std::int16_t Export_Dpi{};
    int Image_Color{};
    int Jpeg_Quality{};
    int Copy_Type{};
    int Part_Type{};
    std::array<std::uint8_t, 8> Jws_Color{};
    std::array<std::uint8_t, 8> Jws_Wide{};
    // The part placement settings of "部品" (cad/parts g_Part*).
    double Part_Angle{};
    double Part_Factor[2]{};
    int Part_Position{};
    double Part_Offset[2]{};
    int Part_Text{};
    int Part_Layer{};
    int Part_Group{};
    int Paste_Subfig{};
    // The fitting settings (ProgramSettings::Fit): the sizes and the
    // elevation angle, then the modes and flags.
    double Fit_Size[9]{};
    int Fit_Mode[12]{};
    std::string Layer_Attr;  // current custom command set file (UTF-8)
    int Same_Time[3]{};
    std::string Figure;  // current launcher file (UTF-8)
    std::string Name_Attr;  // current layer-name attribute file (UTF-8)
    int Write_Scale{};
  } papers;

  struct DisplaysSection {
    std::uint32_t Back_Color{};
    int Check_Update{};
    std::string Date;  // "%Y/%m/%d" of the last start
    int Cursor{};
    int Number_Table{};
    std::array<std::uint32_t, 16> Color16{};
    std::array<std::uint32_t, 40> Color_Extend{};
    std::uint32_t Grid_Color{};
    std::uint32_t Hit_Color{};
    std::uint32_t Scale_Color{};
    std::uint32_t View_Color{};
    std::uint32_t Normal_Color{};
    std::uint32_t Refer_Color{};
    int Reverse_Color{};
    int Wide_Base{};
    int View_Wide{};
    int Wide_Old[5]{};
    int Parallel{};
    double Cloud[2]{};
    std::array<std::int32_t, 17> View_Wides{};
    // Mouse (group 5).
    int Hit_Dot{};
    int Cursor_Length{};
    int X_Length{};
    int Big_Dot{};
    int Both_Button{};
    int LU_Drag{};
    int RU_Drag{};
    int LD_Drag{};
    int Right_Drag{};
    int Drag_Angle{};
    int Drag_Area{};
    int Double_Down{};
    int Wheel{};
    int Big_One{};
    int Dclick{};
    // Drag display (group 11).
    int Point_Drag{}, Line_Drag{}, Rect_Drag{}, Triangle_Drag{}, Circle_Drag{}, Arc_Drag{},
        Unit_Drag{}, Fig_Drag{};
    // Options (group 13).
    int Seq_Key{};
    int Space_Key{};
    int Big_Key{};
    int Scroll_Bar{};
    int Viewer{};
    int Fep{};
    int Startup{};  // written only
    int Hit_Save[2]{};
    // Figure display (group 17).
    int Kanji_Dot{};
    double Text_Offset{};
    int Text_Variable{};
    int Text_Cut{};
    int Text_Clean{};
    double Text_Clean_Offset[2]{};
    bool textCleanOffsetSet = false;  // either offset non-zero at load
    int Refer_Wide{};
    int Refer_Text{};
    int Refer_Bold{};
    int Refer_Italic{};
    int SXF_Image{};
    // Points (group 23).
    int Marker_Wide{};
    std::array<double, 7> Marker_Factor{};
    // Hatches (group 24): the two reals of each pattern live in hatchPatterns.
    // General values (type 98).
    int Move_Pitch{};
    int Grid_Big{};
    int Grid_Hit{};
    int Grid_4{};
    int Grid_Type{};
    int Unit_Status{};
    int Q_Under[6]{};
    int KeyPlan{};
    int Hatting_Scale{};
    int YX{};
    int Grid_Axis{};
    int Origin_Axis{};
    int angle_180{};
    int Min_Length{};
    int Caluc{};
    int Caluc_Only{};
    // "Hit_Mode" and "Hit_Area" have no copy here: they are the
    // program settings' snap state and selection settings
    // (DrawAppSettings::program), read and written in place.
    int Text_Space{};
    int Text_Adjust{};
    int Text_Cal{};
    int Touch_Pan{};
    // "Word_Sort", "Word_List" and "Text_IME" are the program's text
    // entry settings (DrawAppSettings::program.textEntry).
    int Find_Whole{};  // the text search's "完全一致(&W)"
    std::array<std::uint32_t, 16> Custom_Color{};
  } displays;

  struct DimensionsSection {
    int Make{};
    int Make_Label{};
    int Make_Balloon{};
    double Extend{};
    // Gap, the first three Length reals, the Length_Angle reals, TypeR,
    // Comma, ZeroCut, Arrow_Type and Unders.
    DimSettingsBlock block;
    double LengthTail[2]{};  // "Length" reals 4 and 5
    int Length_Fix{};
    int LengthAngleMode{};  // "Length_Angle" integer
    double Length_T{};
    std::array<double, 12> Arrow_Factor{};
    int UpLeft{};
    int Format{};
    int Kanji{};
    int Type2[2]{};
    int TypeA{};
    int Kanji2{};
    double Length_D{};
    int Text_L{};
    double Length_L{};
    double LengthX_L{};
    double Balloon{};
    int LR{};
    int XY{};
    int Scale{};
  } dimensions;

  struct PrintsSection {
    std::array<tagLINETYPE, 15> Line_Types{};
    std::array<double, 17> Line_Wide{};
    int Factor{};
    int Factor_Paper{};
    int Percent{};
    double Move[2]{};
    int Print_90{};
    int Stroke{};
    int Ami{};
    int Wide_Equ{};
    int Orientation{};
    int Form{};
    int Precision{};
    int Color_Bits{};
    int Wide_Mode{};
    int Color_Mode{};
    int Color_Black{};
    int Color_256{};
    std::array<std::int32_t, 16> Color_Wide{};
    std::array<std::uint32_t, 16> Color{};
    std::array<double, 17> Wide_Color{};
    int Pen_Flat{};
    int Marker_Wide{};
    int Refer_Wide{};
    int Ami_Wide{};
    int Stroke_Wide{};
    int OLE_Wide{};
    std::uint32_t View_Color{};
  } prints;

  struct MenusSection {
    std::array<CustomMenuEntry, 50> Menu{};  // "Menus"
    std::array<CustomMenuEntry, 50> MenuShift{};  // "MenusShift"
    std::array<int, 36> Key{};  // "Keys" "Key#%d"
    std::array<int, 36> ShiftKey{};  // "Keys" "ShiftKey#%d"
    int Draft_Menu{};
    int Icon{};
    int Ctrl{};
  } menus;

  struct CommandTreesSection {
    int Large{};
    int Collapse{};
    int Expand{};
    int Tab{};
    std::array<int, 26> Tree{};  // menu resources of the tree groups, 0 after the last
  } commandTrees;

  struct FolderSection {
    std::vector<std::string> tvd;  // drawing folders, newest first (UTF-8)
    std::vector<std::string> pt;  // part folders
    std::vector<std::string> prm;  // parametric part folders
    std::vector<std::string> bat;  // batch file folders
  } folder;

  struct DxfSection {
    std::string WexlarPath;  // UTF-8 folder
    int WexlarDwg{};
    int DXF3[4]{};
    int DXF3_Attr[5]{};
  } dxf;

  AppSettings();
};

// The built-in tables.
extern const std::array<std::uint32_t, 16> kDefaultDrawingColors;
extern const std::array<int, 23> kDefaultTreeGroups;

// The rows of every AppSettings value, in load order (settings_rows.cpp).
std::span<const SettingRow> AppSettingRows();

struct SelectionSettings;
struct SnapState;

// What the load and the groups need from the rest of the program.  Every
// member has a harmless default so that tests and early start-up work with
// the base class; the application overrides what its subsystems provide.
class SettingsHost {
 public:
  virtual ~SettingsHost() = default;
  // Clock: today's local date "%Y/%m/%d" and the current time.
  virtual std::string Today();
  virtual std::time_t Now();
  // The process's current directory (step 1 of the load).
  virtual void SetCurrentFolder(const std::filesystem::path& folder);
  // The user's logon name (UTF-8) and a string resource (UTF-8).
  virtual std::string UserName();
  virtual std::string LoadResourceString(int id);
  // The special folders (path, label), in the order local application
  // data, documents, desktop, user profile.
  virtual std::vector<std::pair<std::string, std::string>> SpecialFolders();
  // Step 6: the command cursors; arrowForCommands is the "Cursor" option.
  virtual void LoadCommandCursors(bool arrowForCommands) { (void)arrowForCommands; }
  // Step 7: the placement settings of the measurement commands.
  virtual void ResetPlacementSettings() {}
  // The arrow shapes from the arrow angle (load, group 6).
  virtual void RecomputeArrowShapes() {}
  // Index of a drawing colour in the 256-colour table; -1 unknown.
  virtual int ColorTableIndex(std::uint32_t rgb) {
    (void)rgb;
    return -1;
  }
  // The drag-angle mode from "Min_Length".
  virtual void SetDragAngleMode(int minLength) { (void)minLength; }
  // Step 12: the two hatch settings of the application (to 0 and to 1).
  virtual void ResetHatchSettings() {}
  // "YX" non-zero: the current text angle becomes 90.
  virtual void SetTextAngle90() {}
  // The conversion settings loaded by their own routines: "JWC", "WEB",
  // "SXF", "PDF", "PDA", "DXF".
  virtual void LoadConversionSettings(std::string_view section) { (void)section; }
  // Looks for the outside DWG converter in the folder.
  virtual void FindDwgConverter(const std::string& folder) { (void)folder; }
  // Readers of the custom command set, launcher and layer-name attribute
  // files: true when the file was accepted.
  virtual bool ReadCustomSet(const std::string& path) {
    (void)path;
    return false;
  }
  virtual bool ReadLauncherFile(const std::string& path) {
    (void)path;
    return false;
  }
  virtual bool ReadLayerNameAttributes(const std::string& path) {
    (void)path;
    return false;
  }
  // The current text format number (default of "Dimensions" "Format").
  virtual int CurrentTextFormat() { return 0; }
  // Group 27: the command tree stores its active tab into the values.
  virtual void StoreCommandTreeTab(AppSettings& values) { (void)values; }
  // Group 22: copies the extended colours 216-255 of the colour table.
  virtual void CopyExtendedColors(std::array<std::uint32_t, 40>& out) { (void)out; }
  // The product version and legal notice of the program (about box,
  // splash window); both arrive empty.
  virtual void ReadVersionText(std::string& productVersion, std::string& legalNotice) {
    (void)productVersion;
    (void)legalNotice;
  }
  // A memory failure while building the hatch patterns.
  virtual void ReportException(const std::exception& e) { (void)e; }
};

// The option-bar dimension values as the profile copies last gave them to
// the commands (dim_settings_sync.h): only those the commands changed since
// go back to the profile copies.
struct DimOptionBarValues {
  int Format = DimSettings{}.Format;
  int Type2[2] = {DimSettings{}.Type2[0], DimSettings{}.Type2[1]};
  double Length_T = DimSettings{}.Length_T;
  double Length_D = DimSettings{}.Length_D;
};

class DrawAppSettings {
 public:
  DrawAppSettings(cw::Profile& profile, SettingsHost& host);

  cw::Profile& profile() { return profile_; }

  // Values read before the main window exists.
  void LoadEarlySettings();
  // Type kSettingsLoadAll loads everything; a SettingsGroup (1-27, 29,
  // 30, 98) writes that group; any other type writes nothing.
  void LoadSaveSettings(int type);

  // Adds a subsystem's rows: the load reads them after the rows before
  // them, the group writes take them along.  base is the object their
  // members live in; rows and base must outlive this object.
  void AddSettingRows(std::span<const SettingRow> rows, void* base);
  const std::vector<SettingTable>& SettingTables() const { return tables_; }
  // Writes every row that has a write, in table order (the round trip).
  void SaveAllSettingRows();
  // A context for the rows' functions on this object's profile and host.
  SettingsContext Context(void* base) { return SettingsContext{&profile_, host_, this, base}; }
  SettingsHost& host() { return host_; }
  // "Papers" "Write_Scale" and "Dimensions" "Scale".
  void LoadSaveScaleOptions(bool save);
  // value >= 0 sets both scale options; < 0 restores the remembered ones.
  void SetScaleOptions(int value);
  // The launcher's autostart entry: <config>/autostart/<launcher name>.desktop.
  bool FindLauncherStartupShortcut(std::string& outPath) const;

  // Histories (kept here because the file dialog and the text dialogs
  // share them).
  void AddDrawingFolder(const std::string& folder);
  void AddTypedHistory(const std::string& textCp932);
  // Adds every stored word, newest first; returns how many.
  template <class Combo>
  int FillTypedHistoryCombo(Combo& combo) const {
    for (const std::string& w : values.papers.Word) combo.AddString(w);
    return static_cast<int>(values.papers.Word.size());
  }

  // The commands of the recent lists (drawings, templates, parametric
  // parts, parts, batch files and the keyed drop-down lists).  false when
  // the command is no entry of an existing list.
  bool OnRecentCommand(int command, RecentCommandHost& host);
  // Puts the current directory at the top of the parametric, part or
  // batch folder list, writes its ten keys, then adds the last used file
  // to the matching recent list and writes that list.
  void RememberParameFolder(const std::string& currentFolder, const std::string& lastFile);
  void RememberPartFolder(const std::string& currentFolder, const std::string& lastFile);
  void RememberBatFolder(const std::string& currentFolder, const std::string& lastFile);

  // Display paths: a special folder at the start of a path is shown as
  // its label, and back.
  std::string DisplayPath(const std::string& path) const;
  void ExpandDisplayPath(std::string& text) const;

  AppSettings values;
  RecentLists recent;

  // The program's settings its sessions share; "Hit_Mode" and "Hit_Area"
  // read and write its snap state and selection settings in place.
  tv::ProgramSettings program;

  // The file readers' and writers' settings and hooks, handed to every
  // open and save (DocFileApp::formats).
  tv::FormatSettings formats;

  // The conversion settings of the exchange formats (the profile's "DXF",
  // "JWC", "WEB", "SXF", "PDF" and "PDA" sections): the conversion sheet
  // edits them, the format hooks read them when a read or save starts.
  tv::ConversionStore conversion;

  // Application values that the load fills or uses.
  std::filesystem::path programFolder;  // "Default.cst", "Default.fig"
  std::filesystem::path dataFolder;  // "File/Word.txt"
  std::string backupFolder;  // prefix of the backup names
  std::string launcherName = "Halvion7";
  bool windowVisible = false;
  int keyPlanPaneState = 0;
  std::uint32_t initialBackColor = 0;
  std::uint32_t contrastColor = 0xFFFFFF;
  bool firstStartOfDay = false;
  std::string productVersion;
  std::string legalNotice;
  std::string userName;
  std::string webAddress;
  std::vector<std::string> specialFolderPaths;
  std::vector<std::string> specialFolderLabels;
  std::array<int, 16> color16Index{};
  DimSettingsBlock dimSnapshot;
  DimOptionBarValues dimBarGiven;
  std::vector<HatchPattern> hatchPatterns;
  LOGFONTA defaultTextFont;
  std::time_t autoSaveClock = 0;
  std::string currentBackupName;
  std::string sameTimeText;
  int rememberedWriteScale = 0;
  int rememberedDimScale = 0;

 private:
  void LoadPhase(SettingPhase phase, int group = 0);
  void SaveGroup(int type);
  void WriteGroupRows(int group);
  // Writes the row of that section and key (a folder list).
  void SaveRow(std::string_view section, std::string_view key);
  void RememberFolder(std::vector<std::string>& list, const char* format, int firstCommand,
                      const std::string& currentFolder, const std::string& lastFile);

  cw::Profile& profile_;
  SettingsHost& host_;
  std::vector<SettingTable> tables_;
};

// The DXF section accessors: with an INI path the section "DXF" of that
// private INI file (CP932), without one (null) the profile section "DXF".
// Texts are CP932.
void ProfileWriteDxfString(cw::Profile& app, const std::filesystem::path* ini, std::string_view key,
                           std::string_view value);
void ProfileWriteDxfInt(cw::Profile& app, const std::filesystem::path* ini, std::string_view key,
                        int value);
// At most 1023 bytes are returned (cut before a split double-byte character).
void ProfileReadDxfString(cw::Profile& app, const std::filesystem::path* ini, std::string_view key,
                          std::string_view def, std::string& result);
int ProfileReadDxfInt(cw::Profile& app, const std::filesystem::path* ini, std::string_view key,
                      int def);

}  // namespace tv
