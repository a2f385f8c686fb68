#pragma once
// The fixed lists of the program's combo boxes (layer and group numbers,
// paper names, scale denominators, print papers, letters and digits) and
// the contents of the option bar's drop-down lists: the fixed texts of each
// list, the text-format list of a drawing and the hatching-pattern list.
// Texts are CP932.  The Qt fillers (cad/shell/widgets/combo_fill.h) append
// these lists to combo boxes.

#include <string>
#include <vector>

namespace tv {

class CDrawDoc;

// "0"-"9", "A"-"F", "Ｘ": the first count of them (0..17).
std::vector<std::string> LayerNumberTexts(int count);
// The position of "指定なし" in the paper list.
int PaperUnspecifiedIndex();
// "A0" ... "ﾊｶﾞｷ", "指定なし" (16).  With sizes the first seven read
// "%s %gx%gmm" with the landscape size in millimetres ("A4 297x210mm").
std::vector<std::string> PaperSizeTexts(bool withSizes);
// "1" ... "2000" (14 denominators).
std::vector<std::string> ScaleListTexts();
// "ﾌﾟﾘﾝﾀの用紙", "A0" ... "B5" from position start on (start outside 0..8
// gives what is left: nothing past the end, everything below 0).
std::vector<std::string> PrintPaperTexts(int start);
// "0"-"9", "A"-"Z" (36).
std::vector<std::string> AlphanumericTexts();

// ---- option-bar lists --------------------------------------------------------------------

// The fixed items of drop-down list controlId of strip; empty for lists
// that are not fixed (numeric combos, the drawing's lists, the picture
// combos).
std::vector<std::string> OptionFixedListItems(int controlId, int strip);

// One text format as the list 1386 shows it.  A format not in use shows ".".
struct TextFormatEntry {
  bool used = false;
  double height = 0, width = 0, spacing = 0;
  bool vertical = false;
  std::string name;  // CP932
};
// "%2d.%6s %6s %6s %s" of (index, "H=%4.1f", "W=%4.1f", "S=%4.1f" or "" for
// spacing 0, "縦" or two blanks), then " <name>" when withName.
std::string TextFormatItem(int index, const TextFormatEntry& e, bool withName);
// The document's text formats (DOC_TEXTFORMAT_SLOTS of them) as entries:
// a live format is used; its name is its font's face name.
std::vector<TextFormatEntry> DocumentTextFormats(const CDrawDoc& doc);
// Strips whose text-format list adds the names.
bool TextFormatListHasNames(int strip);

// One hatching pattern as the list 1397 shows it.
struct HatchPatternEntry {
  std::string name;  // CP932
  double pitch = 0;
  double second = 0;
  bool twoValues = false;  // the pattern has a second value
};
// The list of the running hatching command: nine entries (eight for 32834
// and 32835); entry 8 is "塗潰し" with pitch 0, else "%-8s %6.1fmm"; the
// others "%-8s %6.1f %6.1f" or "%-8s %6.1f", pitches times scale; during
// 32835 entries 2, 6 and 7 show ".".
std::vector<std::string> HatchPatternItems(const std::vector<HatchPatternEntry>& patterns,
                                           double scale, unsigned command);
// A list item the user may not pick (an unused text format, a pattern the
// command cannot use).
bool IsRefusedListItem(const std::string& item);

}  // namespace tv
