/*
 * Finds the desktop entry that opens a file extension and turns its Exec line into an argument
 * list. The extension becomes a MIME type through the globs2 files, the type becomes a ".desktop"
 * file, and ExecArguments splits that file's Exec line and puts the file in. Folders are searched
 * in a fixed order, the user's data folder ahead of the system's, and the first hit ends the
 * search. The const methods fill mutable tables without a lock, so threads must not share one
 * lookup unguarded.
 */
#include "browser/core/assoc.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace lm {
namespace fs = std::filesystem;
namespace {

// An unset variable gives the same empty string as an empty one; a std::string must not be built
// from a null pointer.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// The fallback counts only when text is empty. Relative and empty parts are dropped: "/a:rel::/b"
// gives /a and /b.
std::vector<fs::path> SplitDirs(const std::string& text, const char* fallback) {
  std::vector<fs::path> out;
  std::string s = text.empty() ? std::string(fallback) : text;
  std::stringstream ss(s);
  std::string part;
  while (std::getline(ss, part, ':'))
    if (!part.empty() && part[0] == '/') out.emplace_back(part);
  return out;
}

// Changes A to Z only, so the locale has no say and the bytes of UTF-8 characters pass through.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// '\r' is in the set so that lines ending in CR LF read like plain ones. All-blank text returns
// early, before npos could reach substr.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Reads "key=value" lines of one [group] of a desktop-style file.
std::map<std::string, std::string> ReadGroup(const fs::path& file, std::string_view group) {
  std::map<std::string, std::string> out;
  std::ifstream in(file);
  // A missing file looks like one without the group. GroupOf stores the empty result as well, so
  // the file is not tried again.
  if (!in) return out;
  std::string line;
  bool inGroup = false;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      // The whole header must match, so a following "[Desktop Action ...]" group switches reading
      // off and its Exec cannot mix with the main one.
      inGroup = line == "[" + std::string(group) + "]";
      continue;
    }
    if (!inGroup) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq));
    // The first line of a key wins. A translated key such as "Name[de]" is a key of its own.
    if (!out.count(key)) out[key] = Trim(line.substr(eq + 1));
  }
  return out;
}

// "a.desktop;b.desktop;" gives two items, as the empty part after the last ';' is dropped.
std::vector<std::string> SplitList(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string part;
  while (std::getline(ss, part, ';'))
    if (!part.empty()) out.push_back(part);
  return out;
}

}  // namespace

// A relative XDG folder is ignored and the default used, as the XDG rules ask.
XdgDirs XdgDirs::FromEnvironment() {
  XdgDirs d;
  std::string home = Env("HOME");
  std::string ch = Env("XDG_CONFIG_HOME");
  d.configHome = (!ch.empty() && ch[0] == '/') ? fs::path(ch) : fs::path(home) / ".config";
  std::string dh = Env("XDG_DATA_HOME");
  d.dataHome = (!dh.empty() && dh[0] == '/') ? fs::path(dh) : fs::path(home) / ".local/share";
  d.configDirs = SplitDirs(Env("XDG_CONFIG_DIRS"), "/etc/xdg");
  d.dataDirs = SplitDirs(Env("XDG_DATA_DIRS"), "/usr/local/share:/usr/share");
  return d;
}

AssocLookup::AssocLookup(XdgDirs dirs) : dirs_(std::move(dirs)) {}

// The user's folder comes first, so an entry there hides a system entry with the same id.
std::vector<fs::path> AssocLookup::AppDirs() const {
  std::vector<fs::path> out{dirs_.dataHome / "applications"};
  for (const auto& d : dirs_.dataDirs) out.push_back(d / "applications");
  return out;
}

// The reference stays good while groups_ grows, because std::map does not move its nodes;
// DesktopEntryFor relies on that.
const AssocLookup::Group& AssocLookup::GroupOf(const fs::path& file, std::string_view group) const {
  auto key = std::make_pair(file, std::string(group));
  auto it = groups_.find(key);
  if (it == groups_.end()) it = groups_.emplace(std::move(key), ReadGroup(file, group)).first;
  return it->second;
}

