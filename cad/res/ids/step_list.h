/*
 * Lists the step routines once as an X-macro and expands that list twice: into the enumerators of
 * StepId and into the table of their printable names. Both expansions walk the same list in the
 * same order, which keeps the number of a step and its name in agreement without further
 * bookkeeping. The None entry is written by hand at the front of both, so list entries start at 1
 * and StepId::Count closes the enum. The command traits store these ids in their step and undoStep
 * fields, so the values here are what those rows hold.
 */
#pragma once
// The step routines of the commands, named after CDrawDoc::Step<Name>
// without the prefix.  This list is the only place they are enumerated:
// StepId, the names "Step<Name>" and the command traits' step column all
// come from it.  A new routine is one line here (at the end keeps the
// numbering of the others).

#include <cstdint>
#include <string_view>

// The macro takes another macro X and applies it to each name, leaving the meaning of an entry to
// the expansion. All lines but the last end in a backslash, so an entry added at the end also
// needs a backslash put on the line before it. A // comment inside the list would swallow the
// entries after it, because lines are joined before comments are removed. A name must be a valid
// identifier, must occur once, and cannot be None or Count, since the enum below already declares
// those two.
#define TV_STEP_ROUTINES(X)        \
  X(AxisAngle)                     \
  X(GridPoint)                     \
  X(TwoPointLine)                  \
  X(ContinuousLine)                \
  X(HorizontalVerticalLine)        \
  X(PerpendicularLine)             \
  X(DropPerpendicular)             \
  X(ParallelLines)                 \
  X(LineCopy)                      \
  X(Offset)                        \
  X(AngleLine)                     \
  X(PerpendicularDivisionLines)    \
  X(CenterLine)                    \
  X(TangentLine)                   \
  X(CoordinateLine)                \
  X(Rectangle)                     \
  X(Triangle)                      \
  X(TriangleBySides)               \
  X(DiagonalHatch)                 \
  X(OutlineHatch)                  \
  X(OutlinePointsHatch)            \
  X(RegionHatch)                   \
  X(PerspectiveHatch)              \
  X(Circle)                        \
  X(TangentCircle2Radius)          \
  X(TangentCircle3)                \
  X(EndPointCircle)                \
  X(QuarterArc)                    \
  X(LineExtensionDimension)        \
  X(LineExtensionDimensionSpaced)  \
  X(LineDimension)                 \
  X(LineDimensionParallel)         \
  X(PointExtensionDimension)       \
  X(PointExtensionDimensionSpaced) \
  X(TwoPointDimension)             \
  X(Leader)                        \
  X(Balloon)                       \
  X(RadiusDimensionAtAngle)        \
  X(AngleDimension)                \
  X(FreePoint)                     \
  X(AnglePoint)                    \
  X(CoordinatePoint)               \
  X(ExtendLine)                    \
  X(CutMiddle)                     \
  X(CutMiddleTwoFigures)           \
  X(TrimBothEnds)                  \
  X(Chamfer)                       \
  X(RoundCorner)                   \
  X(Trim)                          \
  X(Divide)                        \
  X(ModifyLine)                    \
  X(ModifyCircle)                  \
  X(ArcToCircle)                   \
  X(ArcToSector)                   \
  X(Envelope)                      \
  X(GetLayerAndAttributes)         \
  X(FigureInfo)                    \
  X(FreeMove)                      \
  X(FreeCopy)                      \
  X(RotateMove)                    \
  X(RotateCopy)                    \
  X(ScaleMove)                     \
  X(ScaleCopy)                     \
  X(MirrorMove)                    \
  X(MirrorCopy)                    \
  X(PointMirrorMove)               \
  X(PointMirrorCopy)               \
  X(ParallelMove)                  \
  X(AngleMove)                     \
  X(Stretch)                       \
  X(RelativeStretch)               \
  X(DiameterDimensionAtAngle)      \
  X(PaperSetting)                  \
  X(EditText)                      \
  X(ExtendPicked)                  \
  X(MoveText)                      \
  X(MoveTextNested)                \
  X(CutMiddlePicked)               \
  X(MeasureDistance)               \
  X(MeasureAngle)                  \
  X(MeasureArea)                   \
  X(TraceOffset)                   \
  X(TracedHatch)                   \
  X(ScaleArea)                     \
  X(DeleteScaleArea)               \
  X(DiagonalHatchCutout)           \
  X(OutlineHatchCutout)            \
  X(OutlinePointsHatchCutout)      \
  X(TracedArea)                    \
  X(TracedHatchCutout)             \
  X(Ellipse)                       \
  X(DivisionPoints)                \
  X(CopyText)                      \
  X(Curve)                         \
  X(ControlPointCurve)             \
  X(BezierCurve)                   \
  X(SineCurve)                     \
  X(ChangeDimensionValue)          \
  X(SavePart)                      \
  X(OpenParametric)                \
  X(RectCopy)                      \
  X(CutFigures)                    \
  X(ChangePaperAndScale)           \
  X(CenterLineOfLines)             \
  X(HideLayer)                     \
  X(EraseLayer)                    \
  X(Shear)                         \
  X(CopyTextNested)                \
  X(FittingByLine)                 \
  X(FittingByPoint)                \
  X(PrintArea)                     \
  X(ArrowLine)                     \
  X(ArrowAtEndPoint)               \
  X(ArcLengthDimension)            \
  X(ArcLengthDimensionSpaced)      \
  X(FittingElevation)              \
  X(FittingElevationRect)          \
  X(FigureMemory)                  \
  X(TwoPointMirrorMove)            \
  X(TwoPointMirrorCopy)            \
  X(RadialDimension)               \
  X(DivideArcPoints)               \
  X(RotateMovePoints)              \
  X(RotateCopyPoints)              \
  X(RepeatedLineCopy)              \
  X(RegularPolygon)                \
  X(ExternalTransform)             \
  X(TangentToCircle)               \
  X(CoordinateFile)                \
  X(MovePartialDrawing)            \
  X(MovePartialDrawingBase)        \
  X(BrokenLine)                    \
  X(DivideEntityPoints)            \
  X(ArcCenter)                     \
  X(ArcThreePoints)                \
  X(ArcEndsRadius)                 \
  X(PointDistance)                 \
  X(AngleDimensionByPoints)        \
  X(PointAngle)                    \
  X(StretchDimension)              \
  X(DimensionAttributes)           \
  X(IntersectionPoint)             \
  X(AngleExtensionDimension)       \
  X(AngleExtensionDimensionSpaced) \
  X(LeaderContinuous)              \
  X(BalloonContinuous)             \
  X(MoveScaleArea)                 \
  X(ResizeScaleArea)               \
  X(FlipDimensionValue)            \
  X(MoveSizeSxfImage)              \
  X(MoveSxfImage)                  \
  X(RectFigureMemory)              \
  X(CloudMark)                     \
  X(PolygonCloudMark)              \
  X(PolylineCloudMark)             \
  X(MoveDimensionValue)            \
  X(StretchExtensionLines)         \
  X(SlantExtensionLines)           \
  X(SlantExtensionLinesToPoint)    \
  X(DiagonalFigurePattern)         \
  X(OutlineFigurePattern)          \
  X(OutlinePointsFigurePattern)    \
  X(TracedFigurePattern)           \
  X(CutByOutlineLines)             \
  X(CutByOutlinePoints)            \
  X(AutoCut)                       \
  X(DimensionValuePosition)        \
  X(LineLengthAngle)               \
  X(OrthographicView)              \
  X(OrthographicDxfSave)           \
  X(ScaleMovePoints)               \
  X(ScaleCopyPoints)               \
  X(CopyAreaToClipboard)           \
  X(ArcPointDistance)              \
  X(MoveVertex)                    \
  X(RectangleBySides)              \
  X(Text)                          \
  X(AreaCalculation)               \
  X(PlaceFigureFile)               \
  X(EllipseCenter)                 \
  X(MoveHatchVertex)               \
  X(AddHatchVertex)                \
  X(CircleCenterRadius)            \
  X(ChangeRadius)                  \
  X(RelativeMove)                  \
  X(RelativeCopy)                  \
  X(TextTotals)                    \
  X(ModifyPoint)                   \
  X(ChangeLayerAndAttributes)      \
  X(DeleteFigures)                 \
  X(GroupParts)                    \
  X(ExplodeParts)                  \
  X(ExplodeGroups)                 \
  X(HatchToLines)                  \
  X(ChangeTextAttributes)          \
  X(AlignTexts)                    \
  X(FigureTotals)                  \
  X(ChangeHatch)                   \
  X(ExplodeDimensions)             \
  X(CleanUp)                       \
  X(ExplodeToSegments)             \
  X(GroupName)                     \
  X(PartialDrawingAttributes)      \
  X(AlignFigures)                  \
  X(DimensionTolerance)            \
  X(CoordinateTotals)              \
  X(Hyperlink)                     \
  X(CurveDivisions)                \
  X(ToPolyline)                    \
  X(EditTextInSequence)            \
  X(Group)                         \
  X(LayerGroupSplitDisplay)        \
  X(LayerSplitDisplay)             \
  X(PartialDrawingSplitDisplay)    \
  X(SwapTexts)                     \
  X(LineSymbolOnLine)              \
  X(LineSymbolLinePosition)        \
  X(LineSymbolIntersection)        \
  X(LineSymbolScaled)              \
  X(OpenHyperlink)

