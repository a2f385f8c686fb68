// The picture combos' drawing rules (pixel runs and pixel probes on an
// image), their item sets, the list fillers, the tool-bar drop-down arrow
// and the option-bar strip's filled lists.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <set>

#include "cad/annotation/dim_attr_commands.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/engine/option_bar_model.h"
#include "cad/shell/dialogs/dim_edit_dlgs.h"
#include "cad/shell/dialogs/dim_settings_sheet.h"
#include "cad/shell/frame/tool_bar.h"
#include "cad/shell/widgets/combo_fill.h"
#include "cad/shell/widgets/option_bar.h"
#include "cad/shell/widgets/picture_combo.h"
#include "gui_test_util.h"

namespace tv {
namespace {

// Most tests here check drawing by painting into a small image and reading single pixels, or by
// comparing whole pictures. The early ones cover the pattern arithmetic, the drawing of combo
// items and the picture numbers each combo offers. Later ones cover the list fillers and the
// option-bar strip, which is rebuilt from its model and writes picks back to it. The last test
// gathers the arrowhead pictures from strips and dialogs and compares each with the one picture
// expected for its kind.
TEST(LineComboPattern, Runs) {
  struct Case {
    int pattern, x1, x2;
    std::size_t runs;
    PixelRun first, last;
  };
  // Runs are half open: {99, 100} is the single pixel 99. For pattern 4, 100 = 4 * 21 + 16, so
  // four periods of two dashes plus the tail make 9 runs, and the tail starts at 4 * 21 = 84.
  const Case cases[] = {
      // 25 periods of 4: the first dash is (2 + 0) / 2 = 1 pixel, then a
      // 1-pixel tail.
      {1, 0, 100, 26, {0, 1}, {99, 100}},
      {0, 5, 40, 1, {5, 40}, {5, 40}},  // solid
      {4, 0, 100, 4 * 2 + 1, {0, 15}, {84, 100}},  // period 21, rest 16: (15 + 16) / 2
      {3, 10, 14, 1, {10, 14}, {10, 14}},  // narrower than a period: the tail only
      {2, 0, 0, 0, {}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<PixelRun> runs = LineComboPatternRuns(c.pattern, c.x1, c.x2);
    ASSERT_EQ(runs.size(), c.runs) << c.pattern;
    // The zero-width span gives no runs, and front() or back() on an empty vector is undefined.
    if (runs.empty()) continue;
    EXPECT_EQ(runs.front(), c.first) << c.pattern;
    EXPECT_EQ(runs.back(), c.last) << c.pattern;
    // Shortened first dashes and tails must still stay inside the span that was asked for.
    for (const PixelRun& r : runs) {
      EXPECT_GE(r.x1, c.x1);
      EXPECT_LE(r.x2, c.x2);
    }
  }
  // Pattern 14 is the last one with a sample; 15 gives an empty result instead of failing.
  EXPECT_EQ(LineSamplePattern(14).size(), 10u);
  EXPECT_TRUE(LineSamplePattern(15).empty());
}

// The fill is a colour that TestPalette() does not use, so a pixel nobody painted can be told from
// background and ink.
QImage Blank(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(QColor(1, 2, 3));
  return img;
}

// Fixed colours keep the pixel checks independent of the platform's style.
QPalette TestPalette() {
  QPalette p;
  p.setColor(QPalette::Base, Qt::white);
  p.setColor(QPalette::Text, Qt::black);
  p.setColor(QPalette::Highlight, QColor(0, 0, 200));
  p.setColor(QPalette::HighlightedText, Qt::white);
  return p;
}

TEST(LineComboDraw, PixelProbes) {
  test::TestApp();
  const QPalette pal = TestPalette();
  struct Probe {
    int x, y;
    QRgb want;
  };
  struct Case {
    int data;
    bool selected;
    std::vector<Probe> probes;
  };
  const QRgb ink = qRgb(0, 0, 0), paper = qRgb(255, 255, 255), blank = qRgb(1, 2, 3);
  const QRgb hi = qRgb(0, 0, 200), hiInk = qRgb(255, 255, 255);
  // Data 2 draws the runs of pattern 1 from the test above: {0, 1}, {3, 5} and so on up to {99,
  // 100}, so pixels 0, 3 and 99 are ink while 1, 5 and 98 are not. Row 7 is the middle of the 15.
  // Data 16 draws a frame one pixel inside the item, from (1, 1) to (98, 13). Data -1 leaves even
  // the background unpainted.
  const Case cases[] = {
      {-1, false, {{0, 7, blank}, {50, 7, blank}}},  // nothing at all
      {2,
       false,
       {{0, 7, ink},
        {1, 7, paper},
        {3, 7, ink},
        {5, 7, paper},
        {98, 7, paper},
        {99, 7, ink},
        {50, 2, paper}}},
      {2, true, {{0, 7, hiInk}, {1, 7, hi}, {99, 7, hiInk}}},
      {1, false, {{0, 7, ink}, {50, 7, ink}, {99, 7, ink}, {50, 6, paper}}},
      {16, false, {{1, 1, ink}, {50, 1, ink}, {50, 3, paper}, {0, 0, paper}, {98, 13, ink}}},
  };
  for (const Case& c : cases) {
    QImage img = Blank(100, 15);
    {
      // The inner block ends the painter before the pixels are read.
      QPainter g(&img);
      LineComboDrawItem(g, QRect(0, 0, 100, 15), c.data, {c.selected, true}, pal);
    }
    for (const Probe& p : c.probes)
      EXPECT_EQ(img.pixel(p.x, p.y), p.want) << c.data << " at " << p.x << "," << p.y;
  }
}

TEST(BitmapComboDraw, PictureAndSelectionFrame) {
  test::TestApp();
  const QPalette pal = TestPalette();
  QImage img = Blank(40, 15);
  {
    QPainter g(&img);
    BitmapComboDrawItem(g, QRect(0, 0, 40, 15), PictureSet::Arrow, 1, {false, true}, pal);
  }
  // The picture's line (its row 7) sits at top + (15 - 13) / 2 + 7.
  EXPECT_EQ(img.pixel(15, 8), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(15, 3), qRgb(255, 255, 255));
  EXPECT_EQ(img.pixel(36, 8), qRgb(255, 255, 255));  // the window colour right of it
  QImage sel = Blank(40, 15);
  {
    QPainter g(&sel);
    BitmapComboDrawItem(g, QRect(0, 0, 40, 15), PictureSet::Arrow, 1, {true, true}, pal);
  }
  EXPECT_EQ(sel.pixel(0, 0), qRgb(0, 0, 200));  // the highlight frame
  EXPECT_EQ(sel.pixel(39, 14), qRgb(0, 0, 200));
  EXPECT_NE(sel.pixel(15, 8), qRgb(0, 0, 0));  // blended with the highlight
  EXPECT_NE(sel.pixel(15, 8), qRgb(255, 255, 255));
  // Every picture of both sets exists; none past them.
  for (int n = 1; n <= 23; ++n) EXPECT_FALSE(PicturePixmap(PictureSet::Arrow, n).isNull()) << n;
  for (int n = 1; n <= 7; ++n) EXPECT_FALSE(PicturePixmap(PictureSet::Marker, n).isNull()) << n;
  EXPECT_TRUE(PicturePixmap(PictureSet::Arrow, 24).isNull());
  // Picture numbers start at 1, so 0 is out of range just as 24 is.
  EXPECT_TRUE(PicturePixmap(PictureSet::Marker, 0).isNull());
}

TEST(PictureCombos, ItemSets) {
  test::TestApp();
  struct Case {
    bool hasNoNone, secondSet;
    int count, first, last;
  };
  // Pictures 2 to 12 are the first set and 13 to 23 the second. With hasNoNone false, picture 1
  // goes in front of either set, which gives 12 items instead of 11; the last row is therefore 1
  // followed by 13 to 23.
  const Case cases[] = {{true, true, 11, 13, 23},
                        {true, false, 11, 2, 12},
                        {false, false, 12, 1, 12},
                        {false, true, 12, 1, 23}};
  for (const Case& c : cases) {
    CArrowComboBox a;
    ASSERT_TRUE(CArrowComboBox::SubclassArrowCombo(&a, 0, c.hasNoNone, c.secondSet));
    EXPECT_EQ(a.count(), c.count);
    EXPECT_EQ(a.ItemData(0), c.first);  // index 0 is the first item of the set
    EXPECT_EQ(a.ItemData(a.count() - 1), c.last);
    EXPECT_EQ(a.currentIndex(), 0);
  }
  CArrowComboBox a;
  CArrowComboBox::RefillArrows(false, &a, 3);
  EXPECT_EQ(a.count(), 11);
  // The refilled list starts at picture 2, so index 3 is picture 2 + 3 = 5. The last argument is
  // the index to select.
  EXPECT_EQ(a.ItemData(3), 5);
  EXPECT_EQ(a.currentIndex(), 3);
  EXPECT_FALSE(CArrowComboBox::SubclassArrowCombo(nullptr, 0, true, true));
  CMarkerComboBox m;
  ASSERT_TRUE(CMarkerComboBox::SubclassMarkerCombo(&m, 6));
  EXPECT_EQ(m.count(), 7);
  // Marker pictures are numbered index + 1.
  EXPECT_EQ(m.ItemData(6), 7);
  CLineComboBox l;
  CLineComboBox::AddLineTypes(&l, 0);
  EXPECT_EQ(l.count(), 15);
  CLineComboBox keep;
  // A value outside the fixed 15 line types is appended as a sixteenth item that keeps its number.
  CLineComboBox::AddLineTypes(&keep, 99);
  EXPECT_EQ(keep.count(), 16);
  EXPECT_EQ(keep.ItemData(15), 99);
  EXPECT_EQ(keep.ComboItemHeight, 14);
}

TEST(ComboFill, FixedListsAndDropDown) {
  test::TestApp();
  QComboBox papers;
  // The return value is the index of the last item, not the count: 15 for 16 entries.
  EXPECT_EQ(ComboAddPaperSizes(&papers, false), 15);
  EXPECT_EQ(papers.count(), 16);
  EXPECT_EQ(papers.itemText(15), QStringLiteral("指定なし"));
  QComboBox sized;
  // The flag adds the measurements to the paper names.
  ComboAddPaperSizes(&sized, true);
  EXPECT_EQ(sized.itemText(4), QStringLiteral("A4 297x210mm"));
  QComboBox layers;
  ComboAddLayerNumbers(17, &layers);
  EXPECT_EQ(layers.count(), 17);
  EXPECT_EQ(layers.itemText(16), QStringLiteral("Ｘ"));
  QComboBox print;
  ComboAddPrintPapers(1, &print);
  EXPECT_EQ(print.count(), 7);
  EXPECT_EQ(print.itemText(0), QStringLiteral("A0"));
  QComboBox keys;
  ComboAddKeyChars(&keys);
  EXPECT_EQ(keys.count(), 36);
  QComboBox scales;
  ComboAddScaleList(&scales);
  EXPECT_EQ(scales.count(), 14);

  QToolBar bar;
  QAction* a = bar.addAction(QStringLiteral("open"));
  // The button is found by the command number in its action's data, so an action without that data
  // would not be matched. A number that no action carries gives false.
  a->setData(1285u);
  EXPECT_TRUE(ToolBarSetDropDown(1285, &bar));
  auto* b = qobject_cast<QToolButton*>(bar.widgetForAction(a));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->popupMode(), QToolButton::MenuButtonPopup);
  EXPECT_FALSE(ToolBarSetDropDown(4711, &bar));
}

TEST(ToolBarCombos, DrawThroughThePictureCombos) {
  test::TestApp();
  // Parent of both combos, which it deletes with itself; the test must not delete them.
  QWidget parent;
  QComboBox* types = MakeLineTypeCombo(40, &parent);
  // The function returns a plain QComboBox pointer, so the cast checks that the picture combo is
  // really behind it.
  auto* line = dynamic_cast<CLineComboBox*>(types);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->count(), 15);
  EXPECT_EQ(line->ItemData(0), 1);
  const double widths[4] = {0, 0.13, 0.25, 0.35};
  QComboBox* w = MakeLineWidthCombo(widths, 4, 40, &parent);
  ASSERT_TRUE(w->itemDelegate());
  QStyleOptionViewItem o;
  // The row height comes from the delegate, so asking it for a size hint shows whether the picture
  // drawing is attached.
  EXPECT_EQ(w->itemDelegate()->sizeHint(o, w->model()->index(0, 0)).height(), kPictureItemHeight);
}

// The strip shows the model's filled lists and a pick stores what the
// commands read.
TEST(OptionBarStrip, ListsMirrorTheModelAndPicksStore) {
  test::TestApp();
  OptionBarModel m;
  m.command = 32804;
  // The bar is attached to the model before the first build. From then on each BuildOptionBar()
  // call on the model changes what bar.Control() finds, so controls are looked up again after
  // every build.
  CKoDialogBar bar(m);
  m.BuildOptionBar(407);
  auto* method = qobject_cast<QComboBox*>(bar.Control(1470));
  ASSERT_TRUE(method);
  ASSERT_EQ(method->count(), 3);
  EXPECT_EQ(method->itemText(1), QStringLiteral("通過点"));
  std::vector<int> posts;
  m.hooks.postCommand = [&](int id) { posts.push_back(id); };
  // Qt emits activated only for a user's choice, not for setCurrentIndex(), so the test emits it
  // by hand.
  emit method->activated(2);
  EXPECT_EQ(m.values.nParallelMethod, 2);
  // A pick stores its index and then posts the running command's own number once.
  EXPECT_EQ(posts, std::vector<int>{32804});

  m.command = 32849;
  // Set before the build, because the strip selects the item from the model while it is filled.
  m.values.nEndArrow = 3;
  m.BuildOptionBar(505);
  auto* start = dynamic_cast<CArrowComboBox*>(bar.Control(1529));
  auto* end = dynamic_cast<CArrowComboBox*>(bar.Control(1530));
  ASSERT_TRUE(start);
  ASSERT_TRUE(end);
  // The start list has no picture 1 and begins at 2. The end list has it, so its 12 items make
  // index and stored value agree.
  EXPECT_EQ(start->count(), 11);
  EXPECT_EQ(start->ItemData(0), 2);
  EXPECT_EQ(end->count(), 12);
  EXPECT_EQ(end->currentIndex(), 3);
  emit end->activated(7);
  EXPECT_EQ(m.values.nEndArrow, 7);

  m.command = 32856;
  m.BuildOptionBar(498);
  auto* marker = dynamic_cast<CMarkerComboBox*>(bar.Control(1695));
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->count(), 7);

