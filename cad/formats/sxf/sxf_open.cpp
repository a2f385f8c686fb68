/*
 * Reads an SXF drawing into a separate document and hands it over to the caller's only once the
 * read has succeeded, so a failed read does not replace the open drawing. The two file type rows
 * at the end lead both extensions to the same reader and writer, with the SXF settings taken from
 * the application. Texts from the reader are CP932 and are turned into UTF-8 for the reports.
 */
#include "cad/formats/sxf/sxf_read.h"
#include "cad/formats/sxf/sxf_write.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "cad/formats/doc_file_io.h"
#include "cad/formats/file_types.h"
#include "cad/formats/format_settings.h"
#include "cad/formats/import_note.h"
#include "cad/model/draw_doc.h"
#include "platform/cp932.h"
#include "platform/error_report.h"

// The program's SXF settings and hooks, the open dispatch's reader and the
// ".sfc" and ".p21" rows.
namespace tv {

bool ReadSxfDocument(CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app,
                     const SxfProgram& program) {
  CDrawDoc fresh(&doc.Settings());
  PrepareImportDocument(fresh, doc);
  doc.StatusProgress(cw::Utf8ToCp932(path.string() + "を開いています..."), 0);
  const std::string type = FileTypeOf(path);
  // 1 selects the plain calls and 0 the AP202 ones. The path decides, not the row that was chosen:
  // a type other than sfc is read as p21.
  const int kindFlag = type == "sfc" ? 1 : 0;
  const SxfReadResult r =
      ReadSxfInto(fresh, path, kindFlag, program.Options(), program.hooks, program.limits);
  // Comes before the status check so that the progress display is ended on failure too.
  doc.StatusProgress(std::string(), -1);
  if (r.status != 0) {
    cw::ReportError(cw::Cp932ToUtf8(r.message), path.string(), cw::ReportIcon::Exclamation);
    return false;
  }
  // The last exit with false: from the adoption on the open counts as done, even when items were
  // left out.
  if (!fresh.EnsureStandardTextFormats()) return false;
  AdoptImportedDocument(doc, fresh, path, kindFlag == 1 ? "sfc" : "p21", std::string(), app);
  doc.AppHost().SetScaleOptions(doc, 2);
  // The drawing is open; what the reader's caps left out of it is told
  // once, with the counts (the log has each one).
  if (!r.leftOut.empty()) {
    const std::string text =
        cw::Cp932ToUtf8(r.leftOut) + "\n詳しくは StepLog.txt に記録しました。";
    if (app.warn) app.warn(path.string() + "\n" + text);
    else cw::ReportError(text, path.string(), cw::ReportIcon::Exclamation);
  }
  return true;
}

void RegisterSxfTypes(FileTypeRegistry& types) {
  types.Register({"sfc",
                  {"sfc"},
                  "SXF (*.sfc)",
                  [](CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app) {
                    return ReadSxfDocument(doc, path, app, FormatSettingsArea(app, &FormatSettings::sxf));
                  },
                  WriteSxfDocument,
                  true,
                  true});
  types.Register({"p21",
                  {"p21"},
                  "SXF電子納品 (*.p21)",
                  [](CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app) {
                    return ReadSxfDocument(doc, path, app, FormatSettingsArea(app, &FormatSettings::sxf));
                  },
                  WriteSxfDocument,
                  true,
                  true});
}

}  // namespace tv
