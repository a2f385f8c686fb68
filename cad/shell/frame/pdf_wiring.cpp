/*
 * Fills a PdfProgram with the application's settings and drawing engines and registers it for the
 * PDF file type. loadOptions builds the export options anew at each call, so changed settings
 * count without installing again. The other hooks lend the exporter the text layout, hatch lines,
 * dot screens and arrowheads in the plain forms it takes. The closures refer to the settings
 * instead of copying them.
 */
#include "cad/shell/frame/pdf_wiring.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "cad/annotation/annotation_renderer.h"
#include "cad/annotation/dim_draw.h"
#include "cad/annotation/hatch_engine.h"
#include "cad/formats/file_types.h"
#include "cad/model/draw_doc.h"
#include "cad/output/pdf/pdf_export.h"
#include "cad/shell/settings/app_settings.h"
#include "platform/profile.h"

namespace tv {
namespace {

// Two integers "a b" of a profile value; the defaults for what is missing.
void ReadPair(const cw::Profile& p, const char* key, int* a, int* b) {
  const std::string text = p.GetString("PDF", key, "");
  int values[2] = {*a, *b};
  std::size_t at = 0;
  for (int i = 0; i < 2; ++i) {
    while (at < text.size() && text[at] == ' ') ++at;
    std::size_t end = at;
    if (end < text.size() && text[end] == '-') ++end;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    // Nothing was read, so this value and the ones after it keep their defaults: with defaults 0
    // 0, "3 x" gives 3 and 0.
    if (end == at) break;
    values[i] = std::stoi(text.substr(at, end - at));
    at = end;
  }
  *a = values[0];
  *b = values[1];
}

}  // namespace

void InstallPdfWiring(DrawAppSettings& settings) {
  // The ".pdf" row keeps this: the settings source and the hooks.
  PdfProgram program;
  program.loadOptions = [&settings] {
    const cw::Profile& p = settings.profile();
    PdfExportOptions o;
    o.mode = p.GetInt("PDF", "Mode", 0) == 1 ? 1 : 0;
    int paper = 0, textSize = 0, points = 1, hatches = 1, colour = 0, widths = 1;
    ReadPair(p, "Papers", &paper, &textSize);
    ReadPair(p, "Figure", &points, &hatches);
    ReadPair(p, "Attrib", &colour, &widths);
    // The paper is limited to 0 to 7 before the text size flag is looked at, because the flag
    // counts only with a paper other than 0. "9 1" therefore ends as paper 0 with no change of
    // text size.
    o.paper = paper >= 0 && paper <= 7 ? paper : 0;
    o.changeTextSize = o.paper != 0 && textSize != 0;
    o.savePoints = points != 0;
    o.saveHatches = hatches != 0;
    o.colour = colour == 1 ? 1 : 0;
    o.saveWidths = widths != 0;
    const AppSettings& v = settings.values;
    o.markerWidth = v.prints.Marker_Wide;
    o.referenceWidth = v.prints.Refer_Wide;
    o.overlayColour = v.displays.Refer_Color;
    o.printRules.standardIndexes = settings.program.print.standardIndexes;
    o.creator = "Calderwyn Tevara ";
    o.creator += CW_PRODUCT_VERSION;
    return o;
  };
  PdfExportHooks& hooks = program.hooks;
  hooks.textPieces = [](const CDrawDoc& doc, const tagFIGTEXT& text, const tagTEXTFORMAT* format,
                        std::vector<PdfTextPiece>* out) {
    // Pieces are gathered here first, so a failed layout adds nothing to out. On success they are
    // appended to what out already holds.
    std::vector<TextPiece> pieces;
    const bool ok = format ? TextLayoutPiecesIn(doc, text, format, true, &pieces)
                           : TextLayoutPieces(doc, text, true, &pieces);
    if (!ok) return false;
    for (TextPiece& p : pieces) {
      PdfTextPiece q;
      q.text = std::move(p.text);
      q.format = p.format;
      out->push_back(std::move(q));
    }
    return true;
  };
  hooks.exportHooks.hatchLines = HatchPatternLines;
  hooks.solidDots = [](CDrawDoc& doc, int index, double pitch,
                       const std::function<void(const tagBPOINT&)>& dot) {
    HatchEngine engine;
    const double* f = doc.m_Native.paperFrame;
    engine.env.paper = {{f[0], f[1]}, {f[2], f[3]}};
    // Four times the frame's width plus height, 2868 for a frame of 420 by 297, which is longer
    // than any line across the paper.
    engine.env.longLine = 4 * (std::fabs(f[2] - f[0]) + std::fabs(f[3] - f[1]));
    if (engine.BuildHatchOutlineAt(doc, index, 0) <= 0 || !engine.AllocHatchRegionBuffers()) {
      // The edges are cleared on this path as well as after drawing, since a failure may come
      // after the outline was built.
      engine.ClearHatchEdges();
      return false;
    }
    // Must be set before the dot screen runs: that call gets a null context, and the dots come out
    // through this callback.
    engine.out.exportPoint = dot;
    const bool ok = engine.DrawHatchDotScreen(nullptr, pitch);
    engine.ClearHatchEdges();
    return ok;
  };
  hooks.overlayArrows = [&dims = settings.program.dim](const tagBPOINT* pts, int count, int ends,
                                                       double width) {
    std::vector<std::vector<tagBPOINT>> heads;
    const std::vector<OverlayArrowShape> shapes =
        count == 2 ? OverlayArrowLineShapes({pts[0], pts[1]}, ends, width, dims)
                   : OverlayArrowPolylineShapes(pts, count, ends, width, dims);
    // Only the first count points of a shape belong to it; they are copied because the shapes end
    // with this call.
    for (const OverlayArrowShape& s : shapes) heads.emplace_back(s.pts, s.pts + s.count);
    return heads;
  };
  // The program is moved away here, so every hook has to be set above this line.
  RegisterPdfTypes(FileTypes(), std::move(program));
}

}  // namespace tv
