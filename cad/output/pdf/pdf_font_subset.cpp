/*
 * Turns CP932 text into two-byte character identifiers and cuts a TrueType font down to the glyphs
 * those identifiers need. Load opens the font and clears earlier state; AppendHex then walks the
 * text and asks CidOf for each character, which adds an entry to cids_ the first time it meets a
 * new form. That list, in which CID n sits at index n - 1, is the state everything later reads:
 * the width array, the ToUnicode map, the name tag and the glyph set of the subset. BuildSubset
 * has to run after the last text is encoded and before the font program or CidToGidMap is taken.
 */
#include "cad/output/pdf/pdf_font_subset.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cmath>

#include "platform/cp932.h"
#include "platform/shared_library.h"

namespace tv {
namespace {

// The first character of UTF-8 text (U+FFFD when there is none).
char32_t PdfSubsetFirstChar(const std::string& u) {
  // The lead byte's high bits give the sequence length and each continuation byte adds six bits:
  // E3 81 82 gives 0x3000 | 0x40 | 0x02 = U+3042. A sequence cut short falls through to U+FFFD
  // instead of reading past the end.
  if (u.empty()) return 0xFFFD;
  const auto c = static_cast<unsigned char>(u[0]);
  auto cont = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(u[i]) & 0x3F); };
  if (c < 0x80) return c;
  if ((c >> 5) == 6 && u.size() >= 2) return (c & 0x1Fu) << 6 | cont(1);
  if ((c >> 4) == 14 && u.size() >= 3) return (c & 0x0Fu) << 12 | cont(1) << 6 | cont(2);
  if ((c >> 3) == 30 && u.size() >= 4)
    return (c & 0x07u) << 18 | cont(1) << 12 | cont(2) << 6 | cont(3);
  return 0xFFFD;
}

// Bytes A0 to DF lie outside both lead ranges, so the half-width katakana there count as
// single-byte characters.
bool PdfSubsetIsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool PdfSubsetIsTrail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

constexpr char kPdfSubsetHex[] = "0123456789ABCDEF";

// Writes the low 16 bits as exactly four digits, high digit first; anything above them is dropped,
// so larger characters must be split into surrogates first.
void PdfSubsetHex4(std::string& out, unsigned v) {
  const char digits[4] = {kPdfSubsetHex[(v >> 12) & 15], kPdfSubsetHex[(v >> 8) & 15],
                          kPdfSubsetHex[(v >> 4) & 15], kPdfSubsetHex[v & 15]};
  out.append(digits, 4);
}

// The character as UTF-16BE hex digits.
std::string PdfSubsetUtf16Hex(char32_t ch) {
  std::string s;
  // Lone surrogates and values beyond U+10FFFF have no UTF-16 form and become U+FFFD.
  if (ch >= 0x110000 || (ch >= 0xD800 && ch <= 0xDFFF)) ch = 0xFFFD;
  // Above the 16-bit range the character becomes a surrogate pair: U+1F600 leaves v = 0xF600,
  // whose upper bits give D83D and lower ten bits DE00.
  if (ch >= 0x10000) {
    const char32_t v = ch - 0x10000;
    PdfSubsetHex4(s, 0xD800 | (v >> 10));
    PdfSubsetHex4(s, 0xDC00 | (v & 0x3FF));
  } else {
    PdfSubsetHex4(s, static_cast<unsigned>(ch));
  }
  return s;
}

}  // namespace

// Owns the HarfBuzz objects. The header only declares this type, so the constructor and destructor
// of PdfFontSubset are defined here, where unique_ptr can see the whole of it.
struct PdfFontSubset::Hb {
  hb_face_t* face = nullptr;
  hb_font_t* font = nullptr;
  unsigned upem = 1000;
  ~Hb() {
    if (font) hb_font_destroy(font);
    if (face) hb_face_destroy(face);
  }
};

PdfFontSubset::PdfFontSubset() = default;
PdfFontSubset::~PdfFontSubset() = default;

bool PdfFontSubset::Loaded() const { return hb_ != nullptr; }

