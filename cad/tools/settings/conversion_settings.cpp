/*
 * Moves the conversion settings of several drawing formats between memory and either the user's
 * profile or a template INI file. Static tables of rows tie a section and key to a member of the
 * store, its storage kind and its default, and one generic loader and saver walks them through
 * Place, which hides where the values live. Loaded values then pass a per-format check, except for
 * the PDF and PDA groups, which have none here. The DXF group has extra state: a layer name map
 * stored outside its rows, and a flag that lets the profile be read only once so that later edits
 * in memory survive. The functions at the end turn the stored settings into the option structures
 * of the readers and writers.
 */
#include "cad/tools/settings/conversion_settings.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "cad/engine/number_parse.h"
#include "cad/formats/jwc/jwc_format.h"
#include "cad/formats/jww/jww_convert.h"
#include "cad/formats/sxf/sxf_read.h"
#include "cad/formats/sxf/sxf_write.h"
#include "cad/formats/viewer_file.h"
#include "common/geometry/numfmt.h"
#include "platform/cp932.h"
#include "platform/ini_file.h"
#include "platform/mbcs.h"
#include "platform/profile.h"

namespace tv {

// The first sixteen JWC_Pen defaults in kJwcRows and in CheckJwc repeat these values; both lists
// add a seventeenth, 12. A change here has to be carried over to them by hand.
const std::array<int, 16> kJwcPenTableA{8, 4, 3, 2, 11, 5, 6, 1, 10, 9, 8, 11, 11, 12, 9, 7};
const std::array<int, 16> kJwcPenTableB{8, 11, 3, 6, 4, 5, 1, 2, 11, 10, 11, 9, 12, 12, 8, 8};

namespace {

using S = ConversionStore;

// Gives the member's address without its type, so nothing checks that the row's kind fits. Int,
// IntText and Ints rows need int storage, Real needs double, Text needs std::string and Block
// needs std::int32_t, with at least count elements lying side by side. The lambda captures
// nothing, which lets it convert to a plain function pointer in a constexpr table.
#define CONV_AT(expr) [](S& s) -> void* { return static_cast<void*>(&(s.expr)); }

// Replaces only the first "%d", so "DXF_Style#%d" with n = 1 gives "DXF_Style#1". A key without
// the mark comes back unchanged.
std::string NumberedKey(const char* key, int n) {
  std::string k = key;
  const std::size_t at = k.find("%d");
  if (at != std::string::npos) k.replace(at, 2, std::to_string(n));
  return k;
}

std::string LineNamesDefault(const S&, int n) { return DxfDefaultLineNames(n); }
std::string StyleDefault(const S&, int n) { return n == 0 ? "STANDARD" : "TATEGAKI"; }

// The hook wins when it is set, and its text is used as it stands, so it must already be CP932.
// The system's account name is converted, and a user without an account entry gets an empty name.
std::string UserNameDefault(const S& s) {
  if (s.hooks.userName) return s.hooks.userName();
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name)
    return cw::Utf8ToCp932(pw->pw_name);
  return {};
}
std::string AuthorDefault(const S& s, int) { return UserNameDefault(s); }
std::string OrganizationDefault(const S& s, int) {
  return s.hooks.organization ? s.hooks.organization() : std::string();
}

// Rows with a count above 1 and a kind other than Ints or Block stand for that many keys, numbered
// from 0. A function in the last column overrides the default text before it, which is why the
// first two rows can leave that text empty.
constexpr ConvRow kDxfRows[] = {
    {"DXF", "DXF_Line#%d", ConvKind::Text, kDxfLineTypeLists, CONV_AT(dxf.lineNames), "",
     LineNamesDefault},
    {"DXF", "DXF_Style#%d", ConvKind::Text, 2, CONV_AT(dxf.style), "", StyleDefault},
    {"DXF", "DXF_UndefLayer", ConvKind::IntText, 1, CONV_AT(dxf.undefLayer), "0"},
    {"DXF", "DXF_CircToPoint", ConvKind::Real, 1, CONV_AT(dxf.circToPoint), "0"},
    {"DXF", "DXF_ArcToLine", ConvKind::Real, 1, CONV_AT(dxf.arcToLine), "0"},
    {"DXF", "DXF_TextRate", ConvKind::Real, 1, CONV_AT(dxf.textRate), "0.5"},
    {"DXF", "DXF_InScale", ConvKind::Real, 1, CONV_AT(dxf.inScale), "100"},
    {"DXF", "Output_Layer", ConvKind::Int, 1, CONV_AT(dxf.outputLayer), "0"},
    {"DXF", "DXF_OutData", ConvKind::Int, 1, CONV_AT(dxf.outData), "1"},
    {"DXF", "DXF_OutName", ConvKind::Int, 1, CONV_AT(dxf.outName), "0"},
    {"DXF", "DXF_Binary", ConvKind::Int, 1, CONV_AT(dxf.binary), "0"},
    {"DXF", "DXF_OutMode", ConvKind::Int, 1, CONV_AT(dxf.outMode), "0"},
    {"DXF", "DXF_OutColor16", ConvKind::Int, 1, CONV_AT(dxf.outColor16), "0"},
    {"DXF", "DXF_Text", ConvKind::Int, 1, CONV_AT(dxf.text), "1"},
    {"DXF", "DXF_Polyline", ConvKind::Int, 1, CONV_AT(dxf.polyline), "1"},
    {"DXF", "DXF_Under", ConvKind::Int, 1, CONV_AT(dxf.under), "4"},
    {"DXF", "DXF_ACADVER", ConvKind::Int, 1, CONV_AT(dxf.acadVer), "1"},
    {"DXF", "DXF_Logfile", ConvKind::Int, 1, CONV_AT(dxf.logfile), "0"},
    {"DXF", "DXF_AutoLayer", ConvKind::Int, 1, CONV_AT(dxf.autoLayer), "1"},
    {"DXF", "DXF_SetLayer", ConvKind::Int, 1, CONV_AT(dxf.setLayer), "1"},
    {"DXF", "DXF_SortLayerNo", ConvKind::Int, 1, CONV_AT(dxf.sortLayerNo), "1"},
    {"DXF", "DXF_SortLayer", ConvKind::Int, 1, CONV_AT(dxf.sortLayer), "1"},
    {"DXF", "DXF_Defpoints", ConvKind::Int, 1, CONV_AT(dxf.defpoints), "0"},
    {"DXF", "DXF_AutoPaper", ConvKind::Int, 1, CONV_AT(dxf.autoPaper), "1"},
    {"DXF", "DXF_InPaper", ConvKind::Int, 1, CONV_AT(dxf.inPaper), "3"},
    {"DXF", "DXF_InPosition", ConvKind::Int, 1, CONV_AT(dxf.inPosition), "1"},
    {"DXF", "DXF_InAscii", ConvKind::Int, 1, CONV_AT(dxf.inAscii), "0"},
    {"DXF", "DXF_TextDivide", ConvKind::Int, 1, CONV_AT(dxf.textDivide), "0"},
};

// The pen rows live in section "DXF" although they fill the jwc member, so they are loaded and
// saved with the JWC group and not by the DXF functions. Their default is one text whose n-th
// field belongs to key n: JWC_Pen#4 starts as 11.
constexpr ConvRow kJwcRows[] = {
    {"JWC", "Output_Layer", ConvKind::Int, 1, CONV_AT(jwc.outputLayer), "0"},
    {"JWC", "Addi", ConvKind::Ints, 3, CONV_AT(jwc.addi), "-1 0 0"},
    {"JWC", "Open_Scale", ConvKind::Int, 1, CONV_AT(jwc.openScale), "0"},
    {"JWC", "Open_Dim", ConvKind::Int, 1, CONV_AT(jwc.openDim), "0"},
    {"JWC", "Open_2.5D", ConvKind::Int, 1, CONV_AT(jwc.open25D), "0"},
    {"DXF", "JWC_Pen#%d", ConvKind::Int, 17, CONV_AT(jwc.pens),
     "8 4 3 2 11 5 6 1 10 9 8 11 11 12 9 7 12"},
};

// Line_Type is a single binary value of 15 four-byte integers, 60 bytes, while Figure is a single
// text of three numbers. Changing the count of a Block row makes blocks stored earlier miss the
// size test, and they are then replaced by the defaults.
constexpr ConvRow kWebRows[] = {
    {"WEB", "Output_Layer", ConvKind::Int, 1, CONV_AT(web.outputLayer), "0"},
    {"WEB", "Figure", ConvKind::Ints, 3, CONV_AT(web.figure), "1 1 1"},
    {"WEB", "Line_Type", ConvKind::Block, 15, CONV_AT(web.lineType),
     "2 1 1 1 1 1 1 1 1 1 1 1 1 1 1"},
    {"WEB", "Vml_Size", ConvKind::Int, 1, CONV_AT(web.vmlSize), "600"},
    {"WEB", "SVG_Wide", ConvKind::Int, 1, CONV_AT(web.svgWide), "1"},
};

constexpr ConvRow kSxfRows[] = {
    {"SXF", "Author", ConvKind::Text, 1, CONV_AT(sxf.author), "", AuthorDefault},
    {"SXF", "Organization", ConvKind::Text, 1, CONV_AT(sxf.organization), "",
     OrganizationDefault},
    {"SXF", "Output_Layer", ConvKind::Int, 1, CONV_AT(sxf.outputLayer), "0"},
    {"SXF", "LayerName", ConvKind::Int, 1, CONV_AT(sxf.layerName), "1"},
    {"SXF", "LayerNo", ConvKind::Int, 1, CONV_AT(sxf.layerNo), "0"},
    {"SXF", "Text", ConvKind::Int, 1, CONV_AT(sxf.text), "1"},
    {"SXF", "LayerGroup", ConvKind::Int, 1, CONV_AT(sxf.layerGroup), "1"},
    {"SXF", "LayerGroupNo", ConvKind::Int, 1, CONV_AT(sxf.layerGroupNo), "1"},
    {"SXF", "Length", ConvKind::Real, 1, CONV_AT(sxf.length), "0.001"},
    {"SXF", "Angle", ConvKind::Real, 1, CONV_AT(sxf.angle), "0.001"},
    {"SXF", "Logfile", ConvKind::Int, 1, CONV_AT(sxf.logfile), "0"},
};

constexpr ConvRow kPdfRows[] = {
    {"PDF", "Mode", ConvKind::Int, 1, CONV_AT(pdf.mode), "0"},
    {"PDF", "Papers", ConvKind::Ints, 2, CONV_AT(pdf.papers), "0 0"},
    {"PDF", "Figure", ConvKind::Ints, 2, CONV_AT(pdf.figure), "1 1"},
    {"PDF", "Attrib", ConvKind::Ints, 2, CONV_AT(pdf.attrib), "0 1"},
};

constexpr ConvRow kPdaRows[] = {
    {"PDA", "Output_Layer", ConvKind::Int, 1, CONV_AT(pda.outputLayer), "0"},
    {"PDA", "Figure", ConvKind::Ints, 2, CONV_AT(pda.figure), "1 1"},
    {"PDA", "Back_Color", ConvKind::Int, 1, CONV_AT(pda.backColor), "0"},
    {"PDA", "Attrib", ConvKind::Int, 1, CONV_AT(pda.attrib), "0"},
};

#undef CONV_AT

// The n-th blank-separated field of a default text.
std::string Field(const char* text, int n) {
  std::string_view s(text);
  // Blanks are skipped before each field, so runs of them count as one separator. With "8 4 3" and
  // n = 1 the first pass drops "8" and the second returns "4". The test for n comes before the end
  // test so that the last field is still found; a number past the end gives an empty text.
  for (int i = 0;; ++i) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    const std::size_t end = std::min(s.find(' '), s.size());
    if (i == n) return std::string(s.substr(0, end));
    if (end >= s.size()) return {};
    s.remove_prefix(end);
  }
}

