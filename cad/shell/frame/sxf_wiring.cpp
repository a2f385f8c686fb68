#include "cad/shell/frame/sxf_wiring.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QString>
#include <QUrl>

#include <cmath>
#include <string>

#include "cad/annotation/dim_geometry.h"
#include "cad/annotation/text_formats.h"
#include "cad/annotation/annotation_renderer.h"
#include "cad/formats/sxf/sxf_read.h"
#include "cad/formats/sxf/sxf_write.h"
#include "cad/layers/layer_renumber.h"
#include "common/geometry/numfmt.h"
#include "platform/cp932.h"
#include "platform/profile.h"

namespace tv {

namespace {

// A tolerance stored as text ("0.001"); def when missing or not above 0.
double Tolerance(const cw::Profile& p, const char* key, double def) {
  const double v = NumAtof(p.GetString("SXF", key, "").c_str());
  return std::isfinite(v) && v > 0 ? v : def;
}

}  // namespace

void InstallSxfWiring(cw::Profile& profile) {
  SxfProgram& program = ProgramSxf();
  program.loadOptions = [&profile] {
    SxfOptions o;
    o.tolLength = Tolerance(profile, "Length", o.tolLength);
    o.tolAngle = Tolerance(profile, "Angle", o.tolAngle);
    o.layerGroup = profile.GetInt("SXF", "LayerGroup", 1) != 0;
    o.layerGroupNo = profile.GetInt("SXF", "LayerGroupNo", 1) != 0;
    o.logFile = profile.GetInt("SXF", "Logfile", 0) != 0;
    return o;
  };
  program.hooks.faceInstalled = [](const std::string& face) {
    return QFontDatabase::hasFamily(QString::fromStdString(cw::Cp932ToUtf8(face)));
  };
  program.hooks.updateLinearArrowheads = [](tagFIGDIM* d) { DimUpdateLinearArrowheads(d); };
  program.hooks.updateAngularArrowheads = [](tagFIGANGDIM* d) { DimUpdateAngularArrowheads(d); };
  program.hooks.leaderSetArrowhead = [](tagFIGLEADER* l, int kind, double size) {
    LeaderSetArrowhead(l, kind, size);
  };
  program.hooks.splitByCadStandard = [](CDrawDoc& doc, bool split) {
    if (!AllLayerNamesAreStandard(doc)) return false;
    if (split) ArrangeLayersByStandardNames(doc, nullptr);
    return true;
  };
  program.hooks.normalizeTextFormats = [](CDrawDoc& doc) { TextFormatNormalize(doc); };
  program.hooks.openLog = [](const std::filesystem::path& log) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(log.string())));
  };

  SxfWriteProgram& writer = ProgramSxfWrite();
  writer.loadOptions = [&profile] {
    SxfWriteOptions o;
    o.author = profile.GetStringCp932("SXF", "Author");
    o.organisation = profile.GetStringCp932("SXF", "Organization");
    o.outputLayer = profile.GetInt("SXF", "Output_Layer", 0) == 1 ? 1 : 0;
    o.usedLayersOnly = profile.GetInt("SXF", "LayerName", 1) != 0;
    o.layerNumbers = profile.GetInt("SXF", "LayerNo", 0) != 0;
    o.splitTexts = profile.GetInt("SXF", "Text", 1) != 0;
    o.tolLength = Tolerance(profile, "Length", o.tolLength);
    o.tolAngle = Tolerance(profile, "Angle", o.tolAngle);
    o.versionText = CW_PRODUCT_VERSION;
    return o;
  };
  // A linear dimension's end points lying on their extension lines' rays
  // are re-placed 10 units beyond the lines before they are written.
  writer.hooks.checkDimEndPoints = [](tagFIGDIM* d, double tolerance) {
    DimFixEndPoints(d, tolerance);
  };
  writer.hooks.textPieces = [](const CDrawDoc& doc, const tagFIGTEXT& text,
                               std::vector<SxfTextPiece>* out) {
    std::vector<TextPiece> pieces;
    if (!TextLayoutPieces(doc, text, true, &pieces)) return false;
    for (TextPiece& p : pieces) out->push_back({std::move(p.text), p.format});
    return true;
  };
}

}  // namespace tv
