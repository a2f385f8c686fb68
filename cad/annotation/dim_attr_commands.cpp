// The attribute dialogs of dimension figures and their commit.

#include "cad/annotation/dim_attr_commands.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "cad/annotation/dim_geometry.h"
#include "cad/annotation/text_entry.h"
#include "cad/annotation/text_layout.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "cad/res/ids/step_list.h"
#include "common/geometry/geo.h"
#include "common/geometry/geo_measure.h"

namespace tv {

namespace {

// Turns a stored dimension, angular dimension, leader or balloon into editable dialog data and
// commits the edited data back as a new figure. The open functions fill the data from a record,
// the accept functions normalise and range-check it, and the commit functions rework a copy of the
// record. The copy is then appended and the old figure recorded as deleted within one undo step,
// so undo sees a replacement and not a change in place. DimAttrCommands drives this from picks or
// from a direct call, with the dialogs supplied as hooks. Text histories flow through the same
// path, so strings that were stored can be offered again.
constexpr int kCmdDimensionAttributes = 33262;
constexpr int kCmdDimensionAttributesNow = 33353;
constexpr int kPromptAttributes = 818;
constexpr unsigned kNoteToLine = 814;
constexpr unsigned kNoteToArc = 817;
// Kind values carry the figure type in these four bits; a kind with none of them set is refused
// before editing starts.
constexpr int kFigureMask = 0xF000;
// The common tolerance: lengths and factors closer than this count as equal, and lengths below it
// are shown as 0.
constexpr double kSame = 0.001;
constexpr double kMaxLength = 1000;

double Dist(const tagBPOINT& a, const tagBPOINT& b) { return std::hypot(a.x - b.x, a.y - b.y); }
// Suppresses rounding residue, so a distance of 0.0004 opens as 0 while 0.001 is kept as it is.
double Shown(double v) { return v < kSame ? 0 : v; }
// Zero is a valid length, unlike a zero factor in FactorOk. NaN fails both comparisons and is
// refused.
bool LengthOk(double v) { return v >= 0 && v <= kMaxLength; }
bool FactorOk(double v) { return v > 0 && v <= 100; }

// The fields shared by dimensions and angular dimensions.
void OpenCore(const tagFIGDIMCORE& c, DimEditData& D) {
  D.dimKind = c.dimKind;
  D.hasEndsPage = c.arrowSet[0] == 1 || c.arrowSet[1] == 1;
  for (int i = 0; i < 2; ++i) {
    D.endEnabled[i] = c.arrowSet[i] == 1;
    D.runOnEnabled[i] = D.endEnabled[i];
    if (!D.endEnabled[i]) continue;
    D.dir[i] = c.arrowDir[i];
    D.kind[i] = c.arrowKind[i];
    D.factor[i] = c.arrowSize[i];
  }
  if (c.value && !c.value.empty()) {
    D.hasValuePage = true;
    // The dialog's numbering is 0 for no text, 1 for prefix, value and suffix together and 2 for
    // free text; CommitText maps it back.
    D.textKind = c.textKind == DIM_TEXT_NONE ? 0 : c.textKind == DIM_TEXT_PREFIX_ONLY ? 2 : 1;
    D.prefix = c.prefix.value_or("");
    D.suffix = c.suffix.value_or("");
    // A free text is stored in the prefix field, so for kind 2 the value field of the dialog shows
    // the prefix instead of the measured value.
    D.valueText = D.textKind == 2 ? D.prefix : c.value.str();
    D.flip = false;
  }
  for (int i = 0; i < 2; ++i) {
    D.endGiven[i] = c.endGiven[i] == 1;
    if (!D.endGiven[i]) continue;
    // The tip divides the extension line: p1 gives the length on one side and p2 the length on the
    // other. CommitExtLines rebuilds both points from these two lengths.
    D.toLine[i] = Shown(Dist(c.arrowPos[i], c.extLine[i].p1));
    D.beyond[i] = Shown(Dist(c.arrowPos[i], c.extLine[i].p2));
  }
}

// Decides whether the dialog starts with one set of values for both ends. It must run after the
// run-on lengths, sides and extension lengths are final. Both ends have to exist: factors 1.0 and
// 1.0005 still count as the same, 1.0 and 1.002 do not.
void OpenSameFlags(DimEditData& D) {
  D.endsSame = D.endEnabled[0] && D.endEnabled[1] && D.dir[0] == D.dir[1] &&
               D.kind[0] == D.kind[1] && std::fabs(D.factor[0] - D.factor[1]) <= kSame &&
               std::fabs(D.runOn[0] - D.runOn[1]) <= kSame;
  D.extSame = D.endGiven[0] && D.endGiven[1] && D.extDisplay[0] == D.extDisplay[1] &&
              std::fabs(D.toLine[0] - D.toLine[1]) <= kSame &&
              std::fabs(D.beyond[0] - D.beyond[1]) <= kSame;
}

// The text of the edited record: strings, shown text and width.
bool CommitText(CDrawDoc& doc, tagFIGDIMCORE& c, const DimEditData& D,
                std::vector<std::string>* history, std::vector<std::string>* typed) {
  // A dimension without a value has nothing to compose, so its text is cleared and the commit goes
  // on; this is not a failure.
  if (!(c.value && !c.value.empty())) {
    FigDimClearText(&c);
    return true;
  }
  std::string prefix = D.prefix, suffix = D.suffix;
  int kind = D.textKind;
  if (kind == 2) {
    // An emptied free text turns into no text at all, so no blank text is stored and NothingLeft
    // can treat the figure as textless.
    if (D.valueText.empty()) {
      kind = 0;
    } else {
      // The free text goes into the prefix and the suffix is dropped, the form OpenCore reads
      // back. It joins the typed history, while composed prefixes and suffixes join the dimension
      // history.
      prefix = D.valueText;
      suffix.clear();
      if (typed) DimTextHistoryAdd(*typed, D.valueText);
    }
  } else if (kind == 1 && history) {
    if (!D.prefix.empty()) DimTextHistoryAdd(*history, D.prefix);
    if (!D.suffix.empty()) DimTextHistoryAdd(*history, D.suffix);
  }
  c.textKind = static_cast<std::uint8_t>(kind == 0   ? DIM_TEXT_NONE
                                         : kind == 2 ? DIM_TEXT_PREFIX_ONLY
                                                     : DIM_TEXT_COMPOSED);
  // Copied out first because FigDimSetStrings writes into the same record. The measured value
  // always comes from the record; D.valueText is used only for free text.
  const std::string value = c.value.str();
  c.prefix.reset();
  c.suffix.reset();
  // The order matters: the strings are set, the shown text is built from them, and only then can
  // its width be measured.
  if (!FigDimSetStrings(value.c_str(), prefix.c_str(), &c, suffix.c_str())) return false;
  if (!FigDimBuildText(&c)) return false;
  doc.TextRecomputeWidth(&c.text, nullptr);
  return true;
}

// Extension lines from the tips along the measured direction (turned for
// 反転); both lengths at most 0.001 hide the line.
void CommitExtLines(tagFIGDIMCORE& c, const DimEditData& D) {
  for (int i = 0; i < 2; ++i) {
    if (c.endGiven[i] != 1) continue;
    // A line hidden by choice still gets its points below, so its geometry stays in the record;
    // one hidden for lack of length keeps its old points.
    c.extShown[i] = D.extDisplay[i] != kDimExtHidden ? 1 : 0;
    if (D.toLine[i] <= kSame && D.beyond[i] <= kSame) {
      c.extShown[i] = 0;
      continue;
    }
    const tagBPOINT& tip = c.arrowPos[i];
    double ux = c.endPoint[i].x - tip.x, uy = c.endPoint[i].y - tip.y;
    const double n = std::hypot(ux, uy);
    // With the end point on the tip there is no direction to divide out, so the old line is kept.
    if (n < 1e-12) continue;
    ux /= n;
    uy /= n;
    if (D.extDisplay[i] == kDimExtFlipped) {
      ux = -ux;
      uy = -uy;
    }
    c.extLine[i].p1 = {tip.x + ux * D.toLine[i], tip.y + uy * D.toLine[i]};
    c.extLine[i].p2 = {tip.x - ux * D.beyond[i], tip.y - uy * D.beyond[i]};
  }
  // The lines may have moved, so the end points are placed again from the finished geometry.
  DimPlaceEndPoints(&c);
}

// True when neither extension line, text nor arrowhead remains; the commit then replaces the
// dimension by a plain line or arc.
bool NothingLeft(const tagFIGDIMCORE& c) {
  return !c.extShown[0] && !c.extShown[1] && c.textKind == DIM_TEXT_NONE && c.arrowDir[0] == 0 &&
         c.arrowDir[1] == 0;
}

tagBPOINT FootOn(const tagBLINE& line, const tagBPOINT& p) {
  tagBPOINT f{};
  GeoPerpendicularFoot(&p, &line, &f);
  return f;
}

}  // namespace

std::string DimEditKindName(int figKind, int dimKind) {
  // Tested first because the dimKind cases below apply to ordinary dimensions only. An unknown
  // dimKind gives an empty name.
  if (figKind == FIG_ANGDIM) return "\x8a\x70\x93\x78\x90\xa1\x96\x40";  // 角度寸法
  switch (dimKind) {
    case DIM_LINEAR:
      return "\x92\xbc\x90\xfc\x90\xa1\x96\x40";  // 直線寸法
    case DIM_TWO_POINT:
      return "\x32\x93\x5f\x8a\xd4\x90\xa1\x96\x40";  // 2点間寸法
    case DIM_DIAMETER:
      return "\x92\xbc\x8c\x61\x90\xa1\x96\x40";  // 直径寸法
    case DIM_RADIUS:
      return "\x94\xbc\x8c\x61\x90\xa1\x96\x40";  // 半径寸法
    case DIM_ARROW_LINE:
      return "\x96\xee\x88\xf3\x90\xfc";  // 矢印線
    default:
      return {};
  }
}

// Mode 1 replaces kinds 2 to 5 by user shapes, for which no factor is offered, checked or kept.
bool DimArrowUsesUserShape(int kind, const DimSettings& dims) {
  return dims.LengthAngleMode == 1 && kind >= 2 && kind <= 5;
}

// Returns -1 when the table has no factor to offer: kind 0 or below, a kind past its end, or a
// user shape. Kind 0 is refused even though the table may have an entry there.
double DimEditKindFactor(int kind, const DimSettings& dims) {
  const auto& f = dims.Arrow_Factor;
  if (kind <= 0 || kind >= static_cast<int>(f.size()) || DimArrowUsesUserShape(kind, dims))
    return -1;
  return f[static_cast<std::size_t>(kind)];
}

bool DimEditFactorShown(int kind, double factor, const DimSettings& dims) {
  return kind > 0 && factor >= kSame && !DimArrowUsesUserShape(kind, dims);
}

// Keeps the newest entry first and each text once: adding C to A, B, C gives C, A, B. The text
// must not refer to an element of the history itself, since the erase would move or destroy it
// before the insert. Past the limit the oldest entries drop off.
void DimTextHistoryAdd(std::vector<std::string>& history, const std::string& text) {
  history.erase(std::remove(history.begin(), history.end(), text), history.end());
  history.insert(history.begin(), text);
  if (history.size() > kDimTextHistoryMax) history.resize(kDimTextHistoryMax);
}

// Works on a copy of the record, so opening changes nothing in the document. Returns false for a
// bad index, a negative state or another figure kind; the data is reset even then.
bool DimEditOpen(CDrawDoc& doc, int figKind, int index, DimEditData* data) {
  DimEditData& D = *data;
  D = DimEditData{};
  D.figKind = figKind;
  if (figKind == FIG_DIM) {
    if (index < 0 || index >= doc.m_Dims.Size() || doc.m_Dims[index].head.state < 0) return false;
    tagFIGDIM d = doc.m_Dims[index];
    DimPlaceEndPoints(&d);
    OpenCore(d, D);
    // The run-on is how far the dimension line continues past the tip: p1 belongs to end 0 and p2
    // to end 1. A tip at x = 10 with the line ending at x = 13 shows 3.
    for (int i = 0; i < 2; ++i)
      if (D.runOnEnabled[i])
        D.runOn[i] = Shown(Dist(d.arrowPos[i], i == 0 ? d.dimLine.p1 : d.dimLine.p2));
    if (D.hasValuePage) D.placement = DimGetTextPlacement(&d, &D.offset, &D.distance);
    // Only linear dimensions get the extension page here; for the other kinds the lengths read by
    // OpenCore are zeroed below.
    D.hasExtPage = d.dimKind == DIM_LINEAR && (D.endGiven[0] || D.endGiven[1]);
    for (int i = 0; i < 2; ++i) D.extDisplay[i] = D.endGiven[i] ? DimExtLineSide(i, &d) : 0;
  } else if (figKind == FIG_ANGDIM) {
    if (index < 0 || index >= doc.m_AngDims.Size() || doc.m_AngDims[index].head.state < 0)
      return false;
    tagFIGANGDIM d = doc.m_AngDims[index];
    DimPlaceEndPoints(&d);
    OpenCore(d, D);
    for (int i = 0; i < 2; ++i)
      if (D.runOnEnabled[i]) D.runOn[i] = Shown(DimGetArcOvershoot(&d, i));
    if (D.hasValuePage) D.placement = DimGetAngularTextPlacement(&d, &D.offset, &D.distance);
    D.hasExtPage = D.endGiven[0] || D.endGiven[1];
    for (int i = 0; i < 2; ++i) D.extDisplay[i] = D.endGiven[i] ? DimExtLineSideAngular(i, &d) : 0;
  } else {
    return false;
  }
  // Must precede OpenSameFlags, which compares these lengths.
  if (!D.hasExtPage)
    for (int i = 0; i < 2; ++i) D.toLine[i] = D.beyond[i] = 0;
  OpenSameFlags(D);
  return true;
}

bool DimEditRunOnButtonEnabled(const DimEditData& D) {
  // Without text there is no width to derive a run-on from.
  if (D.textKind == 0) return false;
  if (D.placement == kDimPlaceStartOutside) return D.runOnEnabled[0];
  if (D.placement == kDimPlaceEndOutside)
    return D.runOnEnabled[0] || (D.runOnEnabled[1] && !D.endsSame);
  return false;
}

void DimEditRunOnFromText(DimEditData* data, double textWidth) {
  DimEditData& D = *data;
  const double v = textWidth + D.offset;
  if (D.endsSame) {
    D.runOn[0] = D.runOn[1] = v;
  } else if (D.placement == kDimPlaceStartOutside) {
    D.runOn[0] = v;
  } else {
    D.runOn[1] = v;
  }
}

// Measures the strings now in the dialog in the format of the stored record. The index is not
// checked here, so it must be one DimEditOpen accepted; another figure kind gives 0.
double DimEditTextWidth(CDrawDoc& doc, int figKind, int index, const DimEditData& D) {
  const tagFIGDIMCORE* c = nullptr;
  if (figKind == FIG_DIM) c = &doc.m_Dims[index];
  else if (figKind == FIG_ANGDIM) c = &doc.m_AngDims[index];
  if (!c) return 0;
  const std::string s = D.textKind == 2 ? D.valueText : D.prefix + D.valueText + D.suffix;
  double w = 0, h = 0;
  TextMeasureBlockAt(s, doc, c->text.format, &w, &h, -1);
  return w;
}

// Returns 0 when the data can be committed, otherwise the number of the first bad field: 1 and 2
// run-on, 3 and 4 factor, 5 distance, 6 offset, 7 and 8 toLine, 9 and 10 beyond. The data is
// changed on the way, even when a later check fails. The run-on is checked last despite its low
// numbers.
int DimEditAccept(DimEditData* data, const DimSettings& dims) {
  DimEditData& D = *data;
  if (D.hasEndsPage) {
    // The shared values are copied to the second end before the checks, so both ends are tested
    // with what will be committed.
    if (D.endsSame) {
      D.dir[1] = D.dir[0];
      D.kind[1] = D.kind[0];
      D.factor[1] = D.factor[0];
    }
    for (int i = 0; i < 2; ++i) {
      if (!D.endEnabled[i]) continue;
      // A user-shape kind takes its default whatever the direction.
      if (DimArrowUsesUserShape(D.kind[i], dims)) {
        D.factor[i] = -1;
        continue;
      }
      // A negative factor stands for the default and passes unchecked; a given one must be above 0
      // and at most 100. Without an arrowhead a given factor is not tested but set to 0.
      if (D.dir[i] != kDimEditDirNone && D.factor[i] >= 0 && !FactorOk(D.factor[i])) return 3 + i;
      if (D.dir[i] == kDimEditDirNone && D.factor[i] >= 0) D.factor[i] = 0;
    }
  }
  if (D.hasValuePage && D.textKind != 0) {
    if (!LengthOk(D.distance)) return 5;
    // A text in the middle has no offset, and a negative placement is not applied by the commit,
    // so the offset is checked in neither case.
    if (D.placement != kDimPlaceMiddle && D.placement >= 0 && !LengthOk(D.offset)) return 6;
  }
  if (D.hasExtPage) {
    if (D.extSame) {
      D.extDisplay[1] = D.endGiven[1] ? D.extDisplay[0] : D.extDisplay[1];
      D.toLine[1] = D.toLine[0];
      D.beyond[1] = D.beyond[0];
    }
    for (int i = 0; i < 2; ++i) {
      // Lengths of a hidden line are not checked, so a leftover entry there cannot block the
      // dialog.
      if (!D.endGiven[i] || D.extDisplay[i] == kDimExtHidden) continue;
      if (!LengthOk(D.toLine[i])) return 7 + i;
      if (!LengthOk(D.beyond[i])) return 9 + i;
    }
  }
  // With shared ends the second run-on is skipped because it is overwritten by the first just
  // below.
  for (int i = 0; i < 2; ++i)
    if (D.runOnEnabled[i] && !(D.endsSame && i == 1) && !LengthOk(D.runOn[i])) return 1 + i;
  if (D.endsSame || !D.runOnEnabled[1]) D.runOn[1] = D.runOn[0];
  return 0;
}

// Takes the data as DimEditAccept left it. Arrowheads come first, then the text and its placement,
// then the extension lines, each step building on the geometry before it. Until the append the
// changes stay in a local copy, so a failing text leaves the figure as it was.
DimEditResult DimEditCommit(CDrawDoc& doc, int figKind, int index, const DimEditData& D,
                            const DimSettings& dims, std::vector<std::string>* history,
                            std::vector<std::string>* typed) {
  if (figKind == FIG_DIM) {
    if (index < 0 || index >= doc.m_Dims.Size() || doc.m_Dims[index].head.state < 0)
      return DimEditResult::Failed;
    tagFIGDIM d = doc.m_Dims[index];
    DimPlaceEndPoints(&d);
    for (int i = 0; i < 2; ++i) {
      if (d.arrowSet[i] != 1) continue;
      DimUpdateArrowheadLinear(&d, i, D.kind[i], D.dir[i], D.dir[i] ? D.factor[i] : 0, dims);
      DimSetLineEndFromArrow(&d, i, D.runOn[i]);
    }
    // Remembered before CommitText reworks the text fields; a dimension without a value has no
    // text to place.
    const bool hadValue = d.value && !d.value.empty();
    if (!CommitText(doc, d, D, history, typed)) return DimEditResult::Failed;
    if (hadValue && D.placement >= 0)
      DimSetTextPlacement(&d, D.placement, D.flip, D.offset, D.distance);
    if (d.dimKind == DIM_LINEAR) CommitExtLines(d, D);
    // Opened only after the steps on the copy are done, so a failed text returns before an undo
    // step begins.
    UndoStepGuard step(doc);
    if (NothingLeft(d)) {
      tagFIGLINE rec;
      // The replacing line inherits the dimension's attributes and link, and state 1 marks it as
      // live.
      FigAssignAttrsTo(&d.head, &rec.head);
      rec.head.link = d.head.link;
      rec.head.state = 1;
      tagBPOINT ends[2];
      DimEffectiveEnds(&d, ends);
      rec.line = {ends[0], ends[1]};
      const int li = doc.AppendLine(&rec);
      if (li < 0) return DimEditResult::Failed;
      // The old figure is recorded as deleted only once the new one has been appended; a failed
      // append leaves it in place.
      doc.AddUndoRecord(FIG_DIM, index, UNDO_DELETED);
      doc.RecordLineChange(UNDO_ADDED, li);
      doc.StatusNotice(kNoteToLine, 0);
      return DimEditResult::ToLine;
    }
    const int ni = doc.AppendDim(&d, true);
    if (ni < 0) return DimEditResult::Failed;
    doc.AddUndoRecord(FIG_DIM, index, UNDO_DELETED);
    doc.RecordDimChange(UNDO_ADDED, ni);
    return DimEditResult::Changed;
  }
  if (figKind != FIG_ANGDIM || index < 0 || index >= doc.m_AngDims.Size() ||
      doc.m_AngDims[index].head.state < 0)
    return DimEditResult::Failed;
  tagFIGANGDIM a = doc.m_AngDims[index];
  DimPlaceEndPoints(&a);
  const tagBPOINT centre{a.dimArc.cx, a.dimArc.cy};
  if (a.arrowSet[0] == 1) {
    DimUpdateArrowheadAngular(&a, 0, D.kind[0], D.dir[0], D.dir[0] ? D.factor[0] : 0, dims);
    // The start angle is read again from the tip while the end angle is held, so the sweep takes
    // up the difference. Start 1.0 and sweep 0.5 end at 1.5; a tip now at 1.1 gives a sweep of
    // 0.4. End 0 has to come before end 1, whose sweep is measured from this new start.
    const double start = GeoNormalizeAngle(GeoAngleTo(&centre, &a.arrowPos[0]));
    const double end = a.dimArc.start + a.dimArc.sweep;
    a.dimArc.start = start;
    a.dimArc.sweep = GeoNormalizeAngle(end - start);
  }
  if (a.arrowSet[1] == 1) {
    DimUpdateArrowheadAngular(&a, 1, D.kind[1], D.dir[1], D.dir[1] ? D.factor[1] : 0, dims);
    a.dimArc.sweep = GeoNormalizeAngle(GeoAngleTo(&centre, &a.arrowPos[1]) - a.dimArc.start);
  }
  // The run-ons extend the arc past the tips, so they wait until both tips have fixed it; done
  // earlier, the angle updates above would overwrite them.
  for (int i = 0; i < 2; ++i)
    if (a.arrowSet[i] == 1) DimExtendArc(&a, i, D.runOn[i]);
  const bool hadValue = a.value && !a.value.empty();
  if (!CommitText(doc, a, D, history, typed)) return DimEditResult::Failed;
  if (hadValue && D.placement >= 0)
    DimSetAngularTextPlacement(&a, D.placement, D.flip, D.offset, D.distance);
  // Angular dimensions take extension lines whatever their dimKind, unlike the linear branch,
  // which tests for DIM_LINEAR.
  CommitExtLines(a, D);
  UndoStepGuard step(doc);
  if (NothingLeft(a)) {
    tagFIGCIRC rec;
    FigAssignAttrsTo(&a.head, &rec.head);
    rec.head.link = a.head.link;
    rec.head.state = 1;
    rec.circ = a.dimArc;
    const int ci = doc.AppendCircle(&rec);
    if (ci < 0) return DimEditResult::Failed;
    doc.AddUndoRecord(FIG_ANGDIM, index, UNDO_DELETED);
    doc.RecordCircleChange(UNDO_ADDED, ci);
    doc.StatusNotice(kNoteToArc, 0);
    return DimEditResult::ToArc;
  }
  const int ni = doc.AppendAngDim(&a, true);
  if (ni < 0) return DimEditResult::Failed;
  doc.AddUndoRecord(FIG_ANGDIM, index, UNDO_DELETED);
  doc.RecordAngDimChange(UNDO_ADDED, ni);
  return DimEditResult::Changed;
}

// ---- leaders and balloons ---------------------------------------------------------------------

bool LeaderEditOpen(CDrawDoc& doc, int figKind, int index, LeaderEditData* data) {
  LeaderEditData& L = *data;
  L = LeaderEditData{};
  const tagFIGLEADER* l = nullptr;
  if (figKind == FIG_LEADER && index >= 0 && index < doc.m_Leaders.Size()) {
    l = &doc.m_Leaders[index];
  } else if (figKind == FIG_BALLOON && index >= 0 && index < doc.m_Balloons.Size()) {
    l = &doc.m_Balloons[index];
    L.isBalloon = true;
    L.radius = std::fabs(doc.m_Balloons[index].balloon.r);
  }
  if (!l || l->head.state < 0) return false;
  L.hasText = l->hasText != 0;
  if (L.hasText) L.text = l->text.text.value_or("");
  L.kind = l->arrowKind;
  const double f = std::fabs(l->arrowSize);
  // A negative stored size means the default and becomes exactly -1, the value LeaderEditAccept
  // also uses; a tiny positive one becomes 0.
  L.factor = l->arrowSize < 0 ? -1 : (f < kSame ? 0 : f);
  return true;
}

// Returns 0 when acceptable, 11 for the radius or 12 for the factor. The radius must be above 0
// and at most 1000. Without an arrowhead, with a user shape or with a negative factor, the factor
// is set to -1 instead of being tested.
int LeaderEditAccept(LeaderEditData* data, const DimSettings& dims) {
  LeaderEditData& L = *data;
  if (L.isBalloon && !(L.radius > 0 && L.radius <= kMaxLength)) return 11;
  if (L.kind != 0 && L.factor >= 0 && !DimArrowUsesUserShape(L.kind, dims)) {
    if (!FactorOk(L.factor)) return 12;
  } else {
    L.factor = -1;
  }
  return 0;
}

namespace {

// The corner of the text frame (0 bottom-start, 1 bottom-end) whose foot on
// the last segment's line is the last vertex; -1 none.
int LastVertexCorner(CDrawDoc& doc, const tagFIGLEADER& l) {
  // Guards against a vertex count larger than the array; a last segment needs at least two
  // vertices.
  const int n = std::min<int>(l.vertexCount, static_cast<int>(l.vertices.size()));
  if (n < 2 || !l.hasText || !l.text.text) return -1;
  const tagBLINE seg{l.vertices[n - 2], l.vertices[n - 1]};
  tagBPOINT frame[5];
  TextGetFrame(&l.text, frame, doc);
  for (int corner = 0; corner < 2; ++corner)
    if (Dist(FootOn(seg, frame[corner]), l.vertices[n - 1]) <= kSame) return corner;
  return -1;
}

template <class Rec>
bool CommitLeaderRecord(CDrawDoc& doc, int figKind, int index, Rec rec, const LeaderEditData& L,
                        const DimSettings& dims) {
  const int n = std::min<int>(rec.vertexCount, static_cast<int>(rec.vertices.size()));
  // Found before the text changes, because the new string alters the frame and the link between
  // corner and vertex could no longer be recognised.
  const int corner = LastVertexCorner(doc, rec);
  // The string alone decides whether the figure has a text; emptying it removes the text.
  if (!L.text.empty()) {
    rec.text.text = L.text;
    rec.hasText = 1;
    doc.TextRecomputeWidth(&rec.text, nullptr);
  } else {
    rec.hasText = 0;
    rec.text.text.reset();
  }
  LeaderSetArrowhead(&rec, L.kind, L.kind == 0 ? 0 : L.factor, dims);
  if constexpr (std::is_same_v<Rec, tagFIGBALLOON>) {
    if (n >= 2) {
      tagBPOINT c{};
      // The centre depends on the radius, so it is placed again from the last segment and the text
      // moves with it.
      GeoPointAlong(nullptr, &rec.vertices[n - 2], &rec.vertices[n - 1], L.radius, &c);
      rec.balloon.cx = c.x;
      rec.balloon.cy = c.y;
      rec.text.pos = c;
    }
    rec.balloon.r = L.radius;
  } else {
    if (rec.hasText && n >= 2) {
      const tagBLINE seg{rec.vertices[n - 2], rec.vertices[n - 1]};
      if (corner >= 0) {
        tagBPOINT frame[5];
        TextGetFrame(&rec.text, frame, doc);
        // The last vertex follows the same frame corner as before, so the segment grows or shrinks
        // with the text width while staying on its line.
        rec.vertices[n - 1] = FootOn(seg, frame[corner]);
      }
      // Mirrors the text position in the last segment: on an axis along y = 0, a text at (4,1) has
      // its foot at (4,0) and moves to (4,-1). The vertical alignment changes between 8 and 0 to
      // match, and alignment 24 is left unflipped.
      if (L.flip && rec.text.vAlign != 24) {
        const tagBLINE axis{rec.vertices[n - 2], rec.vertices[n - 1]};
        const tagBPOINT f = FootOn(axis, rec.text.pos);
        rec.text.pos = {2 * f.x - rec.text.pos.x, 2 * f.y - rec.text.pos.y};
        rec.text.vAlign = rec.text.vAlign == 8 ? 0 : 8;
      }
    }
  }
  UndoStepGuard step(doc);
  int ni = -1;
  if constexpr (std::is_same_v<Rec, tagFIGBALLOON>) ni = doc.AppendBalloon(nullptr, &rec, true);
  else ni = doc.AppendLeader(nullptr, &rec, true);
  if (ni < 0) return false;
  doc.AddUndoRecord(figKind, index, UNDO_DELETED);
  if (figKind == FIG_BALLOON) doc.RecordBalloonChange(UNDO_ADDED, ni);
  else doc.RecordLeaderChange(UNDO_ADDED, ni);
  return true;
}

}  // namespace

// Hands a copy of the record to the template, which appends it as a new figure; a bad index,
// another kind or a negative state returns false.
bool LeaderEditCommit(CDrawDoc& doc, int figKind, int index, const LeaderEditData& L,
                      const DimSettings& dims) {
  if (figKind == FIG_LEADER && index >= 0 && index < doc.m_Leaders.Size() &&
      doc.m_Leaders[index].head.state >= 0)
    return CommitLeaderRecord(doc, figKind, index, tagFIGLEADER(doc.m_Leaders[index]), L, dims);
  if (figKind == FIG_BALLOON && index >= 0 && index < doc.m_Balloons.Size() &&
      doc.m_Balloons[index].head.state >= 0)
    return CommitLeaderRecord(doc, figKind, index, tagFIGBALLOON(doc.m_Balloons[index]), L, dims);
  return false;
}

// ---- the command family ---------------------------------------------------------------------

DimAttrCommands::DimAttrCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : DimCommandSet(engine, snap, selection) {}

const std::vector<int>& DimAttrCommands::CommandIds() {
  static const std::vector<int> ids = {kCmdDimensionAttributes};
  return ids;
}

std::size_t DimAttrCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  // The handlers capture this object, so it must outlive the command map and the engine's steps.
  // Names other than the one handled here return null.
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnDimensionAttributes") return [this] { OnDimensionAttributes(); };
    return nullptr;
  });
  m_engine.Steps().Set(StepId::DimensionAttributes,
                       [this](CommandEngine&, int e) { StepDimensionAttributes(e); });
  return n;
}

