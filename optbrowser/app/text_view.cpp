/*
 * Holds the page text in a plain text editor and serves it as a whole for loading and saving, and
 * as CP932 lines to readers. Each content change raises a revision number, and the line list is
 * split again only when a reader asks after such a change. Two flags, page display and edit mode,
 * decide whether the view is enabled, writable and which background and menu it has;
 * UpdateEditState is the place that applies them. Menu entries carry command numbers that
 * RunCommand either executes here or passes on through a hook.
 */
#include "optbrowser/app/text_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextBlock>

#include "optbrowser/app/editor_launch.h"
#include "optbrowser/app/ui_commands.h"

namespace orvix {
namespace {

// The part after the tab is only shown as the shortcut; no key is bound by it. A command without a
// case here appears as its bare number, so a new menu entry needs its text added.
QString MenuText(int id) {
  switch (id) {
    case uicmd::kEditUndo: return QStringLiteral("元に戻す(&U)\tCtrl+Z");
    case uicmd::kEditCut: return QStringLiteral("切り取り(&T)\tCtrl+X");
    case uicmd::kEditCopy: return QStringLiteral("コピー(&C)\tCtrl+C");
    case uicmd::kEditPaste: return QStringLiteral("貼り付け(&P)\tCtrl+V");
    case uicmd::kEditClear: return QStringLiteral("削除(&D)\tDel");
    case uicmd::kEditSelectAll: return QStringLiteral("すべて選択(&A)\tCtrl+A");
    case uicmd::kEditorOpen: return QStringLiteral("エディタで開く(&O)\tCtrl+O");
    case uicmd::kFileSave: return QStringLiteral("上書き保存(&S)\tCtrl+S");
    case uicmd::kFileSaveAs: return QStringLiteral("名前を付けて保存(&A)...");
    case uicmd::kWindowUpdate: return QStringLiteral("ウィンドウの更新(&W)\tF8");
    case uicmd::kEditMode: return QStringLiteral("ファイルを編集する(&F)");
    default: return QString::number(id);
  }
}

}  // namespace

// Without wrapping, a block fills exactly one row, which lets ScrollToLine use line numbers as
// scroll bar values. The revision counter is tied to the document present now; replacing the
// document would leave the line cache stale.
CTextView::CTextView(QWidget* parent) : QPlainTextEdit(parent), editor_(new EditorLauncher) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setWordWrapMode(QTextOption::NoWrap);
  ApplyFixedFont();
  connect(document(), &QTextDocument::contentsChanged, this, [this] { ++revision_; });
  UpdateEditState();
}

// The launcher is owned through a raw pointer, and the header only declares its type, so it is
// deleted here where editor_launch.h is included.
CTextView::~CTextView() { delete editor_; }

void CTextView::ApplyFixedFont() {
  // The family's fixed-pitch face when its interface face is installed,
  // else the system's fixed-pitch font; 9 points.
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (QFontDatabase::families().contains(QStringLiteral("MeiryoKe_UIGothic")))
    f.setFamily(QStringLiteral("MeiryoKe_Gothic"));
  f.setPointSize(9);
  f.setWeight(QFont::Normal);
  f.setFixedPitch(true);
  f.setStyleHint(QFont::Monospace);
  setFont(f);
}

void CTextView::SetText(const OptionText& text) {
  lineEnd_ = text.lineEnd;
  eofMark_ = text.eofMark;
  // The read-only state found on entry is put back after the fill, so loading text does not by
  // itself make the view writable.
  const bool ro = isReadOnly();
  setReadOnly(false);
  setPlainText(QString::fromStdString(text.utf8));
  setReadOnly(ro);
  moveCursor(QTextCursor::Start);
  ScrollToLine(0);
  // Comes last so that the fill does not count as an edit by the user.
  SetTextModified(false);
}

OptionText CTextView::Text() const {
  OptionText t;
  t.utf8 = toPlainText().toStdString();
  t.lineEnd = lineEnd_;
  t.eofMark = eofMark_;
  return t;
}

void CTextView::SetDocumentText(std::string_view cp932) {
  // Line-end style and end mark are taken from the bytes by the decoder and kept by SetText, so
  // DocumentText can hand them back to the encoder.
  SetText(DecodeOptionText(cp932));
  UpdateEditState();
}

std::string CTextView::DocumentText() const { return EncodeOptionText(Text()); }

void CTextView::ClearDocument() {
  // Writable only for the clearing; UpdateEditState at the end sets the state that the two flags
  // call for.
  SetWritable(true);
  selectAll();
  clear();
  lineEnd_ = LineEnd::CrLf;
  eofMark_ = false;
  SetTextModified(false);
  UpdateEditState();
}

