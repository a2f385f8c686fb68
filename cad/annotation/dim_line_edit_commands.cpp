// Edits of the dimension line and the extension lines of dimensions.

#include "cad/annotation/dim_line_edit_commands.h"

#include <cmath>

#include "cad/annotation/dim_geometry.h"
#include "cad/annotation/dim_value.h"
#include "cad/annotation/dim_value_edit_commands.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_matrix.h"

namespace tv {

namespace {

constexpr double kSame = 0.001;
constexpr int kCursorPick = 13;
constexpr int kCursorPoint = 11;
constexpr int kFamilyDim = 32827;

constexpr int kPromptSlant = 894;
constexpr int kPromptSlantBase = 895;
constexpr int kPromptSlantTo = 896;
constexpr int kPromptStretch = 819;
constexpr int kPromptStretchTo = 820;
constexpr int kPromptExtTarget = 885;
constexpr int kPromptExtDims = 886;
constexpr int kDragStretchLine = 15;
constexpr int kDragSlantTo = 46;

bool Near(const tagBPOINT& a, const tagBPOINT& b) {
  return std::fabs(a.x - b.x) < kSame && std::fabs(a.y - b.y) < kSame;
}

tagBPOINT Polar(const tagBPOINT& c, double a, double d) {
  tagBPOINT q;
  GeoPolarPoint(&c, a, d, &q);
  return q;
}

tagBPOINT Foot(const tagBPOINT& p, const tagBLINE& l) {
  tagBPOINT f;
  GeoPerpendicularFoot(&p, &l, &f);
  return f;
}

double AngleDiff(double a, double b) {
  double d = std::fabs(GeoNormalizeAngle(a - b));
  return d > 180 ? 360 - d : d;
}

// Whether p lies on segment l within tol.
bool OnSegment(const tagBPOINT& p, const tagBLINE& l, double tol) {
  const double len = GeoDistance(&l.p1, &l.p2);
  if (len < kSame) return GeoDistance(&p, &l.p1) <= tol;
  const double t = ((p.x - l.p1.x) * (l.p2.x - l.p1.x) + (p.y - l.p1.y) * (l.p2.y - l.p1.y)) / len;
  if (t < -tol || t > len + tol) return false;
  const tagBPOINT f = Foot(p, l);
  return GeoDistance(&p, &f) <= tol;
}

// The end of an extension line farther from the tip (the object side).
const tagBPOINT& ObjectEnd(const tagFIGDIMCORE& d, int end) {
  const tagBLINE& e = d.extLine[end];
  return GeoDistance(&e.p1, &d.arrowPos[end]) >= GeoDistance(&e.p2, &d.arrowPos[end]) ? e.p1 : e.p2;
}

}  // namespace

DimLineEditOptions& DimLineEditConfig() {
  static DimLineEditOptions o;
  return o;
}

DimLineEditCommands::DimLineEditCommands(CommandEngine& engine, SnapEngine& snap,
                                         DocSelection& selection)
    : DimCommandSet(engine, snap, selection) {}

const std::vector<int>& DimLineEditCommands::CommandIds() {
  static const std::vector<int> ids = {ID_SLANT_EXTENSION_LINES, ID_SLANT_EXTENSION_LINES_TO_POINT,
                                       ID_STRETCH_DIMENSION, ID_STRETCH_EXTENSION_LINES};
  return ids;
}

std::size_t DimLineEditCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnSlantExtensionLines") return [this] { OnSlantExtensionLines(); };
    if (name == "OnSlantExtensionLinesToPoint") return [this] { OnSlantExtensionLinesToPoint(); };
    if (name == "OnStretchDimension") return [this] { OnStretchDimension(); };
    if (name == "OnStretchExtensionLines") return [this] { OnStretchExtensionLines(); };
    return nullptr;
  });
  StepRegistry& steps = m_engine.Steps();
  steps.Set(StepId::SlantExtensionLines,
            [this](CommandEngine&, int e) { StepSlantExtensionLines(e); });
  steps.Set(StepId::SlantExtensionLinesToPoint,
            [this](CommandEngine&, int e) { StepSlantExtensionLinesToPoint(e); });
  steps.Set(StepId::StretchDimension, [this](CommandEngine&, int e) { StepStretchDimension(e); });
  steps.Set(StepId::StretchExtensionLines,
            [this](CommandEngine&, int e) { StepStretchExtensionLines(e); });
  return n;
}

// ---- slant ------------------------------------------------------------------------------------

