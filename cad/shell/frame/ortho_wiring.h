#pragma once
// 正投影図 in the running program: the "DXF3" settings into the writer, the
// DXF-only save dialog, the bar's 設定 (1810) and 属性 (1812) dialogs and
// its 保存 button (1813) shown at the first step only.
#include <functional>

namespace tv {

class CDrawView;
class CMainFrame;
class CDrawApp;
class OptionBarModel;

void InstallOrthoWiring(CDrawView* view, OptionBarModel& bar, std::function<void()> readBar,
                        CMainFrame* frame, CDrawApp& app);

}  // namespace tv
