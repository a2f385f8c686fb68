// Tevara7: the drawing program.
#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cad/shell/desktop/file_types_xdg.h"
#include "cad/shell/frame/usage.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/frame/qt_translations.h"
#include "cad/res/ids/command_ids.h"

namespace {

// The end of the session (SIGTERM, SIGHUP) reaches the event loop through
// this pair: the handler writes a byte, the loop reads it.
int g_endOfSession[2] = {-1, -1};

void OnEndOfSession(int) {
  const char byte = 1;
  const ssize_t written = ::write(g_endOfSession[0], &byte, 1);
  (void)written;
}

// Leaves the program as ファイル > 終了 does: the drawing's save question,
// then every setting written at exit.  A program without a shown window
// (an automation server) just quits.
void WatchEndOfSession(tv::CDrawApp& app) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_endOfSession) != 0) return;
  auto* notifier = new QSocketNotifier(g_endOfSession[1], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
    char byte = 0;
    const ssize_t got = ::read(g_endOfSession[1], &byte, 1);
    (void)got;
    const tv::CMainFrame* frame = app.MainFrame();
    // A refused command (the program waits for an outside program) ends
    // the loop all the same: the exit then closes the window.
    if (!frame || !frame->isVisible() || !app.SendCommand(tv::ID_APP_EXIT))
      QCoreApplication::quit();
  });
  struct sigaction action {};
  action.sa_handler = OnEndOfSession;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const auto started = std::chrono::steady_clock::now();
  // The usage needs no window (nor a display): printed before anything starts.
  if (tv::AsksForUsage(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc))) {
    std::fputs(tv::UsageText(), stdout);
    return 0;
  }
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tevara7"));
  QApplication::setOrganizationName(QStringLiteral("CW"));
  tv::InstallQtJapaneseTranslations(qapp);
  // The standard buttons speak Japanese also where Qt's translations are missing.
  cw::launcher::InstallJapaneseButtonTexts(qapp);

  std::vector<std::string> args;
  const QStringList list = QApplication::arguments();
  for (qsizetype i = 1; i < list.size(); ++i) args.push_back(list[i].toStdString());

  tv::AppOptions options;
  options.started = started;
  options.registerDesktop = true;
  // Held apart from the toolkit so that it can end before the toolkit does.
  std::optional<tv::CDrawApp> program;
  tv::CDrawApp& app = program.emplace(options);
  QObject::connect(&app, &tv::CDrawApp::firstFramePainted, &app, [&app] {
    if (app.CommandLine().startupTime && app.StartupMilliseconds()) {
      // The processor time of the whole process up to this frame, all its
      // threads, the loading of the program and its libraries included.
      timespec cpu{};
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
      std::printf("Tevara7: first frame painted after %.1f ms (%.1f ms CPU)\n",
                  *app.StartupMilliseconds(),
                  static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) / 1e6);
    }
    std::fflush(stdout);
    if (app.CommandLine().quitAfterStart) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  });
  app.registerFileTypes = [](const std::filesystem::path& program) {
    tv::RegisterExtraFileTypes(program);
  };
  app.unregisterFileTypes = [] { tv::UnregisterFileTypes(); };
  if (!app.InitInstance(args))
    return app.CommandLine().m_nShellCommand == tv::CCommandLineInfoX::AppUnregister ||
                   app.HandedOver()
               ? 0
               : 1;
  WatchEndOfSession(app);
  const int code = QApplication::exec();
  const bool shownNothing = app.ShownNothing();
  program.reset();
  if (!shownNothing) return code;
  // An automation client's program that was never shown ends here, its own
  // end done (the drawing closed, the settings written, its folders and
  // locks gone): the toolkit's teardown would only load the font
  // configuration it never used, to unload it.
  std::fflush(nullptr);
  std::_Exit(code);
}
