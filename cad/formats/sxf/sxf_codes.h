#pragma once
// The SXF code tables shared by the reader and the writer: the
// pre-defined colours and line types, and the marker, arrowhead and
// text base-point codes against ours.  The writer uses them in reverse.
#include <cstdint>

namespace tv::sxf {

// Pre-defined colours 1-16 (RGB) and their names.
inline constexpr std::uint32_t kSxfRgb[16][3] = {
    {0, 0, 0},       {255, 0, 0},     {0, 255, 0},     {0, 0, 255},
    {255, 255, 0},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
    {204, 0, 153},   {204, 153, 51},  {255, 153, 0},   {153, 204, 153},
    {0, 153, 255},   {153, 51, 255},  {204, 204, 204}, {153, 153, 153},
};
inline constexpr const char* kSxfColourNames[16] = {
    "black",   "red",        "green",     "blue",     "yellow",    "magenta",
    "cyan",    "white",      "deeppink",  "brown",    "orange",    "lightgreen",
    "lightblue", "lavender", "lightgray", "darkgray",
};
// Pre-defined line types 1-15.
inline constexpr const char* kSxfLineTypeNames[15] = {
    "continuous",
    "dashed",
    "dashed spaced",
    "long dashed dotted",
    "long dashed double-dotted",
    "long dashed triplicate-dotted",
    "dotted",
    "chain",
    "chain double dash",
    "dashed dotted",
    "double-dashed dotted",
    "dashed double-dotted",
    "double-dashed double-dotted",
    "dashed triplicate-dotted",
    "double-dashed triplicate-dotted",
};
// SXF pre-defined line type 1-15 -> our line type.
inline constexpr int kSxfLineType[15] = {0, 2, 3, 5, 7, 12, 1, 4, 6, 8, 10, 9, 11, 13, 14};
// SXF marker code 1-7 -> our marker kind.
inline constexpr int kMarkerKind[7] = {4, 1, 0, 5, 2, 3, 6};
// SXF arrow code 0-11 -> our arrowhead kind.
inline constexpr int kArrowKind[12] = {0, 4, 8, 7, 6, 9, 5, 1, 11, 2, 10, 3};
// SXF base point 1-9 -> our alignment code, horizontal and vertical texts.
inline constexpr int kAlignH[9] = {6, 7, 8, 3, 4, 5, 0, 1, 2};
inline constexpr int kAlignV[9] = {8, 5, 2, 7, 4, 1, 6, 3, 0};

// The tiles pattern name the writer gives brick hatches.  Other programs
// use it for a symbol defined outside the file, which the reader cannot
// rebuild; the writer's own tiles are told apart by their vectors
// (SxfBrickFromTiles).
inline constexpr const char* kBrickTileName = "sxf_hatch_style_7_symbol";

inline constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return r | (g << 8) | (b << 16);
}

}  // namespace tv::sxf
