/*
 * Turns a flat table of user menu entries into the nested items a context menu shows.
 * UserMenuCount sets where the table ends, and UserMenuNodes walks that part once, moving entries
 * into a submenu between its start and end markers. Nothing is kept between calls.
 */
#include "cad/shell/custom/user_menus.h"

#include "cad/res/res.h"

namespace tv::custom {

UserMenuTable& UserMenu(AppSettings& settings, bool shift) {
  return shift ? settings.menus.MenuShift : settings.menus.Menu;
}

const UserMenuTable& UserMenu(const AppSettings& settings, bool shift) {
  return shift ? settings.menus.MenuShift : settings.menus.Menu;
}

int UserMenuCount(std::span<const UserMenuItem> table) {
  int n = 0;
  for (const auto& e : table) {
    if (e.caption.empty() || n >= kUserMenuEntries) break;
    ++n;
  }
  return n;
}

std::vector<UserMenuNode> UserMenuNodes(std::span<const UserMenuItem> table) {
  std::vector<UserMenuNode> top;
  UserMenuNode* open = nullptr;  // the submenu taking entries, if any
  const int n = UserMenuCount(table);
  for (int i = 0; i < n; ++i) {
    const UserMenuItem& e = table[static_cast<std::size_t>(i)];
    if (e.command == kCmdSubmenuEnd) {
      open = nullptr;
      continue;
    }
    UserMenuNode node;
    // The table index also counts end markers, which get no node: for start, A, end, B the top
    // level holds entries 0 and 3.
    node.entry = i;
    node.command = e.command;
    if (e.command == kCmdMenuSeparator) {
      node.type = UserMenuNode::Type::Separator;
    } else {
      node.type = e.command == kCmdSubmenuStart ? UserMenuNode::Type::Submenu
                                                : UserMenuNode::Type::Command;
      node.caption = e.caption;
    }
    // Submenus are one level deep: a start inside a submenu closes it first.
    if (node.type == UserMenuNode::Type::Submenu) open = nullptr;
    // top grows only while open is null, so a reallocation of top can't leave open pointing at a
    // moved node.
    auto& list = open ? open->children : top;
    list.push_back(std::move(node));
    if (list.back().type == UserMenuNode::Type::Submenu) open = &list.back();
  }
  return top;
}

int UserMenuImageGroup(int command) {
  return command > 0 ? res::FindCommandGroup(static_cast<unsigned>(command)) : -1;
}

}  // namespace tv::custom
