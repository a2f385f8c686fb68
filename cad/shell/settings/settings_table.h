#pragma once
// The settings table: every value Tevara7 keeps in its profile is one row
// {section, key, kind, member, default, groups}.  The load at start-up, the
// group writes of the settings dialogs, the defaults of a fresh AppSettings
// and the round-trip test all walk the rows; none of them names a key.
//
// Rows are read in table order, so the table is also the load script: a
// row may run a step after it is read (Then), and a row without a key is a
// step of the load alone.  A group write writes the rows of its group in
// table order.  A value whose text or binary form fits no plain kind gets a
// Custom row: a pair of load/save functions (and a reset for its default).
//
// A subsystem adds its keys as rows of its own array, registered with
// DrawAppSettings::AddSettingRows together with the object the rows' members
// live in; the load and the group writes then take them along.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace cw {
class Profile;
}

namespace tv {

class DrawAppSettings;
class SettingsHost;

// The group writes of DrawAppSettings::LoadSaveSettings(type): the numbers
// are the types the settings dialogs pass.
enum SettingsGroup : int {
  kSettingsLoadAll = 0,  // not a write: the whole load
  kGroupPrintLayout = 1,  // factor, percent, offset, orientation
  kGroupPrintPens = 2,  // pen widths of markers, references, strokes
  kGroupDisplayColors = 3,  // screen colours, drawing colours, width base
  kGroupLineTypes = 4,  // print line types
  kGroupMouse = 5,  // cursor, pick distances, drag actions
  kGroupDimensions = 6,  // dimension shape and text
  kGroupDimensionLength = 7,  // extension lengths
  kGroupDimensionDistance = 8,  // "Length_D"
  kGroupLabels = 9,  // labels and balloons
  kGroupSaving = 10,  // auto-save and backups
  kGroupDragDisplay = 11,  // what a drag draws
  kGroupMenusAndKeys = 12,  // custom menus and keys, then kGroupOptions
  kGroupOptions = 13,  // layer and key options, Hit_Save
  kGroupCommandTreeGroups = 14,  // kGroupCommandTree, then the tree groups
  kGroupCommandTree = 15,  // command tree look
  kGroupDrawingFolders = 16,  // "tvd#%d"
  kGroupFigureDisplay = 17,  // text and reference display
  kGroupLineWidths = 18,  // line widths on screen and paper
  kGroupPrintColors = 19,  // print colours and widths by colour
  kGroupExportImage = 20,  // image export
  kGroupDwgConverter = 21,  // outside DWG converter
  kGroupExtendedColors = 22,  // colours 216-255 of the colour table
  kGroupPoints = 23,  // point markers
  kGroupHatches = 24,  // hatch pattern values
  kGroupFileOptions = 25,  // recent list size, open options, old widths
  kGroupPartColors = 26,  // part colours and widths
  kGroupTreeLayout = 27,  // command tree pane size and tab
  kGroupPrintForm = 29,  // print form, precision, colour bits
  kGroupLastFile = 30,  // "Last_File"
  kGroupPartPlacement = 32,  // the part placement values, written at exit
  kGroupFitting = 33,  // the fitting settings, written at exit
  kGroupGeneral = 98,  // the general values written at exit
  // Not a type of LoadSaveSettings: the rows of LoadSaveScaleOptions.
  kGroupScaleOptions = 120,
};

// The value forms of the profile.
enum class SettingKind : std::uint8_t {
  Int,  // decimal text; missing: the default
  Int16,  // Int kept in 16 bits
  Real,  // one real read like strtod (0 when no number); default text
  Ints,  // blank-separated integers; a field that does not read keeps its value
  Reals,  // blank-separated reals; likewise
  Color,  // hexadecimal text; text that does not read keeps the value
  Text,  // UTF-8 text
  U32Block,  // binary block of 32-bit words; another size keeps the values
  I32Block,  // the same, signed
  F64Block,  // binary block of reals
  ByteBlock,  // binary block of bytes
  ColorList,  // "<name>#%d" hexadecimal texts, one a number
  Custom,  // the row's own load and save
  Step,  // no key: a step of the load
};

// When the load reads a row.
enum class SettingPhase : std::uint8_t {
  Load,  // LoadSaveSettings(kSettingsLoadAll), in table order
  Early,  // LoadEarlySettings, before the main window exists
  OnDemand,  // by its own routine (LoadSaveScaleOptions)
  WriteOnly,  // never read back
};

// What the functions of a row work on.
struct SettingsContext {
  cw::Profile* profile;  // null while only defaults are set
  SettingsHost& host;
  DrawAppSettings* app;  // null while only defaults are set
  void* base;  // the object the row's members live in
  bool stop = false;  // set by a row whose failure ends the load
};

struct SettingRow;
using SettingFn = void (*)(SettingsContext&, const SettingRow&);

// The groups a row is written by (at most two; 0 ends the list).
struct SettingGroups {
  std::uint8_t id[2] = {0, 0};
  constexpr SettingGroups() = default;
  constexpr SettingGroups(int a) : id{static_cast<std::uint8_t>(a), 0} {}
  constexpr SettingGroups(int a, int b)
      : id{static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)} {}
  constexpr bool Has(int g) const { return g != 0 && (id[0] == g || id[1] == g); }
  constexpr bool Any() const { return id[0] != 0; }
};

