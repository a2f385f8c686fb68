/*
 * Matches layer names against an ordered list of byte patterns and keeps that list in a text file.
 * A lookup runs from FindForLayer through Match to LayerNameMatches and stops at the first hit, so
 * the order of the entries decides which pattern wins. Entries at or past countInForce are never
 * matched, though they are still edited and written. Set relies on FindSorted for its insertion
 * place, which has a meaning only while the patterns ascend.
 */
#include "cad/model/layer_name_attr_list.h"

#include <algorithm>
#include <cstdio>

#include "cad/model/attr_tables.h"
#include "cad/model/draw_doc.h"
#include "common/geometry/numfmt.h"
#include "platform/ini_file.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

constexpr std::size_t kLayerNameAttrMaxLine = 260;

}  // namespace

bool LayerNameMatches(const std::string& pattern, const std::string& name) {
  if (pattern.size() != name.size()) return false;
  std::string test(pattern.size(), '\0');
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // Both bytes of a double-byte character are copied from the name, so the final comparison
    // demands an exact pair. A lead byte that ends the pattern has no partner and is handled as a
    // single byte.
    if (cw::IsDBCSLeadByte(pattern[i]) && i + 1 < pattern.size()) {
      test[i] = name[i];
      test[i + 1] = name[i + 1];
      ++i;
    } else if (pattern[i] == '?') {
      // Writing "?" here makes this position equal whatever the name holds: pattern "A?C" with
      // name "ABC" builds "A?C" and matches, while "ABD" builds "A?D" and fails.
      test[i] = '?';
    } else {
      test[i] = name[i];
    }
  }
  return test == pattern;
}

int LayerNameAttrList::Match(const std::string& name) const {
  // Both fields are public, so the count is capped here to keep the loop inside the vector.
  const int n = std::min(countInForce, Size());
  for (int i = 0; i < n; ++i)
    if (LayerNameMatches(entries[static_cast<std::size_t>(i)].pattern, name)) return i;
  return -1;
}

int LayerNameAttrList::FindSorted(const std::string& name, bool exact) const {
  for (int i = 0; i < Size(); ++i) {
    const int c = entries[static_cast<std::size_t>(i)].pattern.compare(name);
    if (c == 0) return i;
    // In ascending order a greater pattern proves that the name cannot follow. With "A" and "C"
    // stored, "B" gives 1, or -1 when exact.
    if (c > 0) return exact ? -1 : i;
  }
  return -1;
}

bool LayerNameAttrList::Add(const LayerNameAttr& entry, int at) {
  try {
    if (at < 0 || at >= Size()) entries.push_back(entry);
    else entries.insert(entries.begin() + at, entry);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

int LayerNameAttrList::Set(int index, const LayerNameAttr& entry) {
  if (index < 0) {
    int at = FindSorted(entry.pattern, false);
    // Add would append for -1 as well, but the caller needs the real index back.
    if (at < 0) at = Size();
    return Add(entry, at) ? at : -1;
  }
  if (index >= Size()) return -1;
  LayerNameAttr& e = entries[static_cast<std::size_t>(index)];
  e.colour = entry.colour;
  e.lineType = entry.lineType;
  e.width = entry.width;
  return index;
}

void LayerNameAttrList::Remove(int index) {
  if (index < 0 || index >= Size()) return;
  entries.erase(entries.begin() + index);
  countInForce = std::min(countInForce, Size());
}

void LayerNameAttrList::Clear() {
  entries.clear();
  countInForce = 0;
}

const LayerNameAttr* LayerNameAttrList::FindForLayer(const CDrawDoc& doc, int layer) const {
  if (layer < 0 || layer >= DOC_LAYERS || countInForce <= 0) return nullptr;
  const CDraftLayer& l = doc.m_Layers[layer];
  // The length is bounded because a name that fills its array may have no terminator.
  const std::string shortName(l.name, strnlen(l.name, LAYER_NAME_MAX));
  int i = shortName.empty() ? -1 : Match(shortName);
  if (i < 0 && l.longName && !l.longName.empty()) i = Match(l.longName.str());
  // The pointer leads into the vector, so adding or removing entries can invalidate it.
  return i < 0 ? nullptr : &entries[static_cast<std::size_t>(i)];
}

bool LayerNameAttrList::Write(const std::filesystem::path& file, std::string* error) const {
  std::string bytes;
  for (const LayerNameAttr& e : entries) {
    bytes += e.pattern + "\r\n";
    bytes += std::to_string(e.colour) + " " + std::to_string(e.lineType) + " " +
             std::to_string(e.width) + "\r\n";
  }
  if (cw::WriteFileAtomically(file, bytes)) return true;
  if (error) *error = file.string();
  return false;
}

bool LayerNameAttrList::Read(const std::filesystem::path& file, std::string* error) {
  std::optional<std::string> bytes = cw::ReadWholeFile(file);
  if (!bytes) {
    if (error) *error = file.string();
    return false;
  }
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < bytes->size()) {
    std::size_t end = bytes->find('\n', pos);
    if (end == std::string::npos) end = bytes->size();
    std::string line = bytes->substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kLayerNameAttrMaxLine) line.resize(kLayerNameAttrMaxLine);
    lines.push_back(std::move(line));
    pos = end + 1;
  }
  entries.clear();
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    LayerNameAttr e;
    e.pattern = lines[i];
    int v[3] = {-1, -1, -1};
    const char* p = lines[i + 1].c_str();
    for (int& x : v) {
      const char* next = p;
      const double d = NumStrtod(p, &next);
      // Values not reached stay -1: "3 5" sets the colour to 3 and the line type to 5 and leaves
      // the width unchanged.
      if (next == p) break;
      // The range is tested first because converting an outsize double to int is undefined; NaN
      // fails the test too and becomes -1.
      x = d >= -2147483648.0 && d <= 2147483647.0 ? static_cast<int>(d) : -1;
      p = next;
    }
    e.colour = v[0];
    e.lineType = v[1];
    e.width = v[2];
    if (!Add(e, -1)) break;
  }
  countInForce = Size();
  return true;
}

}  // namespace tv
