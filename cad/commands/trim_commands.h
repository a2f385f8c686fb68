#pragma once
// The trimming commands: "包絡" cleans up the lines inside a rectangle
// (collinear lines of one attribute set merged, crossing and meeting lines
// cut back or extended to their intersections so that double-line walls
// join), and "トリミング" joins figures clicked one after another at their
// intersection, each keeping the part on its clicked side.  Both replace a
// changed line by new records and dissolve the polyline it belonged to.
//
//   TrimCommands trims(engine, snap, selection);
//   trims.Register(docCommands);

#include <cstddef>
#include <functional>
#include <vector>

#include "cad/engine/command_set.h"
#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;
class CDrawDoc;
struct OptionValues;
struct EditSettings;

// Takes the option bar's read-back into the envelope's line-type choice
// (EditSettings of command_settings.h).
void TakeEnvelopeOptions(EditSettings& s, const OptionValues& v);

// The line between the farthest pair of the four end points, taken in the
// order a.p1, a.p2, b.p1, b.p2 (on equal distances the first pair found).
void EnvelopeMergeCollinear(const tagBLINE& a, const tagBLINE& b, tagBLINE* out);

// When line `line` is a segment of a live polyline, the polyline is
// dissolved (logged as such, its other segments stay as free lines of its
// group) and 0 is returned; otherwise newStep unchanged.  The line itself
// is left to the caller, who goes on with DocLines::FreeLineOf(line): the
// free line it is now, or -1 when the polyline's undo record could not be
// logged and the polyline stays whole.
int DissolvePolylineKeepLines(CDrawDoc& doc, int line, int newStep);
// The same for the envelope, which works on every segment it touches.
int DissolvePolylineOfLine(int line, CDrawDoc& doc, int newStep);

// One piece of the envelope's work: a line, how its ends lie in the area
// (0 both inside, 1 first outside, 2 both outside, 3 a piece made by the
// envelope) and the line it replaces (-1 none).
struct EnvelopeSegment {
  tagBLINE line{};
  int endClass = 0;
  int source = -1;
};

// The envelope of one batch of lines of equal attributes (already merged)
// in the closed five-point area: the segments that still have a source
// after the cut and extend passes are the lines to write.
std::vector<EnvelopeSegment> EnvelopeBatch(const std::vector<EnvelopeSegment>& lines,
                                           const tagBPOINT area[5], double rayLength);

struct TrimCommandHooks {
  // The option bar's current values into the envelope's line types (EditSettings).
  std::function<void()> takeOptions;
  // Stores a line, circle or ellipse record; the new index or -1.  Default:
  // the document's appends.
  std::function<int(const tagFIGLINE&)> appendLine;
  std::function<int(const tagFIGCIRC&)> appendCircle;
  std::function<int(tagFIGELLIPSE&)> appendEllipse;
};

class TrimCommands : public CommandSet {
 public:
  TrimCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  TrimCommandHooks& Hooks() { return m_hooks; }

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // The envelope over the lines picked in the area; the number of lines
  // written.
  int RunEnvelope();
  // The area of the last envelope, closed (five points).
  const tagBPOINT* Area() const { return m_area; }
  // Sets the area from two corners (turned by the axis angle when it is on).
  void SetArea(const tagBPOINT& c1, const tagBPOINT& c2);

 private:
  void OnEnvelope();
  void OnEnvelopeLines();
  void OnTrim();
  void StepEnvelope(int event);
  void StepTrim(int event);
  void TrimPrompt();
  // Trims the last marked figure and the one picked at p; false when
  // nothing changed.
  bool TrimPair(int kind, int index, const tagBPOINT& p);
  // Gives up a trim that could not be made: the picks and marks go and the
  // command starts over; false.
  bool DropTrim();
  int StoreLine(const tagFIGLINE& rec);
  int StoreCircle(const tagFIGCIRC& rec);
  int StoreEllipse(tagFIGELLIPSE& rec);
  bool Editable(int kind, int index);
  void ClearHighlights();

  TrimCommandHooks m_hooks;
  tagBPOINT m_area[5]{};
};

}  // namespace tv
