/*
 * Picks what a pane shows for a file without a drawing and turns it into a QImage, a text or an
 * icon. LoadPaneContent leads: it branches on the document's file type, tries the sources for that
 * type in turn and stops at the first that gives something, with the icon as last resort. The
 * loaders signal failure by a null image, so each step can test HasPicture() and go on. Besides
 * the returned content, the document itself is changed: its extent, caption texts and shortfall
 * are written here, so captions have to be built after the call.
 */
#include "browser/app/pv_picture.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QStandardPaths>
#include <QStyle>
#include <QUrl>
#include <algorithm>

#include "browser/preview/pv_dwg.h"
#include "browser/preview/pv_load.h"
#include "browser/preview/pv_plain_file.h"
#include "browser/preview/pv_text.h"
#include "cad/formats/sxf/sxf_image.h"
#include "platform/cp932.h"
#include "platform/temp_dir.h"

#ifdef CW_HAVE_EMF2SVG
#include <emf2svg.h>
#endif

namespace lm {

namespace {

QString SizeText(QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

// An unset and an empty XDG_CACHE_HOME are treated alike: both come back as an empty string and
// lead to .cache in the home folder.
QString CacheRoot() {
  QString base = qEnvironmentVariable("XDG_CACHE_HOME");
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.cache");
  return base + QStringLiteral("/thumbnails");
}

// An empty pixel vector gives a null image, which callers see as "no picture".
QImage FromDib(const PvDib& dib) {
  const std::vector<std::uint32_t> argb = dib.ToArgb();
  if (argb.empty()) return {};
  QImage img(dib.width, dib.height, QImage::Format_RGB32);
  // The row number is widened to size_t before the multiplication, so the offset into a large
  // image is not computed in int.
  for (int y = 0; y < dib.height; ++y)
    std::copy_n(argb.data() + static_cast<std::size_t>(y) * dib.width, dib.width,
                reinterpret_cast<std::uint32_t*>(img.scanLine(y)));
  return img;
}

// A given callback replaces the built-in rule completely: "txt" is then text only if the callback
// says so.
bool IsText(const PvContentEnv& env, const std::string& ext) {
  return env.isTextExtension ? env.isTextExtension(ext) : ext == "txt";
}

// Thumbnail, then text, then picture, then the icon.
void OtherFile(PvDoc& doc, const PvContentEnv& env, PvPaneContent& c, bool thumbnail) {
  const QString path = QString::fromStdString(doc.path);
  // The requested edge is held between 32 and 512, so a pane of 900 pixels asks for a 512
  // thumbnail.
  if (thumbnail) c.picture = GetThumbnail(path, std::clamp(env.paneSquare, 32, 512));
  if (!c.HasPicture()) {
    const std::string ext = PvExtensionLower(doc.path);
    if (IsText(env, ext)) {
      bool tooLarge = false;
      const std::string t = ReadTextFile(doc.path, env.paneHeight, &tooLarge);
      if (tooLarge) doc.shortfall = PvShortfall::TooLarge;
      c.text = PvText(t);
    } else {
      // The full size is read from the header before decoding, because LoadPicture may return a
      // reduced image and the caption must show the file's own dimensions. The decoded size serves
      // when the header gives none.
      QImageReader r(path);
      const QSize full = r.size();
      c.picture = LoadPicture(path, QSize(2048, 2048));
      if (c.HasPicture()) doc.info1 = SizeText(full.isValid() ? full : c.picture.size()).toStdString();
    }
  }
  // An empty text file also ends here and shows its icon.
  if (!c.HasPicture() && c.text.isEmpty()) {
    c.icon = FileIcon(path);
    c.hasIcon = true;
  }
  // For this type the caption gets the file's dimensions even when the picture came from the
  // thumbnail cache, a path that sets no size above.
  if (doc.fileType == 23) {
    const QSize s = QImageReader(path).size();
    if (s.isValid()) doc.info1 = SizeText(s).toStdString();
  }
  doc.extent = {{0, 0}, {100, 100}};
}

}  // namespace

// fromUtf8 puts a replacement character where bytes are not valid UTF-8. One such character is
// enough to have the whole string decoded again as CP932, not just the bad bytes.
QString PvText(const std::string& s) {
  const QString u = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  if (!u.contains(QChar::ReplacementCharacter)) return u;
  return QString::fromStdString(cw::Cp932ToUtf8(s));
}

// The name is the MD5 of the encoded file URI in hex. The path is made absolute first, as a
// relative one would hash to another name than the cache uses.
QString ThumbnailPath(const QString& path, const QString& sizeFolder) {
  const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
  const QByteArray md5 = QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex();
  return CacheRoot() + QLatin1Char('/') + sizeFolder + QLatin1Char('/') + QString::fromLatin1(md5) +
         QStringLiteral(".png");
}

QImage GetThumbnail(const QString& path, int edge) {
  static const struct {
    const char* folder;
    int size;
  } kSizes[] = {{"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};
  const QFileInfo info(path);
  if (!info.isFile()) return {};
  const QString uri = QString::fromLatin1(QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded());
  const QString mtime = QString::number(info.lastModified().toSecsSinceEpoch());
  // From the first size that covers the edge upwards, then the smaller ones.
  int first = 0;
  while (first < 3 && kSizes[first].size < edge) ++first;
  std::vector<int> order;
  for (int i = first; i < 4; ++i) order.push_back(i);
  for (int i = first - 1; i >= 0; --i) order.push_back(i);
  for (int i : order) {
    QImageReader r(ThumbnailPath(path, QString::fromLatin1(kSizes[i].folder)));
    QImage img = r.read();
    if (img.isNull()) continue;
    // A thumbnail that is out of date or belongs to another URI is passed over, and the next size
    // is still tried.
    if (img.text(QStringLiteral("Thumb::URI")) != uri || img.text(QStringLiteral("Thumb::MTime")) != mtime)
      continue;
    return img;
  }
  return {};
}

QImage LoadPicture(const QString& path, QSize maxSize) {
  QImageReader r(path);
  r.setAutoTransform(true);
  const QSize full = r.size();
  // The reduced size must be set before read(), so that the reader delivers the small image
  // directly. A 4096x1024 picture comes out as 2048x512; smaller pictures keep their size, and
  // without a known size no reduction is asked for.
  if (full.isValid() && (full.width() > maxSize.width() || full.height() > maxSize.height()))
    r.setScaledSize(full.scaled(maxSize, Qt::KeepAspectRatio));
  // Qt's allocation limit refuses pictures too large to decode.
  return r.read();
}

// WMF support depends on a program found at run time, EMF support on how the program was built.
bool MetafileSupported(bool wmf) {
  if (wmf) return !QStandardPaths::findExecutable(QStringLiteral("wmf2svg")).isEmpty();
#ifdef CW_HAVE_EMF2SVG
  return true;
#else
  return false;
#endif
}

namespace {

QImage RenderSvg(const QByteArray& svg, QSize maxSize) {
  if (svg.isEmpty()) return {};
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) return {};
  QSize size = renderer.defaultSize();
  // An SVG without a usable default size gives no proportions to draw by and counts as unreadable.
  if (!size.isValid() || size.isEmpty()) return {};
  if (size.width() > maxSize.width() || size.height() > maxSize.height())
    size = size.scaled(maxSize, Qt::KeepAspectRatio);
  // Scaling a very flat drawing can round one side to 0: 10000x1 fitted into 2048x2048 gives
  // 2048x0. Raising it to at least 1 keeps the image from being null.
  QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  // A new QImage has undefined pixels and the SVG need not cover them all, so white is laid down
  // before painting.
  img.fill(Qt::white);
  QPainter p(&img);
  renderer.render(&p);
  return img;
}

// A Windows metafile through libwmf's converter program, in a private
// temporary folder.
QByteArray WmfToSvg(const QString& path) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("wmf2svg"));
  if (program.isEmpty()) return {};
  cw::TempDir dir;
  if (!dir.Create("LMW")) return {};
  const QString out = QString::fromStdString((dir.Path() / "out.svg").string());
  QProcess proc;
  // The arguments go as a list without a shell, so blanks in the path need no quoting.
  proc.start(program, {QStringLiteral("-o"), out, path});
  // The caller is blocked for up to ten seconds. After a kill the short second wait lets the
  // process end before QProcess is destroyed.
  if (!proc.waitForFinished(10000)) {
    proc.kill();
    proc.waitForFinished(1000);
    return {};
  }
  if (proc.exitStatus() != QProcess::NormalExit || proc.exitCode() != 0) return {};
  QFile f(out);
  // Output above 64 MiB (64 << 20 bytes) is refused before it is read into memory.
  if (!f.open(QIODevice::ReadOnly) || f.size() > (64 << 20)) return {};
  return f.readAll();
}

// Returns an empty array on every failure, which RenderSvg turns into a null image. Files under 88
// bytes or over 64 MiB never reach the converter.
QByteArray EmfToSvg(const QString& path) {
#ifdef CW_HAVE_EMF2SVG
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly) || f.size() < 88 || f.size() > (64 << 20)) return {};
  QByteArray bytes = f.readAll();
  generatorOptions options{};
  options.nameSpace = nullptr;
  options.verbose = false;
  options.emfplus = true;
  options.svgDelimiter = true;
  char* out = nullptr;
  std::size_t outLength = 0;
  const int ok = emf2svg(bytes.data(), static_cast<std::size_t>(bytes.size()), &out, &outLength, &options);
  QByteArray svg;
  // The buffer comes from the library and is released here even if the conversion failed; the
  // bytes are copied into the QByteArray first.
  if (out) {
    if (ok && outLength > 0) svg = QByteArray(out, static_cast<qsizetype>(outLength));
    std::free(out);
  }
  return svg;
#else
  (void)path;
  return {};
#endif
}

}  // namespace

