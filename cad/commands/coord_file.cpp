// The coordinate file: its records, its runs and the command that places it.

#include "cad/commands/coord_file.h"

#include <cmath>
#include <cstring>
#include <filesystem>

#include "cad/engine/command_engine.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/curve_geom.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/num.h"
#include "common/geometry/numfmt.h"
#include "platform/cp932.h"
#include "platform/filea.h"

namespace tv {

namespace {

// Turns a text file of coordinates into lines and curves in the document, and holds the command
// that places it. The command step hands a point to PlaceAt, which works out scale and angle
// rules. PlaceCoordinateFile then cuts the file into records and feeds them to a CoordFileReader
// inside one undo step. The reader carries its pen, previous point, counter and switches from one
// record to the next, so records must arrive in file order. Collected curve points are stored by a
// flush, which a blank record or the end of the reading triggers.
constexpr int kPromptPlace = 751;
// The words of a record and their length.
constexpr std::size_t kMaxWords = 4;
constexpr std::size_t kMaxWordBytes = 127;
// The file is read in pieces of this many bytes; a longer record is joined
// from its pieces, up to kMaxRecordBytes (the rest of it is passed over).
constexpr std::uint64_t kPieceBytes = 255;
constexpr std::size_t kMaxRecordBytes = 1 << 16;
// The message box's exclamation icon.
constexpr unsigned kIconExclamation = 0x30;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Splits at blanks into at most four words of at most 127 bytes.
std::size_t SplitWords(std::string_view line, std::string words[kMaxWords]) {
  std::size_t n = 0, i = 0;
  while (n < kMaxWords) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    // A longer word is cut to 127 bytes and its rest skipped, since i already stands behind the
    // whole word. A fifth word is left unread, so such a line counts as four words.
    words[n++].assign(line.substr(start, std::min(i - start, kMaxWordBytes)));
  }
  return n;
}

double Number(const std::string& w) { return NumAtof(w.c_str()); }

bool Finite(const tagBPOINT& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

int CoordCurveSpline(CDrawDoc& doc, tagFIGCURVE* curve) {
  // A negative result means that no spline could be built, so the control polygon fills the
  // computed points instead.
  const int n = CurveBuildPoints(curve);
  return n < 0 ? CoordCurveControlPolygon(doc, curve) : n;
}

int CoordCurveControlPolygon(CDrawDoc&, tagFIGCURVE* curve) {
  const std::size_t n = FigArrayCount(curve->nControl, curve->control);
  curve->computed.assign(curve->control.begin(),
                         curve->control.begin() + static_cast<std::ptrdiff_t>(n));
  // A closed curve gets its first point again at the end: 3 control points give 4 computed ones.
  if (curve->closed && n > 0) curve->computed.push_back(curve->control.front());
  curve->nComputed = static_cast<std::int32_t>(curve->computed.size());
  return curve->nComputed;
}

// Rewrites deg.mmss as deg:mm:ss and leaves the reading to NumParseAngle. "12.5" becomes
// "12:50:00", that is 12 degrees 50 minutes and not 12.5 degrees. On failure *out is left
// unwritten.
bool CoordParseDmsAngle(std::string_view word, double* out) {
  std::string text(word);
  const std::size_t dot = text.find('.');
  if (dot != std::string::npos) {
    // deg.mmss: two digits of minutes, two of seconds; missing ones are 0.
    std::string frac = text.substr(dot + 1);
    // The check runs before the cut to four digits, so a bad character among the ignored digits
    // also rejects the word.
    for (char c : frac)
      if (c < '0' || c > '9') return false;
    frac.resize(4, '0');
    text = text.substr(0, dot) + ":" + frac.substr(0, 2) + ":" + frac.substr(2, 2);
    // A missing degree part becomes 0 with its sign kept: ".3" gives "0:30:00" and "-.3" gives
    // "-0:30:00".
    if (dot == 0 || text[0] == ':') text.insert(0, "0");
    else if ((text[0] == '-' || text[0] == '+') && text[1] == ':') text.insert(1, "0");
  }
  double v = 0;
  if (NumParseAngle(text.c_str(), &v) <= 0) return false;
  *out = v;
  return true;
}

// ---- the reader --------------------------------------------------------------------------

CoordFileReader::CoordFileReader(CDrawDoc& doc, CoordPlacement where, CurvePointBuilder build)
    : m_doc(doc), m_where(std::move(where)), m_build(std::move(build)) {
  // An empty builder, such as a buildCurvePoints hook nobody set, falls back to the spline here.
  if (!m_build) m_build = CoordCurveSpline;
  m_pen = m_prev = m_where.origin;
}

// The swap comes before scaling. With origin (10, 20), scale 0.01 and exchange on, the pair 100
// 300 lands at (13, 21).
tagBPOINT CoordFileReader::Placed(double x, double y) const {
  if (m_where.exchangeXY) std::swap(x, y);
  return {m_where.origin.x + m_where.scale * x, m_where.origin.y + m_where.scale * y};
}

// A failed append sets m_failed for good; Record and FlushCoordinateRun then refuse further work.
bool CoordFileReader::AddLine(const tagBPOINT& a, const tagBPOINT& b) {
  const tagBLINE l{a, b};
  const int i = m_doc.AppendLineGeom(&l, 0);
  if (i < 0) {
    m_failed = true;
    return false;
  }
  m_doc.RecordLineChange(UNDO_ADDED, i);
  ++m_lines;
  return true;
}

// Handles a two-word record. It returns false just when a line could not be stored; a record
// without a usable point is skipped with true, so that reading goes on.
bool CoordFileReader::Point(std::string_view w0, std::string_view w1) {
  const std::string a0(w0), a1(w1);
  tagBPOINT p;
  if (!m_polar) {
    p = Placed(Number(a0), Number(a1));
  } else {
    double a = 0;
    if (m_dms) {
      if (!CoordParseDmsAngle(a0, &a)) return true;  // an unreadable angle skips the record
    } else {
      a = Number(a0);
    }
    if (m_negate) a = -a;
    // m_running is the base the new angle is turned from. It holds file angles, before
    // m_where.direction maps them to the drawing, so the mapping is not applied twice.
    if (m_reference > 0) a += m_running;
    const double dir = m_where.direction ? m_where.direction(a) : a;
    GeoPolarPoint(&m_pen, dir, m_where.scale * Number(a1), &p);
    if (!Finite(p)) return true;  // "nan", "inf" or an overflow: no point
    // With reference 1, angles 30 and 45 give legs at 30 and 75. With reference 2, 30 leaves -150,
    // so a following 90 gives -60. For 3 and above m_running stays 0. This comes after the finite
    // check, so a skipped record does not disturb the chain.
    if (m_reference == 1) m_running = a;
    else if (m_reference == 2) m_running = a - 180.0;
    // With reference 0 the pen stays at the placement point, so each distance is measured from
    // there.
    if (m_reference > 0) m_pen = p;
  }
  if (!Finite(p)) return true;
  ++m_counter;
  // Curve points wait in m_points until the flush, and no line is drawn between them.
  if (m_curve) {
    m_points.push_back(p);
    return true;
  }
  // The first point of a run has no predecessor, so a line needs a counter above 1.
  if (m_counter > 1 && !AddLine(m_prev, p)) return false;
  if (!m_polar) m_pen = p;
  m_prev = p;
  return true;
}

// Chooses by word count, not by content. False means that a store has failed and the caller should
// stop.
bool CoordFileReader::Record(std::string_view line) {
  if (m_failed) return false;
  std::string w[kMaxWords];
  switch (SplitWords(line, w)) {
    case 0: {
      // The flush comes first because it needs the points of the ending run. The negate, dms and
      // reference values may stay, since they are read in polar mode alone and each k record sets
      // them again.
      const bool ok = FlushCoordinateRun();
      m_counter = 0;
      m_polar = m_curve = false;
      return ok;
    }
    case 1:
      if (w[0][0] == 'k') {
        int n = NumAtoi(w[0].c_str() + 1);
        // A bare "k" reads as 0 and is taken as k1: degrees, reference 0.
        if (n == 0) n = 1;
        m_polar = true;
        m_negate = n < 0;
        // Widened before taking the absolute value, as the smallest int has no positive
        // counterpart. For example, k-12 gives negated angles, deg.mmss and reference 1.
        const long long an = std::llabs(static_cast<long long>(n));
        m_dms = an % 10 == 2;
        m_reference = static_cast<int>(an / 10);
        m_pen = m_where.origin;
        m_running = 0;
      } else if (w[0] == "c") {
        m_curve = true;
      }
      return true;
    case 2:
      return Point(w[0], w[1]);
    case 4: {
      const tagBPOINT a = Placed(Number(w[0]), Number(w[1]));
      const tagBPOINT b = Placed(Number(w[2]), Number(w[3]));
      if (!Finite(a) || !Finite(b)) return true;
      if (!AddLine(a, b)) return false;
      // The line's end becomes the current point, and counting two points makes a following "x y"
      // record draw on from b.
      m_pen = m_prev = b;
      m_counter += 2;
      return true;
    }
    default:
      return true;  // three words: nothing
  }
}

bool CoordFileReader::FlushCoordinateRun() {
  std::vector<tagBPOINT> pts;
  // Swapping empties m_points at once, so the points are gone on every way out, also after a
  // failure.
  pts.swap(m_points);
  if (m_failed) return false;
  const std::size_t m = pts.size();
  if (m == 2) return AddLine(pts[0], pts[1]);
  if (m < 3) return true;
  tagFIGCURVE rec;
  CurveInitRecord(&rec);
  m_doc.FillFigHeadLinked(&rec.head, 0);
  rec.kind = 1;
  rec.divisions = 0;
  // Points a b c a become a closed curve with 3 control points. With three points, a b a stays
  // open, since closing it would leave two.
  if (m > 3 && GeoPointsEqual(&pts.front(), &pts.back())) {
    pts.pop_back();
    rec.closed = 1;
  }
  rec.nControl = static_cast<std::int32_t>(pts.size());
  rec.control = std::move(pts);
  // The builder's count is not looked at; the curve is stored with whatever points the record then
  // has.
  m_build(m_doc, &rec);
  const int i = m_doc.AppendCurve(&rec, true);
  if (i < 0) {
    m_failed = true;
    return false;
  }
  m_doc.RecordCurveChange(UNDO_ADDED, i);
  ++m_curves;
  return true;
}

CoordFileResult PlaceCoordinateFile(CDrawDoc& doc, const std::string& path,
                                    const CoordPlacement& where, const CurvePointBuilder& build) {
  CoordFileResult result;
  cw::CFileA file;
  cw::CFileException error;
  if (!file.Open(std::filesystem::path(path), cw::CFile::modeRead | cw::CFile::shareDenyWrite,
                 &error)) {
    result.error = error.GetErrorMessage();
    return result;
  }
  result.opened = true;
  // Opened after the file, so a file that cannot be opened starts no undo step. The guard lives to
  // the end of the function and so covers the last flush too.
  UndoStepGuard step(doc);
  CoordFileReader reader(doc, where, build);
  try {
    file.InitProgress();
    char piece[kPieceBytes + 2];
    std::string record;
    bool joining = false;  // the last piece ended inside a record
    bool clipped = false;
    for (;;) {
      const std::uint64_t n = file.ReadLineNL(piece, kPieceBytes);
      if (n == 0) {
        // A last record that ended exactly on a full piece has not been handed over yet.
        if (joining) reader.Record(record);
        break;
      }
      // The text length comes from the position of the line end, not from n.
      const char* end = static_cast<const char*>(std::memchr(piece, '\n', n + 1));
      const std::size_t len = end ? static_cast<std::size_t>(end - piece) : 0;
      if (!clipped) {
        const std::size_t room = kMaxRecordBytes - std::min(kMaxRecordBytes, record.size());
        record.append(piece, std::min(len, room));
        // Once the limit is reached, later pieces are read but dropped until the record ends; the
        // kept part is still used.
        clipped = len > room;
      }
      // A full piece means the record goes on; the empty piece after it is
      // its line end.
      if (n == kPieceBytes) {
        joining = true;
        continue;
      }
      const bool ok = reader.Record(record);
      record.clear();
      joining = clipped = false;
      if (!ok) break;
    }
  } catch (const cw::CFileException& e) {
    result.error = e.GetErrorMessage();
  }
  file.Abort();
  // Stores a run that no blank line ended, also after a read error.
  reader.FlushCoordinateRun();
  result.lines = reader.LinesMade();
  result.curves = reader.CurvesMade();
  return result;
}

// ---- the command ---------------------------------------------------------------------------

CoordFileCommands::CoordFileCommands(CommandEngine& engine, SnapEngine& snap,
                                     DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

const std::vector<int>& CoordFileCommands::CommandIds() {
  static const std::vector<int> ids = {ID_COORDINATE_FILE};
  return ids;
}

std::size_t CoordFileCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnCoordinateFile") return [this] { OnCoordinateFile(); };
    return nullptr;
  });
  // The handlers keep this pointer, so the object must outlive their use by the map and the step
  // registry.
  m_engine.Steps().Set(StepId::CoordinateFile,
                       [this](CommandEngine&, int e) { StepCoordinateFile(e); });
  return n;
}

