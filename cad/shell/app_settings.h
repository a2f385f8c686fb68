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
#include <string>
#include <string_view>
#include <vector>

#include "cad/engine/program_settings.h"
#include "cad/model/fig_records.h"
#include "cad/model/org_records.h"
#include "cad/shell/recent_files.h"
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
    double Gap = 0.5;
    double Length[3] = {0, 50, 30};
    double LengthAngle[2] = {3, 15};
    int TypeR = 0;
    int Comma = 0;
    int ZeroCut = 0;
    int Arrow_Type[7] = {1, 1, 1, 1, 1, 1, 2};
    int Unders[3] = {0, 0, 0};
    bool operator==(const DimSettingsBlock&) const = default;
};

// Working copies, one member per key (sections as sub-records).  Member
// initialisers are the values the program has before the load.
struct AppSettings {
    struct SettingsSection {
        int TreeLR = 1;
        int TreeWidth = 180;
        int KeyHeight = 140;
        int treeTabState = 0;  // "TreeTab" first number
        int treeTabIndex = 0;  // "TreeTab" second number
        int PreviewPages = 0;
    } settings;

    struct PapersSection {
        int Open_Last = 0;
        std::string Last_File;  // UTF-8 path
        int Recent_File = 8;
        int ShellNew = 0;
        int Open_Attr = 0;
        int AutoSave = 1;
        int AutoSave_Span = 30;
        int Backup_Files = 1;
        int Save = 0;
        int Backup = 0;
        int Current_Backup = 1;
        std::string Word_File;  // UTF-8 path
        std::vector<std::string> Word;     // CP932, at most 20, newest first
        std::vector<std::string> DimText;  // CP932, at most 20
        int Subfig = 0;
        int Write_Layer = 1;
        int View_Layer = 0;
        int Edit_Layer = 0;
        int Layer_Data = 0;
        int Layer_Scale = 0;
        int All_Scale = 0;
        int Layer_Part = 2;
        int Subfig_Part = 1;
        int History = 20;
        int Emf_Color = 0;
        int Export_Image = 0;
        std::int16_t Export_Pixcel = 800;
        std::int16_t Export_Dpi = 96;
        int Image_Color = 0;
        int Jpeg_Quality = 2;
        int Copy_Type = 0;
        int Part_Type = 0;
        std::array<std::uint8_t, 8> Jws_Color = {7, 3, 2, 1, 5, 6, 9, 11};
        std::array<std::uint8_t, 8> Jws_Wide = {1, 1, 1, 1, 1, 1, 1, 1};
        std::string Layer_Attr;  // current custom command set file (UTF-8)
        int Same_Time[3] = {0, 0, 0};
        std::string Figure;     // current launcher file (UTF-8)
        std::string Name_Attr;  // current layer-name attribute file (UTF-8)
        int Write_Scale = 0;
    } papers;

