/*
 * Converts the custom command and launcher lists to and from their line-based text files. Reading
 * goes from ReadBytes through SplitLines and a Scanner per value line into a local list, and the
 * program's lists are changed only after the whole file has parsed. Writing builds the complete
 * text in memory and replaces the file through WriteBytes. The two formats share the key handling,
 * the accepted kinds and the conversion of old folder entries. Failures come back as false with a
 * message, which for a faulty entry names its line.
 */
#include "cad/shell/custom/custom_files.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>

#include "platform/file_error.h"
#include "platform/ini_file.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

// ---- Lines -------------------------------------------------------------------------

// The lines of a file: CR LF or LF ends a line, a line longer than its
// limit keeps its first bytes (the rest of it is dropped, never read as a
// line of its own).  A last line without an end counts.
std::vector<std::string_view> SplitLines(std::string_view bytes, std::size_t most) {
  // The views point into bytes, which must outlive them. A final line end adds no empty line:
  // "a\r\nb\r\n" gives two lines, while "a\n\n" gives "a" and an empty one.
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The cut goes through MbSafeLength because the line may hold multi-byte text, where a cut at
    // exactly most bytes could halve a character.
    if (line.size() > most) line = line.substr(0, cw::MbSafeLength(line, most));
    lines.push_back(line);
    pos = end + 1;
  }
  return lines;
}

// A cursor over an entry line that scans the way the layouts are written:
// numbers separated by blanks, a key character, a blank-free word.
class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}

  bool Int(int* v) {
    long long x = 0;
    // A number outside the int range fails and leaves *v as it was, so callers keep their preset
    // value.
    if (!Signed(&x, 10) || x < INT32_MIN || x > INT32_MAX) return false;
    *v = static_cast<int>(x);
    return true;
  }
  bool Unsigned(std::uint32_t* v, int base = 10) {
    SkipBlanks();
    std::size_t p = pos_;
    if (p < s_.size() && s_[p] == '+') ++p;
    unsigned long long x = 0;
    const auto r = std::from_chars(s_.data() + p, s_.data() + s_.size(), x, base);
    if (r.ec != std::errc() || x > UINT32_MAX) return false;
    // The position moves only on success, so after a failed read the next one starts at the same
    // characters. The view layers scan relies on this: a key '-' stops its run of hex words and is
    // then read by Char. Digits end at the first other character, so "12-" gives 12 and leaves the
    // '-'.
    pos_ = static_cast<std::size_t>(r.ptr - s_.data());
    *v = static_cast<std::uint32_t>(x);
    return true;
  }
  bool Char(char* c) {
    SkipBlanks();
    if (pos_ >= s_.size()) return false;
    *c = s_[pos_++];
    return true;
  }
  // The rest of the line from its next non-blank, without trailing blanks.
  bool Rest(std::string* w, std::size_t most) {
    SkipBlanks();
    std::size_t end = s_.size();
    while (end > pos_ && Blank(s_[end - 1])) --end;
    if (end == pos_) return false;
    *w = std::string(s_.substr(pos_, std::min(end - pos_, most)));
    // Moves to the end even when the copy was cut at most bytes, so the remainder is not read as a
    // further field.
    pos_ = end;
    return true;
  }
  bool Word(std::string* w, std::size_t most) {
    SkipBlanks();
    const std::size_t start = pos_;
    while (pos_ < s_.size() && !Blank(s_[pos_])) ++pos_;
    if (pos_ == start) return false;
    *w = std::string(s_.substr(start, std::min(pos_ - start, most)));
    return true;
  }

 private:
  static bool Blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
  void SkipBlanks() {
    while (pos_ < s_.size() && Blank(s_[pos_])) ++pos_;
  }
  bool Signed(long long* v, int base) {
    SkipBlanks();
    std::size_t p = pos_;
    bool neg = false;
    if (p < s_.size() && (s_[p] == '+' || s_[p] == '-')) neg = s_[p++] == '-';
    unsigned long long x = 0;
    const auto r = std::from_chars(s_.data() + p, s_.data() + s_.size(), x, base);
    // The bound of 2^40 lies far above the int range that Int checks and keeps the negation below
    // from overflowing.
    if (r.ec != std::errc() || x > (1ull << 40)) return false;
    pos_ = static_cast<std::size_t>(r.ptr - s_.data());
    *v = neg ? -static_cast<long long>(x) : static_cast<long long>(x);
    return true;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

void AppendInt(std::string* out, long long v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out->append(buf, r.ptr);
}

void AppendHex(std::string* out, std::uint32_t v) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  for (char* p = buf; p != r.ptr; ++p) out->push_back(*p >= 'a' && *p <= 'f' ? *p - 'a' + 'A' : *p);
}

