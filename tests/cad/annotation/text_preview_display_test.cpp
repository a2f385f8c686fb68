// The entry dialogs' live preview on a view: the frame of the typed text at
// the cursor, offset by the origin and turned by the angle, taken off when
// the text changes, empties or the window moves.

#include "cad/annotation/text_preview_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cad/engine/draw_context.h"
#include "cad/engine/option_readback.h"
#include "cad/model/draw_doc.h"
#include "common/geometry/geo_textbox.h"

namespace tv {
namespace {

struct View {
  DrawContext dc;
  tagLINETYPE types[15]{};
  RecordingDevice target{1000, 1000};
  TextPreviewDisplay preview;
  View() {
    DcInit(&dc, types, 1.0);
    DcSetDeviceRect(&dc, 0, 0, 1000, 1000);
    DcSetWorldWindow(&dc, 0, 0, 1000, 1000);
    DcFitWindow(&dc, nullptr);
    preview.SetContext(&dc);
    preview.SetDevice(&target);
  }
  ~View() {
    DcFree(&dc);
    DcDestroy(&dc);
  }
  DevPoint Dev(double x, double y) const { return DcWorldToDevice(&dc, x, y); }
};

bool Near(DevPoint a, DevPoint b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; }

TEST(TextPreviewDisplay, FrameCornersFollowOffsetAndAngle) {
  struct Case {
    TextPreviewFrame frame;
    tagBPOINT at;
    tagBPOINT corners[4];  // world, counter-clockwise from the frame's lower left
  };
  const Case cases[] = {
      // centred on the anchor
      {{100, 20, 0, 0, 0}, {500, 500}, {{450, 490}, {550, 490}, {550, 510}, {450, 510}}},
      // anchor at the lower left: the centre half a frame up and right
      {{100, 20, 50, 10, 0}, {500, 500}, {{500, 500}, {600, 500}, {600, 520}, {500, 520}}},
      // turned by 90 degrees about the anchor
      {{100, 20, 50, 10, 90}, {500, 500}, {{500, 500}, {500, 600}, {480, 600}, {480, 500}}},
  };
  for (const Case& c : cases) {
    View v;
    v.preview.Show(&c.frame, c.at);
    ASSERT_TRUE(v.preview.Shown());
    const std::vector<DevCall> lines = v.target.Of(DevOp::Polyline);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].points.size(), 5u);
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(Near(lines[0].points[i], v.Dev(c.corners[i].x, c.corners[i].y)))
          << "corner " << i << " angle " << c.frame.angle;
    EXPECT_NE(lines[0].rop, RasterOp::Copy);
  }
}

TEST(TextPreviewDisplay, NewFrameTakesTheOldOneOffAndNullOnlyErases) {
  View v;
  const TextPreviewFrame a{100, 20, 0, 0, 0}, b{40, 10, 0, 0, 0};
  v.preview.Show(&a, {500, 500});
  v.preview.Show(&b, {500, 500});
  // a drawn, a drawn again (off), b drawn
  std::vector<DevCall> lines = v.target.Of(DevOp::Polyline);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].points, lines[1].points);
  EXPECT_NE(lines[1].points, lines[2].points);
  v.preview.Hide();
  lines = v.target.Of(DevOp::Polyline);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2].points, lines[3].points);
  EXPECT_FALSE(v.preview.Shown());
  v.preview.Hide();
  EXPECT_EQ(v.target.Of(DevOp::Polyline).size(), 4u);
}

// The one-line entry connected as the program connects it: typing shows the
// frame at the cursor, moving the window takes it off, the next change
// shows it again, and the end of the dialog leaves nothing on the view.
TEST(TextPreviewDisplay, EntryDialogDrawsThroughTheDisplay) {
  const TextEntryEnv saved = TextEntry();
  TextEntry() = TextEntryEnv{};
  View v;
  CDrawDoc doc;
  OptionValues options;
  const tagBPOINT cursor{300, 400};
  TextEntry().previewParams = [&] { return TextPreviewDefaults(doc, options); };
  TextEntry().showPreview = [&](const TextPreviewFrame* f) { v.preview.Show(f, cursor); };
  std::vector<bool> shown;
  TextEntry().runText1 = [&](CText1Dlg& dlg) {
    dlg.text = "ABC";
    dlg.OnTextChanged();
    shown.push_back(v.preview.Shown());
    dlg.OnMove();
    shown.push_back(v.preview.Shown());
    dlg.text = "ABCD";
    dlg.OnTextChanged();
    shown.push_back(v.preview.Shown());
    dlg.text.clear();
    dlg.OnTextChanged();
    shown.push_back(v.preview.Shown());
    dlg.text = "X";
    dlg.OnTextChanged();
    return kTextIdCancel;
  };
  PendingText pending;
  TextEntrySettings settings;
  settings.bShowWordList = 0;
  CText1Dlg dlg(pending, &doc, &settings);
  dlg.DoModal();
  EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false}));
  EXPECT_FALSE(v.preview.Shown());
  // Every frame put on was taken off again.
  EXPECT_EQ(v.target.Of(DevOp::Polyline).size() % 2, 0u);
  TextEntry() = saved;
}

TEST(TextPreviewDisplay, DefaultsAreTheBarsWithTheDocumentsFormat) {
  struct Case {
    int origin;
    double spacing, angle, axis;
    int wantOrigin;
    double wantAngle;
  };
  const Case cases[] = {
      {6, 2.5, 30, 0, 6, 30},
      {4, 0, 30, 15, 4, 45},
      {12, 1, 0, 0, 8, 0},  // an origin outside the nine is clamped
  };
  for (const Case& c : cases) {
    DocSettings s;
    s.textAlignCode = 0;
    s.lineSpacing = 9;
    CDrawDoc doc{&s};
    doc.Angles().ApplyStoredAxisAngle(doc, c.axis);
    OptionValues options;
    options.nTextAnchor = c.origin;
    options.textLineSpacing = c.spacing;
    options.textAngle = c.angle;
    const TextPreviewParams p = TextPreviewDefaults(doc, options);
    EXPECT_EQ(p.originCode, c.wantOrigin);
    EXPECT_DOUBLE_EQ(p.lineSpacing, c.spacing);
    EXPECT_NEAR(p.angle, c.wantAngle, 1e-9);
    EXPECT_EQ(p.format, doc.m_Native.currentTextFormat);
  }
}

}  // namespace
}  // namespace tv
