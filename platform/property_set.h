#pragma once
// OLE property sets (the stream format of "\005SummaryInformation" and its
// kin): a header (byte order mark 0xFFFE, format version, OS version, class
// id, section count and the list of section format ids and offsets), then
// per section its size, its property count, the (id, offset) pairs and the
// typed values, each value padded to a multiple of 4 bytes.  Everything is
// little-endian.
//
// CPropertySet keeps the sections and their properties in the order in
// which they were added or read, and writes them in that order.  Texts of
// type VT_LPSTR are byte strings in the set's code page (property 1), kept
// without their terminating NUL; VT_LPWSTR texts are UTF-16.
//
// Reading checks every offset, count and size against the bytes given; a
// malformed set makes ReadFromStream fail (nothing half-read is kept).
// Values of types this codec does not know are skipped.
#include <array>
#include <deque>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cw {

// A format or class id in the byte order the files hold it (Data1, Data2
// and Data3 little-endian, then the eight bytes of Data4).
using PropGuid = std::array<std::uint8_t, 16>;

// Parses "F29F85E0-4FF9-1068-AB91-08002B27B3D9" (braces allowed).
PropGuid GuidFromString(std::string_view text);
std::string GuidToString(const PropGuid& guid);

// FMTID_SummaryInformation {F29F85E0-4FF9-1068-AB91-08002B27B3D9}.
extern const PropGuid kFmtidSummaryInformation;

// Property types (VARENUM values) the codec reads and writes.
enum : std::uint16_t {
  VT_EMPTY = 0,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_BOOL = 11,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_LPSTR = 30,
  VT_LPWSTR = 31,
  VT_FILETIME = 64,
};

// Property ids with a meaning of their own in every section.
inline constexpr std::uint32_t PID_DICTIONARY = 0;
inline constexpr std::uint32_t PID_CODEPAGE = 1;

// Code pages the property sets name.
inline constexpr int kCodePageCp932 = 932;
inline constexpr int kCodePageUtf16 = 1200;
inline constexpr int kCodePageUtf8 = 65001;

struct CProperty {
  std::uint32_t id = 0;
  std::uint16_t type = VT_EMPTY;
  // VT_I2 .. VT_UI8, VT_BOOL (0 or 1) and VT_FILETIME (100-ns units since
  // 1601-01-01 UTC) keep their value here, sign-extended for signed types.
  std::int64_t integer = 0;
  double real = 0.0;  // VT_R4, VT_R8
  std::string text;  // VT_LPSTR: bytes in the set's code page, no NUL
  std::u16string wtext;  // VT_LPWSTR, no NUL

  std::uint64_t filetime() const { return static_cast<std::uint64_t>(integer); }
};

class CPropertySection {
 public:
  CPropertySection() = default;
  explicit CPropertySection(const PropGuid& fmtid) : m_fmtid(fmtid) {}

  const PropGuid& GetFormatId() const { return m_fmtid; }
  const std::vector<CProperty>& GetProperties() const { return m_props; }

  // The property with this id, or nullptr.  Looking up, setting and adding
  // take constant time (an index by id), so a section of n properties is
  // built and read in linear time.
  const CProperty* Get(std::uint32_t id) const;
  // Sets a property, replacing one with the same id where it stands or
  // appending a new one at the end.
  void Set(const CProperty& prop);
  void SetInt(std::uint32_t id, std::uint16_t type, std::int64_t value);
  void SetText(std::uint32_t id, std::string_view bytes);  // VT_LPSTR
  void SetFileTime(std::uint32_t id, std::uint64_t filetime);
  bool Remove(std::uint32_t id);

  // The value of property 1, or 0 when the section has none.
  int GetCodePage() const;

 private:
  PropGuid m_fmtid{};
  std::vector<CProperty> m_props;
  std::unordered_map<std::uint32_t, std::size_t> m_index;  // id -> position in m_props
};

class CPropertySet {
 public:
  std::uint16_t m_wFormat = 0;  // format version (0 or 1)
  std::uint32_t m_dwOsVersion = 0;  // OS version: low word version, high word OS kind
  PropGuid m_clsid{};  // class id

  // The section of this format id, added at the end when missing.
  CPropertySection& AddSection(const PropGuid& fmtid);
  CPropertySection* GetSection(const PropGuid& fmtid);
  const CPropertySection* GetSection(const PropGuid& fmtid) const;
  const std::deque<CPropertySection>& GetSections() const { return m_sections; }
  void RemoveAll() { m_sections.clear(); }

  // The stream image of the set.
  std::vector<std::uint8_t> WriteToStream() const;
  // Replaces the set by the one in data.  false (and *why) when data is not
  // a well-formed property set; the set is then unchanged.
  bool ReadFromStream(const std::uint8_t* data, std::size_t size, std::string* why = nullptr);
  bool ReadFromStream(const std::vector<std::uint8_t>& data, std::string* why = nullptr) {
    return ReadFromStream(data.data(), data.size(), why);
  }

 private:
  std::deque<CPropertySection> m_sections;  // stable: AddSection references stay valid
};

}  // namespace cw
