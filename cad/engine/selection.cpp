/*
 * Keeps the selection of one drawing, from commands and engine hooks down to the pick lists.
 * Attach connects the object to the document and the engine; ApplySelectionPolicy sets the group
 * and check flags for the running command, and SelectEntity passes an entity to the Select method
 * of its kind, which ends in SelectOrToggle. Deselected items stay in their lists with a negative
 * kind, and the walks skip them. UpdateGroupMembers uses counters to enter new entities into their
 * groups. Without an engine, the object falls back on its own settings and pick mask and on the
 * document's painter.
 */
#include "cad/engine/selection.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "cad/engine/axis_angle.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/select_filter.h"
#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "platform/profile.h"
#include "cad/res/ids/command_ids.h"

namespace tv {

// ---- settings -----------------------------------------------------------------------------------

std::array<int, 9> SelectionSettings::HitArea() const {
  // This order is also the order of the numbers in the saved Hit_Area text. SetHitArea unpacks the
  // same positions, so a field moved here must move there too, and texts saved earlier would then
  // be read wrongly.
  return {bGroupMode,        bContinuousPick,   bAllFiguresFilter, SelectableKinds, AttrFilter,
          nTextFormatFilter, nMarkerKindFilter, nAreaMode,         bAddMode};
}

void SelectionSettings::SetHitArea(const std::array<int, 9>& v) {
  bGroupMode = v[0];
  bContinuousPick = v[1];
  bAllFiguresFilter = v[2];
  SelectableKinds = v[3];
  AttrFilter = v[4];
  nTextFormatFilter = v[5];
  nMarkerKindFilter = v[6];
  nAreaMode = v[7];
  bAddMode = v[8];
}

std::string SelectionSettings::FormatHitArea() const {
  std::string s;
  for (int v : HitArea()) {
    // The longest 32-bit value, -2147483648, takes 11 characters. to_chars writes no terminating
    // null, so the text is taken up to r.ptr.
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    if (!s.empty()) s += ' ';
    s.append(buf, r.ptr);
  }
  return s;
}

int SelectionSettings::ParseHitArea(std::string_view text) {
  // Starts from the current values, so a short text replaces only the leading ones: "1 0 1" sets
  // the first three settings, keeps the other six and returns 3.
  std::array<int, 9> v = HitArea();
  int n = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (n < 9) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    // from_chars accepts a minus sign but no plus sign, so a plus is stepped over here.
    if (p < end && *p == '+') ++p;
    int x = 0;
    auto r = std::from_chars(p, end, x);
    // The end of the text, a foreign character or a number too large for int ends the reading; the
    // values read before it are still applied.
    if (r.ec != std::errc()) break;
    v[static_cast<std::size_t>(n++)] = x;
    p = r.ptr;
  }
  SetHitArea(v);
  return n;
}

void SelectionSettings::LoadHitArea(const cw::Profile& profile) {
  // Without the entry the settings keep the values they already have.
  if (!profile.HasValue("Displays", "Hit_Area")) return;
  ParseHitArea(profile.GetString("Displays", "Hit_Area"));
}

bool SelectionSettings::SaveHitArea(cw::Profile& profile) const {
  return profile.WriteString("Displays", "Hit_Area", FormatHitArea());
}

// ---- set-up ---------------------------------------------------------------------------------------

DocSelection::DocSelection(CDrawDoc& doc, CommandEngine* engine)
    : lists(doc),
      temps(doc, lists, stretch),
      m_doc(doc),
      m_engine(engine),
      m_settings(engine ? engine->Settings().selection : m_ownSettings) {
  // The box is not returned: ForEachPicked leaves it in the document's m_ExtMin and m_ExtMax,
  // replacing the extents held there.
  temps.computeSelectionBox = [this] { ForEachPicked(0, 0); };
}

DocSelection::~DocSelection() {
  // The document is released only if its host is still this object's list; a host set later by
  // someone else stays in place.
  if (&m_doc.PickHost() == &lists) m_doc.SetPickHost(nullptr);
  if (!m_engine) return;
  // Attach gave the engine functions that capture `this`. They are emptied here because the engine
  // can outlive this object and would otherwise call into a destroyed one.
  EngineHooks& h = m_engine->Hooks();
  h.applySelectionPolicy = nullptr;
  h.canPickEntity = nullptr;
  h.selectEntity = nullptr;
  h.pickGroupInArea = nullptr;
  h.markStretchEntity = nullptr;
  h.selectInArea = nullptr;
  h.clearPickMarks = nullptr;
  h.clearStretchMarks = nullptr;
  h.clearWorkLists = nullptr;
}

// Call this once the object has its final address: the host pointer and the lambdas below refer to
// this very object and its lists.
void DocSelection::Attach() {
  m_doc.SetPickHost(&lists);
  lists.onUpdateGroupMembers = [this] { UpdateGroupMembers(true); };
  if (!m_engine) return;
  EngineHooks& h = m_engine->Hooks();
  h.applySelectionPolicy = [this] { return ApplySelectionPolicy() != 0; };
  h.canPickEntity = [this](int kind, int index) { return CanPickEntity(kind, index) != 0; };
  h.selectEntity = [this](int kind, int index, int mode) {
    // The value -1 asks for an ordinary pick, which marks the item with its own kind and respects
    // bKeepPicked. A mode of zero or less is taken as 1, select or toggle.
    SelectEntity(index, kind, -1, mode > 0 ? mode : 1);
  };
  h.pickGroupInArea = [this](int link) { PickGroupInArea(link, 1); };
  h.markStretchEntity = [this](int kind, int index) {
    // A single entity is marked here without a rectangle, so the area flag from an earlier pick is
    // dropped first.
    area.hasArea = false;
    MarkStretchEntity(kind, index);
  };
  h.selectInArea = [this](int mask, int criterion) {
    const CommandState& st = m_engine->State();
    const tagBPOINT c1 = st.areaStart;
    const tagBPOINT c2 = st.clickPoint;
    // The criterion applies to this one call: nAreaMode is put back below, and a criterion of zero
    // or less uses the setting as it is. nLineMatchMode is not restored and stays 2.
    const int saved = m_settings.nAreaMode;
    if (criterion > 0) m_settings.nAreaMode = criterion;
    m_settings.nLineMatchMode = 2;
    const int n = SelectInArea(mask, &c1, &c2);
    m_settings.nAreaMode = saved;
    return n;
  };
  h.clearPickMarks = [this] { lists.ClearPickMarks(true); };
  h.clearStretchMarks = [this] { ClearStretchMarks(); };
  h.clearWorkLists = [this] {
    lists.ClearWorkPoints();
    lists.ClearWorkSegments();
    temps.ClearTempFigures();
  };
}

