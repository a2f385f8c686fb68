/*
 * Prints a document's figures to a device, one entity store after another, in a fixed order in
 * which later passes draw over earlier ones. RenderPage builds a context, sets its window,
 * rotation and width mapping, paints the image record and the pictures, and hands over to
 * RenderToDC. That runs the Renderer passes, each asking the document whether a record prints and
 * in which pen and colour. A pass that sees an abort returns false, and the && chain then skips
 * the rest. RenderScope holds the changes made to shared state, the background colour and the
 * stroke font, and undoes them on return.
 */
#include "cad/engine/print_render.h"

#include <algorithm>
#include <cmath>

#include "cad/engine/display_state.h"
#include "cad/engine/entity_draw.h"
#include "cad/engine/record_draw.h"
#include "cad/engine/stroke_font.h"
#include "cad/model/draw_doc.h"
#include "common/geometry/geo_matrix.h"

namespace tv {

namespace {

// Set while a rendering runs: the background colour is changed for its
// time, so renderings never nest.
bool g_rendering = false;

// Marks the context as printing with widths and pitches at actual size.
struct ActualSizeWidths final : PrintSettings {};
// A static object, so its address stays valid for as long as a context may hold it. RenderPage
// passes it only when sameSizeWidths is set, and null otherwise.
const ActualSizeWidths kActualSize;

// Puts back what a rendering changes, on every way out.
class RenderScope {
 public:
  // Callers test g_rendering first, because the constructor sets it without looking. It also
  // dereferences dc, so dc must not be null. The env is kept by reference and must outlive the
  // scope.
  RenderScope(DrawContext* dc, const PrintRenderEnv& env, bool openFont) : m_env(env) {
    g_rendering = true;
    if (env.display) {
      m_savedBackground = env.display->crBackground;
      if (dc->output.current) env.display->crBackground = dc->output.current->BackgroundColor();
    }
    // A font that was already open is left alone and m_fontOpened stays false, so the destructor
    // closes only a font this scope opened itself.
    if (openFont && !StrokeFontIsOpen())
      m_fontOpened = StrokeFontOpen(env.strokeFontPath, 0, dc, nullptr);
  }
  ~RenderScope() {
    if (m_fontOpened) StrokeFontClose();
    if (m_env.display) m_env.display->crBackground = m_savedBackground;
    g_rendering = false;
  }
  // A copy would run the destructor twice, closing the font and clearing g_rendering while the
  // first scope is still in use.
  RenderScope(const RenderScope&) = delete;
  RenderScope& operator=(const RenderScope&) = delete;

 private:
  const PrintRenderEnv& m_env;
  FigColor m_savedBackground = 0xFFFFFF;
  bool m_fontOpened = false;
};

// One pass over a store: records the filter accepts are drawn; the abort
// keys are polled every `interval` records (the first included).  false
// when aborted.
template <class Store, class Fn>
bool PrintLoop(const Store& store, int interval, Fn&& draw) {
  const int n = store.Count();
  for (int i = 0; i < n; ++i) {
    // The interval must not be zero. With 50, for example, the keys are polled at records 0, 50
    // and 100, counting records the filter rejects too. An empty store returns true without
    // polling.
    if (i % interval == 0 && IsDrawAbortRequested()) return false;
    draw(i, store[i]);
  }
  return true;
}

// Holds references and a raw context pointer, so it must not outlive the RenderToDC or RenderPage
// call that creates it. The print rules are worked out once, in the constructor.
class Renderer {
 public:
  Renderer(CDrawDoc& doc, EntityDrawer& drawer, DrawContext* dc, const PrintRenderEnv& env)
      : m_doc(doc), m_drawer(drawer), m_dc(dc), m_env(env), m_rules(PrintPageRulesOf(env)) {}

