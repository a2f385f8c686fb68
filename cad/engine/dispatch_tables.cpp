// The dispatch tables as data, with their look-ups and the step registry.

#include "cad/engine/dispatch_tables.h"

#include <algorithm>

namespace tv {
namespace {

const std::string_view kStepNames[] = {
    "",
    "StepAxisAngle",
    "StepGridPoint",
    "StepTwoPointLine",
    "StepContinuousLine",
    "StepHorizontalVerticalLine",
    "StepPerpendicularLine",
    "StepDropPerpendicular",
    "StepParallelLines",
    "StepLineCopy",
    "StepOffset",
    "StepAngleLine",
    "StepPerpendicularDivisionLines",
    "StepCenterLine",
    "StepTangentLine",
    "StepCoordinateLine",
    "StepRectangle",
    "StepTriangle",
    "StepTriangleBySides",
    "StepDiagonalHatch",
    "StepOutlineHatch",
    "StepOutlinePointsHatch",
    "StepRegionHatch",
    "StepPerspectiveHatch",
    "StepCircle",
    "StepTangentCircle2Radius",
    "StepTangentCircle3",
    "StepEndPointCircle",
    "StepQuarterArc",
    "StepLineExtensionDimension",
    "StepLineExtensionDimensionSpaced",
    "StepLineDimension",
    "StepLineDimensionParallel",
    "StepPointExtensionDimension",
    "StepPointExtensionDimensionSpaced",
    "StepTwoPointDimension",
    "StepLeader",
    "StepBalloon",
    "StepRadiusDimensionAtAngle",
    "StepAngleDimension",
    "StepFreePoint",
    "StepAnglePoint",
    "StepCoordinatePoint",
    "StepExtendLine",
    "StepCutMiddle",
    "StepCutMiddleTwoFigures",
    "StepTrimBothEnds",
    "StepChamfer",
    "StepRoundCorner",
    "StepTrim",
    "StepDivide",
    "StepModifyLine",
    "StepModifyCircle",
    "StepArcToCircle",
    "StepArcToSector",
    "StepEnvelope",
    "StepGetLayerAndAttributes",
    "StepFigureInfo",
    "StepFreeMove",
    "StepFreeCopy",
    "StepRotateMove",
    "StepRotateCopy",
    "StepScaleMove",
    "StepScaleCopy",
    "StepMirrorMove",
    "StepMirrorCopy",
    "StepPointMirrorMove",
    "StepPointMirrorCopy",
    "StepParallelMove",
    "StepAngleMove",
    "StepStretch",
    "StepRelativeStretch",
    "StepDiameterDimensionAtAngle",
    "StepPaperSetting",
    "StepEditText",
    "StepExtendPicked",
    "StepMoveText",
    "StepMoveTextNested",
    "StepCutMiddlePicked",
    "StepMeasureDistance",
    "StepMeasureAngle",
    "StepMeasureArea",
    "StepTraceOffset",
    "StepTracedHatch",
    "StepScaleArea",
    "StepDeleteScaleArea",
    "StepDiagonalHatchCutout",
    "StepOutlineHatchCutout",
    "StepOutlinePointsHatchCutout",
    "StepTracedArea",
    "StepTracedHatchCutout",
    "StepEllipse",
    "StepDivisionPoints",
    "StepCopyText",
    "StepCurve",
    "StepControlPointCurve",
    "StepBezierCurve",
    "StepSineCurve",
    "StepChangeDimensionValue",
    "StepSavePart",
    "StepOpenParametric",
    "StepRectCopy",
    "StepCutFigures",
    "StepChangePaperAndScale",
    "StepCenterLineOfLines",
    "StepHideLayer",
    "StepEraseLayer",
    "StepShear",
    "StepCopyTextNested",
    "StepFittingByLine",
    "StepFittingByPoint",
    "StepPrintArea",
    "StepArrowLine",
    "StepArrowAtEndPoint",
    "StepArcLengthDimension",
    "StepArcLengthDimensionSpaced",
    "StepFittingElevation",
    "StepFittingElevationRect",
    "StepFigureMemory",
    "StepTwoPointMirrorMove",
    "StepTwoPointMirrorCopy",
    "StepRadialDimension",
    "StepDivideArcPoints",
    "StepRotateMovePoints",
    "StepRotateCopyPoints",
    "StepRepeatedLineCopy",
    "StepRegularPolygon",
    "StepExternalTransform",
    "StepTangentToCircle",
    "StepCoordinateFile",
    "StepMovePartialDrawing",
    "StepMovePartialDrawingBase",
    "StepBrokenLine",
    "StepDivideEntityPoints",
    "StepArcCenter",
    "StepArcThreePoints",
    "StepArcEndsRadius",
    "StepPointDistance",
    "StepAngleDimensionByPoints",
    "StepPointAngle",
    "StepStretchDimension",
    "StepDimensionAttributes",
    "StepIntersectionPoint",
    "StepAngleExtensionDimension",
    "StepAngleExtensionDimensionSpaced",
    "StepLeaderContinuous",
    "StepBalloonContinuous",
    "StepMoveScaleArea",
    "StepResizeScaleArea",
    "StepFlipDimensionValue",
    "StepMoveSizeSxfImage",
    "StepMoveSxfImage",
    "StepRectFigureMemory",
    "StepCloudMark",
    "StepPolygonCloudMark",
    "StepPolylineCloudMark",
    "StepMoveDimensionValue",
    "StepStretchExtensionLines",
    "StepSlantExtensionLines",
    "StepSlantExtensionLinesToPoint",
    "StepDiagonalFigurePattern",
    "StepOutlineFigurePattern",
    "StepOutlinePointsFigurePattern",
    "StepTracedFigurePattern",
    "StepCutByOutlineLines",
    "StepCutByOutlinePoints",
    "StepAutoCut",
    "StepDimensionValuePosition",
    "StepLineLengthAngle",
    "StepOrthographicView",
    "StepOrthographicDxfSave",
    "StepScaleMovePoints",
    "StepScaleCopyPoints",
    "StepCopyAreaToClipboard",
    "StepArcPointDistance",
    "StepMoveVertex",
    "StepRectangleBySides",
    "StepText",
    "StepAreaCalculation",
    "StepPlaceFigureFile",
    "StepEllipseCenter",
    "StepMoveHatchVertex",
    "StepAddHatchVertex",
    "StepCircleCenterRadius",
    "StepChangeRadius",
    "StepRelativeMove",
    "StepRelativeCopy",
    "StepTextTotals",
    "StepModifyPoint",
    "StepChangeLayerAndAttributes",
    "StepDeleteFigures",
    "StepGroupParts",
    "StepExplodeParts",
    "StepExplodeGroups",
    "StepHatchToLines",
    "StepChangeTextAttributes",
    "StepAlignTexts",
    "StepFigureTotals",
    "StepChangeHatch",
    "StepExplodeDimensions",
    "StepCleanUp",
    "StepExplodeToSegments",
    "StepGroupName",
    "StepPartialDrawingAttributes",
    "StepAlignFigures",
    "StepDimensionTolerance",
    "StepCoordinateTotals",
    "StepHyperlink",
    "StepCurveDivisions",
    "StepToPolyline",
    "StepEditTextInSequence",
    "StepGroup",
    "StepLayerGroupSplitDisplay",
    "StepLayerSplitDisplay",
    "StepPartialDrawingSplitDisplay",
    "StepSwapTexts",
    "StepLineSymbolOnLine",
    "StepLineSymbolLinePosition",
    "StepLineSymbolIntersection",
    "StepLineSymbolScaled",
    "StepOpenHyperlink",
};

// Table 1: point commands (drag modes 1-12, 15-17, 25, 32-37, 40-42, 46-48).
const StepEntry kPointTable[] = {
    {32777, StepId::AxisAngle, kDocOnly},  // 軸角度の設定
    {32778, StepId::GridPoint, 0},  // グリッドの設定
    {32799, StepId::TwoPointLine, 0},  // 2点間線
    {32800, StepId::ContinuousLine, 0},  // 連続線
    {32801, StepId::HorizontalVerticalLine, 0},  // 水平垂直線
    {32802, StepId::PerpendicularLine, 0},  // 垂直線
    {32803, StepId::DropPerpendicular, 0},  // 垂線
    {32804, StepId::ParallelLines, kReadOptionBar},  // 平行線
    {32805, StepId::LineCopy, 0},  // 線複写
    {32806, StepId::Offset, kReadOptionBar},  // オフセット
    {32807, StepId::AngleLine, 0},  // 角度線
    {32808, StepId::PerpendicularDivisionLines, kReadOptionBar},  // 垂直等分線
    {32809, StepId::CenterLine, kReadOptionBar},  // 中線
    {32810, StepId::TangentLine, 0},  // 接線
    {32811, StepId::CoordinateLine, 0},  // 座標線
    {32812, StepId::Rectangle, 0},  // 長方形
    {32815, StepId::Triangle, 0},  // 3角形
    {32816, StepId::TriangleBySides, 0},  // 底辺と2辺の長さから3角形を描く
    {32831, StepId::DiagonalHatch, kReadOptionBar},  // 対角ハッチングﾞ
    {32832, StepId::OutlineHatch, 0},  // 外周線ハッチング
    {32833, StepId::OutlinePointsHatch, kReadOptionBar},  // 外周点ハッチング
    {32834, StepId::RegionHatch, kReadOptionBar},  // 閉領ハッチング
    {32835, StepId::PerspectiveHatch, 0},  // パース ハッチング
    {32836, StepId::Circle, 0},  // 円
    {32838, StepId::TangentCircle2Radius, kReadOptionBar},  // 2接点半径円
    {32839, StepId::TangentCircle3, 0},  // 3接点円
    {32840, StepId::EndPointCircle, kReadOptionBar},  // 端点円
    {32842, StepId::QuarterArc, 0},  // 4分円弧
    {32843, StepId::LineExtensionDimension, 0},  // 線間補助線
    {32844, StepId::LineExtensionDimensionSpaced, 0},  // 補助線の位置を設定して線間に寸法線を描く
    {32845, StepId::LineDimension, 0},  // 線間寸法
    {32846, StepId::LineDimensionParallel, kReadOptionBar},  // 線からの距離を設定し線間に寸法線を描く
    {32847, StepId::PointExtensionDimension, 0},  // 点間補助線
    {32848, StepId::PointExtensionDimensionSpaced, 0},  // 補助線の位置を設定して点間に寸法線を描く
    {32849, StepId::TwoPointDimension, 0},  // 2点間寸法
    {32850, StepId::Leader, 0},  // 引出し線
    {32851, StepId::Balloon, 0},  // バルーン
    {32852, StepId::RadiusDimensionAtAngle, kReadOptionBar},  // 径寸法を描く
    {32853, StepId::AngleDimension, 0},  // 角度寸法
    {32854, StepId::FreePoint, 0},  // 任意点
    {32855, StepId::AnglePoint, 0},  // 角度点
    {32856, StepId::CoordinatePoint, 0},  // 座標点
    {32857, StepId::ExtendLine, kReadOptionBar},  // 線伸縮
    {32858, StepId::CutMiddle, 0},  // 中取り
    {32859, StepId::CutMiddleTwoFigures, 0},  // 2図形で線・円,弧・楕円,弧の交点で中取りする
    {32860, StepId::TrimBothEnds, 0},  // 2図形で線・円,弧・楕円,弧の交点で両端を切り取る
    {32861, StepId::Chamfer, kReadOptionBar},  // 角取り
    {32863, StepId::RoundCorner, kReadOptionBar},  // 角丸め
    {32865, StepId::Trim, 0},  // トリミング
    {32866, StepId::Divide, 0},  // 分割
    {32868, StepId::ModifyLine, 0},  // 線変更
    {32869, StepId::ModifyCircle, 0},  // 円変更
    {32870, StepId::ArcToCircle, 0},  // 円化
    {32871, StepId::ArcToSector, 0},  // 扇化
    {32877, StepId::Envelope, 0},  // 包絡
    {32882, StepId::GetLayerAndAttributes, kDocOnly},  // レイヤと属性の取得
    {32889, StepId::FigureInfo, 0},  // 図形情報
    {32894, StepId::FreeMove, 0},  // 任意移動
    {32895, StepId::FreeCopy, 0},  // 任意コピー
    {32898, StepId::RotateMove, kReadOptionBar},  // 回転移動
    {32899, StepId::RotateCopy, kReadOptionBar},  // 回転コピー
    {32900, StepId::ScaleMove, kReadOptionBar},  // 倍率移動
    {32901, StepId::ScaleCopy, kReadOptionBar},  // 倍率コピー
    {32902, StepId::MirrorMove, 0},  // 対称移動
    {32903, StepId::MirrorCopy, 0},  // 対称コピー
    {32904, StepId::PointMirrorMove, 0},  // 対象移動
    {32905, StepId::PointMirrorCopy, 0},  // 対称コピー
    {32906, StepId::ParallelMove, kReadOptionBar},  // 平行移動
    {32907, StepId::AngleMove, 0},  // 角度移動
    {32908, StepId::Stretch, 0},  // 引伸ばし
    {32909, StepId::RelativeStretch, kReadOptionBar},  // 選択範囲の図形を相対座標で引伸ばし
    {32911, StepId::DiameterDimensionAtAngle, kReadOptionBar},  // 径寸法
    {32914, StepId::PaperSetting, 0},  // 用紙の設定
    {32916, StepId::EditText, 0},  // 文字編集
    {32920, StepId::ExtendPicked, 0},  // 指定図形を伸縮
    {32922, StepId::MoveText, kReadOptionBar},  // 文字移動
    {32923, StepId::MoveTextNested, kReadOptionBar},  // 指定文字を移動
    {32924, StepId::Envelope, 0},  // 線を包絡する
    {32925, StepId::CutMiddlePicked, 0},  // 指定図形を交点で中取りする
    {32926, StepId::MeasureDistance, 0},  // 距離測定
    {32927, StepId::MeasureAngle, 0},  // 角度測定
    {32928, StepId::MeasureArea, 0},  // 面積測定
    {32932, StepId::TraceOffset, kReadOptionBar},  // 線・円,弧を追跡して片側に平行線を描く
    {32933, StepId::TracedHatch, 0},  // 自動nハッチング
    {32934, StepId::ScaleArea, 0},  // 縮尺領域
    {32935, StepId::DeleteScaleArea, 0},  // 異なる縮尺の領域を削除
    {32936, StepId::DiagonalHatchCutout, 0},  // 対角点からnハッチングを中ぬき
    {32937, StepId::OutlineHatchCutout, 0},  // 外周線からnハッチングを中ぬき
    {32938, StepId::OutlinePointsHatchCutout, 0},  // 外周点からnハッチングを中ぬき
    {32946, StepId::TracedArea, 0},  // 外周図形を追跡して面積を表示
    {32949, StepId::TracedHatchCutout, 0},  // 外周線を追跡してハッチングを中ぬき
    {32955, StepId::Ellipse, 0},  // 楕円
    {32957, StepId::DivisionPoints, kReadOptionBar},  // 分割点
    {32960, StepId::CopyText, kReadOptionBar},  // 文字コピー
    {32962, StepId::Curve, kReadOptionBar},  // 曲線
    {32963, StepId::ControlPointCurve, kReadOptionBar},  // 曲線を描く
    {32964, StepId::BezierCurve, kReadOptionBar},  // 曲線を描く
    {32965, StepId::SineCurve, kReadOptionBar},  // 曲線を描く
    {32968, StepId::ChangeDimensionValue, 0},  // 寸法値変更
    {32969, StepId::SavePart, 0},  // 部品を保存
    {32971, StepId::OpenParametric, 0},  // パラメトリックを開く
    {32977, StepId::RectCopy, 0},  // 矩形コピー
    {32978, StepId::CutFigures, 0},  // 図形切り取り
    {32981, StepId::ChangePaperAndScale, 0},  // 用紙と縮尺の変更
    {32984, StepId::CenterLineOfLines, kReadOptionBar},  // 中線
    {32990, StepId::HideLayer, kDocOnly},  // 非表示レイヤ
    {32992, StepId::ParallelLines, kReadOptionBar},  // 範囲と通過点から平行線を描く
    {33020, StepId::EraseLayer, kDocOnly},  // レイヤ消去
    {33076, StepId::Shear, 0},  // せん断
    {33095, StepId::CopyTextNested, kReadOptionBar},  // 文字をコピー
    {33118, StepId::FittingByLine, 0},  // 建具平面
    {33119, StepId::FittingByPoint, 0},  // 建具平面
    {33120, StepId::FittingByLine, 0},  // 建具断面
    {33121, StepId::FittingByPoint, 0},  // 建具断面
    {33128, StepId::PrintArea, 0},  // 範囲印刷
    {33140, StepId::ArrowLine, 0},  // 矢印
    {33141, StepId::ArrowAtEndPoint, 0},  // 矢印線または矢印を描く
    {33142, StepId::ArcLengthDimension, 0},  // 円周寸法
    {33143, StepId::ArcLengthDimensionSpaced, 0},  // 円周寸法を描く
    {33153, StepId::FittingElevation, 0},  // 建具立面
    {33154, StepId::FittingElevationRect, 0},  // 建具立面
    {33158, StepId::FigureMemory, 0},  // 図形記憶
    {33159, StepId::TwoPointMirrorMove, 0},  // 対称移動
    {33160, StepId::TwoPointMirrorCopy, 0},  // 対象コピー
    {33162, StepId::RadialDimension, 0},  // 径寸法を描く
    {33163, StepId::RadialDimension, 0},  // 径寸法を描く
    {33164, StepId::DivideArcPoints, kReadOptionBar},  // 分割点
    {33168, StepId::TwoPointLine, 0},  // 2点間線
    {33175, StepId::RotateMovePoints, 0},  // 個別または選択範囲の図形を回転角度で移動
    {33176, StepId::RotateCopyPoints, 0},  // 個別または選択範囲の図形を回転角度でｺﾋﾟｰ
    {33177, StepId::RepeatedLineCopy, 0},  // 間隔と本数から線を平行に連続複写
    {33180, StepId::RegularPolygon, 0},  // 半径、角数から正多角形を描く
    {33191, StepId::ExternalTransform, 0},  // 外部変形
    {33199, StepId::TangentToCircle, kReadOptionBar},  // 接線
    {33205, StepId::CoordinateFile, kReadOptionBar},  // 座標ファイル
    {33207, StepId::MovePartialDrawing, 0},  // 部分図移動
    {33208, StepId::MovePartialDrawingBase, 0},  // 部分図基準点
    {33211, StepId::BrokenLine, 0},  // 折れ線
    {33212, StepId::DivideEntityPoints, kReadOptionBar},  // 分割点
    {33218, StepId::ArcCenter, 0},  // 円弧
    {33219, StepId::ArcThreePoints, 0},  // 円弧を描く
    {33220, StepId::ArcEndsRadius, 0},  // 円弧を描く
    {33221, StepId::PointDistance, 0},  // 点間距離
    {33222, StepId::AngleDimensionByPoints, 0},  // 角度寸法を描く
    {33223, StepId::PointAngle, 0},  // 点間角度
    {33250, StepId::GridPoint, 0},  // グリッド通過点
    {33261, StepId::StretchDimension, 0},  // 寸法図形の伸縮
    {33262, StepId::DimensionAttributes, 0},  // 寸法図形の属性
    {33291, StepId::IntersectionPoint, 0},  // 交点
    {33354, StepId::AngleExtensionDimension, 0},  // 角度寸法を描く
    {33355, StepId::AngleExtensionDimensionSpaced, 0},  // 角度寸法を描く
    {33356, StepId::LeaderContinuous, 0},  // 引出し線を描く
    {33357, StepId::BalloonContinuous, 0},  // バルーンを描く
    {33380, StepId::MoveScaleArea, 0},  // 異なる縮尺の領域を移動
    {33381, StepId::ResizeScaleArea, 0},  // 異なる縮尺の領域をサイズ変更
    {33382, StepId::FlipDimensionValue, 0},  // 寸法値反転
    {33390, StepId::MoveSizeSxfImage, 0},  // SXF画像の移動
    {33391, StepId::MoveSxfImage, 0},  // SXF画像の移動
    {33393, StepId::RectFigureMemory, 0},  // 矩形図形記憶
    {33399, StepId::CloudMark, 0},  // 雲マーク
    {33400, StepId::PolygonCloudMark, 0},  // 多角形の雲マークを描く
    {33401, StepId::PolylineCloudMark, 0},  // 連続線の雲マークを描く
    {33413, StepId::MoveDimensionValue, 0},  // 寸法値移動
    {33414, StepId::MoveDimensionValue, 0},  // 直線寸法の寸法値を移動
    {33420, StepId::StretchExtensionLines, 0},  // 補助線の伸縮
    {33446, StepId::SlantExtensionLines, kReadOptionBar},  // 補助線の傾斜
    {33447, StepId::SlantExtensionLinesToPoint, 0},  // 直線寸法の補助線を傾斜
    {33449, StepId::StretchDimension, 0},  // 寸法図形の補助線を伸縮
    {33460, StepId::DiagonalFigurePattern, 0},  // 対角パターン
    {33461, StepId::OutlineFigurePattern, 0},  // 外周線パターン
    {33462, StepId::OutlinePointsFigurePattern, 0},  // 外周点パターン
    {33463, StepId::TracedFigurePattern, 0},  // 自動パターン
    {33465, StepId::CutByOutlineLines, 0},  // 外周線切取り
    {33466, StepId::CutByOutlinePoints, 0},  // 外周点切取り
    {33467, StepId::AutoCut, 0},  // 自動切取り
    {33469, StepId::DimensionValuePosition, 0},  // 寸法値位置
    {33487, StepId::LineLengthAngle, kReadOptionBar},  // 長さと角度から線を描く
    {33498, StepId::OrthographicView, 0},  // 正投影図
    {33499, StepId::OrthographicDxfSave, 0},  // 正投影図をDXF形式で保存
    {33504, StepId::ScaleMovePoints, 0},  // 個別または選択範囲の図形を倍率で移動
    {33505, StepId::ScaleCopyPoints, 0},  // 個別または選択範囲の図形を倍率でコピー
    {33506, StepId::CopyAreaToClipboard, 0},  // 範囲コピー
    {33507, StepId::ArcPointDistance, 0},  // 点間距離
};

// Table 2: commands by special drag mode.
const StepEntry kDragMode14[] = {
    {32833, StepId::OutlinePointsHatch, 0},  // 外周点ハッチング
    {32908, StepId::Stretch, 0},  // 引伸ばし
    {32938, StepId::OutlinePointsHatchCutout, 0},  // 外周点からnハッチングを中ぬき
    {33140, StepId::ArrowLine, 0},  // 矢印
    {33191, StepId::ExternalTransform, 0},  // 外部変形
    {33211, StepId::BrokenLine, 0},  // 折れ線
    {33221, StepId::PointDistance, 0},  // 点間距離
    {33356, StepId::LeaderContinuous, 0},  // 引出し線を描く
    {33400, StepId::PolygonCloudMark, 0},  // 多角形の雲マークを描く
    {33401, StepId::PolylineCloudMark, 0},  // 連続線の雲マークを描く
    {33462, StepId::OutlinePointsFigurePattern, 0},  // 外周点パターン
    {33466, StepId::CutByOutlinePoints, 0},  // 外周点切取り
    {33499, StepId::OrthographicDxfSave, 0},  // 正投影図をDXF形式で保存
};
const StepEntry kDragMode18[] = {
    {32867, StepId::MoveVertex, 0},  // 線の頂点を移動
    {32962, StepId::Curve, kReadOptionBar},  // 曲線
    {32963, StepId::ControlPointCurve, kReadOptionBar},  // 曲線を描く
    {32964, StepId::BezierCurve, kReadOptionBar},  // 曲線を描く
};
const StepEntry kDragMode19[] = {
    {32833, StepId::OutlinePointsHatch, 0},  // 外周点ハッチング
    {32938, StepId::OutlinePointsHatchCutout, 0},  // 外周点からnハッチングを中ぬき
    {33221, StepId::PointDistance, 0},  // 点間距離
    {33400, StepId::PolygonCloudMark, 0},  // 多角形の雲マークを描く
    {33401, StepId::PolylineCloudMark, 0},  // 連続線の雲マークを描く
    {33462, StepId::OutlinePointsFigurePattern, 0},  // 外周点パターン
    {33466, StepId::CutByOutlinePoints, 0},  // 外周点切取り
};
const StepEntry kDragMode20_21_38_39[] = {
    {32813, StepId::RectangleBySides, kReadOptionBar},  // 辺の長さから長方形を描く
    {32872, StepId::Text, kReadOptionBar},  // 文字
    {32873, StepId::AreaCalculation, kReadOptionBar},  // 領域計算
    {32894, StepId::FreeMove, 0},  // 任意移動
    {32895, StepId::FreeCopy, 0},  // 任意コピー
    {32918, StepId::PlaceFigureFile, 0},  // 部品を開く
    {32956, StepId::EllipseCenter, kReadOptionBar},  // 楕円を描く
    {32976, StepId::PlaceFigureFile, 0},  // 図形貼り付け
    {33128, StepId::PrintArea, 0},  // 範囲印刷
    {33155, StepId::Text, kReadOptionBar},  // 文字
    {33175, StepId::RotateMovePoints, 0},  // 個別または選択範囲の図形を回転角度で移動
    {33176, StepId::RotateCopyPoints, 0},  // 個別または選択範囲の図形を回転角度でｺﾋﾟｰ
    {33380, StepId::MoveScaleArea, 0},  // 異なる縮尺の領域を移動
    {33390, StepId::MoveSizeSxfImage, 0},  // SXF画像の移動
    {33460, StepId::DiagonalFigurePattern, 0},  // 対角パターン
    {33461, StepId::OutlineFigurePattern, 0},  // 外周線パターン
    {33462, StepId::OutlinePointsFigurePattern, 0},  // 外周点パターン
    {33463, StepId::TracedFigurePattern, 0},  // 自動パターン
    {33504, StepId::ScaleMovePoints, 0},  // 個別または選択範囲の図形を倍率で移動
    {33505, StepId::ScaleCopyPoints, 0},  // 個別または選択範囲の図形を倍率でコピー
};
const StepEntry kDragMode22[] = {
    {32815, StepId::Triangle, 0},  // 3角形
    {32867, StepId::MoveVertex, 0},  // 線の頂点を移動
    {33191, StepId::ExternalTransform, 0},  // 外部変形
    {33398, StepId::MoveHatchVertex, 0},  // ハッチング頂点
    {33441, StepId::AddHatchVertex, 0},  // ハッチングの頂点を追加
};
const StepEntry kDragMode23[] = {
    {32814, StepId::RegularPolygon, kReadOptionBar},  // 正多角形
    {32837, StepId::CircleCenterRadius, kReadOptionBar},  // 中心と半径から円を描く
    {33180, StepId::RegularPolygon, kReadOptionBar},  // 半径、角数から正多角形を描く
};
const StepEntry kDragMode24[] = {
    {32836, StepId::Circle, 0},  // 円
    {33166, StepId::ChangeRadius, 0},  // 円・円弧の半径を変更
};
const StepEntry kDragMode26[] = {
    {33219, StepId::ArcThreePoints, 0},  // 円弧を描く
};
const StepEntry kDragMode30[] = {
    {32851, StepId::Balloon, 0},  // バルーン
    {33357, StepId::BalloonContinuous, 0},  // バルーンを描く
};
const StepEntry kDragMode31[] = {
    {32896, StepId::RelativeMove, kReadOptionBar},  // 相対移動
    {32897, StepId::RelativeCopy, kReadOptionBar},  // 相対コピー
    {32899, StepId::RotateCopy, kReadOptionBar},  // 回転コピー
    {32971, StepId::OpenParametric, kReadOptionBar},  // パラメトリックを開く
    {33128, StepId::PrintArea, 0},  // 範囲印刷
    {33176, StepId::RotateCopyPoints, 0},  // 個別または選択範囲の図形を回転角度でｺﾋﾟｰ
    {33191, StepId::ExternalTransform, 0},  // 外部変形
};
const StepEntry kDragMode44[] = {
    {33128, StepId::PrintArea, 0},  // 範囲印刷
    {33381, StepId::ResizeScaleArea, 0},  // 異なる縮尺の領域をサイズ変更
    {33391, StepId::MoveSxfImage, 0},  // SXF画像の移動
    {33506, StepId::CopyAreaToClipboard, 0},  // 範囲コピー
};
const StepEntry kDragMode45[] = {
    {32778, StepId::GridPoint, 0},  // グリッドの設定
};
const StepEntry kDragMode49[] = {
    {32896, StepId::RelativeMove, 0},  // 相対移動
};
const DragModeRow kDragModeTable[] = {
    {14, kDragMode14},
    {18, kDragMode18},
    {19, kDragMode19},
    {20, kDragMode20_21_38_39},
    {21, kDragMode20_21_38_39},
    {38, kDragMode20_21_38_39},
    {39, kDragMode20_21_38_39},
    {22, kDragMode22},
    {23, kDragMode23},
    {24, kDragMode24},
    {26, kDragMode26},
    {30, kDragMode30},
    {31, kDragMode31},
    {44, kDragMode44},
    {45, kDragMode45},
    {49, kDragMode49},
};

// Table 2b: area rectangle (drag mode 27) consumers.
const StepEntry kAreaRectTable[] = {
    {32812, StepId::Rectangle, 0},  // 長方形
    {32831, StepId::DiagonalHatch, kReadOptionBar},  // 対角ハッチングﾞ
    {32834, StepId::RegionHatch, kReadOptionBar},  // 閉領ハッチング
    {32934, StepId::ScaleArea, 0},  // 縮尺領域
    {32936, StepId::DiagonalHatchCutout, 0},  // 対角点からnハッチングを中ぬき
    {32955, StepId::Ellipse, 0},  // 楕円
    {32977, StepId::RectCopy, 0},  // 矩形コピー
    {32978, StepId::CutFigures, 0},  // 図形切り取り
    {32981, StepId::ChangePaperAndScale, 0},  // 用紙と縮尺の変更
    {33076, StepId::Shear, kReadOptionBar},  // せん断
    {33393, StepId::RectFigureMemory, 0},  // 矩形図形記憶
    {33399, StepId::CloudMark, 0},  // 雲マーク
    {33460, StepId::DiagonalFigurePattern, 0},  // 対角パターン
};

// Table 3: immediate execution after a pick or an area selection.
const StepEntry kImmediateTable[] = {
    {32873, StepId::AreaCalculation, kReadOptionBar},  // 領域計算
    {32874, StepId::TextTotals, 0},  // 文字集計
    {32878, StepId::ModifyPoint, kReadOptionBar},  // 点変更
    {32881, StepId::ChangeLayerAndAttributes, 0},  // レイヤと属性を変更
    {32887, StepId::DeleteFigures, 0},  // 図形削除
    {32894, StepId::FreeMove, 0},  // 任意移動
    {32895, StepId::FreeCopy, 0},  // 任意コピー
    {32896, StepId::RelativeMove, kReadOptionBar},  // 相対移動
    {32897, StepId::RelativeCopy, 0},  // 相対コピー
    {32898, StepId::RotateMove, 0},  // 回転移動
    {32899, StepId::RotateCopy, 0},  // 回転コピー
    {32900, StepId::ScaleMove, 0},  // 倍率移動
    {32901, StepId::ScaleCopy, 0},  // 倍率コピー
    {32902, StepId::MirrorMove, 0},  // 対称移動
    {32903, StepId::MirrorCopy, 0},  // 対称コピー
    {32904, StepId::PointMirrorMove, 0},  // 対象移動
    {32905, StepId::PointMirrorCopy, 0},  // 対称コピー
    {32906, StepId::ParallelMove, kSinglePickOnly},  // 平行移動
    {32907, StepId::AngleMove, 0},  // 角度移動
    {32908, StepId::Stretch, 0},  // 引伸ばし
    {32909, StepId::RelativeStretch, kReadOptionBar},  // 選択範囲の図形を相対座標で引伸ばし
    {32916, StepId::EditText, 0},  // 文字編集
    {32940, StepId::GroupParts, 0},  // 部品をグループ化
    {32941, StepId::ExplodeParts, 0},  // 部品を解除し個別の図形化
    {32942, StepId::ExplodeGroups, 0},  // グループを解除し個別の図形化
    {32954, StepId::HatchToLines, 0},  // ハッチング線分化
    {32961, StepId::ChangeTextAttributes, 0},  // 文字属性変更
    {32967, StepId::AlignTexts, 0},  // 文字揃え
    {32970, StepId::FigureTotals, 0},  // 図形集計
    {33022, StepId::ChangeTextAttributes, 0},  // 文字サイズ変更
    {33074, StepId::ChangeHatch, kReadOptionBar},  // ハッチング変更
    {33156, StepId::ExplodeDimensions, 0},  // 寸法図形を解く
    {33158, StepId::FigureMemory, 0},  // 図形記憶
    {33159, StepId::TwoPointMirrorMove, kSinglePickOnly},  // 対称移動
    {33160, StepId::TwoPointMirrorCopy, 0},  // 対象コピー
    {33175, StepId::RotateMovePoints, 0},  // 個別または選択範囲の図形を回転角度で移動
    {33176, StepId::RotateCopyPoints, 0},  // 個別または選択範囲の図形を回転角度でｺﾋﾟｰ
    {33190, StepId::CleanUp, kReadOptionBar},  // 図形整理
    {33191, StepId::ExternalTransform, 0},  // 外部変形
    {33193, StepId::ExplodeToSegments, 0},  // 線分化
    {33195, StepId::GroupName, 0},  // グループ名称
    {33210, StepId::PartialDrawingAttributes, 0},  // 部分図属性
    {33216, StepId::AlignFigures, 0},  // 図形揃え
    {33229, StepId::DimensionTolerance, 0},  // 寸法許容差
    {33263, StepId::CoordinateTotals, 0},  // 座標集計
    {33361, StepId::Hyperlink, 0},  // ハイパーリンク
    {33376, StepId::CurveDivisions, kReadOptionBar},  // 曲線の分割数を変更
    {33396, StepId::ToPolyline, 0},  // ポリライン化
    {33446, StepId::SlantExtensionLines, 0},  // 補助線の傾斜
    {33447, StepId::SlantExtensionLinesToPoint, 0},  // 直線寸法の補助線を傾斜
    {33498, StepId::OrthographicView, kAreaOnly},  // 正投影図
    {33504, StepId::ScaleMovePoints, 0},  // 個別または選択範囲の図形を倍率で移動
    {33505, StepId::ScaleCopyPoints, 0},  // 個別または選択範囲の図形を倍率でコピー
};

// Table 4: selection end by family; family 0 is the row of every other family.
const FinishEntry kFinish32820[] = {
    {32878, FilterCond::Any, StepId::ModifyPoint, 1, 0},  // 点変更
    {33263, FilterCond::Any, StepId::CoordinateTotals, 1, kDocOnly},  // 座標集計
};
const FinishEntry kFinish32821[] = {
    {32800, FilterCond::Any, StepId::ContinuousLine, -10, 0},  // 連続線
    {32803, FilterCond::Any, StepId::DropPerpendicular, -10, 0},  // 垂線
    {32806, FilterCond::Any, StepId::Offset, -10, kReadOptionBar},  // オフセット
    {32811, FilterCond::Any, StepId::CoordinateLine, -10, 0},  // 座標線
    {32932, FilterCond::Any, StepId::TraceOffset, -10, kReadOptionBar},  // 線・円,弧を追跡して片側に平行線を描く
    {33205, FilterCond::Any, StepId::CoordinateFile, -10, kReadOptionBar},  // 座標ファイル
    {33211, FilterCond::Any, StepId::BrokenLine, -10, 0},  // 折れ線
};
const FinishEntry kFinish32823[] = {
    {32832, FilterCond::Any, StepId::OutlineHatch, -10, kReadOptionBar},  // 外周線ハッチング
    {32833, FilterCond::Any, StepId::OutlinePointsHatch, -10, kReadOptionBar},  // 外周点ハッチング
    {32933, FilterCond::Any, StepId::TracedHatch, -10, kReadOptionBar},  // 自動nハッチング
    {32937, FilterCond::Any, StepId::OutlineHatchCutout, -10, 0},  // 外周線からnハッチングを中ぬき
    {32938, FilterCond::Any, StepId::OutlinePointsHatchCutout, -10, 0},  // 外周点からnハッチングを中ぬき
    {32949, FilterCond::Any, StepId::TracedHatchCutout, -10, 0},  // 外周線を追跡してハッチングを中ぬき
    {32954, FilterCond::Any, StepId::HatchToLines, 1, 0},  // ハッチング線分化
    {33074, FilterCond::Any, StepId::ChangeHatch, 1, kReadOptionBar},  // ハッチング変更
};
const FinishEntry kFinish32824[] = {
    {32838, FilterCond::Any, StepId::TangentCircle2Radius, -10, 0},  // 2接点半径円
};
const FinishEntry kFinish32825[] = {
    {32872, FilterCond::Any, StepId::Text, 1, 0},  // 文字
    {32873, FilterCond::Any, StepId::AreaCalculation, 1, kReadOptionBar},  // 領域計算
    {32874, FilterCond::Any, StepId::TextTotals, 1, 0},  // 文字集計
    {32916, FilterCond::Any, StepId::EditText, 1, 0},  // 文字編集
    {32960, FilterCond::Any, StepId::CopyText, -10, 0},  // 文字コピー
    {32961, FilterCond::Any, StepId::ChangeTextAttributes, 1, 0},  // 文字属性変更
    {32967, FilterCond::Any, StepId::AlignTexts, 1, 0},  // 文字揃え
    {33022, FilterCond::Any, StepId::ChangeTextAttributes, 1, 0},  // 文字サイズ変更
    {33356, FilterCond::Any, StepId::LeaderContinuous, -10, 0},  // 引出し線を描く
    {33357, FilterCond::Any, StepId::BalloonContinuous, -10, 0},  // バルーンを描く
    {33378, FilterCond::Any, StepId::EditTextInSequence, -10, 0},  // 順次編集
};
const FinishEntry kFinish32826[] = {
    {33400, FilterCond::Any, StepId::PolygonCloudMark, -10, 0},  // 多角形の雲マークを描く
    {33401, FilterCond::Any, StepId::PolylineCloudMark, -10, 0},  // 連続線の雲マークを描く
};
const FinishEntry kFinish32827[] = {
    {32843, FilterCond::Any, StepId::LineExtensionDimension, -10, 0},  // 線間補助線
    {32844, FilterCond::Any, StepId::LineExtensionDimensionSpaced, -10, 0},  // 補助線の位置を設定して線間に寸法線を描く
    {32845, FilterCond::Any, StepId::LineDimension, -10, 0},  // 線間寸法
    {32846, FilterCond::Any, StepId::LineDimensionParallel, -10, kReadOptionBar},  // 線からの距離を設定し線間に寸法線を描く
    {32847, FilterCond::Any, StepId::PointExtensionDimension, -10, 0},  // 点間補助線
    {32848, FilterCond::Any, StepId::PointExtensionDimensionSpaced, -10, 0},  // 補助線の位置を設定して点間に寸法線を描く
    {33156, FilterCond::Any, StepId::ExplodeDimensions, 1, 0},  // 寸法図形を解く
    {33229, FilterCond::Any, StepId::DimensionTolerance, 1, 0},  // 寸法許容差
    {33420, FilterCond::Any, StepId::StretchExtensionLines, -10, 0},  // 補助線の伸縮
    {33446, FilterCond::Any, StepId::SlantExtensionLines, 1, 0},  // 補助線の傾斜
    {33447, FilterCond::Any, StepId::SlantExtensionLinesToPoint, 1, 0},  // 直線寸法の補助線を傾斜
};
const FinishEntry kFinish32829[] = {
    {32962, FilterCond::Any, StepId::Curve, -10, kReadOptionBar},  // 曲線
    {32963, FilterCond::Any, StepId::ControlPointCurve, -10, kReadOptionBar},  // 曲線を描く
    {32964, FilterCond::Any, StepId::BezierCurve, -10, kReadOptionBar},  // 曲線を描く
    {33376, FilterCond::Any, StepId::CurveDivisions, 1, kReadOptionBar},  // 曲線の分割数を変更
};
const FinishEntry kFinish32875[] = {
    {32857, FilterCond::Any, StepId::ExtendLine, -10, 0},  // 線伸縮
    {32859, FilterCond::Any, StepId::CutMiddleTwoFigures, -10, 0},  // 2図形で線・円,弧・楕円,弧の交点で中取りする
    {32860, FilterCond::Any, StepId::TrimBothEnds, -10, 0},  // 2図形で線・円,弧・楕円,弧の交点で両端を切り取る
    {32865, FilterCond::Any, StepId::Trim, -10, 0},  // トリミング
    {32908, FilterCond::Any, StepId::Stretch, 1, 0},  // 引伸ばし
    {32909, FilterCond::Any, StepId::RelativeStretch, 1, kReadOptionBar},  // 選択範囲の図形を相対座標で引伸ばし
    {33191, FilterCond::Any, StepId::ExternalTransform, -10, 0},  // 外部変形
    {33193, FilterCond::Any, StepId::ExplodeToSegments, 1, 0},  // 線分化
    {33396, FilterCond::Any, StepId::ToPolyline, 1, 0},  // ポリライン化
};
const FinishEntry kFinish32876[] = {
    {32881, FilterCond::Any, StepId::ChangeLayerAndAttributes, 1, 0},  // レイヤと属性を変更
    {32939, FilterCond::Any, StepId::Group, 1, 0},  // グループ
    {32940, FilterCond::Any, StepId::GroupParts, 1, 0},  // 部品をグループ化
    {32941, FilterCond::Any, StepId::ExplodeParts, 1, 0},  // 部品を解除し個別の図形化
    {32942, FilterCond::Any, StepId::ExplodeGroups, 1, 0},  // グループを解除し個別の図形化
    {33195, FilterCond::Any, StepId::GroupName, 1, kDocOnly},  // グループ名称
    {33210, FilterCond::Any, StepId::PartialDrawingAttributes, 1, 0},  // 部分図属性
};
const FinishEntry kFinish32910[] = {
    {32894, FilterCond::On, StepId::FreeMove, 1, 0},  // 任意移動
    {32896, FilterCond::Any, StepId::RelativeMove, 1, 0},  // 相対移動
    {32898, FilterCond::On, StepId::RotateMove, 1, 0},  // 回転移動
    {32900, FilterCond::On, StepId::ScaleMove, 1, 0},  // 倍率移動
    {32902, FilterCond::On, StepId::MirrorMove, 1, 0},  // 対称移動
    {32904, FilterCond::On, StepId::PointMirrorMove, 1, 0},  // 対象移動
    {32906, FilterCond::Off, StepId::ParallelMove, -10, 0},  // 平行移動
    {32907, FilterCond::On, StepId::AngleMove, 1, 0},  // 角度移動
    {32907, FilterCond::Off, StepId::AngleMove, -10, 0},  // 角度移動
    {33159, FilterCond::On, StepId::TwoPointMirrorMove, 1, 0},  // 対称移動
    {33175, FilterCond::On, StepId::RotateMovePoints, 1, 0},  // 個別または選択範囲の図形を回転角度で移動
    {33504, FilterCond::On, StepId::ScaleMovePoints, 1, 0},  // 個別または選択範囲の図形を倍率で移動
};
const FinishEntry kFinish32919[] = {
    {32895, FilterCond::On, StepId::FreeCopy, 1, 0},  // 任意コピー
    {32895, FilterCond::Off, StepId::FreeCopy, -10, 0},  // 任意コピー
    {32897, FilterCond::On, StepId::RelativeCopy, 1, kReadOptionBar},  // 相対コピー
    {32897, FilterCond::Off, StepId::RelativeCopy, -10, 0},  // 相対コピー
    {32899, FilterCond::On, StepId::RotateCopy, 1, 0},  // 回転コピー
    {32899, FilterCond::Off, StepId::RotateCopy, -10, 0},  // 回転コピー
    {32901, FilterCond::On, StepId::ScaleCopy, 1, 0},  // 倍率コピー
    {32903, FilterCond::On, StepId::MirrorCopy, 1, 0},  // 対称コピー
    {32905, FilterCond::On, StepId::PointMirrorCopy, 1, 0},  // 対称コピー
    {33160, FilterCond::On, StepId::TwoPointMirrorCopy, 1, 0},  // 対象コピー
    {33176, FilterCond::On, StepId::RotateCopyPoints, 1, 0},  // 個別または選択範囲の図形を回転角度でｺﾋﾟｰ
    {33176, FilterCond::Off, StepId::RotateCopyPoints, -10, 0},  // 個別または選択範囲の図形を回転角度でｺﾋﾟｰ
    {33505, FilterCond::On, StepId::ScaleCopyPoints, 1, 0},  // 個別または選択範囲の図形を倍率でコピー
};
const FinishEntry kFinish33459[] = {
    {33461, FilterCond::Any, StepId::OutlineFigurePattern, -10, 0},  // 外周線パターン
    {33462, FilterCond::Any, StepId::OutlinePointsFigurePattern, -10, 0},  // 外周点パターン
    {33463, FilterCond::Any, StepId::TracedFigurePattern, -10, 0},  // 自動パターン
};
const FinishEntry kFinish0[] = {
    {32778, FilterCond::Any, StepId::GridPoint, -10, 0},  // グリッドの設定
    {32887, FilterCond::Any, StepId::DeleteFigures, -10, 0},  // 図形削除
    {32889, FilterCond::Any, StepId::FigureInfo, -10, 0},  // 図形情報
    {32914, FilterCond::Any, StepId::PaperSetting, -10, 0},  // 用紙の設定
    {32926, FilterCond::Any, StepId::MeasureDistance, -10, 0},  // 距離測定
    {32927, FilterCond::Any, StepId::MeasureAngle, -10, 0},  // 角度測定
    {32928, FilterCond::Any, StepId::MeasureArea, -10, 0},  // 面積測定
    {32946, FilterCond::Any, StepId::TracedArea, -10, 0},  // 外周図形を追跡して面積を表示
    {32970, FilterCond::Any, StepId::FigureTotals, 1, 0},  // 図形集計
    {32976, FilterCond::Any, StepId::PlaceFigureFile, -10, 0},  // 図形貼り付け
    {33128, FilterCond::Any, StepId::PrintArea, -10, 0},  // 範囲印刷
    {33158, FilterCond::Any, StepId::FigureMemory, 1, 0},  // 図形記憶
    {33190, FilterCond::Any, StepId::CleanUp, 1, kReadOptionBar|kDocOnly},  // 図形整理
    {33197, FilterCond::Any, StepId::LayerGroupSplitDisplay, -10, 0},  // レイヤグループ
    {33198, FilterCond::Any, StepId::LayerSplitDisplay, -10, 0},  // レイヤ
    {33208, FilterCond::Any, StepId::MovePartialDrawingBase, -10, 0},  // 部分図基準点
    {33216, FilterCond::Any, StepId::AlignFigures, 1, 0},  // 図形揃え
    {33221, FilterCond::Any, StepId::PointDistance, -10, 0},  // 点間距離
    {33223, FilterCond::Any, StepId::PointAngle, -10, 0},  // 点間角度
    {33361, FilterCond::Any, StepId::Hyperlink, 1, 0},  // ハイパーリンク
    {33437, FilterCond::Any, StepId::PartialDrawingSplitDisplay, -10, 0},  // 部分図
    {33465, FilterCond::Any, StepId::CutByOutlineLines, -10, 0},  // 外周線切取り
    {33466, FilterCond::Any, StepId::CutByOutlinePoints, -10, 0},  // 外周点切取り
    {33467, FilterCond::Any, StepId::AutoCut, -10, 0},  // 自動切取り
    {33498, FilterCond::Any, StepId::OrthographicView, 1, 0},  // 正投影図
};
const FamilyRow kFinishTable[] = {
    {32820, kFinish32820},
    {32821, kFinish32821},
    {32823, kFinish32823},
    {32824, kFinish32824},
    {32825, kFinish32825},
    {32826, kFinish32826},
    {32827, kFinish32827},
    {32829, kFinish32829},
    {32875, kFinish32875},
    {32876, kFinish32876},
    {32910, kFinish32910},
    {32919, kFinish32919},
    {33459, kFinish33459},
    {0, kFinish0},
};

// Pick mode without an active pick filter: these commands take the click at
// once with event 1.
const StepEntry kUnfilteredPickTable[] = {
    {32902, StepId::MirrorMove, 0},          // 対称移動
    {32903, StepId::MirrorCopy, 0},          // 対称コピー
    {32967, StepId::AlignTexts, 0},          // 文字揃え
    {33191, StepId::ExternalTransform, 0},   // 外部変形
    {33216, StepId::AlignFigures, 0},        // 図形揃え
    {33378, StepId::EditTextInSequence, 0},  // 順次編集
    {33379, StepId::SwapTexts, 0},           // 入れ替え
    {33398, StepId::MoveHatchVertex, 0},     // ハッチング頂点
    {33441, StepId::AddHatchVertex, 0},      // ハッチングの頂点を追加
};

static_assert(std::size(kStepNames) == static_cast<std::size_t>(kStepIdCount));

// Entries of a table sorted by command id.
const StepEntry* FindSorted(std::span<const StepEntry> table, int command) {
  auto it = std::lower_bound(table.begin(), table.end(), command,
                             [](const StepEntry& e, int c) { return e.command < c; });
  return it != table.end() && it->command == command ? &*it : nullptr;
}

const StepEntry* FindLinear(std::span<const StepEntry> table, int command) {
  for (const StepEntry& e : table)
    if (e.command == command) return &e;
  return nullptr;
}

}  // namespace

std::string_view StepName(StepId id) {
  const int i = static_cast<int>(id);
  if (i <= 0 || i >= kStepIdCount) return {};
  return kStepNames[i];
}

StepId FindStepByName(std::string_view name) {
  constexpr std::string_view kPrefix = "CDrawDoc::";
  if (name.substr(0, kPrefix.size()) == kPrefix) name.remove_prefix(kPrefix.size());
  if (name.empty()) return StepId::None;
  for (int i = 1; i < kStepIdCount; ++i)
    if (kStepNames[i] == name) return static_cast<StepId>(i);
  return StepId::None;
}

std::span<const StepEntry> PointTable() { return kPointTable; }
std::span<const DragModeRow> DragModeTable() { return kDragModeTable; }
std::span<const StepEntry> AreaRectTable() { return kAreaRectTable; }
std::span<const StepEntry> ImmediateTable() { return kImmediateTable; }
std::span<const FamilyRow> FinishTable() { return kFinishTable; }
std::span<const StepEntry> UnfilteredPickTable() { return kUnfilteredPickTable; }

const StepEntry* FindPointStep(int command) { return FindSorted(kPointTable, command); }
const StepEntry* FindAreaRectStep(int command) { return FindSorted(kAreaRectTable, command); }
const StepEntry* FindImmediateStep(int command) { return FindSorted(kImmediateTable, command); }
const StepEntry* FindUnfilteredPickStep(int command) {
  return FindLinear(kUnfilteredPickTable, command);
}

const StepEntry* FindDragModeStep(int dragMode, int command) {
  for (const DragModeRow& row : kDragModeTable)
    if (row.dragMode == dragMode) return FindSorted(row.entries, command);
  return nullptr;
}

const FamilyRow& FindFinishRow(int family) {
  const std::size_t n = std::size(kFinishTable);
  for (std::size_t i = 0; i + 1 < n; ++i)
    if (family != 0 && kFinishTable[i].family == family) return kFinishTable[i];
  return kFinishTable[n - 1];
}

const FinishEntry* FindFinishStep(int family, int command, bool filterActive) {
  for (const FinishEntry& e : FindFinishRow(family).entries) {
    if (e.command != command) continue;
    if (e.filter == FilterCond::Any || (e.filter == FilterCond::On) == filterActive) return &e;
  }
  return nullptr;
}

bool IsDragModeWithSnapCheck(int m) {
  switch (m) {
    case 14: case 18: case 19: case 20: case 21: case 22: case 23: case 24: case 26:
    case 38: case 39:
      return true;
    default:
      return false;
  }
}

bool IsDragModeWithoutSnapCheck(int m) {
  return m == 30 || m == 31 || m == 44 || m == 45 || m == 49;
}

DragAngleTarget DragAngleTargetOf(int command) {
  switch (command) {
    case 32799: case 32800: case 33140: case 33168: case 33487: case 33499:
      return DragAngleTarget::LineDirection;
    case 32894: case 32895: case 33207:
      return DragAngleTarget::MoveDirection;
    case 32908:
      return DragAngleTarget::StretchDirection;
    case 32922: case 32923: case 32960: case 33095:
      return DragAngleTarget::TextDirection;
    case 32850: case 32851: case 33356: case 33357:
      return DragAngleTarget::LeaderDirection;
    case 33447:
      return DragAngleTarget::DimensionSlant;
    default:
      return DragAngleTarget::Own;
  }
}

// ---- StepRegistry -----------------------------------------------------------------------

void StepRegistry::Set(StepId id, StepRoutine routine) {
  const int i = static_cast<int>(id);
  if (i > 0 && i < kStepIdCount) m_routines[static_cast<std::size_t>(i)] = std::move(routine);
}

void StepRegistry::Clear(StepId id) { Set(id, nullptr); }

bool StepRegistry::IsRegistered(StepId id) const {
  const int i = static_cast<int>(id);
  return i > 0 && i < kStepIdCount && static_cast<bool>(m_routines[static_cast<std::size_t>(i)]);
}

void StepRegistry::Run(StepId id, CommandEngine& engine, int event, int command) const {
  const int i = static_cast<int>(id);
  if (i <= 0 || i >= kStepIdCount) return;
  const StepRoutine& r = m_routines[static_cast<std::size_t>(i)];
  if (m_log && (!r || m_logAll)) m_log->push_back(StepCall{id, event, command});
  if (r) r(engine, event);
}

}  // namespace tv
