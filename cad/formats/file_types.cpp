// The registry of file types: rows and their look-ups only.  The built-in
// rows (MakeBuiltinFileTypes, FileTypes) live with the open and save hub,
// which names every reader; a program that only registers its own rows
// (an exporter) does not pull the readers in.
#include "cad/formats/file_types.h"

#include <cctype>
#include <utility>

namespace tv {
namespace {

std::string FileTypeLower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

void FileTypeRegistry::Register(FileTypeEntry entry) {
  for (auto& e : entries_)
    if (e.type == entry.type) {
      e = std::move(entry);
      return;
    }
  entries_.push_back(std::move(entry));
}

const FileTypeEntry* FileTypeRegistry::Find(const std::string& type) const {
  for (const auto& e : entries_)
    if (e.type == type) return &e;
  return nullptr;
}

const FileTypeEntry* FileTypeRegistry::FindByExtension(std::string ext) const {
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  ext = FileTypeLower(std::move(ext));
  if (ext.empty()) return nullptr;
  for (const auto& e : entries_)
    for (const auto& x : e.extensions)
      if (x == ext) return &e;
  return nullptr;
}

std::vector<std::string> FileTypeRegistry::DialogRows(bool bOpen) const {
  std::vector<std::string> rows;
  for (const auto& e : entries_) {
    if (bOpen ? (!e.read || !e.inOpenDialog) : (!e.write || !e.inSaveDialog)) continue;
    std::string pattern;
    for (const auto& x : e.extensions) pattern += (pattern.empty() ? "*." : ";*.") + x;
    rows.push_back(e.label + "|" + pattern);
  }
  return rows;
}

std::string FileTypeOf(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  return FileTypeLower(std::move(ext));
}

}  // namespace tv
