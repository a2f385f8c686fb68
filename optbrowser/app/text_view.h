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

#include "optbrowser/core/option_doc.h"
#include "optbrowser/core/option_text.h"

class QMenu;

namespace orvix {

class EditorLauncher;

class CTextView : public QPlainTextEdit, public LineSource, public DocHost {
  Q_OBJECT
 public:
  explicit CTextView(QWidget* parent = nullptr);
  ~CTextView() override;

  // --- the text (the document's editor) ----------------------------------
  OptionText Text() const override;
  // Sets the whole text, scrolls to the first line; the line-end style and
  // end mark of the file are kept for Text().
  void SetText(const OptionText& text) override;
  bool IsTextModified() const override;
  void SetTextModified(bool modified) override;
  void SetWritable(bool writable) override;
  SaveAnswer AskSaveChanges(const std::string& title) override;
  bool ChooseSavePath(const std::filesystem::path& proposed, std::filesystem::path* chosen) override;
  void ReportError(const std::string& message) override;
  void BeginWait() override;
  void EndWait() override;
  // The same over file bytes (CP932, losslessly).
  void SetDocumentText(std::string_view cp932);
  std::string DocumentText() const;
  // Empties the text (File New): cleared, not modified; the edit state is
  // applied again.
  void ClearDocument();
  bool IsModified() const { return IsTextModified(); }

  // --- lines, as the grid and the drag read them ---------------------------
  // Number of lines (a final line end opens no line of its own).
  int LineCount() const override;
  // Line i as CP932 bytes, at most maxBytes (kGridLineBytes,
  // kDragLineBytes) without splitting a double-byte character; empty
  // outside the text.
  std::string Line(int i, std::size_t maxBytes) const override;
  // Changes with every edit of the text (a cache key for split results).
  unsigned Revision() const { return revision_; }
  // Scrolls so that line i stands at the top.
  void ScrollToLine(int i);
  // The line at the top of the view.
  int FirstVisibleLine() const;

  // --- edit state ----------------------------------------------------------
  bool EditMode() const { return editMode_; }
  void SetEditMode(bool on);
  bool PageDisplay() const { return pageDisplay_; }
  void SetPageDisplay(bool on);
  // Enabled exactly in page display; writable with the window colour in
  // page display with the edit mode on, else read-only on the button face.
  void UpdateEditState() override;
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
  // The document's questions (replaceable by tests).
  std::function<SaveAnswer(const std::string& title)> askSave;
  std::function<bool(const std::filesystem::path&, std::filesystem::path*)> chooseSavePath;
  std::function<void(const std::string&)> reportError;
  EditorLauncher& Editor() { return *editor_; }

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;
  // A new look's palette: the background of the edit state follows it.
  void changeEvent(QEvent* e) override;

 private:
  void ApplyFixedFont();
  void RebuildLines() const;
  QColor BackgroundOfState() const;

  EditorLauncher* editor_ = nullptr;
  bool editMode_ = false;
  bool pageDisplay_ = true;
  bool applyingState_ = false;
  LineEnd lineEnd_ = LineEnd::CrLf;
  bool eofMark_ = false;
  unsigned revision_ = 1;
  mutable unsigned linesRevision_ = 0;
  mutable std::vector<std::string> lines_;
};

}  // namespace orvix
