// The text format of what the dimension and leader commands write: values
// and labels take the document's current text format, and a leader's text
// entry makes the text commands' format the document's current one.

#include <gtest/gtest.h>

#include <string>

#include "cad/annotation/angle_dim_commands.h"
#include "cad/annotation/leader_commands.h"
#include "cad/annotation/text_entry.h"
#include "cad/commands/dim_commands.h"
#include "cad/engine/option_readback.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv {
namespace {

using cmdtest::CommandFixture;

struct FormatFixture : CommandFixture {
  // Member initialisers run before the constructor body, so this copy is taken before the options
  // are changed there. The destructor restores it.
  OptionValues savedOptions = opts;

  FormatFixture() {
    Route(*s.dimCommands);
    Route(*s.angleDimCommands);
    Route(*s.leaderCommands);
    s.dimCommands->Hooks().readSettings = nullptr;
    s.dimCommands->Settings() = DimBuildSettings{};
    s.dimCommands->Options() = DimLinearOptions{};
    h.settings.dim.Make = 1;
    h.settings.dim.Make_Label = 1;
    h.settings.dim.Make_Balloon = 1;
    h.settings.dim.LR = 1;
    h.settings.dim.LengthX_L = 0;
    h.settings.dim.ContinuousLeader = 0;
    opts.nAngleDimTarget = 1;
    opts.bAngleDimExtLine = 0;
    // Answers the text dialog without a window. The destructor clears the hook so that it does not
    // stay set after the test.
    TextEntry().runText1 = [](CText1Dlg &d) {
      d.text = "A1";
      return kTextIdOk;
    };
  }
  ~FormatFixture() {
    TextEntry().runText1 = nullptr;
    TextFreePending(engine.State().pendingText);
    opts = savedOptions;
  }
  // Searches from the newest record back and skips those with a negative state, which are deleted.
  // It returns -1 when no live record is left, which matches no expected format.
  template <class Store> int LastFormat(Store &store) {
    for (int i = store.Size() - 1; i >= 0; --i)
      if (store[i].head.state >= 0)
        return store[i].text.format;
    return -1;
  }
};

TEST(DimTextFormat, ValuesTakeTheDocumentsCurrentFormat) {
  struct Case {
    const char *name;
    int command;
    int format;
  };
  for (const Case &c :
       {Case{"two points", ID_TWO_POINT_DIMENSION, 4},
        Case{"angle by points", ID_ANGLE_DIMENSION_BY_POINTS, 5}}) {
    SCOPED_TRACE(c.name);
    FormatFixture f;
    // The format is an index, so format 5 needs at least six entries in the table.
    ASSERT_GT(f.doc.m_TextFormats.Size(), c.format);
    f.doc.m_Native.currentTextFormat = c.format;
    f.cmd(c.command);
    f.click(0, 0);
    f.click(30, 0);
    // An angle needs a third point, here (0, 30) after (0, 0) and (30, 0). The result also goes to
    // a different store, m_AngDims.
    if (c.command == ID_ANGLE_DIMENSION_BY_POINTS) {
      f.h.move(20, 20);
      f.click(0, 30);
      EXPECT_EQ(f.LastFormat(f.doc.m_AngDims), c.format);
    } else {
      EXPECT_EQ(f.LastFormat(f.doc.m_Dims), c.format);
    }
    f.end();
  }
}

TEST(DimTextFormat, LeaderTextMakesTheTextCommandsFormatCurrent) {
  FormatFixture f;
  ASSERT_GT(f.doc.m_TextFormats.Size(), 3);
  // The document starts at 0 and the option at 3, so a 3 in the document afterwards can only have
  // come from the option.
  f.doc.m_Native.currentTextFormat = 0;
  f.opts.nTextFormat = 3;
  f.cmd(ID_LEADER);
  f.click(0, 0);
  f.click(20, 10);
  EXPECT_EQ(f.doc.m_Native.currentTextFormat, 3);
  EXPECT_EQ(f.LastFormat(f.doc.m_Leaders), 3);
  f.end();
}

} // namespace
} // namespace tv