int DocSelection::RunningCommand() const { return m_engine ? m_engine->nCommand : 0; }

int DocSelection::PickMask() const {
  return m_engine ? m_engine->pickFilter.mask : pickMaskNoEngine;
}

void DocSelection::SetPickMask(int mask) {
  // With an engine the mask lives in its pick filter, and the two flags must change together with
  // it, since OnUpdateSelectAll reads nonZero and not the mask. Writing the mask directly would
  // leave the menu state behind.
  if (m_engine) {
    m_engine->pickFilter.mask = mask;
    m_engine->pickFilter.nonZero = m_engine->pickFilter.nonZeroCopy = mask != 0 ? 1 : 0;
  } else {
    pickMaskNoEngine = mask;
  }
}

double DocSelection::RayLength() const { return m_engine ? m_engine->longLineLength : 1.0e6; }

void DocSelection::Warn(int id) {
  // The first receiver available gets the message: the hook, then the engine's host, then the
  // document. It is never shown twice.
  if (m_hooks.statusWarn) m_hooks.statusWarn(id);
  else if (m_engine) m_engine->Host().StatusWarn(id);
  else m_doc.StatusWarn(static_cast<unsigned>(id));
}

void DocSelection::Beep() {
  if (m_hooks.beepWarning) m_hooks.beepWarning();
  else if (m_engine) m_engine->Host().Beep();
}

bool DocSelection::BeginDraw() {
  // Only the engine's host can refuse to draw. Callers call EndDraw only after a true result, so
  // the two calls stay paired.
  if (m_engine) return m_engine->Host().BeginViewDraw();
  m_doc.Painter().BeginViewDraw(m_doc);
  return true;
}

void DocSelection::EndDraw() {
  if (m_engine) m_engine->Host().EndViewDraw();
  else m_doc.Painter().EndViewDraw(m_doc);
}

int DocSelection::StretchSubMode() const {
  const int m = m_hooks.stretchSubMode ? m_hooks.stretchSubMode() : 1;
  // No hook, or a value outside 1 to 3, counts as sub-mode 1.
  return m >= 1 && m <= 3 ? m : 1;
}

// ---- select or toggle ----------------------------------------------------------------------------

template <class List, class MakeItem, class On, class Off>
void DocSelection::SelectOrToggle(List& list, int index, int mode, int value, bool keep,
                                  MakeItem make, On on, Off off) {
  using Item = typename List::value_type;
  // Marks and texts have one fixed kind and cannot carry a mark value of their own; for the other
  // items the kind field holds the value given. This decides below how an item is deselected and
  // brought back.
  constexpr bool fixed = std::is_same_v<Item, tagPICKMARK>;
  const int n = static_cast<int>(list.size());
  // Texts share tagPICKFRAME with dimensions, leaders and balloons, so the item type alone does
  // not identify them; the maker's fixedKind does.
  const bool isText = std::is_same_v<Item, tagPICKFRAME> && make.fixedKind == FIG_TEXT;
  const int fixedKind = fixed ? FIG_POINT : (isText ? FIG_TEXT : 0);
  // The search relies on ascending indexes in the list. An index beyond the last item cannot be
  // present and goes straight to the append at the end, which keeps the order. With bTogglePicks
  // off the list is not searched at all.
  if (m_settings.bTogglePicks && n > 0 && list.back().index >= index) {
    int pos = 0;
    bool found = false;
    if (index == list.back().index) {
      pos = n - 1;
      found = true;
    } else if (index < list.front().index) {
      pos = 0;
    } else {
      // Finds the first item whose index is not below the one wanted. With indexes 3, 7, 9, 12 and
      // index 8, mid 1 holds 7 and moves lo to 2, then mid 2 holds 9 and moves hi to 2. Position 2
      // is not a match but is the place to insert; for index 9 the same position is the item
      // itself.
      int lo = 0, hi = n - 1;
      while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (list[static_cast<std::size_t>(mid)].index < index) lo = mid + 1;
        else hi = mid;
      }
      pos = lo;
      found = list[static_cast<std::size_t>(lo)].index == index;
    }
    if (found) {
      Item& it = list[static_cast<std::size_t>(pos)];
      // Mode 3 changes the mark value of an item already listed and draws nothing. Marks and texts
      // have no such value and stay as they are.
      if (mode == 3) {
        if (fixedKind == 0) {
          it.kind = value;
          ++lastSelected;
        }
        return;
      }
      // A deselected item is still in the list. Negating its kind restores the value it had
      // before, while marks and texts get their fixed kind back, as their -1 does not preserve it.
      if (it.kind <= 0) {
        if (fixedKind) it.kind = fixedKind;
        else it.kind = -it.kind;
        on(it);
        ++lastSelected;
        return;
      }
      // With keep set, picking a picked entity again leaves it picked instead of toggling it off.
      if (keep) return;
      // Must run before the sign changes: several off functions compare it.kind with the entity
      // kind to decide whether to redraw, and a negated value would never match.
      off(it);
      // The item is marked, not erased, so the positions of the others hold and a later pick finds
      // it again.
      it.kind = fixedKind ? -1 : -it.kind;
      return;
    }
    // Only mode 1 may add items; the other modes act on entities already in the list.
    if (mode != 1) return;
    // Inserting at the position found keeps the indexes ascending for the next search.
    list.insert(list.begin() + pos, make(index, value));
    on(list[static_cast<std::size_t>(pos)]);
    ++lastSelected;
    return;
  }
  if (mode != 1) return;
  list.push_back(make(index, value));
  on(list.back());
  ++lastSelected;
}

namespace {

// Makers carry the fixed kind of texts for SelectOrToggle.
template <class F>
struct Maker {
  F f;
  // Zero means that the item takes the value passed in. SelectOrToggle reads this member from the
  // maker, so every maker needs it, even for lists without a fixed kind.
  int fixedKind = 0;
  auto operator()(int index, int value) const { return f(index, value); }
};
template <class F>
Maker<F> MakeWith(F f, int fixedKind = 0) {
  return Maker<F>{f, fixedKind};
}

}  // namespace

