// The preview pane offscreen: layout, pictures, captions, frames,
// navigation gestures, drag-out, printing into a cell.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QMenu>
#include <QMimeData>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QUrl>
#include <fstream>

#include "browser/app/pv_pane_page.h"
#include "browser/app/pv_picture.h"
#include "browser/app/viewer_app.h"
#include "browser/app/pv_plugin_dlg.h"
#include "browser/app/pv_view.h"
#include "browser/preview/pv_load.h"
#include "cad/engine/recording_device.h"
#include "platform/temp_dir.h"
#include "tests/browser/app/app_test_main.h"
#include "tests/cad/formats/tiff_write_util.h"
#include "tests/platform/fifo_guard.h"

namespace lm {
namespace {

namespace fs = std::filesystem;

// Mouse events sent straight to a widget.
void Send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  // The event carries both the local and the global position. It is delivered by sendEvent, so the
  // widget has handled it completely when Send returns.
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
// Qt tells the button that caused an event from the buttons held during it. A press names its
// button in both places, a move has no causing button, and a release no longer counts its button
// as held.
void Press(QWidget* w, Qt::MouseButton b, QPoint at) { Send(w, QEvent::MouseButtonPress, at, b, b); }
void Move(QWidget* w, Qt::MouseButtons held, QPoint at) { Send(w, QEvent::MouseMove, at, Qt::NoButton, held); }
void Release(QWidget* w, Qt::MouseButton b, QPoint at) { Send(w, QEvent::MouseButtonRelease, at, b, Qt::NoButton); }

// Gives each test a temporary folder and builders for documents, panes and picture files. The
// cache folder of the environment points into the temporary folder during a test, so thumbnails
// are neither read from nor written to the user's own cache.
struct PvPaneTest : ::testing::Test {
  cw::TempDir dir;
  QByteArray savedCache;
  void SetUp() override {
    TestApp();
    dir.Create("PVV");
    // The environment belongs to the whole process, so TearDown has to put the old value back. A
    // variable that was unset and one that was empty both read as empty here and end up unset.
    savedCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString((dir.Path() / "cache").string()));
  }
  void TearDown() override {
    if (savedCache.isEmpty()) qunsetenv("XDG_CACHE_HOME");
    else qputenv("XDG_CACHE_HOME", savedCache);
  }
  // A drawing: a square 0..100 with a diagonal.
  static std::shared_ptr<PvDoc> Drawing(const std::string& path = "/tmp/a.jww", ColorRef back = 0xFFFFFF) {
    // The document is built in memory; the path gives it a title and an extension, but no file is
    // read. Every group and layer is switched on, and the extent of -10 to 110 leaves a border of
    // 10 around the square.
    auto d = std::make_shared<PvDoc>();
    d->path = path;
    d->title = fs::path(path).filename().string();
    d->back = back;
    d->colors = PvDefaultPalette();
    d->showGroup.fill(1);
    d->showLayer.fill(1);
    const tagBPOINT sq[5] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    d->AppendPolylinePoints(PvHead{}, sq, 5);
    PvLine l;
    l.line = {{0, 0}, {100, 100}};
    d->lines.push_back(l);
    // The current window and the home window start out equal, so a test can zoom or pan and then
    // check that the Home key leads back to home.
    d->extent = d->home = {{-10, -10}, {110, 110}};
    return d;
  }
  // The size is set before the document, so the first layout already uses it. The document is
  // shared with the caller, who can read from it what the pane filled in while loading, such as
  // info1.
  std::unique_ptr<PvView> Pane(std::shared_ptr<PvDoc> doc, int panes = 1, QSize size = {300, 240},
                               PvContentEnv ce = {}) {
    PvViewEnv env;
    env.panes = panes;
    auto v = std::make_unique<PvView>(env, nullptr);
    v->resize(size);
    v->SetDocument(std::move(doc), 0, ce);
    return v;
  }
  // The data is PNG whatever extension the name has, which allows a picture under an unknown
  // extension.
  fs::path Png(const std::string& name, QSize size, QColor c) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(c);
    const fs::path p = dir.Path() / name;
    img.save(QString::fromStdString(p.string()), "PNG");
    return p;
  }
};

TEST_F(PvPaneTest, PreviewAreaStartsAtOneOnBlack) {
  EXPECT_EQ(Pane(Drawing("/tmp/a.jww", 0x000000))->DrawRect().left(), 1);
  EXPECT_EQ(Pane(Drawing("/tmp/a.jww", 0xFFFFFF))->DrawRect().left(), 2);
}

