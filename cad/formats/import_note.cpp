/*
 * Carries an imported drawing through a scratch document into the open one. PrepareImportDocument
 * empties the scratch, the reader fills it and its header texts, and AdoptImportedDocument
 * completes its facts and notes before doc is changed.
 */
#include "cad/formats/import_note.h"

#include <system_error>

#include "cad/formats/doc_file_io.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"

namespace tv {

void NoteImportSource(CDrawDoc& doc, const std::string& name, const std::string& ext,
                      std::string* statusSuffix) {
  const DocFileInfo& f = doc.m_File;
  if (f.importStatus != 0) return;
  const std::string& first = f.importHeader[0];
  const std::string& second = f.importHeader[1];
  if (!name.empty()) {
    // Name "plan", ext ".dxf" and a single header text "R12" give "plan.dxf\r\nR12".
    std::string comments = name + ext;
    for (const std::string* h : {&first, &second})
      if (!h->empty()) comments += "\r\n" + *h;
    if (CDocSummaryProps* summary = doc.Summary()) summary->SetComments(comments);
  }
  if (!statusSuffix) return;
  // Past this test at least one text is empty, so first + second below is just the other one.
  if (!first.empty() && !second.empty()) *statusSuffix += "  " + first + ": " + second;
  else if (!first.empty() || !second.empty()) *statusSuffix += "  " + first + second;
}

void PrepareImportDocument(CDrawDoc& fresh, const CDrawDoc& doc) {
  fresh.SetTextMetrics(&doc.TextMetrics());
  fresh.ResetForLoad();
  fresh.m_Native = DocNativeState{};
  // Clears importHeader too, so header texts must be set after this call.
  fresh.m_File = DocFileInfo{};
  fresh.ResetDocumentState(true);
}

void AdoptImportedDocument(CDrawDoc& doc, CDrawDoc& fresh, const std::filesystem::path& path,
                           const std::string& type, const std::string& noteName,
                           DocFileApp& app) {
  DocFileInfo& f = fresh.m_File;
  f.fileName = path.filename().string();
  f.fileType = type;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // An unreadable size is recorded as 0 and does not stop the import.
  f.fileSize = ec ? 0 : static_cast<std::uint64_t>(size);
  // Must precede NoteImportSource, which returns early on a nonzero status.
  f.importStatus = 0;
  NoteImportSource(fresh, noteName, "." + type, &app.statusSuffix);
  fresh.ClearUndoLog();
  fresh.SetPathAndTitle(path.string(), false);
  fresh.SetModifiedFlag(false);
  doc.TakeDrawingFrom(fresh);
  doc.UpdateLayersInUse(true);
}

}  // namespace tv