void DocSelection::SelectLine(int index, int mode, int value, bool keep) {
  SelectOrToggle(
      lists.lines, index, mode, value, keep, MakeWith([this](int i, int v) {
        tagPICKLINE it;
        it.kind = v;
        it.index = i;
        // The item holds a copy of the coordinates, so the highlight and the extents can be worked
        // out without going back to the store.
        it.line = DocLines(m_doc).At(i).line;
        return it;
      }),
      [this](const tagPICKLINE& it) { lists.DrawHighlightLine(it); },
      [this](const tagPICKLINE& it) {
        lists.UnhighlightPickedLine(it);
        // An item marked with a value other than its own kind gets its entity redrawn as well; for
        // lines the two lowest bits of the value do not count as a difference. Items with a
        // negative index have no entity to redraw.
        if (it.index >= 0 && (it.kind & ~3) != FIG_LINE) lists.RedrawEntity(FIG_LINE, it.index);
      });
}

void DocSelection::SelectPolyline(int index, int mode, int value, bool keep) {
  SelectOrToggle(
      lists.polylines, index, mode, value, keep, MakeWith([this](int i, int v) {
        m_doc.m_Polylines.At(i);
        tagPICKPATH it;
        it.kind = v;
        it.index = i;
        return it;
      }),
      [this](const tagPICKPATH& it) { lists.DrawPolylineHighlight(it); },
      [this](const tagPICKPATH& it) {
        lists.UnhighlightPickedPolyline(it);
        // A special mark value means that removing the highlight is not enough, so the entity
        // itself is drawn again.
        if (it.kind != FIG_POLYLINE) lists.RedrawEntity(FIG_POLYLINE, it.index);
      });
}

void DocSelection::SelectCurve(int index, int mode, int value, bool keep) {
  SelectOrToggle(
      lists.curves, index, mode, value, keep, MakeWith([this](int i, int v) {
        m_doc.m_Curves.At(i);
        tagPICKPATH it;
        it.kind = v;
        it.index = i;
        return it;
      }),
      [this](const tagPICKPATH& it) { lists.DrawCurveHighlight(it); },
      [this](const tagPICKPATH& it) {
        lists.UnhighlightPickedCurve(it);
        if (it.kind != FIG_CURVE) lists.RedrawEntity(FIG_CURVE, it.index);
      });
}

void DocSelection::SelectCircle(int index, int mode, int value, bool keep) {
  SelectOrToggle(
      lists.circles, index, mode, value, keep, MakeWith([this](int i, int v) {
        tagPICKCIRC it;
        it.kind = v;
        it.index = i;
        it.circ = m_doc.m_Circles.At(i).circ;
        return it;
      }),
      [this](const tagPICKCIRC& it) { lists.DrawHighlightArc(it); },
      [this](const tagPICKCIRC& it) { lists.UnhighlightPickedCircle(it); });
}

void DocSelection::SelectEllipse(int index, int mode, int value, bool keep) {
  SelectOrToggle(
      lists.ellipses, index, mode, value, keep, MakeWith([this](int i, int v) {
        m_doc.m_Ellipses.At(i);
        tagPICKELLIPSE it;
        it.kind = v;
        it.index = i;
        return it;
      }),
      [this](const tagPICKELLIPSE& it) { lists.DrawEllipseHighlight(it); },
      [this](const tagPICKELLIPSE& it) {
        lists.UnhighlightPickedEllipse(it);
        if (it.kind != FIG_ELLIPSE) lists.RedrawEntity(FIG_ELLIPSE, it.index);
      });
}

void DocSelection::SelectPoint(int index, int mode, int /*value*/, bool keep) {
  // The value passed in is ignored: a point is always marked as FIG_POINT, and SelectOrToggle
  // recognises the list by its item type.
  SelectOrToggle(
      lists.marks, index, mode, FIG_POINT, keep, MakeWith([this](int i, int) {
        tagPICKMARK it;
        it.kind = FIG_POINT;
        it.index = i;
        it.pt = m_doc.m_Marks.At(i).pos;
        return it;
      }),
      [this](const tagPICKMARK& it) { lists.DrawPickMark(it.pt, true, FIG_POINT); },
      [this](const tagPICKMARK& it) { lists.DrawPickMark(it.pt, false, FIG_POINT); });
}

void DocSelection::SelectText(int index, int mode, int /*value*/, bool keep) {
  SelectOrToggle(
      lists.texts, index, mode, FIG_TEXT, keep,
      MakeWith(
          [this](int i, int) {
            tagPICKFRAME it;
            it.kind = FIG_TEXT;
            it.index = i;
            lists.FrameOf(FIG_TEXT, i, it.frame);
            return it;
          },
          FIG_TEXT),
      [this](const tagPICKFRAME& it) { lists.DrawTextFrame(it.frame, true); },
      [this](const tagPICKFRAME& it) { lists.DrawTextFrame(it.frame, false); });
}

// These four kinds differ only in their list, the kind whose frame is fetched and the drawing
// function. KIND goes to FrameOf, while it.kind takes the value passed in, so a special mark value
// does not affect which frame is read.
#define CW_SELECT_FRAMED(Name, list, KIND, Draw)                               \
  void DocSelection::Select##Name(int index, int mode, int value, bool keep) { \
    SelectOrToggle(                                                            \
        lists.list, index, mode, value, keep, MakeWith([this](int i, int v) {  \
          tagPICKFRAME it;                                                     \
          it.kind = v;                                                         \
          it.index = i;                                                        \
          lists.FrameOf(KIND, i, it.frame);                                    \
          return it;                                                           \
        }),                                                                    \
        [this](const tagPICKFRAME& it) { lists.Draw(it, true); },              \
        [this](const tagPICKFRAME& it) { lists.Draw(it, false); });            \
  }

CW_SELECT_FRAMED(Dim, dims, FIG_DIM, DrawDimHighlight)
CW_SELECT_FRAMED(AngDim, angDims, FIG_ANGDIM, DrawAngDimHighlight)
CW_SELECT_FRAMED(Leader, leaders, FIG_LEADER, DrawLeaderHighlight)
CW_SELECT_FRAMED(Balloon, balloons, FIG_BALLOON, DrawBalloonHighlight)
#undef CW_SELECT_FRAMED

