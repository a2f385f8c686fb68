/*
 * Builds and edits freedesktop text files in memory and writes them to the user's folders only
 * when something differs. Small helpers cut text into lines, groups, keys and semicolon lists; the
 * readers, DesktopEntryText and the mimeapps.list editors are put together from them. The handler
 * functions near the end read mimeapps.list, pass its text through one of those editors and give a
 * changed result to WriteFileIfChanged. No state is kept between calls. Refreshing the desktop's
 * databases is a separate step that the caller takes after writing.
 */
#include "platform/xdg_desktop.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/ini_file.h"

// RunProgram hands this environment to the child unchanged. POSIX leaves the declaration to the
// program.
extern char** environ;

namespace cw::xdg {
namespace fs = std::filesystem;

namespace {

// With HOME unset or empty the folders built on it start at the root, such as /.config, and so do
// not depend on the working folder.
fs::path HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home);
  return fs::path("/");
}

// A relative value is ignored like an unset one; taken as it is, it would name a different folder
// for each working folder.
fs::path EnvFolder(const char* name, const fs::path& fallback) {
  const char* v = std::getenv(name);
  if (v && *v == '/') return fs::path(v);
  return fallback;
}

// Keeps the order of the variable and drops empty and relative parts: "/a:rel::/b" gives /a and
// /b. When no part is left, the fallback is used as if the variable were unset.
std::vector<fs::path> EnvFolders(const char* name, std::vector<fs::path> fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  std::vector<fs::path> out;
  std::string_view s(v);
  while (!s.empty()) {
    size_t colon = s.find(':');
    std::string_view part = s.substr(0, colon);
    if (!part.empty() && part.front() == '/') out.emplace_back(std::string(part));
    if (colon == std::string_view::npos) break;
    s.remove_prefix(colon + 1);
  }
  return out.empty() ? fallback : out;
}

