// "線記号変形": reads the line symbol, chooses its input routine and places
// it click by click.

#include "cad/parts/line_symbol_commands.h"

#include "cad/annotation/text_entry.h"
#include "cad/commands/trim_commands.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "common/geometry/geo_intersect.h"
#include "platform/cp932.h"

namespace tv {

namespace {

constexpr int kMaskAnyLine = 2;
constexpr int kDragPickLine = 13;
constexpr int kDragPoint = 11;
constexpr int kDragSymbol = 34;

constexpr const char* kNoData = "線記号データがありません";

// Keeps the last two decimal digits, so 20 and 120 both pass a test for 20. A negative code gives
// a negative remainder and matches neither 10 nor 20.
int Mod100(long long v) { return static_cast<int>(v % 100); }

}  // namespace

// Sets a default text dialog that a caller can replace through Hooks(). The other hooks start
// empty, so they are tested before each call.
LineSymbolCommands::LineSymbolCommands(CommandEngine& engine, SnapEngine& snap,
                                       DocSelection& selection)
    : CommandSet(engine, snap, selection) {
  // The one-line text dialog of the text commands.
  m_hooks.textDialog = [this](std::string& text) {
    // The dialog opens with the proposed text.
    PendingText proposed;
    TextSetPending(proposed, text);
    CText1Dlg dlg(proposed, nullptr, &m_engine.Settings().textEntry);
    dlg.bPreview = false;
    dlg.bShowOptionalButtons = false;
    const bool ok = dlg.DoModal() == kTextIdOk;
    // The caller's string is written on OK alone; after a cancel it still holds the proposed text.
    if (ok) text = dlg.text;
    return ok;
  };
}

const std::vector<int>& LineSymbolCommands::CommandIds() {
  static const std::vector<int> ids = {ID_LINE_SYMBOL_TRANSFORM};
  return ids;
}

std::size_t LineSymbolCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  // The handlers set here and below capture this, so the object has to outlive both the command
  // map and the step registry.
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnLineSymbol") return [this] { OnLineSymbol(); };
    return nullptr;
  });
  StepRegistry& s = m_engine.Steps();
  // Clicks reach the command through its one table entry, which runs the
  // routine of the symbol's number; a step back of the undo command names
  // the routine itself.
  s.Set(StepId::LineSymbolOnLine, [this](CommandEngine&, int e) { StepLineSymbol(e); });
  s.Set(StepId::LineSymbolLinePosition,
        [this](CommandEngine&, int e) { StepLineSymbolLinePosition(e); });
  s.Set(StepId::LineSymbolIntersection,
        [this](CommandEngine&, int e) { StepLineSymbolIntersection(e); });
  s.Set(StepId::LineSymbolScaled, [this](CommandEngine&, int e) { StepLineSymbolScaled(e); });
  return n;
}

void LineSymbolCommands::OnLineSymbol() {
  // A running command is ended before the data is read, so it is gone even when this one then
  // refuses to start.
  if (m_engine.nCommand != kCmdIdle) m_engine.OnCommandEnd();
  int count = 0;
  std::filesystem::path dropped;
  // A dropped file wins over data already in memory, and the option data path is tried last.
  // Line-symbol data read earlier is used again without touching the disk.
  if (FitTakeDroppedOptionFile(&dropped)) {
    count = FitReadOptionData(m_data, dropped, kFitKindLineSymbol, true);
  } else if (m_data.kind == kFitKindLineSymbol && m_data.count > 1) {
    count = m_data.count;
  } else {
    const std::filesystem::path path = FitOptionDataPath();
    if (!path.empty()) count = FitReadOptionData(m_data, path, kFitKindLineSymbol, false);
  }
  // A count of 0 or 1 means there is nothing to draw and shows the message; header number 10
  // returns silently.
  if (count <= 1 || m_data.headerNumber == 10) {
    if (count <= 1 && m_hooks.message) m_hooks.message(cw::Utf8ToCp932(kNoData));
    return;
  }
  if (!StartCommand(ID_LINE_SYMBOL_TRANSFORM)) return;
  LsState& st = m_state;
  // Reset once the start has succeeded, so picks, marks and the last counting text of an earlier
  // run don't leak into this one.
  st = LsState{};
  const int n = static_cast<int>(m_data.lines.size());
  if (m_data.symbolNumber != 0) {
    st.inputMode = 2;
    st.number = 1;
    // The first and last lines are left out of the scan. If no line coded 20 turns up between
    // them, number 1 stands.
    for (int k = 1; k < n - 1; ++k) {
      const FitFields f = FitParseFields(m_data.lines[k], "ddffff");
      // All six fields must parse, because the angle needs both end points. For "0 120 0 0 10 10"
      // the code 120 reduces to 20, and the direction from (0,0) to (10,10) gives 45 degrees.
      if (f.n == 6 && Mod100(f.i[1]) == 20) {
        st.number = 2;
        st.hasEndAngle = true;
        st.endLineAngle = GeoAtan2Deg(f.f[3] - f.f[1], f.f[2] - f.f[0]);
        break;
      }
    }
  } else {
    st.inputMode = 0;
    st.number = 0;
    for (int k = 1; k < n - 1; ++k) {
      const FitFields f = FitParseFields(m_data.lines[k], "dd");
      if (f.n < 2) continue;
      // Whichever comes first ends the scan: a code from 760 to 768 selects number 3, while a line
      // coded 10 keeps number 0 and switches to picking a line.
      if (f.i[0] >= 760 && f.i[0] <= 768) {
        st.number = 3;
        break;
      }
      if (Mod100(f.i[0]) == 10 || Mod100(f.i[1]) == 10) {
        st.inputMode = 1;
        break;
      }
    }
  }
  Doc().m_Cmd.lineSymbolMode = st.number;
  // The bar follows inputMode, not number, so a scaled symbol (number 3, inputMode 0) gets the
  // point bar.
  m_engine.ShowOptionBar(st.inputMode != 0 ? kStripLsBaseLine : kStripLsPoint, 0, 0);
  if (m_hooks.showName) m_hooks.showName(m_data.symbolName);
  ShowPrompt();
}

