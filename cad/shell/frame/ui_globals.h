#pragma once
// The Tevara7 shell's user-interface state: the screen's scale, the look
// and pane layout the application keeps for its main frame, the
// user-interface fonts and the switches of the application object.
#include <functional>
#include <string>

namespace tv {

struct PaletteColors;

// ---- the screen: set once when the frame is made ----
extern bool g_HighDpi;  // process-wide: the screen is over 96 dpi; every dialog's layout reads it
extern double g_UiScale;  // process-wide: the screen's dpi / 96; every widget's size reads it

// Look colours, as 0x00BBGGRR values.
struct LookColors {
  unsigned bar = 0xF0F0F0;
  unsigned pane1 = 0xF0F0F0;
  unsigned pane2 = 0xF0F0F0;
  unsigned commandTreeBack = 0xF6F6F6;
};

// Where the conversion sheet (command 33085) was asked for: a file
// dialog's "変換方法(&G)..." with that dialog's filter index (1-based),
// open or save, save kind and the pattern of the chosen file type
// ("*.sfc;*.p21"); filterIndex 0: the menu.
struct ConvertRequest {
  int filterIndex = 0;
  bool open = false;
  int saveMode = 0;
  std::string pattern;
};

// What the application keeps for its main frame and consults in its
// commands; the application (CDrawApp::Ui()) owns the one of the run.
struct ShellUiState {
  // ---- display and layout (kept by the main frame) ----
  int nAppLook = 1;  // application look 0-8
  int nDrawingViewColumn = 1;  // column of the drawing view (0 or 1)
  int nCommandPaneWidth = 180;  // width of the command column in pixels
  int nKeyPlanHeight = 140;  // height of the key-plan pane in pixels
  int bLayoutReady = 1;  // 0 while the splitters are laid out
  int bViewScrollBars = 1;  // the drawing view shows its scroll bars
  int nCommandTreeMode = 0;  // display mode of the command tree
  tv::LookColors LookColors;

  // ---- switches of the application object ----
  int AutomationActive = 0;
  int AutomationOpening = 0;  // the automation service is opening a drawing
  int AutomationSaving = 0;  // the automation service is saving a drawing
  int ObjectSelectMode = 1;
  int CopyFormatAvailable[3] = {1, 1, 1};
  int NormalOpenMode = 1;

  // ---- set by a file dialog while the command it sends runs ----
  ConvertRequest ConvertFrom;

  // ---- the last layer-name file of the run (UTF-8): the layer dialogs'
  // file windows start there ----
  std::string LastLayerNameFile;

  // ---- the colour pickers' palette, set by the colour-table owner (the
  // main frame) while it lives; unset: ProgramPalette()'s own table ----
  std::function<PaletteColors()> ProgramPalette;
};

// ---- user-interface fonts (chosen once when the frame is made) ----
extern std::string g_UiFontFace;  // process-wide: the face every dialog, bar and menu takes
extern std::string g_ListFontFace;  // process-wide: the face every fixed-pitch list takes

}  // namespace tv