// Scans fields like "%d %d ...": stops at the first field that does not
// read; the fields before it are stored.
void ScanInts(const std::string& text, int* out, int n) {
  // Entries of out that are not reached keep their old values, so callers must have filled them
  // before. "5 x 7" stores 5 and leaves the second and third entries alone.
  const char* p = text.c_str();
  for (int i = 0; i < n; ++i) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    const char* q = p;
    if (*q == '+' || *q == '-') ++q;
    // A sign without a digit after it ends the scan too, so a lone "-" is not stored as zero.
    if (*q < '0' || *q > '9') return;
    out[i] = NumAtoi(p);
    while (*q >= '0' && *q <= '9') ++q;
    p = q;
  }
}

// Writes the form ScanInts reads back: -1, 0, 0 becomes "-1 0 0".
std::string JoinInts(const int* v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += std::to_string(v[i]);
  }
  return s;
}

// The place the values go to or come from: the profile or a private INI
// file (one load and, after writes, one save).
class Place {
 public:
  // Both pointers are borrowed and must outlive the object. A non-null ini takes precedence over
  // the profile in every access, and a failed load is only remembered here, so callers have to ask
  // ok() or Usable() before they rely on the file.
  Place(cw::Profile* profile, const std::filesystem::path* ini) : profile_(profile), ini_(ini) {
    if (ini_) ok_ = doc_.Load(*ini_);
  }
  bool ok() const { return ok_; }
  // Unlike ok(), this also refuses a missing profile. Loading can do without the test, since Get
  // then finds no value and the defaults apply.
  bool Usable() const { return ini_ ? ok_ : profile_ != nullptr; }

