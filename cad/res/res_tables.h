/*
 * Declares the rows that res.cpp searches and turns into views; menus, tool bars and strips refer
 * to their entries by position in shared pools.
 */
#pragma once
// Row layouts of the generated resource tables (see gen_res.py).  Users include res.h.
#include <cstddef>
#include <string_view>

#include "cad/res/res.h"

namespace tv::res::detail {

struct StringEntry {
  unsigned id;
  std::string_view utf8;
  std::string_view cp932;
};

struct MenuRow {
  unsigned id;
  std::string_view name;
  unsigned first;
  unsigned count;
};

struct ToolBarRow {
  unsigned resource;
  unsigned barId;
  std::string_view text;
  std::string_view textCp932;
  unsigned first;
  unsigned count;
};

struct StripRow {
  unsigned id;
  unsigned first;
  unsigned count;
};

// Each row table comes with a count because an extern array of unknown length has no size here.
// The pools have none, so the first and count of a row must stay inside them.
extern const StringEntry kStrings[];
extern const std::size_t kStringCount;
extern const CommandInfo kCommands[];
extern const std::size_t kCommandCount;
extern const MenuItem kMenuItems[];
extern const MenuRow kMenus[];
extern const std::size_t kMenuCount;
extern const Accelerator kAccelerators[];
extern const std::size_t kAcceleratorCount;
extern const unsigned kToolBarButtons[];
extern const ToolBarRow kToolBars[];
extern const std::size_t kToolBarCount;
extern const StripControl kStripControls[];
extern const StripRow kStrips[];
extern const std::size_t kStripCount;

}  // namespace tv::res::detail