int DimLineEditCommands::DimSlantCollect() {
  CDrawDoc& d = Doc();
  auto& dims = m_sel.lists.dims;
  bool haveRef = false;
  int kept = 0;
  for (int n = 0; n < static_cast<int>(dims.size());) {
    tagPICKFRAME& it = dims[n];
    if (it.kind <= 0 || !d.m_Dims.Has(it.index)) {
      ++n;
      continue;
    }
    const tagFIGDIM& r = d.m_Dims.At(it.index);
    bool keep = r.dimKind == DIM_LINEAR && (r.endGiven[0] || r.endGiven[1]);
    bool setsRef = false;
    if (keep && !haveRef) {
      const int j = r.endGiven[0] ? 0 : 1;
      m_refLine = r.dimLine;
      m_refSide = GeoIsRightOfLine(&ObjectEnd(r, j), &r.dimLine) ? 1 : 0;
      m_baseAngle = GeoAngleTo360(&r.endPoint[j], &r.arrowPos[j]);
      m_refExt = r.extLine[j];
      m_refTip = r.arrowPos[j];
      setsRef = true;
    }
    if (keep) {
      tagBPOINT f = Foot(m_refLine.p1, r.dimLine);
      keep = GeoDistance(&f, &m_refLine.p1) <= kSame;
      for (int e = 0; keep && e < 2; ++e)
        if (r.endGiven[e] && (GeoIsRightOfLine(&ObjectEnd(r, e), &m_refLine) ? 1 : 0) != m_refSide)
          keep = false;
    }
    if (!keep) {
      dims.Hide(it);
      dims.Delete(n);
      continue;
    }
    if (setsRef) {
      haveRef = true;
      ClearMarks();
      Mark({(m_refTip.x + m_refExt.p1.x) / 2, (m_refTip.y + m_refExt.p1.y) / 2}, 0, -1);
    }
    ++kept;
    ++n;
  }
  return kept;
}

bool DimLineEditCommands::DimSlantSideOk(double a) const {
  const double len = GeoDistance(&m_refLine.p1, &m_refLine.p2);
  const tagBPOINT q = Polar(m_refLine.p1, a - 180, len);
  const int side = GeoSideOfLine(&q, &m_refLine);
  return side >= 0 && side == m_refSide;
}

bool DimLineEditCommands::DimSlantBase(const tagBPOINT& p) {
  if (GeoSideOfLine(&p, &m_refLine) != m_refSide) return false;
  ClearMarks();
  Mark(p, 0, -1);
  const double a = GeoLineAngle(&m_refLine);
  // A unit piece for the intersections; the long line only shows it.
  m_base = {p, Polar(p, a, 1.0)};
  m_sel.lists.AddPickedTempLine({Polar(p, a + 180, 1e5), Polar(p, a, 1e5)});
  return true;
}

void DimLineEditCommands::DimSlantApply(bool withBase, double a) {
  CDrawDoc& d = Doc();
  a = GeoNormalizeAngle(a);
  auto& dims = m_sel.lists.dims;
  UndoStepGuard guard(d);
  for (tagPICKFRAME& it : dims) {
    if (it.kind <= 0 || !d.m_Dims.Has(it.index)) continue;
    tagFIGDIM r = d.m_Dims.At(it.index);
    const tagBPOINT oldArrow0 = r.arrowPos[0];
    bool unchanged = false;
    for (int i = 0; i < 2 && !unchanged; ++i) {
      if (!r.endGiven[i]) continue;
      double ai = a;
      if (withBase) {
        tagBPOINT x;
        if (!GeoIntersectInfiniteLines(&m_base, &r.extLine[i], &x)) {
          unchanged = true;
          break;
        }
        r.endPoint[i] = x;
      } else {
        const tagBPOINT f = Foot(r.endPoint[i], r.dimLine);
        if (Near(f, r.arrowPos[i])) {
          unchanged = true;
          break;
        }
        ai = GeoAngleTo360(&r.endPoint[i], &f);
      }
      const double dP = GeoDistance(&r.endPoint[i], &r.arrowPos[i]);
      const double dA = GeoDistance(&r.arrowPos[i], &r.extLine[i].p1);
      const double dB = GeoDistance(&r.arrowPos[i], &r.extLine[i].p2);
      r.arrowPos[i] = Polar(r.endPoint[i], ai, dP);
      const double b = GeoAngleTo360(&r.arrowPos[i], &r.endPoint[i]);
      r.extLine[i].p1 = Polar(r.arrowPos[i], b, dA);
      r.extLine[i].p2 = Polar(r.arrowPos[i], b + 180, dB);
    }
    dims.Hide(it);
    if (unchanged) continue;
    const double dx = r.arrowPos[0].x - oldArrow0.x, dy = r.arrowPos[0].y - oldArrow0.y;
    for (tagBPOINT* p : {&r.dimLine.p1, &r.dimLine.p2, &r.text.pos}) {
      p->x += dx;
      p->y += dy;
    }
    DimUpdateLinearArrowheads(&r);
    const int k = d.AppendDim(&r, true);
    if (k < 0) break;
    d.RecordDimReplace(it.index, k);
  }
  dims.Clear(false);
}

