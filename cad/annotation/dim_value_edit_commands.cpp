// Edits of the value of existing dimensions.

#include "cad/annotation/dim_value_edit_commands.h"

#include <algorithm>
#include <cmath>

#include "cad/annotation/dim_geometry.h"
#include "cad/annotation/dim_preview.h"
#include "cad/annotation/dim_value.h"
#include "cad/annotation/text_layout.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/drag_display.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/program_settings.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/model/meas_format.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_matrix.h"

namespace tv {

namespace {

// Serves both as a distance tolerance for points and as an angle tolerance in degrees.
constexpr double kSame = 0.001;
constexpr int kCursorPick = 13;
constexpr int kMaskAnyLine = 2;
constexpr int kFamilyDim = 32827;
// Accepted by RunOneShot alone; it flips the given dimension at once, without a pick step.
constexpr int kCmdFlipOneShot = 33383;

constexpr int kPromptChange = 599;
constexpr int kPromptChangeLine = 600;
constexpr int kPromptMove = 881;
constexpr int kPromptMoveTo = 882;
constexpr int kPromptFlip = 495;
constexpr int kPromptPosition = 912;
constexpr int kPromptPositionTo = 913;
constexpr int kDragMove = 42;
constexpr int kDragPosition = 43;

bool Near(const tagBPOINT& a, const tagBPOINT& b) {
  // Compares each axis by itself, so the tolerance is a square around the point, not a circle.
  return std::fabs(a.x - b.x) < kSame && std::fabs(a.y - b.y) < kSame;
}

// Digits, ',' and '.' only (an empty text passes).
bool IsPlainNumber(const std::string& s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == ',' || c == '.'; });
}

// The nine-position code as the horizontal and vertical alignment bytes.
void AlignFromCode(int code, std::uint8_t* h, std::uint8_t* v) {
  static const std::uint8_t kH[3] = {kAlignLeft, kAlignCentre, kAlignRight};
  static const std::uint8_t kV[3] = {kAlignTop, kAlignMiddle, kAlignBottom};
  code = std::clamp(code, 0, 8);
  *h = kH[code % 3];
  *v = kV[code / 3];
}

// The inverse of AlignFromCode. An alignment byte that is neither centre nor right counts as left,
// and one that is neither middle nor bottom counts as top.
int CodeFromAlign(int h, int v) {
  const int col = h == kAlignCentre ? 1 : h == kAlignRight ? 2 : 0;
  const int row = v == kAlignMiddle ? 1 : v == kAlignBottom ? 2 : 0;
  return row * 3 + col;
}

// The point of a text frame (corners bottom-start, bottom-end, top-end,
// top-start) that a nine-position code names.
tagBPOINT FramePoint(const tagBPOINT f[5], int code) {
  // Interpolates between the corners, so it holds for rotated frames as well. Code 6 gives u = 0
  // and w = 0, the bottom-start corner; code 1 gives u = 0.5 and w = 1, the middle of the top
  // edge.
  const double u = (code % 3) * 0.5;  // along the text
  const double w = 1.0 - (code / 3) * 0.5;  // 1 top, 0 bottom
  const tagBPOINT bottom{f[0].x + (f[1].x - f[0].x) * u, f[0].y + (f[1].y - f[0].y) * u};
  const tagBPOINT top{f[3].x + (f[2].x - f[3].x) * u, f[3].y + (f[2].y - f[3].y) * u};
  return {bottom.x + (top.x - bottom.x) * w, bottom.y + (top.y - bottom.y) * w};
}

// A long segment along the line through l (both ways).
tagBLINE LongLine(const tagBLINE& l) {
  // Reaches 1e7 from p1 in both directions, so that a test between segments also finds crossings
  // beyond the ends of the dimension line.
  const double a = GeoLineAngle(&l);
  tagBLINE out;
  GeoPolarPoint(&l.p1, a + 180, 1e7, &out.p1);
  GeoPolarPoint(&l.p1, a, 1e7, &out.p2);
  return out;
}

double DistToLine(const tagBPOINT& p, const tagBLINE& l) {
  tagBPOINT f;
  GeoPerpendicularFoot(&p, &l, &f);
  return GeoDistance(&p, &f);
}

}  // namespace

// Shown text and width belong together: frames and previews are laid out from the text record, so
// the width is computed again whenever the string was rebuilt. When the build fails, 0 is returned
// and the width stays as it was.
int DimRebuildValueText(tagFIGDIMCORE* d, const CDrawDoc& doc) {
  if (!FigDimBuildText(d)) return 0;
  TextRecomputeWidth(nullptr, doc, &d->text);
  return 1;
}

