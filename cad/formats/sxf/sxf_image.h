#pragma once
// The drawing's scanned-plan image (tagSXFIMAGE, cad/model/sxf_image.h):
// reading a bi-level TIFF through libtiff, placing it, the "$$RASTER$$"
// group that carries it in ".tvd" and ".sfc" files, drawing it, and the
// edits of its frame.
//
// The loaded picture is kept top row first, one bit per pixel (1 black),
// most significant bit leftmost, each row ((width + 31) / 32) * 4 bytes.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "cad/model/sxf_image.h"
#include "common/geometry/geo.h"

namespace tv {

class CDrawDoc;
class DrawContext;

// The largest picture: A0 at 400 dpi, either way round.
inline constexpr int kSxfImageLongSide = 18724;
inline constexpr int kSxfImageShortSide = 13244;

// Message ids of the loader (each with the path as "%s").
inline constexpr int kSxfImageNotMono = 847;
inline constexpr int kSxfImageNoDpi = 848;
inline constexpr int kSxfImageNoSize = 849;
inline constexpr int kSxfImageNoMemory = 942;  // "%s" and "#%d"
inline constexpr int kSxfImageBadLine = 943;
inline constexpr int kSxfImageCannotOpen = 944;
inline constexpr int kSxfImageTooLarge = 987;
inline constexpr int kSxfImageMissing = 924;

// The group name prefix of the image's frame in files.
inline constexpr const char* kSxfRasterGroup = "$$RASTER$$";

// Reads the TIFF into the record's picture, pixel size and resolution.
// 0 on success, else a message id above (nothing of the record changes
// then).  Only a regular file is opened, for reading; the tags and the size
// limit are checked before anything is allocated; libtiff's messages are
// caught for this open only.  Uncompressed, CCITT G3/G4 and PackBits strips
// are read.
int SxfImageLoadTiff(const std::filesystem::path& path, tagSXFIMAGE* image);

// The message of an id for a path (UTF-8), as the user sees it.
std::string SxfImageMessage(int id, const std::string& path);

// Reports a message (UTF-8).  Unset: the program's error reporter.
using SxfImageReport = std::function<void(const std::string& text)>;

// Where a new image goes: the top-left corner (insertion without frame).
struct SxfImagePlace {
  tagBPOINT topLeft{0, 0};
  int layer = 0;
  int subfig = 0;
};

// Width, height, angle and the rotated flag from the corners; state 1.
void SxfImageUpdateFrame(tagSXFIMAGE* image);

// Loads name (as given; a relative name resolved against folder) into the
// document's image.  With a frame (five points, from a "$$RASTER$$" group)
// its head and corners are kept even when the file cannot be read; without
// one the image is placed at place at its size in millimetres.  1 when an
// image is present afterwards.
int SxfImageLoad(CDrawDoc& doc, const std::string& name, const std::filesystem::path& folder,
                 const tagFIGPOLY* frame, const SxfImagePlace& place,
                 const SxfImageReport& report = {});

// After reading a drawing from path: every "$$RASTER$$" group becomes the
// image (a later one replaces an earlier one); the groups and their members
// are deleted.  The number of such groups.
int AttachSxfImagesFromFile(CDrawDoc& doc, const std::string& path,
                            const SxfImageReport& report = {});
// Before a save: the image's frame as a polyline in a new group
// "$$RASTER$$<name>" (the caller removes both afterwards, e.g. with an
// EntityCheckpoint).  The polyline's index, or -1 when there is no image.
int AttachSxfImagesForSave(CDrawDoc& doc);

// For the SXF writer: the name of an image group and its frame polyline,
// when group g is one.
bool SxfImageGroupName(const CDrawDoc& doc, int groupIndex, std::string* fileName);

// Drawing: the picture when it is loaded and not rotated (only the visible
// part, sampled to device pixels, the samples kept until the view or the
// image changes), the frame as four lines otherwise.
void SxfImageDrawRecord(const tagSXFIMAGE& image, DrawContext* dc, std::uint32_t frameColour);
// Forgets the kept samples (tests, benchmarks).
void SxfImageDropCache();

// The edits of the frame: every corner moved by d; corner k (0-3) moved to
// p keeping a rectangle at the same angle (its neighbours slide along the
// sides through the opposite corner).
void SxfImageMoveBy(tagSXFIMAGE* image, const tagBPOINT& d);
void SxfImageResizeCorner(tagSXFIMAGE* image, int corner, const tagBPOINT& p);
// Width, height and top-left kept, the frame turned about the top-left
// corner to angle degrees.
void SxfImageSetFrame(tagSXFIMAGE* image, const tagBPOINT& topLeft, double width, double height,
                      double angle);

// The values of the attribute dialog, checked: 0 < width, height < 1e6,
// -1e6 < x, y < 1e6, -360 < angle < 360.  0 when fine, else the index of
// the first bad field (1 width, 2 height, 3 x, 4 y, 5 angle).
int SxfImageCheckValues(double width, double height, double x, double y, double angle);

}  // namespace tv
