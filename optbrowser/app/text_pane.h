#pragma once
// A plain text pane for the page text: holds the document's text, lets the
// symbol grid and the drag read its lines as CP932, and answers the
// document's questions (save changes, save path, errors).
#include <QPlainTextEdit>

#include "optbrowser/core/option_doc.h"
#include "optbrowser/core/option_text.h"

namespace orvix {

class CTextPane : public QPlainTextEdit, public DocHost, public LineSource {
  Q_OBJECT
 public:
  explicit CTextPane(QWidget* parent = nullptr);

  // DocHost.
  OptionText Text() const override;
  void SetText(const OptionText& text) override;
  bool IsTextModified() const override;
  void SetTextModified(bool modified) override;
  void SetWritable(bool writable) override;
  void UpdateEditState() override;
  SaveAnswer AskSaveChanges(const std::string& title) override;
  bool ChooseSavePath(const std::filesystem::path& proposed, std::filesystem::path* chosen) override;
  void ReportError(const std::string& message) override;

  // LineSource.
  int LineCount() const override;
  std::string Line(int i, std::size_t maxBytes) const override;

  // Scrolls so that line becomes the first visible one.
  void ScrollToLine(int line);
  int FirstVisibleLine() const;

  // Edit state: enabled in page display, writable with the edit mode on.
  std::function<bool()> pageDisplay;
  std::function<bool()> editMode;
  // Dialog answers (tests replace them).
  std::function<SaveAnswer(const std::string&)> askSave;
  std::function<bool(const std::filesystem::path&, std::filesystem::path*)> chooseSavePath;
  std::function<void(const std::string&)> reportError;

 private:
  LineEnd lineEnd_ = LineEnd::CrLf;
  bool eofMark_ = false;
};

}  // namespace orvix