void LineSymbolCommands::ShowPrompt() {
  LsState& st = m_state;
  // st.step is a copy of the engine's step for the drawer; the step routines change the engine's
  // value and call this afterwards.
  st.step = StepRef();
  if (st.number == 3) {
    // The symbol drag mode is what lets DrawPreview draw, so it waits until the first point is
    // set.
    m_engine.SetCommandPrompt(kPromptLsScale, st.step, 2, st.step == 1 ? kDragPoint : kDragSymbol, 0);
  } else if (st.number == 2) {
    m_engine.SetCommandPrompt(kPromptLsBaseLine, st.step, 2,
                              st.step == 1 ? kDragPickLine : kDragSymbol, 0);
  } else if (st.number == 1) {
    if (st.step == 1) m_engine.SetCommandPrompt(kPromptLsBaseLine, 0, 0, kDragPickLine, 0);
    else m_engine.SetCommandPrompt(kPromptLsPosition, 0, 0, kDragSymbol, 0);
  } else if (st.inputMode != 0) {
    m_engine.SetCommandPrompt(kPromptLsBaseLine, 0, 0, kDragPickLine, 0);
  } else {
    m_engine.SetCommandPrompt(kPromptLsPosition, 0, 0, kDragSymbol, 0);
  }
}

// The scales go in with their present values, so the hook can leave them alone. The angle starts
// from 0 on each call, and without a hook all three stay as they were.
void LineSymbolCommands::TakeOptions() {
  LsState& st = m_state;
  double angle = 0;
  if (m_hooks.takeOptions) {
    m_hooks.takeOptions(&st.scaleX, &st.scaleY, &angle);
    st.barAngle = Doc().Angles().AngleWithAxis(1, angle);
  }
}

// Turns the click into the base line, start point, direction and guide that the drawer reads. A
// miss returns false before any state changes.
bool LineSymbolCommands::PickBaseLine() {
  const tagBPOINT click = m_engine.State().clickPoint;
  int kind = 0;
  const int i = m_engine.PickEntity(click, kMaskAnyLine, &kind);
  if (i < 0) return false;
  tagBLINE l = DocLines(Doc()).At(i).line;
  m_sel.lists.AddPickedLine(FIG_LINE, i, l);
  LsState& st = m_state;
  st.baseIndex = i;
  GeoPerpendicularFoot(&click, &l, &st.start);
  // Oriented to start at the end nearer the foot.
  if (GeoDistance(&st.start, &l.p2) < GeoDistance(&st.start, &l.p1)) std::swap(l.p1, l.p2);
  st.base = l;
  // Points from the foot towards the nearer end. For a line (0,0)-(100,0) clicked at (30,5), the
  // foot is (30,0) and the angle 180. A foot on the end itself has no such direction, so the
  // line's own, from p2 to p1, is used and also gives 180.
  st.angle = GeoAtan2Deg(l.p1.y - st.start.y, l.p1.x - st.start.x);
  if (GeoPointsEqual(&st.start, &l.p1)) st.angle = GeoAtan2Deg(l.p1.y - l.p2.y, l.p1.x - l.p2.x);
  Mark(st.start, 0, -1);
  GeoLineFromPointAngle(&st.start, st.angle + 90, 1000, &st.guide);
  return true;
}

