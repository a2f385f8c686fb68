#pragma once
// Orvix7's document: one option page.  The text itself lives in the text
// view's editor; the document loads it there, stores what the editor holds
// (exactly its bytes, no terminator), asks about unsaved changes and keeps
// where each symbol's lines begin (written by the symbol split, read by the
// drag and the double click of the grid).
//
// The editor and the dialogs are reached through DocHost, which the text
// view implements with Qt and tests with a fake.
#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "optbrowser/core/option_text.h"

namespace orvix {

// The most symbols a page shows (and the size of the first-line table less 1).
inline constexpr int kMaxSymbols = 64;

// Save dialog of the document: filter (UTF-8, class-library form) and
// default extension.
inline constexpr const char* kSaveFilter = "JW_OPTファイル (*.DAT)|*.DAT|すべてのファイル|*.*||";
inline constexpr const char* kDefaultExt = "DAT";

// The class library's Save and Save As commands, which reach DoSave.
inline constexpr int kCmdFileSave = 57603;
inline constexpr int kCmdFileSaveAs = 57604;

enum class SaveAnswer { Save, Discard, Cancel };

class DocHost {
 public:
  virtual ~DocHost() = default;
  // The editor.
  virtual OptionText Text() const = 0;
  virtual void SetText(const OptionText& text) = 0;  // also scrolls to the first line
  virtual bool IsTextModified() const = 0;
  virtual void SetTextModified(bool modified) = 0;
  virtual void SetWritable(bool writable) = 0;
  virtual void UpdateEditState() = 0;
  // The dialogs.  AskSaveChanges: "save changes to <title>?" with save,
  // discard and cancel.  ChooseSavePath: the save dialog with kSaveFilter
  // and kDefaultExt, starting at proposed; false when cancelled.
  virtual SaveAnswer AskSaveChanges(const std::string& title) = 0;
  virtual bool ChooseSavePath(const std::filesystem::path& proposed,
                              std::filesystem::path* chosen) = 0;
  // A load or save failure ("<file>\n<reason>").
  virtual void ReportError(const std::string& message) = 0;
  // Wait cursor around storing (optional).
  virtual void BeginWait() {}
  virtual void EndWait() {}
};

class CDrawDoc {
 public:
  explicit CDrawDoc(DocHost* host = nullptr) : host_(host) {}
  void SetHost(DocHost* host) { host_ = host; }

  // --- the page ---------------------------------------------------------
  // Reads the file, hands its text to the editor (scrolled to the top),
  // clears the modified flags; the selection becomes -1.  false (reported,
  // editor untouched) when the file cannot be read or is 2 GiB or longer.
  bool OnOpenDocument(const std::filesystem::path& path);
  // An empty, writable, unmodified text; no symbols, no selection.
  bool OnNewDocument();
  // The editor's modified flag becomes the document's; then save, discard
  // or cancel.  true when the caller may go on (saved or discarded).
  bool SaveModified();
  // Save (path given or the document's path) and Save As (path empty):
  // with no path the save dialog chooses one.  replace: the chosen path
  // becomes the document's.  A failed store keeps the file that was there.
  bool DoSave(const std::filesystem::path& path, bool replace);
  bool OnFileSave() { return DoSave(path_, true); }
  bool OnFileSaveAs() { return DoSave({}, true); }

  // Writes the editor's text to path atomically (exactly its bytes);
  // clears the modified flags on success.  false (reported) on failure.
  bool Store(const std::filesystem::path& path);

  const std::filesystem::path& PathName() const { return path_; }
  void SetPathName(const std::filesystem::path& path) { path_ = path; }
  // The title: the file name, "無題" without a path (UTF-8).
  std::string Title() const;
  bool IsModified() const { return modified_; }
  void SetModifiedFlag(bool modified) { modified_ = modified; }

  // The name the save dialog proposes: the path; without one (replace
  // set) the title cut before its first ':', '/' or '\'.
  std::filesystem::path ProposedSaveName(bool replace) const;

  // --- symbols of the last split -----------------------------------------
  int symbolCount = 0;
  int selectedSymbol = -1;
  // firstLines[i]: index of the first text line after the line before
  // symbol i's header; firstLines[symbolCount]: the line after the last end
  // line.
  std::array<int, kMaxSymbols + 1> firstLines{};

  // The text lines [firstLines[i], firstLines[i + 1]) of symbol i; an
  // empty range (first >= last) for an i out of range.
  std::pair<int, int> SymbolLineRange(int i) const;

 private:
  DocHost* host_ = nullptr;
  std::filesystem::path path_;
  bool modified_ = false;
};

// Reads a page file; nullopt with *error (UTF-8 reason) when it cannot be
// read or is 2 GiB or longer.
std::optional<std::string> ReadOptionFile(const std::filesystem::path& path, std::string* error);
// Replaces path with bytes atomically; false with *error on failure (the
// old file, if any, unchanged).
bool WriteOptionFile(const std::filesystem::path& path, std::string_view bytes, std::string* error);

}  // namespace orvix