QImage LoadMetafile(const QString& path, QSize maxSize) {
  // The name alone decides: whatever does not end in ".wmf" goes to the EMF converter.
  const bool wmf = path.endsWith(QStringLiteral(".wmf"), Qt::CaseInsensitive);
  return RenderSvg(wmf ? WmfToSvg(path) : EmfToSvg(path), maxSize);
}

QImage LoadMonochromeTiff(const QString& path) {
  tagSXFIMAGE rec;
  SxfImageInitRecord(&rec);
  if (tv::SxfImageLoadTiff(path.toStdString(), &rec) != 0 || rec.pixelWidth <= 0 || rec.pixelHeight <= 0)
    return {};
  QImage img(rec.pixelWidth, rec.pixelHeight, QImage::Format_Mono);
  if (img.isNull()) return {};
  // A 0 bit is shown white and a 1 bit black.
  img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  // Source rows are padded to 32 bits: a width of 33 gives (33 + 31) / 32 * 4 = 8 bytes.
  const std::size_t rowBytes = static_cast<std::size_t>((rec.pixelWidth + 31) / 32) * 4;
  // Checked before the copy, since the loop reads rowBytes for each row and would run past a
  // shorter buffer.
  if (rec.bits.size() < rowBytes * static_cast<std::size_t>(rec.pixelHeight)) return {};
  for (int y = 0; y < rec.pixelHeight; ++y)
    std::copy_n(rec.bits.data() + rowBytes * y, std::min<std::size_t>(rowBytes, img.bytesPerLine()), img.scanLine(y));
  return img;
}