DimValueEditCommands::DimValueEditCommands(CommandEngine& engine, SnapEngine& snap,
                                           DocSelection& selection)
    : DimCommandSet(engine, snap, selection) {}

const std::vector<int>& DimValueEditCommands::CommandIds() {
  // The one-shot commands that RunOneShot accepts under other ids are not listed here.
  static const std::vector<int> ids = {ID_CHANGE_DIMENSION_VALUE, ID_MOVE_DIMENSION_VALUE,
                                       ID_FLIP_DIMENSION_VALUE, ID_DIMENSION_VALUE_POSITION};
  return ids;
}

std::size_t DimValueEditCommands::Register(CommandMap& docMap) {
  const std::size_t n = RegisterCommandRows(
      docMap,
      {{"OnChangeDimensionValue", [this] { OnChangeDimensionValue(); },
        StepId::ChangeDimensionValue, [this](int e) { StepChangeDimensionValue(e); }},
       {"OnMoveDimensionValue", [this] { OnMoveDimensionValue(); }, StepId::MoveDimensionValue,
        [this](int e) { StepMoveDimensionValue(e); }},
       {"OnFlipDimensionValue", [this] { OnFlipDimensionValue(); }, StepId::FlipDimensionValue,
        [this](int e) { StepFlipDimensionValue(e); }},
       {"OnDimensionValuePosition", [this] { OnDimensionValuePosition(); },
        StepId::DimensionValuePosition, [this](int e) { StepDimensionValuePosition(e); }}});
  return n;
}

// ---- shared -------------------------------------------------------------------------------------

int DimValueEditCommands::PickDimAt(const tagBPOINT& p, int mask, int* kind) {
  *kind = 0;
  const int i = m_engine.PickEntity(p, mask, kind);
  // The index alone tells success: *kind may still hold the kind of an entity that was refused
  // here.
  if (i < 0 || (*kind & mask) == 0) return -1;
  if (!m_sel.CheckEditable(*kind, i)) return -1;
  return i;
}

// The changed copy is appended first and the replacement recorded after that, so a failed append
// leaves the original in place. Callers open the UndoStepGuard that makes this one undo step.
bool DimValueEditCommands::ReplaceDim(int index, tagFIGDIM& copy) {
  CDrawDoc& d = Doc();
  const int k = d.AppendDim(&copy, false);
  if (k < 0) return false;
  d.RecordDimReplace(index, k);
  return true;
}

// Tells the step functions whether the command has ended. On true they return at once, without
// setting a prompt for a command that is gone; in an ordinary run it does nothing and returns
// false, and picking goes on.
bool DimValueEditCommands::EndOneShotAtFirstStep() {
  if (!m_oneShot) return false;
  m_oneShot = false;
  m_dim = -1;
  m_engine.InterruptCommand(false, 0);
  return true;
}

// Runs an edit on a dimension that is already known. The target is checked before
// InterruptCommand, so a refused one leaves the running command alone. A flip is finished here; a
// move or a position change starts its command in step 2, where the next point completes it.
// Angular dimensions can be flipped but not moved.
bool DimValueEditCommands::RunOneShot(int command, int kind, int index, const tagBPOINT& cursor) {
  CDrawDoc& d = Doc();
  const bool angular = kind == FIG_ANGDIM;
  if (kind != FIG_DIM && !angular) return false;
  if (angular ? !d.m_AngDims.Has(index) : !d.m_Dims.Has(index)) return false;
  if (!m_sel.CheckEditable(kind, index)) return false;
  if (command == kCmdFlipOneShot) {
    m_engine.InterruptCommand(true, command);
    {
      // The block closes the undo step before the command is ended below.
      UndoStepGuard guard(d);
      if (angular) FlipAngDimensionValue(index);
      else FlipDimensionValue(index);
    }
    m_engine.InterruptCommand(false, 0);
    return true;
  }
  if (angular) return false;
  // Maps the one-shot id to the ordinary command whose take function is used; other ids give 0 and
  // are refused before anything is interrupted.
  const int base = command == ID_MOVE_LINEAR_DIMENSION_VALUE       ? ID_MOVE_DIMENSION_VALUE
                   : command == ID_CHANGE_DIMENSION_VALUE_POSITION ? ID_DIMENSION_VALUE_POSITION
                                                                   : 0;
  if (base == 0) return false;
  m_engine.InterruptCommand(true, command);
  if (!m_engine.BeginCommandCore(command, kFamilyDim)) return false;
  ShowCommandStrip(command);
  // Set before the dimension is taken, because EndOneShotAtFirstStep does nothing without it and a
  // refused dimension would leave the command open. The step is 1 until the take function raises
  // it to 2.
  m_oneShot = true;
  StepRef() = 1;
  m_engine.State().clickPoint = cursor;
  const bool taken =
      base == ID_MOVE_DIMENSION_VALUE ? TakeMoveDimension(index) : TakePositionDimension(index);
  if (!taken) EndOneShotAtFirstStep();
  return taken;
}

