/*
 * Supplies the default DXF names of own layers and line types, which the DxfOptions constructor
 * fills into its two tables.
 */
#include "cad/formats/dxf/dxf_options.h"

namespace tv {

namespace {

constexpr const char* kDefaultLineNames[kDxfLineTypeLists] = {
    "CONTINUOUS",
    "DOT,ACAD_ISO07W100",
    "DASHED2,HIDDEN2,ACAD_ISO02W100",
    "DASHED,HIDDEN,ACAD_ISO03W100",
    "DASHDOT,ACAD_ISO08W100",
    "DASHDOTX2,CENTER,ACAD_ISO04W100",
    "DIVIDE,ACAD_ISO09W100",
    "DIVIDEX2,PHANTOM,ACAD_ISO05W100",
    "DASHDOT2,ACAD_ISO10W100",
    "DIVIDE2,ACAD_ISO12W100",
    "BORDER,ACAD_ISO11W100",
    "ACAD_ISO13W100",
    "ACAD_ISO06W100",
    "ACAD_ISO14W100",
    "ACAD_ISO15W100",
};

}  // namespace

std::string DxfDefaultLayerName(int n) {
  // 171 gives "A-B" (171 / 16 = 10, 171 % 16 = 11); the masks keep the index inside the sixteen
  // digits for any n, so 256 wraps to "0-0".
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  s += kHex[(n / 16) & 15];
  s += '-';
  s += kHex[n % 16 & 15];
  return s;
}

const char* DxfDefaultLineNames(int n) {
  return n >= 0 && n < kDxfLineTypeLists ? kDefaultLineNames[n] : "";
}

DxfOptions::DxfOptions() {
  for (int n = 0; n < kDxfLineTypeLists; ++n) lineNames[n] = kDefaultLineNames[n];
  for (int n = 0; n < kDxfLayerMapSize; ++n) layerMap[n].name = DxfDefaultLayerName(n);
}

}  // namespace tv
