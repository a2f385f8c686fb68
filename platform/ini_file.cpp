/*
 * Reads INI bytes into an editable model of sections and lines, writes them back, and builds
 * private-profile style calls and file and hex helpers around it. Parse fills the lists; Get, Set
 * and the deletions go through hash lookups of folded names whose iterators point into those
 * lists, so an edit must keep lists, lookups and lastKey in step. Serialize joins the stored line
 * texts, and Save hands the result to WriteFileAtomically. Each PrivateProfile call loads the file
 * into a document of its own, so no state is carried from one call to the next.
 */
#include "platform/ini_file.h"

#include "platform/atomic_file.h"
#include "platform/regular_file.h"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cw {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The gap between the two ranges holds single-byte characters such as half-width katakana. The
// parameter is unsigned because a plain char may be negative for these bytes.
bool IsCp932Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// True when the last byte of s is a CP932 lead byte with no second byte: a
// name ending so would swallow the '=' or ']' written after it.
bool EndsInUnpairedLead(std::string_view s) {
  // The walk has to start at the front, as a byte in the lead range may also be a second byte: 83
  // 83 is one whole character and gives false, while 41 83 gives true.
  size_t i = 0;
  while (i < s.size()) {
    if (IsCp932Lead(static_cast<unsigned char>(s[i]))) {
      if (i + 1 == s.size()) return true;
      i += 2;
    } else {
      ++i;
    }
  }
  return false;
}

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Position of the first byte c that is a character of its own (not the
// second byte of a CP932 double-byte character when dbcs is set).
size_t FindChar(std::string_view s, char c, bool dbcs) {
  for (size_t i = 0; i < s.size(); ++i) {
    // In CP932 the bytes 83 5D are one character although 5D alone is ']', so the pair is skipped
    // as a whole. A lead byte at the very end has no partner and is compared like a single byte.
    if (dbcs && IsCp932Lead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
      ++i;
      continue;
    }
    if (s[i] == c) return i;
  }
  return std::string_view::npos;
}

// Gives -1 for a character that is not a hex digit; callers test for that before they combine two
// digits.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// write may take only part of the bytes, so the rest is offered again until nothing is left. On
// false errno still holds the reason, and part of the data may already be in the file.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------

IniDocument::IniDocument(IniFlavor flavor) : flavor_(flavor) { sections_.push_back(Section{}); }

// The section index is deliberately not copied: its iterators would point into the other
// document's lists. Reindex builds it, and the key lookups, from the copied lines.
IniDocument::IniDocument(const IniDocument& other)
    : flavor_(other.flavor_), sections_(other.sections_) {
  Reindex();
}

IniDocument& IniDocument::operator=(const IniDocument& other) {
  if (this != &other) {
    flavor_ = other.flavor_;
    sections_ = other.sections_;
    Reindex();
  }
  return *this;
}

// The result is the key used in both sectionIndex_ and Section::keys, so every lookup must fold
// its name first. In the Private flavour the bytes 83 61 stay as they are, since folding 61 to 41
// would make another character of them.
std::string IniDocument::FoldName(std::string_view name) const {
  std::string out(name);
  const bool dbcs = flavor_ == IniFlavor::Private;
  for (size_t i = 0; i < out.size(); ++i) {
    if (dbcs && IsCp932Lead(static_cast<unsigned char>(out[i])) && i + 1 < out.size()) {
      ++i;  // the second byte of a double-byte character stays as it is
      continue;
    }
    out[i] = FoldAscii(out[i]);
  }
  return out;
}

// try_emplace leaves an existing entry alone, so the first line of a name stays the one found.
// With "A=1" followed by "a=2" the entry keeps pointing at "A=1" and only dup is set, which tells
// DeleteKey to look for a successor.
void IniDocument::IndexKeyLine(Section& s, LineIt line) {
  auto [at, added] = s.keys.try_emplace(FoldName(line->key), KeyEntry{line, false});
  if (!added) at->second.dup = true;
}

IniDocument::Section& IniDocument::AddSection(Section s) {
  sections_.push_back(std::move(s));
  const SectionIt it = std::prev(sections_.end());
  // Sections are only ever appended, so pushing at the back keeps this vector in file order and
  // its front the first match.
  sectionIndex_[FoldName(it->name)].push_back(it);
  return *it;
}

void IniDocument::Reindex() {
  sectionIndex_.clear();
  for (SectionIt si = sections_.begin(); si != sections_.end(); ++si) {
    // The preamble is left out of the index, so a lookup by name cannot reach the key lines before
    // the first header, not even with an empty name.
    if (si != sections_.begin()) sectionIndex_[FoldName(si->name)].push_back(si);
    si->keys.clear();
    // lastKey may still point into the document copied from; hasKey being false marks it as
    // unusable until a key line is met below.
    si->hasKey = false;
    for (LineIt li = si->lines.begin(); li != si->lines.end(); ++li) {
      if (!li->isKey) continue;
      IndexKeyLine(*si, li);
      si->lastKey = li;
      si->hasKey = true;
    }
  }
}

// Must agree with FoldName, as DeleteKey mixes this test with the folded lookup. The equal sizes
// checked first keep b[i + 1] in range whenever a[i + 1] is.
bool IniDocument::NamesEqual(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) return false;
  const bool dbcs = flavor_ == IniFlavor::Private;
  for (size_t i = 0; i < a.size(); ++i) {
    if (dbcs && IsCp932Lead(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

IniDocument IniDocument::Parse(std::string_view bytes, IniFlavor flavor) {
  IniDocument doc(flavor);
  const bool dbcs = flavor == IniFlavor::Private;
  // Every leading byte order mark goes: one left would read as part of the
  // first line and change its meaning once the file is written back.
  while (flavor == IniFlavor::Profile && bytes.substr(0, 3) == "\xEF\xBB\xBF")
    bytes.remove_prefix(3);
  while (!bytes.empty()) {
    // Only '\n' ends a line. Trailing '\r' bytes are dropped below and Serialize adds the
    // flavour's own line end, so line ends are unified. A last line without a line break is taken
    // whole.
    size_t nl = bytes.find('\n');
    std::string_view line = bytes.substr(0, nl);
    bytes.remove_prefix(nl == std::string_view::npos ? bytes.size() : nl + 1);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view t = Trim(line);
    if (!t.empty() && t.front() == '[') {
      // The search runs on the text after '[', so close is also the length of the name: for "[ab]"
      // it is 2 and substr(1, 2) gives "ab". Text after the bracket survives only in header.
      // Without a closing bracket the line is treated as an ordinary one below.
      size_t close = FindChar(t.substr(1), ']', dbcs);
      if (close != std::string_view::npos) {
        Section s;
        s.name = std::string(Trim(t.substr(1, close)));
        s.header = std::string(line);
        doc.AddSection(std::move(s));
        continue;
      }
    }
    Line l;
    l.text = std::string(line);
    const bool comment =
        t.empty() || t.front() == ';' || (flavor == IniFlavor::Profile && t.front() == '#');
    // The first '=' splits the line, so "a=b=c" is key "a" with value "b=c". A line with nothing
    // before the '=' is kept as plain text and cannot be looked up.
    size_t eq = comment ? std::string_view::npos : FindChar(t, '=', dbcs);
    if (eq != std::string_view::npos && !Trim(t.substr(0, eq)).empty()) {
      l.isKey = true;
      l.key = std::string(Trim(t.substr(0, eq)));
      l.value = doc.DecodeValue(t.substr(eq + 1));
    }
    // back() exists even before the first header, because the constructor has already added the
    // preamble.
    Section& into = doc.sections_.back();
    into.lines.push_back(std::move(l));
    if (into.lines.back().isKey) {
      // The line is indexed only after it has moved into the list, since the lookup stores an
      // iterator to the list's own element.
      const LineIt added = std::prev(into.lines.end());
      doc.IndexKeyLine(into, added);
      into.lastKey = added;
      into.hasKey = true;
    }
  }
  return doc;
}

std::string IniDocument::DecodeValue(std::string_view raw) const {
  std::string_view v = Trim(raw);
  if (flavor_ == IniFlavor::Private) {
    // The size test keeps a lone quote from counting as both ends of a pair. Blanks inside the
    // quotes are not trimmed: a value written as " a " in quotes keeps them.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    return std::string(v);
  }
  if (v.size() < 2 || v.front() != '"' || v.back() != '"') return std::string(v);
  std::string out;
  std::string_view in = v.substr(1, v.size() - 2);
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    // A backslash that is the last character inside the quotes has nothing to escape and is kept.
    if (c != '\\' || i + 1 >= in.size()) {
      out += c;
      continue;
    }
    char e = in[++i];
    switch (e) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case '\\':
        out += '\\';
        break;
      case '"':
        out += '"';
        break;
      case 'x':
        // Both hex digits must be there: \x41 gives "A". Otherwise the case falls through and the
        // backslash and the x are kept as text, like any unknown escape, and the following
        // characters are read normally.
        if (i + 2 < in.size() && HexDigit(in[i + 1]) >= 0 && HexDigit(in[i + 2]) >= 0) {
          out += static_cast<char>(HexDigit(in[i + 1]) * 16 + HexDigit(in[i + 2]));
          i += 2;
          break;
        }
        [[fallthrough]];
      default:
        out += '\\';
        out += e;
        break;
    }
  }
  return out;
}

// The counterpart of DecodeValue: in the Profile flavour decoding the result gives back the same
// value. Private values have no escapes and go out untouched, so Set must refuse line breaks
// itself.
std::string IniDocument::EncodeValue(std::string_view value) const {
  if (flavor_ == IniFlavor::Private) return std::string(value);
  bool quote =
      !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || value.front() == '"');
  // The cast matters where char is signed: UTF-8 bytes from 80 up would be negative and pass for
  // control characters.
  for (char c : value)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) quote = true;
  // Backslashes and inner quotes alone need no quoting, because DecodeValue reads escapes only
  // between enclosing quotes: a\b is written as it is, but with a leading blank it becomes " a\\b"
  // in quotes.
  if (!quote) return std::string(value);
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char c : value) {
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      default:
        if (u < 0x20 || u == 0x7F) {
          out += "\\x";
          out += kHex[u >> 4];
          out += kHex[u & 15];
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string IniDocument::Serialize() const {
  const char* eol = flavor_ == IniFlavor::Private ? "\r\n" : "\n";
  const size_t eolSize = std::strlen(eol);
  size_t total = 0;
  for (const Section& s : sections_) {
    // Only a size for reserve. The preamble is counted as if it had a header, which makes the
    // estimate a few bytes too large.
    total += (s.header.empty() ? s.name.size() + 2 : s.header.size()) + eolSize;
    for (const Line& l : s.lines) total += l.text.size() + eolSize;
  }
  std::string out;
  out.reserve(total);
  bool preamble = true;
  for (const Section& s : sections_) {
    if (!preamble) {
      // A parsed header holds at least its brackets, so an empty one means the section was added
      // by Set and its header has to be made from the name.
      if (s.header.empty()) {
        out += '[';
        out += s.name;
        out += ']';
      } else {
        out += s.header;
      }
      out += eol;
    }
    preamble = false;
    for (const Line& l : s.lines) {
      out += l.text;
      out += eol;
    }
  }
  return out;
}

bool IniDocument::IsValidSectionName(std::string_view name) const {
  // Parse trims names, so a name with blanks at its ends would come back different from what was
  // stored.
  if (name.empty() || Trim(name).size() != name.size()) return false;
  for (char c : name)
    if (c == '\n' || c == '\r' || c == '\0') return false;
  if (flavor_ == IniFlavor::Private && EndsInUnpairedLead(name)) return false;
  // Parse ends the name at the first ']' that stands alone; one that is the second byte of a
  // double-byte character is accepted in the Private flavour.
  return FindChar(name, ']', flavor_ == IniFlavor::Private) == std::string_view::npos;
}

bool IniDocument::IsValidKeyName(std::string_view name) const {
  if (name.empty() || Trim(name).size() != name.size()) return false;
  // At the start of a line ';' would make it a comment when read back, and '[' could make it a
  // section header.
  if (name.front() == '[' || name.front() == ';') return false;
  for (char c : name)
    if (c == '\n' || c == '\r' || c == '\0' || c == '=') return false;
  if (flavor_ == IniFlavor::Private && EndsInUnpairedLead(name)) return false;
  if (flavor_ == IniFlavor::Profile &&
      (name.front() == '#' || name.find(':') != std::string_view::npos))
    return false;
  return true;
}

IniDocument::Section* IniDocument::FindSection(std::string_view name) {
  auto found = sectionIndex_.find(FoldName(name));
  if (found == sectionIndex_.end() || found->second.empty()) return nullptr;
  return &*found->second.front();
}

const IniDocument::Section* IniDocument::FindSection(std::string_view name) const {
  // The other overload changes nothing, so casting const away only lets both share one lookup.
  return const_cast<IniDocument*>(this)->FindSection(name);
}

// Only the first section of the name is searched: a key that stands solely in a later section of
// the same name gives nullopt.
std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  if (!s) return std::nullopt;
  auto found = s->keys.find(FoldName(key));
  if (found == s->keys.end()) return std::nullopt;
  return found->second.line->value;
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  // All refusals come before the first change, so a call that returns false leaves the document as
  // it was and adds no empty section.
  if (!IsValidSectionName(section) || !IsValidKeyName(key)) return false;
  if (flavor_ == IniFlavor::Private &&
      (value.find('\n') != std::string_view::npos || value.find('\r') != std::string_view::npos))
    return false;
  Section* s = FindSection(section);
  if (!s) {
    Section ns;
    ns.name = std::string(section);
    s = &AddSection(std::move(ns));
  }
  std::string folded = FoldName(key);
  std::string encoded = EncodeValue(value);
  // The value kept in memory is what a reader of the written line would get. For a Private value "
  // x " the text keeps the blanks but stored is "x", so Get answers the same before and after a
  // save and reload.
  std::string stored = DecodeValue(encoded);
  auto found = s->keys.find(folded);
  if (found != s->keys.end()) {
    Line& l = *found->second.line;
    // A value that reads back the same keeps its line as it was.
    if (l.value != stored) {
      l.value = std::move(stored);
      // The key keeps the spelling found in the file, but blanks around it or the '=' and an
      // indent are lost when the line is rewritten.
      l.text = l.key + "=" + encoded;
    }
    return true;
  }
  Line nl;
  nl.isKey = true;
  nl.key = std::string(key);
  nl.text = nl.key + "=" + encoded;
  nl.value = std::move(stored);
  // New keys go after the last key of the section (trailing blank and
  // comment lines stay at the end).
  const LineIt at = s->lines.insert(s->hasKey ? std::next(s->lastKey) : s->lines.begin(),
                                    std::move(nl));
  // dup can be false because the lookup above found no line of this name in the section.
  s->keys.emplace(std::move(folded), KeyEntry{at, false});
  s->lastKey = at;
  s->hasKey = true;
  return true;
}

bool IniDocument::DeleteKey(std::string_view section, std::string_view key) {
  Section* s = FindSection(section);
  if (!s) return false;
  auto found = s->keys.find(FoldName(key));
  if (found == s->keys.end()) return false;
  const LineIt line = found->second.line;
  // A later line of the same name becomes the one found.
  LineIt next = s->lines.end();
  // Without dup the name has one line and the scan is skipped. dup is not cleared when a later
  // line takes over, so it may be set with no successor left; the scan then finds nothing and the
  // entry is erased.
  if (found->second.dup) {
    for (LineIt li = std::next(line); li != s->lines.end(); ++li) {
      if (li->isKey && NamesEqual(li->key, line->key)) {
        next = li;
        break;
      }
    }
  }
  if (next != s->lines.end()) found->second.line = next;
  else s->keys.erase(found);
  if (line == s->lastKey) {
    // The key line before it is now the last (only the lines between the
    // two are walked).
    s->hasKey = false;
    for (LineIt li = line; li != s->lines.begin();) {
      --li;
      if (li->isKey) {
        s->lastKey = li;
        s->hasKey = true;
        break;
      }
    }
  }
  // Erased last, since the steps above still read line->key and walk on from this position.
  s->lines.erase(line);
  return true;
}

bool IniDocument::DeleteSection(std::string_view section) {
  auto found = sectionIndex_.find(FoldName(section));
  if (found == sectionIndex_.end()) return false;
  const bool removed = !found->second.empty();
  // The stored iterators stay valid while their neighbours are erased, because a list invalidates
  // only the erased element. The index entry goes afterwards, as the loop is still reading it.
  for (SectionIt si : found->second) sections_.erase(si);
  sectionIndex_.erase(found);
  return removed;
}

bool IniDocument::HasSection(std::string_view section) const {
  return FindSection(section) != nullptr;
}

std::vector<std::string> IniDocument::SectionNames() const {
  std::vector<std::string> names;
  for (auto si = std::next(sections_.begin()); si != sections_.end(); ++si) {
    // Each name once, at its first section.
    auto found = sectionIndex_.find(FoldName(si->name));
    // Comparing addresses tells whether this very section is the first of its name. With [A], [b],
    // [a] in the file the result is "A", "b".
    if (found != sectionIndex_.end() && &*found->second.front() == &*si)
      names.push_back(si->name);
  }
  return names;
}

// Unlike SectionNames this does not merge duplicates: a key name that stands on two lines is
// listed twice.
std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  if (const Section* s = FindSection(section))
    for (const Line& l : s->lines)
      if (l.isKey) names.push_back(l.key);
  return names;
}

