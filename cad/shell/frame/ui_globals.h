#pragma once
// Process-wide values of the Tevara7 shell: display scale, look, pane
// layout, the user-interface fonts and the switches of the application
// object that readers, writers and the automation service consult.
#include <string>

namespace tv {

// ---- display and layout (kept by the main frame) ----
extern bool g_HighDpi;  // more than 96 pixels per inch
extern double g_UiScale;  // pixels per inch / 96
extern int g_nAppLook;  // application look 0-8
extern int g_nDrawingViewColumn;  // column of the drawing view (0 or 1)
extern int g_nCommandPaneWidth;  // width of the command column in pixels
extern int g_nKeyPlanHeight;  // height of the key-plan pane in pixels
extern int g_bLayoutReady;  // 0 while the splitters are laid out
extern int g_bViewScrollBars;  // the drawing view shows its scroll bars
extern int g_nCommandTreeMode;  // display mode of the command tree

// Look colours, as 0x00BBGGRR values.
struct LookColors {
  unsigned bar = 0xF0F0F0;
  unsigned pane1 = 0xF0F0F0;
  unsigned pane2 = 0xF0F0F0;
  unsigned commandTreeBack = 0xF6F6F6;
};
extern LookColors g_LookColors;

// ---- user-interface fonts (chosen once when the frame is made) ----
extern std::string g_UiFontFace;  // dialogs, bars, menus
extern std::string g_ListFontFace;  // fixed-pitch lists

// ---- switches of the application object ----
extern int g_AutomationActive;
extern int g_AutomationOpening;
extern int g_AutomationSaving;
extern int g_ObjectSelectMode;
extern int g_CopyFormatAvailable[3];
extern int g_NormalOpenMode;
// A print preview is shown: the status bar ignores clicks and the wheel is
// not routed.
extern int g_bPrintPreview;

}  // namespace tv
