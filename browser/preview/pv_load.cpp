/*
 * Loads a file into a preview document by turning its extension into a type number and running the
 * reader for that number. Readers report a drawing they can't show through useShellImage, which
 * becomes icon content here. The fit functions then settle the extents, either from the drawn
 * records or from what the reader set. A native drawing that loads returns early; the other paths
 * end in a common tail that stores the write time and the home extents.
 */
#include "browser/preview/pv_load.h"

#include <algorithm>
#include <system_error>

#include "browser/preview/pv_plain_file.h"
#include "browser/preview/pv_readers.h"
#include "common/geometry/geo_measure.h"
#include "common/geometry/paper.h"

namespace lm {

namespace {

struct TypeRow {
  const char* ext;
  int type;
};

// Extensions are compared exactly and must be lower case. "jpg" and "jpeg" have different numbers
// because type 17 is first tried as a drawing, while 18 goes straight to picture content.
constexpr TypeRow kTypes[] = {
    {"tvd", 0},  {"tvb", 1},  {"pt", 4},   {"prm", 5},  {"wsn", 6},  {"qnz", 2},  {"nvd", 3},
    {"sfc", 14}, {"p21", 15}, {"dxf", 11}, {"jww", 7},  {"dwg", 12}, {"dwf", 13}, {"jwc", 9},
    {"jwk", 10}, {"jws", 8},  {"bmp", 16}, {"jpg", 17}, {"jpeg", 18}, {"gif", 19}, {"tif", 20},
    {"emf", 21}, {"wmf", 22}, {"png", 23}, {"txt", 28}, {"tvp", 31}, {"fkx", 32}};

// Strict comparisons reject a box without width or height as well as one with NaN.
bool Fits(const tagBLINE& r) { return r.p2.x > r.p1.x && r.p2.y > r.p1.y; }

// Treats the two corners as the ends of a line and lengthens it both ways, leaving a margin around
// the drawing.
void Grow(tagBLINE& r) { GeoExtendLineBothEnds(&r.p1, &r.p2, 0.01); }

std::optional<std::filesystem::file_time_type> WriteTime(const std::filesystem::path& p) {
  std::error_code ec;
  auto t = std::filesystem::last_write_time(p, ec);
  if (ec) return std::nullopt;
  return t;
}

}  // namespace

int PvFileTypeOf(std::string_view ext) {
  for (const auto& row : kTypes)
    if (ext == row.ext) return row.type;
  // Number 33 has no case in LoadPreview and so ends as icon content.
  return 33;
}

std::string PvExtensionLower(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext = name.substr(dot + 1);
  // Lowers just A to Z and leaves other bytes as they are, so UTF-8 text is not damaged.
  // "plan.v2.JWW" gives "jww".
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return ext;
}

// Does nothing unless the view is to fit the drawn records. If those give no usable box, the
// reader's extents come back without a margin.
void RefitExtents(PvDoc& doc, const PvLoadOptions& options) {
  if (!options.viewArea) return;
  const tagBLINE keep = doc.extent;
  doc.ComputeExtents();
  if (Fits(doc.extent)) Grow(doc.extent);
  else doc.extent = keep;
}

// Unlike RefitExtents, this adds the margin to the reader's own extents too when viewArea is off.
void FinishImport(PvDoc& doc, const PvLoadOptions& options) {
  if (doc.useShellImage) {
    // Records read before the failure are released, so an icon is not shown together with half a
    // drawing.
    doc.FreeAll();
    doc.content = PvContent::Icon;
    return;
  }
  if (options.viewArea) {
    const tagBLINE keep = doc.extent;
    doc.ComputeExtents();
    if (!Fits(doc.extent)) {
      doc.extent = keep;
      return;
    }
  }
  Grow(doc.extent);
}

void FinishDxf(PvDoc& doc) {
  if (doc.useShellImage) {
    doc.FreeAll();
    doc.content = PvContent::Icon;
    return;
  }
  doc.ComputeExtents();
  tagBLINE& r = doc.extent;
  const double w = r.p2.x - r.p1.x, h = r.p2.y - r.p1.y;
  // Widens a box that is flat in one direction, since Fits would reject it. A vertical line of
  // height 100 gets 70 on both sides, a width of 140.
  if (w == 0 && h != 0) {
    r.p1.x -= 0.7 * h;
    r.p2.x += 0.7 * h;
  } else if (h == 0 && w != 0) {
    r.p1.y -= 0.35 * w;
    r.p2.y += 0.35 * w;
  } else if (w == 0 && h == 0) {
    r.p1.x -= 148.5;
    r.p2.x += 148.5;
    r.p1.y -= 105;
    r.p2.y += 105;
  }
  if (Fits(r)) Grow(r);
  else PaperGetSize(4, &r);
  if (doc.dxfFlags[0] || doc.dxfFlags[1]) {
    static const char* const kSuffix[4] = {"/", "/B", "/P", "/BP"};
    // The two flags form an index: the first alone gives "/B", the second alone "/P", both "/BP".
    doc.versionSuffix = kSuffix[(doc.dxfFlags[0] ? 1 : 0) + (doc.dxfFlags[1] ? 2 : 0)];
  }
}

bool IsFileChanged(const PvDoc& doc) {
  const auto now = WriteTime(doc.path);
  if (!now || !doc.timeModified) return false;
  // Tests for difference rather than for newer, so a file put back with an older time counts as
  // changed.
  return *now != *doc.timeModified;
}

PvDoc LoadPreview(const std::filesystem::path& path, const PvLoadOptions& options, std::string* message) {
  PvDoc doc;
  // Set before any reader runs, because the JWW colour maps are derived from the background.
  doc.back = options.back;
  doc.path = path.string();
  doc.title = path.filename().string();
  if (path.has_parent_path()) {
    doc.folder = path.parent_path().string();
    doc.folder.push_back('/');
  }
  doc.fileType = PvFileTypeOf(PvExtensionLower(path));
  const int type = doc.fileType;

  if (type == 0 || type == 1) {
    // Taken before reading, so that a write during the load shows up as a change later.
    doc.timeModified = WriteTime(path);
    if (ReadNativeFile(doc, path)) {
      RefitExtents(doc, options);
      doc.home = doc.extent;
      // A negative paper number means the reader found none, and one is looked up from the
      // extents.
      if (doc.paper < 0) doc.paper = PaperFindPostcard(&doc.extent);
      return doc;
    }
    // The file could not be read: an empty, not-loaded document.
    PvDoc empty;
    // Carries over what describes the file and drops whatever the failed reader left in the
    // document.
    empty.back = doc.back;
    empty.path = doc.path;
    empty.title = doc.title;
    empty.folder = doc.folder;
    empty.fileType = type;
    doc = std::move(empty);
  }

  // Starting values for the readers below; a reader that sets no extents leaves the size of paper
  // 4.
  PaperGetSize(4, &doc.extent);
  doc.scale = 1.0;
  doc.useShellImage = false;
  switch (type) {
    case 0:
    case 1: {
      doc.notLoaded = true;
      // A file larger than a preview reads that is no drawing either shows
      // its icon with the mark, as the other readers' huge files do.
      std::error_code ec;
      const std::uintmax_t size = std::filesystem::file_size(path, ec);
      // A size that can't be read leaves the document marked as not loaded, without the too-large
      // mark.
      if (!ec && size > kPvMaxInputBytes) {
        doc.shortfall = PvShortfall::TooLarge;
        doc.content = PvContent::Icon;
      }
      break;
    }
    case 7:
    case 8:
      ReadJwwPreview(doc, path, type == 8);
      FinishImport(doc, options);
      break;
    case 9:
    case 10:
      ReadJwcPreview(doc, path);
      FinishImport(doc, options);
      break;
    case 14:
    case 15:
      ReadSxfPreview(doc, path, type == 14);
      FinishImport(doc, options);
      break;
    case 11:
      if (ReadDxfPreview(doc, path)) FinishDxf(doc);
      else if (message) *message = path.string() + "\nファイルを開けませんでした。";
      break;
    case 17:
      // A file this reader accepts is shown as a drawing; otherwise its leftovers are freed and it
      // is shown as a picture.
      if (ReadPirellPreview(doc, path)) {
        RefitExtents(doc, options);
        break;
      }
      doc.FreeAll();
      doc.content = PvContent::Picture;
      break;
    case 2:
      ReadQuonzPreview(doc, path, options);
      RefitExtents(doc, options);
      break;
    case 6:
      ReadWistanPreview(doc, path, options);
      break;
    case 5:
      ReadPrmPreview(doc, path);
      RefitExtents(doc, options);
      break;
    case 4:
      ReadPtPreview(doc, path);
      RefitExtents(doc, options);
      break;
    case 3:
      ReadNuvoPreview(doc, path);
      if (doc.useShellImage) doc.content = PvContent::Icon;
      RefitExtents(doc, options);
      break;
    case 32:
      ReadNotePreview(doc, path, options);
      if (doc.useShellImage) doc.content = PvContent::Icon;
      RefitExtents(doc, options);
      break;
    case 31:
      ReadPocketPreview(doc, path, true);
      if (doc.useShellImage) doc.content = PvContent::Icon;
      RefitExtents(doc, options);
      break;
    case 16:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
      doc.content = PvContent::Picture;
      break;
    case 28:
      doc.content = PvContent::PlainText;
      break;
    case 12:
    case 13:
      doc.content = PvContent::Outside;
      break;
    default:
      doc.content = PvContent::Icon;
      break;
  }
  doc.timeModified = WriteTime(path);
  // Stored after the fit, so home is the fitted view.
  doc.home = doc.extent;
  return doc;
}

}  // namespace lm
