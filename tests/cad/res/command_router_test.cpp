/*
 * Checks that a command id is offered to the view, document, frame and application maps in that
 * order until one of them handles it, and that item states are queried along the same route. A
 * fixture owns the four maps, wires their addresses into one router and keeps a log. The tests add
 * handlers to the maps, send, post or query ids, and compare the log with the expected calls.
 * Posted ids wait in a queue until a pump runs them, while a send runs its handler at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/res/command_router.h"

namespace {

using tv::CmdTarget;
using tv::CmdUI;
using tv::CommandMap;
using tv::CommandRouter;

struct Fixture {
  CommandMap view, doc, frame, app;
  CommandRouter router;
  std::vector<std::string> log;
  // The router gets the maps while they are still empty. It works with their addresses, so
  // handlers that a test adds later are found.
  Fixture() {
    router.SetTarget(CmdTarget::View, &view);
    router.SetTarget(CmdTarget::Document, &doc);
    router.SetTarget(CmdTarget::Frame, &frame);
    router.SetTarget(CmdTarget::Application, &app);
  }
  CommandMap::Handler Log(std::string s) {
    // The handler owns its copy of s but reaches the log through this, so it must not be called
    // after the fixture is gone or from a copied fixture.
    return [this, s] { log.push_back(s); };
  }
};

TEST(CommandRouter, SearchOrderViewDocumentFrameApplication) {
  struct Case {
    bool v, d, f, a;
    const char* want;
  };
  // Each row drops the first target of the row before, so the next one in the order has to answer.
  const Case cases[] = {
      {true, true, true, true, "view"},    {false, true, true, true, "doc"},
      {false, false, true, true, "frame"}, {false, false, false, true, "app"},
      {false, false, false, false, ""},
  };
  for (const Case& c : cases) {
    // A new fixture for each row, since handlers and log entries would otherwise carry over.
    Fixture fx;
    if (c.v) fx.view.On(100, fx.Log("view"));
    if (c.d) fx.doc.On(100, fx.Log("doc"));
    if (c.f) fx.frame.On(100, fx.Log("frame"));
    if (c.a) fx.app.On(100, fx.Log("app"));
    bool handled = fx.router.Send(100);
    // The conversion to std::string compares characters; two plain pointers would compare
    // addresses.
    EXPECT_EQ(handled, std::string(c.want) != "");
    // In the first row all four maps know id 100, yet just one handler may run.
    EXPECT_EQ(fx.log.size(), handled ? 1u : 0u);
    if (handled) {
      EXPECT_EQ(fx.log.front(), c.want);
    }
  }
}

TEST(CommandRouter, MissingTargetsAreSkipped) {
  Fixture fx;
  fx.app.On(7, fx.Log("app"));
  fx.router.SetTarget(CmdTarget::View, nullptr);
  fx.router.SetTarget(CmdTarget::Document, nullptr);
  EXPECT_TRUE(fx.router.Send(7));
  // Compared before the SendTo call below, which adds a second "app" to the log.
  EXPECT_EQ(fx.log, std::vector<std::string>{"app"});
  EXPECT_TRUE(fx.router.SendTo(CmdTarget::Application, 7));
  // SendTo asks the named target alone: the application handles 7, but the frame doesn't, so the
  // result is false.
  EXPECT_FALSE(fx.router.SendTo(CmdTarget::Frame, 7));
}

TEST(CommandRouter, RangesReceiveTheId) {
  Fixture fx;
  std::vector<unsigned> got;
  fx.frame.OnRange(1225, 1260, [&](unsigned id) { got.push_back(id); });
  // Adding 100000 marks the ids that came through this range, so 33131 is recorded as 133131.
  fx.frame.OnRange(33139, 33131,
                   [&](unsigned id) { got.push_back(id + 100000); });  // reversed bounds
  // Both ends belong to a range, so 1225 and 1260 arrive while their neighbours 1224 and 1261
  // don't.
  for (unsigned id : {1224u, 1225u, 1242u, 1260u, 1261u, 33131u, 33139u, 33140u})
    fx.router.Send(id);
  EXPECT_EQ(got, (std::vector<unsigned>{1225, 1242, 1260, 133131, 133139}));
}

TEST(CommandRouter, ExtendedHandlersMayDecline) {
  Fixture fx;
  // Tool-bar show/hide: the frame declines ids of bars it does not have.
  fx.frame.OnExtended(33452, 33456, [&](unsigned id) {
    // Returning false lets the search go on, which is how 33456 gets to the application's handler.
    if (id == 33456) return false;
    fx.log.push_back("frame " + std::to_string(id));
    return true;
  });
  fx.app.On(33456, fx.Log("app 33456"));
  EXPECT_TRUE(fx.router.Send(33452));
  EXPECT_TRUE(fx.router.Send(33456));
  EXPECT_EQ(fx.log, (std::vector<std::string>{"frame 33452", "app 33456"}));
  fx.log.clear();
  fx.app.Clear();
  // The frame still declines the id and the application map is now empty, so nobody handles it.
  EXPECT_FALSE(fx.router.Send(33456));
}

TEST(CommandRouter, FirstEntryOfAMapWins) {
  Fixture fx;
  fx.doc.On(5, fx.Log("first"));
  // Id 5 lies inside this range too, but the entry added before it wins. Id 6 shows that the range
  // itself works.
  fx.doc.OnRange(1, 10, [&](unsigned) { fx.log.push_back("range"); });
  fx.router.Send(5);
  fx.router.Send(6);
  EXPECT_EQ(fx.log, (std::vector<std::string>{"first", "range"}));
}

TEST(CommandRouter, UpdateHandlers) {
  Fixture fx;
  fx.doc.On(57643, fx.Log("undo"));
  fx.doc.OnUpdate(57643, [](CmdUI& ui) { ui.Enable(false); });
  fx.frame.On(33450, fx.Log("full"));
  fx.frame.OnUpdate(33450, [](CmdUI& ui) { ui.SetCheck(1); });
  // The query passes the id in ui, so one handler serves all six items and checks only 33148.
  fx.view.OnUpdateRange(33146, 33151, [](CmdUI& ui) { ui.SetRadio(ui.id == 33148); });
  fx.app.OnUpdate(33096, [](CmdUI& ui) { ui.SetText("Lumeno7(&T)"); });
  fx.app.On(33097, fx.Log("assoc"));

  CmdUI undo = fx.router.Query(57643);
  EXPECT_TRUE(undo.handled);
  EXPECT_FALSE(undo.enabled);
  CmdUI full = fx.router.Query(33450);
  // The update handler set only the check mark, and the item stays enabled.
  EXPECT_TRUE(full.enabled);
  EXPECT_EQ(full.checked, 1);
  EXPECT_EQ(fx.router.Query(33148).checked, 1);
  EXPECT_EQ(fx.router.Query(33147).checked, 0);
  CmdUI text = fx.router.Query(33096);
  ASSERT_TRUE(text.text.has_value());
  EXPECT_EQ(*text.text, "Lumeno7(&T)");
  // A handler without an update handler enables its item; nothing at all disables it.
  CmdUI assoc = fx.router.Query(33097);
  EXPECT_TRUE(assoc.enabled);
  EXPECT_TRUE(assoc.handled);
  CmdUI none = fx.router.Query(40000);
  EXPECT_FALSE(none.enabled);
  EXPECT_FALSE(none.handled);
  // The first target with an update handler decides, in routing order.
  fx.view.OnUpdate(57643, [](CmdUI& ui) { ui.Enable(true); });
  EXPECT_TRUE(fx.router.Query(57643).enabled);
  EXPECT_TRUE(fx.log.empty());  // queries run no command
}

TEST(CommandRouter, PostIsQueuedAndPumpedInOrder) {
  Fixture fx;
  fx.doc.OnRange(1, 9, [&](unsigned id) {
    fx.log.push_back(std::to_string(id));
    if (id == 2) fx.router.Post(9);  // posted while pumping: waits for the next pump
  });
  fx.router.Post(1);
  fx.router.Post(2);
  fx.router.Post(3);
  EXPECT_TRUE(fx.log.empty());
  EXPECT_EQ(fx.router.PendingCount(), 3u);
  // Pump returns how many commands it ran. The 9 posted by the handler of 2 isn't among them and
  // stays pending.
  EXPECT_EQ(fx.router.Pump(), 3u);
  EXPECT_EQ(fx.log, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(fx.router.PendingCount(), 1u);
  EXPECT_EQ(fx.router.Pump(), 1u);
  EXPECT_EQ(fx.log.back(), "9");
  EXPECT_EQ(fx.router.Pump(), 0u);
  // Send inside a handler runs at once, before the handler returns.
  fx.log.clear();
  fx.frame.On(20, [&] {
    fx.log.push_back("20 begin");
    fx.router.Send(4);
    fx.log.push_back("20 end");
  });
  fx.router.Send(20);
  EXPECT_EQ(fx.log, (std::vector<std::string>{"20 begin", "4", "20 end"}));
  fx.router.Post(5);
  fx.router.ClearQueue();
  // The posted 5 was dropped without being run.
  EXPECT_EQ(fx.router.Pump(), 0u);
}

TEST(CommandRouter, RegisterFromTheResourceTable) {
  Fixture fx;
  std::vector<std::string> seen;
  std::size_t n =
      fx.doc.RegisterFromTable("CDrawDoc", [&](std::string_view name) -> CommandMap::Handler {
        if (name == "OnRectangle" || name == "OnContinuousLine") {
          // The name is copied, so the handler doesn't depend on how long the table's view stays
          // valid.
          std::string s(name);
          return [&seen, s] { seen.push_back(s); };
        }
        // An empty handler means the name is not wanted. Such entries aren't counted in n, and
        // 32814 stays unhandled below.
        return {};
      });
  EXPECT_EQ(n, 2u);
  EXPECT_TRUE(fx.router.Send(32812));
  EXPECT_TRUE(fx.router.Send(32800));
  EXPECT_FALSE(fx.router.Send(32814));
  EXPECT_EQ(seen, (std::vector<std::string>{"OnRectangle", "OnContinuousLine"}));
}

}  // namespace
