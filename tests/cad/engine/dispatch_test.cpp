// Step dispatch: every command of the point, drag-mode, area, immediate and
// selection-end tables reaches its step routine with its event, through
// the click and selection-end dispatchers; and the gates around them.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "cad/engine/dispatch_tables.h"
#include "tests/cad/engine/harness/engine_harness.h"

namespace tv {
namespace {

using harness::EngineHarness;

// Each line: table (1 point, 2 drag mode, 3 immediate, 4 selection end with
// the filter condition * any, + on, _ off), drag mode or family, command,
// routine, event, flags (O option bar read first, D document only, S single
// pick only, A area selection only, - none).
// clang-format off
const char* const kExpected[] = {
    "1 0 32777 StepAxisAngle 1 D", "1 0 32778 StepGridPoint 1 -", "1 0 32799 StepTwoPointLine 1 -",
    "1 0 32800 StepContinuousLine 1 -", "1 0 32801 StepHorizontalVerticalLine 1 -", "1 0 32802 StepPerpendicularLine 1 -",
    "1 0 32803 StepDropPerpendicular 1 -", "1 0 32804 StepParallelLines 1 O", "1 0 32805 StepLineCopy 1 -",
    "1 0 32806 StepOffset 1 O", "1 0 32807 StepAngleLine 1 -", "1 0 32808 StepPerpendicularDivisionLines 1 O",
    "1 0 32809 StepCenterLine 1 O", "1 0 32810 StepTangentLine 1 -", "1 0 32811 StepCoordinateLine 1 -",
    "1 0 32812 StepRectangle 1 -", "1 0 32815 StepTriangle 1 -", "1 0 32816 StepTriangleBySides 1 -",
    "1 0 32831 StepDiagonalHatch 1 O", "1 0 32832 StepOutlineHatch 1 -", "1 0 32833 StepOutlinePointsHatch 1 O",
    "1 0 32834 StepRegionHatch 1 O", "1 0 32835 StepPerspectiveHatch 1 -", "1 0 32836 StepCircle 1 -",
    "1 0 32838 StepTangentCircle2Radius 1 O", "1 0 32839 StepTangentCircle3 1 -", "1 0 32840 StepEndPointCircle 1 O",
    "1 0 32842 StepQuarterArc 1 -", "1 0 32843 StepLineExtensionDimension 1 -", "1 0 32844 StepLineExtensionDimensionSpaced 1 -",
    "1 0 32845 StepLineDimension 1 -", "1 0 32846 StepLineDimensionParallel 1 O", "1 0 32847 StepPointExtensionDimension 1 -",
    "1 0 32848 StepPointExtensionDimensionSpaced 1 -", "1 0 32849 StepTwoPointDimension 1 -", "1 0 32850 StepLeader 1 -",
    "1 0 32851 StepBalloon 1 -", "1 0 32852 StepRadiusDimensionAtAngle 1 O", "1 0 32853 StepAngleDimension 1 -",
    "1 0 32854 StepFreePoint 1 -", "1 0 32855 StepAnglePoint 1 -", "1 0 32856 StepCoordinatePoint 1 -",
    "1 0 32857 StepExtendLine 1 O", "1 0 32858 StepCutMiddle 1 -", "1 0 32859 StepCutMiddleTwoFigures 1 -",
    "1 0 32860 StepTrimBothEnds 1 -", "1 0 32861 StepChamfer 1 O", "1 0 32863 StepRoundCorner 1 O",
    "1 0 32865 StepTrim 1 -", "1 0 32866 StepDivide 1 -", "1 0 32868 StepModifyLine 1 -",
    "1 0 32869 StepModifyCircle 1 -", "1 0 32870 StepArcToCircle 1 -", "1 0 32871 StepArcToSector 1 -",
    "1 0 32877 StepEnvelope 1 -", "1 0 32882 StepGetLayerAndAttributes 1 D", "1 0 32889 StepFigureInfo 1 -",
    "1 0 32894 StepFreeMove 1 -", "1 0 32895 StepFreeCopy 1 -", "1 0 32898 StepRotateMove 1 O",
    "1 0 32899 StepRotateCopy 1 O", "1 0 32900 StepScaleMove 1 O", "1 0 32901 StepScaleCopy 1 O",
    "1 0 32902 StepMirrorMove 1 -", "1 0 32903 StepMirrorCopy 1 -", "1 0 32904 StepPointMirrorMove 1 -",
    "1 0 32905 StepPointMirrorCopy 1 -", "1 0 32906 StepParallelMove 1 O", "1 0 32907 StepAngleMove 1 -",
    "1 0 32908 StepStretch 1 -", "1 0 32909 StepRelativeStretch 1 O", "1 0 32911 StepDiameterDimensionAtAngle 1 O",
    "1 0 32914 StepPaperSetting 1 -", "1 0 32916 StepEditText 1 -", "1 0 32920 StepExtendPicked 1 -",
    "1 0 32922 StepMoveText 1 O", "1 0 32923 StepMoveTextNested 1 O", "1 0 32924 StepEnvelope 1 -",
    "1 0 32925 StepCutMiddlePicked 1 -", "1 0 32926 StepMeasureDistance 1 -", "1 0 32927 StepMeasureAngle 1 -",
    "1 0 32928 StepMeasureArea 1 -", "1 0 32932 StepTraceOffset 1 O", "1 0 32933 StepTracedHatch 1 -",
    "1 0 32934 StepScaleArea 1 -", "1 0 32935 StepDeleteScaleArea 1 -", "1 0 32936 StepDiagonalHatchCutout 1 -",
    "1 0 32937 StepOutlineHatchCutout 1 -", "1 0 32938 StepOutlinePointsHatchCutout 1 -", "1 0 32946 StepTracedArea 1 -",
    "1 0 32949 StepTracedHatchCutout 1 -", "1 0 32955 StepEllipse 1 -", "1 0 32957 StepDivisionPoints 1 O",
    "1 0 32960 StepCopyText 1 O", "1 0 32962 StepCurve 1 O", "1 0 32963 StepControlPointCurve 1 O",
    "1 0 32964 StepBezierCurve 1 O", "1 0 32965 StepSineCurve 1 O", "1 0 32968 StepChangeDimensionValue 1 -",
    "1 0 32969 StepSavePart 1 -", "1 0 32971 StepOpenParametric 1 -", "1 0 32977 StepRectCopy 1 -",
    "1 0 32978 StepCutFigures 1 -", "1 0 32981 StepChangePaperAndScale 1 -", "1 0 32984 StepCenterLineOfLines 1 O",
    "1 0 32990 StepHideLayer 1 D", "1 0 32992 StepParallelLines 1 O", "1 0 33020 StepEraseLayer 1 D",
    "1 0 33076 StepShear 1 -", "1 0 33095 StepCopyTextNested 1 O", "1 0 33117 StepLineSymbolOnLine 1 -",
    "1 0 33118 StepFittingByLine 1 -",
    "1 0 33119 StepFittingByPoint 1 -", "1 0 33120 StepFittingByLine 1 -", "1 0 33121 StepFittingByPoint 1 -",
    "1 0 33128 StepPrintArea 1 -", "1 0 33140 StepArrowLine 1 -", "1 0 33141 StepArrowAtEndPoint 1 -",
    "1 0 33142 StepArcLengthDimension 1 -", "1 0 33143 StepArcLengthDimensionSpaced 1 -", "1 0 33153 StepFittingElevation 1 -",
    "1 0 33154 StepFittingElevationRect 1 -", "1 0 33158 StepFigureMemory 1 -", "1 0 33159 StepTwoPointMirrorMove 1 -",
    "1 0 33160 StepTwoPointMirrorCopy 1 -", "1 0 33162 StepRadialDimension 1 -", "1 0 33163 StepRadialDimension 1 -",
    "1 0 33164 StepDivideArcPoints 1 O", "1 0 33168 StepTwoPointLine 1 -", "1 0 33175 StepRotateMovePoints 1 -",
    "1 0 33176 StepRotateCopyPoints 1 -", "1 0 33177 StepRepeatedLineCopy 1 -", "1 0 33180 StepRegularPolygon 1 -",
    "1 0 33191 StepExternalTransform 1 -", "1 0 33199 StepTangentToCircle 1 O", "1 0 33205 StepCoordinateFile 1 O",
    "1 0 33207 StepMovePartialDrawing 1 -", "1 0 33208 StepMovePartialDrawingBase 1 -", "1 0 33211 StepBrokenLine 1 -",
    "1 0 33212 StepDivideEntityPoints 1 O", "1 0 33218 StepArcCenter 1 -", "1 0 33219 StepArcThreePoints 1 -",
    "1 0 33220 StepArcEndsRadius 1 -", "1 0 33221 StepPointDistance 1 -", "1 0 33222 StepAngleDimensionByPoints 1 -",
    "1 0 33223 StepPointAngle 1 -", "1 0 33250 StepGridPoint 1 -", "1 0 33261 StepStretchDimension 1 -",
    "1 0 33262 StepDimensionAttributes 1 -", "1 0 33291 StepIntersectionPoint 1 -", "1 0 33354 StepAngleExtensionDimension 1 -",
    "1 0 33355 StepAngleExtensionDimensionSpaced 1 -", "1 0 33356 StepLeaderContinuous 1 -", "1 0 33357 StepBalloonContinuous 1 -",
    "1 0 33380 StepMoveScaleArea 1 -", "1 0 33381 StepResizeScaleArea 1 -", "1 0 33382 StepFlipDimensionValue 1 -",
    "1 0 33390 StepMoveSizeSxfImage 1 -", "1 0 33391 StepMoveSxfImage 1 -", "1 0 33393 StepRectFigureMemory 1 -",
    "1 0 33399 StepCloudMark 1 -", "1 0 33400 StepPolygonCloudMark 1 -", "1 0 33401 StepPolylineCloudMark 1 -",
    "1 0 33413 StepMoveDimensionValue 1 -", "1 0 33414 StepMoveDimensionValue 1 -", "1 0 33420 StepStretchExtensionLines 1 -",
    "1 0 33446 StepSlantExtensionLines 1 O", "1 0 33447 StepSlantExtensionLinesToPoint 1 -", "1 0 33449 StepStretchDimension 1 -",
    "1 0 33460 StepDiagonalFigurePattern 1 -", "1 0 33461 StepOutlineFigurePattern 1 -", "1 0 33462 StepOutlinePointsFigurePattern 1 -",
    "1 0 33463 StepTracedFigurePattern 1 -", "1 0 33465 StepCutByOutlineLines 1 -", "1 0 33466 StepCutByOutlinePoints 1 -",
    "1 0 33467 StepAutoCut 1 -", "1 0 33469 StepDimensionValuePosition 1 -", "1 0 33487 StepLineLengthAngle 1 O",
    "1 0 33498 StepOrthographicView 1 -", "1 0 33499 StepOrthographicDxfSave 1 -", "1 0 33504 StepScaleMovePoints 1 -",
    "1 0 33505 StepScaleCopyPoints 1 -", "1 0 33506 StepCopyAreaToClipboard 1 -", "1 0 33507 StepArcPointDistance 1 -",
    "2 14 32833 StepOutlinePointsHatch 1 -", "2 14 32908 StepStretch 1 -", "2 14 32938 StepOutlinePointsHatchCutout 1 -",
    "2 14 33140 StepArrowLine 1 -", "2 14 33191 StepExternalTransform 1 -", "2 14 33211 StepBrokenLine 1 -",
    "2 14 33221 StepPointDistance 1 -", "2 14 33356 StepLeaderContinuous 1 -", "2 14 33400 StepPolygonCloudMark 1 -",
    "2 14 33401 StepPolylineCloudMark 1 -", "2 14 33462 StepOutlinePointsFigurePattern 1 -", "2 14 33466 StepCutByOutlinePoints 1 -",
    "2 14 33499 StepOrthographicDxfSave 1 -", "2 18 32867 StepMoveVertex 1 -", "2 18 32962 StepCurve 1 O",
    "2 18 32963 StepControlPointCurve 1 O", "2 18 32964 StepBezierCurve 1 O", "2 19 32833 StepOutlinePointsHatch 1 -",
    "2 19 32938 StepOutlinePointsHatchCutout 1 -", "2 19 33221 StepPointDistance 1 -", "2 19 33400 StepPolygonCloudMark 1 -",
    "2 19 33401 StepPolylineCloudMark 1 -", "2 19 33462 StepOutlinePointsFigurePattern 1 -", "2 19 33466 StepCutByOutlinePoints 1 -",
    "2 20 32813 StepRectangleBySides 1 O", "2 20 32872 StepText 1 O", "2 20 32873 StepAreaCalculation 1 O",
    "2 20 32894 StepFreeMove 1 -", "2 20 32895 StepFreeCopy 1 -", "2 20 32918 StepPlaceFigureFile 1 -",
    "2 20 32956 StepEllipseCenter 1 O", "2 20 32976 StepPlaceFigureFile 1 -", "2 20 33128 StepPrintArea 1 -",
    "2 20 33155 StepText 1 O", "2 20 33175 StepRotateMovePoints 1 -", "2 20 33176 StepRotateCopyPoints 1 -",
    "2 20 33380 StepMoveScaleArea 1 -", "2 20 33390 StepMoveSizeSxfImage 1 -", "2 20 33460 StepDiagonalFigurePattern 1 -",
    "2 20 33461 StepOutlineFigurePattern 1 -", "2 20 33462 StepOutlinePointsFigurePattern 1 -", "2 20 33463 StepTracedFigurePattern 1 -",
    "2 20 33504 StepScaleMovePoints 1 -", "2 20 33505 StepScaleCopyPoints 1 -", "2 21 32813 StepRectangleBySides 1 O",
    "2 21 32872 StepText 1 O", "2 21 32873 StepAreaCalculation 1 O", "2 21 32894 StepFreeMove 1 -",
    "2 21 32895 StepFreeCopy 1 -", "2 21 32918 StepPlaceFigureFile 1 -", "2 21 32956 StepEllipseCenter 1 O",
    "2 21 32976 StepPlaceFigureFile 1 -", "2 21 33128 StepPrintArea 1 -", "2 21 33155 StepText 1 O",
    "2 21 33175 StepRotateMovePoints 1 -", "2 21 33176 StepRotateCopyPoints 1 -", "2 21 33380 StepMoveScaleArea 1 -",
    "2 21 33390 StepMoveSizeSxfImage 1 -", "2 21 33460 StepDiagonalFigurePattern 1 -", "2 21 33461 StepOutlineFigurePattern 1 -",
    "2 21 33462 StepOutlinePointsFigurePattern 1 -", "2 21 33463 StepTracedFigurePattern 1 -", "2 21 33504 StepScaleMovePoints 1 -",
    "2 21 33505 StepScaleCopyPoints 1 -", "2 38 32813 StepRectangleBySides 1 O", "2 38 32872 StepText 1 O",
    "2 38 32873 StepAreaCalculation 1 O", "2 38 32894 StepFreeMove 1 -", "2 38 32895 StepFreeCopy 1 -",
    "2 38 32918 StepPlaceFigureFile 1 -", "2 38 32956 StepEllipseCenter 1 O", "2 38 32976 StepPlaceFigureFile 1 -",
    "2 38 33128 StepPrintArea 1 -", "2 38 33155 StepText 1 O", "2 38 33175 StepRotateMovePoints 1 -",
    "2 38 33176 StepRotateCopyPoints 1 -", "2 38 33380 StepMoveScaleArea 1 -", "2 38 33390 StepMoveSizeSxfImage 1 -",
    "2 38 33460 StepDiagonalFigurePattern 1 -", "2 38 33461 StepOutlineFigurePattern 1 -", "2 38 33462 StepOutlinePointsFigurePattern 1 -",
    "2 38 33463 StepTracedFigurePattern 1 -", "2 38 33504 StepScaleMovePoints 1 -", "2 38 33505 StepScaleCopyPoints 1 -",
    "2 39 32813 StepRectangleBySides 1 O", "2 39 32872 StepText 1 O", "2 39 32873 StepAreaCalculation 1 O",
    "2 39 32894 StepFreeMove 1 -", "2 39 32895 StepFreeCopy 1 -", "2 39 32918 StepPlaceFigureFile 1 -",
    "2 39 32956 StepEllipseCenter 1 O", "2 39 32976 StepPlaceFigureFile 1 -", "2 39 33128 StepPrintArea 1 -",
    "2 39 33155 StepText 1 O", "2 39 33175 StepRotateMovePoints 1 -", "2 39 33176 StepRotateCopyPoints 1 -",
    "2 39 33380 StepMoveScaleArea 1 -", "2 39 33390 StepMoveSizeSxfImage 1 -", "2 39 33460 StepDiagonalFigurePattern 1 -",
    "2 39 33461 StepOutlineFigurePattern 1 -", "2 39 33462 StepOutlinePointsFigurePattern 1 -", "2 39 33463 StepTracedFigurePattern 1 -",
    "2 39 33504 StepScaleMovePoints 1 -", "2 39 33505 StepScaleCopyPoints 1 -", "2 22 32815 StepTriangle 1 -",
    "2 22 32867 StepMoveVertex 1 -", "2 22 33191 StepExternalTransform 1 -", "2 22 33398 StepMoveHatchVertex 1 -",
    "2 22 33441 StepAddHatchVertex 1 -", "2 23 32814 StepRegularPolygon 1 O", "2 23 32837 StepCircleCenterRadius 1 O",
    "2 23 33180 StepRegularPolygon 1 O", "2 24 32836 StepCircle 1 -", "2 24 33166 StepChangeRadius 1 -",
    "2 26 33219 StepArcThreePoints 1 -", "2 30 32851 StepBalloon 1 -", "2 30 33357 StepBalloonContinuous 1 -",
    "2 31 32896 StepRelativeMove 1 O", "2 31 32897 StepRelativeCopy 1 O", "2 31 32899 StepRotateCopy 1 O",
    "2 31 32971 StepOpenParametric 1 O", "2 31 33128 StepPrintArea 1 -", "2 31 33176 StepRotateCopyPoints 1 -",
    "2 31 33191 StepExternalTransform 1 -", "2 44 33128 StepPrintArea 1 -", "2 44 33381 StepResizeScaleArea 1 -",
    "2 44 33391 StepMoveSxfImage 1 -", "2 44 33506 StepCopyAreaToClipboard 1 -", "2 45 32778 StepGridPoint 1 -",
    "2 49 32896 StepRelativeMove 1 -", "2 27 32812 StepRectangle 1 -", "2 27 32831 StepDiagonalHatch 1 O",
    "2 27 32834 StepRegionHatch 1 O", "2 27 32934 StepScaleArea 1 -", "2 27 32936 StepDiagonalHatchCutout 1 -",
    "2 27 32955 StepEllipse 1 -", "2 27 32977 StepRectCopy 1 -", "2 27 32978 StepCutFigures 1 -",
    "2 27 32981 StepChangePaperAndScale 1 -", "2 27 33076 StepShear 1 O", "2 27 33393 StepRectFigureMemory 1 -",
    "2 27 33399 StepCloudMark 1 -", "2 27 33460 StepDiagonalFigurePattern 1 -", "3 0 32873 StepAreaCalculation 1 O",
    "3 0 32874 StepTextTotals 1 -", "3 0 32878 StepModifyPoint 1 O", "3 0 32881 StepChangeLayerAndAttributes 1 -",
    "3 0 32887 StepDeleteFigures 1 -", "3 0 32894 StepFreeMove 1 -", "3 0 32895 StepFreeCopy 1 -",
    "3 0 32896 StepRelativeMove 1 O", "3 0 32897 StepRelativeCopy 1 -", "3 0 32898 StepRotateMove 1 -",
    "3 0 32899 StepRotateCopy 1 -", "3 0 32900 StepScaleMove 1 -", "3 0 32901 StepScaleCopy 1 -",
    "3 0 32902 StepMirrorMove 1 -", "3 0 32903 StepMirrorCopy 1 -", "3 0 32904 StepPointMirrorMove 1 -",
    "3 0 32905 StepPointMirrorCopy 1 -", "3 0 32906 StepParallelMove 1 S", "3 0 32907 StepAngleMove 1 -",
    "3 0 32908 StepStretch 1 -", "3 0 32909 StepRelativeStretch 1 O", "3 0 32916 StepEditText 1 -",
    "3 0 32940 StepGroupParts 1 -", "3 0 32941 StepExplodeParts 1 -", "3 0 32942 StepExplodeGroups 1 -",
    "3 0 32954 StepHatchToLines 1 -", "3 0 32961 StepChangeTextAttributes 1 -", "3 0 32967 StepAlignTexts 1 -",
    "3 0 32970 StepFigureTotals 1 -", "3 0 33022 StepChangeTextAttributes 1 -", "3 0 33074 StepChangeHatch 1 O",
    "3 0 33156 StepExplodeDimensions 1 -", "3 0 33158 StepFigureMemory 1 -", "3 0 33159 StepTwoPointMirrorMove 1 S",
    "3 0 33160 StepTwoPointMirrorCopy 1 -", "3 0 33175 StepRotateMovePoints 1 -", "3 0 33176 StepRotateCopyPoints 1 -",
    "3 0 33190 StepCleanUp 1 O", "3 0 33191 StepExternalTransform 1 -", "3 0 33193 StepExplodeToSegments 1 -",
    "3 0 33195 StepGroupName 1 -", "3 0 33210 StepPartialDrawingAttributes 1 -", "3 0 33216 StepAlignFigures 1 -",
    "3 0 33229 StepDimensionTolerance 1 -", "3 0 33263 StepCoordinateTotals 1 -", "3 0 33361 StepHyperlink 1 -",
    "3 0 33376 StepCurveDivisions 1 O", "3 0 33396 StepToPolyline 1 -", "3 0 33446 StepSlantExtensionLines 1 -",
    "3 0 33447 StepSlantExtensionLinesToPoint 1 -", "3 0 33498 StepOrthographicView 1 A", "3 0 33504 StepScaleMovePoints 1 -",
    "3 0 33505 StepScaleCopyPoints 1 -", "4* 32820 32878 StepModifyPoint 1 -", "4* 32820 33263 StepCoordinateTotals 1 D",
    "4* 32821 32800 StepContinuousLine -10 -", "4* 32821 32803 StepDropPerpendicular -10 -", "4* 32821 32806 StepOffset -10 O",
    "4* 32821 32811 StepCoordinateLine -10 -", "4* 32821 32932 StepTraceOffset -10 O", "4* 32821 33205 StepCoordinateFile -10 O",
    "4* 32821 33211 StepBrokenLine -10 -", "4* 32823 32832 StepOutlineHatch -10 O", "4* 32823 32833 StepOutlinePointsHatch -10 O",
    "4* 32823 32933 StepTracedHatch -10 O", "4* 32823 32937 StepOutlineHatchCutout -10 -", "4* 32823 32938 StepOutlinePointsHatchCutout -10 -",
    "4* 32823 32949 StepTracedHatchCutout -10 -", "4* 32823 32954 StepHatchToLines 1 -", "4* 32823 33074 StepChangeHatch 1 O",
    "4* 32824 32838 StepTangentCircle2Radius -10 -", "4* 32825 32872 StepText 1 -", "4* 32825 32873 StepAreaCalculation 1 O",
    "4* 32825 32874 StepTextTotals 1 -", "4* 32825 32916 StepEditText 1 -", "4* 32825 32960 StepCopyText -10 -",
    "4* 32825 32961 StepChangeTextAttributes 1 -", "4* 32825 32967 StepAlignTexts 1 -", "4* 32825 33022 StepChangeTextAttributes 1 -",
    "4* 32825 33356 StepLeaderContinuous -10 -", "4* 32825 33357 StepBalloonContinuous -10 -", "4* 32825 33378 StepEditTextInSequence -10 -",
    "4* 32826 33400 StepPolygonCloudMark -10 -", "4* 32826 33401 StepPolylineCloudMark -10 -", "4* 32827 32843 StepLineExtensionDimension -10 -",
    "4* 32827 32844 StepLineExtensionDimensionSpaced -10 -", "4* 32827 32845 StepLineDimension -10 -", "4* 32827 32846 StepLineDimensionParallel -10 O",
    "4* 32827 32847 StepPointExtensionDimension -10 -", "4* 32827 32848 StepPointExtensionDimensionSpaced -10 -", "4* 32827 33156 StepExplodeDimensions 1 -",
    "4* 32827 33229 StepDimensionTolerance 1 -", "4* 32827 33420 StepStretchExtensionLines -10 -", "4* 32827 33446 StepSlantExtensionLines 1 -",
    "4* 32827 33447 StepSlantExtensionLinesToPoint 1 -", "4* 32829 32962 StepCurve -10 O", "4* 32829 32963 StepControlPointCurve -10 O",
    "4* 32829 32964 StepBezierCurve -10 O", "4* 32829 33376 StepCurveDivisions 1 O", "4* 32875 32857 StepExtendLine -10 -",
    "4* 32875 32859 StepCutMiddleTwoFigures -10 -", "4* 32875 32860 StepTrimBothEnds -10 -", "4* 32875 32865 StepTrim -10 -",
    "4* 32875 32908 StepStretch 1 -", "4* 32875 32909 StepRelativeStretch 1 O", "4* 32875 33191 StepExternalTransform -10 -",
    "4* 32875 33193 StepExplodeToSegments 1 -", "4* 32875 33396 StepToPolyline 1 -", "4* 32876 32881 StepChangeLayerAndAttributes 1 -",
    "4* 32876 32939 StepGroup 1 -", "4* 32876 32940 StepGroupParts 1 -", "4* 32876 32941 StepExplodeParts 1 -",
    "4* 32876 32942 StepExplodeGroups 1 -", "4* 32876 33195 StepGroupName 1 D", "4* 32876 33210 StepPartialDrawingAttributes 1 -",
    "4+ 32910 32894 StepFreeMove 1 -", "4* 32910 32896 StepRelativeMove 1 -", "4+ 32910 32898 StepRotateMove 1 -",
    "4+ 32910 32900 StepScaleMove 1 -", "4+ 32910 32902 StepMirrorMove 1 -", "4+ 32910 32904 StepPointMirrorMove 1 -",
    "4_ 32910 32906 StepParallelMove -10 -", "4+ 32910 32907 StepAngleMove 1 -", "4_ 32910 32907 StepAngleMove -10 -",
    "4+ 32910 33159 StepTwoPointMirrorMove 1 -", "4+ 32910 33175 StepRotateMovePoints 1 -", "4+ 32910 33504 StepScaleMovePoints 1 -",
    "4+ 32919 32895 StepFreeCopy 1 -", "4_ 32919 32895 StepFreeCopy -10 -", "4+ 32919 32897 StepRelativeCopy 1 O",
    "4_ 32919 32897 StepRelativeCopy -10 -", "4+ 32919 32899 StepRotateCopy 1 -", "4_ 32919 32899 StepRotateCopy -10 -",
    "4+ 32919 32901 StepScaleCopy 1 -", "4+ 32919 32903 StepMirrorCopy 1 -", "4+ 32919 32905 StepPointMirrorCopy 1 -",
    "4+ 32919 33160 StepTwoPointMirrorCopy 1 -", "4+ 32919 33176 StepRotateCopyPoints 1 -", "4_ 32919 33176 StepRotateCopyPoints -10 -",
    "4+ 32919 33505 StepScaleCopyPoints 1 -", "4* 33459 33461 StepOutlineFigurePattern -10 -", "4* 33459 33462 StepOutlinePointsFigurePattern -10 -",
    "4* 33459 33463 StepTracedFigurePattern -10 -", "4* 0 32778 StepGridPoint -10 -", "4* 0 32887 StepDeleteFigures -10 -",
    "4* 0 32889 StepFigureInfo -10 -", "4* 0 32914 StepPaperSetting -10 -", "4* 0 32926 StepMeasureDistance -10 -",
    "4* 0 32927 StepMeasureAngle -10 -", "4* 0 32928 StepMeasureArea -10 -", "4* 0 32946 StepTracedArea -10 -",
    "4* 0 32970 StepFigureTotals 1 -", "4* 0 32976 StepPlaceFigureFile -10 -", "4* 0 33128 StepPrintArea -10 -",
    "4* 0 33158 StepFigureMemory 1 -", "4* 0 33190 StepCleanUp 1 OD", "4* 0 33197 StepLayerGroupSplitDisplay -10 -",
    "4* 0 33198 StepLayerSplitDisplay -10 -", "4* 0 33208 StepMovePartialDrawingBase -10 -", "4* 0 33216 StepAlignFigures 1 -",
    "4* 0 33221 StepPointDistance -10 -", "4* 0 33223 StepPointAngle -10 -", "4* 0 33361 StepHyperlink 1 -",
    "4* 0 33437 StepPartialDrawingSplitDisplay -10 -", "4* 0 33465 StepCutByOutlineLines -10 -", "4* 0 33466 StepCutByOutlinePoints -10 -",
    "4* 0 33467 StepAutoCut -10 -", "4* 0 33498 StepOrthographicView 1 -",
};
// clang-format on

struct Expect {
  // First character of the line's first token, '1' to '4'. It selects the case in the dispatch
  // test below, and with it the gesture used to reach the routine.
  char table;
  // Second character of the first token, or '*' when the token is one character long. Only table 4
  // lines carry the sign, so lines of the other tables end up with '*'.
  char filter;
  // Meaning depends on the table: the drag mode for table 2, the command family for table 4, and 0
  // for tables 1 and 3. In table 4 a 0 selects the row that serves families without a row of their
  // own.
  int key;
  int command;
  std::string routine;
  // Event the routine must receive, kept as the number in the line. The list holds 1 and -10; for
  // the selection end of 32887 the tests below name the -10 case kEventFinish.
  int event;
  // Letters from the flags column, at times more than one, as in "OD" for 33190. A "-" is stored
  // as it stands and matches no flag letter.
  std::string flags;
};

// Splits a line at its blanks, so the field order is fixed and no field may be empty; that is why
// a line without flags ends in "-". For example "4+ 32910 32894 StepFreeMove 1 -" gives table '4',
// filter '+', key 32910, command 32894, event 1, while "1 0 32777 StepAxisAngle 1 D" gives table
// '1' and filter '*'.
Expect Parse(const char* line) {
  std::istringstream in(line);
  std::string t;
  Expect e;
  in >> t >> e.key >> e.command >> e.routine >> e.event >> e.flags;
  e.table = t[0];
  // A token without a sign becomes '*', the same value as an explicit "4*", so the table 4 case
  // runs such a line both with and without a pick filter.
  e.filter = t.size() > 1 ? t[1] : '*';
  return e;
}

// Tests for one letter anywhere in the flags, so combined flags such as "OD" answer for both 'O'
// and 'D'.
bool Has(const std::string& flags, char f) { return flags.find(f) != std::string::npos; }

// One step call of the routine with the event, and the option bar read
// before it exactly when the entry says so.
void ExpectOneCall(const EngineHarness& h, const Expect& e, const char* line) {
  // The ASSERT protects the calls[0] reads below. It leaves only this helper, so the calling test
  // goes on with its next line and reports further failures too.
  ASSERT_EQ(h.calls.size(), 1u) << line;
  EXPECT_EQ(StepName(h.calls[0].step), e.routine) << line;
  // A document-only entry must arrive as the point event whatever its event column says. The 'D'
  // lines in the list print 1.
  EXPECT_EQ(h.calls[0].event, Has(e.flags, 'D') ? kEventPoint : e.event) << line;
  EXPECT_EQ(h.calls[0].command, e.command) << line;
  // The whole list is compared, not just its size, so a second read or a read made for another
  // command fails as well. The harness must be fresh or its read list still empty for this to
  // hold.
  if (Has(e.flags, 'O')) EXPECT_EQ(h.host.optionBarReads, std::vector<int>{e.command}) << line;
  else EXPECT_TRUE(h.host.optionBarReads.empty()) << line;
}

// A harness with the command running (without beginning it, so that no
// command handler or family rule interferes).
void Running(EngineHarness& h, int command, int family) {
  // The fields are written directly, so a test can pair a command with a family it would not
  // normally run in, as the gate tests do with 32887 in family 32821.
  h.engine.nCommand = command;
  h.engine.nCommandFamily = family;
  // Each run starts without a pick filter. A test that needs one must call SetPickKindMask after
  // Running, since the order reversed would clear it again.
  h.engine.ClearPickFilter(true);
}

// Forward half of the table check: each expected line is turned into the user gesture that should
// reach it, and the recorded call is compared with the line. The reverse half, that the tables
// hold no further entries, is the next test.
TEST(Dispatch, EveryTableEntryReachesItsRoutine) {
  int checked = 0;
  for (const char* line : kExpected) {
    const Expect e = Parse(line);
    // Checks the name before dispatching, so a misspelt routine in the list shows up as an unknown
    // name and not as a call that went wrong.
    ASSERT_NE(FindStepByName(e.routine), StepId::None) << line;
    switch (e.table) {
      case '1': {
        // Every point mode routes to Table 1.
        for (int mode : {1, 12, 17, 25, 36, 48}) {
          // A new harness for each mode keeps the call list at one entry, which ExpectOneCall
          // demands.
          EngineHarness h;
          Running(h, e.command, 0);
          h.engine.SetDragMode(mode, 0);
          h.click(3, 4);
          ExpectOneCall(h, e, line);
        }
        break;
      }
      case '2': {
        EngineHarness h;
        Running(h, e.command, 0);
        // For table 2 the key is the drag mode itself. The mode is set after Running because the
        // command alone would not lead the gesture to this row.
        h.engine.SetDragMode(e.key, 0);
        // The same drag serves both the modes of the drag-mode table and mode 27, whose entries
        // come from the area-rectangle table but are listed under table 2.
        h.drag(0, 0, 3, 4);
        ExpectOneCall(h, e, line);
        break;
      }
      case '3': {
        // After a single pick (pick mode with a filter), unless area only.
        {
          EngineHarness h;
          // The line runs along y = 0 from -10 to 10, and the click at (0, 0.2) lands 0.2 above
          // it, near enough to pick it.
          h.AddLine(-10, 0, 10, 0);
          Running(h, e.command, 0);
          h.engine.nStretchStage = 3;  // no stretch stage call
          h.engine.SetDragMode(13, 0);
          h.engine.SetPickKindMask(FIG_LINE);
          h.click(0, 0.2);
          // Proves that the click did pick the line. Without this an area-only command would pass
          // the empty-list check below even if the pick had simply missed.
          ASSERT_EQ(h.pickList().size(), 1u) << line;
          // 33498 is the one line with 'A': a single pick selects the figure but must not start
          // its routine.
          if (Has(e.flags, 'A')) EXPECT_TRUE(h.calls.empty()) << line;
          else ExpectOneCall(h, e, line);
        }
        // After an area selection, unless single pick only.
        if (!FindAreaRectStep(e.command) && e.command != 32877 && e.command != 32924) {
          EngineHarness h;
          Running(h, e.command, 0);
          // Stage 3 again keeps 32908 and 32909 out of the stretch stages, which react to an area
          // rectangle by changing the stage, as the StretchStages test shows.
          h.engine.nStretchStage = 3;
          h.engine.SetDragMode(27, 0);
          h.engine.SetPickKindMask(FIG_LINE);
          // The document holds no figures here, so the hook reports one selected figure itself.
          // The routine runs on the strength of that count.
          h.engine.Hooks().selectInArea = [](int, int) { return 1; };
          h.drag(0, 0, 5, 5);
          // A completed area selection leaves mode 27 and returns to pick mode 13. This is checked
          // for single-pick-only commands too, whose routine stays silent.
          EXPECT_EQ(h.dragMode(), 13) << line;
          // 32906 and 33159 carry 'S': for them the area selection alone must not start the
          // routine, although the single pick above does.
          if (Has(e.flags, 'S')) EXPECT_TRUE(h.calls.empty()) << line;
          else ExpectOneCall(h, e, line);
        }
        break;
      }
      case '4': {
        // A '*' line must give the same call with and without a filter; '+' and '_' lines are
        // tried only in their own state. 32907 in family 32910 needs this split: with a filter it
        // receives 1, without one -10.
        for (bool filterOn : {false, true}) {
          if ((e.filter == '+' && !filterOn) || (e.filter == '_' && filterOn)) continue;
          EngineHarness h;
          // The row of every other family serves a command without a row of its own.
          Running(h, e.command, e.key == 0 ? 0 : e.key);
          if (filterOn) h.engine.SetPickKindMask(FIG_LINE);
          h.finish();
          ExpectOneCall(h, e, line);
        }
        break;
      }
    }
    ++checked;
  }
  // Pins the length of kExpected, so adding or removing a line there means changing this number as
  // well. It also fails if lines are dropped by accident.
  EXPECT_EQ(checked, 495);
}

// Reverse half of the check: every entry of the real tables is printed in the format of kExpected
// and looked up there. Together with the test above, a change to a dispatch table has to be
// repeated in the list by hand.
TEST(Dispatch, TablesHoldNothingBeyondTheExpectedEntries) {
  // The lookup compares whole strings, so a line in kExpected must use single blanks and the same
  // flag order as the formatter below.
  std::set<std::string> expected(std::begin(kExpected), std::end(kExpected));
  // The letters come out in the fixed order O, D, S, A. Entry 33190 therefore has to be written
  // "OD" in the list; "DO" would not be found.
  auto flags = [](std::uint8_t f) {
    std::string s;
    if (f & kReadOptionBar) s += 'O';
    if (f & kDocOnly) s += 'D';
    if (f & kSinglePickOnly) s += 'S';
    if (f & kAreaOnly) s += 'A';
    return s.empty() ? std::string("-") : s;
  };
  auto line = [&](const char* t, int key, int cmd, StepId id, int ev, std::uint8_t f) {
    char buf[160];
    // The temporary strings behind both c_str() calls live until snprintf returns, so the pointers
    // stay valid for the call. StepName's result is copied into a string first to get the
    // terminated text that %s needs.
    std::snprintf(buf, sizeof buf, "%s %d %d %s %d %s", t, key, cmd,
                  std::string(StepName(id)).c_str(), ev, flags(f).c_str());
    return std::string(buf);
  };
  std::size_t n = 0;
  // Entries of the point table hold neither a key nor an event, so the 0 and the 1 of the listed
  // lines are filled in here.
  for (const StepEntry& e : PointTable()) {
    EXPECT_TRUE(expected.count(line("1", 0, e.command, e.step, 1, e.flags))) << e.command;
    ++n;
  }
  // The drag mode stands once in the row and is repeated as the key of each of its entries, so one
  // command may appear under several modes, as 33128 does under 20, 21 and 38.
  for (const DragModeRow& row : DragModeTable())
    for (const StepEntry& e : row.entries) {
      EXPECT_TRUE(expected.count(line("2", row.dragMode, e.command, e.step, 1, e.flags)))
          << e.command;
      ++n;
    }
  // The area-rectangle table has no mode of its own. It is printed as table 2 with key 27, the
  // mode in which the rectangle is drawn, to match the "2 27" lines.
  for (const StepEntry& e : AreaRectTable()) {
    EXPECT_TRUE(expected.count(line("2", 27, e.command, e.step, 1, e.flags))) << e.command;
    ++n;
  }
  for (const StepEntry& e : ImmediateTable()) {
    EXPECT_TRUE(expected.count(line("3", 0, e.command, e.step, 1, e.flags))) << e.command;
    ++n;
  }
  // Unlike the other tables, finish entries carry their own event, because some commands receive
  // the point event and others the finish event at the end of a selection.
  for (const FamilyRow& row : FinishTable())
    for (const FinishEntry& e : row.entries) {
      // The sign is part of the looked-up text, so an entry whose filter condition changes is
      // reported even if its routine and event stay the same.
      const char* t = e.filter == FilterCond::Any ? "4*" : e.filter == FilterCond::On ? "4+" : "4_";
      EXPECT_TRUE(expected.count(line(t, row.family, e.command, e.step, e.event, e.flags)))
          << e.command;
      ++n;
    }
  // Each entry was already looked up, so a smaller n means that an expected line has no table
  // entry. A larger n points to an entry that is missing from the list or stands twice in a table,
  // since the set keeps equal lines once.
  EXPECT_EQ(n, expected.size());
}

// A family with a row is answered by that row alone; the row with key 0 is not tried as a second
// chance. The harness is shared by the three runs, which works because the first two must leave
// the call list empty.
TEST(Dispatch, FamilyRowsGateTheSelectionEnd) {
  // 32799 in the lines family: only the listed line commands answer.
  EngineHarness h;
  Running(h, 32799, 32821);
  h.finish();
  EXPECT_TRUE(h.calls.empty());
  // A command of another family's row does not answer in a listed family.
  Running(h, 32887, 32821);
  h.finish();
  EXPECT_TRUE(h.calls.empty());
  // ... but does in a family without a row.
  Running(h, 32887, 32822);
  h.finish();
  ASSERT_EQ(h.calls.size(), 1u);
  EXPECT_EQ(h.calls[0].step, StepId::DeleteFigures);
  // 32887 stands in the row with key 0 with event -10, so a selection end passes the finish event
  // here, while a pick in the immediate table gives it the point event.
  EXPECT_EQ(h.calls[0].event, kEventFinish);
}

// Without a filter only the '*' and '_' entries of row 32910 may answer: 32896 for either state,
// 32906 and 32907 for the state without one. 32907 has two entries in the row, and the set folds
// them into one.
TEST(Dispatch, MoveFamilyWithoutFilterAnswersOnlyThreeCommands) {
  std::set<int> answered;
  for (const FinishEntry& e : FindFinishRow(32910).entries) {
    EngineHarness h;
    Running(h, e.command, 32910);
    h.finish();
    if (!h.calls.empty()) answered.insert(e.command);
  }
  EXPECT_EQ(answered, (std::set<int>{32896, 32906, 32907}));
  EngineHarness h;
  Running(h, 32907, 32910);
  h.finish();
  ASSERT_EQ(h.calls.size(), 1u);
  EXPECT_EQ(h.calls[0].event, kEventFinish);
  // Running clears the filter, so the mask has to be set after it. With the filter on, the other
  // entry of 32907 applies and the event changes from finish to point.
  Running(h, 32907, 32910);
  h.engine.SetPickKindMask(FIG_ALL_KINDS);
  h.calls.clear();
  h.finish();
  ASSERT_EQ(h.calls.size(), 1u);
  EXPECT_EQ(h.calls[0].event, kEventPoint);
}

// 40000 has no line in the expected list. The clicks share one harness because none of them may
// leave a call, and the selection end with family 0 shows that the row for other families does not
// accept unknown commands either.
TEST(Dispatch, CommandInNoTableIgnoresClicks) {
  EngineHarness h;
  Running(h, 40000, 0);
  for (int mode : {0, 5, 13, 14, 20, 27, 28, 30, 44}) {
    h.engine.SetDragMode(mode, 0);
    h.click(1, 1);
  }
  h.finish();
  EXPECT_TRUE(h.calls.empty());
}

// 32887 is an immediate command, so a plain pick runs it at once. The test shows the two ways to
// hold that back: the key during the click and the continuous-selection flag.
TEST(Dispatch, KeepSelectingKeyAccumulatesPicks) {
  EngineHarness h;
  h.AddLine(-10, 0, 10, 0);
  h.AddLine(-10, 5, 10, 5);
  Running(h, 32887, 0);
  h.engine.SetDragMode(13, 0);
  h.engine.SetPickKindMask(FIG_ALL_KINDS);
  h.engine.keepSelectingKeys = 0x0008;  // Ctrl
  // The key state passed with the click must match keepSelectingKeys. Both clicks land 0.1 above a
  // line, at y = 0 and y = 5, so two different figures are collected.
  h.click(0, 0.1, 0x0008);
  h.click(0, 5.1, 0x0008);
  EXPECT_EQ(h.pickList().size(), 2u);
  EXPECT_TRUE(h.calls.empty());
  // The same command runs as soon as a pick comes without the key, so the selection gathered
  // before is what the routine gets to work on.
  h.click(0, 0.1, 0);
  ASSERT_EQ(h.calls.size(), 1u);
  EXPECT_EQ(h.calls[0].step, StepId::DeleteFigures);
  // Continuous selection and the group command also only accumulate.
  h.calls.clear();
  h.engine.bContinuousSelection = true;
  h.click(0, 5.1);
  EXPECT_TRUE(h.calls.empty());
}

// With no pick filter and drag mode 0, a click goes straight to the routine as a point event; no
// figure needs to exist, and none is added here.
TEST(Dispatch, PickModeWithoutFilterRunsAtOnce) {
  for (const StepEntry& e : UnfilteredPickTable()) {
    EngineHarness h;
    Running(h, e.command, 0);
    h.engine.SetDragMode(0, 0);
    h.click(1, 1);
    ASSERT_EQ(h.calls.size(), 1u) << e.command;
    EXPECT_EQ(h.calls[0].step, e.step);
    EXPECT_EQ(h.calls[0].event, kEventPoint);
  }
  EngineHarness h;
  // 33501 depends on nHyperlinkIndex as well as on the command. The first click finds no hyperlink
  // chosen and does nothing; index 0 counts as a chosen one, so the same click then opens it.
  Running(h, 33501, 0);
  h.click(1, 1);
  EXPECT_TRUE(h.calls.empty());
  h.engine.nHyperlinkIndex = 0;
  h.click(1, 1);
  ASSERT_EQ(h.calls.size(), 1u);
  EXPECT_EQ(h.calls[0].step, StepId::OpenHyperlink);
}

// Pick mode does not swallow a click that selects nothing: for a command of the point table the
// click becomes an ordinary point.
TEST(Dispatch, PickModeWithoutPickFallsToThePointPath) {
  EngineHarness h;
  Running(h, 32806, 32821);  // offset: Table 1 in pick mode
  h.engine.SetDragMode(13, 0);
  h.engine.SetPickKindMask(FIG_LINE);
  // Returning false from the hook makes the pick fail, which sends the click on to the point
  // table. 32806 has its entry there.
  h.engine.Hooks().applySelectionPolicy = [] { return false; };
  h.click(1, 1);
  ASSERT_EQ(h.calls.size(), 1u);
  EXPECT_EQ(h.calls[0].step, StepId::Offset);
  // The pending snap may consume the click first.
  h.calls.clear();
  // When this hook returns true the click counts as used up, and the routine is not called
  // although the pick fails just as before.
  h.engine.Hooks().prepareClickPoint = [] { return true; };
  h.click(1, 1);
  EXPECT_TRUE(h.calls.empty());
}

// In group mode a click on a member hands the link value of that figure to the hook. The hook only
// records it, so the empty pick list shows that the engine does not add the clicked line on its
// own.
TEST(Dispatch, GroupModePicksTheWholeGroup) {
  EngineHarness h;
  const int l = h.AddLine(-10, 0, 10, 0);
  h.doc.m_Lines[l].head.link = 3;
  std::vector<int> groups;
  h.engine.Hooks().pickGroupInArea = [&](int link) { groups.push_back(link); };
  h.engine.bGroupMode = true;
  Running(h, 0, 0);
  h.engine.SetPickKindMask(FIG_ALL_KINDS);
  h.click(0, 0);
  EXPECT_EQ(groups, std::vector<int>{3});
  EXPECT_EQ(h.picks.groupRefreshes, 1);
  EXPECT_TRUE(h.pickList().empty());
}

// No command is started here. The pick still goes into the list and makes undo available, but no
// routine is called.
TEST(Dispatch, IdlePickEnablesUndo) {
  EngineHarness h;
  h.AddLine(-10, 0, 10, 0);
  h.click(0, 0);
  EXPECT_EQ(h.pickList().size(), 1u);
  EXPECT_TRUE(h.engine.State().canUndo);
  EXPECT_TRUE(h.calls.empty());
}

// The stretch commands are driven by nStretchStage: clicks at stages 0 and 1 call the routine, and
// the area rectangle moves the stage on or back.
TEST(Dispatch, StretchStages) {
  EngineHarness h;
  h.AddLine(-10, 0, 10, 0);
  Running(h, 32908, 32875);
  h.engine.SetDragMode(13, 0);
  h.engine.SetPickKindMask(FIG_ALL_KINDS);
  h.engine.nStretchStage = 0;
  // 32908 is also an immediate command. Continuous selection switches that path off, so the one
  // recorded call can only come from the stretch stage. The flag stays set for 32909 below.
  h.engine.bContinuousSelection = true;  // no immediate execution
  h.click(0, 0);
  ASSERT_EQ(h.calls.size(), 1u);
  EXPECT_EQ(h.calls[0].step, StepId::Stretch);
  Running(h, 32909, 32875);
  h.engine.SetDragMode(13, 0);
  h.engine.SetPickKindMask(FIG_ALL_KINDS);
  h.engine.nStretchStage = 1;
  h.calls.clear();
  h.click(0, 0);
  ASSERT_EQ(h.calls.size(), 1u);
  EXPECT_EQ(h.calls[0].step, StepId::RelativeStretch);
  // The read list was not emptied after the first command, so this also proves that 32908 did not
  // read the option bar at its stage.
  EXPECT_EQ(h.host.optionBarReads, std::vector<int>{32909});
  // The area rectangle: something selected at stage 1 moves to stage 2;
  // nothing selected goes back to 0.
  int selected = 2;
  // The variable is captured by reference, so setting it to 0 further down changes the result of
  // the next rectangle without replacing the hook. The two checks inside fix the mask and
  // criterion that a stretch must ask for.
  h.engine.Hooks().selectInArea = [&](int mask, int criterion) {
    EXPECT_EQ(mask, 258300);
    EXPECT_EQ(criterion, 4);
    return selected;
  };
  h.engine.SetDragMode(27, 0);
  h.drag(0, 0, 5, 5);
  EXPECT_EQ(h.engine.nStretchStage, 2);
  selected = 0;
  // The mode is set again before the second rectangle because an area selection can leave mode 27.
  // The stage is 2 at this point and drops to 0 when nothing is selected.
  h.engine.SetDragMode(27, 0);
  h.drag(0, 0, 5, 5);
  EXPECT_EQ(h.engine.nStretchStage, 0);
}

// The envelope ignores the general area selection and asks for lines only, with criterion 2, where
// the stretch commands use 4. Comparing the whole vector also shows that it asks just once.
TEST(Dispatch, EnvelopeSelectsLinesInTheRectangle) {
  EngineHarness h;
  Running(h, 32877, 32875);
  std::vector<std::pair<int, int>> asked;
  h.engine.Hooks().selectInArea = [&](int m, int c) {
    asked.push_back({m, c});
    return 1;
  };
  h.engine.SetDragMode(27, 0);
  h.drag(0, 0, 5, 5);
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{FIG_LINE, 2}}));
  ASSERT_EQ(h.calls.size(), 1u);
  EXPECT_EQ(h.calls[0].step, StepId::Envelope);
}

