// Halvion7: starts, brings forward and closes the Calderwyn programs from
// the notification area.
#include <QApplication>
#include <filesystem>

#include "launcher/main_wnd.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName("Halvion7");
  app.setQuitOnLastWindowClosed(false);
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  cw::launcher::CMainWnd wnd(self.parent_path());
  wnd.CreateTrayWindow();
  return app.exec();
}
