/*
 * Converts the print settings to and from their fixed byte image and answers, per entity, which
 * pen and colour it prints with. The image functions walk a cursor through the fields, so both
 * must use the same order. GetPrintPenColor ties the rules together: it finds the pen, drops an
 * entity whose pen is not printed, then takes either the page's reference colour or the one
 * GetPrintColor picks.
 */
#include "cad/model/print_settings.h"

#include <cstring>

#include "cad/model/draw_doc.h"

namespace tv {

namespace {

// Little-endian field cursor over the record image.
class ImageWriter {
 public:
  // The cursor keeps no end pointer, so the caller's buffer must hold the sum of all writes.
  explicit ImageWriter(std::uint8_t* p) : p_(p) {}
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) *p_++ = static_cast<std::uint8_t>(v >> (8 * i));
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void F64(double d) {
    // Copying the bits into an integer and shifting them out gives the same byte order on any
    // host.
    std::uint64_t v;
    std::memcpy(&v, &d, sizeof v);
    for (int i = 0; i < 8; ++i) *p_++ = static_cast<std::uint8_t>(v >> (8 * i));
  }

 private:
  std::uint8_t* p_;
};

class ImageReader {
 public:
  explicit ImageReader(const std::uint8_t* p) : p_(p) {}
  std::uint32_t U32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(*p_++) << (8 * i);
    return v;
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  double F64() {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(*p_++) << (8 * i);
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
  }

 private:
  const std::uint8_t* p_;
};

}  // namespace

std::array<std::uint8_t, PRINTSET_IMAGE_SIZE> PrintSetImage(const tagPRINTSET& s) {
  std::array<std::uint8_t, PRINTSET_IMAGE_SIZE> out{};
  ImageWriter w(out.data());
  w.I32(s.method);
  w.I32(s.paper);
  w.I32(s.factor);
  w.I32(s.rotate);
  w.F64(s.moveX);
  w.F64(s.moveY);
  w.I32(s.fills);
  w.I32(s.orientation);
  w.I32(s.widthMode);
  w.I32(s.colorMode);
  w.I32(s.monochrome);
  w.I32(s.figureColors);
  for (std::uint32_t c : s.penColors) w.U32(c);
  // Entry 0 is left out, which makes the sizes add up: 56 bytes of scalars, 16 * 4 pen colours, 16
  // * 4 width colours and 17 * 8 widths are 320.
  for (std::size_t i = 1; i < s.widthColors.size(); ++i) w.U32(s.widthColors[i]);
  for (double d : s.penWidths) w.F64(d);
  return out;
}

// The caller must supply 320 readable bytes; the values are taken over without range checks.
tagPRINTSET PrintSetFromImage(const std::uint8_t* image) {
  tagPRINTSET s;
  ImageReader r(image);
  s.method = r.I32();
  s.paper = r.I32();
  s.factor = r.I32();
  s.rotate = r.I32();
  s.moveX = r.F64();
  s.moveY = r.F64();
  s.fills = r.I32();
  s.orientation = r.I32();
  s.widthMode = r.I32();
  s.colorMode = r.I32();
  s.monochrome = r.I32();
  s.figureColors = r.I32();
  for (std::uint32_t& c : s.penColors) c = r.U32();
  s.widthColors[0] = 0;
  for (std::size_t i = 1; i < s.widthColors.size(); ++i) s.widthColors[i] = r.U32();
  for (double& d : s.penWidths) d = r.F64();
  return s;
}

int GetPrintPen(const CDrawDoc& doc, const PrintPageRules& rules, int colorIndex) {
  const tagPRINTSET& s = doc.m_Native.printSettings;
  if (s.widthMode == 0 && s.colorMode == 0) return PRINT_NO_PEN;
  const auto& idx = rules.standardIndexes;
  // If two standard colours share a table index, the lower pen wins.
  for (int p = 0; p < PRINT_PENS; ++p)
    if (idx[static_cast<std::size_t>(p)] == colorIndex) return p;
  return PRINT_PEN_OTHER;
}

int IsPenPrinted(const CDrawDoc& doc, int pen) {
  const tagPRINTSET& s = doc.m_Native.printSettings;
  if (s.widthMode != 1 || pen < 0 || pen > PRINT_PEN_OTHER) return 1;
  return s.penWidths[static_cast<std::size_t>(pen)] == 0.0 ? 0 : 1;
}

int IsReferenceLayerForPrint(const CDrawDoc& doc, const PrintPageRules& rules, int layer) {
  if (!rules.referenceOn || layer < 0 || layer >= DOC_LAYERS) return 0;
  // Sixteen layers form a group, so layer 37 also depends on group 2.
  return (!doc.m_LayerGroups[layer / 16].editable || !doc.m_Layers[layer].editable) ? 1 : 0;
}

std::uint32_t GetPrintColor(const CDrawDoc& doc, int widthIndex, int pen, int colorIndex) {
  const tagPRINTSET& s = doc.m_Native.printSettings;
  // This case comes before the monochrome test, so colours chosen by width index stay as set even
  // in monochrome. A width index above 16 gives 0.
  if (s.colorMode == 0 && widthIndex >= 0)
    return widthIndex < static_cast<int>(s.widthColors.size())
               ? s.widthColors[static_cast<std::size_t>(widthIndex)]
               : 0;
  if (s.monochrome) return 0;
  // Pen 16 and PRINT_NO_PEN have no entry in penColors and go on to the colour table.
  if (!s.figureColors && pen >= 0 && pen < PRINT_PENS)
    return s.penColors[static_cast<std::size_t>(pen)];
  if (colorIndex < 0 || colorIndex >= static_cast<int>(doc.m_ColorTable.size())) return 0;
  const std::uint32_t c = doc.m_ColorTable[static_cast<std::size_t>(colorIndex)];
  // White would not show on paper, so it prints as black.
  return c == 0xFFFFFFu ? 0 : c;
}

int CDrawDoc::GetPrintPenColor(const PrintPageRules& rules, const tagFIGHEAD& head,
                               std::uint32_t* colour, int width) const {
  const int pen = GetPrintPen(*this, rules, head.color);
  // On -1 the caller's colour is left unwritten.
  if (!IsPenPrinted(*this, pen)) return -1;
  std::uint32_t c;
  if (IsReferenceLayerForPrint(*this, rules, head.layer)) {
    c = rules.referenceColor;
  } else {
    // A width of 0 means the entity's own line width.
    const int w = width != 0 ? width : head.lineWidth;
    c = GetPrintColor(*this, w, pen, head.color);
  }
  if (colour) *colour = c;
  return pen;
}

}  // namespace tv