// A name as a line holds it: no line ends inside.
std::string LineSafe(std::string_view s) {
  // A line end inside a name or text would shift the lines after it, and the reader, which pairs
  // lines by position, would take names for values.
  std::string r;
  for (char c : s)
    if (c != '\r' && c != '\n') r.push_back(c);
  return r;
}

std::string NameOf(std::string_view line) { return cw::MbTruncate(line, kCustomNameBytes); }

// A key read from a file: a character the lists know, else none; a keyless
// entry has no Shift.
void SetKey(char c, int shift, char* key, std::uint8_t* shiftOut) {
  *key = ValidCustomKey(c) ? c : '-';
  *shiftOut = *key == '-' ? 0 : static_cast<std::uint8_t>(shift & 0xFF);
}

bool KnownKind(int kind) {
  // View layers entries do not pass through this test; ParseCustomFile recognises them by the '!'
  // at the end of the name line.
  return (kind >= -1 && kind <= 15) || kind == CUSTOM_KIND_OLD_FOLDER ||
         kind == CUSTOM_KIND_FOLDER || kind == CUSTOM_KIND_FOLDER_END;
}

std::string LineMessage(const char* what, std::size_t lineIndex) {
  std::string m = what;
  m += " (";
  AppendInt(&m, static_cast<long long>(lineIndex + 1));
  m += "行目)";
  return m;
}

bool Refuse(std::string* message, std::string text) {
  if (message) *message = std::move(text);
  return false;
}

// Text files hold no NUL bytes; one means the file is something else.
bool LooksBinary(std::string_view bytes) { return bytes.find('\0') != std::string_view::npos; }

// Older files open a folder with kind -10 and leave its end implied: the
// end goes in before the next such folder and at the end of the file.
template <class Item>
class OldFolders {
 public:
  // Must be called before the item is added to the list, because the end of the previous folder
  // has to go in ahead of it. Old folders A and B with one entry each, A x B y, become A x end-A B
  // y end-B, with B's end added by the final Close.
  void Before(std::vector<Item>& list, Item* item) {
    if (item->kind != CUSTOM_KIND_OLD_FOLDER) return;
    Close(list);
    item->kind = CUSTOM_KIND_FOLDER;
    open_ = true;
    name_ = item->name;
  }
  void Close(std::vector<Item>& list) {
    // With no old folder open this does nothing, so the parsers can call it at the end of any
    // file. Newer folders never set open_ and must bring their own end entries.
    if (!open_) return;
    Item end;
    end.name = name_;
    end.kind = CUSTOM_KIND_FOLDER_END;
    list.push_back(end);
    open_ = false;
  }

 private:
  bool open_ = false;
  std::string name_;
};

bool ReadBytes(const std::filesystem::path& path, std::string* bytes, std::string* message) {
  std::error_code ec;
  // Looking at the size first avoids loading a huge file. The check is repeated on the loaded
  // data, since the size query can fail or the file can grow in between.
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > kListFileMostBytes)
    return Refuse(message, "ファイルが大きすぎます: " + path.string());
  std::optional<std::string> data = cw::ReadWholeFile(path);
  if (!data) {
    const int err = errno != 0 ? errno : ENOENT;
    return Refuse(message, cw::CFileException::FromErrno(err, path.string()).GetErrorMessage());
  }
  if (data->size() > kListFileMostBytes)
    return Refuse(message, "ファイルが大きすぎます: " + path.string());
  *bytes = std::move(*data);
  return true;
}

bool WriteBytes(const std::filesystem::path& path, std::string_view bytes, std::string* message) {
  // Cleared so that an error left by some earlier call is not reported as the cause; a failure
  // that sets no errno is reported as EIO.
  errno = 0;
  if (cw::WriteFileAtomically(path, bytes)) return true;
  const int err = errno != 0 ? errno : EIO;
  return Refuse(message, cw::CFileException::FromErrno(err, path.string()).GetErrorMessage());
}

}  // namespace