// Guards the extra keys of a desktop entry, which are written without escaping: a '=' or newline
// in a key would change how the line is read.
bool IsKeyName(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Locale names go unescaped between the brackets of keys such as "Name[pt_BR]", so ']', '=',
// blanks and control characters have to be refused here.
bool IsLocaleName(std::string_view loc) {
  if (loc.empty() || loc.size() > 32) return false;
  for (char c : loc) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '@' || c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// The result is a view into s and lives no longer than the text behind it. '\r' is stripped at the
// end, so files with CRLF line ends read like those with LF.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The lines are views into text, without their '\n'. Blank lines are kept as empty views, but a
// final newline starts no further line: "a\nb" and "a\nb\n" both give two lines.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    if (nl == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    lines.push_back(text.substr(0, nl));
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// "[Group]" -> "Group"; nullopt for any other line.
std::optional<std::string_view> GroupOf(std::string_view line) {
  line = Trim(line);
  // The length test comes first because front() and back() must not be called on an empty line.
  // The name between the brackets is not trimmed, so "[ A ]" is a different group from "[A]".
  if (line.size() >= 2 && line.front() == '[' && line.back() == ']') return line.substr(1, line.size() - 2);
  return std::nullopt;
}

// "Key=Value" -> key and value (both trimmed); nullopt for comments,
// blank and damaged lines.
std::optional<std::pair<std::string_view, std::string_view>> KeyValueOf(std::string_view line) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == '#' || t.front() == '[') return std::nullopt;
  // Only the first '=' separates, so a value may hold more of them: "Exec=app --x=1" gives the key
  // "Exec" and the value "app --x=1".
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return std::make_pair(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
}

// Turns the escapes back in one pass, so "\\\\n" becomes a backslash and an 'n', not a newline. An
// unknown escape keeps its backslash, which leaves "\;" as it is in list values; a single
// backslash at the very end is kept too.
std::string UnescapeDesktopValue(std::string_view v) {
  std::string out;
  out.reserve(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    char c = v[i];
    if (c == '\\' && i + 1 < v.size()) {
      char n = v[++i];
      switch (n) {
        case 's': out.push_back(' '); break;
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        case '\\': out.push_back('\\'); break;
        default: out.push_back('\\'); out.push_back(n); break;
      }
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Splits at each ';' that has no backslash right before it: "a\;b;c;" gives "a;b" and "c". Items
// are trimmed and blank ones dropped, so ";;" yields nothing. Of the escapes only "\;" is resolved
// here.
std::vector<std::string> SplitList(std::string_view v) {
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size() && v[i + 1] == ';') {
      cur.push_back(';');
      ++i;
    } else if (v[i] == ';') {
      if (!Trim(cur).empty()) out.emplace_back(Trim(cur));
      cur.clear();
    } else {
      cur.push_back(v[i]);
    }
  }
  // The last item need not end in ';', so what is still collected after the loop counts as well.
  if (!Trim(cur).empty()) out.emplace_back(Trim(cur));
  return out;
}

// Ends every item with ';', the last one too: {"a;b", "c"} becomes "a\;b;c;". The backslash before
// ';' is added after EscapeDesktopValue has run, which would otherwise double it.
std::string JoinList(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& s : items) {
    for (char c : EscapeDesktopValue(s)) {
      if (c == ';') out.push_back('\\');
      out.push_back(c);
    }
    out.push_back(';');
  }
  return out;
}

// Writes key and value exactly as given. Callers must have checked the key and escaped the value,
// since a newline in either would start another line of the file.
void AddLine(std::string* out, std::string_view key, std::string_view value) {
  out->append(key);
  out->push_back('=');
  out->append(value);
  out->push_back('\n');
}

// The whole argument has to be the code. In "%f.bak" the '%' is ordinary text, and
// QuoteExecArgument doubles it.
bool IsFieldCode(std::string_view a) {
  return a == "%f" || a == "%F" || a == "%u" || a == "%U";
}

// Edits the list of key in group: edit receives the current list (empty
// when missing) and changes it; an empty result removes the key.
template <typename Edit>
std::string EditListValue(std::string_view text, std::string_view group, std::string_view key,
                          bool createGroup, Edit edit) {
  // Copies the text line by line and replaces only the line of key inside group. done is set once
  // the list has been edited, even if the result was empty and no line was written, so the edit is
  // not applied a second time.
  std::vector<std::string_view> lines = SplitLines(text);
  std::string out;
  out.reserve(text.size() + 128);
  bool inGroup = false;
  bool groupSeen = false;
  bool done = false;
  auto emitNew = [&](std::vector<std::string> list) {
    edit(list);
    if (!list.empty()) AddLine(&out, key, JoinList(list));
    done = true;
  };
  for (std::string_view line : lines) {
    if (auto g = GroupOf(line)) {
      // The group ends here without the key, so a new line goes in just before the next header. An
      // edit that only removes leaves the empty list empty, and then nothing is written.
      if (inGroup && !done) emitNew({});
      inGroup = (*g == group);
      groupSeen = groupSeen || inGroup;
    } else if (inGroup) {
      auto kv = KeyValueOf(line);
      if (kv && kv->first == key) {
        if (done) continue;  // a repeated key: the first one holds the list
        std::vector<std::string> list = SplitList(kv->second);
        emitNew(std::move(list));
        continue;
      }
    }
    // Lines that are not the wanted key are copied as they stand, comments and damaged ones
    // included. Each gets a '\n', so a last line that had none gains one.
    out.append(line);
    out.push_back('\n');
  }
  // No header follows when the group is the last one, so the end of the text has to close it in
  // the same way.
  if (inGroup && !done) emitNew({});
  // The edit runs before the header is written, so that a list that stays empty does not leave an
  // empty group behind.
  if (!groupSeen && createGroup) {
    std::vector<std::string> list;
    edit(list);
    if (!list.empty()) {
      // Sets the new group off with one blank line. Text that already ends in a blank line gets no
      // second one, and in an empty text the header becomes the first line.
      if (!out.empty() && out.back() == '\n' && out.size() >= 2 && out[out.size() - 2] != '\n') out.push_back('\n');
      out.push_back('[');
      out.append(group);
      out.append("]\n");
      AddLine(&out, key, JoinList(list));
    }
  }
  return out;
}

void Erase(std::vector<std::string>& list, std::string_view id) {
  std::erase_if(list, [&](const std::string& s) { return s == id; });
}

// The least length of 9 is ".desktop" with one character before it. The refused characters would
// split a list, look like a key or group header, start an escape or turn the file name into a
// path.
bool IsDesktopId(std::string_view id) {
  if (id.size() < 9 || id.size() > 255 || id.substr(id.size() - 8) != ".desktop") return false;
  for (char c : id) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || c == ';' || c == '=' || c == '[' || c == ']' || c == '/' || c == '\\') return false;
  }
  return true;
}

}  // namespace

