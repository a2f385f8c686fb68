/*
 * Splits, edits and starts eight-character drawing names, and reads the list of drawing kinds they
 * draw on. The list goes from file bytes through ParseCadKindList into sections of kind lines,
 * which CollectCadKinds flattens into unique codes and texts. StartCadName then uses those codes
 * to decide whether the current name may be edited or the default takes its place. The edit
 * methods each overwrite one fixed field, so the name keeps its length.
 */
#include "cad/formats/cad_name.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/ini_file.h"

namespace tv {
namespace {

// First byte of a double-byte CP932 character; the gap 0xA0-0xDF holds single-byte characters such
// as half-width katakana.
bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// 1..999 from a whole integer text (no sign, no blanks).
bool ParseNumber(std::string_view text, int& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be consumed, so "12a" fails although 12 was read; "007" gives 7. A minus
  // sign gets through from_chars but falls to the lower bound.
  return ec == std::errc() && p == end && value >= 1 && value <= 999;
}

// The first size bytes of s or less, never ending inside a double-byte
// character.
std::string CutAtCharacter(std::string_view s, std::size_t size) {
  if (s.size() <= size) return std::string(s);
  // The walk starts at the front because a trail byte can look like a lead byte, so the boundary
  // can't be told from the cut point alone. With two double-byte characters and a size of 3, it
  // stops at 2.
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t step = IsLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
    if (i + step > size) break;
    i += step;
  }
  return std::string(s.substr(0, i));
}

// "code name": the first word, then the second (as a "%s %s" scan).
bool SplitKindLine(std::string_view value, CadKindLine& line) {
  std::size_t i = 0;
  while (i < value.size() && IsBlank(value[i])) ++i;
  std::size_t j = i;
  while (j < value.size() && !IsBlank(value[j])) ++j;
  const std::string_view code = value.substr(i, j - i);
  // The size counts bytes, so one double-byte character would also pass as two; the lead byte
  // tests keep such codes out.
  if (code.size() != 2 || IsLead(static_cast<unsigned char>(code[0])) ||
      IsLead(static_cast<unsigned char>(code[1])))
    return false;
  while (j < value.size() && IsBlank(value[j])) ++j;
  std::size_t k = j;
  while (k < value.size() && !IsBlank(value[k])) ++k;
  // The name ends at the next blank, so "LC Floor plan" keeps only "Floor".
  line.code = std::string(code);
  line.name = CutAtCharacter(value.substr(j, k - j), kCadKindNameMax);
  return true;
}

}  // namespace

bool CadIsNameChar(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

bool CadParseFileName(std::string_view name, int& lifeIndex, std::string& serial, std::string& kind,
                      std::string& number, std::string& revision) {
  if (name.size() != 8) return false;
  const std::size_t life = kCadLifeCycles.find(name[0]);
  if (life == std::string_view::npos) return false;
  lifeIndex = static_cast<int>(life);
  if (!CadIsNameChar(name[1])) return false;
  serial = std::string(name.substr(1, 1));
  // The kind is taken without a check of its characters; StartCadName compares it with the known
  // codes.
  kind = std::string(name.substr(2, 2));
  number = std::string(name.substr(4, 3));
  int value = 0;
  if (!ParseNumber(number, value)) return false;
  if (!CadIsNameChar(name[7])) return false;
  revision = std::string(name.substr(7, 1));
  return true;
}

std::vector<CadKindSection> ParseCadKindList(std::string_view bytes) {
  const cw::IniDocument ini = cw::IniDocument::Parse(bytes, cw::IniFlavor::Private);
  std::vector<CadKindSection> list;
  char section[32];
  char key[32];
  for (int s = 1;; ++s) {
    std::snprintf(section, sizeof section, "Design-%d", s);
    const auto name = ini.Get(section, "Name");
    // Numbering must have no gaps: without "Design-2", a "Design-3" is never reached. A section
    // with a name but no usable lines is still listed.
    if (!name || name->empty()) break;
    CadKindSection sec;
    sec.name = CutAtCharacter(*name, kCadKindNameMax);
    for (int k = 1;; ++k) {
      std::snprintf(key, sizeof key, "#%d", k);
      const auto value = ini.Get(section, key);
      if (!value || value->empty()) break;
      CadKindLine line;
      // A malformed line is dropped but the count goes on, unlike a missing or empty key, which
      // ends the section.
      if (SplitKindLine(*value, line)) sec.lines.push_back(std::move(line));
    }
    list.push_back(std::move(sec));
  }
  return list;
}

std::vector<CadKindSection> ReadCadKindList(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return {};
  const auto bytes = cw::ReadWholeFile(file);
  if (!bytes) return {};
  return ParseCadKindList(*bytes);
}

void CadNameEdit::SetLifeCycle(int index) {
  // The length is put right before the index is checked, so name[0] exists and even a refused
  // index leaves eight characters.
  if (name.size() != 8) name = kCadDefaultFileName;
  if (index < 0 || index >= static_cast<int>(kCadLifeCycles.size())) return;
  name[0] = kCadLifeCycles[static_cast<std::size_t>(index)];
}

bool CadNameEdit::SetSerial(std::string_view text) {
  if (name.size() != 8) name = kCadDefaultFileName;
  if (text.size() != 1 || !CadIsNameChar(text[0])) return false;
  name[1] = text[0];
  return true;
}

bool CadNameEdit::SetRevision(std::string_view text) {
  if (name.size() != 8) name = kCadDefaultFileName;
  if (text.size() != 1 || !CadIsNameChar(text[0])) return false;
  name[7] = text[0];
  return true;
}

bool CadNameEdit::SetKind(std::string_view code) {
  if (name.size() != 8) name = kCadDefaultFileName;
  if (code.size() != 2) return false;
  name.replace(2, 2, code);
  return true;
}

bool CadNameEdit::SetNumber(std::string_view text) {
  if (name.size() != 8) name = kCadDefaultFileName;
  int value = 0;
  if (!ParseNumber(text, value)) return false;
  char digits[8];
  // The range 1 to 999 guarantees exactly three digits, 7 becoming "007", so the replacement
  // neither lengthens the name nor shifts the revision.
  std::snprintf(digits, sizeof digits, "%03d", value);
  name.replace(4, 3, digits, 3);
  return true;
}

void CollectCadKinds(const std::vector<CadKindSection>& list, std::vector<std::string>& codes,
                     std::vector<std::string>& lines) {
  codes.clear();
  lines.clear();
  for (const CadKindSection& sec : list) {
    for (const CadKindLine& line : sec.lines) {
      // Codes and texts are made unique separately, so the two lists need not run in parallel: "LC
      // A" and "LC B" give one code but two lines. The linear search keeps the order of first
      // appearance.
      if (std::find(codes.begin(), codes.end(), line.code) == codes.end()) codes.push_back(line.code);
      std::string text = line.Text();
      if (std::find(lines.begin(), lines.end(), text) == lines.end()) lines.push_back(std::move(text));
    }
  }
}

CadNameEdit StartCadName(std::string_view current, const std::vector<std::string>& codes) {
  CadNameEdit edit;
  int life = 0;
  std::string serial, kind, number, revision;
  // With an empty code list no kind can match, so the default name is used even when the current
  // one parses.
  if (CadParseFileName(current, life, serial, kind, number, revision) &&
      std::find(codes.begin(), codes.end(), kind) != codes.end())
    edit.name = std::string(current);
  return edit;
}

}  // namespace tv
