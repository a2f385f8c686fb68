/*
 * Joins the paper and scale commands to their dialogs, the settings and the clipboard.
 * InstallPaperWiring copies the stored settings into the command once and then fills its hooks,
 * through which later changes flow back. An area copy runs from world corners to a pixel
 * rectangle, then to a picture or metafile, and last to the current clipboard port. Hooks that use
 * the view hold it weakly and check it first, while the application is captured by reference and
 * must outlive them.
 */
#include "cad/shell/frame/paper_wiring.h"

#include <QApplication>
#include <QBuffer>
#include <QMimeData>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>

#include "cad/commands/paper_scale_commands.h"
#include "cad/engine/draw_context.h"
#include "cad/output/qt/picture_image.h"
#include "cad/session/draw_session.h"
#include "cad/shell/dialogs/layer_dlgs.h"
#include "cad/shell/dialogs/paper_dlgs.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/picture_export_wiring.h"
#include "cad/shell/view/draw_view.h"

namespace tv {

namespace {

class SystemClipboardPort : public ClipboardPort {
 public:
  bool SetImage(const QImage& image) override {
    QClipboard* c = QGuiApplication::clipboard();
    // A null image is refused before the clear, so what the clipboard held is kept.
    if (!c || image.isNull()) return false;
    c->clear();
    c->setImage(image);
    return true;
  }
  bool SetMetafile(const std::vector<std::uint8_t>& emf, const QImage& picture) override {
    QClipboard* c = QGuiApplication::clipboard();
    if (!c || emf.empty() || picture.isNull()) return false;
    auto* data = new QMimeData;
    const QByteArray bytes(reinterpret_cast<const char*>(emf.data()), static_cast<qsizetype>(emf.size()));
    // The same bytes go under two type names, as programs differ in which one they ask for. The
    // PNG and the image data serve those that read no metafile.
    data->setData(QStringLiteral("image/emf"), bytes);
    data->setData(QStringLiteral("image/x-emf"), bytes);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    data->setData(QStringLiteral("image/png"), png);
    data->setImageData(picture);
    c->clear();
    // The clipboard takes ownership of data, so it must not be deleted here.
    c->setMimeData(data);
    return true;
  }
};

// The one slot shared by the whole program; it stays empty until the first use or a call to
// SetClipboardPort.
std::unique_ptr<ClipboardPort>& PortSlot() {
  static std::unique_ptr<ClipboardPort> port;
  return port;
}

bool ViewPicture(CDrawView* view, const QRect& pixels, QImage* out) {
  if (!view) return false;
  const QImage& picture = view->BackingImage();
  // Puts swapped corners in order and cuts the area to the picture. An area from x -10 to 50 keeps
  // only 0 to 50, and one wholly outside becomes empty and gives false.
  const QRect r = pixels.normalized().intersected(picture.rect());
  if (r.isEmpty()) return false;
  *out = picture.copy(r);
  return !out->isNull();
}

}  // namespace

std::unique_ptr<ClipboardPort> MakeSystemClipboardPort() {
  return std::make_unique<SystemClipboardPort>();
}

void SetClipboardPort(std::unique_ptr<ClipboardPort> port) { PortSlot() = std::move(port); }

ClipboardPort& CurrentClipboardPort() {
  std::unique_ptr<ClipboardPort>& p = PortSlot();
  // Makes the system port on demand, which is how setting a null port restores it. The reference
  // returned is good only until the port is next replaced.
  if (!p) p = MakeSystemClipboardPort();
  return *p;
}

bool ExportBitmap(CDrawView* view, const QRect& pixels, QImage* out) {
  return ViewPicture(view, pixels, out);
}

bool ExportMetafile(CDrawView* view, const QRect& pixels, QImage* out) {
  return ExportMetafile(view, pixels, out, nullptr);
}

// Unlike ExportBitmap, the area is not cut to the view's picture, so parts outside the window are
// drawn too.
bool ExportMetafile(CDrawView* view, const QRect& pixels, QImage* out, std::vector<std::uint8_t>* emf) {
  if (!view) return false;
  const QRect r = pixels.normalized();
  if (r.isEmpty()) return false;
  // The area's world rectangle drawn anew into its pixel size.
  const DrawContext* dc = view->Context();
  // QRect's right and bottom are the last pixels inside, so 1 is added to reach the outer edge:
  // with top 10 and height 20, bottom() is 29 and the edge is 30. The world rectangle then spans
  // the full pixel size.
  const tagBPOINT a = DcDeviceToWorld(dc, {r.left(), r.bottom() + 1});
  const tagBPOINT b = DcDeviceToWorld(dc, {r.right() + 1, r.top()});
  // Ordered by min and max, so the lower corner comes first whichever way the view's axes run.
  const tagBLINE world{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
  DrawSession& s = view->Session();
  ExportRender in;
  in.world = world;
  in.width = r.width();
  in.height = r.height();
  in.mode = 1;
  in.background = s.settings.display.crErase;
  in.lineTypes = s.doc.m_LineTypes.data();
  in.widthsMm = s.doc.m_WidthMm.data();
  in.drawAll = [&s](DrawContext* c) { return s.drawer.DrawAll(c); };
  if (!RenderExportImage(in, out)) return false;
  // The picture is already in out by now, so a false from here means that only the metafile is
  // lacking.
  if (emf) {
    const int colour = PictureEmfColour();
    *emf = MetafileOfView(view, world, r.size(), colour);
    if (emf->empty()) return false;
  }
  return true;
}

void InstallPaperWiring(CDrawView* view, CDrawApp& app, QWidget* parent) {
  DrawSession& s = view->Session();
  PaperScaleCommands& paper = *s.paperScaleCommands;
  AppSettings& v = app.Settings().values;
  PaperScaleSettings& ps = paper.Settings();
  // A stored value outside 0 to 2 is brought to the nearest end: 5 becomes 2.
  ps.groupMode = std::clamp(v.papers.Layer_Scale, 0, 2);
  ps.changeFigures = v.papers.All_Scale;
  ps.copyType = v.papers.Copy_Type;
  ps.digits = app.m_nDecimalDigits;
  ps.unit = s.doc.m_nLengthUnit;
  QPointer<CDrawView> weak(view);
  PaperScaleHooks& k = paper.Hooks();
  auto options = [weak, &app, parent] {
    if (weak) RunLayerOptions(weak->Session(), app.Settings(), parent);
  };
  k.runPaperScaleDialog = [parent, options](CPaperScaleDlgData& d) {
    return RunPaperScaleDialog(d, options, parent);
  };
  k.runPaperDialog = [parent](CPaperDlgData& d) { return RunPaperDialog(d, parent); };
  k.runScaleDialog = [parent, options](CScaleDlgData& d) {
    return RunScaleDialog(d, options, parent);
  };
  // The dialog gets pointers to the session's own option and measuring settings, so these must
  // stay in place while the hook can run.
  k.runUnitDialog = [parent, bars = &s.settings.options, meas = &s.settings.meas](CUnitDlgData& d) {
    return RunUnitDialog(d, parent, bars, meas);
  };
  k.runChangeScaleDialog = [parent](CChangeScaleDlgData& d) {
    return RunChangeScaleDialog(d, parent);
  };
  // Changes the values in memory only; nothing is written to the profile here.
  k.saveSettings = [&app](const PaperScaleSettings& p) {
    AppSettings& a = app.Settings().values;
    a.papers.Layer_Scale = p.groupMode;
    a.papers.All_Scale = p.changeFigures;
    app.m_nDecimalDigits = p.digits;
    app.m_nUnit = p.unit;
  };
  k.copyType = [&app] { return app.Settings().values.papers.Copy_Type; };
  k.numberFormatChanged = [&app] { app.UpdateNumberFormat(); };
  // The view takes the new paper: its frame, grid and history.
  k.paperChanged = [weak] {
    if (!weak) return;
    DrawSession& ss = weak->Session();
    // The paper is set before the view starts afresh, so that OnInitialUpdate finds the new one.
    ss.memory.SetPaper(ss.PaperRect());
    weak->OnInitialUpdate();
  };
  k.refreshView = [weak] {
    if (weak) weak->RefreshView();
  };
  // Qt keeps override cursors on a stack, so each call with true needs one with false, or the wait
  // cursor stays.
  k.waitCursor = [](bool on) {
    if (on) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else QApplication::restoreOverrideCursor();
  };
  k.copyAreaToClipboard = [weak](const tagBPOINT& lo, const tagBPOINT& hi, int type) {
    // False means that the view is gone or the clipboard refused. Any type but 1 (bitmap) or 2
    // (metafile) asks for no copy and counts as success.
    if (!weak) return false;
    if (type != 1 && type != 2) return true;
    // World y grows upwards and device y downwards, so the low x goes with the high y to give the
    // top left corner.
    const DevPoint a = DcWorldToDevice(weak->Context(), lo.x, hi.y);
    const DevPoint b = DcWorldToDevice(weak->Context(), hi.x, lo.y);
    const QRect pixels(QPoint(a.x, a.y), QPoint(b.x, b.y));
    QImage picture;
    std::vector<std::uint8_t> emf;
    const bool made = type == 2 ? ExportMetafile(weak, pixels, &picture, &emf)
                                : ExportBitmap(weak, pixels, &picture);
    if (!made) return true;  // nothing to take: the clipboard is left alone
    return type == 2 ? CurrentClipboardPort().SetMetafile(emf, picture)
                     : CurrentClipboardPort().SetImage(picture);
  };
}

}  // namespace tv