  m.command = 32881;
  m.BuildOptionBar(521);
  auto* colour = qobject_cast<QAbstractButton*>(bar.Control(1436));
  ASSERT_TRUE(colour);
  colour->click();
  // Only this bit is checked; the click may set others in the mask.
  EXPECT_EQ(m.values.nChangeAttrMask & 0x2, 0x2);
}

// ---- arrowhead pictures in every list that offers the kinds ------------------------------

// A picture as compared: 32-bit with alpha.
QImage Pixels(const QPixmap& pm) { return pm.toImage().convertToFormat(QImage::Format_ARGB32); }
// Fixes the size at 32 by 16, since images of different sizes never compare equal.
QImage Pixels(const QIcon& icon) { return Pixels(icon.pixmap(QSize(32, 16))); }

// Runs `open` (which shows a modal dialog) and `act` on the dialog once it shows.
void WithModal(const std::function<void()>& open, const std::function<void(QDialog*)>& act) {
  // Queued before open(), which blocks until the dialog is closed. A failed ASSERT inside act
  // leaves only act, so reject() still runs and open() can return.
  QTimer::singleShot(0, [act] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    act(dlg);
    dlg->reject();
  });
  open();
}

// The pictures a list shows, by arrowhead kind.
struct KindList {
  // Names the list in failure messages.
  std::string where;
  std::vector<std::pair<int, QImage>> pictures;  // (kind, picture)
  // Tells which set's pictures the list must match, since the same kind looks different in each.
  bool secondSet = false;
};

