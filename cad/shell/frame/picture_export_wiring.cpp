/*
 * Makes pictures of the view as bitmap, JPEG, GIF and metafile files and as clipboard contents,
 * and supplies the settings of the web pages. First it is settled whether the window or the paper
 * is pictured; RenderOf then describes the drawing to a renderer, and the result goes through an
 * encoder to WriteFile, or to the clipboard port. The installer keeps the view and the application
 * in function statics. The registered picture types look the view up there at save time, so only
 * the view installed last serves them.
 */
#include "cad/shell/frame/picture_export_wiring.h"

#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "cad/annotation/annotation_renderer.h"
#include "cad/annotation/hatch_engine.h"
#include "cad/commands/point_settings.h"
#include "cad/engine/draw_context.h"
#include "cad/formats/doc_file_io.h"
#include "cad/formats/file_types.h"
#include "cad/output/image/emf_device.h"
#include "cad/output/image/render_export.h"
#include "cad/output/qt/picture_image.h"
#include "cad/output/web/svg_writer.h"
#include "cad/res/res.h"
#include "cad/session/draw_session.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/print_job.h"
#include "cad/engine/print_render.h"
#include "cad/shell/frame/paper_wiring.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/view/picture_view.h"
#include "platform/cp932.h"
#include "platform/profile.h"

