#pragma once
// The program's help: one routine opens the help at a context id; the
// context id of a command, dialog or control is its own id.  The help is a
// folder of HTML pages written at build time from the resource data
// (index.html, keys.html, getting-started.html, topics/<id>.html); a page
// opens in the program's own help window (cw::launcher::ShowHelpPage).  The
// frame's F1 and context-help requests are mapped to ids here.
#include <QString>
#include <QUrl>

#include <functional>
#include <string>

class QWidget;

namespace tv {

// Help commands of HelpCall (the help viewer's command numbers).
inline constexpr unsigned kHelpDisplayTopic = 0;  // the default topic
inline constexpr unsigned kHelpDisplayToc = 1;  // the contents
inline constexpr unsigned kHelpContext = 15;  // the topic of a context id

// Request kinds of WinHelpInternal (the frame's help entry).
inline constexpr unsigned kWinHelpContext = 1;
// The main frame's own resource help id (F1 on the frame).
inline constexpr unsigned kMainFrameHelpId = 0x20080;
// The topic of F1 during print preview.
inline constexpr unsigned kPrintPreviewTopic = 57609;

// What WinHelpInternal asks HelpCall for.
struct HelpRequest {
  unsigned command = kHelpDisplayTopic;
  unsigned data = 0;
  bool operator==(const HelpRequest&) const = default;
};

// The state the mapping reads and changes.
struct HelpContextState {
  bool contextHelp = false;  // set when the Shift+F1 mode starts
  int runningCommand = 0;  // the running command's id; 0 (or 1, 2) none
  bool printPreview = false;
};

// The mapping of a help id to a topic id: controls (0x50000 on) minus
// 0x50000, non-client areas (0x40000 on) 128, resources (above 0x1FFFF)
// minus 0x20000, commands (above 0xFFFF) minus 0x10000, else unchanged.
unsigned MapHelpId(unsigned data);

// The frame's help entry: the request for (data, command); clears the
// context-help flag except for the early answers on the frame's own id.
HelpRequest WinHelpRequest(unsigned data, unsigned command, HelpContextState& state);

// The help pages' folder and the page of a request: the contents and the
// default topic are index.html; a context id is topics/<id>.html when that
// page exists, else index.html.
struct HelpPages {
  std::string folder;  // the program folder + "/help"
  std::string PagePath(const HelpRequest& r) const;
};

// Process-wide help services.  openUrl, when set (by a test), takes the
// help pages instead of the help window, and the addresses ShellOpenUrl
// hands to the desktop (QDesktopServices::openUrl otherwise); pages is set
// by the application at start-up.
struct HelpServices {
  HelpPages pages;
  std::function<bool(const QUrl&)> openUrl;
  // The maker's web site (commands 33255 and the about box's link).
  std::string makerSiteAddress = "https://www.calderwyn.example/";
  // The update check (1: report every failure); non-zero when the update
  // page was opened.  Unset: no update check on this system.
  std::function<int(bool reportFailure)> checkForUpdate;
};
HelpServices& Help();

// Shows the help page of the request in the help window (a wait cursor
// meanwhile); a missing page is said in a message that names it.
void HelpCall(QWidget* window, unsigned command, unsigned data);
// HelpCall on the main window with the context command and the id.
void HelpShowTopic(unsigned id);
// F1 (key code 0x70) in a dialog: its own help id's topic; true when taken.
bool HelpOnF1(int key, unsigned id);
// Opens the address with the desktop's associated program.
bool ShellOpenUrl(const QUrl& url);

}  // namespace tv
