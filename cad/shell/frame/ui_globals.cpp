/*
 * Gives the shell's process-wide scale and font variables their start values.
 */
#include "cad/shell/frame/ui_globals.h"

namespace tv {

bool g_HighDpi = false;
double g_UiScale = 1.0;

std::string g_UiFontFace;
std::string g_ListFontFace;

}  // namespace tv
