/*
 * Drives the commands that set, count, remove and open hyperlinks on parts, groups and texts, with
 * scripted clicks and dialog answers in place of a user. The fixture fills the hooks of
 * HyperlinkCommands with its own functions, so the count text, the dialog data and the opened
 * targets land in its fields, where the tests read them. The shared mode field decides whether
 * ID_HYPERLINK starts by setting links or goes over to browsing, and the command writes it back.
 * The counting functions are also called directly on a prepared document.
 */
#include "cad/commands/hyperlink_commands.h"

#include <gtest/gtest.h>

#include "cad/engine/display_state.h"
#include "cad/engine/hyperlink.h"
#include "cad/res/ids/command_ids.h"
#include "command_fixture.h"
#include "platform/cp932.h"

namespace tv {
namespace {

using cmdtest::CommandFixture;

// The hooks hold this and the addresses of mode and display, so a fixture must stay where it was
// built; a copy would still report into the first one.
struct HyperlinkFixture : CommandFixture {
  HyperlinkCommands links{engine, s.snap, s.selection};
  DisplayState display;
  int mode = 0;
  std::string counts;
  bool browseEnabled = false;
  std::vector<std::pair<int, std::string>> opened;
  // While this is empty the hook returns false, as for a dialog that was not confirmed.
  std::function<bool(CLinkDlgData&)> dialog;
  // Copied before the scripted dialog edits the data, so an entry holds what the command passed in
  // and not the answer.
  std::vector<CLinkDlgData> shown;