TEST_F(PvPaneTest, DrawingIsRenderedIntoTheBackBuffer) {
  auto v = Pane(Drawing());
  // grab() paints the pane without showing it on a screen. The back buffer is checked afterwards
  // because painting has to fill it first.
  const QImage shot = v->grab().toImage();
  ASSERT_FALSE(v->BackBuffer().isNull());
  EXPECT_EQ(v->BackBuffer().size(), v->DrawRect().size());
  // The diagonal passes through the middle of the drawing.
  const QRect r = v->DrawRect();
  // World point (50, 50) is the middle of the diagonal. WorldToDevice counts from the corner of
  // the drawing area, so the area's left and top are added to find the pixel in the widget.
  const tv::DevPoint mid = v->Context().WorldToDevice(50, 50);
  EXPECT_NE(shot.pixelColor(r.left() + mid.x, r.top() + mid.y), QColor(Qt::white));
}

TEST_F(PvPaneTest, PicturesSmallAtSizeBigFitted) {
  struct Case {
    QSize size;
    bool fitted;
  } cases[] = {{{40, 30}, false}, {{1000, 500}, true}};
  for (const Case& c : cases) {
    auto doc = std::make_shared<PvDoc>();
    doc->path = Png("p.png", c.size, Qt::red).string();
    doc->title = "p.png";
    doc->fileType = 23;
    doc->content = PvContent::Picture;
    doc->back = 0xFFFFFF;
    auto v = Pane(doc);
    ASSERT_TRUE(v->Content().HasPicture());
    const QImage shot = v->grab().toImage();
    // A fitted picture has to fill the area inside a border of 2 pixels on each side.
    const QRect t = v->DrawRect().adjusted(2, 2, -2, -2);
    // Count red pixels along the middle row.
    int red = 0;
    const int y = (t.top() + t.bottom()) / 2;
    for (int x = 0; x < shot.width(); ++x) red += shot.pixelColor(x, y) == QColor(Qt::red);
    // The 40 x 30 picture keeps its size and gives 40 red pixels in the middle row. The 1000 x 500
    // one is wider than the 300 pixel pane and is scaled until it spans the inner area.
    EXPECT_EQ(red, c.fitted ? t.width() : c.size.width()) << c.size.width();
    EXPECT_EQ(doc->info1, QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height()).toStdString());
  }
}

TEST_F(PvPaneTest, DetailCaptionsUpToMemoPanes) {
  for (int panes : {1, 4, 9}) {
    auto doc = Drawing();
    doc->info1 = "A3";
    auto v = Pane(doc, panes);
    // The paper size is in the caption with 1 and 4 panes and left out with 9.
    EXPECT_EQ(v->Caption().contains(QStringLiteral(" : A3")), panes <= 4) << panes;
  }
}

// A drawing read from a file cut short (as Lumeno7 reads it), or with
// parts the preview left out, says so in its pane's caption.
TEST_F(PvPaneTest, APaneSaysWhenItsDrawingIsNotWhole) {
  std::string dxf = "0\nSECTION\n2\nENTITIES\n";
  // 3000 lines make the file long enough for a cut at half its length to fall among the entities,
  // well before ENDSEC and EOF, with many complete lines ahead of the cut.
  for (int i = 0; i < 3000; ++i) dxf += "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n" + std::to_string(i + 1) + "\n21\n5\n";
  dxf += "0\nENDSEC\n0\nEOF\n";
  struct Case {
    const char* name;
    std::string bytes;
    const char* mark;  // in the caption; "" none
  };
  const Case cases[] = {
      {"whole.dxf", dxf, ""},
      {"half.dxf", dxf.substr(0, dxf.size() / 2), "［不完全: ファイルが途中で切れています］"},
  };
  for (const Case& c : cases) {
    const fs::path path = dir.Path() / c.name;
    std::ofstream(path, std::ios::binary) << c.bytes;
    auto doc = std::make_shared<PvDoc>(LoadPreview(path));
    auto v = Pane(doc);
    const QString mark = QString::fromUtf8(c.mark);
    if (mark.isEmpty()) {
      EXPECT_FALSE(v->Caption().contains(QStringLiteral("［"))) << c.name;
    } else {
      EXPECT_TRUE(v->Caption().contains(mark)) << c.name << ": " << v->Caption().toStdString();
    }
  }
  // These two shortfalls are set on the document directly, so only the caption is tested here and
  // not the reading that would find them.
  for (const PvShortfall s : {PvShortfall::TooLarge, PvShortfall::PartsLeftOut}) {
    auto doc = Drawing();
    doc->shortfall = s;
    EXPECT_TRUE(Pane(doc)->Caption().endsWith(QString::fromUtf8(PvShortfallText(s))));
  }
}

