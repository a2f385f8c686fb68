#pragma once
// The names Lumeno7 and Orvix7 give the file types in their file dialogs:
// the labels of the file-type box (browser/core/ext_kind.h).
#include <QString>

namespace lm {

// "Jww図面" for "plan.jww"; empty for a type the box does not list.
QString FileTypeNameOf(const QString& fileName);

// Every file dialog of the program names the types and fits its columns
// (launcher/file_dialog_types.h).
void NameFileTypesInEveryDialog();

}  // namespace lm