// The environment is read on every call and nothing is cached, so a later change of the variables
// takes effect at once.
fs::path DataHome() { return EnvFolder("XDG_DATA_HOME", HomeFolder() / ".local" / "share"); }
fs::path ConfigHome() { return EnvFolder("XDG_CONFIG_HOME", HomeFolder() / ".config"); }
std::vector<fs::path> ConfigDirs() { return EnvFolders("XDG_CONFIG_DIRS", {fs::path("/etc/xdg")}); }
std::vector<fs::path> DataDirs() {
  return EnvFolders("XDG_DATA_DIRS", {fs::path("/usr/local/share"), fs::path("/usr/share")});
}
fs::path ApplicationsFolder() { return DataHome() / "applications"; }
fs::path AutostartFolder() { return ConfigHome() / "autostart"; }
fs::path MimeFolder() { return DataHome() / "mime"; }

// Decodes each sequence into cp and then checks the value, because correct lead and continuation
// bytes alone do not rule out overlong forms or surrogates. An empty text is valid.
bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int n;
    uint32_t cp;
    // C0 and C1 could only begin overlong forms of ASCII, and F5 and above only values past
    // U+10FFFF, so no branch takes them.
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    for (int k = 1; k <= n; ++k) {
      // A sequence cut off by the end of the text is refused before the byte past the end is read.
      if (i + k >= s.size()) return false;
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    // E0 80 80 decodes to 0 and is overlong for three bytes, ED A0 80 decodes to the surrogate
    // D800, and F4 90 80 80 to 110000, which is too high.
    if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

std::string EscapeDesktopValue(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 8);
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (c == ' ' && i == 0) out += "\\s";
    else if (u < 0x20 || u == 0x7F) continue;
    else out.push_back(c);
  }
  return out;
}

// An empty argument is written as a pair of quotes, since otherwise it would vanish between the
// blanks of the Exec line. Field codes are returned first, before their '%' could be doubled and
// lose its meaning.
std::string QuoteExecArgument(std::string_view arg) {
  if (IsFieldCode(arg)) return std::string(arg);
  static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  bool quote = arg.empty() || arg.find_first_of(kReserved) != std::string_view::npos;
  std::string out;
  if (quote) out.push_back('"');
  for (char c : arg) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out.push_back('\\');
    if (c == '%') out.push_back('%');
    out.push_back(c);
  }
  if (quote) out.push_back('"');
  return out;
}

std::string EscapeXml(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // This break leaves the switch before the append and so drops the character. XML 1.0
        // cannot hold most of these control characters, not even as references.
        if (u < 0x20 && c != '\t' && c != '\n') break;
        out.push_back(c);
    }
  }
  return out;
}

