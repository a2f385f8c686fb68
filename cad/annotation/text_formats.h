// The document's text-format table: use counts, the nearest format, tidying
// after an import, moving one format onto another, and the model of the
// format page of the text settings sheet.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cad/model/draw_doc.h"

namespace tv {

// The format page lets the table grow to this many formats, and the tidying
// after an import reduces it to this many.
inline constexpr int kTextFormatPageMax = 64;
// Formats 1 to 10 (indices 0-9) stay: never deleted, moved or removed as
// unused from the page.
inline constexpr int kTextFormatsFixed = 10;

// Format copies taken out of the table (their state holds the index they
// came from), put back in order by TextFormatRebuild.
using TextFormatWorkList = std::vector<tagTEXTFORMAT>;

inline bool TextFormatIsVertical(const tagTEXTFORMAT& f) { return f.direction != 0; }

// Sets every use count in the used part of the table to 0, then counts the
// live texts, dimensions and angular dimensions with a shown text and the
// live leaders and balloons whose text is drawn.
void CountTextFormatUse(CDrawDoc& doc);
// One more use of format n; a number outside the table throws
// std::invalid_argument.
void AddTextFormatUse(int n, CDrawDoc& doc);
// Every text, dimension, angular dimension, leader and balloon (deleted
// records included) whose format number is oldIndex gets newIndex.
void ReplaceTextFormatIndex(int newIndex, CDrawDoc& doc, int oldIndex);

// Adds by to the format number of every text, dimension, angular dimension,
// leader and balloon (after formats were inserted in front of the table).
void OffsetTextFormatNumbers(CDrawDoc& doc, int by);

// The live format of the wanted direction nearest in height, then width,
// then spacing; 0 when the table has no live format of that direction.
int TextFormatFindNearest(const tagTEXTFORMAT* wanted, const CDrawDoc& doc);

// Appends a copy of format index to the work list (state = index), marks the
// format deleted and returns the copy's position in the list.
int TextFormatTakeOut(CDrawDoc& doc, TextFormatWorkList& work, int index);

// With from = to = -1: copies the work list back to the table in its order,
// renumbers every text's format through the move and empties the list.
// Otherwise moves format from onto slot to: the entities of from take to,
// the record is copied over to, from is deleted and the use is recounted.
void TextFormatRebuild(CDrawDoc& doc, TextFormatWorkList& work, int from, int to);

// Tidies the table after a DXF or SXF import: at most 64 formats (the most
// used kept, the texts of a dropped one moved to the nearest kept one), then
// sorted by height, width and spacing.
void TextFormatNormalize(CDrawDoc& doc);

// ---- the format page --------------------------------------------------------------------

// The values of the add and edit dialog.
struct TextFormatValues {
  double height = 0;
  double width = 0;
  double spacing = 0;
  bool vertical = false;
  LOGFONTA font{};
};

// The first bad field (0 height, 1 width, 2 spacing) or -1 when the values
// are accepted: 0 < height < 1000, -height <= spacing < 1000, 0 <= width < 1000.
int TextFormatValuesBadField(const TextFormatValues& v);
// The values of format f.
TextFormatValues TextFormatValuesOf(const tagTEXTFORMAT& f);

// What the format page does to the document; the dialog only shows it.
class TextFormatPage {
 public:
  explicit TextFormatPage(CDrawDoc& doc);

  // Recounts the use and selects initial (0 when outside the table).
  void Open(int initial);
  int Count() const;
  // The seven cells of row i: "#", height, width, spacing, direction, face,
  // use count ("." and empty cells for a deleted format).
  std::vector<std::string> Row(int i) const;

  int Selection() const { return m_sel; }
  // The selected format, or null.
  const tagTEXTFORMAT* Selected() const { return m_doc.FindTextFormat(m_sel); }
  // The font of a new format: the document's default font.
  const LOGFONTA& DefaultFont() const { return m_doc.m_DefaultFont; }
  void Select(int i) { m_sel = i; }
  // The document was changed by the page.
  bool Changed() const { return m_changed; }

  bool CanAdd() const;
  bool CanEdit() const;
  bool CanDelete() const;
  bool CanRemoveUnused() const;
  bool CanMove() const;
  bool CanInsert() const;

  // Adds a format (width 0 becomes the height), reusing the first deleted
  // entry; selects it and returns its index, -1 when it could not be added.
  int Add(const TextFormatValues& v);
  // Replaces the selected format; allFonts gives every live format the font.
  void Edit(const TextFormatValues& v, bool allFonts);
  void Delete();
  // From the last format down to index 10, deletes every unused format.
  void RemoveUnused();
  // The 1-based numbers the selection can be moved to.
  std::vector<int> MoveTargets() const;
  // The description lines of a move target (index): use count, sizes.
  std::string MoveTargetUse(int index) const;
  std::string MoveTargetSizes(int index) const;
  // Moves the selection onto index; a used destination must be confirmed by
  // ask (the text of message 949 with the destination's number).  False
  // when not moved.
  bool Move(int to, const std::function<bool(const std::string&)>& ask);

 private:
  CDrawDoc& m_doc;
  int m_sel = 0;
  bool m_changed = false;
};

}  // namespace tv
