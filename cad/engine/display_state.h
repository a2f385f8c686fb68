#pragma once
// The application's display colours and switches that entity drawing reads
// (set from the colour and display dialogs and the settings).  Colours are
// 0x00BBGGRR.

#include "cad/engine/device.h"

namespace tv {

extern FigColor g_crErase;         // view background; drawing in it erases
extern FigColor g_crSelected;      // selected figures; linked entities in link mode
extern FigColor g_crNoLink;        // other entities in link mode
extern FigColor g_crDisplayLayer;  // entities of non-editable groups and layers
extern FigColor g_crScaleArea;     // scale-area frames
extern FigColor g_crGrid;          // grid and origin mark
extern FigColor g_crReference;     // the check overlay
// Background of text boxes and solids: the erase colour on screen, the
// output's background while a print or export renders.
extern FigColor g_crBackground;

extern int g_bLinkMode;
extern int g_bShowScaleAreas;
extern int g_bShowHatches;
extern int g_bShowTexts;
extern int g_bShowCheckOverlay;
extern int g_nOverlayPenWidth;  // pixels

// Saves every value above and puts it back when it goes out of scope:
// renderings that change them for their own time restore them even when
// they are aborted or unwind.
class DisplayStateGuard {
 public:
  DisplayStateGuard();
  ~DisplayStateGuard();
  DisplayStateGuard(const DisplayStateGuard&) = delete;
  DisplayStateGuard& operator=(const DisplayStateGuard&) = delete;

 private:
  FigColor m_colours[8];
  int m_flags[6];
};

}  // namespace tv