  bool Hatches() {
    // The solid-fill pitch and the dot size for this output.
    const bool fills = m_doc.m_Native.printSettings.fills != 0;
    if (m_doc.m_Hatches.Count() > 0 && fills) m_fillPitch = ChooseFillPitch(m_dc);
    const int savedPixels = m_dc->marks.pointsAsPixels, savedDot = m_dc->marks.dotSize;
    // These marks settings belong to the context and outlast this pass, so they are saved above
    // and put back after the loop. The dot size is at least 1 even when fillDots is 0 or negative.
    m_dc->marks.pointsAsPixels = m_env.preview ? 1 : 0;
    m_dc->marks.dotSize = std::max(1, m_env.fillDots);
    bool done = true;
    for (int i = 0; i < m_doc.m_Hatches.Count(); ++i) {
      const tagFIGHATCH& h = m_doc.m_Hatches[i];
      if (!m_doc.IsFigPrintedWithWidth(&h.head)) continue;
      FigColor c = 0;
      // Solid hatches depend on the fills setting, while pattern hatches print without it. A
      // negative pen from GetPrintPenColor means the hatch is skipped.
      if (h.pattern == HATCH_SOLID) {
        if (!fills || m_doc.GetPrintPenColor(m_rules, h.head, &c, -1) < 0) continue;
      } else if (m_doc.GetPrintPenColor(m_rules, h.head, &c) < 0) {
        continue;
      }
      // Polled before each hatch that is about to be drawn, not at an interval. It breaks rather
      // than returns, so the marks settings are still restored.
      if (IsDrawAbortRequested()) {
        done = false;
        break;
      }
      m_drawer.DrawInColourAt(FIG_HATCH, i, c, m_dc);
      // Keeps a brush selected while drawing this hatch from filling the closed shapes of later
      // passes.
      DcSelectNullBrush(m_dc);
    }
    m_dc->marks.pointsAsPixels = savedPixels;
    m_dc->marks.dotSize = savedDot;
    return done;
  }

  // Lines, polylines, circles, ellipses and curves: printed with a width,
  // in the pen and colour of the print rules.
  template <class Store, class Draw>
  bool Shapes(const Store& store, int interval, Draw&& draw) {
    return PrintLoop(store, interval, [&](int, const auto& rec) {
      if (!m_doc.IsFigPrintedWithWidth(&rec.head)) return;
      FigColor c = 0;
      const int pen = m_doc.GetPrintPenColor(m_rules, rec.head, &c);
      if (pen < 0) return;
      draw(rec, c, pen);
    });
  }

  bool Lines() {
    DcSetFlatLineEnds(m_dc, m_env.flatLineEnds ? 1 : 0);
    // The guard resets the pens after the last line, on an abort too, before the polyline pass
    // begins.
    struct Reset {
      DrawContext* dc;
      ~Reset() { DcResetPens(dc, 1); }
    } reset{m_dc};
    return Shapes(m_doc.m_Lines, PRINT_POLL_LINES, [&](const tagFIGLINE& l, FigColor c, int pen) {
      FigDrawLineScaled(c, pen, &l, m_dc);
    });
  }

  bool Points() {
    return PrintLoop(m_doc.m_Marks, PRINT_POLL_SHAPES, [&](int i, const tagFIGMARK& m) {
      if (!m_doc.IsFigPrinted(&m.head)) return;
      const int pen = GetPrintPen(m_doc, m_rules, m.head.color);
      if (!IsPenPrinted(m_doc, pen)) return;
      // The reference colour wins over the pen's own colour. Otherwise the marker width index from
      // env goes into the colour choice, where texts pass -1.
      const FigColor c = IsReferenceLayerForPrint(m_doc, m_rules, m.head.layer)
                             ? m_rules.referenceColor
                             : GetPrintColor(m_doc, m_env.pointMarkerWidthIndex, pen, m.head.color);
      m_drawer.DrawInColourAt(FIG_POINT, i, c, m_dc);
    });
  }

  // Texts: printed and pen printed, no width class.  The stroke font is
  // used by the text drawing itself while it is open.
  bool Texts() {
    return PrintLoop(m_doc.m_Texts, PRINT_POLL_TEXTS, [&](int i, const tagFIGTEXT& t) {
      if (!m_doc.IsFigPrinted(&t.head)) return;
      const int pen = GetPrintPen(m_doc, m_rules, t.head.color);
      if (!IsPenPrinted(m_doc, pen)) return;
      const FigColor c = IsReferenceLayerForPrint(m_doc, m_rules, t.head.layer)
                             ? m_rules.referenceColor
                             : GetPrintColor(m_doc, -1, pen, t.head.color);
      m_drawer.DrawInColourAt(FIG_TEXT, i, c, m_dc);
    });
  }

  // Dimensions, leaders and balloons: printed with a width, as lines.
  template <class Store>
  bool Annotations(const Store& store, int kind) {
    return PrintLoop(store, PRINT_POLL_TEXTS, [&](int i, const auto& rec) {
      if (!m_doc.IsFigPrintedWithWidth(&rec.head)) return;
      FigColor c = 0;
      // The pen serves only as a test here. The drawer gets the colour alone.
      if (m_doc.GetPrintPenColor(m_rules, rec.head, &c) < 0) return;
      m_drawer.DrawInColourAt(kind, i, c, m_dc);
    });
  }

