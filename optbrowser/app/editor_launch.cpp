/*
 * Finds the desktop's text editor and starts it detached. The path runs from the MIME query to a
 * desktop id, to the desktop file, to its Exec line, to an argument list whose first item is the
 * program. An empty result at any step travels on and ends as false in OpenFile. The query, the
 * folders and the start are public members filled by the constructor, so they can be replaced
 * before use.
 */
#include "optbrowser/app/editor_launch.h"

#include <QProcess>
#include <fstream>
#include <sstream>

#include "browser/core/assoc.h"
#include "platform/xdg_desktop.h"

namespace fs = std::filesystem;

namespace orvix {
namespace {

std::string RunMimeQuery() {
  QProcess p;
  p.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                        QStringLiteral("text/plain")});
  if (!p.waitForStarted(3000)) return {};
  // The caller is blocked while waiting, so a hanging query is killed after five seconds. The
  // short wait that follows lets the process end before its QProcess is destroyed.
  if (!p.waitForFinished(5000)) {
    p.kill();
    p.waitForFinished(1000);
    return {};
  }
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
  return p.readAllStandardOutput().trimmed().toStdString();
}

}  // namespace

EditorLauncher::EditorLauncher() {
  queryDefault = RunMimeQuery;
  // The user's own data folder comes first, so an entry there wins over a system one of the same
  // id.
  applicationFolders.push_back(cw::xdg::DataHome() / "applications");
  for (const auto& d : cw::xdg::DataDirs()) applicationFolders.push_back(d / "applications");
  startDetached = [](const QString& program, const QStringList& args) {
    return QProcess::startDetached(program, args);
  };
}

fs::path EditorLauncher::DesktopFileOfId(const std::string& id) const {
  // An absolute id would replace the folder when joined to it, and ".." could lead out of it.
  if (id.empty() || id.find("..") != std::string::npos || id.front() == '/') return {};
  for (const auto& dir : applicationFolders) {
    std::error_code ec;
    fs::path direct = dir / id;
    if (fs::is_regular_file(direct, ec)) return direct;
    // "a-b-c.desktop" may stand as a/b-c.desktop, a/b/c.desktop ...
    std::string rel = id;
    // Hyphens turn into slashes from left to right and stay changed: "a-b-c.desktop" is tried as
    // a/b-c.desktop, then a/b/c.desktop, but not as a-b/c.desktop. All forms are tried in one
    // folder before the next folder is searched.
    for (size_t i = 0; i < rel.size(); ++i) {
      if (rel[i] != '-') continue;
      rel[i] = '/';
      fs::path p = dir / rel;
      if (fs::is_regular_file(p, ec)) return p;
    }
  }
  return {};
}

std::string EditorLauncher::EditorExec() const {
  fs::path entry;
  const std::string id = queryDefault ? queryDefault() : std::string();
  if (!id.empty()) entry = DesktopFileOfId(id);
  // Also reached when the query named an id that has no desktop file in the folders.
  if (entry.empty()) {
    // No answer from the query: the shared MIME rules of the browser.
    lm::AssocLookup lookup;
    entry = lookup.DesktopEntryFor("text/plain");
  }
  if (entry.empty()) return {};
  std::ifstream in(entry, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  auto exec = cw::xdg::ReadDesktopKey(text.str(), "Desktop Entry", "Exec");
  return exec ? *exec : std::string();
}

std::vector<std::string> EditorArgumentsOfExec(const std::string& exec, const std::string& file) {
  return lm::ExecArguments(exec, file);
}

std::vector<std::string> EditorLauncher::Arguments(const std::string& file) const {
  const std::string exec = EditorExec();
  if (exec.empty()) return {};
  return EditorArgumentsOfExec(exec, file);
}

bool EditorLauncher::OpenFile(const std::string& file) const {
  const auto args = Arguments(file);
  if (args.empty() || args[0].empty() || !startDetached) return false;
  QStringList rest;
  // The arguments are passed as a list, so spaces or shell characters in a file name need no
  // quoting.
  for (size_t i = 1; i < args.size(); ++i) rest << QString::fromStdString(args[i]);
  return startDetached(QString::fromStdString(args[0]), rest);
}

bool EditorLauncher::OpenNew() const { return OpenFile(std::string()); }

}  // namespace orvix
