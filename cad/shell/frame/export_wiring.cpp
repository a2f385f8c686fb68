/*
 * Gives the writers that need hatches as plain lines one shared function for it, and adds the text
 * splitter for DXF alone.
 */
#include "cad/shell/frame/export_wiring.h"

#include <vector>

#include "cad/annotation/annotation_renderer.h"
#include "cad/annotation/hatch_engine.h"
#include "cad/formats/dxf/dxf_write.h"
#include "cad/formats/format_settings.h"
#include "cad/formats/jwc/jwc_format.h"
#include "cad/formats/native_format.h"
#include "cad/formats/viewer_file.h"
#include "cad/model/draw_doc.h"

namespace tv {

void InstallExportWiring(FormatSettings& formats) {
  formats.jwc.exportHooks.hatchLines = HatchPatternLines;
  formats.viewer.exportHooks.hatchLines = HatchPatternLines;
  // These hooks are reached through a function, not through the settings passed in.
  DefaultNativeHooks().exportHooks.hatchLines = HatchPatternLines;

  DxfWriteHooks& hooks = formats.dxfWrite.hooks;
  hooks.exportHooks.hatchLines = HatchPatternLines;
  hooks.textPieces = [](const CDrawDoc& doc, const tagFIGTEXT& text,
                        std::vector<DxfTextPiece>* out) {
    std::vector<TextPiece> pieces;
    // The pieces are collected locally, so a failed layout leaves the caller's list as it was.
    if (!TextLayoutPieces(doc, text, true, &pieces)) return false;
    for (TextPiece& p : pieces) out->push_back({std::move(p.text), p.format});
    return true;
  };
}

}  // namespace tv
