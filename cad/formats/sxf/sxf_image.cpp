/*
 * Keeps the drawing's single raster image, doc.m_SxfImage: loads it, converts it from and to a
 * polyline in a specially named group, draws it and edits its frame. With y upward and no
 * rotation, corners 0 to 3 run lower left, lower right, upper right, upper left, and corner 4
 * repeats corner 0. Width, height, angle and the rotated flag are derived from the corners, so
 * every change to a corner here ends in SxfImageUpdateFrame. Reading a drawing turns the group
 * into the record and retires its entities; saving builds the group and polyline again from the
 * record.
 */
#include "cad/formats/sxf/sxf_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <vector>

#include "cad/engine/draw_context.h"
#include "cad/engine/line_types.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/res/res.h"
#include "platform/cp932.h"
#include "platform/error_report.h"

namespace tv {

namespace {

namespace fs = std::filesystem;
constexpr double kRad = std::numbers::pi / 180;

// Rows hold one bit per pixel and are padded to whole 4-byte words: 33 pixels give (33 + 31) / 32
// = 2 words, so 8 bytes.
std::size_t RowBytes(int width) { return static_cast<std::size_t>((width + 31) / 32) * 4; }

void Report(const SxfImageReport& report, const std::string& text) {
  if (report) report(text);
  else cw::ReportError(text);
}

}  // namespace

// The resource text becomes UTF-8 before the path goes in, so the path has to be UTF-8 already.
// Placeholders are replaced by hand, and a text without them is returned as it is.
std::string SxfImageMessage(int id, const std::string& path) {
  std::string text = cw::Cp932ToUtf8(std::string(res::StringCp932(static_cast<unsigned>(id))));
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, path);
  const std::size_t d = text.find("%d");
  if (d != std::string::npos) text.replace(d, 2, "1");
  return text;
}

// Reads corners 0, 1 and 3 only; corners (0,0) and (3,4) as the first two give width 5 and an
// angle of about 53.13 degrees. Angles within 0.001 degree of zero count as unrotated, which lets
// SxfImageDrawRecord show the pixels. The state is set to 1 whatever it was before.
void SxfImageUpdateFrame(tagSXFIMAGE* image) {
  const tagBPOINT* c = image->corners;
  image->width = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y);
  image->height = std::hypot(c[3].x - c[0].x, c[3].y - c[0].y);
  image->angle = std::atan2(c[1].y - c[0].y, c[1].x - c[0].x) / kRad;
  image->rotated = std::fabs(image->angle) > 0.001 ? 1 : 0;
  image->corners[4] = image->corners[0];
  image->head.state = 1;
}

void SxfImageSetFrame(tagSXFIMAGE* image, const tagBPOINT& topLeft, double width, double height,
                      double angle) {
  // The second direction is the first turned 90 degrees clockwise, leading from the top edge to
  // the bottom one. Top left (10,50), width 30, height 20 and angle 0 give corners (10,30),
  // (40,30), (40,50) and (10,50).
  const double a = angle * kRad, down = (angle - 90) * kRad;
  tagBPOINT* c = image->corners;
  c[3] = topLeft;
  c[0] = {topLeft.x + height * std::cos(down), topLeft.y + height * std::sin(down)};
  c[1] = {c[0].x + width * std::cos(a), c[0].y + width * std::sin(a)};
  c[2] = {topLeft.x + width * std::cos(a), topLeft.y + width * std::sin(a)};
  c[4] = c[0];
  SxfImageUpdateFrame(image);
}

