// Rules of the attribute dialogs beyond the commit: the factor of a
// terminator drawn with the user arrow shape, and the typed-text history the
// value/text box and the leader text box share with the text entry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/annotation/dim_attr_commands.h"
#include "cad/annotation/dim_builders.h"
#include "cad/annotation/dim_geometry.h"
#include "cad/annotation/text_entry.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv {
namespace {

using cmdtest::CommandFixture;

// Dimension settings with the arrowhead mode of page 矢印.
struct ArrowModeSettings {
  DimSettings dims;
  // Only the arrowhead mode differs from the default settings, so the factors read from dims are
  // the defaults.
  explicit ArrowModeSettings(int mode) { dims.LengthAngleMode = mode; }
};

// The text entry's history for one test.
struct TypedScope {
  // Copied before the constructor body replaces the hooks, so the destructor can put back the
  // global text entry. The hooks capture this, so the scope must stay in place as long as they may
  // be called.
  TextEntryEnv saved = TextEntry();
  std::vector<std::string> list{"old"};
  std::vector<std::string> added;
  TypedScope() {
    TextEntry().history = [this] { return list; };
    TextEntry().addHistory = [this](const std::string& t) { added.push_back(t); };
  }
  ~TypedScope() { TextEntry() = saved; }
};

struct RulesFixture : CommandFixture {
  DimAttrCommands& attr = *s.dimAttrCommands;
  RulesFixture() {
    doc.EnsureStandardTextFormats();
    Route(attr);
  }
  int Linear() {
    // Builds a dimension over 30 units with its line at y = -10 and both extension lines shown.
    // The new record is the last in the store, so its index is Size() - 1.
    DimBuildEnv env(doc, h.settings.dim);
    env.work.chain = {{{0, 0}, 0}, {{30, 0}, 30}};
    env.work.endPoints = {{0, -10}, {30, -10}};
    env.work.extLines = {{{0, -9}, {0, 2}}, {{30, -9}, {30, 2}}};
    env.work.extShown = {1, 1};
    UndoStepGuard step(doc);
    EXPECT_EQ(DimBuildChain(env, 2, 0, 32843), 1);
    return doc.m_Dims.Size() - 1;
  }
  int Leader() {
    tagFIGLEADER l;
    LeaderInit(&l);
    doc.FillFigHead(&l.head);
    l.head.state = 1;
    l.vertices = {{0, 0}, {10, 10}, {20, 10}};
    // The count is kept apart from the vector and has to agree with its three vertices.
    l.vertexCount = 3;
    l.hasText = 1;
    l.text.text = std::string("AB");
    l.text.vAlign = 8;
    // The width depends on the text, so it is worked out after the text is set and before the
    // record is copied into the drawing.
    doc.TextRecomputeWidth(&l.text, nullptr);
    return doc.AppendLeader(nullptr, &l, true);
  }
};

TEST(DimArrowUserShape, KindsTwoToFiveFollowTheArrowPageMode) {
  struct Case {
    int mode, kind;
    bool user;
    bool shown;  // a factor of 0.5 shown in the box
  };
  // Mode 1 gives the user shape to kinds 2 to 5; 1, 6 and 11 keep their own factor. Kind 0 shows
  // no factor in either mode.
  const Case cases[] = {
      {0, 0, false, false}, {0, 1, false, true},  {0, 2, false, true}, {0, 5, false, true},
      {1, 0, false, false}, {1, 1, false, true},  {1, 2, true, false}, {1, 5, true, false},
      {1, 6, false, true},  {1, 11, false, true},
  };
  for (const Case& c : cases) {
    ArrowModeSettings mode(c.mode);
    EXPECT_EQ(DimArrowUsesUserShape(c.kind, mode.dims), c.user) << c.mode << ' ' << c.kind;
    EXPECT_EQ(DimEditFactorShown(c.kind, 0.5, mode.dims), c.shown) << c.mode << ' ' << c.kind;
    // A kind whose factor is shown gets it from the Arrow_Factor table. The others get a negative
    // value, which stands for no factor of their own.
    const double def = DimEditKindFactor(c.kind, mode.dims);
    if (c.shown) EXPECT_DOUBLE_EQ(def, mode.dims.Arrow_Factor[c.kind]) << c.kind;
    else EXPECT_LT(def, 0) << c.mode << ' ' << c.kind;
  }
  ArrowModeSettings mode(0);
  EXPECT_FALSE(DimEditFactorShown(1, 0.0005, mode.dims)) << "a factor under 0.001 shows empty";
}

TEST(DimEditAccept, AUserShapeKindTakesItsDefaultWhateverItsFactorOrDirection) {
  struct Case {
    int mode, kind, dir;
    double factor;
    int refused;
    double stored;
  };
  // With the user shape the stored factor is -1 whatever was typed. Otherwise an outward arrow
  // with factor 0 is refused with code 3, and with no direction the typed 0.7 is stored as 0.
  const Case cases[] = {
      {1, 2, kDimEditDirOut, 0, 0, -1},  // 0 would be refused, but the box is not the user's
      {1, 3, kDimEditDirNone, 0.7, 0, -1}, {0, 2, kDimEditDirOut, 0, 3, 0},
      {0, 2, kDimEditDirNone, 0.7, 0, 0},  {1, 6, kDimEditDirOut, 0, 3, 0},
      {1, 6, kDimEditDirOut, 0.8, 0, 0.8},
  };
  for (const Case& c : cases) {
    ArrowModeSettings mode(c.mode);
    RulesFixture f;
    DimEditData d;
    ASSERT_TRUE(DimEditOpen(f.doc, FIG_DIM, f.Linear(), &d));
    ASSERT_TRUE(d.endEnabled[0]);
    // Just the first end is filled in; accepting has to copy it to the second, which the check of
    // factor[1] proves.
    d.endsSame = true;
    d.kind[0] = c.kind;
    d.dir[0] = c.dir;
    d.factor[0] = c.factor;
    EXPECT_EQ(DimEditAccept(&d, mode.dims), c.refused) << c.mode << ' ' << c.kind;
    if (c.refused == 0) {
      EXPECT_DOUBLE_EQ(d.factor[0], c.stored) << c.mode << ' ' << c.kind;
      EXPECT_DOUBLE_EQ(d.factor[1], c.stored) << c.mode << ' ' << c.kind;
    }
  }
}

TEST(LeaderEditAccept, AUserShapeKindTakesItsDefault) {
  ArrowModeSettings mode(1);
  LeaderEditData d;
  d.kind = 4;
  d.factor = 0;
  EXPECT_EQ(LeaderEditAccept(&d, mode.dims), 0);
  EXPECT_DOUBLE_EQ(d.factor, -1);
  d.kind = 8;
  // Set again because the first accept has overwritten the factor with -1. Kind 8 lies outside 2
  // to 5, so its 0 is refused, here with the leader's own code 12.
  d.factor = 0;
  EXPECT_EQ(LeaderEditAccept(&d, mode.dims), 12);
}

TEST(DimAttrTypedHistory, TheDialogsOfferTheTextEntryHistoryAndAStoredTextJoinsIt) {
  struct Case {
    bool leader;
    int textKind;
    std::string text;
    std::vector<std::string> added;
  };
  const Case cases[] = {
      {false, 2, "ABC", {"ABC"}},
      {false, 2, "", {}},  // stored as no text: nothing to remember
      {false, 1, "ABC", {}},  // the value is shown: the text box is not used
      {true, 0, "XY", {"XY"}},
  };
  for (const Case& c : cases) {
    TypedScope typed;
    RulesFixture f;
    std::vector<std::string> offered;
    // Plays the user: it notes the texts offered, fills in the case's values and reports OK only
    // if the dialog's own check accepts them.
    f.attr.AttrHooks().runDimDialog = [&](DimEditData& d, std::vector<std::string>&) {
      offered = d.typedItems;
      d.textKind = c.textKind;
      d.valueText = c.text;
      return DimEditAccept(&d, f.h.settings.dim) == 0;
    };
    f.attr.AttrHooks().runLeaderDialog = [&](LeaderEditData& d) {
      offered = d.typedItems;
      d.text = c.text;
      return LeaderEditAccept(&d, f.h.settings.dim) == 0;
    };
    const int i = c.leader ? f.Leader() : f.Linear();
    ASSERT_TRUE(f.attr.EditFigure(c.leader ? FIG_LEADER : FIG_DIM, i)) << c.text;
    EXPECT_EQ(offered, std::vector<std::string>{"old"}) << c.text;
    // The text is remembered by the commit and not by the dialog, so a value that is not stored as
    // text leaves the history alone.
    EXPECT_EQ(typed.added, c.added) << c.leader << ' ' << c.textKind << ' ' << c.text;
  }
}

TEST(DimAttrTypedHistory, AnInstalledListIsUsedInsteadOfTheTextEntrys) {
  TypedScope typed;
  RulesFixture f;
  std::vector<std::string> own{"mine"};
  std::vector<std::string> offered;
  // The hook hands out a pointer to the test's list, which is changed in place, so the list has to
  // outlive the edit.
  f.attr.AttrHooks().typedHistory = [&] { return &own; };
  f.attr.AttrHooks().runDimDialog = [&](DimEditData& d, std::vector<std::string>&) {
    offered = d.typedItems;
    d.textKind = 2;
    d.valueText = "Z";
    return DimEditAccept(&d, f.h.settings.dim) == 0;
  };
  ASSERT_TRUE(f.attr.EditFigure(FIG_DIM, f.Linear()));
  EXPECT_EQ(offered, std::vector<std::string>{"mine"});
  // The new text goes to the front, and the text entry's own history gets nothing.
  EXPECT_EQ(own, (std::vector<std::string>{"Z", "mine"}));
  EXPECT_TRUE(typed.added.empty());
}

}  // namespace
}  // namespace tv
