#pragma once
// The drawing view's split display: the label font made when the tiles
// appear and dropped when they go, the tiles painted into the backing
// image (SplitTileRenderer over the session's entity drawer), one label
// redrawn when a tile is picked, and the page hint shown while the
// vertical scroll bar's thumb is dragged.
#include <QFont>
#include <QString>

#include <string>

#include "cad/layers/split_draw.h"

namespace tv {

class CDrawDoc;
class DrawContext;
class DrawSession;
class Device;

// The labels' font for a face and the screen's dots per inch: 10 points,
// one point less for the face "ＭＳ ゴシック", normal weight.
DevFont SplitLabelFont(const QString& uiFace, double dpi);
// The hint's width in pixels for a font (the text measured by the toolkit).
int SplitHintWidth(const DevFont& font, const std::string& textCp932);

class SplitViewDisplay {
 public:
  explicit SplitViewDisplay(DrawSession& session);

  // The split display begins (the label font is made over the
  // interface's face at dpi) or ends.
  void Begin(double dpi);
  void End();
  bool Active() const { return active_; }

  // Paints the tiles into dc's current output over width x height pixels,
  // the background already filled; false when stopped.
  bool Paint(DrawContext* dc, int width, int height);
  // One item's label (SplitTileRenderer::HighlightItem's how).
  void Highlight(DrawContext* dc, int item, int how, int width, int height);
  // The hint text (CP932) at the right edge, its bottom 7 pixels below the
  // middle, on light yellow in the background colour.
  void ShowPageHint(Device* device, const std::string& text, int width, int height);

  SplitDrawStyle& Style() { return style_; }

 private:
  void UpdateColours();

  DrawSession& session_;
  SplitTileRenderer renderer_;
  SplitDrawStyle style_;
  bool active_ = false;
};

}  // namespace tv
