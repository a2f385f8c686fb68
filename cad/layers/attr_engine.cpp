/*
 * Changes the attributes, group or part membership of drawing entities, either picked ones or the
 * whole drawing. Register ties command ids and step routines to the engine; a step or dialog then
 * hands an IAttrPicks source to Apply, which walks it kind by kind. For each entity Decide fills a
 * changed copy and answers whether to replace, keep or skip, and Apply appends the copy, retires
 * the pick and logs the change. The colour table, layer mode, part-to-group map and current group
 * number are engine members that must be set before Decide reads them.
 */
#include "cad/layers/attr_engine.h"

#include <algorithm>
#include <stdexcept>

#include "cad/engine/command_engine.h"
#include "cad/engine/pick_list.h"
#include "cad/layers/attr_current.h"
#include "cad/layers/layer_name_attr.h"
#include "cad/layers/layer_state.h"
#include "cad/model/doc_internal.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_replace.h"
#include "cad/res/command_router.h"

namespace tv {

namespace {

// The engine's kind order.
constexpr int kKindOrder[12] = {FIG_LINE,   FIG_POLYLINE, FIG_CIRCLE, FIG_ELLIPSE,
                                FIG_POINT,  FIG_TEXT,     FIG_DIM,    FIG_ANGDIM,
                                FIG_LEADER, FIG_BALLOON,  FIG_HATCH,  FIG_CURVE};

// Position of a kind bit in kKindOrder, which is also its slot in AllEntitiesAttrPicks::m_indexes.
// Unknown kinds give -1, so a caller must test the result before using it as an index, as Count
// does.
int KindSlot(int kind) {
  for (int i = 0; i < 12; ++i)
    if (kKindOrder[i] == kind) return i;
  return -1;
}

// Option bar ids for ShowOptionBar. The check boxes of the take and change bars are the controls
// mapped to flag bits further down.
constexpr int kStripGroup = 519;
constexpr int kStripTake = 520;
constexpr int kStripChange = 521;
constexpr int kStripIdle = 593;
// Prompt ids for SetCommandPrompt and ShowPrompt. kPointDragMode among them is a drag mode
// argument, and kWarnNoUndo goes to the status line instead.
constexpr int kPromptChange = 573;
constexpr int kPromptTake = 574;
constexpr int kPointDragMode = 11;
constexpr int kPromptGroup = 575;
constexpr int kPromptGroupParts = 576;
constexpr int kPromptExplodeParts = 577;
constexpr int kPromptExplodeGroups = 578;
constexpr int kPromptGroupName = 830;
constexpr int kWarnNoUndo = 832;

// Calls f with the pick list of a kind bit.
template <class F>
bool WithPickList(PickLists& l, int kind, F f) {
  // The lists hold different item types, so f must be a generic callable. The return value tells
  // whether f ran at all.
  switch (kind) {
    case FIG_LINE:
      f(l.lines);
      return true;
    case FIG_POLYLINE:
      f(l.polylines);
      return true;
    case FIG_CIRCLE:
      f(l.circles);
      return true;
    case FIG_ELLIPSE:
      f(l.ellipses);
      return true;
    case FIG_POINT:
      f(l.marks);
      return true;
    case FIG_TEXT:
      f(l.texts);
      return true;
    case FIG_DIM:
      f(l.dims);
      return true;
    case FIG_ANGDIM:
      f(l.angDims);
      return true;
    case FIG_LEADER:
      f(l.leaders);
      return true;
    case FIG_BALLOON:
      f(l.balloons);
      return true;
    case FIG_HATCH:
      f(l.hatches);
      return true;
    case FIG_CURVE:
      f(l.curves);
      return true;
    default:
      // f is not called for an unknown kind, so callers keep the defaults they set beforehand: a
      // count of 0, or the pair {-1, -1}.
      return false;
  }
}

}  // namespace

// ---- picked lists -------------------------------------------------------------------------

int PickListsAttrPicks::Count(int kind) {
  // Retired items still count, because Retire only overwrites an item's kind and leaves it in the
  // list. Callers have to skip them by the negative kind from Item.
  int n = 0;
  WithPickList(m_lists, kind, [&](auto& list) { n = static_cast<int>(list.size()); });
  return n;
}

// Gives back the kind asked for, not the one stored in the item; the stored kind only decides
// whether the item is usable. An item retired earlier has kind -1 and so comes back as {-1,
// index}.
std::pair<int, int> PickListsAttrPicks::Item(int kind, int n) {
  std::pair<int, int> r{-1, -1};
  WithPickList(m_lists, kind, [&](auto& list) {
    const auto* item = list.At(n);
    // Point marks of a step carry no entity.
    r = {item->kind > 0 ? kind : -1, item->index};
  });
  return r;
}

void PickListsAttrPicks::Retire(int kind, int n) {
  WithPickList(m_lists, kind, [&](auto& list) {
    auto* item = list.At(n);
    // Hide comes before the kind is overwritten, so that it still sees the item as it was picked.
    list.Hide(*item);
    item->kind = -1;
  });
}

void PickListsAttrPicks::ClearPrevious() { m_lists.ClearPreviousFigures(); }

void PickListsAttrPicks::AddPrevious(int kind, int index) {
  m_lists.AddPreviousFigure(kind, index);
}

// Counts live and retired items of the kind alike, by comparing absolute values. Retiring item 2
// therefore does not shift item 3, and Apply can go on using its positions during the walk. A
// position past the last item throws.
std::size_t VectorAttrPicks::At(int kind, int n) const {
  int seen = 0;
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    const int k = m_items[i].first < 0 ? -m_items[i].first : m_items[i].first;
    if (k == kind && seen++ == n) return i;
  }
  throw std::invalid_argument("pick item");
}

