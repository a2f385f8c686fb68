#pragma once
// The command macros in the running program: the macro window (created
// hidden at its remembered place when first needed), the commands
// 33227, 33228, 33230 and 33232, and the opening of links by kind (custom
// steps 33231, launcher entries 33157, macro files) through ExtOpenByLink.
namespace tv {

class CMainFrame;
class CDrawApp;
class CMacroDlg;

void InstallMacroWiring(CMainFrame& frame, CDrawApp& app);
// The window (null until it is first needed).
CMacroDlg* MacroWindow();

}  // namespace tv