// Files larger than a preview reads (sparse, made here): a zero-filled
// drawing and a text without line ends show their icon, marked as too
// large, as the other readers' huge files do.
TEST_F(PvPaneTest, HugeFilesShowTheirIconMarkedTooLarge) {
  const QString mark = QString::fromUtf8(PvShortfallText(PvShortfall::TooLarge));
  PvContentEnv ce;
  ce.isTextExtension = [](const std::string& e) { return e == "txt"; };
  struct Case {
    const char* name;
    std::uintmax_t size;
  } cases[] = {
      {"zeros.tvd", std::uintmax_t{2} << 30},
      {"no-line-ends.txt", std::uintmax_t{300} << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir.Path() / c.name;
    std::ofstream(path, std::ios::binary) << "";
    // resize_file needs an existing file, hence the empty one written before. It is extended to 2
    // GiB or 300 MiB; on file systems with sparse files this takes up next to no disk space.
    fs::resize_file(path, c.size);
    auto v = Pane(std::make_shared<PvDoc>(LoadPreview(path)), 1, {300, 240}, ce);
    EXPECT_TRUE(v->Caption().endsWith(mark)) << v->Caption().toStdString();
    EXPECT_TRUE(v->Content().hasIcon);
    EXPECT_TRUE(v->Content().text.isEmpty());
    // Removed at once, so that the two large files don't exist side by side.
    fs::remove(path);
  }
}

TEST_F(PvPaneTest, OriginMarkOfSymbolFiles) {
  for (const char* name : {"/tmp/x.pt", "/tmp/x.jwk", "/tmp/x.jws", "/tmp/x.jww"}) {
    auto v = Pane(Drawing(name));
    const QImage shot = v->grab().toImage();
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) red += shot.pixelColor(x, y) == QColor(255, 0, 0);
    // The symbol files .pt, .jwk and .jws must show more than 10 pure red pixels, and the ordinary
    // drawing .jww must not. The drawing itself is the same in the four cases, so the extension
    // makes the difference.
    EXPECT_EQ(red > 10, std::string(name) != "/tmp/x.jww") << name;
  }
}

TEST_F(PvPaneTest, SelectedPaneHasBlueFrame) {
  bool selected = false;
  PvViewEnv env;
  // The pane asks this when it paints. The variable is captured by reference, so one pane can be
  // grabbed first selected and then unselected without being rebuilt.
  env.isSelected = [&](int) { return selected; };
  PvView v(env);
  v.resize(200, 160);
  v.SetDocument(Drawing(), 0);
  const QRect r = v.DrawRect();
  for (bool s : {true, false}) {
    selected = s;
    const QImage shot = v.grab().toImage();
    // Three samples fix the frame: the first two columns at the left edge show that it is at least
    // 2 pixels wide, and the one on the bottom row shows that it reaches that edge.
    EXPECT_EQ(shot.pixelColor(r.left(), r.top() + 30) == QColor(0, 0, 255), s);
    EXPECT_EQ(shot.pixelColor(r.left() + 1, r.top() + 30) == QColor(0, 0, 255), s);
    EXPECT_EQ(shot.pixelColor(r.left() + 40, r.bottom()) == QColor(0, 0, 255), s);
  }
}

// ---- navigation -----------------------------------------------------------------

bool SameWindow(const tagBLINE& a, const tagBLINE& b) {
  // Compares the left edge and the upper edge, which is enough to tell apart the windows in these
  // tests, as each zoom moves both.
  return std::abs(a.p1.x - b.p1.x) < 1e-9 && std::abs(a.p2.y - b.p2.y) < 1e-9;
}

TEST_F(PvPaneTest, HistoryBackAndForwardByGestures) {
  auto v = Pane(Drawing(), 1, {400, 340});
  // The window shown at first is already an entry, so two zooms bring the history to three, with
  // the newest as the current one.
  v->OnCommand(pvcmd::kZoomUp);
  const tagBLINE second = v->Extent();
  v->OnCommand(pvcmd::kZoomUp);
  const tagBLINE third = v->Extent();
  ASSERT_EQ(v->HistoryCount(), 3);
  const QPoint c = v->DrawRect().center();
  // The direction of the drag decides: down and left goes one entry back, up and left one forward.
  // Both need an entry to go to, otherwise the gesture is recognized as 0.
  auto drag = [&](QPoint to) {
    Press(v.get(), Qt::LeftButton, c);
    Move(v.get(), Qt::LeftButton, to);
    Release(v.get(), Qt::LeftButton, to);
  };
  const QPoint downLeft = c + QPoint(-40, 40), upLeft = c + QPoint(-40, -40);
  drag(downLeft);
  drag(downLeft);
  EXPECT_EQ(v->HistoryIndex(), 0);
  EXPECT_EQ(v->RecognizeDragGesture(c.x(), c.y(), downLeft.x(), downLeft.y()), 0);  // no further back
  drag(upLeft);
  EXPECT_TRUE(SameWindow(v->Extent(), second));
  drag(upLeft);
  EXPECT_TRUE(SameWindow(v->Extent(), third));
  EXPECT_EQ(v->RecognizeDragGesture(c.x(), c.y(), upLeft.x(), upLeft.y()), 0);  // at the newest
  // Five entries at most: the sixth drops the oldest.
  const tagBLINE first = v->History(0);
  for (int i = 0; i < 3; ++i) v->OnCommand(pvcmd::kZoomDown);  // entries four to six
  EXPECT_EQ(v->HistoryCount(), 5);
  EXPECT_FALSE(SameWindow(v->History(0), first));
  EXPECT_TRUE(SameWindow(v->History(0), second));
}

