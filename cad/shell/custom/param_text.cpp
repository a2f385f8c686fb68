/*
 * Converts the settings of a command to a comma-separated text and back. CmdExchangeParamText
 * looks up the command's Row, splits its format into fields and reaches each value through a slot
 * name such as "32799.0". ParamValues resolves a slot either to a bound program setting or to a
 * value it keeps itself. Rows that name the same slot share one setting, and so do slots bound to
 * the same variable. BindProgram has to run before slots reach the program's settings; the
 * exchange does this itself when the context brings a program but no values of its own.
 */
#include "cad/shell/custom/param_text.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <type_traits>
#include <string_view>
#include <utility>
#include <vector>

#include "cad/annotation/hatch_settings.h"
#include "cad/annotation/text_edit_commands.h"
#include "cad/commands/align_commands.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/program_settings.h"
#include "cad/commands/arc_commands.h"
#include "cad/commands/circle_options.h"
#include "cad/commands/cleanup_commands.h"
#include "cad/commands/cloud_commands.h"
#include "cad/commands/corner_commands.h"
#include "cad/commands/curve_options.h"
#include "cad/commands/delete_commands.h"
#include "cad/commands/ellipse_options.h"
#include "cad/commands/explode_commands.h"
#include "cad/commands/extend_commands.h"
#include "cad/commands/line_options.h"
#include "cad/commands/measure_commands.h"
#include "cad/commands/move_commands.h"
#include "cad/commands/offset_commands.h"
#include "cad/commands/point_options.h"
#include "cad/commands/shape_options.h"
#include "cad/commands/stretch_commands.h"
#include "cad/commands/trim_commands.h"
#include "cad/layers/attr_engine.h"
#include "cad/parts/part_placement.h"

