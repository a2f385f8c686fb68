#pragma once
// The check overlay: review marks of the drawing-check program read from a
// ".qnz" file (cad/formats/check_overlay.h) and shown over the drawing
// (lines and polylines with optional arrowheads, circles and arcs, texts),
// plus the header texts copied from the checked drawing's summary.  The
// document holds it beside the file it came from (DocFileInfo::overlay); it
// is never saved with the drawing and goes with the next drawing loaded.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cad/model/fig_records.h"
#include "cad/model/org_records.h"

namespace tv {

// Arrowhead size of an arrow line: 1.0 for a width of at least 1.8, else
// 0.5.
inline double OverlayArrowSize(double width) { return width >= 1.8 ? 1.0 : 0.5; }

struct OverlayLine {
  double width = 0;
  std::uint8_t startArrow = 0;
  std::uint8_t endArrow = 0;
  double arrowSize = 0.5;  // of the arrowheads at the flagged ends
  tagBLINE line{};
};

struct OverlayPolyline {
  double width = 0;
  std::uint8_t startArrow = 0;
  std::uint8_t endArrow = 0;
  double arrowSize = 0.5;
  std::vector<tagBPOINT> points;
};

struct OverlayCircle {
  double width = 0;
  tagBCIRC circ{};
};

struct OverlayText {
  std::uint8_t hAlign = 0;
  std::uint8_t vAlign = 0;
  tagBPOINT pos{};
  double angle = 0;
  FigString text;  // CP932; null when the file gave none
  double width = 0;  // measured with the overlay's text format
};

// Header texts: folder and file name of the ".qnz", title, subtitle,
// author, creation time, last-saved time, last saved by, file size,
// revision count (UTF-8 for the two path parts, CP932 for the rest).
enum OverlayHeader : int {
  OVERLAY_FOLDER = 0,
  OVERLAY_FILE_NAME,
  OVERLAY_TITLE,
  OVERLAY_SUBTITLE,
  OVERLAY_AUTHOR,
  OVERLAY_CREATED,
  OVERLAY_SAVED,
  OVERLAY_SAVED_BY,
  OVERLAY_FILE_SIZE,
  OVERLAY_REVISION,
  OVERLAY_HEADER_SIZE = 11
};

struct CheckOverlay {
  std::vector<OverlayLine> lines;
  std::vector<OverlayPolyline> polylines;
  std::vector<OverlayCircle> circles;
  std::vector<OverlayText> texts;
  std::array<std::string, OVERLAY_HEADER_SIZE> header;
  std::string drawingPath;  // absolute (UTF-8)
  std::string sourcePath;  // the ".qnz" file (UTF-8)
  std::uint8_t major = 0, minor = 0;  // format version read
  // Highlighter strokes: 0 none; negative: the file holds strokes that
  // this platform has no ink component to show.
  int highlighter = 0;
  // The style the texts are drawn and measured with.
  tagTEXTFORMAT textFormat;
  // The box of every element (valid when Count() > 0).
  tagBPOINT extMin{}, extMax{};

  std::size_t Count() const {
    return lines.size() + polylines.size() + circles.size() + texts.size();
  }
};

// Fills a text format with the overlay's text style: height = width =
// size, no spacing, horizontal, the face, weight 700 when bold else 400.
inline void OverlayInitTextFormat(tagTEXTFORMAT* f, double size, bool bold, bool italic,
                                  const LOGFONTA& face) {
  *f = tagTEXTFORMAT{};
  f->state = 1;
  f->height = f->width = size;
  f->spacing = 0;
  f->direction = 0;
  f->font = face;
  f->font.lfWeight = bold ? 700 : 400;
  f->font.lfItalic = italic ? 1 : 0;
}

// A text sub-record for an overlay text (format 0: the caller passes the
// overlay's format wherever one is asked for).
inline tagTEXTATTR OverlayTextAttr(const OverlayText& t, bool withAlignment = true) {
  tagTEXTATTR a;
  a.pos = t.pos;
  a.angle = t.angle;
  a.text = t.text;
  a.width = t.width;
  a.lineSpacing = -1;
  if (withAlignment) {
    a.hAlign = t.hAlign;
    a.vAlign = t.vAlign;
  }
  return a;
}

}  // namespace tv
