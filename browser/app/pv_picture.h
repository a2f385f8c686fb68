#pragma once
// What a pane shows when its file holds no drawing the preview readers
// understand: a cached thumbnail, a picture, a bi-level TIFF, the image a
// DWG file carries, the first lines of a text file, or the file's icon.
#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

#include "browser/preview/pv_doc.h"

namespace lm {

struct PvPaneContent {
  QImage picture;  // null when none
  QString text;  // plain text (already decoded)
  QIcon icon;  // the file's icon when nothing else could be shown
  bool hasIcon = false;
  bool HasPicture() const { return !picture.isNull(); }
};

struct PvContentEnv {
  int paneSquare = 256;  // the smaller side of a pane in pixels
  int paneHeight = 256;
  int panes = 1;  // the layout's pane count
  int dwgView = 0, dwgCom = 0;  // Files\DWG_View, Files\DWG_Com
  std::function<bool(const std::string& lowerExt)> isTextExtension;
};

// Fills what the pane shows for a document whose content is not a drawing,
// and the caption texts it adds (image size, DWG version).
PvPaneContent LoadPaneContent(PvDoc& doc, const PvContentEnv& env);

// The thumbnail the desktop keeps for a file (the freedesktop cache under
// $XDG_CACHE_HOME/thumbnails): the smallest cached size of at least edge
// pixels, else the largest one; taken only when its Thumb::URI names the
// file and its Thumb::MTime equals the file's modification time.  Null when
// there is none.
QImage GetThumbnail(const QString& path, int edge);
// The cache file of a size folder ("normal", "large" ...) for a path.
QString ThumbnailPath(const QString& path, const QString& sizeFolder);

// A picture decoded at most maxSize (aspect kept); null when it cannot be
// read.
QImage LoadPicture(const QString& path, QSize maxSize);
// A metafile drawn at most maxSize through the SVG renderer: ".emf" files
// converted by libemf2svg, ".wmf" files by libwmf's wmf2svg program; null
// when it cannot be read or the converter is missing.
QImage LoadMetafile(const QString& path, QSize maxSize);
bool MetafileSupported(bool wmf);
// A bi-level TIFF through libtiff; null when it is no such file.
QImage LoadMonochromeTiff(const QString& path);
// The file's icon from the desktop's icon theme by its type.
QIcon FileIcon(const QString& path);

// A model text (UTF-8 when valid, else CP932) as a QString.
QString PvText(const std::string& s);

}  // namespace lm
