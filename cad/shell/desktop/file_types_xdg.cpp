/*
 * Finds which program the desktop opens a file type with, and installs or removes the program's
 * own types. A lookup goes from extension to MIME type, from type to the first installed desktop
 * entry, and from that entry's Exec line to the program. Registration writes the desktop entry
 * before it looks at default handlers, because the handler search accepts only ids whose desktop
 * file exists. No lookup result is cached, so each call reads the desktop's files again.
 */
#include "cad/shell/desktop/file_types_xdg.h"

#include <fstream>
#include <iterator>
#include <set>

#include "platform/xdg_desktop.h"

namespace tv {

namespace fs = std::filesystem;

const std::vector<ExtraFileType>& ExtraFileTypes() {
  static const std::vector<ExtraFileType> types = {
      {".tvb", "Tevara ﾊﾞｯｸｱｯﾌﾟ", 302, true},  {".pt", "Tevara 部品", 303, false},
      {".prm", "Tevara ﾊﾟﾗﾒﾄﾘｯｸ", 304, false}, {".tvn", "Tevara 連続印刷", 305, false},
      {".nvd", "Ysora 図面", 314, false},       {".tvd", "Tevara 図面", 301, true}};
  return types;
}

std::string TevaraMimeType(const std::string& extension) {
  std::string ext = extension;
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  // Only ASCII letters are folded, independent of the locale: ".TVD" gives
  // application/x-tevara-tvd.
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return "application/x-tevara-" + ext;
}

namespace {

// A file that can't be opened reads as empty text, so the lookups treat an absent list like one
// without entries.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::string();
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The + 1 skips the dot, so ".tvb" gives calderwyn-tvb.xml. Registering and unregistering both
// take the name from here, which keeps removal in step with what was written.
fs::path PackageFile(const ExtraFileType& t) {
  return cw::xdg::MimeFolder() / "packages" / ("calderwyn-" + std::string(t.extension + 1) + ".xml");
}

// Exec-line arguments (desktop-entry quoting: double quotes, backslash
// escapes inside them); false for an unterminated quote.
bool SplitExec(const std::string& exec, std::vector<std::string>* args) {
  args->clear();
  std::string cur;
  // any records that an argument has begun even if it has no characters yet: a pair of empty
  // quotes yields an empty argument, while a run of blanks yields none.
  bool in = false, quoted = false, any = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '\\' && i + 1 < exec.size()) {
        cur += exec[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        cur += c;
      }
      continue;
    }
    // A quote doesn't end the current argument, so a"b c"d becomes the single argument ab cd.
    if (c == '"') {
      quoted = true;
      any = true;
      continue;
    }
    if (c == ' ' || c == '\t') {
      if (any) args->push_back(cur);
      cur.clear();
      any = false;
      continue;
    }
    cur += c;
    any = true;
    (void)in;
  }
  // args may already hold the arguments before the open quote, so a caller must not use it after
  // false.
  if (quoted) return false;
  if (any) args->push_back(cur);
  return true;
}

// A doubled percent sign stands for a literal one and is stepped over as a pair, so "a%%f" has no
// field code but "a%f" has. A single percent sign at the very end doesn't count either.
bool HasFieldCode(const std::string& arg) {
  for (std::size_t i = 0; i + 1 < arg.size(); ++i) {
    if (arg[i] != '%') continue;
    if (arg[i + 1] == '%') {
      ++i;
      continue;
    }
    return true;
  }
  return false;
}

// The user's own folder comes first, so a user's desktop file hides a system one with the same id.
std::vector<fs::path> ApplicationFolders() {
  std::vector<fs::path> out{cw::xdg::ApplicationsFolder()};
  for (const fs::path& d : cw::xdg::DataDirs()) out.push_back(d / "applications");
  return out;
}

// Returns an empty path when nothing is found. An id containing a slash is refused, which keeps
// the search directly inside the application folders. The error code overload keeps an unreadable
// folder from throwing.
fs::path FindDesktopFile(const std::string& id) {
  if (id.empty() || id.find('/') != std::string::npos) return {};
  std::error_code ec;
  for (const fs::path& dir : ApplicationFolders()) {
    const fs::path f = dir / id;
    if (fs::is_regular_file(f, ec)) return f;
  }
  return {};
}