// A combo's items from kind `first` on.
KindList FromCombo(const std::string& where, const QComboBox* c, int first, bool secondSet) {
  KindList l{where, {}, secondSet};
  // A list whose first item is kind 0 passes first = 0, and one that starts with a real head
  // passes 1.
  for (int i = 0; i < c->count(); ++i) l.pictures.emplace_back(first + i, Pixels(c->itemIcon(i)));
  return l;
}

// Every list that offers arrowhead kinds shows each kind as the option
// strip of 2点間寸法 does: the sheet 寸法の設定 (its seven terminator combos
// and the list of page 矢印), the attribute dialogs 寸法図形の属性 (both
// ends, outward and inward, and the leader's terminator) and the strips of
// 2点間寸法 and 矢印.  Within each list the eleven heads differ pairwise.
TEST(ArrowPictures, EveryListShowsEachKindAsTheStripDoes) {
  test::TestApp();
  std::vector<KindList> lists;

  // The strips: each item's picture as the strip draws it.
  const std::pair<int, int> strips[] = {{32849, 505}, {33140, 548}, {33141, 549}};
  for (const auto& [command, strip] : strips) {
    OptionBarModel m;
    CKoDialogBar bar(m);
    m.command = command;
    m.BuildOptionBar(strip);
    int seen = 0;
    // Not every strip has all three lists. Missing ones are skipped, and the count below makes
    // sure at least one was found.
    for (const int id : {1529, 1530, 1535}) {
      auto* c = dynamic_cast<CArrowComboBox*>(bar.Control(id));
      if (!c) continue;
      KindList l{"strip " + std::to_string(strip) + " list " + std::to_string(id), {}, false};
      for (int i = 0; i < c->count(); ++i) {
        const int data = c->ItemData(i);
        // Written on every pass, so the last item decides. That is right for a list that starts
        // with picture 1 and continues with 13 to 23.
        l.secondSet = data >= 13;
        // Turns the picture number into a kind, so lists from both sets can be checked against the
        // same numbers 1 to 11.
        l.pictures.emplace_back(ArrowPictureKind(data),
                                Pixels(PicturePixmap(PictureSet::Arrow, data)));
      }
      ++seen;
      lists.push_back(l);
    }
    EXPECT_GE(seen, 1) << strip;
  }

  // The sheet 寸法の設定.
  DimSettingsSheetData sheet;
  WithModal([&] { RunDimSettingsSheet(sheet, nullptr); },
            [&](QDialog* dlg) {
              int combos = 0;
              for (QComboBox* c : dlg->findChildren<QComboBox*>()) {
                // The terminator combos are recognised by their item count and by an icon on item
                // 1. Item 0 is not a usable test, being the entry ahead of the eleven heads.
                if (c->count() != kArrowKinds || c->itemIcon(1).isNull()) continue;
                lists.push_back(FromCombo("寸法線 combo " + std::to_string(combos++), c, 0, false));
              }
              EXPECT_EQ(combos, 7) << "the seven terminator combos";
              auto* list = dlg->findChild<QTreeWidget*>();
              ASSERT_NE(list, nullptr);
              KindList l{"矢印 list", {}, false};
              // The tree has no row for kind 0, so row i shows kind i + 1.
              for (int i = 0; i < list->topLevelItemCount(); ++i)
                l.pictures.emplace_back(i + 1, Pixels(list->topLevelItem(i)->icon(0)));
              EXPECT_EQ(l.pictures.size(), 11u);
              lists.push_back(l);
            });

  // The attribute dialog of a linear dimension: both ends outward, then
  // end 0 inward (the second set).
  DimEditData dim;
  dim.figKind = FIG_DIM;
  dim.dimKind = DIM_LINEAR;
  dim.hasEndsPage = true;
  for (int i = 0; i < 2; ++i) {
    // Both ends are enabled and directed outward, so kind0 and kind1 first offer the first set.
    dim.endEnabled[i] = dim.runOnEnabled[i] = true;
    dim.dir[i] = kDimEditDirOut;
    dim.kind[i] = 2;
    dim.factor[i] = 0.5;
  }
  const DimSettings dims;
  std::vector<std::string> history;
  WithModal([&] { RunDimEditDialog(dim, history, nullptr, dims); },
            [&](QDialog* dlg) {
              for (const char* name : {"kind0", "kind1"}) {
                auto* c = dlg->findChild<QComboBox*>(QString::fromLatin1(name));
                ASSERT_NE(c, nullptr) << name;
                lists.push_back(FromCombo(std::string("端部 ") + name, c, 1, false));
              }
              auto* dir = dlg->findChild<QComboBox*>(QStringLiteral("dir0"));
              ASSERT_NE(dir, nullptr);
              // Changing the direction refills kind0 with the second set. It has to happen after
              // the outward pictures were collected above.
              dir->setCurrentIndex(kDimEditDirIn);
              lists.push_back(FromCombo("端部 kind0 内向き",
                                        dlg->findChild<QComboBox*>(QStringLiteral("kind0")), 1,
                                        true));
            });
  LeaderEditData leader;
  WithModal([&] { RunLeaderEditDialog(leader, nullptr, dims); },
            [&](QDialog* dlg) {
              auto* c = dlg->findChild<QComboBox*>(QStringLiteral("kind"));
              ASSERT_NE(c, nullptr);
              lists.push_back(FromCombo("引出し線 kind", c, 0, false));
            });

  // The dialogs alone give 7 + 1 + 2 + 1 + 1 = 12 lists, before the strips are counted.
  ASSERT_GE(lists.size(), 12u);
  for (const KindList& l : lists) {
    SCOPED_TRACE(l.where);
    std::set<int> kinds;
    for (const auto& [kind, picture] : l.pictures) {
      kinds.insert(kind);
      // The picture the strip draws for this kind (of the same set).
      EXPECT_TRUE(picture == Pixels(ArrowKindPixmap(kind, l.secondSet))) << "kind " << kind;
    }
    // Kind 0 may be present or absent, but each of the eleven heads must be offered.
    for (int k = 1; k <= 11; ++k) EXPECT_TRUE(kinds.count(k)) << "kind " << k << " offered";
    // Each pair is compared once: 55 comparisons for eleven pictures, 66 when kind 0 is in the
    // list as well.
    for (std::size_t a = 0; a < l.pictures.size(); ++a)
      for (std::size_t b = a + 1; b < l.pictures.size(); ++b)
        EXPECT_FALSE(l.pictures[a].second == l.pictures[b].second)
            << "kinds " << l.pictures[a].first << " and " << l.pictures[b].first << " look alike";
  }
}

}  // namespace
}  // namespace tv
