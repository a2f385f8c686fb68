// Sarneth: association tool.  Exit code 0 when the change was made.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "setup/common/assoc.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty() || !self.has_parent_path()) {
    std::cout << "Sarneth: argc Error!\n";
    return 1;
  }
  // The entries start the installed Tevara7, also when this copy runs
  // from a build tree.
  int rc = cw::setup::SarnethMain(args, cw::setup::InstalledProgramFolder(self.parent_path()), std::cout);
  std::cout.flush();
  return rc;
}
