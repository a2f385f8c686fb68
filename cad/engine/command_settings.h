#pragma once
// The option settings of the drawing and editing commands: what their
// option strips last held, shared by every drawing of the program.  The
// option bar's read-back (and a command's parameter text) writes them; the
// step routines read them through CommandEngine::Settings().  Lengths are
// in the user's length unit, angles in degrees of the user's angle
// convention.

namespace tv {

// Rectangles (bar 417), regular polygons (bar 416), triangles (bar 532).
struct ShapeSettings {
  int RectangleBySides = 0;  // "座標": by side lengths instead of corners
  double RectangleWidth = 0;  // "XY辺"
  double RectangleHeight = 0;
  int RectangleAnchor = 4;  // 0-8: 左上 中央上 右上 / 左中央 中央 右中央 / 左下 中央下 右下
  int ShapeAsLines = 0;  // "線分化": separate lines instead of one polyline
  int PolygonSizeIsSide = 0;  // 0 "半径", 1 "辺長さ"
  double PolygonSize = 0;
  int PolygonCorners = 3;  // "角数"
  int PolygonUseStartAngle = 0;  // "始角"
  double PolygonStartAngle = 0;
  int TriangleBySides = 0;  // "辺長さ"
};

// Chamfer and round corner; the start values are those of a fresh strip.
struct CornerSettings {
  // "方法": 0 面長さ, 1 2辺長さ, 2 長さ角度, 3 Ｌ面.
  int ChamferMethod = 0;
  // The chamfer length (method 0) or the setback on the base (methods 1-3),
  // and the setback on the second line (methods 1, 3).
  double ChamferLength = 500;
  double ChamferLength2 = 0;
  // Degrees from the first line (methods 0, 2).
  double ChamferAngle = 45;
  // "最初の線も変更": the base is trimmed too (both commands).
  int CornerChangeFirst = 1;
  // The fillet radius, and "逆R".
  double RoundRadius = 0;
  int RoundReverse = 0;
};

// The editing commands' choices: offset, extend and cut middle, cut,
// envelope, explode.
struct EditSettings {
  // "左右線": the two offset distances.
  double OffsetDistance1 = 0;
  double OffsetDistance2 = 0;
  // The extension length of "線伸縮".
  double ExtendLength = 0;
  // 0 "1点中取り", 1 "2点中取り", 2 "両端取り".
  int CutMiddleMode = 0;
  // The cut (strip 604): 0 "内側" (remove the inside, trim what crosses),
  // 1 "外側" (keep only the inside); "全図形を対象" (a part that crosses the
  // border is made a group and cut).
  int CutOutside = 0;
  int CutAllFigures = 0;
  // "実線のみ" (1) or "全線種" (2): the line types the envelope takes.
  int EnvelopeLineTypes = 1;
  // 0 "線分化(&Q)", 1 "ﾎﾟﾘﾗｲﾝ化(&W)".
  int ExplodeToPolyline = 0;
};

// The measuring bars' flags and the running distance total, shared by the
// drawings like the area totals (not kept in the profile).
struct MeasureSettings {
  double MeasureDistanceTotal = 0;  // in the display unit
  int MeasureOnCircumference = 0;  // "円周上" of 33221
  int TallySearch = 0;  // "検索" of the text tally
};

// The dimension tolerance dialog's "符号(&S):": 0 "0の時符号なし", 1 "±を記入",
// 2 "符号あり", 3 "符号なし"; the last one chosen, 0 at start-up.
struct DimToleranceSettings {
  int DimToleranceSignMode = 0;
};

}  // namespace tv
