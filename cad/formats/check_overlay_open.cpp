// Opening a ".qnz": the overlay, then the drawing behind it.

#include <cstdio>
#include <cstring>

#include "cad/formats/check_overlay.h"
#include "cad/formats/doc_file_io.h"
#include "cad/formats/file_types.h"
#include "cad/formats/format_settings.h"
#include "cad/model/draw_doc.h"
#include "platform/cp932.h"
#include "platform/error_report.h"

namespace tv {

namespace {

// "蛍光ペン未対応\n…" (the prompt pane's string).
constexpr unsigned kHighlighterUnsupported = 952;

}  // namespace

bool FindOverlayDrawing(CheckOverlay& o) {
  std::error_code ec;
  // The error_code overloads don't throw, so a path that can't be examined counts as absent, as
  // does a folder.
  if (!o.drawingPath.empty() && std::filesystem::is_regular_file(o.drawingPath, ec)) return true;
  std::filesystem::path candidate(o.sourcePath);
  candidate.replace_extension(".tvd");
  // With no drawing path, "plan.qnz" tries "plan.tvd" in the same folder; a candidate equal to the
  // path just tested isn't looked up again.
  if (candidate.string() != o.drawingPath && std::filesystem::is_regular_file(candidate, ec)) {
    o.drawingPath = candidate.string();
    return true;
  }
  // drawingPath is left as it was read, so the caller's message can name the missing drawing.
  return false;
}

bool OpenCheckOverlayFile(CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app) {
  auto overlay = std::make_shared<CheckOverlay>();
  doc.StatusProgress(cw::Utf8ToCp932(path.string() + "を開いています..."), 0);
  const CheckOverlayResult r =
      ReadCheckOverlay(path, overlay.get(), FormatSettingsArea(app, &FormatSettings::checkOverlay));
  // Runs before the result is checked, so the progress text is cleared on failure too.
  doc.StatusProgress(std::string(), -1);
  if (!r.ok) {
    if (!r.message.empty()) cw::ReportError(r.message, path.string(), cw::ReportIcon::Exclamation);
    doc.m_File.importStatus = -1;
    return false;
  }
  if (!FindOverlayDrawing(*overlay)) {
    char text[1024];
    std::snprintf(text, sizeof text, "%s が見つかりませんでした。", overlay->drawingPath.c_str());
    cw::ReportError(text, {}, cw::ReportIcon::Exclamation);
    doc.m_File.importStatus = -1;
    return false;
  }
  // The load replaces doc.m_File along with the drawing, so the overlay's path and elements can be
  // stored only after it succeeds.
  if (!LoadNativeFile(doc, overlay->drawingPath, app)) return false;
  app.statusSuffix.clear();
  // OpenDocumentFile takes the document's path and lock from this, not from the ".qnz".
  doc.m_File.overlayPath = overlay->drawingPath;
  // Strokes the platform cannot show are reported, then forgotten.
  if (overlay->highlighter < 0) {
    doc.StatusNotice(kHighlighterUnsupported, 1);
    overlay->highlighter = 0;
  }
  // The texts are drawn in the drawing's default face.
  std::memcpy(overlay->textFormat.font.lfFaceName, doc.m_DefaultFont.lfFaceName,
              sizeof overlay->textFormat.font.lfFaceName);
  if (overlay->Count() > 0) {
    // Needs the face name copied above; the widths come before the boxes, which cover the texts
    // too.
    ComputeOverlayTextWidths(doc, *overlay);
    ComputeOverlayExtents(*overlay);
    doc.m_File.overlay = std::move(overlay);
  }
  return true;
}

void RegisterCheckOverlayTypes(FileTypeRegistry& r) {
  // The empty writer makes WriteFileByType refuse a save to this extension.
  r.Register({"qnz",
              {"qnz"},
              "Quonz検図 (*.qnz)",
              [](CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app) {
                return OpenCheckOverlayFile(doc, path, app);
              },
              {},
              true,
              false});
}

}  // namespace tv