  // An absent key gives nullopt and not an empty text, because callers put the default in place of
  // absent keys only. The profile is therefore asked whether the value exists before it is read.
  std::optional<std::string> Get(const char* section, const std::string& key) const {
    if (ini_) return doc_.Get(section, key);
    if (!profile_ || !profile_->HasValue(section, key)) return std::nullopt;
    return profile_->GetStringCp932(section, key);
  }
  // An INI file holds the block as hexadecimal text. It must decode to exactly size bytes;
  // otherwise the result is false and out is not touched.
  bool GetBlock(const char* section, const std::string& key, void* out, std::size_t size) const {
    if (ini_) {
      std::optional<std::string> v = doc_.Get(section, key);
      if (!v) return false;
      std::optional<std::vector<std::uint8_t>> b = cw::HexToBytes(*v);
      if (!b || b->size() != size) return false;
      std::copy(b->begin(), b->end(), static_cast<std::uint8_t*>(out));
      return true;
    }
    return profile_ && profile_->GetBinary(section, key, out, size);
  }
  void SetText(const char* section, const std::string& key, const std::string& cp932) {
    if (ini_) doc_.Set(section, key, cp932);
    else if (profile_) profile_->WriteStringCp932(section, key, cp932);
  }
  void SetInt(const char* section, const std::string& key, int v) {
    if (ini_) doc_.Set(section, key, std::to_string(v));
    else if (profile_) profile_->WriteInt(section, key, v);
  }
  // The counterpart of GetBlock: hexadecimal text in an INI file, a binary value in the profile.
  void SetBlock(const char* section, const std::string& key, const void* data, std::size_t size) {
    if (ini_) doc_.Set(section, key, cw::BytesToHex(data, size));
    else if (profile_) profile_->WriteBinary(section, key, data, size);
  }
  // Writes the INI file (the profile writes are batched by the caller).
  bool Finish() { return ini_ ? doc_.Save(*ini_) : true; }