// Returns 1 when the record holds an image or at least its frame, otherwise 0. A given frame
// survives a missing or unreadable file, so the outline and file name stay with the drawing;
// without a frame, such a failure empties the record.
int SxfImageLoad(CDrawDoc& doc, const std::string& name, const fs::path& folder,
                 const tagFIGPOLY* frame, const SxfImagePlace& place, const SxfImageReport& report) {
  tagSXFIMAGE& img = doc.m_SxfImage;
  // The former image is given up before anything is checked, so a failed load does not bring it
  // back.
  SxfImageFreeRecord(&img);
  img.reserved = 1;
  if (name.empty()) return 0;
  img.fileName = name;
  // The name as data: relative to the drawing's folder, absolute as given.
  fs::path file(cw::Cp932ToUtf8(name));
  if (file.is_relative() && !folder.empty()) file = folder / file;
  const std::string shown = file.string();

  if (frame) {
    img.head = frame->head;
    const std::size_t n = FigArrayCount(frame->nPoints, frame->points);
    for (std::size_t k = 0; k < 5 && k < n; ++k) img.corners[k] = frame->points[k];
    // The polyline runs round the rectangle the other way, so its points 1 and 3 change places;
    // AttachSxfImagesForSave makes the same swap in reverse.
    std::swap(img.corners[1], img.corners[3]);
    SxfImageUpdateFrame(&img);
  }
  std::error_code ec;
  // The error_code form does not throw for a path that cannot be examined; that case is reported
  // as a missing file.
  if (!fs::exists(file, ec)) {
    Report(report, SxfImageMessage(kSxfImageMissing, shown));
    if (!frame) SxfImageFreeRecord(&img);
    return frame ? 1 : 0;
  }
  const int err = SxfImageLoadTiff(file, &img);
  if (err) {
    Report(report, SxfImageMessage(err, shown));
    if (!frame) {
      SxfImageFreeRecord(&img);
      return 0;
    }
    return 1;
  }
  if (!frame) {
    // Pixels per inch to millimetres: 1200 pixels at a resolution of 300 give 101.6. The one
    // resolution serves both directions.
    const double w = img.pixelWidth * 25.4 / img.resolution;
    const double h = img.pixelHeight * 25.4 / img.resolution;
    SxfImageSetFrame(&img, place.topLeft, w, h, 0);
    img.head.layer = static_cast<std::uint8_t>(place.layer & 255);
    img.head.subfig = place.subfig;
    img.head.link = 0;
    img.head.color = 6;
    img.head.lineType = 0;
    img.head.lineWidth = 1;
    img.head.state = 1;
  }
  return 1;
}

// Returns how many live raster groups were found, including those without a usable frame. There is
// only one image record, so each group with a frame replaces what an earlier one loaded.
int AttachSxfImagesFromFile(CDrawDoc& doc, const std::string& path, const SxfImageReport& report) {
  const fs::path folder = fs::path(path).parent_path();
  const std::size_t prefix = std::strlen(kSxfRasterGroup);
  int found = 0;
  for (int g = 0; g < doc.m_Groups.Count(); ++g) {
    tagFIGGROUP& group = doc.m_Groups[g];
    if (group.state < 0 || !group.name || !group.name.view().starts_with(kSxfRasterGroup)) continue;
    // The kinds and indexes are parallel arrays; the shorter one sets the limit, so a mismatch
    // cannot read past either.
    const std::size_t members = std::min(group.memberKinds.size(), group.memberIndexes.size());
    int frameIndex = -1;
    for (std::size_t m = 0; m < members && frameIndex < 0; ++m) {
      if (group.memberKinds[m] != FIG_POLYLINE) continue;
      const tagFIGPOLY* p = doc.m_Polylines.Find(group.memberIndexes[m]);
      if (p && p->head.state >= 0 && FigArrayCount(p->nPoints, p->points) == 5)
        frameIndex = group.memberIndexes[m];
    }
    // Files keep membership in the entities' links only.
    const int link = g + 1;
    for (int i = 0, n = doc.m_Polylines.Count(); i < n && frameIndex < 0; ++i) {
      const tagFIGPOLY& p = doc.m_Polylines[i];
      if (p.head.state >= 0 && p.head.link == link && FigArrayCount(p.nPoints, p.points) == 5)
        frameIndex = i;
    }
    ++found;
    if (frameIndex >= 0) {
      // Taken as a copy, so the frame does not depend on the document's polyline storage while the
      // load changes the document.
      const tagFIGPOLY frame = doc.m_Polylines[frameIndex];
      SxfImageLoad(doc, std::string(group.name.view().substr(prefix)), folder, &frame,
                   SxfImagePlace{}, report);
      // The record took the frame's whole head, including its link to the group that is retired
      // below.
      doc.m_SxfImage.head.link = 0;
    }
    for (std::size_t m = 0; m < members; ++m) {
      const int kind = group.memberKinds[m], index = group.memberIndexes[m];
      if (kind == FIG_POLYLINE && doc.m_Polylines.Has(index)) {
        // The polyline's segment lines go with it.
        doc.m_Polylines[index].head.state = -1;
      } else {
        doc.SetFigState(index, kind, -1);
      }
    }
    // Catches the polylines that belong by link but are not in the member list, as after the
    // fallback search above.
    for (int i = 0, n = doc.m_Polylines.Count(); i < n; ++i) {
      tagFIGPOLY& p = doc.m_Polylines[i];
      if (p.head.state < 0 || p.head.link != link) continue;
      p.head.state = -1;
    }
    for (int i = 0, n = doc.m_Lines.Count(); i < n; ++i)
      if (doc.m_Lines[i].head.link == link) doc.m_Lines[i].head.state = -1;
    group.state = -1;
  }
  return found;
}

