/*
 * Creates or refreshes an archive from the selected files, or hands them to the mail program. The
 * two command handlers take their paths from SelectedPaths; MakeArchive then either refreshes the
 * first path in place or asks for a target name and adds the members, zip through the Zip
 * functions and other names through the lha program. The save dialog and both ways of starting a
 * program go through one shared hook table.
 */
#include "browser/app/archive_cmd.h"

#include <QApplication>
#include <QFileDialog>
#include <QProcess>
#include <sys/stat.h>

#include "browser/app/file_list_view.h"
#include "browser/app/main_frame.h"
#include "browser/app/viewer_app.h"
#include "browser/app/viewer_commands.h"
#include "browser/core/archive.h"

namespace lm {
namespace {

QStringList ToList(const std::vector<std::string>& v) {
  QStringList out;
  for (const auto& s : v) out << QString::fromStdString(s);
  return out;
}

// stat follows symbolic links, so a link whose target is gone counts as absent.
bool Exists(const std::string& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0;
}

const char* const kLzhInvalid = "UNLHA32.DLL が無効です。";

}  // namespace

// The table is handed out by reference, so a hook replaced by a caller stays replaced for later
// calls.
ArchiveHooks& ArchiveHooksOf() {
  static ArchiveHooks hooks{
      [](QWidget* parent, const QString& folder, const QStringList& filters, const QString& suffix) {
        QFileDialog d(parent, QStringLiteral("書庫を作成・更新"), folder);
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setNameFilters(filters);
        d.setDefaultSuffix(suffix);
        return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().front() : QString();
      },
      [](const QString& program, const QStringList& args, const QString& folder) {
        QProcess p;
        p.setWorkingDirectory(folder);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        if (!p.waitForStarted()) return -1;
        // Waits in slices of 50 ms so that windows keep repainting while the program runs; user
        // input is held back, so no second command starts meanwhile.
        while (!p.waitForFinished(50)) {
          QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
          // waitForFinished also returns false for a process that has already ended, for instance
          // during processEvents; without this test the loop would not stop.
          if (p.state() == QProcess::NotRunning) break;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
      },
      [](const QString& program, const QStringList& args) { return QProcess::startDetached(program, args); },
  };
  return hooks;
}

std::vector<std::string> SelectedPaths(CViewerApp& app) {
  if (app.Settings().paneCount == 0 && app.FileList()) return app.FileList()->GetSelectedPaths();
  // The preview panes keep the selection of the files they show, in index
  // order, as the commands on the selection read it.
  if (CViewerCommands* c = app.Commands(); c && app.Settings().paneCount > 0 && app.Panes())
    return c->SelectedPaths();
  return app.Files().GetSelectedPaths();
}

// Returns the bare name of an archive newly made in the current folder, "|" and the name after a
// refresh, and otherwise an empty string, as on cancel or when the target existed before.
std::string MakeArchive(CViewerApp& app, const std::vector<std::string>& paths) {
  if (paths.empty()) return {};
  ArchiveHooks& h = ArchiveHooksOf();
  const bool haveLha = ProgramOnPath("lha");
  const std::string folder = app.Settings().curFolder;
  ArchiveRequest req{paths, folder};
  const int refresh = RefreshKind(req);
  if (refresh) {
    const std::string& path = paths.front();
    const std::string name = path.substr(path.rfind('/') + 1);
    if (refresh == 1) {
      std::string error;
      if (!ZipRefresh(path, folder, &error)) app.showMessage(QString::fromStdString(error));
    } else {
      if (!haveLha) {
        app.showMessage(QString::fromUtf8(kLzhInvalid));
        return {};
      }
      std::vector<ArchiveMember> members;
      std::vector<std::string> names;
      // Takes only file members that still exist in the folder; the paths are joined without a
      // separator, so curFolder must end in a slash.
      if (ListArchive(path, members))
        for (const auto& m : members)
          if (!m.directory && IsSafeMemberName(folder, m.name) && Exists(folder + m.name)) names.push_back(m.name);
      if (!names.empty()) h.run(QStringLiteral("lha"), ToList(LhaUpdateArgs(path, names)), QString::fromStdString(folder));
    }
    return "|" + name;
  }
  const std::vector<std::string> names = MemberNames(req);
  QStringList filters{QStringLiteral("ZIP書庫ファイル(*.zip)")};
  if (haveLha) filters << QStringLiteral("LZH書庫ファイル(*.lzh)");
  filters << QStringLiteral("すべてのファイル(*)");
  const QString chosen = h.saveName(app.Frame(), QString::fromStdString(folder), filters, QStringLiteral("zip"));
  if (chosen.isEmpty()) return {};
  const std::string target = chosen.toStdString();
  // Must be read before writing, since afterwards a new archive and an updated one look alike.
  const bool existed = Exists(target);
  const bool zip = chosen.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive);
  if (zip) {
    std::string error;
    if (!ZipUpdate(target, folder, names, &error)) {
      app.showMessage(QString::fromStdString(error));
      return {};
    }
  } else {
    if (!haveLha) {
      app.showMessage(QString::fromUtf8(kLzhInvalid));
      return {};
    }
    std::vector<std::string> safe;
    for (const auto& n : names)
      if (IsSafeMemberName(folder, n)) safe.push_back(n);
    h.run(QStringLiteral("lha"), ToList(LhaUpdateArgs(target, safe)), QString::fromStdString(folder));
  }
  const auto slash = target.rfind('/');
  // With folder "/a/", a new "/a/x.lzh" gives "x.lzh", while "/b/x.lzh" gives an empty string.
  if (!existed && slash != std::string::npos && target.substr(0, slash + 1) == folder && Exists(target))
    return target.substr(slash + 1);
  return {};
}

void SendMail(CViewerApp& app, const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  if (!ProgramOnPath("xdg-email")) {
    app.showMessage(QStringLiteral("メール システムを読み込めません。"));
    return;
  }
  // Started detached, so the browser does not wait for the mail program.
  ArchiveHooksOf().start(QStringLiteral("xdg-email"), ToList(MailArgs(paths)));
}

void OnArchive(CViewerApp& app) {
  const std::string r = MakeArchive(app, SelectedPaths(app));
  // A refresh adds no file to the folder, so the "|" result needs no reload.
  if (!r.empty() && r[0] != '|') app.LoadFolder();
}

void OnSendMail(CViewerApp& app) { SendMail(app, SelectedPaths(app)); }

}  // namespace lm
