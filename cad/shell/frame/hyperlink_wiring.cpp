/*
 * Connects a session's hyperlink commands to the frame, the option bar and the desktop.
 * InstallHyperlinkWiring builds the commands, fills their hooks, registers them with the session's
 * document commands and stores them in a map keyed by the session's address. SessionHyperlinks
 * finds them there, and TrackHyperlinkCursor hands them the mouse position while the browse
 * command runs. When the commands open a link, the openTarget hook leads back to OpenTarget, which
 * picks the way to open it.
 */
#include "cad/shell/frame/hyperlink_wiring.h"

#include <QFileInfo>
#include <QMessageBox>

#include <map>
#include <memory>

#include "cad/commands/context_commands.h"
#include "cad/commands/hyperlink_commands.h"
#include "cad/engine/hyperlink.h"
#include "cad/engine/option_bar_model.h"
#include "cad/res/ids/command_ids.h"
#include "cad/session/draw_session.h"
#include "cad/shell/dialogs/context_dlgs.h"
#include "cad/shell/dialogs/link_dlg.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/view/draw_view.h"
#include "cad/tools/external/ext_helpers.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// The map owns the commands; a pointer from SessionHyperlinks is borrowed and ends with its entry.
std::map<DrawSession*, std::unique_ptr<HyperlinkCommands>>& Registry() {
  static std::map<DrawSession*, std::unique_ptr<HyperlinkCommands>> links;
  return links;
}

// Addresses (http, https, ftp, mailto) go to the desktop; kind 0 names a
// file or a program: a program runs only after the user agreed to its full
// path, a document opens with the desktop's program for it.
void OpenTarget(CMainFrame& frame, int kind, const std::string& target) {
  std::string t = target;
  // The prefix test keeps an address that already carries the scheme from getting it twice.
  if (kind == LINK_KIND_MAIL && t.rfind("mailto:", 0) != 0) t = "mailto:" + t;
  const QString text = QString::fromStdString(cw::Cp932ToUtf8(t));
  if (kind == LINK_KIND_MAIL || kind == LINK_KIND_WEB || ExtIsUrl(t)) {
    ExtShellOpen(text);
    return;
  }
  const std::string path = t.rfind("file://", 0) == 0 ? t.substr(7) : t;
  const QFileInfo info(QString::fromStdString(cw::Cp932ToUtf8(path)));
  if (info.isFile() && info.isExecutable()) {
    if (QMessageBox::question(&frame, QStringLiteral("Tevara7"),
                              QStringLiteral("次のプログラムを実行しますか？\n%1")
                                  .arg(info.absoluteFilePath())) == QMessageBox::Yes)
      ExtRunProcess(info.absoluteFilePath(), {}, false);
    // Leaves on either answer, so a declined program does not fall through to the document branch.
    return;
  }
  OpenContextLink(ClassifyLinkTarget(t), DesktopLinkOpener(&frame));
}

}  // namespace

void InstallHyperlinkWiring(CMainFrame& frame, CDrawView& view) {
  DrawSession& session = view.Session();
  if (SessionHyperlinks(session)) return;  // once per session
  auto links = std::make_unique<HyperlinkCommands>(session.engine, session.snap, session.selection);
  HyperlinkHooks& k = links->Hooks();
  CMainFrame* f = &frame;
  OptionBarModel& bar = frame.OptionBar();
  // The hooks take addresses, not copies, so later changes to the bar's link mode or the display
  // settings show through them.
  k.linkMode = &bar.values.nLinkMode;
  k.display = &session.settings.display;
  k.runDialog = [f](CLinkDlgData& d) { return RunLinkDialog(d, f); };
  k.showCounts = [&bar](const std::string& counts, bool browseEnabled) {
    bar.SetOptionBarItemText(kLinkCountsText, counts);
    bar.EnableOptionBarItem(kLinkBrowseButton, browseEnabled);
  };
  k.openTarget = [f](int kind, const std::string& target) { OpenTarget(*f, kind, target); };
  DrawSession* s = &session;
  k.setLinkCursor = [s](bool link) { s->engine.Host().SetCursor(link ? 137 : 0); };
  k.showPromptText = [f](const std::string& text) {
    f->SetMessagePaneText(QString::fromStdString(cw::Cp932ToUtf8(text)));
  };
  k.linkColourShown = [s] {
    return s->settings.display.crSelected != s->settings.display.crErase;
  };
  links->Register(session.docCommands);
  // Ownership moves to the map here, so this comes after the hooks and Register, which still go
  // through links.
  Registry()[&session] = std::move(links);
  // The commands go with the view that owns the session.
  QObject::connect(&view, &QObject::destroyed, [s] { Registry().erase(s); });
}

HyperlinkCommands* SessionHyperlinks(DrawSession& session) {
  auto it = Registry().find(&session);
  return it == Registry().end() ? nullptr : it->second.get();
}

void TrackHyperlinkCursor(DrawSession& session, const tagBPOINT& world) {
  if (session.engine.nCommand != ID_OPEN_HYPERLINK) return;
  if (HyperlinkCommands* links = SessionHyperlinks(session)) links->TrackHyperlink(world);
}

}  // namespace tv