// Directory order is unspecified; sorting makes the choice between two entries for one type
// repeatable. Sub-folders are not searched.
const std::vector<fs::path>& AssocLookup::EntriesOf(const fs::path& dir) const {
  auto it = entries_.find(dir);
  if (it != entries_.end()) return it->second;
  std::error_code ec;
  std::vector<fs::path> entries;
  // Errors go to ec instead of being thrown: a missing folder gives an empty list, which is kept
  // too.
  for (fs::directory_iterator i(dir, ec), end; !ec && i != end; i.increment(ec))
    if (i->path().extension() == ".desktop") entries.push_back(i->path());
  std::sort(entries.begin(), entries.end());
  return entries_.emplace(dir, std::move(entries)).first->second;
}

// Only globs of the form "*" plus the extension can match, so ".tar.gz" is found only if the
// caller passes it whole.
std::string AssocLookup::MimeTypeOf(std::string_view ext) const {
  if (ext.empty()) return {};
  if (!globsRead_) {
    globsRead_ = true;
    std::vector<fs::path> roots{dirs_.dataHome};
    roots.insert(roots.end(), dirs_.dataDirs.begin(), dirs_.dataDirs.end());
    for (const auto& root : roots) {
      // A table for each root, not one for all, lets the user's folder win whatever weight a
      // system line has.
      auto& table = globs_.emplace_back();
      std::ifstream in(root / "mime" / "globs2");
      std::string line;
      while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // weight:type:glob[:flags]
        const size_t a = line.find(':');
        if (a == std::string::npos) continue;
        const size_t b = line.find(':', a + 1);
        if (b == std::string::npos) continue;
        const size_t c = line.find(':', b + 1);
        // For "50:image/png:*.png:cs", a is 2, b is 12 and c is 18, so the glob is the 5
        // characters "*.png" and the flags are cut off.
        std::string glob = Lower(line.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1));
        if (glob.empty()) continue;
        const int weight = std::atoi(line.substr(0, a).c_str());
        auto [it, added] = table.try_emplace(std::move(glob), weight, line.substr(a + 1, b - a - 1));
        // Strictly greater, so of the weights 50, 60, 60 the second line stays.
        if (!added && weight > it->second.first) it->second = {weight, line.substr(a + 1, b - a - 1)};
      }
    }
  }
  const std::string want = "*" + Lower(std::string(ext));
  for (const auto& table : globs_) {
    auto it = table.find(want);
    if (it != table.end() && !it->second.second.empty()) return it->second.second;
  }
  return {};
}

// Every default list is asked before any applications folder. After that, each folder is finished,
// entries first and then its cache, before the next, so the user's cache beats a system entry.
fs::path AssocLookup::DesktopEntryFor(const std::string& mime) const {
  if (mime.empty()) return {};
  auto findEntry = [&](const std::string& id) -> fs::path {
    for (const auto& dir : AppDirs()) {
      fs::path p = dir / id;
      std::error_code ec;
      if (fs::is_regular_file(p, ec)) return p;
    }
    return {};
  };
  // Default applications of the mimeapps.list files, in order.
  std::vector<fs::path> lists{dirs_.configHome / "mimeapps.list"};
  for (const auto& d : dirs_.configDirs) lists.push_back(d / "mimeapps.list");
  lists.push_back(dirs_.dataHome / "applications" / "mimeapps.list");
  for (const auto& d : dirs_.dataDirs) lists.push_back(d / "applications" / "mimeapps.list");
  for (const auto& list : lists) {
    const Group& group = GroupOf(list, "Default Applications");
    auto it = group.find(mime);
    if (it == group.end()) continue;
    // A list may name several ids; those without an entry file are passed over, and if none is
    // left the next list is asked.
    for (const auto& id : SplitList(it->second)) {
      fs::path p = findEntry(id);
      if (!p.empty()) return p;
    }
  }
  // Entries that declare the type, then the caches.
  auto value = [](const Group& g, const char* key) {
    auto it = g.find(key);
    return it == g.end() ? std::string() : it->second;
  };
  for (const auto& dir : AppDirs()) {
    for (const auto& e : EntriesOf(dir)) {
      const Group& group = GroupOf(e, "Desktop Entry");
      if (value(group, "Hidden") == "true") continue;
      // An entry without Exec cannot be started, so the search goes on.
      for (const auto& m : SplitList(value(group, "MimeType")))
        if (m == mime && !value(group, "Exec").empty()) return e;
    }
    const Group& cache = GroupOf(dir / "mimeinfo.cache", "MIME Cache");
    auto it = cache.find(mime);
    if (it != cache.end())
      for (const auto& id : SplitList(it->second)) {
        fs::path p = findEntry(id);
        if (!p.empty()) return p;
      }
  }
  return {};
}