namespace tv {

namespace {

// What sets a row apart: kTextFormat takes its first value from the context instead of a slot,
// kHatch scales its pitches and ends with the scale, and kArrow has a long and a short form.
enum RowKind { kPlain, kTextFormat, kHatch, kArrow };

// One row of the table: the ids whose settings a text describes, the ids
// mapped onto them (each to the canonical id it belongs to), the written
// format and the slots other rows share.
struct Row {
  // The first id names the slots of the whole row: 32799 and 33168 both use "32799.0" to
  // "32799.4".
  std::vector<unsigned> canonical;
  std::vector<std::pair<unsigned, unsigned>> mapped{};  // id → canonical id
  const char* format;
  RowKind kind = kPlain;
  // Positions not listed here use the row's own slots.
  std::vector<std::pair<int, const char*>> shared{};  // position → slot
};

// Pairs each of the ids with one canonical id, for use as a row's mapped list.
std::vector<std::pair<unsigned, unsigned>> To(unsigned canonical, std::initializer_list<unsigned> ids) {
  std::vector<std::pair<unsigned, unsigned>> r;
  for (unsigned id : ids) r.emplace_back(id, canonical);
  return r;
}

// Needed for rows with several canonical ids, whose mapped ids split between them: 32844 belongs
// to 32843, but 32848 to 32847.
std::vector<std::pair<unsigned, unsigned>> Join(std::vector<std::pair<unsigned, unsigned>> a,
                                                const std::vector<std::pair<unsigned, unsigned>>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The first value of every move and copy row is one setting.
constexpr const char* kMoveFirst = "move.0";

// Built on the first call and unchanged afterwards, so the Row pointers that Find returns stay
// valid. The order of the fields in a format is the order in the text; changing it breaks texts
// already written and the slot numbers used in BindProgram.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {{32799, 33168}, {}, "%g,%g,%g,%g,%d"},
      {{32800}, {}, "%g,%g,%g,%g,%g", kPlain,
       {{0, "32799.0"}, {1, "32799.1"}, {2, "32799.2"}, {3, "32799.3"}}},
      {{32801}, {}, "%d"},
      {{32804}, To(32804, {32992}), "%g,%d,%g,%d"},
      {{32805}, To(32805, {33177}), "%d,%g,%d,%d"},
      {{32806}, To(32806, {32932}), "%d,%g,%g"},
      {{32807}, To(32807, {33487}), "%d,%g,%g"},
      {{32808}, {}, "%d,%d"},
      {{32809}, To(32809, {32984}), "%d,%d"},
      {{32810}, To(32810, {33199}), "%d,%g"},
      {{32812}, To(32812, {32813}), "%d,%g,%g,%d,%d,%d"},
      {{32814}, To(32814, {33180}), "%g,%d,%d,%g,%d,%d"},
      {{32815}, To(32815, {32816}), "%d"},
      {{32823}, To(32823, {32831, 32832, 32833, 32834, 32835, 32933}), "%d,%d,%d,%g,%g,%g,0,%d,%g",
       kHatch, {{3, "hatch.pitch1"}, {4, "hatch.pitch2"}}},
      {{32836}, To(32836, {32837}), "%d,%g,%g,%g"},
      {{32838}, {}, "%g,%d"},
      {{32840}, {}, "%g"},
      {{32843, 32847}, Join(To(32843, {32844}), To(32847, {32848})), "%d,%d,%d,%g,%g,%g,%d", kTextFormat},
      {{32845}, To(32845, {32846}), "%d,%d,%g", kTextFormat},
      {{32849}, {}, "%d,%d,%d,%d", kTextFormat},
      {{32850}, To(32850, {33356}), "%d,%g,%g,%g,%d,%d,%d,%d", kTextFormat},
      {{32851}, To(32851, {33357}), "%d,%g,%g,%g,%g,%d,%d", kTextFormat},
      {{32853}, To(32853, {33222, 33354, 33355}), "%d,%d,%d", kTextFormat},
      {{32854, 32856, 33291}, {}, "%d"},
      {{32857}, {}, "%g"},
      {{32858}, To(32858, {32859, 32860}), "%d"},
      {{32861}, {}, "%d,%g,%g,%g,%d"},
      {{32863}, {}, "%d,%g,%d", kPlain, {{0, "32861.0"}}},
      {{32872}, To(32872, {33155}), "%d,%d,%g,%g", kTextFormat},
      {{32873}, {}, "%d,%d,%g", kTextFormat},
      {{32874}, {}, "%d"},
      {{32877}, {}, "%d"},
      {{32881}, {}, "%x"},
      {{32882}, {}, "%x"},
      {{32894, 32895}, {}, "%d,%g,%g,%g,%d,%g", kPlain, {{0, kMoveFirst}}},
      {{32896, 32897}, {}, "%d,%d,%g,%g", kPlain, {{0, kMoveFirst}}},
      {{32898, 32899}, Join(To(32898, {33175}), To(32899, {33176})), "%d,%d,%d,%g", kPlain,
       {{0, kMoveFirst}}},
      {{32900, 32901}, Join(To(32900, {33504}), To(32901, {33505})), "%d,%d,%g,%g,%d,%d", kPlain,
       {{0, kMoveFirst}}},
      {{32902, 32903}, Join(To(32902, {32904, 33159}), To(32903, {32905, 33160})), "%d,%d", kPlain,
       {{0, kMoveFirst}}},
      {{32906}, {}, "%g"},
      {{32908}, To(32908, {32909}), "%d,%g,%g,%g,%g"},
      {{32911}, To(32911, {32852, 33162, 33163}), "%d,%d,%d,%g", kTextFormat},
      {{32916}, To(32916, {33378, 33379}), "%d"},
      {{32918}, {}, "%g,%g,%g,%d,%d"},
      {{32922, 32960}, {}, "%d,%d,%g,%d,%g,%d,%g"},
      {{32928}, To(32928, {32946}), "%d"},
      {{32934}, To(32934, {32935, 33380, 33381}), "%d"},
      {{32939}, To(32939, {32940, 32941, 32942}), "%d"},
      {{32955}, To(32955, {32956}), "%d,%g,%g,%g,%g,%g"},
      {{32957}, To(32957, {33164, 33212}), "%d,%d,%d,%d"},
      {{32961}, {}, "%d,%d,%g,%g"},
      {{32962}, To(32962, {32963, 32964, 32965}), "%d,%d,%g,%g,%g,%d"},
      {{32967}, {}, "%d"},
      {{32971}, {}, "%g,%d"},
      {{32976}, {}, "%g,%g,%g,%d,%d", kPlain, {{0, "32918.0"}, {1, "32918.1"}, {2, "32918.2"}}},
      {{32977}, {}, "%d"},
      {{32978}, {}, "%d,%d"},
      {{33022}, {}, "%d", kTextFormat},
      {{33073}, To(33073, {32936, 32937, 32938, 32949}), "%d,%d"},
      {{33074}, {}, "%d,%d,%g,%g,%g,%g", kHatch, {{2, "hatch.pitch1"}, {3, "hatch.pitch2"}}},
      {{33076}, {}, "%d,%g"},
      {{33140}, To(33140, {33141}), "%d,%g,%g,%d,%d", kArrow},
      {{33142}, To(33142, {33143}), "%d,%d,%g,%g,%g,%d", kTextFormat},
      {{33158}, To(33158, {33393}), "%d"},
      {{33190}, {}, "%d,%g"},
      {{33193}, To(33193, {33396}), "%d"},
      {{33211}, {}, "%g,%g,%d,%d"},
      {{33216}, {}, "%d,%d"},
      {{33218}, To(33218, {33219, 33220}), "%d"},
      {{33221}, To(33221, {33507}), "%d"},
      {{33361}, To(33361, {33501}), "%d"},
      {{33398}, To(33398, {33441}), "%d"},
      {{33399}, To(33399, {33400, 33401}), "%d,%d,%g,%g"},
      {{33413}, {}, "%d"},
      {{33446}, To(33446, {33447}), "%d,%g"},
      {{33459}, To(33459, {33460, 33461, 33462, 33463}), "%d,%d,%g,%g", kPlain,
       {{2, "32918.0"}, {3, "32918.1"}}},
      {{33464}, To(33464, {33465, 33466, 33467}), "%d,%d"},
      {{33498}, To(33498, {33499}), "%d,%g,%g"},
  };
  return rows;
}

// The row of an id and the id's canonical id; null when the id is not in the table.
const Row* Find(unsigned id, unsigned* canonical) {
  // The canonical id found can differ from the one that names the slots: 32848 yields 32847, while
  // its row's slots begin with "32843.".
  for (const Row& r : Rows()) {
    for (unsigned c : r.canonical)
      if (c == id) {
        *canonical = c;
        return &r;
      }
    for (const auto& [m, c] : r.mapped)
      if (m == id) {
        *canonical = c;
        return &r;
      }
  }
  return nullptr;
}

// The fields of a written format: 'd', 'g', 'x', or '0' for a literal 0.
std::vector<char> Fields(std::string_view format) {
  std::vector<char> f;
  std::size_t pos = 0;
  // The test is <= so that an empty last field still counts; after the last field pos is size + 1,
  // which ends the loop. An empty format gives one '0' field, so the result is never empty.
  while (pos <= format.size()) {
    std::size_t end = format.find(',', pos);
    if (end == std::string_view::npos) end = format.size();
    const std::string_view field = format.substr(pos, end - pos);
    // Only a two-character field beginning with % is a conversion: "%g,0,%d" gives 'g', '0', 'd'.
    f.push_back(field.size() == 2 && field[0] == '%' ? field[1] : '0');
    pos = end + 1;
  }
  return f;
}

std::string SlotOf(const Row& r, int position) {
  // A shared slot wins over the row's own: for 32800, position 0 gives "32799.0" and position 4,
  // which is not listed, gives "32800.4".
  for (const auto& [p, slot] : r.shared)
    if (p == position) return slot;
  return std::to_string(r.canonical.front()) + "." + std::to_string(position);
}

void AppendInt(std::string* out, long long v) {
  // A 64-bit value needs at most 20 characters with its sign, so to_chars cannot run out of room
  // and its error code is not looked at.
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  out->append(buf, res.ptr);
}

void AppendReal(std::string* out, double v) {
  char buf[64];
  // General format with precision 6 writes what printf's %g would in the C locale: 2.50 becomes
  // "2.5" and 1234567 becomes "1.23457e+06". Digits beyond the sixth are lost in a round trip.
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  out->append(buf, res.ptr);
}

// Lower-case digits without a 0x prefix; the scanner accepts the text with or without one.
void AppendHex(std::string* out, std::uint32_t v) {
  char buf[16];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, 16);
  out->append(buf, res.ptr);
}

