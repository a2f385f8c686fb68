// The shell's part of the entity context menu's entries.

#include "cad/shell/dialogs/context_dlgs.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

#include "cad/commands/context_commands.h"
#include "cad/shell/dialogs/param_dlgs.h"
#include "platform/cp932.h"

namespace tv {

namespace {

QString FromCp932(const std::string& s) { return QString::fromStdString(cw::Cp932ToUtf8(s)); }

}  // namespace

LinkOpener DesktopLinkOpener(QWidget* parent) {
  LinkOpener o;
  o.refuse = [parent](const QString& text) {
    QMessageBox::warning(parent, QStringLiteral("Tevara7"), text);
  };
  o.confirm = [parent](const QString& text) {
    // No is the default button, so pressing Enter at once does not open the link.
    return QMessageBox::question(parent, QStringLiteral("Tevara7"), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
  };
  o.openUrl = [](const QString& url) { return QDesktopServices::openUrl(QUrl(url)); };
  o.openFile = [](const QString& path) {
    // The path is passed as a separate argument with no shell in between, so spaces need no
    // quoting. The result tells only whether xdg-open started.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
  };
  return o;
}

// Returns true only when the opener reports success; an unset callback, a refusal or a link of
// kind None gives false.
bool OpenContextLink(const LinkRequest& link, const LinkOpener& opener) {
  const QString target = FromCp932(link.target);
  switch (link.kind) {
    case LinkKind::Web:
    case LinkKind::Mail:
      return opener.openUrl && opener.openUrl(target);
    case LinkKind::File: {
      const QFileInfo info(QDir::cleanPath(target));
      // A relative target is resolved against the process's current directory, and the messages
      // show this full path.
      const QString full = info.absoluteFilePath();
      if (!info.exists()) {
        if (opener.refuse) opener.refuse(full + QStringLiteral("\nファイルが見つかりません。"));
        return false;
      }
      // A program or a desktop entry would be run, not opened.
      if ((info.isFile() && info.isExecutable()) ||
          info.suffix().compare(QStringLiteral("desktop"), Qt::CaseInsensitive) == 0) {
        // Reached for an executable regular file or a .desktop suffix in any letter case. A
        // directory is not a file to isFile, so its execute permission does not stop it here.
        if (opener.refuse) opener.refuse(full + QStringLiteral("\nプログラムは開けません。"));
        return false;
      }
      // An unset confirm callback counts as a no.
      if (!opener.confirm || !opener.confirm(full + QStringLiteral("\nを開きますか？")))
        return false;
      return opener.openFile && opener.openFile(full);
    }
    case LinkKind::None:
      break;
  }
  return false;
}

void InstallContextCommandServices(ContextCommands& commands, QWidget* parent) {
  ContextCommandHooks& k = commands.Hooks();
  k.copyToClipboard = [](const std::string& text) {
    QClipboard* clip = QGuiApplication::clipboard();
    if (!clip) return false;
    clip->setText(FromCp932(text));
    return true;
  };
  k.openLink = [parent](const LinkRequest& link) {
    // The hook drops the result; for files, the opener's message boxes tell the user about a
    // refusal.
    OpenContextLink(link, DesktopLinkOpener(parent));
  };
  k.runDivisionDialog = [parent](int* count, const tagBPOINT&) {
    CDivideDlg dlg(*count, parent);
    // On a cancel the caller's count is left untouched and 2 is returned.
    if (dlg.exec() != QDialog::Accepted) return 2;
    *count = dlg.m_nCount;
    return 1;
  };
}

}  // namespace tv