TEST_F(PvPaneTest, GestureTable) {
  auto v = Pane(Drawing());
  // dx and dy are the way of the mouse with y growing downwards, g the expected gesture. 25 pixels
  // are enough and 19 are not. The two drags to the left and up or down give 0 because a new pane
  // has a single history entry and can go neither back nor forward.
  struct Case {
    int dx, dy, g;
  } cases[] = {{0, 0, 0},   {0, 25, 7},  {0, -25, 6},  {-25, 0, 8}, {25, 0, 9},
               {25, -25, 4}, {25, 25, 1}, {-25, 25, 0}, {-25, -25, 0}, {19, 19, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(v->RecognizeDragGesture(100, 100, 100 + c.dx, 100 + c.dy), c.g) << c.dx << "," << c.dy;
}

TEST_F(PvPaneTest, WheelKeepsThePointUnderTheCursor) {
  auto v = Pane(Drawing(), 1, {400, 340});
  v->show();
  const QPoint at = v->DrawRect().topLeft() + QPoint(100, 80);
  // Reads the world point under the fixed cursor position through the current scale, so calling it
  // before and after the wheel shows how far the drawing slipped.
  auto world = [&] {
    const QPoint b = at - v->DrawRect().topLeft();
    return v->Context().DeviceToWorld(b.x(), b.y());
  };
  const tagBPOINT before = world();
  const double w0 = v->Extent().p2.x - v->Extent().p1.x;
  v->HandleMouseWheel(Qt::NoModifier, 120, v->mapToGlobal(at));
  EXPECT_LT(v->Extent().p2.x - v->Extent().p1.x, w0);
  const tagBPOINT after = world();
  // The size of one pixel in world units after the zoom. The point may move by 1.5 pixels, which
  // leaves room for rounding to whole pixels.
  const double px = 1 / v->Context().Scale();
  EXPECT_NEAR(after.x, before.x, 1.5 * px);
  EXPECT_NEAR(after.y, before.y, 1.5 * px);
}

TEST_F(PvPaneTest, RightDragMenuOrPan) {
  // The limit lies at 20 pixels. A right drag of 15 counts as a click and opens the menu, and one
  // of 25 moves the drawing and opens none.
  for (int dist : {15, 25}) {
    auto v = Pane(Drawing(), 1, {400, 340});
    int menus = 0;
    // Takes the place of the menu's own display, which would wait for a choice, and counts how
    // often a menu is asked for.
    v->Env().popupMenu = [&](QMenu&, const QPoint&) { ++menus; };
    const tagBLINE before = v->Extent();
    const QPoint c = v->DrawRect().center();
    Press(v.get(), Qt::RightButton, c);
    Move(v.get(), Qt::RightButton, c + QPoint(dist, 0));
    Move(v.get(), Qt::RightButton, c + QPoint(dist, 0));
    Release(v.get(), Qt::RightButton, c + QPoint(dist, 0));
    EXPECT_EQ(menus, dist < 20 ? 1 : 0) << dist;
    // The drawing follows the mouse: the window moves left.
    EXPECT_EQ(v->Extent().p1.x < before.p1.x, dist > 20) << dist;
  }
}

TEST_F(PvPaneTest, Keys) {
  std::vector<int> sent;
  int listStyle = 0;
  auto v = Pane(Drawing());
  v->Env().frameCommand = [&](int id) { sent.push_back(id); };
  v->Env().setListStyle = [&](int s) { listStyle = s; };
  auto key = [&](int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, k, m);
    QApplication::sendEvent(v.get(), &e);
  };
  // The width of the window measures the zoom: PageUp has to make it smaller, which shows the
  // drawing larger.
  const double w0 = v->Extent().p2.x - v->Extent().p1.x;
  key(Qt::Key_PageUp);
  EXPECT_LT(v->Extent().p2.x - v->Extent().p1.x, w0);
  const double x0 = v->Extent().p1.x;
  key(Qt::Key_Right);
  EXPECT_GT(v->Extent().p1.x, x0);
  key(Qt::Key_Home);
  EXPECT_TRUE(SameWindow(v->Extent(), v->Document()->home));
  key(Qt::Key_Return);
  key(Qt::Key_Delete);
  // Return sends 32778 and Delete 32779 to the frame; the pane doesn't open or delete anything
  // itself.
  EXPECT_EQ(sent, (std::vector<int>{32778, 32779}));
  key(Qt::Key_Tab);
  EXPECT_EQ(listStyle, -1);
  // Enter held down opens once: a repeat marked by Qt, or one whose press
  // carries the time of the release just before it (as X sends them), does
  // nothing; the next press of the user's opens again.
  sent.clear();
  auto timed = [&](QEvent::Type type, bool repeat, quint64 at) {
    QKeyEvent e(type, Qt::Key_Return, Qt::NoModifier, QString(), repeat);
    e.setTimestamp(at);
    QApplication::sendEvent(v.get(), &e);
  };
  // The press at 1000 opens. The one at 1660 is marked as a repeat, and those at 1700 and 1740
  // carry the time of the release before them, so the three are ignored. The press at 2400 comes
  // 650 after the last release, at 1750, and opens again.
  timed(QEvent::KeyPress, false, 1000);
  timed(QEvent::KeyPress, true, 1660);
  timed(QEvent::KeyRelease, false, 1700);
  timed(QEvent::KeyPress, false, 1700);
  timed(QEvent::KeyRelease, false, 1740);
  timed(QEvent::KeyPress, false, 1740);
  timed(QEvent::KeyRelease, false, 1750);
  EXPECT_EQ(sent, (std::vector<int>{32778}));
  timed(QEvent::KeyPress, false, 2400);
  EXPECT_EQ(sent, (std::vector<int>{32778, 32778}));
}

TEST_F(PvPaneTest, SeveralPanesTurnPages) {
  std::vector<int> sent;
  PvViewEnv env;
  env.panes = 4;
  env.frameCommand = [&](int id) { sent.push_back(id); };
  PvView v(env);
  v.resize(200, 160);
  v.SetDocument(Drawing(), 0);
  // With several panes the wheel no longer zooms but turns pages. Wheel down sends 32775 and wheel
  // up 32774, and an upward swipe of 40 sends 32775 like the wheel down.
  EXPECT_FALSE(v.Zoomable());
  v.HandleMouseWheel(Qt::NoModifier, -120, v.mapToGlobal(QPoint(50, 50)));
  v.HandleMouseWheel(Qt::NoModifier, 120, v.mapToGlobal(QPoint(50, 50)));
  v.OnSwipeEnd({0, -40});
  EXPECT_EQ(sent, (std::vector<int>{32775, 32774, 32775}));
}

TEST_F(PvPaneTest, DragOutCarriesEverySelectedFile) {
  PvViewEnv env;
  // With several panes a left drag carries files out, where in a single pane the same movement
  // would be a navigation gesture.
  env.panes = 4;
  const QStringList paths = {QStringLiteral("/tmp/a.jww"), QStringLiteral("/tmp/b.dxf")};
  env.selectedPaths = [&](int) { return paths; };
  QList<QUrl> dropped;
  // Stands in for the system's drag, which would run until the mouse is released. The URLs are
  // read inside the hook, while the data is at hand.
  env.runDrag = [&](QMimeData* m) {
    dropped = m->urls();
    return Qt::CopyAction;
  };
  PvView v(env);
  v.resize(200, 160);
  v.SetDocument(Drawing(), 0);
  const QPoint c = v.DrawRect().center();
  Press(&v, Qt::LeftButton, c);
  Move(&v, Qt::LeftButton, c + QPoint(30, 30));
  Release(&v, Qt::LeftButton, c + QPoint(30, 30));
  ASSERT_EQ(dropped.size(), 2);
  EXPECT_EQ(dropped[1].toLocalFile(), paths[1]);
}

// ---- pictures, texts, icons --------------------------------------------------------

// A FIFO named like a picture, a text or any file shows its icon; nothing
// opens it (nor waits for a writer).
TEST_F(PvPaneTest, AFifoShowsItsIconUnread) {
  PvContentEnv ce;
  ce.isTextExtension = [](const std::string& e) { return e == "txt"; };
  const struct {
    const char* name;
    int type;
    PvContent content;
  } cases[] = {{"pipe.png", 23, PvContent::Picture}, {"pipe.jpg", 17, PvContent::Picture},
               {"pipe.tif", 20, PvContent::Picture}, {"pipe.wmf", 22, PvContent::Picture},
               {"pipe.txt", 28, PvContent::PlainText}, {"pipe.xyz", 33, PvContent::Icon},
               {"pipe.dwg", 12, PvContent::Outside}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const fs::path p = dir.Path() / k.name;
    ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
    PvDoc d;
    d.path = p.string();
    d.fileType = k.type;
    d.content = k.content;
    PvPaneContent c;
    cw_test::FifoGuard guard(p);
    // Opening a FIFO for reading waits until someone opens it for writing. The loading therefore
    // runs under the guard, so that an attempt to open it is reported instead of hanging the test.
    guard.Run([&] { c = LoadPaneContent(d, ce); });
    EXPECT_FALSE(guard.Blocked());
    EXPECT_TRUE(c.hasIcon);
    EXPECT_FALSE(c.HasPicture());
  }
}

TEST_F(PvPaneTest, OtherFilesThumbnailTextPictureIcon) {
  // A text file, an unknown binary, a picture under an unknown extension.
  const fs::path text = dir.Path() / "notes.log";
  std::ofstream(text) << "first\nsecond\n";
  const fs::path bin = dir.Path() / "blob.xyz";
  std::ofstream(bin) << std::string("\x01\x02\x03", 3);
  const fs::path pic = Png("pic.xyz", {20, 10}, Qt::green);
  PvContentEnv ce;
  ce.isTextExtension = [](const std::string& e) { return e == "log"; };
  // Each call starts with a new document, so nothing from an earlier load can influence the next
  // one. The extent is checked for every kind of file: those without a drawing still get one, 100
  // wide.
  auto load = [&](const fs::path& p) {
    PvDoc d;
    d.path = p.string();
    d.fileType = 33;
    d.content = PvContent::Icon;
    PvPaneContent c = LoadPaneContent(d, ce);
    EXPECT_EQ(d.extent.p2.x, 100);
    return c;
  };
  EXPECT_EQ(load(text).text, QStringLiteral("first\nsecond\n"));
  EXPECT_TRUE(load(bin).hasIcon);
  EXPECT_TRUE(load(pic).HasPicture());
  // A cached thumbnail comes first, but only with the file's own time.
  const QString cache = ThumbnailPath(QString::fromStdString(text.string()), QStringLiteral("normal"));
  QDir().mkpath(QFileInfo(cache).path());
  QImage thumb(16, 16, QImage::Format_RGB32);
  thumb.fill(Qt::blue);
  const QString uri = QString::fromLatin1(QUrl::fromLocalFile(QString::fromStdString(text.string())).toEncoded());
  for (bool fresh : {false, true}) {
    const qint64 mtime = QFileInfo(QString::fromStdString(text.string())).lastModified().toSecsSinceEpoch();
    thumb.setText(QStringLiteral("Thumb::URI"), uri);
    // The time has to match the file's modification time in whole seconds. 100 seconds off marks
    // the thumbnail as outdated, and the pane falls back to the text; the second round overwrites
    // the same file with the right time and gets the picture.
    thumb.setText(QStringLiteral("Thumb::MTime"), QString::number(fresh ? mtime : mtime - 100));
    ASSERT_TRUE(thumb.save(cache, "PNG"));
    const PvPaneContent c = load(text);
    EXPECT_EQ(c.HasPicture(), fresh);
    EXPECT_EQ(c.text.isEmpty(), fresh);
  }
}

// A small enhanced metafile: header, one rectangle, end.
std::string TinyEmf() {
  std::string s;
  auto u32 = [&](std::uint32_t v) {
    // Writes the lowest byte first, as metafiles store their numbers, whatever the byte order of
    // the machine: 88 becomes 58 00 00 00.
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  // Each record starts with its type and its size in bytes, the size counting these two fields.
  // The header is type 1 with 88 bytes.
  u32(1);
  u32(88);
  for (std::uint32_t v : {0u, 0u, 99u, 49u}) u32(v);  // bounds, pixels
  for (std::uint32_t v : {0u, 0u, 2646u, 1323u}) u32(v);  // frame, 0.01 mm
  u32(0x464D4520);
  u32(0x10000);
  // The total size and the count of records have to fit what follows: 88 for the header, 24 for
  // the rectangle and 20 for the end make 132 bytes in 3 records. Adding a record means changing
  // both.
  u32(88 + 24 + 20);
  u32(3);
  u32(1);  // handles, reserved
  u32(0);
  u32(0);
  u32(0);
  u32(1024);
  u32(768);
  u32(320);
  u32(240);
  u32(43);  // rectangle
  u32(24);
  for (std::uint32_t v : {10u, 10u, 90u, 40u}) u32(v);
  u32(14);  // end of file
  u32(20);
  u32(0);
  u32(16);
  // The last field of the end record repeats its size of 20.
  u32(20);
  return s;
}

// A small placeable Windows metafile: window extent and one rectangle.
std::string TinyWmf() {
  std::string s;
  auto u16 = [&](std::uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
  };
  auto u32 = [&](std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v & 0xFFFF));
    u16(static_cast<std::uint16_t>(v >> 16));
  };
  // The placeable header in 16-bit words: the key with its low word first, the handle, the bounds
  // 0, 0, 1000, 500, the units per inch and two reserved words.
  const std::uint16_t head[10] = {0xCDD7, 0x9AC6, 0, 0, 0, 1000, 500, 1440, 0, 0};
  std::uint16_t sum = 0;
  for (std::uint16_t w : head) {
    u16(w);
    // The checksum is the exclusive or of the ten words before it, so it follows when a value in
    // head is changed.
    sum ^= w;
  }
  u16(sum);
  u16(1);  // in memory
  u16(9);
  u16(0x0300);
  // Sizes in this format count 16-bit words, not bytes: 9 for the header, 5 for the window extent,
  // 7 for the rectangle and 3 for the end make 24. The largest record, 7 words, is given
  // separately below.
  u32(9 + 5 + 7 + 3);
  u16(0);
  u32(7);
  u16(0);
  u32(5);  // window extent
  u16(0x020C);
  // Parameters are stored in reverse order, so the height of 500 comes before the width of 1000.
  u16(500);
  u16(1000);
  u32(7);  // rectangle: bottom, right, top, left
  u16(0x041B);
  u16(400);
  u16(900);
  u16(100);
  u16(100);
  u32(3);  // end
  u16(0);
  return s;
}

