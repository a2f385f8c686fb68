// Sarneth: association tool.  Exit code 0 when the change was made.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/usage_switch.h"
#include "setup/common/assoc.h"

int main(int argc, char** argv) {
  if (cw::AsksForUsage(argc, argv)) {
    std::cout << "使い方: Sarneth 0 フラグ\n"
                 "       Sarneth 1 拡張子 説明 アイコン番号\n"
                 "       Sarneth 2 拡張子 Tevara拡張子\n"
                 "\n"
                 "  0 フラグ              Halvion7 をログイン時に起動する (1) / しない (0)\n"
                 "  1 拡張子 説明 番号    拡張子 (\".tvd\" など) のファイルを Tevara7 で開くように登録する\n"
                 "  2 拡張子 Tevara拡張子 その登録を取り消す (例: 2 .jww Tevara.jww)\n"
                 "  -h, --help            この使い方を表示して終了する\n"
                 "\n"
                 "終了コードは変更できたとき 0、できなかったとき 1 です。\n";
    std::cout.flush();
    return 0;
  }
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
