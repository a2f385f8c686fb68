/*
 * Keeps a page's text in a plain text editor and hands it out whole, as UTF-8 with its line-end
 * style and end mark, or line by line as CP932 bytes. SetText drops one final newline and Text
 * puts it back, so the editor holds one block per line. Questions and the edit state go through
 * replaceable function hooks, with a built-in answer where a hook is not set.
 */
#include "optbrowser/app/text_pane.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextBlock>

namespace orvix {

CTextPane::CTextPane(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setReadOnly(true);
}

OptionText CTextPane::Text() const {
  OptionText t;
  t.utf8 = toPlainText().toStdString();
  // Counterpart of the chop in SetText: "a\nb\n" is held as the two blocks a and b, and leaves
  // here as "a\nb\n" again.
  if (!t.utf8.empty()) t.utf8 += '\n';
  t.lineEnd = lineEnd_;
  t.eofMark = eofMark_;
  return t;
}

void CTextPane::SetText(const OptionText& text) {
  lineEnd_ = text.lineEnd;
  eofMark_ = text.eofMark;
  QString s = QString::fromStdString(text.utf8);
  if (s.endsWith(QLatin1Char('\n'))) s.chop(1);
  setPlainText(s);
  ScrollToLine(0);
}

bool CTextPane::IsTextModified() const { return document()->isModified(); }
void CTextPane::SetTextModified(bool modified) { document()->setModified(modified); }
void CTextPane::SetWritable(bool writable) { setReadOnly(!writable); }

void CTextPane::UpdateEditState() {
  // Without hooks the pane counts as being in page display with editing off, so it is enabled but
  // read-only.
  const bool pages = pageDisplay ? pageDisplay() : true;
  const bool edit = editMode ? editMode() : false;
  setEnabled(pages);
  setReadOnly(!(pages && edit));
  QPalette pal = palette();
  // QPalette() is the application's palette; the widget's own Base may already be overwritten by
  // an earlier call.
  pal.setColor(QPalette::Base, pages && edit ? QPalette().color(QPalette::Base)
                                             : QPalette().color(QPalette::Button));
  setPalette(pal);
}

SaveAnswer CTextPane::AskSaveChanges(const std::string& title) {
  if (askSave) return askSave(title);
  const auto b = QMessageBox::question(
      this, QStringLiteral("Orvix7"),
      QStringLiteral("%1 への変更を保存しますか?").arg(QString::fromStdString(title)),
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  // Closing the box without choosing Yes or No counts as Cancel.
  return b == QMessageBox::Yes ? SaveAnswer::Save
                               : b == QMessageBox::No ? SaveAnswer::Discard : SaveAnswer::Cancel;
}

bool CTextPane::ChooseSavePath(const std::filesystem::path& proposed,
                               std::filesystem::path* chosen) {
  if (chooseSavePath) return chooseSavePath(proposed, chosen);
  const QString f = QFileDialog::getSaveFileName(
      this, QString(), QString::fromStdString(proposed.string()),
      QStringLiteral("JW_OPTファイル (*.DAT);;すべてのファイル (*)"));
  // A cancelled dialog leaves *chosen untouched.
  if (f.isEmpty()) return false;
  *chosen = f.toStdString();
  return true;
}

void CTextPane::ReportError(const std::string& message) {
  if (reportError) return reportError(message);
  QMessageBox::warning(this, QStringLiteral("Orvix7"), QString::fromStdString(message));
}

int CTextPane::LineCount() const {
  const int n = document()->blockCount();
  // An empty text has no lines.
  return n == 1 && document()->firstBlock().text().isEmpty() ? 0 : n;
}

std::string CTextPane::Line(int i, std::size_t maxBytes) const {
  if (i < 0 || i >= LineCount()) return {};
  const QTextBlock b = document()->findBlockByNumber(i);
  // The limit counts CP932 bytes, so the line is encoded before it is cut.
  return CutLine(EncodeCp932Lossless(b.text().toStdString()), maxBytes);
}

void CTextPane::ScrollToLine(int line) {
  verticalScrollBar()->setValue(std::max(0, line));
}

int CTextPane::FirstVisibleLine() const { return verticalScrollBar()->value(); }

}  // namespace orvix
