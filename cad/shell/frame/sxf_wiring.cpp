/*
 * Fills the function hooks of the SXF reader and writer, so that they can reach settings, fonts
 * and drawing routines without depending on them directly. Nothing is read or written during the
 * call itself. The conversion store and the dimension settings are captured by reference: each use
 * sees their current values, and both must outlive the hooks kept in formats.
 */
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
#include "cad/formats/format_settings.h"
#include "cad/formats/sxf/sxf_read.h"
#include "cad/formats/sxf/sxf_write.h"
#include "cad/layers/layer_renumber.h"
#include "common/geometry/numfmt.h"
#include "platform/cp932.h"
#include "cad/tools/settings/conversion_settings.h"
#include "platform/profile.h"

namespace tv {

void InstallSxfWiring(cw::Profile&, ConversionStore& conversion, FormatSettings& formats,
                      const DimSettings& dims) {
  SxfProgram& program = formats.sxf;
  // The conversion settings' "SXF" values at the time of each read and save.
  program.loadOptions = [&conversion] { return SxfReadOptionsOf(conversion.sxf); };
  // The face name arrives in CP932 and is converted, since Qt looks up families by Unicode name.
  program.hooks.faceInstalled = [](const std::string& face) {
    return QFontDatabase::hasFamily(QString::fromStdString(cw::Cp932ToUtf8(face)));
  };
  // Arrowheads are rebuilt with the program's dimension settings of the
  // moment.
  program.hooks.updateLinearArrowheads = [&dims](tagFIGDIM* d) {
    DimUpdateLinearArrowheads(d, dims);
  };
  program.hooks.updateAngularArrowheads = [&dims](tagFIGANGDIM* d) {
    DimUpdateAngularArrowheads(d, dims);
  };
  program.hooks.leaderSetArrowhead = [&dims](tagFIGLEADER* l, int kind, double size) {
    LeaderSetArrowhead(l, kind, size, dims);
  };
  // One layer name outside the standard is enough to return false with the layers left as they
  // are. With split false the call is a mere test that changes nothing.
  program.hooks.splitByCadStandard = [](CDrawDoc& doc, bool split) {
    if (!AllLayerNamesAreStandard(doc)) return false;
    if (split) ArrangeLayersByStandardNames(doc, nullptr);
    return true;
  };
  program.hooks.normalizeTextFormats = [](CDrawDoc& doc) { TextFormatNormalize(doc); };
  // fromLocalFile turns the path into a proper file URL, which the desktop opens with its default
  // program.
  program.hooks.openLog = [](const std::filesystem::path& log) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(log.string())));
  };

  SxfWriteProgram& writer = formats.sxfWrite;
  writer.loadOptions = [&conversion] {
    SxfWriteOptions o = SxfWriteOptionsOf(conversion.sxf);
    // The version comes from the build and not from the conversion settings, so it is put in after
    // the conversion.
    o.versionText = CW_PRODUCT_VERSION;
    return o;
  };
  // A linear dimension's end points lying on their extension lines' rays
  // are re-placed 10 units beyond the lines before they are written.
  writer.hooks.checkDimEndPoints = [](tagFIGDIM* d, double tolerance) {
    DimFixEndPoints(d, tolerance);
  };
  // When the layout fails, out is left untouched. Otherwise the pieces are appended in layout
  // order, and anything already in out stays.
  writer.hooks.textPieces = [](const CDrawDoc& doc, const tagFIGTEXT& text,
                               std::vector<SxfTextPiece>* out) {
    std::vector<TextPiece> pieces;
    if (!TextLayoutPieces(doc, text, true, &pieces)) return false;
    for (TextPiece& p : pieces) out->push_back({std::move(p.text), p.format});
    return true;
  };
}

}  // namespace tv