  HyperlinkFixture() {
    links.Hooks().linkMode = &mode;
    links.Hooks().display = &display;
    links.Hooks().showCounts = [this](const std::string& c, bool enabled) {
      counts = cw::Cp932ToUtf8(c);
      browseEnabled = enabled;
    };
    links.Hooks().runDialog = [this](CLinkDlgData& d) {
      shown.push_back(d);
      return dialog && dialog(d);
    };
    links.Hooks().openTarget = [this](int kind, const std::string& t) {
      opened.emplace_back(kind, t);
    };
    links.Register(s.docCommands);
    // Both ids are routed to the dispatcher that Register filled, because ID_HYPERLINK runs on as
    // ID_OPEN_HYPERLINK when it starts in browse mode.
    for (int id : {ID_HYPERLINK, ID_OPEN_HYPERLINK})
      h.handlers[id] = [this, id](harness::EngineHarness&) {
        s.docCommands.Dispatch(static_cast<unsigned>(id));
      };
  }
  // A line that is the only member of a new part (negative) or group.
  int Member(double y, bool part, const char* link) {
    const int i = Line(0, y, 50, y);
    const int n = part ? doc.NewNamedPart("p", nullptr, link) : doc.NewNamedGroup("g", link);
    // The line is drawn free and joined here by writing its head directly, so a test that counts
    // links has to call UpdateGroupMembers first.
    doc.m_Lines[i].head.link = part ? -n : n;
    return i;
  }
  // An area selection over the rectangle.
  void Area(double x0, double y0, double x1, double y1) {
    engine.State().dragMode = 27;
    h.drag(x0, y0, x1, y1);
  }
  // A text has no separate link field here: the anchor in its string is the link, and a string
  // without one counts as unlinked.
  void LinkText(const char* text, double y) {
    const tagBPOINT at{0, y};
    doc.AppendTextAt(0, text, 0, 0, &at);
  }
};

TEST(HyperlinkCountTest, CountTexts) {
  EXPECT_EQ(LinkCountText(2, 3), "2/3");
  EXPECT_EQ(LinkCountText(0, 0), "0");
  EXPECT_EQ(LinkCountText(4, 4), "4");
  CLinkDlgData d;
  d.parts = 2;
  d.groups = 1;
  EXPECT_EQ(cw::Cp932ToUtf8(d.CountsText()), "2 部品, 1 ｸﾞﾙｰﾌﾟ");
  // A kind with no items drops out of the text together with its separator.
  d.groups = 0;
  EXPECT_EQ(cw::Cp932ToUtf8(d.CountsText()), "2 部品");
  d.link = "abc";
  // Menu texts are added behind what is already typed, in the order of the calls, so abc stays in
  // front.
  d.AppendMenuItem(1033);
  d.AppendMenuItem(1029);
  EXPECT_EQ(d.link, "abcmailto:.co.jp");
}

// Three live parts have a link and one of them is on a hidden layer, which gives 2/3. The part
// whose member is deleted leaves both numbers, and so does the part without a link.
TEST(HyperlinkCountTest, VisibleAndTotalPerKind) {
  HyperlinkFixture f;
  f.Member(0, true, "a.tvd");
  f.Member(10, true, "http://b.example/");
  const int hidden = f.Member(20, true, "c.tvd");
  f.doc.m_Lines[hidden].head.layer = 5;
  f.doc.m_Layers[5].shown = 0;
  const int gone = f.Member(30, true, "d.tvd");
  f.doc.m_Lines[gone].head.state = -1;  // all its members deleted
  f.Member(40, true, nullptr);  // no link
  f.LinkText("<A HREF=\"http://c.example/\">c</A>", 50);
  f.LinkText("plain words", 60);
  f.s.selection.UpdateGroupMembers(true);
  std::string text;
  EXPECT_TRUE(CountLinkedItems(f.doc, true, &text));
  EXPECT_EQ(cw::Cp932ToUtf8(text), "部品=2/3, グループ=0, 文字=1");
  EXPECT_TRUE(CountLinkedItems(f.doc, false, nullptr));

  HyperlinkFixture empty;
  empty.Member(0, true, nullptr);
  empty.s.selection.UpdateGroupMembers(true);
  // An unlinked part alone gives false, yet the text is still written, with a zero for each kind.
  EXPECT_FALSE(CountLinkedItems(empty.doc, false, nullptr));
  EXPECT_FALSE(CountLinkedItems(empty.doc, true, &text));
  EXPECT_EQ(cw::Cp932ToUtf8(text), "部品=0, グループ=0, 文字=0");
}

TEST(HyperlinkCommandTest, SetsAndRemovesTheLinkOfThreeItems) {
  HyperlinkFixture f;
  f.Member(0, false, nullptr);
  f.Member(10, false, nullptr);
  f.Member(20, true, nullptr);
  f.mode = 1;  // no linked item: the command starts in set mode
  f.cmd(ID_HYPERLINK);
  EXPECT_EQ(f.h.command(), ID_HYPERLINK);
  // The command found nothing to browse and wrote 0 back through the linkMode pointer.
  EXPECT_EQ(f.mode, 0);
  EXPECT_FALSE(f.browseEnabled);
  EXPECT_EQ(f.prompt(), 831);

  f.dialog = [](CLinkDlgData& d) {
    d.link = "http://www.example.jp/";
    return true;
  };
  // The rectangle leaves a margin round the three lines at y 0, 10 and 20, so they are taken
  // together.
  f.Area(-5, -5, 60, 25);
  f.finish();
  ASSERT_EQ(f.shown.size(), 1u);
  EXPECT_EQ(f.shown[0].parts, 1);
  EXPECT_EQ(f.shown[0].groups, 2);
  EXPECT_EQ(f.shown[0].link, "");  // several items: the dialog starts empty
  for (int g = 0; g < 2; ++g)
    EXPECT_EQ(f.doc.m_Groups[g].linkText.value_or(""), "http://www.example.jp/");
  EXPECT_EQ(f.doc.m_Parts[0].linkText.value_or(""), "http://www.example.jp/");
  EXPECT_TRUE(f.doc.IsModified());
  EXPECT_EQ(f.counts, "部品=1, グループ=2, 文字=0");
  EXPECT_TRUE(f.browseEnabled);

  // One item: the dialog shows its name and link.
  f.dialog = nullptr;
  // This hits the part's line at y 20. The hook now returns false, so the step looks at the data
  // offered and changes nothing itself.
  f.click(25, 20);
  f.finish();
  ASSERT_EQ(f.shown.size(), 2u);
  EXPECT_EQ(f.shown[1].parts + f.shown[1].groups, 1);
  EXPECT_EQ(f.shown[1].link, "http://www.example.jp/");

  // An empty entry removes the links.
  f.dialog = [](CLinkDlgData& d) {
    d.link.clear();
    return true;
  };
  f.Area(-5, -5, 60, 25);
  f.finish();
  // Removal leaves no value at all, which is not the same as storing an empty string.
  for (int g = 0; g < 2; ++g) EXPECT_FALSE(f.doc.m_Groups[g].linkText.has_value());
  EXPECT_FALSE(f.doc.m_Parts[0].linkText.has_value());
  EXPECT_FALSE(f.browseEnabled);
  f.end();
}

TEST(HyperlinkCommandTest, BrowseModeShowsAndOpensTheLinkUnderTheCursor) {
  HyperlinkFixture f;
  f.Member(0, true, "http://www.example.jp/a.htm");
  f.LinkText("<A HREF=\"mailto:a@b.jp\">mail</A>", 40);
  f.mode = 1;
  f.cmd(ID_HYPERLINK);
  EXPECT_EQ(f.h.command(), ID_OPEN_HYPERLINK);
  EXPECT_EQ(f.display.bLinkMode, 1);
  EXPECT_EQ(f.prompt(), 967);

  // Tracking comes before the click, as a mouse move would, and sets the kind and target that the
  // click then opens.
  f.links.TrackHyperlink({25, 0});
  EXPECT_EQ(f.links.LinkKind(), LINK_KIND_WEB);
  EXPECT_EQ(f.links.LinkTarget(), "http://www.example.jp/a.htm");
  f.click(25, 0);
  ASSERT_EQ(f.opened.size(), 1u);
  EXPECT_EQ(f.opened[0].second, "http://www.example.jp/a.htm");

  f.links.TrackHyperlink({300, 300});
  // A negative kind means that no link is under the cursor; the click there must leave the list of
  // opened targets at one.
  EXPECT_LT(f.links.LinkKind(), 0);
  f.click(300, 300);
  EXPECT_EQ(f.opened.size(), 1u);

  f.end();
  EXPECT_EQ(f.display.bLinkMode, 0);
  EXPECT_EQ(f.h.command(), 0);
}

}  // namespace
}  // namespace tv
