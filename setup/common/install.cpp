/*
 * Installs the programs in counted steps, keeps a manifest of what was written, and uses it later
 * to remove the installation. Installer::Step is called until it returns false: it creates the
 * folder, copies the file list, and ends with CloseStep, which registers the programs, carries
 * over older settings and writes the manifest last. The manifest links the two halves:
 * ReadPreviousInstall derives the folder from it, and Uninstall compares its hashes with the files
 * on disk to spare changed ones. A failure is reported through a hook or a result and does not
 * stop the remaining work.
 */
#include "setup/common/install.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <system_error>

#include "platform/ini_file.h"
#include "platform/profile.h"
#include "platform/xdg_desktop.h"
#include "setup/common/assoc.h"

namespace cw::setup {
namespace fs = std::filesystem;

namespace {

const char kRootMessage[] = "ルート ディレクトリにはインストールできません。";
const char kDriveMessage[] = "ドライブ名も含めたインストール先を入力してください。";

// An unset or relative HOME yields "/", so the paths built on it stay absolute.
fs::path Home() {
  const char* h = std::getenv("HOME");
  return fs::path(h && *h == '/' ? h : "/");
}

// Always 16 digits, zero-filled. FileHash joins two of these, and the manifest's fixed columns
// depend on that width.
std::string Hex64(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// Leaves "/" itself alone.
std::string NoSlash(const fs::path& p) {
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// The file types Tevara7 takes for its own at installation.
constexpr std::string_view kOwnExtension = ".tvd";
constexpr std::string_view kOwnDescription = "Tevara7 図面";

// The sections SetupMigrateSettings copies from the older settings; one not named here is left
// behind.
const char* const kProfileSections[] = {
    "Papers", "Bat List", "CommandTrees", "Cst List", "Cwc List", "Dimensions", "Displays",
    "DXF", "Dxt List", "Fig List", "Folder", "FTP", "Pirl", "JWC", "Keys", "Lna List", "Menus",
    "MenusShift", "Nam List", "Parame List", "Part List", "PDA", "PDF", "Pmd List", "Prints",
    "Prn List", "Pwc List", "Recent File List", "Relation", "SXF", "Template List", "WEB",
    "Word List"};

}  // namespace

// Paths hold both below the setup folder and below the installation. Mode '0' replaces the target,
// '1' keeps an existing one, '2' copies nothing. An entry may name a folder, which is then copied
// as a tree. The number of entries determines StepCount and the step numbers in Step.
const std::vector<FileListEntry>& SetupFileList() {
  static const std::vector<FileListEntry> list = {
      {'0', "Backup/ReadMe.txt"},    {'1', "File/Word.txt"},        {'0', "Program/Sarneth"},
      {'0', "Program/Tevara7"},      {'0', "Program/help"},         {'0', "Program/Tevara7.txt"},
      {'0', "Program/Orvix7"},       {'0', "Program/help-orvix"},   {'0', "Program/Orvix7.txt"},
      {'0', "Program/Lumeno7"},      {'0', "Program/help-lumeno"},  {'0', "Program/Lumeno7.txt"},
      {'0', "Program/Halvion7"},     {'0', "Program/Halvion7.txt"}, {'1', "Program/Default.tvt"},
      {'1', "Program/Default.cst"},  {'1', "Program/Default.fig"},  {'1', "Program/Default.nam"},
      {'0', "Standard/ReadMe.txt"},  {'0', "Standard/CadKind.std"}, {'0', "Temp/ReadMe.txt"},
      {'2', "Program/common_lib.dll"}, {'2', "Program/common_lib_AP202.dll"},
      {'2', "Program/zlib.dll"}};
  return list;
}

// Reads the number at the start of the command line as hundredths: "712" gives "7.12" and "5"
// gives "0.05". No number, a negative one or one above 9999999 gives "0.00".
std::string SetupVersionText(std::string_view commandLine) {
  while (!commandLine.empty() && commandLine.front() == ' ') commandLine.remove_prefix(1);
  long n = 0;
  std::from_chars(commandLine.data(), commandLine.data() + commandLine.size(), n);
  if (n < 0 || n > 9999999) n = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld.%02ld", n / 100, n % 100);
  return buf;
}

std::string SetupProductTitle(std::string_view version) {
  return "Tevara7 ver." + std::string(version);
}

fs::path DefaultInstallFolder() { return Home() / ".local" / "opt" / "Tevara7"; }

fs::path ManifestFile(std::string_view program) {
  return xdg::DataHome() / "Calderwyn" / std::string(program) / "uninstall.ini";
}

// upgrade tells that a manifest was loaded, folder where the installation lies. The folder can
// stay empty although upgrade is true, when the uninstall command does not have the expected form.
PreviousInstall ReadPreviousInstall(std::string_view program) {
  PreviousInstall out;
  IniDocument doc(IniFlavor::Profile);
  std::error_code ec;
  if (!fs::is_regular_file(ManifestFile(program), ec) || !doc.Load(ManifestFile(program))) return out;
  out.upgrade = true;
  std::string u = doc.Get("Uninstall", "UninstallString").value_or("");
  // WriteUninstallInfo stores "<folder>/Uninst /r". Cutting the suffix off the end, not at the
  // first space, keeps folders with spaces intact: "/opt/My Cad/Uninst /r" gives "/opt/My Cad".
  if (u.size() > 3 && u.compare(u.size() - 3, 3, " /r") == 0) {
    fs::path uninst(u.substr(0, u.size() - 3));
    if (uninst.is_absolute() && uninst.has_parent_path()) out.folder = uninst.parent_path();
  }
  return out;
}

// Returns an empty text when the folder is acceptable, else the message to show. *folder is set
// only on success and may be null.
std::string CheckInstallFolder(std::string_view text, fs::path* folder) {
  std::string t(text);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.erase(t.begin());
  // Only the caller's own home is expanded; "~name/x" keeps its tilde and is refused below for not
  // starting with a slash.
  if (t == "~" || t.rfind("~/", 0) == 0) t = Home().string() + t.substr(1);
  if (t.empty() || t.front() != '/') return kDriveMessage;
  // Normalised before the root check, so that "/opt/.." is recognised as the root directory.
  fs::path p = fs::path(t).lexically_normal();
  if (NoSlash(p) == "/" || p == p.root_path()) return kRootMessage;
  if (folder) *folder = fs::path(NoSlash(p));
  return {};
}

// Creates the missing folders from the root downwards and returns an empty text on success.
// Folders made before a failure remain.
std::string SetupCreateFolderPath(const fs::path& folder) {
  fs::path cur = folder.root_path();
  for (const auto& part : folder.relative_path()) {
    if (part.empty()) continue;
    cur /= part;
    std::error_code ec;
    // status follows links, so a link to a folder serves as a folder.
    auto st = fs::status(cur, ec);
    if (fs::is_directory(st)) continue;
    if (fs::exists(st)) return NoSlash(cur) + " - 同じ名前のファイルが既に存在するのでフォルダが作成できません。";
    // EEXIST is no error: another process may have created the folder since the check.
    if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return NoSlash(cur) + " のフォルダ作成に失敗しました。";
  }
  return {};
}

// The installation folder usually does not exist yet, so the nearest existing ancestor is
// measured. Returns 0 when that fails, which LowSpaceQuestion treats as a full disk.
uint64_t FreeBytes(const fs::path& path) {
  fs::path p = path;
  std::error_code ec;
  while (!p.empty() && !fs::exists(p, ec) && p != p.root_path()) p = p.parent_path();
  struct statvfs sv {};
  if (p.empty() || ::statvfs(p.c_str(), &sv) != 0) return 0;
  // f_bavail leaves out the blocks reserved for root, which a user's installation could not fill.
  return static_cast<uint64_t>(sv.f_bavail) * static_cast<uint64_t>(sv.f_frsize);
}

// Empty when there is room enough. The limit applies to a tenth of the free space: 10485760 times
// ten is 104857600 bytes.
std::string LowSpaceQuestion(uint64_t free) {
  uint64_t tenth = free / 10;
  if (tenth >= 0xA00000ULL) return {};
  char buf[256];
  // The divisor fits the tenth, not the full amount: 52428800 free bytes give a tenth of 5242880,
  // shown as 50.
  std::snprintf(buf, sizeof buf,
                "指定されたドライブの残り容量が %lluメガバイトしかありません。インストールしますか？",
                static_cast<unsigned long long>(tenth / 104448));
  return buf;
}

// message is written only on failure and may be null. Copied also covers a target that already had
// the same content, so the caller records it either way.
CopyResult SetupCopyFile(char mode, const fs::path& source, const fs::path& target,
                         std::string* message) {
  // Comes before the mode checks: a '2' entry still gets its folder.
  if (std::string m = SetupCreateFolderPath(target.parent_path()); !m.empty()) {
    if (message) *message = m;
    return CopyResult::Failed;
  }
  if (mode == '2') return CopyResult::Skipped;
  std::error_code ec;
  // symlink_status does not follow links, so even a dangling link counts as present and is kept.
  if (mode == '1' && fs::exists(fs::symlink_status(target, ec))) return CopyResult::Kept;
  auto bytes = ReadWholeFile(source);
  struct stat st {};
  if (!bytes || ::stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    if (message) *message = source.string() + " のコピーに失敗しました。";
    return CopyResult::Failed;
  }
  // Permissions are reduced to two kinds, decided by the owner's execute bit of the source.
  unsigned mode_bits = (st.st_mode & S_IXUSR) ? 0755 : 0644;
  if (xdg::WriteFileIfChanged(target, *bytes, mode_bits) == xdg::WriteResult::Failed) {
    // errno is still that of the failed write here; a call put in between could change it and pick
    // the wrong message.
    if (message)
      *message = (errno == ETXTBSY || errno == EBUSY) ? target.string() + " は使用中のため上書きできません。"
                                                      : source.string() + " のコピーに失敗しました。";
    return CopyResult::Failed;
  }
  return CopyResult::Copied;
}

// Gives 32 hex digits: 16 from the content, 16 from the size. Empty means unreadable; an empty
// file still has a hash. Manifests on users' disks hold these values, so a changed calculation
// would make Uninstall take every installed file for a changed one.
std::string FileHash(const fs::path& file) {
  auto bytes = ReadWholeFile(file);
  if (!bytes) return {};
  uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : *bytes) {
    h ^= c;
    // Unsigned arithmetic, so the overflow wraps as defined and gives the same result everywhere.
    h *= 1099511628211ULL;
  }
  return Hex64(h) + Hex64(bytes->size());
}

// The earlier manifest is read before any step runs, and an upgrade goes to the same folder unless
// another is set.
Installer::Installer(fs::path setupFolder, std::string version, SetupHooks hooks)
    : source_(std::move(setupFolder)), version_(std::move(version)), hooks_(std::move(hooks)) {
  previous_ = ReadPreviousInstall();
  folder_ = previous_.folder.empty() ? DefaultInstallFolder() : previous_.folder;
}

// The three extra steps are creating the folder, copying the uninstaller and closing: 24 list
// entries make 27 steps.
int Installer::StepCount() const { return static_cast<int>(SetupFileList().size()) + 3; }

// A file written twice is listed once, in the order of its first writing.
void Installer::Record(const fs::path& file) {
  if (std::find(written_.begin(), written_.end(), file) == written_.end()) written_.push_back(file);
}

// Does one step and returns whether more remain. With 24 entries, step 0 creates the folder, 1
// copies the uninstaller, 2 to 25 copy the list, and 26 closes and returns false. The counter
// moves on after a failure too, so one bad file does not hold up the rest.
bool Installer::Step() {
  const auto& list = SetupFileList();
  int count = static_cast<int>(list.size());
  auto report = [&](const std::string& m) {
    if (hooks_.error && !m.empty()) hooks_.error(m);
  };
  if (counter_ == 0) {
    report(SetupCreateFolderPath(folder_));
  } else if (counter_ <= count + 1) {
    fs::path src, dst;
    char mode = '0';
    // Called before every copy, as a launcher running from the installation would keep its file
    // busy and make the overwrite fail.
    if (hooks_.closeLauncher) hooks_.closeLauncher();
    if (counter_ == 1) {
      // The setup program itself becomes Uninst, the name WriteUninstallInfo puts in the uninstall
      // command.
      src = source_ / "setup";
      dst = folder_ / "Uninst";
    } else {
      // Steps 0 and 1 have no list entry, hence the offset of 2.
      const auto& e = list[static_cast<size_t>(counter_ - 2)];
      mode = e.mode;
      src = source_ / e.path;
      dst = folder_ / e.path;
    }
    std::error_code ec;
    if (mode != '2' && fs::is_directory(src, ec)) {
      CopyTree(mode, src, dst, report);
    } else {
      std::string message;
      CopyResult r = SetupCopyFile(mode, src, dst, &message);
      if (r == CopyResult::Failed) report(message);
      // Files that were kept or skipped are not recorded as written by this run.
      if (r == CopyResult::Copied) Record(dst);
    }
  } else if (counter_ == count + 2) {
    CloseStep();
  }
  ++counter_;
  return counter_ <= count + 2;
}

// Each file goes through SetupCopyFile, so the mode applies file by file and subfolders are
// created on the way. If the walk breaks off, that is reported and the files found so far are
// still copied.
void Installer::CopyTree(char mode, const fs::path& source, const fs::path& target,
                         const std::function<void(const std::string&)>& report) {
  // Files in name order, so that a run copies and reports alike every time.
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  if (ec) report(source.string() + " のコピーに失敗しました。");
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    // The path below source is repeated below target: help/a/b.txt from "help" lands in a/b.txt of
    // the target.
    const fs::path dst = target / file.lexically_relative(source);
    std::string message;
    CopyResult r = SetupCopyFile(mode, file, dst, &message);
    if (r == CopyResult::Failed) report(message);
    if (r == CopyResult::Copied) Record(dst);
  }
}

// The order matters: the entry of Tevara7 must exist before AssocRegisterExtension reads its types
// back, and the manifest comes last because it hashes the files as the earlier calls left them.
void Installer::CloseStep() {
  fs::path program = folder_ / "Program";
  // The entries name their icons by theme name: the user's theme holds them.
  for (const FamilyIcon& icon : FamilyIcons())
    if (xdg::WriteFileIfChanged(UserIconFile(icon.name), icon.svg) != xdg::WriteResult::Failed)
      Record(UserIconFile(icon.name));
  for (std::string_view name : {"Tevara7", "Lumeno7", "Orvix7"}) {
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    fs::path entry = xdg::ApplicationsFolder() / ("calderwyn-" + lower + ".desktop");
    std::vector<std::string> types;
    if (name == "Tevara7") types = {MimeTypeForExtension(kOwnExtension)};
    if (xdg::WriteFileIfChanged(entry, ProgramEntryText(name, program, types)) != xdg::WriteResult::Failed)
      Record(entry);
  }
  Profile cad("Tevara7");
  // Without a stored setting the launcher is started at login.
  if (cad.GetInt("Displays", "Startup", 1) != 0) {
    if (AssocStartupLink(1, program)) Record(xdg::AutostartFolder() / std::string(kHalvionEntry));
    if (hooks_.start) hooks_.start(program / "Halvion7");
  }
  // Old user files are taken over only together with the old settings, which happens at most while
  // there is no Tevara7.ini. The file list is already copied, so they replace the fresh defaults.
  if (SetupMigrateSettings(ProfileFolder())) SetupCopyOldUserFiles(folder_);
  if (AssocRegisterExtension(kOwnDescription, kOwnExtension, 0, program))
    Record(xdg::MimeFolder() / "packages" / ("calderwyn-" + std::string(kOwnExtension.substr(1)) + ".xml"));
  CleanAutoSave();
  WriteUninstallInfo();
}

// Offers to delete autosave files lying directly in the installation folder. One question covers
// all of them, and without an ask hook nothing is deleted.
void Installer::CleanAutoSave() {
  std::vector<fs::path> matches;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder_, ec)) {
    std::string n = e.path().filename().string();
    // "backup_back" has 11 characters, two free ones follow, and ".tvd" starts at 13:
    // backup_back07.tvd makes 17.
    if (n.size() == 17 && n.rfind("backup_back", 0) == 0 && n.compare(13, 4, ".tvd") == 0) matches.push_back(e.path());
  }
  if (matches.empty()) return;
  std::string pattern = (folder_ / "backup_back??.tvd").string();
  if (!hooks_.ask || !hooks_.ask("自動保存ファイル " + pattern + " を  \n削除しますか？")) return;
  for (const auto& p : matches) {
    std::string n = p.filename().string();
    size_t dot = n.find('.');
    std::string ext = n.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    // The first pass let any two characters through; now both must be digits, so backup_backup.tvd
    // stays.
    bool digits = dot >= 2 && isdigit(static_cast<unsigned char>(n[dot - 1])) &&
                  isdigit(static_cast<unsigned char>(n[dot - 2]));
    if (ext == "tvd" && digits && !fs::is_directory(p, ec)) fs::remove(p, ec);
  }
}