void DimLineEditCommands::PickDimUnder(const tagBPOINT& p) {
  if (m_sel.lists.dims.AnyLive()) return;
  int kind = 0;
  const int i = m_engine.PickEntity(p, FIG_DIM, &kind);
  if (i < 0 || kind != FIG_DIM || !m_sel.CheckEditable(FIG_DIM, i)) return;
  m_sel.lists.dims.Pick(i);
}

void DimLineEditCommands::SlantPickPrompt() {
  m_engine.SetCommandPrompt(kPromptSlant, 0, 0, kCursorPick, 1);
  m_engine.SetPickKindMask(FIG_DIM);
}

bool DimLineEditCommands::SlantFirstStep(bool resetOnly) {
  ClearMarks();
  m_sel.lists.ClearPickedLines(true);
  PickDimUnder(m_engine.State().clickPoint);
  if (resetOnly) {
    DimSlantApply(false, 0);
    return false;
  }
  if (DimSlantCollect() > 0) return true;
  m_sel.lists.dims.Clear(true);
  return false;
}

void DimLineEditCommands::OnSlantExtensionLines() {
  TakeOptions();
  if (ProgramOptionValues().nSlantKind == 1) {
    OnSlantExtensionLinesToPoint();
    return;
  }
  if (Begin(ID_SLANT_EXTENSION_LINES, kPromptSlant, kCursorPick)) SlantPickPrompt();
}

void DimLineEditCommands::OnSlantExtensionLinesToPoint() {
  TakeOptions();
  if (Begin(ID_SLANT_EXTENSION_LINES_TO_POINT, kPromptSlant, kCursorPick)) SlantPickPrompt();
}

void DimLineEditCommands::StepSlantExtensionLines(int event) {
  int& step = StepRef();
  const int mode = ProgramOptionValues().nSlantKind;
  if (event == kEventPoint) {
    TakeOptions();
    if (step == 1) {
      if (SlantFirstStep(mode == 0)) step = 2;
    } else if (step == 2) {
      double a = 0;
      const double entered = DimLineEditConfig().slantAngle;
      if (mode == 3) {
        if (std::fabs(entered) < kSame) return;
        a = m_baseAngle + (m_engine.Doc().Angles().SurveyConvention() ? -entered : entered);
      } else {
        a = entered + AxisAngle();
      }
      tagBPOINT p;
      Snapped(&p);
      if (DimSlantSideOk(a) && DimSlantBase(p)) {
        DimSlantApply(true, a);
        ClearAllPicks();
        step = 1;
      }
    }
  } else if (event == kEventBack) {
    ClearAllPicks();
    if (step == 1) UndoLast();
    step = 1;
  }
  if (step == 1) SlantPickPrompt();
  else m_engine.SetCommandPrompt(kPromptSlantBase, 0, 0, kCursorPoint, 0);
}

void DimLineEditCommands::StepSlantExtensionLinesToPoint(int event) {
  int& step = StepRef();
  if (event == kEventPoint) {
    if (step == 1) {
      if (SlantFirstStep(false)) step = 2;
    } else if (step == 2) {
      tagBPOINT p;
      Snapped(&p);
      if (DimSlantBase(p) && GeoIntersectInfiniteLines(&m_base, &m_refExt, &m_x)) {
        m_engine.State().dragBasePoint = m_x;
        step = 3;
      }
    } else if (step == 3) {
      const tagBPOINT p = m_engine.State().clickPoint;
      const double a = GeoAngleTo360(&m_x, &p);
      if (DimSlantSideOk(a)) {
        Mark(p, 0, -1);
        DimSlantApply(true, a);
        ClearAllPicks();
        step = 1;
      }
    }
  } else if (event == kEventBack) {
    if (step == 3) {
      m_sel.lists.ClearPickedLines(true);
      ClearMarks();
      Mark({(m_refTip.x + m_refExt.p1.x) / 2, (m_refTip.y + m_refExt.p1.y) / 2}, 0, -1);
      step = 2;
    } else {
      ClearAllPicks();
      if (step == 1) UndoLast();
      step = 1;
    }
  }
  if (step == 1) SlantPickPrompt();
  else if (step == 2) m_engine.SetCommandPrompt(kPromptSlantBase, 0, 0, kCursorPoint, 0);
  else m_engine.SetCommandPrompt(kPromptSlantTo, 0, 0, kDragSlantTo, 0);
}

