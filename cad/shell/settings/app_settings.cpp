/*
 * Loads, saves and edits the remembered settings by walking tables of rows, each row tied to a
 * member of a base object. A load reads the rows of one phase and then hands the values to the
 * dimension, hatch, part and fit commands. A save goes the other way: changed command values come
 * back into the working copies first, then one group's rows are written. The folder and text
 * histories, recent-list commands and display paths work on the same values and on the recent
 * lists. Whatever touches the rest of the program goes through SettingsHost.
 */
#include "cad/shell/settings/app_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <pwd.h>
#include <unistd.h>

#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/shell/settings/dim_settings_sync.h"
#include "cad/shell/settings/hatch_settings_sync.h"
#include "cad/shell/settings/fit_settings_sync.h"
#include "cad/shell/settings/part_settings_sync.h"
#include "cad/shell/settings/fs_paths.h"
#include "platform/cp932.h"
#include "platform/ini_file.h"
#include "platform/xdg_desktop.h"
#include "platform/mbcs.h"
#include "cad/res/ids/command_ids.h"

namespace fs = std::filesystem;

namespace tv {

namespace {
constexpr int kFolderListMax = 10;
constexpr int kTextListMax = 20;
}  // namespace

// Runs before any profile is at hand, so the context holds a null profile and a null owner.
// Functions that supply a row's default may therefore use only the host and this object. The host
// is a plain local SettingsHost, so overrides made by the application do not take part in the
// defaults.
AppSettings::AppSettings() {
  SettingsHost host;
  SettingsContext c{nullptr, host, nullptr, this};
  for (const SettingRow& row : AppSettingRows()) SetSettingDefault(c, row);
}

std::string SettingsHost::Today() {
  // The time comes from the virtual Now(), so a host that overrides the clock changes the date as
  // well.
  std::time_t now = Now();
  std::tm tm{};
  // localtime_r fills the local tm instead of the buffer that localtime shares between callers.
  localtime_r(&now, &tm);
  char buf[32];
  // Zero-padded and year first, for example 2031/04/09: ten characters, well within the buffer.
  std::strftime(buf, sizeof buf, "%Y/%m/%d", &tm);
  return buf;
}

std::time_t SettingsHost::Now() { return std::time(nullptr); }

void SettingsHost::SetCurrentFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  // The error_code form does not throw. If the folder cannot be entered, the process stays where
  // it was and the caller is not told.
  fs::current_path(folder, ec);
}

std::string SettingsHost::UserName() {
  char buf[256];
  // getlogin_r needs a login session and can fail without one, for instance when no terminal is
  // attached. The password database entry of the real user id is then the second source, and an
  // empty string is the result when both fail.
  if (::getlogin_r(buf, sizeof buf) == 0) return buf;
  struct passwd pw {};
  struct passwd* res = nullptr;
  char pwbuf[4096];
  // getpwuid_r returns 0 with a null res when the user has no entry, so both are tested. pw_name
  // points into pwbuf; the conversion to std::string copies it before the buffer goes away.
  if (::getpwuid_r(::getuid(), &pw, pwbuf, sizeof pwbuf, &res) == 0 && res) return res->pw_name;
  return {};
}

std::string SettingsHost::LoadResourceString(int id) {
  (void)id;
  return {};
}

std::vector<std::pair<std::string, std::string>> SettingsHost::SpecialFolders() {
  std::vector<std::pair<std::string, std::string>> out;
  // The order matters to DisplayPath and ExpandDisplayPath, which take the first folder that
  // matches. The profile folder comes last because the others usually lie inside it.
  const SpecialFolder order[] = {SpecialFolder::LocalAppData, SpecialFolder::Documents,
                                 SpecialFolder::Desktop, SpecialFolder::Profile};
  // Each folder is shown as the path it is, the home folder written "~" as
  // a shell writes it: the user can find the folder from what is shown.
  const std::string home = FsSpecialFolderPath(SpecialFolder::Profile);
  for (SpecialFolder f : order) {
    std::string path = FsSpecialFolderPath(f);
    std::string label = path;
    // The character after the home prefix must be a slash or the end. With home /home/u,
    // /home/u/Documents becomes ~/Documents and /home/u itself becomes ~, while /home/u2 keeps its
    // full path. A home of / is left out, as it is a prefix of every absolute path.
    if (!home.empty() && home != "/" && path.rfind(home, 0) == 0 &&
        (path.size() == home.size() || path[home.size()] == '/'))
      label = "~" + path.substr(home.size());
    out.emplace_back(path, label);
  }
  return out;
}