// Builds the manifest afresh. A value under Files is the 32-digit hash, one space and the path,
// which is why readers take the path from position 33.
void Installer::WriteUninstallInfo() {
  IniDocument doc(IniFlavor::Profile);
  doc.Set("Uninstall", "DisplayName", "Tevara7");
  doc.Set("Uninstall", "DisplayVersion", version_);
  doc.Set("Uninstall", "DisplayIcon", (folder_ / "Program" / "Tevara7").string() + ",0");
  doc.Set("Uninstall", "Publisher", "Calderwyn");
  doc.Set("Uninstall", "UninstallString", (folder_ / "Uninst").string() + " /r");
  // An upgrade keeps the files of the earlier run that are still there.
  IniDocument old(IniFlavor::Profile);
  std::vector<fs::path> files = written_;
  // Files from the old manifest are merged by path; their hashes are not reused but taken anew
  // below.
  if (old.Load(ManifestFile())) {
    for (const auto& k : old.KeyNames("Files")) {
      std::string v = old.Get("Files", k).value_or("");
      if (v.size() > 33) {
        fs::path p(v.substr(33));
        if (std::find(files.begin(), files.end(), p) == files.end()) files.push_back(p);
      }
    }
  }
  int i = 0;
  for (const auto& f : files) {
    std::string h = FileHash(f);
    // A file that is gone or unreadable drops out, and the numbering F0, F1 and so on stays
    // without gaps.
    if (h.empty()) continue;
    doc.Set("Files", "F" + std::to_string(i++), h + " " + f.string());
  }
  fs::path manifest = ManifestFile();
  SetupCreateFolderPath(manifest.parent_path());
  if (!doc.Save(manifest) && hooks_.error) hooks_.error("アンインストール情報の書込みに失敗しました。");
}

