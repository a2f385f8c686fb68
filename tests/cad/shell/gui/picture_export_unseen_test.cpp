// Pictures from a program nobody sees: Tevara7 started for an automation
// client (as Lumeno7's conversion starts it) never shows its main frame.
// Its BMP, JPEG, GIF and EMF exports, asked for over the session bus, draw
// the paper into the file in every size mode; a failed export leaves
// nothing behind and says why.  Such a frame makes its bars, command tree
// and interface font only when the client shows it, and is then the frame
// a program shown at its start has.  The test program runs itself again
// under dbus-run-session for a private bus.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QImage>
#include <QProcess>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>

#include "cad/session/draw_session.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/frame/menu_bar.h"
#include "cad/shell/frame/status_bar.h"
#include "cad/shell/frame/tool_bar.h"
#include "cad/shell/view/pane_views.h"
#include "cad/shell/widgets/option_bar.h"
#include "cad/shell/view/draw_view.h"
#include "tests/cad/shell/gui/gui_test_util.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_support.h"

namespace tv {
namespace picture_unseen {

namespace fs = std::filesystem;

const char* const kUnseenInBus = "CW_TEST_UNSEEN_EXPORT_BUS";

std::string UnseenSelfPath() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::vector<std::uint8_t> UnseenBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::int32_t UnseenI32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                                   (static_cast<std::uint32_t>(b[at + 3]) << 24));
}

// Outside the private bus: the bus tests again inside one.
TEST(PictureExportUnseen, RunsUnderPrivateSessionBus) {
  if (qEnvironmentVariableIsSet(kUnseenInBus)) GTEST_SKIP() << "inside already";
  if (!fs::exists("/usr/bin/dbus-run-session")) GTEST_SKIP() << "dbus-run-session missing";
  test::TestApp();
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kUnseenInBus), QStringLiteral("1"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("/usr/bin/dbus-run-session"),
          {QStringLiteral("--"), QString::fromStdString(UnseenSelfPath()),
           QStringLiteral("--gtest_filter=PictureExportUnseenInBus.*:UnseenFrameInBus.*")});
  ASSERT_TRUE(p.waitForStarted());
  ASSERT_TRUE(p.waitForFinished(240000));
  const QString out = QString::fromUtf8(p.readAll());
  EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ]"))) << out.toStdString();
  EXPECT_FALSE(out.contains(QStringLiteral("[  SKIPPED ]"))) << out.toStdString();
}

// Tevara7 as an automation client starts it: hidden, never shown, with a
// line across its paper and a circle in its middle.
class PictureExportUnseenInBus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qEnvironmentVariableIsSet(kUnseenInBus)) GTEST_SKIP() << "runs under the private bus only";
    app = test::StartApp(test::FreshFolder("picture-unseen") / "profile", {"-Automation"});
    ASSERT_NE(app, nullptr);
    ASSERT_NE(app->MainFrame(), nullptr);
    view = qobject_cast<CDrawView*>(app->MainFrame()->DrawView());
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(app->MainFrame()->isVisible());
    client = std::make_unique<QDBusInterface>(QStringLiteral("Tevara.Document"), QStringLiteral("/Tevara/Document"),
                                              QStringLiteral("Tevara.Document"), QDBusConnection::sessionBus());
    ASSERT_TRUE(client->isValid()) << client->lastError().message().toStdString();
    const QDBusReply<bool> init = client->call(QStringLiteral("Init"));
    ASSERT_TRUE(init.isValid() && init.value()) << init.error().message().toStdString();
    CDrawDoc& doc = view->Session().doc;
    paper = view->Session().PaperRect();
    tagBLINE line = paper;
    doc.AppendLineGeom(&line, 0);
    const double r = std::min(paper.p2.x - paper.p1.x, paper.p2.y - paper.p1.y) / 4;
    tagBCIRC c{(paper.p1.x + paper.p2.x) / 2, (paper.p1.y + paper.p2.y) / 2, r, 0, 360};
    doc.AppendCircleGeom(0, &c);
  }
  void TearDown() override {
    client.reset();
    app.reset();
  }
  // SaveAsChecked over the bus, as the conversion asks for it.
  bool SaveAs(const fs::path& path, QString* message) {
    const QDBusMessage reply = client->call(QStringLiteral("SaveAsChecked"), QString::fromStdString(path.string()));
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    if (reply.arguments().size() != 2) return false;
    *message = reply.arguments()[1].toString();
    return reply.arguments()[0].toBool();
  }
  double PaperWidth() const { return paper.p2.x - paper.p1.x; }
  double PaperHeight() const { return paper.p2.y - paper.p1.y; }

  std::unique_ptr<CDrawApp> app;
  CDrawView* view = nullptr;
  tagBLINE paper{};
  std::unique_ptr<QDBusInterface> client;
};