// ---------------------------------------------------------------------------

DrawAppSettings::DrawAppSettings(cw::Profile& profile, SettingsHost& host)
    : recent(profile), profile_(profile), host_(host) {
  // Gives documents a valid block to restore from, the defaults, even before the first group write
  // takes a new snapshot.
  dimSnapshot = values.dimensions.block;
  // The built-in rows go in first, so they load and save ahead of those added later by
  // AddSettingRows.
  tables_.push_back(SettingTable{AppSettingRows(), &values});
}

void DrawAppSettings::AddSettingRows(std::span<const SettingRow> rows, void* base) {
  tables_.push_back(SettingTable{rows, base});
}

// Reads the rows of one phase in table order; group 0 means no group filter. Rows may depend on
// values read by earlier rows, so their order is part of the behaviour.
void DrawAppSettings::LoadPhase(SettingPhase phase, int group) {
  for (const SettingTable& t : tables_) {
    SettingsContext c = Context(t.base);
    for (const SettingRow& row : t.rows) {
      if (row.phase != phase || (group != 0 && !row.groups.Has(group))) continue;
      LoadSettingRow(c, row);
      // A row can end the phase by setting stop: the remaining rows of this table and all later
      // tables are then not read.
      if (c.stop) return;
    }
  }
}

void DrawAppSettings::LoadEarlySettings() {
  LoadPhase(SettingPhase::Early);
  windowVisible = true;
  keyPlanPaneState = 0;
  productVersion.clear();
  legalNotice.clear();
  // Called after both texts are cleared, because the host is promised empty strings and may leave
  // them untouched.
  host_.ReadVersionText(productVersion, legalNotice);
}

void DrawAppSettings::LoadSaveSettings(int type) {
  cw::Profile::Batch batch(profile_);
  // The dimension commands read their own copy of the dimension settings.
  if (type == kSettingsLoadAll) {
    LoadPhase(SettingPhase::Load);
    // The commands take their values from the working copies, so these four transfers must follow
    // the row load.
    DimSettingsFromProfile(*this);
    HatchSettingsFromProfile(*this);
    PartSettingsFromProfile(*this);
    FitSettingsFromProfile(*this);
    return;
  }
  // The commands may hold newer values than the working copies. They are brought back before
  // SaveGroup, otherwise the rows would write the old ones.
  DimRuntimeSettingsToProfile(*this);
  HatchRuntimeSettingsToProfile(*this);
  SaveGroup(type);
  // After the write the commands concerned are given the new values, so that a changed sheet takes
  // effect without a restart.
  if (type == kGroupDragDisplay) PartFigureDragFromProfile(*this);
  if (type == kGroupDimensions || type == kGroupDimensionLength || type == kGroupLabels)
    DimSheetSettingsFromProfile(*this);
}

namespace {

// What a group write does besides writing its rows.
struct GroupWrite {
  int group;
  // For this and the next member 0 means no linked group. SaveGroup follows the links by calling
  // itself, so they must never form a circle.
  int first = 0;  // a group written before the rows
  int then = 0;  // a group written after them
  // Runs before the rows are written, to fetch values that the host holds; the next one runs after
  // them, for work that needs the final values.
  void (*before)(DrawAppSettings&) = nullptr;
  void (*after)(DrawAppSettings&) = nullptr;
};

void TakeDimSnapshot(DrawAppSettings& a) { a.dimSnapshot = a.values.dimensions.block; }

// A group needs an entry here even when it has no extra work, since SaveGroup ignores types it
// does not find. The scale options are absent because LoadSaveScaleOptions writes their rows
// directly.
const GroupWrite kGroupWrites[] = {
    {kGroupPrintLayout},
    {kGroupPrintPens},
    {kGroupDisplayColors},
    {kGroupLineTypes},
    {kGroupMouse},
    {kGroupDimensions, 0, 0, nullptr,
     [](DrawAppSettings& a) {
       TakeDimSnapshot(a);
       a.host().RecomputeArrowShapes();
     }},
    {kGroupDimensionLength, 0, 0, nullptr, TakeDimSnapshot},
    {kGroupDimensionDistance},
    {kGroupLabels},
    {kGroupSaving},
    {kGroupDragDisplay},
    {kGroupMenusAndKeys, 0, kGroupOptions},
    {kGroupOptions},
    {kGroupCommandTreeGroups, kGroupCommandTree},
    {kGroupCommandTree},
    {kGroupDrawingFolders},
    {kGroupFigureDisplay},
    {kGroupLineWidths},
    {kGroupPrintColors},
    {kGroupExportImage},
    {kGroupDwgConverter},
    {kGroupExtendedColors, 0, 0,
     [](DrawAppSettings& a) { a.host().CopyExtendedColors(a.values.displays.Color_Extend); }},
    {kGroupPoints},
    {kGroupHatches},
    {kGroupFileOptions},
    {kGroupPartColors},
    {kGroupTreeLayout, 0, 0, [](DrawAppSettings& a) { a.host().StoreCommandTreeTab(a.values); }},
    {kGroupPrintForm},
    {kGroupLastFile},
    {kGroupPartPlacement},
    {kGroupFitting},
    {kGroupGeneral},
};

}  // namespace

