/*
 * Gives the view's picture items their dialogs, messages and clipboard access through hooks, and
 * sets up dropped picture files and the paste command. Paste tries the clipboard's image first, by
 * way of a temporary file, and hands over to the figure paste if no picture was inserted. View and
 * parent are held by weak pointers, while the application is held by reference and must outlive
 * the commands.
 */
#include "cad/shell/frame/picture_wiring.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPointer>

#include <filesystem>
#include <system_error>

#include "cad/output/qt/picture_items.h"
#include "platform/temp_dir.h"
#include "cad/shell/dialogs/file_dialogs.h"
#include "cad/shell/dialogs/picture_dlgs.h"
#include "cad/res/command_router.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/frame_input.h"
#include "cad/shell/frame/ui_globals.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/view/picture_view.h"
#include "cad/shell/widgets/qt_file_dialog.h"

namespace tv {

namespace {
constexpr unsigned kIdEditPaste = 57637;
constexpr unsigned kIdPasteFigures = 32976;
}  // namespace

void InstallPictureWiring(CDrawView* view, QWidget* parent, FrameInput& input, CDrawApp& app) {
  InstallPictureExtentReader();
  // Turns null if the parent is destroyed; the dialogs then open without an owner.
  QPointer<QWidget> owner(parent);
  PictureItemsView::Hooks& h = view->Pictures().hooks;
  h.promptFile = [owner](const std::string& title, const FileFilterList& filters,
                         std::string* path, bool* link) {
    QtFileDialogUi ui(owner);
    return PromptObjectOpen(ui, *path, *link, title, filters);
  };
  h.scaleDialog = [owner](int* height, int* width, bool* keep, double baseH, double baseW) {
    CItemScaleDlg dlg(*height, *width, *keep, baseH, baseW, owner);
    // A cancelled dialog leaves the caller's three values as they were; they are written only
    // after OK.
    if (dlg.DoModal() != QDialog::Accepted) return false;
    *height = dlg.HeightPercent();
    *width = dlg.WidthPercent();
    *keep = dlg.KeepAspect();
    return true;
  };
  h.message = [owner](const QString& text) {
    QMessageBox::warning(owner, QStringLiteral("Tevara7"), text);
  };
  h.copyPicture = [](const std::string& bytes) {
    const QImage img = DecodePicture(bytes);
    // Bytes that do not decode leave the clipboard as it was.
    if (!img.isNull()) QGuiApplication::clipboard()->setImage(img);
  };
  h.objectSelectMode = [&app] { return app.Ui().ObjectSelectMode == 1; };
  FileDialogHooks().runObjectDlg = [](QWidget* p) {
    CObjectDlg dlg(p);
    dlg.DoModal();
  };
  // A dropped file that is no drawing, part or option file: the insert
  // command (sent by the drop) takes it instead of asking.
  QPointer<CDrawView> v(view);
  input.setObjectFile = [v](const std::filesystem::path& path) {
    if (v) v->Pictures().SetDroppedFile(path.string());
  };
  // 貼り付け: a picture on the clipboard becomes a picture of the drawing
  // (written to a private file first, then inserted as any picture file);
  // anything else is the figure paste.
  view->Commands().On(kIdEditPaste, [v, &app] {
    if (!v) return;
    const QImage img = QGuiApplication::clipboard()->image();
    if (!img.isNull()) {
      const std::filesystem::path base = cw::PrivateTempBase();
      if (!base.empty()) {
        const std::filesystem::path file = base / "Clipboard.png";
        const bool saved = img.save(QString::fromStdString(file.string()), "PNG");
        // Nothing is inserted unless the save succeeded. InsertFile must be done with the file
        // when it returns, since the file is removed right after, whether the insert worked or
        // not.
        const bool inserted = saved && v->Pictures().InsertFile(file.string(), false);
        std::error_code ec;
        // The error code overload does not throw, so a file that cannot be removed does not stop
        // the paste.
        std::filesystem::remove(file, ec);
        if (inserted) return;
      }
    }
    // Reached without an image on the clipboard, and also when there is no private folder or the
    // save or insert failed.
    app.PostCommand(kIdPasteFigures);
  });
  view->Commands().OnUpdate(kIdEditPaste, [](CmdUI& ui) { ui.Enable(true); });
}

}  // namespace tv
