/*
 * Moves the browser's settings between a ViewerSettings object and the profile. LoadSettings reads
 * the raw values, forces several of them into range and then derives others, such as the pane
 * count, the active text extensions and the programs that open each type, so its steps depend on
 * their order. SaveSettings writes back what is kept at exit, while SaveFavorites and
 * SavePrintSettings each write their own part. Lists and integer arrays go through paired helpers
 * that must agree on key numbering and byte order. The remaining functions keep the recent lists
 * short and free of duplicates and look up text extensions.
 */
#include "browser/core/viewer_settings.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/profile.h"

namespace lm {
namespace {

constexpr char kSettings[] = "Settings";
constexpr char kFiles[] = "Files";

// List values are numbered "Item#0", "Item#1" ...: the profile file form
// cannot hold a key that starts with '#' (a comment line).
std::string Key(int n) { return "Item#" + std::to_string(n); }

// Reads the items first to last, both included. The first empty value ends the list, so entries
// behind a gap in the numbering are not read.
std::vector<std::string> ReadList(const cw::Profile& p, const char* section, int first, int last) {
  std::vector<std::string> out;
  for (int i = first; i <= last; ++i) {
    std::string v = p.GetString(section, Key(i));
    if (v.empty()) break;
    out.push_back(v);
  }
  return out;
}

void WriteList(cw::Profile& p, const char* section, const std::vector<std::string>& list, int first) {
  // The section is emptied first: otherwise a list that became shorter would leave its old tail
  // behind, and ReadList would pick it up again. This also removes any other key in the section.
  p.DeleteSection(section);
  for (size_t i = 0; i < list.size(); ++i) p.WriteString(section, Key(first + static_cast<int>(i)), list[i]);
}

// Fills out from a little-endian block. Without a block out is unchanged, and a short block
// replaces just the leading values: 10 bytes hold two whole integers, so out[2] and later keep
// their defaults.
template <size_t N>
void ReadInts(const cw::Profile& p, const char* section, const char* key, std::array<int, N>& out) {
  auto block = p.GetBinary(section, key);
  if (!block) return;
  size_t n = std::min(block->size(), N * 4);
  for (size_t i = 0; i + 4 <= n; i += 4) {
    uint32_t v = uint32_t(block->at(i)) | uint32_t(block->at(i + 1)) << 8 |
                 uint32_t(block->at(i + 2)) << 16 | uint32_t(block->at(i + 3)) << 24;
    out[i / 4] = static_cast<int>(v);
  }
}

// Writes the layout ReadInts expects, low byte first whatever the machine's own order. The
// unsigned cast makes the shifts well defined for negative widths: -1 becomes four bytes of 0xFF.
template <size_t N>
void WriteInts(cw::Profile& p, const char* section, const char* key, const std::array<int, N>& in) {
  unsigned char bytes[N * 4];
  for (size_t i = 0; i < N; ++i) {
    uint32_t v = static_cast<uint32_t>(in[i]);
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<unsigned char>(v >> (8 * b));
  }
  p.WriteBinary(section, key, bytes, sizeof bytes);
}

// Reads leading whitespace-separated integers of a text.
std::vector<int> ParseInts(const std::string& text) {
  std::vector<int> out;
  const char* c = text.data();
  const char* end = c + text.size();
  while (c < end) {
    while (c < end && (*c == ' ' || *c == '\t')) ++c;
    int v = 0;
    auto r = std::from_chars(c, end, v);
    // Ends at the first thing that is not an integer, at one too large for int, or after trailing
    // blanks; the values read so far are kept. "0 1 12" gives 0, 1, 12.
    if (r.ec != std::errc()) break;
    out.push_back(v);
    c = r.ptr;
  }
  return out;
}

// Takes hex digits without a prefix and ignores what follows them; def is returned when there are
// no digits or the value does not fit.
unsigned ParseHex(const std::string& text, unsigned def) {
  unsigned v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v, 16);
  return r.ec == std::errc() ? v : def;
}

int ParseDec(const std::string& text, int def) {
  int v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  return r.ec == std::errc() ? v : def;
}

// Both a null profile and a missing value give def, which must not be null because it becomes a
// std::string.
std::string CadText(const cw::Profile* cad, const char* section, const char* key, const char* def) {
  if (!cad || !cad->HasValue(section, key)) return def;
  return cad->GetString(section, key, def);
}

}  // namespace

