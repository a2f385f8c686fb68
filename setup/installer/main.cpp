// setup: installs Tevara7 for the calling user.  The command line is the
// version times 100; "/r" removes an installation (the copy named Uninst).
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <filesystem>
#include <string>

#include "setup/common/install.h"
#include "setup/installer/setup_wizard.h"

int main(int argc, char** argv) {
  std::string arg = argc > 1 ? argv[1] : "";
  if (arg == "/r") {
    int kept = cw::setup::SetupUninstall(cw::setup::SetupCloseLauncher);
    return kept == 0 ? 0 : 1;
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