bool CTextView::IsTextModified() const { return document()->isModified(); }
void CTextView::SetTextModified(bool on) { document()->setModified(on); }
void CTextView::SetWritable(bool writable) { setReadOnly(!writable); }

SaveAnswer CTextView::AskSaveChanges(const std::string& title) {
  if (askSave) return askSave(title);
  const auto r = QMessageBox::question(
      window(), QStringLiteral("Orvix7"),
      QStringLiteral("%1 への変更を保存しますか?").arg(QString::fromStdString(title)),
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  // Answers other than Yes and No, such as closing the box, become Cancel.
  return r == QMessageBox::Yes ? SaveAnswer::Save : (r == QMessageBox::No ? SaveAnswer::Discard : SaveAnswer::Cancel);
}

bool CTextView::ChooseSavePath(const std::filesystem::path& proposed, std::filesystem::path* chosen) {
  if (chooseSavePath) return chooseSavePath(proposed, chosen);
  QFileDialog dlg(window(), QStringLiteral("名前を付けて保存"), QString::fromStdString(proposed.string()),
                  QStringLiteral("JW_OPTファイル (*.DAT *.dat);;すべてのファイル (*)"));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  // Added to a file name typed without an extension.
  dlg.setDefaultSuffix(QString::fromLatin1(kDefaultExt));
  // On cancel *chosen keeps its value and the caller gets false.
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  *chosen = std::filesystem::path(dlg.selectedFiles().first().toStdString());
  return true;
}

void CTextView::ReportError(const std::string& message) {
  if (reportError) {
    reportError(message);
    return;
  }
  QMessageBox::warning(window(), QStringLiteral("Orvix7"), QString::fromStdString(message));
}

// Override cursors are stacked, so every BeginWait needs exactly one EndWait.
void CTextView::BeginWait() { QApplication::setOverrideCursor(Qt::WaitCursor); }
void CTextView::EndWait() { QApplication::restoreOverrideCursor(); }

void CTextView::RebuildLines() const {
  // revision_ starts at 1 and linesRevision_ at 0, so the first call always splits the text. Later
  // calls return at once until contentsChanged raises revision_ again.
  if (linesRevision_ == revision_) return;
  lines_ = LinesOfText(Text());
  linesRevision_ = revision_;
}

int CTextView::LineCount() const {
  RebuildLines();
  return static_cast<int>(lines_.size());
}

std::string CTextView::Line(int i, std::size_t maxBytes) const {
  RebuildLines();
  if (i < 0 || i >= static_cast<int>(lines_.size())) return {};
  // A carriage return inside a line ends what the readers see of it (no
  // trail byte of a double-byte character is 0x0D).
  std::string_view line = lines_[static_cast<size_t>(i)];
  // Without a carriage return find gives npos and the whole line stays; "ab\rcd" becomes "ab".
  line = line.substr(0, line.find('\r'));
  return CutLine(line, maxBytes);
}

void CTextView::ScrollToLine(int i) {
  if (i < 0) i = 0;
  // One scroll-bar step is one line for a plain-text editor.
  verticalScrollBar()->setValue(std::min(i, verticalScrollBar()->maximum()));
  const QTextBlock b = document()->findBlockByNumber(i);
  // A line past the end has no block: the view is then scrolled to its maximum and the caret stays
  // where it was.
  if (b.isValid()) {
    QTextCursor c(b);
    // Drops any selection and may scroll to show the caret, so the scroll position is set once
    // more afterwards.
    setTextCursor(c);
    verticalScrollBar()->setValue(std::min(i, verticalScrollBar()->maximum()));
  }
}

int CTextView::FirstVisibleLine() const { return firstVisibleBlock().blockNumber(); }

void CTextView::SetEditMode(bool on) {
  editMode_ = on;
  UpdateEditState();
}

void CTextView::SetPageDisplay(bool on) {
  pageDisplay_ = on;
  UpdateEditState();
}

void CTextView::UpdateEditState() {
  // setPalette sends a palette change event straight back to changeEvent; the flag keeps that from
  // calling this method again in the middle of its work.
  applyingState_ = true;
  setEnabled(pageDisplay_);
  const bool writable = pageDisplay_ && editMode_;
  setReadOnly(!writable);
  // setReadOnly(true) leaves selection by mouse only, so selection by keyboard is added after it.
  // The order matters, because setReadOnly replaces the interaction flags.
  if (!writable)
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, BackgroundOfState());
  setPalette(pal);
  applyingState_ = false;
}

// The user's toggle, which also reports the new value through editModeChanged; SetEditMode applies
// a value without reporting it.
void CTextView::OnEditMode() {
  editMode_ = !editMode_;
  UpdateEditState();
  if (editModeChanged) editModeChanged(editMode_);
}