namespace tv {

namespace {

constexpr unsigned kIdEditCopy = 57634;

QString Text(unsigned id) {
  const std::string_view s = res::String(id);
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The program's messages: through the application when there is one.
CDrawApp*& MessageApp() {
  static CDrawApp* app = nullptr;
  return app;
}

void Message(const QString& text) {
  // Silent until the wiring is installed, as there is no application to show the text.
  if (CDrawApp* a = MessageApp()) a->MessageBoxText(text, 1);
}

void MessageFile(unsigned id, const std::filesystem::path& path) {
  QString t = Text(id);
  // Only the file name goes into the text, without its folder.
  t.replace(QStringLiteral("%s"), QString::fromStdString(path.filename().string()));
  Message(t);
}

tagBLINE PaperOf(CDrawView* view) { return view->Session().PaperRect(); }

tagBLINE WindowOf(CDrawView* view) {
  const DrawContext* dc = view->Context();
  const QSize c = view->BackingImage().size();
  // The lower left and upper right pixel corners are converted, and the minimum and maximum then
  // put the smaller coordinates in the first point whichever way the axes run.
  const tagBPOINT a = DcDeviceToWorld(dc, {0, c.height()});
  const tagBPOINT b = DcDeviceToWorld(dc, {c.width(), 0});
  return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

// The paper's device rectangle when the whole paper lies in the window.
bool PaperOnScreen(CDrawView* view, QRect* out) {
  const tagBLINE p = PaperOf(view);
  const DevPoint a = DcWorldToDevice(view->Context(), p.p1.x, p.p2.y);
  const DevPoint b = DcWorldToDevice(view->Context(), p.p2.x, p.p1.y);
  // A QRect made from two points includes both, so a paper from pixel 10 to 110 is 101 wide here
  // and 102 in the result. The test below uses the rectangle before it is widened, and out is
  // written only when the test passes.
  const QRect r(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)), QPoint(std::max(a.x, b.x), std::max(a.y, b.y)));
  if (!QRect(QPoint(0, 0), view->BackingImage().size()).contains(r)) return false;
  *out = r.adjusted(0, 0, 1, 1);
  return true;
}

// Whether the pictures take the window: only a view that is shown has
// one.  A program driven unseen (automation, a conversion) has never
// drawn its window; its pictures are the paper instead.  A shown view
// that has not painted yet draws its picture first.
bool WindowShown(CDrawView* view) {
  if (!view->isVisible()) return false;
  if (view->BackingImage().isNull()) view->RedrawBacking();
  const QSize c = view->BackingImage().size();
  // A window one pixel wide or high counts as not shown, so the paper is pictured instead.
  return c.width() > 1 && c.height() > 1;
}

// Pixels per millimetre of the screen.
double ScreenPixelsPerMm(CDrawView* view) { return std::max(1.0, view->logicalDpiX() / 25.4); }

// The paper at the screen's resolution: what an unseen window's pictures
// cover.
QSize PaperPixels(CDrawView* view) {
  const tagBLINE p = PaperOf(view);
  const double k = ScreenPixelsPerMm(view);
  // Adding 0.5 before the cut rounds to the nearest pixel: at 96 dots per inch a paper of 420 by
  // 297 mm becomes 1587 by 1123.
  return {static_cast<int>(0.5 + k * std::abs(p.p2.x - p.p1.x)), static_cast<int>(0.5 + k * std::abs(p.p2.y - p.p1.y))};
}

// The world rectangle and pixel size of "what the window shows": the
// window's, or the paper's when no window is shown.
struct ShownArea {
  tagBLINE world{};
  QSize size;
};
// World rectangle and pixel size are taken from the same source, window or paper, so that their
// proportions agree. WindowShown runs first because it may have to draw the backing image whose
// size is read next.
ShownArea ShownAreaOf(CDrawView* view) {
  if (WindowShown(view)) return {WindowOf(view), view->BackingImage().size()};
  return {PaperOf(view), PaperPixels(view)};
}

// The view pointer turns null by itself when the view is destroyed. The application pointer does
// not, so the application must outlive the exports.
struct PictureState {
  QPointer<CDrawView> view;
  CDrawApp* app = nullptr;
};
PictureState& State() {
  static PictureState s;
  return s;
}

// The result holds pointers to the document's tables and closures over the session. Use it at
// once, while the view lives, and do not keep it across a change of those tables.
ExportRender RenderOf(CDrawView* view, const tagBLINE& world, int w, int h, int mode) {
  DrawSession& s = view->Session();
  ExportRender in;
  in.world = world;
  in.width = w;
  in.height = h;
  in.mode = mode;
  in.background = s.settings.display.crErase;
  in.lineTypes = s.doc.m_LineTypes.data();
  in.widthsMm = s.doc.m_WidthMm.data();
  in.drawAll = [&s](DrawContext* dc) { return s.drawer.DrawAll(dc); };
  // Print-like pictures go through the print renderer.
  if (mode == 2 && State().app) {
    // The environment is a local, so the closure below takes a copy of it; the display settings in
    // it remain a pointer to the session's own.
    PrintRenderEnv env = PrintEnvOf(State().app->Settings().values, s.settings.print, false);
    env.display = &s.settings.display;
    in.printPage = [&s, env](Device& device, const tagBLINE& window, const DevRect& rect) {
      PrintPageSetup page;
      page.window = window;
      page.deviceRect = rect;
      return RenderPage(s.doc, s.drawer, device, page, env);
    };
  }
  return in;
}

// Zero means success. A failed write shows no message here, and the export functions just pass the
// false on.
bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  return WriteBytesAtomically(path, bytes) == 0;
}

// The "WEB" settings of the profile (the defaults where a value is missing).
WebOptions WebOptionsOf(const cw::Profile& p) {
  WebOptions o;
  o.outputLayer = p.GetInt("WEB", "Output_Layer", 0) == 1 ? 1 : 0;
  const std::string figure = p.GetString("WEB", "Figure", "1 1 1");
  int a = 1, b = 1, c = 1;
  // All three numbers or none: "0 1" yields only two, so the defaults of all three flags stand.
  if (std::sscanf(figure.c_str(), "%d %d %d", &a, &b, &c) == 3) {
    o.savePoints = a != 0;
    o.saveTexts = b != 0;
    o.saveHatches = c != 0;
  }
  // Entry 0 is skipped and the others are limited to 0 to 2. When the value is missing, the modes
  // in the options stay as they are.
  std::array<std::int32_t, 15> modes{};
  if (p.GetBinary("WEB", "Line_Type", modes.data(), sizeof modes))
    for (std::size_t i = 1; i < modes.size(); ++i) o.lineTypeModes[i] = std::clamp(modes[i], 0, 2);
  const int vml = p.GetInt("WEB", "Vml_Size", 600);
  // Zero and negative sizes are replaced by 600, the same as a missing value.
  o.vmlSize = vml > 0 ? vml : 600;
  o.svgWide = p.GetInt("WEB", "SVG_Wide", 1);
  return o;
}

// The view that shows doc, or null (then the export names the failure).
CDrawView* ViewOf(CDrawDoc& doc) {
  CDrawView* v = State().view;
  // Documents are compared by address, so a document other than the one in the installed view gets
  // null even if its contents are the same.
  return v && &v->Session().doc == &doc ? v : nullptr;
}

}  // namespace