// Scans the values of a text in the order of its fields, up to the first
// one that does not match (scanf's way: blanks before a number skipped,
// the commas matched exactly).
class TextScanner {
 public:
  explicit TextScanner(std::string_view s) : s_(s) {}
  // Reads one value of the given field type into *v and moves past it. False means that the text
  // ended or did not match; the caller has to stop there, since a comma may already have been
  // consumed.
  bool Next(char type, double* v) {
    if (!first_) {
      // The comma has to follow the previous number directly, so "1 ,2" ends after the 1 while "1,
      // 2" gives both. A fraction in a 'd' field ends the scan in the same way: "3.7" gives 3, and
      // the next call finds a point instead of a comma.
      if (pos_ >= s_.size() || s_[pos_] != ',') return false;
      ++pos_;
    }
    first_ = false;
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    const char* b = s_.data() + pos_;
    const char* e = s_.data() + s_.size();
    // The sign is taken off by hand because from_chars refuses a plus and, for the unsigned type
    // used below, a minus too.
    bool neg = false;
    if (b < e && (*b == '+' || *b == '-')) {
      neg = *b == '-';
      ++b;
    }
    if (type == 'g') {
      double x = 0;
      const auto r = std::from_chars(b, e, x);
      // from_chars also understands "inf" and "nan"; neither may get into a setting.
      if (r.ec != std::errc() || !std::isfinite(x)) return false;
      *v = neg ? -x : x;
      pos_ = static_cast<std::size_t>(r.ptr - s_.data());
      return true;
    }
    int base = 10;
    // A literal field is scanned like a hexadecimal one: its value is dropped later, but it has to
    // be consumed to keep the following fields in step.
    if (type == 'x' || type == '0') {
      base = 16;
      // The prefix is skipped only when something follows it; a bare "0x" is read as 0 and leaves
      // the scan at the x.
      if (e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X')) b += 2;
    }
    unsigned long long x = 0;
    const auto r = std::from_chars(b, e, x, base);
    if (r.ec != std::errc() || x > 0xFFFFFFFFull) return false;
    // Keeps a 'd' value within 32-bit int: 2147483647 and -2147483648 pass, 2147483648 does not. A
    // double holds all these values exactly.
    if (type == 'd' && x > 0x7FFFFFFFull + (neg ? 1 : 0)) return false;
    *v = neg ? -static_cast<double>(x) : static_cast<double>(x);
    pos_ = static_cast<std::size_t>(r.ptr - s_.data());
    return true;
  }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
  bool first_ = true;
};

// A command's own copy of a setting that its option bar also shows: both
// take a loaded value, so the bar does not put the old one back.
template <class T, class U>
void BindWithBar(ParamValues& v, const std::string& slot, T* setting, U* bar) {
  // Reading asks the command's setting alone; the bar's copy is only written. The lambdas keep
  // both raw pointers, so the two variables must live as long as the binding is used.
  v.BindFunctions(
      slot, [setting] { return static_cast<double>(*setting); },
      [setting, bar](double x) {
        // Slots carry doubles, so integer targets get the rounded value, while the other branch
        // stores it as it is.
        if constexpr (std::is_integral_v<T>) *setting = static_cast<T>(std::lround(x));
        else *setting = x;
        if constexpr (std::is_integral_v<U>) *bar = static_cast<U>(std::lround(x));
        else *bar = x;
      });
}

// True also guarantees that drawingScale can be called, which the callers rely on without a check
// of their own. Without a hatchScaleOn callback the scale counts as off.
bool HatchScaled(const ParamContext& ctx) {
  return ctx.hatchScaleOn && ctx.hatchScaleOn() && ctx.drawingScale;
}

}  // namespace

