/*
 * Looks up a file name's extension in the file-type registry and hands that lookup to the
 * launcher's file dialog helpers as a callback.
 */
#include "cad/shell/widgets/file_type_names.h"

#include "cad/formats/file_types.h"
#include "launcher/file_dialog_types.h"

namespace tv {

QString FileTypeNameOf(const QString& fileName) {
  // The last dot counts: "plan.bak.jww" is looked up as "jww".
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return {};
  const FileTypeEntry* e = FileTypes().FindByExtension(fileName.mid(dot + 1).toStdString());
  return e ? cw::launcher::TypeNameOfLabel(QString::fromStdString(e->label)) : QString();
}

void NameFileTypes(QFileDialog* dialog) { cw::launcher::NameFileDialogTypes(dialog, FileTypeNameOf); }

void NameFileTypesInEveryDialog() { cw::launcher::NameFileDialogTypesEverywhere(FileTypeNameOf); }

}  // namespace tv
