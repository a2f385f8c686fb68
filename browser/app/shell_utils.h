#pragma once
// Small services of the browser over the desktop: the interface font faces,
// pane backgrounds by the application look, file icons, the user's special
// folders, the DWG converter check and the program's version texts.
#include <QColor>
#include <QIcon>
#include <QString>
#include <functional>
#include <string>

class QDialog;
class QDialogButtonBox;
class QPainter;
class QPrinter;
class QRect;
class QWidget;

namespace lm {

struct ViewerSettings;

// Opens a file as Enter or a double-click does.  A type the drawing program
// opens goes to the family's drawing program (familyCadExe) when there is
// one, else to the desktop's program for it, else to cadExe; any other
// type to the desktop's program.  false when nothing could be started;
// failed is called later when the desktop's opener fails.
bool OpenFileWithProgram(const ViewerSettings& s, const QString& path, std::function<void()> failed);

// A window's frame (title bar and borders included) moved into the
// available geometry work, and shrunk where it is larger.
QRect FitFrameRect(const QRect& work, const QRect& frame);
// Places a shown top-level window so that its frame lies inside the
// available geometry of its screen (the window keeps its place when it
// does already; maximised and full-screen windows are left alone) once the
// window manager has framed it, however late (cw::launcher::
// FitFrameWhenFramed).  Call it from the first show event.
void FitFrameIntoWorkArea(QWidget& window);

// "Lumeno7"'s product version, legal notice and the maker's address.
QString ProductVersion();
QString LegalNotice();
QString MakerSite();

// The interface and fixed faces: "MeiryoKe_UIGothic" (and "MeiryoKe_Gothic"
// as the fixed face) when installed, else "MS UI Gothic" / "ＭＳ ゴシック"
// when installed, else the toolkit's own general and fixed faces.
struct UiFonts {
  QString ui, fixed;
};
UiFonts ChooseUiFonts(const std::function<bool(const QString&)>& installed = {});

// Each of red, green and blue plus add, limited to 255.
QColor LightenColor(const QColor& c, int add);
// Looks 0..2 fill flat; brighter looks fill a vertical gradient from the
// colour lightened by 48 at the top to the colour at the bottom.
void FillPaneBackground(QPainter& p, const QColor& c, const QRect& r, int look);

// The desktop's icon of a file (small 16 or large 32 pixels).
QIcon GetFileIcon(const QString& path, bool large);

// A tool-bar icon drawn from a short text (16 and 32 pixels).
QIcon GlyphIcon(const QString& glyph);

// The special folders of the folder menu: 32858 documents, 32859 desktop,
// 32899 the home folder; empty for any other id.
QString SpecialFolderPath(int id);

// A folder as the favourite and history menus show it: the first special
// folder (documents, desktop, home, in this order) whose path occurs in it
// is replaced by its display name.
QString ReplaceSpecialFolderNames(const QString& text);
// "&%d %s" of (index + 1) mod 10 and the folder's shown text.
QString FolderMenuText(int index, const QString& folder);

// 2 when the converter folder holds "WexlarCon" (with or without ".exe"),
// 1 when it holds "wexlar" / "wexlar.exe", else 0 (also for a folder text
// shorter than 2 characters); the ".dwg" row's convertible and cadOpens
// follow it.
int DetectDwgConverter(ViewerSettings& s);

// Sets the orientation of the printer as it stands (1 portrait, 2
// landscape; other values change nothing).
void SetDefaultPrinterOrientation(QPrinter& printer, int orientation);
// Makes the printer of that name the one to print on, with the paper (the
// paper numbers of the print dialogs, used when above 0) and the
// orientation (1 portrait, 2 landscape, used when above 0).  A printer
// that is not there reports "プリンタを切替えられませんでした。" and leaves
// the printer as it was (false).
bool SelectPrinterByName(QPrinter& printer, const std::string& name, int paper, int orientation,
                         const std::function<void(const QString&)>& report = {});

// The OK and "キャンセル" buttons of a dialog, wired to accept and reject.
QDialogButtonBox* OkCancel(QDialog* d);

}  // namespace lm
