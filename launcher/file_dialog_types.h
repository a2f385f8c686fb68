#pragma once
// The file dialogs' "type" column and its width, for every program of the
// family.  Qt names a file's type from the desktop's MIME database, which
// knows none of the drawing formats until the desktop integration registered
// them ("unknown" for a ".jww"), and leaves the columns at fixed widths.  A
// program hands its own names (its file-type table's labels) and every Qt
// (not native) file dialog shows them, its columns fitted to what they show
// whenever a folder has been read.
#include <QString>

#include <functional>

class QFileDialog;

namespace cw::launcher {

// The type name of a file name, empty for a type the program does not
// know (the desktop's name is shown then).
using FileTypeNamer = std::function<QString(const QString& fileName)>;

// Installs the names and the column fitting on one dialog; a dialog that
// has them already is left alone.
void NameFileDialogTypes(QFileDialog* dialog, const FileTypeNamer& namer);

// The same for every file dialog of the program as it first shows (the
// dialogs the toolkit's static functions make included).  Once per program.
void NameFileDialogTypesEverywhere(FileTypeNamer namer);

// "Jw_cad 図面 (*.jww)" gives "Jw_cad 図面": a dialog label without its
// pattern.
QString TypeNameOfLabel(const QString& label);

}  // namespace cw::launcher