// ---- 33261/33449 寸法図形の伸縮 ---------------------------------------------------------------

void DimLineEditCommands::OnStretchDimension() {
  TakeOptions();
  m_oneShot = false;
  m_index = -1;
  Begin(ID_STRETCH_DIMENSION, kPromptStretch, kCursorPick);
}

bool DimLineEditCommands::EndOneShotAtFirstStep() {
  if (!m_oneShot) return false;
  m_oneShot = false;
  m_index = -1;
  m_engine.InterruptCommand(false, 0);
  return true;
}

bool DimLineEditCommands::RunOneShot(int command, int kind, int index, const tagBPOINT& cursor) {
  if (command != ID_STRETCH_DIMENSION_EXTENSION_LINES) return false;
  CDrawDoc& d = Doc();
  if (kind == FIG_DIM ? !d.m_Dims.Has(index) : kind == FIG_ANGDIM ? !d.m_AngDims.Has(index) : true)
    return false;
  if (!m_sel.CheckEditable(kind, index)) return false;
  m_engine.InterruptCommand(true, command);
  if (!m_engine.BeginCommandCore(command, kFamilyDim)) return false;
  ShowCommandStrip(command);
  m_oneShot = true;
  StepRef() = 1;
  m_engine.State().clickPoint = cursor;
  if (!StretchGrab(kind, index, cursor, 2)) {
    EndOneShotAtFirstStep();
    return false;
  }
  return true;
}

bool DimLineEditCommands::StretchGrab(int kind, int index, const tagBPOINT& p, int mode) {
  CDrawDoc& d = Doc();
  const double tol = m_engine.snapRadius;
  const tagFIGDIMCORE* core = kind == FIG_DIM
                                  ? static_cast<const tagFIGDIMCORE*>(&d.m_Dims.At(index))
                                  : &d.m_AngDims.At(index);
  tagBLINE line{};
  int end = 0;
  if (mode == 2) {
    tagBLINE ext;
    end = DimHitExtLine(p, tol, core, &ext);
    if (end < 0) return false;
    const bool first = GeoDistance(&p, &ext.p1) <= GeoDistance(&p, &ext.p2);
    m_grabFirst = first;
    line = first ? tagBLINE{ext.p2, ext.p1} : ext;
  } else {
    if (kind != FIG_DIM) return false;  // arcs of angular dimensions: not by line
    const tagFIGDIM& r = d.m_Dims.At(index);
    if (!OnSegment(p, r.dimLine, tol)) return false;
    tagBLINE l = r.dimLine;
    if (mode == 0) {
      tagBPOINT e[2];
      DimEffectiveEnds(&r, e);
      l = {e[0], e[1]};
    }
    end = GeoDistance(&p, &l.p1) <= GeoDistance(&p, &l.p2) ? 0 : 1;
    line = end == 0 ? tagBLINE{l.p2, l.p1} : l;
  }
  m_kind = kind;
  m_index = index;
  m_end = end;
  m_mode = mode;
  m_far = line.p1;
  m_grab = line.p2;
  m_sel.lists.AddPickedLine(kind, index, line);
  Mark(m_grab, kind, end + 10 * mode);
  m_engine.State().dragBasePoint = m_far;
  StepRef() = 2;
  m_engine.SetCommandPrompt(kPromptStretchTo, 0, 0, kDragStretchLine, 0);
  return true;
}

