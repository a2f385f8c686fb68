#pragma once
// Batch work on drawings through the drawing program's automation object
// (text replacement, conversion) and through an outside DWG converter.
// The connection itself is an interface: the application drives Tevara7
// over the session bus, tests drive a fake.  A drawing the program cannot
// open is skipped (never saved from a stale drawing) and listed at the end.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lm {

// One connection to an invisible drawing program.
class DrawDocConnection {
 public:
  virtual ~DrawDocConnection() = default;
  virtual bool Init() = 0;
  virtual int GetVersion() = 0;
  // false with the program's message when the drawing was not opened.
  virtual bool Open(const std::string& path, std::string* message) = 0;
  virtual bool SaveAs(const std::string& path, std::string* message) = 0;
  // true when at least one text was replaced.
  virtual bool TextReplace(const std::string& listPath) = 0;
  virtual void SetAuthor(const std::string& name) = 0;
  virtual void SetOrganization(const std::string& name) = 0;
  virtual void Quit() = 0;
  // Set once a call failed for the connection's sake (no answer, program
  // gone); the run ends then.
  virtual bool Broken() const = 0;
  virtual std::string Error() const = 0;
};

enum class OverwriteAnswer { Yes, YesToAll, No, Cancel };

struct BatchUi {
  // Lets events through; true when the user cancelled.
  std::function<bool()> cancelled;
  // Asked before an existing target is replaced.
  std::function<OverwriteAnswer(const std::string& target)> askOverwrite;
  // Source and target shown with the counter of written files.
  std::function<void(const std::string& source, const std::string& target, int n)> progress;
};

struct BatchResult {
  int written = 0;
  std::vector<std::string> skipped;  // "path: message" of drawings that did not open or save
  // "path: message" of drawings that opened with something left out (what
  // the drawing program told on the open); they were still written.
  std::vector<std::string> incomplete;
  bool stopped = false;              // cancel or "キャンセル"
  std::string error;                 // the connection broke
};

// The line of the replacement list for a search and a replacement text
// (UTF-8 in, CP932 out, CR LF at the end): "\"search\"=replacement", or
// "%search%=replacement" when the search holds '"'.  nullopt when the
// search is empty, holds both '"' and '%', or either text holds a line
// break.
std::optional<std::string> ReplaceListLine(const std::string& search, const std::string& replacement);
// The user's own list: longer than 5 characters, ending in ".txt" in any
// case, and existing.
bool IsListFileValid(const std::string& path);

// A path split: folder with '/', name without extension, extension with dot.
struct PathParts {
  std::string folder, name, ext;
};
PathParts SplitPath(const std::string& path);

// Text replacement: open, replace, save into targetFolder (ending in '/')
// when something was replaced, or when the target differs from the
// source and saveUnchanged is set.
BatchResult RunTextReplace(DrawDocConnection& c, const std::vector<std::string>& paths,
                           const std::string& targetFolder, const std::string& listFile, bool saveUnchanged,
                           const BatchUi& ui);

struct ConvertJob {
  std::string targetFolder;  // ending in '/'
  std::string targetExt;     // ".dxf"
  bool byDate = false;       // skip up-to-date targets, never ask
  int version = 0;           // the program's version times 100
  bool useSxfAuthor = false;
  std::string author, sxfAuthor, sxfOrganization;
};

// Conversion through the drawing program.
BatchResult RunConvertAutomation(DrawDocConnection& c, const std::vector<std::string>& paths, const ConvertJob& job,
                                 const BatchUi& ui);

// The converter kind of a folder: 2 "WexlarCon", 1 "wexlar" (with or
// without ".exe"), 0 none; program gets its path.
int DetectConverter(const std::string& folder, std::string* program);
// The converter's arguments for one file.  kind 1: source, "DWG" or "DXF",
// and the target folder when it is not the current one; kind 2: source,
// target, "-dwg" or "-dxf".
std::vector<std::string> ConverterArgs(int kind, const std::string& source, const std::string& target,
                                       bool toDwg, const std::string& targetFolder, const std::string& curFolder);

// Gives a DXF the header variable $DWGCODEPAGE = dos932 for the converter:
// a patched copy in tempFolder (the user's file is never touched).  Empty
// when the file already names its code page or cannot be read or copied
// (the converter then reads the file itself).
std::string PatchDwgCodePage(const std::string& dxf, const std::string& tempFolder);

// Runs a program with arguments and waits; its exit code (-1 when it
// could not start).  The wait lets events through and may be cancelled.
using ProgramRunner = std::function<int(const std::string& program, const std::vector<std::string>& args)>;

// Conversion by the outside converter; non-zero exits are listed in
// skipped.
BatchResult RunConvertConverter(const std::vector<std::string>& paths, const ConvertJob& job, int kind,
                                const std::string& program, const std::string& curFolder,
                                const std::string& tempFolder, const ProgramRunner& run, const BatchUi& ui);

// Target extensions offered for a source extension (".dwg" gives only
// "DXF"; "DWG" last for ".dxf" with a converter), upper case, no dot.
std::vector<std::string> TargetExtensions(const std::string& sourceExt, int converterKind);
// Index in the author table ("SFC", "P21", "TVD", "NVD", "PDF", "DWF"), -1 none.
int AuthorIndex(const std::string& choice);

}  // namespace lm