    struct DisplaysSection {
        std::uint32_t Back_Color = 0;
        int Check_Update = 0;
        std::string Date;  // "%Y/%m/%d" of the last start
        int Cursor = 0;
        int Number_Table = 0;
        std::array<std::uint32_t, 16> Color16{};  // set to the defaults by the constructor
        std::array<std::uint32_t, 40> Color_Extend{};
        std::uint32_t Grid_Color = 0x800000;
        std::uint32_t Hit_Color = 0xff;
        std::uint32_t Scale_Color = 0x408000;
        std::uint32_t View_Color = 0x808080;
        std::uint32_t Normal_Color = 0xe0e0e0;
        std::uint32_t Refer_Color = 0x4a45ef;
        int Reverse_Color = 1;
        int Wide_Base = 3;
        int View_Wide = 3;
        int Wide_Old[5] = {1, 2, 3, 4, 5};
        int Parallel = 2;
        double Cloud[2] = {10, 2.5};
        std::array<std::int32_t, 17> View_Wides{};
        // Mouse (group 5).
        int Hit_Dot = 5;
        int Cursor_Length = 30;
        int X_Length = 18;
        int Big_Dot = 30;
        int Both_Button = 1;
        int LU_Drag = 1;
        int RU_Drag = 0;
        int LD_Drag = 2;
        int Right_Drag = 0;
        int Drag_Angle = 15;
        int Drag_Area = 0;
        int Double_Down = 1;
        int Wheel = 1;
        int Big_One = 0;
        int Dclick = 1;
        // Drag display (group 11).
        int Point_Drag = 1, Line_Drag = 1, Rect_Drag = 1, Triangle_Drag = 1, Circle_Drag = 1,
            Arc_Drag = 1, Unit_Drag = 1, Fig_Drag = 1;
        // Options (group 13).
        int Seq_Key = 8;
        int Space_Key = 0;
        int Big_Key = 0;
        int Scroll_Bar = 1;
        int Viewer = 0;
        int Fep = 1;
        int Startup = 0;  // written only
        int Hit_Save[2] = {0, 0};
        // Figure display (group 17).
        int Kanji_Dot = 1;
        double Text_Offset = 0.6;
        int Text_Variable = 1;
        int Text_Cut = 1;
        int Text_Clean = 0;
        double Text_Clean_Offset[2] = {0, 0};
        bool textCleanOffsetSet = false;  // either offset non-zero at load
        int Refer_Wide = 2;
        int Refer_Text = 6;
        int Refer_Bold = 0;
        int Refer_Italic = 0;
        int SXF_Image = 1;
        // Points (group 23).
        int Marker_Wide = 3;
        std::array<double, 7> Marker_Factor = {1.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
        // Hatches (group 24): the two reals of each pattern live in hatchPatterns.
        // General values (type 98).
        int Move_Pitch = 2;
        int Grid_Big = 0;
        int Grid_Hit = 0;
        int Grid_4 = 0;
        int Grid_Type = 1;
        int Unit_Status = 1;
        int Q_Under[6] = {2, 2, 2, 1, 0, 0};
        int KeyPlan = 1;
        int Hatting_Scale = 0;
        int YX = 0;
        int Grid_Axis = 0;
        int Origin_Axis = 0;
        int angle_180 = 0;
        int Min_Length = 2;
        int Caluc = 0;
        int Caluc_Only = 0;
        // "Hit_Mode" and "Hit_Area" have no copy here: they are the
        // program settings' snap state and selection settings
        // (DrawAppSettings::program), read and written in place.
        int Text_Space = 0;
        int Word_Sort = 1;
        int Text_Adjust = 1;
        int Text_Cal = 0;
        int Touch_Pan = 1;
        std::array<std::uint32_t, 16> Custom_Color{};  // set to 0xffffff by the constructor
    } displays;

    struct DimensionsSection {
        int Make = 1;
        int Make_Label = 1;
        int Make_Balloon = 1;
        double Extend = 10;
        // Gap, the first three Length reals, the Length_Angle reals, TypeR,
        // Comma, ZeroCut, Arrow_Type and Unders.
        DimSettingsBlock block;
        double LengthTail[2] = {0, 10};  // "Length" reals 4 and 5
        int Length_Fix = 1;
        int LengthAngleMode = 0;  // "Length_Angle" integer
        double Length_T = 0.5;
        std::array<double, 12> Arrow_Factor = {0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
        int UpLeft = 1;
        int Format = 0;
        int Kanji = 0;
        int Type2[2] = {2, 2};
        int TypeA = 1;
        int Kanji2 = 0;
        double Length_D = 20;
        int Text_L = 0;
        double Length_L = 0;
        double LengthX_L = 0;
        double Balloon = 5;
        int LR = 1;
        int XY = 0;
        int Scale = 0;
    } dimensions;

    struct PrintsSection {
        std::array<tagLINETYPE, 15> Line_Types{};  // set to the defaults by the constructor
        std::array<double, 17> Line_Wide = {0, 0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4,
                                            2.0, -1, 2.5, 3.0, 3.5, 4.0, 4.5, 5.0};
        int Factor = 0;
        int Factor_Paper = 0;
        int Percent = 100;
        double Move[2] = {0, 0};
        int Print_90 = 0;
        int Stroke = 0;
        int Ami = 1;
        int Wide_Equ = 1;
        int Orientation = 1;
        int Form = 1;
        int Precision = 100;
        int Color_Bits = 1;
        int Wide_Mode = 0;
        int Color_Mode = 1;
        int Color_Black = 0;
        int Color_256 = 1;
        std::array<std::int32_t, 16> Color_Wide{};
        std::array<std::uint32_t, 16> Color{};
        std::array<double, 17> Wide_Color{};
        int Pen_Flat = 0;
        int Marker_Wide = 3;
        int Refer_Wide = 5;
        int Ami_Wide = 1;
        int Stroke_Wide = 3;
        int OLE_Wide = 10;
        std::uint32_t View_Color = 0xffffffff;
    } prints;

    struct MenusSection {
        std::array<CustomMenuEntry, 50> Menu{};       // "Menus"
        std::array<CustomMenuEntry, 50> MenuShift{};  // "MenusShift"
        std::array<int, 36> Key{};                    // "Keys" "Key#%d"
        std::array<int, 36> ShiftKey{};               // "Keys" "ShiftKey#%d"
        int Draft_Menu = 0;
        int Icon = 1;
        int Ctrl = 0;
    } menus;

