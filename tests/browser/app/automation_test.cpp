// The drawing program's automation reached over a private session bus: a
// fake service (data/fake_tevara.py) stands in for Tevara7 and logs every
// call.  The test program runs itself again under dbus-run-session.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QLineEdit>
#include <QCheckBox>
#include <QAction>
#include <QMouseEvent>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QProcess>
#include <QTabWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app_test_main.h"
#include "browser/app/batch_dlgs.h"
#include "browser/app/commands.h"
#include "browser/app/main_frame.h"
#include "browser/app/pv_pane_page.h"
#include "browser/app/pv_view.h"
#include "browser/app/viewer_commands.h"
#include "browser/app/doc_driver_dbus.h"
#include "browser/app/viewer_app.h"
#include "platform/temp_dir.h"

namespace lm {
namespace {
namespace fs = std::filesystem;

// Marks the inner run. The outer test sets it for the child process, and the AutomationInBus tests
// skip themselves without it, so they don't touch the user's own session bus.
const char* const kInBus = "CW_TEST_PRIVATE_BUS";

std::string FakeProgram() { return std::string(CW_TEST_SOURCE_DIR) + "/data/fake_tevara.py"; }

// The fake service is a Python script that needs the dbus and gi modules, so trying the import is
// the check; a zero status from the shell means both loaded.
bool HaveBusTools() {
  return fs::exists("/usr/bin/dbus-run-session") &&
         std::system("/usr/bin/python3 -c 'import dbus, gi' >/dev/null 2>&1") == 0;
}

// A file that is missing reads as an empty string, so callers see a failed comparison or an empty
// log and no exception.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Self() {
  char buf[4096];
  // readlink adds no terminating zero, hence the string is built from the returned length; a
  // failure gives an empty path.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Outside the private bus: runs the bus tests again inside one.
TEST(AutomationBus, RunsUnderPrivateSessionBus) {
  // Stops an inner run from starting a further one.
  if (qEnvironmentVariableIsSet(kInBus)) GTEST_SKIP() << "inside already";
  if (!HaveBusTools()) GTEST_SKIP() << "dbus-run-session or python3-dbus missing";
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Set in the child's environment only; this process stays marked as outside the bus.
  env.insert(QString::fromLatin1(kInBus), QStringLiteral("1"));
  // The inner run builds real windows, and this platform plugin lets it do so without a display.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  // Joins the child's error output to its normal output, so the failure text below shows both.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("/usr/bin/dbus-run-session"),
          {QStringLiteral("--"), QString::fromStdString(Self()), QStringLiteral("--gtest_filter=AutomationInBus.*")});
  ASSERT_TRUE(p.waitForStarted());
  // Four minutes cover all the inner tests together, including those that start the real program.
  ASSERT_TRUE(p.waitForFinished(240000));
  const QString out = QString::fromUtf8(p.readAll());
  EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
  // The summary line proves that the test program itself reached its end, which an exit status of
  // 0 alone would not show.
  EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ]"))) << out.toStdString();
}

// Gives each bus test a temporary folder with a call log, a source folder of small stub drawings
// and an empty output folder. The tests run the code under test, then compare Log() with the calls
// they expect.
class AutomationInBus : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test's body from running.
    if (!qEnvironmentVariableIsSet(kInBus)) GTEST_SKIP() << "runs under the private bus only";
    // Qt needs the QApplication before any widget is made.
    TestApp();
    ASSERT_TRUE(dir.Create("lmauto"));
    log = dir.Path() / "calls.log";
    // The fake service inherits these variables when it is started, so they must be set before a
    // driver connects. A test that wants another version changes the variable before the next
    // start.
    qputenv("FAKE_TEVARA_LOG", QByteArray::fromStdString(log.string()));
    qputenv("FAKE_TEVARA_VERSION", "700");
    // The trailing slash matters: file names are appended to src and out by plain concatenation.
    src = dir.Path().string() + "/src/";
    out = dir.Path().string() + "/out/";
    fs::create_directories(src);
    fs::create_directories(out);
    // All three have the same content; the fake tells them apart by name and refuses to open
    // bad.tvd.
    for (const char* n : {"hit1.tvd", "bad.tvd", "plain.tvd"}) std::ofstream(src + n) << "d";
  }
  // Returns the calls logged since the last Log() and removes the file, so each later check sees
  // only its own calls. No log file gives an empty list.
  std::vector<std::string> Log() {
    std::vector<std::string> lines;
    std::stringstream ss(ReadAll(log));
    for (std::string l; std::getline(ss, l);) lines.push_back(l);
    fs::remove(log);
    return lines;
  }
  cw::TempDir dir;
  fs::path log;
  std::string src, out;
};