int VectorAttrPicks::Count(int kind) {
  int n = 0;
  for (const auto& [k, i] : m_items)
    if (k == kind || -k == kind) ++n;
  return n;
}

std::pair<int, int> VectorAttrPicks::Item(int kind, int n) {
  const auto& it = m_items[At(kind, n)];
  return {it.first < 0 ? -1 : kind, it.second};
}

void VectorAttrPicks::Retire(int kind, int n) {
  auto& it = m_items[At(kind, n)];
  // The sign alone marks the item as retired. The kind stays readable in it, which Count and At
  // need to keep numbering the items the same way.
  it.first = -kind;
}

// Takes a snapshot of the store indexes of all records not marked deleted (state below 0). Copies
// that Apply appends later are not in it, so a replaced entity is not visited a second time
// through its copy. The iterator and i advance together, including over skipped records, so that i
// stays the store index.
AllEntitiesAttrPicks::AllEntitiesAttrPicks(CDrawDoc& doc) {
  detail::VisitEntityStores(doc, [&](int kind, auto& store) {
    std::vector<int>& v = m_indexes[static_cast<std::size_t>(KindSlot(kind))];
    const int n = store.Count();
    auto it = store.begin();
    for (int i = 0; i < n; ++i, ++it) {
      const auto& rec = *it;
      if (rec.head.state < 0) continue;
      v.push_back(i);
    }
  });
}

int AllEntitiesAttrPicks::Count(int kind) {
  const int s = KindSlot(kind);
  return s < 0 ? 0 : static_cast<int>(m_indexes[static_cast<std::size_t>(s)].size());
}

// Checks neither kind nor n. Callers stay within Count, which is 0 for a kind without a slot, so
// the -1 from KindSlot is not used as an index here.
std::pair<int, int> AllEntitiesAttrPicks::Item(int kind, int n) {
  return {kind, m_indexes[static_cast<std::size_t>(KindSlot(kind))][static_cast<std::size_t>(n)]};
}

// ---- flags ---------------------------------------------------------------------------------------

int AttrChangeFlagOfControl(int id) {
  switch (id) {
    case 1434:
      return ATTR_LAYER;
    case 1778:
      return ATTR_SUBFIG;
    case 1436:
      return ATTR_COLOR;
    case 1437:
      return ATTR_LINETYPE;
    case 1438:
      return ATTR_WIDTH;
    case 1439:
      // 31 is the sum of the five flags, 1 + 2 + 4 + 8 + 16, and AttrToggleFlag treats it as a
      // special case rather than as a single bit.
      return 31;
    default:
      return 0;
  }
}

int AttrTakeFlagOfControl(int id) {
  switch (id) {
    case 1434:
      return ATTR_LAYER;
    case 1778:
      return ATTR_SUBFIG;
    case 1435:
      return ATTR_COLOR;
    default:
      return 0;
  }
}

// An id that maps to no flag leaves the flags alone. For the control that covers everything, flags
// of 5 become 31 and a second click makes them 0; an ordinary box flips its own bit, so 5 with the
// colour bit becomes 7.
void AttrToggleFlag(int* flags, int id, bool bTake) {
  const int bit = bTake ? AttrTakeFlagOfControl(id) : AttrChangeFlagOfControl(id);
  if (bit == 0) return;
  if (bit == 31) *flags = (*flags & 31) == 31 ? 0 : 31;
  else *flags ^= bit;
}

// ---- the engine ---------------------------------------------------------------------------------

AttributeEngine::AttributeEngine(CDrawDoc& doc, LayerState& layers,
                                 const AttrCommandSettings& settings,
                                 CurrentAttrSettings& current)
    : m_doc(doc), m_layers(layers), m_settings(settings), m_current(current) {
  // Starts with an identity table: colours 0 to 15 map to themselves with width 1. Colours from 16
  // up have no row and are left alone by the colour-and-width command until the table is changed.
  for (int i = 0; i < 16; ++i) colorWidth[static_cast<std::size_t>(i)] = {i, i, 1};
}