// A binding comes before a stored value, and an unknown slot reads as 0, so a text can be written
// before anything was ever set.
double ParamValues::Get(const std::string& slot) const {
  if (auto b = bound_.find(slot); b != bound_.end()) {
    if (auto* pi = std::get_if<int*>(&b->second)) return **pi;
    if (auto* pd = std::get_if<double*>(&b->second)) return **pd;
    // The variant's remaining case; a binding without a getter reads as 0.
    const Accessors& a = std::get<Accessors>(b->second);
    return a.get ? a.get() : 0.0;
  }
  auto it = own_.find(slot);
  return it == own_.end() ? 0.0 : it->second;
}

// Writes through to the bound setting, rounding for an int: 2.5 becomes 3. An unbound slot is
// created in own_ on its first write.
void ParamValues::Set(const std::string& slot, double v) {
  if (auto b = bound_.find(slot); b != bound_.end()) {
    if (auto* pi = std::get_if<int*>(&b->second))
      **pi = static_cast<int>(std::lround(v));
    else if (auto* pd = std::get_if<double*>(&b->second))
      **pd = v;
    else if (const Accessors& a = std::get<Accessors>(b->second); a.set)
      a.set(v);
    // Returns even when the binding has no setter, so that a bound slot does not also get a copy
    // in own_ from here.
    return;
  }
  own_[slot] = v;
}

// Tells a slot that holds 0 from one that is unknown, which Get cannot do.
bool ParamValues::Has(const std::string& slot) const {
  return bound_.count(slot) != 0 || own_.count(slot) != 0;
}