 private:
  cw::Profile* profile_;
  const std::filesystem::path* ini_;
  cw::IniDocument doc_{cw::IniFlavor::Private};
  bool ok_ = true;
};

// Ints and Block rows keep all their numbers under one key, so they get the whole default text,
// while numbered keys get just their own field. The store is passed on because a default function
// may consult its hooks.
std::string DefaultText(const S& s, const ConvRow& r, int n) {
  if (r.defOf) return r.defOf(s, n);
  if (r.count > 1 && r.kind != ConvKind::Ints && r.kind != ConvKind::Block) return Field(r.def, n);
  return r.def;
}

// Fills the member from the row's default alone, without looking at any stored value. The kind
// decides how the untyped address is read, so a new kind needs a case here as well as in LoadRow
// and SaveRow.
void SetDefault(S& s, const ConvRow& r) {
  void* m = r.member(s);
  switch (r.kind) {
    case ConvKind::Int:
    case ConvKind::IntText:
      for (int n = 0; n < r.count; ++n)
        static_cast<int*>(m)[n] = NumAtoi(DefaultText(s, r, n).c_str());
      break;
    case ConvKind::Real:
      for (int n = 0; n < r.count; ++n)
        static_cast<double*>(m)[n] = NumAtof(DefaultText(s, r, n).c_str());
      break;
    case ConvKind::Ints:
      ScanInts(r.def, static_cast<int*>(m), r.count);
      break;
    case ConvKind::Text:
      for (int n = 0; n < r.count; ++n) static_cast<std::string*>(m)[n] = DefaultText(s, r, n);
      break;
    case ConvKind::Block: {
      auto* v = static_cast<std::int32_t*>(m);
      for (int n = 0; n < r.count; ++n) v[n] = NumAtoi(Field(r.def, n).c_str());
      break;
    }
  }
}

// Fills one row's member, with the default standing in for each absent key. Ranges are not tested
// here; that is left to the Check functions, which have to run afterwards.
void LoadRow(S& s, const ConvRow& r, const Place& place) {
  void* m = r.member(s);
  if (r.kind == ConvKind::Block) {
    // Only a block of exactly the right size is taken.
    std::array<std::uint8_t, 4 * 64> bytes{};
    // Four bytes for each integer. The buffer has room for 64 of them, and the size test below
    // stands before the read so that a longer row takes its defaults instead of overrunning the
    // buffer.
    const std::size_t size = 4 * static_cast<std::size_t>(r.count);
    if (size <= bytes.size() && place.GetBlock(r.section, r.key, bytes.data(), size)) {
      auto* v = static_cast<std::int32_t*>(m);
      for (int n = 0; n < r.count; ++n) {
        const std::uint8_t* b = &bytes[4 * static_cast<std::size_t>(n)];
        // The lowest byte comes first whatever the machine's own byte order: 02 00 00 00 gives 2.
        // The bytes are widened to unsigned before the shifts so that the top byte cannot overflow
        // a signed int.
        v[n] = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) |
                                         static_cast<std::uint32_t>(b[1]) << 8 |
                                         static_cast<std::uint32_t>(b[2]) << 16 |
                                         static_cast<std::uint32_t>(b[3]) << 24);
      }
    } else {
      SetDefault(s, r);
    }
    return;
  }
  if (r.kind == ConvKind::Ints) {
    std::optional<std::string> v = place.Get(r.section, r.key);
    // A stored text with too few numbers does not bring the defaults back for the rest: those
    // entries keep what the member held before the load.
    ScanInts(v ? *v : std::string(r.def), static_cast<int*>(m), r.count);
    return;
  }
  for (int n = 0; n < r.count; ++n) {
    const std::string key = r.count > 1 ? NumberedKey(r.key, n) : std::string(r.key);
    std::optional<std::string> v = place.Get(r.section, key);
    // A key that is present but empty counts as a value and is not replaced by the default.
    const std::string text = v ? *v : DefaultText(s, r, n);
    switch (r.kind) {
      case ConvKind::Int:
      case ConvKind::IntText:
        static_cast<int*>(m)[n] = NumAtoi(text.c_str());
        break;
      case ConvKind::Real:
        static_cast<double*>(m)[n] = NumAtof(text.c_str());
        break;
      case ConvKind::Text:
        // The reader's buffer holds 1023 bytes.
        static_cast<std::string*>(m)[n] = cw::MbTruncate(text, 1023);
        break;
      default:
        break;
    }
  }
}

