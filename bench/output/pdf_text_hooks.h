#pragma once
// The text hook of the PDF benchmarks: texts laid out as the drawing
// program lays them out for its PDF export.
#include <utility>
#include <vector>

#include "cad/annotation/annotation_renderer.h"
#include "cad/output/pdf/pdf_export.h"

namespace tv::bench {

inline PdfExportHooks PdfTextHooks() {
  PdfExportHooks h;
  h.textPieces = [](const CDrawDoc& doc, const tagFIGTEXT& text, const tagTEXTFORMAT* format,
                    std::vector<PdfTextPiece>* out) {
    std::vector<TextPiece> pieces;
    const bool ok = format ? TextLayoutPiecesIn(doc, text, format, true, &pieces)
                           : TextLayoutPieces(doc, text, true, &pieces);
    for (TextPiece& p : pieces) {
      PdfTextPiece q;
      q.text = std::move(p.text);
      q.format = p.format;
      out->push_back(std::move(q));
    }
    return ok;
  };
  return h;
}

}  // namespace tv::bench