// In the free mode the result is the plain product, so the caller must bound x and y; LoadSettings
// clamps both to 1..8, giving at most 64 panes.
int PaneCountOfDivide(int mode, int x, int y) {
  switch (mode) {
    case kDivide1: return 1;
    case kDivide4: return 4;
    case kDivide9: return 9;
    case kDivide16: return 16;
    case kDivide25: return 25;
    case kDivideFree: return x * y;
    default: return 0;
  }
}

// The leading digit is the active flag that RebuildTextExtensions tests, so of these entries just
// TXT starts active.
std::vector<std::string> DefaultTextExt() {
  return {"1 TXT", "0 CSV", "0 LOG", "0 BAT", "0 VBS", "0 JS", "0 PLS", "0 RB", "0 ZFX"};
}

void LoadSettings(ViewerSettings& s, const cw::Profile& p, const cw::Profile* cad, const LoadEnv& env) {
  // Display values of the drawing program.
  s.backColor = ParseHex(CadText(cad, "Displays", "Back_Color", "0"), 0);
  // The default is given twice: as text for a missing value and as a number for one that cannot be
  // parsed.
  s.referColor = ParseHex(CadText(cad, "Displays", "Refer_Color", "4a45ef"), 0x4a45ef);
  s.wheel = ParseDec(CadText(cad, "Displays", "Wheel", "0"), 0);
  s.referText = ParseDec(CadText(cad, "Displays", "Refer_Text", "6"), 6);

  s.treeWidth = p.GetInt(kSettings, "Drive_X", 0);
  s.view = p.GetInt(kSettings, "View", 1);
  s.divideX = std::clamp(p.GetInt(kSettings, "Divide_X", 6), 1, 8);
  s.divideY = std::clamp(p.GetInt(kSettings, "Divide_Y", 6), 1, 8);
  s.divideMode = p.GetInt(kSettings, "Divide_Mode", kDivide16);
  // 0 is a valid stored mode, the list; any other value outside the divide commands falls back to
  // 4 x 4.
  if (s.divideMode != 0 && (s.divideMode < kDivide1 || s.divideMode > kDivideFree)) s.divideMode = kDivide16;
  s.paneCount = PaneCountOfDivide(s.divideMode, s.divideX, s.divideY);
  // Hidden panes override the stored divide mode, so this must follow the pane count and come
  // before the list values derived from it.
  if (s.view == 0) {
    s.paneCount = -1;
    s.divideMode = 0;
  }
  s.sort = p.GetInt(kSettings, "Sort", 1);
  // Panes shown or hidden (-1) both take this branch; the stored list style and last divide matter
  // in list mode alone.
  if (s.paneCount != 0) {
    s.listStyle = 1;
    s.lastDivide = s.divideMode;
  } else {
    s.listStyle = std::clamp(p.GetInt(kSettings, "ListView", 1), 0, 3);
    s.lastDivide = p.GetInt(kSettings, "Last_Divide", s.divideMode);
  }
  s.listShown = s.paneCount > 0 || (s.paneCount == 0 && s.listStyle == 1);

  s.printSpan = p.GetInt(kSettings, "Print_Span", 5);
  s.autoType = p.GetInt(kSettings, "AutoType", 1);
  s.viewHide = p.GetInt(kSettings, "View_Hide", 0);
  s.viewAttr = p.GetInt(kSettings, "View_Attr", 1);
  s.memo = p.GetInt(kSettings, "Memo", 4);
  s.viewArea = p.GetInt(kSettings, "View_Area", 0);
  s.viewLayer = p.GetInt(kSettings, "View_Layer", 1);
  s.touchPan = p.GetInt(kSettings, "Touch_Pan", 1);
  // An array missing from the profile keeps the widths already in s.
  ReadInts(p, kSettings, "List_Width_A", s.listWidthA);
  ReadInts(p, kSettings, "List_Width_B", s.listWidthB);
  ReadInts(p, kSettings, "List_Width_C", s.listWidthC);
  s.findFolderPos = p.GetString(kSettings, "FindFolderPos");
  s.findFilePos = p.GetString(kSettings, "FindFilePos");
  s.largeIcon = p.GetInt(kSettings, "LargeIcon", 0);

  s.systemRoot = "/";
  s.curFolder = p.GetString(kFiles, "Folder");
  // A stored folder that is gone, or that cannot be checked for want of a callback, is dropped and
  // the root is used.
  if (!s.curFolder.empty() && !(env.folderExists && env.folderExists(s.curFolder))) s.curFolder.clear();
  if (s.curFolder.empty()) s.curFolder = s.systemRoot;
  // back() needs a non-empty string, which the fallback to the root ensures.
  if (s.curFolder.back() != '/') s.curFolder += '/';

  std::string program;
  auto assoc = [&](const std::string& ext, std::string& prog) {
    return env.associated && env.associated(ext, prog);
  };
  bool pdf = assoc(".pdf", program);
  bool skp = assoc(".skp", program);
  s.types = FixedTypeRows(pdf, skp);
  // Counted before the two extra rows are added, so typeCount is also the index of the all-files
  // row and typeCount + 1 that of the user row.
  s.typeCount = static_cast<int>(s.types.size());
  s.typeRow = p.GetInt(kFiles, "FileType", s.typeCount);
  // The valid rows are 0 to typeCount + 1. With 10 fixed rows a stored 11 is the user row, while
  // 12 or -1 selects row 10, all files.
  if (s.typeRow > s.typeCount + 1 || s.typeRow < 0) s.typeRow = s.typeCount;
  s.types.push_back(AllFilesRow());
  s.types.push_back(UserTypeRow());
  for (int i = s.typeCount - 1; i >= 0; --i) s.types[i].included = p.GetInt("Ext", s.types[i].ext, 1);

  s.dwgView = p.GetInt(kFiles, "DWG_View", 0);
  s.dwgCom = p.GetInt(kFiles, "DWG_Com", 0);
  s.dwfCom = p.GetInt(kFiles, "DWF_Com", 0);
  // No DWG image library or viewer controls on this system.
  if (s.dwgView > 0) s.dwgView = 0;
  if (s.dwgCom > 0) s.dwgCom = 0;
  s.spiPath = p.GetString(kFiles, "SpiPath");
  s.converterDir = CadText(cad, "DXF", "WexlarPath", "");

  s.optionExtMode = p.GetInt("OptionExt", "Option", 0);
  s.optionExt = ReadList(p, "OptionExt", 1, 10);
  s.customExt = s.optionExt.empty() ? std::string() : s.optionExt.front();
  s.textExt = ReadList(p, "TextExt", 1, 1 << 20);
  // An empty list is replaced by the defaults, so a list saved empty comes back filled at the next
  // load.
  if (s.textExt.empty()) s.textExt = DefaultTextExt();
  // Must follow the reading of textExt, from which the active list is built.
  RebuildTextExtensions(s);

  s.favorites = ReadList(p, "Favorite", 0, 15);
  s.history = ReadList(p, "History", 0, 15);
  s.findFile = ReadList(p, "Find_File", 0, 9);
  s.findText = ReadList(p, "Find_Text", 0, 9);

  s.csvTitle = p.GetInt(kFiles, "CSV_Title", 1);
  s.csvYear4 = p.GetInt(kFiles, "CSV_Year4", 0);
  s.csvSub = p.GetInt(kFiles, "CSV_Sub", 0);
  s.csvName = p.GetString(kFiles, "CSV_Name", "Lumeno.csv");
  // Cleared first so that a block shorter than 72 bytes leaves zeros after it; a longer one is cut
  // off.
  s.csv.fill(0);
  if (auto block = p.GetBinary(kFiles, "CSV"))
    std::memcpy(s.csv.data(), block->data(), std::min(block->size(), s.csv.size()));

  // The print range is not stored: every load starts with the current page.
  s.printRange = 1;
  s.printDate = p.GetInt("Prints", "Date", 1);
  s.printFileDate = p.GetInt("Prints", "FileDate", 0);
  s.printColor = p.GetInt("Prints", "Color", 0);
  s.printerName = p.GetString("Prints", "Printer_Name");
  auto paper = ParseInts(p.GetString("Prints", "Paper", "-1 1"));
  // Size and orientation are taken together or not at all, so a damaged text leaves both as they
  // were.
  if (paper.size() >= 2) {
    s.paperSize = paper[0];
    s.paperOrient = paper[1];
  }
  ReadInts(p, "PrintList", "Item", s.printItem);
  ReadInts(p, "PrintList", "Size", s.printSize);
  auto opt = ParseInts(p.GetString("PrintList", "Option", "0 1 12"));
  if (opt.size() >= 3) {
    s.printSub = opt[0];
    s.printFont = opt[1];
    s.printFontSize = opt[2];
  }

  s.author = CadText(cad, "SXF", "Author", env.userName.c_str());
  s.organization = CadText(cad, "SXF", "Organization", "");
  s.saveFile = p.GetInt(kFiles, "SaveFile", 0);

  // Associations of each row.
  tabEXTKIND& all = s.types[s.typeCount];
  // The all-files row counts as associated as soon as one fixed row is. The reference to it stays
  // valid because no row is added to types from here on.
  all.associated = 0;
  for (int i = 0; i < s.typeCount; ++i) {
    std::string prog;
    s.types[i].associated = assoc(s.types[i].ext, prog) ? 1 : 0;
    if (!s.types[i].associated) continue;
    all.associated = 1;
    // Remembers the program found for three of the extensions; cadExe may still be replaced by the
    // family's own program below.
    if (s.types[i].ext == ".tvd") s.cadExe = prog;
    if (s.types[i].ext == ".qnz") s.quonzExe = prog;
    if (s.types[i].ext == ".wsn") s.wistanExe = prog;
  }
  // The drawing program of the family comes before the desktop's choice;
  // the types it opens are then opened with a program even where the
  // desktop has none for them.
  if (const std::string own = env.familyCad ? env.familyCad() : std::string(); !own.empty()) {
    s.cadExe = own;
    s.familyCadExe = own;
    for (int i = 0; i < s.typeCount; ++i)
      if (s.types[i].cadOpens && !s.types[i].associated) s.types[i].associated = all.associated = 1;
  }
  // The user row is always treated as having a program, whatever extensions it lists.
  s.types[s.typeCount + 1].associated = 1;
  // Has to wait until both sources of cadExe, the association and the family's program, have been
  // tried.
  s.cadExists = !s.cadExe.empty();
  // typeRow was checked against the row count above and both extra rows exist by now, so the index
  // is in range.
  const tabEXTKIND& cur = s.types[s.typeRow];
  s.openWithProgram = cur.associated != 0;
  s.openInCad = s.cadExists && cur.cadOpens != 0;
}

