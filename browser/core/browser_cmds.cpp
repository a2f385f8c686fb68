/*
 * Carries out the folder list, rename and send-to rules as free functions that share no state;
 * lists passed by reference are changed in place. For send-to, ListSendTo reads the folder and
 * stores each command as split by SplitExec, in the form ExecArguments takes together with the
 * files. RenameTarget builds on SplitRenameName, so the dialog's text and the kept extension
 * follow one rule.
 */
#include "browser/core/browser_cmds.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace lm {

namespace fs = std::filesystem;

// "/home/a//" gives "/home/a" and "///" gives "/"; an empty text stays empty.
std::string FolderKey(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return f;
}

// The duplicate test comes before the size test, so a folder already in a full list reports
// AlreadyThere. The folder is stored as given, not as its key.
FavoriteAdd AddFavoriteFolder(std::vector<std::string>& list, const std::string& folder) {
  if (FolderKey(folder).empty()) return FavoriteAdd::Refused;
  const std::string key = FolderKey(folder);
  for (const auto& f : list)
    if (FolderKey(f) == key) return FavoriteAdd::AlreadyThere;
  if (static_cast<int>(list.size()) >= kMaxFavorites) return FavoriteAdd::Full;
  list.push_back(folder);
  return FavoriteAdd::Added;
}

std::optional<std::string> TakeFolderEntry(std::vector<std::string>& list, int index,
                                           const std::function<bool(const std::string&)>& exists) {
  if (index < 0 || index >= static_cast<int>(list.size())) return std::nullopt;
  std::string f = list[static_cast<size_t>(index)];
  // Without an exists function the entry counts as missing and is removed.
  if (exists && exists(f)) return f;
  list.erase(list.begin() + index);
  return std::nullopt;
}

void ClearHistoryKeepFirst(std::vector<std::string>& list) {
  if (list.size() > 1) list.resize(1);
}

// {"/a", "/b"} gives "/b /a", with no blank at the end.
std::string CopyNamesText(const std::vector<std::string>& ascending) {
  std::string out;
  for (auto it = ascending.rbegin(); it != ascending.rend(); ++it) {
    if (!out.empty()) out += ' ';
    out += *it;
  }
  return out;
}

std::string ExportNamesText(const std::vector<std::string>& ascending) {
  std::string out;
  for (const auto& p : ascending) {
    out += p;
    out += "\r\n";
  }
  return out;
}

// "a.tar.gz" gives "a.tar" and ".gz"; ".bashrc" is all stem. Stem plus ext always gives the name
// back.
void SplitRenameName(const std::string& name, std::string& stem, std::string& ext) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    stem = name;
    ext.clear();
  } else {
    stem = name.substr(0, dot);
    ext = name.substr(dot);
  }
}

RenameCheck RenameTarget(const std::string& oldName, const std::string& typed, std::string& newName) {
  newName.clear();
  // A '/' would move the file to another folder, and a NUL would end the name early in system
  // calls.
  if (typed.empty() || typed == "." || typed == ".." || typed.find('/') != std::string::npos ||
      typed.find('\0') != std::string::npos)
    return RenameCheck::Refused;
  std::string stem, ext;
  SplitRenameName(oldName, stem, ext);
  // For "photo.jpg", "trip" becomes "trip.jpg", while "trip.png" and "v1.2" are taken as typed.
  newName = typed.find('.') == std::string::npos ? typed + ext : typed;
  if (newName == "." || newName == "..") return RenameCheck::Refused;
  return newName == oldName ? RenameCheck::Unchanged : RenameCheck::Ok;
}

// Here a backslash escapes outside quotes too, unlike in the ExecArguments of assoc.cpp. Quotes
// may sit within a word: a"b c"d is the single word "ab cd". The flag have keeps "" as an empty
// argument.
std::vector<std::string> SplitExec(const std::string& exec) {
  std::vector<std::string> out;
  std::string cur;
  bool inQuote = false, have = false;
  for (size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (c == '\\' && i + 1 < exec.size()) {
      cur += exec[++i];
      have = true;
    } else if (c == '"') {
      inQuote = !inQuote;
      have = true;
    } else if ((c == ' ' || c == '\t') && !inQuote) {
      if (have) out.push_back(cur);
      cur.clear();
      have = false;
    } else {
      cur += c;
      have = true;
    }
  }
  if (have) out.push_back(cur);
  return out;
}

