/*
 * Answers lookups over the generated resource tables. Strings and commands are searched directly
 * in their rows, while menus, tool bars and strips are first turned into views, because their rows
 * hold only a start index and a count into a shared pool. The views are built together on first
 * use and then stay unchanged, so pointers to them remain valid. The menu text functions at the
 * end search the chooser menus for a command and return the text of the item found.
 */
#include "cad/res/res.h"

#include <algorithm>
#include <array>

#include "cad/res/res_tables.h"

namespace tv::res {
namespace {

using namespace detail;

// Needs the rows in ascending id order, since lower_bound stops at the first id not below the
// wanted one. The equality test then tells a hit from a gap: with ids 10 and 20, a search for 15
// lands on 20 and gives null.
template <class Row>
const Row* FindById(const Row* rows, std::size_t count, unsigned id) {
  const Row* end = rows + count;
  const Row* it =
      std::lower_bound(rows, end, id, [](const Row& r, unsigned v) { return r.id < v; });
  return (it != end && it->id == id) ? it : nullptr;
}

Menu MakeMenu(const MenuRow& row) {
  return Menu{row.id, row.name, std::span<const MenuItem>(kMenuItems + row.first, row.count)};
}

ToolBar MakeToolBar(const ToolBarRow& row) {
  return ToolBar{row.resource, row.barId, row.text, row.textCp932,
                 std::span<const unsigned>(kToolBarButtons + row.first, row.count)};
}

Strip MakeStrip(const StripRow& row) {
  return Strip{row.id, std::span<const StripControl>(kStripControls + row.first, row.count)};
}

// Menus, tool bars and strips are returned as views built once.
struct Views {
  std::vector<Menu> menus;
  std::vector<ToolBar> bars;
  std::vector<Strip> strips;
  // Keeps the row order of the tables. FindMenu and FindStrip search these vectors by bisection,
  // so kMenus and kStrips must be sorted by id; FindToolBar scans and needs no order.
  Views() {
    for (std::size_t i = 0; i < kMenuCount; ++i) menus.push_back(MakeMenu(kMenus[i]));
    for (std::size_t i = 0; i < kToolBarCount; ++i) bars.push_back(MakeToolBar(kToolBars[i]));
    for (std::size_t i = 0; i < kStripCount; ++i) strips.push_back(MakeStrip(kStrips[i]));
  }
};

const Views& TheViews() {
  static const Views views;
  return views;
}

// Goes into a pop-up before looking at the items after it. Only entries of kind Item are compared,
// so searching for 0 does not hit a separator or a pop-up, whose id is 0.
const MenuItem* FindInItems(std::span<const MenuItem> items, unsigned command) {
  for (const MenuItem& it : items) {
    if (it.kind == MenuItemKind::Item && it.id == command) return &it;
    if (it.kind == MenuItemKind::Popup) {
      if (const MenuItem* found = FindInItems(Children(it), command)) return found;
    }
  }
  return nullptr;
}

// FindCommandGroup returns a position in this array, so reordering it changes the numbers callers
// get. Its ids are also the first 23 of kKinds, but 182 and 178 stand in the opposite order there.
constexpr std::array<unsigned, 23> kGroups = {174, 175, 176, 179, 144, 153, 177, 182,
                                              178, 181, 171, 180, 157, 267, 161, 170,
                                              169, 166, 167, 156, 154, 172, 139};
constexpr std::array<unsigned, 47> kKinds = {
    174, 175, 176, 179, 144, 153, 177, 178, 182, 181, 171, 180, 157, 267, 161, 170,
    169, 166, 167, 156, 154, 172, 139, 160, 159, 158, 213, 296, 276, 190, 293, 295,
    207, 209, 208, 211, 191, 192, 155, 165, 214, 215, 233, 200, 162, 199, 216};

const MenuItem* FindInChooser(unsigned command) {
  // The order of kKinds decides which text wins when a command occurs in several menus. A menu
  // that is missing, empty or does not start with a pop-up is skipped, and the search goes on.
  for (unsigned kind : kKinds) {
    const Menu* m = FindMenu(kind);
    if (!m || m->items.empty()) continue;
    // The kind's commands are the items of its first pop-up.
    const MenuItem& first = m->items.front();
    if (first.kind != MenuItemKind::Popup) continue;
    if (const MenuItem* it = FindInItems(Children(first), command)) return it;
  }
  return nullptr;
}

}  // namespace

std::span<const MenuItem> Children(const MenuItem& popup) {
  if (popup.kind != MenuItemKind::Popup) return {};
  return std::span<const MenuItem>(kMenuItems + popup.first, popup.count);
}

std::string_view String(unsigned id) {
  const StringEntry* e = FindById(kStrings, kStringCount, id);
  return e ? e->utf8 : std::string_view();
}

std::string_view StringCp932(unsigned id) {
  const StringEntry* e = FindById(kStrings, kStringCount, id);
  return e ? e->cp932 : std::string_view();
}

bool HasString(unsigned id) { return FindById(kStrings, kStringCount, id) != nullptr; }

std::size_t StringCount() { return kStringCount; }

// Cuts at the first line break while StringStatusPart cuts at the last, so the two overlap when
// there are several: "a\nb\nc" gives the tip "b\nc" and the status text "a\nb".
std::string_view StringTipPart(std::string_view text) {
  std::size_t nl = text.find('\n');
  return nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
}

std::string_view StringStatusPart(std::string_view text) {
  std::size_t nl = text.rfind('\n');
  return nl == std::string_view::npos ? text : text.substr(0, nl);
}

const CommandInfo* FindCommand(unsigned id) { return FindById(kCommands, kCommandCount, id); }

std::span<const CommandInfo> Commands() { return {kCommands, kCommandCount}; }

const Menu* FindMenu(unsigned id) {
  const auto& menus = TheViews().menus;
  auto it = std::lower_bound(menus.begin(), menus.end(), id,
                             [](const Menu& m, unsigned v) { return m.id < v; });
  return (it != menus.end() && it->id == id) ? &*it : nullptr;
}

// Returns a copy of the vector, but the spans inside still point into the static item pool.
std::vector<Menu> Menus() { return TheViews().menus; }

const MenuItem* FindMenuItem(const Menu& menu, unsigned command) {
  return FindInItems(menu.items, command);
}

std::span<const unsigned> CommandGroupMenus() { return kGroups; }

std::span<const unsigned> ChooserKindMenus() { return kKinds; }

int FindCommandGroup(unsigned command) {
  for (std::size_t i = 0; i < kGroups.size(); ++i) {
    const Menu* m = FindMenu(kGroups[i]);
    if (!m || m->items.empty() || m->items.front().kind != MenuItemKind::Popup) continue;
    if (FindInItems(Children(m->items.front()), command)) return static_cast<int>(i);
  }
  return -1;
}

std::vector<Accelerator> Accelerators(unsigned table) {
  std::vector<Accelerator> out;
  for (std::size_t i = 0; i < kAcceleratorCount; ++i) {
    if (kAccelerators[i].table == table) out.push_back(kAccelerators[i]);
  }
  return out;
}

std::span<const Accelerator> AllAccelerators() { return {kAccelerators, kAcceleratorCount}; }

const ToolBar* FindToolBar(unsigned resourceOrBarId) {
  // One number is compared with both kinds of id, and the first bar matching either is returned.
  for (const ToolBar& b : TheViews().bars) {
    if (b.resource == resourceOrBarId || b.barId == resourceOrBarId) return &b;
  }
  return nullptr;
}

std::vector<ToolBar> ToolBars() { return TheViews().bars; }

const Strip* FindStrip(unsigned id) {
  const auto& strips = TheViews().strips;
  auto it = std::lower_bound(strips.begin(), strips.end(), id,
                             [](const Strip& s, unsigned v) { return s.id < v; });
  return (it != strips.end() && it->id == id) ? &*it : nullptr;
}

std::vector<Strip> Strips() { return TheViews().strips; }

}  // namespace tv::res

namespace tv {

std::string_view CmdMenuText(unsigned id) {
  const res::MenuItem* it = res::FindInChooser(id);
  return it ? it->text : std::string_view();
}

std::string_view CmdMenuTextCp932(unsigned id) {
  const res::MenuItem* it = res::FindInChooser(id);
  return it ? it->textCp932 : std::string_view();
}

}  // namespace tv
