/*
 * Turns three kinds of print settings between form structs and file text. The two INI kinds go
 * through cw::IniDocument: a Write function sets keys, a Read function takes each value through
 * Value and splits it with a FieldScan, and the Save and Load pairs add the file access. Saving
 * starts from an empty document, so keys the Write functions don't set are not carried over from
 * an older file. The list kind is plain text, split by ParseTvn and joined by TvnText, with paths
 * changed between UTF-8 and CP932 on the way. A missing or bad field generally leaves the form's
 * value standing, so a caller fills the form before loading.
 */
#include "cad/formats/print_files.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>

#include "platform/cp932.h"
#include "platform/ini_file.h"

namespace tv {

namespace {

// Reads blank-separated fields from a value the way a formatted scan does:
// each call skips blanks and takes one field; a field that does not parse
// stops the scan (later calls give nothing).
class FieldScan {
 public:
  // Only a view is kept, so the scanned string must outlive the scan; the callers scan the string
  // held by their optional.
  explicit FieldScan(std::string_view s) : s_(s) {}
  std::optional<long long> Int() {
    if (!SkipBlanks()) return std::nullopt;
    const char* b = s_.data() + pos_;
    const char* e = s_.data() + s_.size();
    // std::from_chars takes a minus sign but no plus sign, which a formatted scan would accept, so
    // the plus is stepped over here.
    if (b < e && *b == '+') ++b;
    long long v = 0;
    auto r = std::from_chars(b, e, v);
    // A number too large for long long also ends here, since from_chars reports it as an error;
    // the whole scan then stops.
    if (r.ec != std::errc()) return Fail();
    pos_ = static_cast<std::size_t>(r.ptr - s_.data());
    return v;
  }
  std::optional<double> Real() {
    if (!SkipBlanks()) return std::nullopt;
    const char* b = s_.data() + pos_;
    const char* e = s_.data() + s_.size();
    if (b < e && *b == '+') ++b;
    double v = 0;
    auto r = std::from_chars(b, e, v);
    // from_chars accepts "nan" and "inf" as text, so both are refused here, together with
    // magnitudes above 1e300.
    if (r.ec != std::errc() || !(v == v) || v > 1e300 || v < -1e300) return Fail();
    pos_ = static_cast<std::size_t>(r.ptr - s_.data());
    return v;
  }
  // Hexadecimal digits (an optional "0x"), masked to a colour.
  std::optional<std::uint32_t> Color() {
    if (!SkipBlanks()) return std::nullopt;
    std::size_t p = pos_;
    if (p + 1 < s_.size() && s_[p] == '0' && (s_[p + 1] == 'x' || s_[p + 1] == 'X')) p += 2;
    std::uint64_t v = 0;
    std::size_t digits = 0;
    while (p < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[p]))) {
      const char c = s_[p];
      const int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
      // Only the last eight digits stay in v, and the final mask keeps the last six: "ff123456"
      // gives 0x123456.
      v = ((v << 4) | static_cast<std::uint64_t>(d)) & 0xFFFFFFFFull;
      ++p;
      ++digits;
    }
    if (digits == 0) return Fail();
    pos_ = p;
    return static_cast<std::uint32_t>(v) & 0x00FFFFFFu;
  }
  // One blank-free word of at most PRINT_FILE_TEXT_MAX bytes.
  std::optional<std::string> Word() {
    if (!SkipBlanks()) return std::nullopt;
    std::size_t e = pos_;
    while (e < s_.size() && !IsBlank(s_[e])) ++e;
    // A longer word is cut, but the scan still moves past the whole of it, so its rest is not
    // taken as the next field.
    std::string w(s_.substr(pos_, std::min(e - pos_, PRINT_FILE_TEXT_MAX)));
    pos_ = e;
    return w;
  }

 private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  bool SkipBlanks() {
    // Once failed_ is set each later call gives nothing. Reaching the end of the text gives
    // nothing too, without setting it.
    if (failed_) return false;
    while (pos_ < s_.size() && IsBlank(s_[pos_])) ++pos_;
    return pos_ < s_.size();
  }
  std::nullopt_t Fail() {
    failed_ = true;
    return std::nullopt;
  }
  std::string_view s_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

// Takes an integer field into *out when it lies in [lo, hi]; a field out
// of range is skipped and leaves *out alone.
void TakeInt(FieldScan& scan, int* out, long long lo, long long hi) {
  // An out-of-range field still uses up its place: "0 7 1" read with limits 0 to 1 sets the first
  // and third targets and leaves the second.
  if (auto v = scan.Int(); v && *v >= lo && *v <= hi) *out = static_cast<int>(*v);
}

std::string Format(const char* fmt, auto... args) {
  char buf[400];
  const int n = std::snprintf(buf, sizeof buf, fmt, args...);
  // snprintf returns the length it wanted to write, or a negative number on error. The clamp makes
  // that an empty string or the 399 characters that fit.
  return std::string(buf, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof buf) - 1)));
}

