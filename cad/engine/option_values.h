#pragma once
// The values of the option bar's strips that the commands read: one set
// for the whole program, owned by its settings (ProgramSettings::options)
// and shown and read back by the main frame's option bar.  Lengths are in
// the user's length unit, angles in degrees of the user's angle convention.

namespace tv {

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
  int nStartArrow = 2, nEndArrow = 2;  // 1529, 1530: arrow kinds (0 none), open arrows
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

// The option commands' values that no strip shows: what their dialogs last
// confirmed, the rubber line's angle step and the modify-point angle read
// from bar 628 before each click.
struct OptionCommandSettings {
  double DragAnglePitch = 0;  // angle step of the rubber line (0 free)
  double PerpendicularLength = 0;  // dialog 406
  double PerpendicularOffset = 0;
  double AngleLineAngle = 0;  // the angle line's dialog angle
  double PointAngle = 0;  // "角度" of bar 628, -90..90
  int ArcHalfCircle = 0;  // "半円" as last confirmed in dialog 490
};

}  // namespace tv