// The ids of a "type=a;b;" line in a group of a key file.
std::vector<std::string> ListOf(const std::string& text, const std::string& group,
                                const std::string& type) {
  std::vector<std::string> out;
  const auto value = cw::xdg::ReadDesktopKey(text, group, type);
  if (!value) return out;
  std::size_t at = 0;
  while (at < value->size()) {
    std::size_t end = value->find(';', at);
    if (end == std::string::npos) end = value->size();
    // Empty pieces are dropped: "a;;b;" gives a and b, and the closing semicolon adds nothing.
    if (end > at) out.push_back(value->substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// Each line of a subclasses file is a type, a blank and one parent, so a type with several parents
// has several lines. The folders' results are joined, and a parent may appear more than once.
std::vector<std::string> ParentsOf(const std::string& type) {
  std::vector<std::string> out;
  std::vector<fs::path> mimeDirs{cw::xdg::MimeFolder()};
  for (const fs::path& d : cw::xdg::DataDirs()) mimeDirs.push_back(d / "mime");
  for (const fs::path& d : mimeDirs) {
    const std::string text = ReadText(d / "subclasses");
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(at, end - at);
      at = end + 1;
      const std::size_t sp = line.find(' ');
      if (sp != std::string::npos && line.substr(0, sp) == type) out.push_back(line.substr(sp + 1));
    }
  }
  // Text types count as children of text/plain even when no database says so, which lets a text
  // editor open them.
  if (type.rfind("text/", 0) == 0 && type != "text/plain") out.push_back("text/plain");
  return out;
}

// The first installed desktop entry for one type, by the MIME-apps order.
std::string HandlerOfType(const std::string& type) {
  std::vector<fs::path> lists{cw::xdg::ConfigHome() / "mimeapps.list"};
  for (const fs::path& d : cw::xdg::ConfigDirs()) lists.push_back(d / "mimeapps.list");
  lists.push_back(cw::xdg::ApplicationsFolder() / "mimeapps.list");
  for (const fs::path& d : cw::xdg::DataDirs()) lists.push_back(d / "applications" / "mimeapps.list");
  // A list may name a program that is no longer installed. Such an id is passed over and the
  // search goes on to the next id or list.
  for (const fs::path& l : lists)
    for (const std::string& id : ListOf(ReadText(l), "Default Applications", type))
      if (!FindDesktopFile(id).empty()) return id;
  // The caches are read only after every mimeapps.list has failed, so a chosen default in any
  // folder wins over a program that merely supports the type.
  for (const fs::path& dir : ApplicationFolders())
    for (const std::string& id : ListOf(ReadText(dir / "mimeinfo.cache"), "MIME Cache", type))
      if (!FindDesktopFile(id).empty()) return id;
  return std::string();
}

// Searches breadth first: the type itself, then its parents, then theirs, so the closest type with
// a handler wins. seen stops loops in the subclass data and repeated parents, and the limit of 32
// bounds the queue positions visited.
std::string HandlerWithParents(const std::string& type) {
  std::vector<std::string> queue{type};
  std::set<std::string> seen;
  for (std::size_t i = 0; i < queue.size() && i < 32; ++i) {
    if (!seen.insert(queue[i]).second) continue;
    const std::string id = HandlerOfType(queue[i]);
    if (!id.empty()) return id;
    for (const std::string& p : ParentsOf(queue[i])) queue.push_back(p);
  }
  return std::string();
}

}  // namespace

std::string MimeTypeOfExtension(const std::string& extension) {
  std::string ext = Lower(extension);
  if (!ext.empty() && ext[0] != '.') ext.insert(0, ".");
  // The program's own types are answered from the table, so they resolve even before their
  // packages are registered.
  for (const ExtraFileType& t : ExtraFileTypes())
    if (ext == t.extension) return TevaraMimeType(ext);
  std::vector<fs::path> mimeDirs{cw::xdg::MimeFolder()};
  for (const fs::path& d : cw::xdg::DataDirs()) mimeDirs.push_back(d / "mime");
  const std::string glob = "*" + ext;
  for (const fs::path& d : mimeDirs) {
    const std::string text = ReadText(d / "globs2");
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(at, end - at);
      at = end + 1;
      if (line.empty() || line[0] == '#') continue;
      // weight:type:glob[:flags]
      const std::size_t a = line.find(':');
      const std::size_t b = a == std::string::npos ? a : line.find(':', a + 1);
      if (b == std::string::npos) continue;
      std::string g = line.substr(b + 1);
      const std::size_t c = g.find(':');
      if (c != std::string::npos) g.erase(c);
      if (Lower(g) == glob) return line.substr(a + 1, b - a - 1);
    }
  }
  // Lets FindTextEditor work on a system whose MIME databases give no glob for .txt.
  if (ext == ".txt") return "text/plain";
  return std::string();
}