// Type, Version and Name are written even when the name is empty; other keys appear only when they
// have something to say. An empty type counts as "Application", here and in the test for Terminal.
std::string DesktopEntryText(const DesktopEntry& e) {
  std::string out = "[Desktop Entry]\n";
  AddLine(&out, "Type", EscapeDesktopValue(e.type.empty() ? "Application" : e.type));
  AddLine(&out, "Version", "1.4");
  AddLine(&out, "Name", EscapeDesktopValue(e.name));
  // Localized texts whose locale name fails the check are left out one by one; the rest of the
  // entry is still written.
  for (const auto& [loc, text] : e.localizedNames)
    if (IsLocaleName(loc)) AddLine(&out, "Name[" + loc + "]", EscapeDesktopValue(text));
  if (!e.genericName.empty()) AddLine(&out, "GenericName", EscapeDesktopValue(e.genericName));
  if (!e.comment.empty()) AddLine(&out, "Comment", EscapeDesktopValue(e.comment));
  for (const auto& [loc, text] : e.localizedComments)
    if (IsLocaleName(loc)) AddLine(&out, "Comment[" + loc + "]", EscapeDesktopValue(text));
  if (!e.exec.empty()) {
    std::string exec;
    for (const auto& a : e.exec) {
      if (!exec.empty()) exec.push_back(' ');
      exec += QuoteExecArgument(a);
    }
    // Exec is escaped twice, first as an argument and then as a value: the argument a$b becomes
    // "a\$b" in quotes and stands in the file as "a\\$b". A reader undoes the two layers in the
    // reverse order.
    AddLine(&out, "Exec", EscapeDesktopValue(exec));
  }
  if (!e.tryExec.empty()) AddLine(&out, "TryExec", EscapeDesktopValue(e.tryExec));
  if (!e.path.empty()) AddLine(&out, "Path", EscapeDesktopValue(e.path));
  if (!e.icon.empty()) AddLine(&out, "Icon", EscapeDesktopValue(e.icon));
  if (e.type == "Application" || e.type.empty()) AddLine(&out, "Terminal", e.terminal ? "true" : "false");
  if (!e.categories.empty()) AddLine(&out, "Categories", JoinList(e.categories));
  // Filtered before the line is written, so that a list of nothing but invalid types leaves no
  // empty MimeType key.
  std::vector<std::string> mimes;
  for (const auto& m : e.mimeTypes)
    if (IsValidMimeType(m)) mimes.push_back(m);
  if (!mimes.empty()) AddLine(&out, "MimeType", JoinList(mimes));
  if (!e.startupWmClass.empty()) AddLine(&out, "StartupWMClass", EscapeDesktopValue(e.startupWmClass));
  if (e.noDisplay) AddLine(&out, "NoDisplay", "true");
  if (e.hidden) AddLine(&out, "Hidden", "true");
  // The key is written raw and only the value is escaped. Keys with brackets, such as "Name[ja]",
  // fail the check; localized names go through localizedNames.
  for (const auto& [k, v] : e.extra)
    if (IsKeyName(k)) AddLine(&out, k, EscapeDesktopValue(v));
  return out;
}

// Returns the first match. The key is compared whole, so "Name[ja]" must be asked for by that name
// and does not fall back to "Name". A key with nothing after '=' gives an empty string, not
// nullopt.
std::optional<std::string> ReadDesktopKey(std::string_view text, std::string_view group,
                                          std::string_view key) {
  bool in = false;
  for (std::string_view line : SplitLines(text)) {
    if (auto g = GroupOf(line)) {
      in = (*g == group);
      continue;
    }
    if (!in) continue;
    auto kv = KeyValueOf(line);
    if (kv && kv->first == key) return UnescapeDesktopValue(kv->second);
  }
  return std::nullopt;
}

// Asks for exactly one '/' with text on both sides, so "text/" and "a/b/c" fail. The allowed
// characters include no '=', ';', bracket or blank, which is why a valid type can serve as a key
// in mimeapps.list.
bool IsValidMimeType(std::string_view type) {
  size_t slash = type.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 >= type.size() || type.size() > 127)
    return false;
  if (type.find('/', slash + 1) != std::string_view::npos) return false;
  for (char c : type) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '/' || c == '-' || c == '+' || c == '.' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string MimePackageXml(const std::vector<MimeTypeDef>& types) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  for (const auto& t : types) {
    if (!IsValidMimeType(t.type)) continue;
    out += "  <mime-type type=\"" + EscapeXml(t.type) + "\">\n";
    if (!t.comment.empty()) out += "    <comment>" + EscapeXml(t.comment) + "</comment>\n";
    for (const auto& [loc, text] : t.localizedComments)
      if (IsLocaleName(loc))
        out += "    <comment xml:lang=\"" + EscapeXml(loc) + "\">" + EscapeXml(text) + "</comment>\n";
    // An invalid parent type costs only this element; the type itself stays in the package.
    if (!t.subClassOf.empty() && IsValidMimeType(t.subClassOf))
      out += "    <sub-class-of type=\"" + EscapeXml(t.subClassOf) + "\"/>\n";
    if (!t.icon.empty()) out += "    <icon name=\"" + EscapeXml(t.icon) + "\"/>\n";
    if (!t.genericIcon.empty()) out += "    <generic-icon name=\"" + EscapeXml(t.genericIcon) + "\"/>\n";
    for (const auto& g : t.globs)
      if (!g.empty()) out += "    <glob pattern=\"" + EscapeXml(g) + "\"/>\n";
    out += "  </mime-type>\n";
  }
  out += "</mime-info>\n";
  return out;
}

