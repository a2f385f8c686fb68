#pragma once
// 範囲を指定して印刷: the part of the drawing to print, picked by two
// corners or by placing the frame of a paper size with one click (its
// anchor on the clicked point).  The picked range replaces the paper as the
// printed window until range printing is switched off; finishing the pick
// (right button, "印刷") prints it.
//
//   PrintAreaCommands area(engine, snap, selection);
//   area.Register(docCommands);

#include <cstddef>
#include <functional>
#include <vector>

#include "cad/engine/command_set.h"
#include "common/geometry/geo.h"

namespace tv {

class CommandMap;

// How the range is picked (the program's settings, kept while it runs).
struct PrintAreaSettings {
  bool byCorners = false;  // two corners, else a paper frame
  int paper = -1;  // paper index of the frame (-1 until first used)
  int anchor = 0;  // 0-8: which point of the frame sits on the click
};

// The drawing's range: whether printing is of a range, whether one is
// picked, and the picked rectangle (lower-left, upper-right) with its
// closed outline.
struct PrintRange {
  bool on = false;
  bool picked = false;
  tagBPOINT lo{0, 0}, hi{0, 0};
  tagBPOINT outline[5]{};
};

struct PrintAreaHooks {
  // The option bar's current values into the settings (check 1523, the
  // anchor 1388).
  std::function<void(PrintAreaSettings&)> takeOptions;
  // The frame the paper-frame drag shows: its size and anchor.
  std::function<void(double width, double height, int anchor)> setFrame;
  // Prints the picked range with the print dialog.
  std::function<void()> print;
  // The range's item "印刷" (1794) shown or hidden.
  std::function<void(bool)> showPrintItem;
};

// The frame's paper index the first time: the drawing's paper when below
// 20, else 0; a paper already chosen stays.
void PrintInitAreaPaper(PrintAreaSettings& s, int paper);

class PrintAreaCommands : public CommandSet {
 public:
  PrintAreaCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  PrintAreaHooks& Hooks() { return m_hooks; }
  PrintAreaSettings& Settings() { return m_settings; }
  PrintRange& Range() { return m_range; }

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // Starts the pick (the sheet's OK with range printing on, and again
  // after every print of a range).
  void BeginPrintArea();
  // After the option bar changed a setting: back to the first step.
  void RestartPrintArea();
  void StepPrintArea(int event);

 private:
  void TakeOptions();
  void Prompt();
  void ShowRange();
  void EraseRange();

  PrintAreaHooks m_hooks;
  PrintAreaSettings m_settings;
  PrintRange m_range;
  tagBPOINT m_first{0, 0};
};

}  // namespace tv
