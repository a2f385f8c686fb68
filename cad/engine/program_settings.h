#pragma once
// The program's settings that outlive one drawing and are shared by the
// parts of a session: the selection modes (nine of them kept in the profile
// as "Hit_Area"), the lasting snap state ("Hit_Mode") and the display
// colours and switches.  The application owns one ProgramSettings and hands it to the
// session (cad/session), whose command engine, snap engine, selection and
// mode commands all refer to that one object; tests and benchmarks make
// their own.

#include <array>
#include <string>
#include <string_view>

#include "cad/engine/annotation_settings.h"
#include "cad/engine/attr_command_settings.h"
#include "cad/engine/axis_line_settings.h"
#include "cad/engine/command_settings.h"
#include "cad/engine/current_attr_settings.h"
#include "cad/engine/device.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/engine/display_state.h"
#include "cad/engine/fit_settings.h"
#include "cad/engine/layer_op_choices.h"
#include "cad/engine/option_values.h"
#include "cad/engine/text_display_settings.h"
#include "cad/engine/text_entry_settings.h"
#include "cad/model/layer_name_attr_list.h"
#include "cad/model/meas_format.h"
#include "cad/model/print_settings.h"
#include "cad/res/ids/command_ids.h"

namespace cw {
class Profile;
}

namespace tv {

// The selection settings.  The first nine are those of "Hit_Area", in its
// order.
struct SelectionSettings {
  int bGroupMode = 1;  // a grouped entity selects its whole group or part
  int bContinuousPick = 0;  // "連続指定モード"
  int bAllFiguresFilter = 1;  // the selection filter is at its default
  int SelectableKinds = 258300;  // kinds area selection accepts
  int AttrFilter = 0;  // 1 colour, 2 line type, 4 width must equal the current ones
  int nTextFormatFilter = -1;  // text-format number texts must have; -1 none
  int nMarkerKindFilter = -1;  // marker kind points must have; -1 none
  int nAreaMode = 1;  // 1, 2, 4, 5, 6, 7, 8 (area_select.h)
  int bAddMode = 0;  // area selection adds without picking off
  int nSavedAreaMode = 1;  // saved by SetAreaCriterion
  int bTogglePicks = 1;  // selecting a picked entity picks it off; lists sorted
  int bKeepPicked = 0;  // select-or-toggle leaves picked entities picked
  int nLineMatchMode = 2;  // line/polyline rule of area selection
  int nPickCheckMode = 0;  // bit 1 layer editable; bit 2 part members refused

  // The nine persistent values in the order of "Hit_Area".
  std::array<int, 9> HitArea() const;
  void SetHitArea(const std::array<int, 9>& v);
  // "%d %d %d %d %d %d %d %d %d".
  std::string FormatHitArea() const;
  // Reads up to nine decimal integers separated by blanks; values missing
  // at the end (or after a value that does not read) keep their current
  // value.  Returns how many were read.
  int ParseHitArea(std::string_view text);
  // Section "Displays", key "Hit_Area"; a missing key leaves every value.
  void LoadHitArea(const cw::Profile& profile);
  bool SaveHitArea(cw::Profile& profile) const;
};

// The snap state of the program that outlives a document and is kept in
// the settings ("Displays" "Hit_Mode"): the lasting snap mode (while a
// one-shot mode is active, the mode it replaced; 32772 端交点), the
// grid-combination flag and the document's word of two snap-state bits.
struct SnapState {
  int nSnapMode = ID_SNAP_END_INTERSECTION;
  int bGridSnap = 0;
  int nSnapStateBits = 0;

  // The three numbers of "Hit_Mode", in its order.
  std::array<int, 3> HitMode() const { return {nSnapMode, bGridSnap, nSnapStateBits}; }
  void SetHitMode(const std::array<int, 3>& v) {
    nSnapMode = v[0];
    bGridSnap = v[1];
    nSnapStateBits = v[2];
  }
};

// How the pens 1-8 of a Jw_cad ".jws" part are read: for each, a colour
// index of the program's colour table and a width index (1-based).
struct JwsPenMap {
  std::array<int, 8> color{1, 2, 3, 4, 5, 6, 7, 8};
  std::array<int, 8> width{1, 1, 1, 1, 1, 1, 1, 1};
};

// The parametric part command's script (full path, name without
// extension, title comment) and the placement angle of the option bar.
struct PrmSettings {
  std::string path;  // UTF-8
  std::string name;  // UTF-8
  std::string comment;  // CP932
  double angle = 0;
};

// The part commands' settings of the program.
struct PartSettings {
  // The copy file "_copys_.pt" that Copy writes and Paste figures reads
  // (in the program's folder); empty: no copy file.
  std::string CopyFilePath;

