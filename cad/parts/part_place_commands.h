#pragma once
// The commands that place a figure file into the drawing: Open part
// ("部品を開く", a ".pt" figure text or a Jw_cad part ".jwk"/".jws") and
// Paste figures ("図形貼り付け", the copy file).  While the cursor moves,
// the file's figures follow it as drag figures; each click places them with
// the placement settings of part_placement.h (one undo step per click) and
// the command stays active for the next one.
//
//   PartPlaceCommands parts(engine, snap, selection);
//   parts.Register(docCommands);
//   parts.Hooks().choosePartFile = [](bool fullPreview) { … };

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cad/engine/command_set.h"
#include "cad/parts/part_placement.h"

namespace tv {

struct DragDisplayFields;

class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;
class CDrawDoc;

// Prompts and the status warning of the two commands.
inline constexpr int kPromptPlacePart = 593;  // "[部品配置] 部品の配置位置を指定"
inline constexpr int kPromptPasteFigures = 743;  // "図形のコピー位置を指定"
inline constexpr int kStatusPartFailed = 592;  // "×部品"

// How a figure file is read (the modes of the figure text reader).
inline constexpr int kReadPlaceNewStep = 1;  // into the drawing, a new undo step
inline constexpr int kReadPlaceJoin = 0;  // into the drawing, joining the open step
inline constexpr int kReadDragFull = -10;  // into the drag figures, every kind
inline constexpr int kReadDragLight = -11;  // lines and arcs only

// What the placing commands ask of the outside.  Each has a default.
struct PartPlaceHooks {
  // The part dialog: chooses the part file (PartPath, PartName,
  // PartFileKind of the part settings, via SetPartFile) and the settings;
  // true on OK.
  // Default: false (no dialog: the command ends).
  std::function<bool(bool fullPreview)> choosePartFile;
  // The placement options dialog ("..."); true on OK.  Default: false.
  std::function<bool()> partOptionsDialog;
  // The Jw_cad part readers (kind kPartFileJwk or kPartFileJws) into the
  // document (mode 0/1) or, for the drag (mode -10/-11), into the part
  // import work they keep; false when the file could not be read.
  // Default: none (a message says so).
  std::function<bool(CDrawDoc& doc, int kind, const std::string& path, int mode)> readJwPart;
  // Draws the Jw_cad part the last drag read at the placer's placement
  // (detailed: everything, else lines, arcs and arrows).  Default: none
  // (nothing is dragged).
  std::function<void(DrawContext* dc, const PartPlacer& placer, bool detailed)> drawJwPart;
  // Reads a figure text file (the ".pt" reader) in the given mode, with
  // this placement.  Default: the figure text reader of cad/parts.
  std::function<void(CDrawDoc& doc, const std::string& path, int mode, PartPlacer& placer)>
      readFigureText;
  // The option bar's values into the settings.  Default: nothing.
  std::function<void()> takeOptions;
  // The option bar shows the settings again (part name button, factors,
  // angle, reference position).  Default: nothing.
  std::function<void()> refreshOptions;
  // After finishing (right button): the command to run next (the copy
  // commands' re-run id), sent to the main window.  Default: nothing.
  std::function<void(int command)> postCommand;
  // The drag display's fields: with the figure drag off (PartFigureDrag
  // 0) the drag is the box of the part's extents kept there.  Null: the
  // figures are dragged always.
  DragDisplayFields* dragFields = nullptr;
};

class PartPlaceCommands : public CommandSet {
 public:
  PartPlaceCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);
  ~PartPlaceCommands();

  PartPlaceHooks& Hooks() { return m_hooks; }
  PartPlacer& Placer() { return m_placer; }

  // The handlers into the document's map by the handler names of the
  // command table, the step routine into the engine, and the placement
  // into the drag figures.  Returns how many handlers were registered.
  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  void OnOpenPart();
  void OnPasteFigures();
  // Events 1 (point), 0 (back), -10 (finish).
  void StepPlaceFigureFile(int event);
  // Reads the remembered part (or the copy file while pasting) into the
  // drag figures; returns the drag kind for the prompt.
  int LoadPartForPlacement(bool fullOutline);
  // The part dialog (fullPreview: it previews every kind, handed to the
  // hook); true on OK.
  bool ChoosePartFile(bool fullPreview);

  // ---- option-bar callbacks ----
  // The part name button: the dialog, then the drag figures read again.
  void OnPartNameButton();
  // "...": the placement options dialog.
  void OnPartOptions();
  // "原点": the reference position steps -1, 0, …, 8, -1.
  void StepRefPosition();
  // "□" (the popup) and the bar's other controls: a setting changed.
  void SetRefPosition(int position);
  void SettingsChanged();
  // The drag figures follow the settings again (no option-bar refresh).
  void RefreshDrag();
  // The part name button's text: the part name and, for a ".pt" file, a
  // blank and its scale.
  std::string PartButtonText() const;

  // The copy-type command to run again after a finish (0: none).
  int rerunCommand = 0;

 private:
  // The program's part settings.
  PartSettings& Part();
  const PartSettings& Part() const;
  void TakeOptions() {
    if (m_hooks.takeOptions) m_hooks.takeOptions();
  }
  void ReadFile(const std::string& path, int mode);
  void PrepareDrag();
  bool DragsBox() const;
  void InstallDragPlacement();

  PartPlaceHooks m_hooks;
  PartPlacer m_placer;
  int m_dragKind = 20;
  bool m_dragDetailed = true;  // the last drag read was the full one
  bool m_pasting = false;
};

}  // namespace tv
