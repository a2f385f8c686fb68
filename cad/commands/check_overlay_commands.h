#pragma once
// The check overlay's two commands: 参照表示 (33416) shows or hides the
// overlay read from a ".qnz" file over the drawing, 参照削除 (33417) takes
// it away.  Hiding keeps the overlay in the document; showing draws it
// again without reading anything.  The overlay itself lives in the
// document (DocFileInfo::overlay, cad/model/check_overlay.h).
//
//   CheckOverlayCommands overlay(engine, snap, selection);
//   overlay.Hooks().display = &settings.display;
//   overlay.Register(docCommands);

#include <cstddef>
#include <functional>

#include "cad/engine/command_set.h"

namespace tv {

class CommandMap;
struct CheckOverlay;
struct DisplayState;

struct CheckOverlayHooks {
  // The display switches; bShowCheckOverlay is the shown flag (on at
  // program start).  Unset: the command set's own.
  DisplayState* display = nullptr;
  // Draws the overlay over the view in one drawing pass.  Unset: refresh.
  std::function<void()> drawOverlay;
  // Draws the whole view again.
  std::function<void()> refreshView;
};

class CheckOverlayCommands : public CommandSet {
 public:
  CheckOverlayCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);
  ~CheckOverlayCommands();

  CheckOverlayHooks& Hooks() { return m_hooks; }
  std::size_t Register(CommandMap& docMap);

  // The overlay of the document when it holds one with elements.
  CheckOverlay* Loaded();
  bool Shown() const;

  void OnShowOverlay();  // 33416
  void OnDeleteOverlay();  // 33417
  // Takes the overlay away (also "すべて削除"); false when there was none.
  bool ClearOverlay();

 private:
  int& ShownFlag();
  void Refresh();

  CheckOverlayHooks m_hooks;
  int m_ownShown = 1;
};

}  // namespace tv