// Returns the index of the new frame polyline, or -1 when there is no live image with a file name
// or the group or polyline could not be made.
int AttachSxfImagesForSave(CDrawDoc& doc) {
  tagSXFIMAGE& img = doc.m_SxfImage;
  if (!SxfImageIsLive(&img) || !img.fileName || img.fileName.empty()) return -1;
  const std::string name = std::string(kSxfRasterGroup) + img.fileName.str();
  const int link = doc.NewNamedGroup(name.c_str(), "");
  if (link <= 0) return -1;
  tagFIGPOLY poly;
  FigInitPolyline(&poly);
  poly.head = img.head;
  poly.head.state = 1;
  poly.head.link = link;
  poly.firstSegment = -1;
  tagBPOINT pts[5];
  // The swap works on a copy, so the record keeps its own corner order. Closing the outline gives
  // the five points that AttachSxfImagesFromFile looks for.
  std::copy(img.corners, img.corners + 5, pts);
  std::swap(pts[1], pts[3]);
  pts[4] = pts[0];
  const int index = doc.AppendPolyline(5, &poly, pts);
  if (index < 0) return -1;
  FigGroupAddMember(FIG_POLYLINE, doc.GetGroupByNumber(link), index);
  return index;
}

// fileName may be null, and is written only when the result is true.
bool SxfImageGroupName(const CDrawDoc& doc, int groupIndex, std::string* fileName) {
  const tagFIGGROUP* g = doc.m_Groups.Find(groupIndex);
  const std::size_t prefix = std::strlen(kSxfRasterGroup);
  if (!g || g->state < 0 || !g->name || !g->name.view().starts_with(kSxfRasterGroup)) return false;
  if (fileName) *fileName = g->name.view().substr(prefix);
  return true;
}

// ---- drawing --------------------------------------------------------------------------------

namespace {

// Holds the scaled pixels of the visible part only, with the values they were made from. A redraw
// with the same image, position and clip reuses them.
struct SampleCache {
  const std::uint8_t* bits = nullptr;
  std::size_t size = 0;
  int pw = 0, ph = 0;
  DevRect full, visible;
  std::vector<std::uint32_t> pixels;
};
thread_local SampleCache t_cache;

}  // namespace

// Clears the calling thread's cache only. The cache knows the bits by address and size, not by
// content, so bits changed in place go unnoticed until it is dropped.
void SxfImageDropCache() { t_cache = SampleCache{}; }

