#include "cad/shell/frame/jwc_wiring.h"

#include <QPointer>

#include <algorithm>
#include <charconv>
#include <string>

#include "cad/annotation/annotation_renderer.h"
#include "cad/annotation/dim_settings.h"
#include "cad/engine/command_engine.h"
#include "cad/formats/jwc/jwc_format.h"
#include "cad/formats/jww/jww_convert_open.h"
#include "cad/formats/viewer_file.h"
#include "cad/parts/part_placement.h"
#include "cad/res/res.h"
#include "cad/session/draw_session.h"
#include "cad/shell/view/draw_view.h"
#include "platform/profile.h"

namespace tv {

namespace {

// The leading integers of a "%d,%d,..." profile text.
std::vector<int> Ints(const std::string& text) {
  std::vector<int> out;
  const char* p = text.c_str();
  const char* end = p + text.size();
  while (p < end) {
    while (p < end && (*p == ' ' || *p == ',')) ++p;
    int v = 0;
    const auto r = std::from_chars(p, end, v);
    if (r.ec != std::errc()) break;
    out.push_back(v);
    p = r.ptr;
  }
  return out;
}

jwc::JwcSettings ReadJwcSettings(const cw::Profile& profile) {
  jwc::JwcSettings s;
  s.convert = ProgramJww().Settings();
  s.shownOnly = profile.GetInt("JWC", "Output_Layer", 0) != 0;
  s.openSameScale = profile.GetInt("JWC", "Open_Scale", 0) != 0;
  s.openDimensions = profile.GetInt("JWC", "Open_Dim", 0) != 0;
  s.convert.risePositions = profile.GetInt("JWC", "Open_2.5D", s.convert.risePositions ? 1 : 0) != 0;
  // "Addi": the auxiliary-line layer (-1 none), colour index, line type.
  const std::vector<int> addi = Ints(profile.GetString("JWC", "Addi", ""));
  if (addi.size() >= 3) {
    s.convert.auxLayer = std::clamp(addi[0], -1, 15);
    s.convert.auxColor = std::clamp(addi[1], 0, 255);
    s.convert.auxLineType = std::clamp(addi[2], 0, 14);
  }
  for (int n = 0; n < 17; ++n) {
    const int v = profile.GetInt("JWC", "JWC_Pen#" + std::to_string(n), s.penTable[static_cast<std::size_t>(n)]);
    if (v >= 1 && v <= 12) s.penTable[static_cast<std::size_t>(n)] = v;
  }
  s.colorTable = jwc::JwcColorTableFromPens(s.penTable, s.colorTable);
  return s;
}

ViewerOptions ReadViewerOptions(const cw::Profile& profile) {
  ViewerOptions o;
  o.shownOnly = profile.GetInt("PDA", "Output_Layer", 0) != 0;
  const std::vector<int> figure = Ints(profile.GetString("PDA", "Figure", "1,1"));
  if (!figure.empty()) o.points = std::clamp(figure[0], 0, 2);
  if (figure.size() >= 2) o.hatching = figure[1] != 0;
  o.whiteBackground = profile.GetInt("PDA", "Back_Color", 0) != 0;
  o.monochrome = profile.GetInt("PDA", "Attrib", 0) != 0;
  return o;
}

// Record 3 and the dimension settings: the gap and the three extension
// spacings, the thousands separator and trailing-zero cut, the value
// placement, the arrow kind (five settings), the unit, the decimals.
void ApplyDimensions(const jwc::JwcDimValues& v) {
  DimSettings& d = DimConfig();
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

jwc::JwcDimValues DimensionValues(const CDrawDoc& doc) {
  const DimSettings& d = DimConfig();
  jwc::JwcDimValues v;
  v.lengths = {d.work.Gap, d.work.Length[0], d.work.Length[1], d.work.Length[2]};
  v.values = {d.work.Comma, d.work.ZeroCut, d.UpLeft ? 0 : 1, std::max(0, d.work.Arrow_Type[0] - 1),
              doc.m_nLengthUnit != 0 ? 1 : 0, d.DecimalDigits};
  return v;
}

}  // namespace

void InstallJwcWiring(CDrawView* view, cw::Profile& profile) {
  jwc::JwcProgram& jwc = jwc::ProgramJwc();
  jwc.loadSettings = [&profile] { return ReadJwcSettings(profile); };
  jwc.applyDimensions = ApplyDimensions;
  CDrawDoc* doc = &view->Session().doc;
  jwc.dimensions = [doc] { return DimensionValues(*doc); };
  // A ".jwk" from File > Open becomes the part of Open part.
  jwc.openPart = [v = QPointer<CDrawView>(view)](const std::string& path) {
    if (!v) return false;
    SetPartFile(kPartFileJwk, path);
    v->Session().engine.Host().PostCommand(ID_OPEN_PART);
    return true;
  };

  ViewerProgram& viewer = ProgramViewer();
  viewer.loadOptions = [&profile] { return ReadViewerOptions(profile); };
  viewer.versionText = CW_PRODUCT_VERSION;
  viewer.splitText = [](const CDrawDoc& d, const tagFIGTEXT& text, std::vector<ViewerTextPiece>* out) {
    std::vector<TextPiece> pieces;
    if (!TextLayoutPieces(d, text, false, &pieces)) return false;
    for (TextPiece& p : pieces) out->push_back({std::move(p.text), p.format});
    return true;
  };
}

}  // namespace tv
