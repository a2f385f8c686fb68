// The program's sessions plug the dimension routines into the transform
// engine while any of them is open; headless sessions leave it alone.
#include <gtest/gtest.h>

#include "cad/commands/transform_annot.h"
#include "cad/session/draw_session.h"

namespace tv {
namespace {

bool Plugged() {
  const AnnotXformHooks& h = AnnotHooks();
  return h.dimUpdateLinearArrowheads && h.dimSetTextPlacement && h.dimFitAngularArc &&
         h.leaderUpdateArrowhead && h.leaderTextSide;
}

TEST(SessionDimensionHooks, ProgramSessionsPlugTheDimensionRoutines) {
  EngineHost host;
  ProgramSettings settings;
  {
    DrawSession headless({host, settings, nullptr, DrawSession::Wiring::Headless});
    EXPECT_FALSE(Plugged());
  }
  {
    DrawSession a(
        {host, settings, nullptr, DrawSession::Wiring::Program, nullptr, nullptr, nullptr});
    EXPECT_TRUE(Plugged());
    {
      DrawSession b(
          {host, settings, nullptr, DrawSession::Wiring::Program, nullptr, nullptr, nullptr});
    }
    EXPECT_TRUE(Plugged());  // the first session still uses them
  }
  EXPECT_FALSE(Plugged());
}

}  // namespace
}  // namespace tv