void SaveSettings(const ViewerSettings& s, cw::Profile& p) {
  cw::Profile::Batch batch(p);
  // A width of 0 is not written, which leaves the width stored earlier in place.
  if (s.treeWidth > 0) p.WriteInt(kSettings, "Drive_X", s.treeWidth);
  p.WriteInt(kSettings, "View", s.view);
  p.WriteInt(kSettings, "Divide_X", s.divideX);
  p.WriteInt(kSettings, "Divide_Y", s.divideY);
  p.WriteInt(kSettings, "Divide_Mode", s.divideMode);
  p.WriteInt(kSettings, "Sort", s.sort);
  // In the other modes listStyle is forced to 1 on loading, so writing it then would overwrite the
  // user's stored choice.
  if (s.paneCount == 0) {
    p.WriteInt(kSettings, "ListView", s.listStyle);
    p.WriteInt(kSettings, "Last_Divide", s.lastDivide);
  }
  p.WriteInt(kSettings, "Print_Span", s.printSpan);
  p.WriteInt(kSettings, "AutoType", s.autoType);
  p.WriteInt(kSettings, "View_Hide", s.viewHide);
  p.WriteInt(kSettings, "View_Attr", s.viewAttr);
  p.WriteInt(kSettings, "Memo", s.memo);
  p.WriteInt(kSettings, "View_Area", s.viewArea);
  p.WriteInt(kSettings, "View_Layer", s.viewLayer);
  p.WriteInt(kSettings, "Touch_Pan", s.touchPan);
  WriteInts(p, kSettings, "List_Width_A", s.listWidthA);
  WriteInts(p, kSettings, "List_Width_B", s.listWidthB);
  WriteInts(p, kSettings, "List_Width_C", s.listWidthC);
  p.WriteInt(kSettings, "LargeIcon", s.largeIcon);
  if (!s.findFolderPos.empty()) p.WriteString(kSettings, "FindFolderPos", s.findFolderPos);
  if (!s.findFilePos.empty()) p.WriteString(kSettings, "FindFilePos", s.findFilePos);

  p.WriteString(kFiles, "Folder", s.curFolder);
  p.WriteInt(kFiles, "FileType", s.typeRow);
  // Stops before the all-files and user rows, whose included flag is not read back either. The
  // second bound covers a typeCount larger than the rows present.
  for (int i = 0; i < s.typeCount && i < static_cast<int>(s.types.size()); ++i)
    p.WriteInt("Ext", s.types[i].ext, s.types[i].included);
  p.WriteInt(kFiles, "DWG_View", s.dwgView);
  p.WriteInt(kFiles, "DWG_Com", s.dwgCom);
  p.WriteInt(kFiles, "DWF_Com", s.dwfCom);
  p.WriteString(kFiles, "SpiPath", s.spiPath);

  // The section holds the Option value beside the list, so it is emptied before either is written;
  // calling WriteList after writing Option would delete it.
  p.DeleteSection("OptionExt");
  p.WriteInt("OptionExt", "Option", s.optionExtMode);
  // Keys start at 1 and stop at 10, the range LoadSettings reads.
  for (size_t i = 0; i < s.optionExt.size() && i < 10; ++i)
    p.WriteString("OptionExt", Key(static_cast<int>(i) + 1), s.optionExt[i]);
  WriteList(p, "TextExt", s.textExt, 1);

  p.WriteInt(kFiles, "CSV_Title", s.csvTitle);
  p.WriteInt(kFiles, "CSV_Year4", s.csvYear4);
  p.WriteInt(kFiles, "CSV_Sub", s.csvSub);
  p.WriteString(kFiles, "CSV_Name", s.csvName);
  p.WriteBinary(kFiles, "CSV", s.csv.data(), s.csv.size());
  p.WriteInt(kFiles, "SaveFile", s.saveFile);

  WriteList(p, "History", s.history, 0);
  WriteList(p, "Find_File", s.findFile, 0);
  WriteList(p, "Find_Text", s.findText, 0);
  // Must stay behind the last write of the batch.
  batch.Commit();
}

