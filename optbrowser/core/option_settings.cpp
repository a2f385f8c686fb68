// Orvix7's profile values: load at start-up, save at exit, print values and
// favourites when they change.

#include "optbrowser/core/option_settings.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/profile.h"

namespace orvix {

namespace {

// Moves settings between an OptSettings and profile sections. LoadSettings fills the whole struct,
// replacing absent or unusable values with defaults, and sets loaded last. Saving is split by
// section: SaveSettings, SavePrintSettings and SaveFavorites each gather their writes in one Batch
// and return the result of its Commit. The kIntRows table drives the simple integers for both load
// and save, while lists go through ReadList and the numbered keys made by Key.
constexpr const char* kSettings = "Settings";
constexpr const char* kPrints = "Prints";
constexpr const char* kFavorite = "Favorite";
constexpr const char* kHistory = "History";
constexpr const char* kWorkspace = "Workspace";

// The values "#0", "#1" ... of a list.  A key cannot begin with '#' in an
// INI line (it would read as a comment), so the siblings' spelling
// "Item#0" ... is used, as Lumeno7 does.
std::string Key(int i) { return "Item#" + std::to_string(i); }

// Reads up to count decimal integers separated by blanks; returns how many.
int ReadInts(std::string_view text, int* out, int count) {
  // Elements of out that are not reached keep what the caller put there, so callers fill in
  // defaults first. "3 4,5" stores 3 and 4 and returns 2, because the comma ends the reading.
  int got = 0;
  std::size_t i = 0;
  while (got < count) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // std::from_chars accepts a minus sign but no plus sign, so a plus is stepped over here.
    if (i < text.size() && text[i] == '+') ++i;
    long v = 0;
    const auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr == text.data() + i) break;
    // Where long has 64 bits, a value beyond int is pinned to the nearer limit; 3000000000 is
    // stored as 2147483647.
    out[got++] = v > 2147483647L    ? 2147483647
                 : v < -2147483647L ? -2147483647
                                    : static_cast<int>(v);
    i = static_cast<std::size_t>(r.ptr - text.data());
  }
  return got;
}

// The first empty value ends the list, so a gap hides the entries after it. SaveSettings relies on
// this when it blanks unused history values.
std::vector<std::string> ReadList(const cw::Profile& p, const char* section, int max) {
  std::vector<std::string> list;
  for (int i = 0; i < max; ++i) {
    std::string v = p.GetString(section, Key(i));
    if (v.empty()) break;
    list.push_back(std::move(v));
  }
  return list;
}

std::string WithSlash(std::string s) {
  if (!s.empty() && s.back() != '/') s.push_back('/');
  return s;
}

}  // namespace

std::string ListKey(int i) { return Key(i); }

// LoadSettings reads every row, but SaveSettings writes only those of the Settings section. A new
// Prints row must also be added to SavePrintSettings by hand, or its value is never stored.
const std::array<IntRow, 8> kIntRows = {{
    {kSettings, "Drive_X", &OptSettings::driveX, 0},
    {kSettings, "Divide", &OptSettings::divide, kDividePages},
    {kSettings, "ListView", &OptSettings::listView, 0},
    {kSettings, "Sort", &OptSettings::sort, 1},
    {kSettings, "FileType", &OptSettings::fileType, 0},
    {kSettings, "Edit", &OptSettings::edit, 0},
    {kPrints, "Date", &OptSettings::printDate, 1},
    {kPrints, "Color", &OptSettings::printColor, 0},
}};

unsigned ParseHexColour(const std::string& text, unsigned def) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  // std::from_chars takes no "0x" prefix for base 16, so it is skipped. A bare "0x" then leaves no
  // digits and yields def.
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
  unsigned long long v = 0;
  const auto r = std::from_chars(text.data() + i, text.data() + text.size(), v, 16);
  if (r.ptr == text.data() + i) return def;
  // Too large a number saturates, whether it overflows 64 bits or only 32.
  if (r.ec == std::errc::result_out_of_range || v > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  return static_cast<unsigned>(v);
}

SettingsEnv DefaultSettingsEnv() {
  SettingsEnv env;
  const char* home = std::getenv("HOME");
  env.systemRoot = WithSlash(home && *home ? home : "/");
  env.folderExists = [](const std::string& folder) {
    // The error_code overload does not throw; a path that cannot be examined counts as no folder.
    std::error_code ec;
    return std::filesystem::is_directory(std::filesystem::path(folder), ec);
  };
  return env;
}

