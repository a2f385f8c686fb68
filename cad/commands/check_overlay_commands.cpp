// 参照表示 and 参照削除: showing, hiding and taking away the check overlay.

#include "cad/commands/check_overlay_commands.h"

#include "cad/engine/command_engine.h"
#include "cad/engine/display_state.h"
#include "cad/model/check_overlay.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"
#include "cad/res/ids/command_ids.h"

namespace tv {

CheckOverlayCommands::CheckOverlayCommands(CommandEngine& engine, SnapEngine& snap,
                                           DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

CheckOverlayCommands::~CheckOverlayCommands() = default;

std::size_t CheckOverlayCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  // The lambdas hold this object's address, so the command set must outlive the map.
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnShowOverlay") return [this] { OnShowOverlay(); };
    if (name == "OnDeleteOverlay") return [this] { OnDeleteOverlay(); };
    return nullptr;
  });
  docMap.OnUpdate(ID_SHOW_OVERLAY, [this](CmdUI& ui) {
    ui.Enable();
    ui.SetCheck(Shown() ? 1 : 0);
  });
  docMap.OnUpdate(ID_DELETE_OVERLAY, [this](CmdUI& ui) { ui.Enable(Loaded() != nullptr); });
  return n;
}

CheckOverlay* CheckOverlayCommands::Loaded() {
  CheckOverlay* o = Doc().m_File.overlay.get();
  // An overlay without elements counts as not loaded here, although ClearOverlay still takes it
  // away.
  return o && o->Count() > 0 ? o : nullptr;
}

int& CheckOverlayCommands::ShownFlag() {
  return m_hooks.display ? m_hooks.display->bShowCheckOverlay : m_ownShown;
}

bool CheckOverlayCommands::Shown() const {
  // ShownFlag hands out a writable reference and so cannot be const; here the flag is only read.
  return const_cast<CheckOverlayCommands*>(this)->ShownFlag() != 0;
}

void CheckOverlayCommands::Refresh() {
  if (m_hooks.refreshView) m_hooks.refreshView();
}

void CheckOverlayCommands::OnShowOverlay() {
  // A reference, so the flip lands directly in the display state or in the set's own flag. It
  // flips even when nothing is loaded, and the menu's check mark follows.
  int& shown = ShownFlag();
  shown = shown ? 0 : 1;
  if (!Loaded()) return;
  if (shown && m_hooks.drawOverlay) {
    m_hooks.drawOverlay();
    return;
  }
  // Hidden: the view is drawn again without it, so that nothing of the
  // drawing underneath is lost with the overlay's pixels.
  Refresh();
}

bool CheckOverlayCommands::ClearOverlay() {
  DocFileInfo& f = Doc().m_File;
  if (!f.overlay) return false;
  f.overlay.reset();
  return true;
}

void CheckOverlayCommands::OnDeleteOverlay() {
  // Must be worked out before ClearOverlay: afterwards Loaded() is null, and the view would keep
  // the pixels of the removed overlay. A hidden overlay left no pixels, so it needs no redraw.
  const bool drawn = Loaded() && Shown();
  if (ClearOverlay() && drawn) Refresh();
}

}  // namespace tv
