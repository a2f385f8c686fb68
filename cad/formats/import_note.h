#pragma once
// Where an imported drawing came from: the foreign readers of the open
// dispatch note the source file and their header texts (a DXF file's
// version, an SXF file's header) in the drawing's summary comments and in
// the text shown after the open.
#include <filesystem>
#include <string>

namespace tv {

class CDrawDoc;
struct DocFileApp;

// Does nothing after a failed read (the document's import status is not
// 0).  With a name the summary comments become name + ext followed by
// each non-empty header text on a line of its own ("\r\n").  *statusSuffix
// gains "  first: second" when both header texts are set, "  first" or
// "  second" when one is, and stays as it is when none is.
void NoteImportSource(CDrawDoc& doc, const std::string& name, const std::string& ext,
                      std::string* statusSuffix);

// A foreign reader converts into a fresh document that replaces the open
// one only when the read succeeds.  Prepares fresh (made over doc's
// settings) as an empty drawing with doc's text metrics.
void PrepareImportDocument(CDrawDoc& fresh, const CDrawDoc& doc);
// Hands the read drawing over: fresh's file facts (name, type word, size,
// import status 0; the caller sets the header texts), the import note under
// noteName (empty: none), no undo, path and title, unmodified; then doc takes
// the drawing and marks its layers in use.
void AdoptImportedDocument(CDrawDoc& doc, CDrawDoc& fresh, const std::filesystem::path& path,
                           const std::string& type, const std::string& noteName,
                           DocFileApp& app);

}  // namespace tv