// Takes the driver through one whole session and then a second one, checking results, messages and
// the calls that arrive.
TEST_F(AutomationInBus, DriverCallsAndReapsTheProgram) {
  CDrawDocDriver d;
  ASSERT_TRUE(d.Connect(QString::fromStdString(FakeProgram()))) << d.Error();
  EXPECT_TRUE(d.Init());
  EXPECT_EQ(d.GetVersion(), 700);
  std::string m;
  // A refused file is reported through the result and the message, and does not break the session:
  // the next Open on the same driver succeeds.
  EXPECT_FALSE(d.Open(src + "bad.tvd", &m));
  EXPECT_EQ(m, "cannot read");
  EXPECT_TRUE(d.Open(src + "hit1.tvd", &m));
  EXPECT_TRUE(d.SaveAs(out + "hit1.tvd", &m));
  d.SetAuthor("著者");
  d.Release();
  EXPECT_FALSE(d.Broken());
  // The refused Open is in the log too, since the fake logs the call before its outcome matters
  // here. Release accounts for the closing Quit, so the log is read only after it.
  EXPECT_EQ(Log(), (std::vector<std::string>{"Init", "GetVersion", "Open bad.tvd", "Open hit1.tvd",
                                             "SaveAs " + out + "hit1.tvd", "SetAuthor 著者", "Quit"}));
  // The fake writes this word as the content of any file it saves, which proves that SaveAs
  // reached the given path.
  EXPECT_EQ(ReadAll(out + "hit1.tvd"), "saved");
  // The name is free again: the child was reaped.
  CDrawDocDriver again;
  ASSERT_TRUE(again.Connect(QString::fromStdString(FakeProgram()))) << again.Error();
  again.Release();
}

// The driver must not talk to a service it did not start itself, even when that service has the
// right name.
TEST_F(AutomationInBus, ANameOwnedByAnotherProgramIsRefused) {
  QProcess other;
  other.start(QString::fromStdString(FakeProgram()), {QStringLiteral("-Automation")});
  // A started process has not necessarily claimed its bus name yet. The loop below therefore polls
  // up to 100 times, pausing 50 ms in waitForFinished each time, so about five seconds at most.
  ASSERT_TRUE(other.waitForStarted());
  // Wait until the other program holds the name.
  for (int i = 0; i < 100 && !QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                 QStringLiteral("Tevara.Document")).value();
       ++i)
    other.waitForFinished(50);
  CDrawDocDriver d;
  EXPECT_FALSE(d.Connect(QString::fromStdString(FakeProgram()), 3000));
  EXPECT_TRUE(d.Broken());
  d.Release();
  // The inner tests share one bus, so the name has to be given up before another test connects;
  // waiting for the end makes sure of it.
  other.kill();
  other.waitForFinished();
}

