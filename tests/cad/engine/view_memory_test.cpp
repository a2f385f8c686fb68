// View window memory: history of five, stored views, zoom steps and limits,
// zoom to extents and the percentage zooms.

#include <gtest/gtest.h>

#include "cad/engine/view_memory.h"

namespace {

using tv::ViewMemory;
using tv::ViewWindow;

// Gives a 10 by 10 window whose corner tells which step produced it, so two windows with different
// k never compare equal.
ViewWindow W(double k) { return {k, k, k + 10, k + 10}; }

TEST(ViewMemory, HistoryHoldsFiveAndDropsTheOldest) {
  ViewMemory m;
  m.view = W(0);
  // The view is set first because this call records whatever m.view holds. With 0 it starts the
  // history over at one entry; with 1 it adds an entry.
  m.ApplyViewWindow(0);
  for (int k = 1; k <= 5; ++k) {
    m.view = W(k);
    m.ApplyViewWindow(1);
  }
  // Six windows were recorded, W(0) to W(5), but the count stays at 5 and the current index stops
  // at 4, the newest entry.
  EXPECT_EQ(m.historyCount, 5);
  EXPECT_EQ(m.historyCurrent, 4);
  EXPECT_EQ(m.history[0], W(1));  // W(0) dropped
  EXPECT_EQ(m.history[4], W(5));
  EXPECT_EQ(m.ViewHistoryForward(), 0);
  EXPECT_EQ(m.view, W(5));
  ASSERT_EQ(m.ViewHistoryBack(), 1);
  ASSERT_EQ(m.ViewHistoryBack(), 1);
  // Two steps back go from index 4 to index 2, and history[k] holds W(k + 1) by now, hence W(3).
  EXPECT_EQ(m.view, W(3));
  m.view = W(9);  // a zoom: the two newer windows go
  m.ApplyViewWindow(1);
  // Recording at index 2 drops indexes 3 and 4 and puts W(9) at 3, which leaves W(1), W(2), W(3),
  // W(9).
  EXPECT_EQ(m.historyCount, 4);
  EXPECT_EQ(m.history[3], W(9));
  EXPECT_EQ(m.ViewHistoryForward(), 0);
  // Three steps reach index 0 from index 3; a fourth returns 0 and leaves the view at W(1).
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m.ViewHistoryBack(), 1);
  EXPECT_EQ(m.ViewHistoryBack(), 0);
  EXPECT_EQ(m.view, W(1));
  ASSERT_EQ(m.ViewHistoryForward(), 1);
  EXPECT_EQ(m.view, W(2));
  m.ApplyViewWindow(0);  // restart
  EXPECT_EQ(m.historyCount, 1);
  EXPECT_EQ(m.historyCurrent, 0);
}

TEST(ViewMemory, StoredViews) {
  ViewMemory m;
  m.view = W(3);
  EXPECT_FALSE(m.RecallView(2));  // empty slot: nothing
  EXPECT_EQ(m.view, W(3));
  m.StoreView(2);
  EXPECT_TRUE(m.IsViewStored(2));
  m.view = W(7);
  EXPECT_TRUE(m.RecallView(2));
  EXPECT_EQ(m.view, W(3));
  m.StoreView(7);  // out of range: ignored
  EXPECT_FALSE(m.IsViewStored(7));
  EXPECT_EQ(tv::StoreViewSlot(32784), 0);
  EXPECT_EQ(tv::RecallViewSlot(32793), 4);
  // An id without a recall slot gives -1, which must be checked before the result is used as an
  // index.
  EXPECT_EQ(tv::RecallViewSlot(32794), -1);
}

TEST(ViewMemory, ZoomStepsAndLimits) {
  ViewMemory m;
  m.SetPaper({{0, 0}, {400, 300}});
  EXPECT_DOUBLE_EQ(m.longLineLength, 2800);
  EXPECT_DOUBLE_EQ(m.maxViewWidth, 2000);
  tv::DrawContext dc;
  DcInit(&dc, nullptr, 1.0);
  DcSetWorldWindow(&dc, 0, 0, 400, 300);
  struct Case {
    int n;
    bool in;
    double width;
  };
  // From n = 2 on, a step changes the width by one n-th: 400 * (1 - 1/4) = 300 in, 400 * (1 + 1/5)
  // = 480 out. With n = 1 that would shrink the window to nothing, so the step halves or doubles
  // it instead.
  const Case cases[] = {{1, true, 200},  {1, false, 800}, {2, true, 200},
                        {2, false, 600}, {4, true, 300},  {5, false, 480}};
  for (const Case& c : cases) {
    ViewWindow w{0, 0, 400, 300};
    EXPECT_EQ(tv::ZoomStepWindow(&w, c.in, c.n, &dc, {}, m), 1);
    EXPECT_DOUBLE_EQ(w.x2 - w.x1, c.width) << c.n << c.in;
  }
  // Beyond 5 x the paper, or below 0.1, is refused.
  DcSetWorldWindow(&dc, 0, 0, 1500, 1000);
  ViewWindow w{0, 0, 1500, 1000};
  // Doubling 1500 gives 3000, over the 2000 allowed for this paper.
  EXPECT_EQ(tv::ZoomStepWindow(&w, false, 1, &dc, {}, m), 0);
  DcSetWorldWindow(&dc, 0, 0, 0.15, 0.15);
  w = {0, 0, 0.15, 0.15};
  // Halving 0.15 gives 0.075, under the lower limit.
  EXPECT_EQ(tv::ZoomStepWindow(&w, true, 1, &dc, {}, m), 0);
  // A gesture's factor shrinks by the clip size noted at its start.
  tv::ZoomGesture g{2.0, 400, 300};
  w = {0, 0, 400, 300};
  EXPECT_EQ(tv::ZoomStepWindow(&w, true, 1, &dc, g, m), 1);
  // The context was last set to the 0.15 window, so this width follows from the gesture and not
  // from the context: 400 / 2.0 = 200.
  EXPECT_DOUBLE_EQ(w.x2 - w.x1, 200);
}