// Shared by preview and commit. The bar is read again on each call, so a changed scale or angle
// shows in the next preview.
void LineSymbolCommands::Draw(const tagBPOINT& point, bool commit, DrawContext* dc) {
  TakeOptions();
  m_state.step = StepRef();
  FitEmitter out(Doc(), commit, dc, m_engine.Settings().FitJw);
  if (m_hooks.currentTextFormat) out.currentTextFormat = m_hooks.currentTextFormat();
  LsHost host;
  host.textDialog = m_hooks.textDialog;
  host.deleteLine = [this](int index) {
    CDrawDoc& d = Doc();
    const DocLines lines(d);
    // A missing line, a negative state or a locked layer refuses the deletion before anything is
    // altered.
    if (!lines.Has(index)) return false;
    const tagFIGHEAD& head = lines[index].head;
    if (head.state < 0 || !d.IsLayerEditable(head.layer)) return false;
    // A segment's polyline is taken apart; its other segments stay as lines.
    if (lines.OwnerOf(index) >= 0) DissolvePolylineKeepLines(d, index, 0);
    // Looked up after the polyline is taken apart, since a segment becomes a free line only then.
    const int line = lines.FreeLineOf(index);
    if (line < 0) return false;
    d.RecordLineChange(UNDO_DELETED, line);
    return true;
  };
  // Clearing the picks is harmless to the drawing below: m_state holds its own copies of the lines
  // and points. A preview must leave them for the click still to come.
  if (commit) {
    m_sel.lists.ClearPickedLines(true);
    ClearMarks();
  }
  LsDrawSymbol(point, m_data, m_state, out, host);
}

void LineSymbolCommands::StepLineSymbol(int event) {
  switch (m_state.number) {
    case 1:
      StepLineSymbolLinePosition(event);
      break;
    case 2:
      StepLineSymbolIntersection(event);
      break;
    case 3:
      StepLineSymbolScaled(event);
      break;
    default:
      StepLineSymbolOnLine(event);
      break;
  }
}

void LineSymbolCommands::StepLineSymbolOnLine(int event) {
  if (event == kEventBack) {
    UndoLast();
    return;
  }
  if (event != kEventPoint) return;
  LsState& st = m_state;
  tagBPOINT p;
  Snapped(&p);
  // The snapped point counts only for inputMode 0; in on-line mode the picked line supplies the
  // position.
  if (st.inputMode == 1) {
    if (!PickBaseLine()) {
      ShowPrompt();
      return;
    }
    // The base line's end nearer the click.
    p = st.base.p1;
  }
  Draw(p, true, nullptr);
  StepRef() = 1;
  ShowPrompt();
}

// Back at the first pick takes the last placement back; later, it drops
// the picks and asks for the first pick again.
void LineSymbolCommands::StepBackToFirstPick() {
  int& step = StepRef();
  if (step == 1) {
    UndoLast();
  } else {
    ClearAllPicks();
    step = 1;
  }
  ShowPrompt();
}

void LineSymbolCommands::StepLineSymbolLinePosition(int event) {
  int& step = StepRef();
  if (event == kEventBack) {
    StepBackToFirstPick();
    return;
  }
  if (event != kEventPoint) return;
  if (step == 1) {
    // A miss leaves the step at 1, so the next click tries again.
    if (!PickBaseLine()) return;
    step = 2;
  } else {
    tagBPOINT p;
    Snapped(&p);
    Draw(p, true, nullptr);
    step = 1;
  }
  ShowPrompt();
}

void LineSymbolCommands::StepLineSymbolIntersection(int event) {
  int& step = StepRef();
  LsState& st = m_state;
  if (event == kEventBack) {
    StepBackToFirstPick();
    return;
  }
  if (event != kEventPoint) return;
  if (step == 1) {
    if (!PickBaseLine()) return;
    step = 2;
    ShowPrompt();
    return;
  }
  const tagBPOINT click = m_engine.State().clickPoint;
  int kind = 0;
  const int i = m_engine.PickEntity(click, kMaskAnyLine, &kind);
  if (i < 0) return;
  const tagBLINE l = DocLines(Doc()).At(i).line;
  tagBPOINT x;
  // The lines are treated as endless, so the crossing may lie beyond their ends. Without one,
  // nothing has been stored yet and the step stays 2, ready for another second line.
  if (!GeoIntersectInfiniteLines(&st.base, &l, &x)) return;
  st.second = l;
  st.secondIndex = i;
  m_sel.lists.AddPickedLine(FIG_LINE, i, l);
  st.mark2 = x;
  Mark(x, 0, -1);
  // The drawer gets the raw click, while the crossing travels in mark2.
  Draw(click, true, nullptr);
  step = 1;
  ShowPrompt();
}

void LineSymbolCommands::StepLineSymbolScaled(int event) {
  int& step = StepRef();
  LsState& st = m_state;
  if (event == kEventBack) {
    StepBackToFirstPick();
    return;
  }
  if (event != kEventPoint) return;
  tagBPOINT p;
  Snapped(&p);
  if (step == 1) {
    st.mark1 = p;
    Mark(p, 0, -1);
    step = 2;
  } else {
    Mark(p, 0, -1);
    // The first point travels in mark1 and the second as the drawing point.
    Draw(p, true, nullptr);
    step = 1;
  }
  ShowPrompt();
}

void LineSymbolCommands::DrawPreview(DrawContext* dc, int mode, const tagBPOINT& point) {
  // Other drag modes and other commands are ignored, since m_state means something only while this
  // command runs.
  if (!dc || mode != kDragSymbol || m_engine.nCommand != ID_LINE_SYMBOL_TRANSFORM) return;
  Draw(point, false, dc);
}

}  // namespace tv
