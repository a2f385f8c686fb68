#pragma once
// Wires the network tools into the running program: the update check (the
// about box's button and the background check at start-up), the web run of
// ".zfx" transformations, the web-script download of links and
// "FTPサイトから開く" (33259).
#include <string>

namespace tv {

class CDrawApp;
class CMainFrame;

inline constexpr unsigned kCmdFtpOpen = 33259;

// Called once the frame exists.
void InstallNetworkWiring(CDrawApp& app, CMainFrame& frame);

// The maker's site as the update check uses it: the profile's
// "Settings" "UpdateUrl" when it is an https address, else the built-in one.
std::string UpdateBaseUrl(CDrawApp& app);

// Downloads the web script of a link to "_temp_.zfx" in the private
// folder; a failure is reported.  false on failure.
bool DownloadLinkedWebScript(CMainFrame& frame, const std::string& url, std::string* localPath);

}  // namespace tv
