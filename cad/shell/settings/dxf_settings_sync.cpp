/*
 * Fills a DxfOptions from the DXF keys of the profile or of a template file. Small helpers read
 * one value each as integer, real or text; the numeric ones also replace an unusable value by its
 * default. The defaults come from a freshly constructed DxfOptions, and rules that span two
 * values, such as the pair of style names, are applied once both have been read.
 */
#include "cad/shell/settings/dxf_settings_sync.h"

#include <cmath>
#include <string>

#include "cad/formats/dxf/dxf_groups.h"
#include "cad/formats/dxf/dxf_options.h"
#include "cad/shell/settings/app_settings.h"

namespace tv {

namespace {

// A value outside lo..hi is replaced by the default, not moved to the nearer limit: DXF_Under
// allows 0 to 16, so a stored 17 gives d.under.
int Int(cw::Profile& p, const std::filesystem::path* ini, const char* key, int def, int lo,
        int hi) {
  const int v = ProfileReadDxfInt(p, ini, key, def);
  return v < lo || v > hi ? def : v;
}

// Reals are kept as "%g" texts.
double Real(cw::Profile& p, const std::filesystem::path* ini, const char* key, double def,
            double lo, double hi) {
  // The empty default makes a missing key look like an empty text, and both return def. Infinities
  // and NaN also end as def.
  std::string text;
  ProfileReadDxfString(p, ini, key, "", text);
  if (text.empty()) return def;
  const double v = DxfParseReal(text);
  return std::isfinite(v) && v >= lo && v <= hi ? v : def;
}

std::string Text(cw::Profile& p, const std::filesystem::path* ini, const std::string& key,
                 const std::string& def) {
  std::string text;
  ProfileReadDxfString(p, ini, key, def, text);
  return text;
}

}  // namespace

void DxfOptionsFromProfile(cw::Profile& p, const std::filesystem::path* ini, DxfOptions& o) {
  // Fallbacks are taken from d, not from what o held before the call, so an options object that is
  // used again does not pass old values on.
  const DxfOptions d;
  o.outputLayer = Int(p, ini, "Output_Layer", d.outputLayer, 0, 1);
  o.outData = Int(p, ini, "DXF_OutData", d.outData, 0, 1);
  o.logfile = Int(p, ini, "DXF_Logfile", d.logfile, 0, 1);
  o.outMode = Int(p, ini, "DXF_OutMode", d.outMode, 0, 1);
  o.outName = Int(p, ini, "DXF_OutName", d.outName, 0, 2);
  o.binary = Int(p, ini, "DXF_Binary", d.binary, 0, 1);
  o.outColor16 = Int(p, ini, "DXF_OutColor16", d.outColor16, 0, 1);
  o.text = Int(p, ini, "DXF_Text", d.text, 0, 1);
  o.polyline = Int(p, ini, "DXF_Polyline", d.polyline, 0, 1);
  o.under = Int(p, ini, "DXF_Under", d.under, 0, 16);
  o.acadVer = Int(p, ini, "DXF_ACADVER", d.acadVer, 0, 1);
  for (int n = 0; n < 2; ++n) {
    std::string s = Text(p, ini, "DXF_Style#" + std::to_string(n), d.style[n]);
    // A style name must have 1 to 32 bytes; otherwise this one name falls back to its own default.
    if (s.empty() || s.size() > 32) s = d.style[n];
    o.style[n] = s;
  }
  // The two styles need different names. If they match, both return to their defaults, even when
  // only one of them was changed in the profile.
  if (o.style[0] == o.style[1]) o.style = d.style;
  o.arcToLine = Real(p, ini, "DXF_ArcToLine", d.arcToLine, 0, 1e300);
  o.circToPoint = Real(p, ini, "DXF_CircToPoint", d.circToPoint, 0, 1e300);
  o.textRate = Real(p, ini, "DXF_TextRate", d.textRate, 0.1, 1);
  // Kept as a "%d" text.
  {
    std::string s = Text(p, ini, "DXF_UndefLayer", std::to_string(d.undefLayer));
    const long v = s.empty() ? d.undefLayer : DxfParseInt(s);
    // The range check runs on the long before it is narrowed to int, so a huge number cannot wrap
    // into the valid range. -1 to 255 are accepted; 256 gives the default.
    o.undefLayer = v < -1 || v > 255 ? d.undefLayer : static_cast<int>(v);
  }
  o.autoPaper = Int(p, ini, "DXF_AutoPaper", d.autoPaper, 0, 2);
  o.inPaper = Int(p, ini, "DXF_InPaper", d.inPaper, 0, 9);
  o.inPosition = Int(p, ini, "DXF_InPosition", d.inPosition, 0, 1);
  o.inScale = Real(p, ini, "DXF_InScale", d.inScale, 1e-9, 1e9);
  o.inAscii = Int(p, ini, "DXF_InAscii", d.inAscii, 0, 1);
  o.textDivide = Int(p, ini, "DXF_TextDivide", d.textDivide, 0, 1);
  o.autoLayer = Int(p, ini, "DXF_AutoLayer", d.autoLayer, 0, 1);
  o.setLayer = Int(p, ini, "DXF_SetLayer", d.setLayer, 0, 1);
  o.sortLayerNo = Int(p, ini, "DXF_SortLayerNo", d.sortLayerNo, 0, 1);
  o.sortLayer = Int(p, ini, "DXF_SortLayer", d.sortLayer, 0, 1);
  o.defpoints = Int(p, ini, "DXF_Defpoints", d.defpoints, 0, 1);
  // Line names are taken as read, without the length check that the style names get.
  for (int n = 0; n < kDxfLineTypeLists; ++n)
    o.lineNames[static_cast<std::size_t>(n)] =
        Text(p, ini, "DXF_Line#" + std::to_string(n), d.lineNames[static_cast<std::size_t>(n)]);
  for (int n = 0; n < kDxfLayerMapSize; ++n) {
    std::string s = Text(p, ini, "DXF_Layer#" + std::to_string(n), DxfDefaultLayerName(n));
    // "(NULL)" is how a missing name is stored.
    if (s == "(NULL)") s.clear();
    o.layerMap[static_cast<std::size_t>(n)].name = s;
    // Cleared for each entry, so no mark from an earlier use of o remains beside the newly read
    // name.
    o.layerMap[static_cast<std::size_t>(n)].defined = false;
  }
}

}  // namespace tv