// Writes what LoadRow reads, with the same keys and the same byte order. The store is not changed;
// it is taken as non-const because the row's accessor demands it.
void SaveRow(S& s, const ConvRow& r, Place& place) {
  void* m = r.member(s);
  switch (r.kind) {
    case ConvKind::Block: {
      std::array<std::uint8_t, 4 * 64> bytes{};
      const std::size_t size = 4 * static_cast<std::size_t>(r.count);
      if (size > bytes.size()) return;
      const auto* v = static_cast<const std::int32_t*>(m);
      for (int n = 0; n < r.count; ++n) {
        const auto u = static_cast<std::uint32_t>(v[n]);
        // Splits the number with the lowest byte first, so 2 becomes 02 00 00 00 and -1 becomes FF
        // FF FF FF. The cast to unsigned above makes the shifts well defined for negative numbers.
        for (int k = 0; k < 4; ++k)
          bytes[4 * static_cast<std::size_t>(n) + static_cast<std::size_t>(k)] =
              static_cast<std::uint8_t>(u >> (8 * k));
      }
      place.SetBlock(r.section, r.key, bytes.data(), size);
      return;
    }
    case ConvKind::Ints:
      place.SetText(r.section, r.key, JoinInts(static_cast<const int*>(m), r.count));
      return;
    default:
      break;
  }
  for (int n = 0; n < r.count; ++n) {
    const std::string key = r.count > 1 ? NumberedKey(r.key, n) : std::string(r.key);
    switch (r.kind) {
      case ConvKind::Int:
        place.SetInt(r.section, key, static_cast<const int*>(m)[n]);
        break;
      // Differs from Int only in the profile, where the number is written as a string and not as
      // an integer value. In an INI file both come out as the same decimal text.
      case ConvKind::IntText:
        place.SetText(r.section, key, std::to_string(static_cast<const int*>(m)[n]));
        break;
      case ConvKind::Real:
        place.SetText(r.section, key, NumText(static_cast<const double*>(m)[n]));
        break;
      case ConvKind::Text:
        place.SetText(r.section, key, static_cast<const std::string*>(m)[n]);
        break;
      default:
        break;
    }
  }
}

void LoadRows(S& s, std::span<const ConvRow> rows, const Place& place) {
  for (const ConvRow& r : rows) LoadRow(s, r, place);
}

void SaveRows(S& s, std::span<const ConvRow> rows, Place& place) {
  for (const ConvRow& r : rows) SaveRow(s, r, place);
}

// A value outside lo..hi goes to def and not to the nearest limit: a text rate of 1.5 does not
// become 1.0. The condition is written as a negated "inside" test so that NaN, which fails every
// comparison, is replaced too.
template <class T>
void Keep(T& v, T lo, T hi, T def) {
  if (!(v >= lo && v <= hi)) v = def;
}

// Values the readers and writers cannot work with go back to their
// defaults; what the rows read stays as it is otherwise.
void CheckDxf(DxfOptions& o) {
  // The fallbacks come from the member initial values of DxfOptions, not from the default texts of
  // kDxfRows, which serve absent keys. A changed default has to be made in both places.
  const DxfOptions d;
  Keep(o.outputLayer, 0, 1, d.outputLayer);
  Keep(o.outData, 0, 1, d.outData);
  Keep(o.logfile, 0, 1, d.logfile);
  Keep(o.outMode, 0, 1, d.outMode);
  Keep(o.outName, 0, 2, d.outName);
  Keep(o.binary, 0, 1, d.binary);
  Keep(o.outColor16, 0, 1, d.outColor16);
  Keep(o.text, 0, 1, d.text);
  Keep(o.polyline, 0, 1, d.polyline);
  Keep(o.under, 0, 16, d.under);
  Keep(o.acadVer, 0, 1, d.acadVer);
  for (int n = 0; n < 2; ++n) {
    std::string& s = o.style[static_cast<std::size_t>(n)];
    if (s.empty() || s.size() > 32) s = d.style[static_cast<std::size_t>(n)];
  }
  // The two style names must differ, and a clash resets both. This runs after the loop because
  // replacing one bad name with its default can itself produce the clash.
  if (o.style[0] == o.style[1]) o.style = d.style;
  // The upper limit of 1e300 is there to turn away infinity; any ordinary finite length passes.
  Keep(o.arcToLine, 0.0, 1e300, d.arcToLine);
  Keep(o.circToPoint, 0.0, 1e300, d.circToPoint);
  Keep(o.textRate, 0.1, 1.0, d.textRate);
  Keep(o.undefLayer, -1, 255, d.undefLayer);
  Keep(o.autoPaper, 0, 2, d.autoPaper);
  Keep(o.inPaper, 0, 9, d.inPaper);
  Keep(o.inPosition, 0, 1, d.inPosition);
  // The lower limit keeps the scale above zero.
  Keep(o.inScale, 1e-15, 1e15, d.inScale);
  Keep(o.inAscii, 0, 1, d.inAscii);
  Keep(o.textDivide, 0, 1, d.textDivide);
  Keep(o.autoLayer, 0, 1, d.autoLayer);
  Keep(o.setLayer, 0, 1, d.setLayer);
  Keep(o.sortLayerNo, 0, 1, d.sortLayerNo);
  Keep(o.sortLayer, 0, 1, d.sortLayer);
  Keep(o.defpoints, 0, 1, d.defpoints);
}

