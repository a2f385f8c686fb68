#pragma once
// The numbers and checks behind the browser's small dialogs, kept apart
// from the widgets so that they can be tested headless.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lm {

// --- progress window ------------------------------------------------------
// Step of the 20-step bar for item index of total (total >= 1).
int ProgressStep(int index, int total);
// A folder shown in the progress window: one trailing '/' dropped when the
// text is longer than one character (the root keeps its slash).
std::string ProgressFolderText(const std::string& folder);

// --- pane grid ------------------------------------------------------------
enum class DivideCheck { Ok, OutOfRange, Standard };
// Columns and rows of the free pane grid: 1..8 each, and not a square grid
// of 1..5 that a standard command already offers (message 189).
DivideCheck CheckDivide(int x, int y);

// --- text extensions --------------------------------------------------------
enum class ExtNameCheck { Ok, Invalid, Duplicate };
// name: the edited text; others: the texts of the other items.  On Ok,
// upper holds the accepted (upper-case) text.
ExtNameCheck CheckTextExtName(const std::string& name, const std::vector<std::string>& others,
                              std::string& upper);

// --- options page -----------------------------------------------------------
// Memo values 0, 1, 4, 9, 16, 25 ↔ combo items 0..5 (-1 when not listed).
int MemoToIndex(int memo);
int IndexToMemo(int index);
// Print_Span values 1, 5, 10, 15, 20, 30 ↔ combo items 0..5.
int PrintSpanToIndex(int span);
int IndexToPrintSpan(int index);

// --- looks ------------------------------------------------------------------
// Colours C1..C8 of a look 0..8 as 0xRRGGBB.  base: the toolkit's own colours
// (window, highlight, text, button face, button text, shadow) that looks
// 0-4 take some of their values from.
struct LookColors {
  std::array<uint32_t, 8> c{};
};
struct BasePalette {
  uint32_t window = 0xffffff, highlight = 0x3399ff, text = 0, face = 0xf0f0f0, faceText = 0,
           shadow = 0xa0a0a0;
};
LookColors ColorsOfLook(int look, const BasePalette& base);
// Look value from the options page: radio 0..5, colour combo 0..3.
int LookFromPage(int radio, int color);
void PageFromLook(int look, int& radio, int& color);

// --- folder names -----------------------------------------------------------
// A new folder name: not empty, not "." or "..", none of \ / , ; : * ? " < > |.
bool IsValidFolderName(const std::string& name);

}  // namespace lm

namespace lm {

// --- page scroll bar ----------------------------------------------------------
enum class PageScroll { LineUp, LineDown, PageUp, PageDown, Track, Top, Bottom };
// New position after a scroll action: d is the pane count; the result is
// clamped to 0..max.
int PageScrollMove(int pos, PageScroll action, int d, int track, int max);
// Where the end of a scroll settles: with d = 1 the position; otherwise the
// position rounded down to a multiple of d, plus d when there was a
// remainder and the first shown file lies before the position.
int PageScrollSnap(int pos, int d, int firstShown);

// Right-click commands of the tool-bar buttons (index → command, 0 none).
int ToolBarRightClickCommand(int buttonIndex);

}  // namespace lm

namespace lm {

// --- new folder and favourites ----------------------------------------------
// The new-folder dialog's check: not empty, not "." or "..", none of
// \ / , ; : * ? " < > |.
bool NewFolderNameAccepted(const std::string& name);
// The refusal text of the new-folder dialog.
std::string NewFolderRefusalText();
// Swaps entry sel with sel + step; the new index of the moved entry (sel
// when the move is not possible).
int MoveFavorite(std::vector<std::string>& list, int sel, int step);
// Sorts by name the way the system's locale-aware comparison does: letters
// compared without case first, lower case before upper case on a tie.
void SortFavoritesByName(std::vector<std::string>& list);
int CompareNames(const std::string& a, const std::string& b);

}  // namespace lm

namespace lm {

// --- help ---------------------------------------------------------------------
// The topic of a help id: 0 (the default topic) for the main frame's own
// id 0x20080; controls (0x50000 on) minus 0x50000, non-client areas
// (0x40000 on) 128, resources (above 0x1FFFF) minus 0x20000, commands
// (above 0xFFFF) minus 0x10000, anything else unchanged.
unsigned HelpTopicOf(unsigned data);
// The page of a topic in the help folder: topics/<id>.html when it exists,
// else index.html (also for topic 0).
std::string HelpPagePath(const std::string& folder, unsigned topic);

}  // namespace lm