// With valueOnLine the point is dropped onto the line through the value's old position in text
// direction: base (0,0), angle 0 and cursor (5,3) give (5,0). Preview and final click both come
// through here, so the value lands where it was shown.
tagBPOINT DimValueEditCommands::ConstrainedDragPoint(const tagBPOINT& p) const {
  if (!m_engine.Settings().dimValueEdit.valueOnLine || m_dim < 0) return p;
  tagBLINE l{m_dragBase, {}};
  GeoPolarPoint(&m_dragBase, m_valueAngle, 1.0, &l.p2);
  tagBPOINT f;
  GeoPerpendicularFoot(&p, &l, &f);
  return f;
}

// ---- 32968 寸法値変更 --------------------------------------------------------------------------

void DimValueEditCommands::OnChangeDimensionValue() {
  TakeOptions();
  if (!Begin(ID_CHANGE_DIMENSION_VALUE, kPromptChange, kCursorPick)) return;
  m_pickKind = 0;
  m_pickIndex = -1;
  m_lines.clear();
  m_lineIndex.clear();
  PromptChange();
}

void DimValueEditCommands::PromptChange() {
  const int step = StepRef();
  // Steps 2 and 3 ask for the first and second line and pass 1 and 2 to the prompt. Step 4 shows
  // the opening prompt, because the next click there already picks a new value.
  if (step == 2 || step == 3) {
    m_engine.SetCommandPrompt(kPromptChangeLine, step - 1, 2, kCursorPick, 0);
  } else {
    Prompt(kPromptChange, kCursorPick);
  }
}

// Stretches the picked dimension, or recomputes the picked number text, to the span between two
// lines. The work is done on a copy that is recorded after the append succeeds; false means that
// nothing was changed, for instance when a line does not cross the measuring direction.
bool DimValueEditCommands::ApplyChange(const tagBLINE& l1, const tagBLINE& l2) {
  CDrawDoc& d = Doc();
  UndoStepGuard guard(d);
  if (m_pickKind == FIG_DIM) {
    tagFIGDIM rec = d.m_Dims.At(m_pickIndex);
    double offset = 0, distance = 0;
    // Read before the ends move; the distance is used again at the end to place the value as far
    // from the line as before.
    DimGetTextPlacement(&rec, &offset, &distance);
    tagBPOINT p[2];
    if (!GeoIntersectInfiniteLines(&rec.dimLine, &l1, &p[0]) ||
        !GeoIntersectInfiniteLines(&rec.dimLine, &l2, &p[1]))
      return false;
    // Makes the order in which the lines were picked irrelevant. With a dimension line from x = 0
    // to 100 and picks at 80 and then 20, the direction between the crossings is 180 degrees off,
    // so they are swapped: the first end moves to 20 and the second to 80.
    const double la = GeoLineAngle(&rec.dimLine);
    const double pa = GeoAngleTo(&p[0], &p[1]);
    double diff = std::fabs(GeoNormalizeAngle(pa - la));
    if (diff > 180) diff = 360 - diff;
    if (diff > kSame) std::swap(p[0], p[1]);
    // Copied before the loop, so that both shifts are measured from the original line even while
    // the record is being transformed.
    const tagBPOINT ends[2] = {rec.dimLine.p1, rec.dimLine.p2};
    bool moved = false;
    for (int i = 0; i < 2; ++i) {
      if (std::fabs(p[i].x - ends[i].x) < kSame && std::fabs(p[i].y - ends[i].y) < kSame) continue;
      const tagBPOINT v{p[i].x - ends[i].x, p[i].y - ends[i].y};
      tagGEOMATRIX m;
      GeoMatrixInit(&m);
      GeoMatrixTranslate(&v, &m);
      DimTransformEnd(&m, &rec, i);
      moved = true;
    }
    // Lines through both present ends would give the same dimension; it is not replaced by an
    // identical one.
    if (!moved) return false;
    DimUpdateLinearArrowheads(&rec, m_engine.Settings().dim);
    // The value is formatted from the copy with its ends already moved, so this must follow the
    // transforms. Prefix and suffix are carried over.
    FigDimSetStrings(DimFormatLinearValue(&rec, d, m_engine.Settings().dim).c_str(),
                     rec.prefix ? rec.prefix.c_str() : nullptr, &rec,
                     rec.suffix ? rec.suffix.c_str() : nullptr);
    DimRebuildValueText(&rec, d);
    // The value goes back to the centre of the new line with offset 0; a place beyond an end is
    // not kept.
    DimSetTextPlacement(&rec, kDimPlaceCentre, false, 0, distance);
    const int k = d.AppendDim(&rec, true);
    if (k < 0) return false;
    d.RecordDimChange(UNDO_DELETED, m_pickIndex);
    d.RecordDimChange(UNDO_ADDED, k);
    return true;
  }
  // A plain text has no line of its own, so the line through its position at its angle is used.
  // For a horizontal text and lines at x = 10 and x = 60, the length is 50 times the scale and the
  // new position lies at x = 35.
  tagFIGTEXT t = d.m_Texts.At(m_pickIndex);
  tagBLINE along{t.attr.pos, {}};
  GeoPolarPoint(&t.attr.pos, t.attr.angle, 1.0, &along.p2);
  tagBPOINT x1, x2;
  if (!GeoIntersectInfiniteLines(&along, &l1, &x1) || !GeoIntersectInfiniteLines(&along, &l2, &x2))
    return false;
  const DimSettings& dims = m_engine.Settings().dim;
  const double scale = DimValueScale(&t.head, d, dims);
  // Formatted with the measurement settings and not passed through DimFinishValueText, so the
  // blanks and full-width characters of dimension values do not appear here.
  const std::string text = MeasFormatScaled(m_engine.Settings().meas, dims.DecimalDigits, false,
                                            GeoDistance(&x1, &x2), scale);
  // The alignment is not touched: the midpoint becomes whichever anchor of the text the record
  // already uses.
  t.attr.pos = {(x1.x + x2.x) / 2, (x1.y + x2.y) / 2};
  t.attr.text = text;
  d.TextRecomputeWidth(&t.attr, nullptr);
  const int k = d.AppendText(text.c_str(), &t);
  if (k < 0) return false;
  d.RecordTextChange(UNDO_DELETED, m_pickIndex);
  d.RecordTextChange(UNDO_ADDED, k);
  return true;
}