TEST_F(PvPaneTest, WindowsMetafile) {
  if (!MetafileSupported(true)) GTEST_SKIP() << "no wmf2svg";
  const fs::path p = dir.Path() / "plan.wmf";
  std::ofstream(p, std::ios::binary) << TinyWmf();
  const QImage img = LoadMetafile(QString::fromStdString(p.string()), {400, 400});
  ASSERT_FALSE(img.isNull());
  // Counts the dark pixels of the outline. Their number depends on the scaling, so the test asks
  // for more than 20 and not for an exact figure.
  int dark = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) dark += qGray(img.pixel(x, y)) < 128;
  EXPECT_GT(dark, 20);
  std::ofstream(dir.Path() / "bad.wmf", std::ios::binary) << "garbage";
  EXPECT_TRUE(LoadMetafile(QString::fromStdString((dir.Path() / "bad.wmf").string()), {400, 400}).isNull());
}

TEST_F(PvPaneTest, EnhancedMetafile) {
  if (!MetafileSupported(false)) GTEST_SKIP() << "built without the metafile converter";
  const fs::path p = dir.Path() / "plan.emf";
  std::ofstream(p, std::ios::binary) << TinyEmf();
  const QImage img = LoadMetafile(QString::fromStdString(p.string()), {400, 400});
  ASSERT_FALSE(img.isNull());
  int dark = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) dark += qGray(img.pixel(x, y)) < 128;
  EXPECT_GT(dark, 20);
  // Truncated or foreign bytes: no picture.
  std::ofstream(dir.Path() / "bad.emf", std::ios::binary) << TinyEmf().substr(0, 60);
  EXPECT_TRUE(LoadMetafile(QString::fromStdString((dir.Path() / "bad.emf").string()), {400, 400}).isNull());
}

