// The external transformation command (33191) and the external program
// command (33169).
#include "cad/tools/external/ext_transform.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cad/engine/command_engine.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/drag_constraint.h"
#include "cad/engine/drag_display.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"
#include "common/geometry/geo_measure.h"
#include "cad/tools/external/ext_web_hook.h"
#include "platform/cp932.h"

namespace tv::ext {

namespace {

// Lets outside programs read and change the drawing through files, led by directives in the
// program file itself. ReadDirectives loads them into the shared state m_st; Advance walks them by
// m_st.position and stops where a click or selection is needed, and StepExternalTransform resumes
// the walk from the user's event. At the end of the walk Execute writes the interchange file,
// calls RunProgram and applies the result. Programs with no interchange take the shorter way
// through RunExternalProgram. The exchange kind lives in the engine, and each hook may be unset,
// which the callers test for.
constexpr int kCmdTransform = 33191;
constexpr int kCmdProgram = 33169;
constexpr int kCmdPaste = 32976;
constexpr int kCmdFigureMemory = 33158;
constexpr int kFamilyTransform = 32875;
constexpr int kStrip = 571;
constexpr int kPromptClick = 741;  // "[外部変形] 実行するにはマウスをクリック"
constexpr int kPromptSelect = 742;  // "[外部変形] 図形を個別または選択範囲で指定"
// The kinds that may be picked for a kExchangeJw program; Prompt and Execute use kMaskAll for the
// other exchange kinds.
constexpr int kMaskJw = FIG_LINE | FIG_CIRCLE | FIG_ELLIPSE | FIG_POINT | FIG_TEXT;  // 244
constexpr int kMaskAll = 0x3F0FC;
constexpr int kCriterionAll = 5;

// The flag reports only whether the file opened, so an empty file gives an empty string with true.
// Binary mode keeps line ends and CP932 bytes as they are.
std::string ReadAll(const std::string& path, bool* ok) {
  std::ifstream f(path, std::ios::binary);
  *ok = static_cast<bool>(f);
  if (!f) return {};
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  // The error_code form makes an unreachable path count as no file instead of throwing.
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::string FileNameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// Splits a typed argument line at blanks; double quotes keep blanks.
std::vector<std::string> SplitArguments(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  // The second flag tells an empty quoted argument from no argument: the line "" x gives two
  // arguments, the first of them empty. A quote left open runs to the end of the line.
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

// The text between the letter and the '/' before the last '_', and the
// prefix after that '_', of an option directive.
void SplitOption(const std::string& entry, std::string* prompt, std::string* prefix) {
  const std::size_t under = entry.rfind('_');
  *prefix = under == std::string::npos ? std::string() : entry.substr(under + 1);
  // For "#cWidth/_w" the last '_' is at 8, so the prefix is "w", the end is 7 and the prompt is
  // "Width". Without a '_' the prompt is all that follows the letter and the prefix is empty.
  const std::size_t end = under == std::string::npos || under == 0 ? entry.size() : under - 1;
  *prompt = entry.size() > 2 ? entry.substr(2, end > 2 ? end - 2 : 0) : std::string();
}

}  // namespace

ExtTransformCommands::ExtTransformCommands(CommandEngine& engine, SnapEngine& snap,
                                           DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

const std::vector<int>& ExtTransformCommands::CommandIds() {
  static const std::vector<int> ids{kCmdTransform, kCmdProgram};
  return ids;
}

void ExtTransformCommands::Register(CommandMap& docMap) {
  docMap.On(kCmdTransform, [this] { OnExternalTransform(); });
  docMap.On(kCmdProgram, [this] { OnExternalProgram(); });
  m_engine.Steps().Set(StepId::ExternalTransform,
                       [this](CommandEngine&, int e) { StepExternalTransform(e); });
  // The marks go first, because DrawMarks skips inputs whose kind is -1 and could no longer erase
  // them. The angle is cleared so that it does not bind the drags of later commands.
  m_engine.Hooks().clearExternalTransform = [this] {
    DrawMarks(false);
    for (ExtInput& in : m_st.inputs) in.pickedKind = -1;
    m_st.angleStep = 0;
    m_engine.State().dragConstraints.externalAngle = 0;
  };
}

// Kept in the engine and not in m_st, so that the session's copy file hook can see it too.
int ExtTransformCommands::ExchangeKind() const { return m_engine.nExternalTransformPhase; }
void ExtTransformCommands::SetExchangeKind(int kind) { m_engine.nExternalTransformPhase = kind; }

// Messages are put together in UTF-8 here, while the hook takes CP932.
void ExtTransformCommands::ShowMessageUtf8(const std::string& text) {
  if (m_hooks.message) m_hooks.message(cw::Utf8ToCp932(text));
}

bool ExtTransformCommands::ReadDirectives(const std::string* label) {
  const tagBPOINT corner = m_hooks.paperCorner ? m_hooks.paperCorner() : tagBPOINT{0, 0};
  const ExtReadOutcome r = ReadExtDirectives(m_st, m_st.programPath, label, corner);
  // A failed read leaves kExchangeNone behind. Callers that stay in the command after it must set
  // a kind again, as StepExternalTransform and Execute do.
  SetExchangeKind(r.ok ? r.exchangeKind : kExchangeNone);
  if (!r.ok) {
    ShowMessageUtf8(r.message);
    return false;
  }
  m_title = r.title;
  // A script fetched from the web never names the next program to run.
  if (std::filesystem::path(m_st.programPath).filename() == cw::ext::kDownloadedWebScriptName)
    m_st.nextProgram.clear();
  return true;
}

bool ExtTransformCommands::ChooseProgram() {
  std::string path;
  for (;;) {
    // The same string goes into each round, so the dialog can start from the refused choice. A
    // missing hook counts as cancelled.
    if (!m_hooks.chooseProgram || !m_hooks.chooseProgram(&path)) return false;
    if (ExtProgramKindOf(path) >= 0) break;
    m_engine.Host().Beep();
  }
  if (m_hooks.setProgramPath) m_hooks.setProgramPath(path);
  if (m_hooks.setFileButton) m_hooks.setFileButton(FileNameOf(path));
  // Erased while m_st still holds the inputs that the marks were drawn from.
  DrawMarks(false);
  m_st.programPath = path;
  return ReadDirectives(nullptr);
}

std::string CurrentProgram(const ExtTransformHooks& h) {
  return h.programPath ? h.programPath() : std::string();
}

void ExtTransformCommands::EndAndReset() {
  m_engine.EndCommand(true);
  m_engine.ResetCommand(true);
}

void ExtTransformCommands::OnExternalTransform() {
  // Choosing the command while it runs starts it afresh.
  if (m_engine.nCommand == kCmdTransform) EndAndReset();
  const std::string path = CurrentProgram(m_hooks);
  if (FileExists(path)) {
    m_st.programPath = path;
    // A file that exists but has unusable directives ends here with its message; the file dialog
    // opens only when there is no file.
    if (!ReadDirectives(nullptr)) return;
  } else if (!ChooseProgram()) {
    if (m_engine.nCommand == kCmdTransform) EndAndReset();
    return;
  }
  // Remembered across BeginCommand and set again after it, so that the command runs with the kind
  // just read whatever the start does to the phase.
  const int kind = ExchangeKind();
  if (kind >= kExchangeJw) {
    if (!m_engine.BeginCommand(kCmdTransform, kFamilyTransform)) return;
    SetExchangeKind(kind);
    m_engine.SetCommandPrompt(kPromptClick, 0, 0, 31, 0);
    m_engine.ShowOptionBar(kStrip, 0, 0);
    if (m_hooks.setFileButton) m_hooks.setFileButton(FileNameOf(m_st.programPath));
    StepRef() = kExtStepIdle;
    // Nothing is asked yet: the first directive is evaluated when a click reaches the step
    // routine.
    Prompt();
  } else {
    // Kinds below kExchangeJw need no inputs from the drawing and belong to the other command.
    m_engine.Host().PostCommand(kCmdProgram);
  }
}

void ExtTransformCommands::OnFileButton() {
  if (!ChooseProgram()) return;
  m_engine.Host().PostCommand(ExchangeKind() < kExchangeJw ? kCmdProgram : kCmdTransform);
}

void ExtTransformCommands::OnExternalProgram() {
  m_engine.OnCommandEnd();
  m_st.programPath = CurrentProgram(m_hooks);
  // Only an empty path opens the dialog; a path whose file is gone goes on to ReadDirectives.
  if (m_st.programPath.empty() && !ChooseProgram()) return;
  if (!ReadDirectives(nullptr)) return;
  switch (ExchangeKind()) {
    case kExchangeNone:
      RunExternalProgram();
      break;
    case kExchangeCopyFile:
      // The figure memory takes the selection and an origin, writes the
      // copy file and comes back through RunCopyFileProgram.
      m_engine.Host().SendCommand(kCmdFigureMemory);
      break;
    default:
      OnExternalTransform();
      break;
  }
}

bool ExtTransformCommands::RunProgram(const std::vector<std::string>& args) {
  m_lastArgs = args;
  const int kind = ExtProgramKindOf(m_st.programPath);
  if (kind == kExtKindWeb) {
    const auto& runner = cw::ext::WebRunner();
    if (!runner) {
      ShowMessageUtf8("Web 外部変形は使用できません。");
      return false;
    }
    cw::ext::WebRunRequest r;
    r.programPath = m_st.programPath;
    r.exchangeKind = ExchangeKind();
    r.workDir = std::filesystem::path(m_st.programPath).parent_path().string();
    // Made by the same function as in Execute, so that both sides meet at one file.
    r.interchangePath = ExtInterchangeTextPath(m_st.programPath, ExchangeKind());
    if (ExchangeKind() == kExchangeOwnResult || ExchangeKind() == kExchangeOwnCopy ||
        ExchangeKind() == kExchangeCopyFile)
      r.figurePath = ExtResultFigurePath(m_st.programPath, ExchangeKind(),
                                         m_hooks.copyFilePath ? m_hooks.copyFilePath() : "");
    r.answers = m_st.answers;
    r.showPrompt = [this](const std::string& t) { m_engine.Host().SetMessagePaneText(t); };
    // A web run is not stopped from here, so this keeps answering no.
    r.abortRequested = [] { return false; };
    runner(r);
    return true;
  }
  const ExtRunResult run =
      m_hooks.runProgram ? m_hooks.runProgram(kind, m_st.programPath, args) : ExtRunResult{};
  if (m_hooks.raiseWindow) m_hooks.raiseWindow();
  const int rc = run.status;
  // The one outcome of a started process that lets the callers use its files: it ended by itself
  // with exit code 0.
  if (rc == kExtRunDone && run.exitCode == 0) return true;
  if (rc == kExtRunDone || rc == kExtRunCancelled) {
    // Stopped, failed or crashed: nothing of it is read.
    std::string text = m_st.programPath + " 未実行です。";
    // A cancelled run shows only the first line. A finished one adds the crash text for a negative
    // code or the code itself, then the end of its error output.
    if (rc == kExtRunDone) {
      text += run.exitCode < 0 ? "\nプログラムが異常終了しました。"
                               : "\n終了コード: " + std::to_string(run.exitCode);
      if (!run.errorOutput.empty()) text += "\n" + run.errorOutput;
    }
    ShowMessageUtf8(text);
    return false;
  }
  if (rc == kExtRunNoInterpreter)
    ShowMessageUtf8(m_st.programPath + "\nこの種類のプログラムを実行するインタプリタが設定されていません。");
  else
    ShowMessageUtf8(m_st.programPath + "\nプログラムを起動できませんでした。");
  return false;
}

void ExtTransformCommands::RunExternalProgram() {
  bool ok = false;
  // Read for the dialog's caption and description; an unreadable file also ends here, before the
  // command has begun.
  const std::string content = ReadAll(m_st.programPath, &ok);
  if (!ok) {
    ShowMessageUtf8(m_st.programPath + "\nファイルを開けません。");
    return;
  }
  const int kind = ExtProgramKindOf(m_st.programPath);
  const std::string caption = ExtFirstLine(content);
  const std::string description = ExtProgramDescription(content, kind);
  // Noted before the command starts and ends, because the test for pasting comes after both.
  m_runKind = ExchangeKind();
  m_engine.BeginCommand(kCmdProgram, 0);
  std::string arguments;
  // Without a dialog nothing runs here, whereas Advance takes a missing confirm hook as consent.
  const int answer = m_hooks.confirm ? m_hooks.confirm(caption, description, &arguments)
                                     : kExtDlgCancel;
  if (answer != kExtDlgOk) {
    m_engine.OnCommandEnd();
    return;
  }
  const bool ran = RunProgram(SplitArguments(arguments));
  m_engine.OnCommandEnd();
  // The copy file is pasted only when the program ran over it.
  if (ran && m_runKind == kExchangeCopyFile) m_engine.Host().PostCommand(kCmdPaste);
}

// ---- the step routine ------------------------------------------------------------------------

void ExtTransformCommands::StepExternalTransform(int event) {
  // A reference to the shared step: Advance, Back and Execute change it too, so its value is not
  // the same after a call to them.
  int& step = StepRef();
  const bool view = m_engine.Host().BeginViewDraw();
  if (event == kEventPoint) {
    if (step == kExtStepIdle || step == kExtStepStart) {
      // Only a fresh start empties the box. A program that asks for no selection then gets a zero
      // box and not the one of the run before.
      if (step == kExtStepIdle) m_box = {{0, 0}, {0, 0}};
      step = kExtStepStart;
      m_st.position = 0;
      Advance();
    } else if (step == kExtStepSelect) {
      EndSelection();
    } else if (step >= kExtStepInput0 && step < kExtStepInput0 + kExtInputs) {
      ExtInput& in = m_st.inputs[static_cast<std::size_t>(step - kExtStepInput0)];
      DrawMarks(false);
      // A mask means that the input wants an entity; without one it is a plain point.
      if (in.kindMask != 0) {
        int kind = 0;
        const int index = m_engine.PickEntity(m_engine.State().clickPoint, in.kindMask, &kind);
        // Nothing was hit: the marks come back and the same input waits for another click.
        if (index < 0) {
          DrawMarks(true);
          Prompt();
        } else {
          in.pickedIndex = index;
          // A polyline pick is kept as a line, the kind for which DrawMarks has a pick list.
          in.pickedKind = kind == FIG_POLYLINE ? FIG_LINE : kind;
          in.point = m_engine.State().clickPoint;
          DrawMarks(true);
          Advance();
        }
      } else {
        tagBPOINT p{0, 0};
        Snapped(&p);
        if (m_engine.State().dragMode == 14) {
          // The rubber band's direction step applies to the point.
          tagBPOINT base = m_engine.State().dragBasePoint;
          double length = 0, angle = 0;
          DragConstraint(m_engine, m_sel.temps.Context()).ConstrainDrag(&base, &p, &length, &angle);
        }
        in.point = p;
        // The kind also tells the state of an input: -1 is not given, 0 is a point and above 0 is
        // a picked entity.
        in.pickedKind = 0;
        in.pickedIndex = -1;
        DrawMarks(true);
        Advance();
      }
    } else {
      Prompt();
    }
  } else if (event == kEventBack) {
    if (step == kExtStepIdle) {
      // Before the first click, going back means undoing the last change of the drawing while the
      // command stays active.
      Doc().UndoStep(false);
      const std::string chosen = CurrentProgram(m_hooks);
      // Execute may have moved on to a following program; going back returns to the one the user
      // chose.
      if (!chosen.empty() && m_st.programPath != chosen) {
        m_st.programPath = chosen;
        const int kind = ExchangeKind();
        ReadDirectives(nullptr);
        // This program may be of a kind that the command does not serve, or fail to load; the
        // former kind then stays, because the command is still running.
        if (ExchangeKind() < kExchangeJw) SetExchangeKind(kind);
      }
      Prompt();
    } else if (step == kExtStepSelect) {
      m_sel.lists.ClearAllPicks(true);
      step = kExtStepIdle;
      Prompt();
    } else if (step >= kExtStepInput0 && step < kExtStepInput0 + kExtInputs) {
      DrawMarks(false);
      const int n = step - kExtStepInput0;
      int given = -1;
      // Finds the nearest earlier input that was given, since optional ones may have been left
      // out. With inputs 0 and 2 given and 3 waiting, the search stops at 2 and its directive is
      // asked again.
      for (int i = n - 1; i >= 0; --i)
        if (m_st.inputs[static_cast<std::size_t>(i)].pickedKind >= 0) {
          given = i;
          break;
        }
      if (given >= 0) {
        ExtInput& g = m_st.inputs[static_cast<std::size_t>(given)];
        g.pickedKind = -1;
        m_st.position = g.line;
      } else {
        // Advance left the position one past the waiting directive, so two less is the directive
        // before it: 6 becomes 4.
        m_st.position -= 2;
      }
      DrawMarks(true);
      Advance();
    } else {
      Prompt();
    }
  } else if (event == kEventFinish) {
    if (m_engine.State().selectionEndEnabled == 0) {
      Prompt();
    } else if (step == kExtStepSelect) {
      EndSelection();
    } else if (step >= kExtStepInput0 && step < kExtStepInput0 + kExtInputs) {
      DrawMarks(false);
      for (int i = step - kExtStepInput0; i < kExtInputs; ++i)
        m_st.inputs[static_cast<std::size_t>(i)].pickedKind = -1;
      int highest = -1;
      for (int i = kExtInputs - 1; i >= 0; --i)
        if (m_st.inputs[static_cast<std::size_t>(i)].line >= 0) {
          highest = i;
          break;
        }
      if (highest >= 0) m_st.position = m_st.inputs[static_cast<std::size_t>(highest)].line + 1;
      DrawMarks(true);
      Advance();
    } else {
      Prompt();
    }
  } else {
    Prompt();
  }
  // Ended only when it was begun here, and reached by each branch above because none returns.
  if (view) m_engine.Host().EndViewDraw();
}

void ExtTransformCommands::Reset() {
  m_sel.lists.ClearAllPicks(true);
  DrawMarks(false);
  // After the marks are erased, since DrawMarks needs these kinds to find them.
  for (ExtInput& in : m_st.inputs) in.pickedKind = -1;
  Prompt();
}

void ExtTransformCommands::EndSelection() {
  // An empty selection cannot be ended; the user is asked again.
  if (!m_sel.lists.HasPickedEntities()) {
    Prompt();
    return;
  }
  // This pass over the picks comes first because the box is taken from the document's extents
  // right after it.
  m_sel.ForEachPicked(0, 0);
  m_box = {Doc().m_ExtMin, Doc().m_ExtMax};
  GeoExtendLineBothEnds(&m_box.p1, &m_box.p2, 0.05);
  Advance();
}

void ExtTransformCommands::Advance() {
  int& step = StepRef();
  // Each pass either waits for the user or moves the position on; the
  // bound only guards against a list that loops.
  for (int guard = 0; guard < 10000; ++guard) {
    // The dialogs below run inside this loop, and the command may have ended in the meantime.
    if (m_engine.nCommand != kCmdTransform) return;
    // The list ran out without reaching execution, so everything given is dropped and the command
    // waits for a click.
    if (!NextExtDirective(m_st, &step)) {
      step = kExtStepIdle;
      Reset();
      return;
    }
    if (step == kExtStepSkip) continue;
    // From here on the position is one past the directive being handled; the steps back by two
    // count on that.
    ++m_st.position;
    if (step == kExtStepSelect) {
      Reset();
      return;
    }
    if (step == kExtStepMenu) {
      int index = 0;
      const int a = m_hooks.askChoice ? m_hooks.askChoice(m_st.promptText, &index) : kExtDlgCancel;
      if (a == kExtDlgOk) {
        // The first entry has index 0 and leads to the label "#:1".
        const std::string label = "#:" + std::to_string(index + 1);
        const int kind = ExchangeKind();
        if (!ReadDirectives(&label)) return;
        // The part behind a label may name no exchange kind; the one read before the menu then
        // stays in force.
        if (ExchangeKind() == kExchangeNone) SetExchangeKind(kind);
        continue;
      }
      // Quit ends the whole command, while a plain cancel only returns to waiting for a click.
      if (a == kExtDlgQuit) {
        m_engine.OnCommandEnd();
        return;
      }
      step = kExtStepIdle;
      Prompt();
      return;
    }
    if (step >= kExtStepInput0 && step < kExtStepInput0 + kExtInputs) {
      Prompt();
      return;
    }
    if (step >= kExtStepText0 && step < kExtStepChoice0) {
      const std::string& e = m_st.promptText;
      std::string prompt, prefix;
      SplitOption(e, &prompt, &prefix);
      m_engine.Host().SetMessagePaneText(prompt);
      // The letter after '#' picks the dialog: 'c' and 'f' ask for text, the others for a file.
      const char letter = e.size() > 1 ? e[1] : 'c';
      if (letter == 'c' || letter == 'f') {
        std::string answer;
        const int a = m_hooks.askText ? m_hooks.askText(prompt, letter == 'f', &answer)
                                      : kExtDlgCancel;
        if (a == kExtDlgOk) {
          // An empty answer is stored too, without its prefix, so that there is one entry for each
          // question and Back can count them. With the prefix "w" the answer "30" becomes "w30".
          m_st.answers.push_back(answer.empty() ? std::string() : prefix + answer);
          continue;
        }
        if (a == kExtDlgQuit) {
          m_engine.OnCommandEnd();
          return;
        }
        Back();
        return;
      }
      std::string path;
      if (m_hooks.askFile && m_hooks.askFile(letter == 's', &path)) {
        // The dialog gives UTF-8, but program arguments are kept in CP932 until they are passed
        // on.
        m_st.answers.push_back(path.empty() ? std::string() : prefix + cw::Utf8ToCp932(path));
        continue;
      }
      Back();
      return;
    }
    if (step >= kExtStepChoice0 && step < kExtStepConfirm) {
      std::string text, prefix;
      SplitOption(m_st.promptText, &text, &prefix);
      int index = 0;
      const int a = m_hooks.askChoice ? m_hooks.askChoice(text, &index) : kExtDlgCancel;
      if (a == kExtDlgOk) {
        // With the prefix "m" the second entry, index 1, gives "m2".
        m_st.answers.push_back(prefix + std::to_string(index + 1));
        continue;
      }
      if (a == kExtDlgQuit) {
        m_engine.OnCommandEnd();
        return;
      }
      Back();
      return;
    }
    if (step == kExtStepConfirm) {
      std::string arguments = BuildExtArguments(m_st);
      const int a = m_hooks.confirm ? m_hooks.confirm(m_title, m_st.optionTexts, &arguments)
                                    : kExtDlgOk;
      if (a == kExtDlgOk) continue;
      // Back removes an answer only at a text or choice step, so the last one is taken off here
      // before its question comes up again.
      if (!m_st.answers.empty()) m_st.answers.pop_back();
      Back();
      return;
    }
    if (step == kExtStepExecute) {
      Execute();
      return;
    }
  }
}

void ExtTransformCommands::Back() {
  int& step = StepRef();
  // The number of the open question counted from 0, or -1 at other steps, where no answer is
  // removed.
  int number = -1;
  if (step >= kExtStepText0 && step < kExtStepChoice0) number = step - kExtStepText0;
  else if (step >= kExtStepChoice0 && step < kExtStepConfirm) number = step - kExtStepChoice0;
  const int answers = static_cast<int>(m_st.answers.size());
  // At question 2 with two answers stored, the second goes, because question 1 is about to be
  // asked again. With fewer answers than questions passed, nothing is removed.
  if (number >= 0 && answers >= number && answers > 0) m_st.answers.pop_back();
  // The position is one past the current directive, so this is the one before it, held at the
  // start of the list.
  m_st.position -= 2;
  if (m_st.position < 0) m_st.position = 0;
  if (!NextExtDirective(m_st, &step)) {
    step = kExtStepIdle;
    Reset();
    return;
  }
  if (step == kExtStepSelect || step == kExtStepSkip) {
    if (step == kExtStepSkip) {
      // The selection was skipped: back to the start.
      step = kExtStepIdle;
      m_st.position = 0;
      Reset();
      return;
    }
    // This branch waits for the user without going through Advance, so it steps past the directive
    // itself.
    ++m_st.position;
    Reset();
    return;
  }
  if (step >= kExtStepInput0 && step < kExtStepInput0 + kExtInputs) {
    ++m_st.position;
    DrawMarks(false);
    // Forgets the latest input given, counted from the one returned to, so that it can be entered
    // again.
    for (int i = step - kExtStepInput0; i >= 0; --i) {
      ExtInput& in = m_st.inputs[static_cast<std::size_t>(i)];
      if (in.pickedKind >= 0) {
        in.pickedKind = -1;
        break;
      }
    }
    DrawMarks(true);
    Prompt();
    return;
  }
  // An option dialog again: evaluate it once more.
  Advance();
}

void ExtTransformCommands::Execute() {
  int& step = StepRef();
  // A local copy, because reading a following program below changes the kind in the engine.
  const int kind = ExchangeKind();
  // This kind takes the selection from the whole drawing without asking. The user's area mode is
  // replaced for this one call and put back.
  if (m_st.selectionKind == 4) {
    const int mask = kind == kExchangeJw ? kMaskJw : kMaskAll;
    SelectionSettings& s = m_sel.Settings();
    const int saved = s.nAreaMode;
    s.nAreaMode = kCriterionAll;
    m_sel.SelectInArea(mask, nullptr, nullptr);
    s.nAreaMode = saved;
    // In a drawing with nothing to pick the box keeps its former value and takes no extents.
    if (m_sel.lists.HasPickedEntities()) {
      m_sel.ForEachPicked(0, 0);
      m_box = {Doc().m_ExtMin, Doc().m_ExtMax};
    }
  }
  // The interchange text.
  ExtWriteInput w;
  w.doc = &Doc();
  // The text is built from pointers to the live picks and state, so it must be written before
  // either is cleared below.
  w.picks = &m_sel.lists;
  w.state = &m_st;
  w.exchangeKind = kind;
  w.axisAngle = m_hooks.axisAngle ? m_hooks.axisAngle() : AxisAngle();
  w.selectionBox = m_box;
  w.currentTextFormat = m_hooks.currentTextFormat ? m_hooks.currentTextFormat() : 0;
  if (m_hooks.jwSettings) w.jw = m_hooks.jwSettings();
  const std::string textPath = ExtInterchangeTextPath(m_st.programPath, kind);
  const std::string copyFile = m_hooks.copyFilePath ? m_hooks.copyFilePath() : std::string();
  const std::string figurePath = ExtResultFigurePath(m_st.programPath, kind, copyFile);
  std::string error;
  bool written = WriteExtFile(textPath, BuildExtInterchange(w), &error);
  if (written && (kind == kExchangeOwnResult || kind == kExchangeOwnCopy)) {
    // The figures are written relative to input 0's point, the same point that brings them back
    // below.
    written = m_hooks.writeFigureFile && m_hooks.writeFigureFile(figurePath, m_st.inputs[0].point);
    // The hook tells only success or failure, so the message names the file.
    if (!written) error = figurePath;
  }
  bool ran = false;
  if (!written) {
    // Without a fresh interchange text the program's answer could be an
    // old one: nothing runs.
    ShowMessageUtf8(error + "\nファイルに書き込めません。");
  } else {
    std::vector<std::string> args = BuildExtArgumentList(m_st);
    ran = RunProgram(args);
  }
  // Done before the result is applied, because a mark finds its entity by index and the result may
  // delete it. The picks themselves stay until later, since the result may ask to delete the
  // picked figures.
  DrawMarks(false);
  for (ExtInput& in : m_st.inputs) in.pickedKind = -1;

  // The result.
  bool paste = false;
  if (ran) {
    bool ok = false;
    // The program answers in the same file that it was given.
    const std::string content = ReadAll(textPath, &ok);
    if (!ok) {
      ShowMessageUtf8(textPath + "\nファイルを開けません。");
    } else {
      // Open over both the text result and the placed figures, so that they belong to one undo
      // step.
      UndoStepGuard undo(Doc());
      ExtResultHooks rh;
      rh.deletePicked = m_hooks.deletePicked;
      rh.message = m_hooks.message;
      rh.applyPaper = m_hooks.applyPaper;
      rh.resultPath = textPath;
      const ExtResultOutcome r =
          ApplyExtResult(content, Doc(), m_st, kind, w.currentTextFormat, m_st.programPath, w.jw,
                         rh);
      std::error_code ec;
      // A refused result stays for the user to look at.
      if (!m_st.debug && !r.refused) std::filesystem::remove(textPath, ec);
      if (!r.aborted) {
        // Only noted here; the paste starts after the clean-up, once the step is idle again.
        if (r.paste) {
          paste = true;
        } else if (kind == kExchangeOwnResult || kind == kExchangeOwnCopy) {
          // Clearing the inputs reset only their kinds, so the point is still the one used for
          // writing.
          if (m_hooks.placeFigureFile) m_hooks.placeFigureFile(figurePath, m_st.inputs[0].point);
          // Only an own result file is removed. For kExchangeOwnCopy the file stays on disk, as it
          // does in debug mode.
          if (kind == kExchangeOwnResult && !m_st.debug) std::filesystem::remove(figurePath, ec);
        }
      }
    }
    if (m_hooks.layersChanged) m_hooks.layersChanged();
  }
  m_sel.lists.ClearAllPicks(true);
  // Answers of this run must not stand before those of the next one.
  m_st.answers.clear();
  if (!m_st.nextProgram.empty()) {
    std::filesystem::path next(m_st.nextProgram);
    // A relative name counts from the folder of the program that named it: "b.bat" named by
    // "/work/a.bat" becomes "/work/b.bat".
    if (next.is_relative()) next = std::filesystem::path(m_st.programPath).parent_path() / next;
    m_st.programPath = next.string();
    const int keep = kind;
    ReadDirectives(nullptr);
    // The command goes on with the former kind if the following program has none that it can
    // serve.
    if (ExchangeKind() < kExchangeJw) SetExchangeKind(keep);
    m_st.nextProgram.clear();
  }
  if (paste) {
    step = kExtStepIdle;
    // Posted and not called, so that this routine has returned before the paste takes over.
    m_engine.Host().PostCommand(kCmdPaste);
    return;
  }
  step = kExtStepIdle;
  Prompt();
}

// ---- prompts and marks -------------------------------------------------------------------

void ExtTransformCommands::Prompt() {
  const int step = StepRef();
  auto label = [&](const std::string& t) {
    if (m_hooks.setLabel) m_hooks.setLabel(t);
  };
  if (step == kExtStepIdle) {
    label(m_title);
    m_engine.SetCommandPrompt(kPromptClick, 0, 0, 31, 0);
    return;
  }
  if (step == kExtStepSelect) {
    label(m_st.titleText);
    m_engine.SetCommandPrompt(kPromptSelect, 0, 0, 13, 1);
    // "#g1" selects over all layer groups, else only in the current one
    // (the end of the command puts all groups back).
    m_engine.State().areaSelectionState = m_st.allGroups ? 1 : 0;
    const int kind = ExchangeKind();
    SelectionSettings& s = m_sel.Settings();
    // Kinds 1 and 2 serve directly as the area mode; kind 3 uses mode 1 but limits the picks to
    // texts.
    if (m_st.selectionKind == 1 || m_st.selectionKind == 2) {
      m_engine.SetPickKindMask(kind == kExchangeJw ? kMaskJw : kMaskAll);
      s.nAreaMode = m_st.selectionKind;
    } else if (m_st.selectionKind == 3) {
      m_engine.SetPickKindMask(FIG_TEXT);
      s.nAreaMode = 1;
    }
    return;
  }
  if (step >= kExtStepInput0 && step < kExtStepInput0 + kExtInputs) {
    label(std::string());
    const int n = step - kExtStepInput0;
    const ExtInput& in = m_st.inputs[static_cast<std::size_t>(n)];
    // The drag picture depends on the inputs so far: 11 when no band applies, 13 for an entity, 14
    // for a band from the last point and 22 when a first point is needed too.
    int drag = 11;
    m_st.angleStep = 0;
    if (in.kindMask != 0) {
      drag = 13;
    } else {
      int base = -1;
      // Looks for the latest input given as a point; picked entities between are passed over.
      for (int i = n - 1; i >= 0; --i)
        if (m_st.inputs[static_cast<std::size_t>(i)].pickedKind == 0) {
          base = i;
          break;
        }
      // Only a type of a single character ties the next point to this one by a band.
      if (base >= 0 && m_st.inputs[static_cast<std::size_t>(base)].type.size() == 1) {
        const ExtInput& b = m_st.inputs[static_cast<std::size_t>(base)];
        drag = 14;
        m_engine.State().dragBasePoint = b.point;
        // For "/" and "<" the band moves in angle steps of 15; otherwise the direction is free.
        m_st.angleStep = (b.type == "/" || b.type == "<") ? 15.0 : 0.0;
        if (b.type == "+" || b.type == "<") {
          int first = base;
          // Walks back through the unbroken run of "+" and "<" points to where it began. With
          // inputs 0 to 2 of type "+" and input 3 waiting, the base is 2 and the first is 0, so
          // the drag shows both. After a single point the two are the same and the plain band
          // stays.
          for (int i = base - 1; i >= 0; --i) {
            const ExtInput& p = m_st.inputs[static_cast<std::size_t>(i)];
            if (p.pickedKind != 0 || (p.type != "+" && p.type != "<")) break;
            first = i;
          }
          if (first != base) {
            drag = 22;
            if (m_hooks.dragFields)
              m_hooks.dragFields->refPoint = m_st.inputs[static_cast<std::size_t>(first)].point;
          }
        }
      }
    }
    // Set for each input, also to 0, so that the step of an earlier input does not last.
    m_engine.State().dragConstraints.externalAngle = m_st.angleStep;
    m_engine.SetCommandPrompt(-1, 0, 0, drag, in.optional);
    m_engine.Host().SetMessagePaneText(m_st.promptText);
    return;
  }
  label(std::string());
}

// Shows or hides what the current inputs call for. Hiding works from the same values as showing,
// so call it with false before an input changes and with true afterwards; otherwise old marks stay
// on the screen.
void ExtTransformCommands::DrawMarks(bool show) {
  PickLists& L = m_sel.lists;
  auto segment = [&](const tagBPOINT& a, const tagBPOINT& b) {
    tagPICKLINE it;
    it.kind = 0;
    // No entity of the drawing stands behind this line, so it carries its own end points.
    it.index = -1;
    it.line = {a, b};
    it.own = 1;
    if (show) L.lines.Show(it);
    else L.lines.Hide(it);
  };
  auto entity = [&](int kind, int index) {
    // An entity that is no longer live gets no mark, so an outdated index does no harm.
    if (!ExtLiveHead(Doc(), kind, index)) return;
    auto toggle = [&](auto& list) {
      const auto it = list.Make(kind, index);
      show ? list.Show(it) : list.Hide(it);
    };
    switch (kind) {
      case FIG_LINE:
        toggle(L.lines);
        break;
      case FIG_CIRCLE:
        toggle(L.circles);
        break;
      case FIG_ELLIPSE:
        toggle(L.ellipses);
        break;
      case FIG_TEXT:
        toggle(L.texts);
        break;
      default:
        break;
    }
  };
  auto polygonal = [](const ExtInput& in) { return in.type == "+" || in.type == "<"; };
  int firstPolygon = -1, lastPolygon = -1;
  for (int n = 0; n < kExtInputs; ++n) {
    const ExtInput& in = m_st.inputs[static_cast<std::size_t>(n)];
    if (in.pickedKind < 0) continue;
    L.DrawPickMark(in.point, show, 0);
    if (in.pickedKind > 0 && in.pickedIndex >= 0) entity(in.pickedKind, in.pickedIndex);
    if (in.type.size() == 1 && in.pickedKind == 0) {
      // Joins the point to the next one given, across inputs that were left out or are entities.
      for (int m = n + 1; m < kExtInputs; ++m) {
        const ExtInput& next = m_st.inputs[static_cast<std::size_t>(m)];
        if (next.pickedKind == 0) {
          segment(in.point, next.point);
          break;
        }
      }
    }
    if (polygonal(in) && in.pickedKind == 0) {
      if (firstPolygon < 0) firstPolygon = n;
      lastPolygon = n;
    }
  }
  // Draws the closing side: points 0 to 3 already have 0-1, 1-2 and 2-3, and this adds 0-3.
  if (firstPolygon >= 0 && lastPolygon > firstPolygon)
    segment(m_st.inputs[static_cast<std::size_t>(firstPolygon)].point,
            m_st.inputs[static_cast<std::size_t>(lastPolygon)].point);
}

}  // namespace tv::ext
