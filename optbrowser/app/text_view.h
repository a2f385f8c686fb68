#pragma once
// The text view beside the symbol grid: the current page's whole text in a
// plain-text editor with a fixed-pitch font and no word wrap.  It is the
// one holder of the page's text: the grid and the drag read its lines as
// CP932 bytes, loading and saving set and take the whole text.  Writable
// only in page display with the edit mode on; the context menu is the long
// one (undo ... edit file) in edit mode, else the short one.
#include <QPlainTextEdit>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QMenu;

namespace orvix {

class EditorLauncher;

class CTextView : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit CTextView(QWidget* parent = nullptr);
  ~CTextView() override;

  // --- the text ----------------------------------------------------------
  // Sets the whole text (CP932 bytes as the file holds them), scrolls to
  // the first line and clears the modified flag.  The line-end style of the
  // text (CR LF or LF) is kept for DocumentText.
  void SetDocumentText(std::string_view cp932);
  // The whole text as CP932 bytes with the line ends it was loaded with.
  std::string DocumentText() const;
  // Empties the text (File New): writable for the moment, cleared, not
  // modified; the edit state is applied again.
  void ClearDocument();
  bool IsModified() const;
  void SetModified(bool on);

  // --- lines, as the grid and the drag read them ---------------------------
  // Number of lines (paragraphs; word wrap is off).
  int LineCount() const;
  // Line i as CP932 bytes, cut to at most limit - 1 bytes without splitting
  // a double-byte character (limit 256 for the grid, 260 for the drag);
  // empty outside the text.
  std::string Line(int i, std::size_t limit) const;
  // Changes with every edit of the text (a cache key for split results).
  unsigned Revision() const { return revision_; }
  // Scrolls so that line i stands at the top.
  void ScrollToLine(int i);

  // --- edit state ----------------------------------------------------------
  bool EditMode() const { return editMode_; }
  void SetEditMode(bool on);
  bool PageDisplay() const { return pageDisplay_; }
  void SetPageDisplay(bool on);
  // Enabled exactly in page display; writable with the window colour in
  // page display with the edit mode on, else read-only on the button face.
  void UpdateEditState();
  bool Writable() const { return !isReadOnly(); }

  // --- commands ------------------------------------------------------------
  // 32772: toggles the edit mode (text and modified flag untouched).
  void OnEditMode();
  // 32787 (F8): the grid is drawn again from the edited text when the text
  // is modified; otherwise the display mode's command is sent again, which
  // reloads the page from disk.
  void OnWindowUpdate();
  // 32846: the editor on the page file in page display, else on the
  // application's current file.  32845: the editor alone.
  bool OnEditorOpen();
  bool OnEditorNew();
  // Runs one of the edit commands of the context menus (undo, cut, copy,
  // paste, delete, select all); other commands go to sendCommand.
  void RunCommand(int id);

  // The context menu's commands in order (0 a separator): 169 in edit
  // mode, else 170.
  std::vector<int> ContextMenuCommands() const;
  int ContextMenuId() const { return editMode_ && pageDisplay_ ? 169 : 170; }
  // Builds that menu (entries carry their command in data()).
  QMenu* BuildContextMenu(QWidget* parent);

  // --- hooks of the frame and the application -------------------------------
  std::function<void(int command)> sendCommand;    // commands for the frame
  std::function<void()> redrawGrid;                 // F8 on a modified text
  std::function<void()> reloadDisplayMode;          // F8 otherwise
  std::function<std::string()> documentPath;        // the loaded page file
  std::function<std::string()> currentFilePath;     // the list's current file
  std::function<void(bool on)> editModeChanged;     // store the setting
  // Shows a popup menu at a global point (default: exec).
  std::function<void(QMenu* menu, const QPoint& global)> showPopupMenu;
  EditorLauncher& Editor() { return *editor_; }

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void ApplyFixedFont();
  void RebuildLines() const;

  EditorLauncher* editor_ = nullptr;
  bool editMode_ = false;
  bool pageDisplay_ = true;
  bool crlf_ = true;
  unsigned revision_ = 1;
  mutable unsigned linesRevision_ = 0;
  mutable std::vector<std::string> lines_;
};

}  // namespace orvix
