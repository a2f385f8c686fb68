#pragma once
// The coordinate file (座標ファイル): a plain text file of coordinates drawn
// as lines and spline curves, placed at a clicked point (or the drawing
// origin) and scaled by a factor.  Each line of the file is one record of up
// to four words (split at blanks and tabs, each word at most 127 bytes):
//
//   (blank)          ends the current run: its curve points become a curve
//                    (or a line), the point counter and both switches reset
//   kN               polar input on: N's sign negates every angle, its last
//                    digit 2 reads angles as deg.mmss, the rest selects the
//                    angle reference (0 radial from the placement point, 1
//                    turned from the previous leg, 2 from the back
//                    direction, 3 and above absolute from the previous point)
//   c                curve mode: the run's points are collected for a spline
//   x y / a d        a point (polar: angle and distance); the first of a run
//                    is its start, each further one draws a line from the
//                    previous point
//   x1 y1 x2 y2      a line, whatever the switches
//
// Numbers are read in the C locale; a word that is no number reads as 0.
// A record longer than the reading piece is read whole.  The whole file is
// one undo step.
//
//   CoordFileCommands coords(engine, snap, selection);
//   coords.Register(docCommands);
//   coords.Hooks().chooseFile = ...;   // the open dialog

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cad/engine/command_set.h"
#include "common/geometry/geo.h"

struct tagFIGCURVE;

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;
class CDrawDoc;

// "倍率" of bar 577 (0 < v < 1000000, OptionValues::coordFileFactor): the
// file's units in drawing units at 1:1.

// Computes a curve record's points (kind 1: the spline through its control
// points, closed or open, automatic division count); returns the point
// count.
using CurvePointBuilder = std::function<int(CDrawDoc&, tagFIGCURVE*)>;

// The control points themselves (closed: back to the first): what a curve
// shows when its spline cannot be built.
int CoordCurveControlPolygon(CDrawDoc& doc, tagFIGCURVE* curve);
// The default builder: the spline through the control points, or the
// control polygon when that fails.
int CoordCurveSpline(CDrawDoc& doc, tagFIGCURVE* curve);

// Where and how a file is placed.
struct CoordPlacement {
  tagBPOINT origin{0, 0};  // the placement point
  double scale = 1;  // the factor over the drawing scale
  bool exchangeXY = false;  // the surveying convention: pairs read as y x
  // The drawing direction of a polar angle (the axis angle applied);
  // unset: the angle itself.
  std::function<double(double)> direction;
};

// Reads the records of one placement into the document: lines stored with
// the current attributes and logged, curves through the builder.  The
// caller opens the undo step.
class CoordFileReader {
 public:
  CoordFileReader(CDrawDoc& doc, CoordPlacement where, CurvePointBuilder build);

  // One record (a line of the file without its line end).  False once a
  // store has failed: the reading stops.
  bool Record(std::string_view line);
  // Ends the current run: four or more collected points whose last equals
  // the first make a closed curve (without the repeated point), three or
  // more an open curve, two a line.  The points are dropped either way.
  // False when the store failed.
  bool FlushCoordinateRun();

  int LinesMade() const { return m_lines; }
  int CurvesMade() const { return m_curves; }

 private:
  bool AddLine(const tagBPOINT& a, const tagBPOINT& b);
  bool Point(std::string_view w0, std::string_view w1);
  tagBPOINT Placed(double x, double y) const;

  CDrawDoc& m_doc;
  CoordPlacement m_where;
  CurvePointBuilder m_build;
  int m_counter = 0;  // points of the current run
  bool m_polar = false;
  bool m_negate = false;  // negative N: angles negated
  bool m_dms = false;  // N's last digit 2: deg.mmss angles
  int m_reference = 0;  // N's other digits
  double m_running = 0;  // the running angle
  bool m_curve = false;
  tagBPOINT m_pen{0, 0};  // the current point
  tagBPOINT m_prev{0, 0};  // the run's previous point
  std::vector<tagBPOINT> m_points;  // curve points of the run
  bool m_failed = false;
  int m_lines = 0;
  int m_curves = 0;
};

// The angle of a deg.mmss word ("12.3456": 12 degrees 34 minutes 56
// seconds; further digits ignored, missing ones 0; without a point plain
// degrees).  False when it cannot be read.
bool CoordParseDmsAngle(std::string_view word, double* out);

// What a placement did.
struct CoordFileResult {
  bool opened = false;  // false: error holds the file error (UTF-8)
  std::string error;
  int lines = 0;
  int curves = 0;
};

// Opens the file (UTF-8 path) and reads it line by line into the document
// in one undo step.  A file that cannot be opened makes nothing; a read
// error stops the reading (what was made stays) and is reported in error.
CoordFileResult PlaceCoordinateFile(CDrawDoc& doc, const std::string& path,
                                    const CoordPlacement& where, const CurvePointBuilder& build);

// What the coordinate-file command asks of the outside.  Each has a
// default.
struct CoordFileHooks {
  // The open dialog (filter 696, default extension "txt"): true with the
  // chosen UTF-8 path.  Default: nothing is chosen.
  std::function<bool(std::string& path)> chooseFile;
  // Shows a file error (UTF-8).  Default: the engine host's message box.
  std::function<void(const std::string& message)> showFileError;
  // The curve builder.  Default: CoordCurveControlPolygon, until the
  // spline mathematics are connected.
  CurvePointBuilder buildCurvePoints;
  // The option bar's current values into the settings.
  std::function<void()> takeOptions;
  // The wait cursor on (true) and off around the reading.
  std::function<void(bool)> waitCursor;
};

class CoordFileCommands : public CommandSet {
 public:
  CoordFileCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  CoordFileHooks& Hooks() { return m_hooks; }

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // The file the handler chose.
  const std::string& Path() const { return m_path; }

 private:
  void OnCoordinateFile();
  void StepCoordinateFile(int event);
  // Places the file at p; false when it could not be opened.
  bool PlaceAt(const tagBPOINT& p);

  CoordFileHooks m_hooks;
  std::string m_path;
};

}  // namespace tv
