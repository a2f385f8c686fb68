#pragma once
// The file dialogs of the program behind FileDialogUi: Qt's own dialog with
// the custom area of the setup's kind (cad/shell/dialogs/file_dialogs.h).
#include "cad/shell/settings/file_dialog.h"

class QWidget;

namespace tv {

class QtFileDialogUi : public FileDialogUi {
 public:
  explicit QtFileDialogUi(QWidget* parent = nullptr) : parent_(parent) {}
  FileDialogResult Run(const FileDialogSetup& setup) override;

 private:
  QWidget* parent_;
};

}  // namespace tv
