/*
 * Fills the hooks through which the conversion sheet's pages reach the program, then runs the
 * sheet for the request held in the UI state. The hooks are set again on each run because several
 * capture this call's application or document. Settings go in as pointers, so the pages work on
 * the live values.
 */
#include "cad/shell/frame/conversion_wiring.h"

#include <QDesktopServices>
#include <QUrl>

#include "cad/model/draw_doc.h"
#include "cad/shell/dialogs/conversion_sheet.h"
#include "cad/shell/dialogs/file_dialogs.h"
#include "cad/shell/dialogs/ortho_dlgs.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/dwg_process.h"
#include "cad/formats/dxf/dxf_ortho.h"

namespace tv {

void RunConversionCommand(CDrawApp& app, QWidget* parent, CDrawDoc* doc,
                          const std::function<void()>& afterOpenOptions) {
  // A template loaded from the sheet closes it and asks for it again; a
  // second sheet is never stacked on the first.
  if (OpenConversionSheet()) return;
  ConvSheetContext ctx;
  const ConvertRequest& from = app.Ui().ConvertFrom;
  ctx.filterIndex = from.filterIndex;
  // Index 0 leaves the context's own defaults for open, saveMode and pattern.
  if (ctx.filterIndex != 0) {
    ctx.open = from.open;
    ctx.saveMode = from.saveMode;
    ctx.pattern = from.pattern;
  }
  ConvSheetHooks& h = ConvHooks();
  h.app = &app.Settings();
  h.conversion = &app.Settings().conversion;
  h.postCommand = [&app](unsigned id) { app.PostCommand(id); };
  h.dwgFolderChanged = [&app](const std::string& folder) {
    SetUpDwgRoute(folder, app.Settings().formats.dwgRoute);
  };
  h.openOptionsChanged = afterOpenOptions;
  h.openUrl = [](const QString& url) {
    const QUrl u(url);
    // Other schemes, such as file:, are silently ignored.
    if (u.scheme() == QLatin1String("http") || u.scheme() == QLatin1String("https"))
      QDesktopServices::openUrl(u);
  };
  h.chooseFolder = [](QWidget* owner, std::string& folder) {
    std::string chosen;
    // The choice lands in a separate string, so any result but 1 leaves the caller's folder as it
    // was.
    if (FsBrowseForFolder(false, owner, chosen, folder) != 1) return false;
    folder = chosen;
    return true;
  };
  h.docLayerName = [doc](int n) -> std::string {
    // Valid layers are 0 to 255; 256 or no document gives an empty name.
    if (!doc || n < 0 || n >= 256) return {};
    return std::string(doc->m_Layers[n].name);
  };
  h.docFile = [doc]() -> const DocFileInfo* { return doc ? &doc->m_File : nullptr; };
  h.riseAttributes = [&app](QWidget* owner) {
    auto& d = app.Settings().values.dxf;
    // The dialog edits its own copy; cancelling leaves both stored values unchanged.
    CDxf3AttrDlg dlg(OrthoSettings::FromInts(d.DXF3, d.DXF3_Attr), owner);
    if (dlg.DoModal() != QDialog::Accepted) return;
    dlg.m_Settings.ToInts(d.DXF3, d.DXF3_Attr);
  };
  RunConversionSheet(ctx, parent);
}

}  // namespace tv