// Step 1 takes a dimension or a number text, steps 2 and 3 take the two lines, and step 4 is the
// state after a change. The picks are kept in step 4 so that a back event can return to the second
// line. m_lines, m_lineIndex and the picked lines in the list grow and shrink together.
void DimValueEditCommands::StepChangeDimensionValue(int event) {
  int& step = StepRef();
  CDrawDoc& d = Doc();
  PickLists& lists = m_sel.lists;
  const tagBPOINT click = m_engine.State().clickPoint;
  auto dropAll = [&] {
    lists.dims.Clear(true);
    lists.texts.Clear(true);
    lists.ClearPickedLines(true);
    m_lines.clear();
    m_lineIndex.clear();
    m_pickKind = 0;
    m_pickIndex = -1;
  };
  if (event == kEventPoint) {
    // The click that leaves step 4 also counts as the first pick of the next change, so control
    // falls through into step 1.
    if (step == 4) {
      dropAll();
      step = 1;
    }
    if (step == 1) {
      int kind = 0;
      const int i = PickDimAt(click, FIG_DIM | FIG_TEXT, &kind);
      if (i < 0) return;
      if (kind == FIG_DIM) {
        const tagFIGDIM& r = d.m_Dims.At(i);
        // Dimension kinds that come after DIM_TWO_POINT are refused, as are records that show no
        // value.
        if (!ShowsValue(r) || r.dimKind > DIM_TWO_POINT) return;
        lists.dims.Pick(i);
      } else {
        const tagFIGTEXT& t = d.m_Texts.At(i);
        if (!IsPlainNumber(t.attr.text.str())) return;
        lists.AddPickedText(i);
      }
      m_pickKind = kind;
      m_pickIndex = i;
      step = 2;
    } else if (step == 2 || step == 3) {
      int kind = 0;
      const int i = m_engine.PickEntity(click, kMaskAnyLine, &kind);
      const DocLines lines(d);
      if (i < 0 || kind != FIG_LINE || !lines.Has(i)) return;
      tagBLINE l = lines[i].line;
      const double textAngle = m_pickKind == FIG_DIM ? d.m_Dims.At(m_pickIndex).text.angle
                                                     : d.m_Texts.At(m_pickIndex).attr.angle;
      // The line must stand at a right angle to the text, within 0.001 degrees: for a text at 0
      // degrees, lines at 90 and 270 pass and one at 89 is ignored. The step does not change, so
      // another line can be picked.
      const double rel = GeoNormalizeAngle(GeoLineAngle(&l) - textAngle);
      if (std::fabs(rel - 90) > kSame && std::fabs(rel - 270) > kSame) return;
      lists.PickLine(i, &l);
      m_lines.push_back(l);
      m_lineIndex.push_back(i);
      if (step == 2) {
        step = 3;
      } else {
        // The picked value has been replaced, so its pick is dropped, while the two lines stay
        // picked for a back event. If the change fails, the whole selection is given up.
        if (ApplyChange(m_lines[0], m_lines[1])) {
          if (m_pickKind == FIG_DIM) lists.dims.UnpickLast();
          else lists.UnpickLastText();
          step = 4;
        } else {
          dropAll();
          step = 1;
        }
      }
    }
  } else if (event == kEventBack) {
    if (step == 1) {
      UndoLast();
    } else if (step == 2) {
      dropAll();
      step = 1;
    } else if (step == 3) {
      lists.UnpickLastLine();
      m_lines.pop_back();
      m_lineIndex.pop_back();
      step = 2;
    } else if (step == 4) {
      // Takes the change back, drops the second line and picks the value again if the undo has
      // restored its record. m_pickIndex still names the original, so step 3 can go on with the
      // first line.
      UndoLast();
      lists.UnpickLastLine();
      if (!m_lines.empty()) {
        m_lines.pop_back();
        m_lineIndex.pop_back();
      }
      if (m_pickKind == FIG_DIM && d.m_Dims.Has(m_pickIndex)) lists.dims.Pick(m_pickIndex);
      else if (m_pickKind == FIG_TEXT && d.m_Texts.Has(m_pickIndex))
        lists.AddPickedText(m_pickIndex);
      step = 3;
    }
  }
  PromptChange();
}

