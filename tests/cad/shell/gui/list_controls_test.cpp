// List and edit controls: text fitting, the report list's row and
// background painting, the picture list boxes, the drive list, the rich
// edit's context menu and the text-file writer.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>

#include <fstream>
#include <sstream>

#include "cad/shell/frame/menu_bar.h"
#include "cad/shell/widgets/dialog_base.h"
#include "cad/shell/widgets/list_controls.h"
#include "gui_test_util.h"

namespace tv {
namespace {

// Ten pixels a character.
int Measure(const QString& s) { return 10 * static_cast<int>(s.size()); }

// The whole text is kept if its width plus the margin fits. Otherwise characters are dropped from
// the end until the rest, the dots and the margin fit, but at least one character of a non-empty
// text stays. With width 71 and margin 12, "abc..." needs 60 + 12 = 72 and is too wide, while
// "ab..." needs 62.
TEST(ListControls, FitText) {
  struct Case {
    QString text;
    int width, margin;
    QString fitted;
  };
  const Case cases[] = {
      {QStringLiteral("abc"), 34, 4, QStringLiteral("abc")},  // 30 + 4 fits
      {QStringLiteral("abcdef"), 64, 4, QStringLiteral("abcdef")},
      {QStringLiteral("abcdef"), 63, 4, QStringLiteral("ab...")},  // 20 + 30 + 4 <= 63
      {QStringLiteral("abcdef"), 71, 12, QStringLiteral("ab...")},  // 72 does not fit 71
      {QStringLiteral("abcdef"), 5, 4, QStringLiteral("a...")},  // down to one character
      {QString(), 0, 4, QStringLiteral("...")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ListFitText(Measure, c.text, c.width, c.margin), c.fitted) << c.text.toStdString();
}

// Fixed colours instead of the palette's, so the pixel checks do not depend on the desktop theme.
// They differ from one another so that a wrong choice shows.
ListColors TestColors() {
  ListColors c;
  c.highlight = QColor(0, 0, 160);
  c.highlightText = QColor(255, 255, 255);
  c.windowText = QColor(0, 0, 0);
  c.shadow = QColor(128, 128, 128);
  c.stripe = QColor(230, 240, 250);
  return c;
}

// The leftmost and rightmost dark pixels of a column range of a row.
std::pair<int, int> DarkSpan(const QImage& img, int x0, int x1) {
  // Both stay -1 when no pixel in the range is dark, so callers check the first value before they
  // compare positions.
  int first = -1, last = -1;
  for (int x = x0; x < x1; ++x)
    for (int y = 0; y < img.height(); ++y)
      if (qGray(img.pixel(x, y)) < 100) {
        if (first < 0) first = x;
        last = x;
        // One dark pixel is enough for a column to count, and the scan goes on with the next x.
        break;
      }
  return {first, last};
}

// Paints one row into an image of exactly its size. The row starts at (0, 0), so positions in the
// row are also image positions.
QImage PaintRow(const ListRow& r) {
  QImage img(r.bounds.width(), r.bounds.height(), QImage::Format_ARGB32);
  // A colour that the rows do not use, so a spot left unpainted would stand out.
  img.fill(Qt::magenta);
  QPainter g(&img);
  g.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  PaintListRow(g, r, TestColors());
  return img;
}

// The three widths add up to the row width of 260, so the columns start at 0, 60 and 160. Fewer
// texts than columns are allowed, as the calls with two texts show.
ListRow Row(std::vector<QString> texts) {
  ListRow r;
  r.bounds = QRect(0, 0, 260, 18);
  r.widths = {60, 100, 100};
  r.aligns = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight};
  r.texts = std::move(texts);
  return r;
}

TEST(ListControls, TooWideCellEndsInDotsLeftAligned) {
  // Column 1 spans x 59-159 (after the first column's label), right-aligned.
  const QImage shortText = PaintRow(Row({QStringLiteral("a"), QStringLiteral("1")}));
  // The range stops just short of the column's edges, so neighbouring text and lines are not
  // counted.
  const auto s = DarkSpan(shortText, 60, 158);
  ASSERT_GE(s.first, 0);
  EXPECT_GT(s.first, 130);  // right-aligned
  const QImage longText = PaintRow(Row({QStringLiteral("a"), QString(60, QLatin1Char('8'))}));
  const auto l = DarkSpan(longText, 60, 158);
  ASSERT_GE(l.first, 0);
  EXPECT_LT(l.first, 70);  // shortened: from the left
  EXPECT_LT(l.second, 159 - 6);  // within the cell
}

TEST(ListControls, StripesSelectionAndColourColumn) {
  ListRow r = Row({QStringLiteral("a"), QString(), QStringLiteral("255")});
  r.colorColumn = 2;
  struct Case {
    int row;
    bool selected, flat;
    QColor background;
  };
  const ListColors c = TestColors();
  // Even rows are white and odd rows striped, but a selected row takes the highlight whatever its
  // number. Rows 2 and 3 differ in being painted flat or as a gradient.
  const Case cases[] = {
      {0, false, true, QColor(255, 255, 255)},
      {1, false, true, c.stripe},
      {2, true, true, c.highlight},
      {3, true, false, c.highlight},  // the gradient ends in the highlight
  };
  for (const Case& k : cases) {
    r.row = k.row;
    r.selectedLook = k.selected;
    r.flat = k.flat;
    const QImage img = PaintRow(r);
    // Column 1 is empty, so at x 120 the background is visible. The last pixel row is where a
    // gradient has reached its final colour.
    const QColor bottom = img.pixelColor(120, 17);
    // A tolerance of 2 allows for the gradient not landing exactly on the end colour.
    EXPECT_NEAR(bottom.red(), k.background.red(), 2) << k.row;
    EXPECT_NEAR(bottom.green(), k.background.green(), 2) << k.row;
    EXPECT_NEAR(bottom.blue(), k.background.blue(), 2) << k.row;
    // Colour column: "255" is red (0x0000FF), framed.
    EXPECT_EQ(img.pixelColor(210, 9), QColor(255, 0, 0)) << k.row;
    // Six pixels into the column that starts at 160 lies the frame of the colour field. It changes
    // colour on a selected row, where the shadow colour would be hard to see against the
    // highlight.
    EXPECT_EQ(img.pixelColor(160 + 6, 9), k.selected ? c.highlightText : c.shadow);
    if (!k.flat) {
      EXPECT_NE(img.pixelColor(120, 0), c.highlight);  // lighter at the top
    }
  }
}

TEST(ListControls, BackgroundContinuesTheStripes) {
  QImage img(100, 100, QImage::Format_ARGB32);
  img.fill(Qt::magenta);
  {
    QPainter g(&img);
    // Three items of 18 pixels, scrolled so the first visible one is row 1.
    PaintListBackground(g, img.rect(), 0, 18, 1, {40, 30}, 0, QColor(1, 2, 3));
  }
  EXPECT_EQ(img.pixelColor(10, 5), QColor(1, 2, 3));  // row 1: stripe
  EXPECT_EQ(img.pixelColor(10, 20), QColor(Qt::white));  // row 2
  // With 18 pixels a row, y 40 is the third row from the top, 40 / 18 = 2. Counting from row 1
  // that is row 3, odd and therefore striped although no item is there.
  EXPECT_EQ(img.pixelColor(10, 40), QColor(1, 2, 3));  // row 3, below the last item
  // A line sits on the last pixel of its column: 40 - 1 = 39 and 40 + 30 - 1 = 69. It runs on
  // below the items, as the check at y 95 shows.
  EXPECT_EQ(img.pixelColor(39, 40), QColor(192, 192, 192));  // column lines
  EXPECT_EQ(img.pixelColor(69, 95), QColor(192, 192, 192));
}

TEST(ListControls, ListWithoutFocusPaintsItsSelectionLikeTheOtherRows) {
  test::TestApp();
  QWidget dlg;
  CListCtrlEx list(&dlg);
  list.setGeometry(0, 0, 200, 120);
  list.setColumnCount(2);
  list.SetSmallImageList(nullptr);
  // Even without an image list the call must leave a usable row height.
  EXPECT_GT(list.m_nRowHeight, 0);
  for (int i = 0; i < 3; ++i)
    new QTreeWidgetItem(&list, {QStringLiteral("r%1").arg(i), QStringLiteral("x")});
  dlg.show();
  list.SelectItemVisible(1);
  EXPECT_TRUE(list.topLevelItem(1)->isSelected());
  // Losing the focus does not deselect the item. It just takes away the selected look, unless
  // m_bShowSelAlways is set.
  list.clearFocus();
  EXPECT_FALSE(list.RowToPaint(1).selectedLook);
  list.m_bShowSelAlways = true;
  EXPECT_TRUE(list.RowToPaint(1).selectedLook);
  EXPECT_FALSE(list.RowToPaint(0).selectedLook);
  // The whole widget paints (stripes, grid, rows) without trouble.
  const QImage shot = list.grab().toImage();
  EXPECT_FALSE(shot.isNull());
}

TEST(ListControls, PictureListBoxes) {
  test::TestApp();
  QWidget dlg;
  // A plain list holds the place with the id that the folder list looks for. The folder list then
  // takes over its position and size.
  DlgControl(new QListWidget(&dlg), 1344)->setGeometry(3, 4, 100, 80);
  CFolderListBox folders;
  ASSERT_TRUE(folders.SubclassFolderList(&dlg));
  EXPECT_EQ(folders.geometry(), QRect(3, 4, 100, 80));
  folders.addItems({QStringLiteral(".."), QStringLiteral("docs")});
  // The parent entry ".." has a picture of its own, and the other folder gets picture 1.
  EXPECT_EQ(folders.PictureOf(0), 0);
  EXPECT_EQ(folders.PictureOf(1), 1);
  EXPECT_EQ(folders.sizeHintForRow(0), 15);
  CIconListBox icons;
  EXPECT_FALSE(icons.SubclassIconList(&dlg));  // no control 1343

  QImage img(100, 15, QImage::Format_ARGB32);
  img.fill(Qt::magenta);
  {
    QPainter g(&img);
    PaintListBoxItem(g, img.rect(), QString(), folders.m_Images[1], true, QColor(0, 0, 160),
                     Qt::white, Qt::white, Qt::black);
  }
  EXPECT_EQ(img.pixelColor(50, 7), QColor(0, 0, 160));  // the text area, selected
  // The painting leaves the strip between picture and text alone, so the fill colour from before
  // is still there.
  EXPECT_EQ(img.pixelColor(17, 7), QColor(Qt::magenta));  // the gap before it
}

TEST(ListControls, DriveEntries) {
  const std::vector<DriveEntry> mounts = {
      {QStringLiteral("root"), QStringLiteral("/")},
      {QStringLiteral("proc"), QStringLiteral("/proc")},
      {QStringLiteral("run"), QStringLiteral("/run/user/1000")},
      {QStringLiteral("usb"), QStringLiteral("/run/media/me/USB")},
      {QStringLiteral("data"), QStringLiteral("/mnt/data")},
      {QStringLiteral("shm"), QStringLiteral("/dev/shm")},
      {QStringLiteral("tmp"), QStringLiteral("/tmp")},
  };
  // Matched to the mounts by index, so both lists must keep the same order and length.
  const std::vector<QByteArray> types = {"ext4", "proc", "tmpfs", "vfat", "ext4", "tmpfs", "tmpfs"};
  const auto got = DriveEntries(mounts, types, QStringLiteral("/home/me"));
  std::vector<QString> roots;
  for (const auto& d : got) roots.push_back(d.root);
  // The proc and tmpfs mounts drop out, the removable and data volumes stay, and the home folder
  // is added at the end although it is not a mount.
  EXPECT_EQ(roots, (std::vector<QString>{QStringLiteral("/"), QStringLiteral("/run/media/me/USB"),
                                         QStringLiteral("/mnt/data"), QStringLiteral("/home/me")}));

  test::TestApp();
  CDrvComboBox combo;
  const int n = combo.FillDrives();
  ASSERT_GE(n, 2);  // the root or the home folder, and the folder choice
  // The folder choice has to be the last entry, after the drives.
  EXPECT_EQ(combo.itemText(n - 1), QStringLiteral("フォルダ選択..."));
  EXPECT_EQ(n, combo.count());
}

TEST(ListControls, RichEditContextMenu) {
  test::TestApp();
  CRichEditX edit;
  // Starts from an empty clipboard, so content left by an earlier test cannot influence the menu.
  QGuiApplication::clipboard()->clear();
  struct State {
    unsigned id;
    bool enabled;
  };
  // A new menu is built for every check because the enabled states reflect the text and selection
  // at that moment. The caller owns the menu, hence the delete.
  auto check = [&](std::vector<State> states, const char* when) {
    QMenu* menu = edit.BuildContextMenu();
    ASSERT_NE(menu, nullptr);
    for (const State& s : states)
      EXPECT_EQ(FindMenuAction(menu, s.id)->isEnabled(), s.enabled) << when << " " << s.id;
    delete menu;
  };
  check({{57643, false}, {57635, false}, {57634, false}, {57632, false}, {57642, false}}, "empty");
  edit.setPlainText(QStringLiteral("hello world"));
  check({{57635, false}, {57634, false}, {57632, false}, {57642, true}}, "text");
  edit.OnMenuCommand(57642);  // select all
  check({{57635, true}, {57634, true}, {57632, true}}, "selection");
  edit.OnMenuCommand(57632);  // delete
  EXPECT_TRUE(edit.toPlainText().isEmpty());
  // Entry 57643 was disabled for the fresh edit and is available once the deletion has been made.
  check({{57643, true}}, "after delete");

  // The context menu from the keyboard opens at the client point (5, 5).
  edit.setPlainText(QStringLiteral("x"));
  QPoint at;
  bool openWhileShown = false;
  // Replaces the user's choice in the open menu. It receives the screen position, and the command
  // it returns is carried out as if it had been clicked.
  edit.chooseForTest = [&](QMenu*, QPoint p) {
    at = p;
    openWhileShown = edit.m_bMenuOpen;
    return 57642u;
  };
  // A context menu from the keyboard has no mouse position, so the event carries (-1, -1) and the
  // control must supply a point itself.
  QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(-1, -1), QPoint(-1, -1));
  QApplication::sendEvent(&edit, &e);
  EXPECT_EQ(at, edit.mapToGlobal(QPoint(5, 5)));
  EXPECT_TRUE(openWhileShown);
  // The flag holds just while the menu is open and must be cleared again afterwards.
  EXPECT_FALSE(edit.m_bMenuOpen);
  // The returned command was select all, so the selection proves that it was carried out.
  EXPECT_TRUE(edit.textCursor().hasSelection());
}

TEST(ListControls, TextFileLines) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"a\r\nb\r\n", "a\r\nb\r\n"},  // one line end per line
      {"a\r\nb", "a\r\nb"},
      {"one", "one"},
      {"", ""},
      {"a\r\n\r\nb", "a\r\n\r\nb"},
      {"a\rXb", "a\r\nb"},  // the character after a CR is skipped
      {"a\r", "a\r\n"},
  };
  // A CR ends a line and is written as CR LF, whatever the next character was. A last line without
  // a CR gets no line end, so "one" stays as it is.
  for (const Case& c : cases) EXPECT_EQ(TextFileBytes(c.in), c.out) << c.in;
}

std::string ReadAll(const std::filesystem::path& p) {
  // Binary mode keeps CR LF as two bytes on platforms that would otherwise translate line ends.
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(ListControls, WritesTextFiles) {
  test::TestApp();
  const auto folder = test::FreshFolder("text-file");
  const std::string text = "line 1\r\nline 2\r\n";
  EXPECT_TRUE(FsWriteTextFile(&text, nullptr, folder / "a.txt"));
  EXPECT_EQ(ReadAll(folder / "a.txt"), text);
  // The window's text when none is given (its lines end in CR LF).
  QTextEdit edit;
  edit.setPlainText(QStringLiteral("x\ny"));
  EXPECT_TRUE(FsWriteTextFile(nullptr, &edit, folder / "b.txt"));
  // The single newline in the edit becomes CR LF, and none is added after the last line.
  EXPECT_EQ(ReadAll(folder / "b.txt"), "x\r\ny");
  // The parent folder does not exist and is not created, so writing fails and reports false.
  EXPECT_FALSE(FsWriteTextFile(&text, nullptr, folder / "missing" / "c.txt"));
}

}  // namespace
}  // namespace tv
