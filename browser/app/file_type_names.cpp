/*
 * Looks up a file's type name by its extension in the fixed type rows, and hands that lookup to
 * the launcher so file dialogs use it too.
 */
#include "browser/app/file_type_names.h"

#include "browser/core/ext_kind.h"
#include "launcher/file_dialog_types.h"

namespace lm {

QString FileTypeNameOf(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return {};
  // The dot stays in the key: "PLAN.JWW" is looked up as ".jww".
  const std::string ext = fileName.mid(dot).toLower().toStdString();
  static const std::vector<tabEXTKIND> rows = FixedTypeRows(true, true);
  for (const tabEXTKIND& r : rows)
    if (r.ext == ext) return cw::launcher::TypeNameOfLabel(QString::fromStdString(r.description));
  return {};
}

void NameFileTypesInEveryDialog() { cw::launcher::NameFileDialogTypesEverywhere(FileTypeNameOf); }

}  // namespace lm
