#pragma once
// Figure memory and alignment, two commands of the figure family:
// "図形記憶" (and its rectangle form "矩形図形記憶") writes the picked
// entities with an origin to the copy file, from where paste and the
// external transformation read them; "図形揃え" lines groups and parts up
// with a reference group or part, moving them (位置揃え) or scaling them
// about their own box centre (幅揃え, 高さ揃え).
//
// The copy file is written by the figure-text writer, given as a hook;
// without it the two figure-memory commands are disabled.
//
// The alignment moves one group or part at a time through the transform
// engine's link filter, chaining the new-step flag, inside one undo step.
//
//   AlignCommands align(engine, snap, selection, transform);
//   align.Register(docCommands);

#include <cstddef>
#include <functional>
#include <vector>

#include "cad/engine/command_set.h"
#include "common/geometry/geo.h"
#include "common/geometry/geo_matrix.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SelectionTransform;
class SnapEngine;
struct OptionValues;

// The option values the commands read (fields of the program's
// OptionValues): nAlignMode, bar 587 "方法": 0 位置揃え (position), 1 幅揃え
// (width), 2 高さ揃え (height); nFigureAlign, the position method of button
// 1391: 0 上揃え, 1 左揃え, 2 下揃え, 3 右揃え, 4 縦中央揃え, 5 横中央揃え;
// nFigureMemoryKind, bar 660: 0 "図形", 1 "矩形".

// A bounding box.
struct AlignBox {
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

// The displacement that lines box up with ref by a position method (the
// other coordinate is 0); a method outside 0-5 gives none.
tagBPOINT AlignOffset(const AlignBox& ref, const AlignBox& box, int method);
// The same by the option values' position method (nFigureAlign).
tagBPOINT AlignOffset(const AlignBox& ref, const AlignBox& box, const OptionValues& options);
// The transform that aligns box with ref in a mode (0 position by method,
// 1 width, 2 height: a scaling about box's centre).  False when there is
// nothing to do: a zero displacement, a factor of 1, or a width (height)
// alignment of a box without width (height), which cannot be scaled.
bool AlignTransform(int mode, int method, const AlignBox& ref, const AlignBox& box,
                    tagGEOMATRIX* out);

struct AlignCommandHooks {
  // Reads the option bar into the program's option values.
  std::function<void()> takeOptions;
  // Writes the picked entities to the copy file with the origin (the
  // figure-text writer); false when the file could not be written.
  // Unset: the figure-memory commands are disabled.
  std::function<bool(const tagBPOINT& origin)> writeCopyFile;
};

class AlignCommands : public CommandSet {
 public:
  AlignCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection,
                SelectionTransform& transform);

  AlignCommandHooks& Hooks() { return m_hooks; }

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  void OnFigureMemory();
  void StepFigureMemory(int event);
  void OnRectFigureMemory();
  void StepRectFigureMemory(int event);
  void OnAlignFigures();
  void StepAlignFigures(int event);

  // The box of the picked members of link (all picks for link 0), without
  // any widening; false when nothing of it is picked.
  bool PickedBox(int link, AlignBox* out);
  // Aligns the marked groups, then the marked parts, with ref as one undo
  // step; false when a part stopped a width or height alignment.
  bool AlignMarked(const AlignBox& ref);

 private:
  void AlignPrompt();
  void FigureMemoryPrompt();
  void RectFigureMemoryPrompt();
  // Writes the picks with the origin and ends the command.
  void WriteCopyFile(const tagBPOINT& origin);

  SelectionTransform& m_transform;
  AlignCommandHooks m_hooks;
  tagBPOINT m_corner{0, 0};  // the rectangle's first corner
};

}  // namespace tv