void SxfImageDrawRecord(const tagSXFIMAGE& image, DrawContext* dc, std::uint32_t frameColour) {
  if (!dc || !dc->output.current || !SxfImageIsLive(&image)) return;
  const bool loaded = !image.bits.empty() && image.pixelWidth > 0 && image.pixelHeight > 0 &&
                      image.bits.size() >= RowBytes(image.pixelWidth) *
                                               static_cast<std::size_t>(image.pixelHeight);
  // Sampling handles upright images only; a rotated image, or one with too few bits for its size,
  // is shown as its outline.
  if (!loaded || image.rotated) {
    DcSelectPen(image.head.lineType, image.head.lineWidth, frameColour, dc);
    DcDrawPolyline(dc, 4, image.corners);
    return;
  }
  const DevPoint tl = DcWorldToDevice(dc, &image.corners[3]);
  const double dw = DcWorldToDeviceLengthExact(dc, image.width);
  const double dh = DcWorldToDeviceLengthExact(dc, image.height);
  // The negated tests also turn away NaN, and the upper limit keeps the rounded sizes within int.
  if (!(dw >= 1) || !(dh >= 1) || dw > 1e7 || dh > 1e7) return;
  const DevRect full{tl.x, tl.y, tl.x + static_cast<int>(std::lround(dw)),
                     tl.y + static_cast<int>(std::lround(dh))};
  const DevRect& clip = dc->mapping.dev;
  const DevRect vis{std::max(full.left, clip.left), std::max(full.top, clip.top),
                    std::min(full.right, clip.right), std::min(full.bottom, clip.bottom)};
  if (vis.left >= vis.right || vis.top >= vis.bottom) return;
  const int vw = vis.right - vis.left, vh = vis.bottom - vis.top;
  SampleCache& c = t_cache;
  if (c.bits != image.bits.data() || c.size != image.bits.size() || c.pw != image.pixelWidth ||
      c.ph != image.pixelHeight || !(c.full == full) || !(c.visible == vis)) {
    // Emptied first and given its key only after the pixels are filled, so a failed allocation
    // leaves no match and the next draw tries again.
    c = SampleCache{};
    try {
      c.pixels.resize(static_cast<std::size_t>(vw) * static_cast<std::size_t>(vh));
    } catch (const std::bad_alloc&) {
      return;
    }
    const std::size_t rowBytes = RowBytes(image.pixelWidth);
    // Each device pixel takes the image pixel under its centre. With 100 image pixels over 50
    // device pixels the factor is 2, so device column 0 reads column 1 and column 49 reads column
    // 99.
    const double sx = static_cast<double>(image.pixelWidth) / (full.right - full.left);
    const double sy = static_cast<double>(image.pixelHeight) / (full.bottom - full.top);
    std::vector<int> cols(static_cast<std::size_t>(vw));
    for (int x = 0; x < vw; ++x)
      cols[static_cast<std::size_t>(x)] =
          std::min(image.pixelWidth - 1, static_cast<int>((vis.left + x - full.left + 0.5) * sx));
    for (int y = 0; y < vh; ++y) {
      const int row =
          std::min(image.pixelHeight - 1, static_cast<int>((vis.top + y - full.top + 0.5) * sy));
      const std::uint8_t* src = image.bits.data() + rowBytes * static_cast<std::size_t>(row);
      std::uint32_t* dst = c.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(vw);
      for (int x = 0; x < vw; ++x) {
        const int col = cols[static_cast<std::size_t>(x)];
        // The leftmost pixel is the highest bit and a set bit is black: column 10 is in byte 1,
        // shifted down by 5.
        const bool black = (src[col >> 3] >> (7 - (col & 7))) & 1;
        dst[x] = black ? 0x000000u : 0xFFFFFFu;
      }
    }
    c.bits = image.bits.data();
    c.size = image.bits.size();
    c.pw = image.pixelWidth;
    c.ph = image.pixelHeight;
    c.full = full;
    c.visible = vis;
  }
  dc->output.current->Image(vis, c.pixels.data(), vw, vh, vw);
}

// ---- frame edits ----------------------------------------------------------------------------

void SxfImageMoveBy(tagSXFIMAGE* image, const tagBPOINT& d) {
  for (tagBPOINT& p : image->corners) {
    p.x += d.x;
    p.y += d.y;
  }
  SxfImageUpdateFrame(image);
}

// The opposite corner stays fixed, and the two neighbours move along their own sides so the frame
// remains a rectangle at its angle. With corners (0,0), (30,0), (30,20), (0,20), moving corner 2
// to (45,10) puts corner 3 at (0,10) and corner 1 at (45,0).
void SxfImageResizeCorner(tagSXFIMAGE* image, int corner, const tagBPOINT& p) {
  if (corner < 0 || corner > 3) return;
  tagBPOINT* c = image->corners;
  const int opposite = (corner + 2) % 4;
  const int n1 = (corner + 1) % 4, n2 = (corner + 3) % 4;
  const tagBPOINT o = c[opposite];
  // The feet of p on the two sides through the fixed corner.
  auto foot = [&](const tagBPOINT& along) {
    const double ex = along.x - o.x, ey = along.y - o.y;
    const double len2 = ex * ex + ey * ey;
    // A side of no length gives no direction to project on, so that neighbour stays where it is.
    if (!(len2 > 0)) return along;
    const double t = ((p.x - o.x) * ex + (p.y - o.y) * ey) / len2;
    return tagBPOINT{o.x + t * ex, o.y + t * ey};
  };
  const tagBPOINT a = foot(c[n1]), b = foot(c[n2]);
  c[n1] = a;
  c[n2] = b;
  c[corner] = p;
  c[4] = c[0];
  SxfImageUpdateFrame(image);
}

// Returns 0 when all values are usable, otherwise the position of the first bad argument, counted
// from 1. Limits themselves are refused, and each test is written as a negation so that NaN fails
// too.
int SxfImageCheckValues(double width, double height, double x, double y, double angle) {
  if (!(width > 0 && width < 1e6)) return 1;
  if (!(height > 0 && height < 1e6)) return 2;
  if (!(x > -1e6 && x < 1e6)) return 3;
  if (!(y > -1e6 && y < 1e6)) return 4;
  if (!(angle > -360 && angle < 360)) return 5;
  return 0;
}

}  // namespace tv