bool IniDocument::SameEntries(const IniDocument& other) const {
  // With equal counts, and each name required below to occur once on both sides, every section
  // here pairs with exactly one there, so no extra section in other can go unnoticed.
  if (flavor_ != other.flavor_ || sections_.size() != other.sections_.size()) return false;
  for (auto si = sections_.begin(); si != sections_.end(); ++si) {
    // The nameless preamble is the first section of both.
    const Section* theirs = nullptr;
    if (si == sections_.begin()) {
      theirs = &other.sections_.front();
    } else {
      const std::string folded = FoldName(si->name);
      const auto mine = sectionIndex_.find(folded);
      const auto found = other.sectionIndex_.find(folded);
      // A repeated section name makes the answer false, even when a document is compared with
      // itself.
      if (mine == sectionIndex_.end() || mine->second.size() != 1 ||
          found == other.sectionIndex_.end() || found->second.size() != 1)
        return false;
      theirs = &*found->second.front();
    }
    auto a = si->lines.begin();
    auto b = theirs->lines.begin();
    // Both sides skip to their next key line and are compared pairwise. After the loop one side
    // may still have a key line left, which makes the sections differ.
    for (;;) {
      while (a != si->lines.end() && !a->isKey) ++a;
      while (b != theirs->lines.end() && !b->isKey) ++b;
      if (a == si->lines.end() || b == theirs->lines.end()) break;
      if (FoldName(a->key) != FoldName(b->key) || a->value != b->value) return false;
      ++a;
      ++b;
    }
    if (a != si->lines.end() || b != theirs->lines.end()) return false;
  }
  return true;
}