// A part link is the negative of the part number plus one, so link -1 is part 0 and link -5 is
// part 4. Links that are zero, positive or beyond the part table throw. The group made is
// remembered in m_partGroups, so all entities of one part in a run end up in the same group; Apply
// clears that memory at the start of each run that turns parts into groups.
int AttributeEngine::GroupForPart(int link, bool* newStep) {
  if (link == 0) throw std::invalid_argument("part link");
  const int part = -link - 1;
  if (part < 0 || part >= m_doc.m_Parts.Size()) throw std::invalid_argument("part link");
  if (static_cast<int>(m_partGroups.size()) <= part)
    m_partGroups.resize(static_cast<std::size_t>(m_doc.m_Parts.Size()), -1);
  int& mark = m_partGroups[static_cast<std::size_t>(part)];
  if (mark >= 0) return mark;
  const tagFIGPART& p = m_doc.m_Parts[part];
  const int g = m_doc.NewNamedGroup(p.name ? p.name.c_str() : nullptr,
                                    p.linkText ? p.linkText.c_str() : nullptr);
  if (g <= 0) return 0;
  m_doc.AddUndoRecord(FIG_GROUP, g, UNDO_ADDED);
  if (newStep) *newStep = false;
  mark = g;
  return g;
}

// Works on heads only and writes just to the copy c; the source s stays as it is for comparison.
// With bShort the heads come from a kind without line type and width, and only the fields in
// tagFIGHEADS get back to the record. Answers 0 and 2 both leave the entity unreplaced, but 2 also
// puts it into the previous selection.
int AttributeEngine::Decide(int command, const tagFIGHEAD& s, tagFIGHEAD& c, bool bShort) {
  switch (command) {
    case ID_CHANGE_LAYER_AND_ATTRIBUTES: {
      const int flags = m_settings.changeFlags & 31;
      int same = 0;
      // Sets one field if its flag is on and notes in same when it already had that value. With
      // flags 3, a matching layer and a different colour, same is 1, which differs from 3, so the
      // entity is replaced. With no flags set, both are 0 and the entity is kept.
      auto take = [&](int bit, auto& field, int value) {
        if (!(flags & bit)) return;
        if (static_cast<int>(field) == value) same |= bit;
        field = static_cast<std::remove_reference_t<decltype(field)>>(value);
      };
      take(ATTR_LAYER, c.layer, m_doc.m_nCurLayer);
      take(ATTR_SUBFIG, c.subfig, m_doc.m_nCurSubfig);
      take(ATTR_COLOR, c.color, m_doc.m_nCurColor);
      if (bShort) {
        // Texts and points have no line type or width: asking for them
        // always replaces.
        if (flags & (ATTR_LINETYPE | ATTR_WIDTH)) return 1;
        return same == flags ? 2 : 1;
      }
      take(ATTR_LINETYPE, c.lineType, m_doc.m_nCurLineType);
      take(ATTR_WIDTH, c.lineWidth, m_doc.m_nCurWidth);
      return same == flags ? 2 : 1;
    }
    case ID_CHANGE_COLOR_AND_WIDTH: {
      const ColorWidthRow* row = nullptr;
      // Searches from the last row to the first, so if two rows name the same source colour, the
      // later one wins. Rows with from below 0 are unused.
      for (int r = 15; r >= 0; --r) {
        const ColorWidthRow& w = colorWidth[static_cast<std::size_t>(r)];
        if (w.from >= 0 && w.from == s.color) {
          row = &w;
          break;
        }
      }
      if (!row) return 0;
      if (bShort) {
        if (row->to < 0) return 0;
        c.color = static_cast<std::uint8_t>(row->to);
        return c.color != s.color ? 1 : 0;
      }
      // A target colour or width of -1 keeps the source's value. A row 3, -1, 5 gives entities of
      // colour 3 the width 5 and leaves their colour; an entity that already has both values
      // answers 0, which avoids a needless replacement.
      c.color = static_cast<std::uint8_t>(row->to >= 0 ? row->to : s.color);
      c.lineWidth = static_cast<std::uint8_t>(row->width >= 0 ? row->width : s.lineWidth);
      return c.color != s.color || c.lineWidth != s.lineWidth ? 1 : 0;
    }
    case ID_CHANGE_TO_LAYER_ATTRIBUTES: {
      if (bShort) return 0;
      // Both modes take the colour from the table by the layer's place in its group of 16. Mode 1
      // stops at layer 15, while mode 2 wraps round: layer 35 uses row 3.
      if (layerAttrMode == 1 || layerAttrMode == 2) {
        if (layerAttrMode == 1 && s.layer >= 16) return 0;
        const int to = colorWidth[static_cast<std::size_t>(s.layer % 16)].to;
        if (to < 0) return 0;
        c.color = static_cast<std::uint8_t>(to);
        return c.color != s.color ? 1 : 0;
      }
      if (layerAttrMode != 3) return 0;
      const LayerNameAttr* a =
          m_layers.hooks.findNameAttribute ? m_layers.hooks.findNameAttribute(s.layer) : nullptr;
      if (!a) return 0;
      bool written = false;
      // Each attribute is taken only when it is set and differs from the source. Colour and line
      // type count as set from 0 up, width from 1 up.
      if (a->colour >= 0 && a->colour != s.color) {
        c.color = static_cast<std::uint8_t>(a->colour);
        written = true;
      }
      if (a->lineType >= 0 && a->lineType != s.lineType) {
        c.lineType = static_cast<std::uint8_t>(a->lineType);
        written = true;
      }
      if (a->width >= 1 && a->width != s.lineWidth) {
        c.lineWidth = static_cast<std::uint8_t>(a->width);
        written = true;
      }
      return written ? 1 : 0;
    }
    case ID_GROUP:
      c.link = m_groupNumber;
      return 1;
    case ID_GROUP_PARTS:
      // Negative links belong to parts, so entities that are free or in a group are kept
      // unchanged.
      if (s.link >= 0) return 2;
      c.link = GroupForPart(s.link, &m_newStep);
      return 1;
    case ID_EXPLODE_PARTS:
      if (s.link >= 0) return 2;
      c.link = 0;
      return 1;
    case ID_EXPLODE_GROUPS:
      c.link = 0;
      return 1;
    default:
      return 0;
  }
}