// Runs once: an existing Tevara7.ini means the user already has settings, which must not be
// overwritten. Returns true only when settings were carried over.
bool SetupMigrateSettings(const fs::path& profileFolder) {
  std::error_code ec;
  if (fs::exists(profileFolder / "Tevara7.ini", ec)) return false;
  if (!fs::exists(profileFolder / "Tevara6.ini", ec)) return false;
  Profile old("Tevara6", profileFolder);
  {
    Profile cad("Tevara7", profileFolder);
    Profile::Batch batch(cad);
    for (const char* section : kProfileSections) {
      for (const auto& key : old.Keys(section)) {
        // These three keys of Papers are deliberately not carried over.
        if (std::string_view(section) == "Papers" &&
            (key == "Figure" || key == "Layer_Attr" || key == "Word_File"))
          continue;
        cad.WriteString(section, key, old.GetString(section, key));
      }
    }
    batch.Commit();
  }
  // The old browser's values are read from a section of Tevara6.ini. Its folder goes to the new
  // browser, the two Wexlar keys to Tevara7's DXF section; none of it happens when Lumeno7.ini
  // already exists.
  if (!fs::exists(profileFolder / "Lumeno7.ini", ec)) {
    Profile browser("Lumeno7", profileFolder);
    Profile cad("Tevara7", profileFolder);
    if (old.HasValue("Lumeno6", "Folder")) browser.WriteString("Files", "Folder", old.GetString("Lumeno6", "Folder"));
    for (const char* key : {"WexlarPath", "WexlarDwg"})
      if (old.HasValue("Lumeno6", key)) cad.WriteString("DXF", key, old.GetString("Lumeno6", key));
  }
  if (!fs::exists(profileFolder / "Orvix7.ini", ec) && old.HasValue("Orvix6", "PathName")) {
    Profile tool("Orvix7", profileFolder);
    tool.WriteString("Settings", "PathName", old.GetString("Orvix6", "PathName"));
  }
  return true;
}

