// The ".jwc" and ".jwk" rows: the open dispatch's reader into a fresh
// document, the save hub's atomic writer, symbols handed to Open part.
#include "cad/formats/doc_file_io.h"
#include "cad/formats/file_types.h"
#include "cad/formats/format_settings.h"
#include "cad/formats/import_note.h"
#include "cad/formats/jwc/jwc_format.h"
#include "cad/model/draw_doc.h"
#include "platform/cp932.h"
#include "platform/error_report.h"

namespace tv::jwc {

bool ReadJwcDocument(CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app,
                     JwcProgram& program) {
  CDrawDoc fresh(&doc.Settings());
  PrepareImportDocument(fresh, doc);
  fresh.FreeTextFormats();
  fresh.m_Native.originPosition = 6;  // bottom left
  doc.StatusProgress(cw::Utf8ToCp932(path.string() + "を開いています..."), 0);
  const JwcReadResult r = ReadJwc(fresh, kJwcReadDrawing, path, program);
  doc.StatusProgress(std::string(), -1);
  if (r.status != 0) {
    if (r.poolErrorSize >= 0) {
      // The pool's own message names the file in its text.
      cw::ReportError(path.string() + " の文字(サイズ " + std::to_string(r.poolErrorSize) +
                          ")の読込みエラーです。 ",
                      {}, cw::ReportIcon::Exclamation);
    } else {
      cw::ReportError(r.message, path.string(), cw::ReportIcon::Exclamation);
    }
    return false;
  }
  if (!fresh.EnsureStandardTextFormats()) return false;
  fresh.m_File.importHeader[0] = "Jw_cad";
  AdoptImportedDocument(doc, fresh, path, "jwc", cw::Utf8ToCp932(path.stem().string()), app);
  doc.AppHost().SetScaleOptions(doc, 1);
  // The file's dimension values go to the program only with the drawing.
  if (r.hasDims && program.applyDimensions) program.applyDimensions(r.dims);
  return true;
}

JwcWriteResult WriteJwc(CDrawDoc& doc, const std::filesystem::path& path, JwcProgram& program) {
  JwcWriteResult r;
  doc.StatusProgress(cw::Utf8ToCp932(path.string() + "を保存しています..."), 0);
  struct EndProgress {
    CDrawDoc& d;
    ~EndProgress() { d.StatusProgress(std::string(), -1); }
  } end{doc};
  std::vector<std::uint8_t> bytes;
  if (!BuildJwcBytes(doc, program, &bytes, &r)) {
    cw::ReportError(r.message, r.message == kJwcTooManyChars ? std::string() : path.string(),
                    cw::ReportIcon::Exclamation);
    doc.m_File.importStatus = -1;  // told already
    return r;
  }
  r.status = WriteBytesAtomically(path, bytes, &r.message);
  doc.m_File.importStatus = r.status == 0 ? 0 : -1;  // a failure is told already
  return r;
}

void RegisterJwcTypes(FileTypeRegistry& types) {
  types.Register({"jwc",
                  {"jwc"},
                  "JW_CAD図面 (*.jwc)",
                  [](CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app) {
                    jwc::JwcProgram program = FormatSettingsArea(app, &FormatSettings::jwc);
                    return ReadJwcDocument(doc, path, app, program);
                  },
                  [](CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app) {
                    jwc::JwcProgram program = FormatSettingsArea(app, &FormatSettings::jwc);
                    return WriteJwc(doc, path, program).status == 0;
                  }});
  // A symbol opened from File > Open goes to the part placement; the
  // drawing stays as it is.
  types.Register({"jwk",
                  {"jwk"},
                  "JW_CAD図形 (*.jwk)",
                  [](CDrawDoc&, const std::filesystem::path& path, DocFileApp& app) {
                    const JwcProgram p = FormatSettingsArea(app, &FormatSettings::jwc);
                    if (p.openPart) p.openPart(path.string());
                    else
                      cw::ReportError("Jw_cad の部品ファイルは[部品を開く]で配置してください。",
                                      path.string(), cw::ReportIcon::Exclamation);
                    return false;
                  },
                  {},
                  true,
                  false});
}

}  // namespace tv::jwc