TEST(ViewMemory, ZoomAtPointKeepsThePointInPlace) {
  ViewMemory m;
  m.SetPaper({{0, 0}, {400, 300}});
  tv::DrawContext dc;
  DcInit(&dc, nullptr, 1.0);
  DcSetDeviceRect(&dc, 0, 0, 808, 608);
  DcSetWorldWindow(&dc, 0, 0, 400, 300);
  DcFitWindowWithMargin(&dc, nullptr);
  const tagBPOINT before = DcDeviceToWorld(&dc, {200, 150});
  ASSERT_EQ(tv::ZoomAtPoint(&m, &dc, true, 200, 150, 1), 1);
  // The new view is loaded and fitted just as the first was, so both readings of pixel (200, 150)
  // go through the same mapping steps and can be compared.
  DcSetWorldWindow(&dc, m.view.x1, m.view.y1, m.view.x2, m.view.y2);
  DcFitWindowWithMargin(&dc, nullptr);
  const tagBPOINT after = DcDeviceToWorld(&dc, {200, 150});
  EXPECT_NEAR(after.x, before.x, 1.0 / dc.mapping.s);
  EXPECT_NEAR(after.y, before.y, 1.0 / dc.mapping.s);
  EXPECT_NEAR(m.view.x2 - m.view.x1, 200, 2);
}

TEST(ViewMemory, ExtentsPercentagesAndLineWidths) {
  ViewMemory m;
  m.SetPaper({{0, 0}, {400, 300}});
  m.view = {0, 0, 400, 300};
  EXPECT_EQ(m.ZoomToExtents(nullptr), 0);
  // A box without height cannot fill a window, so it is refused and the view stays as it was.
  const tagBLINE flat{{0, 5}, {100, 5}};
  EXPECT_EQ(m.ZoomToExtents(&flat), 0);
  EXPECT_EQ(m.view, (ViewWindow{0, 0, 400, 300}));
  const tagBLINE ext{{10, 20}, {110, 70}};
  ASSERT_EQ(m.ZoomToExtents(&ext), 1);
  // The 100 x 50 box grows by 5 % on each side: 5 in x and 2.5 in y, so 10 - 5 = 5 and 70 + 2.5 =
  // 72.5.
  EXPECT_EQ(m.view, (ViewWindow{5, 17.5, 115, 72.5}));
  EXPECT_EQ(m.history[m.historyCurrent], m.view);

  m.view100Width = 200;
  m.view100Height = 150;
  m.view = {0, 0, 400, 300};
  struct Case {
    int id;
    double width;
  };
  const Case cases[] = {{33368, 40}, {33371, 200}, {33372, 800.0 / 3}, {33374, 800}};
  for (const Case& c : cases) {
    m.view = {0, 0, 400, 300};
    // The 400 wide view is twice the 200 wide 100 % view, so it stands at 50 %. Dividing by 50
    // makes the factor relative to the current view: 100 % gives 2, and 400 / 2 = 200.
    m.ZoomAboutCentre(tv::ZoomCommandPercent(c.id) / 50.0);
    EXPECT_NEAR(m.view.x2 - m.view.x1, c.width, 1e-9) << c.id;
    EXPECT_DOUBLE_EQ((m.view.x1 + m.view.x2) / 2, 200);
  }
  EXPECT_EQ(tv::ZoomCommandPercent(33375), 0);

  m.view = {0, 0, 400, 300};
  m.magnification = 100;
  EXPECT_FALSE(m.ShouldDrawLineWidths(tv::LINE_WIDTHS_NEVER));
  EXPECT_FALSE(m.ShouldDrawLineWidths(tv::LINE_WIDTHS_WHEN_ZOOMED));
  EXPECT_TRUE(m.ShouldDrawLineWidths(tv::LINE_WIDTHS_FROM_100));
  EXPECT_TRUE(m.ShouldDrawLineWidths(tv::LINE_WIDTHS_ALWAYS));
  // A width of 100 is below view100Width, which is enough here although the height of 300 is still
  // above view100Height.
  m.view = {0, 0, 100, 300};
  EXPECT_TRUE(m.ShouldDrawLineWidths(tv::LINE_WIDTHS_WHEN_ZOOMED));
  m.CentreViewOn(0, 0);
  EXPECT_EQ(m.view, (ViewWindow{-50, -150, 50, 150}));

  tv::DrawContext dc;
  DcInit(&dc, nullptr, 1.0);
  const double mm[17] = {0.5, 0.5, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  m.ApplyViewWindow(1, &dc, {tv::LINE_WIDTHS_ALWAYS, nullptr, mm});
  EXPECT_EQ(dc.pen.widthsEnabled, 1);
  // The mode is applied anew on each of these calls, so an earlier ALWAYS does not linger in the
  // pen.
  m.ApplyViewWindow(1, &dc, {tv::LINE_WIDTHS_NEVER, nullptr, mm});
  EXPECT_EQ(dc.pen.widthsEnabled, 0);
}

}  // namespace
