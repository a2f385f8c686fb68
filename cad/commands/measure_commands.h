#pragma once
// The measuring commands: entity information, distances (point to point,
// to a line, line to line), points in a row, the arc length between two
// points on a circle, the angle between two lines and at a point, the area
// of a picked or traced outline, and the tallies of texts, parts and
// groups, and points.  They never change the drawing: every result goes to
// the result window (the `inquire` hook) with running totals for the
// distances and areas.
//
//   MeasureCommands measure(engine, snap, selection);
//   measure.Hooks().inquire = [](InquiryData& d) { … return kInquiryOk; };
//   measure.Register(docCommands);

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cad/commands/measure_texts.h"
#include "cad/engine/command_set.h"
#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;
class CDrawDoc;
class HatchCommands;
class OutlineChain;

struct OptionValues;
struct MeasureSettings;
struct MeasSettings;
// The measuring bars' values into the number settings `m` and the flags of `s`
// (MeasureSettings of command_settings.h): the unit (1268), the distance or
// area digits (1585), cut and tsubo (1637, 1666), "円周上" (1825) and "検索"
// (1832).
void TakeMeasureOptions(MeasureSettings& s, MeasSettings& m, const OptionValues& v, int strip);
// "CLR": every running total (the distance total of `s`, the area totals of
// `m`) back to 0.
void ClearMeasureTotals(MeasureSettings& s, MeasSettings& m);

struct MeasureHooks {
  // The result window; kInquiryOk or kInquiryCancel.  Default: OK.
  std::function<int(InquiryData& d)> inquire;
  // The text find dialog of the text tally's search: false on Cancel.
  std::function<bool(std::string* text, bool* exact)> findText;
  // The "comment:" of a ".pt" part file, read in header mode (CP932).
  std::function<std::string(const std::string& path)> partComment;
  // A remembered typed string (the typed history).
  std::function<void(const std::string& text)> addTypedString;
  // The option bar's current values into the program values.
  std::function<void()> takeOptions;
  // "記憶" of a text: its alignment code (0-8) becomes the text commands'
  // current one.  Default: nothing.
  std::function<void(int code)> setTextAlign;
  // The document's name for tally headers (its path, else its title).
  std::function<std::string()> documentName;
};

// The length of the segment between the two picks of the distance
// command: pick kinds 0 point, FIG_LINE line (with its line).  false when
// the line-to-line perpendicular misses the second line.
struct DistancePick {
  bool isLine = false;
  tagBPOINT point{};  // the point, or the foot on the line
  tagBLINE line{};
};
bool MeasuredSegment(const DistancePick& a, const DistancePick& b, tagBLINE* out);
// The angle between two lines picked at p1 and p2: the angle (0 .. 180)
// at their crossing between the halves on the picks' sides; 0 for
// parallel lines.  *q1, *q2 receive the halves (crossing to the line end
// on the pick's side) when the lines cross.
double AngleBetweenLines(const tagBLINE& l1, const tagBPOINT& p1, const tagBLINE& l2,
                         const tagBPOINT& p2, tagBLINE* q1, tagBLINE* q2);
// The counter-clockwise sweep (0 .. 360) from direction a to direction b
// about c.
double CounterClockwiseSweep(const tagBPOINT& c, const tagBPOINT& a, const tagBPOINT& b);

// The text tally's lines "\"text\",count" in first-seen order: multi-line
// texts never count; with a search text only texts containing it (or equal
// to it, exact) count.
std::vector<std::string> TextTallyLines(const std::vector<std::string>& texts,
                                        const std::string* search, bool exact);
// One group or part of the figure tally.
struct FigureTallyItem {
  bool part = false;
  std::string name;  // the part's or group's name
  std::string path;  // parts: the file placed from
};
// The figure tally's lines: parts counted per file path (the first one's
// name shown, the comment of a ".pt" file), then named groups counted per
// name; unnamed groups are left out.
std::vector<std::string> FigureTallyLines(
    const std::vector<FigureTallyItem>& items,
    const std::function<std::string(const std::string& path)>& partComment);

class MeasureCommands : public CommandSet {
 public:
  MeasureCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);
  ~MeasureCommands();

  MeasureHooks& Hooks() { return m_hooks; }
  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();
  OutlineChain& Chain();

  // The point "X=… Y=…" relative to the drawing origin, turned by the axis
  // angle, X and Y swapped in the surveying convention; *x and *y receive
  // the two coordinate texts.
  std::string PointText(const tagBPOINT& p, std::string* x = nullptr, std::string* y = nullptr);
  // The entity information window of one entity; the command chosen in it
  // (0 none).
  int ShowEntityInfo(int kind, int index);
  // The result window (the hook, OK without it).
  int Inquire(InquiryData& d);

  void StepEntityInfo(int event);
  void StepMeasureDistance(int event);
  void StepPointDistance(int event);
  void StepArcPointDistance(int event);
  void StepMeasureAngle(int event);
  void StepPointAngle(int event);
  void StepMeasureArea(int event);
  void StepTraceArea(int event);
  void StepTextTotals(int event);
  void StepFigureTotals(int event);
  void StepCoordinateTotals(int event);

 private:
  void TakeOptions() {
    if (m_hooks.takeOptions) m_hooks.takeOptions();
  }
  // One-shot start: a second choice of the running command (or of its
  // twin) resumes the interrupted one.
  bool BeginOneShot(int command, std::initializer_list<int> twins);
  void EndOneShot();
  void Prompt();
  void OnDistanceResult(const tagBLINE& seg, int strip);
  void AfterResult(InquiryData& d);
  // The commands that take points start again: the picks and the points
  // go, the first step comes back.
  void RestartPoints();
  void FinishArea();
  void RememberTextFormat(int kind, int index);
  // The area's outline: picked element by element, or traced from each
  // picked element.
  void StepAreaChain(int event, bool traced);
  std::string UnitName() const;
  void AddDistanceTotal(double v);
  // The program's number settings the read-outs follow.
  MeasSettings& Numbers() const;

  void OnEntityInfo();
  void OnMeasureDistance();
  void OnPointDistance();
  void OnArcPointDistance();
  void OnMeasureAngle();
  void OnPointAngle();
  void OnMeasureArea();
  void OnTraceArea();
  void OnTextTotals();
  void OnFigureTotals();
  void OnCoordinateTotals();
  void OnToggleCircumference();

  MeasureHooks m_hooks;
  std::unique_ptr<HatchCommands> m_outline;
  std::vector<DistancePick> m_picks;
  std::vector<tagBPOINT> m_points;
  tagBCIRC m_arc{};
  double m_lastValue = 0;  // the last result's share of the running total
  tagBLINE m_lines[2]{};
  tagBPOINT m_linePicks[2]{};
};

}  // namespace tv