// "%g" whatever the locale: digits and a point only.
std::string G(double v) {
  char buf[64];
  // Six significant digits: 0.1 gives "0.1" and 1234567 gives "1.23457e+06". The INI reader parses
  // with from_chars, which knows no decimal comma.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  return std::string(buf, r.ptr);
}

std::string Key2(int i) { return Format("#%02d", i); }

// The width is a minimum: 0xff gives "0000ff", while a value with its top byte set comes out with
// more than six digits. FieldScan::Color masks that byte off again.
std::string Hex6(std::uint32_t c) { return Format("%06x", static_cast<unsigned>(c & 0xFFFFFFFFu)); }

// A value read from a file, cut to the text limit.
std::optional<std::string> Value(const cw::IniDocument& ini, std::string_view s, std::string_view k) {
  auto v = ini.Get(s, k);
  if (v && v->size() > PRINT_FILE_TEXT_MAX) v->resize(PRINT_FILE_TEXT_MAX);
  return v;
}

bool ValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    // Gives the number of continuation bytes the lead byte announces, 0 for a byte that can't
    // lead. CP932 bytes 83 5C fail at once, because 0x83 is no lead byte.
    const std::size_t n = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
    // The last continuation byte would be at i + n, so a sequence cut off by the end of the text
    // is refused before it is read.
    if (n == 0 || i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n + 1;
  }
  return true;
}

// Paths go into list files in the drawing program's code page when they
// can, else as UTF-8; either is read back.
std::string PathToFile(const std::string& utf8) {
  std::size_t replaced = 0;
  std::string s = cw::Utf8ToCp932(utf8, &replaced);
  // One character without a CP932 form is enough to write the whole path as UTF-8, so a line never
  // mixes the two encodings.
  return replaced == 0 ? s : utf8;
}
std::string PathFromFile(std::string_view bytes) {
  if (ValidUtf8(bytes)) return std::string(bytes);
  return cw::Cp932ToUtf8(bytes);
}

}  // namespace

// ---- width and colour ------------------------------------------------------------

void WritePwc(cw::IniDocument& ini, const PrintWidthColorForm& f, const WidthUsable& usable) {
  ini.Set("Mode", "Flag",
          Format("%d %d %d %d", f.widthMode, f.colorMode, f.monochrome, f.figureColors));
  for (int i = 1; i <= 16; ++i)
    if (usable[static_cast<std::size_t>(i)])
      ini.Set("WideColor", Key2(i), Hex6(f.widthColors[static_cast<std::size_t>(i)]));
  for (int p = 0; p < 16; ++p) {
    std::string text = f.widthTexts[static_cast<std::size_t>(p)];
    // Colour and text share one value, as in "0000ff 0.25". ReadPwc takes them apart with Color
    // and then Word.
    ini.Set("ColorWide", Key2(p + 1), Hex6(f.penColors[static_cast<std::size_t>(p)]) + " " + text);
  }
  // The last box stands for the remaining colours and has no colour of its own, so its value is
  // the bare text and is read back whole.
  ini.Set("ColorWide", "#17", f.widthTexts[16]);
}

