#pragma once
// The dimension builders: what a dimension command collected (a chain of
// points, two lines, leader vertices and a text) turned into dimension,
// angular-dimension, leader and balloon records, or, when the settings ask
// for it, into plain lines, arcs, points, solids and texts in one group.
//
// Every builder works on a DimBuildEnv: the document, the work lists the
// command filled, the pick lists it clears, and the few outside services a
// build asks (Ctrl held, status notes, the current text format).  A build
// logs its records into the undo step the caller holds open (or one of its
// own when none is open).
//
//   DimBuildEnv env(doc, dims);
//   env.picks = &selection.lists;
//   env.work.chain = {{{0, 0}, 0}, {{30, 0}, 30}, {{50, 0}, 50}};
//   DimBuildChain(env, 3, 0, ID_LINE_DIMENSION);

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cad/engine/dim_settings_data.h"
#include "cad/model/dim_records.h"
#include "cad/model/meas_format.h"
#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"

namespace tv {

class CDrawDoc;
class PickLists;

// Attribute rows of the entities a build writes.
enum class DimRow {
  DimLine,  // dimension lines written as lines (寸法線)
  ExtLine,  // extension lines (補助線)
  Arrow,  // arrowheads of kinds 2-5 and 10-11 (寸法矢印)
  Dot,  // other arrowhead kinds (寸法点)
  Value,  // value texts written as texts (寸法値)
  Figure,  // kept dimension, angular-dimension, leader and balloon records
};

// Values the builders read from the dimension and leader settings, by
// their profile keys.  Lengths are paper millimetres.  Arrowhead sizes,
// the arrow shape, Extend of the heads, the digits' width and the signs
// follow the full dimension settings (dim_geometry.h, dim_value.h);
// Arrow_Size, Kanji and Kanji2 here are informative.
struct DimBuildSettings {
  int Make = 1;  // dimensions stay dimension figures
  int Make_Label = 1;  // leaders stay leader figures (with Make)
  int Make_Balloon = 1;  // balloons stay balloon figures (with Make)
  // Kinds: linear, radial, arc length, angular, leader, progressive start,
  // progressive other end.
  int Arrow_Type[7] = {2, 2, 2, 2, 2, 1, 2};
  double Arrow_Size = -1;  // negative: the kind's default size
  int Type2[2] = {0, 2};  // start and end kinds of two-point and arrow lines
  double Gap = 1.0;  // text distance from the dimension line
  int UpLeft = 1;  // texts read left to right or bottom to top
  int TypeR = 1;  // radius/diameter sign: 0 none, 1 before, 2 after
  int Kanji = 0;
  int Kanji2 = 0;
  int DecimalDigits = 0;
  int Unders[3] = {0, 0, 0};  // radial, arc length, angular digits
  double Length_Angle = 0;  // user arrow length at the angle (y of the polar point)
  // [0] extension overshoot, [1] fixed extension length, [2] gap to the
  // object, [3] total-dimension overshoot, [4] total-dimension distance.
  double Length[5] = {2.0, 10.0, 1.0, 2.0, 10.0};
  int Length_Fix = 0;
  double Length_D = 10.0;  // distance of the parallel dimension line (32846)
  double Extend = 10.0;  // dimension line lengthened beyond inward heads
  int Text_L = 0;  // leader text: 0 above, 1 below, 2 onward
  double LengthX_L = 0;  // leader: length of the horizontal part
  double Balloon = 5.0;  // balloon radius
  int LR = 0;
};

// One chain point: its position and its distance from the first.
struct DimChainPoint {
  tagBPOINT pt{};
  double dist = 0;
};

// The work lists a dimension command fills for the builders.
struct DimWork {
  std::vector<DimChainPoint> chain;  // in picking order
  // Per chain point when the command prepared extension lines: the
  // measured point and the extension line (object side first); shown 0:
  // that point gets none.
  std::vector<tagBPOINT> endPoints;
  std::vector<tagBLINE> extLines;
  std::vector<std::uint8_t> extShown;
  // The lines picked for measuring that are still highlighted (32844 keeps
  // each extension line near its own line).
  std::vector<tagBLINE> measuredLines;
  // The current snapped point (radial by-point commands: the value
  // position); valid when haveCurrent.
  tagBPOINT current{};
  bool haveCurrent = false;
  // The option-bar mode of the extension-line commands (1 total, 2
  // progressive) and the radial commands' 角度 option.
  int extensionMode = 0;
  int radialAngle = 0;
  // Leaders and balloons: the entered text (CP932), the picked vertices
  // (pick marks), the balloon centre kept by the command and the command.
  std::string text;
  std::vector<tagBPOINT> vertices;
  tagBPOINT balloonCentre{};
  int leaderCommand = 0;

