/*
 * Moves settings between program members and a profile store, driven by one descriptive row per
 * setting. A row's kind indexes a table of load, save and reset functions, and the row's member
 * gives the untyped address that those functions cast to the kind's type. Text kinds go through a
 * small field scanner on the way in and matching formatters on the way out, while block kinds are
 * packed byte by byte. A row's kind, count and member type must therefore agree, since nothing
 * checks them at run time.
 */
#include "cad/shell/settings/settings_table.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/profile.h"

namespace tv {

// ---- text fields -------------------------------------------------------------

bool SettingFieldScan::SkipBlanks() {
  // Callers dereference the first character right after this, so the result must be false when
  // only blanks were left.
  while (!s_.empty() && (s_.front() == ' ' || s_.front() == '\t' || s_.front() == '\n' ||
                         s_.front() == '\r' || s_.front() == '\v' || s_.front() == '\f'))
    s_.remove_prefix(1);
  return !s_.empty();
}

// Parses into a wider type so that a value such as 2147483648 is read whole and then refused by
// the range test. On failure out keeps its value, which the list scanners rely on.
bool SettingFieldScan::Int(int& out) {
  if (failed_ || !SkipBlanks()) return Fail();
  const char* b = s_.data();
  const char* e = b + s_.size();
  // from_chars accepts a minus but no leading plus, so the plus is stepped over by hand.
  bool plus = *b == '+';
  long long v = 0;
  auto [p, ec] = std::from_chars(b + (plus ? 1 : 0), e, v);
  // The ec test must come first: for a lone "+" it fails before b[1], which would lie past the
  // end, is read. The last test refuses "+-5", which would otherwise parse as -5.
  if (ec != std::errc() || v < INT32_MIN || v > INT32_MAX || (plus && b[1] == '-')) return Fail();
  out = static_cast<int>(v);
  s_.remove_prefix(static_cast<size_t>(p - b));
  return true;
}

bool SettingFieldScan::Real(double& out) {
  if (failed_ || !SkipBlanks()) return Fail();
  const char* b = s_.data();
  const char* e = b + s_.size();
  bool plus = *b == '+';
  double v = 0;
  auto [p, ec] = std::from_chars(b + (plus ? 1 : 0), e, v);
  if (ec != std::errc() || (plus && b[1] == '-')) return Fail();
  out = v;
  s_.remove_prefix(static_cast<size_t>(p - b));
  return true;
}

// Reads one hexadecimal field with an optional 0x prefix. The target is unsigned, so from_chars
// refuses a minus sign.
bool SettingFieldScan::Hex(std::uint32_t& out) {
  if (failed_ || !SkipBlanks()) return Fail();
  std::string_view t = s_;
  // With nothing after the prefix, "0x" is left alone and reads as 0, stopping at the x.
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t.remove_prefix(2);
  unsigned long long v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 16);
  if (ec != std::errc() || v > 0xFFFFFFFFull) return Fail();
  out = static_cast<std::uint32_t>(v);
  // Measured from s_, not t, so the prefix is consumed too: "0x1F 2" drops four characters and
  // leaves " 2".
  s_.remove_prefix(static_cast<size_t>(p - s_.data()));
  return true;
}

// Unlike the number fields this skips no blanks, so c must be the very next character.
bool SettingFieldScan::Lit(char c) {
  if (failed_ || s_.empty() || s_.front() != c) return Fail();
  s_.remove_prefix(1);
  return true;
}

namespace {
// Fills out until a field fails or n are read, and returns how many were stored. "3 4 x" with n =
// 4 returns 2 and leaves out[2] and out[3] as they were.
template <class T>
std::size_t ScanFields(std::string_view text, T* out, std::size_t n,
                       bool (SettingFieldScan::*field)(T&)) {
  SettingFieldScan f(text);
  std::size_t i = 0;
  while (i < n && (f.*field)(out[i])) ++i;
  return i;
}
}  // namespace

std::size_t ScanSettingInts(std::string_view text, int* out, std::size_t n) {
  return ScanFields(text, out, n, &SettingFieldScan::Int);
}

std::size_t ScanSettingReals(std::string_view text, double* out, std::size_t n) {
  return ScanFields(text, out, n, &SettingFieldScan::Real);
}

// Keeps six significant digits, so 1234567.0 becomes "1.23457e+06" and a saved value can come back
// rounded. to_chars ignores the locale, so the decimal point stays a dot that Real can read.
std::string FormatSettingReal(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  return std::string(buf, r.ptr);
}

// ScanSettingReals skips only whitespace between numbers, so a list joined with a comma would stop
// there after its first value.
std::string JoinSettingReals(const double* v, std::size_t n, char sep) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    if (i) out += sep;
    out += FormatSettingReal(v[i]);
  }
  return out;
}

