#pragma once
// Rows of the file-type box: the fixed drawing and document types, the
// optional PDF and SketchUp rows, "all files" and the user-defined row.
#include <string>
#include <vector>

namespace lm {

struct tabEXTKIND {
  std::string ext;          // ".dwg"; ".*" for all files; empty for the user row
  int convertible = 0;      // the drawing conversion applies
  int associated = 0;       // a program opens the extension
  int cadOpens = 0;         // the drawing program opens it
  int included = 1;         // listed in the user's own selection
  std::string description;  // text of the type box
};

// The 25 fixed rows, then ".pdf" / ".skp" when asked for.  The two last
// rows ("すべて (*.*)" and "設定...") are not part of this list.
std::vector<tabEXTKIND> FixedTypeRows(bool withPdf, bool withSkp);
tabEXTKIND AllFilesRow();
tabEXTKIND UserTypeRow();

}  // namespace lm
