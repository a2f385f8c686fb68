#pragma once
// The print settings files: width and colour (".pwc"), print method
// (".pmd"), both private INI files, and the continuous-print list (".tvn"),
// one drawing per line.  Readers take any bytes: every value is bounded and
// a value that does not parse keeps the old one.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cw {
class IniDocument;
}

namespace tv {

inline constexpr std::size_t PRINT_FILE_TEXT_MAX = 260;  // bytes of a text field read

// ---- width and colour ------------------------------------------------------------

// What the width and colour page edits: the four modes, the colours and the
// texts of the 17 width boxes (pens 0-15, then every other colour).
struct PrintWidthColorForm {
  int widthMode = 0;
  int colorMode = 1;
  int monochrome = 0;
  int figureColors = 1;
  std::array<std::uint32_t, 17> widthColors{};  // indexes 1-16
  std::array<std::uint32_t, 16> penColors{};
  std::array<std::string, 17> widthTexts;
};

// usable[i]: the program's width of index i is above 0 (only those width
// colours are written and read).
using WidthUsable = std::array<bool, 17>;

void WritePwc(cw::IniDocument& ini, const PrintWidthColorForm& f, const WidthUsable& usable);
void ReadPwc(const cw::IniDocument& ini, PrintWidthColorForm& f, const WidthUsable& usable);
bool SavePwcFile(const std::filesystem::path& file, const PrintWidthColorForm& f,
                 const WidthUsable& usable);
// false when the file cannot be read (the form is then unchanged).
bool LoadPwcFile(const std::filesystem::path& file, PrintWidthColorForm& f,
                 const WidthUsable& usable);

// ---- print method ------------------------------------------------------------------

struct PrintMethodForm {
  int range = 0;  // 1 range printing
  int byCorners = 0;
  int areaPaper = 0;
  int areaAnchor = 0;  // 0-8
  int method = 0;
  int paper = 0;  // conversion paper 0-7
  int factor = 100;  // 1-10000
  int rotate = 0;
  double moveX = 0, moveY = 0;
  int fills = 1;
  int sameSizeWidths = 1;
};

// The printer part of a ".pmd": name, paper code (> 0 known) and
// orientation (0 portrait, 1 landscape).
struct PrintMethodPrinter {
  std::string name;
  int paperCode = -1;
  int orientation = 0;
};

// Writes the Mode keys, and the Printer keys when the paper code is above
// 0.  Returns whether the printer was written.
bool WritePmd(cw::IniDocument& ini, const PrintMethodForm& f, const PrintMethodPrinter& p);
// Reads the keys present into f; *printer gets the Printer section (an
// empty name when there is none).
void ReadPmd(const cw::IniDocument& ini, PrintMethodForm& f, PrintMethodPrinter* printer);
// *printerWritten as WritePmd returns.  false when the file cannot be written.
bool SavePmdFile(const std::filesystem::path& file, const PrintMethodForm& f,
                 const PrintMethodPrinter& p, bool* printerWritten);
bool LoadPmdFile(const std::filesystem::path& file, PrintMethodForm& f,
                 PrintMethodPrinter* printer);

// ---- continuous-print list -------------------------------------------------------------

struct PrintListEntry {
  int checked = 1;
  std::string path;  // UTF-8

  bool operator==(const PrintListEntry&) const = default;
};
using PrintList = std::vector<PrintListEntry>;
using FileExistsFn = std::function<bool(const std::string& path)>;

inline constexpr std::size_t TVN_LINE_MAX = 269;

// The entries of a list file; a checked entry whose file does not exist
// comes back unchecked.
PrintList ParseTvn(std::string_view bytes, const FileExistsFn& exists);
// "%d %s" lines with CR LF.
std::string TvnText(const PrintList& list);
// false when the file cannot be read or written.
bool LoadTvnFile(const std::filesystem::path& file, PrintList& list, const FileExistsFn& exists);
bool SaveTvnFile(const std::filesystem::path& file, const PrintList& list);

// Whether a path ends in one of the drawing extensions the list takes.
bool IsPrintListDrawing(std::string_view path);
// Appends the path checked when it is a drawing not yet in the list.
bool PrintListAdd(PrintList& list, const std::string& path);
// Whether the file name's extension is ".tvn" in any case.
bool HasTvnExtension(std::string_view path);

}  // namespace tv