// The order is fixed: linked group, before hook, own rows, after hook, second linked group. Saving
// the menus and keys, for example, writes their rows and then those of the options, while saving
// the tree groups writes the command tree first.
void DrawAppSettings::SaveGroup(int type) {
  // Types outside the table (28 among them) write nothing.
  const GroupWrite* g = nullptr;
  for (const GroupWrite& w : kGroupWrites)
    if (w.group == type) g = &w;
  if (!g) return;
  if (g->first) SaveGroup(g->first);
  if (g->before) g->before(*this);
  WriteGroupRows(type);
  if (g->after) g->after(*this);
  if (g->then) SaveGroup(g->then);
}

// Writes the working copies as they stand: no group hooks run and nothing is fetched from the
// commands first.
void DrawAppSettings::SaveAllSettingRows() {
  cw::Profile::Batch batch(profile_);
  for (const SettingTable& t : tables_) {
    SettingsContext c = Context(t.base);
    for (const SettingRow& row : t.rows)
      if (SettingRowWrites(row)) SaveSettingRow(c, row);
  }
}

// Covers all tables, so rows added by a subsystem are written with the built-in rows of the same
// group. A row can belong to several groups.
void DrawAppSettings::WriteGroupRows(int group) {
  for (const SettingTable& t : tables_) {
    SettingsContext c = Context(t.base);
    for (const SettingRow& row : t.rows)
      if (row.groups.Has(group)) SaveSettingRow(c, row);
  }
}

void DrawAppSettings::SaveRow(std::string_view section, std::string_view key) {
  for (const SettingTable& t : tables_) {
    SettingsContext c = Context(t.base);
    // The key is compared as the literal pattern in the row, such as prm#%d, not as a numbered key
    // made from it. Rows without a key are passed over before the comparison.
    for (const SettingRow& row : t.rows)
      if (row.key && row.section == section && row.key == key) SaveSettingRow(c, row);
  }
}

void DrawAppSettings::LoadSaveScaleOptions(bool save) {
  cw::Profile::Batch batch(profile_);
  if (save) WriteGroupRows(kGroupScaleOptions);
  else LoadPhase(SettingPhase::OnDemand, kGroupScaleOptions);
  // Both directions end by remembering the pair, which is what SetScaleOptions returns to for a
  // negative value.
  rememberedWriteScale = values.papers.Write_Scale;
  rememberedDimScale = values.dimensions.Scale;
  DimScaleSettingsFromProfile(*this);
}

// Changes the working copies and the commands but neither the profile nor the remembered pair.
// With 1 and 0 remembered, a value of 2 makes both options 2, and a later -1 brings back 1 and 0.
void DrawAppSettings::SetScaleOptions(int value) {
  if (value >= 0) {
    values.papers.Write_Scale = value;
    values.dimensions.Scale = value;
  } else {
    values.papers.Write_Scale = rememberedWriteScale;
    values.dimensions.Scale = rememberedDimScale;
  }
  DimScaleSettingsFromProfile(*this);
}

