#pragma once
// The view and input settings dialogs: "ドラッグ表示の設定" (433),
// "マウスの設定" (477) with "パンの設定" (709), and "図形表示の設定" (483).
// They edit the "Displays" values in place; the caller saves the group.
#include <functional>

class QWidget;

namespace tv {

struct AppSettings;

// ---- rules ----------------------------------------------------------------------------------

// The mouse dialog's OK rule on the entered values: 0 when they are
// accepted, else the control id of the first refused field (1270 "＋"
// outside 6..most, 1208 "X" outside 20..most, 1207 zoom dots outside 5..400).
int CheckMouseLengths(int plus, int cross, int zoomDots, int most);
// The three drag labels of the button mode (both buttons or left button).
const char* MouseDragLabel(bool bothButtons, int which);

// The figure display values that last for the run (not saved).
struct ViewRunValues {
  int textMode = 1;  // 0 hidden, 1 shown, 2 as rectangles
  bool hatches = true;
  bool scaleAreas = true;
  bool references = true;
};

// ---- dialogs ----------------------------------------------------------------------------------

// "閉じる" only: the eight values are taken whichever way it closes.
void RunDragSettingsDialog(AppSettings& s, QWidget* parent);

struct MouseDialogEnv {
  int most = 2000;  // twice the larger screen dimension
  bool touch = false;  // "ﾊﾟﾝ(&N)..." enabled
  bool touchBoth = false;  // the pan dialog's radios enabled (touch level 2)
  // The link icon's desktop settings; unset: nothing.
  std::function<void()> openMouseSettings;
  // A refused value (beep and warning).
  std::function<void()> beep;
};
// true on OK (values stored: lengths halved, Hit_Dot, Drag_Angle).
// *touchPanChanged: Touch_Pan changed.
bool RunMouseSettingsDialog(AppSettings& s, const MouseDialogEnv& env, QWidget* parent,
                            bool* touchPanChanged = nullptr);

// What changed on OK of the figure display dialog.
struct ViewPrimitiveChanges {
  bool referWide = false;  // Refer_Wide: the reference figures are rebuilt
  bool textWidths = false;  // Text_Variable or Text_Cut: text widths recomputed
};
bool RunViewPrimitiveDialog(AppSettings& s, ViewRunValues& run, QWidget* parent,
                            ViewPrimitiveChanges* changes = nullptr);

}  // namespace tv
