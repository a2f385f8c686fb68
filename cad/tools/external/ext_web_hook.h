#pragma once
// The web run that takes the place of a program start for a ".zfx" program
// file: the transformation command fills in a request and calls the runner
// set by the network code; when the runner returns, the local interchange
// files hold the downloaded result (or still their old content when the run
// ended early), and the command reads them as after any program.
//
//   if (const auto& run = cw::ext::WebRunner()) run(request);
//
// Texts are CP932 byte strings.

#include <functional>
#include <string>
#include <vector>

namespace cw::ext {

struct WebRunRequest {
  std::string programPath;       // the ".zfx" file
  int exchangeKind = 0;          // 0 … 4, as the program file's directives chose
  std::string workDir;           // folder of the local interchange files
  std::string interchangePath;   // "jwc_temp.txt" or "tvd_temp.txt" in workDir
  std::string figurePath;        // figure-text file; empty for kind 2
  std::vector<std::string> answers;  // the option dialogs' answers, in order
  // Status-bar prompt (CP932) and the Alt+Ctrl poll of the waits.
  std::function<void(const std::string&)> showPrompt;
  std::function<bool()> abortRequested;
};

// The name a web script fetched through a link is saved under (in a private
// folder); its "#h/" is not followed.
inline constexpr const char* kDownloadedWebScriptName = "_temp_.zfx";

using WebRunFn = std::function<void(const WebRunRequest&)>;

inline WebRunFn& WebRunnerSlot() {
  static WebRunFn runner;
  return runner;
}
inline void SetWebRunner(WebRunFn runner) { WebRunnerSlot() = std::move(runner); }
inline const WebRunFn& WebRunner() { return WebRunnerSlot(); }

}  // namespace cw::ext
