/*
 * Converts between OLE property set streams and sections of typed properties in memory, and
 * between GUIDs and their text. Reading goes from ReadFromStream through the section list to
 * ReadValue, which decodes one value; writing goes from WriteToStream to WriteValue, whose layout
 * must stay the one ReadValue accepts. Offsets and sizes are not known until the bytes they
 * describe are written, so the writer puts zeros first and patches them afterwards. A section
 * keeps its properties in a vector for order and a map from id to position for lookup, and Set and
 * Remove must keep the two in step.
 */
#include "platform/property_set.h"

#include <cstring>

namespace cw {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::uint16_t Get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Get32(const std::uint8_t* p) {
  // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more shifted by
  // 24 would reach the sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t Get64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(Get32(p)) | (static_cast<std::uint64_t>(Get32(p + 4)) << 32);
}

void Put16(std::vector<std::uint8_t>* out, std::uint16_t v) {
  out->push_back(static_cast<std::uint8_t>(v));
  out->push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>* out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put64(std::vector<std::uint8_t>* out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Overwrites four bytes that an earlier Put32 reserved; it does not grow the buffer, so at + 4
// must not pass its size.
void Patch32(std::vector<std::uint8_t>* out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Counts from the section's start, as the value offsets do. The VT_LPSTR text "ab" takes 4 bytes
// of type, 4 of length and 3 of characters with the NUL, 11 in all, so one zero is added.
void Pad4(std::vector<std::uint8_t>* out, std::size_t base) {
  while ((out->size() - base) % 4) out->push_back(0);
}

// This list must match the cases of ReadValue. A type added here alone would reach the default
// there and make the whole read fail, while a type missing here is merely skipped.
bool KnownType(std::uint16_t t) {
  switch (t) {
    case VT_EMPTY:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_BOOL:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_LPSTR:
    case VT_LPWSTR:
    case VT_FILETIME:
      return true;
    default:
      return false;
  }
}

void WriteValue(std::vector<std::uint8_t>* out, std::size_t base, const CProperty& p) {
  Put16(out, p.type);
  // The type fills four bytes, the upper two zero, so the value itself starts on a 4-byte
  // boundary; ReadValue steps over the same four.
  Put16(out, 0);
  switch (p.type) {
    case VT_I2:
    case VT_UI2:
      Put16(out, static_cast<std::uint16_t>(p.integer));
      break;
    case VT_BOOL:
      // True is written as all ones, but ReadValue takes any nonzero value as 1.
      Put16(out, p.integer ? 0xFFFF : 0);
      break;
    case VT_UI1:
      out->push_back(static_cast<std::uint8_t>(p.integer));
      break;
    case VT_I4:
    case VT_UI4:
      Put32(out, static_cast<std::uint32_t>(p.integer));
      break;
    case VT_R4: {
      const float f = static_cast<float>(p.real);
      std::uint32_t bits;
      // Copying the bits keeps the float's exact pattern, and Put32 then fixes the byte order
      // whatever the machine's own.
      std::memcpy(&bits, &f, 4);
      Put32(out, bits);
      break;
    }
    case VT_R8: {
      std::uint64_t bits;
      std::memcpy(&bits, &p.real, 8);
      Put64(out, bits);
      break;
    }
    case VT_I8:
    case VT_UI8:
    case VT_FILETIME:
      Put64(out, static_cast<std::uint64_t>(p.integer));
      break;
    case VT_LPSTR:
      // The length counts the NUL and is in bytes, so "abc" gives 4. For VT_LPWSTR below it counts
      // 16-bit units instead.
      Put32(out, static_cast<std::uint32_t>(p.text.size() + 1));
      out->insert(out->end(), p.text.begin(), p.text.end());
      out->push_back(0);
      break;
    case VT_LPWSTR:
      Put32(out, static_cast<std::uint32_t>(p.wtext.size() + 1));
      for (char16_t c : p.wtext) Put16(out, static_cast<std::uint16_t>(c));
      Put16(out, 0);
      break;
    default:
      break;
  }
  Pad4(out, base);
}

// Reads the value at data[pos..end); false when it does not fit.  *known
// is false for a type the codec skips.
bool ReadValue(const std::uint8_t* data, std::size_t pos, std::size_t end, int code_page,
               CProperty* p, bool* known) {
  // pos is compared first because end - pos is unsigned and would wrap to a huge number if pos lay
  // beyond end.
  if (pos > end || end - pos < 4) return false;
  p->type = Get16(data + pos);
  *known = KnownType(p->type);
  // An unknown type still counts as success, with the value unread: the caller drops that property
  // and keeps the rest of the set.
  if (!*known) return true;
  pos += 4;
  const std::size_t left = end - pos;
  const std::uint8_t* v = data + pos;
  auto need = [&](std::size_t n) { return left >= n; };
  switch (p->type) {
    case VT_EMPTY:
      return true;
    case VT_I2:
      if (!need(2)) return false;
      // The cast through int16_t extends the sign: the bytes E9 FD (0xFDE9) give -535 here but
      // 65001 as VT_UI2. GetCodePage cuts either back to 65001.
      p->integer = static_cast<std::int16_t>(Get16(v));
      return true;
    case VT_UI2:
      if (!need(2)) return false;
      p->integer = Get16(v);
      return true;
    case VT_BOOL:
      if (!need(2)) return false;
      p->integer = Get16(v) != 0 ? 1 : 0;
      return true;
    case VT_UI1:
      if (!need(1)) return false;
      p->integer = v[0];
      return true;
    case VT_I4:
      if (!need(4)) return false;
      p->integer = static_cast<std::int32_t>(Get32(v));
      return true;
    case VT_UI4:
      if (!need(4)) return false;
      p->integer = Get32(v);
      return true;
    case VT_R4: {
      if (!need(4)) return false;
      const std::uint32_t bits = Get32(v);
      float f;
      std::memcpy(&f, &bits, 4);
      p->real = f;
      return true;
    }
    case VT_R8: {
      if (!need(8)) return false;
      const std::uint64_t bits = Get64(v);
      std::memcpy(&p->real, &bits, 8);
      return true;
    }
    case VT_I8:
    case VT_UI8:
    case VT_FILETIME:
      if (!need(8)) return false;
      p->integer = static_cast<std::int64_t>(Get64(v));
      return true;
    case VT_LPSTR: {
      if (!need(4)) return false;
      const std::uint32_t n = Get32(v);
      // left is at least 4 after the check above, so the subtraction cannot wrap. A length of 0
      // passes and gives an empty text.
      if (n > left - 4) return false;
      std::string bytes(reinterpret_cast<const char*>(v + 4), n);
      if (code_page == kCodePageUtf16) {
        // Two-byte characters: drop the terminating NUL characters.
        if (bytes.size() % 2) bytes.pop_back();
        // Only a pair of zero bytes is dropped, since one zero may be half of a character: 41 00
        // 00 00 becomes 41 00 and stops there. The odd byte goes first to keep the pairs aligned.
        while (bytes.size() >= 2 && bytes[bytes.size() - 1] == 0 && bytes[bytes.size() - 2] == 0)
          bytes.resize(bytes.size() - 2);
      } else {
        // The text ends at its first NUL (a writer that left the NUL out
        // still gives its whole text).
        const std::size_t nul = bytes.find('\0');
        if (nul != std::string::npos) bytes.resize(nul);
      }
      p->text = std::move(bytes);
      return true;
    }
    case VT_LPWSTR: {
      if (!need(4)) return false;
      const std::uint32_t n = Get32(v);
      // Dividing the room avoids doubling n, which could overflow 32 bits: 0x80000000 units would
      // come out as 0 bytes. With 12 bytes left, at most 4 units fit.
      if (n > (left - 4) / 2) return false;
      std::u16string w;
      w.reserve(n);
      for (std::uint32_t i = 0; i < n; ++i) {
        const char16_t c = static_cast<char16_t>(Get16(v + 4 + 2 * i));
        if (c == 0) break;
        w.push_back(c);
      }
      p->wtext = std::move(w);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// Gathers the hex digits and ignores every other character, so dashes and braces need no parsing.
// Unless exactly 32 digits are found the result is all zeros, with no other sign of failure.
PropGuid GuidFromString(std::string_view text) {
  PropGuid g{};
  std::string hex;
  for (char c : text)
    if (HexDigit(c) >= 0) hex.push_back(c);
  if (hex.size() != 32) return g;
  auto byte = [&](int i) {
    return static_cast<std::uint8_t>(HexDigit(hex[2 * i]) * 16 + HexDigit(hex[2 * i + 1]));
  };
  // Data1 (4 bytes), Data2, Data3 (2 bytes each) little-endian; Data4 as is.
  g[0] = byte(3);
  g[1] = byte(2);
  g[2] = byte(1);
  g[3] = byte(0);
  g[4] = byte(5);
  g[5] = byte(4);
  g[6] = byte(7);
  g[7] = byte(6);
  for (int i = 8; i < 16; ++i) g[i] = byte(i);
  return g;
}

std::string GuidToString(const PropGuid& g) {
  static const char* digits = "0123456789ABCDEF";
  // The same swap as in GuidFromString, which undoes itself, so a GUID survives the trip to text
  // and back. The output is upper case, without braces.
  const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  std::string out;
  for (int k = 0; k < 16; ++k) {
    if (k == 4 || k == 6 || k == 8 || k == 10) out.push_back('-');
    out.push_back(digits[g[order[k]] >> 4]);
    out.push_back(digits[g[order[k]] & 15]);
  }
  return out;
}

// Computed by a function call during start-up, so initializers of globals in other source files
// must not count on it being filled yet.
const PropGuid kFmtidSummaryInformation = GuidFromString("F29F85E0-4FF9-1068-AB91-08002B27B3D9");

// ---------------------------------------------------------------- section

const CProperty* CPropertySection::Get(std::uint32_t id) const {
  const auto it = m_index.find(id);
  return it == m_index.end() ? nullptr : &m_props[it->second];
}

void CPropertySection::Set(const CProperty& prop) {
  // The size before the append is the position the new property will get. An id already present
  // keeps its old position, and only the property there is replaced.
  const auto [it, added] = m_index.try_emplace(prop.id, m_props.size());
  if (added) m_props.push_back(prop);
  else m_props[it->second] = prop;
}

// The value is not fitted to the type here; WriteValue narrows it. SetInt(id, VT_UI1, 300) reads
// back as 300 from the section but is written as 44.
void CPropertySection::SetInt(std::uint32_t id, std::uint16_t type, std::int64_t value) {
  CProperty p;
  p.id = id;
  p.type = type;
  p.integer = value;
  Set(p);
}

void CPropertySection::SetText(std::uint32_t id, std::string_view bytes) {
  CProperty p;
  p.id = id;
  p.type = VT_LPSTR;
  // Without a NUL, find gives npos and substr then takes the whole text.
  p.text.assign(bytes.substr(0, bytes.find('\0')));
  Set(p);
}

void CPropertySection::SetFileTime(std::uint32_t id, std::uint64_t filetime) {
  SetInt(id, VT_FILETIME, static_cast<std::int64_t>(filetime));
}

bool CPropertySection::Remove(std::uint32_t id) {
  const auto it = m_index.find(id);
  if (it == m_index.end()) return false;
  const std::size_t at = it->second;
  m_index.erase(it);
  m_props.erase(m_props.begin() + static_cast<std::ptrdiff_t>(at));
  // Every property behind the gap has moved down by one, so its index entry must follow: after
  // removing position 1 of three, position 2 becomes 1. This makes removal linear in the section's
  // size.
  for (auto& [other, pos] : m_index)
    if (pos > at) --pos;
  return true;
}

int CPropertySection::GetCodePage() const {
  const CProperty* p = Get(PID_CODEPAGE);
  if (!p || (p->type != VT_I2 && p->type != VT_UI2 && p->type != VT_I4)) return 0;
  // The code page is stored as a 16-bit value; 1200 and 65001 read back
  // the same however it was signed.
  return static_cast<int>(static_cast<std::uint16_t>(p->integer));
}

// ---------------------------------------------------------------- set

CPropertySection& CPropertySet::AddSection(const PropGuid& fmtid) {
  // Looking first keeps a format id from being added twice. A stream that was read may still hold
  // duplicates, and GetSection then finds the first.
  if (CPropertySection* s = GetSection(fmtid)) return *s;
  m_sections.emplace_back(fmtid);
  return m_sections.back();
}

CPropertySection* CPropertySet::GetSection(const PropGuid& fmtid) {
  for (auto& s : m_sections)
    if (s.GetFormatId() == fmtid) return &s;
  return nullptr;
}

const CPropertySection* CPropertySet::GetSection(const PropGuid& fmtid) const {
  for (const auto& s : m_sections)
    if (s.GetFormatId() == fmtid) return &s;
  return nullptr;
}

// Section offsets count from the start of the stream, property offsets from the start of their
// section. The header takes 28 bytes and each list entry 20, so a lone section begins at 48.
std::vector<std::uint8_t> CPropertySet::WriteToStream() const {
  std::vector<std::uint8_t> out;
  Put16(&out, 0xFFFE);
  Put16(&out, m_wFormat);
  Put32(&out, m_dwOsVersion);
  out.insert(out.end(), m_clsid.begin(), m_clsid.end());
  Put32(&out, static_cast<std::uint32_t>(m_sections.size()));
  std::vector<std::size_t> offset_slots;
  for (const auto& s : m_sections) {
    out.insert(out.end(), s.GetFormatId().begin(), s.GetFormatId().end());
    offset_slots.push_back(out.size());
    Put32(&out, 0);
  }
  for (std::size_t k = 0; k < m_sections.size(); ++k) {
    const auto& props = m_sections[k].GetProperties();
    const std::size_t base = out.size();
    Patch32(&out, offset_slots[k], static_cast<std::uint32_t>(base));
    Put32(&out, 0);  // size, patched below
    Put32(&out, static_cast<std::uint32_t>(props.size()));
    std::vector<std::size_t> slots;
    for (const auto& p : props) {
      Put32(&out, p.id);
      slots.push_back(out.size());
      Put32(&out, 0);
    }
    for (std::size_t i = 0; i < props.size(); ++i) {
      // The first value follows the 8-byte section header and all the pairs: with two properties
      // its offset is 8 + 2 * 8 = 24.
      Patch32(&out, slots[i], static_cast<std::uint32_t>(out.size() - base));
      WriteValue(&out, base, props[i]);
    }
    Patch32(&out, base, static_cast<std::uint32_t>(out.size() - base));
  }
  return out;
}

bool CPropertySet::ReadFromStream(const std::uint8_t* data, std::size_t size, std::string* why) {
  auto bad = [&](const char* text) {
    if (why) *why = text;
    return false;
  };
  if (!data || size < 28) return bad("property set shorter than its header");
  if (Get16(data) != 0xFFFE) return bad("bad byte order mark");
  const std::uint16_t format = Get16(data + 2);
  if (format > 1) return bad("unknown property set format");
  const std::uint32_t nsets = Get32(data + 24);
  // Dividing the room by the entry size avoids overflow from a huge count; a stream of 68 bytes
  // allows at most (68 - 28) / 20 = 2 sections.
  if (nsets > (size - 28) / 20) return bad("section list longer than the stream");
  std::deque<CPropertySection> sections;
  for (std::uint32_t k = 0; k < nsets; ++k) {
    const std::uint8_t* entry = data + 28 + 20 * k;
    PropGuid fmtid;
    std::memcpy(fmtid.data(), entry, 16);
    const std::uint32_t base = Get32(entry + 16);
    if (base > size || size - base < 8) return bad("section offset outside the stream");
    const std::uint32_t section_size = Get32(data + base);
    const std::uint32_t count = Get32(data + base + 4);
    // The minimum of 8 must be tested before the count check below, which subtracts 8 from this
    // unsigned size.
    if (section_size < 8 || section_size > size - base)
      return bad("section size outside the stream");
    if (count > (section_size - 8) / 8) return bad("property count larger than the section");
    const std::size_t end = static_cast<std::size_t>(base) + section_size;
    // The code page comes first so that texts can be read by it.
    int code_page = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* pair = data + base + 8 + 8 * i;
      if (Get32(pair) != PID_CODEPAGE) continue;
      const std::size_t at = static_cast<std::size_t>(base) + Get32(pair + 4);
      CProperty p;
      bool known = false;
      // An offset below 8 would point into the section's own size and count. Code page 0 is enough
      // here, as only integer types are used.
      if (Get32(pair + 4) < 8 || !ReadValue(data, at, end, 0, &p, &known))
        return bad("property value outside its section");
      if (known && (p.type == VT_I2 || p.type == VT_UI2 || p.type == VT_I4))
        code_page = static_cast<std::uint16_t>(p.integer);
      // Only the first code page entry counts, matching the loop below, which keeps the first
      // property of an id.
      break;
    }
    CPropertySection section(fmtid);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* pair = data + base + 8 + 8 * i;
      CProperty p;
      p.id = Get32(pair);
      const std::uint32_t offset = Get32(pair + 4);
      if (offset < 8 || offset >= section_size) return bad("property offset outside its section");
      // Skipped before ReadValue, so that its content is not taken for a typed value.
      if (p.id == PID_DICTIONARY) continue;  // names of user properties: not kept
      bool known = false;
      if (!ReadValue(data, static_cast<std::size_t>(base) + offset, end, code_page, &p, &known))
        return bad("property value outside its section");
      // Set would replace the earlier property, so a repeated id is dropped here and the first one
      // stays.
      if (!known || section.Get(p.id)) continue;
      section.Set(p);
    }
    sections.push_back(std::move(section));
  }
  // Members change only from here on, after all sections have passed, so the failures above leave
  // the old set as it was.
  m_wFormat = format;
  m_dwOsVersion = Get32(data + 4);
  std::memcpy(m_clsid.data(), data + 8, 16);
  m_sections = std::move(sections);
  return true;
}

}  // namespace cw
