/*
 * Gives the application its contact with the desktop: opening files, fonts, icons, standard
 * folders, menu texts, printers and small dialog parts. The functions share no state of their own;
 * what lasts between calls sits in the caller's ViewerSettings or QPrinter. DetectDwgConverter
 * writes flags into the settings' type table, and OpenFileWithProgram later reads one of them to
 * choose a program, so detection has to run first for .dwg files to be routed by it.
 */
#include "browser/app/shell_utils.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <QStandardPaths>
#include <algorithm>

#include "browser/app/commands.h"
#include "browser/core/assoc.h"
#include "browser/core/file_set.h"
#include "browser/core/viewer_settings.h"
#include "launcher/family_programs.h"
#include "launcher/frame_fit.h"

namespace lm {

// Tries up to three routes: the family's program for a drawing type, then s.cadExe if the desktop
// has no association, then the desktop itself. Only the desktop route receives the failed
// callback; the other two report solely through the return value. A file without an extension
// matches no row and goes straight to the desktop.
bool OpenFileWithProgram(const ViewerSettings& s, const QString& path, std::function<void()> failed) {
  const std::string noDot = FsExtensionNoDotLower(path.toStdString());
  const std::string ext = noDot.empty() ? std::string() : "." + noDot;
  bool drawing = false;
  for (const tabEXTKIND& row : s.types)
    if (!ext.empty() && row.cadOpens && row.ext == ext) drawing = true;
  // The family's drawings go to the family's own drawing program: the
  // desktop may know the type by another name (a compound file) or have
  // no program for it at all.
  if (drawing && !s.familyCadExe.empty())
    return QProcess::startDetached(QString::fromStdString(s.familyCadExe), {path});
  std::string program;
  const bool desktop = !ext.empty() && AssocLookup().GetAssociatedProgram(ext, program);
  if (!desktop && drawing && !s.cadExe.empty())
    return QProcess::startDetached(QString::fromStdString(s.cadExe), {path});
  return cw::launcher::OpenWithDesktop(path, std::move(failed));
}

QRect FitFrameRect(const QRect& work, const QRect& frame) { return cw::launcher::FitFrameRect(work, frame); }

void FitFrameIntoWorkArea(QWidget& window) { cw::launcher::FitFrameWhenFramed(window); }

QString ProductVersion() { return QStringLiteral("7.00"); }
QString LegalNotice() { return QStringLiteral("Copyright (C) CW"); }
QString MakerSite() { return QStringLiteral("https://cw.example.org/"); }

// An empty predicate means the real font database is asked; passing one lets the choice run
// against any set of families.
UiFonts ChooseUiFonts(const std::function<bool(const QString&)>& installed) {
  auto has = installed ? installed : [](const QString& f) { return QFontDatabase::hasFamily(f); };
  UiFonts f;
  f.fixed = QStringLiteral("ＭＳ ゴシック");
  if (has(QStringLiteral("MeiryoKe_UIGothic"))) {
    f.ui = QStringLiteral("MeiryoKe_UIGothic");
    if (has(QStringLiteral("MeiryoKe_Gothic"))) f.fixed = QStringLiteral("MeiryoKe_Gothic");
  } else if (has(QStringLiteral("MS UI Gothic"))) {
    f.ui = QStringLiteral("MS UI Gothic");
  } else {
    f.ui = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  }
  // Also covers the preset family, which has not been checked until here.
  if (!has(f.fixed)) f.fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
  return f;
}

// Only the upper end is clamped, so add must not push a channel below 0. With add 48, a channel of
// 230 gives 278 and is held at 255. Alpha is not carried over; the result is opaque.
QColor LightenColor(const QColor& c, int add) {
  return QColor(std::min(255, c.red() + add), std::min(255, c.green() + add), std::min(255, c.blue() + add));
}

void FillPaneBackground(QPainter& p, const QColor& c, const QRect& r, int look) {
  if (look <= 2) {
    p.fillRect(r, c);
    return;
  }
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, LightenColor(c, 48));
  g.setColorAt(1, c);
  p.fillRect(r, g);
}