// Runs both batch commands through the application, with the dialogs answered by code and the fake
// doing the work.
TEST_F(AutomationInBus, ReplaceAndConvertThroughTheApplication) {
  CViewerApp app(dir.Path() / "profile");
  ASSERT_TRUE(app.InitInstance({QString::fromStdString(src)}, false));
  app.Settings().cadExe = FakeProgram();
  app.Settings().curFolder = src;
  QStringList messages;
  app.showMessage = [&](const QString& t) { messages << t; };
  // Takes the place of showing a dialog: it recognises the type, fills the fields and accepts. A
  // dialog of another type is rejected, so an unexpected one can't block the test.
  app.runDialog = [&](QDialog& d) {
    if (auto* r = qobject_cast<CTextReplaceDlg*>(&d)) {
      r->SearchBox()->setEditText(QStringLiteral("A-1"));
      r->ReplaceBox()->setEditText(QStringLiteral("B-2"));
      r->TargetEdit()->setText(QString::fromStdString(out));
      r->SaveCheck()->setChecked(true);
      r->accept();
      return r->result();
    }
    if (auto* c = qobject_cast<CFileConvertDlg*>(&d)) {
      c->TargetEdit()->setText(QString::fromStdString(out));
      c->ExtBox()->setCurrentIndex(c->ExtBox()->findText(QStringLiteral("SFC")));
      c->OnSelectExtension();
      c->accept();
      return c->result();
    }
    return int(QDialog::Rejected);
  };
  ReplaceTextInFiles(app, {src + "hit1.tvd", src + "bad.tvd", src + "plain.tvd"});
  const auto calls = Log();
  // Two sessions are expected: a short one that asks for the version, then one that handles all
  // three files between a single Init and Quit. bad.tvd has an Open but no TextReplace or SaveAs,
  // and plain.tvd still follows it.
  const std::vector<std::string> want = {
      "Init", "GetVersion", "Quit",  // the probe
      "Init", "Open hit1.tvd", "TextReplace \"A-1\"=B-2", "SaveAs " + out + "hit1.tvd",
      "Open bad.tvd", "Open plain.tvd", "TextReplace \"A-1\"=B-2", "SaveAs " + out + "plain.tvd", "Quit"};
  EXPECT_EQ(calls, want);
  // The failure is reported once, after or during the batch, and names the file that could not be
  // read.
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains(QStringLiteral("bad.tvd")));
  EXPECT_FALSE(fs::exists(app.TempFolder() / "_Lumeno.txt"));

  // Conversion: version 599 makes no author calls, 600 sets the SXF author.
  for (const char* version : {"599", "600"}) {
    // Takes effect because each conversion starts the service afresh, as its own Init and Quit
    // pairs in the log show.
    qputenv("FAKE_TEVARA_VERSION", version);
    app.Settings().author = "auth";
    app.Settings().organization = "org";
    // Empties the target, so neither plain.tvd from the replacement nor plain.sfc from the round
    // before is there.
    fs::remove_all(out);
    fs::create_directories(out);
    ConvertFiles(app, {src + "plain.tvd"});
    const auto conv = Log();
    std::vector<std::string> expect = {"Init", "GetVersion", "Quit", "Init", "Open plain.tvd"};
    // The author calls belong between Open and SaveAs, so they are inserted before the common
    // ending is added.
    if (std::string(version) == "600") {
      expect.push_back("SetAuthor auth");
      expect.push_back("SetOrganization org");
    }
    // Only the extension changes: plain.tvd becomes plain.sfc in the target folder.
    expect.push_back("SaveAs " + out + "plain.sfc");
    expect.push_back("Quit");
    EXPECT_EQ(conv, expect) << version;
  }
  app.ExitInstance();
}