// Out-of-range settings are pulled to the nearest limit, so an Export_Dpi of 1200 becomes 400. The
// monochrome flag is different: any value but 1 means colour.
ImageExportOptions ImageOptionsOf(CDrawApp& app) {
  const AppSettings::PapersSection& p = app.Settings().values.papers;
  ImageExportOptions o;
  o.mode = std::clamp(p.Export_Image, 0, 2);
  o.pixels = std::clamp<int>(p.Export_Pixcel, 32, 3840);
  o.dpi = std::clamp<int>(p.Export_Dpi, 72, 400);
  o.jpegQuality = std::clamp(p.Jpeg_Quality, 0, 3);
  o.monochrome = p.Image_Color == 1 ? 1 : 0;
  o.emfColour = std::clamp(p.Emf_Color, 0, 2);
  return o;
}

QRect GetCopyRect(CDrawView* view, bool whole) {
  const QRect client(QPoint(0, 0), view->BackingImage().size());
  QRect paper;
  // The widened paper rectangle can reach one pixel past the image when the paper ends on the last
  // column or row, so it is cut back to the client area. A paper that is partly outside the window
  // gives the whole client area.
  if (whole && PaperOnScreen(view, &paper)) return paper.intersected(client);
  return client;
}

bool ExportPictureImage(CDrawView* view, const ImageExportOptions& o, QImage* out, int* resolution) {
  *resolution = 0;
  // Asked before the backing image is touched, since this call draws it when the view has not
  // painted yet.
  const bool shown = WindowShown(view);
  // The pixels on screen are copied, nothing is drawn again, and the resolution stays 0.
  if (o.mode == 0 && shown) {
    const QRect r = GetCopyRect(view, true);
    *out = view->BackingImage().copy(r).convertToFormat(QImage::Format_RGB32);
    return !out->isNull();
  }
  if (o.mode == 0) {
    // No window to copy: the paper drawn like the screen, at its resolution.
    const QSize px = PaperPixels(view);
    // The size is checked before anything is drawn, and the caller shows the message.
    if (!PictureSizeAllowed(px.width(), px.height())) return false;
    *resolution = PixelsPerMetre(static_cast<int>(std::lround(view->logicalDpiX())));
    // Drawn as mode 1 although the option says 0: this is the screen-like drawing, and RenderOf
    // brings in the print renderer only for mode 2.
    ExportRender in = RenderOf(view, PaperOf(view), px.width(), px.height(), 1);
    return RenderExportImage(in, out);
  }
  QRect paper;
  // For an unseen view this is the default QSize of -1 by -1; paperShown is then true and the
  // paper stands in as the window.
  const QSize client = shown ? view->BackingImage().size() : QSize();
  // Unseen, the paper counts as the whole window.
  const bool paperShown = !shown || PaperOnScreen(view, &paper);
  const tagBLINE window = shown ? WindowOf(view) : PaperOf(view);
  const ImageSize size = ExportImageSize(o, PaperOf(view), paperShown, window, client.width(), client.height());
  *resolution = size.resolution;
  ExportRender in = RenderOf(view, size.world, size.width, size.height, o.mode);
  in.resolution = size.resolution;
  in.monochrome = o.mode == 2 && o.monochrome;
  return RenderExportImage(in, out);
}