bool DimLineEditCommands::StretchApply(const tagBPOINT& p) {
  CDrawDoc& d = Doc();
  if (Near(p, m_grab)) return false;
  if (AngleDiff(GeoAngleTo360(&m_far, &p), GeoAngleTo360(&m_far, &m_grab)) > kSame) return false;
  const OptionValues& v = ProgramOptionValues();
  const bool both = m_oneShot ? v.bExtStretchBoth != 0 : v.bDimStretchBoth != 0;
  const bool angular = m_kind == FIG_ANGDIM;
  tagFIGDIM lin;
  tagFIGANGDIM ang;
  tagFIGDIMCORE* r = nullptr;
  if (angular) {
    ang = d.m_AngDims.At(m_index);
    r = &ang;
  } else {
    lin = d.m_Dims.At(m_index);
    r = &lin;
  }
  const int e = m_end, o = 1 - m_end;
  if (m_mode == 0) {
    double offset = 0, distance = 0;
    const int code = DimGetTextPlacement(&lin, &offset, &distance);
    const tagBPOINT mv{p.x - m_grab.x, p.y - m_grab.y};
    tagGEOMATRIX m;
    GeoMatrixInit(&m);
    GeoMatrixTranslate(&mv, &m);
    DimTransformEnd(&m, &lin, e);
    DimUpdateLinearArrowheads(&lin);
    if (lin.value) {
      DimRefreshLinearValue(&lin, d);
      DimSetTextPlacement(&lin, code, false, offset, distance);
    }
  } else if (m_mode == 1) {
    tagBPOINT eff[2];
    DimEffectiveEnds(&lin, eff);
    const double out = GeoAngleTo360(&eff[o], &eff[e]);
    double run = GeoDistance(&eff[e], &p);
    if (run > kSame && AngleDiff(GeoAngleTo360(&eff[e], &p), out) > kSame) run = 0;
    const int ends[2] = {e, o};
    for (int n = 0; n < (both ? 2 : 1); ++n) {
      const int k = ends[n];
      const double dir = GeoAngleTo360(&eff[1 - k], &eff[k]);
      const tagBPOINT q = Polar(eff[k], dir, run);
      if (k == 0) lin.dimLine.p1 = q;
      else lin.dimLine.p2 = q;
    }
  } else {
    tagBPOINT eff[2];
    if (angular) DimEffectiveAngularEnds(&ang, eff);
    else DimEffectiveEnds(&lin, eff);
    const tagBPOINT centre{ang.dimArc.cx, ang.dimArc.cy};
    const double dist = GeoDistance(&eff[e], &p);
    const double D = GeoAngleTo360(&eff[e], &p);
    tagBLINE& ext = r->extLine[e];
    const tagBPOINT& grabbed = m_grabFirst ? ext.p1 : ext.p2;
    // Beyond the effective end seen from the grabbed point: the other side.
    const bool beyond =
        AngleDiff(GeoAngleTo360(&eff[e], &p), GeoAngleTo360(&eff[e], &grabbed)) > 90 &&
        dist > kSame;
    const bool hasOther = both && r->extShown[o];
    if (m_grabFirst) {
      if (beyond) return false;
      ext.p1 = p;
      if (hasOther) {
        const double od =
            angular ? GeoAngleTo360(&eff[o], &centre) : GeoAngleTo360(&eff[o], &r->extLine[o].p1);
        r->extLine[o].p1 = Polar(eff[o], angular ? od : D, dist);
      }
    } else {
      if (beyond) {
        ext.p2 = eff[e];
        if (hasOther) r->extLine[o].p2 = eff[o];
      } else {
        ext.p2 = p;
        if (hasOther) {
          const double od = angular ? GeoAngleTo360(&centre, &eff[o]) : D;
          r->extLine[o].p2 = Polar(eff[o], od, dist);
        }
      }
    }
  }
  UndoStepGuard guard(d);
  if (angular) {
    const int k = d.AppendAngDim(&ang, true);
    if (k < 0) return false;
    d.RecordAngDimReplace(m_index, k);
  } else {
    const int k = d.AppendDim(&lin, true);
    if (k < 0) return false;
    d.RecordDimReplace(m_index, k);
  }
  return true;
}

void DimLineEditCommands::StepStretchDimension(int event) {
  int& step = StepRef();
  const tagBPOINT click = m_engine.State().clickPoint;
  if (event == kEventPoint) {
    TakeOptions();
    if (step == 1) {
      int kind = 0;
      const int i = m_engine.PickEntity(click, FIG_DIM | FIG_ANGDIM, &kind);
      if (i < 0 || (kind != FIG_DIM && kind != FIG_ANGDIM) || !m_sel.CheckEditable(kind, i)) return;
      StretchGrab(kind, i, click, ProgramOptionValues().nDimStretchKind);
      return;
    }
    if (step == 2) {
      tagBPOINT p = click;
      if (!StretchApply(p)) return;
      ClearAllPicks();
      step = 1;
      if (EndOneShotAtFirstStep()) return;
    }
  } else if (event == kEventBack) {
    if (step == 1) UndoLast();
    ClearAllPicks();
    step = 1;
    if (EndOneShotAtFirstStep()) return;
  }
  if (step == 1) Prompt(kPromptStretch, kCursorPick);
}