void DocSelection::SelectHatch(int index, int mode, int value, bool keep) {
  SelectOrToggle(
      lists.hatches, index, mode, value, keep, MakeWith([this](int i, int v) {
        m_doc.m_Hatches.At(i);
        tagPICKHATCH it;
        it.kind = v;
        it.index = i;
        return it;
      }),
      [this](const tagPICKHATCH& it) { lists.DrawHatchHighlight(it.index, true); },
      [this](const tagPICKHATCH& it) { lists.DrawHatchHighlight(it.index, false); });
}

void DocSelection::SelectEntity(int index, int kind, int value, int mode) {
  bool keep = false;
  // A negative value stands for an ordinary pick: the kind itself becomes the mark value, and
  // bKeepPicked decides whether a second pick may deselect. With an explicit value keep stays
  // false, so in mode 1 a live item is toggled off whatever the setting says.
  if (value < 0) {
    value = kind;
    keep = m_settings.bKeepPicked != 0;
  }
  switch (kind) {
    case FIG_LINE:
      SelectLine(index, mode, value, keep);
      break;
    case FIG_POLYLINE:
      SelectPolyline(index, mode, value, keep);
      break;
    case FIG_CIRCLE:
      SelectCircle(index, mode, value, keep);
      break;
    case FIG_ELLIPSE:
      SelectEllipse(index, mode, value, keep);
      break;
    case FIG_POINT:
      SelectPoint(index, mode, value, keep);
      break;
    case FIG_TEXT:
      SelectText(index, mode, value, keep);
      break;
    case FIG_DIM:
      SelectDim(index, mode, value, keep);
      break;
    case FIG_ANGDIM:
      SelectAngDim(index, mode, value, keep);
      break;
    case FIG_LEADER:
      SelectLeader(index, mode, value, keep);
      break;
    case FIG_BALLOON:
      SelectBalloon(index, mode, value, keep);
      break;
    case FIG_HATCH:
      SelectHatch(index, mode, value, keep);
      break;
    case FIG_CURVE:
      SelectCurve(index, mode, value, keep);
      break;
    default:
      break;
  }
}

// ---- criteria and policy --------------------------------------------------------------------------

void DocSelection::SelectByCriterion(int mode) {
  const int cmd = RunningCommand();
  // The print area command is not in the policy's table, which would return 0 and end the
  // selection here, so its check mode is set directly.
  if (cmd == kCmdPrintArea) m_settings.nPickCheckMode = 0;
  else if (!ApplySelectionPolicy()) return;
  // The criterion replaces the user's area mode only for this selection and is put back below,
  // also when drawing could not begin.
  const int saved = m_settings.nAreaMode;
  m_settings.nAreaMode = mode;
  m_settings.nLineMatchMode = 2;
  int mask = PickMask();
  // Old marks on groups and parts are cleared before the new search. A mask of exactly FIG_PART
  // clears those of parts only.
  m_doc.ResetGroupPartMarks(mask == FIG_PART ? FIG_PART : (FIG_GROUP | FIG_PART));
  // Groups and parts are reached through their members, which can be of any kind, so either bit
  // opens the search to all kinds.
  if (mask & (FIG_GROUP | FIG_PART)) mask |= FIG_ALL_KINDS;
  if (BeginDraw()) {
    // Null corners mean that no rectangle is given; the criterion set above decides alone.
    SelectInArea(mask, nullptr, nullptr);
    EndDraw();
  }
  m_settings.nAreaMode = saved;
  // With no command running, a selection is enough to make undo available. An existing true is
  // never taken back here.
  if (cmd == 0 && m_engine && !m_engine->State().canUndo)
    m_engine->State().canUndo = lists.AnyPickListNonEmpty();
}

void DocSelection::SelectPreviousFigures() {
  // Both the stored count and the real size limit the loop, so a count larger than the list does
  // not read past its end.
  for (int i = 0; i < lists.nPreviousFigures && i < static_cast<int>(lists.previousFigures.size());
       ++i) {
    const tagFIGREF r = lists.previousFigures[static_cast<std::size_t>(i)];
    tagFIGHEADS* h = nullptr;
    try {
      // A remembered reference can outlast its entity. An index outside the store throws and is
      // treated as no entity, and a head with state -1 is skipped, so the remaining figures are
      // still selected.
      h = m_doc.GetFigAt(r.index, r.kind);
    } catch (const std::invalid_argument&) {
      h = nullptr;
    }
    if (!h || h->state == -1) continue;
    SelectEntity(r.index, r.kind, -1, 1);
  }
}