// Connects slots to the variables of the given program. Pointers and references into it are kept,
// so it must outlive the use of these values. Slots not bound here, such as "32799.3" or
// "32804.1", still survive a load and a later write because Set keeps them in own_.
void ParamValues::BindProgram(ProgramSettings& program) {
  // The exchange calls this each time it binds for itself; for the program already bound nothing
  // is left to do.
  if (boundProgram_ == &program) return;
  boundProgram_ = &program;
  ParamValues& v = *this;
  OptionValues& ov = program.options;
  OptionCommandSettings& oc = program.optionCommands;
  ShapeSettings& shape = program.shape;
  CornerSettings& corner = program.corner;
  EditSettings& edit = program.edit;
  MeasureSettings& measure = program.measure;
  // Layer and attribute flags, the group command last chosen.
  v.BindInt("32881.0", &program.attrCommands.changeFlags);
  v.BindInt("32882.0", &program.attrCommands.takeFlags);
  v.BindInt("32939.0", &program.attrCommands.groupMode);
  // Corners: chamfer (change-first, length, angle, second length, method)
  // and round corner (change-first, radius, reverse); cut; explode.
  v.BindInt("32861.0", &corner.CornerChangeFirst);
  v.BindDouble("32861.1", &corner.ChamferLength);
  v.BindDouble("32861.2", &corner.ChamferAngle);
  v.BindDouble("32861.3", &corner.ChamferLength2);
  v.BindInt("32861.4", &corner.ChamferMethod);
  // Position 0 of 32863 is absent here because its row shares "32861.0", so the change-first flag
  // is one setting for both corner commands.
  v.BindDouble("32863.1", &corner.RoundRadius);
  v.BindInt("32863.2", &corner.RoundReverse);
  v.BindInt("32978.0", &edit.CutOutside);
  v.BindInt("32978.1", &edit.CutAllFigures);
  v.BindInt("33193.0", &edit.ExplodeToPolyline);
  // Figure memory's kind; the clean-up's join and length.
  v.BindInt("33158.0", &ov.nFigureMemoryKind);
  v.BindInt("33190.0", &ov.nCleanupKind);
  v.BindDouble("33190.1", &ov.cleanupLength);
  // Lines: two-point (and continuous) line offsets, angle step and
  // envelope; the continuous line's corner radius; the others' bars.
  v.BindDouble("32799.0", &ov.linePair[0]);
  v.BindDouble("32799.1", &ov.linePair[1]);
  v.BindDouble("32799.2", &oc.DragAnglePitch);
  // The same variable is bound to "32812.5" below, so loading either command's text changes the
  // envelope flag for both.
  v.BindInt("32799.4", &ov.bEnvelope);
  // The first four values of 32800 are slots of 32799; only the fifth is its own.
  v.BindDouble("32800.4", &ov.cornerRadius);
  v.BindInt("32801.0", &ov.nHvLineDirection);
  v.BindDouble("32804.0", &ov.parallelDistance);
  v.BindDouble("32804.2", &ov.doubleLineWidth);
  v.BindInt("32804.3", &ov.nParallelMethod);
  v.BindInt("32805.0", &ov.copyCount);
  v.BindDouble("32805.1", &ov.copyInterval);
  v.BindInt("32805.2", &ov.bThroughPoint);
  v.BindInt("32805.3", &ov.bCopyContinuous);
  BindWithBar(v, "32806.1", &edit.OffsetDistance1, &ov.offsetPair[0]);
  BindWithBar(v, "32806.2", &edit.OffsetDistance2, &ov.offsetPair[1]);
  v.BindInt("32807.0", &ov.bTwoPointAngle);
  v.BindDouble("32807.1", &oc.AngleLineAngle);
  v.BindDouble("32807.2", &ov.angleLineLength);
  v.BindInt("32808.0", &ov.divisionCount);
  v.BindInt("32808.1", &ov.bBothEnds);
  v.BindInt("32809.0", &ov.midLineCount);
  v.BindInt("32809.1", &ov.bAngleDivision);
  v.BindInt("32810.0", &ov.bTangentAngle);
  v.BindDouble("32810.1", &ov.tangentAngle);
  // Rectangles, regular polygons, triangles.
  BindWithBar(v, "32812.0", &shape.RectangleBySides, &ov.bRectCoord);
  BindWithBar(v, "32812.1", &shape.RectangleWidth, &ov.rectSize[0]);
  BindWithBar(v, "32812.2", &shape.RectangleHeight, &ov.rectSize[1]);
  BindWithBar(v, "32812.3", &shape.RectangleAnchor, &ov.nRectAnchor);
  // ShapeAsLines also stands behind "32814.5", but each of the two slots updates a bar field of
  // its own.
  BindWithBar(v, "32812.4", &shape.ShapeAsLines, &ov.bRectSegments);
  v.BindInt("32812.5", &ov.bEnvelope);
  BindWithBar(v, "32814.0", &shape.PolygonSize, &ov.polygonRadius);
  BindWithBar(v, "32814.1", &shape.PolygonSizeIsSide, &ov.bPolygonSizeIsSide);
  BindWithBar(v, "32814.2", &shape.PolygonCorners, &ov.polygonCorners);
  BindWithBar(v, "32814.3", &shape.PolygonStartAngle, &ov.polygonStartAngle);
  BindWithBar(v, "32814.4", &shape.PolygonUseStartAngle, &ov.bPolygonStartAngle);
  BindWithBar(v, "32814.5", &shape.ShapeAsLines, &ov.bPolygonSegments);
  BindWithBar(v, "32815.0", &shape.TriangleBySides, &ov.bTriangleSide);
  // Circles, arcs, ellipses, curves, points.
  v.BindInt("32836.0", &ov.bCircleCoord);
  v.BindDouble("32836.1", &ov.circleRadius);
  v.BindDouble("32836.2", &ov.circleStartAngle);
  v.BindDouble("32836.3", &ov.circleOpenAngle);
  // The same radius as "32836.1": a text loaded for 32838 also changes the radius that 32836
  // writes.
  v.BindDouble("32838.0", &ov.circleRadius);
  v.BindInt("32838.1", &ov.bArcMode);
  v.BindInt("33218.0", &ov.nArcKind);
  v.BindInt("32955.0", &ov.bEllipseCoord);
  v.BindDouble("32955.1", &ov.ellipseAxes[0]);
  v.BindDouble("32955.2", &ov.ellipseAxes[1]);
  v.BindDouble("32955.3", &ov.ellipseAxisAngle);
  v.BindDouble("32955.4", &ov.ellipseStartAngle);
  v.BindDouble("32955.5", &ov.ellipseOpenAngle);
  v.BindInt("32962.0", &ov.nCurveType);
  v.BindInt("32962.1", &ov.curveDivision);
  v.BindDouble("32962.2", &ov.wave[0]);
  v.BindDouble("32962.3", &ov.wave[1]);
  v.BindDouble("32962.4", &ov.wave[2]);
  v.BindInt("32962.5", &ov.nClosedCurve);
  v.BindInt("32854.0", &ov.nMarkerKind);
  v.BindInt("32957.0", &ov.nDivisionTarget);
  // Shares the marker kind with "32854.0".
  v.BindInt("32957.1", &ov.nMarkerKind);
  v.BindInt("33399.0", &ov.nCloudType);
  v.BindInt("33399.1", &ov.nCloudConvex);
  v.BindDouble("33399.2", &ov.cloudChord);
  v.BindDouble("33399.3", &ov.cloudHeight);
  // Edits: extend, cut middle, envelope, stretch.
  BindWithBar(v, "32857.0", &edit.ExtendLength, &ov.stretchLength);
  BindWithBar(v, "32858.0", &edit.CutMiddleMode, &ov.nTrimKind);
  BindWithBar(v, "32877.0", &edit.EnvelopeLineTypes, &ov.envelopeLineKind[0]);
  v.BindInt("32908.0", &ov.bStretchCoord);
  // Move and copy: the copy count is every row's first value.
  v.BindInt(kMoveFirst, &ov.copyCount);
  // The slots carry the first id of the row, so these bindings serve 32895 as well; the same goes
  // for the pairs that follow.
  v.BindDouble("32894.1", &ov.freeMoveAngle);
  v.BindDouble("32894.2", &ov.freeMoveScale[0]);
  v.BindDouble("32894.3", &ov.freeMoveScale[1]);
  v.BindInt("32894.4", &ov.bMoveOrigin);
  v.BindDouble("32896.2", &ov.relativePair[0]);
  v.BindDouble("32896.3", &ov.relativePair[1]);
  v.BindInt("32898.1", &ov.bRotationAngle);
  v.BindDouble("32898.3", &ov.rotationAngle);
  v.BindInt("32900.1", &ov.bScaleRatio);
  v.BindDouble("32900.2", &ov.scaleRatio[0]);
  v.BindDouble("32900.3", &ov.scaleRatio[1]);
  v.BindInt("32900.4", &ov.bScaleXyEqual);
  v.BindInt("32902.1", &ov.nMirrorKind);
  v.BindDouble("32906.0", &ov.moveDistance);
  v.BindInt("32977.0", &ov.bRectCopyOrigin);
  v.BindInt("33076.0", &ov.nShearDirection);
  v.BindDouble("33076.1", &ov.shearAngle);
  v.BindInt("33216.0", &ov.nAlignMode);
  v.BindInt("33216.1", &ov.nFigureAlign);
  // Measuring and texts.
  BindWithBar(v, "33221.0", &measure.MeasureOnCircumference, &ov.bPointOnCircle);
  BindWithBar(v, "32874.0", &measure.TallySearch, &ov.bTextSearch);
  v.BindInt("32916.0", &ov.nTextEditMode);
  v.BindInt("32922.0", &ov.nTextMoveMethod);
  v.BindInt("32922.1", &ov.nTextAttach);
  v.BindInt("32961.0", &ov.nTextChangeMethod);
  v.BindInt("32967.0", &ov.nTextAlign);
  // Hatching: the sub-command, the pattern (before its pitches) and the angle.
  v.BindInt("32823.0", &program.hatch.nSubCommand);
  // Both hatch rows reach the current pattern through accessors, since it is looked up in the
  // option values at the time of the call and is no fixed variable.
  for (const char* slot : {"32823.1", "33074.0"})
    v.BindFunctions(
        slot, [&ov] { return static_cast<double>(CurrentHatchPattern(ov)); },
        [&ov](double x) { SetCurrentHatchPattern(ov, static_cast<int>(std::lround(x))); });
  // The angle is likewise looked up on each call; unlike the pattern it is not rounded.
  for (const char* slot : {"32823.5", "33074.4"})
    v.BindFunctions(
        slot, [&ov] { return CurrentHatchAngle(ov); },
        [&ov](double x) { SetCurrentHatchAngle(ov, x); });
  // Settings that live only in the option bar's values.
  v.BindInt("33464.0", &ov.nInsideCutWay);
  v.BindInt("32934.0", &ov.nScaleAreaOp);
  v.BindInt("33398.0", &ov.nHatchVertexOp);
  v.BindInt("33361.0", &ov.nLinkMode);
  v.BindInt("33459.0", &ov.nPatternKind);
  v.BindInt("33446.0", &ov.nSlantKind);
  v.BindDouble("33446.1", &ov.slantAngle);
  v.BindDouble("32971.0", &ov.parametricAngle);
  v.BindInt("33498.0", &ov.nProjectionMode);
  // Parts: the placement's angle and factors (shared with paste and
  // the figure pattern) and its reference position.
  BindWithBar(v, "32918.0", &program.part.PartAngle, &ov.partAngle);
  BindWithBar(v, "32918.1", &program.part.PartXFactor, &ov.partRatio[0]);
  BindWithBar(v, "32918.2", &program.part.PartYFactor, &ov.partRatio[1]);
  BindWithBar(v, "32918.3", &program.part.PartRefPosition, &ov.nPartAnchor);
  BindWithBar(v, "32918.4", &program.part.PartScaleTexts, &ov.bPasteTextSize);
  // The hatch commands' pitches are those of the current pattern.
  for (int i = 0; i < 2; ++i)
    v.BindFunctions(
        i == 0 ? "hatch.pitch1" : "hatch.pitch2",
        [i, &ov, &hatch = program.hatch] { return CurrentHatchSetting(ov, hatch).pitch[i]; },
        [i, &ov, &hatch = program.hatch](double x) {
          // The pattern is looked up when the value is stored. In both hatch formats the pattern
          // stands before the pitches, and the loader stores from left to right, so the pitches of
          // a text go to the pattern that the same text has just selected.
          GetHatchSettingAt(CurrentHatchPattern(ov), hatch)->pitch[i] = x;
        });
}

