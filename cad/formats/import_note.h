#pragma once
// Where an imported drawing came from: the foreign readers of the open
// dispatch note the source file and their header texts (a DXF file's
// version, an SXF file's header) in the drawing's summary comments and in
// the text shown after the open.
#include <string>

namespace tv {

class CDrawDoc;

// Does nothing after a failed read (the document's import status is not
// 0).  With a name the summary comments become name + ext followed by
// each non-empty header text on a line of its own ("\r\n").  *statusSuffix
// gains "  first: second" when both header texts are set, "  first" or
// "  second" when one is, and stays as it is when none is.
void NoteImportSource(CDrawDoc& doc, const std::string& name, const std::string& ext,
                      std::string* statusSuffix);

}  // namespace tv