int DocSelection::ApplySelectionPolicy() {
  // The user's group mode is the starting value; cases below override it where a command needs
  // single entities or whole groups. It is set even when the result is 0.
  m_doc.m_bGroupPick = m_settings.bGroupMode ? 1 : 0;
  const int cmd = RunningCommand();
  auto checkByAttrs = [this] {
    // Without the hook no attribute counts as being changed, which gives check mode 1.
    const bool any = m_hooks.attrChangeChecks && m_hooks.attrChangeChecks();
    m_settings.nPickCheckMode = any ? 3 : 1;
  };
  switch (cmd) {
    case 0:
    case ID_DELETE_FIGURES:
    case ID_FREE_MOVE:
    case ID_FREE_COPY:
    case ID_RELATIVE_MOVE:
    case ID_RELATIVE_COPY:
    case ID_ROTATE_MOVE:
    case ID_ROTATE_COPY:
    case ID_SCALE_MOVE:
    case ID_SCALE_COPY:
    case ID_MIRROR_MOVE:
    case ID_MIRROR_COPY:
    case ID_POINT_MIRROR_MOVE:
    case ID_POINT_MIRROR_COPY:
    case ID_FIGURE_MEMORY:
    case ID_TWO_POINT_MIRROR_MOVE:
    case ID_TWO_POINT_MIRROR_COPY:
    case ID_ROTATE_MOVE_POINTS:
    case ID_ROTATE_COPY_POINTS:
    case ID_SCALE_MOVE_POINTS:
    case ID_SCALE_COPY_POINTS:
      // With group picking on the check mode is 1, otherwise 3. The flag was set from bGroupMode
      // at the top, so this follows the user's setting.
      m_settings.nPickCheckMode = m_doc.m_bGroupPick ? 1 : 3;
      return 1;
    case ID_STRETCH:
    case ID_RELATIVE_STRETCH:
      // Stretching works on single entities, so group picking is off here even when the user's
      // group mode is on.
      m_doc.m_bGroupPick = 0;
      if (StretchSubMode() == 2) m_settings.nPickCheckMode = 1;
      else checkByAttrs();
      return 1;
    case ID_CHANGE_LAYER_AND_ATTRIBUTES:
      checkByAttrs();
      return 1;
    case ID_MODIFY_POINT:
    case ID_EDIT_TEXT:
    case ID_GROUP:
    case ID_HATCH_TO_LINES:
    case ID_CHANGE_TEXT_ATTRIBUTES:
    case ID_ALIGN_TEXTS:
    case ID_CHANGE_COLOR_AND_WIDTH:
    case ID_CHANGE_TEXT_SIZE:
    case ID_CHANGE_HATCH:
    case ID_EXPLODE_DIMENSIONS:
    case ID_CLEAN_UP:
    case ID_EXPLODE_TO_SEGMENTS:
    case ID_PARTIAL_DRAWING_ATTRIBUTES:
    case ID_DIMENSION_TOLERANCE:
    case ID_CURVE_DIVISIONS:
    case ID_TO_POLYLINE:
    case ID_CHANGE_TO_LAYER_ATTRIBUTES:
    case ID_SLANT_EXTENSION_LINES:
    case ID_SLANT_EXTENSION_LINES_TO_POINT:
      m_settings.nPickCheckMode = 3;
      return 1;
    case ID_FIGURE_TOTALS:
    case ID_HYPERLINK:
      m_doc.m_bGroupPick = 1;
      m_settings.nPickCheckMode = 0;
      return 1;
    case ID_AREA_CALCULATION:
    case ID_TEXT_TOTALS:
    case ID_EXTERNAL_TRANSFORM:
    case ID_MOVE_PARTIAL_DRAWING:
    case ID_COORDINATE_TOTALS:
    case ID_ORTHOGRAPHIC_VIEW:
      m_settings.nPickCheckMode = 0;
      return 1;
    case ID_ALIGN_FIGURES:
      m_doc.m_bGroupPick = 1;
      m_settings.nPickCheckMode = 1;
      // This case also narrows the pick mask, so calling the policy has an effect beyond the two
      // flags: from here on only groups, or groups and parts, can be picked.
      SetPickMask((m_hooks.alignGroupsOnly && m_hooks.alignGroupsOnly()) ? FIG_GROUP
                                                                         : (FIG_GROUP | FIG_PART));
      return 1;
    case ID_GROUP_PARTS:
    case ID_EXPLODE_PARTS:
    case ID_EXPLODE_GROUPS:
    case ID_GROUP_NAME:
      m_doc.m_bGroupPick = 1;
      m_settings.nPickCheckMode = 1;
      return 1;
    default:
      // Commands not listed take no selection, and callers stop on this 0.
      return 0;
  }
}

void DocSelection::SetAreaCriterion(int mode, int toggle) {
  if (mode >= 0) {
    // Only one earlier mode is remembered. Each call with a mode of zero or more needs a call with
    // a negative one after it; a second change in between would overwrite the user's mode with the
    // temporary one.
    m_settings.nSavedAreaMode = m_settings.nAreaMode;
    m_settings.nAreaMode = mode;
    m_settings.bTogglePicks = toggle;
    m_doc.m_bGroupPick = 0;
  } else {
    m_settings.nAreaMode = m_settings.nSavedAreaMode;
    // Toggling comes back as on, not as whatever it was before the change.
    m_settings.bTogglePicks = 1;
    m_doc.m_bGroupPick = m_settings.bGroupMode ? 1 : 0;
  }
}

int DocSelection::CheckEditable(int kind, int index) {
  const tagFIGHEADS* h = m_doc.GetFigAt(index, kind);
  if (!h) return 0;
  if (!m_doc.IsLayerEditable(h->layer)) {
    Warn(kMsgLayerNotEditable);
    return 0;
  }
  // The sign of a link tells the owner: negative for a part, positive for a group. Members of a
  // group may be edited singly, members of a part may not, and a link of 0 belongs to neither.
  if (h->link < 0) {
    Warn(kMsgPartMember);
    return 0;
  }
  return 1;
}

// ---- commands ------------------------------------------------------------------------------------------

void DocSelection::OnSelectAll() {
  if (PickMask() != 0) {
    SelectByCriterion(kAreaAll);
    return;
  }
  // With nothing to pick, the command has one other use: in step 1 of changing the paper scale it
  // supplies the whole drawing as the area.
  if (!m_engine || m_engine->nCommand != kCmdChangePaperScale || m_engine->State().step != 1)
    return;
  if (!BeginDraw()) return;
  m_doc.ApplyToAllFigs(BULK_EXTENTS, 0, 0);
  // The margin keeps a flat drawing from giving an empty area: a single line from (0, 5) to (10,
  // 5) yields (-0.5, 4.5) to (10.5, 5.5), which is 1 high.
  const tagBPOINT lo{m_doc.m_ExtMin.x - 0.5, m_doc.m_ExtMin.y - 0.5};
  const tagBPOINT hi{m_doc.m_ExtMax.x + 0.5, m_doc.m_ExtMax.y + 0.5};
  lists.ClearPickMarks(true);
  lists.AddPickMark(lo, -1, 0);
  // Extents that are empty or inverted do not advance the command, which then stays in step 1.
  if (hi.x - lo.x > 0 && hi.y - lo.y > 0) {
    // The corners are stored where two clicked points would be, and the step is moved on before
    // RunStep, so the command continues as if the user had just given the second corner.
    m_engine->State().areaStart = lo;
    m_engine->State().clickPoint = hi;
    m_engine->State().step = 2;
    m_engine->RunStep(StepId::ChangePaperAndScale, kEventPoint);
  }
  EndDraw();
}

bool DocSelection::OnUpdateSelectAll() const {
  return m_engine ? m_engine->pickFilter.nonZero != 0 : true;
}

void DocSelection::OnSelectPrevious() {
  if (!BeginDraw()) return;
  SelectPreviousFigures();
  EndDraw();
}

bool DocSelection::OnUpdateSelectBy() const { return PickMask() != 0; }

