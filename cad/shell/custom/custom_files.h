#pragma once
// The text files of the custom set (".cst", also the macro list's layout)
// and the launcher (".fig"); the layer names (".nam") are read and written
// by cad/layers/layer_name_file.h.  CP932 bytes, one value per field as
// the layouts below give them.
//
// Readers parse the whole file first and hand back the entries only when
// the file is sound: a file that cannot be opened, is too large, holds a
// line that does not scan or ends inside an entry gives a message (UTF-8)
// and no entries, so the caller's lists stay as they were.  Writers go
// through the platform's atomic writer.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cad/shell/custom/custom_items.h"

namespace tv {

// Files larger than this are refused as not being lists of entries.
inline constexpr std::size_t kListFileMostBytes = 8u << 20;
// Lines of the list files are read with at most this many bytes.
inline constexpr std::size_t kListLineBytes = 519;

// ".cst": per entry a name line ("!" appended for display-layer entries)
// and an entry line.
std::string FormatCustomFile(const std::vector<tagCUSTOMITEM>& list);
// Parses ".cst" bytes; -10 folders become -11 … -12 pairs.  false with a
// message when the text is not a custom set (out untouched then).
bool ParseCustomFile(std::string_view bytes, std::vector<tagCUSTOMITEM>* out, std::string* message);

// ".fig": per entry a name line, an entry line and, for kinds -1 and
// above, a text line.  classify (may be empty) sets each entry's link kind.
std::string FormatLauncherFile(const std::vector<tagLAUNCHITEM>& list);
bool ParseLauncherFile(std::string_view bytes, std::vector<tagLAUNCHITEM>* out,
                       std::string* message, const LinkClassifier& classify = {});

// File forms.  Read*: false with a message when the file cannot be opened
// or is not sound (the lists stay as they were); otherwise the target list
// (1 main, 0 linked) gets the entries, emptied first when clear is set.
bool ReadCustomFile(CustomLists& lists, const std::filesystem::path& path, int target, bool clear,
                    std::string* message = nullptr);
// A macro file (".tmc", the same layout): its steps replace the macro list.
bool ReadMacroFile(CustomLists& lists, const std::filesystem::path& path,
                   std::string* message = nullptr);
bool WriteCustomFile(const std::vector<tagCUSTOMITEM>& list, const std::filesystem::path& path,
                     std::string* message = nullptr);
bool ReadLauncherFile(CustomLists& lists, const std::filesystem::path& path, int target,
                      bool clear, std::string* message = nullptr);
bool WriteLauncherFile(const std::vector<tagLAUNCHITEM>& list, const std::filesystem::path& path,
                       std::string* message = nullptr);

}  // namespace tv