bool IniDocument::Load(const std::filesystem::path& file) {
  *this = IniDocument(flavor_);
  std::error_code ec;
  // exists leaves ec clear when the file is simply missing, which counts as success; an error that
  // hides the answer gives false.
  if (!std::filesystem::exists(file, ec)) return !ec;
  std::optional<std::string> bytes = ReadWholeFile(file);
  if (!bytes) return false;
  *this = Parse(*bytes, flavor_);
  return true;
}

bool IniDocument::Save(const std::filesystem::path& file) const {
  return WriteFileAtomically(file, Serialize());
}

// ---------------------------------------------------------------------------

std::string PrivateProfileGetString(std::optional<std::string_view> section,
                                    std::optional<std::string_view> key,
                                    std::string_view defaultValue,
                                    const std::filesystem::path& file) {
  IniDocument doc(IniFlavor::Private);
  // The result is not needed: after a failed load the document is empty, so the caller gets the
  // default or an empty list, as with a missing file.
  doc.Load(file);
  if (!section || !key) {
    // A null section wins over key, so the section names are listed even when a key is given.
    std::vector<std::string> names = section ? doc.KeyNames(*section) : doc.SectionNames();
    std::string out;
    for (const std::string& n : names) {
      out += n;
      out += '\0';
    }
    return out;
  }
  if (std::optional<std::string> v = doc.Get(*section, *key)) return *v;
  return std::string(defaultValue);
}