void DocSelection::Register(CommandMap& docMap) {
  docMap.On(kCmdSelectAll, [this] { OnSelectAll(); });
  docMap.On(kCmdSelectPartialDrawing, [this] { OnSelectPartialDrawing(); });
  docMap.On(kCmdSelectLayerGroup, [this] { OnSelectLayerGroup(); });
  docMap.On(kCmdSelectLayer, [this] { OnSelectLayer(); });
  docMap.On(kCmdSelectPrevious, [this] { OnSelectPrevious(); });
  docMap.OnUpdate(kCmdSelectAll, [this](CmdUI& ui) { ui.Enable(OnUpdateSelectAll()); });
  // These four are enabled by the pick mask, while selecting all is enabled by the filter's
  // nonZero flag, so SetPickMask has to keep the two in step.
  for (int id :
       {kCmdSelectPartialDrawing, kCmdSelectLayerGroup, kCmdSelectLayer, kCmdSelectPrevious})
    docMap.OnUpdate(static_cast<unsigned>(id),
                    [this](CmdUI& ui) { ui.Enable(OnUpdateSelectBy()); });
}

// ---- groups and parts ------------------------------------------------------------------------------------

namespace {

// The head of entity (kind, index), or null outside its store.
tagFIGHEADS* FindHead(CDrawDoc& doc, int kind, int index) {
  // GetFigAt throws for a bad reference; turning that into null lets the walks skip a stale item
  // instead of ending the whole operation.
  try {
    return doc.GetFigAt(index, kind);
  } catch (const std::invalid_argument&) {
    return nullptr;
  }
}

tagFIGGROUP* FindGroup(CDrawDoc& doc, int link) {
  try {
    // Link 0 means that the entity belongs to no group or part, so the document is not asked.
    return link != 0 ? doc.GetGroupOrPart(link) : nullptr;
  } catch (const std::invalid_argument&) {
    return nullptr;
  }
}

void MarkGroupOrPart(CDrawDoc& doc, int link, int groupValue, int partValue) {
  if (tagFIGGROUP* g = FindGroup(doc, link)) g->state = link > 0 ? groupValue : partValue;
}

// The position of a kind here is its slot in memberCounters. Changing the order while counters are
// in use would compare one kind's count with that of another.
constexpr int kCounterKinds[12] = {FIG_LINE,   FIG_POLYLINE, FIG_CIRCLE, FIG_ELLIPSE,
                                   FIG_POINT,  FIG_TEXT,     FIG_DIM,    FIG_ANGDIM,
                                   FIG_LEADER, FIG_BALLOON,  FIG_CURVE,  FIG_HATCH};

template <class T>
int StoreCount(const CFigStore<T>& s) {
  return s.Count();
}

int KindCount(CDrawDoc& doc, int kind) {
  switch (kind) {
    case FIG_LINE:
      return doc.m_Lines.Count();
    case FIG_POLYLINE:
      return doc.m_Polylines.Count();
    case FIG_CIRCLE:
      return doc.m_Circles.Count();
    case FIG_ELLIPSE:
      return doc.m_Ellipses.Count();
    case FIG_POINT:
      return doc.m_Marks.Count();
    case FIG_TEXT:
      return doc.m_Texts.Count();
    case FIG_DIM:
      return doc.m_Dims.Count();
    case FIG_ANGDIM:
      return doc.m_AngDims.Count();
    case FIG_LEADER:
      return doc.m_Leaders.Count();
    case FIG_BALLOON:
      return doc.m_Balloons.Count();
    case FIG_CURVE:
      return doc.m_Curves.Count();
    case FIG_HATCH:
      return doc.m_Hatches.Count();
    default:
      return 0;
  }
}

}  // namespace

void FigGroupCopyMembers(const tagFIGGROUP* src, tagFIGGROUP* dst) {
  // Kinds and indexes are parallel lists, and only entries present in both form a member.
  const std::size_t n = std::min(src->memberKinds.size(), src->memberIndexes.size());
  for (std::size_t i = 0; i < n; ++i)
    FigGroupAddMember(src->memberKinds[i], dst, src->memberIndexes[i]);
}

void DocSelection::PickGroupInArea(int link, int mode) {
  tagFIGGROUP* g = FindGroup(m_doc, link);
  if (!g) return;
  const int mask = PickMask();
  // Members are copied first: selecting draws, and drawing may not change them.
  const std::vector<std::int32_t> kinds = g->memberKinds;
  const std::vector<std::int32_t> indexes = g->memberIndexes;
  const std::size_t n = std::min(kinds.size(), indexes.size());
  // Members are picked from the last to the first, the same direction as the walks over the pick
  // lists.
  for (std::size_t k = n; k-- > 0;) {
    const int kind = kinds[k], index = indexes[k];
    const tagFIGHEADS* h = FindHead(m_doc, kind, index);
    // Members outside their store or with a negative state are passed over without a warning.
    if (!h || h->state < 0) continue;
    // No filter (0) lets every kind through, as in SelectInArea.
    if (mask != 0 && !((mask & (FIG_GROUP | FIG_PART)) || (mask & kind))) continue;
    SelectEntity(index, kind, -1, mode);
  }
}

void DocSelection::PickGroupMembers(int link) {
  // Entities added since the last run are not yet in the member lists, so these are completed
  // first; otherwise new members would be left out. Unlike PickGroupInArea, this method applies no
  // pick mask.
  UpdateGroupMembers(true);
  tagFIGGROUP* g = FindGroup(m_doc, link);
  if (!g) return;
  const std::vector<std::int32_t> kinds = g->memberKinds;
  const std::vector<std::int32_t> indexes = g->memberIndexes;
  const std::size_t n = std::min(kinds.size(), indexes.size());
  for (std::size_t k = n; k-- > 0;) {
    const tagFIGHEADS* h = FindHead(m_doc, kinds[k], indexes[k]);
    if (!h || h->state < 0) continue;
    lists.PickEntityAt(kinds[k], indexes[k]);
  }
}