// Ctrl+T on a Jw_cad drawing chosen with a click in the preview panes, to
// TVD in the folder out, with program as the drawing program.
void ConvertTheClickedDrawing(const std::string& program, const fs::path& profile, const std::string& src,
                              const std::string& out, QStringList* messages) {
  // The ASSERT macros return from this function alone, so a caller has to check HasFatalFailure()
  // before it relies on the result.
  const std::string drawing = src + "plan.jww";
  fs::copy_file(std::string(CW_TESTDATA_DIR) + "/jww/Test1.jww", drawing);
  CViewerApp app(profile);
  app.showMessage = [messages](const QString& t) { *messages << t; };
  ASSERT_TRUE(app.InitInstance({QString::fromStdString(src)}, false));
  app.Settings().cadExe = program;
  app.Settings().cadExists = true;
  // Finds the file type by its extension, since its place in the settings' table is not fixed
  // here; -1 stays when there is none.
  int jww = -1;
  for (int i = 0; i < app.Settings().typeCount; ++i)
    if (app.Settings().types[static_cast<size_t>(i)].ext == ".jww") jww = i;
  ASSERT_GE(jww, 0);
  // The source folder also holds the three .tvd stubs from SetUp. With this filter the page lists
  // the copied drawing alone, which is checked below and makes it file 0.
  app.SetTypeFilter(jww);
  app.runDialog = [&](QDialog& d) {
    if (auto* c = qobject_cast<CFileConvertDlg*>(&d)) {
      c->TargetEdit()->setText(QString::fromStdString(out));
      c->ExtBox()->setCurrentIndex(c->ExtBox()->findText(QStringLiteral("TVD")));
      c->OnSelectExtension();
      c->accept();
      return c->result();
    }
    return int(QDialog::Rejected);
  };
  ASSERT_GT(app.Settings().paneCount, 0);
  PvPanePage* page = app.Panes();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Files(), std::vector<std::string>{drawing});
  // Lets pending layout events run before a click position is taken from the view.
  QApplication::processEvents();
  // The order of the child widgets need not match the files, so the view is chosen by its file
  // index.
  PvView* view = nullptr;
  for (PvView* v : page->findChildren<PvView*>())
    if (v->FileIndex() == 0) view = v;
  ASSERT_NE(view, nullptr);
  // A plain click on the drawing's pane selects it.
  const QPointF at = view->DrawRect().center();
  // As Qt reports a real click, the left button is still among the held buttons on the press and
  // no longer on the release. sendEvent delivers at once, so the selection can be checked straight
  // after.
  for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(t, at, view->mapToGlobal(at), Qt::LeftButton,
                  t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &e);
  }
  ASSERT_EQ(page->Selection(), std::set<int>{0});
  // Brings the actions in line with the new selection before the enabled state is read.
  app.Commands()->UpdateActions(*app.Frame());
  QAction* convert = app.Frame()->Action(cmd::kConvert);
  ASSERT_NE(convert, nullptr);
  // trigger() does nothing on a disabled action, so this check keeps a missing conversion from
  // looking like a later failure.
  ASSERT_TRUE(convert->isEnabled());
  // The key itself is not sent: checking the shortcut and triggering the action together stand for
  // Ctrl+T.
  ASSERT_EQ(convert->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
  convert->trigger();
  app.ExitInstance();
}