// In mode 28 a drag collects the crossed figures once and then calls the routine. 32799 is no
// fence command, so for it neither the collection nor a call may happen.
TEST(Dispatch, FenceLine) {
  struct Case {
    int command;
    StepId step;
    // Says whether the fence drag reads the option bar first. This does not follow the point
    // table: 32846 reads the bar on a plain point but not here, while 32857 does so in both cases.
    bool readsBar;
  } cases[] = {
      {33420, StepId::StretchExtensionLines, false}, {32843, StepId::LineExtensionDimension, false},
      {32846, StepId::LineDimensionParallel, false}, {32857, StepId::ExtendLine, true},
      {32860, StepId::TrimBothEnds, false},          {32799, StepId::None, false}};
  for (const Case& c : cases) {
    EngineHarness h;
    int collected = 0;
    h.engine.Hooks().collectFence = [&](int) { ++collected; };
    Running(h, c.command, 0);
    h.engine.SetDragMode(28, 0);
    h.drag(0, 0, 10, 10);
    if (c.step == StepId::None) {
      EXPECT_TRUE(h.calls.empty());
      EXPECT_EQ(collected, 0);
      continue;
    }
    ASSERT_EQ(h.calls.size(), 1u) << c.command;
    EXPECT_EQ(h.calls[0].step, c.step);
    EXPECT_EQ(collected, 1);
    EXPECT_EQ(h.host.optionBarReads.size(), c.readsBar ? 1u : 0u);
  }
}