  void CheckOverlay() {
    if (!m_drawer.drawCheckOverlayItems) return;
    const tagPRINTSET& s = m_doc.m_Native.printSettings;
    // Monochrome printing, or a white overlay colour that would vanish on white paper, gives black
    // (0).
    const FigColor c = (s.monochrome || m_env.overlayColour == 0xFFFFFF) ? 0 : m_env.overlayColour;
    // Keeps the index inside the width table: -3 becomes 0, and DOC_WIDTHS becomes DOC_WIDTHS - 1.
    // The width is converted through the context's mapping, which must be set by then.
    const int w = std::clamp(m_env.overlayWidthIndex, 0, DOC_WIDTHS - 1);
    DcSelectPixelWidthPen(DcWorldToDeviceLength(m_dc, m_doc.m_WidthMm[static_cast<std::size_t>(w)]),
                          m_dc, c);
    m_drawer.drawCheckOverlayItems(m_doc, m_dc, c);
  }

  double FillPitch() const { return m_fillPitch; }

 private:
  CDrawDoc& m_doc;
  EntityDrawer& m_drawer;
  DrawContext* m_dc;
  const PrintRenderEnv& m_env;
  const PrintPageRules m_rules;  // this page's alone
  double m_fillPitch = 0;
};

}  // namespace

PrintPageRules PrintPageRulesOf(const PrintRenderEnv& env) {
  PrintPageRules rules;
  rules.standardIndexes = env.standardIndexes;
  rules.referenceOn = env.referenceColour != PRINT_NO_REFERENCE;
  // Copied even when it is PRINT_NO_REFERENCE, so the colour means something only while
  // referenceOn is true.
  rules.referenceColor = env.referenceColour;
  return rules;
}

void ApplyPrintMapping(CDrawDoc& doc, DrawContext* dc, const PrintRenderEnv& env, bool printArea) {
  const tagPRINTSET& s = doc.m_Native.printSettings;
  int mode = 0, size = 100;
  switch (s.method) {
    case 1:
      mode = 1;
      size = s.paper;
      break;
    case 2:
      mode = 2;
      // A factor of 0 becomes 1 and 25000 becomes 10000. Methods other than 1 and 2 keep mode 0
      // and size 100.
      size = std::clamp(s.factor, 1, 10000);
      break;
    default:
      break;
  }
  const bool byPen = s.widthMode == 1;
  // Points into the document's own table, either the pen widths or the width classes; byPen tells
  // the context which.
  const double* widths = byPen ? s.penWidths.data() : doc.m_WidthMm.data();
  DcSetPrintMapping(dc, printArea ? 1 : 0, mode, byPen ? 1 : 0, widths, env.pens, size,
                    env.alignment);
}

// Finds the widest spacing at which eleven successive fill lines, starting at world y 0, leave no
// device row empty. Rows 0, 1, 2, 2, 3 pass, while a jump from 3 to 5 rejects the fraction and the
// next smaller one is tried. If all five fail, 0.4 of a pixel is returned untested.
double ChooseFillPitch(const DrawContext* dc) {
  const double pixel = DcDeviceToWorldLength(dc, 1);
  // Written as a negated comparison so that NaN is caught as well. Zero, negative and infinite
  // lengths also return 0.
  if (!(pixel > 0) || !std::isfinite(pixel)) return 0;
  for (const double f : {0.9, 0.8, 0.7, 0.6, 0.5}) {
    const double step = f * pixel;
    bool ok = true;
    int last = DcWorldToDeviceY(dc, 0.0);
    for (int k = 1; k <= 10 && ok; ++k) {
      const int y = DcWorldToDeviceY(dc, k * step);
      // The absolute difference is used because device rows may run against world y.
      if (std::abs(y - last) >= 2) ok = false;
      last = y;
    }
    if (ok) return step;
  }
  return 0.4 * pixel;
}

int RenderToDC(CDrawDoc& doc, EntityDrawer& drawer, DrawContext* dc, const PrintRenderEnv& env) {
  if (g_rendering) return RENDER_REFUSED;
  if (!dc || !dc->output.current) return RENDER_ABORTED;
  // Comes after both checks, since it sets the flag and reads dc->output. Its destructor runs
  // after the final pen reset.
  const RenderScope scope(dc, env, env.strokeTexts && !env.strokeFontPath.empty());
  Renderer r(doc, drawer, dc, env);
  bool done = r.Hatches();
  done = done && r.Lines();
  done = done && r.Shapes(doc.m_Polylines, PRINT_POLL_POLYLINES,
                          [&](const tagFIGPOLY& p, FigColor c, int pen) {
                            FigDrawPolylineScaled(c, pen, &p, dc);
                          });
  done = done && r.Shapes(doc.m_Circles, PRINT_POLL_SHAPES,
                          [&](const tagFIGCIRC& o, FigColor c, int pen) {
                            FigDrawCircleScaled(c, pen, &o, dc);
                          });
  done = done && r.Shapes(doc.m_Ellipses, PRINT_POLL_SHAPES,
                          [&](const tagFIGELLIPSE& e, FigColor c, int pen) {
                            FigDrawEllipseScaled(c, pen, &e, dc);
                          });
  done = done && r.Shapes(doc.m_Curves, PRINT_POLL_SHAPES,
                          [&](const tagFIGCURVE& k, FigColor c, int pen) {
                            CurveDrawRecordScaled(c, pen, &k, dc);
                          });
  done = done && r.Points();
  if (done) r.Texts();  // an abort seen here is left to the passes after it
  done = done && r.Annotations(doc.m_Dims, FIG_DIM);
  done = done && r.Annotations(doc.m_AngDims, FIG_ANGDIM);
  done = done && r.Annotations(doc.m_Leaders, FIG_LEADER);
  done = done && r.Annotations(doc.m_Balloons, FIG_BALLOON);
  if (done && env.showCheckOverlay) r.CheckOverlay();
  DcResetPens(dc, 1);
  return done ? RENDER_DONE : RENDER_ABORTED;
}

int RenderPage(CDrawDoc& doc, EntityDrawer& drawer, Device& device, const PrintPageSetup& page,
               const PrintRenderEnv& env) {
  if (g_rendering) return RENDER_REFUSED;
  DrawContext dc;
  DcInit(&dc, doc.m_LineTypes.data(), 1.0);
  // Destroys the context on every return below, including a failed push.
  struct Free {
    DrawContext* dc;
    ~Free() { DcDestroy(dc); }
  } freeOnExit{&dc};
  if (!DcPushDC(&dc, &device)) return RENDER_ABORTED;
  DcSetCopyMode(&dc);
  const DevRect& d = page.deviceRect;
  DcSetDeviceRect(&dc, d.left, d.top, d.right, d.bottom);
  const tagBLINE& w = page.window;
  DcSetWorldWindow(&dc, w.p1.x, w.p1.y, w.p2.x, w.p2.y);
  tagGEOMATRIX rotation;
  GeoMatrixInit(&rotation);
  if (page.rotate) {
    // The quarter turn is about the middle of the printed window: for (0,0) to (400,200) that is
    // (200,100).
    const tagBPOINT centre{(w.p1.x + w.p2.x) / 2, (w.p1.y + w.p2.y) / 2};
    GeoMatrixRotate(&centre, 90.0, &rotation);
  }
  DcSetPrintDevice(&dc, &device, &page.offsetMm, page.rotate ? 1 : 0, &rotation,
                   env.sameSizeWidths ? &kActualSize : nullptr);
  DcScaleLineTypes(&dc, doc.m_LineTypes.data(), 1.0);
  ApplyPrintMapping(doc, &dc, env, page.printArea);
  if (page.overlayOnly) {
    // The check overlay alone, in the overlay pass's pen and colour.
    if (g_rendering) return RENDER_REFUSED;
    // The font flag is false because this path draws no texts. It also returns before the image,
    // the pictures and the entity passes, and does not consult showCheckOverlay.
    const RenderScope scope(&dc, env, false);
    Renderer(doc, drawer, &dc, env).CheckOverlay();
    DcPopDC(&dc);
    return RENDER_DONE;
  }
  // The raster image record under everything else, in its own print
  // colour: the reference colour is not laid on the image.
  const tagSXFIMAGE& image = doc.m_SxfImage;
  if (drawer.drawSxfImage && doc.IsFigPrinted(&image.head)) {
    PrintPageRules imageRules = PrintPageRulesOf(env);
    imageRules.referenceOn = false;
    FigColor c = 0;
    if (doc.GetPrintPenColor(imageRules, image.head, &c) >= 0) drawer.drawSxfImage(image, &dc, c);
  }
  DcResetPens(&dc, 1);
  // Called once before the entities with true and once after them with false, the second time only
  // if rendering finished. Both calls run outside RenderScope, so the display background is not
  // the output's during them.
  if (env.paintPictures) env.paintPictures(doc, &dc, true);
  const int result = RenderToDC(doc, drawer, &dc, env);
  if (result == RENDER_DONE && env.paintPictures) env.paintPictures(doc, &dc, false);
  DcPopDC(&dc);
  return result;
}

}  // namespace tv
