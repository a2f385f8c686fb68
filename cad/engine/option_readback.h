#pragma once
// Read-back of the option bar's typed values: each reader parses a
// control's text, checks it against the range of its kind, pushes an
// accepted value into its number history (number_input.h) and returns the
// value to store; a refused text leaves the stored value and the control
// shows that value again.  ReadOptionValues runs the readers of one command
// into the commands' stored parameters (OptionValues).
//
// The readers see the option bar only through OptionControlTexts, which
// the option-bar model implements (tests use a map of texts).

#include <string>

namespace tv {

// The option bar's controls as texts, addressed by control id.
class OptionControlTexts {
 public:
  virtual ~OptionControlTexts() = default;
  // The control's text (CP932); empty when the shown strip lacks it.
  virtual std::string ControlText(int id) const = 0;
  // Sets the control's text; a control the strip lacks ignores it.
  virtual void SetControlText(int id, const std::string& textCp932) = 0;
  // Sets the position of a spin control (the count fields' spin 1372).
  virtual void SetSpinPosition(int spinId, int pos) {
    (void)spinId;
    (void)pos;
  }
  // The strip template shown now (0: unknown; the command's own strip is
  // then taken).
  virtual int CurrentStrip() const { return 0; }
};

// Control ids the readers use.
enum : int {
  kIdcOptCount = 1233,
  kIdcOptCountSpin = 1372,
  kIdcOptLeftRight = 1376,
  kIdcOptDistance = 1384,
  kIdcOptParallel = 1222,
  kIdcOptRadius = 1227,
  kIdcOptAngle = 1230,
  kIdcOptOpenAngle = 1231,
  kIdcOptRatio = 1232,
  kIdcOptAxisAngle = 1214,
  kIdcOptMm = 1237,
  kIdcOptHatchAngle = 1423,
  kIdcOptShearAngle = 1424,
  kIdcOptRatioPair = 1573,
  kIdcOptCleanup = 1621,
  kIdcOptPair = 1631,
  kIdcOptWave1 = 1651,
  kIdcOptDepth = 1493,
  kIdcOptFrameWidth = 1503,
};

// The readers over one option bar.  bYFirst: pairs are shown Y first (the
// display setting); pair readers exchange the pieces back.
class OptionReadBack {
 public:
  explicit OptionReadBack(OptionControlTexts& bar, int bYFirst = 0) : bar_(bar), yFirst_(bYFirst) {}

  // The pair formatter: "%g,%g" of (a, b), exchanged when Y-first.
  std::string PairText(double a, double b) const;

  // ---- single values: each returns the value to store -------------------------
  // Decimal, 0 <= v < 1000000 (1384, 1493, 1503, 1227 of the corner).
  double ReadOptionDistance(int id, double old);
  // Decimal, 0 < v < 1000000 (1384 of the angle line, 1651-1653).
  double ReadOptionPositiveDistance(int id, double old);
  // 1222: decimal, lower <= v < 1000000.
  double ReadOptionDistanceFrom(double lower, double old);
  // 1227: decimal, 0 < v < 1000000, or 0 when allowZero.
  double ReadOptionRadius(bool allowZero, double old);
  // Angle text (degrees, slope or d:m:s), -360 < v < 360; a d:m:s text is
  // rewritten as "%g" of its value.
  double ReadOptionAngle(int id, double old);
  // 1231: 0 <= v <= 360, stored reduced to [0, 360).
  double ReadOptionOpenAngle(double old);
  // 1423: lower <= v <= 90.
  double ReadOptionHatchAngle(double lower, double old);
  // 1424: -90 < v < 90.
  double ReadOptionShearAngle(double old);
  // 1237: decimal 0 <= v <= 1000 (mm history).
  double ReadOptionMm(double old);
  // 1232: decimal 0 < v < 1000000 (mm history).
  double ReadOptionRatio(double old);
  // 1233: integer text, minimum <= n <= 1000; refused: the spin 1372 (and
  // the field) go to the minimum, which is returned.
  int ReadOptionCount(int minimum, int old);
  // 1621: decimal 0 <= v <= 5 (no history).
  double ReadCleanupLength(double old);