void CTextView::OnWindowUpdate() {
  if (IsTextModified()) {
    if (redrawGrid) redrawGrid();
  } else if (reloadDisplayMode) {
    reloadDisplayMode();
  }
}

bool CTextView::OnEditorOpen() {
  std::string file;
  if (pageDisplay_) {
    if (documentPath) file = documentPath();
  } else if (currentFilePath) {
    file = currentFilePath();
  }
  // An unset hook or an empty path ends in the editor being opened without a file.
  return file.empty() ? editor_->OpenNew() : editor_->OpenFile(file);
}

bool CTextView::OnEditorNew() { return editor_->OpenNew(); }

void CTextView::RunCommand(int id) {
  switch (id) {
    case uicmd::kEditUndo:
      if (Writable()) undo();
      break;
    case uicmd::kEditCut:
      if (Writable()) cut();
      break;
    case uicmd::kEditCopy:
      copy();
      break;
    case uicmd::kEditPaste:
      if (Writable()) paste();
      break;
    case uicmd::kEditClear:
      // Editing through a text cursor ignores the read-only state, so the Writable test is what
      // protects the text here.
      if (Writable()) textCursor().removeSelectedText();
      break;
    case uicmd::kEditSelectAll:
      selectAll();
      break;
    case uicmd::kEditMode:
      OnEditMode();
      break;
    case uicmd::kWindowUpdate:
      OnWindowUpdate();
      break;
    case uicmd::kEditorOpen:
      OnEditorOpen();
      break;
    case uicmd::kEditorNew:
      OnEditorNew();
      break;
    default:
      // Save and Save As arrive here too: they stand in the context menu but are left to the
      // receiver of sendCommand.
      if (sendCommand) sendCommand(id);
      break;
  }
}

std::vector<int> CTextView::ContextMenuCommands() const {
  using namespace uicmd;
  if (ContextMenuId() == 169)
    return {kEditUndo,   0, kEditCut,  kEditCopy,     kEditPaste, kEditClear, 0, kEditSelectAll, 0,
            kEditorOpen, 0, kFileSave, kFileSaveAs, 0,          kWindowUpdate, kEditMode};
  return {kEditCopy, 0, kEditSelectAll, 0, kEditorOpen, 0, kFileSave, kFileSaveAs, 0, kWindowUpdate,
          kEditMode};
}

QMenu* CTextView::BuildContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  // Enabled and checked states are taken once, while building, so a menu must be built afresh for
  // each showing.
  for (int id : ContextMenuCommands()) {
    if (id == 0) {
      menu->addSeparator();
      continue;
    }
    QAction* a = menu->addAction(MenuText(id));
    a->setData(id);
    if (id == uicmd::kEditMode) {
      a->setCheckable(true);
      a->setChecked(editMode_);
    }
    const bool hasSel = textCursor().hasSelection();
    if (id == uicmd::kEditUndo) a->setEnabled(document()->isUndoAvailable());
    if (id == uicmd::kEditCut || id == uicmd::kEditClear) a->setEnabled(hasSel);
    if (id == uicmd::kEditCopy) a->setEnabled(hasSel);
    if (id == uicmd::kEditPaste) a->setEnabled(canPaste());
    if (id == uicmd::kFileSave || id == uicmd::kFileSaveAs) a->setEnabled(pageDisplay_);
  }
  // Reads back the number stored with setData, so entries run the same code as direct RunCommand
  // calls.
  connect(menu, &QMenu::triggered, this, [this](QAction* a) { RunCommand(a->data().toInt()); });
  return menu;
}

QColor CTextView::BackgroundOfState() const {
  // Uses the application's palette, since the widget's own Base colour is the one this result
  // overwrites.
  const QPalette app = QApplication::palette();
  return pageDisplay_ && editMode_ ? app.color(QPalette::Base) : app.color(QPalette::Button);
}

void CTextView::changeEvent(QEvent* e) {
  QPlainTextEdit::changeEvent(e);
  // Acts only when Base differs from the wanted colour, so a change that already fits causes no
  // further palette change.
  if ((e->type() == QEvent::ApplicationPaletteChange || e->type() == QEvent::PaletteChange) && !applyingState_ &&
      palette().color(QPalette::Base) != BackgroundOfState())
    UpdateEditState();
}

void CTextView::contextMenuEvent(QContextMenuEvent* e) {
  // A menu opened from the keyboard has no useful mouse position, so it appears near the view's
  // top left corner.
  const QPoint global = e->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(5, 5)) : e->globalPos();
  QMenu* menu = BuildContextMenu(this);
  if (showPopupMenu) {
    // The hook may return while the menu is still open, so the menu deletes itself on closing;
    // exec blocks until then, and the menu is released afterwards.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    showPopupMenu(menu, global);
  } else {
    menu->exec(global);
    menu->deleteLater();
  }
}

}  // namespace orvix
