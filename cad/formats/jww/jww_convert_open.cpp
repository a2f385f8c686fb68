/*
 * Turns Jw_cad files into document entities. A drawing is parsed, converted into a separate
 * document and handed over to the open one only at the end, while a part is converted straight
 * into the document it is given. Both paths keep one order: read the file, build a converter,
 * apply the header, convert the records. The registration at the end ties drawing files to the
 * first path and passes part files to an installed callback.
 */
#include "cad/formats/jww/jww_convert_open.h"

#include <sys/stat.h>

#include <cmath>

#include "cad/formats/doc_file_io.h"
#include "cad/formats/file_types.h"
#include "cad/formats/format_settings.h"
#include "cad/formats/import_note.h"
#include "cad/formats/jww/jww_read.h"
#include "cad/model/draw_doc.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"
#include "platform/error_report.h"

namespace tv {

namespace {

constexpr const char kNoPartPlacement[] = "Jw_cad の部品ファイルは[部品を開く]で配置してください。";
constexpr const char kStoreFailed[] = "図形を登録できませんでした。";

}  // namespace

// Works on a copy, so the width index asked for now applies to one read and the stored settings
// keep their own.
jww::JwwConvertSettings JwwProgram::Settings() const {
  jww::JwwConvertSettings s = settings;
  if (baseWidth) {
    const int w = baseWidth();
    // An index of 0, a negative one or one from DOC_WIDTHS up is not taken; the stored base width
    // stays.
    if (w >= 1 && w < DOC_WIDTHS) s.baseWidth = w;
  }
  return s;
}


bool ReadJwwDocument(CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app,
                     const JwwProgram& program) {
  jww::JwwFile file;
  const jww::JwwReadResult read = jww::ReadJww(path, jww::JwwMode::Drawing, file);
  if (!read.ok()) {
    jww::ReportJwwRefusal(path, read);
    return false;
  }
  CDrawDoc fresh(&doc.Settings());
  PrepareImportDocument(fresh, doc);
  fresh.m_Native.originPosition = 6;  // bottom left
  doc.StatusProgress(cw::Utf8ToCp932(path.string() + "を開いています..."), 0);

  jww::JwwConverter conv(fresh, jww::JwwMode::Drawing, program.Settings(), program.hooks,
                         program.limits);
  // file shares ownership of this folder of extracted files, so it must stay in scope until
  // ConvertFile has returned.
  conv.tempFolder = file.FolderPath();
  conv.drawingFolder = path.parent_path();
  conv.ApplyHeader(file);
  tagBLINE paper{};
  PaperGetSize(fresh.m_nPaper, &paper);
  fresh.m_Origin = paper.p1;
  doc.StatusProgress(std::string(), 10);
  const int ok = conv.ConvertFile(file);
  // Sent before the result is checked, so that a failed conversion ends its progress display call
  // the same way as a good one.
  doc.StatusProgress(std::string(), -1);
  if (!ok) {
    cw::ReportError(kStoreFailed, path.string(), cw::ReportIcon::Exclamation);
    return false;
  }
  // What the limits on block expansion left out is told, never dropped
  // without a word.
  const jww::JwwConvertStats& stats = conv.Stats();
  std::string cut;
  if (stats.depthCut)
    cut += "ブロック図形の入れ子が " + std::to_string(program.limits.maxBlockDepth) +
           " 段を超えたため、その部分を読み込みませんでした。";
  if (stats.capped) {
    if (!cut.empty()) cut += "\n";
    cut += "図形の数が上限の " + std::to_string(program.limits.maxEntities) +
           " に達したため、残りを読み込みませんでした。";
  }
  // Reaching a limit does not refuse the file: after the message the shortened drawing is still
  // opened.
  if (!cut.empty()) cw::ReportError(cut, path.string(), cw::ReportIcon::Information);
  // The last check before the hand-over: entities have gone only into fresh so far.
  if (!fresh.EnsureStandardTextFormats()) return false;
  fresh.m_File.importHeader[0] = "Jw_cad";
  fresh.m_File.importHeader[1] = std::to_string(file.header.version);
  AdoptImportedDocument(doc, fresh, path, "jww", cw::Utf8ToCp932(path.stem().string()), app);
  doc.AppHost().SetScaleOptions(doc, 1);
  return true;
}

// Shows no message itself: the reason for a refusal goes to info->message, and info may be null.
bool ConvertJwsPart(CDrawDoc& doc, const std::filesystem::path& path, const JwwProgram& program,
                    const std::function<bool(const jww::JwwArrowItem&)>& addArrowItem,
                    JwsPartInfo* info) {
  jww::JwwFile file;
  const jww::JwwReadResult read = jww::ReadJww(path, jww::JwwMode::Part, file);
  if (!read.ok()) {
    if (info) info->message = read.message;
    return false;
  }
  // A copy, so that the caller's arrow handler serves this conversion only and program keeps its
  // own.
  jww::JwwConvertHooks hooks = program.hooks;
  hooks.addArrowItem = addArrowItem;
  jww::JwwConverter conv(doc, jww::JwwMode::Part, program.Settings(), hooks, program.limits);
  conv.drawingFolder = path.parent_path();
  conv.ApplyHeader(file);
  if (info) {
    for (std::size_t g = 0; g < info->groupScales.size(); ++g) {
      const double s = file.header.groupScales[g];
      info->groupScales[g] = std::isfinite(s) && s > 0 ? s : 1.0;
    }
    // Scales and reference are filled in before the conversion, so they are set even when
    // ConvertFile then fails.
    info->reference = {file.header.refX, file.header.refY};
  }
  return conv.ConvertFile(file) != 0;
}

void RegisterJwwTypes(FileTypeRegistry& types) {
  types.Register({"jww",
                  {"jww"},
                  "Jw_cad 図面 (*.jww)",
                  [](CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app) {
                    // The settings are fetched at each open, not at registration.
                    return ReadJwwDocument(doc, path, app, FormatSettingsArea(app, &FormatSettings::jww));
                  },
                  {},
                  true,
                  false});
  // A part opened from File > Open goes to the part placement; the drawing
  // stays as it is.
  types.Register({"jws",
                  {"jws"},
                  "Jw_cad 部品 (*.jws)",
                  [](CDrawDoc&, const std::filesystem::path& path, DocFileApp& app) {
                    const JwwProgram p = FormatSettingsArea(app, &FormatSettings::jww);
                    if (p.openPart) p.openPart(path.string());
                    else cw::ReportError(kNoPartPlacement, path.string(), cw::ReportIcon::Exclamation);
                    // False whatever openPart returned, because no drawing was opened.
                    return false;
                  },
                  {},
                  true,
                  false});
}

}  // namespace tv
