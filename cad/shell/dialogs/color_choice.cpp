/*
 * Lets the user pick the drawing's current colour and carries the choice through to the layer and
 * the application. The first ChooseCurrentColor holds the rules and touches the drawing and the
 * windows only through ColorChoiceDoc and the ColorChoiceUi callbacks; the second wraps a real
 * drawing and frame in those and calls it. The new colour is stored before the layer check, so a
 * layer that may not be edited means setting the old colour back. The command registered last
 * finds a screen position for the pop-ups and starts the choice.
 */
#include "cad/shell/dialogs/color_choice.h"

#include <QRect>

#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"
#include "cad/res/ids/command_ids.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/frame/tool_bar.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/widgets/palette_dlgs.h"

namespace tv {

namespace {
constexpr unsigned kLockedLayerMessage = 589;
}

bool ChooseCurrentColor(ColorChoiceDoc& d, const PaletteColors& pc, const ColorChoiceUi& ui,
                        bool paletteDirectly) {
  // Kept for two uses: putting the colour back when the layer is refused, and telling the caller
  // whether it changed.
  const int c0 = d.CurrentColor();
  bool fromPalette = paletteDirectly;
  if (!paletteDirectly) {
    int index = -1;
    bool other = false;
    // An unset callback counts as a cancel without "その他", so the function ends with false.
    const bool ok = ui.basicPicker && ui.basicPicker(index, other);
    if (ok) {
      if (index < 0) return false;
      d.SetCurrentColor(index);
    } else {
      if (!other) return false;
      fromPalette = true;
    }
  }
  if (fromPalette) {
    int index = d.CurrentColor();
    const bool ok = ui.palette && ui.palette(index);
    // Runs before the result is looked at, so the table is copied into the drawing on Cancel too.
    d.CopyColorTable();
    // A free palette entry is refused like a cancel and the current colour stays.
    if (!ok || index < 0 || pc.IsFree(index)) return false;
    d.SetCurrentColor(index);
  }
  const int index = d.CurrentColor();
  const std::uint32_t value = pc.At(index);
  // The layer of the matching basic colour: it must be editable, else the
  // colour and the write layer stay as they were.
  if (d.ColorSelectsLayer()) {
    // Values are compared, not indexes, so a palette entry with the same value as a basic colour
    // selects that colour's layer. If it equals basic[3] and the group is 2, the layer is 2 * 16 +
    // 3 = 35. The first match ends the search; without a match the layer stays.
    for (int i = 0; i < 16; ++i) {
      if (pc.basic[static_cast<std::size_t>(i)] != value) continue;
      const int group = d.CurrentGroup();
      // Needed for the way back, because the group's write layer is changed before the layer is
      // tested.
      const int previous = d.WriteLayerInGroup();
      d.SetWriteLayerInGroup(i);
      const int layer = group * 16 + i;
      if (d.IsLayerEditable(layer)) {
        d.MakeWriteLayerCurrent(layer);
      } else {
        if (ui.message) ui.message(kLockedLayerMessage);
        d.SetCurrentColor(c0);
        d.SetWriteLayerInGroup(previous);
        return false;
      }
      break;
    }
  }
  // Also reached when the same colour was picked again; only the return value tells the
  // difference.
  if (ui.setApplicationColor) ui.setApplicationColor(index, value);
  return index != c0;
}

// ---------------------------------------------------------------------------

namespace {

// Holds references only, so it must not outlive the drawing, palette and hooks given to it.
class DrawDocColorChoice : public ColorChoiceDoc {
 public:
  DrawDocColorChoice(CDrawDoc& doc, const PaletteColors& pc, const DrawingColorHooks& hooks)
      : doc_(doc), pc_(pc), hooks_(hooks) {}
  int CurrentColor() const override { return doc_.m_nCurColor; }
  void SetCurrentColor(int index) override { doc_.m_nCurColor = index; }
  bool ColorSelectsLayer() const override {
    return hooks_.DocColorSelectsLayer && hooks_.DocColorSelectsLayer(doc_);
  }
  // Layers are numbered in groups of 16: layer 35 is layer 3 of group 2.
  int CurrentGroup() const override { return doc_.m_nCurLayer / 16; }
  int WriteLayerInGroup() const override { return doc_.m_LayerGroups[CurrentGroup()].writeLayer; }
  void SetWriteLayerInGroup(int layer) override {
    doc_.m_LayerGroups[CurrentGroup()].writeLayer = static_cast<std::uint8_t>(layer);
  }
  bool IsLayerEditable(int layer) const override { return doc_.IsLayerEditable(layer); }
  void MakeWriteLayerCurrent(int layer) override {
    // A set hook replaces the two assignments below entirely.
    if (hooks_.DocShowWriteLayer) {
      hooks_.DocShowWriteLayer(doc_, layer);
      return;
    }
    doc_.m_nCurLayer = layer;
    doc_.m_nCurLayerInGroup = layer % 16;
  }
  void CopyColorTable() override {
    if (hooks_.DocCopyColorTable) hooks_.DocCopyColorTable(doc_, pc_);
    else if (pc_.table) doc_.m_ColorTable = *pc_.table;
  }

