#pragma once
// Starting the program of an external transformation or an external
// program: the program file of kind 0-4 is run by the interpreter the
// settings name for its kind ("perl" for ".pls" and "ruby" for ".rb" by
// default; batch files, VBScript and JScript have none until the user sets
// one, for example "wine cmd /c").  The program gets its file and its
// arguments as separate arguments (never through a shell) and runs in the
// folder of its file, where the interchange files lie.  Its own process
// group holds it and what it starts, so that stopping it stops them all.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "cad/tools/external/ext_helpers.h"
#include "cad/tools/external/ext_transform.h"

namespace tv::ext {

// The interpreter command of each program kind 0-4 (blank-separated
// words; empty: none).  A profile setting the application owns.
struct ExtInterpreterSettings {
  std::array<std::string, 5> command{"", "", "", "perl", "ruby"};
};

// The words of the interpreter of kind (empty: none).
std::vector<std::string> ExtInterpreterWords(const ExtInterpreterSettings& s, int kind);

// Runs program (UTF-8 path) of kind with args (CP932) and waits for it:
// kExtRunDone (with its exit code and the last lines of its error output),
// kExtRunFailed (could not start), kExtRunNoInterpreter, or
// kExtRunCancelled when the watch ended the wait: the program and every
// process it started (its process group) are then stopped.  The watch's
// cancel function must not be called once its hide function has run.
ExtRunResult ExtRunProgramFile(const ExtInterpreterSettings& s, int kind,
                               const std::string& program, const std::vector<std::string>& args,
                               const ExtProcessWatch& watch = {});

// The last maxLines lines (blank ones left out) of a program's error output,
// each cut to a screen line; bytes that are no UTF-8 are taken as CP932.
std::string ExtErrorOutputTail(std::string_view bytes, int maxLines = 10);

}  // namespace tv::ext
