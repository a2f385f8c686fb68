#pragma once
// The command line of Tevara7.  Switches start with '-' (or "--"); a '/'
// starts a path on this system, never a switch.  The switches of the
// application framework are compared without regard to case ("Embedding",
// "Automation", "Unregister", "Unregserver", "Register", "Regserver", "p",
// "pt", "dde"); the program's own "dxf" and "dwg" are case-sensitive.
// The first other argument is the file name; after "pt" the next three
// arguments are the printer, driver and port.
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class CCommandLineInfoX {
 public:
  enum ShellCommand {
    FileNew = 0,
    FileOpen = 1,
    FilePrint = 2,
    FilePrintTo = 3,
    FileDDE = 4,
    AppRegister = 5,
    AppUnregister = 6,
    FileNothing = 7,
  };

  // Fields of the framework's command-line record.
  bool m_bShowSplash = true;
  bool m_bRunEmbedded = false;
  bool m_bRunAutomated = false;
  int m_nShellCommand = FileNew;
  std::string m_strFileName;  // UTF-8 path
  std::string m_strPrinterName;
  std::string m_strDriverName;
  std::string m_strPortName;

  // Added by this program.
  int dxf = 0;  // "dxf" or "dwg"
  int dwg = 0;  // "dwg"

  // Switches of the Linux build: "startup-time" prints the time from the
  // start of the process to the first painted frame on standard output;
  // "quit-after-start" ends the program once that frame is painted.
  bool startupTime = false;
  bool quitAfterStart = false;

  // One argument: param without its leading '-' when isFlag.
  void ParseParam(std::string_view param, bool isFlag, bool isLast);
  // All arguments after the program name.
  void Parse(const std::vector<std::string>& args);

 private:
  void ParseParamFlag(std::string_view flag);
  void ParseParamNotFlag(std::string_view param);
  void ParseLast(bool isLast);
  int printToArgs_ = 0;  // arguments still expected after "pt"
};

}  // namespace tv
