/*
 * Writes facts about a folder's files as CSV, either into one table, with or without the
 * sub-folders, or into a table in each folder. Exporter walks the folders: Rows collects a
 * CsvFileFacts for each accepted file, and CsvRow turns it into a line through CsvField. The text
 * grows in memory and reaches the disk only at the end, through WriteWhole. Start must run before
 * the walk, so that the first folder is already among the visited ones.
 */
#include "browser/core/csv_export.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include "browser/core/file_info.h"
#include "browser/core/file_set.h"
#include "browser/core/folder_walk.h"
#include "browser/core/viewer_settings.h"
#include "browser/preview/pv_readers.h"
#include "platform/atomic_file.h"

namespace lm {

// Column n is entry n - 1, so the order must match the cases of CsvField. The false of columns 1
// and 8 agrees with CsvField, which writes those two without quotes.
const CsvColumn kCsvColumns[17] = {
    {"[1] 連番", "連番", false},
    {"[2] ﾊﾟｽ名", "パス名", true},
    {"[3] ﾌｧｲﾙ名", "ファイル名", true},
    {"[4] 拡張子", "拡張子", true},
    {"[5] ﾌｧｲﾙ名+拡張子", "ファイル名", true},
    {"[6] ﾊﾟｽ名+ﾌｧｲﾙ名", "フルパス名", true},
    {"[7] ﾊﾟｽ名+ﾌｧｲﾙ名+拡張子", "フルパス名", true},
    {"[8] ｻｲｽﾞ", "サイズ", false},
    {"[9] 日付", "日付", true},
    {"[10] 時刻", "時刻", true},
    {"[11] 属性", "属性", true},
    {"[12] ﾊﾞｰｼﾞｮﾝ", "バージョン", true},
    {"[13] 表題", "表題", true},
    {"[14] 副題", "副題", true},
    {"[15] 作成者", "作成者", true},
    {"[16] キーワード", "キーワード", true},
    {"[17] 説明", "説明", true},
};

namespace {

// Closes the directory on every way out; unique_ptr does not call it for the null of a failed
// opendir.
struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

// Name without extension: before the last '.' unless that '.' is first.
std::string Stem(const std::string& name) {
  const auto dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}
// A leading '.' counts here, unlike in Stem: ".profile" has the stem ".profile" and the extension
// "profile".
std::string ExtOf(const std::string& name) {
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// CR LF (and a lone CR or LF) as half-width middle dots.
std::string OneLine(const std::string& s) {
  static const std::string kDots = "\xEF\xBD\xA5\xEF\xBD\xA5";  // ･･
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // CR LF is tested first so that it counts as one break and gives one pair of dots, not two.
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
      out += kDots;
      ++i;
    } else if (s[i] == '\r' || s[i] == '\n') {
      out += kDots;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Inner quotes are doubled, the CSV way: a"b becomes "a""b".
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
  return out;
}

// Gives local time. The buffer must hold the longest format passed in; "%Y/%m/%d" needs 10
// characters and the end mark.
std::string TimeText(std::int64_t t, const char* format) {
  std::tm tm {};
  const time_t tt = static_cast<time_t>(t);
  localtime_r(&tt, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

// Columns 12 to 17 need a look into each file, the others only its name and stat data. {1, 5, 8}
// therefore skips the slow part.
bool NeedsInfo(const std::vector<int>& columns) {
  return std::any_of(columns.begin(), columns.end(), [](int c) { return c > 11; });
}

// The extension picks the reader and must be in lower case without its dot. The last branch hands
// over only fields 0 and 1, so for other files columns 15 to 17 keep the values FindInfo starts
// with.
FindInfo InfoOf(const std::string& path, const std::string& extLower) {
  FindInfo info;
  if (extLower == "tvd") {
    info.version = GetTevaraFileInfo(path, info.fields, true, 0);
  } else if (extLower == "nvd" || extLower == "tvp") {
    const PvHeaderInfo h = extLower == "nvd" ? NuvoFileInfo(path) : PocketFileInfo(path);
    info.version = h.version;
    for (int i = 0; i < 5; ++i) info.fields[static_cast<size_t>(i)] = h.texts[i];
  } else {
    info.version = GetFileInfoColumns(path, info.fields[0], info.fields[1], [](const std::string&) { return false; });
  }
  return info;
}

// Holds the options by reference, so they must outlive it. visited_ spans a whole walk, so each
// walk needs an Exporter of its own.
class Exporter {
 public:
  explicit Exporter(const CsvExportOptions& o) : o_(o), needInfo_(NeedsInfo(o.columns)) {}

  // Appends the rows of folder (ending in '/') to out; skip is a full path
  // left out (the table's own file).  false when stopped.
  bool Rows(const std::string& folder, const std::string& skip, std::string& out, int& serial) {
    DirPtr dir(opendir(folder.c_str()));
    // A folder that cannot be opened adds no rows but returns true, so the rest of the tree is
    // still read.
    if (!dir) return true;
    const int dfd = dirfd(dir.get());
    while (true) {
      // Asked before each entry; on a stop, the rows already appended stay in out.
      if (o_.pump && o_.pump()) return false;
      const dirent* e = readdir(dir.get());
      if (!e) break;
      const std::string name = e->d_name;
      if (name == "." || name == ".." || IsHiddenSkipped(name, o_.showHidden)) continue;
      struct stat st {};
      // Flag 0 follows links: a link to a file is listed with its target's size and date, while
      // links to folders and broken links are left out.
      if (fstatat(dfd, e->d_name, &st, 0) != 0 || S_ISDIR(st.st_mode)) continue;
      if (o_.accept && !o_.accept(name)) continue;
      const std::string path = folder + name;
      // A comparison of text, so skip must be spelled exactly as folder plus name.
      if (path == skip) continue;
      CsvFileFacts f;
      f.folder = folder;
      f.name = name;
      f.size = static_cast<std::uint64_t>(st.st_size);
      f.modified = st.st_mtime;
      // Asks whether this process may write the file, which can fail for reasons other than its
      // mode bits, such as a read-only file system.
      f.readOnly = faccessat(dfd, e->d_name, W_OK, 0) != 0;
      f.hidden = name[0] == '.';
      if (needInfo_) f.info = InfoOf(path, FsExtensionNoDotLower(name));
      out += CsvRow(o_.columns, f, serial, o_.year4);
    }
    return true;
  }

  // Sub-folders of folder, real folders only, each once.
  std::vector<std::string> Subfolders(const std::string& folder) {
    // The list is complete and the directory closed before the caller goes deeper, so a deep tree
    // does not hold a descriptor open at each level.
    std::vector<std::string> subs;
    DirPtr dir(opendir(folder.c_str()));
    if (!dir) return subs;
    const int dfd = dirfd(dir.get());
    while (const dirent* e = readdir(dir.get())) {
      const std::string name = e->d_name;
      // Dot folders are skipped whatever showHidden says.
      if (name.empty() || name[0] == '.') continue;
      struct stat st {};
      if (fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) continue;
      // Device and inode identify a folder whatever its path, so one that shows up again, as
      // through a bind mount, is not walked twice or without end.
      if (!visited_.Enter(static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino))) continue;
      subs.push_back(folder + name + "/");
    }
    return subs;
  }

  // A folder's own rows come before those of its sub-folders, and serial runs on through the whole
  // tree. A false goes straight up and ends the walk.
  bool Tree(const std::string& folder, const std::string& skip, std::string& out, int& serial) {
    if (!Rows(folder, skip, out, serial)) return false;
    for (const std::string& sub : Subfolders(folder))
      if (!Tree(sub, skip, out, serial)) return false;
    return true;
  }

  // Numbering restarts at 1 in each folder. The result counts the tables written here and below;
  // stopped carries a stop up through the recursion.
  int PerFolder(const std::string& folder, bool& stopped) {
    int written = 0;
    const std::string target = folder + o_.perFolderName;
    std::string body;
    int serial = 1;
    if (!Rows(folder, target, body, serial)) stopped = true;
    // CsvRow raises serial for each row, so 1 means there were none and no table is made. After a
    // stop, the rows gathered so far are still written.
    if (serial > 1) {
      std::string text = o_.title ? CsvTitleLine(o_.columns) : std::string();
      text += body;
      // A failed write is merely not counted, and the walk goes on.
      if (WriteWhole(target, text, nullptr)) ++written;
    }
    if (stopped) return written;
    for (const std::string& sub : Subfolders(folder)) {
      written += PerFolder(sub, stopped);
      if (stopped) break;
    }
    return written;
  }

  void Start(const std::string& folder) {
    struct stat st {};
    // stat, not lstat, as the start folder may itself be a link.
    if (stat(folder.c_str(), &st) == 0)
      visited_.Enter(static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino));
  }

  static bool WriteWhole(const std::string& target, const std::string& text, std::string* error) {
    cw::AtomicFile out;
    cw::CFileException ex;
    if (!out.Create(target, &ex)) {
      if (error) *error = ex.GetErrorMessage();
      return false;
    }
    if (!out.Write(text)) {
      // errno is read before Abandon, whose own calls could change it.
      if (error) *error = std::strerror(errno);
      out.Abandon();
      return false;
    }
    if (!out.Commit(&ex)) {
      if (error) *error = ex.GetErrorMessage();
      return false;
    }
    return true;
  }

 private:
  const CsvExportOptions& o_;
  bool needInfo_;
  VisitedFolders visited_;
};

// Rows and Subfolders join folder and name directly, so the '/' must be there.
std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

// The 72 bytes are 18 little-endian 32-bit slots: up to 17 columns and a zero that ends the list.
// Shifting makes the result independent of the machine's byte order. The slots 3, 1, 3, 0 give {3,
// 1}.
std::vector<int> CsvColumnsFromBytes(const std::array<unsigned char, 72>& bytes) {
  std::vector<int> cols;
  for (std::size_t i = 0; i < 18 && cols.size() < 17; ++i) {
    const std::uint32_t v = static_cast<std::uint32_t>(bytes[i * 4]) | (static_cast<std::uint32_t>(bytes[i * 4 + 1]) << 8) |
                            (static_cast<std::uint32_t>(bytes[i * 4 + 2]) << 16) |
                            (static_cast<std::uint32_t>(bytes[i * 4 + 3]) << 24);
    if (v == 0) break;
    // A number out of range is skipped and reading goes on. The test is made while v is unsigned,
    // so a huge value cannot turn negative and pass.
    if (v > 17) continue;
    const int c = static_cast<int>(v);
    if (std::find(cols.begin(), cols.end(), c) == cols.end()) cols.push_back(c);
  }
  return cols;
}

// Stops after 17 columns, so the last slot stays zero as the end mark CsvColumnsFromBytes looks
// for. A column fits in the low byte; the other three stay zero.
std::array<unsigned char, 72> CsvColumnsToBytes(const std::vector<int>& columns) {
  std::array<unsigned char, 72> b{};
  std::size_t i = 0;
  for (int c : columns) {
    if (i >= 17) break;
    if (c < 1 || c > 17) continue;
    b[i * 4] = static_cast<unsigned char>(c);
    ++i;
  }
  return b;
}

// The name is joined to each folder's path, so a '/' could lead out of the folder.
bool IsValidCsvName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Numbers return at once without quotes; the other columns pass through Quote. For "photo.jpg" in
// "/a/", column 3 is "photo", 4 is "jpg", 6 is "/a/photo" and 7 is "/a/photo.jpg".
std::string CsvField(int column, const CsvFileFacts& f, int serial, bool year4) {
  std::string v;
  switch (column) {
    case 1: return std::to_string(serial);
    case 2: v = f.folder; break;
    case 3: v = Stem(f.name); break;
    case 4: v = ExtOf(f.name); break;
    case 5: v = f.name; break;
    case 6: v = f.folder + Stem(f.name); break;
    case 7: v = f.folder + f.name; break;
    case 8: return std::to_string(f.size);
    case 9: v = TimeText(f.modified, year4 ? "%Y/%m/%d" : "%y/%m/%d"); break;
    case 10: v = TimeText(f.modified, "%H:%M:%S"); break;
    // Gives "R", "H", "RH" or an empty pair of quotes.
    case 11:
      if (f.readOnly) v += 'R';
      if (f.hidden) v += 'H';
      break;
    case 12: v = f.info.version; break;
    // Column 13 is fields[0] and column 16 is fields[3]. Column 17 takes fields[4] through
    // OneLine, so its line breaks cannot split the row.
    case 13: case 14: case 15: case 16: v = f.info.fields[static_cast<size_t>(column - 13)]; break;
    case 17: v = OneLine(f.info.fields[4]); break;
    default: return {};
  }
  return Quote(v);
}

std::string CsvTitleLine(const std::vector<int>& columns) {
  std::string line;
  bool first = true;
  for (int c : columns) {
    // The same range test as in CsvRow keeps the titles above their fields.
    if (c < 1 || c > 17) continue;
    if (!first) line += ',';
    first = false;
    line += kCsvColumns[c - 1].title;
  }
  return line + "\r\n";
}

std::string CsvRow(const std::vector<int>& columns, const CsvFileFacts& f, int& serial, bool year4) {
  std::string line;
  bool first = true;
  for (int c : columns) {
    if (c < 1 || c > 17) continue;
    if (!first) line += ',';
    first = false;
    line += CsvField(c, f, serial, year4);
    if (c == 1) ++serial;
  }
  // Without column 1 the number still goes up, because PerFolder tells from serial whether any row
  // was made.
  if (std::find(columns.begin(), columns.end(), 1) == columns.end()) ++serial;
  return line + "\r\n";
}

// In optionExtMode the one custom extension decides alone. Otherwise the first type with this
// extension decides, even when it is not included. The types' ext starts with its dot, which
// substr(1) removes.
bool IsExtensionChosen(const ViewerSettings& s, const std::string& extLower) {
  if (s.optionExtMode) return extLower == s.customExt;
  for (int i = 0; i < s.typeCount && i < static_cast<int>(s.types.size()); ++i)
    if (s.types[static_cast<size_t>(i)].ext.size() > 1 && s.types[static_cast<size_t>(i)].ext.substr(1) == extLower)
      return s.types[static_cast<size_t>(i)].included != 0;
  return false;
}

// Rows 0 to typeCount - 1 stand for a single type and typeCount + 1 for the chosen types. Any
// other row gives an empty function, which Rows takes as no filter.
std::function<bool(const std::string&)> CsvFilterOf(const ViewerSettings& s) {
  if (s.typeRow >= 0 && s.typeRow < s.typeCount && s.typeRow < static_cast<int>(s.types.size())) {
    const std::string tail = s.types[static_cast<size_t>(s.typeRow)].ext;
    return [tail](const std::string& name) { return NameMatchesTail(name, tail); };
  }
  if (s.typeRow == s.typeCount + 1) {
    // This filter keeps a pointer, so the settings must outlive it and later changes to them take
    // effect; the single-type filter above has its own copy of the tail.
    const ViewerSettings* sp = &s;
    return [sp](const std::string& name) {
      const std::string ext = FsExtensionNoDotLower(name);
      return !ext.empty() && IsExtensionChosen(*sp, ext);
    };
  }
  return {};
}

// The results of Tree and Rows are not looked at, so after a stop the rows gathered so far are
// written. The output path goes along as skip, to keep an older table out of the new one.
bool ExportCsv(const std::string& folder, const std::string& output, const CsvExportOptions& o,
               std::string* error) {
  Exporter ex(o);
  const std::string start = WithSlash(folder);
  ex.Start(start);
  std::string text = o.title ? CsvTitleLine(o.columns) : std::string();
  int serial = 1;
  if (o.mode == 1)
    ex.Tree(start, output, text, serial);
  else
    ex.Rows(start, output, text, serial);
  return Exporter::WriteWhole(output, text, error);
}

int ExportCsvPerFolder(const std::string& folder, const CsvExportOptions& o) {
  // A copy, because the name may be replaced. Exporter refers to it, so it has to live until
  // PerFolder returns.
  CsvExportOptions own = o;
  if (!IsValidCsvName(own.perFolderName)) own.perFolderName = "Lumeno.csv";
  Exporter ex(own);
  const std::string start = WithSlash(folder);
  ex.Start(start);
  bool stopped = false;
  return ex.PerFolder(start, stopped);
}

}  // namespace lm
