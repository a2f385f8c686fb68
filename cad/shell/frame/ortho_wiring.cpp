/*
 * Connects the orthographic command and its option bar buttons to the settings, the save prompt
 * and two dialogs. Nothing is cached: captions and dialogs load the "DXF3" values afresh, and an
 * accepted dialog stores them, so the next reader sees the change. The bar hooks are chained, with
 * ids not handled here going on to the hook installed before. The application and the bar are
 * captured by reference and must outlive the hooks.
 */
#include "cad/shell/frame/ortho_wiring.h"

#include <QPointer>

#include "cad/commands/ortho_commands.h"
#include "cad/engine/option_bar_model.h"
#include "cad/formats/format_settings.h"
#include "cad/session/draw_session.h"
#include "cad/shell/dialogs/ortho_dlgs.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/file_commands.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/widgets/option_bar.h"

namespace tv {

namespace {

constexpr int kIdcSettings = 1810;
constexpr int kIdcAttributes = 1812;
constexpr int kIdcSave = 1813;
constexpr int kIdcTarget = 1814;
constexpr int kSideTop = 10240;
constexpr int kSideBottom = 10241;

// Load and Store are a matched pair: the settings hold plain integers, and OrthoSettings does the
// conversion both ways.
OrthoSettings Load(CDrawApp& app) {
  const auto& d = app.Settings().values.dxf;
  return OrthoSettings::FromInts(d.DXF3, d.DXF3_Attr);
}

void Store(CDrawApp& app, const OrthoSettings& s) {
  auto& d = app.Settings().values.dxf;
  s.ToInts(d.DXF3, d.DXF3_Attr);
}

// The button's screen rectangle and the bar's side (top or bottom of the
// main window).
void Anchor(CMainFrame* frame, int id, QRect& rect, int& side) {
  // Without a frame, an option strip or the button, rect and side keep the values the dialog gave
  // them.
  QWidget* b = frame && frame->OptionStrip() ? frame->OptionStrip()->Control(id) : nullptr;
  if (!b) return;
  rect = QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
  const QRect win = frame->frameGeometry();
  // Screen y grows downwards. In a window from y 100 to 900 the centre is about 500, so a button
  // at 130 is on the top side and one at 870 on the bottom side.
  side = rect.center().y() < win.center().y() ? kSideTop : kSideBottom;
}

}  // namespace

void InstallOrthoWiring(CDrawView* view, OptionBarModel& bar, std::function<void()> readBar,
                        CMainFrame* frame, CDrawApp& app) {
  OrthoCommands& ortho = *view->Session().orthoCommands;
  OrthoHooks& h = ortho.Hooks();
  h.takeOptions = readBar;
  h.loadSettings = [&app] { return Load(app); };
  h.saveSettings = [&app] {
    const FormatSettings& f = app.Settings().formats;
    return DxfSaveSettingsOf(f.dxfWrite, f.dxf);
  };
  h.askFileName = [frame](const std::string& proposed) -> std::optional<std::string> {
    std::string path = proposed;
    // No file commands and a cancelled prompt give the same answer, no name.
    FileCommands* files = frame ? frame->Files() : nullptr;
    if (!files) return std::nullopt;
    if (!files->PromptDxfSaveName(&path)) return std::nullopt;
    return path;
  };
  h.writeFailed = [&app](const std::string&) { app.MessageBoxText(QStringLiteral("DXFファイルを保存できませんでした。")); };
  h.showSaveButton = [&bar](bool shown) { bar.ShowOptionBarItem(kIdcSave, shown); };
  // The label beside the buttons names the target: "AC" AutoCAD
  // compatible, "SU" SketchUp.
  bar.hooks.buttonCaption = [&app, next = bar.hooks.buttonCaption](int id) -> std::string {
    if (id == kIdcTarget) {
      return Load(app).target == 1 ? "AC" : "SU";
    }
    return next ? next(id) : std::string();
  };
  bar.hooks.subsystem = [frame, &app, &bar, next = bar.hooks.subsystem](int id) {
    if (id == kIdcSettings) {
      CDxf3SaveDlg dlg(Load(app), frame);
      Anchor(frame, id, dlg.m_rcButton, dlg.m_nSide);
      if (dlg.DoModal() == QDialog::Accepted) {
        Store(app, dlg.m_Settings);
        // Follows Store, because the target caption comes from the stored settings. The attributes
        // dialog below stores without rebuilding the bar.
        bar.BuildOptionBar(0);
      }
      return;
    }
    if (id == kIdcAttributes) {
      CDxf3AttrDlg dlg(Load(app), frame);
      Anchor(frame, id, dlg.m_rcButton, dlg.m_nSide);
      if (dlg.DoModal() == QDialog::Accepted) Store(app, dlg.m_Settings);
      return;
    }
    if (next) next(id);
  };
}

}  // namespace tv
