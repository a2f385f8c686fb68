#pragma once
// Pictures of the view in the running program: the ".bmp", ".jpg/.jpeg",
// ".gif" and ".emf" files of the save hub, the ".svg" and ".htm/.html"
// pages with the "WEB" settings, and コピー (57634), which puts the view on
// the clipboard as a bitmap or, with "Copy_Type" 2, as a metafile.
#include <cstdint>
#include <filesystem>
#include <vector>

#include <QImage>
#include <QRect>

#include "cad/output/image/picture_export.h"
#include "common/geometry/geo.h"

namespace tv {

class CDrawApp;
class CDrawView;

// The image page's settings ("Papers" keys).
ImageExportOptions ImageOptionsOf(CDrawApp& app);

// The view's pixels a copy takes: its client area or, with whole and the
// whole paper in the window, the paper's rectangle one pixel wider and
// higher.
QRect GetCopyRect(CDrawView* view, bool whole);

// The picture of modes 1 and 2 (and 0: the view's pixels); resolution in
// pixels per metre.  A view that is not shown (a program driven unseen)
// has no window: mode 0 draws the paper like the screen at the screen's
// resolution, mode 1 counts the paper as the window.  False when the
// picture is too large to make.
bool ExportPictureImage(CDrawView* view, const ImageExportOptions& o, QImage* out, int* resolution);

// The files; false after the message (910, 663, 664, 478).
bool ExportBitmapFile(CDrawView* view, const std::filesystem::path& path, const ImageExportOptions& o);
bool ExportJpegOrImage(CDrawView* view, const std::filesystem::path& path, bool jpeg,
                       const ImageExportOptions& o);
bool ExportMetafileFile(CDrawView* view, const std::filesystem::path& path, const ImageExportOptions& o);

// The metafile of a world rectangle of the view drawn into size pixels
// (white points at its corners); emfColour as "Emf_Color".  Empty for a
// size of less than 2 x 2 pixels.  The file and the clipboard take the
// view's window, or the paper at the screen's resolution when the view is
// not shown.
std::vector<std::uint8_t> MetafileOfView(CDrawView* view, const tagBLINE& world, QSize size,
                                         int emfColour);

// "Emf_Color" of the program (0 before the wiring is installed).
int PictureEmfColour();

// コピー: the whole view on the clipboard, as a bitmap (note 954) or, with
// copyType 2, as a metafile with its PNG (note 955); 786 when the
// clipboard refuses.
bool CopyViewToClipboard(CDrawView* view, CDrawApp& app, int copyType);

// Registers the types and the view's コピー; calling it again moves the
// file types to the new view.
void InstallPictureExportWiring(CDrawView* view, CDrawApp& app);

}  // namespace tv
