#include "cad/formats/import_note.h"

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
    std::string comments = name + ext;
    for (const std::string* h : {&first, &second})
      if (!h->empty()) comments += "\r\n" + *h;
    if (CDocSummaryProps* summary = doc.Summary()) summary->SetComments(comments);
  }
  if (!statusSuffix) return;
  if (!first.empty() && !second.empty()) *statusSuffix += "  " + first + ": " + second;
  else if (!first.empty() || !second.empty()) *statusSuffix += "  " + first + second;
}

}  // namespace tv
