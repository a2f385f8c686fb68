#pragma once
// Dimension, angular-dimension, leader and balloon records: composite
// entities that carry their terminators (arrowheads, dots, circles) already
// computed and a text sub-record.  See fig_records.h for the conventions
// (owned data by value, nullable strings, counts checked by the operations).

#include <cstdint>
#include <vector>

#include "cad/model/fig_records.h"

// Forms of a dimension (dimKind).  0 is the angular dimension; it is also
// the value a freshly initialised record holds.
inline constexpr std::uint8_t DIM_ANGULAR = 0;
inline constexpr std::uint8_t DIM_LINEAR = 1;
inline constexpr std::uint8_t DIM_TWO_POINT = 2;
inline constexpr std::uint8_t DIM_DIAMETER = 3;
inline constexpr std::uint8_t DIM_RADIUS = 4;  // one terminator, at end 1
inline constexpr std::uint8_t DIM_ARROW_LINE = 5;  // no value text

// Text kinds (textKind): 0 no shown text; 2 the second part (prefix) alone;
// any other value prefix + value + suffix.
inline constexpr std::uint8_t DIM_TEXT_NONE = 0;
inline constexpr std::uint8_t DIM_TEXT_COMPOSED = 1;
inline constexpr std::uint8_t DIM_TEXT_PREFIX_ONLY = 2;

// Terminator directions (arrowDir): 0 not shown; 1 the head sits between the
// ends and points outward; 2 the head sits beyond the end and points inward.
// Only shown terminators (nonzero) are drawn and widen the extents.
inline constexpr std::uint8_t DIM_ARROW_HIDDEN = 0;
inline constexpr std::uint8_t DIM_ARROW_INSIDE = 1;
inline constexpr std::uint8_t DIM_ARROW_OUTSIDE = 2;

inline constexpr int DIM_OUTLINE_MAX = 5;  // terminator outline points per end

// Bytes 0..553 shared by tagFIGDIM and tagFIGANGDIM.  Per-end fields hold
// end 0 first.
struct tagFIGDIMCORE {
  tagFIGHEAD head;
  std::uint8_t endGiven[2]{};  // base present: the end has a base point and extension line
  std::uint8_t extShown[2]{};  // extension line drawn
  tagBPOINT endPoint[2]{};  // base points (the measured points)
  tagBLINE extLine[2]{};  // extension lines: p1 object side, p2 beyond the dimension line
  std::uint8_t arrowSet[2]{};  // terminator present (the end carries a terminator position)
  std::uint8_t arrowKind[2]{};  // terminator kind 0..11
  std::uint8_t arrowDir[2]{};  // terminator shown: 0 hidden, 1 inside, 2 outside
  tagBPOINT arrowPos[2]{};  // terminator positions (tips)
  double arrowSize[2]{};  // terminator sizes; negative: the kind's default
  std::uint8_t dimKind = 0;  // form, DIM_ANGULAR .. DIM_ARROW_LINE
  std::uint8_t textKind = 0;  // DIM_TEXT_*
  FigString value;  // the formatted measured value
  FigString prefix;  // second part: shown before the value, or alone (kind 2)
  FigString suffix;  // third part: shown after the value
  tagTEXTATTR text;  // the shown text; its text is the composed string
  std::uint8_t outlineCount[2]{};  // outline points per end (at most 5)
  tagBPOINT arrowOutline[2][DIM_OUTLINE_MAX]{};  // terminator outlines
  tagBCIRC arrowCircles[2][2]{};  // terminator circles
};

// A linear, two-point, radius or diameter dimension or an arrow line.
struct tagFIGDIM : tagFIGDIMCORE {
  tagBLINE dimLine{};  // p1 on the end-0 side
};

// An angular dimension: the dimension arc in place of the line.
struct tagFIGANGDIM : tagFIGDIMCORE {
  tagBCIRC dimArc{};  // counter-clockwise from end 0 to end 1
};

struct tagFIGLEADER {
  tagFIGHEAD head;
  std::int32_t vertexCount = 0;
  std::vector<tagBPOINT> vertices;  // owned; the terminator sits at vertex 0
  std::uint8_t arrowKind = 0;  // terminator kind (0 none)
  std::uint8_t hasText = 0;  // nonzero when the text is drawn
  double arrowSize = 0;  // negative: the kind's default; below 0.001: none
  tagTEXTATTR text;
  std::uint8_t outlineCount = 0;  // at most 5
  std::uint8_t reserved = 0;
  tagBPOINT arrowOutline[DIM_OUTLINE_MAX]{};
  tagBCIRC arrowCircles[2]{};
  std::vector<std::uint8_t> vertexMarks;  // stretch flags, one byte per vertex; empty = null
};

struct tagFIGBALLOON : tagFIGLEADER {
  tagBCIRC balloon{};  // the balloon circle
};