TEST_F(PvPaneTest, BiLevelTiff) {
  const fs::path p = dir.Path() / "scan.tif";
  tifftest::TiffShape s;
  s.w = 40;
  s.h = 20;
  tifftest::WriteTiff(p, s);
  const QImage img = LoadMonochromeTiff(QString::fromStdString(p.string()));
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.size(), QSize(40, 20));
  EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::black));  // the diagonal
  // The top right corner lies off the diagonal. Together with the black corner at the left it
  // shows that black and white aren't swapped.
  EXPECT_EQ(img.pixelColor(39, 0), QColor(Qt::white));
  PvDoc d;
  d.path = p.string();
  d.fileType = 20;
  d.content = PvContent::Picture;
  // Loading writes the size of the picture into the document, where the caption takes it from.
  LoadPaneContent(d, {});
  EXPECT_EQ(d.info1, "40x20");
  // Not a TIFF at all: no picture, no crash.
  std::ofstream(dir.Path() / "bad.tif") << "II*\0garbage";
  EXPECT_TRUE(LoadMonochromeTiff(QString::fromStdString((dir.Path() / "bad.tif").string())).isNull());
}

// ---- printing --------------------------------------------------------------------

TEST_F(PvPaneTest, PrintCellCaptionBandAndGrownHome) {
  auto v = Pane(Drawing());
  tv::RecordingDevice dev(2100, 2970);
  const tv::DevRect cell{100, 200, 1100, 1250};
  v->PrintCell(dev, cell);
  const auto texts = dev.Of(tv::DevOp::Text);
  ASSERT_FALSE(texts.empty());
  // The caption starts 10 to the right of the cell's left edge and 45 below its top, inside the
  // band of 50.
  EXPECT_EQ(texts[0].text.origin, (tv::DevPoint{110, 245}));
  EXPECT_EQ(texts[0].text.font.height, 40);
  // Nothing of the drawing enters the caption band; the home extents grown
  // by 5 % fill the cell's width.
  int minX = INT32_MAX, maxX = INT32_MIN;
  for (const auto& c : dev.Of(tv::DevOp::Line))
    for (const auto& p : c.points) {
      // The band ends at 200 + 50 = 250, and no end of a line may lie above that.
      EXPECT_GE(p.y, cell.top + 50);
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
    }
  // World -10..110 grown by 6 each side = 132 units over 1000 device units.
  const double k = 1000.0 / 132.0;
  EXPECT_NEAR(maxX - minX, 100 * k, 2);
  EXPECT_EQ(dev.Of(tv::DevOp::Line)[0].pen.color, 0u);  // one-colour print: black
}

