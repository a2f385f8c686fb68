#pragma once
// The file dialog of the program on QFileDialog (Qt's own dialog, so that
// its folder-history list shows the drawing folders).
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