int PrivateProfileGetInt(std::string_view section, std::string_view key, int defaultValue,
                         const std::filesystem::path& file) {
  IniDocument doc(IniFlavor::Private);
  doc.Load(file);
  std::optional<std::string> v = doc.Get(section, key);
  if (!v) return defaultValue;
  std::string_view s = *v;
  bool neg = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    neg = s.front() == '-';
    s.remove_prefix(1);
  }
  // At least one digit must follow the optional sign. "12abc" gives 12, while "abc" and "-" give
  // the default.
  if (s.empty() || s.front() < '0' || s.front() > '9') return defaultValue;
  uint32_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    n = n * 10u + static_cast<uint32_t>(c - '0');  // wraps like a 32-bit DWORD
  }
  // The negation is done unsigned, so it wraps as well: "-5" gives -5 and "4294967295" gives -1.
  return static_cast<int>(neg ? 0u - n : n);
}

bool PrivateProfileWriteString(std::string_view section, std::optional<std::string_view> key,
                               std::optional<std::string_view> value,
                               const std::filesystem::path& file) {
  IniDocument doc(IniFlavor::Private);
  // Going on with the empty document of a failed load would replace an existing but unreadable
  // file with just this one entry.
  if (!doc.Load(file)) return false;
  if (!key) {
    // Nothing to delete counts as success, and the file is not rewritten.
    if (!doc.DeleteSection(section)) return true;
  } else if (!value) {
    if (!doc.DeleteKey(section, *key)) return true;
  } else if (!doc.Set(section, *key, *value)) {
    return false;
  }
  return doc.Save(file);
}

