/*
 * Looks up an executable beside the running one and then on PATH, starts it detached, and words
 * each failure for the caller to show. A miss travels as an empty path, which StartFamilyProgram
 * turns into a message and false. Files and folders go to xdg-open instead, where a failure shows
 * either at once as a false return or later through a callback when the opener ends.
 */
#include "launcher/family_programs.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <cstdlib>
#include <string>
#include <system_error>

namespace cw::launcher {
namespace fs = std::filesystem;

namespace {

// The error_code overload makes a missing or unreadable path count as no instead of throwing. The
// regular-file test is needed because a folder can pass X_OK too.
bool IsExecutableFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

}  // namespace

fs::path OwnProgramFolder() {
  std::error_code ec;
  // Linux's link to the running executable, so the result depends neither on argv[0] nor on the
  // working folder.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path();
}

fs::path FindFamilyProgram(std::string_view name, const fs::path& folder, const char* pathList) {
  // A slash could lead out of the folder searched: joining an absolute name with "/" drops the
  // folder altogether.
  if (name.empty() || name.find('/') != std::string_view::npos) return {};
  const fs::path own = folder.empty() ? OwnProgramFolder() : folder;
  if (!own.empty() && IsExecutableFile(own / std::string(name))) return own / std::string(name);
  const char* list = pathList ? pathList : std::getenv("PATH");
  if (!list) return {};
  const std::string text(list);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(':', start);
    if (end == std::string::npos) end = text.size();
    const std::string dir = text.substr(start, end - start);
    // Only absolute folders: an empty or relative entry would name the
    // working folder, which is not where programs are looked for.
    if (!dir.empty() && dir.front() == '/') {
      const fs::path candidate = fs::path(dir) / std::string(name);
      if (IsExecutableFile(candidate)) return candidate;
    }
    // Steps over the colon. For "/a:/b" the entries start at 0 and 3; the last one ends at 5,
    // start becomes 6 and the loop stops.
    start = end + 1;
  }
  return {};
}

QString ProgramNotFoundText(std::string_view name, const fs::path& folder) {
  const fs::path own = folder.empty() ? OwnProgramFolder() : folder;
  // One arg() call with both values fills the places in a single pass, so a "%2" inside the name
  // is not replaced.
  return QStringLiteral("%1 が見つかりません。\n%2 にも PATH のフォルダーにもありません。")
      .arg(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), Q(own));
}

QString ProgramNotStartedText(const fs::path& program) {
  return Q(program) + QStringLiteral("\nプログラムを起動できませんでした。");
}

bool StartFamilyProgram(std::string_view name, const QStringList& args, QString* message, const fs::path& folder) {
  const fs::path program = FindFamilyProgram(name, folder);
  if (program.empty()) {
    if (message) *message = ProgramNotFoundText(name, folder);
    return false;
  }
  if (!QProcess::startDetached(Q(program), args)) {
    if (message) *message = ProgramNotStartedText(program);
    return false;
  }
  return true;
}

bool OpenWithDesktop(const QString& fileOrUrl, std::function<void()> failed) {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  // failed is not called here: the false return alone tells the caller.
  if (opener.isEmpty() || fileOrUrl.isEmpty()) return false;
  auto* proc = new QProcess(QCoreApplication::instance());
  // The opener's words go where this program's go; a pipe of ours could
  // outlive us in the program it starts.
  proc->setProcessChannelMode(QProcess::ForwardedChannels);
  proc->setStandardInputFile(QProcess::nullDevice());
  proc->setProgram(opener);
  proc->setArguments({fileOrUrl});
  QObject::connect(proc, &QProcess::finished, proc, [proc, failed](int code, QProcess::ExitStatus status) {
    proc->deleteLater();
    if ((status != QProcess::NormalExit || code != 0) && failed) failed();
  });
  proc->start();
  // Blocks the caller for up to five seconds.
  if (!proc->waitForStarted(5000)) {
    // Disconnected before the kill, so that the end of the process does not call failed on top of
    // the false return.
    proc->disconnect();
    proc->kill();
    proc->deleteLater();
    return false;
  }
  return true;
}

QString FolderNotOpenedText(const QString& folder) {
  return QStringLiteral("フォルダを開けませんでした。\nフォルダ: ") + folder;
}

void OpenFolderOnDesktop(const QString& folder, const std::function<bool(const QString&)>& opener,
                         std::function<void(const QString& message)> say) {
  const QString text = FolderNotOpenedText(folder);
  // Holds copies of say and text, as it may run from the event loop after this function has
  // returned.
  auto failed = [say, text] {
    if (say) say(text);
  };
  // An opener passed in reports by its return value only; the desktop's opener also gets failed
  // for a later failure.
  const bool started = opener ? opener(folder) : OpenWithDesktop(folder, failed);
  if (!started) failed();
}

}  // namespace cw::launcher
