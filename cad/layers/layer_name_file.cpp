/*
 * Turns the document's layer and group names into text lines and takes them back. Writing builds
 * the whole text in memory before saving it. Reading goes through the lines twice with the same
 * parser: a first pass only counts usable lines, and the names are emptied and refilled only if
 * the file is accepted. LayerNameFileApply makes no such check, so calling it directly with
 * unusable text leaves the names empty.
 */
#include "cad/layers/layer_name_file.h"

#include <charconv>
#include <cstring>

#include "cad/model/draw_doc.h"
#include "platform/ini_file.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

// "ファイル形式が違います。"
constexpr const char kNotANameFile[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x8c\x60\x8e\xae\x82\xaa\x88\xe1\x82\xa2\x82\xdc\x82\xb7\x81\x42";

// The kind is written as one character, so it must be a single digit. to_chars adds no terminator,
// which is why the head is appended by its end pointer.
void AppendLine(std::string& out, int kind, int index, std::string_view name) {
  char head[32];
  char* p = head;
  *p++ = static_cast<char>('0' + kind);
  *p++ = ' ';
  p = std::to_chars(p, head + sizeof head, index).ptr;
  *p++ = ' ';
  out.append(head, p);
  out.append(name);
  out += "\r\n";
}

// A name that fills its field may lack a terminating zero, so the search for its end is bounded by
// the given size.
std::string_view Field(const char* field, std::size_t size) {
  return std::string_view(field, strnlen(field, size));
}

// Kind, index and name of one line (without its line end); false when the
// line does not have that shape.
bool ParseLine(std::string_view line, int* kind, int* index, std::string_view* name) {
  // from_chars skips no leading blanks, so a line must start with its number. "2 5 A B" gives kind
  // 2, index 5 and name "A B"; "2 5 " passes with an empty name. The test for the end comes before
  // *r.ptr is read, as the view may stop there.
  const char* begin = line.data();
  const char* end = begin + line.size();
  auto r = std::from_chars(begin, end, *kind);
  if (r.ec != std::errc() || r.ptr == end || *r.ptr != ' ') return false;
  r = std::from_chars(r.ptr + 1, end, *index);
  if (r.ec != std::errc() || r.ptr == end || *r.ptr != ' ') return false;
  *name = std::string_view(r.ptr + 1, static_cast<std::size_t>(end - r.ptr - 1));
  return true;
}

// Calls f(kind, index, name) for every line naming a group (kind 2) or a
// layer (kinds 1 and 3) within range; the number of such lines.
template <class F>
int ForEachNameLine(std::string_view text, F f) {
  int count = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find('\n', pos);
    // A last line without a line end runs to the end of the text; pos then passes the size and the
    // loop stops.
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    int kind = 0, index = -1;
    std::string_view name;
    if (!ParseLine(line, &kind, &index, &name)) continue;
    // LayerNameFileApply's callback indexes the document's arrays directly, so these ranges are
    // what keeps it in bounds.
    if ((kind == 2 && index >= 0 && index < DOC_LAYER_GROUPS) ||
        ((kind == 1 || kind == 3) && index >= 0 && index < DOC_LAYERS)) {
      f(kind, index, name);
      ++count;
    }
  }
  return count;
}

}  // namespace

std::string LayerNameFileText(const CDrawDoc& doc) {
  std::string out;
  for (int g = 0; g < DOC_LAYER_GROUPS; ++g) {
    std::string_view name = Field(doc.m_LayerGroups[g].name, LAYERGROUP_NAME_MAX);
    if (!name.empty()) AppendLine(out, 2, g, name);
  }
  for (int n = 0; n < DOC_LAYERS; ++n) {
    std::string_view name = Field(doc.m_Layers[n].name, LAYER_NAME_MAX);
    if (!name.empty()) AppendLine(out, 1, n, name);
  }
  for (int n = 0; n < DOC_LAYERS; ++n) {
    const FigString& full = doc.m_Layers[n].longName;
    if (full && !full.empty())
      AppendLine(out, 3, n, cw::MbTruncate(full.view(), kLayerNameFileLongMax));
  }
  return out;
}

void LayerNameFileApply(std::string_view text, CDrawDoc& doc) {
  for (tagLAYERGROUP& g : doc.m_LayerGroups) std::memset(g.name, 0, sizeof g.name);
  for (CDraftLayer& l : doc.m_Layers) l.ClearName();
  ForEachNameLine(text, [&doc](int kind, int index, std::string_view name) {
    if (kind == 2) cw::MbCopyToField(doc.m_LayerGroups[index].name, LAYERGROUP_NAME_MAX + 1, name);
    else if (kind == 1) cw::MbCopyToField(doc.m_Layers[index].name, name);
    else doc.m_Layers[index].SetLongName(cw::MbTruncate(name, kLayerNameFileLongMax).c_str());
  });
}

bool LayerReadNameFile(const std::filesystem::path& file, CDrawDoc& doc, std::string* error) {
  std::optional<std::string> bytes = cw::ReadWholeFile(file);
  if (!bytes) {
    if (error) *error = file.string();
    return false;
  }
  // A file that names nothing (another kind of file, binary or far too
  // large) is refused before any name is emptied.
  constexpr std::size_t kMostBytes = 1u << 20;
  // The size test comes first, so an oversized file is not scanned. An empty file is accepted and
  // clears the names, matching what the writer produces for a document without names.
  if (bytes->size() > kMostBytes || bytes->find('\0') != std::string::npos ||
      (!bytes->empty() && ForEachNameLine(*bytes, [](int, int, std::string_view) {}) == 0)) {
    if (error) *error = file.string() + "\n" + kNotANameFile;
    return false;
  }
  LayerNameFileApply(*bytes, doc);
  return true;
}

bool LayerWriteNameFile(const std::filesystem::path& file, const CDrawDoc& doc,
                        std::string* error) {
  if (cw::WriteFileAtomically(file, LayerNameFileText(doc))) return true;
  if (error) *error = file.string();
  return false;
}

}  // namespace tv