// Visits the kinds in the fixed order of the walk calls below, using one generic walk with an
// append function per kind. An append that fails sets failed, which ends this walk and turns the
// remaining ones into no-ops; replacements made before that stay. Pick sources must keep their
// numbering when an item is retired, as positions are looked up afresh for each n.
void AttributeEngine::Apply(IAttrPicks& picks, int command, bool newStep) {
  m_newStep = newStep;
  // The last group in the table is the one to write, so the caller must have added it already, as
  // OnSelectionStep does with NewGroupStep.
  if (command == ID_GROUP) m_groupNumber = m_doc.m_Groups.Count();
  if (command == ID_GROUP_PARTS)
    m_partGroups.assign(static_cast<std::size_t>(m_doc.m_Parts.Size()), -1);
  picks.ClearPrevious();
  UndoStepGuard step(m_doc);
  bool failed = false;
  auto walk = [&](int kind, auto& store, auto append) {
    if (failed) return;
    for (int n = picks.Count(kind) - 1; n >= 0; --n) {
      const auto [k, index] = picks.Item(kind, n);
      if (k < 0) continue;
      // A polyline's segments change with their polyline.
      if (kind == FIG_LINE && index >= CDrawDoc::kSegmentBase) continue;
      auto& src = store.At(index);
      using T = std::remove_reference_t<decltype(src)>;
      // Handled before Decide, since nothing is copied or replaced: the record itself gets the
      // current partial drawing and its index stays valid for the previous selection.
      if (command == ID_PARTIAL_DRAWING_ATTRIBUTES) {
        src.head.subfig = m_doc.m_nCurSubfig;
        picks.AddPrevious(kind, index);
        continue;
      }
      // All edits go to this copy, and the source record keeps its old values, which undo relies
      // on.
      T copy = src;
      int answer;
      if constexpr (std::is_same_v<decltype(copy.head), tagFIGHEAD>) {
        answer = Decide(command, src.head, copy.head, false);
      } else {
        // Short heads are widened to zeroed full heads so that Decide needs only one signature.
        // Only the shared tagFIGHEADS part is copied back.
        tagFIGHEAD s{};
        static_cast<tagFIGHEADS&>(s) = src.head;
        tagFIGHEAD c{};
        static_cast<tagFIGHEADS&>(c) = copy.head;
        answer = Decide(command, s, c, true);
        copy.head = static_cast<tagFIGHEADS&>(c);
      }
      if (answer == 0) continue;
      if (answer == 2) {
        picks.AddPrevious(kind, index);
        continue;
      }
      // Any state below 0 counts as deleted, so the copy gets a live state whatever the source
      // held.
      copy.head.state = 1;
      const int added = append(copy);
      if (added < 0) {
        failed = true;
        return;
      }
      picks.Retire(kind, n);
      // Polylines are logged through their own call, as a deletion and an addition; the other
      // kinds log the pair in one call.
      if (kind == FIG_POLYLINE) {
        m_doc.RecordPolylineChange(UNDO_DELETED, index);
        m_doc.RecordPolylineChange(UNDO_ADDED, added);
      } else {
        RecordReplaceOfKind(m_doc, kind, index, added);
      }
      m_newStep = false;
      // The colour-and-width command runs over the whole drawing, and its replacements are not
      // made the previous selection.
      if (command != ID_CHANGE_COLOR_AND_WIDTH) picks.AddPrevious(kind, added);
    }
  };
  CDrawDoc& d = m_doc;
  walk(FIG_LINE, d.m_Lines, [&](tagFIGLINE& c) { return d.AppendLine(&c); });
  walk(FIG_POLYLINE, d.m_Polylines, [&](tagFIGPOLY& c) {
    // The copied value still points to the source's segment lines. It is cleared so that the new
    // polyline gets segments of its own from ExplodePolyline. A polyline without points counts as
    // a failed append.
    c.firstSegment = -1;
    const int n = static_cast<int>(FigArrayCount(c.nPoints, c.points));
    if (n <= 0) return -1;
    const int i = d.AppendPolyline(n, &c, c.points.data());
    if (i >= 0 && !d.ExplodePolyline(i)) return -1;
    return i;
  });
  walk(FIG_CIRCLE, d.m_Circles, [&](tagFIGCIRC& c) { return d.AppendCircle(&c); });
  walk(FIG_ELLIPSE, d.m_Ellipses, [&](tagFIGELLIPSE& c) { return d.AppendEllipse(&c, false); });
  walk(FIG_POINT, d.m_Marks, [&](tagFIGMARK& c) { return d.AppendMark(&c); });
  walk(FIG_TEXT, d.m_Texts, [&](tagFIGTEXT& c) { return d.AppendText(nullptr, &c); });
  walk(FIG_DIM, d.m_Dims, [&](tagFIGDIM& c) { return d.AppendDim(&c, false); });
  walk(FIG_ANGDIM, d.m_AngDims, [&](tagFIGANGDIM& c) { return d.AppendAngDim(&c, false); });
  walk(FIG_LEADER, d.m_Leaders, [&](tagFIGLEADER& c) { return d.AppendLeader(nullptr, &c, true); });
  walk(FIG_BALLOON, d.m_Balloons,
       [&](tagFIGBALLOON& c) { return d.AppendBalloon(nullptr, &c, true); });
  walk(FIG_HATCH, d.m_Hatches, [&](tagFIGHATCH& c) { return d.AppendHatch(&c); });
  walk(FIG_CURVE, d.m_Curves, [&](tagFIGCURVE& c) { return d.AppendCurve(&c, true); });
}

