#pragma once
// Shared by the DXF reader tests: DXF text and binary built from group
// lists, a read context over such data, and the ezdxf-written cases
// (dxf_gen.py, written once per program into a private folder).
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cad/formats/dxf/dxf_groups.h"
#include "cad/formats/dxf/dxf_read.h"
#include "cad/formats/dxf/dxf_read_context.h"
#include "cad/formats/dxf/dxf_tables.h"
#include "cad/model/draw_doc.h"
#include "platform/temp_dir.h"
#include "tests/support/test_support.h"

namespace dxftest {

using Groups = std::vector<std::pair<int, std::string>>;

// "code\nvalue\n" lines; eol chooses the line end.
inline std::string Text(const Groups& groups, const std::string& eol = "\n") {
  std::string s;
  for (const auto& [code, value] : groups) s += std::to_string(code) + eol + value + eol;
  return s;
}

// A binary DXF of the groups: mode 1 one-byte codes (255 escapes larger
// ones), mode 2 two-byte codes.  Values are written by the code's kind.
inline std::string Binary(const Groups& groups, int mode) {
  std::string s("AutoCAD Binary DXF\r\n\x1a", 21);
  s.push_back('\0');
  auto le = [&](std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  for (const auto& [code, value] : groups) {
    if (mode == 1) {
      if (code < 255) {
        le(static_cast<std::uint64_t>(code), 1);
      } else {
        le(255, 1);
        le(static_cast<std::uint64_t>(code), 2);
      }
    } else {
      le(static_cast<std::uint64_t>(code), 2);
    }
    switch (tv::DxfBinaryKind(code)) {
      case tv::DxfValueKind::Real: {
        const double d = std::stod(value);
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, 8);
        le(bits, 8);
        break;
      }
      case tv::DxfValueKind::Int16: le(static_cast<std::uint64_t>(std::stoll(value)), 2); break;
      case tv::DxfValueKind::Int32: le(static_cast<std::uint64_t>(std::stoll(value)), 4); break;
      case tv::DxfValueKind::Int64: le(static_cast<std::uint64_t>(std::stoll(value)), 8); break;
      case tv::DxfValueKind::Byte: le(static_cast<std::uint64_t>(std::stoll(value)), 1); break;
      case tv::DxfValueKind::Chunk:
        le(value.size(), 1);
        s += value;
        break;
      default:
        s += value;
        s.push_back('\0');
        break;
    }
  }
  return s;
}

// A read context over data with its own document, options and log.
struct Reader {
  tv::CDrawDoc doc;
  tv::DxfOptions options;
  tv::DxfLog log;
  tv::DxfProgram program;
  tv::DxfReadContext ctx{doc, options, log};
  bool entities = false;

  explicit Reader(std::string data, bool autoLayer = true) {
    options.autoLayer = autoLayer;
    if (autoLayer)
      for (auto& e : options.layerMap) e.name = "0";
    ctx.data = std::move(data);
    tv::DxfSetGroupMode(ctx);
  }
  Reader& Run() {
    entities = tv::DxfReadSections(ctx, program);
    return *this;
  }
  int Count(int message) const { return log.MessageCount(message); }
  // The recorded lines of block b.
  std::vector<std::string> BlockLines(std::size_t b) const {
    const tv::DxfBlock& k = ctx.blocks.at(b);
    return {ctx.blockLines.begin() + k.firstLine, ctx.blockLines.begin() + k.firstLine + k.lineCount};
  }
};

// The minimal sections around the given TABLES / BLOCKS / ENTITIES groups.
inline Groups Section(const std::string& name, const Groups& body) {
  Groups g{{0, "SECTION"}, {2, name}};
  g.insert(g.end(), body.begin(), body.end());
  g.push_back({0, "ENDSEC"});
  return g;
}
inline Groups Join(std::initializer_list<Groups> parts) {
  Groups g;
  for (const Groups& p : parts) g.insert(g.end(), p.begin(), p.end());
  return g;
}
inline Groups Eof() { return {{0, "EOF"}}; }
inline Groups EmptyEntities() { return Section("ENTITIES", {}); }

// The folder of the generated cases; empty when the generator failed.
inline const std::filesystem::path& CasesDir() {
  static cw::TempDir dir;
  static bool made = false;
  if (!made) {
    made = true;
    if (dir.Create("dxfgen")) {
      int status = -1;
      cw::test::RunProgram({CW_PYTHON, std::string(CW_SOURCE_DIR) + "/tests/cad/formats/dxf_gen.py",
                            "cases", dir.Path().string()},
                           &status);
      if (status != 0) dir.Remove();
    }
  }
  return dir.Path();
}

// ezdxf's facts about a file: the lines of "dxf_gen.py facts".
inline std::vector<std::string> Facts(const std::filesystem::path& file) {
  int status = -1;
  const std::string out = cw::test::RunProgram(
      {CW_PYTHON, std::string(CW_SOURCE_DIR) + "/tests/cad/formats/dxf_gen.py", "facts",
       file.string()},
      &status);
  std::vector<std::string> lines;
  if (status != 0) return lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace dxftest