QIcon FileIcon(const QString& path) {
  QFileIconProvider provider;
  QIcon icon = provider.icon(QFileInfo(path));
  // The style can be asked only while an application object exists.
  if (icon.isNull() && qApp) icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
  return icon;
}

// A drawing returns empty content and leaves the document untouched. Every other route sets the
// extent to 0..100 in both directions, so the view has a valid window to fit.
PvPaneContent LoadPaneContent(PvDoc& doc, const PvContentEnv& env) {
  PvPaneContent c;
  if (doc.content == PvContent::Drawing) return c;
  const QString path = QString::fromStdString(doc.path);
  // What is no plain file (a FIFO, a device) shows its icon: reading it
  // could keep the pane waiting for a writer.
  if (!PvIsPlainFile(doc.path)) {
    c.icon = FileIcon(path);
    c.hasIcon = true;
    doc.extent = {{0, 0}, {100, 100}};
    return c;
  }
  const int type = doc.fileType;
  if (type == 16 || type == 17 || type == 18 || type == 19 || type == 21 || type == 22) {
    // Panes above 512 pixels skip the cache and decode the file.
    if (env.paneSquare <= 512) {
      c.picture = GetThumbnail(path, std::max(env.paneSquare, 32));
      if (c.HasPicture()) {
        const QSize s = QImageReader(path).size();
        if (s.isValid()) doc.info1 = SizeText(s).toStdString();
      }
    }
    if (!c.HasPicture()) {
      const QSize full = QImageReader(path).size();
      c.picture = LoadPicture(path, QSize(2048, 2048));
      if (c.HasPicture()) doc.info1 = SizeText(full.isValid() ? full : c.picture.size()).toStdString();
    }
    // The metafile converters run only after Qt's own readers have failed on these two types.
    if (!c.HasPicture() && (type == 21 || type == 22)) c.picture = LoadMetafile(path, QSize(2048, 2048));
    if (!c.HasPicture()) {
      c.icon = FileIcon(path);
      c.hasIcon = true;
    }
    doc.extent = {{0, 0}, {100, 100}};
    return c;
  }
  if (type == 20) {
    // The bi-level reader goes first here; thumbnail and general decoder follow if it refuses the
    // file.
    c.picture = LoadMonochromeTiff(path);
    if (c.HasPicture()) {
      doc.info1 = SizeText(c.picture.size()).toStdString();
    } else {
      c.picture = GetThumbnail(path, std::max(env.paneSquare, 32));
      if (!c.HasPicture()) c.picture = LoadPicture(path, QSize(2048, 2048));
      if (!c.HasPicture()) {
        c.icon = FileIcon(path);
        c.hasIcon = true;
      }
    }
    doc.extent = {{0, 0}, {100, 100}};
    return c;
  }
  bool thumbnail = true;
  if (type == 12) {
    // The setting that decides depends on the layout: dwgCom with one pane, dwgView with several.
    // With four panes and dwgView 1 the image is read, with 2 it is not.
    const bool read = (env.panes <= 1 && env.dwgCom == 0) || (env.panes > 1 && env.dwgView < 2);
    const PvDwgProbe probe = ReadDwgImage(doc.path, read, (doc.back & 0xFFFFFFu) == 0);
    // The version is taken even when no image was found; an empty one leaves the earlier texts in
    // place.
    if (!probe.version.empty()) doc.info2 = doc.version = probe.version;
    if (!probe.image.Empty()) {
      c.picture = FromDib(probe.image);
      doc.info1 = SizeText(c.picture.size()).toStdString();
      // A DWG that carries an image does not fall back to a cached thumbnail, even if the
      // conversion yields no picture.
      thumbnail = false;
    }
  }
  if (!c.HasPicture()) OtherFile(doc, env, c, thumbnail);
  doc.extent = {{0, 0}, {100, 100}};
  return c;
}

}  // namespace lm
