#pragma once
// The display colours and switches that entity drawing and the pick
// highlights read (set from the colour and display dialogs and the
// settings).  The program's one DisplayState is part of its settings
// (ProgramSettings::display); the session gives it to the entity drawer and
// the pick lists.  A drawer or pick list used without one reads a
// default-constructed state.  Colours are 0x00BBGGRR.

#include "cad/engine/device.h"

namespace tv {

struct DisplayState {
  FigColor crErase = 0xFFFFFF;  // view background; drawing in it erases
  FigColor crSelected = 0xFF00FF;  // selected figures; linked entities in link mode
  FigColor crNoLink = 0xC0C0C0;  // other entities in link mode
  FigColor crDisplayLayer = 0x808080;  // entities of non-editable groups and layers
  FigColor crScaleArea = 0x00C0C0;  // scale-area frames
  FigColor crGrid = 0x808080;  // grid and origin mark
  FigColor crReference = 0xFF8000;  // the check overlay
  // Background of text boxes and solids: the erase colour on screen, the
  // output's background while a print or export renders.
  FigColor crBackground = 0xFFFFFF;

  int bLinkMode = 0;
  int bShowScaleAreas = 1;
  int bShowHatches = 1;
  int bShowTexts = 1;
  int bShowCheckOverlay = 1;
  int nOverlayPenWidth = 1;  // pixels
};

// Saves every value of a state and puts it back when it goes out of scope:
// renderings that change them for their own time restore them even when
// they are aborted or unwind.
class DisplayStateGuard {
 public:
  explicit DisplayStateGuard(DisplayState& state) : m_state(state), m_saved(state) {}
  ~DisplayStateGuard() { m_state = m_saved; }
  DisplayStateGuard(const DisplayStateGuard&) = delete;
  DisplayStateGuard& operator=(const DisplayStateGuard&) = delete;

 private:
  DisplayState& m_state;
  const DisplayState m_saved;
};

}  // namespace tv
