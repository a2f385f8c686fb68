#pragma once
// Plain-text previews and the byte-code guess they use.
#include <filesystem>
#include <string>
#include <vector>

namespace lm {

// 0 ASCII or undecided, 1 Shift-JIS, 2 EUC-JP, 4 JIS (an ESC "$" sequence).
int StrDetectKanjiCode(const char* text);

// The first lines of a text file for a pane paneHeight pixels high: at most
// paneHeight / 14 + 1 non-empty lines, tabs as blanks, each ended by "\n".
// A line longer than a pane shows is cut (at the start of a character), and
// the file is read only as far as those lines need, a bounded number of
// bytes whatever its shape.  Empty when the file cannot be read, holds no
// non-empty line, or a line is in EUC-JP or JIS (the pane then shows the
// icon); empty too, with *tooLarge set, for a file larger than a preview
// reads (it is not read).
std::string ReadTextFile(const std::filesystem::path& path, int paneHeight, bool* tooLarge = nullptr);

// The first 2048 bytes of a file; a shorter file is padded with zeros.
// Empty when the file cannot be read.
std::vector<unsigned char> FsReadFileHead(const std::filesystem::path& path);

}  // namespace lm