std::string JoinSettingInts(const int* v, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    if (i) out += ' ';
    out += std::to_string(v[i]);
  }
  return out;
}

// Cuts the last two characters without looking at them, so key must end in the placeholder:
// "Col#%d" with n = 3 gives "Col#3".
std::string SettingRow::NumberedKey(int n) const {
  // The formats are "<name>#%d".
  std::string_view f = key;
  return std::string(f.substr(0, f.size() - 2)) + std::to_string(n);
}

namespace {

// Gives lowercase digits with no prefix or padding, so 255 becomes "ff", which Hex reads back.
std::string FormatHex(std::uint32_t v) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  return std::string(buf, r.ptr);
}

// Blocks are little-endian images of their elements.
template <class E>
void PutElement(std::vector<std::uint8_t>& out, E v) {
  // The 64-bit carrier limits E to eight bytes.
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof v);
  for (std::size_t i = 0; i < sizeof v; ++i)
    out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

// Assembles the value from single bytes, so p needs no alignment for E.
template <class E>
E GetElement(const std::uint8_t* p) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < sizeof(E); ++i) bits |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  E v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// ---- the forms of the kinds: load, save, default ------------------------------

int IntDefault(SettingsContext& c, const SettingRow& row) {
  // A default function wins over the fixed number. IntForm's Load calls this before reading the
  // profile, so the function runs even when a value is stored.
  return row.defIntOf ? row.defIntOf(c) : row.defInt;
}

template <class T>
struct IntForm {
  static void Load(SettingsContext& c, const SettingRow& row) {
    row.Member<T>(c) = static_cast<T>(c.profile->GetInt(row.section, row.key, IntDefault(c, row)));
  }
  static void Save(SettingsContext& c, const SettingRow& row) {
    c.profile->WriteInt(row.section, row.key, row.Member<T>(c));
  }
  static void Reset(SettingsContext& c, const SettingRow& row) {
    row.Member<T>(c) = static_cast<T>(IntDefault(c, row));
  }
};

// The text kinds read from a text: the stored one or the default.
void ReadText(SettingsContext& c, const SettingRow& row, std::string_view text) {
  // The pointer is untyped; each case casts it by kind alone, so a row whose kind does not match
  // its member would corrupt memory.
  void* m = row.member(c.base);
  switch (row.kind) {
    case SettingKind::Real: {
      // Real always assigns, while the list and colour cases leave whatever they cannot parse at
      // its present value.
      double v = 0;  // strtod: 0 when the text is no number
      SettingFieldScan(text).Real(v);
      *static_cast<double*>(m) = v;
      break;
    }
    case SettingKind::Ints:
      ScanSettingInts(text, static_cast<int*>(m), row.count);
      break;
    case SettingKind::Reals:
      ScanSettingReals(text, static_cast<double*>(m), row.count);
      break;
    case SettingKind::Color:
      SettingFieldScan(text).Hex(*static_cast<std::uint32_t*>(m));
      break;
    default:
      *static_cast<std::string*>(m) = text;
      break;
  }
}

std::string FormatText(SettingsContext& c, const SettingRow& row) {
  const void* m = row.member(c.base);
  switch (row.kind) {
    case SettingKind::Real:
      return FormatSettingReal(*static_cast<const double*>(m));
    case SettingKind::Ints:
      return JoinSettingInts(static_cast<const int*>(m), row.count);
    case SettingKind::Reals:
      return JoinSettingReals(static_cast<const double*>(m), row.count);
    case SettingKind::Color:
      return FormatHex(*static_cast<const std::uint32_t*>(m));
    default:
      return *static_cast<const std::string*>(m);
  }
}

struct TextForm {
  static void Load(SettingsContext& c, const SettingRow& row) {
    ReadText(c, row, c.profile->GetString(row.section, row.key, row.defText));
  }
  static void Save(SettingsContext& c, const SettingRow& row) {
    c.profile->WriteString(row.section, row.key, FormatText(c, row));
  }
  static void Reset(SettingsContext& c, const SettingRow& row) { ReadText(c, row, row.defText); }
};

// Blocks are little-endian images of their elements; a block of another
// size keeps the values.
template <class E>
struct BlockForm {
  static void Load(SettingsContext& c, const SettingRow& row) {
    // Decides what a failed read leaves behind: the defaults if set, otherwise the values already
    // in the member.
    if (row.resetOnLoad) Reset(c, row);
    // Reading into a buffer first keeps the member untouched until the whole block has arrived.
    std::vector<std::uint8_t> b(row.count * sizeof(E));
    if (!c.profile->GetBinary(row.section, row.key, b.data(), b.size())) return;
    E* out = static_cast<E*>(row.member(c.base));
    for (std::size_t i = 0; i < row.count; ++i) out[i] = GetElement<E>(&b[i * sizeof(E)]);
  }
  static void Save(SettingsContext& c, const SettingRow& row) {
    const E* v = static_cast<const E*>(row.member(c.base));
    std::vector<std::uint8_t> b;
    for (std::size_t i = 0; i < row.count; ++i) PutElement(b, v[i]);
    c.profile->WriteBinary(row.section, row.key, b.data(), b.size());
  }
  static void Reset(SettingsContext& c, const SettingRow& row) {
    // A row's own default function replaces the zero fill entirely, so it must set every element
    // itself.
    if (row.defSet) {
      row.defSet(c, row);
      return;
    }
    E* out = static_cast<E*>(row.member(c.base));
    for (std::size_t i = 0; i < row.count; ++i) out[i] = E{};
  }
};