void DocSelection::UpdateGroupMembers(bool bUpdate) {
  if (!bUpdate) {
    // Nothing is entered now, but the next run looks at all entities from index 0 again, which
    // suits a store whose contents have been replaced.
    memberCounters.fill(0);
    return;
  }
  // The entities added since the last run that belong to a group or part,
  // in registration order.
  struct Candidate {
    tagFIGGROUP* group;
    int kind, index;
  };
  std::vector<Candidate> found;
  std::array<int, 12> from{};
  for (int k = 0; k < 12; ++k) {
    const int kind = kCounterKinds[k];
    const int count = KindCount(m_doc, kind);
    // The store may have shrunk since the last run, so the counter is limited to the present
    // count: with counter 10 and count 8, the start is 8 and there is nothing new to examine.
    from[static_cast<std::size_t>(k)] = std::min(memberCounters[static_cast<std::size_t>(k)], count);
    // Goes from the newest entity down to the first one not yet examined: with counter 10 and
    // count 13 it looks at 12, 11 and 10, and the counter then becomes 13.
    for (int i = count - 1; i >= memberCounters[static_cast<std::size_t>(k)]; --i) {
      const tagFIGHEADS* h = m_doc.GetFigAt(i, kind);
      if (h->link == 0) continue;
      if (tagFIGGROUP* g = FindGroup(m_doc, h->link)) found.push_back({g, kind, i});
    }
    memberCounters[static_cast<std::size_t>(k)] = count;
  }
  if (found.empty()) return;
  // A member is listed once: what the readers, copies and commands have
  // already entered for these entities stays as it is.  Only pairs at or
  // above the counters can repeat, so only those are looked up.
  auto key = [](int kind, int index) {
    // The kind fills the upper 32 bits and the index the lower 32, so kind 2 with index 5 gives
    // 0x200000005. The inner casts stop a negative number from spreading its sign over the other
    // half.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(kind)) << 32) |
           static_cast<std::uint32_t>(index);
  };
  auto fromOf = [&from](int kind) {
    for (int k = 0; k < 12; ++k)
      if (kCounterKinds[k] == kind) return from[static_cast<std::size_t>(k)];
    // For a kind without a counter this limit keeps ordinary indexes out of the lookup.
    return INT32_MAX;
  };
  std::unordered_map<const tagFIGGROUP*, std::unordered_set<std::uint64_t>> listed;
  for (const Candidate& c : found) {
    auto [it, fresh] = listed.try_emplace(c.group);
    // The member list of a group is read once, however many candidates the group has; this avoids
    // a full scan for each new entity in a large group.
    if (!fresh) continue;
    const tagFIGGROUP* g = c.group;
    const std::size_t n = std::min(g->memberKinds.size(), g->memberIndexes.size());
    for (std::size_t m = 0; m < n; ++m)
      if (g->memberIndexes[m] >= fromOf(g->memberKinds[m]))
        it->second.insert(key(g->memberKinds[m], g->memberIndexes[m]));
  }
  // The insertion reports whether the pair is new, so a member entered earlier by another route is
  // not added again.
  for (const Candidate& c : found)
    if (listed[c.group].insert(key(c.kind, c.index)).second)
      FigGroupAddMember(c.kind, c.group, c.index);
}

void DocSelection::AddGroupMember(int index, int link, int kind) {
  tagFIGGROUP* g = FindGroup(m_doc, link);
  // This tests for the member itself, so a repeated call adds nothing. An entity entered here is
  // also recognised by UpdateGroupMembers.
  if (g && !FigGroupHasMember(g, index, kind)) FigGroupAddMember(kind, g, index);
}

void DocSelection::RemoveGroupMember(int link, int index, int kind) {
  if (tagFIGGROUP* g = FindGroup(m_doc, link)) FigGroupRemoveMember(index, kind, g);
}

// ---- walks ---------------------------------------------------------------------------------------------------

namespace {

// Calls f(kind, item) for the live items of the lists in the walk order,
// each list from its last item; stops when f returns false.
template <class F>
bool WalkPicked(PickLists& L, F f) {
  // A false from f ends the walk over the current list, and the checks below then leave the
  // remaining lists out as well.
  auto walk = [&](auto& list, int kind) {
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
      auto& it = list[static_cast<std::size_t>(i)];
      if (it.kind < 0) continue;
      if (!f(kind, it)) return false;
    }
    return true;
  };
  if (!walk(L.lines, FIG_LINE)) return false;
  if (!walk(L.polylines, FIG_POLYLINE)) return false;
  if (!walk(L.circles, FIG_CIRCLE)) return false;
  if (!walk(L.ellipses, FIG_ELLIPSE)) return false;
  if (!walk(L.marks, FIG_POINT)) return false;
  if (!walk(L.texts, FIG_TEXT)) return false;
  if (!walk(L.dims, FIG_DIM)) return false;
  if (!walk(L.angDims, FIG_ANGDIM)) return false;
  if (!walk(L.leaders, FIG_LEADER)) return false;
  if (!walk(L.balloons, FIG_BALLOON)) return false;
  if (!walk(L.hatches, FIG_HATCH)) return false;
  return walk(L.curves, FIG_CURVE);
}

}  // namespace

