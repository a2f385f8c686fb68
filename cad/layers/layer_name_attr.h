#pragma once
// Layer-name attributes: name patterns ("?" stands for any one byte), each
// with a colour, line type and width that a write layer of a matching name
// makes current.  The list belongs to the program, is kept in pattern
// order by insertion (the dialog may reorder it) and is stored in ".lna"
// files: per entry the pattern line and a "%d %d %d" line, CR LF ended.
// Patterns and names are CP932.

#include <filesystem>
#include <functional>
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

// The program's list.
LayerNameAttrList& AppLayerNameAttrs();

// The add and edit dialog's data and its OK rule.
struct LayerNameAttrEdit {
  std::string name;
  int colour = 3;
  int lineType = 0;  // 15 (the 16th item) means no change
  int widthPos = 15;  // width list position (15 no change); -1 none selected
};
// 0 accepted; 1 refused for an empty name; 2 refused because neither the
// colour nor the line type changes while a width item is selected.
int CheckLayerNameAttrEdit(const LayerNameAttrEdit& e);
// The entry an accepted edit gives (line-type item 15 and width position 15
// mean no change).
LayerNameAttr LayerNameAttrFromEdit(const LayerNameAttrEdit& e);

// The list dialog's rules over the program's list, without its controls:
// the selected row, the modified flag and what each button does.
class LayerNameAttrDlgModel {
 public:
  explicit LayerNameAttrDlgModel(LayerNameAttrList& list) : m_list(list) {}
  int selected = 0;
  bool modified = false;
  // Question 425 "既に同じレイヤ名があります。置換えますか？": true for Yes.
  std::function<bool()> askReplace;

  bool CanEdit() const { return m_list.Size() > 0; }
  bool CanMoveUp() const { return m_list.Size() > 0 && selected > 0; }
  bool CanMoveDown() const { return m_list.Size() > 0 && selected < m_list.Size() - 1; }
  // Add (1348) and edit (1249) after the entry dialog's OK; false when
  // abandoned (No to the question) or refused.
  bool Add(const LayerNameAttrEdit& e);
  bool Edit(const LayerNameAttrEdit& e);
  void Delete();  // 1250
  void MoveUp();  // 1349
  void MoveDown();  // 1350
  // "閉じる": the entries are in force.  Escape and the close box keep the
  // edits; the count in force never exceeds the list.
  void Close();
  void Cancel();

 private:
  LayerNameAttrList& m_list;
};

}  // namespace tv