// ---- 33420 補助線の伸縮 ---------------------------------------------------------------------

int DimLineEditCommands::DimStretchExtLines(const tagBPOINT& p, int index, int first, int count,
                                            int* newIndex) {
  CDrawDoc& d = Doc();
  tagFIGDIM r = d.m_Dims.At(index);
  bool changed = false;
  const int pSide = GeoIsRightOfLine(&p, &r.dimLine);
  for (int e = first; e < first + count && e < 2; ++e) {
    if (!r.extShown[e]) continue;
    tagBLINE& ext = r.extLine[e];
    tagBPOINT x = Foot(p, ext);
    if (Near(x, p)) x = p;
    tagBPOINT& moved = GeoIsRightOfLine(&ext.p1, &r.dimLine) == pSide ? ext.p1 : ext.p2;
    if (Near(moved, x)) continue;
    moved = x;
    changed = true;
  }
  if (!changed) return 0;
  const int k = d.AppendDim(&r, true);
  if (k < 0) return -1;
  if (newIndex) *newIndex = k;
  return 1;
}

int DimLineEditCommands::StretchExtLinesTo(const tagBPOINT& p, const std::vector<int>& dims) {
  CDrawDoc& d = Doc();
  std::vector<std::pair<int, int>> done;
  done.reserve(dims.size());
  bool failed = false;
  for (int i : dims) {
    int k = -1;
    const int rc = DimStretchExtLines(p, i, 0, 2, &k);
    if (rc < 0) {
      failed = true;
      break;
    }
    if (rc > 0) done.emplace_back(i, k);
  }
  UndoStepGuard guard(d);
  for (const auto& [oldIndex, newIndex] : done) d.RecordDimChange(UNDO_DELETED, oldIndex);
  for (const auto& [oldIndex, newIndex] : done) d.RecordDimChange(UNDO_ADDED, newIndex);
  return failed ? -1 : static_cast<int>(done.size());
}

void DimLineEditCommands::OnStretchExtensionLines() {
  TakeOptions();
  if (Begin(ID_STRETCH_EXTENSION_LINES, kPromptExtTarget, kCursorPoint))
    m_engine.SetCommandPrompt(kPromptExtTarget, 0, 0, kCursorPoint, 0);
}

void DimLineEditCommands::StepStretchExtensionLines(int event) {
  int& step = StepRef();
  CDrawDoc& d = Doc();
  if (event == kEventPoint) {
    if (step == 1) {
      Snapped(&m_target);
      Mark(m_target, 0, -1);
      step = 2;
    } else {
      // The dimension under the cursor, or every dimension the range left
      // picked.
      std::vector<int> targets;
      for (const tagPICKFRAME& it : m_sel.lists.dims)
        if (it.kind > 0 && d.m_Dims.Has(it.index)) targets.push_back(it.index);
      // A range leaves the extension lines of dimensions picked.
      for (const tagPICKLINE& it : m_sel.lists.lines)
        if (it.kind > 0 && (it.kind & FIG_DIM) && d.m_Dims.Has(it.index) &&
            (targets.empty() || targets.back() != it.index))
          targets.push_back(it.index);
      if (targets.empty()) {
        int kind = 0;
        const int i = m_engine.PickEntity(m_engine.State().clickPoint, FIG_DIM, &kind);
        if (i >= 0 && kind == FIG_DIM && m_sel.CheckEditable(FIG_DIM, i)) targets.push_back(i);
      }
      if (!targets.empty()) {
        const int rc = StretchExtLinesTo(m_target, targets);
        m_sel.lists.dims.Clear(false);
        m_sel.lists.ClearPickedLines(false);
        if (rc < 0) {
          ClearAllPicks();
          step = 1;
        } else {
          step = 3;
        }
      }
    }
  } else if (event == kEventFinish) {
    ClearAllPicks();
    step = 1;
  } else if (event == kEventBack) {
    if (step == 2) {
      ClearMarks();
      step = 1;
    } else {
      UndoLast();
    }
  }
  if (step == 1) m_engine.SetCommandPrompt(kPromptExtTarget, 0, 0, kCursorPoint, 0);
  else m_engine.SetCommandPrompt(kPromptExtDims, 0, 0, kCursorPick, 1);
}

}  // namespace tv
