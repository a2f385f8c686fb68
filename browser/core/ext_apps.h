#pragma once
// Programs the user binds to extensions ("Application" section of the
// browser's profile: "Item#<k>A" = "<ext> <long>", "Item#<k>B" = program
// path; a key may not begin with '#' in the profile) and the argument
// lists the browser starts programs with.  Programs always get their
// arguments as a list; nothing is parsed by a shell.
#include <string>
#include <vector>

namespace cw {
class Profile;
}

namespace lm {

struct tagEXTAPP {
  std::string ext;      // lower case, no dot
  std::string program;  // full path
  int passLong = 1;     // 1 the full path; 0 the same (no short names here)
};

std::vector<tagEXTAPP> LoadApplications(const cw::Profile& p);
// Writes the list from index 0 and deletes the values of the indexes
// from list.size() up to oldCount - 1.
void SaveApplications(const std::vector<tagEXTAPP>& apps, int oldCount, cw::Profile& p);

// The last-defined application of an extension (case ignored); -1 none.
int FindApplication(const std::vector<tagEXTAPP>& apps, const std::string& ext);

// Why an application entry is refused: 162 empty extension, 163 already
// defined (add mode), 164 empty program; 0 accepted.
int CheckApplication(const std::vector<tagEXTAPP>& apps, const std::string& ext, const std::string& program,
                     bool addMode);

// One start of a program: program and its arguments.
struct ProgramStart {
  std::string program;
  std::vector<std::string> args;
};
// A program on each selected file, last selected first.
std::vector<ProgramStart> OpenSelectedIn(const std::string& program, const std::vector<std::string>& selected);
// The user's application of each selected file, last first; unmatched
// tells whether some file had no application.
std::vector<ProgramStart> StartApplications(const std::vector<tagEXTAPP>& apps,
                                            const std::vector<std::string>& selected, bool* unmatched);

}  // namespace lm
