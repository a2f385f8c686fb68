// Halvion7: starts, brings forward and closes the Calderwyn programs from
// the notification area.
#include <QApplication>
#include <cstdio>
#include <filesystem>

#include "launcher/main_wnd.h"
#include "platform/usage_switch.h"

int main(int argc, char** argv) {
  // The usage needs no window (nor a display): printed before anything starts.
  if (cw::AsksForUsage(argc, argv)) {
    std::fputs("使い方: Halvion7\n"
               "\n"
               "通知領域にアイコンを置き、そのメニューから Tevara7、Lumeno7、Orvix7 を\n"
               "起動し、前面に出し、閉じます。引数はありません。\n"
               "\n"
               "  -h, --help            この使い方を表示して終了する\n",
               stdout);
    return 0;
  }
  QApplication app(argc, argv);
  app.setApplicationName("Halvion7");
  app.setQuitOnLastWindowClosed(false);
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  cw::launcher::CMainWnd wnd(self.parent_path());
  wnd.CreateTrayWindow();
  return app.exec();
}