// op chooses the task: 0 puts the extents of the picks into the document, 1 to 3 mark the groups
// and parts they belong to, and 4 builds temporary figures from them. Other values do nothing and
// return 1. key matters only for op 0, where a non-zero link limits the extents to members of that
// group or part.
int DocSelection::ForEachPicked(int op, int key) {
  CDrawDoc& d = m_doc;
  if (op == 0) {
    GeoBoundsInit(&d.m_ExtMin, &d.m_ExtMax);
    WalkPicked(lists, [&](int kind, const auto& it) {
      // Lines and circles with a negative index still count, because the item carries their
      // geometry. The other kinds are skipped without an entity.
      if (it.index < 0 && kind != FIG_LINE && kind != FIG_CIRCLE) return true;
      if (key != 0) {
        // An item without an entity has no link, so it cannot belong to the group asked for.
        if (it.index < 0) return true;
        const tagFIGHEADS* h = FindHead(d, kind, it.index);
        if (!h || h->link != key) return true;
      }
      using Item = std::decay_t<decltype(it)>;
      if constexpr (std::is_same_v<Item, tagPICKLINE>) {
        d.ExtendExtentsBySegment(&it.line);
      } else if constexpr (std::is_same_v<Item, tagPICKCIRC>) {
        d.ExtendExtentsByArc(&it.circ);
      } else if constexpr (std::is_same_v<Item, tagPICKMARK>) {
        d.ExtendExtents(it.pt.x, it.pt.y);
      } else if constexpr (std::is_same_v<Item, tagPICKPATH> ||
                           std::is_same_v<Item, tagPICKELLIPSE>) {
        int n = 0;
        const std::vector<tagBPOINT>* pts = lists.PathPoints(kind, it.index, nullptr, &n);
        for (int i = 0; pts && i < n; ++i)
          d.ExtendExtents((*pts)[static_cast<std::size_t>(i)].x,
                          (*pts)[static_cast<std::size_t>(i)].y);
      } else if constexpr (std::is_same_v<Item, tagPICKFRAME>) {
        // Five kinds share this item type, so the kind has to choose. Only texts use the frame
        // stored in the item; the rest are measured from their records.
        switch (kind) {
          case FIG_TEXT:
            d.ExtendExtents(it.frame[0].x, it.frame[0].y);
            d.ExtendExtents(it.frame[2].x, it.frame[2].y);
            break;
          case FIG_DIM:
            d.ExtendExtentsByDim(&d.m_Dims.At(it.index));
            break;
          case FIG_ANGDIM:
            d.ExtendExtentsByAngDim(&d.m_AngDims.At(it.index));
            break;
          case FIG_LEADER:
            d.ExtendExtentsByLeader(&d.m_Leaders.At(it.index));
            break;
          case FIG_BALLOON:
            d.ExtendExtentsByBalloon(&d.m_Balloons.At(it.index));
            break;
          default:
            break;
        }
      } else if constexpr (std::is_same_v<Item, tagPICKHATCH>) {
        d.ExtendExtentsByHatch(&d.m_Hatches.At(it.index));
      }
      return true;
    });
    // A side shorter than 1 is widened by 0.5 at each end, so a vertical line of width 0 gets
    // width 1. Users of the box therefore do not meet a side of zero.
    if (d.m_ExtMax.x - d.m_ExtMin.x < 1.0) {
      d.m_ExtMin.x -= 0.5;
      d.m_ExtMax.x += 0.5;
    }
    if (d.m_ExtMax.y - d.m_ExtMin.y < 1.0) {
      d.m_ExtMin.y -= 0.5;
      d.m_ExtMax.y += 0.5;
    }
    return 1;
  }
  if (op >= 1 && op <= 3) {
    // Old marks go first, so that only groups of the present selection are marked at the end. For
    // op 3 the marks of parts are not reset.
    d.ResetGroupPartMarks(op == 3 ? FIG_GROUP : (FIG_GROUP | FIG_PART));
    WalkPicked(lists, [&](int kind, const auto& it) {
      if (it.index < 0) return true;
      const tagFIGHEADS* h = FindHead(d, kind, it.index);
      // Both values are 1 because groups and parts are marked alike here.
      if (h && h->link != 0) MarkGroupOrPart(d, h->link, 1, 1);
      return true;
    });
    return 1;
  }
  if (op != 4) return 1;
  temps.ClearTempFigures();
  auto chain = [&](const std::vector<tagBPOINT>& pts, int n) {
    // n points give n - 1 lines, so a path with one point or none adds nothing and still succeeds.
    for (int i = 0; i + 1 < n; ++i)
      if (temps.AddTempLine(
              {pts[static_cast<std::size_t>(i)], pts[static_cast<std::size_t>(i + 1)]}) < 0)
        return false;
    return true;
  };
  // The first figure that cannot be added ends the walk and makes the method return 0; the
  // temporary figures added before it remain.
  const bool done = WalkPicked(lists, [&](int kind, const auto& it) {
    using Item = std::decay_t<decltype(it)>;
    if constexpr (std::is_same_v<Item, tagPICKLINE>) {
      return temps.AddTempLine(it.line) >= 0;
    } else if constexpr (std::is_same_v<Item, tagPICKCIRC>) {
      return temps.AddTempArc(it.circ) >= 0;
    } else if constexpr (std::is_same_v<Item, tagPICKMARK>) {
      if (it.index < 0) return true;
      return temps.AddTempPoint(it.pt) >= 0;
    } else if constexpr (std::is_same_v<Item, tagPICKPATH> ||
                         std::is_same_v<Item, tagPICKELLIPSE>) {
      int n = 0;
      const std::vector<tagBPOINT>* pts = lists.PathPoints(kind, it.index, nullptr, &n);
      // An entity without points is no failure, and the walk goes on.
      return !pts || chain(*pts, n);
    } else if constexpr (std::is_same_v<Item, tagPICKFRAME>) {
      switch (kind) {
        case FIG_TEXT:
          return temps.AddTempFrameSides(it) >= 0;
        case FIG_DIM: {
          const tagFIGDIM& dim = d.m_Dims.At(it.index);
          // A dimension is shown by its dimension line and extension lines; each addition is
          // tested, since either can fail.
          if (temps.AddTempLine(dim.dimLine) < 0) return false;
          return temps.AddTempDimExtLines(dim) >= 0;
        }
        case FIG_ANGDIM: {
          const tagFIGANGDIM& dim = d.m_AngDims.At(it.index);
          if (temps.AddTempArc(dim.dimArc) < 0) return false;
          return temps.AddTempDimExtLines(dim) >= 0;
        }
        case FIG_LEADER:
          return temps.AddTempVertexLines(d.m_Leaders.At(it.index)) >= 0;
        case FIG_BALLOON:
          return temps.AddTempVertexLines(d.m_Balloons.At(it.index)) >= 0;
        default:
          return true;
      }
    } else if constexpr (std::is_same_v<Item, tagPICKHATCH>) {
      // The outline is worked out from the document on each call, as the pick item holds only the
      // index. Its edges are added dotted, arcs and straight lines separately.
      HatchOutline o;
      BuildHatchOutlineOf(d, it.index, &o);
      for (const HatchOutlineEdge& e : o.edges) {
        const int r = e.arc ? temps.AddTempDottedArc(e.circ) : temps.AddTempDottedLine(e.line);
        if (r < 0) return false;
      }
      return true;
    } else {
      return true;
    }
  });
  return done ? 1 : 0;
}

// ---- attribute filter ------------------------------------------------------------------------------------------

const tagFIGHEAD* FullHeadOf(int kind, const tagFIGHEADS* head) {
  // Points and texts have only the short head. Casting theirs to the full one would read line type
  // and width from unrelated bytes, so null tells the filter to compare by colour alone.
  if (kind == FIG_POINT || kind == FIG_TEXT || !head) return nullptr;
  return static_cast<const tagFIGHEAD*>(head);
}

bool DocSelection::MatchesAttrFilter(int kind, const tagFIGHEADS* head) const {
  // The qualifier is needed: inside the class the plain name finds this method, which hides the
  // free function.
  return tv::MatchesAttrFilter(m_doc, m_settings.AttrFilter, head, FullHeadOf(kind, head));
}

bool DocSelection::PassesAttrFilter(int kind, const tagFIGHEADS* head) const {
  return tv::PassesAttrFilter(m_settings, m_doc, head, FullHeadOf(kind, head));
}

}  // namespace tv