void DimAttrCommands::OnDimensionAttributes() {
  TakeOptions();
  if (!m_engine.BeginCommand(kCmdDimensionAttributes, kFamilyDimensions)) return;
  m_engine.SetCommandPrompt(kPromptAttributes, 0, 0, 13, 0);
  m_engine.SetPickKindMask(kFigureMask);
  ShowCommandStrip(kCmdDimensionAttributes);
}

// Runs the whole edit of one figure: permission, open, dialog, commit. Returns false if a step
// refuses, the dialog is cancelled or no dialog hook is installed, and then no new figure is
// committed.
bool DimAttrCommands::EditFigure(int kind, int index) {
  if ((kind & kFigureMask) == 0 || index < 0) return false;
  if (!m_sel.CheckEditable(kind, index)) return false;
  CDrawDoc& d = Doc();
  if (kind == FIG_DIM || kind == FIG_ANGDIM) {
    DimEditData data;
    if (!DimEditOpen(d, kind, index, &data)) return false;
    data.typedItems = TypedItems();
    // Lets the dialog measure its current strings without knowing the document. It holds a
    // reference to the document, so it is meant for use while the dialog runs.
    data.textWidth = [&d, kind, index](const DimEditData& now) {
      return DimEditTextWidth(d, kind, index, now);
    };
    if (!m_attrHooks.runDimDialog || !m_attrHooks.runDimDialog(data, m_history)) return false;
    if (m_attrHooks.typedHistory) {
      return DimEditCommit(d, kind, index, data, m_engine.Settings().dim, &m_history,
                           m_attrHooks.typedHistory()) != DimEditResult::Failed;
    }
    // The text entry's history: a free text that was stored joins it.
    std::vector<std::string> typed;
    if (DimEditCommit(d, kind, index, data, m_engine.Settings().dim, &m_history, &typed) ==
        DimEditResult::Failed)
      return false;
    // The list is newest first and AddTyped puts each text in front, so going backwards keeps the
    // order.
    for (auto it = typed.rbegin(); it != typed.rend(); ++it) AddTyped(*it);
    return true;
  }
  LeaderEditData data;
  if (!LeaderEditOpen(d, kind, index, &data)) return false;
  data.typedItems = TypedItems();
  if (!m_attrHooks.runLeaderDialog || !m_attrHooks.runLeaderDialog(data)) return false;
  if (!LeaderEditCommit(d, kind, index, data, m_engine.Settings().dim)) return false;
  if (data.hasText) AddTyped(data.text);
  return true;
}