bool ReadOpenCommandProgram(const std::string& exec, std::string* path, std::string* name) {
  path->clear();
  name->clear();
  std::vector<std::string> args;
  if (!SplitExec(exec, &args) || args.empty() || args[0].empty()) return false;
  // Only the program argument is tested; field codes in later arguments don't matter here. For
  // "/opt/ed/draw.bin %f" the path is /opt/ed/draw.bin and the name DRAW.
  if (HasFieldCode(args[0])) return false;
  *path = args[0];
  std::string title = fs::path(*path).stem().string();
  for (char& c : title)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  *name = title;
  return true;
}

bool FindAssociatedProgram(const std::string& extension, std::string* path, std::string* name,
                           std::string* desktopId) {
  // The results are emptied first, so a failure at the type or handler step can't leave values
  // from an earlier call.
  path->clear();
  name->clear();
  if (desktopId) desktopId->clear();
  const std::string type = MimeTypeOfExtension(extension);
  if (type.empty()) return false;
  const std::string id = HandlerWithParents(type);
  if (id.empty()) return false;
  const auto exec = cw::xdg::ReadDesktopKey(ReadText(FindDesktopFile(id)), "Desktop Entry", "Exec");
  if (!exec || !ReadOpenCommandProgram(*exec, path, name)) return false;
  // Set only once the Exec line has yielded a program, so a filled id comes with a usable path.
  if (desktopId) *desktopId = id;
  return true;
}

bool FindTextEditor(std::string* path, std::string* name, std::string* desktopId) {
  return FindAssociatedProgram(".txt", path, name, desktopId);
}

std::vector<std::string> DesktopEntryCommand(const std::string& desktopId, const fs::path& file) {
  const auto exec =
      cw::xdg::ReadDesktopKey(ReadText(FindDesktopFile(desktopId)), "Desktop Entry", "Exec");
  std::vector<std::string> args;
  if (!exec || !SplitExec(*exec, &args) || args.empty() || HasFieldCode(args[0])) return {};
  std::vector<std::string> out;
  bool placed = false;
  for (const std::string& a : args) {
    // A file code standing alone is replaced by exactly one argument, so blanks in the path can't
    // split it. The list forms %F and %U also get just this one file.
    if (a == "%f" || a == "%F" || a == "%u" || a == "%U") {
      out.push_back(a == "%u" || a == "%U" ? "file://" + file.string() : file.string());
      placed = true;
      continue;
    }
    if (HasFieldCode(a)) continue;  // %i, %c, %k and the deprecated ones
    std::string v;
    // Turns each doubled percent sign into one: "50%%" becomes "50%".
    for (std::size_t i = 0; i < a.size(); ++i) {
      v += a[i];
      if (a[i] == '%' && i + 1 < a.size() && a[i + 1] == '%') ++i;
    }
    out.push_back(v);
  }
  // An entry that names no place for the file gets it as the last argument.
  if (!placed) out.push_back(file.string());
  return out;
}

