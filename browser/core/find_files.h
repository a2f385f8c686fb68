#pragma once
// The two searches of the browser: folders that directly hold files of one
// extension, and drawings of one of five formats whose name and whose
// document information hold given texts (a new search or a refinement of
// the previous result).  The walks run on the caller's thread; a pump
// callback is asked before every directory entry and ends the walk when it
// answers true.  Directory links are not followed and every folder is
// entered once (device and inode), so loops end.  Paths use '/'.
#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace lm {

// Called before each directory entry; true stops the walk.
using WalkPump = std::function<bool()>;
// Told the pattern of each folder while it is listed.
using WalkStatus = std::function<void(const std::string& pattern)>;

// Folders already entered, by device and inode.
class VisitedFolders {
 public:
  // true when the folder was not entered before (it is now recorded).
  bool Enter(std::uint64_t device, std::uint64_t inode) { return seen_.insert({device, inode}).second; }
  void Clear() { seen_.clear(); }

 private:
  std::set<std::pair<std::uint64_t, std::uint64_t>> seen_;
};

// A place typed by the user: blanks trimmed, trailing '/' removed unless
// the place is "/".
std::string NormalizePlace(const std::string& place);
// ASCII letters lowered (other bytes kept).
std::string AsciiLower(std::string s);
std::string AsciiUpper(std::string s);

// Whether a file name matches "*." + ext ("*" any name; '?' and '*' are
// wildcards; letter case ignored).
bool NameMatchesExtension(const std::string& name, const std::string& ext);

// Whether folder directly holds a visible file (not a folder) matching
// "*." + ext.  false when stopped.
bool HasMatchingFile(const std::string& folder, const std::string& ext, bool showHidden, const WalkPump& pump);

// The same by a name pattern ('?' and '*' wildcards, letter case ignored),
// such as "JW_OPT3*.DAT"; "*." + ext is the pattern of an extension.
bool HasFileMatchingPattern(const std::string& folder, const std::string& pattern, bool showHidden,
                            const WalkPump& pump);
bool FindFoldersMatching(const std::string& place, const std::string& pattern, bool showHidden,
                         const WalkPump& pump, const WalkStatus& status, std::vector<std::string>& found);

// Folder search below place: the place itself when it holds a match, then
// every sub-folder that does, in walk order.  Returns false when stopped
// (found keeps what was found so far).
bool FindFolders(const std::string& place, const std::string& ext, bool showHidden, const WalkPump& pump,
                 const WalkStatus& status, std::vector<std::string>& found);

// Drawing formats of the search, in the order of the extension box.
enum FindFormat : int { kFindTvd = 0, kFindWsn = 1, kFindQnz = 2, kFindJww = 3, kFindJwc = 4 };
inline constexpr const char* kFindFormatNames[5] = {"TVD", "WSN", "QNZ", "JWW", "JWC"};
// Information items of the item box: the first FindItemCount(format).
inline constexpr const char* kFindItemNames[5] = {"表題", "副題", "作成者", "キーワード", "説明"};
int FindItemCount(int format);

// The version text and the information fields of a file.
struct FindInfo {
  std::string version;
  std::array<std::string, 5> fields;
};
// Reader by format index (0 own summary, 1 Wistan, 2 Quonz, else general).
FindInfo ReadFindInfo(const std::string& path, int format);
// Format index of the reader for a lower-case extension without the dot:
// "tvd" 0, "wsn" 1, "qnz" 2, anything else 3 (the general reader).
int ReaderOfExtension(const std::string& extLower);

struct FindCriteria {
  int format = kFindTvd;
  std::string namePart;  // lower case; empty: any name
  std::string text;      // lower case; empty: any information
  int item = 0;          // information field
  bool subfolders = false;
  bool showHidden = false;
};

// Whether a file passes the name and text criteria (reader by format).
bool MatchesCriteria(const std::string& path, const std::string& name, const FindCriteria& c, int readerFormat);

// New search below folder: full paths appended in walk order.  false when
// stopped.
bool SearchDrawings(const std::string& folder, const FindCriteria& c, const WalkPump& pump,
                    const WalkStatus& status, std::vector<std::string>& paths);
// Refinement: removes the paths that fail the criteria, visiting from the
// last; both criteria empty keeps everything.  A stop keeps the paths not
// yet visited.  false when stopped.
bool RefineDrawings(std::vector<std::string>& paths, const FindCriteria& c, const WalkPump& pump);

// One row of the result list.
struct FoundRow {
  std::string name;      // name with extension
  std::string modified;  // "%Y/%m/%d %H:%M:%S", local time
  std::string folder;    // with a trailing '/'
};
// Rows of the paths whose status can be read, in path order.
std::vector<FoundRow> FoundRows(const std::vector<std::string>& paths);
// Sorts rows by column 0 name, 1 modified, 2 folder; stable.  compare
// (negative, 0, positive) defaults to the C library's collation.
using TextCompare = std::function<int(const std::string&, const std::string&)>;
void SortFoundRows(std::vector<FoundRow>& rows, int column, bool ascending, const TextCompare& compare = {});

// The information list of a result row, and whether the drawing program
// opens the file (cadExists: the program is installed).
struct FoundInfo {
  std::vector<std::pair<std::string, std::string>> rows;
  bool opensInCad = false;
};
FoundInfo FoundFileInfo(const FoundRow& row, bool cadExists);

}  // namespace lm
