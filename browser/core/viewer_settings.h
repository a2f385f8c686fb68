#pragma once
// The browser's settings: what the application object holds between runs,
// read at start-up and written at exit through the profile "Lumeno7"; a
// few display values come from the drawing program's profile (read only).
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "browser/core/ext_kind.h"

namespace cw {
class Profile;
}

namespace lm {

// Divide commands.
enum : int {
  kDivide1 = 32780, kDivide4 = 32781, kDivide9 = 32782, kDivide16 = 32783, kDivide25 = 32784,
  kDivideFree = 32785,
};

// Pane count of a divide command (0 for none).
int PaneCountOfDivide(int divideMode, int divideX, int divideY);

struct ViewerSettings {
  // Settings
  int treeWidth = 0;          // Drive_X
  int view = 1;               // View
  int divideX = 6, divideY = 6;
  int divideMode = kDivide16;
  int paneCount = 16;         // -1 panes off, 0 list, >0 panes
  int sort = 1;
  int listStyle = 1;          // ListView
  int lastDivide = kDivide16;
  bool listShown = false;
  int printSpan = 5;
  int autoType = 1;
  int viewHide = 0;
  int viewAttr = 1;
  int memo = 4;
  int viewArea = 0;
  int viewLayer = 1;
  int touchPan = 1;
  std::array<int, 7> listWidthA{140, 80, 140, 54, 54, -1, -1};
  std::array<int, 7> listWidthB{140, 40, -1, -1, 90, 60, 400};
  std::array<int, 7> listWidthC{140, 40, 140, 140, 24, 140, -1};
  std::string findFolderPos, findFilePos;
  int largeIcon = 0;

  // Files
  std::string systemRoot = "/";
  std::string curFolder;      // ends in '/'
  int typeRow = 0;            // FileType
  int dwgView = 0, dwgCom = 0, dwfCom = 0;
  std::string spiPath;
  int csvTitle = 1, csvYear4 = 0, csvSub = 0;
  std::string csvName = "Lumeno.csv";
  std::array<unsigned char, 72> csv{};
  int saveFile = 0;

  // Type rows: N fixed rows, then ".*" and the user row.
  std::vector<tabEXTKIND> types;
  int typeCount = 0;          // N

  int optionExtMode = 0;
  std::vector<std::string> optionExt;
  std::string customExt;                   // listed by the user row in custom mode
  std::vector<std::string> textExt;        // "1 TXT" ...
  std::vector<std::string> activeTextExt;  // "txt" ...
  std::vector<std::string> favorites;      // at most 16
  std::vector<std::string> history;        // at most 16, newest first
  std::vector<std::string> findFile;       // at most 10
  std::vector<std::string> findText;       // at most 10

  // Prints / PrintList
  int printRange = 1;         // current page
  int printDate = 1, printFileDate = 0, printColor = 0;
  std::string printerName;
  int paperSize = -1, paperOrient = 1;
  std::array<int, 8> printItem{1, 1, 1, 1, 1, 1, 1, 1};
  std::array<int, 8> printSize{3, 12, 9, 19, 4, 4, 40, 40};
  int printSub = 0, printFont = 1, printFontSize = 12;

  // From the drawing program's profile.
  unsigned backColor = 0, referColor = 0x4a45ef;
  int wheel = 0, referText = 6;
  std::string converterDir;
  std::string author, organization;

  // Programs of the drawing family: Tevara7 of the family (LoadEnv), else
  // the associations; Quonz and Wistan from the associations.
  std::string cadExe, quonzExe, wistanExe;
  // Tevara7 of the family (LoadEnv's familyCad); empty when there is none.
  // The family's drawing types open with it whatever the desktop says.
  std::string familyCadExe;
  bool cadExists = false;
  bool openWithProgram = false, openInCad = false;
};

struct LoadEnv {
  // true with the program when something opens the extension (".pdf").
  std::function<bool(const std::string& ext, std::string& program)> associated;
  // true when the folder exists.
  std::function<bool(const std::string& folder)> folderExists;
  // Tevara7 of the family (beside the browser, else on PATH); empty when
  // there is none.
  std::function<std::string()> familyCad;
  std::string userName;
};

// Reads everything, in the start-up order.  cad may be null.
void LoadSettings(ViewerSettings& s, const cw::Profile& p, const cw::Profile* cad, const LoadEnv& env);
// Writes the values kept at exit (favourites and print settings are saved
// when they change).
void SaveSettings(const ViewerSettings& s, cw::Profile& p);
void SaveFavorites(const ViewerSettings& s, cw::Profile& p);
void SavePrintSettings(const ViewerSettings& s, cw::Profile& p, int kind);

// Puts a search text at the front of the list, without duplicates, at most 10.
void AddFindText(std::vector<std::string>& list, const std::string& text);
// Puts a folder at the front of the history, at most 16.
void AddHistory(std::vector<std::string>& list, const std::string& folder);

// Active text extensions: the entries flagged '1', lower case, after "1 ".
void RebuildTextExtensions(ViewerSettings& s);
bool IsTextExtension(const ViewerSettings& s, const std::string& lowerExt);
std::vector<std::string> DefaultTextExt();

}  // namespace lm