// The plain switches of this group are not tested, since JwcSettingsOf only asks whether they are
// zero.
void CheckJwc(JwcConvSettings& j) {
  Keep(j.addi[0], -1, 15, -1);
  Keep(j.addi[1], 0, 255, 0);
  Keep(j.addi[2], 0, 14, 0);
  const std::array<int, 17> def{8, 4, 3, 2, 11, 5, 6, 1, 10, 9, 8, 11, 11, 12, 9, 7, 12};
  // Each pen falls back to the default of its own place: a 0 in pens[4] becomes 11.
  for (std::size_t n = 0; n < j.pens.size(); ++n) Keep(j.pens[n], 1, 12, def[n]);
}

void CheckSxf(SxfConvSettings& x) {
  x.author = cw::MbTruncate(x.author, 256);
  x.organization = cw::MbTruncate(x.organization, 256);
  // A tolerance must be finite and greater than zero; NaN fails the comparison or the finite test
  // and is replaced as well.
  if (!(std::isfinite(x.length) && x.length > 0)) x.length = 0.001;
  if (!(std::isfinite(x.angle) && x.angle > 0)) x.angle = 0.001;
}

void CheckWeb(WebConvSettings& w) {
  // Each entry is held to 0..2, and anything else becomes 1.
  for (std::int32_t& v : w.lineType) Keep(v, 0, 2, 1);
  if (w.vmlSize <= 0) w.vmlSize = 600;
}

}  // namespace

// The spans point at tables with static storage, so callers may keep them for the whole run.
std::span<const ConvRow> DxfSettingRows() { return kDxfRows; }
std::span<const ConvRow> JwcSettingRows() { return kJwcRows; }
std::span<const ConvRow> WebSettingRows() { return kWebRows; }
std::span<const ConvRow> SxfSettingRows() { return kSxfRows; }
std::span<const ConvRow> PdfSettingRows() { return kPdfRows; }
std::span<const ConvRow> PdaSettingRows() { return kPdaRows; }

// The profile is borrowed and may be null; loads then yield the defaults. Hooks set after
// construction still count, because LoadRow works out a default anew whenever a key is absent.
ConversionStore::ConversionStore(cw::Profile* profile) : profile_(profile) { SetDefaults(); }

void ConversionStore::SetDefaults() {
  // Assigning a fresh object also resets what no row covers, such as the layer map and the lists
  // of undefined names. The flag dxfLoaded_ is left alone, so a store that has read its DXF
  // settings does not read them again after this.
  dxf = DxfOptions();
  for (auto rows : {DxfSettingRows(), JwcSettingRows(), WebSettingRows(), SxfSettingRows(),
                    PdfSettingRows(), PdaSettingRows()})
    for (const ConvRow& r : rows) SetDefault(*this, r);
}

// Moves the layer names only, to or from the profile when ini is null. The result is false when
// the file does not load or there is no profile.
bool ConversionStore::LoadSaveDxfLayerMap(bool save, const std::filesystem::path* ini) {
  Place place(profile_, ini);
  if (!place.Usable()) return false;
  if (save) {
    // Only profile writes are grouped in a batch. With an INI file the values gather in the
    // document and Finish saves them once.
    std::optional<cw::Profile::Batch> batch;
    if (!ini && profile_) batch.emplace(*profile_);
    for (int n = 0; n < kDxfLayerMapSize; ++n) {
      const std::string& name = dxf.layerMap[static_cast<std::size_t>(n)].name;
      place.SetText("DXF", NumberedKey("DXF_Layer#%d", n), name.empty() ? "(NULL)" : name);
    }
    return place.Finish();
  }
  for (int n = 0; n < kDxfLayerMapSize; ++n) {
    std::optional<std::string> v = place.Get("DXF", NumberedKey("DXF_Layer#%d", n));
    // Only the name is replaced; the other fields of the entry stay as they are.
    dxf.layerMap[static_cast<std::size_t>(n)].name =
        v ? cw::MbTruncate(*v, 1023) : DxfDefaultLayerName(n);
  }
  return true;
}

