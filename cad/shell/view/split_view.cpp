/*
 * Draws the split tile display of one session and the page hint over it. Begin makes the label
 * font from the interface face and End drops it, so painting belongs between the two. Paint,
 * Highlight and ShowPageHint take the background and hit colours anew from the session's settings,
 * so a changed setting shows at the next drawing. The tiles and labels go through the renderer,
 * while the hint is written straight to the device.
 */
#include "cad/shell/view/split_view.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

#include "cad/engine/draw_context.h"
#include "cad/session/draw_session.h"
#include "cad/shell/frame/ui_globals.h"
#include "platform/cp932.h"

namespace tv {

DevFont SplitLabelFont(const QString& uiFace, double dpi) {
  DevFont f;
  f.face = cw::Utf8ToCp932(uiFace.toStdString());
  const int points = uiFace == QStringLiteral("ＭＳ ゴシック") ? 9 : 10;
  // A point is 1/72 inch: at 96 dpi 10 points give 13.33, rounded to 13 pixels, and 9 points give
  // 12. A dpi of zero or less counts as 96.
  f.height = std::max(6, static_cast<int>(std::lround(points * (dpi > 0 ? dpi : 96.0) / 72.0)));
  f.weight = 400;
  return f;
}

int SplitHintWidth(const DevFont& font, const std::string& textCp932) {
  QFont q;
  if (!font.face.empty()) q.setFamily(QString::fromStdString(cw::Cp932ToUtf8(font.face)));
  q.setPixelSize(std::max(1, font.height));
  return QFontMetrics(q).horizontalAdvance(QString::fromStdString(cw::Cp932ToUtf8(textCp932)));
}

SplitViewDisplay::SplitViewDisplay(DrawSession& session)
    : session_(session), renderer_(session.drawer) {}

void SplitViewDisplay::Begin(double dpi) {
  style_.labelFont = SplitLabelFont(QString::fromStdString(g_UiFontFace), dpi);
  active_ = true;
}

void SplitViewDisplay::End() {
  style_.labelFont = DevFont{};
  active_ = false;
}

void SplitViewDisplay::UpdateColours() {
  style_.colours.background = session_.settings.display.crErase;
  style_.colours.hit = session_.settings.display.crSelected;
}

bool SplitViewDisplay::Paint(DrawContext* dc, int width, int height) {
  UpdateColours();
  SplitDisplayCommands& split = session_.split;
  return renderer_.DrawTiles(dc, split.View(), split.Picks(), session_.PaperRect(), width, height,
                             style_);
}

void SplitViewDisplay::Highlight(DrawContext* dc, int item, int how, int width, int height) {
  UpdateColours();
  renderer_.HighlightItem(dc, session_.split.View(), item, how, width, height, style_);
}

void SplitViewDisplay::ShowPageHint(Device* device, const std::string& text, int width,
                                    int height) {
  if (!device || text.empty()) return;
  UpdateColours();
  const int w = SplitHintWidth(style_.labelFont, text);
  DevText t;
  // Ends the text 10 pixels short of the right edge: at width 800 a text 120 pixels wide starts at
  // x 670.
  t.origin = {width - 10 - w, height / 2 + 7};
  t.height = style_.labelFont.height;
  t.text = text;
  t.font = style_.labelFont;
  device->SetTextColor(style_.colours.background);
  device->SetBackground(false, 0xDCFFFF);  // RGB(255, 255, 220)
  device->Text(t);
  // Puts back an opaque background in the view's colour, so that later text does not keep the
  // yellow.
  device->SetBackground(true, style_.colours.background);
}

}  // namespace tv