bool PdfFontSubset::Load(const std::filesystem::path& file) {
  // Everything tied to the previous font goes first, since CIDs and glyph numbers mean nothing in
  // another one. Every early return below therefore leaves the object not loaded.
  hb_.reset();
  cids_.clear();
  for (auto& m : codeCid_) m.clear();
  newGlyph_.clear();
  program_.clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
  if (!blob) return false;
  auto hb = std::make_unique<Hb>();
  hb->face = hb_face_create(blob, 0);
  // The face keeps its own reference to the blob, so this one can be released at once.
  hb_blob_destroy(blob);
  if (hb_face_get_glyph_count(hb->face) == 0) return false;
  // Only TrueType outlines go into a FontFile2.
  hb_blob_t* glyf = hb_face_reference_table(hb->face, HB_TAG('g', 'l', 'y', 'f'));
  const bool truetype = hb_blob_get_length(glyf) > 0;
  hb_blob_destroy(glyf);
  if (!truetype) return false;
  // The lower bound also keeps the divisions by upem below away from zero.
  hb->upem = std::max(16u, hb_face_get_upem(hb->face));
  hb->font = hb_font_create(hb->face);

  // Scales font units to thousandths of the em: with 2048 units, 1802 becomes 879.9 and rounds to
  // 880.
  auto thousandths = [&](double v) { return static_cast<int>(std::lround(v * 1000.0 / hb->upem)); };
  hb_font_extents_t ext{};
  if (hb_font_get_h_extents(hb->font, &ext)) {
    ascent_ = thousandths(ext.ascender);
    descent_ = thousandths(ext.descender);
  }
  hb_blob_t* head = hb_face_reference_table(hb->face, HB_TAG('h', 'e', 'a', 'd'));
  unsigned len = 0;
  const char* d = hb_blob_get_data(head, &len);
  // The four box values are big-endian signed 16-bit numbers in bytes 36 to 43. A shorter table
  // leaves bbox_ as it was.
  if (d && len >= 54) {
    for (int i = 0; i < 4; ++i) {
      const auto v = static_cast<std::int16_t>(static_cast<unsigned char>(d[36 + 2 * i]) << 8 |
                                               static_cast<unsigned char>(d[37 + 2 * i]));
      bbox_[i] = thousandths(v);
    }
  }
  hb_blob_destroy(head);

  char name[128] = "";
  unsigned size = sizeof name;
  hb_ot_name_get_utf8(hb->face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name);
  // Keeping only letters, digits and hyphens lets the name stand in a PDF name object without
  // escapes.
  postScriptName_.clear();
  for (const char* p = name; *p; ++p)
    if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') || *p == '-')
      postScriptName_ += *p;
  if (postScriptName_.empty()) postScriptName_ = file.stem().string() == "ipam" ? "IPAMincho" : "IPAGothic";
  // Set last, because Loaded tests this pointer alone.
  hb_ = std::move(hb);
  return true;
}

