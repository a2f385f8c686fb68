#pragma once
// Programs the user binds to extensions ("Application" section of the
// browser's profile: "Item#<k>A" = "<ext> <long>", "Item#<k>B" = program
// path; a key may not begin with '#' in the profile) and the argument
// lists the browser starts programs with.  Programs always get their
// arguments as a list; nothing is parsed by a shell.
#include <string>
#include <vector>

#include "browser/core/ext_kind.h"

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

// Command ids of a file's context menu that the open-in entries touch.
namespace openin {
enum : int {
  kOpenWithApp = 32778, kStartApp = 32817,
  kTevaraEnter = 32887, kQuonzEnter = 32888, kWistanEnter = 32889,
  kTevara = 32808, kQuonz = 32890, kWistan = 32891,
};
}

// What decides a file context menu's open-in entries.
struct OpenInMenuState {
  const std::vector<tabEXTKIND>* types = nullptr;  // the type rows
  int typeRow = 0;     // the row of the type filter
  int typeRows = 0;    // how many rows are single types
  int selCount = 0;    // selected files
  bool openWithApp = false;                        // the shell opens the type
  bool cadKnown = false, quonzKnown = false, wistanKnown = false;  // programs found
};

// Adapts a file context menu, given as its item ids in order (entries that
// are no command, such as separators and submenus, carry ids below 1 that
// must stay unique), to the programs that open the file: name is the
// single selected file's name or path, empty with several.  The ids
// 32887..32889 run the default open of the file, 32808/32890/32891 the
// family's programs.
void AddOpenInMenuItems(std::vector<int>& menu, const OpenInMenuState& st, const std::string& name);

}  // namespace lm