struct SettingRow {
  const char* section = nullptr;
  const char* key = nullptr;  // "<name>#%d" for ColorList; null for a Step
  SettingKind kind = SettingKind::Step;
  void* (*member)(void* base) = nullptr;
  std::size_t count = 1;  // fields of Ints/Reals, elements of a block or list

  // Default: Int rows defInt, or defIntOf when it depends on other values;
  // text kinds defText (read as if stored); blocks and Custom rows defSet.
  int defInt = 0;
  int (*defIntOf)(SettingsContext&) = nullptr;
  const char* defText = "";
  SettingFn defSet = nullptr;
  bool resetOnLoad = false;  // blocks: defSet runs before the block is read

  SettingGroups groups;
  SettingPhase phase = SettingPhase::Load;
  SettingFn load = nullptr;  // Custom and Step: the load
  SettingFn save = nullptr;  // Custom: the write
  SettingFn then = nullptr;  // run after the row is read

  // Fluent changes for the table.
  constexpr SettingRow Then(SettingFn f) const {
    SettingRow r = *this;
    r.then = f;
    return r;
  }
  constexpr SettingRow In(SettingPhase p) const {
    SettingRow r = *this;
    r.phase = p;
    return r;
  }
  constexpr SettingRow ResetOnLoad() const {
    SettingRow r = *this;
    r.resetOnLoad = true;
    return r;
  }
  constexpr SettingRow DefaultOf(int (*f)(SettingsContext&)) const {
    SettingRow r = *this;
    r.defIntOf = f;
    return r;
  }

  template <class T>
  T& Member(SettingsContext& c) const {
    return *static_cast<T*>(member(c.base));
  }
  // "<name>#%d" with the number.
  std::string NumberedKey(int n) const;
};

// A registered array of rows and the object their members live in.
struct SettingTable {
  std::span<const SettingRow> rows;
  void* base = nullptr;
};

// Reading, writing and defaulting one row.
void LoadSettingRow(SettingsContext& c, const SettingRow& row);
void SaveSettingRow(SettingsContext& c, const SettingRow& row);
void SetSettingDefault(SettingsContext& c, const SettingRow& row);
// Whether SaveSettingRow writes something for the row.
bool SettingRowWrites(const SettingRow& row);

// The text forms shared with the Custom rows.
std::string FormatSettingReal(double v);
std::string JoinSettingReals(const double* v, std::size_t n, char sep = ' ');
std::string JoinSettingInts(const int* v, std::size_t n);
// Scans blank-separated fields like "%d %d"; fields that do not read keep
// their values.  Returns how many were read.
std::size_t ScanSettingInts(std::string_view text, int* out, std::size_t n);
std::size_t ScanSettingReals(std::string_view text, double* out, std::size_t n);

// Text fields scanned like the C library's "%d", "%lf", "%lx".
class SettingFieldScan {
 public:
  explicit SettingFieldScan(std::string_view s) : s_(s) {}
  bool Int(int& out);
  bool Real(double& out);
  bool Hex(std::uint32_t& out);
  // A literal character of the format (no blanks skipped before it).
  bool Lit(char c);
  std::string_view Rest() const { return s_; }

 private:
  bool SkipBlanks();
  bool Fail() {
    failed_ = true;
    return false;
  }
  std::string_view s_;
  bool failed_ = false;
};

// Builders of rows whose members live in a Base; the member is given as a
// captureless lambda Base& -> T*, checked against the kind.
template <class Base>
struct SettingRowsOf {
  template <class F>
  static void* Erase(void* b) {
    return F{}(*static_cast<Base*>(b));
  }
  template <class F>
  using Target = std::remove_pointer_t<std::invoke_result_t<F, Base&>>;

  static constexpr SettingRow Make(const char* sec, const char* key, SettingKind kind,
                                   SettingGroups g) {
    SettingRow r;
    r.section = sec;
    r.key = key;
    r.kind = kind;
    r.groups = g;
    return r;
  }

