#pragma once
// The context menu of an entity under the cursor (right-button release in
// the drawing view): the base menu by the entity's link and layer ("HIT",
// "更新不可" or "部品選択"), the items of its kind, 包絡, the group's items
// and help.  The view stores the context pick first; the chosen command is
// routed as any other.
#include <string>
#include <vector>

class QPoint;
class QWidget;

namespace tv {

class CDrawDoc;
class CDrawApp;

struct EntityMenuItem {
  enum Kind { Item, Separator, BeginPopup, EndPopup } kind = Item;
  unsigned id = 0;
  std::string text;  // UTF-8; empty for a separator and an end
};

// The items of the entity's menu, in order.
std::vector<EntityMenuItem> EntityMenuModel(CDrawDoc& doc, int kind, int index);

// Shows the menu at the global point, each item enabled as the router
// says; the chosen command, 0 when none.
unsigned ShowEntityMenu(CDrawApp& app, CDrawDoc& doc, int kind, int index, const QPoint& global,
                        QWidget* parent);

}  // namespace tv