// ---- value moves ----------------------------------------------------------------------------------

bool DimValueEditCommands::MoveDimensionValue(bool fromDrag, int index, const tagBPOINT& at,
                                              int code) {
  tagFIGDIM rec;
  // An unchanged position or an unknown index ends here, before anything is appended. Callers hold
  // the undo guard.
  if (!MovedValueCopy(fromDrag, index, at, code, &rec)) return false;
  return ReplaceDim(index, rec);
}

// Builds the moved value in *out without touching the drawing. The preview and the real move share
// it, which keeps the shown frame and the result alike.
bool DimValueEditCommands::MovedValueCopy(bool fromDrag, int index, const tagBPOINT& at, int code,
                                          tagFIGDIM* out) {
  CDrawDoc& d = Doc();
  if (!d.m_Dims.Has(index)) return false;
  tagFIGDIM& rec = *out;
  rec = d.m_Dims.At(index);
  // A drag ignores the `code` argument and uses the anchor that TakeMoveDimension stored.
  // Otherwise a value that already has this position and alignment is refused, so no identical
  // copy is recorded.
  if (fromDrag) code = m_engine.Settings().dimValueEdit.anchor;
  else if (Near(rec.text.pos, at) && CodeFromAlign(rec.text.hAlign, rec.text.vAlign) == code)
    return false;
  rec.text.pos = at;
  AlignFromCode(code, &rec.text.hAlign, &rec.text.vAlign);
  // Anchors the dragged value anew without moving it. The alignment becomes middle if the start
  // edge crosses the dimension line, else the edge nearer to the line. With the line at y = 0 and
  // a frame from y = 2 to 5, the top is farther away (5 > 2), so bottom is chosen.
  if (fromDrag) {
    tagBPOINT f[5];
    TextGetFrame(&rec.text, f, d);
    const tagBLINE left{f[3], f[0]};
    const tagBLINE line = LongLine(rec.dimLine);
    tagBPOINT x;
    std::uint8_t v = kAlignTop;
    if (GeoLinesIntersect(&left, &line, &x)) v = kAlignMiddle;
    else if (DistToLine(f[3], rec.dimLine) > DistToLine(f[0], rec.dimLine)) v = kAlignBottom;
    rec.text.vAlign = v;
    rec.text.hAlign = kAlignCentre;
    // Taken from the frame measured above, so the new position and the new alignment together
    // describe the same place as before.
    rec.text.pos = FramePoint(f, CodeFromAlign(rec.text.hAlign, rec.text.vAlign));
  }
  DimRebuildValueText(&rec, d);
  return true;
}