// Mode '0' overwrites the defaults installed a moment ago. The earlier version need not have every
// file, so failures are ignored.
void SetupCopyOldUserFiles(const fs::path& folder) {
  PreviousInstall v6 = ReadPreviousInstall("Tevara6");
  if (v6.folder.empty()) return;
  for (const char* rel : {"File/Word.txt", "Program/Default.tvt", "Program/Default.cst",
                          "Program/Default.fig", "Program/Default.lna", "Program/Default.nam"}) {
    std::string ignored;
    SetupCopyFile('0', v6.folder / rel, folder / rel, &ignored);
  }
}

namespace {

// The program an entry starts: the first word of its Exec line (quotes
// taken off); empty when it has none.
fs::path EntryProgram(const fs::path& file, std::string_view group) {
  auto text = ReadWholeFile(file);
  if (!text) return {};
  auto exec = xdg::ReadDesktopKey(*text, group, "Exec");
  if (!exec) return {};
  std::string_view e = *exec;
  while (!e.empty() && e.front() == ' ') e.remove_prefix(1);
  std::string word;
  if (!e.empty() && e.front() == '"') {
    for (size_t i = 1; i < e.size() && e[i] != '"'; ++i) {
      // Inside quotes a backslash makes the next character literal, so an escaped quote does not
      // end the word.
      if (e[i] == '\\' && i + 1 < e.size()) ++i;
      word.push_back(e[i]);
    }
  } else {
    word = std::string(e.substr(0, e.find(' ')));
  }
  return fs::path(word);
}

// Compares the paths as text, without resolving links. Whole components count: /opt/Tx/a is not
// inside /opt/T, as its relative path starts with "..". The folder itself counts as inside.
bool Inside(const fs::path& file, const fs::path& folder) {
  if (folder.empty()) return false;
  const fs::path rel = file.lexically_normal().lexically_relative(folder.lexically_normal());
  return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

// Works from the manifest first, then from the places the desktop reads, and finally prunes empty
// folders. Without a loadable manifest it changes nothing and returns an empty result. The
// manifest itself goes late, since both the file list and the installation folder come from it.
UninstallResult Uninstall(const std::function<void()>& closeLauncher) {
  UninstallResult result;
  IniDocument doc(IniFlavor::Profile);
  fs::path manifest = ManifestFile();
  if (!doc.Load(manifest)) return result;
  const fs::path installation = ReadPreviousInstall().folder;
  // A launcher left running would outlive its deleted program.
  std::error_code present;
  if (closeLauncher && fs::is_regular_file(manifest, present)) closeLauncher();
  std::set<fs::path> folders;
  // A file already absent counts as removed. The parent folder is remembered for the pruning at
  // the end, and a failure is listed with its reason.
  auto remove = [&](const fs::path& p) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(p, ec))) return true;
    if (fs::remove(p, ec) && !ec) {
      folders.insert(p.parent_path());
      return true;
    }
    result.failed.push_back(p.string() + " (" + (ec ? ec.message() : std::string("removal refused")) + ")");
    return false;
  };
  for (const auto& k : doc.KeyNames("Files")) {
    std::string v = doc.Get("Files", k).value_or("");
    if (v.size() <= 33 || v[32] != ' ') continue;
    fs::path p(v.substr(33));
    if (!p.is_absolute()) continue;
    std::error_code ec;
    // A link put in the place of an installed file is left alone, as symlink_status does not
    // follow it.
    if (!fs::is_regular_file(fs::symlink_status(p, ec))) continue;
    // The family's registrations are taken back below whatever they hold
    // now (the programs rewrite them when they start); a file of the
    // installation the user changed stays.
    const bool registration = !installation.empty() && !Inside(p, installation);
    // Changed since the manifest was written: it stays and is reported.
    if (!registration && FileHash(p) != v.substr(0, 32)) {
      result.kept.push_back(p);
      continue;
    }
    if (!registration) remove(p);
  }

  // The entries of this installation, whoever wrote them last: an entry
  // goes when its program lies in the installation or no longer exists.
  auto ours = [&](const fs::path& entry, std::string_view group) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(entry, ec))) return false;
    const fs::path program = EntryProgram(entry, group);
    return program.empty() || !program.is_absolute() || Inside(program, installation) || !fs::exists(program, ec);
  };
  // Stays true when there is no Tevara7 entry at all; only an entry of another installation clears
  // it and so protects the shared types and icons.
  bool tevaraEntryGone = true;
  for (std::string_view id : {kTevaraEntry, kLumenoEntry, kOrvixEntry, kHalvionEntry}) {
    const fs::path entry = xdg::ApplicationsFolder() / std::string(id);
    std::error_code ec;
    if (ours(entry, "Desktop Entry")) {
      // The handlers are dropped only after the entry is really gone, so no default is lost for a
      // program that can still be started.
      if (remove(entry)) xdg::RemoveHandlerEverywhere(id);
    } else if (fs::exists(entry, ec) && id == kTevaraEntry) {
      tevaraEntryGone = false;
    }
  }
  {
    const fs::path autostart = xdg::AutostartFolder() / std::string(kHalvionEntry);
    if (ours(autostart, "Desktop Entry")) remove(autostart);
    const fs::path service = xdg::DataHome() / "dbus-1" / "services" / "Tevara.Document.service";
    if (ours(service, "D-BUS Service")) remove(service);
  }
  // The file types and icons go with the last entry of the family that
  // used them; another installation's Tevara7 writes them again when it
  // starts.
  bool packagesRemoved = false;
  if (tevaraEntryGone) {
    std::error_code ec;
    // Collected first, so that the folder is not changed while it is being walked.
    std::vector<fs::path> packages;
    for (const auto& e : fs::directory_iterator(xdg::MimeFolder() / "packages", ec)) {
      const std::string n = e.path().filename().string();
      if (n.rfind("calderwyn-", 0) == 0 && e.path().extension() == ".xml") packages.push_back(e.path());
    }
    // remove stands on the left so that it runs for every package; the other way round, the first
    // success would skip the rest.
    for (const fs::path& p : packages) packagesRemoved = remove(p) || packagesRemoved;
    for (const FamilyIcon& icon : FamilyIcons()) remove(UserIconFile(icon.name));
    xdg::RemoveHandlerEverywhere(kTevaraEntry);
  }

  std::error_code ec;
  // A per-user MIME folder without packages holds only the generated
  // database, which would now describe nothing: it goes with its folder.
  fs::path mime = xdg::MimeFolder();
  // A package of another program keeps the folder; the database is then rebuilt without ours.
  if (fs::is_directory(mime, ec) && (!fs::exists(mime / "packages", ec) || fs::is_empty(mime / "packages", ec))) {
    fs::remove_all(mime, ec);
    if (ec) result.failed.push_back(mime.string() + " (" + ec.message() + ")");
  } else if (packagesRemoved) {
    xdg::UpdateMimeDatabase();
  }
  xdg::UpdateDesktopDatabase();
  fs::path cache = xdg::ApplicationsFolder() / "mimeinfo.cache";
  if (fs::exists(cache, ec)) {
    // The cache is generated from the entries, so it is removed when no other file is left beside
    // it.
    bool onlyCache = true;
    for (const auto& e : fs::directory_iterator(xdg::ApplicationsFolder(), ec))
      if (e.path().filename() != "mimeinfo.cache") onlyCache = false;
    if (onlyCache) remove(cache);
  }
  // mimeapps.list left with nothing but group headers was ours alone.
  fs::path apps = xdg::ConfigHome() / "mimeapps.list";
  if (auto text = ReadWholeFile(apps)) {
    bool onlyHeaders = true;
    size_t pos = 0;
    while (pos <= text->size() && onlyHeaders) {
      size_t nl = text->find('\n', pos);
      std::string line = text->substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      // Any line that is neither blank nor a header is someone's setting and keeps the file.
      // "[Default Applications]" alone, or an empty file, lets it go.
      if (!line.empty() && !(line.front() == '[' && line.back() == ']')) onlyHeaders = false;
      if (nl == std::string::npos) break;
      pos = nl + 1;
    }
    if (onlyHeaders) remove(apps);
  }
  // These folders are candidates even if nothing was deleted from them just now; the loop below
  // removes them only when empty.
  folders.insert(mime.parent_path());
  folders.insert(apps.parent_path());
  remove(manifest);
  folders.insert(manifest.parent_path());
  folders.insert(manifest.parent_path().parent_path());
  folders.insert(xdg::AutostartFolder());
  folders.insert(xdg::ApplicationsFolder());
  folders.insert(xdg::DataHome() / "dbus-1" / "services");
  folders.insert(UserIconFile("x").parent_path());
  if (!installation.empty()) folders.insert(installation);
  // Empty folders go, deepest first, up to the first one still in use.
  std::vector<fs::path> order(folders.begin(), folders.end());
  // A folder's path is longer than its parent's, so sorting by length puts the inner ones first.
  std::sort(order.begin(), order.end(), [](const fs::path& a, const fs::path& b) {
    return a.string().size() > b.string().size();
  });
  for (fs::path f : order) {
    // Climbs as long as the folders are empty: once Program/help is gone, Program may go, then the
    // installation folder. The home folder and the root are never removed.
    while (f.has_relative_path() && f != Home() && fs::is_directory(f, ec) && fs::is_empty(f, ec) && !ec) {
      if (!fs::remove(f, ec)) break;
      f = f.parent_path();
    }
  }
  // What still exists here holds files the uninstaller did not remove; UninstallReportText lists
  // them.
  for (const fs::path& f : {installation, manifest.parent_path()})
    if (!f.empty() && fs::exists(f, ec)) result.foldersLeft.push_back(f);
  return result;
}

