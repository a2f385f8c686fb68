#pragma once
// Starting the program of an external transformation or an external
// program: the program file of kind 0-4 is run by the interpreter the
// settings name for its kind ("perl" for ".pls" and "ruby" for ".rb" by
// default; batch files, VBScript and JScript have none until the user sets
// one, for example "wine cmd /c").  The program gets its file and its
// arguments as separate arguments (never through a shell) and runs in the
// folder of its file, where the interchange files lie.
#include <array>
#include <string>
#include <vector>

namespace tv::ext {

// The interpreter command of each program kind 0-4 (blank-separated
// words; empty: none).
struct ExtInterpreterSettings {
  std::array<std::string, 5> command{"", "", "", "perl", "ruby"};
};
ExtInterpreterSettings& ProgramInterpreters();

// The words of the interpreter of kind (empty: none).
std::vector<std::string> ExtInterpreterWords(const ExtInterpreterSettings& s, int kind);

// Runs program (UTF-8 path) of kind with args (CP932) and waits for it:
// kExtRunDone, kExtRunFailed (could not start) or kExtRunNoInterpreter.
int ExtRunProgramFile(const ExtInterpreterSettings& s, int kind, const std::string& program,
                      const std::vector<std::string>& args);

}  // namespace tv::ext