void DimValueEditCommands::ClearDragBox() {
  // The value's frame is the command's preview; the drag's own box would
  // show the size some other command left.
  if (dragFields) dragFields->box = DragPreviewBox{};
}

bool DimValueEditCommands::PreviewAt(const tagBPOINT& p, DimPreview* out) {
  const int cmd = m_engine.nCommand;
  // There is something to show just while a dimension is held in step 2; in step 1 no value
  // follows the cursor.
  if (StepRef() != 2 || m_dim < 0) return false;
  tagFIGDIM rec;
  if (cmd == ID_MOVE_DIMENSION_VALUE || cmd == ID_MOVE_LINEAR_DIMENSION_VALUE) {
    // The 0 is a filler, since a drag reads its anchor from the settings.
    if (!MovedValueCopy(true, m_dim, ConstrainedDragPoint(p), 0, &rec)) return false;
  } else if (cmd == ID_DIMENSION_VALUE_POSITION || cmd == ID_CHANGE_DIMENSION_VALUE_POSITION) {
    int code = 0;
    const tagBPOINT at = PositionFor(p, &code);
    if (!MovedValueCopy(false, m_dim, at, code, &rec)) {
      // Already there: the value as it stands.
      if (!Doc().m_Dims.Has(m_dim)) return false;
      rec = Doc().m_Dims.At(m_dim);
    }
  } else {
    return false;
  }
  DimPreviewAddValueFrame(out, rec, Doc());
  return !out->Empty();
}

// Chooses one of the six candidates by the side and the stretch the click falls in. With t0 at
// (0,0), t1 at (100,0) and a click at x = 120 on the right of the run, t is 120 and beyond the
// length: column 2, row 0, code 2.
tagBPOINT DimValueEditCommands::PositionFor(const tagBPOINT& click, int* code) const {
  const tagBLINE run{m_cand.t0, m_cand.t1};
  const int row = GeoIsRightOfLine(&click, &run) ? 0 : 1;
  const double len = GeoDistance(&m_cand.t0, &m_cand.t1);
  // A run of zero length has no direction; the x axis is used instead of dividing by zero.
  const double ux = len > 0 ? (m_cand.t1.x - m_cand.t0.x) / len : 1;
  const double uy = len > 0 ? (m_cand.t1.y - m_cand.t0.y) / len : 0;
  const double t = (click.x - m_cand.t0.x) * ux + (click.y - m_cand.t0.y) * uy;
  const int col = t < 0 ? 0 : t > len ? 2 : 1;
  *code = col + (row == 0 ? 0 : 6);
  return m_cand.point[row][col];
}

// Holds the dimension for dragging and enters step 2. A record without a shown value is refused
// before any state changes. The angle and position saved here define the line ConstrainedDragPoint
// uses, and the anchor stored in the settings is what MovedValueCopy reads.
bool DimValueEditCommands::TakeMoveDimension(int index) {
  CDrawDoc& d = Doc();
  const tagFIGDIM& r = d.m_Dims.At(index);
  if (!ShowsValue(r)) return false;
  ClearMarks();
  m_sel.lists.dims.Clear(true);
  m_sel.lists.dims.Pick(index);
  m_dim = index;
  m_valueAngle = r.text.angle;
  m_engine.Settings().dimValueEdit.anchor = CodeFromAlign(r.text.hAlign, r.text.vAlign);
  m_dragBase = r.text.pos;
  m_engine.State().dragBasePoint = m_dragBase;
  ClearDragBox();
  ShowCommandStrip(m_engine.nCommand);
  StepRef() = 2;
  m_engine.SetCommandPrompt(kPromptMoveTo, 0, 0, kDragMove, 0);
  return true;
}

void DimValueEditCommands::BeginDimPick(int command, int prompt) {
  TakeOptions();
  m_oneShot = false;
  // A leftover index from an earlier run would be taken for a held dimension by the preview and
  // the drag.
  m_dim = -1;
  Begin(command, prompt, kCursorPick);
}

void DimValueEditCommands::OnMoveDimensionValue() {
  BeginDimPick(ID_MOVE_DIMENSION_VALUE, kPromptMove);
}