std::vector<std::string> DimAttrCommands::TypedItems() const {
  // An installed hook takes precedence even when it returns null; the text entry's history is then
  // not consulted.
  if (m_attrHooks.typedHistory) {
    const std::vector<std::string>* h = m_attrHooks.typedHistory();
    return h ? *h : std::vector<std::string>{};
  }
  return TextEntry().history ? TextEntry().history() : std::vector<std::string>{};
}

void DimAttrCommands::AddTyped(const std::string& text) {
  if (text.empty()) return;
  if (m_attrHooks.typedHistory) {
    if (std::vector<std::string>* h = m_attrHooks.typedHistory()) DimTextHistoryAdd(*h, text);
    return;
  }
  if (TextEntry().addHistory) TextEntry().addHistory(text);
}

void DimAttrCommands::StepDimensionAttributes(int event) {
  PickLists& L = m_sel.lists;
  if (event == kEventPoint) {
    int kind = 0, index = -1;
    // Finds the latest valid pick by searching from the back of a list. The lists are tried in a
    // fixed order, so a dimension wins over an angular dimension, a leader or a balloon.
    const auto last = [&](auto& list, int k) {
      for (std::size_t i = list.size(); i-- > 0;)
        if (list[i].kind > 0 && list[i].index >= 0) {
          kind = k;
          index = list[i].index;
          return;
        }
    };
    last(L.dims, FIG_DIM);
    if (index < 0) last(L.angDims, FIG_ANGDIM);
    if (index < 0) last(L.leaders, FIG_LEADER);
    if (index < 0) last(L.balloons, FIG_BALLOON);
    if (index >= 0) EditFigure(kind, index);
    // Cleared even after a cancelled edit; after a commit the pick would still name the replaced
    // figure.
    L.ClearAllPicks(true);
  } else if (event == kEventBack) {
    Doc().CancelSelectionOrUndo();
  }
  // Set again after each event, so the command stays ready for the next figure.
  m_engine.SetCommandPrompt(kPromptAttributes, 0, 0, 13, 0);
}

// Edits a given figure at once, without a pick by the user. Editability is checked before the
// running command is interrupted, so a refusal does not disturb it.
bool DimAttrCommands::EditFigureNow(int kind, int index) {
  if ((kind & kFigureMask) == 0 || index < 0 || !m_sel.CheckEditable(kind, index)) return false;
  m_engine.InterruptCommand(true, kCmdDimensionAttributesNow);
  m_sel.lists.ClearAllPicks(true);
  m_sel.lists.PickEntityAt(kind, index);
  const bool ok = EditFigure(kind, index);
  m_sel.lists.ClearAllPicks(true);
  // Ends the interruption whether or not the edit succeeded; the result is kept in a variable so
  // that this line is reached either way.
  m_engine.InterruptCommand(false, 0);
  return ok;
}

}  // namespace tv
