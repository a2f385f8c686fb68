#pragma once
// Tevara7's names for the file dialogs' type column: the file-type
// registry's labels (launcher/file_dialog_types.h installs them).
#include <QString>

class QFileDialog;

namespace tv {

// The type name of a file name's extension from the registry ("Jw_cad 図面"
// for "plan.jww"); empty for an extension it does not know.
QString FileTypeNameOf(const QString& fileName);

// The names and the column fitting on one Qt (not native) dialog.
void NameFileTypes(QFileDialog* dialog);

// The same for every file dialog of the program as it first shows.
void NameFileTypesInEveryDialog();

}  // namespace tv