// Returns a copy prepared for writing a drawing. The layer names are read from the profile again,
// so names changed only in memory, for instance by SetDxfLayerName, do not reach the copy, and the
// lists of undefined names start empty. The store's own map is not altered by that second reading.
DxfOptions ConversionStore::DxfSaveOptions() {
  LoadSaveDxfSettings(0, nullptr);
  DxfOptions o = dxf;
  o.undefinedLayers.clear();
  o.undefinedLineTypes.clear();
  Place place(profile_, nullptr);
  for (int n = 0; n < kDxfLayerMapSize; ++n) {
    DxfLayerName& e = o.layerMap[static_cast<std::size_t>(n)];
    std::optional<std::string> v =
        place.Usable() ? place.Get("DXF", NumberedKey("DXF_Layer#%d", n)) : std::nullopt;
    e.name = v ? cw::MbTruncate(*v, 1023) : DxfDefaultLayerName(n);
    e.defined = false;
  }
  return o;
}

// A negative mode reads only DXF_Binary from the profile and ignores ini, zero loads, and a
// positive mode saves. With ini null the profile is used; otherwise ini names a template file.
bool ConversionStore::LoadSaveDxfSettings(int mode, const std::filesystem::path* ini) {
  if (mode < 0) {
    Place place(profile_, nullptr);
    std::optional<std::string> v = place.Get("DXF", "DXF_Binary");
    dxf.binary = v ? NumAtoi(v->c_str()) : 0;
    if (dxf.binary < 0 || dxf.binary > 1) dxf.binary = 0;
    return true;
  }
  if (mode == 0) {
    if (!ini) {
      // The profile is read once only. A second reading would overwrite settings changed in memory
      // since then.
      if (dxfLoaded_) return true;
      LoadSaveDxfLayerMap(false, nullptr);
      Place place(profile_, nullptr);
      LoadRows(*this, DxfSettingRows(), place);
      CheckDxf(dxf);
      dxfLoaded_ = true;
      return true;
    }
    Place place(profile_, ini);
    // Leaves before anything is changed, so an unreadable template keeps both the settings and the
    // profile as they were.
    if (!place.ok()) return false;
    LoadSaveDxfLayerMap(false, ini);
    // The template's layer names go to the profile at once, because DxfSaveOptions takes them from
    // there. The other keys of the template stay in memory until the settings are saved.
    LoadSaveDxfLayerMap(true, nullptr);
    if (hooks.addRecentTemplate) hooks.addRecentTemplate(*ini);
    LoadRows(*this, DxfSettingRows(), place);
    CheckDxf(dxf);
    return true;
  }
  // Saves the rows but not the layer map, which reaches the profile only through
  // LoadSaveDxfLayerMap.
  if (!ini) {
    if (!profile_) return false;
    cw::Profile::Batch batch(*profile_);
    Place place(profile_, nullptr);
    SaveRows(*this, DxfSettingRows(), place);
    return batch.Commit();
  }
  // A template: the map into the file and the profile, then the keys.
  {
    Place place(profile_, ini);
    if (!place.ok()) return false;
    // The names are set here and not through LoadSaveDxfLayerMap so that map and keys share one
    // document and the file is written once.
    for (int n = 0; n < kDxfLayerMapSize; ++n) {
      const std::string& name = dxf.layerMap[static_cast<std::size_t>(n)].name;
      place.SetText("DXF", NumberedKey("DXF_Layer#%d", n), name.empty() ? "(NULL)" : name);
    }
    SaveRows(*this, DxfSettingRows(), place);
    // When the file cannot be written, the profile's map and the list of recent templates stay
    // untouched.
    if (!place.Finish()) return false;
  }
  LoadSaveDxfLayerMap(true, nullptr);
  if (hooks.addRecentTemplate) hooks.addRecentTemplate(*ini);
  return true;
}

namespace {
// Without a profile a save does nothing, since a batch needs one, while a load still fills in the
// defaults.
void LoadOrSave(S& s, cw::Profile* profile, std::span<const ConvRow> rows, bool save) {
  Place place(profile, nullptr);
  if (save) {
    if (!profile) return;
    cw::Profile::Batch batch(*profile);
    SaveRows(s, rows, place);
    batch.Commit();
  } else {
    LoadRows(s, rows, place);
  }
}
}  // namespace

// The hook runs after loads and saves alike, and after the check, so its receiver sees values
// already in range. A save writes the values in memory without checking them.
void ConversionStore::LoadSaveJwcSettings(bool save) {
  LoadOrSave(*this, profile_, JwcSettingRows(), save);
  if (!save) CheckJwc(jwc);
  if (hooks.jwcChanged) hooks.jwcChanged();
}

void ConversionStore::LoadSaveWebSettings(bool save) {
  LoadOrSave(*this, profile_, WebSettingRows(), save);
  if (!save) CheckWeb(web);
}

void ConversionStore::LoadSaveSxfSettings(bool save) {
  LoadOrSave(*this, profile_, SxfSettingRows(), save);
  if (!save) CheckSxf(sxf);
}

// No range check follows the load, so users of the pdf member must expect any integer.
void ConversionStore::LoadSavePdfSettings(bool save) {
  LoadOrSave(*this, profile_, PdfSettingRows(), save);
}

void ConversionStore::LoadSavePdaSettings(bool save) {
  LoadOrSave(*this, profile_, PdaSettingRows(), save);
}