  // ---- pairs: read into pair[2] in place -----------------------------------------
  // 1376: "a,b"; "a" alone means (a, -a).  negate negates both, swap
  // exchanges them.  Left-right history.
  void ReadLeftRightLines(bool negate, bool swap, double pair[2]);
  // 1631: each piece that is a decimal above lower (or equal to it when
  // lowerTaken) and below 1000000 replaces its value.  Y-first or swap
  // exchange the pieces; with swap the text is written without the Y-first
  // exchange.  XY-size history when lower is 0, else left-right.
  void ReadOptionPair(bool negate, bool swap, double lower, bool lowerTaken, double pair[2]);
  // 1573: ratios other than 0; "r" alone means (r, r).  XY-scale history.
  void ReadOptionRatioPair(double* x, double* y);

 private:
  double ReadDecimal(int id, double old, double lo, bool loIn, double hi, bool hiIn, int history);
  double ReadAngleIn(int id, double old, double lo, bool loIn, double hi, bool hiIn);
  void Rewrite(int id, double v) const;
  void RewriteIfDiffers(int id, const std::string& typed, const std::string& text) const;

  OptionControlTexts& bar_;
  int yFirst_;
};

// The commands' stored values that the option bar feeds.
struct OptionValues {
  double linePair[2] = {0, 0};  // strips 404, 487 (1376)
  double offsetPair[2] = {0, 0};  // strip 409 (1376)
  double cornerRadius = 0;  // strip 487 (1227)
  double parallelDistance = 0;  // 1222
  double doubleLineWidth = 0;  // 1384 of the parallel line
  double copyInterval = 0;  // 1384 of the line copy
  double angleLineLength = 0;  // 1384 of strip 697: the line from length and angle
  int copyCount = 1;  // 1233
  int divisionCount = 2;
  int midLineCount = 2;
  double tangentAngle = 0;
  double coordPoint[2] = {0, 0};  // strips 410, 498 (1631)
  double rectSize[2] = {0, 0};  // strip 417
  double ellipseAxes[2] = {0, 0};  // strip 418
  double relativePair[2] = {0, 0};  // strips 438, 514
  double chamferPair[2] = {0, 0};  // strip 586
  double polygonRadius = 0;
  double polygonStartAngle = 0;
  int polygonCorners = 3;
  double hatchAngle = 45;
  double circleRadius = 0;
  double circleStartAngle = 0;
  double circleOpenAngle = 0;
  int bFullCircle = 1;
  double dimensionDistance = 0;  // 1237
  double dimensionAngle = 0;
  double stretchLength = 0;
  int chamferMethod = 0;  // even: angle and length, odd: the pair
  double chamferAngle = 45;
  // A chamfer that shows at the new drawing's 1:100 (5 mm on the paper).
  double chamferLength = 500;
  double filletRadius = 0;
  double textAngle = 0;
  double textLineSpacing = 0;
  double rotationAngle = 0;
  double scaleRatio[2] = {1, 1};
  double moveDistance = 0;  // the parallel move
  double partAngle = 0;
  double partRatio[2] = {1, 1};
  double ellipseAxisAngle = 0;
  double ellipseStartAngle = 0;
  double ellipseOpenAngle = 0;
  int bFullEllipse = 1;
  int curveDivision = 2;
  double wave[3] = {0, 0, 0};  // cycle length, amplitude, division length
  double parametricAngle = 0;
  double shearAngle = 0;
  double cleanupLength = 0;
  double slantAngle = 0;
  double valueEndDistance = 0.5;  // "端点からの距離" 1237 of 690 (the value position)
  // The pair remembered from the previous relative move or stretch ("＝"
  // copies it into relativePair).
  double prevRelativePair[2] = {0, 0};
  // The free move and copy (strip 509): the placed figures' turn (1230,
  // degrees) and their X and Y factors (1573).
  double freeMoveAngle = 0;
  double freeMoveScale[2] = {1, 1};

