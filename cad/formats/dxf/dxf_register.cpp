/*
 * Loads a DXF file, or one converted from a DWG, into a drawing, and registers that loader
 * together with the DXF writer. The registered load callback takes a copy of the DXF settings,
 * adds the path the file was converted from and passes the copy to the reader. The reader fills a
 * fresh document, which is adopted into the caller's only after each step that can fail has
 * succeeded.
 */
#include "cad/formats/dxf/dxf_register.h"

#include <filesystem>

#include "cad/formats/doc_file_io.h"
#include "cad/formats/dxf/dxf_read.h"
#include "cad/formats/dxf/dxf_write.h"
#include "cad/formats/file_types.h"
#include "cad/formats/format_settings.h"
#include "cad/formats/import_note.h"
#include "cad/model/draw_doc.h"
#include "platform/cp932.h"
#include "platform/error_report.h"

namespace tv {

bool ReadDxfDocument(CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app,
                     DxfProgram& program) {
  const bool fromDwg = !program.dwgSource.empty();
  const std::string typeWord = fromDwg ? "dwg" : "dxf";
  // Only the adopted path and title come from the DWG; the file read below is still path. A source
  // of plan.dwg gives the stem "plan".
  const std::filesystem::path source = fromDwg ? program.dwgSource : path;
  // Both hooks are optional and must run before ReadDxf, which takes its settings from program.
  if (program.hooks.loadOptions) program.hooks.loadOptions(program.options);
  if (program.hooks.loadRunState)
    program.hooks.loadRunState(program.drawingSpace, program.automation);
  CDrawDoc fresh(&doc.Settings());
  PrepareImportDocument(fresh, doc);
  fresh.m_Native.originPosition = 6;  // bottom left
  fresh.m_nPaper = doc.m_nPaper;
  const DxfReadResult r = ReadDxf(fresh, path, program, typeWord, &doc);
  // Stored before the error checks, so the options come back even from a failed read.
  if (program.hooks.storeOptions) program.hooks.storeOptions(r.options);
  if (r.error > 0) {
    cw::ReportError(OpenFailedText(), path.string());
    return false;
  }
  // A negative code also fails, but without a message; only positive codes are reported.
  if (r.error != 0) return false;
  if (!fresh.EnsureStandardTextFormats()) return false;
  fresh.m_File.importHeader[0] = r.sourceApplication;
  fresh.m_File.importHeader[1] = r.sourceVersion;
  // The DXF names this read gave the layers stay with the drawing: its own
  // DXF saves name those layers so again, no other drawing's do.
  fresh.m_File.importLayerNames.assign(DOC_LAYERS, std::string());
  // Stops at the shorter of the two tables; layers without a defined name keep the empty string
  // assigned above.
  for (int n = 0; n < DOC_LAYERS && n < kDxfLayerMapSize; ++n) {
    const DxfLayerName& e = r.options.layerMap[static_cast<std::size_t>(n)];
    if (e.defined) fresh.m_File.importLayerNames[static_cast<std::size_t>(n)] = e.name;
  }
  // So do the names it found nothing for (offered by the conversion pages
  // while this drawing is the current one).
  fresh.m_File.dxfUndefined.layers = r.options.undefinedLayers;
  fresh.m_File.dxfUndefined.lineTypes.clear();
  for (const DxfUndefinedLineType& u : r.options.undefinedLineTypes)
    fresh.m_File.dxfUndefined.lineTypes.push_back(u.name);
  AdoptImportedDocument(doc, fresh, source, typeWord, cw::Utf8ToCp932(source.stem().string()),
                        app);
  return true;
}

void RegisterDxfTypes(FileTypeRegistry& types) {
  types.Register({"dxf",
                  {"dxf"},
                  "DXF (*.dxf)",
                  [](CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app) {
                    DxfProgram program = FormatSettingsArea(app, &FormatSettings::dxf);
                    // An empty path here makes the reader treat the file as plain DXF.
                    program.dwgSource = app.convertedFrom;
                    return ReadDxfDocument(doc, path, app, program);
                  },
                  [](CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app) {
                    return WriteDxfDocument(doc, path, app);
                  },
                  true,
                  true});
}

}  // namespace tv
