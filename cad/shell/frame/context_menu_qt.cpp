/*
 * Turns a MenuModel into a Qt menu, shows it and returns the command id of the chosen action.
 * BuildModelMenu creates the widgets, and ShowModelMenu runs them modally, either at a point or
 * above it. InstallContextMenus connects this to the view's hooks and to the two status bar
 * commands, whose handlers read the document afresh on each run and send the chosen id to the
 * application.
 */
#include "cad/shell/frame/context_menu_qt.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <vector>

#include "cad/model/draw_doc.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/frame/menu_bar.h"
#include "cad/shell/frame/shell_images.h"
#include "cad/shell/frame/tool_bar.h"
#include "cad/shell/view/draw_view.h"

namespace tv {

QMenu* BuildModelMenu(const MenuModel& model, QWidget* parent) {
  auto* menu = new QMenu(parent);
  // The stack of menus being filled, with the root at the bottom. BeginPopup pushes a sub-menu and
  // EndPopup returns to its parent.
  std::vector<QMenu*> open{menu};
  for (const MenuEntry& e : model) {
    QMenu* into = open.back();
    switch (e.kind) {
      case MenuEntry::Separator:
        into->addSeparator();
        break;
      case MenuEntry::BeginPopup:
        open.push_back(into->addMenu(MenuText(e.text)));
        break;
      case MenuEntry::EndPopup:
        // The root is never popped, so a surplus EndPopup cannot leave open.back() without a menu.
        if (open.size() > 1) open.pop_back();
        break;
      case MenuEntry::Item: {
        QAction* a = into->addAction(MenuText(e.text));
        a->setData(e.id);
        if (e.image) a->setIcon(CommandIcon(e.image));
        if (e.checked) {
          a->setCheckable(true);
          a->setChecked(true);
        }
        break;
      }
    }
  }
  return menu;
}

unsigned ShowModelMenu(CMainFrame& frame, const MenuModel& model, QPoint global,
                       bool bottomAligned) {
  QMenu* built = BuildModelMenu(model, &frame);
  // The checks of the model stay as built: the frame's state refresh sees
  // commands only.
  std::vector<std::pair<QAction*, bool>> checks;
  // Only top-level actions are collected; checks inside nested pop-ups are not restored.
  for (QAction* a : built->actions())
    if (a->isCheckable()) checks.emplace_back(a, a->isChecked());
  frame.ConnectMenu(built);
  // Connected after ConnectMenu because Qt calls slots in the order of connection, so the checks
  // are set last.
  QObject::connect(built, &QMenu::aboutToShow, built, [checks] {
    for (const auto& [a, on] : checks) {
      a->setCheckable(true);
      a->setChecked(on);
    }
  });
  QAction* chosen = nullptr;
  if (bottomAligned) {
    CBottomPopupMenu popup(&frame);
    // The popup only borrows these actions; they still belong to built, which must outlive exec.
    for (QAction* a : built->actions()) popup.addAction(a);
    frame.ConnectMenu(&popup);
    QObject::connect(&popup, &QMenu::aboutToShow, &popup, [checks] {
      for (const auto& [a, on] : checks) {
        a->setCheckable(true);
        a->setChecked(on);
      }
    });
    chosen = popup.ExecAbove(global);
  } else {
    chosen = built->exec(global);
  }
  // The id is read before built is released, since the chosen action goes with it.
  const unsigned id = ActionCommand(chosen);
  built->deleteLater();
  return id;
}

namespace {

std::array<std::string, 16> GroupNames(const CDrawDoc& doc) {
  std::array<std::string, 16> names;
  for (int g = 0; g < 16; ++g) names[static_cast<std::size_t>(g)] = doc.m_LayerGroups[g].name;
  return names;
}

std::array<std::string, 16> LayerNames(const CDrawDoc& doc, int group) {
  std::array<std::string, 16> names;
  // Layers are stored in one run of 16 per group, so group 2 and layer 5 are at index 37. The
  // handlers below split m_nCurLayer the same way.
  for (int n = 0; n < 16; ++n) names[static_cast<std::size_t>(n)] = doc.m_Layers[group * 16 + n].GetName();
  return names;
}

}  // namespace

void InstallContextMenus(CMainFrame& frame, CDrawApp& app, CDrawView& view) {
  CDrawView::ContextMenuHooks& h = view.contextMenus;
  h.show = [&frame](const MenuModel& m, const QPoint& global) {
    return ShowModelMenu(frame, m, global);
  };
  // The span points into the settings and owns nothing, so it must not be kept across a change of
  // the menus.
  h.customItems = [&app](bool shift) -> std::span<const CustomMenuEntry> {
    const auto& menus = app.Settings().values.menus;
    return shift ? std::span<const CustomMenuEntry>(menus.MenuShift)
                 : std::span<const CustomMenuEntry>(menus.Menu);
  };
  h.swapSnapMenus = [&app] { return app.Settings().values.menus.Ctrl != 0; };

  // The status bar's pop-ups open above the pane that was clicked; they
  // read the view shown when they run (registered once).
  if (frame.Commands().Covers(kCmdLayerGroupPopup)) return;
  const auto anchor = [&frame] {
    // Without an anchor rectangle, as when no pane was clicked, the mouse position is used.
    return frame.AnchorRect().isNull() ? QCursor::pos() : frame.AnchorRect().topLeft();
  };
  const auto doc = [&frame]() -> CDrawDoc* {
    auto* v = dynamic_cast<CDrawView*>(frame.DrawView());
    return v ? &v->Session().doc : nullptr;
  };
  frame.Commands().On(kCmdLayerGroupPopup, [&frame, &app, doc, anchor] {
    const CDrawDoc* d = doc();
    if (!d) return;
    const unsigned id =
        ShowModelMenu(frame, LayerGroupPopup(GroupNames(*d), d->m_nCurLayer / 16), anchor(), true);
    // An id of 0 means there is no command to send.
    if (id) app.SendCommand(id);
  });
  frame.Commands().On(kCmdLayerPopup, [&frame, &app, doc, anchor] {
    const CDrawDoc* d = doc();
    if (!d) return;
    const unsigned id = ShowModelMenu(
        frame, LayerPopup(LayerNames(*d, d->m_nCurLayer / 16), d->m_nCurLayer % 16), anchor(),
        true);
    if (id) app.SendCommand(id);
  });
}

}  // namespace tv