QIcon GetFileIcon(const QString& path, bool large) {
  static QFileIconProvider provider;
  const QIcon icon = provider.icon(QFileInfo(path));
  const int size = large ? 32 : 16;
  QIcon out;
  out.addPixmap(icon.pixmap(size, size));
  return out;
}

QString SpecialFolderPath(int id) {
  switch (id) {
    case cmd::kMyDocuments: return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case cmd::kDesktop: return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case cmd::kUserFolder: return QDir::homePath();
    default: return {};
  }
}

// Replaces the first standard folder found in the text and stops. Home is tried last because
// documents and desktop usually lie inside it and would otherwise be shown as home plus a
// remainder.
QString ReplaceSpecialFolderNames(const QString& text) {
  const QStandardPaths::StandardLocation kinds[] = {QStandardPaths::DocumentsLocation,
                                                    QStandardPaths::DesktopLocation, QStandardPaths::HomeLocation};
  for (auto k : kinds) {
    QString path = QStandardPaths::writableLocation(k);
    if (path.isEmpty() || !text.contains(path)) continue;
    QString out = text;
    return out.replace(path, QStandardPaths::displayName(k));
  }
  return text;
}

// The mnemonic digit runs 1 to 9, then 0 for index 9, and repeats from 1 at index 10. The folder
// is filled in last, so a percent sign in its name is not taken for a placeholder.
QString FolderMenuText(int index, const QString& folder) {
  return QStringLiteral("&%1 %2").arg((index + 1) % 10).arg(ReplaceSpecialFolderNames(folder));
}

int DetectDwgConverter(ViewerSettings& s) {
  int kind = 0;
  // An empty path would make QDir mean the current directory.
  if (s.converterDir.size() >= 2) {
    const QDir d(QString::fromStdString(s.converterDir));
    auto has = [&d](const char* n) { return QFileInfo(d.filePath(QString::fromLatin1(n))).isFile(); };
    if (has("WexlarCon.exe") || has("WexlarCon")) kind = 2;
    else if (has("wexlar.exe") || has("wexlar")) kind = 1;
  }
  // Searches from the back and changes only the last .dwg row; with no converter both flags are
  // cleared.
  for (auto it = s.types.rbegin(); it != s.types.rend(); ++it)
    if (it->ext == ".dwg") {
      it->convertible = it->cadOpens = kind != 0 ? 1 : 0;
      break;
    }
  return kind;
}

void SetDefaultPrinterOrientation(QPrinter& printer, int orientation) {
  if (orientation == 1) printer.setPageOrientation(QPageLayout::Portrait);
  else if (orientation == 2) printer.setPageOrientation(QPageLayout::Landscape);
}

// An unknown name leaves the printer untouched and returns false.
bool SelectPrinterByName(QPrinter& printer, const std::string& name, int paper, int orientation,
                         const std::function<void(const QString&)>& report) {
  const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(name));
  if (info.isNull()) {
    if (report) report(QStringLiteral("プリンタを切替えられませんでした。"));
    return false;
  }
  printer.setPrinterName(info.printerName());
  if (paper > 0) {
    // Takes a Windows paper number, for example 9 for A4; an unknown one gives an invalid size and
    // the current paper stays.
    const QPageSize size(QPageSize::id(paper));
    if (size.isValid()) printer.setPageSize(size);
  }
  SetDefaultPrinterOrientation(printer, orientation);
  return true;
}

QIcon GlyphIcon(const QString& glyph) {
  QIcon icon;
  for (int size : {16, 32}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(40, 70, 120));
    QFont f = p.font();
    // Longer texts get smaller letters to fit: at 32 pixels, 18 instead of 26.
    f.setPixelSize(glyph.size() > 1 ? size * 9 / 16 : size * 13 / 16);
    f.setBold(true);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, glyph);
    // Painting must end before the pixmap is handed to the icon.
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

QDialogButtonBox* OkCancel(QDialog* d) {
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
  box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return box;
}

}  // namespace lm
