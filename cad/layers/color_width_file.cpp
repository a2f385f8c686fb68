/*
 * Converts a sixteen-row colour and width table between the engine's form, the dialog's form, INI
 * files and profile text. Width indexes become list positions on the way to the dialog and turn
 * back on the way out; the file and profile functions write the width number they are given.
 * Reading changes the rows only after the file has loaded, and writing loads the existing file
 * first so that its other content survives.
 */
#include "cad/layers/color_width_file.h"

#include <cstdio>

#include "cad/model/attr_tables.h"
#include "platform/ini_file.h"

namespace tv {

namespace {

constexpr const char* kSection = "Color_Wide";

std::string RowKey(int i) {
  char key[8];
  std::snprintf(key, sizeof key, "#%X", i);
  return key;
}

// Three decimal numbers separated by blanks; nothing else after them.
bool ParseThree(const std::string& text, int* a, int* b, int* c) {
  // %n stores how many characters were consumed and does not count in sscanf's result, hence 3.
  // The blank before it swallows trailing blanks, so "1 2 3 " uses all 6 characters and passes,
  // while "1 2 3 x" stops at 6 of 7 and fails.
  int used = 0;
  if (std::sscanf(text.c_str(), " %d %d %d %n", a, b, c, &used) != 3) return false;
  return static_cast<std::size_t>(used) == text.size();
}

}  // namespace

ColorWidthDlgRows ColorWidthRowsForDialog(const std::array<ColorWidthRow, 16>& indexRows) {
  ColorWidthDlgRows d;
  for (std::size_t i = 0; i < 16; ++i) {
    const ColorWidthRow& r = indexRows[i];
    // A negative width index means no change and bypasses the width lookup, going straight to the
    // no-change position.
    d.rows[i] = {r.from, r.to, r.width < 0 ? ATTR_WIDTH_POS_NONE : AttrWidthListPos(r.width)};
    d.enabled[i] = r.from >= 0;
  }
  return d;
}

std::array<ColorWidthRow, 16> ColorWidthRowsFromDialog(const ColorWidthDlgRows& d) {
  std::array<ColorWidthRow, 16> out{};
  for (std::size_t i = 0; i < 16; ++i) {
    const ColorWidthRow& r = d.rows[i];
    const int w = r.width < 0 ? -1 : AttrWidthFromListPos(r.width);
    out[i] = {r.from, r.to, w};
  }
  return out;
}

bool ReadColorWidthFile(const std::filesystem::path& file, ColorWidthDlgRows& d,
                        std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    if (error) *error = "ファイルが見つかりません: " + file.string();
    return false;
  }
  cw::IniDocument ini(cw::IniFlavor::Private);
  if (!ini.Load(file)) {
    if (error) *error = "ファイルを読めません: " + file.string();
    return false;
  }
  d.enabled.fill(true);
  for (int i = 0; i < 16; ++i) {
    const auto v = ini.Get(kSection, RowKey(i));
    int a = 0, b = 0, c = 0;
    if (v && ParseThree(*v, &a, &b, &c)) d.rows[static_cast<std::size_t>(i)] = {a, b, c};
  }
  // This runs after the keys are read, so it also catches a row that kept an unset from colour
  // because its key was missing or malformed.
  for (std::size_t i = 0; i < 16; ++i)
    if (d.rows[i].from < 0) d.enabled[i] = false;
  return true;
}

bool WriteColorWidthFile(const std::filesystem::path& file, const ColorWidthDlgRows& d,
                         std::string* error) {
  cw::IniDocument ini(cw::IniFlavor::Private);
  if (!ini.Load(file)) ini = cw::IniDocument(cw::IniFlavor::Private);
  for (int i = 0; i < 16; ++i) {
    const ColorWidthRow& r = d.rows[static_cast<std::size_t>(i)];
    char value[48];
    std::snprintf(value, sizeof value, "%d %d %d", r.from, r.to, r.width);
    ini.Set(kSection, RowKey(i), value);
  }
  if (!ini.Save(file)) {
    if (error) *error = "ファイルに書き込めません: " + file.string();
    return false;
  }
  return true;
}

std::string ColorWidthProfileText(const ColorWidthRow& r) {
  char value[48];
  std::snprintf(value, sizeof value, "%d %d %d", r.from, r.to, r.width);
  return value;
}

bool ParseColorWidthProfileText(const std::string& text, ColorWidthRow& r) {
  // sscanf can fill the first numbers and then fail, so they land in locals and r changes only on
  // success.
  int a = 0, b = 0, c = 0;
  if (!ParseThree(text, &a, &b, &c)) return false;
  r = {a, b, c};
  return true;
}

ColorWidthRow ColorWidthProfileDefault(int i) { return {i, i, 1}; }

bool ApplyColorWidthPreset(int id, ColorWidthDlgRows& d, const std::array<int, 16>& basicIndexes,
                           int standardWidth) {
  // Sets the colours and the enabled flag; the widths already chosen stay.
  auto setColours = [&d](const std::array<int, 16>& idx) {
    for (std::size_t i = 0; i < 16; ++i) {
      d.rows[i].from = d.rows[i].to = idx[i];
      d.enabled[i] = true;
    }
  };
  switch (id) {
    case 5000:
      setColours(basicIndexes);
      return true;
    case 5001:
      setColours(kStandardColorIndexes);
      return true;
    case 5002:
      setColours(kSxfColorIndexes);
      return true;
    case 5003:
      // Row 0 keeps a from colour already set; colour 0 is the fallback for an unset one.
      if (d.rows[0].from < 0) d.rows[0].from = 0;
      d.enabled[0] = true;
      for (std::size_t i = 1; i < 16; ++i) {
        d.rows[i] = {-1, -1, ATTR_WIDTH_POS_NONE};
        d.enabled[i] = false;
      }
      return true;
    case 5004:
      for (ColorWidthRow& r : d.rows)
        if (r.from >= 0) r.to = r.from;
      return true;
    case 5005: {
      const int pos = standardWidth - 1 < 0 ? 0 : standardWidth - 1;
      for (ColorWidthRow& r : d.rows) r.width = pos;
      return true;
    }
    case 5006:
      for (ColorWidthRow& r : d.rows) r.width = ATTR_WIDTH_POS_NONE;
      return true;
    default:
      return false;
  }
}

}  // namespace tv
