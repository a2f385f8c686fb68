#include "cad/model/undo_dispatch.h"

#include <algorithm>

namespace tv {

namespace {

constexpr UndoDispatchEntry kTable[] = {
    {32820, 32854, "CDrawDoc::StepFreePoint", false},
    {32820, 32855, "CDrawDoc::StepAnglePoint", false},
    {32820, 32856, "CDrawDoc::StepCoordinatePoint", false},
    {32820, 32878, "CDrawDoc::StepModifyPoint", false},
    {32820, 32957, "CDrawDoc::StepDivisionPoints", false},
    {32820, 33164, "CDrawDoc::StepDivideArcPoints", false},
    {32820, 33212, "CDrawDoc::StepDivideEntityPoints", false},
    {32820, 33291, "CDrawDoc::StepIntersectionPoint", false},
    {32821, 32799, "CDrawDoc::StepTwoPointLine", false},
    {32821, 33168, "CDrawDoc::StepTwoPointLine", false},
    {32821, 32800, "CDrawDoc::StepContinuousLine", false},
    {32821, 32801, "CDrawDoc::StepHorizontalVerticalLine", false},
    {32821, 32802, "CDrawDoc::StepPerpendicularLine", false},
    {32821, 32803, "CDrawDoc::StepDropPerpendicular", false},
    {32821, 32804, "CDrawDoc::StepParallelLines", false},
    {32821, 32992, "CDrawDoc::StepParallelLines", false},
    {32821, 32805, "CDrawDoc::StepLineCopy", false},
    {32821, 32806, "CDrawDoc::StepOffset", false},
    {32821, 32807, "CDrawDoc::StepAngleLine", false},
    {32821, 32808, "CDrawDoc::StepPerpendicularDivisionLines", false},
    {32821, 32809, "CDrawDoc::StepCenterLine", false},
    {32821, 32810, "CDrawDoc::StepTangentLine", false},
    {32821, 32811, "CDrawDoc::StepCoordinateLine", false},
    {32821, 32932, "CDrawDoc::StepTraceOffset", true},
    {32821, 32984, "CDrawDoc::StepCenterLineOfLines", false},
    {32821, 33177, "CDrawDoc::StepRepeatedLineCopy", false},
    {32821, 33199, "CDrawDoc::StepTangentToCircle", false},
    {32821, 33211, "CDrawDoc::StepBrokenLine", false},
    {32821, 33487, "CDrawDoc::StepLineLengthAngle", false},
    {32822, 32812, "CDrawDoc::StepRectangle", false},
    {32822, 32813, "CDrawDoc::StepRectangleBySides", false},
    {32822, 32814, "CDrawDoc::StepRegularPolygon", false},
    {32822, 33180, "CDrawDoc::StepRegularPolygon", false},
    {32822, 32815, "CDrawDoc::StepTriangle", false},
    {32822, 32816, "CDrawDoc::StepTriangleBySides", false},
    {32823, 32831, "CDrawDoc::StepDiagonalHatch", false},
    {32823, 32832, "CDrawDoc::StepOutlineHatch", false},
    {32823, 32833, "CDrawDoc::StepOutlinePointsHatch", false},
    {32823, 32834, "CDrawDoc::StepRegionHatch", false},
    {32823, 32835, "CDrawDoc::StepPerspectiveHatch", false},
    {32823, 32933, "CDrawDoc::StepTracedHatch", true},
    {32823, 32936, "CDrawDoc::StepDiagonalHatchCutout", false},
    {32823, 32937, "CDrawDoc::StepOutlineHatchCutout", false},
    {32823, 32938, "CDrawDoc::StepOutlinePointsHatchCutout", false},
    {32823, 32949, "CDrawDoc::StepTracedHatchCutout", true},
    {32823, 32954, "CDrawDoc::StepHatchToLines", false},
    {32823, 33074, "CDrawDoc::StepChangeHatch", false},
    {32823, 33398, "CDrawDoc::StepMoveHatchVertex", false},
    {32823, 33441, "CDrawDoc::StepAddHatchVertex", false},
    {32824, 32836, "CDrawDoc::StepCircle", false},
    {32824, 32837, "CDrawDoc::StepCircleCenterRadius", false},
    {32824, 32838, "CDrawDoc::StepTangentCircle2Radius", false},
    {32824, 32839, "CDrawDoc::StepTangentCircle3", false},
    {32824, 32840, "CDrawDoc::StepEndPointCircle", false},
    {32825, 32850, "CDrawDoc::StepLeader", false},
    {32825, 32851, "CDrawDoc::StepBalloon", false},
    {32825, 32872, "CDrawDoc::StepText", false},
    {32825, 33155, "CDrawDoc::StepText", false},
    {32825, 32873, "CDrawDoc::StepAreaCalculation", false},
    {32825, 32874, "CDrawDoc::StepTextTotals", false},
    {32825, 32916, "CDrawDoc::StepEditText", false},
    {32825, 32922, "CDrawDoc::StepMoveText", false},
    {32825, 32923, "CDrawDoc::StepMoveTextNested", false},
    {32825, 32960, "CDrawDoc::StepCopyText", false},
    {32825, 32961, "CDrawDoc::StepChangeTextAttributes", false},
    {32825, 33022, "CDrawDoc::StepChangeTextAttributes", false},
    {32825, 32967, "CDrawDoc::StepAlignTexts", false},
    {32825, 33095, "CDrawDoc::StepCopyTextNested", false},
    {32825, 33356, "CDrawDoc::StepLeaderContinuous", false},
    {32825, 33357, "CDrawDoc::StepBalloonContinuous", false},
    {32825, 33378, "CDrawDoc::StepEditTextInSequence", false},
    {32825, 33379, "CDrawDoc::StepSwapTexts", false},
    {32826, 32842, "CDrawDoc::StepQuarterArc", false},
    {32826, 33218, "CDrawDoc::StepArcCenter", false},
    {32826, 33219, "CDrawDoc::StepArcThreePoints", false},
    {32826, 33220, "CDrawDoc::StepArcEndsRadius", false},
    {32826, 33399, "CDrawDoc::StepCloudMark", false},
    {32826, 33400, "CDrawDoc::StepPolygonCloudMark", false},
    {32826, 33401, "CDrawDoc::StepPolylineCloudMark", false},
    {32827, 32843, "CDrawDoc::StepLineExtensionDimension", false},
    {32827, 32844, "CDrawDoc::StepLineExtensionDimensionSpaced", false},
    {32827, 32845, "CDrawDoc::StepLineDimension", false},
    {32827, 32846, "CDrawDoc::StepLineDimensionParallel", false},
    {32827, 32847, "CDrawDoc::StepPointExtensionDimension", false},
    {32827, 32848, "CDrawDoc::StepPointExtensionDimensionSpaced", false},
    {32827, 32849, "CDrawDoc::StepTwoPointDimension", false},
    {32827, 32852, "CDrawDoc::StepRadiusDimensionAtAngle", false},
    {32827, 32853, "CDrawDoc::StepAngleDimension", false},
    {32827, 32911, "CDrawDoc::StepDiameterDimensionAtAngle", false},
    {32827, 32968, "CDrawDoc::StepChangeDimensionValue", false},
    {32827, 33140, "CDrawDoc::StepArrowLine", false},
    {32827, 33141, "CDrawDoc::StepArrowAtEndPoint", false},
    {32827, 33142, "CDrawDoc::StepArcLengthDimension", false},
    {32827, 33143, "CDrawDoc::StepArcLengthDimensionSpaced", false},
    {32827, 33156, "CDrawDoc::StepExplodeDimensions", false},
    {32827, 33162, "CDrawDoc::StepRadialDimension", false},
    {32827, 33163, "CDrawDoc::StepRadialDimension", false},
    {32827, 33222, "CDrawDoc::StepAngleDimensionByPoints", false},
    {32827, 33229, "CDrawDoc::StepDimensionTolerance", false},
    {32827, 33261, "CDrawDoc::StepStretchDimension", false},
    {32827, 33449, "CDrawDoc::StepStretchDimension", false},
    {32827, 33262, "CDrawDoc::StepDimensionAttributes", false},
    {32827, 33354, "CDrawDoc::StepAngleExtensionDimension", false},
    {32827, 33355, "CDrawDoc::StepAngleExtensionDimensionSpaced", false},
    {32827, 33382, "CDrawDoc::StepFlipDimensionValue", false},
    {32827, 33413, "CDrawDoc::StepMoveDimensionValue", false},
    {32827, 33414, "CDrawDoc::StepMoveDimensionValue", false},
    {32827, 33420, "CDrawDoc::StepStretchExtensionLines", false},
    {32827, 33446, "CDrawDoc::StepSlantExtensionLines", false},
    {32827, 33447, "CDrawDoc::StepSlantExtensionLinesToPoint", false},
    {32827, 33469, "CDrawDoc::StepDimensionValuePosition", false},
    {32827, 33470, "CDrawDoc::StepDimensionValuePosition", false},
    {32828, 32918, "CDrawDoc::StepPlaceFigureFile", false},
    {32828, 32976, "CDrawDoc::StepPlaceFigureFile", false},
    {32828, 32969, "CDrawDoc::StepSavePart", false},
    {32828, 32970, "CDrawDoc::StepFigureTotals", false},
    {32828, 32971, "CDrawDoc::StepOpenParametric", false},
    {32828, 33158, "CDrawDoc::StepFigureMemory", false},
    {32828, 33216, "CDrawDoc::StepAlignFigures", false},
    {32828, 33361, "CDrawDoc::StepHyperlink", false},
    {32828, 33393, "CDrawDoc::StepRectFigureMemory", false},
    {32829, 32962, "CDrawDoc::StepCurve", false},
    {32829, 32963, "CDrawDoc::StepControlPointCurve", false},
    {32829, 32964, "CDrawDoc::StepBezierCurve", false},
    {32829, 32965, "CDrawDoc::StepSineCurve", false},
    {32829, 33376, "CDrawDoc::StepCurveDivisions", false},
    {32875, 32857, "CDrawDoc::StepExtendLine", false},
    {32875, 32858, "CDrawDoc::StepCutMiddle", false},
    {32875, 32859, "CDrawDoc::StepCutMiddleTwoFigures", false},
    {32875, 32860, "CDrawDoc::StepTrimBothEnds", false},
    {32875, 32861, "CDrawDoc::StepChamfer", false},
    {32875, 32863, "CDrawDoc::StepRoundCorner", false},
    {32875, 32865, "CDrawDoc::StepTrim", false},
    {32875, 32866, "CDrawDoc::StepDivide", false},
    {32875, 32867, "CDrawDoc::StepMoveVertex", false},
    {32875, 32868, "CDrawDoc::StepModifyLine", false},
    {32875, 32869, "CDrawDoc::StepModifyCircle", false},
    {32875, 32870, "CDrawDoc::StepArcToCircle", false},
    {32875, 32871, "CDrawDoc::StepArcToSector", false},
    {32875, 32877, "CDrawDoc::StepEnvelope", false},
    {32875, 32924, "CDrawDoc::StepEnvelope", false},
    {32875, 32908, "CDrawDoc::StepStretch", false},
    {32875, 32909, "CDrawDoc::StepRelativeStretch", false},
    {32875, 32920, "CDrawDoc::StepExtendPicked", false},
    {32875, 32925, "CDrawDoc::StepCutMiddlePicked", false},
    {32875, 33191, "CDrawDoc::StepExternalTransform", false},
    {32875, 33193, "CDrawDoc::StepExplodeToSegments", false},
    {32875, 33396, "CDrawDoc::StepToPolyline", false},
    {32876, 32881, "CDrawDoc::StepChangeLayerAndAttributes", false},
    {32876, 32939, "CDrawDoc::StepGroup", false},
    {32876, 32940, "CDrawDoc::StepGroupParts", false},
    {32876, 32941, "CDrawDoc::StepExplodeParts", false},
    {32876, 32942, "CDrawDoc::StepExplodeGroups", false},
    {32876, 32981, "CDrawDoc::StepChangePaperAndScale", false},
    {32876, 33210, "CDrawDoc::StepPartialDrawingAttributes", false},
    {32910, 32894, "CDrawDoc::StepFreeMove", false},
    {32910, 32896, "CDrawDoc::StepRelativeMove", false},
    {32910, 32898, "CDrawDoc::StepRotateMove", false},
    {32910, 32900, "CDrawDoc::StepScaleMove", false},
    {32910, 32902, "CDrawDoc::StepMirrorMove", false},
    {32910, 32904, "CDrawDoc::StepPointMirrorMove", false},
    {32910, 32906, "CDrawDoc::StepParallelMove", false},
    {32910, 32907, "CDrawDoc::StepAngleMove", false},
    {32910, 33076, "CDrawDoc::StepShear", false},
    {32910, 33159, "CDrawDoc::StepTwoPointMirrorMove", false},
    {32910, 33175, "CDrawDoc::StepRotateMovePoints", false},
    {32910, 33504, "CDrawDoc::StepScaleMovePoints", false},
    {32919, 32895, "CDrawDoc::StepFreeCopy", false},
    {32919, 32897, "CDrawDoc::StepRelativeCopy", false},
    {32919, 32899, "CDrawDoc::StepRotateCopy", false},
    {32919, 32901, "CDrawDoc::StepScaleCopy", false},
    {32919, 32903, "CDrawDoc::StepMirrorCopy", false},
    {32919, 32905, "CDrawDoc::StepPointMirrorCopy", false},
    {32919, 32977, "CDrawDoc::StepRectCopy", false},
    {32919, 33160, "CDrawDoc::StepTwoPointMirrorCopy", false},
    {32919, 33176, "CDrawDoc::StepRotateCopyPoints", false},
    {32919, 33505, "CDrawDoc::StepScaleCopyPoints", false},
    {33215, 33117, kLineSymbolByMode, false},
    {33215, 33118, "CDrawDoc::StepFittingByLine", false},
    {33215, 33120, "CDrawDoc::StepFittingByLine", false},
    {33215, 33119, "CDrawDoc::StepFittingByPoint", false},
    {33215, 33121, "CDrawDoc::StepFittingByPoint", false},
    {33215, 33153, "CDrawDoc::StepFittingElevation", false},
    {33215, 33154, "CDrawDoc::StepFittingElevationRect", false},
    {33254, 32955, "CDrawDoc::StepEllipse", false},
    {33254, 32956, "CDrawDoc::StepEllipseCenter", false},
    {33459, 33460, "CDrawDoc::StepDiagonalFigurePattern", false},
    {33459, 33461, "CDrawDoc::StepOutlineFigurePattern", false},
    {33459, 33462, "CDrawDoc::StepOutlinePointsFigurePattern", false},
    {33459, 33463, "CDrawDoc::StepTracedFigurePattern", true},
    {0, 32778, "CDrawDoc::StepGridPoint", false},
    {0, 32887, "CDrawDoc::StepDeleteFigures", false},
    {0, 32926, "CDrawDoc::StepMeasureDistance", false},
    {0, 32927, "CDrawDoc::StepMeasureAngle", false},
    {0, 32928, "CDrawDoc::StepMeasureArea", false},
    {0, 32946, "CDrawDoc::StepMeasureArea", true},
    {0, 32934, "CDrawDoc::StepScaleArea", false},
    {0, 32935, "CDrawDoc::StepDeleteScaleArea", false},
    {0, 32978, "CDrawDoc::StepCutFigures", false},
    {0, 33128, "CDrawDoc::StepPrintArea", false},
    {0, 33197, "CDrawDoc::StepLayerGroupSplitDisplay", false},
    {0, 33198, "CDrawDoc::StepLayerSplitDisplay", false},
    {0, 33207, "CDrawDoc::StepMovePartialDrawing", false},
    {0, 33208, "CDrawDoc::StepMovePartialDrawingBase", false},
    {0, 33221, "CDrawDoc::StepPointDistance", false},
    {0, 33223, "CDrawDoc::StepPointAngle", false},
    {0, 33380, "CDrawDoc::StepMoveScaleArea", false},
    {0, 33381, "CDrawDoc::StepResizeScaleArea", false},
    {0, 33390, "CDrawDoc::StepMoveSizeSxfImage", false},
    {0, 33391, "CDrawDoc::StepMoveSxfImage", false},
    {0, 33437, "CDrawDoc::StepPartialDrawingSplitDisplay", false},
    {0, 33465, "CDrawDoc::StepCutByOutlineLines", false},
    {0, 33466, "CDrawDoc::StepCutByOutlinePoints", false},
    {0, 33467, "CDrawDoc::StepAutoCut", false},
    {0, 33498, "CDrawDoc::StepOrthographicView", false},
    {0, 33499, "CDrawDoc::StepOrthographicDxfSave", false},
    {0, 33506, "CDrawDoc::StepCopyAreaToClipboard", false},
    {0, 33507, "CDrawDoc::StepArcPointDistance", false},
};

constexpr const char* kLineSymbolRoutines[4] = {
    "CDrawDoc::StepLineSymbolOnLine",
    "CDrawDoc::StepLineSymbolLinePosition",
    "CDrawDoc::StepLineSymbolIntersection",
    "CDrawDoc::StepLineSymbolScaled",
};

bool IsListedFamily(int family) {
  if (family == 0) return false;
  return std::any_of(std::begin(kTable), std::end(kTable),
                     [family](const UndoDispatchEntry& e) { return e.family == family; });
}

}  // namespace

std::span<const UndoDispatchEntry> UndoDispatchTable() { return kTable; }

const char* UndoLineSymbolRoutine(int mode) {
  return mode >= 0 && mode < 4 ? kLineSymbolRoutines[mode] : nullptr;
}

UndoDispatch UndoDispatchLookup(int family, int command, bool altHeld, int lineSymbolMode) {
  UndoDispatch d;
  const int list = IsListedFamily(family) ? family : 0;
  if (list == 0) {
    if (command == 0) {
      d.kind = UndoDispatch::Idle;
      return d;
    }
    if (command == 2) {
      d.kind = UndoDispatch::AreaZoom;
      return d;
    }
  }
  for (const UndoDispatchEntry& e : kTable) {
    if (e.family != list || e.command != command) continue;
    const char* routine = e.routine;
    if (routine == kLineSymbolByMode) {
      routine = UndoLineSymbolRoutine(lineSymbolMode);
      if (!routine) return d;
    }
    d.kind = UndoDispatch::Routine;
    d.routine = routine;
    d.event = (altHeld && e.altReset) ? -11 : 0;
    return d;
  }
  return d;
}

}  // namespace tv