    struct CommandTreesSection {
        int Large = 0;
        int Collapse = 1;
        int Expand = 1;
        int Tab = 1;
        std::array<int, 26> Tree{};  // menu resources of the tree groups, 0 after the last
    } commandTrees;

    struct FolderSection {
        std::vector<std::string> tvd;  // drawing folders, newest first (UTF-8)
        std::vector<std::string> pt;   // part folders
        std::vector<std::string> prm;  // parametric part folders
        std::vector<std::string> bat;  // batch file folders
    } folder;

    struct DxfSection {
        std::string WexlarPath;  // UTF-8 folder
        int WexlarDwg = 1;
        int DXF3[4] = {0, 1, 1, 1};
        int DXF3_Attr[5] = {5, 0, 1, 6, 0};
    } dxf;

    AppSettings();
};

// The built-in tables.
extern const std::array<std::uint32_t, 16> kDefaultDrawingColors;
extern const std::array<int, 23> kDefaultTreeGroups;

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
    virtual int ColorTableIndex(std::uint32_t rgb) { (void)rgb; return -1; }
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
    virtual bool ReadCustomSet(const std::string& path) { (void)path; return false; }
    virtual bool ReadLauncherFile(const std::string& path) { (void)path; return false; }
    virtual bool ReadLayerNameAttributes(const std::string& path) { (void)path; return false; }
    // The current text format number (default of "Dimensions" "Format").
    virtual int CurrentTextFormat() { return 0; }
    // Group 27: the command tree stores its active tab into the values.
    virtual void StoreCommandTreeTab(AppSettings& values) { (void)values; }
    // Group 22: copies the extended colours 216-255 of the colour table.
    virtual void CopyExtendedColors(std::array<std::uint32_t, 40>& out) { (void)out; }
    // The product version and legal notice of the program (about box,
    // splash window); both arrive empty.
    virtual void ReadVersionText(std::string& productVersion, std::string& legalNotice)
    {
        (void)productVersion;
        (void)legalNotice;
    }
    // A memory failure while building the hatch patterns.
    virtual void ReportException(const std::exception& e) { (void)e; }
};

class DrawAppSettings {
public:
    DrawAppSettings(cw::Profile& profile, SettingsHost& host);

    cw::Profile& profile() { return profile_; }
    // The program's settings its sessions share ("Hit_Mode", "Hit_Area").
    tv::ProgramSettings program;

    // Values read before the main window exists.
    void LoadEarlySettings();
    // Type 0 loads everything; 1-27, 29, 30 write one group; 98 the general
    // values at exit; any other type writes nothing.
    void LoadSaveSettings(int type);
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
    int FillTypedHistoryCombo(Combo& combo) const
    {
        for (const std::string& w : values.papers.Word)
            combo.AddString(w);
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

    // Application values that the load fills or uses.
    std::filesystem::path programFolder;  // "Default.cst", "Default.fig"
    std::filesystem::path dataFolder;     // "File/Word.txt"
    std::string backupFolder;             // prefix of the backup names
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
    std::array<std::string, 6> measureTexts;
    std::vector<std::string> specialFolderPaths;
    std::vector<std::string> specialFolderLabels;
    std::array<int, 16> color16Index{};
    DimSettingsBlock dimSnapshot;
    std::vector<HatchPattern> hatchPatterns;
    LOGFONTA defaultTextFont;
    std::time_t autoSaveClock = 0;
    std::string currentBackupName;
    std::string sameTimeText;
    int rememberedWriteScale = 0;
    int rememberedDimScale = 0;

private:
    void LoadAll();
    void SaveGroup(int type);
    void LoadMenusAndKeys();
    void LoadHatchPatterns();
    void ReadFolderList(const char* format, std::vector<std::string>& list);
    void WriteFolderList(const char* format, const std::vector<std::string>& list);
    void ReadTextList(const char* format, std::vector<std::string>& list);
    void RememberFolder(std::vector<std::string>& list, const char* format, int firstCommand,
                        const std::string& currentFolder, const std::string& lastFile);

    cw::Profile& profile_;
    SettingsHost& host_;
};

// The DXF section accessors: with an INI path the section "DXF" of that
// private INI file (CP932), without one (null) the profile section "DXF".
// Texts are CP932.
void ProfileWriteDxfString(cw::Profile& app, const std::filesystem::path* ini, std::string_view key,
                           std::string_view value);
void ProfileWriteDxfInt(cw::Profile& app, const std::filesystem::path* ini, std::string_view key, int value);
// At most 1023 bytes are returned (cut before a split double-byte character).
void ProfileReadDxfString(cw::Profile& app, const std::filesystem::path* ini, std::string_view key,
                          std::string_view def, std::string& result);
int ProfileReadDxfInt(cw::Profile& app, const std::filesystem::path* ini, std::string_view key, int def);

}  // namespace tv
