#pragma once
// The list and edit controls of the dialogs: the striped report list
// CListCtrlEx (grid lines, flat or gradient selection bar, cells shortened
// with "...", colour-swatch column, stripes continued below the rows), the
// picture list boxes (CFolderListBox, CIconListBox on CListBoxEx), the
// drive picker CDrvComboBox (mount points and the home folder), the rich
// edit CRichEditX with its own context menu, and FsWriteTextFile.
//
// The painting rules are free functions over a QPainter, checked on a
// QImage without a display.
#include <QColor>
#include <QComboBox>
#include <QIcon>
#include <QListWidget>
#include <QPen>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QTreeWidget>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace tv {

// The text, or the text shortened from its end with "..." appended, so
// that its width plus margin fits width (down to one character).
QString ListFitText(const std::function<int(const QString&)>& measure, const QString& text,
                    int width, int margin);
QString ListFitText(const QFontMetrics& fm, const QString& text, int width, int margin);

// The colours of a list's rows.
struct ListColors {
  QColor highlight, highlightText, windowText, shadow, stripe;
  static ListColors FromPalette(const QPalette& p);
};
// Lightened by amount in each of red, green and blue (at most 255).
QColor ColorLighten(const QColor& c, int amount);

// One row of the report list to paint.
struct ListRow {
  int row = 0;  // the item's index (stripes: odd rows)
  QRect bounds;  // the whole row
  std::vector<QString> texts;  // per column
  std::vector<int> widths;  // per column
  std::vector<Qt::Alignment> aligns;  // per column (left, right or centre)
  bool selectedLook = false;
  bool focusRect = false;  // focused, not selected-looking, list has focus
  bool flat = true;  // solid selection bar
  bool hasIcons = false;
  QIcon icon;
  int stateImageWidth = 0;
  int colorColumn = 0;  // 1 or more: cells are colour values; 0 none
};
void PaintListRow(QPainter& g, const ListRow& r, const ListColors& c);
// The background below and beside the rows: bands of rowHeight from top
// (the first numbered firstRow) to the clip's bottom, white and stripe,
// and the column lines (cumulative widths less xOffset, less 1).
void PaintListBackground(QPainter& g, const QRect& clip, int top, int rowHeight, int firstRow,
                         const std::vector<int>& widths, int xOffset, const QColor& stripe);

class CListCtrlEx : public QTreeWidget {
  Q_OBJECT
 public:
  explicit CListCtrlEx(QWidget* parent = nullptr);
  bool m_bExtendPaint = true;
  bool m_bHasIcons = false;
  int m_nRowHeight = 0;
  bool m_bRedrawSelOnFocus = true;
  int m_nColorColumn = 0;
  bool m_bFlatSelection = true;
  bool m_bShowSelAlways = false;  // the list shows its selection without focus
  int m_nStateImageWidth = 0;
  QColor m_clrHighlight, m_clrHighlightText, m_clrWindowText, m_clrShadow;
  QPen m_GridPen, m_FramePen;

  // Null: rows sized for text only; the row height is measured.
  void SetSmallImageList(const std::vector<QIcon>* icons);
  void SetStateImageWidth(int width) { m_nStateImageWidth = width < 0 ? 0 : width; }
  void SelectItemVisible(int item);
  ListColors Colors() const;
  // The row as it paints (for the paint and for tests).
  ListRow RowToPaint(int row) const;

 protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
  void paintEvent(QPaintEvent* e) override;
  // The selected rows look different with and without the focus.
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  std::vector<QIcon> icons_;
};

// A list box with a picture before each line (item height 15).
class CListBoxEx : public QListWidget {
  Q_OBJECT
 public:
  explicit CListBoxEx(QWidget* parent = nullptr);
  QColor m_clrHighlight, m_clrWindowText, m_clrHighlightText, m_clrWindow;
  std::vector<QPixmap> m_Images;
  // The picture of an item.
  virtual int PictureOf(int row) const {
    (void)row;
    return 0;
  }
  // Takes the place of control id of parent.
  bool SubclassList(QWidget* parent, int id);
};
// One list-box line: picture at (left + 1, top + 1), text 20 pixels in.
void PaintListBoxItem(QPainter& g, const QRect& r, const QString& text, const QPixmap& picture,
                      bool selected, const QColor& highlight, const QColor& highlightText,
                      const QColor& window, const QColor& windowText);

class CFolderListBox : public CListBoxEx {
  Q_OBJECT
 public:
  explicit CFolderListBox(QWidget* parent = nullptr);
  bool SubclassFolderList(QWidget* parent) { return SubclassList(parent, 1344); }
  int PictureOf(int row) const override;
};

class CIconListBox : public CListBoxEx {
  Q_OBJECT
 public:
  explicit CIconListBox(QWidget* parent = nullptr);
  bool SubclassIconList(QWidget* parent) { return SubclassList(parent, 1343); }
};

// A mounted file system as the drive picker lists it.
struct DriveEntry {
  QString label;
  QString root;
};
// The mount points worth offering (not the system's virtual file systems)
// and the home folder, in that order without duplicates.
std::vector<DriveEntry> DriveEntries(const std::vector<DriveEntry>& mounts,
                                     const std::vector<QByteArray>& fileSystemTypes,
                                     const QString& home);

class CDrvComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit CDrvComboBox(QWidget* parent = nullptr);
  // The drives and "フォルダ選択..."; the number of items, or -2 when the
  // mounted file systems cannot be read.
  int FillDrives();
  std::vector<DriveEntry> m_Drives;
};

class CRichEditX : public QTextEdit {
  Q_OBJECT
 public:
  explicit CRichEditX(QWidget* parent = nullptr);
  bool m_bMenuOpen = false;
  // The context menu (menu 237) with its items enabled as the edit allows.
  QMenu* BuildContextMenu();
  // Runs one of the menu's commands (57643 … 57642).
  void OnMenuCommand(unsigned id);
  // Tests: answers the menu instead of showing it.
  std::function<unsigned(QMenu*, QPoint)> chooseForTest;

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;
};

// The bytes FsWriteTextFile writes for text: each part up to a CR and a
// line end (CR LF), the CR and the character after it skipped, then the
// rest as it is.
std::string TextFileBytes(std::string_view text);
// Writes text (CP932 bytes), or the window's text when text is null, to
// path (atomically); false, with a message, when it cannot be written.
bool FsWriteTextFile(const std::string* text, QWidget* window, const std::filesystem::path& path);

}  // namespace tv
