#pragma once
// The colour-and-width table of command 32987 as its dialog edits it: per
// row a from colour, a to colour (colour indexes, -1 not set) and a width
// list position (0-8 widths 1-9, 9-14 widths 11-16, 15 "×"), the ".cwc"
// files that store it (INI text, section "Color_Wide", keys "#0"-"#F",
// values "%d %d %d") and the profile rows Displays\Color_Wide#n, which hold
// width indexes instead of list positions.

#include <array>
#include <filesystem>
#include <string>

#include "cad/layers/attr_engine.h"

namespace tv {

// Rows whose width is a list position (the dialog's and the file's form).
struct ColorWidthDlgRows {
  std::array<ColorWidthRow, 16> rows{};
  std::array<bool, 16> enabled{};  // to-colour and width editable
};

// The engine's rows (width indexes) as dialog rows (list positions) and
// back.  A row is enabled while its from colour is set.
ColorWidthDlgRows ColorWidthRowsForDialog(const std::array<ColorWidthRow, 16>& indexRows);
std::array<ColorWidthRow, 16> ColorWidthRowsFromDialog(const ColorWidthDlgRows& d);

// A ".cwc" file read into the rows: every row enabled first, a key that is
// missing or not three numbers leaves its row, then rows whose from colour
// is -1 are disabled.  false (rows unchanged, *error the reason) when the
// file cannot be read.
bool ReadColorWidthFile(const std::filesystem::path& file, ColorWidthDlgRows& d,
                        std::string* error);
// Written atomically; other sections and lines of an existing file are kept.
bool WriteColorWidthFile(const std::filesystem::path& file, const ColorWidthDlgRows& d,
                         std::string* error);

// The profile text "%d %d %d" of a row (from, to, width index) and back;
// false (row unchanged) when the text is not three numbers.
std::string ColorWidthProfileText(const ColorWidthRow& r);
bool ParseColorWidthProfileText(const std::string& text, ColorWidthRow& r);
// Row i's default: colour i to colour i, width 1.
ColorWidthRow ColorWidthProfileDefault(int i);

// The tool-bar presets of the dialog: 5000 the basic 16 colours (their
// indexes given), 5001 table entries 0-15, 5002 the SXF colours, 5003 one
// colour only, 5004 to colour = from colour, 5005 the standard width
// (index given), 5006 no width change.  false for another id.
bool ApplyColorWidthPreset(int id, ColorWidthDlgRows& d, const std::array<int, 16>& basicIndexes,
                           int standardWidth);

}  // namespace tv