// 0 means that everything went. Otherwise the result counts the kept files and the failed
// removals; folders left over do not count.
int SetupUninstall(const std::function<void()>& closeLauncher) {
  const UninstallResult r = Uninstall(closeLauncher);
  return static_cast<int>(r.kept.size() + r.failed.size());
}

std::string UninstallReportText(const UninstallResult& r) {
  std::string out;
  if (r.failed.empty()) out += "Tevara7 をアンインストールしました。\n";
  else out += "Tevara7 をアンインストールしましたが、削除できないものがありました。\n";
  if (!r.kept.empty()) {
    out += "\n変更されていたため残したファイル:\n";
    for (const fs::path& p : r.kept) out += "  " + p.string() + "\n";
  }
  if (!r.failed.empty()) {
    out += "\n削除できなかったもの:\n";
    for (const std::string& f : r.failed) out += "  " + f + "\n";
  }
  for (const fs::path& folder : r.foldersLeft) {
    std::vector<std::string> left;
    std::error_code ec;
    // Reads the folder when the text is made, not when Uninstall ran, and stops quietly at an
    // error.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (!it->is_directory(ec)) left.push_back(it->path().string());
    std::sort(left.begin(), left.end());
    out += "\nフォルダーに残ったもの (" + folder.string() + "):\n";
    // At most 20 names per folder: of 23 files the last 3 appear only as a count.
    const size_t shown = std::min<size_t>(left.size(), 20);
    for (size_t i = 0; i < shown; ++i) out += "  " + left[i] + "\n";
    if (left.size() > shown) out += "  ほか " + std::to_string(left.size() - shown) + " 個\n";
  }
  return out;
}

}  // namespace cw::setup