void DimValueEditCommands::StepMoveDimensionValue(int event) {
  int& step = StepRef();
  const tagBPOINT click = m_engine.State().clickPoint;
  if (event == kEventPoint) {
    if (step == 1) {
      int kind = 0;
      const int i = PickDimAt(click, FIG_DIM, &kind);
      if (i < 0 || !TakeMoveDimension(i)) return;
      return;
    }
    if (step == 2 && m_dim >= 0) {
      // Options are taken before the point is constrained, since ConstrainedDragPoint and the move
      // itself read the dimValueEdit settings. m_dim must still be set at that time: without it
      // the raw click would be returned.
      TakeOptions();
      tagBPOINT p = ConstrainedDragPoint(click);
      const int dim = m_dim;
      ClearAllPicks();
      Mark(p, 0, -1);
      {
        UndoStepGuard guard(Doc());
        MoveDimensionValue(true, dim, p, 0);
      }
      step = 1;
      m_dim = -1;
      if (EndOneShotAtFirstStep()) return;
    }
  } else if (event == kEventBack) {
    // In step 2 this merely drops the held dimension; in step 1 it undoes the last edit. A
    // one-shot command ends here instead of going back to picking.
    ClearAllPicks();
    if (step == 1) UndoLast();
    step = 1;
    m_dim = -1;
    if (EndOneShotAtFirstStep()) return;
  }
  if (step == 1) Prompt(kPromptMove, kCursorPick);
}

// ---- flips ------------------------------------------------------------------------------------

bool DimValueEditCommands::FlipDimensionValue(int index) {
  CDrawDoc& d = Doc();
  tagFIGDIM rec = d.m_Dims.At(index);
  double offset = 0, distance = 0;
  const int code = DimGetTextPlacement(&rec, &offset, &distance);
  // The same code, offset and distance are set again with the flip flag on, so the value changes
  // sides and keeps its place along the line.
  DimSetTextPlacement(&rec, code, true, offset, distance);
  DimRebuildValueText(&rec, d);
  return ReplaceDim(index, rec);
}

// The same way as for linear dimensions, with the angular placement functions and the store for
// angular records.
bool DimValueEditCommands::FlipAngDimensionValue(int index) {
  CDrawDoc& d = Doc();
  tagFIGANGDIM rec = d.m_AngDims.At(index);
  double offset = 0, distance = 0;
  const int code = DimGetAngularTextPlacement(&rec, &offset, &distance);
  DimSetAngularTextPlacement(&rec, code, true, offset, distance);
  DimRebuildValueText(&rec, d);
  const int k = d.AppendAngDim(&rec, false);
  if (k < 0) return false;
  d.RecordAngDimReplace(index, k);
  return true;
}

void DimValueEditCommands::OnFlipDimensionValue() {
  TakeOptions();
  Begin(ID_FLIP_DIMENSION_VALUE, kPromptFlip, kCursorPick);
}

void DimValueEditCommands::StepFlipDimensionValue(int event) {
  CDrawDoc& d = Doc();
  if (event == kEventPoint) {
    // There is no second step: a click on a dimension flips it as its own undo step, and clicking
    // it again flips it back.
    int kind = 0;
    const int i = PickDimAt(m_engine.State().clickPoint, FIG_DIM | FIG_ANGDIM, &kind);
    if (i >= 0) {
      UndoStepGuard guard(d);
      if (kind == FIG_DIM && ShowsValue(d.m_Dims.At(i))) FlipDimensionValue(i);
      else if (kind == FIG_ANGDIM && ShowsValue(d.m_AngDims.At(i))) FlipAngDimensionValue(i);
    }
  } else if (event == kEventBack) {
    UndoLast();
  }
  Prompt(kPromptFlip, kCursorPick);
}

// ---- 33469 寸法値位置 ---------------------------------------------------------------------------

