#pragma once
// The entity cases of dxf_gen_entities.py (written once per program into a
// private folder) and the items of its facts files: what ezdxf makes of a
// drawing with every insertion expanded, one item a line.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/temp_dir.h"
#include "tests/support/test_support.h"

namespace dxffacts {

// The folder of the generated entity cases; empty when the generator failed.
inline const std::filesystem::path& EntityCasesDir() {
  static cw::TempDir dir;
  static bool made = false;
  if (!made) {
    made = true;
    if (dir.Create("dxfents")) {
      int status = -1;
      cw::test::RunProgram({CW_PYTHON,
                            std::string(CW_SOURCE_DIR) + "/tests/cad/formats/dxf_gen_entities.py",
                            "cases", dir.Path().string()},
                           &status);
      if (status != 0) dir.Remove();
    }
  }
  return dir.Path();
}

// Writes FILE.facts beside each file (ezdxf's reading); false when ezdxf
// did not run to its end.
inline bool WriteFactsOf(const std::vector<std::filesystem::path>& files, std::string* output) {
  std::vector<std::string> args{CW_PYTHON,
                                std::string(CW_SOURCE_DIR) + "/tests/cad/formats/dxf_gen_entities.py",
                                "facts"};
  for (const auto& f : files) args.push_back(f.string());
  int status = -1;
  *output = cw::test::RunProgram(args, &status);
  return status == 0;
}

// One item: its letter and numbers, the text bytes (hex) of a T item.
// NaN numbers are not compared.
struct Item {
  char kind = 0;
  std::vector<double> v;
  std::string text;
};

inline std::string Hex(const std::string& s) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

inline bool Close(const Item& a, const Item& b, double tol) {
  if (a.kind != b.kind || a.v.size() != b.v.size() || a.text != b.text) return false;
  for (std::size_t i = 0; i < a.v.size(); ++i) {
    if (std::isnan(a.v[i]) || std::isnan(b.v[i])) continue;
    double d = std::fabs(a.v[i] - b.v[i]);
    if (a.kind == 'C' && i >= 3) d = std::min(d, 360.0 - d);  // angles
    if (!(d <= tol)) return false;
  }
  return true;
}

inline std::string Show(const Item& it) {
  std::ostringstream s;
  s.precision(10);
  s << it.kind;
  for (double x : it.v) s << ' ' << x;
  if (!it.text.empty()) s << ' ' << it.text;
  return s.str();
}

// Takes every item of `want` that has a match in `have` out of both.
inline void Match(std::vector<Item>& want, std::vector<Item>& have, double tol) {
  std::vector<Item> left;
  for (const Item& w : want) {
    auto it = std::find_if(have.begin(), have.end(), [&](const Item& h) { return Close(w, h, tol); });
    if (it == have.end()) left.push_back(w);
    else have.erase(it);
  }
  want = std::move(left);
}

struct Facts {
  std::vector<Item> items;
  std::map<std::string, int> counts;
};

inline Facts ReadFacts(const std::filesystem::path& path) {
  Facts f;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    Item it;
    s >> it.kind;
    if (it.kind == 'N') {
      std::string k;
      int n = 0;
      s >> k >> n;
      f.counts[k] = n;
      continue;
    }
    const int numbers = it.kind == 'L' ? 4 : it.kind == 'C' ? 5 : it.kind == 'E' ? 3
                        : it.kind == 'P' ? 2 : 3;
    for (int i = 0; i < numbers; ++i) {
      double d = 0;
      s >> d;
      it.v.push_back(d);
    }
    if (it.kind == 'T') s >> it.text;
    f.items.push_back(it);
  }
  return f;
}

}  // namespace dxffacts