void LoadSettings(OptSettings& s, const cw::Profile& p, const cw::Profile* cad,
                  const SettingsEnv& env) {
  for (const IntRow& r : kIntRows) s.*(r.member) = p.GetInt(r.section, r.key, r.def);

  s.listWidth = {140, 80, 140, 54, -1};
  if (auto raw = p.GetBinary(kSettings, "List_Width")) {
    // A shorter blob replaces only the leading widths: 8 bytes set the first two and leave 140, 54
    // and -1. A longer one is cut to the size of the array.
    const std::size_t n = std::min<std::size_t>(raw->size(), sizeof s.listWidth);
    std::memcpy(s.listWidth.data(), raw->data(), n);
  }

  s.backColor = 0;
  if (cad && cad->HasValue("Displays", "Back_Color"))
    s.backColor = ParseHexColour(cad->GetString("Displays", "Back_Color", "0"), 0);

  s.systemRoot = env.systemRoot;
  s.pathName = p.GetString(kSettings, "PathName");
  // An empty folderExists skips the check. A folder that is gone falls back to systemRoot, which
  // therefore has to be set before this point.
  if (!s.pathName.empty() && env.folderExists && !env.folderExists(s.pathName)) s.pathName.clear();
  if (s.pathName.empty()) s.pathName = s.systemRoot;
  s.pathName = WithSlash(s.pathName);
  if (s.fileType < 0 || s.fileType > 3) s.fileType = 0;

  s.indexes = {-1, -1, -1, -1};
  s.indexesLoaded = p.HasValue(kSettings, "Indexs");
  if (s.indexesLoaded) {
    int v[4] = {-1, -1, -1, -1};
    ReadInts(p.GetString(kSettings, "Indexs", "-1 -1 -1 -1"), v, 4);
    // Only pages 0-25 and -1 pass. "3 26 -1" gives 3, -1, -1 and, for the absent fourth number,
    // the preset -1.
    for (int k = 0; k < 4; ++k)
      s.indexes[static_cast<std::size_t>(k)] = v[k] >= -1 && v[k] < 26 ? v[k] : -1;
  }
  s.findFolderPos = p.GetString(kSettings, "FindFolderPos");
  s.largeIcon = p.GetInt(kSettings, "LargeIcon", 0);

  s.favorites = ReadList(p, kFavorite, kMaxFavorites);
  s.history = ReadList(p, kHistory, kMaxHistory);

  s.printScope = 0;
  s.printerName = p.GetString(kPrints, "Printer_Name");
  s.paperSize = -1;
  s.paperOrient = 1;
  int paper[2] = {-1, 1};
  ReadInts(p.GetString(kPrints, "Paper", "-1 1"), paper, 2);
  s.paperSize = paper[0];
  s.paperOrient = paper[1];

  s.applicationLook = p.GetInt(kWorkspace, "ApplicationLook", env.version62 ? 1 : 7);
  s.loaded = true;
}

bool SaveSettings(const OptSettings& s, cw::Profile& p) {
  cw::Profile::Batch batch(p);
  for (const IntRow& r : kIntRows) {
    // The Prints rows belong to SavePrintSettings.
    if (std::strcmp(r.section, kSettings) != 0) continue;
    p.WriteInt(r.section, r.key, s.*(r.member));
  }
  p.WriteBinary(kSettings, "List_Width", s.listWidth.data(), sizeof s.listWidth);
  p.WriteString(kSettings, "PathName", s.pathName);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d %d %d %d", s.indexes[0], s.indexes[1], s.indexes[2],
                s.indexes[3]);
  p.WriteString(kSettings, "Indexs", buf);
  // All 16 values are written so that a shrunken list leaves no old entries. With three entries,
  // Item#3 to Item#15 become empty and ReadList stops at Item#3.
  for (int i = 0; i < kMaxHistory; ++i) {
    const auto k = static_cast<std::size_t>(i);
    p.WriteString(kHistory, Key(i), k < s.history.size() ? s.history[k] : std::string());
  }
  // An empty position leaves the stored value untouched.
  if (!s.findFolderPos.empty()) p.WriteString(kSettings, "FindFolderPos", s.findFolderPos);
  return batch.Commit();
}

bool SavePrintSettings(const OptSettings& s, cw::Profile& p) {
  cw::Profile::Batch batch(p);
  p.WriteInt(kPrints, "Date", s.printDate);
  p.WriteInt(kPrints, "Color", s.printColor);
  p.WriteString(kPrints, "Printer_Name", s.printerName);
  p.WriteString(kPrints, "Paper",
                std::to_string(s.paperSize) + " " + std::to_string(s.paperOrient));
  return batch.Commit();
}

bool SaveFavorites(const OptSettings& s, cw::Profile& p) {
  cw::Profile::Batch batch(p);
  const std::size_t n = std::min<std::size_t>(s.favorites.size(), kMaxFavorites);
  for (std::size_t i = 0; i < static_cast<std::size_t>(kMaxFavorites); ++i) {
    if (i < n) p.WriteString(kFavorite, Key(static_cast<int>(i)), s.favorites[i]);
    else p.DeleteKey(kFavorite, Key(static_cast<int>(i)));
  }
  return batch.Commit();
}

bool ResetWorkspace(cw::Profile& p) { return p.DeleteSection(kWorkspace); }

}  // namespace orvix
