#pragma once
// Wires the help commands, the about box, context help and the window
// switcher into the application and its main frame, and starts the
// instance link through which the program's instances find each other.
#include <string>

namespace tv {

class CDrawApp;
class CMainFrame;
class InstanceLink;

// Command ids of the help menu and the switcher.
inline constexpr unsigned kCmdHelpContents = 57667;
inline constexpr unsigned kCmdContextHelp = 57669;
inline constexpr unsigned kCmdHelpF1 = 57670;
inline constexpr unsigned kCmdHelpFinder = 57671;
inline constexpr unsigned kCmdHelpUsage = 33206;
inline constexpr unsigned kCmdSupport = 32993;
inline constexpr unsigned kCmdFileFormatHelp = 33253;
inline constexpr unsigned kCmdMakerSite = 33255;
inline constexpr unsigned kCmdAbout = 57664;
inline constexpr unsigned kCmdWindowSwitcher = 33265;

// Called once the frame exists: registers the commands on the application
// (57664) and the frame, points the help at the program folder's "help"
// pages, starts the instance link and answers the application's
// countProgramWindows with it.
void InstallHelpAndSwitcher(CDrawApp& app, CMainFrame& frame);

// The running program's instance link (null before the frame exists).
// Other parts ask it which instance has a drawing open and bring one to the
// front: ProgramInstances()->FindDrawing(path), ->Activate(id).
InstanceLink* ProgramInstances();

// When another instance has the drawing open, brings it to the front and
// returns true (an already open drawing activates its instance).
bool ActivateInstanceWithDrawing(const std::string& path);

// The frame's help entry (F1 arrives as (0x20080, 1)).
void WinHelpInternal(CMainFrame& frame, unsigned data, unsigned command);

}  // namespace tv
