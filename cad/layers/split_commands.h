#pragma once
// The split display's commands: "レイヤ分割表示" (33000, running as 33198),
// "レイヤグループ分割表示" (33100, as 33197) and "部分図分割表示" (33435, as
// 33437) with their step routines, "名称の変更" (33266) on the picked
// tile, the split display's delete (33482 reaches RunStep(-1) through the
// delete commands' hook), and the move, copy and delete of partial
// drawings' contents.
//
// A tile click picks the source, then the destination; "実行" (or the
// right button) moves or copies the source's entities onto the
// destination; the delete empties the source.  Layers and groups go
// through LayerOps (layer_ops.h) with the choices of ProgramSettings::layerOps; none
// of the operations can be undone, so each asks first and clears the undo
// log when done.
//
// The view (or a test) shows the tiles: hooks.setSplitDisplay starts and
// ends it, hooks.highlight redraws one tile's label.  The first item of
// the page lives where BindFirst puts it (the view's navigator pages it).
//
//   SplitDisplayCommands split(engine, layerOps);
//   split.Register(docCommands);
//   split.TileClicked(tile);   // the view's click on a tile

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cad/layers/split_display.h"

namespace tv {

class CommandEngine;
class CommandMap;
class CDrawDoc;
class LayerOps;
struct CmdUI;

// Command ids.
inline constexpr int kCmdLayerSplitDisplay = 33000;
inline constexpr int kCmdLayerGroupSplitDisplay = 33100;
inline constexpr int kCmdPartialDrawingSplitDisplay = 33435;
inline constexpr int kCmdRunLayerSplit = 33198;
inline constexpr int kCmdRunLayerGroupSplit = 33197;
inline constexpr int kCmdRunPartialDrawingSplit = 33437;
inline constexpr int kCmdRenameSplitItem = 33266;

// Option-bar controls of strips 551 and 676.
inline constexpr int kIdcSplitSource = 1539;
inline constexpr int kIdcSplitDest = 1540;
inline constexpr int kIdcSplitExecute = 1543;

struct SplitDisplayHooks {
  // The view shows the tiles of a mode (0: the drawing again): the label
  // font made or dropped, the vertical scroll bar set up, a redraw.
  std::function<void(int mode)> setSplitDisplay;
  // Redraws one item's label (SplitTileRenderer::HighlightItem's how).
  std::function<void(int item, int how)> highlight;
  // The option bar: a control's text (CP932) and whether it is shown.
  std::function<void(int id, const std::string& text)> setItemText;
  std::function<void(int id, bool show)> showItem;
  // The strip's move/copy radios and name lists into the program's layerOps (read
  // before every step and handler), and those choices into the strip's
  // values before it is built.
  std::function<void()> takeOptions;
  std::function<void()> presetOptions;
  // `CDivSubfigDlg`: the question (CP932) with "部分図も削除する" checked
  // as *check comes in; true for "はい" with the check as left.  Unset: the
  // plain Yes/No question of LayerOps.
  std::function<bool(const std::string& text, bool* check)> askWithSubfigCheck;
  // "レイヤ名" (526) over a layer's short and full names; true on OK.
  std::function<bool(std::string* shortName, std::string* longName)> renameLayer;
  // "レイヤグループ名" (525) with a caption string id (0: the dialog's own;
  // 555 "部分図名" for partial drawings) and the most bytes; true on OK.
  std::function<bool(int captionId, int maxBytes, std::string* name)> renameName;
};

class SplitDisplayCommands {
 public:
  SplitDisplayCommands(CommandEngine& engine, LayerOps& ops);
  SplitDisplayCommands(const SplitDisplayCommands&) = delete;
  SplitDisplayCommands& operator=(const SplitDisplayCommands&) = delete;

  SplitDisplayHooks& Hooks() { return m_hooks; }
  // The handlers into the document's map and the step routines into the
  // engine (RegisterSteps alone: the routines).
  std::size_t Register(CommandMap& docMap);
  void RegisterSteps();
  static const std::vector<int>& CommandIds();

  // ---- state ----------------------------------------------------------------------------
  // The mode shown: 0 unless the host shows a split display.
  int Mode() const;
  // The mode as last set, whether or not the host still shows it (the
  // view's own record of what it shows).
  int RawMode() const { return m_mode; }
  // The view shows a mode now, or left the split display (0: another
  // command began, the engine was reset).
  void SetShownMode(int mode) { m_mode = mode; }
  SplitView View() const { return {Mode(), First()}; }
  // The step and the picked items of the mode shown.
  SplitPicks Picks() const;
  int First() const { return *m_first; }
  void SetFirst(int first) { *m_first = first; }
  // Where the first item lives (null: the commands' own).
  void BindFirst(int* first) { m_first = first ? first : &m_ownFirst; }
  // The tile of the last click.
  int Tile() const { return m_tile; }
  // The partial drawings picked (indices; -1 none).
  int sourceSubfig = -1;
  int destSubfig = -1;

  // ---- commands -------------------------------------------------------------------------
  void OnLayerSplitDisplay();
  void OnLayerGroupSplitDisplay();
  void OnPartialDrawingSplitDisplay();
  void OnUpdateSplitDisplay(CmdUI& ui, int mode) const;
  void OnRenameSplitItem();
  // A click on a tile: the tile is stored and the running split command's
  // step routine gets event 1.
  void TileClicked(int tile);
  // The running split command's step routine with an event (-1 delete,
  // -10 execute, 0 back); nothing without a split display.
  void RunStep(int event);
  bool CanPage() const;

  void StepLayerSplitDisplay(int event);
  void StepLayerGroupSplitDisplay(int event);
  void StepPartialDrawingSplitDisplay(int event);

  // Moves or copies partial drawing source's entities onto dest after
  // question 890 (false on No); with "部分図も削除する" dest takes the
  // source's name and the source is deleted.
  bool MoveCopyPartialDrawing(int source, int dest);
  // Deletes partial drawing source's entities after question 891 (false on
  // No); with "部分図も削除する" the partial drawing too.
  bool DeletePartialDrawingContents(int source);

 private:
  CDrawDoc& Doc();
  const CDrawDoc& Doc() const;
  void Start(int mode);
  void TakeOptions();
  int& Step();
  void Highlight(int item, int how);
  void SetText(int id, const std::string& text);
  // The prompt of the step, the edits emptied in step 1, "実行" only in 3.
  void AfterStep(int mode);
  // Source and destination of the shown mode.
  int& SourceOf(int mode);
  int& DestOf(int mode);
  std::string ItemText(int mode, int item) const;
  // The common steps of the three routines over an item already checked.
  void StepItems(int mode, int event, int item, bool checkEditable);
  bool Execute(int mode);
  bool DeleteSource(int mode);
  void UnbindScaleAreas(int subfig);

  CommandEngine& m_engine;
  LayerOps& m_ops;
  SplitDisplayHooks m_hooks;
  int m_mode = SPLIT_NONE;
  int m_ownFirst = 0;
  int* m_first = &m_ownFirst;
  int m_tile = -1;
};

}  // namespace tv