// Shapes the single character as top-to-bottom Japanese text with the vert feature on and takes
// the resulting glyph. Unless shaping yields exactly one glyph other than 0, the horizontal glyph
// comes back unchanged, which CidOf reads as having no separate column form.
std::uint32_t PdfFontSubset::VerticalGlyph(char32_t ch, std::uint32_t glyph) {
  if (glyph == 0) return 0;
  hb_buffer_t* buf = hb_buffer_create();
  const hb_codepoint_t cp = ch;
  hb_buffer_add_codepoints(buf, &cp, 1, 0, 1);
  hb_buffer_set_script(buf, HB_SCRIPT_KATAKANA);
  hb_buffer_set_language(buf, hb_language_from_string("ja", -1));
  hb_buffer_set_direction(buf, HB_DIRECTION_TTB);
  static const hb_feature_t kVert[] = {
      {HB_TAG('v', 'e', 'r', 't'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END}};
  hb_shape(hb_->font, buf, kVert, 1);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
  if (count == 1 && info[0].codepoint != 0) glyph = info[0].codepoint;
  hb_buffer_destroy(buf);
  return glyph;
}

// Looks the code up in the table of its direction and creates a CID on first use. The tables store
// CID + 1 so that 0 can mean not yet asked: CID 5 is stored as 6.
std::uint16_t PdfFontSubset::CidOf(std::uint16_t code, bool twoBytes, bool vertical) {
  // Single-byte characters stand lying in a column, as on the screen.
  if (!twoBytes) vertical = false;
  std::vector<std::uint16_t>& known = codeCid_[vertical ? 1 : 0];
  if (known.empty()) known.assign(0x10000, 0);
  if (known[code] != 0) return static_cast<std::uint16_t>(known[code] - 1);
  std::uint16_t cid = 0;
  std::uint32_t glyph = 0;
  char32_t ch = 0xFFFD;
  if (vertical) {
    // The column form starts from the horizontal one, so a character used only in columns may
    // still take a horizontal CID first. The nested call fills the other table and leaves known
    // valid.
    const std::uint16_t flat = CidOf(code, twoBytes, false);
    if (flat == 0) return 0;
    const Cid& h = cids_[flat - 1u];
    glyph = VerticalGlyph(h.unicode, h.glyph);
    ch = h.unicode;
    // Same glyph in both directions: share the horizontal CID instead of adding a second entry.
    if (glyph == h.glyph) cid = flat;
  } else {
    std::string bytes;
    if (twoBytes) bytes += static_cast<char>(code >> 8);
    bytes += static_cast<char>(code & 0xFF);
    ch = PdfSubsetFirstChar(cw::Cp932ToUtf8(bytes));
    hb_codepoint_t g = 0;
    // Control characters and characters the font lacks stay on glyph 0, yet still get a CID that
    // carries their character for text extraction.
    if (ch >= 0x20 && ch != 0x7F && hb_font_get_nominal_glyph(hb_->font, ch, &g)) glyph = g;
  }
  if (cid == 0) {
    // The highest CID is thus 0xFFFE, and its stored value of CID + 1 still fits 16 bits.
    if (cids_.size() >= 0xFFFE) return 0;  // no CID left: the empty glyph
    cids_.push_back({glyph, ch, twoBytes ? 1000 : 500});
    cid = static_cast<std::uint16_t>(cids_.size());
  }
  known[code] = static_cast<std::uint16_t>(cid + 1);
  return cid;
}

std::string PdfFontSubset::EncodeHex(std::string_view cp932, bool vertical) {
  std::string out;
  AppendHex(out, cp932, vertical);
  return out;
}

// Appends four digits per character: in a fresh font the bytes 41 82 A0 give 00010002. Without a
// loaded font nothing is appended.
void PdfFontSubset::AppendHex(std::string& out, std::string_view cp932, bool vertical) {
  if (!hb_) return;
  out.reserve(out.size() + cp932.size() * 4);
  for (std::size_t i = 0; i < cp932.size();) {
    const auto c = static_cast<unsigned char>(cp932[i]);
    std::uint16_t code = c;
    bool two = false;
    // A lead byte at the end of the text or before an invalid trail byte is taken as a single-byte
    // character, so the loop moves on by one and the next byte is read afresh.
    if (PdfSubsetIsLead(c) && i + 1 < cp932.size() &&
        PdfSubsetIsTrail(static_cast<unsigned char>(cp932[i + 1]))) {
      code = static_cast<std::uint16_t>(c << 8 | static_cast<unsigned char>(cp932[i + 1]));
      two = true;
    }
    i += two ? 2 : 1;
    PdfSubsetHex4(out, CidOf(code, two, vertical));
  }
}

namespace {

// HarfBuzz's subsetter, loaded the first time a font is cut down: HarfBuzz
// itself comes with the toolkit, its subsetter with nothing else.
#define CW_HB_SUBSET_CALLS(X)                                                               \
  X(hb_subset_input_create_or_fail) X(hb_subset_input_glyph_set) X(hb_subset_input_set)    \
  X(hb_subset_input_set_flags) X(hb_subset_plan_create_or_fail)                            \
  X(hb_subset_plan_execute_or_fail) X(hb_subset_plan_old_to_new_glyph_mapping)             \
  X(hb_subset_plan_destroy) X(hb_subset_input_destroy)
// BuildSubset reaches the subsetter only through this table, so a further hb_subset function has
// to be added to the list above before it can be called.
CW_LIBRARY_CALLS(HbSubsetCalls, CW_HB_SUBSET_CALLS);

}  // namespace

// Fills program_ and newGlyph_ together, so that the map always matches the font that is embedded.
// A library that does not load, or any failed step, leaves ok false and leads to the whole font;
// with no font loaded both stay empty.
bool PdfFontSubset::BuildSubset() {
  program_.clear();
  newGlyph_.clear();
  if (!hb_) return false;
  bool ok = false;
  const HbSubsetCalls* sub = cw::LoadLibraryCalls<HbSubsetCalls>("libharfbuzz-subset.so.0");
  hb_subset_input_t* input = sub ? sub->hb_subset_input_create_or_fail() : nullptr;
  if (input) {
    hb_set_t* glyphs = sub->hb_subset_input_glyph_set(input);
    // Glyph 0 must survive because CID 0 and characters without a glyph are drawn with it.
    hb_set_add(glyphs, 0);
    for (const Cid& c : cids_) hb_set_add(glyphs, c.glyph);
    // Readers draw CIDs through the CIDToGIDMap: the layout tables, the
    // vertical metrics (the PDF has its own) and the hints go.
    hb_set_t* drop = sub->hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (hb_tag_t t : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
                       HB_TAG('B', 'A', 'S', 'E'), HB_TAG('J', 'S', 'T', 'F'), HB_TAG('v', 'h', 'e', 'a'),
                       HB_TAG('v', 'm', 't', 'x'), HB_TAG('V', 'O', 'R', 'G'), HB_TAG('D', 'S', 'I', 'G'),
                       HB_TAG('g', 'a', 's', 'p'), HB_TAG('h', 'd', 'm', 'x'), HB_TAG('L', 'T', 'S', 'H'),
                       HB_TAG('V', 'D', 'M', 'X'), HB_TAG('k', 'e', 'r', 'n')})
      hb_set_add(drop, t);
    sub->hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_NO_HINTING);
    if (hb_subset_plan_t* plan = sub->hb_subset_plan_create_or_fail(hb_->face, input)) {
      if (hb_face_t* out = sub->hb_subset_plan_execute_or_fail(plan)) {
        // Subsetting renumbers the glyphs, so each CID needs its new number. The map belongs to
        // the plan and has to be read before the plan is destroyed.
        const hb_map_t* map = sub->hb_subset_plan_old_to_new_glyph_mapping(plan);
        newGlyph_.reserve(cids_.size());
        for (const Cid& c : cids_) {
          const hb_codepoint_t g = hb_map_get(map, c.glyph);
          newGlyph_.push_back(g == HB_MAP_VALUE_INVALID ? 0 : g);
        }
        hb_blob_t* blob = hb_face_reference_blob(out);
        unsigned n = 0;
        const char* data = hb_blob_get_data(blob, &n);
        if (data && n > 0) {
          // Copies the bytes, as data points into the blob released below.
          program_.assign(data, n);
          ok = true;
        }
        hb_blob_destroy(blob);
        hb_face_destroy(out);
      }
      sub->hb_subset_plan_destroy(plan);
    }
    sub->hb_subset_input_destroy(input);
  }
  // newGlyph_ may already hold subset numbers if only the final blob came out empty, so it is
  // rebuilt from the full font's numbers.
  if (!ok) {
    // The whole font with its own glyph numbers.
    newGlyph_.clear();
    for (const Cid& c : cids_) newGlyph_.push_back(c.glyph);
    hb_blob_t* blob = hb_face_reference_blob(hb_->face);
    unsigned n = 0;
    const char* data = hb_blob_get_data(blob, &n);
    if (data) program_.assign(data, n);
    hb_blob_destroy(blob);
  }
  return ok;
}