// ---- single entities ----------------------------------------------------------------------------

void AttributeEngine::ApplyCurrentAttributesTo(int index, int kind) {
  tagFIGHEADS* h = m_doc.GetFigAt(index, kind);
  if (!h) return;
  h->color = static_cast<std::uint8_t>(m_doc.m_nCurColor);
  if (kind == FIG_POINT) return;
  if (kind == FIG_TEXT) {
    tagFIGTEXT& t = m_doc.m_Texts.At(index);
    if (currentTextFormat) t.attr.format = static_cast<std::uint8_t>(currentTextFormat());
    if (currentTextAngle) t.attr.angle = currentTextAngle();
    // A negative line spacing is left as it is; only spacings from 0 up are replaced by the
    // document's.
    if (t.attr.lineSpacing >= 0) t.attr.lineSpacing = m_doc.Settings().lineSpacing;
    m_doc.NoteFigChange(kind, index);
    return;
  }
  // Points and texts have returned by now, and they are the kinds with a short head, so the cast
  // to the full head holds for what is left.
  auto* full = static_cast<tagFIGHEAD*>(h);
  if (kind == FIG_HATCH) {
    tagFIGHATCH& hatch = m_doc.m_Hatches.At(index);
    if (hatch.pattern != HATCH_SOLID) {
      full->lineType = static_cast<std::uint8_t>(m_doc.m_nCurLineType);
      full->lineWidth = static_cast<std::uint8_t>(m_doc.m_nCurWidth);
      const DocSettings& s = m_doc.Settings();
      hatch.angle = s.hatchAngle;
      hatch.pattern = static_cast<std::uint8_t>(s.hatchNumber);
      hatch.param1 = s.hatchPitch1;
      hatch.param2 = s.hatchPitch2;
    }
    m_doc.NoteFigChange(kind, index);
    return;
  }
  full->lineType = static_cast<std::uint8_t>(m_doc.m_nCurLineType);
  full->lineWidth = static_cast<std::uint8_t>(m_doc.m_nCurWidth);
  m_doc.NoteFigChange(kind, index);
}