bool DrawAppSettings::FindLauncherStartupShortcut(std::string& outPath) const {
  // The association tool writes "calderwyn-<name>.desktop"; a user entry
  // with "Hidden=true" switches off a system-wide one.
  std::string lower = launcherName;
  // The cast to unsigned char is needed because tolower is undefined for negative char values,
  // which bytes above 127 can be.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string file = "calderwyn-" + lower + ".desktop";
  const fs::path user = cw::xdg::AutostartFolder() / file;
  // Set before the search, so when nothing is found the caller still gets the path of the user's
  // entry.
  outPath = user.string();
  std::error_code ec;
  // A user entry settles the answer alone: the system-wide folders are searched only when it does
  // not exist.
  if (fs::exists(user, ec)) {
    std::ifstream in(user, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The leading newline ties the match to the start of a line, so a longer key that ends in
    // Hidden does not count.
    return text.find("\nHidden=true") == std::string::npos;
  }
  for (const fs::path& dir : cw::xdg::ConfigDirs())
    if (fs::exists(dir / "autostart" / file, ec)) {
      outPath = (dir / "autostart" / file).string();
      return true;
    }
  return false;
}

// ---- histories ----------------------------------------------------------------

void DrawAppSettings::AddDrawingFolder(const std::string& folder) {
  if (folder.empty()) return;
  auto& list = values.folder.tvd;
  // Folders are compared as exact text, so the same folder with and without a trailing slash makes
  // two entries.
  auto it = std::find(list.begin(), list.end(), folder);
  // A known folder only moves to the top and the length stays the same. A new one first makes
  // room: with ten entries the tenth is erased, leaving nine, and the insert brings the list back
  // to ten.
  if (it != list.end()) list.erase(it);
  else if (list.size() >= kFolderListMax)
    list.erase(list.begin() + (kFolderListMax - 1), list.end());
  list.insert(list.begin(), folder);
  LoadSaveSettings(kGroupDrawingFolders);
}

// Moves or adds the text to the top and trims from the old end. Only the working copy changes;
// nothing is written to the profile here.
void DrawAppSettings::AddTypedHistory(const std::string& textCp932) {
  if (textCp932.empty()) return;
  auto& list = values.papers.Word;
  auto it = std::find(list.begin(), list.end(), textCp932);
  if (it != list.end()) list.erase(it);
  list.insert(list.begin(), textCp932);
  while (list.size() > kTextListMax) list.pop_back();
}

void DrawAppSettings::RememberFolder(std::vector<std::string>& list, const char* format,
                                     int firstCommand, const std::string& currentFolder,
                                     const std::string& lastFile) {
  // An empty current folder leaves the list as it is, but its row and the recent list are still
  // written. The format must equal the key of the folder row exactly, or SaveRow finds nothing to
  // write.
  cw::Profile::Batch batch(profile_);
  if (!currentFolder.empty()) {
    auto it = std::find(list.begin(), list.end(), currentFolder);
    if (it != list.end()) list.erase(it);
    else if (list.size() >= kFolderListMax)
      list.erase(list.begin() + (kFolderListMax - 1), list.end());
    list.insert(list.begin(), currentFolder);
  }
  SaveRow("Folder", format);
  // The recent list is looked up by its first command id and may not exist; the folder list is
  // saved either way.
  if (RecentFileList* r = recent.GetRecentListById(firstCommand)) {
    r->Add(lastFile);
    r->WriteList(profile_);
  }
}

void DrawAppSettings::RememberParameFolder(const std::string& currentFolder,
                                           const std::string& lastFile) {
  RememberFolder(values.folder.prm, "prm#%d", kRecentParameFirst, currentFolder, lastFile);
}

void DrawAppSettings::RememberPartFolder(const std::string& currentFolder,
                                         const std::string& lastFile) {
  RememberFolder(values.folder.pt, "pt#%d", kRecentPartFirst, currentFolder, lastFile);
}

void DrawAppSettings::RememberBatFolder(const std::string& currentFolder,
                                        const std::string& lastFile) {
  RememberFolder(values.folder.bat, "bat#%d", kRecentBatFirst, currentFolder, lastFile);
}

// ---- recent-list commands --------------------------------------------------------

bool DrawAppSettings::OnRecentCommand(int command, RecentCommandHost& host) {
  RecentFileList* list = nullptr;
  int index = 0;
  // The only way to return false. Once a list and index are resolved the command counts as
  // handled, even if the file is missing or the user declines.
  if (!recent.ResolveCommand(command, list, index)) return false;
  // A copy, since the branches below add and remove entries of the list while still using the
  // path.
  const std::string path = (*list)[index];
  const int first = list->FirstCommand();
  constexpr int kMsgFileNotFound = 986;

  if (first == kRecentDrawingFirst) {
    host.EndRunningCommand();
    if (path.empty()) {
      list->Remove(index);
      recent.WriteRecentFileList();
      return true;
    }
    // A refusal here leaves the entry in the list, as does a cancelled open further down; only a
    // failed open removes it.
    if (!host.MayOpenDrawing(path)) return true;
    if (host.OpenDrawing(path)) {
      std::string folder;
      FsFolderOf(path, folder);
      AddDrawingFolder(folder);
    } else if (!host.OpenCancelled()) {
      // A drawing that does not open leaves the list and a new drawing.
      list->Remove(index);
      recent.WriteRecentFileList();
      host.FileNew();
    }
    return true;
  }
  if (first == kRecentTemplateFirst) {
    if (!path.empty()) {
      host.EndRunningCommand();
      host.FileNewWithTemplate(path);
    }
    if (path.empty() || !host.FileExists(path)) list->Remove(index);
    return true;
  }
  if (first == kRecentParameFirst || first == kRecentPartFirst || first == kRecentBatFirst) {
    if (path.empty()) {
      list->Remove(index);
      return true;
    }
    // Tested once and kept, so the list update and the launch rest on the same answer. The list is
    // written before the launcher starts.
    const bool exists = host.FileExists(path);
    if (exists) {
      list->Add(path);
    } else {
      host.ShowMessage(kMsgFileNotFound);
      list->Remove(index);
    }
    list->WriteList(profile_);
    if (exists) host.RunLauncher(first, path);
    return true;
  }
  // Keyed lists of the dialogs' drop-downs.
  if (path.empty()) {
    list->Remove(index);
    return true;
  }
  if (!host.FileExists(path)) {
    host.ShowMessage(kMsgFileNotFound);
    list->Remove(index);
    return true;
  }
  if (first == kRecentDxtFirst) {
    host.CloseOwner();
    host.LoadDxfSettings(path);
    host.PostToMainWindow(ID_FILE_CONVERSION_SETTINGS);
  } else {
    // The message carries only a number, so the path has to be in place before it is sent.
    recent.chosenPath = path;
    host.SendToOwner(1589);
  }
  return true;
}

// ---- display paths --------------------------------------------------------------

namespace {
// Whether text starts with prefix followed by '/' or its end.
bool StartsWithFolder(std::string_view text, std::string_view prefix) {
  if (prefix.empty() || text.substr(0, prefix.size()) != prefix) return false;
  // The match must end at a folder boundary: /home/u fits /home/u/a but not /home/u2. A prefix
  // that itself ends in a slash, such as /, already ends at one.
  return text.size() == prefix.size() || text[prefix.size()] == '/' || prefix.back() == '/';
}
}  // namespace

std::string DrawAppSettings::DisplayPath(const std::string& path) const {
  // Paths and labels are separate lists joined by index, so the loop stops at the shorter one. The
  // first match wins; a path outside all the folders comes back unchanged.
  for (size_t i = 0; i < specialFolderPaths.size() && i < specialFolderLabels.size(); ++i) {
    const std::string& folder = specialFolderPaths[i];
    if (StartsWithFolder(path, folder)) return specialFolderLabels[i] + path.substr(folder.size());
  }
  return path;
}

void DrawAppSettings::ExpandDisplayPath(std::string& text) const {
  for (size_t i = 0; i < specialFolderPaths.size() && i < specialFolderLabels.size(); ++i) {
    const std::string& label = specialFolderLabels[i];
    // An entry with an empty path is skipped, since expanding it would just strip the label from
    // the text.
    if (!specialFolderPaths[i].empty() && StartsWithFolder(text, label)) {
      text = specialFolderPaths[i] + text.substr(label.size());
      return;
    }
  }
}

// ---- DXF section accessors ---------------------------------------------------------

void ProfileWriteDxfString(cw::Profile& app, const std::filesystem::path* ini, std::string_view key,
                           std::string_view value) {
  if (ini) cw::PrivateProfileWriteString("DXF", key, value, *ini);
  else app.WriteStringCp932("DXF", key, value);
}

void ProfileWriteDxfInt(cw::Profile& app, const std::filesystem::path* ini, std::string_view key,
                        int value) {
  // The private file stores text only, so the number is written in decimal form.
  if (ini) cw::PrivateProfileWriteString("DXF", key, std::to_string(value), *ini);
  else app.WriteInt("DXF", key, value);
}

void ProfileReadDxfString(cw::Profile& app, const std::filesystem::path* ini, std::string_view key,
                          std::string_view def, std::string& result) {
  std::string v = ini ? cw::PrivateProfileGetString("DXF", key, def, *ini)
                      : app.GetStringCp932("DXF", key, def);
  // The limit applies to both sources and counts bytes, not characters. If a double-byte character
  // takes bytes 1023 and 1024, it is dropped whole and 1022 bytes remain.
  result = cw::MbTruncate(v, 1023);
}

int ProfileReadDxfInt(cw::Profile& app, const std::filesystem::path* ini, std::string_view key,
                      int def) {
  return ini ? cw::PrivateProfileGetInt("DXF", key, def, *ini) : app.GetInt("DXF", key, def);
}

}  // namespace tv