void ReadPwc(const cw::IniDocument& ini, PrintWidthColorForm& f, const WidthUsable& usable) {
  if (auto v = Value(ini, "Mode", "Flag")) {
    FieldScan scan(*v);
    TakeInt(scan, &f.widthMode, 0, 1);
    TakeInt(scan, &f.colorMode, 0, 1);
    TakeInt(scan, &f.monochrome, 0, 1);
    TakeInt(scan, &f.figureColors, 0, 1);
  } else {
    // Without the key the four modes go back to the defaults of PrintWidthColorForm. With the key
    // present, a field that doesn't parse keeps the form's mode instead.
    f.widthMode = 0;
    f.colorMode = 1;
    f.monochrome = 0;
    f.figureColors = 1;
  }
  for (int i = 1; i <= 16; ++i) {
    if (!usable[static_cast<std::size_t>(i)]) continue;
    auto v = Value(ini, "WideColor", Key2(i));
    if (!v || v->empty()) continue;
    FieldScan scan(*v);
    if (auto c = scan.Color()) f.widthColors[static_cast<std::size_t>(i)] = *c;
  }
  for (int p = 0; p < 16; ++p) {
    auto v = Value(ini, "ColorWide", Key2(p + 1));
    if (!v || v->empty()) continue;
    FieldScan scan(*v);
    auto c = scan.Color();
    // A pen whose colour doesn't parse is skipped altogether; its width text is not looked at
    // either.
    if (!c) continue;
    f.penColors[static_cast<std::size_t>(p)] = *c;
    if (auto w = scan.Word()) f.widthTexts[static_cast<std::size_t>(p)] = *w;
  }
  if (auto v = Value(ini, "ColorWide", "#17"); v && !v->empty()) f.widthTexts[16] = *v;
}

bool SavePwcFile(const std::filesystem::path& file, const PrintWidthColorForm& f,
                 const WidthUsable& usable) {
  cw::IniDocument ini(cw::IniFlavor::Private);
  WritePwc(ini, f, usable);
  return cw::WriteFileAtomically(file, ini.Serialize());
}

bool LoadPwcFile(const std::filesystem::path& file, PrintWidthColorForm& f,
                 const WidthUsable& usable) {
  auto bytes = cw::ReadWholeFile(file);
  if (!bytes) return false;
  ReadPwc(cw::IniDocument::Parse(*bytes, cw::IniFlavor::Private), f, usable);
  return true;
}

// ---- print method ------------------------------------------------------------------

bool WritePmd(cw::IniDocument& ini, const PrintMethodForm& f, const PrintMethodPrinter& p) {
  ini.Set("Mode", "Area", Format("%d %d %d %d", f.range, f.byCorners, f.areaPaper, f.areaAnchor));
  ini.Set("Mode", "Factor", Format("%d %d %d", f.method, f.paper, f.factor));
  // The offsets go through G and not through Format, since printf's %g would follow the locale and
  // could write a decimal comma that Real can't read.
  ini.Set("Mode", "Position", Format("%d ", f.rotate) + G(f.moveX) + " " + G(f.moveY));
  ini.Set("Mode", "Primitive", Format("%d %d", f.fills, f.sameSizeWidths));
  // The Mode keys are already set at this point, so a file without a known paper code still holds
  // the complete print method.
  if (p.paperCode <= 0) return false;
  ini.Set("Printer", "Name", p.name);
  ini.Set("Printer", "Paper", Format("%d %d", p.paperCode, p.orientation));
  return true;
}

void ReadPmd(const cw::IniDocument& ini, PrintMethodForm& f, PrintMethodPrinter* printer) {
  if (auto v = Value(ini, "Mode", "Area")) {
    FieldScan s(*v);
    TakeInt(s, &f.range, 0, 1);
    TakeInt(s, &f.byCorners, 0, 1);
    TakeInt(s, &f.areaPaper, 0, 1000);
    TakeInt(s, &f.areaAnchor, 0, 8);
  }
  if (auto v = Value(ini, "Mode", "Factor")) {
    FieldScan s(*v);
    TakeInt(s, &f.method, 0, 2);
    TakeInt(s, &f.paper, 0, 7);
    TakeInt(s, &f.factor, 1, 10000);
  }
  if (auto v = Value(ini, "Mode", "Position")) {
    FieldScan s(*v);
    TakeInt(s, &f.rotate, 0, 1);
    if (auto x = s.Real()) f.moveX = *x;
    // When the first offset doesn't parse the scan has stopped, so moveY keeps its old value along
    // with moveX.
    if (auto y = s.Real()) f.moveY = *y;
  }
  if (auto v = Value(ini, "Mode", "Primitive")) {
    FieldScan s(*v);
    TakeInt(s, &f.fills, 0, 1);
    TakeInt(s, &f.sameSizeWidths, 0, 1);
  }
  // A null printer means the caller wants only the method. Otherwise the reset below gives an
  // absent section an empty name and paper code -1, not the caller's old printer.
  if (!printer) return;
  *printer = PrintMethodPrinter{};
  if (auto v = Value(ini, "Printer", "Name")) printer->name = *v;
  if (auto v = Value(ini, "Printer", "Paper")) {
    FieldScan s(*v);
    TakeInt(s, &printer->paperCode, -1, 0x7FFFFFFF);
    TakeInt(s, &printer->orientation, 0, 1);
  }
}