TEST_F(AutomationInBus, ConvertsTheDrawingClickedInThePanes) {
  QStringList messages;
  ConvertTheClickedDrawing(FakeProgram(), dir.Path() / "profile", src, out, &messages);
  // Without this the test would go on after a failed ASSERT in the helper.
  ASSERT_FALSE(HasFatalFailure());
  // (The author a TVD gets is the conversion's business, not this test's.)
  std::vector<std::string> calls;
  // Matches at position 0 only, so just the calls that begin with SetAuthor are left out.
  for (const std::string& c : Log())
    if (c.rfind("SetAuthor", 0) != 0) calls.push_back(c);
  const std::vector<std::string> want = {"Init", "GetVersion", "Quit",  // the probe
                                         "Init", "Open plan.jww", "SaveAs " + out + "plan.tvd", "Quit"};
  EXPECT_EQ(calls, want);
  EXPECT_EQ(ReadAll(out + "plan.tvd"), "saved");
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// The real drawing program (CW_TEVARA7 overrides the built one); empty
// when there is none to run.
std::string RealTevara7() {
#ifdef CW_TEVARA7_PROGRAM_REL
  std::string program = cw::testpaths::BinaryPath(CW_TEVARA7_PROGRAM_REL);
#else
  std::string program;
#endif
  // The variable wins over the built program, even when its path then proves unusable and the
  // result is empty.
  if (qEnvironmentVariableIsSet("CW_TEVARA7")) program = qgetenv("CW_TEVARA7").toStdString();
  // The order counts: file_size throws for a file that doesn't exist, so access has to rule that
  // out first. An empty file is treated like no program.
  if (program.empty() || access(program.c_str(), X_OK) != 0 || fs::file_size(program) == 0)
    return {};
  return program;
}

// The same with the real drawing program: the TVD it writes is a compound
// file (Tevara7's own format).
TEST_F(AutomationInBus, RealProgramConvertsTheDrawingClickedInThePanes) {
  const std::string program = RealTevara7();
  if (program.empty()) GTEST_SKIP() << "Tevara7 not built";
  // The real program inherits this, so its settings go to the test's folder and not to the user's.
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((dir.Path() / "config").string()));
  QStringList messages;
  ConvertTheClickedDrawing(program, dir.Path() / "profile", src, out, &messages);
  ASSERT_FALSE(HasFatalFailure());
  const std::string tvd = ReadAll(out + "plan.tvd");
  // A missing file reads as empty and stops here, with the application's messages as the
  // explanation.
  ASSERT_GE(tvd.size(), 8u) << messages.join('\n').toStdString();
  EXPECT_EQ(tvd.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// The real drawing program: a drawing made through automation gets its
// text replaced into another folder, then converted to DXF, which ezdxf
// reads back with the new text.
TEST_F(AutomationInBus, RealProgramReplacesAndConverts) {
  const std::string program = RealTevara7();
  if (program.empty()) GTEST_SKIP() << "Tevara7 not built";
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((dir.Path() / "config").string()));
  {
    // The block ends this session before the application starts its own program, which needs the
    // same bus name.
    CDrawDocDriver d;
    // Allows the real program up to a minute to start, where the refusal test above gives 3
    // seconds.
    ASSERT_TRUE(d.Connect(QString::fromStdString(program), 60000)) << d.Error();
    d.Init();
    // A second way to the program that the driver has just started, under the same service name,
    // used to create the document that the driver then saves.
    QDBusInterface raw(QStringLiteral("Tevara.Document"), QStringLiteral("/Tevara/Document"),
                       QStringLiteral("Tevara.Document"), QDBusConnection::sessionBus());
    raw.setTimeout(60000);
    raw.call(QStringLiteral("New"));
    raw.call(QStringLiteral("AddText"), 10.0, 10.0, QStringLiteral("No. A-1 plan"));
    std::string m;
    ASSERT_TRUE(d.SaveAs(src + "real.tvd", &m)) << m;
    d.Release();
  }
  CViewerApp app(dir.Path() / "profile");
  ASSERT_TRUE(app.InitInstance({QString::fromStdString(src)}, false));
  app.Settings().cadExe = program;
  app.Settings().curFolder = src;
  QStringList messages;
  app.showMessage = [&](const QString& t) { messages << t; };
  std::string target = out;
  app.runDialog = [&](QDialog& d) {
    if (auto* r = qobject_cast<CTextReplaceDlg*>(&d)) {
      r->SearchBox()->setEditText(QStringLiteral("A-1"));
      r->ReplaceBox()->setEditText(QStringLiteral("B-2"));
      r->TargetEdit()->setText(QString::fromStdString(target));
      r->accept();
      return r->result();
    }
    if (auto* c = qobject_cast<CFileConvertDlg*>(&d)) {
      c->TargetEdit()->setText(QString::fromStdString(target));
      c->ExtBox()->setCurrentIndex(c->ExtBox()->findText(QStringLiteral("DXF")));
      c->accept();
      return c->result();
    }
    return int(QDialog::Rejected);
  };
  ReplaceTextInFiles(app, {src + "real.tvd"});
  ASSERT_TRUE(fs::exists(out + "real.tvd")) << messages.join('\n').toStdString();
  // Takes the output of the replacement as its input and writes to the same folder; the names
  // differ only by extension, real.tvd and real.dxf.
  ConvertFiles(app, {out + "real.tvd"});
  ASSERT_TRUE(fs::exists(out + "real.dxf")) << messages.join('\n').toStdString();
  QProcess py;
  // Prints all TEXT entities of the model space joined by "|". The drawing holds one, so an extra
  // or a missing text would also fail the comparison.
  py.start(QStringLiteral("/usr/bin/python3"),
           {QStringLiteral("-c"),
            QStringLiteral("import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
                           "print('|'.join(e.dxf.text for e in d.modelspace().query('TEXT')))"),
            QString::fromStdString(out + "real.dxf")});
  ASSERT_TRUE(py.waitForFinished(60000));
  EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(), QStringLiteral("No. B-2 plan"));
  app.ExitInstance();
}