TEST_F(PictureExportUnseenInBus, EachPictureTypeDrawsThePaperInEachSizeMode) {
  cw::test::TempFolder t;
  AppSettings::PapersSection& p = app->Settings().values.papers;
  p.Export_Pixcel = 640;
  p.Export_Dpi = 72;
  // The screen's resolution is that of an unseen window's picture.
  const double screen = view->logicalDpiX() / 25.4;
  struct Mode {
    int mode;
    int width, height;  // expected pixels of the pictures
  };
  const double longer = std::max(PaperWidth(), PaperHeight());
  const Mode modes[] = {
      {0, static_cast<int>(0.5 + screen * PaperWidth()), static_cast<int>(0.5 + screen * PaperHeight())},
      {1, static_cast<int>(PaperWidth() * 640 / longer + 0.5), static_cast<int>(PaperHeight() * 640 / longer + 0.5)},
      // 72 dpi: 2834 pixels per metre.
      {2, static_cast<int>(0.5 + 2.834 * PaperWidth()), static_cast<int>(0.5 + 2.834 * PaperHeight())},
  };
  for (const Mode& m : modes) {
    p.Export_Image = m.mode;
    for (const char* ext : {"bmp", "jpg", "gif"}) {
      SCOPED_TRACE(std::string("mode ") + std::to_string(m.mode) + " ." + ext);
      const fs::path path = t / ("m" + std::to_string(m.mode) + "." + ext);
      QString message;
      const bool saved = SaveAs(path, &message);
      EXPECT_TRUE(saved) << message.toStdString();
      if (!saved) continue;
      EXPECT_TRUE(message.isEmpty()) << message.toStdString();
      int status = 0;
      const std::string id = cw::test::RunProgram({"identify", "-format", "%w %h", path.string()}, &status);
      EXPECT_EQ(status, 0) << id;
      EXPECT_EQ(id, std::to_string(m.width) + " " + std::to_string(m.height));
      // The drawing is in it: the line and the circle leave pixels that
      // are not the background's.
      const QImage image = QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_RGB32);
      ASSERT_FALSE(image.isNull());
      const QRgb background = image.pixel(image.width() / 2, 1);
      int drawn = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          const QRgb c = image.pixel(x, y);
          if (std::abs(qRed(c) - qRed(background)) + std::abs(qGreen(c) - qGreen(background)) +
                  std::abs(qBlue(c) - qBlue(background)) > 96)
            ++drawn;
        }
      EXPECT_GT(drawn, std::min(m.width, m.height) / 2) << "pixels of the drawing";
    }
  }
  // The metafile: the paper's frame, at the screen's resolution, with the
  // drawing's records.
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE("emf, mode " + std::to_string(mode));
    p.Export_Image = mode;
    const fs::path path = t / ("m" + std::to_string(mode) + ".emf");
    QString message;
    ASSERT_TRUE(SaveAs(path, &message)) << message.toStdString();
    const std::vector<std::uint8_t> b = UnseenBytes(path);
    ASSERT_GE(b.size(), 108u);
    ASSERT_EQ(UnseenI32(b, 0), 1);  // EMR_HEADER
    ASSERT_EQ(UnseenI32(b, 40), 0x464D4520);  // " EMF"
    const int w = static_cast<int>(0.5 + screen * PaperWidth()), h = static_cast<int>(0.5 + screen * PaperHeight());
    // rclBounds: the pixels drawn cover the paper (the background's
    // rectangle reaches a pixel or two beyond it).
    EXPECT_LE(UnseenI32(b, 8), 0);
    EXPECT_LE(UnseenI32(b, 12), 0);
    EXPECT_GE(UnseenI32(b, 16), w - 1);
    EXPECT_LE(UnseenI32(b, 16), w + 1);
    EXPECT_GE(UnseenI32(b, 20), h - 1);
    EXPECT_LE(UnseenI32(b, 20), h + 1);
    // rclFrame in 0.01 mm: the paper, to a pixel.
    const double pixel = 100 / screen;
    EXPECT_EQ(UnseenI32(b, 24), 0);
    EXPECT_EQ(UnseenI32(b, 28), 0);
    EXPECT_NEAR(UnseenI32(b, 32), PaperWidth() * 100, pixel + 1);
    EXPECT_NEAR(UnseenI32(b, 36), PaperHeight() * 100, pixel + 1);
    EXPECT_EQ(static_cast<std::size_t>(UnseenI32(b, 48)), b.size());  // nBytes
    EXPECT_GT(UnseenI32(b, 52), 8);  // nRecords: more than header, corners and end
  }
}