// ---- ".cst" -----------------------------------------------------------------------

std::string FormatCustomFile(const std::vector<tagCUSTOMITEM>& list) {
  // An ordinary entry takes two lines, for example "Wall" and then "0 -1 2 1 0 500 - 0": kind,
  // layer, colour, line type, width, command, key and shift, with a parameter text behind them if
  // there is one.
  std::string out;
  for (const tagCUSTOMITEM& e : list) {
    out += LineSafe(e.name);
    if (e.IsViewLayers()) {
      out += "!\r\n-20 ";
      AppendInt(&out, e.viewGroup);
      out += ' ';
      AppendInt(&out, e.viewWriteLayer);
      out += ' ';
      AppendHex(&out, e.groupBits);
      for (std::uint32_t w : e.layerWords) {
        out += ' ';
        AppendHex(&out, w);
      }
    } else {
      out += "\r\n";
      for (int v : {e.kind, e.layer, e.colour, e.lineType, e.width}) {
        AppendInt(&out, v);
        out += ' ';
      }
      AppendInt(&out, e.command);
    }
    out += ' ';
    // A keyless entry still writes '-' and 0, because the reader finds the parameter text by its
    // place after these two fields.
    out += ValidCustomKey(e.key) ? e.key : '-';
    out += ' ';
    AppendInt(&out, ValidCustomKey(e.key) ? e.shift : 0);
    if (!e.IsViewLayers() && !e.param.empty()) {
      // The whole text, blanks included (the reader takes the rest of the
      // line); leading and trailing blanks cannot survive a line.
      std::string text = LineSafe(e.param);
      const std::size_t b = text.find_first_not_of(" \t");
      const std::size_t t = text.find_last_not_of(" \t");
      text = b == std::string::npos ? std::string() : text.substr(b, t - b + 1);
      if (!text.empty()) out += ' ' + text;
    }
    out += "\r\n";
  }
  return out;
}