// Sets the pen and the colour in two calls, each passing -1 for what it does not supply. Points,
// texts and solid hatches skip the pen call. If a colour mode is on, the write layer follows the
// entity's colour too.
void AttributeEngine::TakeAttributesFrom(int index, int kind) {
  tagFIGHEADS* h = m_doc.GetFigAt(index, kind);
  if (!h) return;
  const bool hasPen = kind != FIG_POINT && kind != FIG_TEXT &&
                      !(kind == FIG_HATCH && m_doc.m_Hatches.At(index).pattern == HATCH_SOLID);
  if (hasPen) {
    const auto* full = static_cast<const tagFIGHEAD*>(h);
    SetCurrentAttributes(m_doc, AppAttributes(m_current, attrBar), -1, full->lineType,
                         full->lineWidth, true);
  }
  if (kind == FIG_TEXT) {
    const tagFIGTEXT& t = m_doc.m_Texts.At(index);
    if (setCurrentTextFormat) setCurrentTextFormat(t.attr.format);
    if (setCurrentTextAngle) setCurrentTextAngle(t.attr.angle);
  }
  if (refreshOptionBar) refreshOptionBar();
  const int colour = h->color;
  if (m_layers.colorMode != 0) m_layers.SetWriteLayerFromColor(colour);
  SetCurrentAttributes(m_doc, AppAttributes(m_current, attrBar), colour, -1, -1, true);
}

void AttributeEngine::SetCurrentColor(int index) {
  if (index < 0 || index > 255) return;
  SetCurrentAttributes(m_doc, AppAttributes(m_current, attrBar), index, -1, -1, true);
}

void AttributeEngine::TakeLayerAndAttributes(int index, int kind) {
  const int flags = m_settings.takeFlags;
  if (flags & ATTR_SUBFIG) m_doc.SelectFigSubfig(index, kind);
  if (flags & ATTR_COLOR) {
    TakeAttributesFrom(index, kind);
    // In this mode TakeAttributesFrom has already chosen the write layer from the colour, and the
    // layer step below would override it.
    if (m_layers.colorMode == 1) return;
  }
  if (!(flags & ATTR_LAYER)) return;
  const int layer = m_doc.GetFigLayer(index, kind);
  if (layer < 0 || layer >= DOC_LAYERS || !m_doc.m_Layers[layer].IsModifiable()) return;
  // Layers are stored as a group and a place within it: layer 35 makes 3 the write layer of group
  // 2. A layer that is out of range or cannot be modified has returned above, leaving the write
  // layer alone.
  m_doc.m_LayerGroups[layer / 16].writeLayer = static_cast<std::uint8_t>(layer % 16);
  m_layers.SetWriteLayer(-1, layer);
  m_layers.EnsureWriteLayerVisible();
  if (m_layers.bar) m_layers.bar->RefreshGroupButtons(m_doc);
}

// The colour is written first because, in a colour mode, the layer is looked up from head->color.
// Otherwise layer is a place within a group: group 2 and layer 3 give 35, while group -1 with
// current layer 20 falls in group 1 and gives 19. If the target is not editable, the head keeps
// its layer.
void AttributeEngine::FigApplyKindAttrs(int colour, int layer, int group, tagFIGHEADS* head) {
  if (colour >= 0) head->color = static_cast<std::uint8_t>(colour);
  int target = -1;
  if (m_layers.colorMode != 0) target = m_layers.LayerOfColor(head->color);
  else if (layer >= 0) target = (group >= 0 ? group : m_doc.m_nCurLayer / 16) * 16 + layer;
  if (target >= 0 && target < DOC_LAYERS && m_doc.IsLayerEditable(target))
    head->layer = static_cast<std::uint8_t>(target);
}

void AttributeEngine::FigApplyKindAttrsSolid(int colour, int layer, int group, tagFIGHEAD* head) {
  FigApplyKindAttrs(colour, layer, group, head);
  head->lineType = 0;
}

// ---- commands -------------------------------------------------------------------------------------

void AttributeEngine::OnSelectionStep(CommandEngine& engine, int command, int event) {
  IAttrPicks* p = picks ? picks() : nullptr;
  if (event == kEventBack) {
    if (command == ID_GROUP || command == ID_CHANGE_LAYER_AND_ATTRIBUTES)
      m_doc.CancelSelectionOrUndo();
    else m_doc.UndoStep(false);
    return;
  }
  if (event != kEventPoint && event != kEventFinish) return;
  if (p && m_doc.PickHost().HasPickedEntities(m_doc)) {
    if (command == ID_GROUP) {
      // Opened before the group is made, so that the new group and the entities moved into it fall
      // within the scope of one guard. Without a new group Apply must not run, since it would
      // write the number of an older one.
      UndoStepGuard step(m_doc);
      if (m_doc.NewGroupStep() > 0) Apply(*p, ID_GROUP, false);
    } else {
      Apply(*p, command, true);
    }
  }
  // Runs for every point or finish event, even when nothing was picked or no group could be made,
  // so the next step starts with empty picks.
  m_doc.PickHost().ClearAllPicks(m_doc, true);
  engine.ShowPrompt(-1);
}