void SaveFavorites(const ViewerSettings& s, cw::Profile& p) {
  cw::Profile::Batch batch(p);
  // Goes through all 16 keys and deletes those past the end of the list, so that removed
  // favourites do not return at the next load.
  for (int i = 0; i < 16; ++i) {
    if (i < static_cast<int>(s.favorites.size()))
      p.WriteString("Favorite", Key(i), s.favorites[i]);
    else
      p.DeleteKey("Favorite", Key(i));
  }
  batch.Commit();
}

// kind 1 saves the options of page printing, any other kind those of the list print. The printer
// and paper are shared and written for both.
void SavePrintSettings(const ViewerSettings& s, cw::Profile& p, int kind) {
  cw::Profile::Batch batch(p);
  if (kind == 1) {
    p.WriteInt("Prints", "Date", s.printDate);
    p.WriteInt("Prints", "FileDate", s.printFileDate);
    p.WriteInt("Prints", "Color", s.printColor);
  } else {
    WriteInts(p, "PrintList", "Item", s.printItem);
    WriteInts(p, "PrintList", "Size", s.printSize);
    // Three numbers separated by blanks, the form LoadSettings takes apart with ParseInts.
    p.WriteString("PrintList", "Option", std::to_string(s.printSub) + " " + std::to_string(s.printFont) +
                                             " " + std::to_string(s.printFontSize));
  }
  p.WriteString("Prints", "Printer_Name", s.printerName);
  p.WriteString("Prints", "Paper", std::to_string(s.paperSize) + " " + std::to_string(s.paperOrient));
  batch.Commit();
}