// Each stage has its own message: 910 when the picture cannot be made, 663 when the DIB is empty,
// 664 when the file bytes are.
bool ExportBitmapFile(CDrawView* view, const std::filesystem::path& path, const ImageExportOptions& o) {
  QImage image;
  int resolution = 0;
  if (!ExportPictureImage(view, o, &image, &resolution)) {
    Message(Text(910));
    return false;
  }
  // The same condition made the image monochrome in ExportPictureImage; keep the two in step, or
  // the bit depth no longer fits the picture.
  const int bits = o.mode == 2 && o.monochrome ? 1 : 24;
  const std::vector<std::uint8_t> dib = DibFromPicture(PictureFromImage(image), resolution, bits);
  if (dib.empty()) {
    Message(Text(663));
    return false;
  }
  const std::vector<std::uint8_t> file = WriteDibFile(dib);
  if (file.empty()) {
    Message(Text(664));
    return false;
  }
  return WriteFile(path, file);
}

bool ExportJpegOrImage(CDrawView* view, const std::filesystem::path& path, bool jpeg,
                       const ImageExportOptions& o) {
  QImage image;
  int resolution = 0;
  if (!ExportPictureImage(view, o, &image, &resolution)) {
    Message(Text(910));
    return false;
  }
  const RgbPicture picture = PictureFromImage(image);
  std::vector<std::uint8_t> bytes;
  // The JPEG is given a resolution only in mode 2, where the dpi setting applies, and 0 otherwise.
  // The GIF takes neither quality nor resolution.
  const bool made = jpeg ? EncodeJpeg(picture, o.jpegQuality, o.mode == 2 ? o.dpi : 0, &bytes)
                         : EncodeGif(picture, &bytes);
  if (!made) {
    MessageFile(478, path);
    return false;
  }
  return WriteFile(path, bytes);
}

std::vector<std::uint8_t> MetafileOfView(CDrawView* view, const tagBLINE& world, QSize size, int emfColour) {
  DrawSession& s = view->Session();
  // A picture without area is no picture.
  if (size.width() < 2 || size.height() < 2 || !PictureSizeAllowed(size.width(), size.height())) return {};
  const int w = size.width(), h = size.height();
  const double pxPerMm = ScreenPixelsPerMm(view);
  EmfDevice emf(w, h, pxPerMm, "Calderwyn Tevara" CW_PRODUCT_VERSION);
  // The colour option for the time of the drawing.
  const auto keep = s.doc.m_ColorTable;
  // The document's own table is changed because the drawing takes its colours from there. Option 2
  // turns every entry black, option 1 only pure white, so 0xFFFFFF becomes 0 while 0xFFFFFE stays,
  // and option 0 changes nothing.
  for (std::uint32_t& c : s.doc.m_ColorTable)
    if (emfColour == 2 || (emfColour == 1 && (c & 0xFFFFFFu) == 0xFFFFFFu)) c = 0;
  ExportRender in = RenderOf(view, world, w, h, 1);
  RenderExportPicture(emf, in);
  // White points at the corners, so that the picture spans the rectangle.
  emf.SetPixel({0, 0}, 0xFFFFFF);
  emf.SetPixel({w - 1, h - 1}, 0xFFFFFF);
  // Put back as soon as the drawing is done, or the view would go on with the changed colours. A
  // return added between the change and this line must restore the table too.
  s.doc.m_ColorTable = keep;
  return emf.Finish();
}

bool ExportMetafileFile(CDrawView* view, const std::filesystem::path& path, const ImageExportOptions& o) {
  const ShownArea area = ShownAreaOf(view);
  const std::vector<std::uint8_t> bytes = MetafileOfView(view, area.world, area.size, o.emfColour);
  // An area that is too small or too large also ends here, as MetafileOfView returns no bytes for
  // it.
  if (bytes.empty()) {
    MessageFile(478, path);
    return false;
  }
  return WriteFile(path, bytes);
}

int PictureEmfColour() { return State().app ? ImageOptionsOf(*State().app).emfColour : 0; }