TEST_F(PvPaneTest, PageOfPanesPrintsToPdf) {
  CViewerApp app(dir.Path() / "profile");
  // Set before the page is built, as the page is expected to come up with four panes.
  app.Settings().paneCount = 4;
  PvPanePage page(app);
  page.resize(600, 500);
  const fs::path data = fs::path(CW_TESTDATA_DIR) / "jww";
  if (!fs::exists(data / "Test1.jww")) GTEST_SKIP() << "no test drawings";
  page.ShowFiles({(data / "Test1.jww").string(), (data / "Test2.jww").string()}, 0);
  ASSERT_EQ(page.PaneCount(), 4);
  const QString pdf = QString::fromStdString((dir.Path() / "page.pdf").string());
  {
    // The inner block ends the writer before the PDF is read, so the file is complete when the
    // external tool opens it.
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    page.PrintPage(writer);
  }
  // Rendered by poppler at 254 dpi: one pixel = 0.1 mm, as the sheet.
  const QString png = QString::fromStdString((dir.Path() / "page").string());
  // 254 dots per inch are 10 per millimetre, so the coordinates of the sheet can be used directly
  // as pixels of the image.
  ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-png"),
                               QStringLiteral("-singlefile"), pdf, png}),
            0);
  const QImage img(png + QStringLiteral(".png"));
  ASSERT_FALSE(img.isNull());
  auto inkIn = [&](QRect r) {
    int n = 0;
    // Looks at every second pixel in both directions, a quarter of the area, so the limits below
    // are meant for this thinner sample.
    for (int y = r.top(); y <= r.bottom(); y += 2)
      for (int x = r.left(); x <= r.right(); x += 2) n += qGray(img.pixel(x, y)) < 128;
    return n;
  };
  // Cell 0 spans (110, 110)-(1040, 1475): the caption in its 5 mm band,
  // the drawing below, nothing in the empty cells 2 and 3.
  EXPECT_GT(inkIn({120, 120, 400, 45}), 0);
  EXPECT_GT(inkIn({120, 170, 900, 1250}), 50);
  // The region covers most of the lower row, from 1500 to 2799, where no frame or caption line
  // runs. A single dark sample means that something was drawn into an empty cell.
  EXPECT_EQ(inkIn({120, 1500, 1800, 1300}), 0);
}