// An export that cannot be written: false, the reason, and no file (nor a
// half-written one) left in the folder.
TEST_F(PictureExportUnseenInBus, AFailedExportLeavesNothingAndSaysWhy) {
  cw::test::TempFolder t;
  AppSettings::PapersSection& p = app->Settings().values.papers;
  p.Export_Dpi = 72;
  std::ofstream(t / "plainfile") << "x";
  struct Case {
    const char* name;
    fs::path folder;  // the folder the export goes to
    bool limitSize;  // files of the process stop growing at 256 bytes
  };
  const fs::path locked = t / "locked";
  fs::create_directories(locked);
  ::chmod(locked.c_str(), 0555);
  const fs::path full = t / "full";
  fs::create_directories(full);
  std::vector<Case> cases = {{"folder under a file", t / "plainfile", false}, {"file size limit", full, true}};
  if (::geteuid() != 0) cases.push_back({"read-only folder", locked, false});  // root writes anywhere
  for (const Case& c : cases) {
    for (int mode : {0, 2}) {
      p.Export_Image = mode;
      for (const char* ext : {"bmp", "jpg", "gif", "emf"}) {
        SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode) + " ." + ext);
        const fs::path path = c.folder / (std::string("x.") + ext);
        rlimit keep{};
        ::getrlimit(RLIMIT_FSIZE, &keep);
        void (*oldHandler)(int) = SIG_DFL;
        if (c.limitSize) {
          oldHandler = ::signal(SIGXFSZ, SIG_IGN);
          rlimit small = keep;
          small.rlim_cur = 256;
          ::setrlimit(RLIMIT_FSIZE, &small);
        }
        QString message;
        const bool ok = SaveAs(path, &message);
        if (c.limitSize) {
          ::setrlimit(RLIMIT_FSIZE, &keep);
          ::signal(SIGXFSZ, oldHandler);
        }
        EXPECT_FALSE(ok);
        EXPECT_FALSE(message.isEmpty());
        std::error_code ec;
        EXPECT_FALSE(fs::exists(path, ec));
        if (fs::is_directory(c.folder, ec)) {
          std::vector<std::string> left;
          for (const auto& e : fs::directory_iterator(c.folder, ec)) left.push_back(e.path().filename().string());
          EXPECT_TRUE(left.empty()) << left.front();
        }
      }
    }
  }
  ::chmod(locked.c_str(), 0755);
}


// ---- the frame of a program shown by its client ----------------------------------------------

// What a user sees of a frame: the menus, the bars with their buttons and
// places, the status panes the drawing writes, the command tree above the
// key plan, the option strip in its band, the two combos, the window title
// and the interface font.
std::vector<std::string> FrameFace(CMainFrame& f) {
  std::vector<std::string> face;
  const auto add = [&face](const std::string& what, const QString& value) {
    face.push_back(what + ": " + value.toStdString());
  };
  add("title", f.windowTitle());
  add("font", QApplication::font().family());
  if (CKoMenuBar* m = f.MenuBar())
    for (QAction* a : m->actions())
      add("menu", a->text() + QStringLiteral(" (%1)").arg(a->menu() ? a->menu()->actions().size() : 0));
  for (int i = 0; i < 6; ++i) {
    CKoToolBar* b = f.ToolBarAt(i);
    if (!b) {
      add("bar", QStringLiteral("none"));
      continue;
    }
    QString ids;
    for (unsigned id : b->ButtonIds()) ids += QString::number(id) + QLatin1Char(' ');
    add("bar", b->windowTitle() + QStringLiteral(" area %1 hidden %2 icons %3: ")
                                      .arg(f.toolBarArea(b))
                                      .arg(b->isHidden())
                                      .arg(b->iconSize().width()) +
                   ids);
  }
  if (CKoStatusBar* s = f.StatusBar()) {
    add("status panes", QString::number(s->GetCount()));
    // The drawing's panes: message, note, layer group, layer, partial
    // drawing, paper, scale, axis (the pointer's and the zoom's follow the
    // view).
    for (unsigned id : {0u, 106u, 107u, 108u, 109u, 112u, 113u, 115u}) {
      const int i = s->CommandToIndex(id);
      add("pane " + std::to_string(id), i < 0                     ? QStringLiteral("none")
                                        : s->GetPaneWidth(i) == 0 ? QStringLiteral("closed")
                                                                  : s->GetPaneText(i));
    }
  } else {
    add("status", QStringLiteral("none"));
  }
  QSplitter* column = f.CommandSplitter();
  add("column", QStringLiteral("%1 %2 %3")
                    .arg(column ? column->count() : -1)
                    .arg(column && f.CommandView() && column->indexOf(f.CommandView()) == 0)
                    .arg(column && f.KeyPlanView() && column->indexOf(f.KeyPlanView()) == 1));
  if (CommandPane* c = f.CommandView()) add("tree tab", QString::number(c->CurrentTab()));
  CKoDialogBar* strip = f.OptionStrip();
  add("strip", strip ? QStringLiteral("in band %1, area %2")
                           .arg(strip->parentWidget() == f.ReBar())
                           .arg(f.toolBarArea(f.ReBar()))
                     : QStringLiteral("none"));
  for (auto* combo : f.findChildren<QComboBox*>()) {
    if (!qobject_cast<CKoToolBar*>(combo->parentWidget())) continue;
    QString items;
    for (int i = 0; i < combo->count(); ++i) items += combo->itemText(i) + QLatin1Char(' ');
    add("combo", QStringLiteral("%1 of %2: ").arg(combo->currentIndex()).arg(combo->count()) + items);
  }
  return face;
}