// An exact match is moved to the front instead of being added twice. text must not refer to an
// element of list, because erase shifts the elements before text is inserted.
void AddFindText(std::vector<std::string>& list, const std::string& text) {
  if (text.empty()) return;
  auto it = std::find(list.begin(), list.end(), text);
  if (it != list.end()) list.erase(it);
  list.insert(list.begin(), text);
  // Dropping one entry is enough as long as the list held at most 10 before the call.
  if (list.size() > 10) list.pop_back();
}

void AddHistory(std::vector<std::string>& list, const std::string& folder) {
  if (folder.empty()) return;
  auto it = std::find(list.begin(), list.end(), folder);
  if (it != list.end()) list.erase(it);
  list.insert(list.begin(), folder);
  // Unlike a single pop_back, this also shortens a list that was already too long.
  if (list.size() > 16) list.resize(16);
}

void RebuildTextExtensions(ViewerSettings& s) {
  s.activeTextExt.clear();
  for (const auto& e : s.textExt) {
    // An entry needs the flag, a separator and at least one character: "1 TXT" gives "txt", while
    // "0 CSV" and "1 " are passed over.
    if (e.size() < 3 || e[0] != '1') continue;
    std::string ext = e.substr(2);
    for (char& c : ext)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    s.activeTextExt.push_back(ext);
  }
}

// The comparison is exact, so the extension must come in the form RebuildTextExtensions stores,
// such as "txt" for "1 TXT". After textExt changes, the active list has to be rebuilt before this
// sees it.
bool IsTextExtension(const ViewerSettings& s, const std::string& lowerExt) {
  return std::find(s.activeTextExt.begin(), s.activeTextExt.end(), lowerExt) != s.activeTextExt.end();
}

}  // namespace lm