// "<name>#%d" colours, each read like a Color row.
struct ColorListForm {
  // Load and Reset share this loop and differ only in the source of the text. One defText serves
  // all entries, and an entry whose text does not parse keeps its colour.
  static void Read(SettingsContext& c, const SettingRow& row, bool stored) {
    auto* out = static_cast<std::uint32_t*>(row.member(c.base));
    for (std::size_t i = 0; i < row.count; ++i) {
      const std::string key = row.NumberedKey(static_cast<int>(i));
      SettingFieldScan(stored ? c.profile->GetString(row.section, key, row.defText) : row.defText)
          .Hex(out[i]);
    }
  }
  static void Load(SettingsContext& c, const SettingRow& row) { Read(c, row, true); }
  static void Reset(SettingsContext& c, const SettingRow& row) { Read(c, row, false); }
  static void Save(SettingsContext& c, const SettingRow& row) {
    const auto* v = static_cast<const std::uint32_t*>(row.member(c.base));
    for (std::size_t i = 0; i < row.count; ++i)
      c.profile->WriteString(row.section, row.NumberedKey(static_cast<int>(i)), FormatHex(v[i]));
  }
};

// Custom rows and steps bring their own functions.
struct OwnForm {
  // Each function pointer is optional; a null one makes that operation do nothing.
  static void Load(SettingsContext& c, const SettingRow& row) {
    if (row.load) row.load(c, row);
  }
  static void Save(SettingsContext& c, const SettingRow& row) {
    if (row.save) row.save(c, row);
  }
  static void Reset(SettingsContext& c, const SettingRow& row) {
    if (row.defSet) row.defSet(c, row);
  }
};

struct KindForm {
  SettingFn load;
  SettingFn save;
  SettingFn reset;
};
// Collects a form's static functions into a table entry, so a form needs no object or base class,
// just these three names with the SettingFn signature.
template <class F>
constexpr KindForm FormOf() {
  return {&F::Load, &F::Save, &F::Reset};
}

// In the order of SettingKind.
constexpr KindForm kForms[] = {
    FormOf<IntForm<int>>(),  // Int
    FormOf<IntForm<std::int16_t>>(),  // Int16
    FormOf<TextForm>(),  // Real
    FormOf<TextForm>(),  // Ints
    FormOf<TextForm>(),  // Reals
    FormOf<TextForm>(),  // Color
    FormOf<TextForm>(),  // Text
    FormOf<BlockForm<std::uint32_t>>(),  // U32Block
    FormOf<BlockForm<std::uint32_t>>(),  // I32Block (the same bits)
    FormOf<BlockForm<double>>(),  // F64Block
    FormOf<BlockForm<std::uint8_t>>(),  // ByteBlock
    FormOf<ColorListForm>(),  // ColorList
    FormOf<OwnForm>(),  // Custom
    FormOf<OwnForm>(),  // Step
};
// Checks the number of entries, not their order: two swapped lines would still compile. Step has
// to stay the last enumerator.
static_assert(std::size(kForms) == static_cast<std::size_t>(SettingKind::Step) + 1);

const KindForm& Form(const SettingRow& row) { return kForms[static_cast<std::size_t>(row.kind)]; }

}  // namespace

// The follow-up function runs after the member is filled, so it can use the new value. A load that
// sets c.stop suppresses it, but c.stop does not prevent the load itself.
void LoadSettingRow(SettingsContext& c, const SettingRow& row) {
  Form(row).load(c, row);
  if (row.then && !c.stop) row.then(c, row);
}

void SaveSettingRow(SettingsContext& c, const SettingRow& row) {
  // Steps act only during loading, so a save function set on one is never called here.
  if (row.kind != SettingKind::Step) Form(row).save(c, row);
}

void SetSettingDefault(SettingsContext& c, const SettingRow& row) {
  if (row.kind != SettingKind::Step) Form(row).reset(c, row);
}

// Must agree with SaveSettingRow: steps are skipped there, and a Custom row without a save
// function writes nothing.
bool SettingRowWrites(const SettingRow& row) {
  if (row.kind == SettingKind::Step) return false;
  return row.kind != SettingKind::Custom || row.save != nullptr;
}

}  // namespace tv
