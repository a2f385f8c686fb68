#pragma once
// The context menus of the drawing program as data: what a right-button
// release in the view shows (the split display's menu, the snap menus, an
// entity's menu placed on the entity, the running command's menu with the
// user's custom items) and the status bar's layer-group and layer
// pop-ups.  No widgets here: context_menu_qt.h shows a model.
//
//   MenuModel m = CommandMenu(nCommand, step, custom);
//   AppendHelp(m, false);
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cad/res/res.h"
#include "common/geometry/geo.h"

namespace tv {

struct CustomMenuEntry;

// One line of a menu.  Texts are UTF-8 with '&' before the mnemonic and a
// tab before the key text.
struct MenuEntry {
  enum Kind { Item, Separator, BeginPopup, EndPopup } kind = Item;
  unsigned id = 0;
  std::string text;  // empty for a separator and an end
  unsigned image = 0;  // the command whose image the item shows, 0 its own
  bool checked = false;
};
using MenuModel = std::vector<MenuEntry>;

// Command ids the menus use.
inline constexpr unsigned kCmdMenuHelp = 57670;
inline constexpr unsigned kCmdRepeatFromHistory = 33189;
inline constexpr unsigned kCmdEntityInfo = 32890;
inline constexpr unsigned kCmdOutlineEnvelope = 32924;
inline constexpr unsigned kCmdTextLinkItem = 33358;
inline constexpr unsigned kCmdGroupLinkItem = 33362;
inline constexpr unsigned kCmdLayerGroupPopup = 33394;
inline constexpr unsigned kCmdLayerPopup = 33395;
inline constexpr unsigned kCmdSelectGroupFirst = 33055;
inline constexpr unsigned kCmdSelectLayerFirst = 33023;

// The items of a resource pop-up (its nested pop-ups as Begin/End pairs).
void AppendResourceItems(MenuModel& out, std::span<const res::MenuItem> items);
// The first pop-up of a menu resource; empty when the resource is missing.
MenuModel MenuFromResource(unsigned menuId);
// Removes every item with the id; true when one was there.
bool RemoveMenuItem(MenuModel& m, unsigned id);
bool HasMenuItem(const MenuModel& m, unsigned id);

// ---- the right-button release -----------------------------------------------------------

enum class RightMenu { Split, SnapLasting, SnapOneTime, RepeatLast, Entity, Command };
struct RightRelease {
  int splitMode = 0;  // the split display's mode, 0 off
  bool ctrl = false, shift = false, alt = false;
  bool swapCtrl = false;  // the setting that exchanges the two snap menus
  bool entityFound = false;
};
// Which menu a release shows (or, for RepeatLast, that 33189 is posted).
RightMenu ChooseRightMenu(const RightRelease& r);
// The resource of a snap menu: 183 "Ctrl" or 301 "CtrlShift".
unsigned SnapMenuId(RightMenu which);

// Menu 201 for the split display: mode 3 (partial drawings) loses the
// layer item, the others the partial-drawing item; steps other than 2 lose
// the delete and rename items and the separator after them.  Help last.
MenuModel SplitDisplayMenu(int splitMode, int step);

// ---- placement on the entity ------------------------------------------------------------

// The pick point moved onto the entity and the menu's offset from its
// device position in pixels (x right, y down).
struct MenuPlacement {
  tagBPOINT point{0, 0};
  int dx = 0, dy = 0;
};
// pixelWorld: the world length of one pixel.
MenuPlacement PlaceMenuOnLine(const tagBPOINT& pick, const tagBLINE& line, double pixelWorld);
// The first segment within tolerance of the pick is placed as a line; with
// none the pick stays, offset (1, 1).
MenuPlacement PlaceMenuOnPolyline(const tagBPOINT& pick, std::span<const tagBPOINT> points,
                                  double tolerance, double pixelWorld);
// The point of the circle in the pick's direction, offset (1, 1).
MenuPlacement PlaceMenuOnCircle(const tagBPOINT& pick, const tagBCIRC& circle);

// ---- entity menus --------------------------------------------------------------------------

// The pseudo command whose image stands for an entity kind (0 for none);
// full: a circle or ellipse of sweep 360.
unsigned EntityMenuImage(int kind, bool full);

// What the entity menu depends on, gathered by the view.
struct EntityMenuFacts {
  int kind = 0;  // FIG_LINE ...
  bool full = false;  // circle or ellipse of sweep 360
  int link = 0;  // group (> 0) or part (< 0); 0 none or not counted
  bool layerModifiable = true;
  bool livePolyline = true;  // a polyline whose segment lines live
  // Layer items: the entity's layer is the current one, the setting that
  // keeps the write layer shown, and the layer's flags.
  bool onCurrentLayer = false;
  bool keepWriteLayer = false;
  bool layerEditable = true;
  bool layerShown = true;
  // Dimensions: the click lies on an extension line; the dimension shows
  // its value; a linear dimension (not angular).
  bool onExtensionLine = false;
  bool showsValue = false;
  bool linear = true;
  // Link texts (CP932): a single-line text's own text, the group's or
  // part's link text; empty none.
  std::string textLink;
  std::string groupLink;
};
// The entity's menu without help: base menu 163 "HIT", 242 "更新不可" or
// 194 "部品選択" with the items of its kind, 包絡, the group pop-up and the
// pruned layer items.
MenuModel EntityMenu(const EntityMenuFacts& f);
// The link item of a link text: id 33358 + kind for a text, 33362 + kind
// for a group or part; false when the text is no link.
bool LinkMenuItem(std::string_view linkText, bool groupOrPart, MenuEntry* out);

// ---- the command menu ----------------------------------------------------------------------

// The running command's menu (168, or 244 / 245 / 243 for the part
// commands), "Orvix6" while a fitting command runs, then the custom items:
// a separator before the first, then the items of the user menu's table
// (custom::UserMenuNodes: 33173 sub-menus, 33264 separators, the command
// group's picture beside each command); an empty table adds nothing.
MenuModel CommandMenu(int command, int step, std::span<const CustomMenuEntry> custom);
void AppendCustomItems(MenuModel& m, std::span<const CustomMenuEntry> custom);

// A separator and "ヘルプ(&H)\tF1" (with an entity) or "ヘルプ\tF1".
void AppendHelp(MenuModel& m, bool withMnemonic);

// ---- the status bar's layer pop-ups ------------------------------------------------------

// Names are CP932; the items run from F down to 0 ("&F name"), the current
// one checked: groups 33055 + group, layers 33023 + layer in the group.
MenuModel LayerGroupPopup(const std::array<std::string, 16>& names, int current);
MenuModel LayerPopup(const std::array<std::string, 16>& names, int current);

}  // namespace tv
