#pragma once
// What the measuring commands show: the result window's content (tabs,
// value texts, the tally lines), the tally text in its sorted order, CSV
// fields safe for spreadsheets, and the area enclosed by an outline of
// straight edges and circular arcs.  Texts are CP932.
#include <ctime>
#include <string>
#include <vector>

#include "cad/model/fig_records.h"

namespace tv {

// The result window's content and the user's answer.
struct InquiryData {
  std::string caption;  // empty: "測定"
  std::vector<std::string> tabCaptions;  // 1 to 4
  std::vector<std::string> tabTexts;  // CR LF line ends
  // The values, with their unit (the ">" menu) and as bare numbers.
  std::vector<std::string> values;
  std::vector<std::string> bareValues;
  // Tally windows: the command (32874, 32970, 33263), the column line and
  // the lines the window sorts; for 33263 the prepared text follows the
  // header unsorted.
  int tallyCommand = 0;
  std::string tallyColumns;
  std::vector<std::string> tallyLines;
  std::string documentName;  // the tally header's document name
  bool showCancel = false;
  bool showRemember = false;
  int strip = 0;  // the option strip rebuilt after a digits change

  // Answers.
  bool remember = false;
  int command = 0;  // 33155 place the text, 33468 place a value, 0 none
  std::string textToPlace;

  void AddValue(const std::string& shown, const std::string& bare) {
    values.push_back(shown);
    bareValues.push_back(bare);
  }
  // The result modes of a measuring command with option strip t: Cancel
  // shown, "記憶" shown unless t is the area strip 522.
  void SetResultMode(int t) {
    strip = t;
    showCancel = true;
    showRemember = t != 522;
  }
};

// Dialog answers.
inline constexpr int kInquiryOk = 1;
inline constexpr int kInquiryCancel = 2;
// Commands a result hands on.
inline constexpr int kCmdPlaceResultText = 33155;
inline constexpr int kCmdPlaceResultValue = 33468;

// "【<doc>の<item> 】YYYY/MM/DD HH:MM".
std::string TallyHeader(const std::string& documentName, const std::string& item,
                        const std::tm& now);
// The lines in the order of a case-insensitive sorted list (ASCII letters
// folded, double-byte characters compared as they are); stable.
void SortTallyLines(std::vector<std::string>* lines);
// The whole tally text: the header, CR LF, the column line and each line
// after a CR LF in sorted order (33263: the prepared lines as they are).
std::string TallyText(const InquiryData& d, const std::tm& now);
// A CSV field: quoted, inner '"' doubled, and a leading '=', '+', '-' or
// '@' preceded by a "'" so that spreadsheets take it as text.
std::string CsvQuoted(const std::string& text);

// The tab texts joined with CR LF (the "文字" button without a selection).
std::string JoinTabTexts(const std::vector<std::string>& tabs);

// The area enclosed by an outline of the hatch-outline form (vertices, and
// arc centres between the vertices they join; a loop ends at an element
// whose edge flag is 0 or at the list's end): the absolute value of the
// signed sum over the loops.  Arcs count exactly (their circular segment
// beside the chord).
double EdgeLoopArea(const std::vector<tagHATCHEDGE>& el);
// The signed area of a closed point list (counter-clockwise positive).
double PolygonSignedArea(const std::vector<tagBPOINT>& pts);

// The texts written one line per CR: CR LF becomes the line end.
std::vector<std::string> SplitCrLfLines(const std::string& text);

}  // namespace tv
