/*
 * Holds the state of the option bar, the strip of controls that belongs to the running command,
 * without any window code. BuildOptionBar copies a strip from the resources into controls_, Fill
 * and FillStores load the controls from the option values, and user actions come in through Click,
 * ComboSelect, TypeText and similar methods. These store the new state, report altered controls
 * through onControlChanged and usually post a command that starts again with the new values. Typed
 * numbers stay in the control texts until ReadValues takes them over, so it runs ahead of many
 * restarts. Dialogs, views and messages are reached through hooks.
 */
#include "cad/engine/option_bar_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "cad/engine/number_input.h"
#include "cad/model/draw_doc.h"
#include "common/geometry/geo_textbox.h"
#include "cad/engine/number_parse.h"
#include "platform/cp932.h"

namespace tv {

namespace {

using Kind = res::ControlKind;

bool IsButtonLike(Kind k) { return k == Kind::Button || k == Kind::Check || k == Kind::Radio; }

}  // namespace

// Converted once and kept, because ComboSelect compares list entries with it to recognise the
// entry that opens the number input.
const std::string& NumberDotsItem() {
  static const std::string s = cw::Utf8ToCp932("数値...");
  return s;
}

// Takes the part after the last line break and cuts it at its last slash: "Draws a line\nLine/L"
// gives "Line". A slash in the first position is kept, since cutting there would leave an empty
// text.
std::string CommandButtonText(const std::string& s) {
  std::string t = s;
  if (const auto nl = t.rfind('\n'); nl != std::string::npos) t = t.substr(nl + 1);
  if (const auto slash = t.rfind('/'); slash != std::string::npos && slash != 0)
    t = t.substr(0, slash);
  return t;
}

// "Origin(O)" gives "(O)". A caption without a parenthesis comes back whole, so a caller that
// wants only a mnemonic must test the first character for itself.
std::string OptionItemTail(const std::string& caption) {
  const auto p = caption.rfind('(');
  return p == std::string::npos ? caption : caption.substr(p);
}

// Returns the number kind whose table fills the combo, or -1 for a control that is not a numeric
// combo. The callers treat -1 as leave alone.
int NumericComboKind(int id, int strip) {
  switch (id) {
    case 1214:
    case 1230:
    case 1231:
    case 1423:
    case 1424:
      return kNumAngle;
    case 1222:
    case 1227:
    case 1384:
    case 1493:
    case 1503:
    case 1651:
    case 1652:
    case 1653:
      return kNumDistance;
    case 1232:
    case 1237:
      return kNumMm;
    case 1376:
      return kNumLeftRight;
    case 1573:
      return kNumXyScale;
    case 1631:
      // The same control id takes sizes in these three strips and left-right pairs in the others,
      // so the strip has to be part of the question.
      return (strip == 417 || strip == 418 || strip == 586) ? kNumXySize : kNumLeftRight;
    default:
      return -1;
  }
}

namespace {

// How a control keeps its state in the option values.
enum class How : std::uint8_t { Flag, Radio, Index, Bit };

// Links a control to an int member of OptionValues through a member pointer, so FillStores can
// load it and Store can save it with the same row. The two directions stay in step as long as both
// use this table.
struct StoreRow {
  int id;
  How how;
  int OptionValues::*member;
  int arg;  // Radio: the group's first id; Bit: the bit
  std::array<short, 3> strips;  // {0, 0, 0}: every strip holding the control
};

using V = OptionValues;
// FindStore looks only at the first element to recognise this value, so a row limited to certain
// strips must put a real strip number first.
constexpr std::array<short, 3> kAny{0, 0, 0};

// Which value each check box, radio group and drop-down list of the strips
// stores.  A control that means different values in different strips has
// one row per meaning.
const StoreRow kStores[] = {
    // flags
    {1310, How::Flag, &V::bPartGroup, 0, kAny},
    {1326, How::Flag, &V::bPasteTextSize, 0, kAny},
    {1375, How::Flag, &V::bTraceMode, 0, kAny},
    {1377, How::Flag, &V::bCopyContinuous, 0, kAny},
    {1383, How::Flag, &V::bCornerChangeFirst, 0, kAny},
    {1402, How::Flag, &V::bDimParallel, 0, kAny},
    {1403, How::Flag, &V::bExtLineSpacing, 0, kAny},
    {1414, How::Flag, &V::bMoveOrigin, 0, {509, 0, 0}},
    {1414, How::Flag, &V::bRectCopyOrigin, 0, {573, 0, 0}},
    {1420, How::Flag, &V::bCircleCoord, 0, {414, 0, 0}},
    {1420, How::Flag, &V::bRectCoord, 0, {417, 0, 0}},
    {1420, How::Flag, &V::bEllipseCoord, 0, {418, 0, 0}},
    {1420, How::Flag, &V::bStretchCoord, 0, {514, 0, 0}},
    {1439, How::Flag, &V::bChangeAll, 0, kAny},
    {1455, How::Flag, &V::bEnvelope, 0, kAny},
    {1463, How::Flag, &V::bBothEnds, 0, kAny},
    {1471, How::Flag, &V::bTriangleSide, 0, kAny},
    {1507, How::Flag, &V::bFittingReverse, 0, kAny},
    {1508, How::Flag, &V::bFittingLeftRight, 0, kAny},
    {1523, How::Flag, &V::bPrintTwoCorner, 0, kAny},
    {1536, How::Flag, &V::bAngleDimExtLine, 0, kAny},
    {1565, How::Flag, &V::bElevationLeftRight, 0, kAny},
    {1566, How::Flag, &V::bElevationUpDown, 0, kAny},
    {1577, How::Flag, &V::bThroughPoint, 0, kAny},
    {1589, How::Flag, &V::bDimAngle, 0, kAny},
    {1604, How::Flag, &V::bRotationAngle, 0, kAny},
    {1610, How::Flag, &V::bPolygonStartAngle, 0, kAny},
    {1617, How::Flag, &V::bArrowDimLine, 0, kAny},
    {1627, How::Flag, &V::bTextMoveAngle, 0, kAny},
    {1630, How::Flag, &V::bTangentAngle, 0, kAny},
    {1637, How::Flag, &V::bAreaTruncate, 0, kAny},
    {1647, How::Flag, &V::bBrokenTwoPoint, 0, kAny},
    {1648, How::Flag, &V::bBrokenOnCircle, 0, kAny},
    {1661, How::Flag, &V::bAngleDivision, 0, kAny},
    {1663, How::Flag, &V::bReverseFillet, 0, kAny},
    {1666, How::Flag, &V::bTsubo, 0, kAny},
    {1668, How::Flag, &V::bArcMode, 0, kAny},
    {1712, How::Flag, &V::bDissolveRecolour, 0, kAny},
    {1717, How::Flag, &V::bDimStretchBoth, 0, {634, 0, 0}},
    {1717, How::Flag, &V::bExtStretchBoth, 0, {681, 0, 0}},
    {1724, How::Flag, &V::bDissolveValueOnly, 0, kAny},
    {1763, How::Flag, &V::bCutAllFigures, 0, kAny},
    {1776, How::Flag, &V::bValueOnDimLine, 0, kAny},
    {1781, How::Flag, &V::bPolygonSegments, 0, {416, 0, 0}},
    {1781, How::Flag, &V::bRectSegments, 0, {417, 0, 0}},
    {1797, How::Flag, &V::bTwoPointAngle, 0, kAny},
    {1820, How::Flag, &V::bAreaEdit, 0, kAny},
    {1823, How::Flag, &V::bScaleRatio, 0, kAny},
    {1824, How::Flag, &V::bScaleXyEqual, 0, kAny},
    {1825, How::Flag, &V::bPointOnCircle, 0, kAny},
    {1832, How::Flag, &V::bTextSearch, 0, kAny},
    // bits of the attribute masks
    {1434, How::Bit, &V::nGetAttrMask, 0x1, {520, 0, 0}},
    {1434, How::Bit, &V::nChangeAttrMask, 0x1, {521, 0, 0}},
    {1435, How::Bit, &V::nGetAttrMask, 0x2, {520, 0, 0}},
    {1436, How::Bit, &V::nChangeAttrMask, 0x2, {521, 0, 0}},
    {1437, How::Bit, &V::nChangeAttrMask, 0x4, {521, 0, 0}},
    {1438, How::Bit, &V::nChangeAttrMask, 0x8, {521, 0, 0}},
    {1778, How::Bit, &V::nGetAttrMask, 0x10, {520, 0, 0}},
    {1778, How::Bit, &V::nChangeAttrMask, 0x10, {521, 0, 0}},
    // radio groups (index = id - first id)
    {1381, How::Radio, &V::nClosedCurve, 1381, kAny},
    {1382, How::Radio, &V::nClosedCurve, 1381, kAny},
    {1405, How::Radio, &V::nDiameterRadius, 1405, kAny},
    {1406, How::Radio, &V::nDiameterRadius, 1405, kAny},
    {1415, How::Radio, &V::nMirrorKind, 1415, kAny},
    {1416, How::Radio, &V::nMirrorKind, 1415, kAny},
    {1417, How::Radio, &V::nMirrorKind, 1415, kAny},
    {1421, How::Radio, &V::nShearDirection, 1421, kAny},
    {1422, How::Radio, &V::nShearDirection, 1421, kAny},
    {1430, How::Radio, &V::nGroupKind, 1430, kAny},
    {1431, How::Radio, &V::nGroupKind, 1430, kAny},
    {1432, How::Radio, &V::nGroupKind, 1430, kAny},
    {1433, How::Radio, &V::nGroupKind, 1430, kAny},
    {1440, How::Radio, &V::nHvLineDirection, 1440, kAny},
    {1441, How::Radio, &V::nHvLineDirection, 1440, kAny},
    {1472, How::Radio, &V::nTrimKind, 1472, kAny},
    {1473, How::Radio, &V::nTrimKind, 1472, kAny},
    {1474, How::Radio, &V::nTrimKind, 1472, kAny},
    {1487, How::Radio, &V::nCoordKind, 1487, kAny},
    {1488, How::Radio, &V::nCoordKind, 1487, kAny},
    {1501, How::Radio, &V::bFittingTwoPoint, 1501, kAny},
    {1502, How::Radio, &V::bFittingTwoPoint, 1501, kAny},
    {1533, How::Radio, &V::nArrowTarget, 1533, kAny},
    {1534, How::Radio, &V::nArrowTarget, 1533, kAny},
    {1537, How::Radio, &V::nSplitOperation, 1537, kAny},
    {1538, How::Radio, &V::nSplitOperation, 1537, kAny},
    {1593, How::Radio, &V::nDivisionTarget, 1593, kAny},
    {1594, How::Radio, &V::nDivisionTarget, 1593, kAny},
    {1595, How::Radio, &V::nDivisionTarget, 1593, kAny},
    {1619, How::Radio, &V::nCleanupKind, 1619, kAny},
    {1620, How::Radio, &V::nCleanupKind, 1619, kAny},
    {1658, How::Radio, &V::nArcKind, 1658, kAny},
    {1659, How::Radio, &V::nArcKind, 1658, kAny},
    {1660, How::Radio, &V::nArcKind, 1658, kAny},
    {1664, How::Radio, &V::nAngleDimTarget, 1664, kAny},
    {1665, How::Radio, &V::nAngleDimTarget, 1664, kAny},
    {1714, How::Radio, &V::nDimStretchKind, 1714, kAny},
    {1715, How::Radio, &V::nDimStretchKind, 1714, kAny},
    {1716, How::Radio, &V::nDimStretchKind, 1714, kAny},
    {1722, How::Radio, &V::nCutSide, 1722, kAny},
    {1723, How::Radio, &V::nCutSide, 1722, kAny},
    {1726, How::Radio, &V::nTextEditMode, 1726, kAny},
    {1727, How::Radio, &V::nTextEditMode, 1726, kAny},
    {1728, How::Radio, &V::nTextEditMode, 1726, kAny},
    {1729, How::Radio, &V::nTextEditMode, 1726, kAny},
    {1731, How::Radio, &V::nScaleAreaOp, 1731, kAny},
    {1732, How::Radio, &V::nScaleAreaOp, 1731, kAny},
    {1733, How::Radio, &V::nScaleAreaOp, 1731, kAny},
    {1734, How::Radio, &V::nScaleAreaOp, 1731, kAny},
    {1753, How::Radio, &V::nImageOp, 1753, kAny},
    {1754, How::Radio, &V::nImageOp, 1753, kAny},
    {1756, How::Radio, &V::nFigureMemoryKind, 1756, kAny},
    {1757, How::Radio, &V::nFigureMemoryKind, 1756, kAny},
    {1761, How::Radio, &V::nSegmentKind, 1761, kAny},
    {1762, How::Radio, &V::nSegmentKind, 1761, kAny},
    {1765, How::Radio, &V::nCloudConvex, 1765, kAny},
    {1766, How::Radio, &V::nCloudConvex, 1765, kAny},
    {1779, How::Radio, &V::nHatchVertexOp, 1779, kAny},
    {1780, How::Radio, &V::nHatchVertexOp, 1779, kAny},
    {1808, How::Radio, &V::nProjectionMode, 1808, kAny},
    {1809, How::Radio, &V::nProjectionMode, 1808, kAny},
    {1816, How::Radio, &V::nLinkMode, 1816, kAny},
    {1817, How::Radio, &V::nLinkMode, 1816, kAny},
    // drop-down lists (the list index)
    {1268, How::Index, &V::nMeasureUnit, 0, kAny},
    {1363, How::Index, &V::bPolygonSizeIsSide, 0, kAny},
    {1389, How::Index, &V::nTextMoveMethod, 0, kAny},
    {1390, How::Index, &V::nTextAttach, 0, kAny},
    {1392, How::Index, &V::nTextChangeMethod, 0, kAny},
    {1396, How::Index, &V::nHatchKind, 0, kAny},
    {1397, How::Index, &V::nHatchPattern, 0, kAny},
    {1400, How::Index, &V::nHollowKind, 0, kAny},
    {1401, How::Index, &V::nHatchChangeMethod, 0, kAny},
    {1470, How::Index, &V::nParallelMethod, 0, kAny},
    {1481, How::Index, &V::nPartLayer, 0, kAny},
    {1505, How::Index, &V::nFittingCore, 0, kAny},
    {1506, How::Index, &V::nFittingBase, 0, kAny},
    {1541, How::Index, &V::nGroupNameMode, 0, kAny},
    {1542, How::Index, &V::nLayerNameMode, 0, kAny},
    {1567, How::Index, &V::nElevationBaseX, 0, kAny},
    {1568, How::Index, &V::nElevationBaseY, 0, kAny},
    {1585, How::Index, &V::nAreaDigits, 0, {522, 0, 0}},
    {1585, How::Index, &V::nDistanceDigits, 0, {686, 707, 0}},
    {1605, How::Index, &V::nExtensionKind, 0, kAny},
    {1622, How::Index, &V::nHatchOrigin, 0, kAny},
    {1650, How::Index, &V::nCurveType, 0, kAny},
    {1662, How::Index, &V::chamferMethod, 0, kAny},
    {1667, How::Index, &V::nAlignMode, 0, kAny},
    {1713, How::Index, &V::nPointModifyMode, 0, kAny},
    {1764, How::Index, &V::nCloudType, 0, kAny},
    {1782, How::Index, &V::nSlantKind, 0, kAny},
    {1784, How::Index, &V::nPatternKind, 0, kAny},
    {1785, How::Index, &V::nInsideCutWay, 0, kAny},
    {1790, How::Index, &V::nPastePartial, 0, kAny},
    {1811, How::Index, &V::nProjectionPlane, 0, kAny},
};

// The first fitting row wins. Control 1585 finds the area digits in strip 522 and the distance
// digits in 686 or 707; in another strip it finds nothing. Zero slots only pad the array and are
// skipped. A row for every strip would hide later rows with the same id.
const StoreRow* FindStore(int id, int strip) {
  for (const StoreRow& r : kStores) {
    if (r.id != id) continue;
    if (r.strips[0] == 0) return &r;
    for (short s : r.strips)
      if (s != 0 && s == strip) return &r;
  }
  return nullptr;
}

// A decimal text with lower <= v < 1000000.
bool NumParseDistanceFrom(const std::string& text, double lower, double* out) {
  double v = 0;
  if (!NumParseSigned(text.c_str(), &v) && !NumParseNonNegative(text.c_str(), &v)) return false;
  // The lower limit itself is accepted. The negated form also refuses a value that compares false
  // with everything. The output is not touched on failure.
  if (!(v >= lower && v < 1000000.0)) return false;
  *out = v;
  return true;
}

}  // namespace

// Decides by id and strip whether a drop-down list shows pictures. FillList keeps the answer in
// the control, and Store consults it there.
int OptionPictureOf(int id, int strip) {
  switch (id) {
    case 1695:
      return strip == 498 || strip == 564 || strip == 625 || strip == 628 ? kPictureMarker
                                                                          : kPictureNone;
    case 1529:
      return strip == 505 || strip == 548 ? kPictureArrow : kPictureNone;
    case 1530:
      return strip == 505 || strip == 548 ? kPictureArrowOrNone : kPictureNone;
    case 1535:
      return strip == 549 ? kPictureArrowOrNone : kPictureNone;
    default:
      return kPictureNone;
  }
}

// The stored kind of a picture combo's control, and the list position that
// shows it.
namespace {

// Looks at the id alone, so a caller also has to check the control's picture before it uses the
// pointer. The pointer leads into the option values and writing through it changes them.
int* PictureValue(OptionValues& v, int id) {
  switch (id) {
    case 1695:
      return &v.nMarkerKind;
    case 1529:
      return &v.nStartArrow;
    case 1530:
      return &v.nEndArrow;
    case 1535:
      return &v.nArrowKind;
    default:
      return nullptr;
  }
}

}  // namespace

OptionBarModel::OptionBarModel() : values(ownValues_) {}

OptionBarModel::OptionBarModel(OptionValues& shared) : values(shared) {}

// The result points into controls_ and becomes invalid when BuildOptionBar clears the list. Null
// means that the present strip has no such control, which is a normal case here, and most callers
// then do nothing.
const OptionControl* OptionBarModel::Find(int id) const {
  for (const OptionControl& c : controls_)
    if (c.id == id) return &c;
  return nullptr;
}

// The cast only removes the const that Find adds; the model is not const in this method.
OptionControl* OptionBarModel::Get(int id) { return const_cast<OptionControl*>(Find(id)); }

void OptionBarModel::Changed(int id) {
  if (onControlChanged) onControlChanged(id);
}

// The count taken at the last build, not the current list length. It marks where the table entries
// end and the keyed value or "数値..." begins.
int OptionBarModel::ItemCount(int kind) const {
  return kind >= 0 && kind < kNumberKinds ? items_[kind] : 0;
}

// ---------------------------------------------------------------------------
// Building

int OptionBarModel::BuildOptionBar(int nTemplate, std::intptr_t lo, std::intptr_t hi,
                                   const std::string* text) {
  // Template 0 means to build the present strip again with the arguments remembered from the last
  // call. The idle and document strips are not rebuilt that way and return at once.
  if (nTemplate != 0) {
    template_ = nTemplate;
    lo_ = lo;
    hi_ = hi;
    // Whether a text was passed is kept separately, since a null pointer and an empty text both
    // leave valueText_ empty.
    hasValueText_ = text != nullptr;
    valueText_ = text ? *text : std::string();
  } else if (template_ == kStripIdle || template_ == kStripDocument) {
    return 0;
  }
  // Every control pointer obtained before this point is invalid from here on.
  controls_.clear();
  const res::Strip* strip = res::FindStrip(static_cast<unsigned>(template_));
  hasStrip_ = strip != nullptr;
  // Counted even for a template that has no strip; onRebuilt is also called then, with an empty
  // control list.
  ++builds_;
  if (!strip) {
    if (onRebuilt) onRebuilt();
    return 0;
  }
  for (const res::StripControl& sc : strip->controls) {
    OptionControl c;
    c.kind = sc.kind;
    c.id = static_cast<int>(sc.id);
    c.x = sc.x;
    c.y = sc.y;
    c.width = sc.width;
    c.height = sc.height;
    c.caption = std::string(sc.captionCp932);
    controls_.push_back(std::move(c));
  }
  // The strip is shared by several commands, so its command button takes the name of the running
  // one and is shown pushed. Command 0 leaves the template's caption.
  if (command != 0) {
    if (OptionControl* b = Get(kIdcCommandButton)) {
      b->caption = CommandButtonText(std::string(res::StringCp932(command)));
      b->pushed = true;
    }
  }
  // Taken at the same time as Fill puts the same texts into the combos, so the counts agree with
  // the lists until the next build, even when a history changes in between.
  for (int k = 0; k < kNumberKinds; ++k) items_[k] = static_cast<int>(NumberComboTexts(k).size());
  Fill();
  // The title is set after Fill, when all controls exist and hold their state. Only these strips
  // use the remembered text.
  if (template_ == kStripIdle || template_ == kStripSelection)
    SetStretchedItemText(kIdcTitle, valueText_);
  else if (template_ == kStripDocument) SetStretchedItemText(kIdcDocumentTitle, valueText_);
  // Reported after everything is filled, so a listener can read finished controls; the focus goes
  // to the view last.
  if (onRebuilt) onRebuilt();
  if (hooks.focusView) hooks.focusView();
  return 0;
}

// No entry is selected because the text shows the current option value, which need not be in the
// list.
void OptionBarModel::FillNumericCombo(OptionControl& c, int kind) {
  c.items = NumberComboTexts(kind);
  c.curSel = -1;
}

// Loads texts, lists and check marks from the option values. One control id can stand for
// different values in different strips, so many cases look at the template too; a strip that is
// not named leaves the control as the template made it.
void OptionBarModel::Fill() {
  OptionValues& v = values;
  const int s = template_;
  const OptionReadBack fmt(*this, yFirst);
  auto num = [](double x) { return NumText(x); };
  auto pair = [](const double p[2]) { return NumPairText(p[0], p[1]); };
  for (OptionControl& c : controls_) {
    // A numeric id gets its number list only if the control really is a combo. Drop-down lists are
    // filled here as well, because FillStores needs their items to check a selection.
    const int kind = NumericComboKind(c.id, s);
    if (kind >= 0 && c.kind == Kind::Combo) FillNumericCombo(c, kind);
    else if (c.kind == Kind::Droplist) FillList(c);
    switch (c.id) {
      case 1214:
        c.text = num(v.ellipseAxisAngle);
        break;
      case 1222:
        // Strip 407 shows the parallel distance, 513 the move distance, and the others the stretch
        // length.
        c.text = num(s == 407 ? v.parallelDistance : s == 513 ? v.moveDistance : v.stretchLength);
        break;
      case 1227:
        if (s == 414 || s == 415) c.text = num(v.circleRadius);
        else if (s == 416) c.text = num(v.polygonRadius);
        else if (s == 491) c.text = num(v.filletRadius);
        else if (s == 487 || s == 578) c.text = num(v.cornerRadius);
        break;
      case 1230:
        switch (s) {
          case 414:
            c.text = num(v.circleStartAngle);
            break;
          case 416:
            c.text = num(v.polygonStartAngle);
            break;
          case 418:
            c.text = num(v.ellipseStartAngle);
            break;
          case 492:
          case 493:
          case 496:
            c.text = num(v.textAngle);
            break;
          case 506:
            c.text = num(v.dimensionAngle);
            break;
          case 509:
            c.text = num(v.freeMoveAngle);
            break;
          case 510:
            c.text = num(v.rotationAngle);
            break;
          case 516:
          case 524:
          case 682:
            c.text = num(v.partAngle);
            break;
          case 518:
            c.text = num(v.parametricAngle);
            break;
          case 575:
            c.text = num(v.tangentAngle);
            break;
          case 680:
            c.text = num(v.slantAngle);
            break;
          default:
            break;  // 706: the list only
        }
        break;
      case 1231:
        if (s == 414) c.text = num(v.circleOpenAngle);
        else if (s == 418) c.text = num(v.ellipseOpenAngle);
        else if (s == 585) c.text = num(v.chamferAngle);
        break;
      // The count field shows the copy count unless the strip has a count of its own, such as the
      // polygon corners in 416. The spin control gets the same number, so that its first step
      // starts from the shown text.
      case 1233: {
        int n = v.copyCount;
        int lo = 1;
        if (s == 408) lo = 0;
        else if (s == 412 || s == 564) n = v.divisionCount, lo = 2;
        else if (s == 413) n = v.midLineCount, lo = 2;
        else if (s == 420) n = v.curveDivision, lo = 2;
        else if (s == 416) n = v.polygonCorners, lo = 3;
        (void)lo;
        c.text = std::to_string(n);
        if (OptionControl* spin = Get(kIdcOptCountSpin)) spin->spinPos = n;
        // In strips 510 and 511 the field is usable only for odd command numbers, which are the
        // copying twins: 32899 enables it and 32898 does not. Strip 438 keeps it enabled for both.
        if (s == 438 || s == 510 || s == 511) c.enabled = command % 2 == 1 || s == 438;
        break;
      }
      case 1237:
        c.text = num(s == 502   ? v.dimensionDistance
                     : s == 690 ? v.valueEndDistance
                                : v.textLineSpacing);
        break;
      case 1367:
        // The direction is read through drag, which must be set before a strip with this control
        // is built.
        c.checked = DirectionValue() == 90;
        break;
      case 1373:
      case 1543:
        c.visible = false;
        break;
      case 1376:
        c.text = pair(s == 409 ? v.offsetPair : v.linePair);
        break;
      case 1384:
        if (s == 407) c.text = num(v.doubleLineWidth);
        else if (s == 408) c.text = num(v.copyInterval);
        else if (s == 585) c.text = num(v.chamferLength);
        else if (s == 697) c.text = num(v.angleLineLength);
        break;
      case 1423:
        if (s == 499 || s == 501) c.text = num(v.hatchAngle);
        break;
      case 1424:
        c.text = num(v.shearAngle);
        break;
      case 1232:
        if (s == 577) c.text = num(v.coordFileFactor);
        else if (s == 682) c.text = num(std::fabs(v.partRatio[0]));
        break;
      case 1573:
        if (s == 511) c.text = pair(v.scaleRatio);
        else if (s == 509) c.text = pair(v.freeMoveScale);
        else if (s == 516 || s == 524) c.text = pair(v.partRatio);
        break;
      case 1590:
        // Both direction boxes read one value: -180 ticks this one, -90 ticks 1591, and 90 ticks
        // both.
        c.checked = DirectionValue() == 90 || DirectionValue() == -180;
        break;
      case 1591:
        c.checked = DirectionValue() == 90 || DirectionValue() == -90;
        break;
      case 1621:
        c.text = num(v.cleanupLength);
        break;
      // Picks the pair that belongs to the strip; with no match the text stays untouched. PairText
      // of the reader, created with yFirst, makes the text, as it does for the button that brings
      // back the previous pair.
      case 1631: {
        const double* p = nullptr;
        if (s == 410 || s == 498) p = v.coordPoint;
        else if (s == 417) p = v.rectSize;
        else if (s == 418) p = v.ellipseAxes;
        else if (s == 438 || s == 514) p = v.relativePair;
        else if (s == 586) p = v.chamferPair;
        if (p) c.text = fmt.PairText(p[0], p[1]);
        break;
      }
      case 1651:
      case 1652:
      case 1653:
        // The three ids are consecutive, so 1651, 1652 and 1653 address elements 0, 1 and 2.
        c.text = num(v.wave[c.id - 1651]);
        break;
      default:
        break;
    }
    // With a first build argument of 0 the second coordinate choice is not offered. The stored
    // kind goes back to 0 as well, otherwise the hidden button would be the chosen one.
    if (c.id == 1488 && (s == 410 || s == 498) && lo_ == 0) {
      c.visible = false;
      v.nCoordKind = 0;
    }
  }
  // Has to come last: it checks list positions against the filled items and reads values that the
  // loop above may have reset.
  FillStores();
}

// Tries the sources in a fixed order: picture lists, text formats, hatch patterns, the listItems
// hook, then the fixed texts. For the lists that end in the last two, the selection stays -1 here
// and FillStores sets it.
void OptionBarModel::FillList(OptionControl& c) {
  const int s = template_;
  c.picture = OptionPictureOf(c.id, s);
  c.items.clear();
  c.curSel = -1;
  if (c.picture != kPictureNone) {
    // Markers run from 1 to 7, arrows from 2 to 12, and arrows with the "none" choice from 1 to
    // 12. The items are these picture numbers as text, which Store converts back.
    const int first = c.picture == kPictureMarker ? 1 : c.picture == kPictureArrow ? 2 : 1;
    const int last = c.picture == kPictureMarker ? 7 : 12;
    for (int n = first; n <= last; ++n) c.items.push_back(std::to_string(n));
    const int* kind = PictureValue(values, c.id);
    // Arrow kinds are stored one lower than their picture number, markers as they are. A start
    // arrow of 3 is picture 4, which sits at position 2 of a list beginning with 2. A number
    // outside the list shows the first entry.
    const int picture = kind ? *kind + (c.picture == kPictureMarker ? 0 : 1) : first;
    c.curSel = picture >= first && picture <= last ? picture - first : 0;
    return;
  }
  if (c.id == 1386) {
    // Without the hook the list still gets one default entry per slot, so its positions keep
    // matching the format numbers.
    const std::vector<TextFormatEntry> formats =
        hooks.textFormats ? hooks.textFormats()
                          : std::vector<TextFormatEntry>(DOC_TEXTFORMAT_SLOTS);
    for (std::size_t i = 0; i < formats.size(); ++i)
      c.items.push_back(TextFormatItem(static_cast<int>(i), formats[i], TextFormatListHasNames(s)));
    // Commands of family 32825 show the document's own format, others the one in the option
    // values. ListPicked makes the same distinction when it stores a choice.
    int sel = commandFamily == 32825 && hooks.documentTextFormat ? hooks.documentTextFormat()
                                                                 : values.nTextFormat;
    if (sel < 0 || sel >= static_cast<int>(c.items.size())) sel = 0;
    c.curSel = c.items.empty() ? -1 : sel;
    return;
  }
  if (c.id == 1397) {
    const double scale = hooks.hatchScale ? hooks.hatchScale() : 1.0;
    c.items = HatchPatternItems(
        hooks.hatchPatterns ? hooks.hatchPatterns() : std::vector<HatchPatternEntry>(), scale,
        command);
    // A reference on purpose: a pattern that the list cannot offer is reset in the option values
    // too, so the command does not go on using it.
    int& sel = values.nHatchPattern;
    // For these two commands pattern 8 is replaced by 0 before the check for refused entries.
    if ((command == 32834 || command == 32835) && sel == 8) sel = 0;
    if (sel >= 0 && sel < static_cast<int>(c.items.size()) &&
        IsRefusedListItem(c.items[static_cast<std::size_t>(sel)]))
      sel = 0;
    c.curSel = sel >= 0 && sel < static_cast<int>(c.items.size()) ? sel : 0;
    return;
  }
  // When the hook returns true its items are final; otherwise whatever it may have put there is
  // replaced by the fixed texts.
  if (hooks.listItems && hooks.listItems(c.id, &c.items)) return;
  c.items = OptionFixedListItems(c.id, s);
}

// First applies the table of stored values to every control, then the special cases whose look
// depends on other values, and finally the captions. Fill calls it after the lists exist.
void OptionBarModel::FillStores() {
  const int s = template_;
  for (OptionControl& c : controls_) {
    if (const StoreRow* r = FindStore(c.id, s)) {
      const int value = values.*(r->member);
      switch (r->how) {
        case How::Flag:
          c.checked = value != 0;
          break;
        case How::Bit:
          c.checked = (value & r->arg) != 0;
          break;
        case How::Radio:
          // For a group that starts at 1415 the stored value 2 checks 1417. A value outside the
          // group checks none of its buttons.
          c.checked = value == c.id - r->arg;
          break;
        case How::Index:
          // FillList has already selected the hatch pattern and perhaps corrected it.
          if (c.id == 1397) break;  // chosen with its list
          // A stored index beyond the list shows the first entry, and an empty list shows no
          // selection. The stored value itself is not altered.
          c.curSel = value >= 0 && value < static_cast<int>(c.items.size()) ? value
                     : c.items.empty()                                      ? -1
                                                                            : 0;
          break;
      }
    }
    // These controls either have no row in the table or need a state such as enabled or visible
    // besides it.
    switch (c.id) {
      case 1300:
        c.checked = values.envelopeLineKind[0] == 1;
        break;
      case 1301:
        c.checked = values.envelopeLineKind[0] != 1;
        break;
      case 1375:
        c.checked = values.bTraceMode != 0;
        break;
      case 1369:
        if (s == 420 && values.nCurveType == 4) c.visible = false;
        break;
      case 1391:
        if (s == 587) c.visible = values.nAlignMode == 0;
        break;
      case 1413:
        // This check box has no stored value; the running command alone tells whether it is
        // ticked.
        c.checked = CopyTwin();
        break;
      case 1455:
        if (s == 417) c.enabled = values.bRectCoord != 0;
        break;
      case 1717:
        if (s == 634) c.enabled = values.nDimStretchKind != 0;
        break;
      case 1824:
        c.enabled = values.bScaleRatio == 0;
        break;
      default:
        break;
    }
  }
  if (Find(1388)) SetAnchorCaption(1388, AnchorValue());
  if (Find(1528)) SetAnchorCaption(1528, values.nPartAnchor);
  // An empty text from the hook leaves the template's caption in place. Otherwise the tail is
  // taken from the template again, so the mnemonic survives the new name.
  if (hooks.buttonCaption)
    for (int id : {1407, 1410, 1412, 1504, 1564, 1814})
      if (OptionControl* c = Get(id))
        if (const std::string text = hooks.buttonCaption(id); !text.empty()) {
          c->caption = text + TemplateTail(id);
          Changed(id);
        }
  SetAlignCaption();
  SetCloudCaption();
  ShowClosedOutline();
}

// "閉外周" 1759 is there only for the kinds that close an outline.
void OptionBarModel::ShowClosedOutline() {
  OptionControl* c = Get(1759);
  if (!c) return;
  // Shown unless the strip's present kind says otherwise: 499 needs trace mode, 500 and 682 need
  // kind 1, 683 needs kind 0. The callers must store the new value before they call, since only
  // the stored values are looked at.
  bool show = true;
  switch (template_) {
    case 499:
      show = values.bTraceMode != 0;
      break;
    case 500:
      show = values.nHollowKind == 1;
      break;
    case 682:
      show = values.nPatternKind == 1;
      break;
    case 683:
      show = values.nInsideCutWay == 0;
      break;
    default:
      break;
  }
  // Reported only on a real change, so the repeated calls from the fill and from list choices
  // cause no needless updates.
  if (c->visible != show) {
    c->visible = show;
    Changed(1759);
  }
}

// Returns a reference, so Click can advance the anchor and the dialog result can be assigned
// without knowing which value the strip uses. Strips not named here share the text anchor.
int& OptionBarModel::AnchorValue() {
  switch (template_) {
    case 414:
      return values.nCircleAnchor;
    case 417:
      return values.nRectAnchor;
    case 543:
      return values.nPrintAnchor;
    case 672:
      return values.nDimValueAnchor;
    default:
      return values.nTextAnchor;
  }
}

// An origin button's caption: the anchor's name followed by the mnemonic
// tail of the template's caption.
void OptionBarModel::SetAnchorCaption(int id, int anchor) {
  OptionControl* c = Get(id);
  if (!c) return;
  const std::string tail = TemplateTail(id);
  // A negative anchor stands for the part's own origin, which has a name of its own; 0 and up are
  // passed to GetAnchorName.
  const std::string name =
      anchor < 0 ? cw::Utf8ToCp932("ｵﾘｼﾞﾅﾙ") : std::string(GetAnchorName(anchor));
  c->caption = name + tail;
  Changed(id);
}

// Lists every caption that the control can take while this strip is shown, so that room can be
// planned for the longest. The result is empty for a control the strip lacks or one whose caption
// has no such set of choices.
std::vector<std::string> OptionBarModel::CaptionChoices(int id) const {
  std::vector<std::string> out;
  if (!Find(id)) return out;
  if (id == kIdcCommandButton && command != 0) {
    // "座標" restarts the strip with the other command of its pair (the
    // plain command and the one after it): both names fit from the start.
    unsigned plain = 0;
    switch (template_) {
      case 414:
        plain = 32836;
        break;
      case 417:
        plain = 32812;
        break;
      case 418:
        plain = 32955;
        break;
      case 514:
        plain = 32908;
        break;
      default:
        break;
    }
    // In strip 414 both 32836 and 32837 yield the names of the two commands. A command outside the
    // pair yields only its own name.
    if (plain != 0 && (command == plain || command == plain + 1)) {
      for (unsigned c : {plain, plain + 1})
        out.push_back(CommandButtonText(std::string(res::StringCp932(c))));
    } else {
      out.push_back(CommandButtonText(std::string(res::StringCp932(command))));
    }
  } else if (id == 1388 || id == 1528) {
    const std::string tail = TemplateTail(id);
    out.push_back(cw::Utf8ToCp932("ｵﾘｼﾞﾅﾙ") + tail);
    for (int a = 0; a <= 8; ++a) out.push_back(std::string(GetAnchorName(a)) + tail);
  } else if (id == 1391) {
    static const char* const kNames[6] = {"上揃え", "左揃え",     "下揃え",
                                          "右揃え", "縦中央揃え", "横中央揃え"};
    std::string tail = TemplateTail(1391);
    if (tail.empty() || tail[0] != '(') tail.clear();
    for (const char* n : kNames) out.push_back(cw::Utf8ToCp932(n) + tail);
  }
  return out;
}

// Reads the caption from the resources and not from the control, because the control's caption may
// already be a name with the tail attached. An unknown strip or id gives an empty text.
std::string OptionBarModel::TemplateTail(int id) const {
  if (const res::Strip* strip = res::FindStrip(static_cast<unsigned>(template_)))
    for (const res::StripControl& sc : strip->controls)
      if (static_cast<int>(sc.id) == id) return OptionItemTail(std::string(sc.captionCp932));
  return {};
}

// "ALIGN": the alignment's name followed by the template's tail.
void OptionBarModel::SetAlignCaption() {
  OptionControl* c = Get(1391);
  if (!c) return;
  static const char* const kNames[6] = {"上揃え", "左揃え",     "下揃え",
                                        "右揃え", "縦中央揃え", "横中央揃え"};
  // Strip 587 aligns figures and has its own value; elsewhere the button shows the text alignment.
  // A number outside 0 to 5 leaves only the tail.
  const int a = template_ == 587 ? values.nFigureAlign : values.nTextAlign;
  // Only a mnemonic tail follows the name; the template's placeholder does not.
  std::string tail = TemplateTail(1391);
  if (tail.empty() || tail[0] != '(') tail.clear();
  c->caption = (a >= 0 && a < 6 ? cw::Utf8ToCp932(kNames[a]) : std::string()) + tail;
  Changed(1391);
}

// The cloud mark's button: "弦長=%g 弓高=%g" and the template's tail.
void OptionBarModel::SetCloudCaption() {
  OptionControl* c = Get(1767);
  if (!c) return;
  c->caption = cw::Utf8ToCp932("弦長=") + NumText(values.cloudChord) + cw::Utf8ToCp932(" 弓高=") +
               NumText(values.cloudHeight) + TemplateTail(1767);
  Changed(1767);
}

// True for the commands that copy instead of move. Click handlers use it to restart the same
// variant, so a change of another option does not turn a copy into a move.
bool OptionBarModel::CopyTwin() const {
  switch (command) {
    case 32895:
    case 32897:
    case 32899:
    case 32901:
    case 32903:
    case 32905:
    case 33160:
    case 33176:
    case 33505:
      return true;
    default:
      return false;
  }
}

// Saves a control's present state and returns the value from before, which the callers compare to
// see whether a restart is needed. No result means that the control is absent or has no stored
// value. The control must already hold its new state.
std::optional<int> OptionBarModel::Store(int id) {
  const OptionControl* c = Find(id);
  if (!c) return std::nullopt;
  if (int* kind = PictureValue(values, id); kind && c->picture != kPictureNone) {
    const int old = *kind;
    if (c->curSel >= 0 && c->curSel < static_cast<int>(c->items.size())) {
      // The item text is the picture number, and subtracting 1 for arrows reverses the step in
      // FillList: picture 4 is stored as arrow kind 3.
      const int picture = std::atoi(c->items[static_cast<std::size_t>(c->curSel)].c_str());
      *kind = picture - (c->picture == kPictureMarker ? 0 : 1);
    }
    return old;
  }
  const StoreRow* r = FindStore(id, template_);
  if (!r) return std::nullopt;
  int& value = values.*(r->member);
  const int old = value;
  switch (r->how) {
    case How::Flag:
      value = c->checked ? 1 : 0;
      break;
    case How::Bit:
      // Changes just this control's bit; the rest of the mask belongs to other check boxes.
      value = c->checked ? (value | r->arg) : (value & ~r->arg);
      break;
    case How::Radio:
      if (c->checked) value = id - r->arg;
      // An unchecked button writes nothing, because the checked one of its group determines the
      // value. Button 1417 in the group from 1415 stores 2.
      break;
    case How::Index:
      if (c->curSel >= 0) value = c->curSel;
      break;
  }
  return old;
}

// ---------------------------------------------------------------------------
// Helpers

void OptionBarModel::SetIdleBarText(const std::string& text) {
  // The remembered text changes only while the idle strip is shown, so a late call cannot
  // overwrite the text of another strip.
  if (template_ != kStripIdle || !hasStrip_) return;
  valueText_ = text;
  SetOptionBarItemText(kIdcTitle, text);
}

// Sets both the caption and the text, so the title reads the same whichever field its kind of
// control displays.
void OptionBarModel::SetStretchedItemText(int id, const std::string& text) {
  if (OptionControl* c = Get(id)) {
    c->stretched = true;
    c->caption = text;
    c->text = text;
    Changed(id);
  }
}

void OptionBarModel::SetOptionBarItemText(int id, const std::string& text) {
  OptionControl* c = Get(id);
  if (!c) return;
  // Buttons, check boxes, radio buttons and static texts show their caption, other kinds their
  // text. ControlText makes the same choice, so a text set here can be read back.
  if (IsButtonLike(c->kind) || c->kind == Kind::Static) c->caption = text;
  else c->text = text;
  Changed(id);
}

void OptionBarModel::SetExternalProgramText(const std::string& text) {
  if (template_ != 571) return;
  const OptionControl* c = Find(kIdcExternalText);
  // An equal text is not set again, which spares a notification when the same message arrives
  // repeatedly.
  if (!c || c->caption == text) return;
  SetOptionBarItemText(kIdcExternalText, text);
}

void OptionBarModel::ShowOptionBarItem(int id, bool show) {
  if (OptionControl* c = Get(id)) {
    c->visible = show;
    Changed(id);
  }
}

void OptionBarModel::EnableOptionBarItem(int id, bool enable) {
  if (OptionControl* c = Get(id)) {
    c->enabled = enable;
    Changed(id);
  }
}

void OptionBarModel::SetOptionBarComboIndex(int id, int index) {
  OptionControl* c = Get(id);
  if (!c) return;
  // An index out of range clears the selection. A combo then keeps its text, since the text
  // follows only a real selection.
  c->curSel = index >= 0 && index < static_cast<int>(c->items.size()) ? index : -1;
  if (c->curSel >= 0 && c->kind == Kind::Combo) c->text = c->items[c->curSel];
  Changed(id);
}

void OptionBarModel::SetCheck(int id, bool checked) {
  if (OptionControl* c = Get(id)) {
    c->checked = checked;
    Changed(id);
  }
}

std::string OptionBarModel::GetOptionItemTail(int id) const {
  const OptionControl* c = Find(id);
  return c ? OptionItemTail(c->caption) : std::string();
}

// Gives the direction that belongs to the strip as a reference, so callers read and write the same
// variable. It needs drag to be set and does not test it. Strips without a direction of their own
// share the line direction.
double& OptionBarModel::DirectionValue() {
  switch (template_) {
    case 493:
      return drag->textDirection;
    case 507:
    case 508:
      return drag->leaderDirection;
    case 509:
      return drag->moveDirection;
    case 514:
      return drag->stretchDirection;
    default:
      return drag->lineDirection;
  }
}

void OptionBarModel::SetPitch(double pitch, double angle) {
  // The two leader strips keep a pitch of their own and return before the check boxes are updated;
  // the other strips share the common pitch.
  if (template_ == 507 || template_ == 508) {
    drag->leaderPitch = pitch;
    drag->leaderDirection = angle;
    return;
  }
  drag->commonPitch = pitch;
  DirectionValue() = angle;
  ShowDirectionChecks(angle);
}

void OptionBarModel::ShowDirectionChecks(double angle) {
  // The move and stretch strips have two boxes, and 90 ticks both of them. The comparisons are
  // exact, so an angle of 45 shows no tick at all.
  if (template_ == 509 || template_ == 514) {
    SetCheck(1590, angle == 90 || angle == -180);
    SetCheck(1591, angle == 90 || angle == -90);
  } else {
    SetCheck(kIdcHorzVert, angle == 90);
  }
}

void OptionBarModel::OnHorizontalVerticalMode() {
  if (!drag || !hasStrip_) return;
  // The strips with a direction value: the line, text and leader strips and
  // the move and stretch strips with their own; any other strip showing the
  // check box sets the line direction.
  switch (template_) {
    case 404:
    case 487:
    case 548:
    case 493:
    case 507:
    case 508:
    case 509:
    case 514:
      break;
    default:
      if (!Find(kIdcHorzVert)) return;
  }
  // Only an exact 90 turns off; each other value, 45 for instance, turns to 90. The reference
  // stores the result and the boxes follow from it.
  double& d = DirectionValue();
  d = d == 90 ? 0 : 90;
  ShowDirectionChecks(d);
}

// The free and the numeric commands lie two apart, and the step keeps the copy variant: 32894
// leads to 32896 and 32895 to 32897. Going back subtracts the same 2.
void OptionBarModel::OnCoordinateMode() {
  switch (command) {
    case 32894:
    case 32895:
      Post(static_cast<int>(command) + 2);
      return;
    case 32896:
    case 32897:
      // Must happen before the command is posted, because the strip and its typed texts may be
      // replaced when the other command starts.
      ReadValues(command);  // the pair, or the relative values and the count
      Post(static_cast<int>(command) - 2);
      return;
    default:
      break;
  }
  // The 座標 check box of strips 414, 417, 418 and 514, as if clicked.
  if (const OptionControl* c = Find(1420); c && c->kind == Kind::Check && command != 0) Click(1420);
}

// ---------------------------------------------------------------------------
// OptionControlTexts

std::string OptionBarModel::ControlText(int id) const {
  const OptionControl* c = Find(id);
  if (!c) return std::string();
  return IsButtonLike(c->kind) || c->kind == Kind::Static ? c->caption : c->text;
}

void OptionBarModel::SetControlText(int id, const std::string& t) { SetOptionBarItemText(id, t); }

void OptionBarModel::SetSpinPosition(int spinId, int pos) {
  if (OptionControl* c = Get(spinId)) {
    c->spinPos = pos;
    Changed(spinId);
  }
}

// ---------------------------------------------------------------------------
// Actions

void OptionBarModel::TypeText(int id, const std::string& t) {
  // Only takes the typed text. The change is not reported, and the option values do not see it
  // until the bar is read.
  if (OptionControl* c = Get(id)) c->text = t;
}

// Trims the list to its n table entries before "数値..." is added, so a keyed value from an earlier
// choice disappears. With n = 10, a list of 12 goes to 10 and then to 11, with "数値..." at position
// 10.
void OptionBarModel::OptionComboDropDown(int id, int n) {
  OptionControl* c = Get(id);
  if (!c || n < 0) return;
  if (static_cast<int>(c->items.size()) > n) c->items.resize(static_cast<std::size_t>(n));
  c->items.push_back(NumberDotsItem());
  Changed(id);
}

// Position n is where "数値..." stands after the list has been opened, and any other selection
// returns at once. The keypad starts with the text in the edit field. If it is cancelled or there
// is no hook, that text itself is used as the result.
void OptionBarModel::OptionComboSelEndOk(int id, int n) {
  OptionControl* c = Get(id);
  if (!c || c->curSel != n || n < 0 || n > static_cast<int>(c->items.size())) return;
  g_KeypadText = c->text;
  std::string result = g_KeypadText;
  if (hooks.numberInput) {
    if (std::optional<std::string> r = hooks.numberInput(g_KeypadText)) result = *r;
  }
  // The keyed value goes in before "数値..." and stays selected.
  c->items.insert(c->items.begin() + n, result);
  c->curSel = n;
  c->text = result;
  Changed(id);
}

// Handles a pick at n + 1, the place of "数値..." once a keyed value stands before it. The picked
// entry is removed and entry n is selected with its text, which meets the condition of
// OptionComboSelEndOk.
void OptionBarModel::OptionComboSelChange(int id, int n) {
  OptionControl* c = Get(id);
  if (!c || c->curSel != n + 1 || n + 1 >= static_cast<int>(c->items.size())) return;
  c->items.erase(c->items.begin() + n + 1);
  c->curSel = n;
  c->text = c->items[static_cast<std::size_t>(n)];
  Changed(id);
}

// Adds "数値..." only to combos with a number table; other lists have -1 as their kind and stay as
// they are.
void OptionBarModel::ComboDropDown(int id) {
  const int kind = NumericComboKind(id, template_);
  if (kind >= 0) OptionComboDropDown(id, ItemCount(kind));
}

// Drop-down lists and editable combos part here. A list choice is stored and acted upon by
// ListPicked; a combo choice only sets the text, which is read later with the other typed values.
void OptionBarModel::ComboSelect(int id, int index) {
  OptionControl* c = Get(id);
  if (!c || index < 0 || index >= static_cast<int>(c->items.size())) return;
  if (c->kind == Kind::Droplist) {
    const int previous = c->curSel;
    c->curSel = index;
    // Only the text format and hatch pattern lists can contain refused entries. The change is
    // reported so that the display goes back to the previous entry.
    if ((id == 1386 || id == 1397) &&
        IsRefusedListItem(c->items[static_cast<std::size_t>(index)])) {
      c->curSel = previous;  // an unused entry cannot be chosen
      Changed(id);
      return;
    }
    Changed(id);
    ListPicked(id, index);
    return;
  }
  c->curSel = index;
  // The edit keeps what was typed while "数値..." is being picked.
  if (c->kind == Kind::Combo && c->items[static_cast<std::size_t>(index)] != NumberDotsItem())
    c->text = c->items[static_cast<std::size_t>(index)];
  const int kind = NumericComboKind(id, template_);
  // The order of the two calls matters: the first may move the selection from n + 1 to n, and the
  // second reacts only to n. For an ordinary table entry both return without effect, and the
  // Changed call below is skipped.
  if (kind >= 0) {
    const int n = ItemCount(kind);
    OptionComboSelChange(id, n);
    OptionComboSelEndOk(id, n);
    return;
  }
  Changed(id);
}

void OptionBarModel::Post(int id) {
  if (hooks.postCommand) hooks.postCommand(id);
}

void OptionBarModel::RestartCommand() { Post(static_cast<int>(command)); }

// The flag is the new state of the check box. On posts the next command number and off the one
// before: from 32902 ticking gives 32903, and from there unticking gives 32902.
void OptionBarModel::PostTwin(bool flag) { Post(static_cast<int>(command) - (flag ? 0 : 2) + 1); }

// Takes the typed texts into the option values as the given command needs them; that need not be
// the running one. Without a command or a strip there is nothing to read. The left and right
// offsets are then copied to drag, which must be set.
void OptionBarModel::ReadValues(unsigned cmd) {
  if (cmd == 0 || !hasStrip_) return;
  ReadOptionValues(cmd, *this, values, yFirst);
  drag->lineOffsetLeft = values.linePair[0];
  drag->lineOffsetRight = values.linePair[1];
  // The rubber line of the line from length and angle has the bar's length.
  if (cmd == 33487) drag->lineLength = values.angleLineLength;
}

// Besides this bar's own values the hook is called, so that its owner can read further options for
// the same command.
void OptionBarModel::ReadBack() {
  if (command == 0) return;
  ReadValues(command);
  if (hooks.readOptionValues) hooks.readOptionValues(command);
}

// Reads the left-right pair again, with the flags asking for negated or exchanged numbers. Strip
// 409 has its own pair; drag is always given the line pair.
void OptionBarModel::RereadLeftRight(bool negate, bool swap) {
  OptionReadBack r(*this, yFirst);
  r.ReadLeftRightLines(negate, swap, template_ == 409 ? values.offsetPair : values.linePair);
  drag->lineOffsetLeft = values.linePair[0];
  drag->lineOffsetRight = values.linePair[1];
}

// Chooses the pair and its limits by strip. Size pairs have a lower limit of 0, coordinates and
// relative moves -1000000. A strip without a pair returns before anything is read.
void OptionBarModel::RereadPair(bool negate, bool swap) {
  OptionReadBack r(*this, yFirst);
  double* p = nullptr;
  double lower = -1000000.0;
  bool lowerTaken = false;
  switch (template_) {
    case 410:
    case 498:
      p = values.coordPoint;
      break;
    case 438:
    case 514:
      p = values.relativePair;
      break;
    case 417:
      p = values.rectSize, lower = 0, lowerTaken = true;
      break;
    case 418:
      p = values.ellipseAxes, lower = 0;
      break;
    case 586:
      p = values.chamferPair, lower = 0, lowerTaken = true;
      break;
    default:
      return;
  }
  r.ReadOptionPair(negate, swap, lower, lowerTaken, p);
}

// Works in a fixed order: the control gets its new look, Store saves it, then Radio or CheckBox
// acts on it. What is not finished by then goes to the switch for buttons, and an id unknown there
// is passed to the subsystem hook.
void OptionBarModel::Click(int id) {
  OptionControl* c = Get(id);
  if (c && c->kind == Kind::Check) {
    c->checked = !c->checked;
    Changed(id);
  } else if (c && c->kind == Kind::Radio) {
    // A group is a run of radio buttons with consecutive ids.
    const std::size_t at = static_cast<std::size_t>(c - controls_.data());
    std::size_t first = at, last = at;
    while (first > 0 && controls_[first - 1].kind == Kind::Radio &&
           controls_[first - 1].id + 1 == controls_[first].id)
      --first;
    while (last + 1 < controls_.size() && controls_[last + 1].kind == Kind::Radio &&
           controls_[last + 1].id == controls_[last].id + 1)
      ++last;
    // Every button of the group is reported, including those that did not change, and only the
    // clicked one ends up checked.
    for (std::size_t i = first; i <= last; ++i) {
      controls_[i].checked = i == at;
      Changed(controls_[i].id);
    }
  }
  const bool on = c && c->checked;
  const int s = template_;
  const std::optional<int> old = Store(id);
  if (c && c->kind == Kind::Radio) {
    // A button without a stored value passes -1, which differs from every position in a group, so
    // it counts as changed.
    Radio(id, old.value_or(-1));
    return;
  }
  if (c && c->kind == Kind::Check) {
    CheckBox(id, on);
    // A check box with a stored value is finished here unless it is named below. One without a
    // row, such as 1590 or 1591, always goes on to the next switch, since that is where its value
    // is set.
    if (old) {
      switch (id) {
        case 1377:
        case 1413:
        case 1661:
        case 1610:
        case 1471:
        case 1797:
        case 1536:
        case 1589:
          break;  // restarts below
        default:
          return;
      }
    }
  }
  switch (id) {
    case 1649:  // "＝": the previous pair again
      values.relativePair[0] = values.prevRelativePair[0];
      values.relativePair[1] = values.prevRelativePair[1];
      SetControlText(
          kIdcOptPair,
          OptionReadBack(*this, yFirst).PairText(values.relativePair[0], values.relativePair[1]));
      return;
    case 1388: {  // "原点": the next of the nine anchors
      int& a = AnchorValue();
      // Steps from 0 to 8 and then back to 0; a number out of range also starts again at 0.
      a = a >= 0 && a < 8 ? a + 1 : 0;
      SetAnchorCaption(id, a);
      return;
    }
    case 1528: {  // the part's anchor: its own origin, then the nine
      int& a = values.nPartAnchor;
      // Has one position more than the other anchors: after 8 comes -1, the part's own origin, and
      // then 0.
      a = a >= -1 && a < 8 ? a + 1 : -1;
      SetAnchorCaption(id, a);
      return;
    }
    case 1527:
    case 1427: {
      if (!hooks.positionDialog) return;
      // Each dialog button serves a neighbouring anchor button: 1527 belongs to 1388 and 1427 to
      // 1528, so the caption of that button is renewed. No result from the dialog leaves the
      // anchor alone.
      int& a = id == 1527 ? AnchorValue() : values.nPartAnchor;
      if (const std::optional<int> r = hooks.positionDialog(id, a)) {
        a = *r;
        SetAnchorCaption(id == 1527 ? 1388 : 1528, a);
      }
      return;
    }
    case 1391: {
      if (!hooks.positionDialog) return;
      int& a = s == 587 ? values.nFigureAlign : values.nTextAlign;
      if (const std::optional<int> r = hooks.positionDialog(id, a)) {
        a = *r;
        SetAlignCaption();
      }
      return;
    }
    case 1767: {
      if (!hooks.cloudDialog) return;
      if (const auto r = hooks.cloudDialog(values.cloudChord, values.cloudHeight)) {
        values.cloudChord = r->first;
        values.cloudHeight = r->second;
        // Building again refreshes the caption with the new sizes. It also replaces all controls,
        // so c must not be used after this call.
        BuildOptionBar(0);
      }
      return;
    }
    case 1019: {  // "±" of the stretch length
      double v = values.stretchLength;
      double typed = 0;
      // A valid typed length goes before the stored one, so 500 in the field becomes -500 even if
      // it had not been read yet. If the text is no number, the stored length changes its sign.
      if (NumParseDistanceFrom(ControlText(kIdcOptParallel), -1000000.0, &typed)) v = typed;
      // Zero is kept as plain 0, because negating it would give a negative zero.
      values.stretchLength = v == 0 ? 0 : -v;
      SetControlText(kIdcOptParallel, NumText(values.stretchLength));
      return;
    }
    case 1206:  // "...": the point settings, then the stored marker again
      // The command is sent and not posted: the lines below read the marker kind that it may have
      // changed, so they count on it having finished.
      if (hooks.sendCommand) hooks.sendCommand(32943);
      if (OptionControl* marker = Get(1695); marker && marker->picture != kPictureNone) {
        // Marker kinds 1 to 7 sit at positions 0 to 6; the clamp keeps an unexpected kind inside
        // the list.
        marker->curSel = std::clamp(values.nMarkerKind - 1, 0, 6);
        Changed(1695);
      }
      return;
    case 1632:  // "実行" of the relative move
      // The posted command works with the option values, so the typed ones have to be taken over
      // first.
      ReadValues(command);
      Post(33200);
      return;
    case 1679:  // "実行" of the rotation
      ReadValues(command);
      Post(33233);
      return;
    case 1759:  // "閉外周"
      // Set before the command is sent, so that its handler finds the request.
      values.bCloseOutline = 1;
      if (hooks.sendCommand) hooks.sendCommand(32795);
      return;
    case 1822:
      Post(33361);
      return;
    case 1819:  // "CLR"
      values.measureDistanceTotal = 0;
      values.measureAreaTotal = 0;
      values.measureCount = 0;
      if (hooks.measureCleared) hooks.measureCleared();
      return;
    // ---- command buttons
    case kIdcCommandButton:
      Post(32830);
      return;
    case 1339:
      Post(32966);
      return;
    case 1387:
      Post(33084);
      return;
    case 1446:
      Post(33217);
      return;
    case 1453:
      Post(32972);
      return;
    case 1599:
      Post(32991);
      return;
    case 1641:
      Post(33152);
      return;
    case 1745:
      Post(33384);
      return;
    case 1813:
      Post(33500);
      return;
    case 1369:
    case 1794:
    case 1543:  // "実行" of the split display
      if (hooks.sendCommand) hooks.sendCommand(32795);
      return;
    case 1373:
      // One button id serves two commands; 32805 has its own follow-up and the rest use 33129.
      Post(command == 32805 ? 33021 : 33129);
      return;
    case 1394:
      // Takes the pair from its field without changing it, so the following command uses what was
      // last typed.
      RereadPair(false, false);
      Post(33071);
      return;
    case 1395:
      RereadPair(false, false);
      Post(33072);
      return;
    // ---- value buttons
    case 1371:
      // In strip 407 the button clears the double line width. Elsewhere it clears the left-right
      // offsets, and drag gets the same zeros so that it agrees with the values without another
      // read.
      if (s == 407) {
        values.doubleLineWidth = 0;
        SetControlText(1384, "0");
      } else {
        values.linePair[0] = values.linePair[1] = 0;
        drag->lineOffsetLeft = drag->lineOffsetRight = 0;
        SetControlText(1376, "0,0");
      }
      return;
    case 1380:
    case 1636:
      // Changes only the shown texts; the option values are not written here.
      SetControlText(1230, "0");
      SetControlText(1231, "0");
      return;
    case 1606:
      RereadLeftRight(true, false);
      return;
    case 1633:
      RereadLeftRight(false, true);
      return;
    case 1616:
      RereadPair(true, false);
      return;
    case 1634:
      RereadPair(false, true);
      return;
    case 1494:
    case 1495:
    case 1496:
    case 1497:
    case 1498:
    case 1499:
    case 1500:
      // Ids 1494 to 1500 give the counts 2 to 8. The value, the text and the spin position are set
      // together so that they stay equal.
      values.midLineCount = id - 1492;
      SetControlText(kIdcOptCount, std::to_string(values.midLineCount));
      SetSpinPosition(kIdcOptCountSpin, values.midLineCount);
      return;
    // ---- direction and pitch
    case kIdcHorzVert:
      DirectionValue() = on ? 90 : 0;
      return;
    case 1590:
    case 1591: {
      // The two boxes are read anew because either one may have been clicked. Both give 90, the
      // first alone -180, the second alone -90 and none 0, the same code that ShowDirectionChecks
      // displays.
      const bool h = Find(1590) && Find(1590)->checked;
      const bool v = Find(1591) && Find(1591)->checked;
      DirectionValue() = h && v ? 90 : h ? -180 : v ? -90 : 0;
      return;
    }
    case kIdcPitchButton: {
      if (!hooks.pitchDialog) return;
      if (auto r = hooks.pitchDialog(drag->commonPitch, DirectionValue()))
        SetPitch(r->first, r->second);
      return;
    }
    // ---- variant check boxes (twin restarts)
    case 1377:
      Post(on ? 33177 : 32805);
      return;
    case 1413:
      // In these strips the typed values are read before the move and copy twins change places;
      // PostTwin then picks the twin from the new tick.
      if (s == 438 || s == 510 || s == 511) ReadBack();
      PostTwin(on);
      return;
    case 1661:
      Post(on ? 32984 : 32809);
      return;
    case 1610:
      // The same command starts for both states, because Store has already saved the flag that
      // distinguishes them.
      Post(32814);
      return;
    case 1471:
      Post(32815);
      return;
    case 1797:
      Post(32807);
      return;
    case 1536:
      Post(32853);
      return;
    case 1589:
      Post(32911);
      return;
    default:
      break;
  }
  if (hooks.subsystem) hooks.subsystem(id);
}

// The stored value is already the new one and old is the previous one. Some groups restart their
// command on each click, others only when the choice really changed.
void OptionBarModel::Radio(int id, int old) {
  OptionValues& v = values;
  auto changed = [&](int now) { return old != now; };
  switch (id) {
    case 1300:
    case 1301:
      // Both elements receive the same line kind, and only the first is looked at when the buttons
      // are shown again.
      v.envelopeLineKind[0] = v.envelopeLineKind[1] = id == 1300 ? 1 : 2;
      return;
    case 1405:
    case 1406:
      if (changed(v.nDiameterRadius)) {
        // The angle in the field is taken over before the restart; the stored one is passed along
        // as the fallback.
        v.dimensionAngle =
            OptionReadBack(*this, yFirst).ReadOptionAngle(kIdcOptAngle, v.dimensionAngle);
        Post(32911);
      }
      return;
    case 1415:
    case 1416:
    case 1417:
      Post(CopyTwin() ? 32903 : 32902);
      return;
    case 1430:
    case 1431:
    case 1432:
    case 1433:
      // Store has saved the group position, so the four buttons post 32939 to 32942.
      Post(32939 + v.nGroupKind);
      return;
    case 1472:
    case 1473:
    case 1474:
      // The offset turns ids 1472 to 1474 into commands 32858 to 32860.
      Post(id + 31386);
      return;
    case 1501:
    case 1502: {
      // The commands form two pairs, 33118 with 33119 and 33120 with 33121. The running command
      // decides the pair and the button the member, so the kind of fitting stays the same.
      const bool kind1 = command == 33118 || command == 33119;
      Post(id == 1501 ? (kind1 ? 33118 : 33120) : (kind1 ? 33119 : 33121));
      return;
    }
    case 1533:
    case 1534:
      Post(33140);
      return;
    case 1593:
    case 1594:
    case 1595:
      Post(32957);
      return;
    case 1658:
    case 1659:
    case 1660:
      Post(id + 31560);
      return;
    case 1664:
    case 1665:
      Post(32853);
      return;
    case 1714:
    case 1715:
    case 1716:
      if (changed(v.nDimStretchKind)) {
        // Follows the rule in FillStores for strip 634, so the box is correct even before the
        // command builds the strip again.
        EnableOptionBarItem(1717, v.nDimStretchKind != 0);
        Post(33261);
      }
      return;
    case 1726:
    case 1727:
    case 1728:
    case 1729:
      // A change between modes 0 and 1 needs no restart. Going from 1 to 2, or from 3 to 0, does.
      if (changed(v.nTextEditMode) && (old > 1 || v.nTextEditMode > 1)) Post(32916);
      return;
    case 1731:
    case 1732:
    case 1733:
    case 1734:
      if (changed(v.nScaleAreaOp)) Post(32934);
      return;
    case 1753:
    case 1754:
      if (changed(v.nImageOp)) Post(33390);
      return;
    case 1756:
    case 1757:
      Post(id == 1756 ? 33158 : 33393);
      return;
    case 1761:
    case 1762:
      Post(id == 1761 ? 33193 : 33396);
      return;
    case 1779:
    case 1780:
      Post(33398);
      return;
    case 1808:
    case 1809:
      Post(id + 31690);
      return;
    case 1816:
    case 1817:
      Post(33361);
      return;
    default:
      return;
  }
}

// The flag is already saved when this runs, so on equals the stored state for boxes with a row.
// What was typed is read first where the restarted command would otherwise replace it.
void OptionBarModel::CheckBox(int id, bool on) {
  OptionValues& v = values;
  switch (id) {
    case 1375:
      if (hooks.traceModeChanged) hooks.traceModeChanged(on);
      // Depends on the trace flag that Store has just written.
      ShowClosedOutline();
      Post(32947);
      return;
    case 1383:
      if (command == 32861) ReadValues(command);
      else v.filletRadius = OptionReadBack(*this, yFirst).ReadOptionRadius(true, v.filletRadius);
      RestartCommand();
      return;
    case 1402:
      v.dimensionDistance = OptionReadBack(*this, yFirst).ReadOptionMm(v.dimensionDistance);
      Post(on ? 32846 : 32845);
      return;
    case 1403: {
      // Each strip has two neighbouring commands, without and with the option: in strip 503 these
      // are 32843 and 32844.
      const int base = template_ == 503   ? 32843
                       : template_ == 504 ? 32847
                       : template_ == 550 ? 33142
                                          : 33354;
      Post(base + (on ? 1 : 0));
      return;
    }
    case 1420:
      ToggleCoordinateEntry(on);
      return;
    case 1439:
      // SetCheck alters only the look of the three boxes, so their bits are written separately:
      // 0x2, 0x4 and 0x8 make 0xE. The bits 0x1 and 0x10 belong to other boxes and stay as they
      // are.
      for (int b = 1436; b <= 1438; ++b) SetCheck(b, on);
      v.nChangeAttrMask = on ? (v.nChangeAttrMask | 0xE) : (v.nChangeAttrMask & ~0xE);
      return;
    case 1507:
      // With these two commands, each click on this box also flips the left-right flag and shows
      // it in box 1508.
      if (command == 33120 || command == 33121) {
        v.bFittingLeftRight = v.bFittingLeftRight ? 0 : 1;
        SetCheck(1508, v.bFittingLeftRight != 0);
      }
      return;
    case 1523:
      if (hooks.subsystem) hooks.subsystem(id);  // the print range frame
      return;
    case 1604:
      ReadValues(command);  // the restarted command keeps what was typed
      Post(CopyTwin() ? 32899 : 32898);
      return;
    case 1630:
      v.tangentAngle = OptionReadBack(*this, yFirst).ReadOptionAngle(kIdcOptAngle, v.tangentAngle);
      Post(on ? 33199 : 32810);
      return;
    case 1648:
      if (on && hooks.setSnapMode) hooks.setSnapMode(32775);
      return;
    case 1668:
      if (!on) Post(32795);
      return;
    case 1823:
      // Box 1824 is usable only while the scale is not given as a ratio, the same rule as in
      // FillStores.
      EnableOptionBarItem(1824, !on);
      // The restarted command keeps what was typed, the factors also when
      // they were typed in the by-points form.
      ReadValues(CopyTwin() ? 32901 : 32900);
      Post(CopyTwin() ? 32901 : 32900);
      return;
    case 1825:
      Post(33508);
      return;
    default:
      return;
  }
}

// "座標": the circle, rectangle, ellipse and stretch commands switch
// between their free and coordinate-entry twins, keeping the typed values.
void OptionBarModel::ToggleCoordinateEntry(bool on) {
  // Read under the old command, whose strip is still showing; afterwards the twin takes over.
  ReadValues(command);
  PostTwin(on);
}

// ComboSelect has already moved the selection, so Store returns the previous value and the
// comparison with index detects a real change. Where fields have to be read, this is done before
// Store puts the new choice into the option values.
void OptionBarModel::ListPicked(int id, int index) {
  OptionValues& v = values;
  OptionReadBack r(*this, yFirst);
  switch (id) {
    case 1386:
      if (commandFamily == 32825 && hooks.setDocumentTextFormat) hooks.setDocumentTextFormat(index);
      else v.nTextFormat = index;
      if (hooks.focusView) hooks.focusView();
      return;
    case 1396: {
      v.hatchAngle = r.ReadOptionHatchAngle(-90, v.hatchAngle);
      const std::optional<int> old = Store(id);
      // The hatch kinds have consecutive commands, so index 3 posts 32834. Choosing the same kind
      // again posts nothing.
      if (old && *old != index) Post(32831 + index);
      return;
    }
    case 1397:
      Store(id);
      if (hooks.focusView) hooks.focusView();
      return;
    case 1400: {
      const std::optional<int> old = Store(id);
      ShowClosedOutline();
      if (old && *old != index) Post(32936 + index);
      if (hooks.focusView) hooks.focusView();
      return;
    }
    case 1470: {
      // Both distances are taken over even if the method turns out to be unchanged.
      v.parallelDistance = r.ReadOptionDistanceFrom(0, v.parallelDistance);
      v.doubleLineWidth = r.ReadOptionDistance(kIdcOptDistance, v.doubleLineWidth);
      const std::optional<int> old = Store(id);
      if (old && *old != index) Post(32804);
      return;
    }
    case 1650: {
      const std::optional<int> old = Store(id);
      // Curve types 0 to 3 lead to 32962 to 32965; type 4 has a command outside that row.
      if (old && *old != index) Post(index == 4 ? 33376 : 32962 + index);
      return;
    }
    case 1662: {
      // The fields are read while the old method is still stored, and only then does the new one
      // replace it.
      if (command == 32861) ReadValues(command);
      const std::optional<int> old = Store(id);
      if (old && *old != index) RestartCommand();
      return;
    }
    case 1667:
      Store(id);
      // The alignment button is useful only in mode 0, as in FillStores; it is switched here
      // because no restart follows.
      ShowOptionBarItem(1391, index == 0);
      return;
    case 1764: {
      const std::optional<int> old = Store(id);
      if (old && *old != index) Post(33399 + index);
      return;
    }
    case 1782: {
      const std::optional<int> old = Store(id);
      // Kinds above 1 can replace each other without a restart. Each other choice posts the
      // command, even when the same entry is picked again.
      if (old && !(*old > 1 && index > 1)) Post(33446);
      return;
    }
    case 1784:
    case 1785: {
      const std::optional<int> old = Store(id);
      ShowClosedOutline();
      if (old && *old != index) Post((id == 1784 ? 33460 : 33465) + index);
      return;
    }
    case 1392:
      Store(id);
      // Reads for the command about to be posted and not for the running one, so its values are
      // ready when it starts.
      ReadValues(32961);
      Post(32961);
      return;
    case 1389: {
      const std::optional<int> old = Store(id);
      if (old && *old != index && hooks.textMoveMethodChanged) hooks.textMoveMethodChanged(index);
      return;
    }
    case 1268:
      Store(id);
      // The running totals are dropped with a change of unit, so sums in different units do not
      // mix.
      v.measureDistanceTotal = 0;
      v.measureAreaTotal = 0;
      v.measureCount = 0;
      if (hooks.measureCleared) hooks.measureCleared();
      return;
    default:
      Store(id);
      return;
  }
}

// The view gets its message before the fields are read, and the focus moves there at the end.
void OptionBarModel::Enter() {
  if (hooks.sendToView) hooks.sendToView(33419);
  ReadBack();
  if (hooks.focusView) hooks.focusView();
}

// Returns true when the click was used up. A combo opens the keypad with its present text and
// takes the result only if there is one, so cancelling keeps the text. Lists and static texts
// return false.
bool OptionBarModel::RightClick(int id) {
  OptionControl* c = Get(id);
  if (!c) return false;
  if (c->kind == Kind::Combo) {
    g_KeypadText = c->text;
    if (hooks.numberInput) {
      if (std::optional<std::string> r = hooks.numberInput(g_KeypadText)) {
        c->text = *r;
        Changed(id);
      }
    }
    return true;
  }
  if (c->kind == Kind::Edit) {
    if (hooks.numberInput) hooks.numberInput(c->text);
    return true;
  }
  if (IsButtonLike(c->kind)) {
    // A right click on the pitch button clears the pitch and the direction in one step.
    if (id == kIdcPitchButton) SetPitch(0, 0);
    return true;
  }
  return false;
}

// The control id is also the number of its string, so ids without a string show no tip.
void OptionBarModel::ToolTip(int id) {
  if (!toolTips || id == 0 || !hooks.statusTip) return;
  if (!res::HasString(static_cast<unsigned>(id))) return;
  std::string t(res::StringCp932(static_cast<unsigned>(id)));
  if (t.size() > 256) t.resize(256);
  hooks.statusTip(t);
}

}  // namespace tv