bool DimValueEditCommands::TakePositionDimension(int index) {
  CDrawDoc& d = Doc();
  const tagFIGDIM& r = d.m_Dims.At(index);
  if (!ShowsValue(r)) return false;
  tagFIGDIM rec = r;
  PositionCandidates c;
  c.t0 = rec.arrowPos[0];
  c.t1 = rec.arrowPos[1];
  const double run = GeoAngleTo360(&c.t0, &c.t1);
  // The angle between run and text is folded into 0 to 180 degrees: 359.5 counts as 0.5. Texts
  // more than a degree off the line are refused. Near 180 the text runs against the record, so the
  // ends are swapped and columns count in reading direction.
  double diff = std::fabs(GeoNormalizeAngle(run - GeoNormalizeAngle(rec.text.angle)));
  if (diff > 180) diff = 360 - diff;
  if (diff > 1.0 && diff < 179.0) return false;
  if (diff >= 179.0) {
    std::swap(c.t0, c.t1);
    c.reversed = true;
  }
  double offset = 0, distance = 0;
  // The trials start from the centred place, so that the side found below does not depend on where
  // the value stands now.
  if (DimGetTextPlacement(&rec, &offset, &distance) != kDimPlaceCentre)
    DimSetTextPlacement(&rec, kDimPlaceCentre, false, 0, distance);
  const tagBLINE run01{c.t0, c.t1};
  tagBPOINT f[5];
  TextGetFrame(&rec.text, f, d);
  // The midpoint of the diagonal is the centre of the frame in any rotation; its side of the run
  // tells which row the first pass fills.
  const tagBPOINT centre{(f[0].x + f[2].x) / 2, (f[0].y + f[2].y) / 2};
  const bool presentRight = GeoIsRightOfLine(&centre, &run01) != 0;
  const double lengthT = m_engine.Settings().dim.Length_T;
  // Codes 4, 2, 0 on each side: column order beyond end 1, centre, beyond
  // end 0 of the record; as seen along T0→T1 that is reversed unless the
  // run is.
  static const int kCodes[3] = {kDimPlaceBeyond1, kDimPlaceCentre, kDimPlaceBeyond0};
  for (int side = 0; side < 2; ++side) {
    // The second pass flips the working copy once, which moves its three places to the other side
    // and so into the other row.
    if (side == 1) DimSetTextPlacement(&rec, kDimPlaceCentre, true, 0, distance);
    const bool right = side == 0 ? presentRight : !presentRight;
    const int row = right ? 0 : 1;
    for (int k = 0; k < 3; ++k) {
      tagFIGDIM w = rec;
      DimSetTextPlacement(&w, kCodes[k], false, lengthT, distance);
      // For k = 0, the place beyond end 1, the column is 2 in a normal run, where t1 is end 1, and
      // 0 in a reversed run, where t0 is end 1.
      const int col = c.reversed ? k : 2 - k;
      tagBPOINT wf[5];
      TextGetFrame(&w.text, wf, d);
      // Stored as the frame corner or edge middle that PositionFor names for the same row and
      // column, so the point can be used directly as the text position.
      c.point[row][col] = FramePoint(wf, col + (row == 0 ? 0 : 6));
    }
  }
  m_cand = c;
  m_dim = index;
  ClearDragBox();
  // Avoids entering the dimension a second time when it is already the last pick.
  if (m_sel.lists.dims.empty() || m_sel.lists.dims.back().index != index)
    m_sel.lists.dims.Pick(index);
  StepRef() = 2;
  // "端点からの距離(&2):" (1237) is taken at the pick: offered in step 1 only.
  if (m_hooks.enableOptionItem) m_hooks.enableOptionItem(1237, false);
  m_engine.SetCommandPrompt(kPromptPositionTo, 0, 0, kDragPosition, 0);
  return true;
}

void DimValueEditCommands::OnDimensionValuePosition() {
  BeginDimPick(ID_DIMENSION_VALUE_POSITION, kPromptPosition);
}

void DimValueEditCommands::StepDimensionValuePosition(int event) {
  int& step = StepRef();
  const tagBPOINT click = m_engine.State().clickPoint;
  if (event == kEventPoint) {
    if (step == 1) {
      // Must come before the dimension is taken, because the candidates are computed from Length_T
      // at that moment.
      TakeOptions();
      int kind = 0;
      const int i = PickDimAt(click, FIG_DIM, &kind);
      if (i >= 0) TakePositionDimension(i);
      // The dimension was taken: its prompt and the disabled option item must stay, so the lines
      // at the end are not reached.
      if (StepRef() == 2) return;
    } else if (step == 2 && m_dim >= 0) {
      int code = 0;
      const tagBPOINT p = PositionFor(click, &code);
      const int dim = m_dim;
      ClearAllPicks();
      Mark(p, 0, -1);
      {
        UndoStepGuard guard(Doc());
        // Passed as a placement, not a drag, so point and code are used exactly as chosen;
        // choosing the present place again changes nothing.
        MoveDimensionValue(false, dim, p, code);
      }
      step = 1;
      m_dim = -1;
      if (EndOneShotAtFirstStep()) return;
    }
  } else if (event == kEventBack) {
    ClearAllPicks();
    if (step == 1) UndoLast();
    step = 1;
    m_dim = -1;
    if (EndOneShotAtFirstStep()) return;
  }
  // Makes the distance option available again once the command is back at picking a dimension.
  if (m_hooks.enableOptionItem) m_hooks.enableOptionItem(1237, step == 1);
  if (step == 1) Prompt(kPromptPosition, kCursorPick);
}

}  // namespace tv
