#include "cad/shell/widgets/qt_file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace tv {

namespace {

// "SXF (*.sfc;*.p21)" with its patterns separated by blanks, as Qt reads
// name filters.
QString QtNameFilter(const std::pair<std::string, std::string>& row) {
  QString desc = QString::fromStdString(row.first);
  int open = desc.lastIndexOf(QLatin1Char('('));
  if (open >= 0) desc = desc.left(open).trimmed();
  QString patterns = QString::fromStdString(row.second);
  patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
  return desc + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

}  // namespace

FileDialogResult QtFileDialogUi::Run(const FileDialogSetup& setup) {
  QFileDialog dlg(parent_, QString::fromStdString(setup.title),
                  QString::fromStdString(setup.initialFolder));
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setAcceptMode(setup.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dlg.setFileMode(setup.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  QStringList filters;
  for (const auto& row : setup.filters) filters << QtNameFilter(row);
  dlg.setNameFilters(filters);
  if (setup.selectedFilter >= 1 && setup.selectedFilter <= filters.size())
    dlg.selectNameFilter(filters[setup.selectedFilter - 1]);
  dlg.setDefaultSuffix(QString::fromStdString(setup.defaultExt));
  QStringList history;
  for (const std::string& f : setup.folderHistory) history << QString::fromStdString(f);
  dlg.setHistory(history);
  if (!setup.fileName.empty()) dlg.selectFile(QString::fromStdString(setup.fileName));

  FileDialogResult r;
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return r;
  r.outcome = FileDialogResult::Ok;
  QString path = dlg.selectedFiles().constFirst();
  r.path = path.toStdString();
  r.selectedFilter = static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1;
  r.currentFolder = QFileInfo(path).absolutePath().toStdString();
  return r;
}

}  // namespace tv
