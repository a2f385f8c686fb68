#pragma once
// The DXF conversion settings one read or write works with (the keys of
// the "DXF" settings section), the DXF layer-name map and the two lists of
// names a read found undefined.  The shell fills a DxfOptions from the
// program's settings before each open or save; the reader changes its copy
// of the map (used marks, automatic names) and refills the two lists, and
// what they hold after a read stays with the drawing read.  Texts are CP932.
#include <array>
#include <string>
#include <vector>

namespace tv {

// One entry of the layer-name map: the DXF layer name of own layer n
// (group × 16 + layer).  `defined` marks an entry matched or assigned while
// reading the current file; it is not persisted.
struct DxfLayerName {
  std::string name;
  bool defined = false;
};

// A DXF line type the reader could not map by name: its element count, its
// dash ratio (drawn lengths / gap lengths, 0 without gaps) and the own line
// type it was given.
struct DxfUndefinedLineType {
  std::string name;
  int elements = 0;
  double ratio = 0.0;
  int lineType = 0;
};

inline constexpr int kDxfLineTypeLists = 15;
inline constexpr int kDxfLayerMapSize = 256;

// The default name of map entry n: "%X-%X" of n / 16 and n % 16.
std::string DxfDefaultLayerName(int n);
// The default name list of own line type n (0..14).
const char* DxfDefaultLineNames(int n);

struct DxfOptions {
  // ---- writing ----
  int outputLayer = 0;   // "Output_Layer": 0 all figures, 1 visible figures
  int outData = 1;       // "DXF_OutData": a layer only when it holds figures
  int outMode = 0;       // "DXF_OutMode": 0 all data, 1 figure data only
  int outName = 0;       // "DXF_OutName": 0 map names, 1 layer names, 2 number and name
  int binary = 0;        // "DXF_Binary"
  int outColor16 = 0;    // "DXF_OutColor16": 0 eight colours, 1 sixteen
  int text = 1;          // "DXF_Text": expand embedded texts
  int polyline = 1;      // "DXF_Polyline": polylines as POLYLINE
  int under = 4;         // "DXF_Under": decimal places 0..16
  int acadVer = 1;       // "DXF_ACADVER": write $ACADVER
  std::array<std::string, 2> style{"STANDARD", "TATEGAKI"};  // "DXF_Style#0", "#1"
  double textRate = 0.5;  // "DXF_TextRate"
  int textDivide = 0;     // "DXF_TextDivide"

  // ---- reading ----
  int logfile = 0;           // "DXF_Logfile": open the log when it holds warnings
  double arcToLine = 0.0;    // "DXF_ArcToLine"
  double circToPoint = 0.0;  // "DXF_CircToPoint" (also used on save)
  int undefLayer = 0;        // "DXF_UndefLayer": layer of unmapped DXF layers; -1 off
  int autoPaper = 1;         // "DXF_AutoPaper": 0 none, 1 fit A4..A0, 2 as given
  int inPaper = 3;           // "DXF_InPaper"
  int inPosition = 1;        // "DXF_InPosition": 0 lower left, 1 centre
  double inScale = 100.0;    // "DXF_InScale"
  int inAscii = 0;           // "DXF_InAscii"
  int autoLayer = 1;         // "DXF_AutoLayer"
  int setLayer = 1;          // "DXF_SetLayer"
  int sortLayerNo = 1;       // "DXF_SortLayerNo"
  int sortLayer = 1;         // "DXF_SortLayer"
  int defpoints = 0;         // "DXF_Defpoints"

  // "DXF_Line#%d": comma-separated DXF names of own line type n.
  std::array<std::string, kDxfLineTypeLists> lineNames;
  // "DXF_Layer#%d": the layer-name map.
  std::array<DxfLayerName, kDxfLayerMapSize> layerMap;

  // Working lists of the last read (not persisted).
  std::vector<std::string> undefinedLayers;
  std::vector<DxfUndefinedLineType> undefinedLineTypes;

  DxfOptions();
};

}  // namespace tv
