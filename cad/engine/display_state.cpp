/*
 * Defines the global display colours and switches with their start values, and a guard that copies
 * them all when it is built and writes them back when it is destroyed.
 */
#include "cad/engine/display_state.h"

namespace tv {

FigColor g_crErase = 0xFFFFFF;
FigColor g_crSelected = 0xFF00FF;
FigColor g_crNoLink = 0xC0C0C0;
FigColor g_crDisplayLayer = 0x808080;
FigColor g_crScaleArea = 0x00C0C0;
FigColor g_crGrid = 0x808080;
FigColor g_crReference = 0xFF8000;
FigColor g_crBackground = 0xFFFFFF;

int g_bLinkMode = 0;
int g_bShowScaleAreas = 1;
int g_bShowHatches = 1;
int g_bShowTexts = 1;
int g_bShowCheckOverlay = 1;
int g_nOverlayPenWidth = 1;

// The saved values are told apart by position alone, so the order here must match the indices in
// the destructor: g_crGrid is listed sixth and comes back from m_colours[5].
DisplayStateGuard::DisplayStateGuard()
    : m_colours{g_crErase,     g_crSelected, g_crNoLink,    g_crDisplayLayer,
                g_crScaleArea, g_crGrid,     g_crReference, g_crBackground},
      m_flags{g_bLinkMode,  g_bShowScaleAreas,   g_bShowHatches,
              g_bShowTexts, g_bShowCheckOverlay, g_nOverlayPenWidth} {}

DisplayStateGuard::~DisplayStateGuard() {
  g_crErase = m_colours[0];
  g_crSelected = m_colours[1];
  g_crNoLink = m_colours[2];
  g_crDisplayLayer = m_colours[3];
  g_crScaleArea = m_colours[4];
  g_crGrid = m_colours[5];
  g_crReference = m_colours[6];
  g_crBackground = m_colours[7];
  g_bLinkMode = m_flags[0];
  g_bShowScaleAreas = m_flags[1];
  g_bShowHatches = m_flags[2];
  g_bShowTexts = m_flags[3];
  g_bShowCheckOverlay = m_flags[4];
  g_nOverlayPenWidth = m_flags[5];
}

}  // namespace tv