// ---- plug-in settings ----------------------------------------------------------------

TEST_F(PvPaneTest, PluginFolderWithOrWithoutTrailingSlash) {
  const fs::path f = dir.Path() / "spi" / "imageformats";
  fs::create_directories(f);
  // The file can't be loaded as a plug-in, yet the result has one entry: the list names the files
  // found, whether or not they load.
  std::ofstream(f / "libqnone.so") << "not really a plug-in";
  fs::create_directories(dir.Path() / "spi" / "imageformats" / "sub.so");  // a folder: passed over
  const QString base = QString::fromStdString((dir.Path() / "spi").string());
  const QStringList a = LoadImagePlugins(base);
  EXPECT_EQ(a.size(), 1);
  // The same list must come back with one or two slashes at the end, so the folder may be entered
  // either way.
  EXPECT_EQ(LoadImagePlugins(base + QStringLiteral("/")), a);
  EXPECT_EQ(LoadImagePlugins(base + QStringLiteral("//")), a);
  EXPECT_TRUE(LoadImagePlugins(QString()).isEmpty());
}

TEST_F(PvPaneTest, PluginDialogAsksWhenTheFolderHasNone) {
  const QString empty = QString::fromStdString((dir.Path() / "none").string());
  QDir().mkpath(empty);
  // The answer decides about closing: no leaves the dialog open for another folder, yes accepts it
  // without plug-ins. The question comes once in both cases.
  for (bool yes : {false, true}) {
    CPluginDlg dlg;
    int asked = 0;
    dlg.askYesNo = [&](const QString& t) {
      ++asked;
      EXPECT_EQ(t, QStringLiteral("Susieプラグインがありませんが，よろしいですか？"));
      return yes;
    };
    dlg.spiPath = empty;
    dlg.OnInitDialog();
    // Shown so that isVisible() can tell the open dialog from the closed one after accept().
    dlg.show();
    dlg.accept();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dlg.isVisible(), !yes);
    EXPECT_EQ(dlg.result() == QDialog::Accepted, yes);
    EXPECT_GT(dlg.List()->count(), 0);  // the readable formats
  }
  // An empty folder text asks nothing.
  CPluginDlg dlg;
  int asked = 0;
  // Counts the question and answers no. If it were asked for an empty folder text, both the count
  // and the result below would show it.
  dlg.askYesNo = [&](const QString&) { return ++asked, false; };
  dlg.OnInitDialog();
  dlg.accept();
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace lm
