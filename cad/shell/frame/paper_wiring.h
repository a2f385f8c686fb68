#pragma once
// Paper, scale and units in the running program: the dialogs of the paper
// commands, the settings they keep ("Layer_Scale", "All_Scale",
// "Copy_Type", the decimal digits), the view's paper after a change, and
// the area copy onto the clipboard.
//
// The clipboard is reached through ClipboardPort (QClipboard in the
// program; tests put their own).  The picture of the area comes from
// ExportBitmap / ExportMetafile: the view's own pixels of the area, or the
// area drawn anew as a metafile (with its picture).
#include <functional>
#include <cstdint>
#include <memory>
#include <vector>

#include <QImage>
#include <QRect>

class QWidget;

namespace tv {

class CDrawApp;
class CDrawView;

class ClipboardPort {
 public:
  virtual ~ClipboardPort() = default;
  // Empties the clipboard and puts the image on it; false when the
  // clipboard could not be opened.
  virtual bool SetImage(const QImage& image) = 0;
  // Empties the clipboard and puts a metafile on it ("image/emf" and
  // "image/x-emf") with its picture as PNG.  The default puts the picture
  // alone.
  virtual bool SetMetafile(const std::vector<std::uint8_t>& emf, const QImage& picture) {
    (void)emf;
    return SetImage(picture);
  }
};

// The program's clipboard (QGuiApplication::clipboard()).
std::unique_ptr<ClipboardPort> MakeSystemClipboardPort();
// The port the area copy uses; null restores the program's clipboard.
void SetClipboardPort(std::unique_ptr<ClipboardPort> port);
ClipboardPort& CurrentClipboardPort();

// The picture of the view's pixel rectangle for the clipboard (a bitmap,
// or the metafile's picture); false when there is nothing to take.
bool ExportBitmap(CDrawView* view, const QRect& pixels, QImage* out);
bool ExportMetafile(CDrawView* view, const QRect& pixels, QImage* out);
// The same metafile with its records (null emf: the picture alone).
bool ExportMetafile(CDrawView* view, const QRect& pixels, QImage* out, std::vector<std::uint8_t>* emf);

void InstallPaperWiring(CDrawView* view, CDrawApp& app, QWidget* parent);

}  // namespace tv
