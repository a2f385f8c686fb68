#pragma once
// The offset commands: "オフセット" builds an outline chain by picking lines,
// polylines, circles/arcs and ellipses one after another, the trace offset
// picks one or two lines or arcs and follows the connected outline; on the
// right button every element of the chain is offset at one or two distances
// (positive: right of the path's direction), neighbouring offsets are joined
// at their crossings and the results are stored in one group as one undo
// step, connected lines joined into polylines.
//
//   OffsetCommands offsets(engine, snap, selection);
//   offsets.Register(docCommands);

#include <cstddef>
#include <functional>
#include <vector>

#include "cad/engine/command_set.h"
#include "cad/engine/outline_chain.h"
#include "common/geometry/geo.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;
class CDrawDoc;
struct OptionValues;
struct EditSettings;

// Takes the option bar's read-back pair into the "左右線" offset distances
// (EditSettings of command_settings.h).
void TakeOffsetOptions(EditSettings& s, const OptionValues& v);

// The pick kinds of an offset pick: single lines (polyline segments too),
// circles/arcs and ellipses with Ctrl held, else free lines, polylines,
// circles/arcs and ellipses.
int CmdOffsetPickMask(bool ctrlDown);

// The open or closed point list moved by d to the right of its direction,
// consecutive moved segments joined at the crossings of their lines (lines
// within 1e-9 of parallel at their shared moved end; a segment turning
// straight back adds no vertex).
std::vector<tagBPOINT> OffsetPolylinePiece(const std::vector<tagBPOINT>& pts, double d);

// Moves the end (bEnd) or start of an offset piece to pt; vertex is the
// path vertex at that end.
void CmdTrimOffsetToPoint(const tagBPOINT& vertex, const tagBPOINT& pt, ChainGeometry* piece,
                          bool bEnd);

// Stores `lines` in their order as figures of group `group`: every run of
// two or more where each starts at the previous one's end becomes one
// polyline (its segment lines made by ExplodePolyline), every other line a
// free line.  Returns the number of polylines made, or -1 when a figure
// could not be stored.
int MergeLinesToPolylines(CDrawDoc& doc, const std::vector<tagBLINE>& lines, int group);

struct OffsetCommandHooks {
  // The option bar's current texts into the distances.
  std::function<void()> takeOptions;
  // A length in the user's unit in drawing units.  Default: the document's
  // scale and length unit.
  std::function<double(double)> unitToDrawing;
};

class OffsetCommands : public CommandSet {
 public:
  OffsetCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  OffsetCommandHooks& Hooks() { return m_hooks; }
  OutlineChain& Chain() { return m_chain; }

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // Offsets the chain; 1 when made (the chain is then cleared), else 0.
  int ExecuteOffset();
  // The path's vertices [start, corners …, end] for elements 0..last.
  bool PrepareOffsetVertices(int last, bool bClosed);
  // Offsets `count` elements at the current distance into group `group`.
  void OffsetChain(int count, bool bClosed, int group);
  // Element i's offset between vertices i and i+1; false when it has none.
  bool OffsetChainElement(int i, ChainGeometry* out);
  // The elliptic piece between v[0] and v[1] holding the pick, offset by d
  // in the ellipse's circle space; false when a semi-axis would vanish.
  bool OffsetEllipsePiece(const tagFIGELLIPSE& e, const tagBPOINT v[2], const tagBPOINT& pick,
                          double d, ChainGeometry* out);
  // Stores one offset result in the group; the lines of a line or polyline
  // result go to `lines` instead, for MergeLinesToPolylines.  Its last
  // index (in `lines` for lines) or -1.
  int AppendOffsetResult(const ChainGeometry& piece, int group, std::vector<tagBLINE>* lines);

  const std::vector<tagBPOINT>& Vertices() const { return m_vertices; }

 private:
  void TakeOptions() {
    if (m_hooks.takeOptions) m_hooks.takeOptions();
  }
  double Len(double v) const;
  bool Begin(int command, int prompt);
  void Prompt();
  void SyncChainSettings();

  void OnOffset();
  void OnTraceOffset();
  void StepOffset(int event);
  void StepTraceOffset(int event);

  OffsetCommandHooks m_hooks;
  OutlineChain m_chain;
  std::vector<tagBPOINT> m_vertices;
  double m_distance = 0;
};

}  // namespace tv
