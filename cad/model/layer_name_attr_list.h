#pragma once
// Layer-name attributes: name patterns ("?" stands for any one byte), each
// with a colour, line type and width that a write layer of a matching name
// makes current.  The program's list (ProgramSettings::layerNameAttrs) is
// kept in pattern order by insertion (the dialog may reorder it) and is
// stored in ".lna" files: per entry the pattern line and a "%d %d %d"
// line, CR LF ended.  Patterns and names are CP932.

#include <filesystem>
#include <string>
#include <vector>

namespace tv {

class CDrawDoc;

struct LayerNameAttr {
  std::string pattern;
  int colour = -1;  // colour index, -1 no change
  int lineType = -1;  // 0-14, -1 no change
  int width = -1;  // width index, -1 no change
};

// Whether a layer name matches a pattern: equal length in bytes; each "?"
// takes any byte; a double-byte character of the pattern must be the same
// two bytes in the name.
bool LayerNameMatches(const std::string& pattern, const std::string& name);

class LayerNameAttrList {
 public:
  std::vector<LayerNameAttr> entries;
  // Entries in force (the first countInForce; 0: none applies).
  int countInForce = 0;
  // The current attribute file (Papers\Name_Attr); empty none.
  std::string path;

  int Size() const { return static_cast<int>(entries.size()); }
  // The first entry in force that matches a name; -1 none.
  int Match(const std::string& name) const;
  // exact: the entry with an equal pattern or -1; else an equal entry or
  // the first greater one (where it would be inserted), -1 past the end.
  int FindSorted(const std::string& name, bool exact) const;
  // Appended (at < 0) or inserted at `at`.
  bool Add(const LayerNameAttr& entry, int at);
  // index < 0: inserted at its sorted place (its index); otherwise the
  // entry's values replaced (the pattern kept).
  int Set(int index, const LayerNameAttr& entry);
  void Remove(int index);
  void Clear();
  // The entry for a document layer: its short name first (when not
  // empty), then its full name; null when none matches.
  const LayerNameAttr* FindForLayer(const CDrawDoc& doc, int layer) const;

  // The ".lna" file, written atomically.  On failure *error holds the
  // reason and the list (read) or the file (write) is unchanged.
  bool Write(const std::filesystem::path& file, std::string* error) const;
  // Empties the list once the file is read; the pairs in file order; a
  // pattern line without its attribute line is dropped.  Sets the count in
  // force to the number of entries.
  bool Read(const std::filesystem::path& file, std::string* error);
};

}  // namespace tv
