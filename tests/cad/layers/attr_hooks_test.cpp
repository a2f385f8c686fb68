// The layers code's answers to the option bar's attribute strips and to the
// point commands' figure-kind hook.
#include <gtest/gtest.h>

#include "cad/commands/line_commands.h"
#include "cad/engine/option_bar_model.h"
#include "cad/layers/attr_hooks.h"
#include "cad/session/draw_session.h"

namespace tv {
namespace {

TEST(AttrHooks, ControlsOfTheAttributeStripsSetTheirSetting) {
  struct Case {
    int strip, id;
    bool checked;
    int changeFlags, takeFlags, groupMode;  // expected, from 31, 0x13, 0
    bool edits;
  };
  const Case cases[] = {
      {521, 1436, false, 31 & ~ATTR_COLOR, 0x13, 0, true},
      {521, 1434, false, 31 & ~ATTR_LAYER, 0x13, 0, true},
      {521, 1778, false, 31 & ~ATTR_SUBFIG, 0x13, 0, true},
      {521, 1438, true, 31, 0x13, 0, true},
      {521, 1439, false, 31, 0x13, 0, false},  // its three boxes report themselves
      {520, 1435, false, 31, 0x11, 0, true},
      {520, 1434, false, 31, 0x12, 0, true},
      {520, 1599, false, 31, 0x13, 0, false},  // the highlight box is no flag
      {519, 1432, true, 31, 0x13, 2, true},
      {519, 1431, false, 31, 0x13, 0, true},
      {522, 1436, false, 31, 0x13, 0, false},  // another strip
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.strip << "/" << c.id);
    AttrCommandSettings s;
    EXPECT_EQ(AttrSettingsFromControl(c.strip, c.id, c.checked, s), c.edits);
    EXPECT_EQ(s.changeFlags, c.changeFlags);
    EXPECT_EQ(s.takeFlags, c.takeFlags);
    EXPECT_EQ(s.groupMode, c.groupMode);
  }
}

// The strip as the main frame wires it: built from the settings, its
// controls' changes going back to them.
struct WiredStrip {
  AttrCommandSettings s;
  OptionBarModel model;
  explicit WiredStrip(int strip) {
    model.onControlChanged = [this](int id) {
      if (const OptionControl* c = model.Find(id))
        AttrSettingsFromControl(model.CurrentStrip(), id, c->checked, s);
    };
    AttrSettingsToOptionValues(s, model.values);
    model.BuildOptionBar(strip);
  }
  bool Checked(int id) const {
    const OptionControl* c = model.Find(id);
    return c && c->checked;
  }
};

TEST(AttrHooks, ChangeStripShowsAndEditsTheChangeFlags) {
  WiredStrip w(kAttrStripChange);
  for (int id : {1434, 1436, 1437, 1438, 1778, 1439}) EXPECT_TRUE(w.Checked(id)) << id;
  w.model.Click(1437);
  EXPECT_EQ(w.s.changeFlags, 31 & ~ATTR_LINETYPE);
  w.model.Click(1437);
  w.model.Click(1439);  // "全て" off: colour, line type and width cleared
  EXPECT_EQ(w.s.changeFlags, ATTR_LAYER | ATTR_SUBFIG);
}

TEST(AttrHooks, TakeAndGroupStripsEditTheirSettings) {
  WiredStrip take(kAttrStripTake);
  EXPECT_TRUE(take.Checked(1434));
  EXPECT_TRUE(take.Checked(1435));
  take.model.Click(1778);
  EXPECT_EQ(take.s.takeFlags, 0x03);

  WiredStrip group(kAttrStripGroup);
  EXPECT_TRUE(group.Checked(1430));
  group.model.Click(1433);
  EXPECT_EQ(group.s.groupMode, 3);
}

TEST(AttrHooks, PointsTakeTheirFigureKindColourAndLayer) {
  // The program's wiring (the line commands' hook set by the session).
  ProgramSettings settings;
  EngineHost host;
  DrawSession s({host, settings});
  CDrawDoc& doc = s.doc;
  tagBPOINT at{5, 5};
  const int point = doc.AppendMarkGeom(&at, 0);
  ASSERT_GE(point, 0);
  doc.m_Marks[point].head.color = 1;
  doc.m_Marks[point].head.layer = 0;
  DocNativeState& st = doc.m_Native;
  st.itemColors[FIGKIND_POINT] = 6;
  st.itemLayers[FIGKIND_POINT] = 4;
  st.itemLayerGroups[FIGKIND_POINT] = 1;
  auto& hook = s.lineCommands->Hooks().applyPointAttributes;
  ASSERT_TRUE(hook);
  hook(point);
  EXPECT_EQ(doc.m_Marks[point].head.color, 6);
  EXPECT_EQ(doc.m_Marks[point].head.layer, 1 * 16 + 4);
  // Not set: the point keeps what it has; an index outside is ignored.
  st.itemColors[FIGKIND_POINT] = -1;
  st.itemLayers[FIGKIND_POINT] = -1;
  hook(point);
  EXPECT_EQ(doc.m_Marks[point].head.color, 6);
  EXPECT_EQ(doc.m_Marks[point].head.layer, 20);
  ApplyPointKindAttrs(s.attributes, doc, doc.m_Marks.Count());
  ApplyPointKindAttrs(s.attributes, doc, -1);
}

}  // namespace
}  // namespace tv