FileTypeRegistration RegisterExtraFileTypes(const fs::path& program) {
  FileTypeRegistration r;
  bool packages = false;
  for (const ExtraFileType& t : ExtraFileTypes()) {
    cw::xdg::MimeTypeDef def;
    def.type = TevaraMimeType(t.extension);
    def.comment = t.description;
    def.globs = {std::string("*") + t.extension};
    def.icon = "calderwyn-tevara-" + std::string(t.extension + 1);
    const auto w = cw::xdg::WriteFileIfChanged(PackageFile(t), cw::xdg::MimePackageXml({def}));
    if (w == cw::xdg::WriteResult::Failed) r.ok = false;
    // Only a real change asks for the database update below, so a repeated run stays cheap. A
    // failed write clears ok but doesn't stop the remaining types.
    if (w == cw::xdg::WriteResult::Written) {
      packages = true;
      ++r.filesWritten;
    }
  }
  if (packages && !cw::xdg::UpdateMimeDatabase()) r.ok = false;

  cw::xdg::DesktopEntry e;
  e.name = "Tevara7";
  e.comment = "建築図面の作図";
  e.exec = {program.string(), "%f"};
  e.icon = "calderwyn-tevara7";
  e.categories = {"Graphics", "2DGraphics", "VectorGraphics"};
  e.startupWmClass = "Tevara7";
  // With the present table this claims .tvb and .tvd; the other types get a MIME package but no
  // handler.
  for (const ExtraFileType& t : ExtraFileTypes())
    if (t.openCommand) e.mimeTypes.push_back(TevaraMimeType(t.extension));
  const auto w = cw::xdg::WriteFileIfChanged(cw::xdg::ApplicationsFolder() / kTevaraDesktopId,
                                             cw::xdg::DesktopEntryText(e));
  if (w == cw::xdg::WriteResult::Failed) r.ok = false;
  if (w == cw::xdg::WriteResult::Written) {
    ++r.filesWritten;
    cw::xdg::UpdateDesktopDatabase();
  }
  // A type nobody opens yet gets ours; a user's choice stays.
  for (const ExtraFileType& t : ExtraFileTypes()) {
    if (!t.openCommand) continue;
    const std::string type = TevaraMimeType(t.extension);
    // Asks for the type alone, not its parents: a handler that merely opens a parent type doesn't
    // keep ours from being set. Our own id from an earlier run also counts as a handler, so
    // nothing is written again.
    if (!HandlerOfType(type).empty()) continue;
    const auto d = cw::xdg::SetDefaultHandler(type, kTevaraDesktopId);
    if (d == cw::xdg::WriteResult::Failed) r.ok = false;
    if (d == cw::xdg::WriteResult::Written) ++r.filesWritten;
  }
  // The desktop's generic opener asks `file`, which knows the drawings only
  // as compound files: they open here unless the user chose otherwise.
  const auto c = cw::xdg::SetDefaultHandlerIfNone(cw::xdg::kUnnamedCompoundFileType, kTevaraDesktopId);
  if (c == cw::xdg::WriteResult::Failed) r.ok = false;
  if (c == cw::xdg::WriteResult::Written) ++r.filesWritten;
  return r;
}

void UnregisterFileTypes() {
  bool packages = false;
  for (const ExtraFileType& t : ExtraFileTypes()) {
    if (cw::xdg::RemoveFileIfPresent(PackageFile(t))) packages = true;
    // Only types the program opens were given a handler, so only those are withdrawn. The handler
    // is removed by our id, as the user may have picked another program.
    if (t.openCommand) cw::xdg::RemoveHandler(TevaraMimeType(t.extension), kTevaraDesktopId);
  }
  cw::xdg::RemoveHandler(cw::xdg::kUnnamedCompoundFileType, kTevaraDesktopId);
  if (packages) cw::xdg::UpdateMimeDatabase();
  // Each database is rebuilt only if one of its source files was really removed.
  if (cw::xdg::RemoveFileIfPresent(cw::xdg::ApplicationsFolder() / kTevaraDesktopId))
    cw::xdg::UpdateDesktopDatabase();
}

}  // namespace tv
