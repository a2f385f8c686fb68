#pragma once
// The drawing's colour command (the standard tool bar's colour button):
// the basic-colour pop-up, "その他" to the full palette, then the new
// current colour, and with the colour-selects-layer option the layer of
// that basic colour made current (message 589 when it may not be edited).
#include <cstdint>
#include <functional>

#include "cad/shell/widgets/palette_colors.h"

class QRect;

namespace tv {

class CDrawDoc;
class CMainFrame;
class CommandMap;

// What the colour choice reads and changes in a drawing.
class ColorChoiceDoc {
 public:
  virtual ~ColorChoiceDoc() = default;
  virtual int CurrentColor() const = 0;
  virtual void SetCurrentColor(int index) = 0;
  virtual bool ColorSelectsLayer() const = 0;
  // The current layer group and its write layer (0-15).
  virtual int CurrentGroup() const = 0;
  virtual int WriteLayerInGroup() const = 0;
  virtual void SetWriteLayerInGroup(int layer) = 0;
  virtual bool IsLayerEditable(int layer) const = 0;
  // Shows layer (group × 16 + layer) as the write layer and makes it the
  // drawing's current layer.
  virtual void MakeWriteLayerCurrent(int layer) = 0;
  // Copies the whole colour table into the drawing.
  virtual void CopyColorTable() = 0;
};

// The windows and the application state the colour choice uses.
struct ColorChoiceUi {
  // The basic-colour pop-up: true on OK with index; on cancel other tells
  // whether "その他" was pressed.
  std::function<bool(int& index, bool& other)> basicPicker;
  // The palette: true on OK with index (in: the current colour).
  std::function<bool(int& index)> palette;
  std::function<void(unsigned messageId)> message;
  // The application's current colour (index and value) and the main
  // window's colour button.
  std::function<void(int index, std::uint32_t rgb)> setApplicationColor;
};

// Runs the colour choice on d; true when the current colour changed.  With
// paletteDirectly the palette opens at once.
bool ChooseCurrentColor(ColorChoiceDoc& d, const PaletteColors& pc, const ColorChoiceUi& ui,
                        bool paletteDirectly);

// ---- the program's drawing -----------------------------------------------

// What the colour choice of the running program asks of the frame's
// drawing; the main frame keeps them (CMainFrame::colorHooks) while its
// session lives.
struct DrawingColorHooks {
  // The drawing's colour-selects-layer option (unset: off), its showing of
  // a new write layer (unset: the current layer becomes layer) and its copy
  // of the colour table (unset: all 256 entries of the palette).
  std::function<bool(const CDrawDoc&)> DocColorSelectsLayer;
  std::function<void(CDrawDoc&, int layer)> DocShowWriteLayer;
  std::function<void(CDrawDoc&, const PaletteColors&)> DocCopyColorTable;
  // The application's current colour (index >= 0) and its display on the
  // colour button; unset: the frame's colour button shows the value.
  std::function<void(int index)> SetApplicationColor;
  // The program's message box with a string of its table (589 when the
  // colour's layer may not be edited); unset: no message.
  std::function<void(unsigned stringId)> Message;
};

// The colour choice of the running program on a drawing, anchored at the
// tool-bar colour button's screen rectangle; the frame's colour hooks
// (none without a frame).
bool ChooseCurrentColor(CDrawDoc& doc, CMainFrame* frame, const QRect& anchor,
                        bool paletteDirectly);
// Command 32997 on the frame's map: the colour choice on the frame's
// drawing.
void RegisterColorChoiceCommand(CommandMap& map, CMainFrame& frame);

}  // namespace tv