// Three passes, each working on the text the one before returned. An invalid type or id gives the
// text back unchanged, which SetDefaultHandler then reports as Unchanged.
std::string MimeAppsAddDefault(std::string_view text, std::string_view mime,
                               std::string_view desktopId) {
  if (!IsValidMimeType(mime) || !IsDesktopId(desktopId)) return std::string(text);
  // Erasing first moves an id that is already listed instead of repeating it:
  // "b.desktop;a.desktop;" with a.desktop becomes "a.desktop;b.desktop;". Other handlers keep
  // their order.
  auto putFirst = [&](std::vector<std::string>& list) {
    Erase(list, desktopId);
    list.insert(list.begin(), std::string(desktopId));
  };
  std::string t = EditListValue(text, "Default Applications", mime, true, putFirst);
  t = EditListValue(t, "Added Associations", mime, true, putFirst);
  t = EditListValue(t, "Removed Associations", mime, false,
                    [&](std::vector<std::string>& list) { Erase(list, desktopId); });
  return t;
}

// Edits the default and added lists only. An entry under "Removed Associations" stays, unlike in
// MimeAppsRemoveEverywhere.
std::string MimeAppsRemove(std::string_view text, std::string_view mime,
                           std::string_view desktopId) {
  if (!IsValidMimeType(mime) || !IsDesktopId(desktopId)) return std::string(text);
  auto drop = [&](std::vector<std::string>& list) { Erase(list, desktopId); };
  std::string t = EditListValue(text, "Default Applications", mime, false, drop);
  t = EditListValue(t, "Added Associations", mime, false, drop);
  return t;
}

std::string MimeAppsDefault(std::string_view text, std::string_view mime) {
  bool in = false;
  for (std::string_view line : SplitLines(text)) {
    if (auto g = GroupOf(line)) {
      in = (*g == "Default Applications");
      continue;
    }
    if (!in) continue;
    auto kv = KeyValueOf(line);
    if (kv && kv->first == mime) {
      auto list = SplitList(kv->second);
      // The first line for the type decides, even when its list is empty; later lines for the same
      // type are not looked at.
      return list.empty() ? std::string() : list.front();
    }
  }
  return {};
}

std::string MimeAppsRemoveEverywhere(std::string_view text, std::string_view desktopId) {
  if (!IsDesktopId(desktopId)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  bool inLists = false;
  for (std::string_view line : SplitLines(text)) {
    if (auto g = GroupOf(line)) {
      inLists = *g == "Default Applications" || *g == "Added Associations" || *g == "Removed Associations";
    } else if (inLists) {
      auto kv = KeyValueOf(line);
      if (kv) {
        std::vector<std::string> list = SplitList(kv->second);
        const size_t before = list.size();
        Erase(list, desktopId);
        // Only a line that really held the id is rebuilt. All others are copied as they were, so
        // their spacing and escapes do not change.
        if (list.size() != before) {
          if (!list.empty()) AddLine(&out, kv->first, JoinList(list));
          continue;
        }
      }
    }
    out.append(line);
    out.push_back('\n');
  }
  return out;
}

// Compares content first and permission bits second. When only the bits differ they are corrected
// in place and the result is still Written, so Unchanged means that both already matched.
WriteResult WriteFileIfChanged(const fs::path& file, std::string_view content, unsigned mode) {
  std::error_code ec;
  if (auto old = ReadWholeFile(file); old && *old == content) {
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 07777) == mode) return WriteResult::Unchanged;
    return ::chmod(file.c_str(), mode) == 0 ? WriteResult::Written : WriteResult::Failed;
  }
  // With ec given, a failure here does not throw; whether the file could be written is judged by
  // the next step.
  fs::create_directories(file.parent_path(), ec);
  if (!WriteFileAtomically(file, content, mode)) return WriteResult::Failed;
  // Unlike the mode given when a file is created, chmod is not narrowed by the umask, so the file
  // ends up with the bits the comparison above looks for next time.
  if (::chmod(file.c_str(), mode) != 0) return WriteResult::Failed;
  return WriteResult::Written;
}

