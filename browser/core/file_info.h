#pragma once
// What the file list and the information dialog show about a file without
// opening it as a drawing: image sizes, PDF versions, a JPEG's Exif data,
// the version and summary of native drawings, and the header texts of the
// other drawing formats.  Every reader only looks at its own file, never
// throws and bounds every count, offset and length by the bytes it has;
// an unreadable file gives empty texts.  Texts come back in UTF-8.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lm {

// Image sizes as width + sep + "x" + sep + height; empty when unreadable.
std::string GetBmpImageSize(const std::filesystem::path& path, const std::string& sep);
std::string GetGifImageSize(const std::filesystem::path& path, const std::string& sep);
std::string GetPngImageSize(const std::filesystem::path& path, const std::string& sep);
std::string GetJpegImageSize(const std::filesystem::path& path, const std::string& sep);
std::string GetTiffImageSize(const std::filesystem::path& path, const std::string& sep);

// The text after "%PDF-" on the first line, up to a '%' or the line end.
std::string GetPdfVersion(const std::filesystem::path& path);

// A JPEG's Exif block.  Returns the Exif version ("2.2"); detailed appends
// label/value pairs (model, date, latitude, longitude, exposure, aperture,
// ISO, flash, focal length); otherwise up to one entry to each list: the
// pixel dimensions ("640 x 480") to labels, the GPS position to values.
std::string ReadExifInfo(const std::filesystem::path& path, std::vector<std::string>& labels,
                         std::vector<std::string>& values, bool detailed);
// The same over the bytes of a file.
std::string ReadExifInfoBytes(const std::uint8_t* data, std::size_t size, std::vector<std::string>& labels,
                              std::vector<std::string>& values, bool detailed);

// A bi-level TIFF for the preview: 1 bit per pixel, white is zero, with an
// XResolution; the longer side at most 18724 and the shorter below 13245
// pixels.  rows: top row first, each ((width + 31) / 32) * 4 bytes, bit 1 =
// black.  false when a condition fails; width and height are set as soon as
// they are read.
struct MonoImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> bits;
  int stride = 0;
};
bool LoadMonochromeTiff(const std::filesystem::path& path, MonoImage* out);

// Version label of a native drawing's "Contents" bytes 8 and 9.
std::string TevaraVersionLabel(int major, int minor);
// "<", "=", ">" or "" from the last-saved and last-printed FILETIMEs.
std::string PrintMark(std::uint64_t saved, std::uint64_t printed, int printSpanMinutes);

// Summary of a native drawing (or any compound file): summaryMode fills
// title, subject, author, keywords, comments; date mode created, last
// saved, print mark, last printed, title.  Returns the version label; a
// file that is not a compound file gives "" and leaves fields unchanged.
std::string GetTevaraFileInfo(const std::filesystem::path& path, std::array<std::string, 5>& fields,
                              bool summaryMode, int printSpanMinutes);

// Version text and two information texts of the details layout by the
// file's type.  isTextExt tells whether a lower-case extension is shown as
// text (other types read their first two non-empty lines then).
std::string GetFileInfoColumns(const std::filesystem::path& path, std::string& info1, std::string& info2,
                               const std::function<bool(const std::string&)>& isTextExt);

// DWG release names by version code.
std::string DwgReleaseText(const std::string& code);

// Text codes of a line.
enum class KanjiCode { Ascii, ShiftJis, EucJp, Jis, Utf8 };
KanjiCode StrDetectKanjiCode(std::string_view line);
// Position after leading half-width blanks, tabs and full-width spaces
// (Shift-JIS 81 40 or UTF-8 E3 80 80).
std::size_t StrSkipLeadingBlanks(std::string_view line, KanjiCode code = KanjiCode::ShiftJis);

// A byte text from a file as UTF-8 (kept when it is UTF-8 already, else
// read as CP932).
std::string DisplayText(std::string_view bytes);

}  // namespace lm

namespace lm {

// The rows of the file-information dialog: folder, size, creation and
// modification time, then what the readers give by the file's type.
struct PropertyRow {
  std::string label, value;
};
std::vector<PropertyRow> FileProperties(const std::filesystem::path& path);

}  // namespace lm
