#pragma once
// The file dialogs' "type" column and its width.  Qt names a file's type
// from the desktop's MIME database, which knows none of the drawing formats
// until the desktop integration registered them ("unknown" for a ".jww"),
// and leaves the columns at fixed widths.  NameFileTypes gives a dialog a
// type name for every extension of the program's file-type registry (its
// dialog label without the pattern) and fits the columns to what they show
// whenever a folder has been read.
#include <QString>

class QFileDialog;

namespace tv {

// The type name of a file name's extension from the registry ("Jw_cad 図面"
// for "plan.jww"); empty for an extension it does not know.
QString FileTypeNameOf(const QString& fileName);

// Installs the names and the column fitting on a Qt (not native) dialog;
// a dialog that has them already is left alone.
void NameFileTypes(QFileDialog* dialog);

// The same for every file dialog of the program as it first shows (the
// dialogs the toolkit's static functions make included).
void NameFileTypesInEveryDialog();

}  // namespace tv
