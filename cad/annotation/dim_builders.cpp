// The dimension builders: chains, angular dimensions, leaders and balloons,
// kept as records or written as primitives.

#include "cad/annotation/dim_builders.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "cad/annotation/dim_geometry.h"
#include "cad/annotation/dim_value.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/engine/pick_list.h"
#include "cad/model/draw_doc.h"
#include "cad/model/meas_format.h"
#include "cad/model/record_ops.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_measure.h"

namespace tv {

namespace {

// Angles are kept in degrees throughout; multiply by this only on the way into sin or cos.
constexpr double kRad = 3.1415926535 / 180.0;

// Command ids the chain builder tells apart.
constexpr int kCmdLineExtension = 32843;
constexpr int kCmdLineExtensionSpaced = 32844;
constexpr int kCmdDiameterAtAngle = 32911;
constexpr int kCmdRadiusAtAngle = 32852;
constexpr int kCmdRadius = 33162;
constexpr int kCmdDiameter = 33163;
constexpr int kCmdArrowLine = 33140;

// Status strings.
constexpr unsigned kStrCtrlHint = 911;
constexpr unsigned kStrProgressiveNote = 838;
constexpr unsigned kStrArcLengthNote = 837;

constexpr std::uint8_t kTaLeft = 0, kTaCentre = 6, kTaRight = 2;
constexpr std::uint8_t kTaTop = 0, kTaMiddle = 24, kTaBottom = 8;

// Truncates to whole degrees after a nudge of 0.001 away from zero, so an angle that rounding left
// just short of a whole degree still counts as that degree: 89.9995 gives 90, and -88.9995 gives
// -89.
double Trunc(double a) { return std::trunc(a + (a < 0 ? -0.001 : 0.001)); }

// Tests whole degrees against -89 to 90. The range is lopsided on purpose: 90 passes and -90
// fails, so upright lines end up with one reading direction whichever way they were drawn.
bool Readable(double angle) {
  const double t = Trunc(angle);
  return t >= -89 && t <= 90;
}

int CurrentFormat(DimBuildEnv& env) { return env.currentTextFormat ? env.currentTextFormat() : 0; }

// The hook replaces the document's status line completely. An id of 0 goes through to the hook but
// is dropped when the document is the target.
void Status(DimBuildEnv& env, unsigned id, int icon) {
  if (env.statusNote) env.statusNote(id, icon);
  else if (id) env.doc.StatusNotice(id, icon);
}

bool CtrlHeld(DimBuildEnv& env) { return env.ctrlDown && env.ctrlDown(); }

// Both calls need a pick list; without one there are no marks to take away and the builders carry
// on.
void ClearPicks(DimBuildEnv& env) {
  if (!env.picks) return;
  env.picks->ClearPickMarks(true);
  env.picks->ClearPickedLines(true);
}

}  // namespace

// Assigning a fresh object resets each field to its default initialiser, so a field added to
// DimWork later needs no line here.
void DimWork::Clear() { *this = DimWork{}; }

DimBuildSettings DimBuildSettingsFromConfig(const DimSettings& c) {
  DimBuildSettings s;
  s.Make = c.Make;
  s.Make_Label = c.Make_Label;
  s.Make_Balloon = c.Make_Balloon;
  std::copy(std::begin(c.work.Arrow_Type), std::end(c.work.Arrow_Type), s.Arrow_Type);
  s.Type2[0] = c.Type2[0];
  s.Type2[1] = c.Type2[1];
  s.Gap = c.work.Gap;
  s.UpLeft = c.UpLeft;
  s.TypeR = c.work.TypeR;
  s.Kanji = c.Kanji;
  s.Kanji2 = c.Kanji2;
  s.DecimalDigits = c.DecimalDigits;
  std::copy(std::begin(c.work.Unders), std::end(c.work.Unders), s.Unders);
  // Half-width of an arrowhead given by length and opening angle: length 3 at 30 degrees gives
  // 1.5. In other modes it stays 0, which DimBuildChain takes as the sign to estimate from the
  // head's default size.
  s.Length_Angle =
      c.LengthAngleMode == 1 ? c.work.ArrowLength * std::sin(c.work.ArrowAngle * kRad) : 0;
  s.Length[0] = c.work.Length[0];
  s.Length[1] = c.work.Length[1];
  s.Length[2] = c.work.Length[2];
  // The five lengths come from two places: the first three from the working settings, the last two
  // from LengthTail.
  s.Length[3] = c.LengthTail[0];
  s.Length[4] = c.LengthTail[1];
  s.Length_Fix = c.Length_Fix;
  s.Length_D = c.Length_D;
  s.Extend = c.Extend;
  s.Text_L = c.Text_L;
  s.LengthX_L = c.LengthX_L;
  s.Balloon = c.Balloon;
  s.LR = c.LR;
  return s;
}

bool DimKindIsArrow(int kind) { return kind >= 2 && kind <= 5; }

// The hint appears for arrow kinds alone. In any other case an id of 0 goes straight to the hook,
// and nothing happens when no hook is set.
void DimArrowCtrlHint(DimBuildEnv& env, int kind, bool on) {
  if (on && DimKindIsArrow(kind)) Status(env, kStrCtrlHint, 2);
  else if (env.statusNote) env.statusNote(0, 2);
}

// A result of 0 means no group. One kept record needs none, so with Make on, counts below 3 return
// 0. With Make off the figure breaks up into primitives, which always get a new group. LeaderBuild
// passes 99 to force a group although Make is on.
int DimNewGroupFor(DimBuildEnv& env, int count) {
  if (env.settings.Make && count < 3) return 0;
  return env.doc.NewGroupStep();
}

// ---- linear chains -------------------------------------------------------------------------

int DimAddPairRecord(DimBuildEnv& env, int i, const tagBLINE& pair, int group) {
  tagFIGDIM d;
  FigInitDim(&d);
  env.doc.FillFigHead(&d.head);
  DimPrimitiveAttrs(env, DimRow::Figure, nullptr, &d.head);
  d.head.link = group;
  d.dimLine = pair;
  const DimWork& w = env.work;
  const auto has = [&w](std::size_t k) {
    return k < w.endPoints.size() && k < w.extLines.size() && k < w.extShown.size();
  };
  const std::size_t a = static_cast<std::size_t>(i), b = a + 1;
  // End data is taken over only when both chain points have an entry in all three arrays.
  // Otherwise both ends keep the state FigInitDim gave them, so a record never has just one end
  // filled from the work data.
  if (has(a) && has(b)) {
    for (int e = 0; e < 2; ++e) {
      const std::size_t k = e == 0 ? a : b;
      d.endGiven[e] = 1;
      d.extShown[e] = w.extShown[k] ? 1 : 0;
      d.endPoint[e] = w.endPoints[k];
      d.extLine[e] = w.extLines[k];
    }
  }
  // Running out of memory is reported as 0 like any other failed append, so no exception reaches
  // DimBuildChain.
  try {
    return env.doc.AppendDim(&d, false) >= 0 ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// Builds count - 1 dimension records from the chain points, then either keeps them or uses them as
// templates for primitives. The sign of n is a switch: a negative n selects the Type2 heads and
// the two-point or arrow-line kind, and its magnitude is the number of points. Returns 1 on
// success and 0 on failure.
int DimBuildChain(DimBuildEnv& env, int n, int group, int command) {
  CDrawDoc& doc = env.doc;
  const DimBuildSettings& s = env.settings;
  const bool negative = n < 0;
  const int count = negative ? -n : n;
  if (count < 2 || static_cast<int>(env.work.chain.size()) < count) return 0;
  // A scale of 0 would turn every measured value into 0, so it is read as 1.
  const double scale = doc.m_dCurScale != 0 ? doc.m_dCurScale : 1.0;
  const bool progressive = (command == kCmdLineExtension || command == kCmdLineExtensionSpaced) &&
                           env.work.extensionMode == 2;
  const bool radial = command == kCmdDiameterAtAngle || command == kCmdRadiusAtAngle ||
                      command == kCmdRadius || command == kCmdDiameter;
  int kind0 = s.Arrow_Type[0], kind1 = s.Arrow_Type[0];
  int digits = s.DecimalDigits;
  // The order of these tests matters: progressive wins over radial, and radial over a negative n.
  // Radial dimensions also take their number of digits from Unders[0] in place of DecimalDigits.
  if (progressive) {
    kind0 = s.Arrow_Type[5];
    kind1 = s.Arrow_Type[6];
  } else if (radial) {
    kind0 = kind1 = s.Arrow_Type[1];
    digits = s.Unders[0];
  } else if (negative) {
    kind0 = s.Type2[0];
    kind1 = s.Type2[1];
  }
  std::uint8_t dimKind = DIM_LINEAR;
  if (command == kCmdDiameterAtAngle || command == kCmdDiameter) dimKind = DIM_DIAMETER;
  else if (command == kCmdRadiusAtAngle || command == kCmdRadius) dimKind = DIM_RADIUS;
  else if (negative) dimKind = command == kCmdArrowLine ? DIM_ARROW_LINE : DIM_TWO_POINT;

  std::vector<tagBPOINT> pts;
  for (int i = 0; i < count; ++i) pts.push_back(env.work.chain[static_cast<std::size_t>(i)].pt);
  tagBLINE overall{pts.front(), pts.back()};
  // Without a fixed angle the direction comes from the two vertices, not from the chain points.
  // The records themselves are still built from the chain.
  if ((command == kCmdRadius || command == kCmdDiameter) && !env.work.radialAngle &&
      env.work.vertices.size() >= 2)
    overall = {env.work.vertices[0], env.work.vertices[1]};

  // Record i of this chain sits at first + i from here on, so nothing else may append to m_Dims
  // while the loop runs.
  const int first = doc.m_Dims.Size();
  // DimLineExists searches from this index, so it has to be set before any line is emitted.
  env.firstNewLine = doc.m_Lines.Size();
  double direction = GeoLineAngle(&overall);
  const double t = Trunc(direction);
  // With UpLeft on, a chain that would read upside down is turned round. Drawn from right to left
  // at 180 degrees, it is handled as direction 0; at -90 it becomes 90. Progressive chains are
  // left alone because their running total depends on the drawing order.
  const bool reversed = s.UpLeft && !progressive && (t < -89 || t >= 91);
  if (reversed) {
    const tagBLINE back{overall.p2, overall.p1};
    direction = GeoLineAngle(&back);
  }
  // 1 points the heads outward, 2 inward; holding Ctrl picks inward.
  const int dir = CtrlHeld(env) ? 2 : 1;

  // Text alignment and angle.
  std::uint8_t hAlign = kTaCentre, vAlign = kTaBottom;
  double textAngle = direction;
  // Progressive values stand across the line at its far end. Direction 0 gives a text angle of 90,
  // which stays. Direction 90 gives 180, which is turned to 0; that half turn also exchanges the
  // text's left and right, and swapSides carries this into the alignment.
  if (progressive) {
    vAlign = kTaMiddle;
    textAngle = GeoNormalizeAngle(direction + 90);
    bool swapSides = false;
    if (textAngle >= 91) {
      textAngle -= 180;
      swapSides = true;
    }
    // Each of the two causes flips the side and together they cancel, hence the inequality. The
    // text then grows away from the dimension line in either case.
    const bool left = (command == kCmdLineExtension) != swapSides;
    hAlign = left ? kTaLeft : kTaRight;
  } else if (!Readable(direction)) {
    // The text base is offset to the left of the pair whatever its direction. Once the text is
    // turned by 180 degrees that side lies beneath it, so it must hang from its top edge or it
    // would run across the line.
    vAlign = kTaTop;
    textAngle = GeoNormalizeAngle(direction + 180);
  } else {
    textAngle = GeoNormalizeAngle(direction);
  }

  double running = 0;
  for (int i = 0; i + 1 < count; ++i) {
    tagBLINE pair{pts[static_cast<std::size_t>(i)], pts[static_cast<std::size_t>(i + 1)]};
    // The points are exchanged before the record is made, but DimAddPairRecord fills the end data
    // by chain index. That data therefore has to be exchanged separately below.
    if (reversed) std::swap(pair.p1, pair.p2);
    if (!DimAddPairRecord(env, i, pair, group)) return 0;
    // The reference is taken after the append, which may move the array, and is fetched again on
    // each pass.
    tagFIGDIM& d = doc.m_Dims[first + i];
    if (reversed) {
      // The ends follow their points.
      std::swap(d.endGiven[0], d.endGiven[1]);
      std::swap(d.extShown[0], d.extShown[1]);
      std::swap(d.endPoint[0], d.endPoint[1]);
      std::swap(d.extLine[0], d.extLine[1]);
    }
    d.dimKind = dimKind;
    const double length = GeoDistance(&pair.p1, &pair.p2);
    std::string value;
    if (progressive) {
      // The scale goes into the running total here, so the formatter gets 1.0; passing scale again
      // would apply it twice. With lengths 10 and 15 at scale 2 the values are 20 and 50. The
      // other branch hands over the bare length together with the scale.
      running += length * scale;
      value = MeasFormatScaled(env.numbers, digits, false, running, 1.0);
    } else {
      value = MeasFormatScaled(env.numbers, digits, false, length, scale);
    }
    if (!progressive) value = DimFinishValueText(value, env.dims);
    if (dimKind != DIM_ARROW_LINE) {
      d.value = value;
      // TypeR 1 puts the diameter or radius sign before the value and 2 puts it after; with other
      // settings there is no sign. An arrow line skips all of this and stays without a value.
      if (s.TypeR == 1 || s.TypeR == 2) {
        std::string sign;
        if (dimKind == DIM_DIAMETER) sign = DimDiameterSign();
        else if (dimKind == DIM_RADIUS) sign = DimRadiusSign(env.dims);
        if (!sign.empty()) {
          if (s.TypeR == 1) d.prefix = sign;
          else d.suffix = sign;
        }
      }
    }
    // The text base.
    tagBLINE off;
    if (progressive) {
      // Beside the end's head: the gap plus the head's half-width.
      const double half =
          s.Length_Angle > 0 ? s.Length_Angle : 1.25 * ArrowDefaultSize(kind1, env.dims);
      GeoOffsetLine(&pair, command == kCmdLineExtension ? GEO_SIDE_LEFT : GEO_SIDE_RIGHT,
                    s.Gap + half, &off);
    } else {
      GeoOffsetLine(&pair, GEO_SIDE_LEFT, s.Gap, &off);
    }
    // The default base is the middle of the offset line. A progressive value moves to the offset
    // line's end, beside the point it measures.
    tagBPOINT base{(off.p1.x + off.p2.x) / 2, (off.p1.y + off.p2.y) / 2};
    if (progressive) base = off.p2;
    // For the two commands at an angle the text follows the current point: its perpendicular foot
    // on the offset line becomes the base, so the text slides along but keeps its gap.
    if (radial && (command == kCmdRadiusAtAngle || command == kCmdDiameterAtAngle) &&
        env.work.haveCurrent)
      GeoPerpendicularFoot(&env.work.current, &off, &base);
    if (dimKind == DIM_ARROW_LINE) {
      d.textKind = DIM_TEXT_NONE;
    } else {
      FigInitTextAttr(&d.text);
      d.text.format = static_cast<std::uint8_t>(CurrentFormat(env));
      d.text.pos = base;
      d.text.angle = textAngle;
      d.text.hAlign = hAlign;
      d.text.vAlign = vAlign;
      d.textKind = DIM_TEXT_COMPOSED;
      // The text is composed before its width is measured, because the width depends on the
      // finished string and on the format set above.
      if (!FigDimBuildText(&d)) return 0;
      doc.TextRecomputeWidth(&d.text, nullptr);
    }
    // Arrowheads.
    int dir0 = dir;
    if (progressive) {
      // A progressive chain is never reversed, so end 0 of a later record is the previous record's
      // end 1. That point already has its head and extension line, and both are left off here.
      if (i > 0) {
        dir0 = 0;
        d.extShown[0] = 0;
      }
    } else if (dimKind == DIM_LINEAR && i > 0) {
      d.extShown[0] = 0;
      if (!DimKindIsArrow(kind0)) dir0 = 0;
    }
    // A radius carries a head at its second end alone.
    if (dimKind == DIM_RADIUS) {
      DimClearFirstArrowhead(&d);
    } else {
      DimPlaceArrowheadLinear(&d, 0, kind0, dir0, pair.p1, env.dims);
    }
    DimPlaceArrowheadLinear(&d, 1, kind1, dir, pair.p2, env.dims);
    // Progressive values stay plain texts.
    if (progressive && s.Make && command != 0) {
      // The value becomes a separate text, and a common group ties it to its dimension. The new
      // number is stored in group itself, so later passes reuse it and the whole chain forms one
      // group.
      if (group == 0) group = doc.NewGroupStep();
      d.head.link = group;
      // Giving the record's head as source makes the text take the dimension's layer, subfigure
      // and colour. The text must be written before FigDimClearText empties the record.
      DimEmitText(env, d.text, d.text.text.str(), group, &d.head);
      FigDimClearText(&d);
    }
  }

  const int end = doc.m_Dims.Size();
  // The records stay only when Make is on and a command is named. Command 0 always ends in
  // primitives, and then just heads and texts, because DimEmitLinear is told to leave out the
  // lines.
  if (command != 0 && s.Make) {
    // Undo entries are written after the loop, since the records are still being changed until
    // then.
    for (int i = first; i < end; ++i) doc.RecordDimChange(UNDO_ADDED, i);
    if (progressive) Status(env, kStrProgressiveNote, 0);
    return 1;
  }
  int ok = 1;
  for (int i = first; i < end; ++i) {
    const tagFIGDIM copy = doc.m_Dims[i];
    // A failed record does not stop the others: the rest are still written and the failure shows
    // in the result.
    if (!DimEmitLinear(env, copy, command != 0, copy.head.link)) ok = 0;
  }
  // These records were templates and have no undo entries, so they are cut off without logging.
  // The store counts must be brought into line afterwards.
  doc.m_Dims.Truncate(first);
  doc.SyncStoreCounts();
  return ok;
}

// ---- primitive output ------------------------------------------------------------------------

void DimPrimitiveAttrs(DimBuildEnv& env, DimRow row, const tagFIGHEAD* source, tagFIGHEAD* out) {
  // A source overrides the row: only layer, subfigure and colour are copied, and the remaining
  // fields keep their values. Without a source the hook decides by row, and with no hook the head
  // stays as it was.
  if (source) {
    out->layer = source->layer;
    out->subfig = source->subfig;
    out->color = source->color;
    return;
  }
  if (env.rowAttributes) env.rowAttributes(row, out);
}

namespace {

// The row's attributes on a short head.
void ApplyAttrs(DimBuildEnv& env, DimRow row, const tagFIGHEAD* source, tagFIGHEADS* h) {
  // DimPrimitiveAttrs works on a full head, while marks and texts have the short one. The short
  // part is widened with zeroed fields, filled, and cut back, so whatever the hook sets beyond the
  // short part is dropped.
  tagFIGHEAD head{};
  static_cast<tagFIGHEADS&>(head) = *h;
  DimPrimitiveAttrs(env, row, source, &head);
  *h = static_cast<const tagFIGHEADS&>(head);
}

}  // namespace

// Looks only at lines added since firstNewLine, so older geometry in the drawing never suppresses
// a new line. Lines with a negative state or on another layer do not count.
bool DimLineExists(DimBuildEnv& env, const tagBLINE& line, int layer) {
  CDrawDoc& doc = env.doc;
  const int from = std::max(0, env.firstNewLine);
  for (int i = from; i < doc.m_Lines.Size(); ++i) {
    const tagFIGLINE& l = doc.m_Lines[i];
    if (l.head.state < 0 || l.head.layer != layer) continue;
    if (GeoLinesOverlap(&l.line, &line) == 3) return true;
  }
  return false;
}

int DimEmitLine(DimBuildEnv& env, const tagBLINE& line, DimRow row, int group,
                const tagFIGHEAD* source) {
  CDrawDoc& doc = env.doc;
  const int i = doc.AppendLineGeom(&line, group);
  if (i < 0) return -1;
  tagFIGLINE& l = doc.m_Lines[i];
  DimPrimitiveAttrs(env, row, source, &l.head);
  // The link is set again after the attributes because the hook receives the whole head and could
  // have changed it. The undo entry comes last, when the line has its final content.
  l.head.link = group;
  doc.RecordLineChange(UNDO_ADDED, i);
  return i;
}

// Writes an open run of count - 1 lines and returns the index of the last. Fewer than two points
// give -1, which callers read as failure, so a caller for whom a short run is legitimate must test
// the count first.
int DimEmitPolyline(DimBuildEnv& env, const tagBPOINT* pts, int count, DimRow row, int group,
                    const tagFIGHEAD* source) {
  int last = -1;
  for (int k = 0; k + 1 < count; ++k) {
    last = DimEmitLine(env, tagBLINE{pts[k], pts[k + 1]}, row, group, source);
    if (last < 0) return -1;
  }
  return last;
}

int DimEmitCircle(DimBuildEnv& env, const tagBCIRC& circ, DimRow row, int group,
                  const tagFIGHEAD* source) {
  CDrawDoc& doc = env.doc;
  const int i = doc.AppendCircleGeom(group, &circ);
  if (i < 0) return -1;
  tagFIGCIRC& c = doc.m_Circles[i];
  DimPrimitiveAttrs(env, row, source, &c.head);
  c.head.link = group;
  doc.RecordCircleChange(UNDO_ADDED, i);
  return i;
}

int DimEmitPoint(DimBuildEnv& env, const tagBPOINT& pt, double size, DimRow row, int group,
                 const tagFIGHEAD* source) {
  CDrawDoc& doc = env.doc;
  const int i = doc.AppendMarkGeom(&pt, group);
  if (i < 0) return -1;
  tagFIGMARK& m = doc.m_Marks[i];
  m.kind = 0;
  m.size = size;
  // A mark has the short head, hence ApplyAttrs here where lines and circles call
  // DimPrimitiveAttrs directly.
  ApplyAttrs(env, row, source, &m.head);
  m.head.link = group;
  doc.RecordPointChange(UNDO_ADDED, i);
  return i;
}

int DimEmitText(DimBuildEnv& env, const tagTEXTATTR& attr, const std::string& text, int group,
                const tagFIGHEAD* source) {
  CDrawDoc& doc = env.doc;
  const int i = doc.AppendTextAt(attr.format, text.c_str(), attr.angle, group, &attr.pos);
  if (i < 0) return -1;
  tagFIGTEXT& t = doc.m_Texts[i];
  // The append takes no alignment, so it is set here before the width is computed again. The
  // string comes from the text argument; attr.text is not read.
  t.attr.hAlign = attr.hAlign;
  t.attr.vAlign = attr.vAlign;
  t.attr.lineSpacing = -1;
  doc.TextRecomputeWidth(&t.attr, nullptr);
  ApplyAttrs(env, DimRow::Value, source, &t.head);
  t.head.link = group;
  doc.RecordTextChange(UNDO_ADDED, i);
  return i;
}

int DimEmitArrowhead(DimBuildEnv& env, int kind, double size, const tagBPOINT& tip,
                     const tagBPOINT* outline, int count, const tagBCIRC circles[2], int group,
                     const tagFIGHEAD* source) {
  // The kind decides which attribute row applies: 2 to 5, 10 and 11 count as arrows, the others as
  // dots.
  const DimRow row =
      (DimKindIsArrow(kind) || kind == 10 || kind == 11) ? DimRow::Arrow : DimRow::Dot;
  // Keeps a bad count in a record from reading past the end of the outline array.
  count = std::clamp(count, 0, DIM_OUTLINE_MAX);
  switch (kind) {
    case 0:
      // No head is a success with nothing written. Callers must test for a negative result,
      // because 0 is also a valid index.
      return 0;
    case 1:
      // A negative size stands for the kind's default. The mark is drawn at 2.5 times the size, so
      // size 2 gives 5.
      return DimEmitPoint(env, tip, 2.5 * (size < 0 ? ArrowDefaultSize(kind, env.dims) : size), row,
                          group, source);
    case 2:
    case 3:
    case 4:
    case 8:
      return DimEmitPolyline(env, outline, count, row, group, source);
    case 5:
    case 9: {
      // The fill takes its head at creation, so the attributes are put together beforehand, unlike
      // the other primitives, which get theirs after the append.
      tagFIGHEAD attrs{};
      env.doc.FillFigHead(&attrs);
      DimPrimitiveAttrs(env, row, source, &attrs);
      attrs.link = group;
      const int i = env.doc.AppendSolidFillPolygon(outline, count, &attrs);
      if (i < 0) return -1;
      env.doc.RecordHatchChange(UNDO_ADDED, i);
      return i;
    }
    case 6:
    case 7:
      return DimEmitCircle(env, circles[0], row, group, source);
    case 11:
      if (DimEmitCircle(env, circles[0], row, group, source) < 0) return -1;
      return DimEmitCircle(env, circles[1], row, group, source);
    default:
      return DimEmitPolyline(env, outline, count, row, group, source);
  }
}

int DimEmitArrowheads(DimBuildEnv& env, const tagFIGDIMCORE& dim, int group) {
  for (int e = 0; e < 2; ++e) {
    // Either a zero direction or a zero kind means the end has no head; DimBuildChain sets the
    // direction to 0 to leave one out.
    if (dim.arrowDir[e] == 0 || dim.arrowKind[e] == 0) continue;
    if (DimEmitArrowhead(env, dim.arrowKind[e], dim.arrowSize[e], dim.arrowPos[e],
                         dim.arrowOutline[e], dim.outlineCount[e], dim.arrowCircles[e], group,
                         nullptr) < 0)
      return 0;
  }
  return 1;
}

int DimEmitArrowheadsAndText(DimBuildEnv& env, const tagFIGDIMCORE& dim, int group) {
  if (!DimEmitArrowheads(env, dim, group)) return 0;
  if (dim.textKind != DIM_TEXT_NONE && dim.text.text && !dim.text.text.empty())
    if (DimEmitText(env, dim.text, dim.text.text.str(), group, nullptr) < 0) return 0;
  return 1;
}

int DimEmitLinear(DimBuildEnv& env, const tagFIGDIM& dim, bool lines, int group) {
  if (lines) {
    // A scratch head, used to find out which layer the dimension line would get before any line
    // exists. The overlap test needs that layer.
    tagFIGHEAD head{};
    env.doc.FillFigHead(&head);
    DimPrimitiveAttrs(env, DimRow::DimLine, nullptr, &head);
    if (!DimLineExists(env, dim.dimLine, head.layer))
      if (DimEmitLine(env, dim.dimLine, DimRow::DimLine, group, nullptr) < 0) return 0;
    for (int e = 0; e < 2; ++e) {
      if (!dim.extShown[e]) continue;
      if (!DimLineExists(env, dim.extLine[e], head.layer))
        if (DimEmitLine(env, dim.extLine[e], DimRow::ExtLine, group, nullptr) < 0) return 0;
    }
  }
  return DimEmitArrowheadsAndText(env, dim, group);
}

int DimEmitAngular(DimBuildEnv& env, const tagFIGANGDIM& dim, int group) {
  if (DimEmitCircle(env, dim.dimArc, DimRow::DimLine, group, nullptr) < 0) return 0;
  for (int e = 0; e < 2; ++e)
    if (dim.extShown[e] && DimEmitLine(env, dim.extLine[e], DimRow::ExtLine, group, nullptr) < 0)
      return 0;
  return DimEmitArrowheadsAndText(env, dim, group);
}

int DimEmitLeaderParts(DimBuildEnv& env, const tagFIGLEADER& leader, int group) {
  // The stored count and the vector may disagree; the smaller one keeps the reads inside the
  // vector.
  const int n = std::min<int>(leader.vertexCount, static_cast<int>(leader.vertices.size()));
  // A single vertex is allowed and draws no line. Without this test DimEmitPolyline would return
  // -1 for it and the whole leader would fail.
  if (n >= 2 &&
      DimEmitPolyline(env, leader.vertices.data(), n, DimRow::DimLine, group, nullptr) < 0)
    return 0;
  if (n >= 1 && leader.arrowKind != 0)
    if (DimEmitArrowhead(env, leader.arrowKind, leader.arrowSize, leader.vertices[0],
                         leader.arrowOutline, leader.outlineCount, leader.arrowCircles, group,
                         nullptr) < 0)
      return 0;
  if (leader.hasText && leader.text.text && !leader.text.text.empty())
    if (DimEmitText(env, leader.text, leader.text.text.str(), group, nullptr) < 0) return 0;
  return 1;
}

int LeaderEmit(DimBuildEnv& env, const tagFIGLEADER& leader, int group) {
  return DimEmitLeaderParts(env, leader, group);
}

int BalloonEmit(DimBuildEnv& env, const tagFIGBALLOON& balloon, int group) {
  if (DimEmitCircle(env, balloon.balloon, DimRow::DimLine, group, nullptr) < 0) return 0;
  return DimEmitLeaderParts(env, balloon, group);
}

// ---- angular --------------------------------------------------------------------------------

int AngDimBuild(DimBuildEnv& env, tagFIGANGDIM* out, double* arcRadius, int pickIndex) {
  CDrawDoc& doc = env.doc;
  const DimBuildSettings& s = env.settings;
  const DimWork& w = env.work;
  if (w.measuredLines.size() < 2 || w.vertices.size() < 2) return -1;
  // arcRadius goes both ways. A positive value on entry asks for the arc length in place of the
  // angle, and on return it holds the sweep in degrees.
  const bool arcLength = arcRadius && *arcRadius > 0;
  const tagBLINE& l0 = w.measuredLines[0];
  const tagBLINE& l1 = w.measuredLines[1];
  // The picks in the order given; a negative index names them the other
  // way round.
  tagBPOINT a = w.vertices[0], b = w.vertices[1];
  // Exchanging the picks selects the other arc: picks at 0 and 90 degrees give a sweep of 90,
  // exchanged they give 270.
  if (pickIndex < 0) std::swap(a, b);
  tagBPOINT centre;
  if (!GeoIntersectInfiniteLines(&l0, &l1, &centre)) {
    // Parallel lines have no vertex, so an angle cannot be measured. An arc length still can, with
    // the first line's start as the centre.
    if (!arcLength) return -1;
    centre = l0.p1;
  }
  const double r = GeoDistance(&centre, &a);
  // Written as a negation so that a NaN radius is refused along with zero.
  if (!(r > 0)) return -1;
  const double start = GeoNormalizeAngle(GeoAngleTo(&centre, &a));
  const double endAngle = GeoNormalizeAngle(GeoAngleTo(&centre, &b));
  // The first pick sets the radius; the second gives only its direction and is moved onto the same
  // circle, so that its head lies on the arc.
  b = {centre.x + r * std::cos(endAngle * kRad), centre.y + r * std::sin(endAngle * kRad)};
  // Normalising handles an arc that crosses 0: from 350 to 20 the difference is -330, which
  // becomes 30. Two picks in the same direction would give 0 and are taken as a full circle.
  double sweep = GeoNormalizeAngle(endAngle - start);
  if (sweep < 1e-9) sweep = 360;

  FigInitDim(out);
  doc.FillFigHead(&out->head);
  out->dimArc = {centre.x, centre.y, r, start, sweep};
  const int kind = arcLength ? s.Arrow_Type[2] : s.Arrow_Type[3];
  const int dir = CtrlHeld(env) ? 2 : 1;
  DimPlaceArrowheadAngular(out, 0, kind, dir, a, env.dims);
  DimPlaceArrowheadAngular(out, 1, kind, dir, b, env.dims);
  DimNormalizeArc(out);

  // The value text on the ray through the arc's middle.
  const double mid = (start + sweep / 2) * kRad;
  out->text.format = static_cast<std::uint8_t>(CurrentFormat(env));
  out->text.pos = {centre.x + (r + s.Gap) * std::cos(mid), centre.y + (r + s.Gap) * std::sin(mid)};
  // The text runs along the tangent. With the arc's middle at 45 degrees the angle is 315, which
  // reads upright from its bottom edge. With the middle at 270 it is 180, so the text is turned to
  // 0 and hangs from its top edge, still outside the arc.
  double angle = GeoNormalizeAngle(start + sweep / 2 - 90);
  out->text.hAlign = kTaCentre;
  out->text.lineSpacing = -1;
  if (angle >= 270 || angle < 90) {
    out->text.vAlign = kTaBottom;
  } else {
    out->text.vAlign = kTaTop;
    angle = GeoNormalizeAngle(angle + 180);
  }
  out->text.angle = angle;
  std::string value;
  if (arcLength) {
    const double scale = doc.m_dCurScale != 0 ? doc.m_dCurScale : 1.0;
    // The length uses the radius passed in, not the one picked for the dimension arc: radius 10
    // over 90 degrees gives about 15.7 before scaling.
    value = DimFinishValueText(MeasFormatScaled(env.numbers, s.Unders[1], false,
                                                *arcRadius * sweep * 3.1415926535 / 180, scale),
                               env.dims);
    *arcRadius = sweep;
  } else {
    value = DimFormatAngularValue(out, env.dims);
  }
  out->value = value;
  out->textKind = DIM_TEXT_COMPOSED;
  // The record leaves here without extension lines; AngDimSetExtLines fills them in.
  DimClearEnd(out, 0);
  DimClearEnd(out, 1);
  out->dimKind = DIM_ANGULAR;
  if (!FigDimBuildText(out)) return -1;
  doc.TextRecomputeWidth(&out->text, nullptr);
  out->head.link = DimNewGroupFor(env, 0);
  // With Make on the link is 0, which is a success without a group. Only a negative result means
  // failure.
  return out->head.link;
}

void AngDimSetExtLines(DimBuildEnv& env, tagFIGANGDIM* rec, double a, double s,
                       const tagBLINE lines[2]) {
  // Each line starts at distance s from the centre and overshoots a by Length[0], on whichever
  // side a lies. With Length[0] 2 and a 50, s 20 gives a line from 20 to 52, and s 60 one from 60
  // to 48.
  const double e = a > s ? a + env.settings.Length[0] : a - env.settings.Length[0];
  const tagBPOINT centre{rec->dimArc.cx, rec->dimArc.cy};
  for (int i = 0; i < 2; ++i) {
    // Along line i away from the centre: toward its farther end.
    const tagBLINE& l = lines[i];
    const tagBPOINT far = GeoDistance(&centre, &l.p1) > GeoDistance(&centre, &l.p2) ? l.p1 : l.p2;
    const double d = GeoDistance(&centre, &far);
    // A line shrunk to the centre has no direction, so the x direction stands in and the division
    // by zero is avoided.
    const double ux = d > 0 ? (far.x - centre.x) / d : 1, uy = d > 0 ? (far.y - centre.y) / d : 0;
    rec->extLine[i] = {{centre.x + ux * s, centre.y + uy * s},
                       {centre.x + ux * e, centre.y + uy * e}};
    rec->endGiven[i] = 1;
    rec->endPoint[i] = centre;
  }
  rec->extShown[0] = 1;
  // On a full circle both extension lines would point the same way, so the second is hidden.
  rec->extShown[1] = rec->dimArc.sweep >= 360 ? 0 : 1;
}

int AngDimCommit(DimBuildEnv& env, tagFIGANGDIM* rec, int plain) {
  CDrawDoc& doc = env.doc;
  // FillFigHead rewrites the head, so the group that AngDimBuild chose is saved and put back.
  const int link = rec->head.link;
  doc.FillFigHead(&rec->head);
  rec->head.link = link;
  if (env.settings.Make) {
    int group = link;
    // With plain set the value stays inside the record. Otherwise it is written as a separate
    // text, and a new group joins the two; the text must go out before it is cleared from the
    // record.
    if (!plain) {
      group = doc.NewGroupStep();
      if (rec->text.text && !rec->text.text.empty())
        DimEmitText(env, rec->text, rec->text.text.str(), group, &rec->head);
      FigDimClearText(rec);
      rec->textKind = DIM_TEXT_NONE;
      Status(env, kStrArcLengthNote, 0);
    }
    rec->head.link = group;
    DimPrimitiveAttrs(env, DimRow::Figure, nullptr, &rec->head);
    const int i = doc.AppendAngDim(rec, false);
    if (i < 0) return 0;
    doc.RecordAngDimChange(UNDO_ADDED, i);
    return 1;
  }
  env.firstNewLine = doc.m_Lines.Size();
  const int ok = DimEmitAngular(env, *rec, link);
  // Once the primitives are written the record is released, so the caller must not use its
  // contents afterwards.
  FigFreeDim(rec);
  return ok;
}

// ---- leaders and balloons ----------------------------------------------------------------------

namespace {

constexpr int kCmdLeader = 32850;
constexpr int kCmdBalloon = 32851;
constexpr int kCmdLeaderContinuous = 33356;
constexpr int kCmdBalloonContinuous = 33357;

// Steps d from p relative to the axis: 0 backwards, 1 forwards, 2 a quarter turn left, 3 a quarter
// turn right. With axis 0 these are left, right, up and down.
tagBPOINT InDirection(const tagBPOINT& p, int direction, double d, double axis) {
  double a = axis;
  if (direction == 0) a += 180;
  else if (direction == 2) a += 90;
  else if (direction == 3) a -= 90;
  return {p.x + d * std::cos(a * kRad), p.y + d * std::sin(a * kRad)};
}

}  // namespace

// Fills a leader, or a balloon when leader is 0; in that case out must really point to a
// tagFIGBALLOON, because it is cast to one below. Returns the group, which may be 0, or -1 on
// failure.
int LeaderBuild(DimBuildEnv& env, tagFIGLEADER* out, int direction, int leader) {
  CDrawDoc& doc = env.doc;
  const DimBuildSettings& s = env.settings;
  const DimWork& w = env.work;
  try {
    std::vector<tagBPOINT> v = w.vertices;
    // The throw leads to the common failure path, which clears the picks and returns -1, just as
    // for an exception from an allocation.
    if (v.size() < 2) throw std::invalid_argument("leader");
    const bool continuous =
        w.leaderCommand == kCmdLeaderContinuous || w.leaderCommand == kCmdBalloonContinuous;
    const bool along = leader && s.Text_L != 2;
    const double axis = env.axisAngle;
    tagBLINE last{v[v.size() - 2], v.back()};
    const double a = GeoLineAngle(&last);
    // A continuous command adds one more segment in the direction of the last. last is renewed
    // afterwards because the text offset is taken from its end.
    if (continuous && s.LengthX_L > 0) {
      const tagBPOINT e{v.back().x + s.LengthX_L * std::cos(a * kRad),
                        v.back().y + s.LengthX_L * std::sin(a * kRad)};
      v.push_back(e);
      last = {v[v.size() - 2], v.back()};
    }
    const tagBPOINT end = v.back();

    FigInitTextAttr(&out->text);
    out->text.format = static_cast<std::uint8_t>(CurrentFormat(env));
    out->text.text = w.text;
    out->text.lineSpacing = -1;
    double textAngle = axis;
    tagBPOINT base = end;
    std::uint8_t hAlign = kTaLeft, vAlign = kTaBottom;
    if (!leader) {
      // The text stands in the balloon.
      hAlign = kTaCentre;
      vAlign = kTaMiddle;
      // The centre lies one balloon radius beyond the end, so the circle just touches the leader
      // line.
      base = continuous ? tagBPOINT{end.x + s.Balloon * std::cos(a * kRad),
                                    end.y + s.Balloon * std::sin(a * kRad)}
                        : w.balloonCentre;
      textAngle = continuous ? 0 : axis;
    } else if (continuous) {
      if (s.Text_L == 2) {
        base = end;
        textAngle = GeoNormalizeAngle(a + (direction == 1 ? 180 : 0));
        vAlign = kTaMiddle;
      } else {
        tagBLINE off;
        const int side = s.Text_L == 0 ? GEO_SIDE_LEFT : GEO_SIDE_RIGHT;
        GeoOffsetLine(&last, side, s.Gap, &off);
        base = off.p2;
        textAngle = GeoNormalizeAngle(a);
        vAlign = s.Text_L == 0 ? kTaBottom : kTaTop;
      }
    } else {
      const bool vertical = direction == 2 || direction == 3;
      textAngle = vertical ? axis + 90 : axis;
      if (s.Text_L == 2) {
        base = InDirection(end, direction, s.Gap, axis);
        vAlign = kTaMiddle;
        // Text beside a line going backwards or downwards is right-aligned, so that it ends at the
        // base point and does not run back over the leader.
        hAlign = (direction == 0 || direction == 3) ? kTaRight : kTaLeft;
      } else {
        // Above (left of upright lines) or below the last segment.
        const int up = vertical ? 0 : 2;
        const int down = vertical ? 1 : 3;
        base = InDirection(end, s.Text_L == 0 ? up : down, s.Gap, axis);
        vAlign = s.Text_L == 0 ? kTaBottom : kTaTop;
        hAlign = (direction == 0 || direction == 3) ? kTaRight : kTaLeft;
      }
    }
    out->text.pos = base;
    out->text.angle = GeoNormalizeAngle(textAngle);
    out->text.hAlign = hAlign;
    out->text.vAlign = vAlign;
    // The width needs the string and format set above, and the extension of the line below relies
    // on it.
    doc.TextRecomputeWidth(&out->text, nullptr);
    out->hasText = 1;
    if (along) {
      // The line runs on under the whole text.
      const double width = out->text.width;
      if (continuous) {
        // The last vertex is moved, not a new one added, so the vertex count stays the same.
        v.back() = {end.x + width * std::cos(a * kRad), end.y + width * std::sin(a * kRad)};
      } else {
        v.back() = InDirection(end, direction, width, axis);
      }
    }
    out->vertices = v;
    out->vertexCount = static_cast<std::int32_t>(v.size());
    ClearPicks(env);
    // The head follows the vertices, which therefore have to be in place first. A size of -1 asks
    // for the kind's default.
    LeaderSetArrowhead(out, s.Arrow_Type[4], -1, env.dims);
    if (!leader) {
      auto* balloon = static_cast<tagFIGBALLOON*>(out);
      balloon->balloon = {base.x, base.y, s.Balloon, 0, 360};
    }
    // This condition must match the tests in LeaderCommit and BalloonCommit. If they differed, a
    // figure written as primitives could be left without a group.
    const bool keep = s.Make && (leader ? s.Make_Label : s.Make_Balloon);
    out->head.link = DimNewGroupFor(env, keep ? 0 : 99);
    return out->head.link;
  } catch (const std::exception&) {
    ClearPicks(env);
    return -1;
  }
}

int LeaderCommit(DimBuildEnv& env, tagFIGLEADER* rec) {
  CDrawDoc& doc = env.doc;
  const int link = rec->head.link;
  doc.FillFigHead(&rec->head);
  rec->head.link = link;
  if (env.settings.Make && env.settings.Make_Label) {
    DimPrimitiveAttrs(env, DimRow::Figure, nullptr, &rec->head);
    const int i = doc.AppendLeader(nullptr, rec, true);
    if (i < 0) return 0;
    doc.RecordLeaderChange(UNDO_ADDED, i);
    return 1;
  }
  env.firstNewLine = doc.m_Lines.Size();
  return LeaderEmit(env, *rec, link);
}

int BalloonCommit(DimBuildEnv& env, tagFIGBALLOON* rec) {
  CDrawDoc& doc = env.doc;
  const int link = rec->head.link;
  doc.FillFigHead(&rec->head);
  rec->head.link = link;
  if (env.settings.Make && env.settings.Make_Balloon) {
    DimPrimitiveAttrs(env, DimRow::Figure, nullptr, &rec->head);
    const int i = doc.AppendBalloon(nullptr, rec, true);
    if (i < 0) return 0;
    doc.RecordBalloonChange(UNDO_ADDED, i);
    return 1;
  }
  env.firstNewLine = doc.m_Lines.Size();
  return BalloonEmit(env, *rec, link);
}

int JwArrowToLines(DimBuildEnv& env, const tagBPOINT& pt, double angle, double size, int jwKind,
                   int group) {
  const int kind = ArrowKindFromJw(jwKind);
  if (kind == 0) return 0;
  tagBPOINT outline[DIM_OUTLINE_MAX]{};
  tagBCIRC circles[2]{};
  // The outline is built from the adjusted size, but the emitter gets the original one, which it
  // reads only for the point mark, where it resolves a negative size itself.
  const double built = ArrowBuildSize(kind, size, env.dims);
  const int count =
      ArrowheadBuildShape(kind, 0, pt, DIM_ARROW_OUTSIDE, angle, built, outline, circles, env.dims);
  env.firstNewLine = env.doc.m_Lines.Size();
  return DimEmitArrowhead(env, kind, size, pt, outline, count, circles, group, nullptr);
}

}  // namespace tv
