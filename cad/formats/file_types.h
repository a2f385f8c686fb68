#pragma once
// The registry of file types: one row per type with its extensions, the
// file dialog's label and its read and write entry points.  The open
// dispatch, the file dialogs' rows and the save hub read it; a format
// exists in the program exactly when it is registered here, so a type
// whose reader or writer does not exist yet has no row at all.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tv {

class CDrawDoc;
struct DocFileApp;

// A reader fills the document from the file; a writer writes it.  Both
// return false after reporting the failure (or set the document's import
// status) and leave the file and the document as they were.
using FileReadFn = std::function<bool(CDrawDoc&, const std::filesystem::path&, DocFileApp&)>;
using FileWriteFn = std::function<bool(CDrawDoc&, const std::filesystem::path&, DocFileApp&)>;

struct FileTypeEntry {
  std::string type;  // lower case, no dot: "tvd"
  std::vector<std::string> extensions;  // lower case, no dot; the first is the default
  std::string label;  // the dialog row (UTF-8), e.g. "Tevara 図面 (*.tvd)"
  FileReadFn read;  // empty: cannot be opened
  FileWriteFn write;  // empty: cannot be saved
  bool inOpenDialog = true;
  bool inSaveDialog = true;
};

class FileTypeRegistry {
 public:
  // Adds or replaces the row of entry.type.
  void Register(FileTypeEntry entry);
  // The row of a type, or null.
  const FileTypeEntry* Find(const std::string& type) const;
  // The row one of whose extensions is ext (any case, with or without the
  // dot), or null.
  const FileTypeEntry* FindByExtension(std::string ext) const;
  const std::vector<FileTypeEntry>& Entries() const { return entries_; }
  // Filter rows "label|*.ext;*.ext2" of the types that can be opened
  // (bOpen) or saved, in registration order.
  std::vector<std::string> DialogRows(bool bOpen) const;

 private:
  std::vector<FileTypeEntry> entries_;
};

// The program's registry with the built-in types (".tvd", ".tvb", ".tvt").
FileTypeRegistry& FileTypes();
// A registry with only the built-in types.
FileTypeRegistry MakeBuiltinFileTypes();

// The file's extension in lower case without the dot ("" when none).
std::string FileTypeOf(const std::filesystem::path& path);

}  // namespace tv
