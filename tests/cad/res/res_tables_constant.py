#!/usr/bin/python3
"""The generated resource tables are constants: gen_res.py's output, included into a probe
translation unit, must let the compiler check the tables' shape at compile time (sorted ids,
counts that match the rows, pop-ups and tool bars that stay inside their pools).  Tables that
need code at start-up to fill them cannot be read in a constant expression, and the probe then
fails to compile.

Run by CTest as test_res_tables with the source root and the C++ compiler as arguments.
"""
import os
import subprocess
import sys
import tempfile

ROOT, CXX = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.join(ROOT, 'cad', 'res'))
import gen_res  # noqa: E402

PROBE = r'''
#include "res_data.cpp"

namespace tv::res::detail {

template <class T, std::size_t N>
constexpr std::size_t Rows(const T (&)[N]) { return N; }

template <class T, std::size_t N>
constexpr bool SortedById(const T (&rows)[N]) {
  for (std::size_t i = 1; i < N; ++i)
    if (!(rows[i - 1].id < rows[i].id)) return false;
  return true;
}

constexpr bool MenusInsidePool() {
  for (std::size_t i = 0; i < kMenuCount; ++i)
    if (kMenus[i].first + kMenus[i].count > Rows(kMenuItems)) return false;
  for (const MenuItem& m : kMenuItems)
    if (m.first + m.count > Rows(kMenuItems)) return false;
  return true;
}

constexpr bool ToolBarsInsidePool() {
  for (std::size_t i = 0; i < kToolBarCount; ++i)
    if (kToolBars[i].first + kToolBars[i].count > Rows(kToolBarButtons)) return false;
  return true;
}

constexpr bool StripsInsidePool() {
  for (std::size_t i = 0; i < kStripCount; ++i)
    if (kStrips[i].first + kStrips[i].count > Rows(kStripControls)) return false;
  return true;
}

static_assert(kStringCount == Rows(kStrings) && kStringCount > 0);
static_assert(kCommandCount == Rows(kCommands) && kCommandCount > 0);
static_assert(kMenuCount == Rows(kMenus));
static_assert(kAcceleratorCount == Rows(kAccelerators));
static_assert(kToolBarCount == Rows(kToolBars));
static_assert(kStripCount == Rows(kStrips));
static_assert(SortedById(kStrings), "string ids in ascending order");
static_assert(SortedById(kCommands), "command ids in ascending order");
static_assert(SortedById(kStrips), "strip ids in ascending order");
static_assert(MenusInsidePool());
static_assert(ToolBarsInsidePool());
static_assert(StripsInsidePool());

}  // namespace tv::res::detail
'''


def main():
    build = os.environ.get('CW_GENERATED_DIR', '')
    with tempfile.TemporaryDirectory() as d:
        gen_res.generate(os.path.join(ROOT, 'cad', 'res', 'data'), os.path.join(d, 'res_data.cpp'))
        probe = os.path.join(d, 'probe.cpp')
        with open(probe, 'w', encoding='utf-8') as f:
            f.write(PROBE)
        cmd = [CXX, '-std=c++20', '-fsyntax-only', '-I', d, '-I', ROOT]
        if build:
            cmd += ['-I', build]
        cmd.append(probe)
        r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if r.returncode != 0:
            print(r.stdout[-4000:])
            print('test_res_tables: the generated tables are not constants')
            return 1
    print('test_res_tables: ok')
    return 0


if __name__ == '__main__':
    sys.exit(main())
