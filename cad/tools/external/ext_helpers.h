#pragma once
// Starting other programs and opening files and links.
//
// ExtRunProcess runs a program from an argument list (never a shell
// string) and can wait for it: while it waits, timers, sockets and posted
// work of the program go on (so other programs talking to it are not
// blocked), but input events stay queued until the wait ends.
// ExtRunAssociationTool runs the association tool "Sarneth" of the
// program's folder and waits for it.  ExtLinkKind classifies a link (a file
// name or an address held by a custom command, a macro step or a
// hyperlink) and ExtOpenByLink opens it through the hooks of ExtLinkHost.
//
// Texts of links are CP932 bytes as the records hold them; names of files
// and programs given to Qt are converted at this edge.
#include <functional>
#include <string>
#include <string_view>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace tv {

// Link kinds besides the extension table (1-18).
inline constexpr int kExtLinkUrl = 0;  // an address that is no web script
inline constexpr int kExtLinkWebScript = 19;  // an address of a ".zfx" script
inline constexpr int kExtLinkUnknown = -1;  // no extension, or one not in the table
// The kinds that run something: the external program kinds 11-16 and 17
// (a program started as it is).
inline constexpr int kExtLinkFirstProgram = 11;
inline constexpr int kExtLinkLastProgram = 16;
inline constexpr int kExtLinkExecutable = 17;

// Commands a link posts.
inline constexpr unsigned kExtCmdOpenPart = 32918;
inline constexpr unsigned kExtCmdOpenParametric = 32971;
inline constexpr unsigned kExtCmdFirstFitting = 33114;  // 33114-33117
inline constexpr unsigned kExtCmdExternalProgram = 33169;
inline constexpr unsigned kExtCmdOpenLinkStep = 33231;
inline constexpr unsigned kExtCmdEndCommand = 32830;

// The extension table, 1-based (kind n is entry n - 1).
inline constexpr int kExtLinkTableSize = 18;
const char* ExtLinkExtension(int kind);

// True when the text begins with "http://", "https://" or "ftp://" in any case.
bool ExtIsUrl(std::string_view text);
// The kind of a link.  An address: kind 19 with *name the part after its
// first '/' when that part ends in ".zfx", else kind 0 with *name the
// address.  A file: *name its title (without folder and extension;
// withExt: followed by the lower-case extension); kind -1 for no or an
// unknown extension (".html" counts as ".htm").  name may be null.
int ExtLinkKind(std::string_view link, std::string* name, bool withExt);

// Starts program with args.  wait: returns once the program has ended
// (input waits; timers and other posted work run meanwhile) and gives its
// exit code (-1 when it crashed); without wait the program runs on its own.
// false when it could not be started.
bool ExtRunProcess(const QString& program, const QStringList& args, bool wait,
                   int* exitCode = nullptr);
// True while a waiting ExtRunProcess or ExtWaitForProcess is in progress
// (commands and automation calls that arrive meanwhile are refused as busy).
bool ExtProcessWaiting();

// How a long wait for a program shows itself.  Once the program has run
// for quietMs, show is called with the function that ends the wait; it
// shows a modal window (whose input then goes through while other input
// stays held) and returns the function that takes it away again.
struct ExtProcessWatch {
  int quietMs = 400;
  std::function<std::function<void()>(std::function<void()> cancel)> show;
};
// Waits for a started process as ExtRunProcess does; with watch.show the
// user can end the wait.  False when the wait was ended before the
// process (which then still runs).
bool ExtWaitForProcess(QProcess& process, const ExtProcessWatch& watch);

// Runs "Sarneth" of folder (empty: the running program's folder), else the
// one on PATH, with the parameters and waits for it; true when its exit
// code was 0, false also when it is missing or cannot be started.
bool ExtRunAssociationTool(const QStringList& params, const QString& folder = {});

// Whether an address may be opened on the desktop: http, https, ftp and
// mailto only.
bool ExtSafeUrl(const QString& url);
// Opens a file or an address with the desktop's program for it; addresses
// other than ExtSafeUrl ones are not opened.  false when nothing was opened.
bool ExtShellOpen(const QString& target);

// What opening a link needs of the running program.  Unset hooks are
// skipped (the link then does nothing more).
struct ExtLinkHost {
  // Kinds 1-3: the part to place (part kind 0-2, path, title).
  std::function<void(int partKind, const std::string& path, const std::string& title)> setPart;
  // Kind 4: the parametric part (its parameter text emptied).
  std::function<void(const std::string& path)> setParametric;
  // Kinds 5-8: the fitting file (its step reset).
  std::function<void(const std::string& path)> setFitting;
  // Kind 9: loads the macro file and starts running it; false when the
  // current macro was kept or the file could not be read.
  std::function<bool(const std::string& path, const std::string& title)> runMacroFile;
  // Kinds 11-16 and 19: the external program (path, file name, program kind 0-5).
  std::function<void(const std::string& path, const std::string& fileName, int programKind)>
      setExternalProgram;
  // Kind 19: downloads the address to a local file; false on failure.
  std::function<bool(const std::string& url, std::string* localPath)> downloadWebScript;
  // Kinds 10-18: the user confirms opening or running the file (its exact
  // path); kind 19: the address, asked before anything is downloaded.
  std::function<bool(const std::string& path)> confirmRun;
  // Kinds 0, 10, 18 (the last two once confirmed): the desktop opens it;
  // -1: the desktop opens it after telling the user when no program is
  // associated with it.
  std::function<void(const std::string& target)> shellOpen;
  std::function<void(const std::string& target)> openWithAssociation;
  // Kind 17: starts the program without waiting.
  std::function<bool(const std::string& path)> startProgram;
  // A macro is being recorded: the link becomes a step (the running
  // command is ended first by the hook).
  std::function<bool()> macroRecording;
  std::function<void(const std::string& link, const std::string& name)> recordLinkStep;
  // Posts the command that opens what the link named.
  std::function<void(unsigned)> postCommand;
};

// The external program the next 33169 runs: its path and file name (CP932)
// and its kind 0-5 (batch, VBScript, JScript, Perl, Ruby, web transformation).
// The application keeps the one choice of the run.
struct ExtProgramChoice {
  std::string path;
  std::string fileName;
  int kind = 0;
};

// Opens a link by its kind; recordName is the name of the record that
// carries it (used when the opening is recorded into a macro).  Returns
// the command posted (0: none).
unsigned ExtOpenByLink(const std::string& link, const std::string& recordName,
                       const ExtLinkHost& host);

}  // namespace tv