void AttributeEngine::OnChangeColorAndWidth(CommandEngine& engine) {
  engine.BeginCommand(ID_CHANGE_COLOR_AND_WIDTH, 0);
  engine.ShowOptionBar(kStripIdle, 0, 0);
  // The dialog works on a local copy, so cancelling leaves the engine's table untouched. If no
  // loader is set, it starts from the table in use.
  std::array<ColorWidthRow, 16> rows = colorWidth;
  if (loadColorWidthRows) loadColorWidthRows(rows);
  if (runColorWidthDialog && runColorWidthDialog(rows)) {
    colorWidth = rows;
    if (saveColorWidthRows) saveColorWidthRows(rows);
    AllEntitiesAttrPicks all(m_doc);
    m_doc.Painter().BeginViewDraw(m_doc);
    Apply(all, ID_CHANGE_COLOR_AND_WIDTH, true);
    m_doc.Painter().EndViewDraw(m_doc);
  }
  // Reached on cancel as well, so the command does not stay open after the dialog.
  engine.EndCommand(true);
  engine.ResetCommand(true);
}

void AttributeEngine::OnChangeToLayerAttributes(CommandEngine& engine) {
  engine.BeginCommand(ID_CHANGE_TO_LAYER_ATTRIBUTES, 0);
  engine.ShowOptionBar(kStripIdle, 0, 0);
  const int r = runLayerAttrDialog ? runLayerAttrDialog(m_layers.colorMode) : 0;
  if (r >= 1 && r <= 3) {
    // Every row's target becomes its own number, which is what makes Decide colour by layer: in
    // mode 2, layer 19 gives colour 3. Mode 3 does not use the table.
    for (int i = 0; i < 16; ++i) colorWidth[static_cast<std::size_t>(i)].to = i;
    layerAttrMode = r;
    AllEntitiesAttrPicks all(m_doc);
    m_doc.Painter().BeginViewDraw(m_doc);
    Apply(all, ID_CHANGE_TO_LAYER_ATTRIBUTES, true);
    m_doc.Painter().EndViewDraw(m_doc);
  }
  engine.EndCommand(true);
  engine.ResetCommand(true);
}

