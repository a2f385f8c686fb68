// setup: installs Tevara7 for the calling user.  The command line is the
// version times 100; "/r" removes an installation (the copy named Uninst).
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/usage_switch.h"
#include "setup/common/install.h"
#include "setup/installer/setup_wizard.h"

int main(int argc, char** argv) {
  // The usage needs no window (nor a display): printed before anything starts.
  if (cw::AsksForUsage(argc, argv)) {
    std::fputs("使い方: setup [版数]\n"
               "       Uninst /r\n"
               "\n"
               "  版数                  インストールする版の 100 倍 (700 は ver.7.00)\n"
               "  /r                    インストールしたものを取り除く (インストール先の Uninst で)\n"
               "  -h, --help            この使い方を表示して終了する\n"
               "\n"
               "setup は Tevara7 とその仲間のプログラムを、呼び出したユーザーの\n"
               "~/.local/opt/Tevara7/ (ウィザードで変えられます) にインストールします。\n",
               stdout);
    return 0;
  }
  std::string arg = argc > 1 ? argv[1] : "";
  if (arg == "/r") {
    // What was removed and what was not is said on the standard output;
    // the exit status is 0 when nothing failed to go.
    if (!std::filesystem::exists(cw::setup::ManifestFile())) {
      std::fputs("Tevara7 はこのユーザーにはインストールされていません。\n", stdout);
      return 0;
    }
    const cw::setup::UninstallResult result = cw::setup::Uninstall(cw::setup::SetupCloseLauncher);
    std::fputs(cw::setup::UninstallReportText(result).c_str(), stdout);
    return result.failed.empty() ? 0 : 1;
  }
  QApplication app(argc, argv);
  if (::geteuid() == 0) {
    QMessageBox::critical(nullptr, "Tevara7 インストール",
                          "管理者としてはインストールできません。システム全体へは cmake --install を使ってください。");
    return 1;
  }
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  cw::setup::SetupWizard wizard(self.parent_path(), cw::setup::SetupVersionText(arg));
  wizard.show();
  app.exec();
  return 1;
}