 private:
  CDrawDoc& doc_;
  const PaletteColors& pc_;
  const DrawingColorHooks& hooks_;
};

}  // namespace

bool ChooseCurrentColor(CDrawDoc& doc, CMainFrame* frame, const QRect& anchor,
                        bool paletteDirectly) {
  PaletteColors pc = ProgramPalette();
  // Stands in when there is no frame; it has to live as long as the reference to it below.
  const DrawingColorHooks none;
  const DrawingColorHooks& hooks = frame ? frame->colorHooks : none;
  DrawDocColorChoice d(doc, pc, hooks);
  ColorChoiceUi ui;
  ui.basicPicker = [&](int& index, bool& other) {
    CColorBtnDlg dlg(pc, frame);
    dlg.m_rcAnchor = anchor;
    const bool ok = dlg.DoModal() == QDialog::Accepted;
    index = dlg.m_nChosen;
    // Copied on a cancel as well, since that is when the caller reads it.
    other = dlg.m_bOtherRequested;
    return ok;
  };
  ui.palette = [&](int& index) {
    CPalletDlg dlg(pc, frame);
    dlg.m_rcAnchor = anchor;
    dlg.m_nCurrent = index;
    const bool ok = dlg.DoModal() == QDialog::Accepted;
    index = dlg.m_nCurrent;
    return ok;
  };
  ui.message = [&hooks](unsigned id) {
    if (hooks.Message) hooks.Message(id);
  };
  ui.setApplicationColor = [frame, &hooks](int index, std::uint32_t rgb) {
    if (hooks.SetApplicationColor) hooks.SetApplicationColor(index);
    else if (frame) frame->SetColorButtonColor(rgb);
  };
  const bool changed = ChooseCurrentColor(d, pc, ui, paletteDirectly);
  // Refreshed even when false is returned, because a cancelled palette has still copied the colour
  // table.
  if (frame) frame->ShowDrawingPanes();
  return changed;
}

void RegisterColorChoiceCommand(CommandMap& map, CMainFrame& frame) {
  map.On(ID_CYCLE_FIGURE_COLOR, [&frame] {
    auto* view = dynamic_cast<CDrawView*>(frame.DrawView());
    if (!view) return;
    QRect anchor;
    if (CKoToolBar* bar = frame.ToolBarAt(0))
      if (QAction* a = bar->FindButton(ID_CYCLE_FIGURE_COLOR))
        if (QWidget* w = bar->widgetForAction(a); w && w->isVisible())
          anchor = QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    // Without a visible colour button the pop-up is anchored to a one pixel square, 40 pixels in
    // from the frame's top left corner.
    if (anchor.isEmpty()) {
      const QPoint c = frame.mapToGlobal(QPoint(40, 40));
      anchor = QRect(c, QSize(1, 1));
    }
    ChooseCurrentColor(view->Doc(), &frame, anchor, false);
  });
}

}  // namespace tv
