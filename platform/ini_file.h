#pragma once
// A small INI document of our own: sections of "key=value" lines, kept
// line by line so that rewriting a file leaves every line that was not
// changed exactly as it was (comments, blank lines, unknown lines).
//
// Two flavours share the code:
//  - Profile: the per-program settings file.  UTF-8, LF line ends.  Values
//    that would not survive a plain "key=value" line (leading or trailing
//    blanks, control characters, a leading double quote) are written in
//    double quotes with backslash escapes; every other value is written as
//    it is, so that any INI reader sees the same text.
//  - Private: the private INI files of the drawing program (DXF templates,
//    shortcut files, print files ...).  Raw CP932 bytes, CR LF line ends,
//    the classic private-profile rules: names compare case-insensitively,
//    the first matching section and key win, values are trimmed of blanks
//    and of one pair of enclosing quotes when read.
//
// Names compare case-insensitively in both flavours (ASCII letters only; in
// the Private flavour the second byte of a CP932 double-byte character is
// never folded).
#include <cstdint>
#include <filesystem>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cw {

enum class IniFlavor { Profile, Private };

class IniDocument {
 public:
  explicit IniDocument(IniFlavor flavor = IniFlavor::Private);
  IniDocument(const IniDocument& other);
  IniDocument& operator=(const IniDocument& other);
  IniDocument(IniDocument&&) = default;
  IniDocument& operator=(IniDocument&&) = default;

  // Parses any bytes; never fails (unknown lines are kept as they are).
  static IniDocument Parse(std::string_view bytes, IniFlavor flavor);
  // The file image: LF (Profile) or CR LF (Private) line ends.
  std::string Serialize() const;

  // Loads a file; a missing file gives an empty document and true, a file
  // that cannot be read false (the document is then empty).
  bool Load(const std::filesystem::path& file);
  // Writes the file atomically: a temporary file beside it, flushed to
  // disk, then renamed over the target.  false on any failure (the target
  // is then unchanged).
  bool Save(const std::filesystem::path& file) const;

  IniFlavor Flavor() const { return flavor_; }

  // The value of the first matching key of the first matching section,
  // as stored (Profile: unquoted and unescaped; Private: trimmed and
  // stripped of one pair of enclosing quotes).  nullopt when missing.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;

  // Sets a value (adds the section and the key at the end when missing).
  // false when a name cannot be stored in an INI line (empty, line breaks,
  // '=' in a key, ']' in a section, leading or trailing blanks, a leading
  // comment or bracket character; Profile values: nothing is refused;
  // Private values: line breaks are refused).
  bool Set(std::string_view section, std::string_view key, std::string_view value);

  // Removes the key from the first matching section.  true when removed.
  bool DeleteKey(std::string_view section, std::string_view key);
  // Removes every section of that name with all its lines.
  bool DeleteSection(std::string_view section);

  bool HasSection(std::string_view section) const;
  // Section names in file order, each name once (first spelling).
  std::vector<std::string> SectionNames() const;
  // Key names of the first matching section in file order.
  std::vector<std::string> KeyNames(std::string_view section) const;

  // Whether a section or key name can be written (see Set).
  bool IsValidSectionName(std::string_view name) const;
  bool IsValidKeyName(std::string_view name) const;

  // Case-insensitive name comparison of this flavour.
  bool NamesEqual(std::string_view a, std::string_view b) const;

  // Whether both documents hold the same key lines: each section name once
  // in each, every section the same keys with the same values in the same
  // order; the order of the sections, their spelling and the lines that are
  // not keys (comments, blank lines) may differ.
  bool SameEntries(const IniDocument& other) const;

 private:
  struct Line {
    bool isKey = false;
    std::string key;  // trimmed key name (isKey)
    std::string value;  // decoded value (isKey)
    std::string text;  // the line as read or as last written
  };
  using LineIt = std::list<Line>::iterator;
  // A key name's first line in its section; dup when a later line of the
  // section may have the same name (only files written by hand have such).
  struct KeyEntry {
    LineIt line;
    bool dup = false;
  };
  struct Section {
    std::string name;  // empty for the lines before the first section
    std::string header;  // the header line as read; empty when new
    std::list<Line> lines;
    // Lookup of the lines by folded key name, and the last key line (where
    // new keys go after), so that a write does not walk the section.
    std::unordered_map<std::string, KeyEntry> keys;
    LineIt lastKey{};
    bool hasKey = false;
  };
  using SectionIt = std::list<Section>::iterator;

  Section* FindSection(std::string_view name);
  const Section* FindSection(std::string_view name) const;
  std::string EncodeValue(std::string_view value) const;
  std::string DecodeValue(std::string_view raw) const;
  // The name with the letters this flavour folds made upper case: two
  // names are NamesEqual exactly when their folded forms are equal.
  std::string FoldName(std::string_view name) const;
  // Files a key line appended to or inserted into s in the key lookup.
  void IndexKeyLine(Section& s, LineIt line);
  // Appends a section and files it under its name.
  Section& AddSection(Section s);
  // Rebuilds every lookup (after a copy: the copied lookups point into the
  // other document).
  void Reindex();

  IniFlavor flavor_;
  // front() is the nameless preamble.  Lists, so that lookups stay valid
  // while lines and sections come and go.
  std::list<Section> sections_;
  // Folded section name -> the sections of that name in file order.
  std::unordered_map<std::string, std::vector<SectionIt>> sectionIndex_;
};

// Windows-style private-profile functions over one file.  Each call reads
// the file; each write rewrites it atomically.  For many values at once use
// IniDocument directly (Load, Set..., Save).
//
// GetPrivateProfileString rules: a null section (nullopt) lists the section
// names, a null key lists the key names of the section, each name followed
// by a zero byte; otherwise the value or the default.
std::string PrivateProfileGetString(std::optional<std::string_view> section,
                                    std::optional<std::string_view> key,
                                    std::string_view defaultValue,
                                    const std::filesystem::path& file);
// The leading decimal integer of the value (optional sign, digits); the
// default when the key is missing or the value does not start with a number.
int PrivateProfileGetInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::filesystem::path& file);
// WritePrivateProfileString rules: a null value deletes the key, a null key
// deletes the section.  false when the file cannot be written or a name
// cannot be stored.
bool PrivateProfileWriteString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value,
                               const std::filesystem::path& file);

// Writes bytes to a file atomically (temporary file beside it, fsync,
// rename, fsync of the folder).  mode applies to a new file (without one,
// 0666 less the umask, as for drawings); an existing file keeps its
// permission bits.  A second writer of the same file waits until the
// first is done and then writes: both finish.  A file that is a symbolic
// link (or a chain of them) is replaced where the link points and the link
// stays; a dangling link makes the file it names.  false with errno set
// when it cannot.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         std::optional<unsigned> mode = std::nullopt);
// Reads a whole file; nullopt (errno telling why) when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

// Hex text of bytes (upper case) and back; HexToBytes gives nullopt for an
// odd length or a non-hex character.
std::string BytesToHex(const void* data, size_t size);
std::optional<std::vector<uint8_t>> HexToBytes(std::string_view hex);

}  // namespace cw
