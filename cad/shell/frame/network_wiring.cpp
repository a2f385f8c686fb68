/*
 * Connects the update check, web transformations and FTP opening to the main frame's message boxes
 * and message pane. InstallNetworkWiring stores callbacks in the help object, the web runner and
 * the application's command map, and the helpers above it run when these are called. The callbacks
 * hold the frame by pointer, so the process-wide ones are cleared when the frame is destroyed. The
 * agreed hosts and the FTP passwords live in shared objects that the callbacks keep alive between
 * runs.
 */
#include "cad/shell/frame/network_wiring.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <set>

#include "cad/engine/draw_context.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/file_commands.h"
#include "cad/shell/frame/help.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/settings/fs_paths.h"
#include "cad/shell/widgets/dialog_base.h"
#include "cad/tools/external/ext_helpers.h"
#include "cad/tools/external/ext_web_hook.h"
#include "cad/tools/network/ftp_dialogs.h"
#include "cad/tools/network/update_check.h"
#include "cad/tools/network/web_transform.h"
#include "platform/cp932.h"
#include "platform/profile.h"

namespace tv {

namespace {

QString Title() { return QStringLiteral("Tevara7"); }

// The callbacks keep the frame's address, so the returned host must not be used after the frame is
// gone.
net::UpdateCheckHost UpdateHost(CMainFrame& frame) {
  net::UpdateCheckHost h;
  CMainFrame* f = &frame;
  h.askYesNo = [f](const QString& q) {
    return QMessageBox::question(f, Title(), q) == QMessageBox::Yes;
  };
  h.inform = [f](const QString& t) { QMessageBox::information(f, Title(), t); };
  h.warn = [f](const QString& t) { QMessageBox::warning(f, Title(), t); };
  h.openUrl = [](const QUrl& url) { return ExtShellOpen(url.toString()); };
  return h;
}

// Built anew for each check, so a changed address in the profile counts from the next check on.
// The limits are 10 seconds to connect, 30 seconds in total and 4096 bytes.
net::UpdateCheckSetup UpdateSetup(CDrawApp& app) {
  net::UpdateCheckSetup s;
  s.baseUrl = QString::fromStdString(UpdateBaseUrl(app));
  s.currentVersion = app.Settings().productVersion;
  s.fetch.connectTimeoutMs = 10000;
  s.fetch.totalTimeoutMs = 30000;
  s.fetch.maxBytes = 4096;
  return s;
}

void RunWeb(CMainFrame& frame, std::set<QString>& confirmedHosts,
            const cw::ext::WebRunRequest& request) {
  net::WebRunHooks hooks;
  // The set belongs to the caller and outlasts this run, which lets an agreement given once hold
  // for later runs.
  hooks.confirmedHosts = &confirmedHosts;
  CMainFrame* f = &frame;
  hooks.confirmSubmit = [f](const QString& provider, const QString& host) {
    QString text = QStringLiteral("図面のデータを次のWebサービスに送信します。\n");
    if (!provider.isEmpty()) text += QStringLiteral("提供: %1\n").arg(provider);
    // arg is applied to this piece alone, so a "%1" inside the provider's name is not replaced by
    // the host.
    text += QStringLiteral("接続先: %1\n\n送信しますか？").arg(host);
    return QMessageBox::question(f, Title(), text) == QMessageBox::Yes;
  };
  hooks.report = [f](const QString& t) { QMessageBox::warning(f, Title(), t); };
  // The request is copied so that absent hooks can be filled in; hooks the caller has set are
  // kept.
  cw::ext::WebRunRequest r = request;
  if (!r.abortRequested) r.abortRequested = [] { return IsDrawAbortRequested(); };
  if (!r.showPrompt)
    r.showPrompt = [f](const std::string& p) {
      // The prompt arrives in code page 932 and is converted to UTF-8 before Qt reads it.
      f->SetMessagePaneText(QString::fromStdString(cw::Cp932ToUtf8(p)));
    };
  QApplication::setOverrideCursor(Qt::WaitCursor);
  net::RunWebTransform(r, hooks);
  QApplication::restoreOverrideCursor();
}

void OnFtpOpen(CDrawApp& app, CMainFrame& frame, net::PasswordStore& passwords) {
  cw::Profile& profile = app.Profile();
  net::FtpDialogHooks hooks;
  hooks.tempFolder = app.Folders().tempFolder;
  std::error_code ec;
  // The configured folder is used only if it exists as a directory; otherwise the scratch folder
  // takes its place when there is one. The error_code form makes a failed lookup count as "no
  // directory" instead of throwing.
  if (hooks.tempFolder.empty() || !std::filesystem::is_directory(hooks.tempFolder, ec)) {
    if (const cw::TempDir* scratch = app.ScratchFolder()) hooks.tempFolder = scratch->Path().string();
  }
  // A file of no drawing type is saved where the user keeps drawings.
  hooks.saveFolder = FsDrawingStartFolder(app.Settings().values.folder.tvd);
  net::CFtpFileDlg dlg(net::LoadFtpSites(profile), passwords, hooks, &frame);
  dlg.SetActiveMode(profile.GetInt("FTP", "Active", 0) != 0);
  ApplyUiFontFace(&dlg);
  const int result = dlg.exec();
  // The list is kept whatever the dialog's end (a chosen site comes first).
  net::SaveFtpSites(profile, dlg.Sites());
  profile.WriteInt("FTP", "Active", dlg.ActiveMode() ? 1 : 0);
  // The sites and the mode are already stored here, so cancelling loses only the file choice.
  if (result != QDialog::Accepted || dlg.LocalPath().empty()) return;
  FileCommands* files = frame.Files();
  net::OpenFetchedDrawing(
      dlg.LocalPath(), dlg.RemoteName(),
      [files](const std::string& path, const std::string& title) {
        // Without file commands the open counts as failed.
        return files && files->OpenAsUntitled(path, title);
      },
      [files] {
        if (files) files->OnFileNew();
      });
}

}  // namespace

std::string UpdateBaseUrl(CDrawApp& app) {
  const std::string configured = app.Profile().GetString("Settings", "UpdateUrl", "");
  if (configured.rfind("https://", 0) == 0) return configured;
  return Help().makerSiteAddress;
}

bool DownloadLinkedWebScript(CMainFrame& frame, const std::string& url, std::string* localPath) {
  QString error;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool ok = net::DownloadWebScript(
      url, localPath, [&frame](const QString& p) { frame.SetMessagePaneText(p); }, &error);
  // The cursor and the message pane are reset before the warning, on success and failure alike.
  QApplication::restoreOverrideCursor();
  frame.SetMessagePaneText(QString());
  if (!ok) QMessageBox::warning(&frame, Title(), error);
  return ok;
}

void InstallNetworkWiring(CDrawApp& app, CMainFrame& frame) {
  CMainFrame* f = &frame;
  Help().checkForUpdate = [&app, f](bool reportFailure) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    net::UpdateCheckHost host = UpdateHost(*f);
    // The wait cursor goes before any message shows.
    const auto restore = [](auto fn) {
      return [fn](const auto& arg) {
        QApplication::restoreOverrideCursor();
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        return fn(arg);
      };
    };
    host.askYesNo = restore(host.askYesNo);
    host.inform = restore(host.inform);
    host.warn = restore(host.warn);
    const int opened = net::CheckForUpdate(reportFailure, UpdateSetup(app), host);
    QApplication::restoreOverrideCursor();
    return opened;
  };
  if (app.Settings().values.displays.Check_Update != 0 && app.showMessages) {
    // After start-up has settled; failures stay silent.
    QTimer::singleShot(3000, f, [&app, f] {
      net::CheckForUpdateInBackground(f, UpdateSetup(app), UpdateHost(*f));
    });
  }
  // The hosts agreed to for web transformations, asked once per host and
  // run; the FTP passwords typed or read from the keyring in this run.
  auto hosts = std::make_shared<std::set<QString>>();
  cw::ext::SetWebRunner([f, hosts](const cw::ext::WebRunRequest& r) { RunWeb(*f, *hosts, r); });
  auto passwords = std::make_shared<net::KeyringPasswordStore>();
  app.Commands().On(kCmdFtpOpen, [&app, f, passwords] { OnFtpOpen(app, *f, *passwords); });
  // The process-wide hooks point at this frame: they go with it.
  static CMainFrame* owner = nullptr;
  // The latest frame owns the hooks. If A and then B are installed, destroying A finds owner equal
  // to B and leaves B's hooks in place.
  owner = f;
  // When destroyed is emitted the frame's own part is already gone, so the pointer is only
  // compared here, not followed.
  QObject::connect(f, &QObject::destroyed, [f] {
    if (owner != f) return;
    owner = nullptr;
    Help().checkForUpdate = nullptr;
    cw::ext::SetWebRunner(nullptr);
  });
}

}  // namespace tv
