/*
 * Builds the right-button and status bar menus as flat lists of entries, in which a nested pop-up
 * is the run between a BeginPopup and its EndPopup. The split, entity and command menus start from
 * a resource read by MenuFromResource; their builders then drop entries by id and append others.
 * ChooseRightMenu decides which menu a release calls for, and the Place functions give an anchor
 * point and a pixel offset for a menu on a figure. The layer pruning also goes by position, so the
 * order of entries matters.
 */
#include "cad/shell/frame/context_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cad/engine/hyperlink.h"
#include "cad/model/fig_records.h"
#include "cad/shell/custom/user_menus.h"
#include "cad/shell/settings/app_settings.h"
#include "common/geometry/geo_arc.h"
#include "platform/cp932.h"

namespace tv {
namespace {

MenuEntry ItemOf(unsigned id, std::string text) {
  return {MenuEntry::Item, id, std::move(text), 0, false};
}
MenuEntry SeparatorEntry() { return {MenuEntry::Separator, 0, {}, 0, false}; }

// The items a kind adds after menu 163.
std::vector<MenuEntry> KindItems(const EntityMenuFacts& f) {
  switch (f.kind) {
    case FIG_LINE:
      return {ItemOf(33196, "線軸角度(&A)"),  ItemOf(32867, "頂点移動(&V)"),
              ItemOf(32920, "線伸縮(&S)"),    ItemOf(32921, "1点中取り(&1)"),
              ItemOf(32925, "2点中取り(&2)"), ItemOf(33130, "分割(&W)"),
              ItemOf(33418, "最前面へ(&M)")};
    case FIG_POLYLINE:
      // Without live segment lines there is no single segment to work on, so only the item for the
      // whole polyline remains.
      if (!f.livePolyline) return {ItemOf(33194, "線分化(&L)")};
      return {ItemOf(33196, "線軸角度(&A)"), ItemOf(32867, "頂点移動(&V)"),
              ItemOf(32921, "1点中取り(&1)"), ItemOf(32925, "2点中取り(&2)"),
              ItemOf(33194, "線分化(&L)")};
    case FIG_CIRCLE:
      if (f.full) return {ItemOf(32925, "2点中取り(&2)"), ItemOf(33166, "半径変更(&N)")};
      return {ItemOf(32920, "線伸縮(&S)"), ItemOf(32925, "2点中取り(&2)"),
              ItemOf(33130, "分割(&W)"), ItemOf(33166, "半径変更(&N)")};
    case FIG_ELLIPSE:
      if (f.full) return {ItemOf(32925, "2点中取り(&2)")};
      return {ItemOf(32920, "線伸縮(&S)"), ItemOf(32925, "2点中取り(&2)"),
              ItemOf(33130, "分割(&W)")};
    case FIG_TEXT:
      return {ItemOf(32917, "文字編集(&E)"), ItemOf(32923, "文字移動(&M)"),
              ItemOf(33095, "文字コピー(&C)"), ItemOf(33165, "文字記憶(&S)")};
    case FIG_DIM:
    case FIG_ANGDIM: {
      std::vector<MenuEntry> v = {ItemOf(33353, "寸法図形の属性(&E)..."),
                                  ItemOf(33366, "寸法図形を解く(&S)")};
      if (f.onExtensionLine) v.push_back(ItemOf(33449, "補助線の伸縮(&L)"));
      if (f.showsValue) {
        v.push_back(ItemOf(33414, "寸法値移動(&M)"));
        // The kind is tested as well because linear defaults to true and may still be set for a
        // FIG_ANGDIM.
        if (f.kind == FIG_DIM && f.linear) v.push_back(ItemOf(33470, "寸法値位置(&X)"));
        v.push_back(ItemOf(33383, "寸法値反転(&V)"));
      }
      return v;
    }
    case FIG_LEADER:
    case FIG_BALLOON:
      return {ItemOf(33353, "寸法図形の属性(&E)..."), ItemOf(33366, "寸法図形を解く(&S)")};
    case FIG_CURVE:
      return {ItemOf(33377, "分割数変更(&N)"), ItemOf(33397, "ポリライン化(&P)"),
              ItemOf(33194, "線分化(&L)")};
    default:
      return {};
  }
}

// The layer items: the current layer's shown/hidden items go while the
// write layer is kept shown, then the item of the layer's present state;
// with all three gone the first separator from position 6 on goes too.
void PruneLayerItems(MenuModel& m, const EntityMenuFacts& f) {
  // Counts the ids that were really found, since each call adds 1 or 0.
  int removed = 0;
  if (f.onCurrentLayer && f.keepWriteLayer) {
    removed += RemoveMenuItem(m, 33443);
    removed += RemoveMenuItem(m, 32994);
  }
  // With both items above removed, an editable and shown layer loses 33444 too and the count can
  // reach 3. For a hidden layer this asks for 33443 again, which is already gone, so the count
  // stays at 2 and the separator is kept.
  removed += RemoveMenuItem(m, f.layerEditable && f.layerShown ? 33444u : 33443u);
  if (removed < 3) return;
  for (std::size_t i = 6; i < m.size(); ++i)
    if (m[i].kind == MenuEntry::Separator) {
      m.erase(m.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
}

MenuPlacement OnSegment(const tagBPOINT& pick, const tagBLINE& line, double pixelWorld) {
  MenuPlacement r;
  // The foot can lie beyond the ends of the segment, so both branches below pull it back onto the
  // segment.
  GeoPerpendicularFoot(&pick, &line, &r.point);
  // Both ends of a vertical line share one x, so the left and right tests further down cannot
  // place a point along it; y is used instead.
  if (GeoClassifyLine(&line) == GEO_LINE_VERTICAL) {
    const double lo = std::min(line.p1.y, line.p2.y), hi = std::max(line.p1.y, line.p2.y);
    if (r.point.y < lo || r.point.y > hi) {
      const bool nearFirst =
          std::abs(r.point.y - line.p1.y) <= std::abs(r.point.y - line.p2.y);
      r.point = nearFirst ? line.p1 : line.p2;
    }
    r.dx = 2;
    return r;
  }
  const bool firstLeft = line.p1.x <= line.p2.x;
  const tagBPOINT& left = firstLeft ? line.p1 : line.p2;
  const tagBPOINT& right = firstLeft ? line.p2 : line.p1;
  // Four pixels are turned into world units here. With pixelWorld 0.5 and the left end at x = 10,
  // a foot at x = 12 or less, or one left of the segment, snaps to the left end and the menu
  // shifts 4 pixels right.
  if (r.point.x <= left.x + 4 * pixelWorld) {
    r.point = left;
    r.dx = 4;
    return r;
  }
  if (r.point.x > right.x) r.point = right;
  r.dy = 2;
  return r;
}

double SegmentDistance(const tagBPOINT& p, const tagBPOINT& a, const tagBPOINT& b) {
  const double vx = b.x - a.x, vy = b.y - a.y;
  const double len2 = vx * vx + vy * vy;
  // A segment of zero length gets t = 0, which avoids the division and measures to a.
  double t = len2 > 0 ? ((p.x - a.x) * vx + (p.y - a.y) * vy) / len2 : 0;
  // The clamp measures to the nearer end when the foot falls outside the segment. For a = (0,0), b
  // = (10,0) and p = (13,4), t = 1.3 becomes 1 and the distance is 5, not 4.
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * vx), p.y - (a.y + t * vy));
}

}  // namespace

void AppendResourceItems(MenuModel& out, std::span<const res::MenuItem> items) {
  for (const res::MenuItem& it : items) {
    switch (it.kind) {
      case res::MenuItemKind::Separator:
        out.push_back(SeparatorEntry());
        break;
      case res::MenuItemKind::Item:
        out.push_back(ItemOf(it.id, std::string(it.text)));
        break;
      case res::MenuItemKind::Popup:
        out.push_back({MenuEntry::BeginPopup, 0, std::string(it.text), 0, false});
        // The recursion writes the nested items between the two markers, so each BeginPopup gets
        // its EndPopup at any depth.
        AppendResourceItems(out, res::Children(it));
        out.push_back({MenuEntry::EndPopup, 0, {}, 0, false});
        break;
    }
  }
}

MenuModel MenuFromResource(unsigned menuId) {
  MenuModel m;
  const res::Menu* menu = res::FindMenu(menuId);
  if (!menu || menu->items.empty() || menu->items.front().kind != res::MenuItemKind::Popup)
    return m;
  AppendResourceItems(m, res::Children(menu->items.front()));
  return m;
}

bool RemoveMenuItem(MenuModel& m, unsigned id) {
  // The kind is checked because separators and pop-up markers carry an id too, namely 0. As the
  // model is flat, items inside nested pop-ups are removed as well.
  return std::erase_if(m, [id](const MenuEntry& e) {
           return e.kind == MenuEntry::Item && e.id == id;
         }) > 0;
}

bool HasMenuItem(const MenuModel& m, unsigned id) {
  return std::any_of(m.begin(), m.end(),
                     [id](const MenuEntry& e) { return e.kind == MenuEntry::Item && e.id == id; });
}

// ---- the right-button release -----------------------------------------------------------

RightMenu ChooseRightMenu(const RightRelease& r) {
  // The tests run by rank: the split display wins over the keys, Ctrl over Alt, and the keys over
  // a figure under the pointer.
  if (r.splitMode != 0) return RightMenu::Split;
  // The inequality acts as an exclusive or. Ctrl alone gives the lasting menu, Ctrl with Shift the
  // one-time menu, and swapCtrl reverses both.
  if (r.ctrl) return r.shift != r.swapCtrl ? RightMenu::SnapOneTime : RightMenu::SnapLasting;
  if (r.alt) return RightMenu::RepeatLast;
  return r.entityFound ? RightMenu::Entity : RightMenu::Command;
}

// Any value other than SnapOneTime yields 183, so ask only after ChooseRightMenu has returned one
// of the two snap choices.
unsigned SnapMenuId(RightMenu which) { return which == RightMenu::SnapOneTime ? 301u : 183u; }

MenuModel SplitDisplayMenu(int splitMode, int step) {
  MenuModel m = MenuFromResource(201);
  RemoveMenuItem(m, splitMode == 3 ? 32796u : 33209u);
  if (step != 2) {
    const auto del = std::find_if(m.begin(), m.end(), [](const MenuEntry& e) {
      return e.kind == MenuEntry::Item && e.id == 33482;
    });
    if (del != m.end()) {
      // The search starts at item 33482 and so has to run before that item is removed below. If
      // the resource lacks the item, no separator is taken out.
      auto sep = std::find_if(del, m.end(),
                              [](const MenuEntry& e) { return e.kind == MenuEntry::Separator; });
      if (sep != m.end()) m.erase(sep);
    }
    RemoveMenuItem(m, 33482);
    RemoveMenuItem(m, 33266);
  }
  m.push_back(ItemOf(kCmdMenuHelp, "ヘルプ(&H)\tF1"));
  return m;
}

// ---- placement ------------------------------------------------------------------------------

MenuPlacement PlaceMenuOnLine(const tagBPOINT& pick, const tagBLINE& line, double pixelWorld) {
  return OnSegment(pick, line, pixelWorld);
}

MenuPlacement PlaceMenuOnPolyline(const tagBPOINT& pick, std::span<const tagBPOINT> points,
                                  double tolerance, double pixelWorld) {
  // Fewer than two points give no segment, and the pick is returned as it is. Near a shared corner
  // the earlier segment wins even when the later one is closer.
  for (std::size_t i = 1; i < points.size(); ++i)
    if (SegmentDistance(pick, points[i - 1], points[i]) <= tolerance)
      return OnSegment(pick, tagBLINE{points[i - 1], points[i]}, pixelWorld);
  return {pick, 1, 1};
}

MenuPlacement PlaceMenuOnCircle(const tagBPOINT& pick, const tagBCIRC& circle) {
  MenuPlacement r;
  GeoProjectToCircle(&pick, &circle, &r.point);
  r.dx = r.dy = 1;
  return r;
}

// ---- entity menus --------------------------------------------------------------------------

unsigned EntityMenuImage(int kind, bool full) {
  // The full flag matters for circles and ellipses only. A result of 0 leaves the entry with its
  // own image.
  switch (kind) {
    case FIG_LINE: return 33509;
    case FIG_POLYLINE: return 33510;
    case FIG_CIRCLE: return full ? 33512 : 33511;
    case FIG_ELLIPSE: return full ? 33514 : 33513;
    case FIG_POINT: return 33522;
    case FIG_TEXT: return 33515;
    case FIG_DIM: return 33516;
    case FIG_ANGDIM: return 33517;
    case FIG_LEADER: return 33518;
    case FIG_BALLOON: return 33519;
    case FIG_HATCH: return 33520;
    case FIG_CURVE: return 33521;
    default: return 0;
  }
}

bool LinkMenuItem(std::string_view linkText, bool groupOrPart, MenuEntry* out) {
  if (linkText.empty()) return false;
  std::string text;
  const int n = LinkMenuText(&text, linkText, groupOrPart);
  // A negative result means the text is no link, and out is left untouched. Otherwise the number
  // is added to the base id, so 1 gives 33359 for a text and 33363 for a group or part.
  if (n < 0) return false;
  *out = ItemOf((groupOrPart ? kCmdGroupLinkItem : kCmdTextLinkItem) + static_cast<unsigned>(n),
                cw::Cp932ToUtf8(text));
  return true;
}

MenuModel EntityMenu(const EntityMenuFacts& f) {
  const bool lineLike = f.kind == FIG_LINE || f.kind == FIG_POLYLINE;
  // A part takes menu 194 whatever its layer allows; the layer decides between 163 and 242 only
  // for the rest.
  const unsigned base = f.link < 0 ? 194 : f.layerModifiable ? 163 : 242;
  MenuModel m = MenuFromResource(base);
  MenuEntry link;
  if (base != 163) {
    // Menus 194 and 242 do not go through KindItems, so the axis angle item 33196 is dropped here
    // for kinds other than lines and polylines.
    if (!lineLike) RemoveMenuItem(m, 33196);
    if (f.link < 0 && LinkMenuItem(f.groupLink, true, &link)) m.push_back(link);
  } else {
    for (MenuEntry& e : KindItems(f)) m.push_back(std::move(e));
    if (f.kind == FIG_HATCH) {
      // The draw-order pop-up "順序(&J)" of menu 235.
      MenuModel hatch = MenuFromResource(235);
      m.insert(m.end(), hatch.begin(), hatch.end());
    }
    if (f.kind == FIG_TEXT && LinkMenuItem(f.textLink, false, &link)) m.push_back(link);
  }
  for (MenuEntry& e : m)
    if (e.kind == MenuEntry::Item && e.id == kCmdEntityInfo) e.image = EntityMenuImage(f.kind, f.full);
  m.push_back(ItemOf(kCmdOutlineEnvelope, "包絡(&F)"));
  // This does not depend on the base menu, so a group member on a layer that cannot be modified
  // gets the group pop-up too.
  if (f.link > 0) {
    m.push_back({MenuEntry::BeginPopup, 0, "グループ(&P)", 0, false});
    m.push_back(ItemOf(33365, "グループを解く(&X)"));
    m.push_back(ItemOf(32931, "個別図形モード(&1)"));
    if (LinkMenuItem(f.groupLink, true, &link)) m.push_back(link);
    m.push_back({MenuEntry::EndPopup, 0, {}, 0, false});
  }
  // The pruning counts positions from the front, and the entries added above all went to the end,
  // so those of the base menu have not moved.
  PruneLayerItems(m, f);
  return m;
}

// ---- the command menu ----------------------------------------------------------------------

void AppendCustomItems(MenuModel& m, std::span<const CustomMenuEntry> custom) {
  const std::vector<custom::UserMenuNode> nodes = custom::UserMenuNodes(custom);
  // Returning before the separator is added keeps a menu without custom items from ending in a
  // stray line.
  if (nodes.empty()) return;
  m.push_back(SeparatorEntry());
  // A lambda cannot name itself, so it is passed to itself as self to walk nested sub-menus.
  const auto append = [&m](const custom::UserMenuNode& n, auto& self) -> void {
    switch (n.type) {
      case custom::UserMenuNode::Type::Separator:
        m.push_back(SeparatorEntry());
        break;
      case custom::UserMenuNode::Type::Submenu:
        m.push_back({MenuEntry::BeginPopup, 0, cw::Cp932ToUtf8(n.caption), 0, false});
        for (const custom::UserMenuNode& c : n.children) self(c, self);
        m.push_back({MenuEntry::EndPopup, 0, {}, 0, false});
        break;
      case custom::UserMenuNode::Type::Command: {
        MenuEntry item = ItemOf(static_cast<unsigned>(n.command), cw::Cp932ToUtf8(n.caption));
        const int group = custom::UserMenuImageGroup(n.command);
        // A negative group leaves image at 0, so the entry keeps the picture of its own command.
        if (group >= 0) item.image = custom::kCmdGroupImageBase + static_cast<unsigned>(group);
        m.push_back(std::move(item));
        break;
      }
    }
  };
  for (const custom::UserMenuNode& n : nodes) append(n, append);
}

MenuModel CommandMenu(int command, int step, std::span<const CustomMenuEntry> custom) {
  unsigned menu = 168;
  if (command == 32918) menu = 244;
  else if (command == 32971 && step == 1) menu = 245;
  else if (command == 33191 && step == 1) menu = 243;
  MenuModel m = MenuFromResource(menu);
  // The test for a positive value keeps a negative command from turning into a huge id in the
  // cast.
  const res::CommandInfo* info = command > 0 ? res::FindCommand(static_cast<unsigned>(command))
                                             : nullptr;
  if (command == 33215 || (info && info->family == 33215)) m.push_back(ItemOf(33098, "Orvix6"));
  AppendCustomItems(m, custom);
  return m;
}

// For the models of EntityMenu and CommandMenu, which come without help. SplitDisplayMenu adds its
// own, so calling this on it would show help twice.
void AppendHelp(MenuModel& m, bool withMnemonic) {
  m.push_back(SeparatorEntry());
  m.push_back(ItemOf(kCmdMenuHelp, withMnemonic ? "ヘルプ(&H)\tF1" : "ヘルプ\tF1"));
}

// ---- the status bar's layer pop-ups ------------------------------------------------------

namespace {
MenuModel NumberedPopup(const std::array<std::string, 16>& names, int current, unsigned firstId) {
  MenuModel m;
  for (int n = 15; n >= 0; --n) {
    char head[8];
    // The hexadecimal digit serves as the mnemonic. In the layer pop-up n = 10 gives "&A " and id
    // 33033; the ids follow n, not the position in the menu.
    std::snprintf(head, sizeof head, "&%X ", n);
    MenuEntry e = ItemOf(firstId + static_cast<unsigned>(n),
                         head + cw::Cp932ToUtf8(names[static_cast<std::size_t>(n)]));
    // A current value outside 0 to 15 checks no entry.
    e.checked = n == current;
    m.push_back(std::move(e));
  }
  return m;
}
}  // namespace

MenuModel LayerGroupPopup(const std::array<std::string, 16>& names, int current) {
  return NumberedPopup(names, current, kCmdSelectGroupFirst);
}

MenuModel LayerPopup(const std::array<std::string, 16>& names, int current) {
  return NumberedPopup(names, current, kCmdSelectLayerFirst);
}

}  // namespace tv
