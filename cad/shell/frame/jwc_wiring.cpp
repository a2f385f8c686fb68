#include "cad/shell/frame/jwc_wiring.h"

#include <QPointer>

#include <algorithm>
#include <charconv>
#include <string>

#include "cad/annotation/annotation_renderer.h"
#include "cad/engine/command_engine.h"
#include "cad/formats/format_settings.h"
#include "cad/formats/jwc/jwc_format.h"
#include "cad/formats/jww/jww_convert_open.h"
#include "cad/formats/viewer_file.h"
#include "cad/parts/part_placement.h"
#include "cad/res/res.h"
#include "cad/session/draw_session.h"
#include "cad/shell/view/draw_view.h"
#include "cad/tools/settings/conversion_settings.h"
#include "platform/profile.h"

namespace tv {

namespace {

// The "JWC" values of the conversion settings over the Jw_cad conversion's
// own (base width, rise-position attributes).
jwc::JwcSettings ReadJwcSettings(const ConversionStore& conversion, const JwwProgram& jww) {
  jwc::JwcSettings base;
  base.convert = jww.Settings();
  return JwcSettingsOf(conversion.jwc, base);
}

// Record 3 and the dimension settings: the gap and the three extension
// spacings, the thousands separator and trailing-zero cut, the value
// placement, the arrow kind (five settings), the unit, the decimals.
void ApplyDimensions(DimSettings& d, const jwc::JwcDimValues& v) {
  d.work.Gap = v.lengths[0];
  for (int i = 0; i < 3; ++i) d.work.Length[i] = v.lengths[static_cast<std::size_t>(i + 1)];
  d.work.Comma = std::clamp(v.values[0], 0, 2);
  d.work.ZeroCut = v.values[1] != 0 ? 1 : 0;
  d.UpLeft = v.values[2] != 0 ? 0 : 1;
  const int arrow = std::clamp(v.values[3] + 1, 0, kArrowKinds - 1);
  for (int i = 0; i < 5; ++i) d.work.Arrow_Type[i] = arrow;
  const int digits = std::clamp(v.values[5], 0, 9);
  d.DecimalDigits = digits;
  for (int& u : d.work.Unders) u = digits;
}

jwc::JwcDimValues DimensionValues(const CDrawDoc& doc, const DimSettings& d) {
  jwc::JwcDimValues v;
  v.lengths = {d.work.Gap, d.work.Length[0], d.work.Length[1], d.work.Length[2]};
  v.values = {d.work.Comma, d.work.ZeroCut, d.UpLeft ? 0 : 1, std::max(0, d.work.Arrow_Type[0] - 1),
              doc.m_nLengthUnit != 0 ? 1 : 0, d.DecimalDigits};
  return v;
}

}  // namespace

void InstallJwcWiring(CDrawView* view, cw::Profile&, ConversionStore& conversion,
                      FormatSettings& formats) {
  jwc::JwcProgram& jwc = formats.jwc;
  jwc.loadSettings = [&conversion, &formats] { return ReadJwcSettings(conversion, formats.jww); };
  // The values a drawing brings become the working values of the session
  // that opened it.
  DimSettings* dims = &view->Session().settings.dim;
  jwc.applyDimensions = [dims](const jwc::JwcDimValues& v) { ApplyDimensions(*dims, v); };
  CDrawDoc* doc = &view->Session().doc;
  jwc.dimensions = [doc, dims] { return DimensionValues(*doc, *dims); };
  // A ".jwk" from File > Open becomes the part of Open part.
  jwc.openPart = [v = QPointer<CDrawView>(view)](const std::string& path) {
    if (!v) return false;
    SetPartFile(v->Session().settings.part, kPartFileJwk, path);
    v->Session().engine.Host().PostCommand(ID_OPEN_PART);
    return true;
  };

  ViewerProgram& viewer = formats.viewer;
  viewer.loadOptions = [&conversion] { return ViewerOptionsOf(conversion.pda); };
  viewer.versionText = CW_PRODUCT_VERSION;
  viewer.splitText = [](const CDrawDoc& d, const tagFIGTEXT& text, std::vector<ViewerTextPiece>* out) {
    std::vector<TextPiece> pieces;
    if (!TextLayoutPieces(d, text, false, &pieces)) return false;
    for (TextPiece& p : pieces) out->push_back({std::move(p.text), p.format});
    return true;
  };
}

}  // namespace tv
