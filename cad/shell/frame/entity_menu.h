#pragma once
// The context menu of an entity under the cursor (right-button release in
// the drawing view): what the menu depends on, read from the document, and
// the menu built from it (context_menu.h).  The view stores the context
// pick first; the chosen command is routed as any other.
#include "cad/shell/frame/context_menu.h"

namespace tv {

class CDrawDoc;

using EntityMenuItem = MenuEntry;

// The surroundings of the click: the running command (32800 and 33211 make
// the entity's link count as none), the setting that keeps the write layer
// shown, the click's world point and the pick tolerance in world units.
struct EntityMenuContext {
  int command = 0;
  bool keepWriteLayer = false;
  tagBPOINT click{0, 0};
  double tolerance = 0;
};

// The facts of entity (kind, index); kind 0 when the entity is gone.
EntityMenuFacts EntityMenuFactsOf(CDrawDoc& doc, int kind, int index,
                                  const EntityMenuContext& ctx);

// The items of the entity's menu, in order, help last.
MenuModel EntityMenuModel(CDrawDoc& doc, int kind, int index, const EntityMenuContext& ctx = {});

}  // namespace tv