bool CopyViewToClipboard(CDrawView* view, CDrawApp& app, int copyType) {
  DrawSession& s = view->Session();
  bool ok = false;
  if (copyType == 2) {
    const ImageExportOptions o = ImageOptionsOf(app);
    const ShownArea area = ShownAreaOf(view);
    const std::vector<std::uint8_t> emf = MetafileOfView(view, area.world, area.size, o.emfColour);
    QImage picture;
    ExportRender in = RenderOf(view, area.world, area.size.width(), area.size.height(), 1);
    // The order saves work and protects the clipboard: the picture is drawn only if there is a
    // metafile, and the clipboard is touched only when both are made.
    ok = !emf.empty() && RenderExportImage(in, &picture) && CurrentClipboardPort().SetMetafile(emf, picture);
  } else {
    QImage picture;
    if (WindowShown(view)) {
      picture = view->BackingImage().copy(GetCopyRect(view, true));
    } else {
      const ShownArea area = ShownAreaOf(view);
      ExportRender in = RenderOf(view, area.world, area.size.width(), area.size.height(), 1);
      // A failed drawing is reset to a null image, so the test below catches it and the clipboard
      // keeps what it had.
      if (!RenderExportImage(in, &picture)) picture = QImage();
    }
    ok = !picture.isNull() && CurrentClipboardPort().SetImage(picture);
  }
  if (ok) s.doc.StatusNotice(copyType == 2 ? 955 : 954, 0);
  else app.MessageBoxText(Text(786), 1);
  return ok;
}

void InstallPictureExportWiring(CDrawView* view, CDrawApp& app) {
  // The closures below read this state when they run, so a second call redirects the file types to
  // the new view.
  State().view = view;
  State().app = &app;
  MessageApp() = &app;
  // The web pages: settings read again for every export.
  // The web rows keep this settings source.
  WebProgram web;
  web.loadOptions = [&app] {
    WebOptions o = WebOptionsOf(app.Profile());
    // The view is looked up at export time. If it has gone, the background and point width keep
    // their defaults and the export still gets its options.
    if (CDrawView* v = State().view) {
      o.background = v->Session().settings.display.crErase;
      if (v->Session().pointSettings) o.pointWidth = v->Session().pointSettings->Width();
    }
    o.versionText = CW_PRODUCT_VERSION;
    o.exportHooks.hatchLines = HatchPatternLines;
    return o;
  };
  FileTypeRegistry& types = FileTypes();
  RegisterWebTypes(types, web);
  // Wraps a writer as a file type. The saved document is matched to the installed view, and the
  // image options are read afresh for each save, so a changed setting counts at once.
  auto row = [&types](std::string type, std::vector<std::string> ext, std::string label,
                      std::function<bool(CDrawView*, const std::filesystem::path&, const ImageExportOptions&)> write) {
    types.Register({std::move(type), std::move(ext), std::move(label), {},
                    [write](CDrawDoc& doc, const std::filesystem::path& path, DocFileApp&) {
                      CDrawView* v = ViewOf(doc);
                      // No message is shown here when no view has the document; the false result
                      // is all the caller gets.
                      if (!v || !State().app) return false;
                      return write(v, path, ImageOptionsOf(*State().app));
                    },
                    false, true});
  };
  row("bmp", {"bmp"}, "ビットマップ (*.bmp)", ExportBitmapFile);
  row("jpg", {"jpg", "jpeg"}, "JPEG (*.jpg;*.jpeg)",
      [](CDrawView* v, const std::filesystem::path& p, const ImageExportOptions& o) {
        return ExportJpegOrImage(v, p, true, o);
      });
  row("gif", {"gif"}, "GIF (*.gif)", [](CDrawView* v, const std::filesystem::path& p, const ImageExportOptions& o) {
    return ExportJpegOrImage(v, p, false, o);
  });
  row("emf", {"emf"}, "拡張メタファイル (*.emf)", ExportMetafileFile);
  // コピー: the whole view on the clipboard.
  QPointer<CDrawView> weak(view);
  view->Commands().On(kIdEditCopy, [weak, &app] {
    if (!weak) return;
    // A selected picture is what is copied.
    if (CDrawCntrItem* item = weak->Pictures().Selected()) {
      if (weak->Pictures().hooks.copyPicture) weak->Pictures().hooks.copyPicture(item->m_bytes);
      weak->Doc().StatusNotice(956, 0);
      return;
    }
    CopyViewToClipboard(weak, app, app.Settings().values.papers.Copy_Type);
  });
  // Always enabled, because without a selected picture the whole view is copied.
  view->Commands().OnUpdate(kIdEditCopy, [](CmdUI& ui) { ui.Enable(true); });
}

}  // namespace tv
