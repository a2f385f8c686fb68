#include "cad/shell/frame/ui_globals.h"

namespace tv {

bool g_HighDpi = false;
double g_UiScale = 1.0;
int g_nAppLook = 1;
int g_nDrawingViewColumn = 1;
int g_nCommandPaneWidth = 180;
int g_nKeyPlanHeight = 140;
int g_bLayoutReady = 1;
int g_bViewScrollBars = 1;
int g_nCommandTreeMode = 0;
LookColors g_LookColors;

std::string g_UiFontFace;
std::string g_ListFontFace;

int g_AutomationActive = 0;
int g_AutomationOpening = 0;
int g_AutomationSaving = 0;
int g_ObjectSelectMode = 1;
int g_CopyFormatAvailable[3] = {1, 1, 1};
int g_NormalOpenMode = 1;
int g_bPrintPreview = 0;

}  // namespace tv