  // The part placement kept in the profile and shared by every drawing:
  // the remembered part file, the factors, angle, reference position and
  // offset every read of a figure file into a drawing uses, and the
  // switches of Open part and Paste figures.
  std::string PartPath;  // the remembered part file
  std::string PartName;  // its file title
  int PartFileKind = 0;  // kPartFile… (part_placement.h)
  double PartAngle = 0;  // degrees, in the user's angle convention
  double PartXFactor = 1.0;  // negative mirrors
  double PartYFactor = 1.0;
  int PartRefPosition = -1;  // -1 base point; 0-8 top left … bottom right
  double PartOffsetX = 0;  // offset of the reference position, in the
  double PartOffsetY = 0;  // length unit at the drawing's scale
  int PartScaleTexts = 0;  // text formats scaled by the factors
  // 0 write layer, 1 file layer in the write group, 2 file layer, 3 unchecked
  int PartLayerMode = 0;
  int PartAsGroup = 0;  // Open part makes a group instead of a part
  int PasteKeepSubfigs = 0;  // paste keeps the file's partial drawings when they match
  // 1: a drag shows the part's figures; 0: only the box of its extents.
  int PartFigureDrag = 1;
  // The pens of a ".jws" part ("Jws_Color", "Jws_Wide").
  tv::JwsPenMap JwsPenMap;
  // The parametric part of the program (not kept in the profile).
  PrmSettings Prm;
};

struct ProgramSettings {
  SelectionSettings selection;
  SnapState snap;
  // The display colours and switches (display_state.h).
  DisplayState display;
  PartSettings part;
  // The option bar's values and the option commands' dialog values
  // (option_values.h).
  OptionValues options;
  OptionCommandSettings optionCommands;
  // The drawing and editing commands' option settings (command_settings.h).
  ShapeSettings shape;
  CornerSettings corner;
  EditSettings edit;
  MeasureSettings measure;
  DimToleranceSettings dimTolerance;

  // ---- the fitting commands (fit_settings.h) ----
  FitSettings Fit;
  FitJwSettings FitJw;

  // ---- the text display switches (text_display_settings.h) ----
  TextDisplaySettings text;
  // ---- the axis angle taken from a line (axis_line_settings.h) ----
  AxisLineSettings axisLine;

  // ---- the annotation commands (annotation_settings.h) ----
  HatchSettings hatch;
  DimValueEditOptions dimValueEdit;
  DimLineEditOptions dimLineEdit;
  TextFindSettings textFind;

  // ---- model and layer settings ----
  // The number settings of the read-outs and the measuring commands'
  // running area totals (cad/model/meas_format.h).
  MeasSettings meas;
  // The attribute commands' flags and group mode (attr_command_settings.h).
  AttrCommandSettings attrCommands;
  // What the layer move, delete and split commands last chose
  // (layer_op_choices.h).
  LayerOpChoices layerOps;
  // The layer-name attributes in force and their file (Papers\Name_Attr;
  // cad/model/layer_name_attr_list.h).
  LayerNameAttrList layerNameAttrs;

  // ---- the text entry dialogs (text_entry_settings.h) ----
  // The word list, the input method at the first entry, the editor font.
  TextEntrySettings textEntry;

  // ---- printing (cad/model/print_settings.h) ----
  // The standard colours' table indexes the print rules go by and the
  // print record new drawings take.
  PrintProgramSettings print;

  // ---- the dimension, leader and balloon settings (dim_settings_data.h) ----
  // The working values the dimension commands read and the user's copy new
  // and opened drawings go back to.
  DimSettings dim;

  // ---- the current colour and the basic colours (current_attr_settings.h) ----
  // The colour the tool bar shows, the basic 16 colours and the tool
  // bar's tips.
  CurrentAttrSettings currentAttrs;
};

}  // namespace tv
