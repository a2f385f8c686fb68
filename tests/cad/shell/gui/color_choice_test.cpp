// The drawing's colour command: the basic pop-up, "その他" to the palette,
// the colour-selects-layer rule with message 589, and the tool bar's colour
// button opening the pop-up in the running frame.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include "cad/model/draw_doc.h"
#include "cad/res/ids/command_ids.h"
#include "cad/shell/dialogs/color_choice.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/widgets/palette_dlgs.h"
#include "gui_test_util.h"

namespace tv {
namespace {

// A drawing kept in plain fields. The starting values double as the "unchanged" answers in the
// tests: colour 3, write layer 7, current layer -1 and no copies.
struct FakeDoc : ColorChoiceDoc {
  int color = 3;
  bool selectsLayer = false;
  int group = 2;
  int writeLayer = 7;
  std::vector<int> locked;
  int currentLayer = -1;
  int copies = 0;
  int CurrentColor() const override { return color; }
  void SetCurrentColor(int index) override { color = index; }
  bool ColorSelectsLayer() const override { return selectsLayer; }
  int CurrentGroup() const override { return group; }
  int WriteLayerInGroup() const override { return writeLayer; }
  void SetWriteLayerInGroup(int layer) override { writeLayer = layer; }
  // The locked list holds layer numbers counted over the whole drawing, such as 37, and not the
  // row within a group that writeLayer holds.
  bool IsLayerEditable(int layer) const override {
    return std::find(locked.begin(), locked.end(), layer) == locked.end();
  }
  void MakeWriteLayerCurrent(int layer) override { currentLayer = layer; }
  void CopyColorTable() override { ++copies; }
};

// Scripted answers for the pop-up and the palette, plus a record of what was called. The hooks
// capture this and pc points at the object's own table, so a Script must stay where it was built
// and not be copied.
struct Script {
  std::array<std::uint32_t, 256> table{};
  PaletteColors pc;
  // The pop-up's answer: ok, index, other.
  bool basicOk = true;
  // A palette index, not the position among the basic colours: 12 means the basic colour at
  // position 2.
  int basicIndex = -1;
  bool other = false;
  bool paletteOk = true;
  int paletteIndex = -1;
  // Starts at -2 because -1 already means "no choice"; -2 is left only when the palette was not
  // opened.
  int paletteOffered = -2;
  std::vector<unsigned> messages;
  std::vector<std::pair<int, std::uint32_t>> appColors;
  ColorChoiceUi ui;
  Script() {
    // Entries 216 to 255 stay free, which makes 230 a free slot. Each entry below that gets its
    // own grey, so a colour value tells its index: 12 gives 0x0c0c0c.
    table.fill(kFreeColor);
    for (int i = 0; i < 216; ++i) table[i] = 0x010101u * static_cast<std::uint32_t>(i);
    pc.table = &table;
    std::array<std::uint32_t, 16> basic{};
    for (std::size_t i = 0; i < 16; ++i) basic[i] = table[i + 10];  // basic i = index i + 10
    pc.SetBasic(basic);
    ui.basicPicker = [this](int& index, bool& o) {
      index = basicIndex;
      o = other;
      return basicOk;
    };
    ui.palette = [this](int& index) {
      // The offered index must be noted before the answer overwrites it, as both travel through
      // the same reference.
      paletteOffered = index;
      index = paletteIndex;
      return paletteOk;
    };
    ui.message = [this](unsigned id) { messages.push_back(id); };
    ui.setApplicationColor = [this](int i, std::uint32_t v) { appColors.emplace_back(i, v); };
  }
};

TEST(ColorChoice, BasicPopUpAndPalette) {
  struct Case {
    const char* name;
    bool direct;
    bool basicOk;
    int basicIndex;
    bool other;
    bool paletteOk;
    int paletteIndex;
    int color;  // the drawing's colour afterwards
    int copies;
    bool appSet;
  };
  // "Other" leads to the palette even though the pop-up itself returns false. The colour table is
  // copied whenever the palette is opened, also when it is then cancelled. A free slot or -1
  // leaves colour 3 in place despite OK.
  const Case cases[] = {
      {"basic colour", false, true, 12, false, true, -1, 12, 0, true},
      {"basic, no index", false, true, -1, false, true, -1, 3, 0, false},
      {"cancelled", false, false, -1, false, true, 40, 3, 0, false},
      {"other, palette OK", false, false, -1, true, true, 40, 40, 1, true},
      {"other, palette cancelled", false, false, -1, true, false, 40, 3, 1, false},
      {"palette directly", true, true, 12, false, true, 100, 100, 1, true},
      {"palette: a free slot", true, true, 12, false, true, 230, 3, 1, false},
      {"palette: no choice", true, true, 12, false, true, -1, 3, 1, false},
  };
  for (const Case& c : cases) {
    Script s;
    FakeDoc d;
    s.basicOk = c.basicOk;
    s.basicIndex = c.basicIndex;
    s.other = c.other;
    s.paletteOk = c.paletteOk;
    s.paletteIndex = c.paletteIndex;
    ChooseCurrentColor(d, s.pc, s.ui, c.direct);
    EXPECT_EQ(d.color, c.color) << c.name;
    EXPECT_EQ(d.copies, c.copies) << c.name;
    // Stops here on a wrong count, because the next checks read element 0.
    ASSERT_EQ(s.appColors.size(), c.appSet ? 1u : 0u) << c.name;
    if (c.appSet) {
      EXPECT_EQ(s.appColors[0].first, c.color);
      EXPECT_EQ(s.appColors[0].second, s.table[static_cast<std::size_t>(c.color)]);
    }
    if (c.copies) {
      EXPECT_EQ(s.paletteOffered, 3) << c.name;  // the drawing's colour
    }
  }
}

TEST(ColorChoice, ColourSelectsLayer) {
  struct Case {
    const char* name;
    int chosen;
    bool locked;
    int color, writeLayer, currentLayer;
    bool message;
  };
  // Group 2: layer 2 x 16 + i for basic colour i (index i + 10).
  const Case cases[] = {
      {"editable layer", 15, false, 15, 5, 37, false},
      {"locked layer", 15, true, 3, 7, -1, true},
      {"not a basic colour", 100, false, 100, 7, -1, false},
  };
  for (const Case& c : cases) {
    Script s;
    FakeDoc d;
    d.selectsLayer = true;
    if (c.locked) d.locked.push_back(37);
    s.basicIndex = c.chosen;
    // Basic colours occupy indexes 10 to 25, so a higher one can be chosen only by way of "other"
    // and the palette.
    if (c.chosen >= 26) {
      s.basicOk = false;
      s.other = true;
      s.paletteIndex = c.chosen;
    }
    ChooseCurrentColor(d, s.pc, s.ui, false);
    EXPECT_EQ(d.color, c.color) << c.name;
    EXPECT_EQ(d.writeLayer, c.writeLayer) << c.name;
    EXPECT_EQ(d.currentLayer, c.currentLayer) << c.name;
    EXPECT_EQ(s.messages, c.message ? std::vector<unsigned>{589} : std::vector<unsigned>{})
        << c.name;
    // A locked layer refuses the whole choice: message 589 appears, and neither the drawing's
    // colour, its layers nor the application colour changes.
    EXPECT_EQ(s.appColors.empty(), c.message) << c.name;
  }
}

TEST(ColorChoice, ToolBarColourButtonOpensThePopUp) {
  const auto folder = test::FreshFolder("color-choice");
  auto app = test::StartApp(folder);
  CMainFrame* frame = app->MainFrame();
  ASSERT_NE(frame, nullptr);
  auto* view = dynamic_cast<CDrawView*>(frame->DrawView());
  ASSERT_NE(view, nullptr);
  const PaletteColors pc = ProgramPalette();
  view->Doc().m_nCurColor = 0;
  // If no pop-up is visible the timer's loop ends quietly, so this flag is what proves that it
  // opened.
  bool seen = false;
  // Answer the pop-up with the fourth basic colour.
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dlg = qobject_cast<CColorBtnDlg*>(w); dlg && dlg->isVisible()) {
        seen = true;
        dlg->findChild<QAbstractButton*>(QStringLiteral("5104"))->click();
      }
  });
  app->SendCommand(ID_CYCLE_FIGURE_COLOR);
  EXPECT_TRUE(seen);
  // The drawing stores the palette index of the basic colour, not its position 3 in the pop-up.
  EXPECT_EQ(view->Doc().m_nCurColor, pc.basicIndex[3]);
}

}  // namespace
}  // namespace tv