namespace tv {

// StepId::None means "no routine".
enum class StepId : std::uint16_t {
  // None is fixed at 0, so a value-initialised StepId means no routine, and the first list entry,
  // AxisAngle, gets 1. GridPoint follows with 2 and TwoPointLine with 3. An entry inserted in the
  // middle raises the number of each entry after it by one, which matters wherever a step is kept
  // as a plain number and not as an enumerator.
  None = 0,
// The helper turns an entry into an enumerator followed by a comma, so X(Circle) becomes
// "Circle,". The trailing comma lets Count follow the expansion directly. The helper is undefined
// right after use, which keeps it from leaking into the files that include this header.
#define TV_STEP_ENUM(name) name,
  // The enumerators carry no explicit values and therefore number themselves upward from None. The
  // argument is macro-expanded here but not where # turns it into a string, so a macro defined
  // earlier under the same name as an entry would change the enumerator while the text kept the
  // listed spelling.
  TV_STEP_ROUTINES(TV_STEP_ENUM)
#undef TV_STEP_ENUM
      Count
};

// Counts None as well as the routines, so it is one more than the number of list entries and
// equals the length of kStepNames. Valid indices run from 0 to kStepIdCount - 1. StepId::Count
// itself is not a step, and using it as an index would read one past the end of the names. For
// example, index 3 gives "StepTwoPointLine": the empty string takes index 0, then "StepAxisAngle"
// and "StepGridPoint" come before it. A table with one slot per StepId can take its size from this
// constant and be indexed by the converted enumerator.
inline constexpr int kStepIdCount = static_cast<int>(StepId::Count);

// "StepTwoPointLine" for StepId::TwoPointLine, indexed by StepId ("" for None).
inline constexpr std::string_view kStepNames[] = {"",
#define TV_STEP_NAME(name) "Step" #name,
                                                  TV_STEP_ROUTINES(TV_STEP_NAME)
#undef TV_STEP_NAME
};

}  // namespace tv