  // A row of a text kind whose member is an E (rank 0) or an E[N] (rank 1).
  template <class E, int Rank, class F>
  static constexpr SettingRow Texted(const char* sec, const char* key, SettingKind kind, F,
                                     const char* def, SettingGroups g) {
    using T = Target<F>;
    static_assert(std::is_same_v<std::remove_extent_t<T>, E> && std::rank_v<T> == Rank,
                  "member and kind differ");
    SettingRow r = Make(sec, key, kind, g);
    r.member = &Erase<F>;
    r.count = Rank ? std::extent_v<T> : 1;
    r.defText = def;
    return r;
  }

  template <class F>
  static constexpr SettingRow Int(const char* sec, const char* key, F f, int def,
                                  SettingGroups g = {}) {
    constexpr bool narrow = std::is_same_v<Target<F>, std::int16_t>;
    SettingRow r = Texted<std::conditional_t<narrow, std::int16_t, int>, 0>(
        sec, key, narrow ? SettingKind::Int16 : SettingKind::Int, f, "", g);
    r.defInt = def;
    return r;
  }
  // Reals read like strtod.
  template <class F>
  static constexpr SettingRow Real(const char* sec, const char* key, F f, const char* def,
                                   SettingGroups g = {}) {
    return Texted<double, 0>(sec, key, SettingKind::Real, f, def, g);
  }
  // Blank-separated fields of an int[N] or double[N].
  template <class F>
  static constexpr SettingRow Ints(const char* sec, const char* key, F f, const char* def,
                                   SettingGroups g = {}) {
    return Texted<int, 1>(sec, key, SettingKind::Ints, f, def, g);
  }
  template <class F>
  static constexpr SettingRow Reals(const char* sec, const char* key, F f, const char* def,
                                    SettingGroups g = {}) {
    return Texted<double, 1>(sec, key, SettingKind::Reals, f, def, g);
  }
  // Hexadecimal colour texts.
  template <class F>
  static constexpr SettingRow Color(const char* sec, const char* key, F f, const char* def,
                                    SettingGroups g = {}) {
    return Texted<std::uint32_t, 0>(sec, key, SettingKind::Color, f, def, g);
  }
  template <class F>
  static constexpr SettingRow Text(const char* sec, const char* key, F f, SettingGroups g = {}) {
    return Texted<std::string, 0>(sec, key, SettingKind::Text, f, "", g);
  }
  // "<name>#%d" colours of a std::array<uint32_t, N>.
  template <class F>
  static constexpr SettingRow ColorList(const char* sec, const char* format, F, const char* def,
                                        SettingGroups g = {}) {
    using T = Target<F>;
    static_assert(std::is_same_v<typename T::value_type, std::uint32_t>,
                  "ColorList rows hold uint32_t");
    SettingRow r = Make(sec, format, SettingKind::ColorList, g);
    r.member = &Erase<F>;
    r.count = std::tuple_size_v<T>;
    r.defText = def;
    return r;
  }
  // A binary block of a std::array; def sets its default (null: zeros).
  template <class F>
  static constexpr SettingRow Block(const char* sec, const char* key, F, SettingFn def,
                                    SettingGroups g = {}) {
    using T = Target<F>;
    using E = typename T::value_type;
    constexpr SettingKind kind = std::is_same_v<E, std::uint32_t>  ? SettingKind::U32Block
                                 : std::is_same_v<E, std::int32_t> ? SettingKind::I32Block
                                 : std::is_same_v<E, double>       ? SettingKind::F64Block
                                                                   : SettingKind::ByteBlock;
    static_assert(kind != SettingKind::ByteBlock || std::is_same_v<E, std::uint8_t>,
                  "no block of this type");
    SettingRow r = Make(sec, key, kind, g);
    r.member = &Erase<F>;
    r.count = std::tuple_size_v<T>;
    r.defSet = def;
    return r;
  }
  // A value of its own form: load, save and (optionally) its default;
  // defText is there for the functions that read a default text.
  static constexpr SettingRow Custom(const char* sec, const char* key, SettingFn load,
                                     SettingFn save, SettingGroups g = {}, SettingFn def = nullptr,
                                     const char* defText = "") {
    SettingRow r = Make(sec, key, SettingKind::Custom, g);
    r.load = load;
    r.save = save;
    r.defSet = def;
    r.defText = defText;
    return r;
  }
  // The same with a member the functions reach through SettingRow::Member.
  template <class F>
  static constexpr SettingRow CustomAt(const char* sec, const char* key, F, SettingFn load,
                                       SettingFn save, SettingGroups g = {},
                                       SettingFn def = nullptr, const char* defText = "") {
    SettingRow r = Custom(sec, key, load, save, g, def, defText);
    r.member = &Erase<F>;
    return r;
  }
  // A step of the load that reads no key of its own.
  static constexpr SettingRow Step(SettingFn load) {
    SettingRow r;
    r.kind = SettingKind::Step;
    r.load = load;
    return r;
  }
};

}  // namespace tv