// The section name must match in exact case; an unknown one gives false and loads nothing. "DXF"
// refreshes only the binary switch, so the other DXF settings in memory are kept.
bool ConversionStore::LoadSection(std::string_view section) {
  if (section == "JWC") LoadSaveJwcSettings(false);
  else if (section == "WEB") LoadSaveWebSettings(false);
  else if (section == "SXF") LoadSaveSxfSettings(false);
  else if (section == "PDF") LoadSavePdfSettings(false);
  else if (section == "PDA") LoadSavePdaSettings(false);
  else if (section == "DXF") LoadSaveDxfSettings(-1, nullptr);
  else return false;
  return true;
}

void ConversionStore::SaveAtExit() {
  // Without this test a run that never read the DXF settings would overwrite the stored ones with
  // defaults.
  if (dxfLoaded_) LoadSaveDxfSettings(1, nullptr);
}

// An index outside the map is ignored and a null name clears the entry. The change stays in memory
// until the map is saved.
void ConversionStore::SetDxfLayerName(const char* name, int index) {
  if (index < 0 || index >= kDxfLayerMapSize) return;
  dxf.layerMap[static_cast<std::size_t>(index)].name = name ? name : "";
}

// Keeps the names in the order they first appear, each once.
void ConversionStore::AddDxfUndefinedLayer(const std::string& name) {
  auto& v = dxf.undefinedLayers;
  if (std::find(v.begin(), v.end(), name) == v.end()) v.push_back(name);
}

void ConversionStore::AddDxfUndefinedLineType(int elements, double ratio,
                                              const std::string& name) {
  auto& v = dxf.undefinedLineTypes;
  // The name alone identifies a line type: when it comes again with other elements or another
  // ratio, the first entry stands.
  for (const DxfUndefinedLineType& t : v)
    if (t.name == name) return;
  v.push_back({name, elements, ratio, 0});
}

// A store built without a profile applies the row defaults, such as the line names, on top of the
// initial values of DxfOptions.
DxfOptions DefaultDxfOptions() {
  ConversionStore s;
  return s.dxf;
}

SxfOptions SxfReadOptionsOf(const SxfConvSettings& s) {
  SxfOptions o;
  o.tolLength = s.length;
  o.tolAngle = s.angle;
  o.layerGroup = s.layerGroup != 0;
  o.layerGroupNo = s.layerGroupNo != 0;
  o.logFile = s.logfile != 0;
  return o;
}

SxfWriteOptions SxfWriteOptionsOf(const SxfConvSettings& s) {
  SxfWriteOptions o;
  o.author = s.author;
  o.organisation = s.organization;
  // Only 1 selects the second mode; any other number, such as 2, counts as 0, because CheckSxf
  // does not limit this value.
  o.outputLayer = s.outputLayer == 1 ? 1 : 0;
  o.usedLayersOnly = s.layerName != 0;
  o.layerNumbers = s.layerNo != 0;
  o.splitTexts = s.text != 0;
  o.tolLength = s.length;
  o.tolAngle = s.angle;
  return o;
}

ViewerOptions ViewerOptionsOf(const PdaConvSettings& s) {
  ViewerOptions o;
  o.shownOnly = s.outputLayer != 0;
  // The PDA group has no check after loading, so the limit is applied here: a stored 5 becomes 2.
  o.points = std::clamp(s.figure[0], 0, 2);
  o.hatching = s.figure[1] != 0;
  o.whiteBackground = s.backColor != 0;
  o.monochrome = s.attrib != 0;
  return o;
}

// Values that came through CheckJwc already lie in these ranges; the clamps serve settings filled
// in some other way. They take the nearest limit, so 20 becomes 15 here, where CheckJwc would put
// back -1.
void ApplyJwcToJww(const JwcConvSettings& s, jww::JwwConvertSettings& out) {
  out.auxLayer = std::clamp(s.addi[0], -1, 15);
  out.auxColor = std::clamp(s.addi[1], 0, 255);
  out.auxLineType = std::clamp(s.addi[2], 0, 14);
  out.risePositions = s.open25D != 0;
}

// Starts from base, so whatever is not assigned below keeps the caller's value.
jwc::JwcSettings JwcSettingsOf(const JwcConvSettings& s, const jwc::JwcSettings& base) {
  jwc::JwcSettings o = base;
  ApplyJwcToJww(s, o.convert);
  o.shownOnly = s.outputLayer != 0;
  o.openSameScale = s.openScale != 0;
  o.openDimensions = s.openDim != 0;
  // A pen outside 1..12 leaves the base's entry in place. The pen table must not be longer than
  // pens, which is read with the same index.
  for (std::size_t n = 0; n < o.penTable.size(); ++n)
    if (s.pens[n] >= 1 && s.pens[n] <= 12) o.penTable[n] = s.pens[n];
  // Has to come after the loop, because the colours are derived from the finished pen table.
  o.colorTable = jwc::JwcColorTableFromPens(o.penTable, base.colorTable);
  return o;
}

}  // namespace tv
