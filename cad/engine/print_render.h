#pragma once
// Drawing a whole document onto an output that is not the screen: printer
// pages, raster and vector exports.  Unlike the screen drawing the print
// rules choose pen and colour per entity (pens, print widths, monochrome,
// the reference colour of non-editable layers), unprinted entities are
// skipped, texts may be drawn with the stroke font and fills print only on
// request.
//
// The renderer works on a DrawContext whose output and print mapping are
// set; RenderPage does the whole set-up for one page on any Device (what
// printing and the image exports use).

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "cad/engine/device.h"
#include "cad/engine/draw_context.h"
#include "cad/model/print_settings.h"

namespace tv {

class CDrawDoc;
class EntityDrawer;
struct DisplayState;

// The program's settings a rendering reads ("Prints" and the colours).
struct PrintRenderEnv {
  int alignment = 4;  // 0..8, row * 3 + column
  std::uint32_t referenceColour = PRINT_NO_REFERENCE;  // non-editable layers; off when none
  // The colour-table indexes of the 16 standard colours (pens 0-15).
  std::array<int, PRINT_PENS> standardIndexes{};
  bool flatLineEnds = false;
  int markerWidthIndex = 1;  // print width index of point markers
  int overlayWidthIndex = 1;  // print width index of the check overlay
  int pointMarkerWidthIndex = 1;  // the point settings' marker width index (colour class)
  int fillDots = 1;  // thickness of solid fills in dots
  bool preview = false;  // a print preview page
  bool strokeTexts = false;  // texts with the stroke font
  int strokeWidthIndex = 1;
  bool sameSizeWidths = false;  // widths and dash pitches at actual size
  bool showCheckOverlay = false;
  FigColor overlayColour = 0xFF8000;  // the check overlay's colour
  const PenTable* pens = nullptr;  // the program's pen table
  DisplayState* display = nullptr;  // its crBackground is set for the rendering
  std::string strokeFontPath;  // UTF-8; empty: texts through the device
  // The drawing's pictures behind (true) or in front of (false) the
  // entities; unset: none are painted.
  std::function<void(CDrawDoc& doc, DrawContext* dc, bool behind)> paintPictures;
};

// The print rules a page is drawn with: the standard colours of env, and
// the reference colour when env has one.
PrintPageRules PrintPageRulesOf(const PrintRenderEnv& env);

// What is printed on one page.
struct PrintPageSetup {
  tagBLINE window{};  // world window: the paper rectangle or the picked range
  bool printArea = false;  // the window is a picked range
  DevRect deviceRect{};  // the page's printable rectangle in device pixels
  bool rotate = false;  // turned by 90 degrees about the window's centre
  tagBPOINT offsetMm{0, 0};  // moved on the sheet
  bool overlayOnly = false;  // only the check overlay (laid over a vector page)
};

// Results of RenderToDC.
inline constexpr int RENDER_ABORTED = 0;
inline constexpr int RENDER_DONE = 1;
inline constexpr int RENDER_REFUSED = -1;  // another rendering is running

// Abort-poll intervals of the print passes (records between two polls).
inline constexpr int PRINT_POLL_LINES = 4096;
inline constexpr int PRINT_POLL_POLYLINES = 2048;
inline constexpr int PRINT_POLL_SHAPES = 1024;  // circles, ellipses, curves, points
inline constexpr int PRINT_POLL_TEXTS = 512;  // texts and annotations

// The print mapping of the document's print settings onto the context's
// current device (mode, paper or percentage, width set, alignment).
void ApplyPrintMapping(CDrawDoc& doc, DrawContext* dc, const PrintRenderEnv& env, bool printArea);

// The world pitch of solid fills for the context's resolution: the first
// factor of 0.9 .. 0.5 of one pixel whose ten steps never advance the
// device y by two pixels, else 0.4 of a pixel.
double ChooseFillPitch(const DrawContext* dc);

// Draws the whole document through dc (output and mapping already set).
// RENDER_DONE, RENDER_ABORTED when the user stopped it, RENDER_REFUSED
// when called while another rendering runs.  drawer supplies the
// document's entity primitives.
int RenderToDC(CDrawDoc& doc, EntityDrawer& drawer, DrawContext* dc, const PrintRenderEnv& env);

// One page on device: a fresh context with the document's line types, the
// window, the print device and mapping, the raster image record, then
// RenderToDC.  Returns RenderToDC's result.
int RenderPage(CDrawDoc& doc, EntityDrawer& drawer, Device& device, const PrintPageSetup& page,
               const PrintRenderEnv& env);

}  // namespace tv
