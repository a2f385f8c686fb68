/*
 * Runs the launcher from the tray: a click builds a fresh menu, the chosen entry's command id goes
 * to OnCommand, and that starts a program, brings one forward through its socket, or sends out a
 * close. A peer server set up in the constructor lets other processes end the launcher too. That
 * can happen before a tray host has appeared, so tray_ is checked before each use.
 */
#include "launcher/main_wnd.h"

#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QTimer>

#include "launcher/family_programs.h"
#include "launcher/peer_link.h"
#include "launcher/peer_server.h"
#include "launcher/quick_menu.h"
#include "platform/profile.h"
#include "platform/temp_dir.h"

namespace cw::launcher {
namespace fs = std::filesystem;

namespace {

QIcon TrayIcon() {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0, 90, 170));
  p.setPen(Qt::NoPen);
  p.drawEllipse(1, 1, 14, 14);
  p.setPen(Qt::white);
  QFont f;
  f.setPixelSize(10);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, "H");
  return QIcon(pm);
}

}  // namespace

CMainWnd::CMainWnd(fs::path folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {
  message = [](const QString& text) { QMessageBox::warning(nullptr, QStringLiteral("Halvion7"), text); };
  // Calls message through the member at the time of the start, so replacing message also redirects
  // the texts reported here.
  start = [this](const fs::path& p) {
    std::error_code ec;
    if (!fs::exists(p, ec)) message(ProgramNotFoundText(p.filename().string(), p.parent_path()));
    else if (!QProcess::startDetached(QString::fromStdString(p.string()), {})) message(ProgramNotStartedText(p));
  };
  ListenForPeers();
}

CMainWnd::~CMainWnd() {
  if (tray_) tray_->hide();
  if (server_) server_->Close();  // removes the socket file
}

void CMainWnd::CreateTrayWindow() {
  if (tray_) return;
  // Without a tray host the method schedules itself again and leaves tray_ null; once tray_ is
  // set, a further call returns at the top.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    QTimer::singleShot(1000, this, [this] { CreateTrayWindow(); });
    return;
  }
  tray_ = new QSystemTrayIcon(TrayIcon(), this);
  tray_->setToolTip("Calderwyn Halvion7.02");
  connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    // Hosts that report every click as a context request show the
    // programs menu there; the exit entry is then the right-click one.
    if (r == QSystemTrayIcon::Trigger) ShowMenu(BuildProgramsMenu());
    else if (r == QSystemTrayIcon::Context) ShowMenu(BuildExitMenu());
  });
  tray_->show();
}

std::unique_ptr<CQuickMenu> CMainWnd::BuildProgramsMenu() {
  // QMenu::addMenu takes no ownership of a submenu, so option_ keeps it alive while the returned
  // menu is in use. The next call replaces it.
  option_ = std::make_unique<CQuickMenu>();
  bool any = option_->BuildOptionMenu(folder_);
  auto menu = std::make_unique<CQuickMenu>();
  menu->BuildProgramsMenu(folder_, any ? option_.get() : nullptr);
  return menu;
}

std::unique_ptr<CQuickMenu> CMainWnd::BuildExitMenu() {
  auto menu = std::make_unique<CQuickMenu>();
  menu->BuildExitMenu();
  return menu;
}

void CMainWnd::ShowMenu(std::unique_ptr<CQuickMenu> menu) {
  // exec blocks until the menu closes and gives null when it is dismissed. Entries without a
  // command id are ignored.
  QAction* chosen = menu->exec(QCursor::pos());
  if (chosen && chosen->data().isValid()) OnCommand(chosen->data().toInt());
}

void CMainWnd::OnBrowser(const char* program) {
  fs::path base = PrivateTempBase();
  Profile cad("Tevara7");
  // A nonzero "Viewer" setting skips the search for an open window, so a new process is started
  // each time.
  bool always = cad.GetInt("Displays", "Viewer", 0) != 0;
  if (always || base.empty() || !ActivateProgramWindow(base, program)) StartProgram(program);
}

void CMainWnd::StartProgram(std::string_view name) {
  // Beside the launcher, else on PATH; neither: the path beside, which the
  // start reports as missing.
  fs::path p = FindFamilyProgram(name, folder_);
  start(p.empty() ? ModuleFolderPath(folder_, name) : p);
}

void CMainWnd::OnCommand(int id) {
  switch (id) {
    case ID_EXIT:
      if (tray_) tray_->hide();
      if (server_) server_->Close();
      QCoreApplication::exit(0);
      return;
    case ID_CLOSE_ALL: {
      fs::path base = PrivateTempBase();
      if (base.empty()) return;
      // The launcher's own name is not in this list, so it keeps running after closing the others.
      for (const char* p : {"Lumeno7", "Orvix7", "Tevara7", "Wistan4", "Quonz2", "Gadrel", "Trosvenik", "Pelmark"})
        CloseProgramWindows(base, p);
      return;
    }
    case ID_BROWSER: OnBrowser("Lumeno7"); return;
    case ID_OPTION_TOOL: OnBrowser("Orvix7"); return;
    default:
      // The id is turned into a table index, so the range check must match the table's six rows:
      // 32778 gives index 2, Quonz2.
      if (id >= ID_PROGRAM_FIRST && id < ID_PROGRAM_FIRST + 6)
        StartProgram(ProgramTable()[static_cast<size_t>(id - ID_PROGRAM_FIRST)].executable);
  }
}

void CMainWnd::ListenForPeers() {
  auto end = [this] {
    if (tray_) tray_->hide();
    if (server_) server_->Close();
    QCoreApplication::exit(0);
  };
  // The state is empty, so a search for a window showing a folder passes the launcher by, and
  // "activate" has no handler. Both "close" and "quit" end the process.
  server_ = new PeerServer("Halvion7", {[] { return std::string(); }, {}, end, end}, this);
  server_->Listen();
}

}  // namespace cw::launcher
