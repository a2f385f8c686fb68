#pragma once
// The fixture of the dimension edit tests: linear dimensions with
// extension lines drawn by the program's own command, and a dump of the
// dimension store to compare undo and redo against.

#include <cstdio>
#include <string>
#include <vector>

#include "cad/annotation/dim_line_edit_commands.h"
#include "cad/annotation/dim_value_edit_commands.h"
#include "cad/commands/dim_commands.h"
#include "cad/engine/option_readback.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {

struct DimEditFixture : CommandFixture {
  DimCommands& dims = *s.dimCommands;
  DimValueEditCommands& values = *s.dimValueEditCommands;
  DimLineEditCommands& lineEdits = *s.dimLineEditCommands;
  OptionValues savedOptions = opts;

  DimEditFixture() {
    Route(dims);
    Route(values);
    Route(lineEdits);
    dims.Hooks().readSettings = nullptr;
    dims.Settings() = DimBuildSettings{};
    dims.Options() = DimLinearOptions{};
  }
  ~DimEditFixture() {
    opts = savedOptions;
  }

  // One linear dimension between vertical lines at x0 and x1 (y 0 to 100),
  // extension lines from y `start`, the dimension line at y `at`; its index.
  int ExtDim(double x0, double x1, double at = 80, double start = 10) {
    Line(x0, 0, x0, 100);
    Line(x1, 0, x1, 100);
    cmd(ID_LINE_EXTENSION_DIMENSION);
    click(x0 - 5, start);
    click(x0 - 5, at);
    click(x0, 50);
    click(x1, 50);
    finish();
    end();
    return LastLiveDim();
  }
  int LastLiveDim() {
    for (int i = doc.m_Dims.Size() - 1; i >= 0; --i)
      if (doc.m_Dims[i].head.state >= 0) return i;
    return -1;
  }
  int LiveDimCount() {
    int n = 0;
    for (int i = 0; i < doc.m_Dims.Size(); ++i)
      if (doc.m_Dims[i].head.state >= 0) ++n;
    return n;
  }
  const tagFIGDIM& D(int i) { return doc.m_Dims[i]; }

  // Every record of the dimension and text stores (the dead ones too),
  // with its state.
  std::string Dump() {
    std::string out;
    char buf[512];
    auto pt = [&](const tagBPOINT& p) {
      std::snprintf(buf, sizeof buf, "(%.9g,%.9g)", p.x, p.y);
      out += buf;
    };
    for (int i = 0; i < doc.m_Dims.Size(); ++i) {
      const tagFIGDIM& r = doc.m_Dims[i];
      std::snprintf(buf, sizeof buf, "D%d s%d k%d t%d a%.9g h%d v%d ", i, r.head.state, r.dimKind,
                    r.textKind, r.text.angle, r.text.hAlign, r.text.vAlign);
      out += buf;
      pt(r.dimLine.p1), pt(r.dimLine.p2), pt(r.text.pos);
      for (int e = 0; e < 2; ++e) {
        pt(r.endPoint[e]), pt(r.extLine[e].p1), pt(r.extLine[e].p2), pt(r.arrowPos[e]);
        for (int k = 0; k < r.outlineCount[e]; ++k) pt(r.arrowOutline[e][k]);
      }
      out += r.value.value_or("-") + "|" + r.text.text.value_or("-") + "\n";
    }
    for (int i = 0; i < doc.m_AngDims.Size(); ++i) {
      const tagFIGANGDIM& r = doc.m_AngDims[i];
      std::snprintf(buf, sizeof buf, "A%d s%d ", i, r.head.state);
      out += buf;
      pt(r.text.pos);
      out += r.text.text.value_or("-") + "\n";
    }
    for (int i = 0; i < doc.m_Texts.Size(); ++i) {
      const tagFIGTEXT& t = doc.m_Texts[i];
      std::snprintf(buf, sizeof buf, "T%d s%d ", i, t.head.state);
      out += buf;
      pt(t.attr.pos);
      out += t.attr.text.value_or("-") + "\n";
    }
    return out;
  }
  // The live part of Dump (records alive after undo and redo).
  std::string LiveDump() {
    std::string all = Dump(), out;
    std::size_t b = 0;
    while (b < all.size()) {
      const std::size_t e = all.find('\n', b);
      const std::string line = all.substr(b, e - b);
      if (line.find(" s-") == std::string::npos) {
        out += line.substr(line.find(' ') + 1) + "\n";  // without the index
      }
      b = e + 1;
    }
    return out;
  }
  void Undo() { doc.UndoStep(false); }
  void Redo() { doc.OnEditRedo(); }
};

}  // namespace tv::cmdtest