// Modes 29 and 43 choose the routine by themselves. Command 12345 has no line in the expected
// list, so a call cannot come from a command entry.
TEST(Dispatch, LeaderAndValuePositionModes) {
  EngineHarness h;
  Running(h, 12345, 0);
  h.engine.SetDragMode(29, 0);
  h.click(1, 1);
  h.engine.SetDragMode(43, 0);
  h.click(1, 1);
  ASSERT_EQ(h.calls.size(), 2u);
  EXPECT_EQ(h.calls[0].step, StepId::Leader);
  EXPECT_EQ(h.calls[1].step, StepId::DimensionValuePosition);
}

// While an angle drag is under way the click in mode 14 sets an angle instead of running a step.
// 32908 shows the difference: it has a mode 14 entry for StepStretch, yet the call list stays
// empty here.
TEST(Dispatch, AngleDragSetsTheCommandsAngle) {
  struct Case {
    int command;
    double angle;
    DragAngleTarget target;
    // False when the angle is refused. For 33076 the limits themselves are excluded: 89.9 is
    // taken, 90 and -90 are not.
    bool taken;
  } cases[] = {{32799, 30, DragAngleTarget::LineDirection, true},
               {32894, 45, DragAngleTarget::MoveDirection, true},
               {32908, 10, DragAngleTarget::StretchDirection, true},
               {32960, 10, DragAngleTarget::TextDirection, true},
               {33357, 10, DragAngleTarget::LeaderDirection, true},
               {33447, 10, DragAngleTarget::DimensionSlant, true},
               {32898, 10, DragAngleTarget::Own, true},
               {33076, 89.9, DragAngleTarget::Own, true},
               {33076, 90, DragAngleTarget::Own, false},
               {33076, -90, DragAngleTarget::Own, false}};
  for (const Case& c : cases) {
    EngineHarness h;
    Running(h, c.command, 0);
    h.engine.SetDragMode(14, 0);
    h.engine.State().dragInputState = 1;
    int sets = 0;
    h.engine.Hooks().dragAngle = [&] { return c.angle; };
    // The checks inside run only if the hook is called, so the counter is needed to notice a
    // missing call, and to prove that a refused angle sets nothing.
    h.engine.Hooks().setCommandAngle = [&](int cmd, DragAngleTarget t, double a) {
      ++sets;
      EXPECT_EQ(cmd, c.command);
      EXPECT_EQ(t, c.target);
      EXPECT_EQ(a, c.angle);
    };
    h.click(1, 1);
    EXPECT_EQ(sets, c.taken ? 1 : 0) << c.command;
    EXPECT_TRUE(h.calls.empty());
    // The drag state ends in either case, so a refused angle does not leave the next click caught
    // in the angle drag.
    EXPECT_EQ(h.engine.State().dragInputState, 0);
  }
}