// Two bytes per CID, high byte first: CID 1 on glyph 0x0123 puts 01 23 at offsets 2 and 3. CID 0,
// and CIDs given out after BuildSubset, keep the zero fill and so point to glyph 0.
std::string PdfFontSubset::CidToGidMap() const {
  std::string m(2 * (cids_.size() + 1), '\0');
  for (std::size_t k = 0; k < newGlyph_.size() && k < cids_.size(); ++k) {
    m[2 * (k + 1)] = static_cast<char>(newGlyph_[k] >> 8 & 0xFF);
    m[2 * (k + 1) + 1] = static_cast<char>(newGlyph_[k] & 0xFF);
  }
  return m;
}

std::string PdfFontSubset::ToUnicodeCMap() const {
  std::string s =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // A bfchar block may hold at most 100 entries, so 250 CIDs are written as blocks of 100, 100 and
  // 50.
  for (std::size_t first = 0; first < cids_.size(); first += 100) {
    const std::size_t n = std::min<std::size_t>(100, cids_.size() - first);
    s += std::to_string(n) + " beginbfchar\n";
    for (std::size_t k = first; k < first + n; ++k) {
      s += "<";
      // Codes are index + 1, matching the CIDs in the content stream. A column form carries the
      // same character as its horizontal form, so both extract alike.
      PdfSubsetHex4(s, static_cast<unsigned>(k + 1));
      s += "> <" + PdfSubsetUtf16Hex(cids_[k].unicode) + ">\n";
    }
    s += "endbfchar\n";
  }
  s += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return s;
}

// The leading 1 is the CID of the first width, so the list runs straight through cids_. A line
// break replaces the space after every 16 widths.
std::string PdfFontSubset::WidthArray() const {
  if (cids_.empty()) return "[]";
  std::string s = "[1 [";
  for (std::size_t k = 0; k < cids_.size(); ++k) {
    if (k > 0) s += k % 16 == 0 ? "\r\n" : " ";
    s += std::to_string(cids_[k].width);
  }
  return s + "]]";
}

// The hash takes the full font's glyph numbers in CID order, so the name does not depend on
// BuildSubset, but it changes as further CIDs are given out. The same texts in the same order give
// the same tag.
std::string PdfFontSubset::SubsetName() const {
  // The tag: six capitals from a hash of the name and the glyphs kept.
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&](std::uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  for (char c : postScriptName_) mix(static_cast<unsigned char>(c));
  for (const Cid& c : cids_) mix(c.glyph);
  std::string tag;
  for (int i = 0; i < 6; ++i) {
    // Takes the hash apart as base-26 digits, lowest first: remainder 0 gives A, 25 gives Z.
    tag += static_cast<char>('A' + h % 26);
    h /= 26;
  }
  return tag + "+" + postScriptName_;
}

}  // namespace tv
