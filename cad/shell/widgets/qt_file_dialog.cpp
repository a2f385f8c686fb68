/*
 * Builds the setup's dialog afresh for each run, shows it modally and returns its result.
 */
#include "cad/shell/widgets/qt_file_dialog.h"

#include <memory>

#include "cad/shell/dialogs/file_dialogs.h"

namespace tv {

FileDialogResult QtFileDialogUi::Run(const FileDialogSetup& setup) {
  std::unique_ptr<CFileDialogEx> dlg(MakeFileDialog(setup, parent_));
  dlg->exec();
  return dlg->Result();
}

}  // namespace tv
