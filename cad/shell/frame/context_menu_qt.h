#pragma once
// Shows the context menus of context_menu.h: a menu model becomes a Qt
// pop-up whose actions carry their command ids; the frame's menu handling
// gives the items their state and prompts and fills the recent lists.
#include <QPoint>

#include "cad/shell/frame/context_menu.h"

class QMenu;
class QWidget;

namespace tv {

class CMainFrame;
class CDrawApp;
class CDrawView;

// A pop-up of the model's items (sub-menus included), owned by parent.
QMenu* BuildModelMenu(const MenuModel& model, QWidget* parent);

// Shows the model at a global point (above it with bottomAligned) through
// the frame's menu handling; the command chosen, 0 when none.
unsigned ShowModelMenu(CMainFrame& frame, const MenuModel& model, QPoint global,
                       bool bottomAligned = false);

// The view's context menus, the menu key and the status bar's layer-group
// (33394) and layer (33395) pop-ups.
void InstallContextMenus(CMainFrame& frame, CDrawApp& app, CDrawView& view);

}  // namespace tv