// *out is assigned only after the last entry has been read, so a refused file leaves the caller's
// list as it was.
bool ParseCustomFile(std::string_view bytes, std::vector<tagCUSTOMITEM>* out, std::string* message) {
  if (bytes.size() > kListFileMostBytes) return Refuse(message, "ファイルが大きすぎます");
  if (LooksBinary(bytes)) return Refuse(message, "カスタムファイルではありません");
  const std::vector<std::string_view> lines = SplitLines(bytes, kListLineBytes);
  std::vector<tagCUSTOMITEM> list;
  OldFolders<tagCUSTOMITEM> folders;
  std::size_t i = 0;
  // A blank last line (a file ending in an empty line) ends the entries.
  std::size_t count = lines.size();
  while (count > 0 && lines[count - 1].empty()) --count;
  for (; i < count; i += 2) {
    if (i + 1 >= count)
      return Refuse(message, LineMessage("カスタムファイルが途中で終わっています", i));
    std::string_view nameLine = lines[i];
    const std::string_view line = lines[i + 1];
    tagCUSTOMITEM e;
    const bool viewLayers = nameLine.size() >= 2 && nameLine.back() == '!';
    if (viewLayers) nameLine.remove_suffix(1);
    e.name = NameOf(nameLine);
    char key = '-';
    int shift = 0;
    if (viewLayers) {
      e.kind = CUSTOM_KIND_VIEW_LAYERS;
      Scanner s(line);
      int kind = 0, group = 0, write = 0;
      // w[0] takes the group bits and w[1] to w[8] the layer words. n counts the fields read:
      // three decimal numbers and nine hex words make 12, the full layout.
      std::uint32_t w[9]{};
      int n = 0;
      if (s.Int(&kind) && ++n && s.Int(&group) && ++n && s.Int(&write) && ++n) {
        while (n < 12 && s.Unsigned(&w[n - 3], 16)) ++n;
      }
      if (n < 8)
        return Refuse(message, LineMessage("表示レイヤの行が読めません", i + 1));
      if (n < 12) {
        // The older layout: group bits and four layer words (layers 0 to
        // 127); what followed the fourth word was the key.  The layers
        // beyond are shown.
        Scanner old(line);
        // The first scan can run too far, since a key may look like a hex digit: in "-20 0 2 FFFF
        // F F F F A 1" it takes A and 1 as words and stops at n = 10. Any count from 8 to 11
        // therefore means the older layout, and a fresh scanner skips exactly three numbers and
        // five words to reach key A and shift 1.
        int skip = 0;
        std::uint32_t skipWord = 0;
        old.Int(&skip), old.Int(&skip), old.Int(&skip);
        for (int k = 0; k < 5; ++k) old.Unsigned(&skipWord, 16);
        if (old.Char(&key)) old.Int(&shift);
        // Also overwrites whatever the first scan stored here, such as the 0xA and 1 in the
        // example above.
        for (int k = 5; k < 9; ++k) w[k] = 0xFFFFFFFFu;
      } else if (s.Char(&key)) {
        s.Int(&shift);
      }
      // These limits make the narrowing casts below lossless: group and layer lie in 0 to 15, and
      // the group bits fit in 16 bits.
      if (group < 0 || group > 15 || write < 0 || write > 15 || w[0] > 0xFFFF)
        return Refuse(message, LineMessage("表示レイヤの行が読めません", i + 1));
      e.viewGroup = static_cast<std::uint8_t>(group);
      e.viewWriteLayer = static_cast<std::uint8_t>(write);
      e.groupBits = static_cast<std::uint16_t>(w[0]);
      for (int k = 0; k < 8; ++k) e.layerWords[k] = w[k + 1];
    } else {
      Scanner s(line);
      std::uint32_t command = 0;
      if (!(s.Int(&e.kind) && s.Int(&e.layer) && s.Int(&e.colour) && s.Int(&e.lineType) &&
            s.Int(&e.width) && s.Unsigned(&command)) ||
          !KnownKind(e.kind) || e.layer < -1 || e.layer > 15)
        return Refuse(message, LineMessage("カスタムの行が読めません", i + 1));
      e.command = command;
      // The parameter text is the rest of the line: a link path or a
      // macro step's text may hold blanks.
      if (s.Char(&key) && s.Int(&shift)) s.Rest(&e.param, kListLineBytes);
      // Has to come before the push_back below, as it may first add the end of an earlier folder;
      // it also rewrites the old kind, so the next test sees the new one.
      folders.Before(list, &e);
      if (e.IsFolder() || e.IsFolderEnd()) e.param.clear();
    }
    // Only the low eight bits of the shift are kept, so 257 becomes 1.
    SetKey(key, shift, &e.key, &e.shift);
    list.push_back(std::move(e));
  }
  folders.Close(list);
  *out = std::move(list);
  return true;
}

// ---- ".fig" -----------------------------------------------------------------------

std::string FormatLauncherFile(const std::vector<tagLAUNCHITEM>& list) {
  std::string out;
  for (const tagLAUNCHITEM& e : list) {
    out += LineSafe(e.name);
    out += "\r\n";
    for (int v : {e.kind, e.layer, e.colour, e.lineType, e.width}) {
      AppendInt(&out, v);
      out += ' ';
    }
    out += ValidCustomKey(e.key) ? e.key : '-';
    out += ' ';
    AppendInt(&out, ValidCustomKey(e.key) ? e.shift : 0);
    out += "\r\n";
    // ParseLauncherFile uses the same test to decide whether a text line follows, so the two must
    // change together. An empty text still writes its line; otherwise the next entry's name would
    // be taken for the text.
    if (e.kind >= -1) out += LineSafe(e.text) + "\r\n";
  }
  return out;
}

