#pragma once
// Orvix7's settings in its profile (Orvix7.ini) and the one value it takes
// from Tevara7's: the drawing background colour.
//
//   cw::Profile p("Orvix7"), cad("Tevara7");
//   OptSettings s;
//   LoadSettings(s, p, &cad, env);
//   ...
//   SaveSettings(s, p);
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace cw {
class Profile;
}

namespace orvix {

inline constexpr int kMaxFavorites = 16;
inline constexpr int kMaxHistory = 16;

// Display modes.
inline constexpr int kDividePages = 16;
inline constexpr int kDivideList = 0;

struct OptSettings {
  // Settings
  int driveX = 0;  // Drive_X: folder pane width, 0 a fifth
  int divide = kDividePages;  // Divide: 16 pages, 0 file list
  int listView = 0;  // ListView: 1 list, 0 details
  int sort = 1;  // Sort
  std::array<int, 5> listWidth{140, 80, 140, 54, -1};  // List_Width (20 bytes)
  std::string pathName;  // PathName (UTF-8 path, ends in '/')
  int fileType = 0;  // FileType: application kind 0-3
  std::array<int, 4> indexes{-1, -1, -1, -1};  // Indexs: page per kind
  bool indexesLoaded = false;  // the profile held Indexs
  int edit = 0;  // Edit
  std::string findFolderPos;  // FindFolderPos "%d,%d,%d,%d"
  int largeIcon = 0;  // LargeIcon (read only)
  std::vector<std::string> favorites;  // Favorite #0.. (at most 16)
  std::vector<std::string> history;  // History #0.. (at most 16, newest first)
  // Prints
  int printDate = 1;
  int printColor = 0;
  std::string printerName;  // empty: the default printer
  int paperSize = -1, paperOrient = 1;
  // Workspace
  int applicationLook = 7;
  // Run-time values set by the load.
  unsigned backColor = 0;  // Tevara7 Displays\Back_Color (0x00BBGGRR)
  std::string systemRoot;  // the stand-in for the system drive root
  int printScope = 0;  // 0: the current file
  bool loaded = false;
};

struct SettingsEnv {
  // The system drive root's stand-in (the home folder, ending in '/').
  std::string systemRoot;
  // true when the folder exists (default: std::filesystem).
  std::function<bool(const std::string&)> folderExists;
  // The program-family flag that picks the look 1 instead of 7.
  bool version62 = false;
};

// The environment of this machine: home folder, filesystem checks.
SettingsEnv DefaultSettingsEnv();

// The key of entry i of the Favorite and History lists ("Item#0" ...).
std::string ListKey(int i);

// Reads everything (missing values take their defaults).  cad may be null.
void LoadSettings(OptSettings& s, const cw::Profile& p, const cw::Profile* cad,
                  const SettingsEnv& env);
// Writes Drive_X, Divide, ListView, Sort, List_Width, PathName, FileType,
// Indexs, Edit, History (16 values, empty above the count) and
// FindFolderPos (when set).  One locked update of the file.
bool SaveSettings(const OptSettings& s, cw::Profile& p);
// Writes Prints\Date, Color, Printer_Name and Paper.
bool SavePrintSettings(const OptSettings& s, cw::Profile& p);
// Writes Favorite #0.. from the list and deletes the values above it.
bool SaveFavorites(const OptSettings& s, cw::Profile& p);
// Shift held at start: forgets the window layout and the look.
bool ResetWorkspace(cw::Profile& p);

// Parses "%lx" text (leading blanks, optional 0x); def when none.
unsigned ParseHexColour(const std::string& text, unsigned def);

// The integer rows of the profile: one row per simple value.
struct IntRow {
  const char* section;
  const char* key;
  int OptSettings::*member;
  int def;
};
extern const std::array<IntRow, 8> kIntRows;

}  // namespace orvix