// Reads the file afresh, since a static method has no groups_. The map is a local copy, so []
// adding a missing key does no harm.
std::string AssocLookup::ExecLine(const fs::path& desktopFile) {
  auto group = ReadGroup(desktopFile, "Desktop Entry");
  return group["Exec"];
}

// The empty file name makes the file codes vanish and appends nothing, leaving the program as
// args[0]. On false, program is unchanged.
bool AssocLookup::GetAssociatedProgram(std::string_view ext, std::string& program) const {
  fs::path entry = DesktopEntryFor(MimeTypeOf(ext));
  if (entry.empty()) return false;
  auto args = ExecArguments(ExecLine(entry), "");
  if (args.empty() || args[0].empty()) return false;
  program = args[0];
  return true;
}

std::vector<std::string> AssocLookup::OpenCommand(std::string_view ext, const std::string& file) const {
  fs::path entry = DesktopEntryFor(MimeTypeOf(ext));
  if (entry.empty()) return {};
  return ExecArguments(ExecLine(entry), file);
}

// The line is split first and the file put in afterwards, so blanks or quotes in its name cannot
// break it into several arguments.
std::vector<std::string> ExecArguments(std::string_view exec, const std::string& file) {
  std::vector<std::string> words;
  std::string cur;
  bool inWord = false, quoted = false;
  for (size_t i = 0; i < exec.size(); ++i) {
    char c = exec[i];
    if (quoted) {
      // A backslash escapes only inside quotes; elsewhere it is an ordinary character.
      if (c == '\\' && i + 1 < exec.size()) {
        cur += exec[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        cur += c;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
      // Set by the quote itself, so "" still yields an empty argument.
      inWord = true;
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(cur);
      cur.clear();
      inWord = false;
    } else {
      cur += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(cur);

  std::vector<std::string> out;
  bool fileUsed = false;
  for (const auto& w : words) {
    if (w == "%f" || w == "%F" || w == "%u" || w == "%U") {
      if (!file.empty()) out.push_back(file);
      fileUsed = true;
      continue;
    }
    // As whole words these leave no argument at all, not an empty one.
    if (w == "%i" || w == "%c" || w == "%k") continue;
    std::string arg;
    for (size_t i = 0; i < w.size(); ++i) {
      // Codes inside a word: "--in=%f" becomes "--in=/a/b" for the file /a/b, unknown codes
      // vanish, and a '%' at the very end stays.
      if (w[i] == '%' && i + 1 < w.size()) {
        char f = w[++i];
        if (f == '%') arg += '%';
        else if (f == 'f' || f == 'F' || f == 'u' || f == 'U') {
          arg += file;
          fileUsed = true;
        }
        continue;
      }
      arg += w[i];
    }
    out.push_back(arg);
  }
  // With an empty Exec line nothing is appended; otherwise the file itself would become the
  // program.
  if (!fileUsed && !file.empty() && !out.empty()) out.push_back(file);
  return out;
}

}  // namespace lm