class UnseenFrameInBus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qEnvironmentVariableIsSet(kUnseenInBus)) GTEST_SKIP() << "runs under the private bus only";
    drawing = fs::path(CW_TESTDATA_DIR) / "jww" / "敷地図.jww";
    if (!fs::exists(drawing)) GTEST_SKIP() << "no " << drawing;
  }
  // A bus call's reply; false (with the reason) when it failed.
  static bool Call(QDBusInterface& client, const QString& method, const QVariantList& args = {}) {
    const QDBusMessage reply = client.callWithArgumentList(QDBus::Block, method, args);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
        << method.toStdString() << ": " << reply.errorMessage().toStdString();
    if (reply.type() != QDBusMessage::ReplyMessage) return false;
    // The checked calls answer (ok, message).
    if (reply.arguments().size() == 2 && reply.arguments()[0].typeId() == QMetaType::Bool) {
      EXPECT_TRUE(reply.arguments()[0].toBool())
          << method.toStdString() << ": " << reply.arguments()[1].toString().toStdString();
      return reply.arguments()[0].toBool();
    }
    return true;
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  fs::path drawing;
};

// Until the client shows it, the frame of an automation program makes no
// menu bar, tool bars, status bar, command tree or option strip; shown after
// a drawing was opened, it is the frame of a program started shown on that
// drawing, with the drawing's layers, paper and scale in its panes.
TEST_F(UnseenFrameInBus, ShownByItsClientItIsTheFrameOfAProgramShownAtItsStart) {
  std::vector<std::string> shownAtStart;
  {
    auto app = test::StartApp(test::FreshFolder("frame-shown") / "profile", {drawing.string()});
    ASSERT_NE(app, nullptr);
    ASSERT_NE(app->MainFrame(), nullptr);
    ASSERT_TRUE(app->MainFrame()->isVisible());
    Settle();
    shownAtStart = FrameFace(*app->MainFrame());
  }
  auto app = test::StartApp(test::FreshFolder("frame-unseen") / "profile", {"-Automation"});
  ASSERT_NE(app, nullptr);
  CMainFrame* frame = app->MainFrame();
  ASSERT_NE(frame, nullptr);
  QDBusInterface client(QStringLiteral("Tevara.Document"), QStringLiteral("/Tevara/Document"),
                        QStringLiteral("Tevara.Document"), QDBusConnection::sessionBus());
  ASSERT_TRUE(client.isValid()) << client.lastError().message().toStdString();
  ASSERT_TRUE(Call(client, QStringLiteral("Init")));
  ASSERT_TRUE(Call(client, QStringLiteral("OpenChecked"), {QString::fromStdString(drawing.string())}));
  Settle();
  EXPECT_FALSE(frame->isVisible());
  EXPECT_FALSE(frame->Furnished());
  EXPECT_EQ(frame->MenuBar(), nullptr);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(frame->ToolBarAt(i), nullptr) << i;
  EXPECT_EQ(frame->StatusBar(), nullptr);
  EXPECT_EQ(frame->CommandView(), nullptr);
  EXPECT_EQ(frame->OptionStrip(), nullptr);
  EXPECT_TRUE(app->ShownNothing());

  ASSERT_TRUE(Call(client, QStringLiteral("SetVisible"), {1}));
  Settle();
  ASSERT_TRUE(frame->isVisible());
  EXPECT_TRUE(frame->Furnished());
  EXPECT_FALSE(app->ShownNothing());
  const std::vector<std::string> face = FrameFace(*frame);
  ASSERT_EQ(face.size(), shownAtStart.size());
  for (std::size_t i = 0; i < face.size(); ++i) EXPECT_EQ(face[i], shownAtStart[i]);
}

}  // namespace picture_unseen
}  // namespace tv