// Works on words already split, so each file stays one argument even with blanks in its name.
std::vector<std::string> ExecArguments(const std::vector<std::string>& exec, const std::vector<std::string>& files) {
  std::vector<std::string> out;
  bool used = false;
  for (const auto& a : exec) {
    if (a == "%f" || a == "%u") {
      if (!files.empty()) out.push_back(files.front());
      used = true;
    } else if (a == "%F" || a == "%U") {
      out.insert(out.end(), files.begin(), files.end());
      used = true;
    } else if (a.size() == 2 && a[0] == '%') {
      if (a[1] == '%') out.push_back("%");
      // other field codes (%i, %c, %k ...) are dropped
    } else {
      std::string t;
      for (size_t i = 0; i < a.size(); ++i) {
        // Inside a longer word only the single-file codes are filled in: "--in=%f" gives
        // "--in=/a/b" for a first file /a/b.
        if (a[i] == '%' && i + 1 < a.size()) {
          const char k = a[++i];
          if (k == '%') t += '%';
          else if ((k == 'f' || k == 'u') && !files.empty()) {
            t += files.front();
            used = true;
          }
        } else {
          t += a[i];
        }
      }
      out.push_back(t);
    }
  }
  if (!used) out.insert(out.end(), files.begin(), files.end());
  return out;
}

namespace {

// The Exec and Name values of a desktop entry's main group.
bool ReadDesktopEntry(const fs::path& file, std::string& name, std::string& exec) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string line;
  bool inMain = false;
  // The line limit bounds the work on a huge file.
  for (int n = 0; std::getline(in, line) && n < 2000; ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      inMain = line == "[Desktop Entry]";
      continue;
    }
    if (!inMain) continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    std::string value = line.substr(eq + 1);
    while (!value.empty() && value.front() == ' ') value.erase(value.begin());
    // The first non-empty Name is kept, but a later Exec in the group replaces an earlier one.
    if (key == "Name" && name.empty()) name = value;
    else if (key == "Exec") exec = value;
  }
  return !exec.empty();
}

}  // namespace

std::vector<SendToEntry> ListSendTo(const std::string& folder) {
  std::vector<SendToEntry> out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return out;
  for (const auto& e : it) {
    const fs::path p = e.path();
    const std::string file = p.filename().string();
    SendToEntry s;
    s.path = p.string();
    std::error_code ec2;
    // is_symlink looks at the entry itself and is_directory at what it points to. Real folders
    // fall through and are dropped by the regular-file test below.
    if (e.is_symlink(ec2) && fs::is_directory(p, ec2)) {
      s.kind = SendToEntry::Folder;
      s.name = file;
      // The real path is stored; a link that cannot be resolved is left out.
      s.target = fs::canonical(p, ec2).string();
      if (ec2) continue;
      out.push_back(std::move(s));
      continue;
    }
    if (p.extension() != ".desktop" || !e.is_regular_file(ec2)) continue;
    std::string name, exec;
    if (!ReadDesktopEntry(p, name, exec)) continue;
    s.kind = SendToEntry::Program;
    s.name = name.empty() ? p.stem().string() : name;
    s.exec = SplitExec(exec);
    if (s.exec.empty()) continue;
    out.push_back(std::move(s));
  }
  // Sorting comes before the cut, so the same entries survive whatever order the directory gives
  // them in.
  std::sort(out.begin(), out.end(), [](const SendToEntry& a, const SendToEntry& b) { return a.path < b.path; });
  if (static_cast<int>(out.size()) > kMaxSendTo) out.resize(kMaxSendTo);
  return out;
}

}  // namespace lm