// The real drawing program converts a DXF it reads only in part (paper
// space, insertions of an undefined block, a MESH; made by ezdxf through
// the formats' test generator): the conversion lists it among the drawings
// converted with losses, with what was left out and how many.
TEST_F(AutomationInBus, RealProgramListsADrawingReadInPartAsConvertedWithLosses) {
  const std::string program = RealTevara7();
  if (program.empty()) GTEST_SKIP() << "Tevara7 not built";
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((dir.Path() / "config").string()));
  const fs::path cases = dir.Path() / "dxfcases";
  fs::create_directories(cases);
  QProcess gen;
  gen.start(QStringLiteral("/usr/bin/python3"),
            {QString::fromStdString(std::string(CW_SOURCE_DIR) + "/tests/cad/formats/dxf_gen.py"),
             QStringLiteral("cases"), QString::fromStdString(cases.string())});
  ASSERT_TRUE(gen.waitForFinished(120000));
  // A generator that can't run, for example without ezdxf, skips the test and doesn't fail it.
  if (gen.exitCode() != 0)
    GTEST_SKIP() << "ezdxf generator not available: " << gen.readAllStandardError().toStdString();
  fs::copy_file(cases / "left_out.dxf", src + "left_out.dxf");
  // The counterpart: a drawing that is read in full, converted in the same batch, which must not
  // turn up in the list.
  fs::copy_file(cases / "r2000.dxf", src + "whole.dxf");
  CViewerApp app(dir.Path() / "profile");
  ASSERT_TRUE(app.InitInstance({QString::fromStdString(src)}, false));
  app.Settings().cadExe = program;
  app.Settings().curFolder = src;
  QStringList messages;
  app.showMessage = [&](const QString& t) { messages << t; };
  app.runDialog = [&](QDialog& d) {
    if (auto* c = qobject_cast<CFileConvertDlg*>(&d)) {
      c->TargetEdit()->setText(QString::fromStdString(out));
      c->ExtBox()->setCurrentIndex(c->ExtBox()->findText(QStringLiteral("TVD")));
      c->OnSelectExtension();
      c->accept();
      return c->result();
    }
    return int(QDialog::Rejected);
  };
  ConvertFiles(app, {src + "left_out.dxf", src + "whole.dxf"});
  // Closed before the checks, because the ASSERT below may leave the test early.
  app.ExitInstance();
  // Losses do not stop a conversion, so both drawings must have been written.
  EXPECT_TRUE(fs::exists(out + "left_out.tvd"));
  EXPECT_TRUE(fs::exists(out + "whole.tvd"));
  // One message covers the whole batch, whatever the number of files.
  ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
  const QString& m = messages[0];
  // The heading comes first, then the full path of the file, a colon and its losses.
  EXPECT_TRUE(m.startsWith(QStringLiteral("次のファイルは一部を読み込めないまま変換しました。\n") +
                           QString::fromStdString(src + "left_out.dxf: ")))
      << m.toStdString();
  // The counts must match what the generated drawing contains: 3 entities in paper space, 2
  // insertions without a definition and 1 MESH.
  for (const char* told : {"ペーパー空間にあるため、3 個の図形を読み込みませんでした。",
                           "定義のない複合図形を挿入しているため、2 個の挿入を読み込みませんでした。",
                           "変換できない種類の図形のため、MESH 1 個を読み込みませんでした。"})
    EXPECT_TRUE(m.contains(QString::fromUtf8(told))) << told << "\n" << m.toStdString();
  EXPECT_FALSE(m.contains(QStringLiteral("whole.dxf"))) << m.toStdString();
}

}  // namespace
}  // namespace lm
