// The rows of every AppSettings value.  Table order is the load order: the
// load of LoadSaveSettings(kSettingsLoadAll) reads the Load rows from top to
// bottom, running each row's step after it; LoadEarlySettings reads the
// Early rows.  A group write writes the rows of its group in this order.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include "cad/engine/number_input.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/formats/dwg_route.h"
#include "cad/model/doc_defaults.h"
#include "cad/shell/settings/app_settings.h"
#include "platform/cp932.h"
#include "platform/mbcs.h"
#include "platform/profile.h"

namespace fs = std::filesystem;

namespace tv {

// Sixteen entries because the "Color16" row copies the whole array into displays.Color16.
// DrawingColorsOfScreen then hands the screen colours on as the print default, so a changed entry
// here can reach printing as well as the screen.
const std::array<std::uint32_t, 16> kDefaultDrawingColors = {
    0xCCCCCC, 0x00FFFF, 0x00FF00, 0xFFFFFF, 0x0000FF, 0xFF00FF, 0xFF0000, 0xFFFF00,
    0x009999, 0x009900, 0x999999, 0x000099, 0x990099, 0x990000, 0x999900, 0xFF9900,
};

// Taken by LoadTreeGroups only when nothing usable is stored. The 23 entries fill the front of a
// zeroed 26-entry array, and the three zeros left over end the list when it is written and read
// again. At most 26 entries fit, and a 0 among them would cut the list short on the next load.
const std::array<int, 23> kDefaultTreeGroups = {174, 175, 176, 179, 144, 153, 177, 182,
                                                178, 181, 171, 180, 157, 267, 161, 170,
                                                169, 166, 167, 156, 154, 172, 139};

namespace {

// Limits reading and writing alike. SaveFolderList writes this many keys whatever the list's
// length, so the value also sets how many numbered keys each folder list occupies in the profile.
constexpr int kFolderListMax = 10;
// LoadTextList stops after this many entries and SaveTextList writes no more than this, so a
// longer list in memory loses its tail at the next start.
constexpr int kTextListMax = 20;
// Counted in CP932 bytes, not characters: 40 double-byte characters already fill it.
constexpr size_t kMenuCaptionMax = 80;
// Indexes both the plain and the shifted menu array, so neither may be smaller than this.
constexpr int kMenuEntries = 50;
// Shared by the plain and the shifted key array, which are read and written side by side under one
// index.
constexpr int kKeyEntries = 36;
// Number of "Tree#%d" keys written. It has to hold all of kDefaultTreeGroups and may not exceed
// the size of commandTrees.Tree.
constexpr int kTreeGroups = 26;

// The default print line types: count, then the lengths.
const double kLineTypeDefaults[15][11] = {
    {0},
    {2, 1, -1},
    {2, 2, -1},
    {2, 6, -1},
    {4, 40, -1, 1, -1},
    {4, 60, -1, 1, -1},
    {6, 40, -1, 1, -1, 1, -1},
    {6, 60, -1, 1, -1, 1, -1},
    {4, 20, -1, 1, -1},
    {6, 20, -1, 1, -1, 1, -1},
    {6, 20, -1, 20, -1, 1, -1},
    {8, 20, -1, 20, -1, 1, -1, 1, -1},
    {8, 60, -1, 1, -1, 1, -1, 1, -1},
    {8, 20, -1, 1, -1, 1, -1, 1, -1},
    {10, 20, -1, 20, -1, 1, -1, 1, -1, 1, -1},
};

// The nine hatch patterns: name, two small numbers, default "Hat#%d" text.
const char* const kHatchRows[9] = {
    "平行線 1 0 10,0",  "垂直線 1 0 10,0", "斜線 1 0 10,0",  "格子 2 0 10,10", "横ﾚﾝｶﾞ 2 1 10,20",
    "縦ﾚﾝｶﾞ 2 1 10,20", "RC 2 0 10,0.5",   "ALC 2 0 10,0.5", "網かけ 1 0 0,0",
};

// The line widths and extended colours a new drawing takes too.
constexpr const auto& kLineWideDefaults = kDefaultLineWidthsMm;
// Default of "Arrow_Factor". The first factor is 0 and the other eleven are 0.5; CopyOf assigns
// the array as a whole, so its length and element type must be those of the setting.
const std::array<double, 12> kArrowFactorDefaults = {0,   0.5, 0.5, 0.5, 0.5, 0.5,
                                                     0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
// Default of the "Marker_Factor" row. Here the first factor is 1.0, unlike the arrow factors,
// which start with 0.
const std::array<double, 7> kMarkerFactorDefaults = {1.0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
// Default of "Jws_Color". Entry i goes with entry i of kPartWidthDefaults, so both tables have
// eight entries.
const std::array<std::uint8_t, 8> kPartColorDefaults = {7, 3, 2, 1, 5, 6, 9, 11};
const std::array<std::uint8_t, 8> kPartWidthDefaults = {1, 1, 1, 1, 1, 1, 1, 1};
constexpr const auto& kExtendedColorDefaults = kDefaultExtendedColors;

// The context holds only an untyped base for the table's rows, and the cast is not checked. Each
// function below therefore relies on being called with a context whose base is an AppSettings
// object.
AppSettings& V(SettingsContext& c) { return *static_cast<AppSettings*>(c.base); }
DrawAppSettings& App(SettingsContext& c) { return *c.app; }
cw::Profile& P(SettingsContext& c) { return *c.profile; }

// A block default copied from a constant table.
template <const auto* Table>
void CopyOf(SettingsContext& c, const SettingRow& row) {
  // The type Member is asked for comes from the table itself, with const and reference stripped:
  // for kArrowFactorDefaults it is std::array<double, 12>. Changing a table's length or element
  // type therefore means changing the setting's declaration too.
  row.Member<std::remove_cvref_t<decltype(*Table)>>(c) = *Table;
}

// ---- custom forms --------------------------------------------------------------

// "TreeTab": the tab state and index; "0 0" is written while the state is 0.
void ReadTreeTab(SettingsContext& c, std::string_view text) {
  auto& S = V(c).settings;
  // The array starts with the current values, so a text with fewer than two numbers changes only
  // those it holds. "2" alone sets the state to 2 and leaves the index as it was.
  int tab[2] = {S.treeTabState, S.treeTabIndex};
  ScanSettingInts(text, tab, 2);
  S.treeTabState = tab[0];
  S.treeTabIndex = tab[1];
}
void LoadTreeTab(SettingsContext& c, const SettingRow& row) {
  ReadTreeTab(c, P(c).GetString(row.section, row.key, row.defText));
}
// Parses the same default text that LoadTreeTab falls back on when the key is missing, so a reset
// and a first start end with the same tab.
void DefaultTreeTab(SettingsContext& c, const SettingRow& row) { ReadTreeTab(c, row.defText); }
void SaveTreeTab(SettingsContext& c, const SettingRow& row) {
  auto& S = V(c).settings;
  int tab[2] = {0, 0};
  // The index counts only while the state is not 0. State 2 with index 3 is stored as "2 3", but
  // state 0 with index 3 as "0 0", so the old index does not come back at the next load.
  if (S.treeTabState != 0) {
    tab[0] = S.treeTabState;
    tab[1] = S.treeTabIndex;
  }
  P(c).WriteString(row.section, row.key, JoinSettingInts(tab, 2));
}

// Lists "<name>#%d": folder lists (UTF-8, up to ten) and text lists
// (CP932, up to twenty); the first empty entry ends a list.  A folder list
// is written with its empty tail, a text list without.
void LoadList(SettingsContext& c, const SettingRow& row, int max, bool cp932) {
  auto& list = row.Member<std::vector<std::string>>(c);
  // Entries from an earlier load must go first, since the loop only appends. When no key is stored
  // the list ends up empty; there is no default list.
  list.clear();
  for (int i = 0; i < max; ++i) {
    const std::string key = row.NumberedKey(i);
    std::string t =
        cp932 ? P(c).GetStringCp932(row.section, key) : P(c).GetString(row.section, key);
    // A gap hides what follows it: with #0 "a", #1 empty and #2 "b" the list holds just "a".
    // SaveFolderList relies on this rule when it marks the end of a list with empty strings.
    if (t.empty()) break;
    list.push_back(t);
  }
}
void LoadFolderList(SettingsContext& c, const SettingRow& row) {
  LoadList(c, row, kFolderListMax, false);
}
void LoadTextList(SettingsContext& c, const SettingRow& row) {
  LoadList(c, row, kTextListMax, true);
}
void SaveFolderList(SettingsContext& c, const SettingRow& row) {
  const auto& list = row.Member<std::vector<std::string>>(c);
  // Writing all ten keys overwrites entries left from a longer list. With three folders in memory,
  // #0 to #2 get the folders and #3 to #9 get empty strings, so the next load stops at #3.
  for (int i = 0; i < kFolderListMax; ++i)
    P(c).WriteString(
        row.section, row.NumberedKey(i),
        i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : std::string());
}
void SaveTextList(SettingsContext& c, const SettingRow& row) {
  const auto& list = row.Member<std::vector<std::string>>(c);
  for (size_t i = 0; i < list.size() && i < kTextListMax; ++i)
    P(c).WriteStringCp932(row.section, row.NumberedKey(static_cast<int>(i)), list[i]);
}

// "Date": the date of the last start; a new date is the first start of the
// day and is written at once.
void LoadDate(SettingsContext& c, const SettingRow& row) {
  auto& D = V(c).displays;
  D.Date = P(c).GetString(row.section, row.key);
  std::string today = c.host.Today();
  // The stored text is compared with the host's text for today for equality only, so any
  // difference counts as a new day, including a missing key or a clock set back.
  if (D.Date != today) {
    App(c).firstStartOfDay = true;
    D.Date = today;
    // Written during the load rather than left to the next save, so a second start on the same day
    // finds today's date even if the first run never saved its settings.
    P(c).WriteString(row.section, row.key, today);
  } else {
    App(c).firstStartOfDay = false;
  }
}
void SaveDate(SettingsContext& c, const SettingRow& row) {
  P(c).WriteString(row.section, row.key, V(c).displays.Date);
}

// "Length": the three reals of the snapshot block, then the two of the tail.
void ReadLength(SettingsContext& c, std::string_view text) {
  auto& M = V(c).dimensions;
  // The five numbers of the one value live in two places. "0 50 30 0 10" puts 0, 50 and 30 into
  // the block and 0 and 10 into LengthTail. Starting from the current values keeps those for which
  // the text has no number.
  double len[5] = {M.block.Length[0], M.block.Length[1], M.block.Length[2], M.LengthTail[0],
                   M.LengthTail[1]};
  ScanSettingReals(text, len, 5);
  std::copy(len, len + 3, M.block.Length);
  // The tail lies outside dimensions.block, so TakeDimSnapshot, which copies the block, does not
  // carry these two numbers.
  M.LengthTail[0] = len[3];
  M.LengthTail[1] = len[4];
}
void LoadLength(SettingsContext& c, const SettingRow& row) {
  ReadLength(c, P(c).GetString(row.section, row.key, row.defText));
}
void DefaultLength(SettingsContext& c, const SettingRow& row) { ReadLength(c, row.defText); }
void SaveLength(SettingsContext& c, const SettingRow& row) {
  auto& M = V(c).dimensions;
  // Must gather the numbers in the same order in which ReadLength hands them out, because the
  // stored text has no names, only positions.
  double len[5] = {M.block.Length[0], M.block.Length[1], M.block.Length[2], M.LengthTail[0],
                   M.LengthTail[1]};
  P(c).WriteString(row.section, row.key, JoinSettingReals(len, 5));
}

// "Length_Angle": "%d %lf %lf", the mode then the two angles.
void ReadLengthAngle(SettingsContext& c, std::string_view text) {
  auto& M = V(c).dimensions;
  SettingFieldScan f(text);
  // The && chain stops at the first field that cannot be read, and the fields after it keep their
  // values. "0 3 15" gives mode 0 and the angles 3 and 15, while "1 5" sets the mode and the first
  // angle only.
  f.Int(M.LengthAngleMode) && f.Real(M.block.LengthAngle[0]) && f.Real(M.block.LengthAngle[1]);
}
void LoadLengthAngle(SettingsContext& c, const SettingRow& row) {
  ReadLengthAngle(c, P(c).GetString(row.section, row.key, row.defText));
}
void DefaultLengthAngle(SettingsContext& c, const SettingRow& row) {
  ReadLengthAngle(c, row.defText);
}
void SaveLengthAngle(SettingsContext& c, const SettingRow& row) {
  auto& M = V(c).dimensions;
  // The mode is an integer and the angles are reals, so the text is joined from two parts. The
  // blank between them makes it the three-field form that ReadLengthAngle scans.
  P(c).WriteString(
      row.section, row.key,
      std::to_string(M.LengthAngleMode) + " " + JoinSettingReals(M.block.LengthAngle, 2));
}

// "Line_Types": fifteen 88-byte records (count, reserved, ten reals); the
// counts are kept within 0-10.
constexpr size_t kLineTypeBytes = 8 + 8 * LINETYPE_MAX_LENGTHS;
void DefaultLineTypes(SettingsContext& c, const SettingRow&) {
  auto& types = V(c).prints.Line_Types;
  for (size_t t = 0; t < types.size(); ++t) {
    // Clears all ten lengths first, because the loop below sets only the first count of them. {4,
    // 40, -1, 1, -1} gives count 4 and the lengths 40, -1, 1, -1, and the other six stay 0.
    types[t] = tagLINETYPE{};
    // The first number in a table row is the count, so length i is found at column i + 1. With
    // eleven columns a row can hold a count of 10 at most.
    types[t].count = static_cast<std::int32_t>(kLineTypeDefaults[t][0]);
    for (int i = 0; i < types[t].count; ++i) types[t].lengths[i] = kLineTypeDefaults[t][i + 1];
  }
}
void LoadLineTypes(SettingsContext& c, const SettingRow& row) {
  auto& types = V(c).prints.Line_Types;
  std::vector<std::uint8_t> b(types.size() * kLineTypeBytes);
  // When the read fails, the line types already in memory stay as they are. The buffer is sized
  // for fifteen records of 88 bytes, 1320 in all, and nothing is taken over until the whole block
  // has been read.
  if (!P(c).GetBinary(row.section, row.key, b.data(), b.size())) return;
  auto u32 = [](const std::uint8_t* p) {
    // Puts the number together from bytes with the lowest first, matching SaveLineTypes whatever
    // the machine's own byte order. The top byte is widened to unsigned before the shift, since
    // shifting it as an int could reach the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  };
  for (size_t t = 0; t < types.size(); ++t) {
    const std::uint8_t* p = &b[t * kLineTypeBytes];
    tagLINETYPE lt;
    // The count later serves as a loop limit over the ten lengths, so a damaged value must not get
    // through: -3 becomes 0 and 200 becomes 10.
    lt.count = std::clamp(static_cast<std::int32_t>(u32(p)), 0, LINETYPE_MAX_LENGTHS);
    lt.reserved = static_cast<std::int32_t>(u32(p + 4));
    // Reads all ten lengths whatever the count says. Records have a fixed size, and the unused
    // lengths are kept so that a save writes them back unchanged.
    for (int i = 0; i < LINETYPE_MAX_LENGTHS; ++i) {
      std::uint64_t bits = 0;
      for (int k = 0; k < 8; ++k) bits |= static_cast<std::uint64_t>(p[8 + 8 * i + k]) << (8 * k);
      // The eight bytes are the bit pattern of a double, not a number to convert. Copying them
      // with memcpy gives the exact stored value back without breaking the aliasing rules.
      std::memcpy(&lt.lengths[i], &bits, 8);
    }
    types[t] = lt;
  }
}
void SaveLineTypes(SettingsContext& c, const SettingRow& row) {
  std::vector<std::uint8_t> b;
  // Emits the lowest byte first: put(0x0102, 4) appends 02 01 00 00. The order and widths used
  // here define the record that LoadLineTypes takes apart, so the two have to be changed together.
  auto put = [&b](std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  for (const tagLINETYPE& lt : V(c).prints.Line_Types) {
    put(static_cast<std::uint32_t>(lt.count), 4);
    put(static_cast<std::uint32_t>(lt.reserved), 4);
    // Goes over all ten lengths, not just the first count of them, so that every record comes out
    // at 88 bytes and the next one starts where the load looks for it.
    for (double x : lt.lengths) {
      std::uint64_t bits;
      std::memcpy(&bits, &x, 8);
      put(bits, 8);
    }
  }
  P(c).WriteBinary(row.section, row.key, b.data(), b.size());
}

// "Hit_Mode": the snap engine's three numbers, read only while the first
// "Hit_Save" number is on (numbers that are missing keep the engine's
// values), written as four numbers.  The engine keeps the mode a one-shot
// mode replaced, so that is what is saved.
void LoadHitMode(SettingsContext& c, const SettingRow& row) {
  SnapState* snap = &App(c).program.snap;
  // Depends on "Hit_Save" having been read already; its row stands above "Hit_Mode" in kRows. When
  // the switch is off, the snap engine keeps the mode it started with.
  if (V(c).displays.Hit_Save[0] == 0) return;
  // Fetched first and then overwritten in part, so a stored "2" replaces only the first number and
  // SetHitMode still receives three valid ones.
  std::array<int, 3> hm = snap->HitMode();
  ScanSettingInts(P(c).GetString(row.section, row.key, ""), hm.data(), hm.size());
  snap->SetHitMode(hm);
}
void SaveHitMode(SettingsContext& c, const SettingRow& row) {
  SnapState* snap = &App(c).program.snap;
  // With the switch off nothing is written, so a mode saved earlier stays in the profile and is
  // used again once the switch is back on.
  if (V(c).displays.Hit_Save[0] == 0) return;
  const std::array<int, 3> m = snap->HitMode();
  // The fourth number is always 0 and is not read back, since the load scans only the three
  // numbers the engine has.
  const int hm[4] = {m[0], m[1], m[2], 0};
  P(c).WriteString(row.section, row.key, JoinSettingInts(hm, 4));
}

// "Hit_Area": the selection settings in their own format, read and written
// while the second "Hit_Save" number is on.
void LoadHitArea(SettingsContext& c, const SettingRow&) {
  // Uses the second switch, independent of the one for "Hit_Mode". It too must have been loaded
  // before this row runs.
  if (V(c).displays.Hit_Save[1] != 0) App(c).program.selection.LoadHitArea(P(c));
}
void SaveHitArea(SettingsContext& c, const SettingRow&) {
  if (V(c).displays.Hit_Save[1] != 0) App(c).program.selection.SaveHitArea(P(c));
}

// "Backup_Folder": a folder of the user's own for the automatic copies, in
// place of the one chosen at start-up (set in the settings file; written
// back as it was read).  Empty or relative: the start-up's folder stays.
void TakeBackupFolder(SettingsContext& c, const SettingRow&) {
  // Works on a copy, so papers.Backup_Folder keeps the user's own spelling for the next save. The
  // step has to run before "Current_Backup" is loaded, because that row builds the file name from
  // App(c).backupFolder.
  std::string folder = V(c).papers.Backup_Folder;
  if (folder.empty() || folder.front() != '/') return;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // Leaves exactly one slash at the end, which LoadCurrentBackup needs when it appends the file
  // name directly. "/data/bak//" becomes "/data/bak/", and the root "/" stays as it is instead of
  // turning into "//".
  App(c).backupFolder = folder == "/" ? folder : folder + "/";
}

// "Current_Backup": the number of the next backup, within 1 and
// "Backup_Files"; the load names the backup and writes the number after it.
void LoadCurrentBackup(SettingsContext& c, const SettingRow& row) {
  auto& Pp = V(c).papers;
  Pp.Current_Backup = P(c).GetInt(row.section, row.key, 1);
  // Needs Backup_Files, whose row comes earlier. The number falls back to 1 when the ring has been
  // made smaller: a stored 5 with three files gives 1, and so do 0 and negative numbers.
  if (Pp.Current_Backup > Pp.Backup_Files || Pp.Current_Backup < 1) Pp.Current_Backup = 1;
  char num[16];
  std::snprintf(num, sizeof num, "%02d", Pp.Current_Backup);
  // At least two digits are used, so number 3 gives "_back03.tvd" in the backup folder. The name
  // stays fixed for this run, while the profile already moves on to the next number.
  App(c).currentBackupName = App(c).backupFolder + "_back" + num + ".tvd";
  int next = Pp.Current_Backup + 1;
  // Writing the next number during the load makes each start take another file of the ring. With
  // three files the numbers go 1, 2, 3, 1, and with Backup_Files at 1 every start uses number 1.
  P(c).WriteInt(row.section, row.key, next > Pp.Backup_Files ? 1 : next);
}
void SaveCurrentBackup(SettingsContext& c, const SettingRow& row) {
  P(c).WriteInt(row.section, row.key, V(c).papers.Current_Backup);
}
void DefaultCurrentBackup(SettingsContext& c, const SettingRow&) { V(c).papers.Current_Backup = 1; }

void SaveText(SettingsContext& c, const SettingRow& row) {
  // Shared by the rows for "Layer_Attr", "Figure" and "Name_Attr", whose loaders clear the string
  // when the file is not accepted. An empty string is then what gets written.
  P(c).WriteString(row.section, row.key, row.Member<std::string>(c));
}

// "Word_File": the stored file, or File/Word.txt of the data folder when
// it is missing; it heads the word-file list.  The text entry's settings
// keep it.
void LoadWordFile(SettingsContext& c, const SettingRow& row) {
  auto& file = App(c).program.textEntry.wordFile;
  std::string def = (App(c).dataFolder / "File" / "Word.txt").string();
  file = P(c).GetString(row.section, row.key, def);
  std::error_code ec;
  // The error code overload keeps an unreadable path from throwing; such a path counts as missing.
  // The default is taken without being tested, so the file named here need not exist.
  if (file.empty() || !fs::exists(file, ec)) file = def;
  // Done after the fallback, so the list receives the file really in use and not a stored path
  // that has gone.
  App(c).recent.RecentListAdd(258, file);
}

void SaveWordFile(SettingsContext& c, const SettingRow& row) {
  P(c).WriteString(row.section, row.key, App(c).program.textEntry.wordFile);
}

// The text entry's switches ("Word_Sort", "Word_List", "Text_IME"): plain
// numbers kept in the program's text entry settings.
template <int TextEntrySettings::*Field, int Default>
void LoadTextEntrySwitch(SettingsContext& c, const SettingRow& row) {
  // The field and its default are template arguments, so one function serves three rows. The
  // default has to come this way because these rows are made without a default text, and the
  // values live outside AppSettings, where a member row cannot reach them.
  App(c).program.textEntry.*Field = P(c).GetInt(row.section, row.key, Default);
}
template <int TextEntrySettings::*Field>
void SaveTextEntrySwitch(SettingsContext& c, const SettingRow& row) {
  P(c).WriteInt(row.section, row.key, App(c).program.textEntry.*Field);
}

// "Layer_Attr" and "Figure": the stored file or the program's default one,
// kept only when it exists and its reader accepts it.
void LoadAcceptedFile(SettingsContext& c, const SettingRow& row, const char* defaultName,
                      bool (SettingsHost::*read)(const std::string&), int recentId) {
  auto& member = row.Member<std::string>(c);
  std::error_code ec;
  std::string file = P(c).GetString(row.section, row.key);
  // The default replaces a stored file that is empty or missing, but not one whose reader refuses
  // it. In that case the setting ends up empty.
  if (file.empty() || !fs::exists(file, ec)) file = (App(c).programFolder / defaultName).string();
  // Cleared before the reader runs, so a refusal leaves an empty setting and not the path of an
  // earlier load.
  member.clear();
  // Tested again because the name may now be the default, which can be missing as well. The order
  // of the && matters: the reader is called only for a file that was found.
  if (fs::exists(file, ec) && (c.host.*read)(file)) {
    member = file;
    App(c).recent.RecentListAdd(recentId, file);
  }
}
void LoadCustomSet(SettingsContext& c, const SettingRow& row) {
  // The last number is the key under which an accepted file enters the keyed recent lists; the
  // launcher file uses 264 in the same way, so the two lists stay apart.
  LoadAcceptedFile(c, row, "Default.cst", &SettingsHost::ReadCustomSet, 263);
}
void LoadLauncherFile(SettingsContext& c, const SettingRow& row) {
  LoadAcceptedFile(c, row, "Default.fig", &SettingsHost::ReadLauncherFile, 264);
}
// "Name_Attr": kept when its reader accepts it.
void LoadNameAttributes(SettingsContext& c, const SettingRow& row) {
  auto& member = V(c).papers.Name_Attr;
  std::string file = P(c).GetString(row.section, row.key);
  // Unlike the two files above there is no default and no test for existence: the reader alone
  // decides. Without an accepted file the setting is emptied.
  if (!file.empty() && c.host.ReadLayerNameAttributes(file)) {
    member = file;
    App(c).recent.RecentListAdd(288, file);
  } else {
    member.clear();
  }
}

// "Hat#%d": the two reals "%lf,%lf" of each of the nine hatch patterns;
// the load builds the patterns.  A memory failure ends the load.
void BuildHatchPatterns(SettingsContext& c, const SettingRow& row) {
  auto& patterns = App(c).hatchPatterns;
  // Entry i of the vector belongs to key "Hat#i" in both directions, so a repeated load must start
  // from an empty vector; appending to the old one would shift the numbers.
  patterns.clear();
  for (int i = 0; i < 9; ++i) {
    // Converted before the name is cut, because the limit of 8 below counts CP932 bytes. "平行線"
    // takes 6 bytes there, but 9 in UTF-8.
    std::string r = cw::Utf8ToCp932(kHatchRows[i]);
    size_t sp = r.find(' ');
    HatchPattern h;
    h.name = cw::MbTruncate(r.substr(0, sp), 8);
    SettingFieldScan f(std::string_view(r).substr(sp));
    int a = 0, b = 0;
    // The two numbers are read in order, and each call moves the scan on. "平行線 1 0 10,0" gives
    // lineCount 1 and style 0 and leaves the default reals as the rest.
    f.Int(a);
    f.Int(b);
    h.lineCount = static_cast<std::uint8_t>(a);
    h.style = static_cast<std::uint8_t>(b);
    // Drops the one blank between the second number and the reals, so "10,0" remains as the
    // default text. Each row of kHatchRows must therefore keep something after its two numbers.
    std::string def(f.Rest().substr(1));
    std::string text = P(c).GetString(row.section, row.NumberedKey(i), def);
    SettingFieldScan hv(text);
    // The comma is required, and the chain stops at the first part that does not match. A stored
    // "12" changes the first real only; the second keeps the value HatchPattern starts with.
    hv.Real(h.values[0]) && hv.Lit(',') && hv.Real(h.values[1]);
    patterns.push_back(h);
  }
}
void LoadHatchPatterns(SettingsContext& c, const SettingRow& row) {
  try {
    BuildHatchPatterns(c, row);
  } catch (const std::bad_alloc& e) {
    c.host.ReportException(e);
    // Stops the remaining rows from loading. Only a failed allocation is handled here; any other
    // exception passes on to the caller. Patterns appended before the failure stay in the vector.
    c.stop = true;
  }
}
void SaveHatchPatterns(SettingsContext& c, const SettingRow& row) {
  const auto& patterns = App(c).hatchPatterns;
  // Bounded by the vector too, since a load that ran out of memory may have built fewer than nine.
  // Keys without a pattern are left untouched.
  for (size_t i = 0; i < patterns.size() && i < 9; ++i)
    P(c).WriteString(row.section, row.NumberedKey(static_cast<int>(i)),
                     JoinSettingReals(patterns[i].values, 2, ','));
}

// "Menus"/"MenusShift" "Menu#%d": "%d %s", the command id, then the caption
// (rest of the value, at most 80 bytes, cut on a character boundary).  An
// entry without caption is the command alone (it reads back the same and
// keeps the value free of a trailing blank).
void ParseMenuEntry(const std::string& textCp932, CustomMenuEntry& e) {
  SettingFieldScan f(textCp932);
  int cmd = 0;
  // A text that does not begin with a number leaves the entry's command and caption as they were.
  if (!f.Int(cmd)) return;
  e.command = cmd;
  std::string_view rest = f.Rest();
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
  // Cut after the blanks at both ends are gone, so they use up none of the 80 bytes. "120  Line "
  // gives command 120 and the caption "Line", and blanks alone give an empty caption.
  e.caption = cw::MbTruncate(rest, kMenuCaptionMax);
}
std::string FormatMenuEntry(const CustomMenuEntry& e) {
  if (e.caption.empty()) return std::to_string(e.command);
  return std::to_string(e.command) + " " + e.caption;
}
// The shifted entries use the same "Menu#%d" names as the plain ones and differ by section alone.
// The row's own section covers only the plain half, so the second name has to be kept here.
constexpr const char* kShiftMenus = "MenusShift";
void LoadMenus(SettingsContext& c, const SettingRow& row) {
  auto& U = V(c).menus;
  for (int i = 0; i < kMenuEntries; ++i) {
    // Both pairs must have the same type to form one list, which requires the two menu arrays to
    // be declared alike. Each pass reads entry i of both.
    for (auto [sec, arr] :
         {std::pair{row.section, &U.Menu}, std::pair{kShiftMenus, &U.MenuShift}}) {
      CustomMenuEntry& e = (*arr)[static_cast<size_t>(i)];
      e.kind = -1;
      // A missing key is parsed as "0", which sets command 0 and an empty caption, so a repeated
      // load also clears entries that are no longer stored.
      ParseMenuEntry(P(c).GetStringCp932(sec, row.NumberedKey(i), "0"), e);
    }
  }
}
void SaveMenus(SettingsContext& c, const SettingRow& row) {
  auto& U = V(c).menus;
  for (int i = 0; i < kMenuEntries; ++i) {
    P(c).WriteStringCp932(row.section, row.NumberedKey(i),
                          FormatMenuEntry(U.Menu[static_cast<size_t>(i)]));
    // Written right after the plain entry of the same number, under the same key but in the
    // shifted section, as LoadMenus reads it.
    P(c).WriteStringCp932(kShiftMenus, row.NumberedKey(i),
                          FormatMenuEntry(U.MenuShift[static_cast<size_t>(i)]));
  }
}

// "Keys" "Key#%d" and "ShiftKey#%d", written in pairs.
void LoadKeys(SettingsContext& c, const SettingRow& row) {
  auto& U = V(c).menus;
  for (int i = 0; i < kKeyEntries; ++i) {
    // The names are built here because the row's pattern covers only "Key#%d", while the section
    // holds two series. A missing key gives 0.
    U.Key[static_cast<size_t>(i)] = P(c).GetInt(row.section, "Key#" + std::to_string(i), 0);
    U.ShiftKey[static_cast<size_t>(i)] =
        P(c).GetInt(row.section, "ShiftKey#" + std::to_string(i), 0);
  }
}
void SaveKeys(SettingsContext& c, const SettingRow& row) {
  auto& U = V(c).menus;
  for (int i = 0; i < kKeyEntries; ++i) {
    P(c).WriteInt(row.section, "Key#" + std::to_string(i), U.Key[static_cast<size_t>(i)]);
    P(c).WriteInt(row.section, "ShiftKey#" + std::to_string(i), U.ShiftKey[static_cast<size_t>(i)]);
  }
}

// "Tree#%d": the menu resources of the tree groups up to the first 0; none
// stored gives the built-in groups.  All 26 are written.
void LoadTreeGroups(SettingsContext& c, const SettingRow& row) {
  auto& T = V(c).commandTrees;
  // Zeroed first, because the loop stops at the first 0 and leaves the rest alone. Without this,
  // groups from a longer earlier list would remain behind the new ones.
  T.Tree.fill(0);
  for (int i = 0; i < kTreeGroups; ++i) {
    int g = P(c).GetInt(row.section, row.NumberedKey(i), 0);
    if (g == 0) break;
    T.Tree[static_cast<size_t>(i)] = g;
  }
  // Looks only at the first slot: a stored "Tree#0" of 0 brings the built-in groups back, whatever
  // stands in the later keys.
  if (T.Tree[0] == 0)
    std::copy(kDefaultTreeGroups.begin(), kDefaultTreeGroups.end(), T.Tree.begin());
}
void SaveTreeGroups(SettingsContext& c, const SettingRow& row) {
  auto& T = V(c).commandTrees;
  // The unused slots go out as zeros, and these overwrite old numbers and mark where the next load
  // has to stop. Five groups are followed by 21 zeros.
  for (int i = 0; i < kTreeGroups; ++i)
    P(c).WriteInt(row.section, row.NumberedKey(i), T.Tree[static_cast<size_t>(i)]);
}

// The template list is written with the general values.
void SaveTemplateList(SettingsContext& c, const SettingRow&) { App(c).recent.WriteTemplateList(); }

// ---- defaults that follow other values ---------------------------------------

int MakeValue(SettingsContext& c) { return V(c).dimensions.Make; }
// Serves as the default for the print rows "Marker_Wide" and "Stroke_Wide". It gives the loaded
// base only because "Wide_Base" stands above them in kRows.
int WideBase(SettingsContext& c) { return V(c).displays.Wide_Base; }
int CurrentTextFormat(SettingsContext& c) { return c.host.CurrentTextFormat(); }
void DrawingColorsOfScreen(SettingsContext& c, const SettingRow&) {
  // Copies what the screen uses at this moment, so the "Color16" row has to come first. Afterwards
  // the two arrays are independent, and a later change of a screen colour does not reach printing.
  V(c).prints.Color = V(c).displays.Color16;
}
// The width the base index selects; an index outside the table selects
// entry 0.
void WidthOfBase(SettingsContext& c, const SettingRow&) {
  auto& R = V(c).prints;
  const int b = V(c).displays.Wide_Base;
  // Line_Wide is indexed from 0 to 16, so a stored -1 or 17 must not be used directly. The
  // fallback affects this lookup only; Wide_Base itself keeps its number.
  const int base = (b >= 0 && b < 17) ? b : 0;
  // All the colours start with the same width. "Line_Wide" and "Wide_Base" must be loaded by now,
  // otherwise the width would come from values not yet read.
  R.Wide_Color.fill(R.Line_Wide[static_cast<size_t>(base)]);
}

// ---- steps of the load ---------------------------------------------------------

void EnterDrawingFolder(SettingsContext& c, const SettingRow&) {
  const auto& tvd = V(c).folder.tvd;
  std::error_code ec;
  // Only the first folder of the list is tried. If it has been deleted, or is on a drive that is
  // not there, the current folder stays unchanged rather than moving to the next entry.
  if (!tvd.empty() && fs::is_directory(tvd.front(), ec)) c.host.SetCurrentFolder(tvd.front());
}
void TakeSpecialFolders(SettingsContext& c, const SettingRow&) {
  auto& a = App(c);
  // Paths and labels are parallel arrays, where entry i of one belongs to entry i of the other.
  // They are therefore cleared and filled together.
  a.specialFolderPaths.clear();
  a.specialFolderLabels.clear();
  for (auto& [path, label] : c.host.SpecialFolders()) {
    a.specialFolderPaths.push_back(path);
    a.specialFolderLabels.push_back(label);
  }
}
void TakeUserAndWebAddress(SettingsContext& c, const SettingRow&) {
  App(c).userName = c.host.UserName().substr(0, 260);
  App(c).webAddress = c.host.LoadResourceString(105);
}
void CreateRecentLists(SettingsContext& c, const SettingRow&) {
  App(c).recent.CreateApplicationLists();
}
void LoadCursors(SettingsContext& c, const SettingRow&) {
  c.host.LoadCommandCursors(V(c).displays.Cursor != 0);
}
// The keypad's recall values (number_input.h) start empty, the measured
// distance and angle at "0".
void ResetMeasureTexts(SettingsContext&, const SettingRow&) {
  // A program-wide array outside AppSettings, which is why neither parameter is used. Emptying the
  // whole array first also removes texts from an earlier load.
  auto& t = g_RecallValues;
  t = {};
  t[2] = "0";
  t[3] = "0";
}
void ResetPlacement(SettingsContext& c, const SettingRow&) { c.host.ResetPlacementSettings(); }
// "Number_Table": the number combos' display order, then the placement.
void TakeNumberOrder(SettingsContext& c, const SettingRow& r) {
  // Any number other than 0 counts as 1, so the global only ever gets 0 or 1. It is set before the
  // placement is reset, and that order has to be kept.
  g_NumberOrder = V(c).displays.Number_Table != 0 ? 1 : 0;
  ResetPlacement(c, r);
}
// Attached to "Length_Angle", so it runs when both the lengths and the angles have been read.
// Moved further up, it would work with the old angles.
void RecomputeArrows(SettingsContext& c, const SettingRow&) { c.host.RecomputeArrowShapes(); }
void TakeDimSnapshot(SettingsContext& c, const SettingRow&) {
  // Attached to "Unders", the last row in kRows that fills part of dimensions.block. A new row for
  // a block member has to go above it, or the snapshot misses that value.
  App(c).dimSnapshot = V(c).dimensions.block;
}
void IndexDrawingColors(SettingsContext& c, const SettingRow&) {
  for (size_t i = 0; i < 16; ++i)
    App(c).color16Index[i] = c.host.ColorTableIndex(V(c).displays.Color16[i]);
}
void NoteTextCleanOffset(SettingsContext& c, const SettingRow&) {
  auto& D = V(c).displays;
  // Derived from the pair and not stored: "0 0" means no offset, while "0 0.5" sets the flag. It
  // is recomputed after each load of "Text_Clean_Offset".
  D.textCleanOffsetSet = D.Text_Clean_Offset[0] != 0 || D.Text_Clean_Offset[1] != 0;
}
void TextAngleOfYx(SettingsContext& c, const SettingRow&) {
  // Acts in one direction only: with YX at 0 the text angle is left as it is and not set back.
  if (V(c).displays.YX != 0) c.host.SetTextAngle90();
}
void DragAngleMode(SettingsContext& c, const SettingRow&) {
  // The number read from "Min_Length" goes to the host as the drag angle mode, whatever the name
  // suggests.
  c.host.SetDragAngleMode(V(c).displays.Min_Length);
}
void ResetHatchSettings(SettingsContext& c, const SettingRow&) { c.host.ResetHatchSettings(); }
void DefaultTextFont(SettingsContext& c, const SettingRow&) {
  App(c).defaultTextFont = DocDefaultTextFont();
}
// The "Write_Scale" and "Scale" rows are marked OnDemand, so the top-to-bottom load leaves them to
// this call.
void LoadScaleOptions(SettingsContext& c, const SettingRow&) { App(c).LoadSaveScaleOptions(false); }
void StartAutoSaveClock(SettingsContext& c, const SettingRow&) {
  App(c).autoSaveClock = c.host.Now();
}
void LoadConversions(SettingsContext& c, const SettingRow&) {
  // "DXF" is missing from the list on purpose: FindDwgConverter loads that section once the
  // converter has been looked up.
  for (const char* sec : {"JWC", "WEB", "SXF", "PDF", "PDA"}) c.host.LoadConversionSettings(sec);
}
void ClearSameTimeText(SettingsContext& c, const SettingRow&) { App(c).sameTimeText.clear(); }
void FindDwgConverter(SettingsContext& c, const SettingRow&) {
  // The version written is the entry of the detected kind's list.
  App(c).formats.dwgRoute.versionIndex = std::max(V(c).dxf.WexlarDwg, 0);
  // Runs after "WexlarDwg", and therefore after "WexlarPath" as well, which stands just above it.
  // The version index was set before this call with negative numbers raised to 0, so -1 selects
  // the first entry.
  c.host.FindDwgConverter(V(c).dxf.WexlarPath);
  c.host.LoadConversionSettings("DXF");
}
void NoteBackColor(SettingsContext& c, const SettingRow&) {
  const std::uint32_t back = V(c).displays.Back_Color;
  App(c).initialBackColor = back;
  // Only pure black gets white as its contrast; every other background gets black, even a dark one
  // such as 0x000001. The row is an early one, so both values are there before the main window is
  // made.
  App(c).contrastColor = back == 0 ? 0xFFFFFF : 0;
}

using R = SettingRowsOf<AppSettings>;
// Gives a function without captures that returns the address of a member, so the table stores no
// pointer to a particular settings object and works for any AppSettings. The macro is removed
// again after the table.
#define AT(path) [](AppSettings& v) { return &v.path; }
constexpr auto kEarly = SettingPhase::Early;

// Order matters beyond the layout. "Make" must precede its label and balloon rows, "Wide_Base" and
// "Line_Wide" the print widths, "Color16" the print colours, "Hit_Save" the two snap rows, and
// "Backup_Files" and "Backup_Folder" the "Current_Backup" row. A step attached with Then sees the
// rows above it but not those below.
const SettingRow kRows[] = {
    // Read before the main window exists.
    R::Int("Settings", "TreeWidth", AT(settings.TreeWidth), 180, kGroupTreeLayout).In(kEarly),
    R::Int("Settings", "KeyHeight", AT(settings.KeyHeight), 140, kGroupTreeLayout).In(kEarly),
    R::Custom("Settings", "TreeTab", LoadTreeTab, SaveTreeTab, kGroupTreeLayout, DefaultTreeTab,
              "0 0")
        .In(kEarly),

    // Folder lists; the newest drawing folder becomes the current one.
    R::CustomAt("Folder", "tvd#%d", AT(folder.tvd), LoadFolderList, SaveFolderList,
                kGroupDrawingFolders),
    R::CustomAt("Folder", "pt#%d", AT(folder.pt), LoadFolderList, SaveFolderList),
    R::CustomAt("Folder", "prm#%d", AT(folder.prm), LoadFolderList, SaveFolderList),
    R::CustomAt("Folder", "bat#%d", AT(folder.bat), LoadFolderList, SaveFolderList),
    R::Step(EnterDrawingFolder),
    R::Step(TakeSpecialFolders),
    R::Int("Displays", "Check_Update", AT(displays.Check_Update), 0, kGroupOptions),
    R::Custom("Displays", "Date", LoadDate, SaveDate),
    R::Step(TakeUserAndWebAddress),
    R::Step(CreateRecentLists),
    R::Int("Displays", "Cursor", AT(displays.Cursor), 0, kGroupMouse).Then(LoadCursors),
    R::Step(ResetMeasureTexts),
    R::Int("Displays", "Number_Table", AT(displays.Number_Table), 0, kGroupGeneral)
        .Then(TakeNumberOrder),

    // Dimensions.
    R::Int("Dimensions", "Make", AT(dimensions.Make), 1, kGroupDimensions),
    R::Int("Dimensions", "Make_Label", AT(dimensions.Make_Label), 1, kGroupDimensions)
        .DefaultOf(MakeValue),
    R::Int("Dimensions", "Make_Balloon", AT(dimensions.Make_Balloon), 1, kGroupDimensions)
        .DefaultOf(MakeValue),
    R::Real("Dimensions", "Extend", AT(dimensions.Extend), "10", kGroupDimensions),
    R::Real("Dimensions", "Gap", AT(dimensions.block.Gap), "0.5", kGroupDimensions),
    R::Custom("Dimensions", "Length", LoadLength, SaveLength, kGroupDimensionLength, DefaultLength,
              "0 50 30 0 10"),
    R::Int("Dimensions", "Length_Fix", AT(dimensions.Length_Fix), 1, kGroupDimensionLength),
    R::Custom("Dimensions", "Length_Angle", LoadLengthAngle, SaveLengthAngle, kGroupDimensions,
              DefaultLengthAngle, "0 3 15")
        .Then(RecomputeArrows),
    R::Int("Dimensions", "TypeR", AT(dimensions.block.TypeR), 0, kGroupDimensions),
    R::Int("Dimensions", "Comma", AT(dimensions.block.Comma), 0, kGroupDimensions),
    R::Int("Dimensions", "ZeroCut", AT(dimensions.block.ZeroCut), 0, kGroupDimensions),
    R::Ints("Dimensions", "Arrow_Type", AT(dimensions.block.Arrow_Type), "1 1 1 1 1 1 2",
            kGroupDimensions),
    R::Block("Dimensions", "Arrow_Factor", AT(dimensions.Arrow_Factor),
             CopyOf<&kArrowFactorDefaults>, kGroupDimensions),
    R::Ints("Dimensions", "Unders", AT(dimensions.block.Unders), "0 0 0", kGroupDimensions)
        .Then(TakeDimSnapshot),
    R::Int("Dimensions", "UpLeft", AT(dimensions.UpLeft), 1, kGroupDimensions),
    R::Int("Dimensions", "Format", AT(dimensions.Format), 0, kGroupGeneral)
        .DefaultOf(CurrentTextFormat),
    R::Int("Dimensions", "Kanji", AT(dimensions.Kanji), 0, kGroupDimensions),
    R::Ints("Dimensions", "Type2", AT(dimensions.Type2), "2 2", kGroupGeneral),
    R::Real("Dimensions", "Length_T", AT(dimensions.Length_T), "0.5", kGroupGeneral),
    R::Int("Dimensions", "TypeA", AT(dimensions.TypeA), 1, kGroupDimensions),
    R::Int("Dimensions", "Kanji2", AT(dimensions.Kanji2), 0, kGroupDimensions),
    R::Real("Dimensions", "Length_D", AT(dimensions.Length_D), "20", kGroupDimensionDistance),
    R::Real("Dimensions", "Length_L", AT(dimensions.Length_L), "0", kGroupLabels),
    R::Real("Dimensions", "LengthX_L", AT(dimensions.LengthX_L), "0", kGroupLabels),
    R::Real("Dimensions", "Balloon", AT(dimensions.Balloon), "5", kGroupLabels),
    R::Int("Dimensions", "Text_L", AT(dimensions.Text_L), 0, kGroupLabels),
    R::Int("Dimensions", "LR", AT(dimensions.LR), 1, kGroupLabels),
    R::Int("Dimensions", "XY", AT(dimensions.XY), 0, kGroupLabels),

    // Colours and widths.
    R::Color("Displays", "Back_Color", AT(displays.Back_Color), "0", kGroupDisplayColors)
        .In(kEarly)
        .Then(NoteBackColor),
    R::Block("Displays", "Color_Extend", AT(displays.Color_Extend), CopyOf<&kExtendedColorDefaults>,
             kGroupExtendedColors),
    R::Color("Displays", "Grid_Color", AT(displays.Grid_Color), "800000", kGroupDisplayColors),
    R::Color("Displays", "Hit_Color", AT(displays.Hit_Color), "ff", kGroupDisplayColors),
    R::Color("Displays", "Scale_Color", AT(displays.Scale_Color), "408000", kGroupDisplayColors),
    R::Color("Displays", "View_Color", AT(displays.View_Color), "808080", kGroupDisplayColors),
    R::Color("Displays", "Normal_Color", AT(displays.Normal_Color), "e0e0e0", kGroupDisplayColors),
    R::Color("Displays", "Refer_Color", AT(displays.Refer_Color), "4a45ef", kGroupDisplayColors),
    R::Int("Displays", "Reverse_Color", AT(displays.Reverse_Color), 1, kGroupDisplayColors),
    R::Block("Displays", "Color16", AT(displays.Color16), CopyOf<&kDefaultDrawingColors>,
             kGroupDisplayColors)
        .ResetOnLoad()
        .Then(IndexDrawingColors),
    R::Block("Prints", "Line_Wide", AT(prints.Line_Wide), CopyOf<&kLineWideDefaults>,
             kGroupLineWidths),
    R::Block("Displays", "View_Wides", AT(displays.View_Wides), nullptr, kGroupLineWidths),
    R::Int("Displays", "Wide_Base", AT(displays.Wide_Base), 3,
           {kGroupDisplayColors, kGroupLineWidths}),
    R::Int("Displays", "View_Wide", AT(displays.View_Wide), 3,
           {kGroupDisplayColors, kGroupLineWidths}),
    R::Int("Papers", "Recent_File", AT(papers.Recent_File), 8, kGroupFileOptions).In(kEarly),
    R::Int("Papers", "Open_Last", AT(papers.Open_Last), 0, kGroupFileOptions).In(kEarly),
    R::Ints("Displays", "Wide_Old", AT(displays.Wide_Old), "1 2 3 4 5", kGroupFileOptions),
    R::Int("Papers", "Open_Attr", AT(papers.Open_Attr), 0, kGroupFileOptions),
    R::Int("Displays", "Parallel", AT(displays.Parallel), 2, kGroupGeneral),
    R::Reals("Displays", "Cloud", AT(displays.Cloud), "10 2.5", kGroupGeneral),

    // Printing.
    R::Custom("Prints", "Line_Types", LoadLineTypes, SaveLineTypes, kGroupLineTypes,
              DefaultLineTypes),
    R::Int("Prints", "Factor", AT(prints.Factor), 0, kGroupPrintLayout),
    R::Int("Prints", "Factor_Paper", AT(prints.Factor_Paper), 0, kGroupPrintLayout),
    R::Int("Prints", "Percent", AT(prints.Percent), 100, kGroupPrintLayout),
    R::Int("Prints", "Print_90", AT(prints.Print_90), 0, kGroupPrintLayout),
    R::Reals("Prints", "Move", AT(prints.Move), "0 0", kGroupPrintLayout),
    R::Int("Prints", "Ami", AT(prints.Ami), 1, kGroupPrintLayout),
    R::Int("Prints", "Wide_Equ", AT(prints.Wide_Equ), 1, kGroupPrintLayout),
    R::Int("Prints", "Orientation", AT(prints.Orientation), 1, kGroupPrintLayout),
    R::Int("Prints", "Form", AT(prints.Form), 1, kGroupPrintForm),
    R::Int("Prints", "Precision", AT(prints.Precision), 100, kGroupPrintForm),
    R::Int("Prints", "Color_Bits", AT(prints.Color_Bits), 1, kGroupPrintForm),
    R::Int("Prints", "Wide_Mode", AT(prints.Wide_Mode), 0, kGroupPrintColors),
    R::Int("Prints", "Color_Mode", AT(prints.Color_Mode), 1, kGroupPrintColors),
    R::Int("Prints", "Color_Black", AT(prints.Color_Black), 0, kGroupPrintColors),
    R::Int("Prints", "Color_256", AT(prints.Color_256), 1, kGroupPrintColors),
    R::Block("Prints", "Color_Wide", AT(prints.Color_Wide), nullptr, kGroupPrintColors)
        .ResetOnLoad(),
    R::Block("Prints", "Color", AT(prints.Color), DrawingColorsOfScreen, kGroupPrintColors)
        .ResetOnLoad(),
    R::Block("Prints", "Wide_Color", AT(prints.Wide_Color), WidthOfBase, kGroupPrintColors)
        .ResetOnLoad(),
    R::Int("Prints", "Pen_Flat", AT(prints.Pen_Flat), 0, kGroupPrintPens),
    R::Int("Prints", "Marker_Wide", AT(prints.Marker_Wide), 3, kGroupPrintPens).DefaultOf(WideBase),
    R::Int("Prints", "Refer_Wide", AT(prints.Refer_Wide), 5, kGroupPrintPens),
    R::Int("Prints", "Ami_Wide", AT(prints.Ami_Wide), 1, kGroupPrintPens),
    R::Int("Prints", "Stroke", AT(prints.Stroke), 0, kGroupPrintPens),
    R::Int("Prints", "Stroke_Wide", AT(prints.Stroke_Wide), 3, kGroupPrintPens).DefaultOf(WideBase),
    R::Int("Prints", "OLE_Wide", AT(prints.OLE_Wide), 10, kGroupPrintPens),
    R::Color("Prints", "View_Color", AT(prints.View_Color), "ffffffff", kGroupPrintColors),

    // Screen widths, mouse, keys and display values.
    R::Int("Displays", "Hit_Dot", AT(displays.Hit_Dot), 5, kGroupMouse),
    R::Int("Displays", "Cursor_Length", AT(displays.Cursor_Length), 30, kGroupMouse),
    R::Int("Displays", "X_Length", AT(displays.X_Length), 18, kGroupMouse),
    R::Int("Displays", "Big_Dot", AT(displays.Big_Dot), 30, kGroupMouse),
    R::Int("Displays", "Both_Button", AT(displays.Both_Button), 1, kGroupMouse),
    R::Int("Displays", "LU_Drag", AT(displays.LU_Drag), 1, kGroupMouse),
    R::Int("Displays", "RU_Drag", AT(displays.RU_Drag), 0, kGroupMouse),
    R::Int("Displays", "LD_Drag", AT(displays.LD_Drag), 2, kGroupMouse),
    R::Int("Displays", "Right_Drag", AT(displays.Right_Drag), 0, kGroupMouse),
    R::Int("Displays", "Drag_Angle", AT(displays.Drag_Angle), 15, kGroupMouse),
    R::Int("Displays", "Drag_Area", AT(displays.Drag_Area), 0, kGroupMouse),
    R::Int("Displays", "Double_Down", AT(displays.Double_Down), 1, kGroupMouse),
    R::Int("Displays", "Wheel", AT(displays.Wheel), 1, kGroupMouse),
    R::Int("Displays", "Big_One", AT(displays.Big_One), 0, kGroupMouse),
    R::Int("Displays", "Dclick", AT(displays.Dclick), 1, kGroupMouse),
    R::Int("Displays", "Point_Drag", AT(displays.Point_Drag), 1, kGroupDragDisplay),
    R::Int("Displays", "Line_Drag", AT(displays.Line_Drag), 1, kGroupDragDisplay),
    R::Int("Displays", "Rect_Drag", AT(displays.Rect_Drag), 1, kGroupDragDisplay),
    R::Int("Displays", "Triangle_Drag", AT(displays.Triangle_Drag), 1, kGroupDragDisplay),
    R::Int("Displays", "Circle_Drag", AT(displays.Circle_Drag), 1, kGroupDragDisplay),
    R::Int("Displays", "Arc_Drag", AT(displays.Arc_Drag), 1, kGroupDragDisplay),
    R::Int("Displays", "Unit_Drag", AT(displays.Unit_Drag), 1, kGroupDragDisplay),
    R::Int("Displays", "Fig_Drag", AT(displays.Fig_Drag), 1, kGroupDragDisplay),
    R::Int("Displays", "Seq_Key", AT(displays.Seq_Key), 8, kGroupOptions),
    R::Int("Displays", "Space_Key", AT(displays.Space_Key), 0, kGroupOptions),
    R::Int("Displays", "Big_Key", AT(displays.Big_Key), 0, kGroupOptions),
    R::Int("Displays", "Scroll_Bar", AT(displays.Scroll_Bar), 1, kGroupOptions),
    R::Int("Displays", "Viewer", AT(displays.Viewer), 0, kGroupOptions),
    R::Int("Displays", "Fep", AT(displays.Fep), 1, kGroupOptions),
    R::Int("Displays", "Startup", AT(displays.Startup), 0, kGroupOptions)
        .In(SettingPhase::WriteOnly),
    R::Int("Displays", "Kanji_Dot", AT(displays.Kanji_Dot), 1, kGroupFigureDisplay),
    R::Real("Displays", "Text_Offset", AT(displays.Text_Offset), "0.6", kGroupFigureDisplay),
    R::Int("Displays", "Text_Variable", AT(displays.Text_Variable), 1, kGroupFigureDisplay),
    R::Int("Displays", "Text_Cut", AT(displays.Text_Cut), 1, kGroupFigureDisplay),
    R::Int("Displays", "Text_Clean", AT(displays.Text_Clean), 0, kGroupFigureDisplay),
    R::Reals("Displays", "Text_Clean_Offset", AT(displays.Text_Clean_Offset), "0 0",
             kGroupFigureDisplay)
        .Then(NoteTextCleanOffset),
    R::Int("Displays", "Refer_Wide", AT(displays.Refer_Wide), 2, kGroupFigureDisplay),
    R::Int("Displays", "Refer_Text", AT(displays.Refer_Text), 6, kGroupFigureDisplay),
    R::Int("Displays", "Refer_Bold", AT(displays.Refer_Bold), 0, kGroupFigureDisplay),
    R::Int("Displays", "Refer_Italic", AT(displays.Refer_Italic), 0, kGroupFigureDisplay),
    R::Int("Displays", "SXF_Image", AT(displays.SXF_Image), 1, kGroupFigureDisplay),
    R::Int("Displays", "Move_Pitch", AT(displays.Move_Pitch), 2, kGroupGeneral),
    R::Int("Displays", "Grid_Big", AT(displays.Grid_Big), 0, kGroupGeneral),
    R::Int("Displays", "Grid_Hit", AT(displays.Grid_Hit), 0, kGroupGeneral),
    R::Int("Displays", "Grid_4", AT(displays.Grid_4), 0, kGroupGeneral),
    R::Int("Displays", "Grid_Type", AT(displays.Grid_Type), 1, kGroupGeneral),
    R::Int("Displays", "Unit_Status", AT(displays.Unit_Status), 1, kGroupGeneral),
    R::Ints("Displays", "Q_Under", AT(displays.Q_Under), "2 2 2 1 0 0", kGroupGeneral),
    R::Int("Displays", "KeyPlan", AT(displays.KeyPlan), 1, kGroupGeneral),
    R::Int("Displays", "YX", AT(displays.YX), 0, kGroupGeneral).Then(TextAngleOfYx),
    R::Int("Displays", "Grid_Axis", AT(displays.Grid_Axis), 0, kGroupGeneral),
    R::Int("Displays", "Origin_Axis", AT(displays.Origin_Axis), 0, kGroupGeneral),
    R::Int("Displays", "angle_180", AT(displays.angle_180), 0, kGroupGeneral),
    R::Int("Displays", "Min_Length", AT(displays.Min_Length), 2, kGroupGeneral).Then(DragAngleMode),
    R::Int("Displays", "Caluc", AT(displays.Caluc), 0, kGroupGeneral),
    R::Int("Displays", "Caluc_Only", AT(displays.Caluc_Only), 0, kGroupGeneral),
    R::Int("Displays", "Text_Space", AT(displays.Text_Space), 0, kGroupGeneral),
    R::Custom("Displays", "Word_Sort", LoadTextEntrySwitch<&TextEntrySettings::bWordSort, 1>,
              SaveTextEntrySwitch<&TextEntrySettings::bWordSort>, kGroupGeneral),
    R::Int("Displays", "Text_Adjust", AT(displays.Text_Adjust), 1, kGroupGeneral),
    R::Int("Displays", "Text_Cal", AT(displays.Text_Cal), 0, kGroupGeneral),
    R::Int("Displays", "Marker_Wide", AT(displays.Marker_Wide), 3, kGroupPoints),
    R::Block("Displays", "Marker_Factor", AT(displays.Marker_Factor),
             CopyOf<&kMarkerFactorDefaults>, kGroupPoints),
    R::Int("Papers", "ShellNew", AT(papers.ShellNew), 0, kGroupOptions).In(kEarly),
    R::Ints("Displays", "Hit_Save", AT(displays.Hit_Save), "0 0", kGroupOptions),
    R::Custom("Displays", "Hit_Mode", LoadHitMode, SaveHitMode, kGroupGeneral),
    R::Custom("Displays", "Hit_Area", LoadHitArea, SaveHitArea, kGroupGeneral),

    // Hatch state and custom colours; default font, scale options.
    R::Step(ResetHatchSettings),
    R::ColorList("Displays", "Custom_Color#%d", AT(displays.Custom_Color), "ffffff", kGroupGeneral),
    R::Step(DefaultTextFont),
    R::Step(LoadScaleOptions),
    R::Int("Papers", "Write_Scale", AT(papers.Write_Scale), 0, kGroupScaleOptions)
        .In(SettingPhase::OnDemand),
    R::Int("Dimensions", "Scale", AT(dimensions.Scale), 0, kGroupScaleOptions)
        .In(SettingPhase::OnDemand),

    // Saving and the backup ring.
    R::Int("Papers", "AutoSave", AT(papers.AutoSave), 1, kGroupSaving),
    R::Int("Papers", "AutoSave_Span", AT(papers.AutoSave_Span), 30, kGroupSaving)
        .Then(StartAutoSaveClock),
    R::Int("Papers", "Backup_Files", AT(papers.Backup_Files), 1, kGroupSaving),
    R::Int("Papers", "Save", AT(papers.Save), 0, kGroupSaving),
    R::Int("Papers", "Backup", AT(papers.Backup), 0, kGroupSaving),
    R::Text("Papers", "Backup_Folder", AT(papers.Backup_Folder)).Then(TakeBackupFolder),
    R::Custom("Papers", "Current_Backup", LoadCurrentBackup, SaveCurrentBackup, {},
              DefaultCurrentBackup),

    // Word file and stored texts.
    R::Custom("Papers", "Word_File", LoadWordFile, SaveWordFile, kGroupGeneral),
    R::CustomAt("Papers", "Word#%d", AT(papers.Word), LoadTextList, SaveTextList, kGroupGeneral),
    R::CustomAt("Papers", "DimText#%d", AT(papers.DimText), LoadTextList, SaveTextList,
                kGroupGeneral),

    // Paper values.
    R::Int("Papers", "Subfig", AT(papers.Subfig), 0, kGroupGeneral),
    R::Int("Papers", "Write_Layer", AT(papers.Write_Layer), 1, kGroupOptions),
    R::Int("Papers", "View_Layer", AT(papers.View_Layer), 0, kGroupOptions),
    R::Int("Papers", "Edit_Layer", AT(papers.Edit_Layer), 0, kGroupOptions),
    R::Int("Papers", "Layer_Data", AT(papers.Layer_Data), 0, kGroupOptions),
    R::Int("Papers", "Layer_Scale", AT(papers.Layer_Scale), 0, kGroupGeneral),
    R::Int("Papers", "All_Scale", AT(papers.All_Scale), 0, kGroupGeneral),
    R::Int("Papers", "Layer_Part", AT(papers.Layer_Part), 2, kGroupGeneral),
    R::Int("Papers", "Subfig_Part", AT(papers.Subfig_Part), 1, kGroupGeneral),
    R::Int("Papers", "History", AT(papers.History), 20, kGroupGeneral),
    R::Int("Papers", "Export_Image", AT(papers.Export_Image), 0, kGroupExportImage),
    R::Int("Papers", "Export_Pixcel", AT(papers.Export_Pixcel), 800, kGroupExportImage),
    R::Int("Papers", "Export_Dpi", AT(papers.Export_Dpi), 96, kGroupExportImage),
    R::Int("Papers", "Image_Color", AT(papers.Image_Color), 0, kGroupExportImage),
    R::Int("Papers", "Jpeg_Quality", AT(papers.Jpeg_Quality), 2, kGroupExportImage),
    R::Int("Papers", "Emf_Color", AT(papers.Emf_Color), 0, kGroupExportImage),
    R::Int("Papers", "Copy_Type", AT(papers.Copy_Type), 0, kGroupGeneral),
    R::Step(LoadConversions),

    // Parts, command sets, launcher, layer names, hatches.
    R::Int("Papers", "Part_Type", AT(papers.Part_Type), 0, kGroupGeneral),
    R::Block("Papers", "Jws_Color", AT(papers.Jws_Color), CopyOf<&kPartColorDefaults>,
             kGroupPartColors)
        .ResetOnLoad(),
    R::Block("Papers", "Jws_Wide", AT(papers.Jws_Wide), CopyOf<&kPartWidthDefaults>,
             kGroupPartColors),
    R::Real("Papers", "Part_Angle", AT(papers.Part_Angle), "0", kGroupPartPlacement),
    R::Reals("Papers", "Part_Factor", AT(papers.Part_Factor), "1 1", kGroupPartPlacement),
    R::Int("Papers", "Part_Position", AT(papers.Part_Position), -1, kGroupPartPlacement),
    R::Reals("Papers", "Part_Offset", AT(papers.Part_Offset), "0 0", kGroupPartPlacement),
    R::Int("Papers", "Part_Text", AT(papers.Part_Text), 0, kGroupPartPlacement),
    R::Int("Papers", "Part_Layer", AT(papers.Part_Layer), 0, kGroupPartPlacement),
    R::Int("Papers", "Part_Group", AT(papers.Part_Group), 0, kGroupPartPlacement),
    R::Int("Papers", "Paste_Subfig", AT(papers.Paste_Subfig), 0, kGroupPartPlacement),
    R::Reals("Papers", "Fit_Size", AT(papers.Fit_Size), "75 35 1800 0 75 75 1800 1800 0",
             kGroupFitting),
    R::Ints("Papers", "Fit_Mode", AT(papers.Fit_Mode), "0 0 0 0 1 0 0 0 0 4 0 0", kGroupFitting),
    R::CustomAt("Papers", "Layer_Attr", AT(papers.Layer_Attr), LoadCustomSet, SaveText,
                kGroupGeneral),
    R::Ints("Papers", "Same_Time", AT(papers.Same_Time), "0 0 0", kGroupGeneral)
        .Then(ClearSameTimeText),
    R::CustomAt("Papers", "Figure", AT(papers.Figure), LoadLauncherFile, SaveText, kGroupGeneral),
    R::CustomAt("Papers", "Name_Attr", AT(papers.Name_Attr), LoadNameAttributes, SaveText,
                kGroupGeneral),
    R::Custom("Displays", "Hat#%d", LoadHatchPatterns, SaveHatchPatterns, kGroupHatches),

    // Menus and keys.
    R::Int("Displays", "Hatting_Scale", AT(displays.Hatting_Scale), 0, kGroupGeneral),
    R::Int("Displays", "Touch_Pan", AT(displays.Touch_Pan), 1, kGroupGeneral),
    R::Custom("Displays", "Word_List", LoadTextEntrySwitch<&TextEntrySettings::bShowWordList, 1>,
              SaveTextEntrySwitch<&TextEntrySettings::bShowWordList>, kGroupGeneral),
    R::Custom("Displays", "Text_IME", LoadTextEntrySwitch<&TextEntrySettings::bImeAtTextEntry, 0>,
              SaveTextEntrySwitch<&TextEntrySettings::bImeAtTextEntry>, kGroupGeneral),
    R::Int("Displays", "Find_Whole", AT(displays.Find_Whole), 0, kGroupGeneral),
    R::Int("Menus", "Draft_Menu", AT(menus.Draft_Menu), 0, kGroupOptions),
    R::Int("Menus", "Icon", AT(menus.Icon), 1, kGroupOptions),
    R::Int("Menus", "Ctrl", AT(menus.Ctrl), 0, kGroupOptions),
    R::Custom("Menus", "Menu#%d", LoadMenus, SaveMenus, kGroupMenusAndKeys),
    R::Custom("Keys", "Key#%d", LoadKeys, SaveKeys, kGroupMenusAndKeys),

    // Command tree.
    R::Int("CommandTrees", "Large", AT(commandTrees.Large), 0, kGroupCommandTree),
    R::Int("CommandTrees", "Collapse", AT(commandTrees.Collapse), 1, kGroupCommandTree),
    R::Int("CommandTrees", "Expand", AT(commandTrees.Expand), 1, kGroupCommandTree),
    R::Int("CommandTrees", "Tab", AT(commandTrees.Tab), 1, kGroupCommandTree),
    R::Int("Settings", "TreeLR", AT(settings.TreeLR), 1, kGroupCommandTree).In(kEarly),
    R::Custom("CommandTrees", "Tree#%d", LoadTreeGroups, SaveTreeGroups, kGroupCommandTreeGroups),

    // DWG converter and DXF values.
    R::Text("DXF", "WexlarPath", AT(dxf.WexlarPath), kGroupDwgConverter),
    R::Int("DXF", "WexlarDwg", AT(dxf.WexlarDwg), 1, kGroupDwgConverter).Then(FindDwgConverter),
    R::Ints("DXF", "DXF3", AT(dxf.DXF3), "0 1 1 1", kGroupGeneral),
    R::Ints("DXF", "DXF3_Attr", AT(dxf.DXF3_Attr), "5 0 1 6 0", kGroupGeneral),

    // Written with the general values: the template list, then the last file.
    R::Custom("Template List", nullptr, nullptr, SaveTemplateList, kGroupGeneral),
    R::Text("Papers", "Last_File", AT(papers.Last_File), {kGroupLastFile, kGroupGeneral})
        .In(kEarly),
};

#undef AT

}  // namespace

// The span points to the constant table of this file, which lives as long as the program, so
// callers may keep it. The size follows from the table, and adding a row needs no count to be
// changed.
std::span<const SettingRow> AppSettingRows() { return kRows; }

}  // namespace tv
