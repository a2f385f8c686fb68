#pragma once
// "外部変形" (33191) and "外部プログラム" (33169): run an outside program
// over part of the drawing.
//
// 33191 walks through the directives of the chosen program file
// (ext_directives.h): the selection of entities, up to ten mouse inputs and
// the option dialogs; then it writes the interchange text (and the figure
// file of the own dialect), runs the program and waits for it, and applies
// what the program left (ext_interchange.h) as one undo step.  The command
// stays at its first step for the next run.
//
// 33169 runs a program file without the mouse inputs: the user confirms or
// edits the argument line in the program dialog and the program runs; a
// program of the "#pt" kind goes through the figure memory first and its
// result is pasted.  Program files with a transformation dialect are
// handed to 33191.
//
// No Qt: every dialog, the program start and the figure files are hooks
// (the shell fills them; ConnectExtTransformSession fills those the
// session can serve).
//
//   ExtTransformCommands ext(engine, snap, selection);
//   ext.Register(docCommands);
//   ext.Hooks().runProgram = …;
#include <functional>
#include <string>
#include <vector>

#include "cad/engine/command_set.h"
#include "cad/formats/jwc/jwc_format.h"
#include "cad/tools/external/ext_directives.h"
#include "cad/tools/external/ext_interchange.h"

namespace tv {

class CommandMap;
class DrawSession;
struct DragDisplayFields;

namespace ext {

// Answers of the dialogs.
inline constexpr int kExtDlgOk = 1;
inline constexpr int kExtDlgCancel = 2;
inline constexpr int kExtDlgQuit = 3;  // "終了(&X)"

// Results of a program start.
inline constexpr int kExtRunDone = 0;  // ran and ended
inline constexpr int kExtRunFailed = 1;  // could not be started
inline constexpr int kExtRunNoInterpreter = 2;  // no interpreter for the kind
inline constexpr int kExtRunCancelled = 3;  // stopped by the user while it ran

// What became of a program start.
struct ExtRunResult {
  int status = kExtRunFailed;
  // Once it ran (kExtRunDone): its exit code, -1 when it crashed, and the
  // last lines of its error output (UTF-8).
  int exitCode = 0;
  std::string errorOutput;
};

struct ExtTransformHooks {
  // The program file chosen last (UTF-8 path; empty none) and its change.
  std::function<std::string()> programPath;
  std::function<void(const std::string& path)> setProgramPath;
  // The program file dialog: true with *path (UTF-8) on OK.
  std::function<bool(std::string* path)> chooseProgram;
  // "起動オプション": the prompt (CP932) and the answer (CP932); IME on
  // when ime.  kExtDlgOk, kExtDlgCancel or kExtDlgQuit.
  std::function<int(const std::string& prompt, bool ime, std::string* answer)> askText;
  // "起動オプション選択": a caption followed by items, each after a '|';
  // *index the chosen item (0-based).
  std::function<int(const std::string& text, int* index)> askChoice;
  // The file dialog of a file answer: open (must exist) or save; *path
  // UTF-8.  True on OK.
  std::function<bool(bool save, std::string* path)> askFile;
  // The program dialog (caption, description, argument line; CP932).
  // kExtDlgOk or kExtDlgCancel; *arguments may be edited.
  std::function<int(const std::string& caption, const std::string& description,
                    std::string* arguments)>
      confirm;
  // Starts the program of kind with its arguments and waits for it; the
  // user may stop it meanwhile (kExtRunCancelled).  A program that ends
  // with an exit code other than 0 counts as not run: its result is not
  // read and the message shows its code and error output.
  std::function<ExtRunResult(int kind, const std::string& programPath,
                             const std::vector<std::string>& args)>
      runProgram;
  // A message box (CP932).
  std::function<void(const std::string& text)> message;
  // The main window comes to the front after a run.
  std::function<void()> raiseWindow;
  // The option bar's label 1626 and file button 1623.
  std::function<void(const std::string& text)> setLabel;
  std::function<void(const std::string& fileName)> setFileButton;
  // Figure files of the own dialect: the picked entities written relative
  // to origin; the result figures read and placed at origin into the open
  // undo step.  False on failure.
  std::function<bool(const std::string& path, const tagBPOINT& origin)> writeFigureFile;
  std::function<bool(const std::string& path, const tagBPOINT& origin)> placeFigureFile;
  // The copy file "_copys_.pt" (UTF-8).
  std::function<std::string()> copyFilePath;
  // Services of the result reader.
  std::function<int(int newStep)> deletePicked;
  std::function<void(int paper)> applyPaper;
  // The drawing's values the interchange text carries.
  std::function<double()> axisAngle;  // degrees; 0 when off
  std::function<int()> currentTextFormat;
  std::function<jwc::JwcSettings()> jwSettings;
  std::function<tagBPOINT()> paperCorner;  // first corner of the paper rectangle
  // The layers in use recomputed and the bars refreshed after a result.
  std::function<void()> layersChanged;
  // The drag display's fields (second base point of the polygon drag).
  DragDisplayFields* dragFields = nullptr;
};

class ExtTransformCommands : public CommandSet {
 public:
  ExtTransformCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  ExtTransformHooks& Hooks() { return m_hooks; }
  // 33191 and 33169 into the document's map, the step routine into the
  // engine, and the engine's end-of-command hook.
  void Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  void OnExternalTransform();
  void OnExternalProgram();
  // Events 1 (click), 0 (back), -10 (finish).
  void StepExternalTransform(int event);
  // The option bar's file button: another program file.
  void OnFileButton();
  // The figure memory wrote the copy file for a "#pt" program: the
  // program dialog, the run, and Paste figures.
  void RunCopyFileProgram() { RunExternalProgram(); }

  ExtState& State() { return m_st; }
  const ExtState& State() const { return m_st; }
  // The program's first line of the last reading.
  const std::string& Title() const { return m_title; }
  // The argument list the last run was given.
  const std::vector<std::string>& LastArguments() const { return m_lastArgs; }

 private:
  bool ReadDirectives(const std::string* label);
  bool ChooseProgram();
  void RunExternalProgram();
  void Advance();
  // Ends the selection step: the picks' extent becomes the area and the
  // inputs follow; without picks the prompt stays.
  void EndSelection();
  void Back();
  void Execute();
  void Reset();
  void Prompt();
  void DrawMarks(bool show);
  void EndAndReset();
  int ExchangeKind() const;
  void SetExchangeKind(int kind);
  void ShowMessageUtf8(const std::string& text);
  bool RunProgram(const std::vector<std::string>& args);

  ExtTransformHooks m_hooks;
  ExtState m_st;
  std::string m_title;  // the program file's first line (CP932)
  tagBLINE m_box{};  // selection box
  std::vector<std::string> m_lastArgs;
  int m_runKind = 0;  // the exchange kind of a 33169 run
};

// Fills the hooks the session serves: the figure files through the copy
// file and the figure-text reader, deleting the picked entities, the paper
// corner, the current text format of the drawing, the layers in use and
// the drag display's fields.
void ConnectExtTransformSession(ExtTransformCommands& ext, DrawSession& session);

}  // namespace ext
}  // namespace tv