// Gives the slot behind one position of a command's text, or an empty string where no slot belongs
// to it: an unknown id, a position outside the format, a literal 0 or the leading text format. For
// 32823, position 3 gives "hatch.pitch1" and position 6 gives nothing.
std::string ParamSlot(unsigned id, int position) {
  unsigned canonical = 0;
  const Row* r = Find(id, &canonical);
  if (!r || position < 0) return {};
  std::vector<char> fields = Fields(r->format);
  // Position 0 of a text-format row comes from the context, so its slots begin at 1.
  const int first = r->kind == kTextFormat ? 1 : 0;
  // Answers for the long form with its five values, whichever form is in use at the moment.
  if (r->kind == kArrow) return position < 5 ? SlotOf(*r, position) : std::string();
  if (position < first || position >= static_cast<int>(fields.size())) return {};
  if (fields[static_cast<std::size_t>(position)] == '0') return {};
  return SlotOf(*r, position);
}

// 0 stands for an id that is not in the table; mapped ids give the id they belong to, so 32992
// gives 32804.
unsigned ParamCanonicalId(unsigned id) {
  unsigned canonical = 0;
  return Find(id, &canonical) ? canonical : 0;
}

// With a null text it writes the command's settings and returns them; with a text it loads them
// and returns an empty string. An unknown id also returns an empty string, so the result does not
// show whether a load took place. On success *id is replaced by the canonical id; otherwise it
// keeps its value.
std::string CmdExchangeParamText(const char* text, unsigned* id, ParamContext& ctx) {
  // Reset on each call, so that a format left from an earlier load is not taken for this one's.
  ctx.replayTextFormat = -1;
  if (!id) return {};
  // Must come before the values are read, so that they can reflect what the bar shows. It gets the
  // id as the caller passed it, not yet the canonical one.
  if (!text && ctx.readOptionBar) ctx.readOptionBar(*id);
  unsigned canonical = 0;
  const Row* row = Find(*id, &canonical);
  if (!row) return {};
  *id = canonical;
  // Values supplied by the caller take precedence and are used as they are; binding them to a
  // program is then up to the caller. Only the context's own values are bound here.
  ParamValues& values = ctx.values ? *ctx.values : ctx.ownValues;
  if (!ctx.values && ctx.program) values.BindProgram(*ctx.program);

  std::vector<char> fields = Fields(row->format);
  // The arrow's text has two forms chosen by its first value.
  const char* shortArrow = "%d,%d";
  if (row->kind == kArrow) {
    // A first value of 0 selects the five-value form, anything else the two-value one. Loading
    // "1,3" sets "33140.0" to 1 and "33140.short" to 3 and leaves "33140.1" alone. When loading,
    // the very first character decides, so a blank before the 0 selects the short form.
    const bool longForm = text ? text[0] == '0' : values.Get(SlotOf(*row, 0)) == 0;
    if (!longForm) fields = Fields(shortArrow);
  }
  auto slotAt = [&](std::size_t i) {
    // The short arrow form's second value is a setting of its own.
    if (row->kind == kArrow && fields.size() == 2 && i == 1) return std::string("33140.short");
    return SlotOf(*row, static_cast<int>(i));
  };
  // Hatch rows: where the pitch values sit and the scale at the end.
  std::size_t pitch = 0;
  // The second pitch follows directly: positions 3 and 4 for 32823, positions 2 and 3 for 33074.
  if (row->kind == kHatch) pitch = canonical == 32823 ? 3 : 2;
  const std::size_t scaleAt = fields.size() - 1;

  if (!text) {
    std::string out;
    double scale = 1;
    // The scale stays 1 when scaling is off or when hatchPattern8 reports true; the pitches are
    // then written unscaled.
    if (row->kind == kHatch && HatchScaled(ctx) && !(ctx.hatchPattern8 && ctx.hatchPattern8()))
      scale = ctx.drawingScale();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) out += ',';
      if (row->kind == kTextFormat && i == 0) {
        // Without a callback the format is written as 0, so the field count stays right for the
        // loader.
        AppendInt(&out, ctx.textFormat ? ctx.textFormat() : 0);
        continue;
      }
      if (fields[i] == '0') {
        out += '0';
        continue;
      }
      double v = values.Get(slotAt(i));
      // Pitches are written multiplied by the scale, and the scale itself goes last so that a load
      // can undo it: a pitch of 2 at scale 50 is written as 100, with 50 at the end.
      if (row->kind == kHatch) {
        if (i == scaleAt) v = scale;
        else if (i == pitch || i == pitch + 1) v *= scale;
      }
      // The hexadecimal case goes through a signed 64-bit value because converting a negative
      // double directly to unsigned is undefined; -1 comes out as "ffffffff".
      if (fields[i] == 'g')
        AppendReal(&out, v);
      else if (fields[i] == 'x')
        AppendHex(&out, static_cast<std::uint32_t>(static_cast<long long>(v)));
      else
        AppendInt(&out, static_cast<long long>(std::llround(v)));
    }
    return out;
  }

  // Load: the values up to the first mismatch.
  TextScanner scan(text);
  // Everything is scanned before anything is stored, because the pitches in the middle of a hatch
  // text depend on the scale at its end.
  std::vector<double> read;
  for (char f : fields) {
    double v = 0;
    // A mismatch is no error: the values before it are still stored and the settings after it keep
    // what they had. "5,x,7" changes only the first.
    if (!scan.Next(f, &v)) break;
    read.push_back(v);
  }
  int leading = -1;
  for (std::size_t i = 0; i < read.size(); ++i) {
    double v = read[i];
    // Held back until the other values are stored, and passed to the context instead of a slot.
    if (row->kind == kTextFormat && i == 0) {
      leading = static_cast<int>(v);
      continue;
    }
    if (fields[i] == '0') continue;  // the literal, read and dropped
    if (row->kind == kHatch) {
      // The scale only serves to convert the pitches; it is not a setting of its own.
      if (i == scaleAt) continue;
      if (i == pitch || i == pitch + 1) {
        // A text that was cut off before its scale counts as scale 1, and its pitches are stored
        // as they stand.
        const double s = read.size() > scaleAt ? read[scaleAt] : 1;
        if (s != 1 && s > 0) {
          // Back to the unscaled pitch: 100 with scale 50 gives 2.
          v /= s;
          const double now = HatchScaled(ctx) ? ctx.drawingScale() : s;
          // When the drawing now has another scale, the pitch is adjusted to keep its scaled size:
          // for 2 from scale 50 at a current scale of 100, 2 * 50 / 100 gives 1, which would be
          // written as 100 again. With scaling off, now equals s and the 2 stays.
          if (now > 0 && now != s) v = v * s / now;
        }
      }
    }
    values.Set(slotAt(i), v);
  }
  // Pattern placement's fourth value also becomes the part's third value.
  if (canonical == 33459 && read.size() > 3) values.Set("32918.2", read[3]);
  // Only the formats 0 to 9 are applied; any other number is ignored, though the rest of the text
  // has been loaded. The initial -1 keeps rows without a text format out of here.
  if (leading >= 0 && leading <= 9) {
    if (ctx.setTextFormat) ctx.setTextFormat(leading);
    // Set even without a setTextFormat callback, so the caller can still see which format the text
    // asked for.
    ctx.replayTextFormat = leading;
  }
  return {};
}

}  // namespace tv