bool RemoveFileIfPresent(const fs::path& file) {
  std::error_code ec;
  // symlink_status does not follow links, so a link is removed itself, even a dangling one, and
  // its target stays. Folders and missing files give false.
  auto st = fs::symlink_status(file, ec);
  if (ec || !(fs::is_regular_file(st) || fs::is_symlink(st))) return false;
  return fs::remove(file, ec) && !ec;
}

WriteResult SetDefaultHandler(std::string_view mime, std::string_view desktopId) {
  fs::path file = ConfigHome() / "mimeapps.list";
  // When nothing can be read the edit starts from an empty text, and the result holds the default
  // and the added group with one line each.
  std::string old = ReadWholeFile(file).value_or(std::string());
  std::string now = MimeAppsAddDefault(old, mime, desktopId);
  if (now == old) return WriteResult::Unchanged;
  return WriteFileIfChanged(file, now, 0644);
}

WriteResult RemoveHandler(std::string_view mime, std::string_view desktopId) {
  fs::path file = ConfigHome() / "mimeapps.list";
  auto old = ReadWholeFile(file);
  // Without a file there is nothing to take off, and none is created.
  if (!old) return WriteResult::Unchanged;
  std::string now = MimeAppsRemove(*old, mime, desktopId);
  if (now == *old) return WriteResult::Unchanged;
  return WriteFileIfChanged(file, now, 0644);
}

WriteResult SetDefaultHandlerIfNone(std::string_view mime, std::string_view desktopId) {
  const fs::path file = ConfigHome() / "mimeapps.list";
  // Looks only at the user's own file, not at the lists in ConfigDirs(). A type that is listed
  // merely under "Added Associations" still counts as having no default.
  if (!MimeAppsDefault(ReadWholeFile(file).value_or(std::string()), mime).empty()) return WriteResult::Unchanged;
  return SetDefaultHandler(mime, desktopId);
}

WriteResult RemoveHandlerEverywhere(std::string_view desktopId) {
  const fs::path file = ConfigHome() / "mimeapps.list";
  auto old = ReadWholeFile(file);
  if (!old) return WriteResult::Unchanged;
  std::string now = MimeAppsRemoveEverywhere(*old, desktopId);
  if (now == *old) return WriteResult::Unchanged;
  return WriteFileIfChanged(file, now, 0644);
}

int RunProgram(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().empty()) return -1;
  std::vector<char*> args;
  // posix_spawn takes pointers to non-const characters but does not change the strings. The
  // pointers stay valid because argv outlives the call; the null added below ends the array.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // posix_spawnp searches PATH for a bare name, while a path from the root is started directly.
  // Both return an error number instead of setting errno, hence the test of rc.
  int rc = argv.front().front() == '/'
               ? posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ)
               : posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  // A signal arriving in this process can interrupt the wait. Giving up then would lose the exit
  // code and leave the ended child unreaped.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool UpdateMimeDatabase(const fs::path& mimeFolder) {
  return RunProgram({"update-mime-database", mimeFolder.string()}) == 0;
}

bool UpdateDesktopDatabase(const fs::path& applicationsFolder) {
  int rc = RunProgram({"update-desktop-database", applicationsFolder.string()});
  // A missing program can show in two ways: the spawn fails, which RunProgram reports as -1, or
  // the child is created, cannot execute the program and exits with 127.
  return rc == 0 || rc == 127 || rc == -1;
}

}  // namespace cw::xdg
