#pragma once
// "外部変形" (33191) and "外部プログラム" (33169) in the running program:
// the commands of cad/tools/external over the view's session, with the
// program file dialog, the option and program dialogs, the interpreters of
// the settings, the text editor of "開く(&O)...", and the option bar's
// file button 1623.
namespace tv {

class CMainFrame;
class CDrawApp;
class CDrawView;

void InstallExtTransformWiring(CMainFrame& frame, CDrawApp& app, CDrawView& view);

}  // namespace tv