// The loop relies on step ids being consecutive from 1 up to kStepIdCount. Each name must be
// unique, since a repeated one would find the wrong id, and it must also be found with the
// "CDrawDoc::" prefix.
TEST(Dispatch, StepNamesRoundTrip) {
  for (int i = 1; i < kStepIdCount; ++i) {
    const StepId id = static_cast<StepId>(i);
    EXPECT_EQ(FindStepByName(StepName(id)), id);
    EXPECT_EQ(FindStepByName("CDrawDoc::" + std::string(StepName(id))), id);
  }
  // An unknown name and an empty one both give None, and None gives an empty name. The dispatch
  // test uses this to detect misspelt routines.
  EXPECT_EQ(FindStepByName("StepNothing"), StepId::None);
  EXPECT_EQ(FindStepByName(""), StepId::None);
  EXPECT_EQ(StepName(StepId::None), "");
}

// A routine registered in the step table takes over the events that the harness otherwise records
// in h.calls; clearing it hands them back to the recorder.
TEST(Dispatch, RegisteredRoutineReplacesThePlaceholder) {
  EngineHarness h;
  int events = 0;
  h.engine.Steps().Set(StepId::TwoPointLine, [&](CommandEngine& e, int ev) {
    EXPECT_EQ(&e, &h.engine);
    events += ev;
  });
  Running(h, 32799, 32821);
  h.engine.SetDragMode(5, 0);
  h.click(1, 1);
  h.back();
  h.execute();
  // Click, back and execute deliver 1, 0 and -1 between them, which add up to 0. The empty call
  // list then shows that none of them also reached the placeholder.
  EXPECT_EQ(events, 1 + 0 - 1);
  EXPECT_TRUE(h.calls.empty());
  // From here on h.calls records again, which the checks below depend on.
  h.engine.Steps().Clear(StepId::TwoPointLine);
  // The undo command with Alt: 32799 takes no reset, so it steps back.
  h.reset();
  ASSERT_EQ(h.calls.size(), 1u);
  EXPECT_EQ(h.calls[0].event, kEventBack);
  h.calls.clear();
  // 32932 differs from 32799 in that it takes the reset itself, so the same command arrives as the
  // reset event and not as a step back.
  Running(h, 32932, 32821);
  h.reset();
  ASSERT_EQ(h.calls.size(), 1u);
  EXPECT_EQ(h.calls[0].step, StepId::TraceOffset);
  EXPECT_EQ(h.calls[0].event, kEventReset);
  h.calls.clear();
  // By name, as the undo command's table names routines.
  h.engine.RunStepByName("CDrawDoc::StepTraceOffset", kEventReset);
  // An unknown name is ignored without a call, so the list still holds only the one made with the
  // valid name.
  h.engine.RunStepByName("CDrawDoc::StepNoSuchThing", kEventBack);
  ASSERT_EQ(h.calls.size(), 1u);
  EXPECT_EQ(h.calls[0].step, StepId::TraceOffset);
}

}  // namespace
}  // namespace tv
