#pragma once
// Resource data of Tevara7: the string table, command ids with their texts, menus,
// accelerators, tool-bar button lists and option-bar strips.  The data live in
// cad/res/data as readable text and are compiled into tables at build time; every
// lookup below is a binary search or a direct index, and every text comes in UTF-8
// (for Qt) and in CP932 (for the model and the engine).
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tv::res {

// Which object's message map handles a command (from the handler's class).
enum class CommandOwner : std::uint8_t { None, View, Document, Frame, Application };

struct CommandInfo {
  unsigned id;
  std::string_view name;  // the command's name ("長方形"), UTF-8
  std::string_view nameCp932;
  std::string_view
      menu;  // menu item text with mnemonic and key ("開く(&O)...\tCtrl+O"), may be empty
  std::string_view menuCp932;
  unsigned family;  // tool-bar family (32821 lines ...), 0 none
  unsigned strip;  // option-bar strip template, 0 none
  unsigned prompt;  // string id of the first prompt, 0 none
  std::string_view handler;  // "CDrawDoc::OnRectangle", empty when unknown
  CommandOwner owner;
  unsigned invented;  // bit 0 name, bit 1 menu text, bit 2 string were filled in here
};

enum class MenuItemKind : std::uint8_t { Item, Popup, Separator };

struct MenuItem {
  MenuItemKind kind;
  unsigned id;  // command id of an item, 0 for pop-ups and separators
  std::string_view text;
  std::string_view textCp932;
  unsigned first;  // pop-up: index of its first child in the item pool
  unsigned count;  // pop-up: number of children
};

struct Menu {
  unsigned id;
  std::string_view name;
  std::span<const MenuItem> items;  // the top-level items (usually pop-ups)
};

// Children of a pop-up item.
std::span<const MenuItem> Children(const MenuItem& popup);

enum : unsigned { kModCtrl = 1, kModShift = 2, kModAlt = 4 };

struct Accelerator {
  unsigned table;  // accelerator table id (128 main, 5 server, 250 calculator)
  std::string_view key;  // "E", "F2", "Home", "Left", "Delete", "Return" ...
  unsigned modifiers;  // kModCtrl | kModShift | kModAlt
  unsigned command;
};

struct ToolBar {
  unsigned resource;  // tool-bar resource (128, 185, 223, 222, 210, 184)
  unsigned barId;  // the frame's bar id (59392, 33452 ... 33456)
  std::string_view text;  // window text ("標準")
  std::string_view textCp932;
  std::span<const unsigned> buttons;  // command ids in order, 0 for a separator
};

enum class ControlKind : std::uint8_t { Button, Check, Radio, Combo, Droplist, Edit, Spin, Static };

struct StripControl {
  ControlKind kind;
  unsigned id;
  std::string_view caption;
  std::string_view captionCp932;
  int x, y, width, height;  // pixels at 96 dpi
};

struct Strip {
  unsigned id;
  std::span<const StripControl> controls;  // in tab order
};

// ---- strings ----
// The text of a string-table id; empty when the table has none.
std::string_view String(unsigned id);
std::string_view StringCp932(unsigned id);
bool HasString(unsigned id);
std::size_t StringCount();
// The part after the first line break of a string ("status\ntip" gives "tip"); empty when none.
std::string_view StringTipPart(std::string_view text);
// The part before the last line break (the status-bar text); the whole text when none.
std::string_view StringStatusPart(std::string_view text);

// ---- commands ----
const CommandInfo* FindCommand(unsigned id);
std::span<const CommandInfo> Commands();

// ---- menus ----
const Menu* FindMenu(unsigned id);
std::vector<Menu> Menus();
// The first item with this command id anywhere in the menu (depth first), or null.
const MenuItem* FindMenuItem(const Menu& menu, unsigned command);
// The 23 command-group menus in the order of the command tree and the draw menu (the draw
// menu takes the first 22).
std::span<const unsigned> CommandGroupMenus();
// The kinds of the command chooser (custom menu, keys): 47 menus, 216 last.
std::span<const unsigned> ChooserKindMenus();
// Position of the first command-group menu whose first pop-up holds the command, or -1.
int FindCommandGroup(unsigned command);

// ---- accelerators, tool bars, strips ----
std::vector<Accelerator> Accelerators(unsigned table);
std::span<const Accelerator> AllAccelerators();
const ToolBar* FindToolBar(unsigned resourceOrBarId);
std::vector<ToolBar> ToolBars();
const Strip* FindStrip(unsigned id);
std::vector<Strip> Strips();

}  // namespace tv::res

namespace tv {
// The text of the first item with this command id in the chooser kinds' menus, searched in
// kind order (216 included); empty when none.  CmdMenuText(32812) is "長方形".
std::string_view CmdMenuText(unsigned id);
std::string_view CmdMenuTextCp932(unsigned id);
}  // namespace tv