// The handlers keep this and the engine by reference, so both have to outlive the map and the step
// table.
void AttributeEngine::Register(CommandMap& map, CommandEngine& engine) {
  struct Sel {
    int cmd;
    int prompt;
    int mask;
    int strip;
    StepId step;
  };
  static const Sel kSel[] = {
      {ID_CHANGE_LAYER_AND_ATTRIBUTES, kPromptChange, FIG_ALL_KINDS, kStripChange,
       StepId::ChangeLayerAndAttributes},
      {ID_GROUP, kPromptGroup, FIG_ALL_KINDS, kStripGroup, StepId::Group},
      {ID_GROUP_PARTS, kPromptGroupParts, FIG_PART, kStripGroup, StepId::GroupParts},
      {ID_EXPLODE_PARTS, kPromptExplodeParts, FIG_PART, kStripGroup, StepId::ExplodeParts},
      {ID_EXPLODE_GROUPS, kPromptExplodeGroups, FIG_GROUP, kStripGroup, StepId::ExplodeGroups},
  };
  for (const Sel& s : kSel) {
    map.On(static_cast<unsigned>(s.cmd), [this, &engine, s] {
      // The chosen group command is found by adding the mode to ID_GROUP, so the related ids must
      // stay consecutive: with ID_GROUP at 32939, mode 2 posts 32941. Mode 0 falls through and
      // starts grouping itself.
      if (s.cmd == ID_GROUP && m_settings.groupMode > 0) {
        engine.Host().PostCommand(ID_GROUP + m_settings.groupMode);
        return;
      }
      if (s.cmd == ID_CHANGE_LAYER_AND_ATTRIBUTES)
        engine.BeginSelectionCommand(s.cmd, ID_FAMILY_ATTRIBUTES, 0);
      else engine.BeginCommand(s.cmd, ID_FAMILY_ATTRIBUTES);
      engine.ShowOptionBar(s.strip, 0, 0);
      engine.SetCommandPrompt(s.prompt, 0, 0, 0, 0);
      engine.SetPickKindMask(s.mask);
    });
    engine.Steps().Set(
        s.step, [this, s](CommandEngine& e, int event) { OnSelectionStep(e, s.cmd, event); });
  }
  // 32882: one pick takes the entity's partial drawing, attributes and layer
  // as the take flags say.
  map.On(ID_GET_LAYER_AND_ATTRIBUTES, [&engine] {
    engine.BeginCommand(ID_GET_LAYER_AND_ATTRIBUTES, 0);
    engine.ShowOptionBar(kStripTake, 0, 0);
    engine.SetCommandPrompt(kPromptTake, 0, 0, kPointDragMode, 0);
  });
  engine.Steps().Set(StepId::GetLayerAndAttributes, [this](CommandEngine& e, int event) {
    if (event == kEventPoint) {
      int kind = 0;
      const int index = e.PickEntity(e.State().clickPoint, FIG_ALL_KINDS, &kind);
      // A click that hits nothing is ignored. The prompt is shown again either way, so further
      // entities can be picked in the same command.
      if (index >= 0 && kind != 0) TakeLayerAndAttributes(index, kind);
    }
    e.ShowPrompt(kPromptTake);
  });
  // 33195: names the groups of the picked entities; it cannot be undone,
  // which the status warning says before the pick.
  map.On(ID_GROUP_NAME, [&engine] {
    engine.BeginCommand(ID_GROUP_NAME, ID_FAMILY_ATTRIBUTES);
    engine.ShowOptionBar(kStripIdle, 0, 0);
    engine.SetCommandPrompt(kPromptGroupName, 0, 0, 0, 0);
    engine.SetPickKindMask(FIG_GROUP);
    engine.Host().StatusWarn(kWarnNoUndo);
  });
  engine.Steps().Set(StepId::GroupName, [this](CommandEngine& e, int event) {
    if (event != kEventPoint && event != kEventFinish) return;
    IAttrPicks* p = picks ? picks() : nullptr;
    if (p && m_doc.PickHost().HasPickedEntities(m_doc)) NameMarkedGroups(*p);
    m_doc.PickHost().ClearAllPicks(m_doc, true);
    e.ShowPrompt(-1);
  });
  map.On(ID_CHANGE_COLOR_AND_WIDTH, [this, &engine] { OnChangeColorAndWidth(engine); });
  // The standard tool bar's line-type and width controls.
  map.On(ID_CYCLE_LINE_TYPE, [this] {
    AppAttributes app(m_current, attrBar);
    const int n = app.ToolBarGetLineType();
    // A value outside the line type range leaves the current type, and the button is then set back
    // to show it.
    if (n >= 0 && n < DOC_LINETYPES) m_doc.m_nCurLineType = n;
    app.SelectLineTypeButton(m_doc.m_nCurLineType);
  });
  map.On(ID_CYCLE_LINE_WIDTH, [this] {
    const int w = AppAttributes(m_current, attrBar).ToolBarGetWidthIndex();
    if (w >= 0 && w < DOC_WIDTHS && w != 10) m_doc.m_nCurWidth = w;
  });
  map.On(ID_CHANGE_TO_LAYER_ATTRIBUTES, [this, &engine] { OnChangeToLayerAttributes(engine); });
  engine.Steps().Set(StepId::PartialDrawingAttributes, [this](CommandEngine& e, int event) {
    // Other events apply the current partial drawing to the picks and clear them; stepping back
    // changes nothing here.
    if (event == kEventBack) return;
    IAttrPicks* p = picks ? picks() : nullptr;
    if (p && m_doc.PickHost().HasPickedEntities(m_doc))
      Apply(*p, ID_PARTIAL_DRAWING_ATTRIBUTES, true);
    m_doc.PickHost().ClearAllPicks(m_doc, true);
    e.ShowPrompt(-1);
  });
}

std::vector<int> AttributeEngine::MarkedGroups(IAttrPicks& picks) {
  std::vector<int> groups;
  for (int kind : kKindOrder) {
    for (int n = 0; n < picks.Count(kind); ++n) {
      const auto [k, index] = picks.Item(kind, n);
      if (k < 0) continue;
      const int link = m_doc.GetFigLink(index, kind);
      // Group numbers start at 1. The test drops free entities (0), part members (negative) and
      // numbers beyond the group table, so callers can look up each result directly.
      if (link > 0 && link <= m_doc.m_Groups.Count()) groups.push_back(link);
    }
  }
  std::sort(groups.begin(), groups.end());
  // unique removes only neighbouring duplicates, so the sort has to come first. A group with
  // several picked members is then listed once.
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
  return groups;
}

// Returns false without touching a name if no group is marked, no dialog is set or the dialog is
// cancelled. A single group's present name is offered for editing, while several groups start with
// an empty one and all get the same name. Confirming an empty name removes the names.
bool AttributeEngine::NameMarkedGroups(IAttrPicks& picks) {
  const std::vector<int> groups = MarkedGroups(picks);
  if (groups.empty() || !runGroupNameDialog) return false;
  std::string name;
  if (groups.size() == 1) {
    if (const FigString& s = m_doc.GetGroupByNumber(groups.front())->name) name = s.view();
  }
  if (!runGroupNameDialog(name, static_cast<int>(groups.size()))) return false;
  for (int g : groups) {
    FigString& s = m_doc.GetGroupByNumber(g)->name;
    if (name.empty()) s.reset();
    else s = name;
  }
  m_doc.SetModifiedFlag(true);
  return true;
}

}  // namespace tv