bool ParseLauncherFile(std::string_view bytes, std::vector<tagLAUNCHITEM>* out,
                       std::string* message, const LinkClassifier& classify) {
  if (bytes.size() > kListFileMostBytes) return Refuse(message, "ファイルが大きすぎます");
  if (LooksBinary(bytes)) return Refuse(message, "ランチャーファイルではありません");
  const std::vector<std::string_view> lines = SplitLines(bytes, kListLineBytes);
  std::size_t count = lines.size();
  while (count > 0 && lines[count - 1].empty()) --count;
  std::vector<tagLAUNCHITEM> list;
  OldFolders<tagLAUNCHITEM> folders;
  std::size_t i = 0;
  while (i < count) {
    if (i + 1 >= count)
      return Refuse(message, LineMessage("ランチャーファイルが途中で終わっています", i));
    tagLAUNCHITEM e;
    e.name = NameOf(lines[i]);
    Scanner s(lines[i + 1]);
    char key = '-';
    int shift = 0;
    if (!(s.Int(&e.kind) && s.Int(&e.layer) && s.Int(&e.colour) && s.Int(&e.lineType) &&
          s.Int(&e.width)) ||
        !KnownKind(e.kind) || e.layer < -1 || e.layer > 15)
      return Refuse(message, LineMessage("ランチャーの行が読めません", i + 1));
    if (s.Char(&key)) s.Int(&shift);
    SetKey(key, shift, &e.key, &e.shift);
    folders.Before(list, &e);
    i += 2;
    if (e.kind >= -1) {
      // The text line: an empty line in the middle of the file is an empty
      // text; at the end it was dropped above, so it is the entry's own.
      if (i >= lines.size())
        return Refuse(message, LineMessage("ランチャーファイルが途中で終わっています", i));
      // A last entry with an empty text ends in a blank line that count no longer includes: with 3
      // lines and count 2, i is 2 here and still finds its line, because the check above uses
      // lines.size().
      e.text = std::string(lines[i]);
      // Without a classifier, or with an empty text, the link kind is -1.
      e.linkKind = classify && !e.text.empty() ? classify(e.text) : -1;
      ++i;
      if (i > count) count = i;
    }
    list.push_back(std::move(e));
  }
  folders.Close(list);
  *out = std::move(list);
  return true;
}

// ---- Files ------------------------------------------------------------------------

bool ReadCustomFile(CustomLists& lists, const std::filesystem::path& path, int target, bool clear,
                    std::string* message) {
  std::string bytes;
  if (!ReadBytes(path, &bytes, message)) return false;
  std::vector<tagCUSTOMITEM> read;
  std::string why;
  if (!ParseCustomFile(bytes, &read, &why)) return Refuse(message, why + ": " + path.string());
  // Clearing waits until the file has parsed, so a missing or faulty file leaves the target list
  // as it was. With clear false the entries join those already there.
  if (clear) lists.ClearCustomList(target);
  for (const tagCUSTOMITEM& e : read) lists.AddCustomItem(e, target, -1);
  return true;
}

bool ReadMacroFile(CustomLists& lists, const std::filesystem::path& path, std::string* message) {
  std::string bytes;
  if (!ReadBytes(path, &bytes, message)) return false;
  std::vector<tagCUSTOMITEM> read;
  std::string why;
  if (!ParseCustomFile(bytes, &read, &why)) return Refuse(message, why + ": " + path.string());
  // Unlike ReadCustomFile this always replaces the present steps, again only after a successful
  // parse. Folder entries are left out, so only the entries between them become macro steps.
  lists.ClearCustomCommands();
  for (const tagCUSTOMITEM& e : read)
    if (!e.IsFolder() && !e.IsFolderEnd()) lists.AddMacroItem(e);
  return true;
}

bool WriteCustomFile(const std::vector<tagCUSTOMITEM>& list, const std::filesystem::path& path,
                     std::string* message) {
  return WriteBytes(path, FormatCustomFile(list), message);
}

bool ReadLauncherFile(CustomLists& lists, const std::filesystem::path& path, int target,
                      bool clear, std::string* message) {
  std::string bytes;
  if (!ReadBytes(path, &bytes, message)) return false;
  std::vector<tagLAUNCHITEM> read;
  std::string why;
  if (!ParseLauncherFile(bytes, &read, &why)) return Refuse(message, why + ": " + path.string());
  if (clear) lists.ClearLauncherList(target);
  for (const tagLAUNCHITEM& e : read) lists.AddLauncherItem(e, e.text, target, -1);
  return true;
}

bool WriteLauncherFile(const std::vector<tagLAUNCHITEM>& list, const std::filesystem::path& path,
                       std::string* message) {
  return WriteBytes(path, FormatLauncherFile(list), message);
}

}  // namespace tv
