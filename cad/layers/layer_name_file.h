#pragma once
// Layer-name files (".nam"): the names of the 16 layer groups and of the
// 256 layers as CR LF text lines "kind index name".
//
//   2 g name   a group name (g 0-15, at most 16 bytes)
//   1 n name   a layer's short name (n = group * 16 + layer, at most 8 bytes)
//   3 n name   a layer's full name (at most 256 bytes)
//
// The writer puts every kind-2 line first, then the kind-1 lines, then the
// kind-3 lines, each in index order and only for names that are not empty.
// The reader empties every name, then takes each line whole: the name is
// the rest of the line after the blank that follows the index (blanks
// included), cut to its field without splitting a double-byte character.
// Lines of another kind, with an index out of range or without the blank
// are ignored.
#include <filesystem>
#include <string>
#include <string_view>

namespace tv {

class CDrawDoc;

inline constexpr std::size_t kLayerNameFileLongMax = 256;

// The file text of the document's names.
std::string LayerNameFileText(const CDrawDoc& doc);
// Takes the names from a file text (never fails: unusable lines are
// skipped).
void LayerNameFileApply(std::string_view text, CDrawDoc& doc);

// Reads a file into the document; false (the document untouched, error
// holding the path, and for a file that names no group or layer, is
// binary or larger than 1 MiB, the line "ファイル形式が違います。") when it
// cannot be read or is no layer-name file.
bool LayerReadNameFile(const std::filesystem::path& file, CDrawDoc& doc, std::string* error);
// Writes the names atomically; false (error holding the path) on failure.
bool LayerWriteNameFile(const std::filesystem::path& file, const CDrawDoc& doc,
                        std::string* error);

}  // namespace tv
