#pragma once
// The perspective hatch (パース ハッチング): a face drawn in perspective,
// given by its two vertical edges and its two other (converging) edges, is
// divided into X by Y parts; the pattern lines run between the dividing
// points of the frame edges, stop at every line and arc of the frame's
// attributes inside the face, and become plain lines of one new group.
// Patterns 0 (courses only), 1 (verticals only), 3 (grid) and the bricks
// 4 and 5.
//
//   PerspectiveHatchCommands persp(engine, snap, selection);
//   persp.Hooks().runDialog = ...;   // the count dialog 445
//   persp.Register(docCommands);

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cad/engine/command_set.h"
#include "common/geometry/geo.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;

// ---- the count dialog, template 445 "分割数" --------------------------------------------
inline constexpr int kDlgHatPers = 445;
inline constexpr int kIdcHatPersX = 1235;  // "&X分割数:"
inline constexpr int kIdcHatPersXSpin = 1372;
inline constexpr int kIdcHatPersY = 1236;  // "&Y分割数:"
inline constexpr int kIdcHatPersYSpin = 1374;
inline constexpr int kIdcHatPersKeypad = 1265;  // "数値ｷｰ(&K)..."
inline constexpr int kHatPersMaxCount = 100;

struct CHatPersDlgData {
  int bXEnabled = 1;
  int bYEnabled = 1;
  int xCount = 2;  // the counts the dialog starts with and returns
  int yCount = 2;
  std::string xText;  // the edits' texts (ASCII)
  std::string yText;
  int lastFocus = kIdcHatPersX;  // the edit the keypad works on

  // The enable flags and the texts from the counts; the keypad starts on
  // X, or on Y when X is disabled.
  void Load(bool xEnabled, bool yEnabled);
  // OK: each enabled count must be an integer text from 1 to 100; else its
  // edit's id goes to *focusId (may be null), beep is called and false is
  // returned.
  bool OnOK(const std::function<void()>& beep, int* focusId = nullptr);
};

// ---- the construction --------------------------------------------------------------------
// Whether the perspective hatch works with pattern kind k.
bool PerspectivePatternAllowed(int kind);
// Which counts the dialog asks for pattern k: X unless the pattern has one
// family and is not 1, Y unless it has one family and is 1.
void PerspectiveCountsEnabled(int kind, bool* x, bool* y);

// The frame as GeoPerspectiveFrame orders it: sides 0 (left) and 1 (right)
// bottom to top, bottom 2 and top 3 left to right.
struct PerspectiveFrame {
  tagBLINE edge[4]{};
  tagBLINE box{};  // the enclosing rectangle
};
// False when the four edges make no frame (corners inverted, parallel).
bool MakePerspectiveFrame(const tagBLINE edges[4], PerspectiveFrame* out);
// The n + 1 lines between the points that divide both side edges into n
// equal parts: line 0 the bottom edge, line n the top edge.
std::vector<tagBLINE> PerspectiveCourseLines(const PerspectiveFrame& f, int n);
// The n + 1 vertical lines from the bottom to the top edge that divide the
// face into n equal parts in perspective (through the crossings of the
// course lines with the face's diagonal): line 0 the left edge, n the right.
std::vector<tagBLINE> PerspectiveVerticalLines(const PerspectiveFrame& f, int n);

// The pieces of one pattern line: split at its crossings with the boundary
// (each crossing switches the hatch off or on, starting on at the line's
// start) and, for the joints of bricks, at the course lines; a joint piece
// in course band j (counted from the line's start) is kept when j is even
// exactly when `parity` is set.
std::vector<tagBLINE> PerspectivePieces(const tagBLINE& line, const std::vector<tagBLINE>& lines,
                                        const std::vector<tagBCIRC>& arcs,
                                        const std::vector<tagBLINE>* courses, bool parity);

// All pattern lines of kind k for counts x, y on the frame, clipped by the
// boundary lines and arcs.  Empty for a kind the command does not take.
std::vector<tagBLINE> PerspectiveHatchLines(int kind, const PerspectiveFrame& f, int x, int y,
                                            const std::vector<tagBLINE>& lines,
                                            const std::vector<tagBCIRC>& arcs);

struct PerspectiveHatchHooks {
  // The option bar's current values (pattern) into the settings.
  std::function<void()> takeOptions;
  // Runs the count dialog beside the click (world point); IDOK (1) or
  // IDCANCEL (2).  Empty: IDCANCEL.
  std::function<int(CHatPersDlgData&, const tagBPOINT& near)> runDialog;
};

class PerspectiveHatchCommands : public CommandSet {
 public:
  PerspectiveHatchCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  PerspectiveHatchHooks& Hooks() { return m_hooks; }
  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  void OnPerspectiveHatch();
  void StepPerspectiveHatch(int event);

  // The counts the dialog last returned (it starts with them).
  int LastX() const { return m_x; }
  int LastY() const { return m_y; }

 private:
  void Prompt();
  bool Run(int kind, const PerspectiveFrame& f, int x, int y, const int frameIndex[4]);

  PerspectiveHatchHooks m_hooks;
  int m_x = 2;
  int m_y = 2;
};

}  // namespace tv
