#pragma once
// The annotation commands' settings of the program: the hatch patterns,
// the dimension edits' lasting values and the text search.  Pure data: the
// rules over them are in cad/annotation (hatch_settings.h,
// dim_value_edit_commands.h, dim_line_edit_commands.h, text_edit_commands.h).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tv {

inline constexpr int kHatchSettingCount = 9;

// One pattern kind's setting.  name is CP932, NUL-terminated.
struct tagHATCHSETTING {
  char name[8] = {};
  std::uint8_t families = 1;  // line families: 1 or 2
  std::uint8_t brick = 0;  // 1 for the two brick patterns
  double pitch[2] = {0, 0};  // first and second pitch (meaning by kind)
};

// The hatch pattern settings: one record per pattern kind (0-8) and the
// values the hatch commands share.  A new object holds the start-up values
// (the fixed names, families and bricks with the default pitches).
struct HatchSettings {
  std::array<tagHATCHSETTING, kHatchSettingCount> patterns{{
      {"\x95\xBD\x8D\x73\x90\xFC", 1, 0, {10, 0}},  // 平行線
      {"\x90\x82\x92\xBC\x90\xFC", 1, 0, {10, 0}},  // 垂直線
      {"\x8E\xCE\x90\xFC", 1, 0, {10, 0}},  // 斜線
      {"\x8A\x69\x8E\x71", 2, 0, {10, 10}},  // 格子
      {"\x89\xA1\xDA\xDD\xB6\xDE", 2, 1, {10, 20}},  // 横ﾚﾝｶﾞ
      {"\x8F\x63\xDA\xDD\xB6\xDE", 2, 1, {10, 20}},  // 縦ﾚﾝｶﾞ
      {"RC", 2, 0, {10, 0.5}},
      {"ALC", 2, 0, {10, 0.5}},
      {"\x96\xD4\x82\xA9\x82\xAF", 1, 0, {0, 0}},  // 網かけ
  }};
  int Hatting_Scale = 0;  // 1: pitches follow the drawing scale ("実寸値(S)")
  int bShowScreen = 1;  // the pattern dialog shows kind 8 ("網かけ表示(&V)")
  double lastScale = 100.0;  // the drawing scale the pitches were last scaled to
  int nSubCommand = 0;  // the hatch command's last sub-command index
};

// Program-wide values of the dimension value commands.
struct DimValueEditOptions {
  int valueOnLine = 1;  // 寸法線上: the dragged value stays on its line
  int anchor = 0;  // the nine-position code of the dragged value (0 top-left … 8)
};

// Program-wide values of the slant: the angle of 絶対角度 and 相対角度
// (degrees).  The mode and the stretch options are the option bar's
// (OptionValues::nSlantKind, nDimStretchKind, bDimStretchBoth,
// bExtStretchBoth).
struct DimLineEditOptions {
  double slantAngle = 0;
};

// The text search dialog's state kept by the program: its own history
// (CP932, newest first; used when the entry dialogs' typed-text history is
// not set) and "完全一致" (the profile's "Find_Whole").
struct TextFindSettings {
  std::vector<std::string> history;
  bool exact = false;
};

}  // namespace tv