  // ---- flags (0/1), radio indices and list indices of the strips' check
  // boxes, radio groups and drop-down lists (option_bar_model.cpp holds the
  // table of which control feeds which value).
  int envelopeLineKind[2] = {1, 1};  // 1300/1301: 1 solid lines only, 2 every line type
  int bPartGroup = 0;  // 1310
  int bPasteTextSize = 0;  // 1326
  int bPolygonSizeIsSide = 0;  // 1363
  int nClosedCurve = 0;  // 1381/1382
  int bCornerChangeFirst = 1;  // 1383: a corner cuts both of its elements
  int nTextFormat = 0;  // 1386 outside the text commands
  int nTextMoveMethod = 0;  // 1389
  int nTextAttach = 0;  // 1390
  int nTextChangeMethod = 0;  // 1392
  int nHatchKind = 0;  // 1396
  int nHatchPattern = 0;  // 1397
  int nHollowKind = 0;  // 1400
  int nHatchChangeMethod = 0;  // 1401
  int bDimParallel = 0;  // 1402
  int bExtLineSpacing = 0;  // 1403
  int nDiameterRadius = 0;  // 1405/1406
  int bMoveOrigin = 0;  // 1414 of 509
  int bRectCopyOrigin = 0;  // 1414 of 573
  int nMirrorKind = 0;  // 1415-1417
  int bCircleCoord = 0, bRectCoord = 0, bEllipseCoord = 0, bStretchCoord = 0;  // 1420
  int nShearDirection = 0;  // 1421/1422
  int nGroupKind = 0;  // 1430-1433
  int nGetAttrMask = 0;  // 520: 1434 0x1, 1435 0x2, 1778 0x10
  int nChangeAttrMask = 0;  // 521: 1434 0x1, 1436 0x2, 1437 0x4, 1438 0x8, 1778 0x10
  int bChangeAll = 0;  // 1439
  int nHvLineDirection = 0;  // 1440/1441
  int bEnvelope = 0;  // 1455
  int bBothEnds = 0;  // 1463
  int nParallelMethod = 0;  // 1470
  int bTriangleSide = 0;  // 1471
  int nTrimKind = 0;  // 1472-1474
  int nPartLayer = 0;  // 1481
  int nCoordKind = 0;  // 1487/1488
  int bFittingTwoPoint = 0;  // 1501/1502
  int nFittingCore = 0;  // 1505
  int nFittingBase = 1;  // 1506
  int bFittingReverse = 0;  // 1507
  int bFittingLeftRight = 0;  // 1508
  int bPrintTwoCorner = 0;  // 1523
  int nStartArrow = 1, nEndArrow = 0;  // 1529, 1530: arrow kinds (0 none)
  int nArrowKind = 1;  // 1535
  int nArrowTarget = 0;  // 1533/1534
  int bAngleDimExtLine = 0;  // 1536
  int nSplitOperation = 0;  // 1537/1538
  int nGroupNameMode = 0, nLayerNameMode = 0;  // 1541, 1542
  int bElevationLeftRight = 0, bElevationUpDown = 0;  // 1565, 1566
  int nElevationBaseX = 0, nElevationBaseY = 4;  // 1567, 1568
  int bThroughPoint = 0;  // 1577
  int nAreaDigits = 2;  // 1585 of 522
  int nDistanceDigits = 2;  // 1585 of 686, 707
  int nMeasureUnit = 0;  // 1268
  int bDimAngle = 0;  // 1589
  int nDivisionTarget = 0;  // 1593-1595
  int bRotationAngle = 0;  // 1604
  int nExtensionKind = 0;  // 1605
  int bPolygonStartAngle = 0;  // 1610
  int bArrowDimLine = 0;  // 1617
  int nCleanupKind = 0;  // 1619/1620
  int nHatchOrigin = 0;  // 1622
  int bTextMoveAngle = 0;  // 1627
  int bTangentAngle = 0;  // 1630
  int bAreaTruncate = 0;  // 1637
  int bBrokenTwoPoint = 0;  // 1647
  int bBrokenOnCircle = 0;  // 1648
  int nCurveType = 0;  // 1650
  int nArcKind = 0;  // 1658-1660
  int bAngleDivision = 0;  // 1661
  int bReverseFillet = 0;  // 1663
  int nAngleDimTarget = 0;  // 1664/1665
  int bTsubo = 0;  // 1666
  int nAlignMode = 0;  // 1667
  int bArcMode = 0;  // 1668
  int nMarkerKind = 1;  // 1695: 1-7
  int bDissolveRecolour = 0;  // 1712
  int nPointModifyMode = 0;  // 1713
  int nDimStretchKind = 0;  // 1714-1716
  int bDimStretchBoth = 0;  // 1717 of 634
  int bExtStretchBoth = 0;  // 1717 of 681
  int nCutSide = 0;  // 1722/1723
  int bDissolveValueOnly = 0;  // 1724
  int nTextEditMode = 0;  // 1726-1729
  int nScaleAreaOp = 0;  // 1731-1734
  int nImageOp = 0;  // 1753/1754
  int nFigureMemoryKind = 0;  // 1756/1757
  int nSegmentKind = 0;  // 1761/1762
  int bCutAllFigures = 0;  // 1763
  int nCloudType = 0;  // 1764
  int nCloudConvex = 0;  // 1765/1766
  int bValueOnDimLine = 0;  // 1776
  int nHatchVertexOp = 0;  // 1779/1780
  int bPolygonSegments = 0;  // 1781 of 416
  int bRectSegments = 0;  // 1781 of 417
  int nSlantKind = 0;  // 1782
  int nPatternKind = 0;  // 1784
  int nInsideCutWay = 0;  // 1785
  int nPastePartial = 0;  // 1790
  int bTwoPointAngle = 0;  // 1797
  int nProjectionMode = 0;  // 1808/1809
  int nProjectionPlane = 0;  // 1811
  int nLinkMode = 0;  // 1816/1817
  int bAreaEdit = 0;  // 1820
  int bScaleRatio = 0;  // 1823
  int bScaleXyEqual = 0;  // 1824
  int bPointOnCircle = 0;  // 1825
  int bTextSearch = 0;  // 1832
  int bCopyContinuous = 0;  // 1377
  int bTraceMode = 0;  // 1375
  int bCloseOutline = 0;  // "閉外周" 1759 asked the outline to be closed
  // Anchors of "原点" 1388 (0-8): circle (414), rectangle (417), print
  // range (543), text (the other strips); the part anchor of 1528 (-1: the
  // part's own origin, then 0-8).
  int nCircleAnchor = 0, nRectAnchor = 0, nPrintAnchor = 0, nTextAnchor = 0;
  int nPartAnchor = -1;
  int nDimValueAnchor = 0;  // "原点" 1388 of 672: the dragged dimension value's anchor
  int nTextAlign = 0, nFigureAlign = 0;  // "ALIGN" 1391 of 494 and 587 (0-5)
  double cloudChord = 10, cloudHeight = 2;  // 1767 (mm)
  double coordFileFactor = 1;  // 1232 of 577

  // Accumulated measurement totals ("CLR" 1819 and a unit change clear
  // them): distance total, area total and how many were added.
  double measureDistanceTotal = 0;
  double measureAreaTotal = 0;
  int measureCount = 0;
};

// The option values of the program: the one set the commands read and the
// main frame's option bar shows (tests make their own OptionValues).
OptionValues& ProgramOptionValues();

// Runs the readers of a command into the values (commands not listed read
// nothing).  The strip shown decides where a pair goes (bar.CurrentStrip(),
// else the command's own strip).
void ReadOptionValues(unsigned command, OptionControlTexts& bar, OptionValues& v, int bYFirst = 0);

}  // namespace tv