  void Clear();
};

struct DimBuildEnv {
  DimBuildEnv(CDrawDoc& d, const DimSettings& s) : doc(d), dims(s) {}

  CDrawDoc& doc;
  // The dimension settings the heads, signs and value texts follow.
  const DimSettings& dims;
  DimWork work;
  DimBuildSettings settings;
  // Pick marks and highlighted lines, cleared by the builds that say so;
  // null: none.
  PickLists* picks = nullptr;
  // Ctrl held at this moment.  Unset: not held.
  std::function<bool()> ctrlDown;
  // A status note (string id, icon 0 note, 1 warning, 2 hint); id 0 clears
  // the hint.  Unset: the document's status notice.
  std::function<void(unsigned id, int icon)> statusNote;
  // The current text format (number).  Unset: 0.
  std::function<int()> currentTextFormat;
  // Applies the attributes of a row to a new entity's head (layer, colour,
  // line type).  Unset: the current ones.
  std::function<void(DimRow row, tagFIGHEAD* head)> rowAttributes;

  // The drawing's axis angle (leader texts stand at it).
  double axisAngle = 0;
  // The number settings the built values follow (by default millimetres,
  // zeros cut, no separators).
  MeasSettings numbers;
  // Lines added since the build began (DimLineExists looks there).
  int firstNewLine = -1;
};

// The builder settings from the program's dimension settings.
DimBuildSettings DimBuildSettingsFromConfig(const DimSettings& c);

// ---- shared ---------------------------------------------------------------------------------
// Arrow kinds (2-5) are the ones Ctrl turns inward.
bool DimKindIsArrow(int kind);
// Shows the hint that Ctrl turns the heads inward (string 911) when on and
// kind is an arrow kind, else clears the hint.
void DimArrowCtrlHint(DimBuildEnv& env, int kind, bool on);
// 0 when Make is on and count is below 3; else a new group logged as added
// (its number), 0 when none could be made.
int DimNewGroupFor(DimBuildEnv& env, int count);

// ---- linear chains ---------------------------------------------------------------------------
// Builds the dimensions of the first |n| chain points of env.work (a
// negative n: kind 5 for the arrow-line command, else kind 2 with the
// Type2 kinds), group number or 0, command id (0: arrowheads and values
// only, as primitives).  1 on success, 0 on failure.
int DimBuildChain(DimBuildEnv& env, int n, int group, int command);
// Appends the record of pair i (chain points i and i + 1) with its
// dimension line; ends given from the work lists when both points have
// extension lines.  1 or 0.
int DimAddPairRecord(DimBuildEnv& env, int i, const tagBLINE& pair, int group);

// ---- angular ------------------------------------------------------------------------------
// From the first two picked lines (env.work.measuredLines[0..1]) and the
// two picked points on them (env.work.vertices[0..1]): the record out.  arcRadius: in the arc-length radius (null or 0: an angular
// dimension), out the sweep.  pickIndex signed: the pick order.  Returns
// the group number (or 0), -1 for parallel lines without an arc radius.
int AngDimBuild(DimBuildEnv& env, tagFIGANGDIM* out, double* arcRadius, int pickIndex);
// Extension lines of an angular dimension from the centre along the two
// lines: from distance s to a +/- the overshoot.
void AngDimSetExtLines(DimBuildEnv& env, tagFIGANGDIM* rec, double a, double s,
                       const tagBLINE lines[2]);
// Keeps the record (Make on) or writes it as primitives; plain 0 for
// arc-length builds.  1 or 0.
int AngDimCommit(DimBuildEnv& env, tagFIGANGDIM* rec, int plain);

// ---- leaders and balloons -------------------------------------------------------------------------
// From env.work: the vertices (arrow end first, the last segment's end
// last), the text, the balloon centre and the command.  direction: 0 left,
// 1 right, 2 up, 3 down; leader 1 for a leader, 0 for a balloon (out then
// points at a tagFIGBALLOON).  Returns the record's
// group number, -1 after a failure.
int LeaderBuild(DimBuildEnv& env, tagFIGLEADER* out, int direction, int leader);
int LeaderCommit(DimBuildEnv& env, tagFIGLEADER* rec);
int BalloonCommit(DimBuildEnv& env, tagFIGBALLOON* rec);

// ---- primitive output -------------------------------------------------------------------------
// Each appends logged entities linked to group; source (may be null) gives
// layer, partial drawing and colour, else the row does.  Index or -1.
void DimPrimitiveAttrs(DimBuildEnv& env, DimRow row, const tagFIGHEAD* source, tagFIGHEAD* out);
bool DimLineExists(DimBuildEnv& env, const tagBLINE& line, int layer);
int DimEmitLine(DimBuildEnv& env, const tagBLINE& line, DimRow row, int group,
                const tagFIGHEAD* source);
int DimEmitPolyline(DimBuildEnv& env, const tagBPOINT* pts, int count, DimRow row, int group,
                    const tagFIGHEAD* source);
int DimEmitCircle(DimBuildEnv& env, const tagBCIRC& circ, DimRow row, int group,
                  const tagFIGHEAD* source);
int DimEmitPoint(DimBuildEnv& env, const tagBPOINT& pt, double size, DimRow row, int group,
                 const tagFIGHEAD* source);
int DimEmitText(DimBuildEnv& env, const tagTEXTATTR& attr, const std::string& text, int group,
                const tagFIGHEAD* source);
// One arrowhead by kind (1 a dot, 2-4 and 8 a polyline, 5 and 9 a solid,
// 6 and 7 a circle, 11 two arcs, others lines between outline points).
int DimEmitArrowhead(DimBuildEnv& env, int kind, double size, const tagBPOINT& tip,
                     const tagBPOINT* outline, int count, const tagBCIRC circles[2], int group,
                     const tagFIGHEAD* source);
int DimEmitArrowheads(DimBuildEnv& env, const tagFIGDIMCORE& dim, int group);
int DimEmitArrowheadsAndText(DimBuildEnv& env, const tagFIGDIMCORE& dim, int group);
// The dimension line (unless the same line exists already), the shown
// extension lines (with lines), then the arrowheads and the value.
int DimEmitLinear(DimBuildEnv& env, const tagFIGDIM& dim, bool lines, int group);
int DimEmitAngular(DimBuildEnv& env, const tagFIGANGDIM& dim, int group);
int DimEmitLeaderParts(DimBuildEnv& env, const tagFIGLEADER& leader, int group);
int LeaderEmit(DimBuildEnv& env, const tagFIGLEADER& leader, int group);
int BalloonEmit(DimBuildEnv& env, const tagFIGBALLOON& balloon, int group);

// An arrow mark of the other program's numbering (jwKind 0-11) at a point,
// pointing along angle (degrees), as primitives in group: the kind mapped,
// the outline built inward at the point, written as DimEmitArrowhead does.
// The first entity's index, 0 for a kind that draws nothing, -1 on failure.
int JwArrowToLines(DimBuildEnv& env, const tagBPOINT& pt, double angle, double size, int jwKind,
                   int group);

}  // namespace tv