bool SavePmdFile(const std::filesystem::path& file, const PrintMethodForm& f,
                 const PrintMethodPrinter& p, bool* printerWritten) {
  cw::IniDocument ini(cw::IniFlavor::Private);
  const bool withPrinter = WritePmd(ini, f, p);
  if (printerWritten) *printerWritten = withPrinter;
  return cw::WriteFileAtomically(file, ini.Serialize());
}

bool LoadPmdFile(const std::filesystem::path& file, PrintMethodForm& f,
                 PrintMethodPrinter* printer) {
  auto bytes = cw::ReadWholeFile(file);
  if (!bytes) return false;
  ReadPmd(cw::IniDocument::Parse(*bytes, cw::IniFlavor::Private), f, printer);
  return true;
}

// ---- continuous-print list -------------------------------------------------------------

PrintList ParseTvn(std::string_view bytes, const FileExistsFn& exists) {
  PrintList list;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) end = bytes.size();
    std::string line(bytes.substr(pos, end - pos));
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Counted without the line end. A longer line is dropped whole, not cut, because a shortened
    // path would name another file.
    if (line.size() > TVN_LINE_MAX) continue;
    std::replace(line.begin(), line.end(), '\t', ' ');
    if (line.find('\0') != std::string::npos) line.resize(line.find('\0'));
    if (line.empty()) continue;
    PrintListEntry e;
    // A second character that is a blank (tabs are blanks by now) marks a flag in front: "0
    // /a.tvd" is unchecked, "1 /a.tvd" checked. A line without it is taken as a bare path and
    // starts checked.
    if (line.size() >= 2 && line[1] == ' ') {
      e.checked = line[0] != '0' ? 1 : 0;
      e.path = PathFromFile(std::string_view(line).substr(2));
    } else {
      e.checked = 1;
      e.path = PathFromFile(line);
    }
    if (e.path.empty()) continue;
    // An empty exists function counts as "not found", so without one the entries all come back
    // unchecked.
    if (e.checked && !(exists && exists(e.path))) e.checked = 0;
    list.push_back(std::move(e));
  }
  return list;
}

std::string TvnText(const PrintList& list) {
  std::string out;
  for (const PrintListEntry& e : list) {
    out += e.checked ? '1' : '0';
    out += ' ';
    out += PathToFile(e.path);
    out += "\r\n";
  }
  return out;
}

bool LoadTvnFile(const std::filesystem::path& file, PrintList& list, const FileExistsFn& exists) {
  auto bytes = cw::ReadWholeFile(file);
  // The list is emptied before the read result is looked at, so a failed load leaves it empty and
  // not with its former entries.
  list.clear();
  if (!bytes) return false;
  list = ParseTvn(*bytes, exists);
  return true;
}

bool SaveTvnFile(const std::filesystem::path& file, const PrintList& list) {
  return cw::WriteFileAtomically(file, TvnText(list));
}

namespace {
std::string LowerTail(std::string_view path, std::size_t n) {
  if (path.size() < n) return std::string();
  std::string t(path.substr(path.size() - n));
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}
}  // namespace

bool IsPrintListDrawing(std::string_view path) {
  static constexpr std::string_view kExt[] = {".tvd", ".sfc", ".p21", ".dxf", ".jwc", ".jww"};
  // Four bytes are enough because the extensions in the table are all a dot and three letters; a
  // shorter path gives an empty tail and matches none.
  const std::string tail = LowerTail(path, 4);
  return std::find(std::begin(kExt), std::end(kExt), tail) != std::end(kExt);
}

bool PrintListAdd(PrintList& list, const std::string& path) {
  if (!IsPrintListDrawing(path)) return false;
  for (const PrintListEntry& e : list)
    if (e.path == path) return false;
  list.push_back({1, path});
  return true;
}

bool HasTvnExtension(std::string_view path) {
  // The dot is looked for after the last slash, so "lists.tvn/a" has no extension here, and
  // "a.tvn.bak" has ".bak".
  const std::size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  return LowerTail(name.substr(dot), name.size() - dot) == ".tvn";
}

}  // namespace tv
