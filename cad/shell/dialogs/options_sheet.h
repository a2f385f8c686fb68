#pragma once
// "オプション": the sheet of general preferences (scale, layers, input,
// appearance, menus, other) and its scale-only form.  The sheet edits a
// copy of the values; the caller stores what OK returns.
#include <functional>

class QWidget;

namespace tv {

struct OptionsSheetValues {
  // Scale page: "尺度の切替え" item and the dimension-value calculation.
  int writeScale = 0;
  int dimScale = 0;
  // Layer page.
  bool writeLayer = true, viewLayer = false, editLayer = false, layerData = false;
  // Input page: 8 Ctrl, 4 Shift; space key 0 zoom, 1 end of selection.
  int seqKey = 8;
  int spaceKey = 0;
  bool bigKey = false;
  // Appearance page: look 0-8 and the scroll bars.
  int look = 1;
  bool scrollBar = true;
  // Menu page.
  bool draftMenu = false, menuIcon = true, menuShadow = true;
  int ctrlMenu = 0;
  // Other page.
  bool startup = false, viewer = false, fep = true, checkUpdate = false, shellNew = false;
  int hitSave[2] = {0, 0};
};

// The scale page's rule: after a change of the switch item, the
// calculation choice and which of its radios are enabled.
struct ScalePageState {
  int dimScale;
  bool layerGroupEnabled;
  bool subfigEnabled;
};
ScalePageState ScalePageRule(int writeScale, int dimScale);

// The appearance page: radio and colour combo of a look, and back.
void LookToControls(int look, int* radio, int* colour);
int LookFromControls(int radio, int colour);

struct OptionsSheetHooks {
  // Applies a look at once (while the sheet is open, and on Cancel the
  // look of before).
  std::function<void(int look)> applyLook;
  // Opens a desktop settings program of the link labels ("keyboard", "color").
  std::function<void(const char* what)> openDesktopSettings;
};

// Runs the sheet; scaleOnly shows the scale page alone.  true on OK (v
// holds the choices); on Cancel v is unchanged and the look of before is
// applied again when it changed.
bool RunOptionsSheet(OptionsSheetValues& v, bool scaleOnly, const OptionsSheetHooks& hooks,
                     QWidget* parent);

}  // namespace tv