void CoordFileCommands::OnCoordinateFile() {
  std::string path;
  // The file is chosen before BeginCommand, so a cancelled dialog does not touch the running
  // command.
  if (!m_hooks.chooseFile || !m_hooks.chooseFile(path) || path.empty()) return;
  const res::CommandInfo* info = res::FindCommand(ID_COORDINATE_FILE);
  const int family = info ? static_cast<int>(info->family) : 0;
  if (!m_engine.BeginCommand(ID_COORDINATE_FILE, family)) return;
  m_path = path;
  m_engine.SetCommandPrompt(kPromptPlace, 0, 0, 11, 1);
  if (info && info->strip) m_engine.ShowOptionBar(static_cast<int>(info->strip), 0, 0);
}

bool CoordFileCommands::PlaceAt(const tagBPOINT& p) {
  CDrawDoc& d = Doc();
  CoordPlacement where;
  where.origin = p;
  // A scale of 0 or less counts as 1 to keep the division valid. Factor 1000 at scale 100 gives
  // 10.
  const double docScale = d.m_dCurScale > 0 ? d.m_dCurScale : 1.0;
  where.scale = OptionBarValues().coordFileFactor / docScale;
  const IAngleSystem& angles = d.Angles();
  where.exchangeXY = angles.SurveyConvention() != 0;
  where.direction = [&angles](double a) { return angles.AngleWithAxis(1, a); };
  if (m_hooks.waitCursor) m_hooks.waitCursor(true);
  const CoordFileResult r = PlaceCoordinateFile(d, m_path, where, m_hooks.buildCurvePoints);
  if (m_hooks.waitCursor) m_hooks.waitCursor(false);
  // An error can also come from a file that did open. It is shown, but the result stays true and
  // the command ends with what was drawn.
  if (!r.error.empty()) {
    if (m_hooks.showFileError) m_hooks.showFileError(r.error);
    else m_engine.Host().MessageBox(cw::Utf8ToCp932(r.error), kIconExclamation);
  }
  return r.opened;
}

void CoordFileCommands::StepCoordinateFile(int event) {
  if (event == kEventPoint || event == kEventFinish) {
    // Must run before PlaceAt, which reads the factor from the option values.
    if (m_hooks.takeOptions) m_hooks.takeOptions();
    tagBPOINT p = Doc().m_Origin;
    // A clicked point is snapped; finishing without one uses the document origin as it is.
    if (event == kEventPoint) Snapped(&p);
    // If the file could not be opened, the command stays active and prompts again.
    if (PlaceAt(p)) {
      m_engine.OnCommandEnd();
      return;
    }
  } else if (event == kEventBack) {
    UndoLast();
  }
  m_engine.SetCommandPrompt(kPromptPlace, 0, 0, 11, 1);
}

}  // namespace tv