// ---------------------------------------------------------------------------

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
  // A FIFO or device at the path is refused rather than read (or waited on).
  int fd = OpenRegularFileForReading(file);
  if (fd < 0) return std::nullopt;
  std::string out;
  struct stat st {};
  // The size is only a hint for reserve; the loop below reads until end of file, so a file that
  // grows or shrinks meanwhile still works.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // close may change errno, and callers rely on it to learn why the read failed.
      const int err = errno;
      ::close(fd);
      errno = err;
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         std::optional<unsigned> mode) {
  // A file reached through a symbolic link (a settings file linked into
  // another folder) is replaced where the link points; the link stays.  The
  // temporary, the folder lock and the sweep of stale temporaries belong
  // to that file's folder.
  std::error_code ec;
  const std::filesystem::path real = ResolveSaveTarget(file, ec);
  if (ec) {
    errno = ec.value();
    return false;
  }
  if (const int err = SaveTargetError(real); err != 0) {
    errno = err;
    return false;
  }
  std::filesystem::path dir = real.parent_path();
  // A bare file name has no parent path, and the folder must be opened by some name for the final
  // fsync.
  if (dir.empty()) dir = ".";
  // Two programs writing the file at once both finish, one after the
  // other; neither removes the other's temporary file while it writes.
  std::filesystem::path temp;
  const int fd = CreateLockedTemporary(real, OtherSave::Follow, &temp);
  if (fd < 0) return false;
  struct stat st {};
  mode_t m = mode ? static_cast<mode_t>(*mode) : NewFileMode();
  // An existing target's permission bits override mode; the mask drops the file type bits from
  // st_mode. When stat fails, as for a new file, the mode chosen above stays.
  if (::stat(real.c_str(), &st) == 0) m = st.st_mode & 07777;
  // The data is flushed before the rename, so that after a crash the name does not refer to a file
  // whose contents never reached the disk. The first failing step skips the rest and leaves its
  // errno.
  bool ok = ::fchmod(fd, m) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // The descriptor, and with it the temporary's lock, stays open until the
  // rename is done.
  if (ok) ok = ::rename(temp.c_str(), real.c_str()) == 0;
  if (!ok) {
    const int err = errno;  // the caller may tell why
    ::unlink(temp.c_str());
    ::close(fd);
    errno = err;
    return false;
  }
  ::close(fd);
  // Flushing the folder makes the rename itself durable. A failure here is not reported, because
  // the new file is already in place.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::string BytesToHex(const void* data, size_t size) {
  static const char kHex[] = "0123456789ABCDEF";
  const auto* p = static_cast<const unsigned char*>(data);
  std::string out;
  out.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    // The high four bits come first, so the byte 1F becomes "1F"; HexToBytes reads the pairs in
    // the same order.
    out += kHex[p[i] >> 4];
    out += kHex[p[i] & 15];
  }
  return out;
}

std::optional<std::vector<uint8_t>> HexToBytes(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> out(hex.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
    // One bad digit rejects the whole text; no partly converted bytes are returned. Lower case
    // digits are accepted too, although BytesToHex writes upper case.
    if (hi < 0 || lo < 0) return std::nullopt;
    out[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return out;
}

}  // namespace cw
