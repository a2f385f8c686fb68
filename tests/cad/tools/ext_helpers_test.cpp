/*
 * Checks how links are sorted by scheme and file extension, how outside programs are run, and how
 * opening a link leads to an action. The sorting tests are tables of inputs and expected results.
 * The process tests start real shell commands and watch the event loop meanwhile. The link tests
 * never touch the system: ExtOpenByLink gets a host whose callbacks write a line into a list, so
 * both the actions and their order can be compared.
 */
#include "cad/tools/external/ext_helpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <string>
#include <vector>

namespace tv {
namespace {

// Qt allows one application object at a time, so an existing one is used first. The arguments are
// static because Qt keeps referring to them for as long as the object lives.
QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "test_tools";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app =
      QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
  return *app;
}

TEST(ExtLinkKindTest, KindsAndNames) {
  struct Case {
    const char* link;
    bool withExt;
    int kind;
    const char* name;
  };
  // The extension is matched without regard to case and comes back in lower case when asked for,
  // as in a.jwk. A dot in a folder name does not count. Web links give 0 and keep their full text,
  // except a zfx script: it gives 19 and loses the scheme, so the name starts at the host. The
  // mailto link is no web link here and is cut at its last dot like a file name.
  const Case cases[] = {
      {"/home/u/parts/door.pt", false, 1, "door"},
      {"/p/a.JWK", true, 2, "a.jwk"},
      {"b.jws", false, 3, "b"},
      {"/x/y.prm", false, 4, "y"},
      {"/x/win.op2", false, 6, "win"},
      {"/x/m.TMC", false, 9, "m"},
      {"/x/page.html", false, 10, "page"},
      {"/x/page.htm", true, 10, "page.htm"},
      {"/x/run.bat", true, 11, "run.bat"},
      {"/x/s.rb", false, 15, "s"},
      {"/x/t.zfx", false, 16, "t"},
      {"/x/tool.exe", false, 17, "tool"},
      {"/x/l.lnk", false, 18, "l"},
      {"/x/noext", false, -1, "noext"},
      {"/x/a.txt", true, -1, "a.txt"},
      {"/x.dir/file", false, -1, "file"},
      {"HTTP://example.com/a/b.htm", false, 0, "HTTP://example.com/a/b.htm"},
      {"https://h/dir/conv.ZFX", false, 19, "/h/dir/conv"},
      {"https://h/dir/conv.ZFX", true, 19, "/h/dir/conv.zfx"},
      {"ftp://h/f.dxf", false, 0, "ftp://h/f.dxf"},
      {"mailto:a@b.c", false, -1, "mailto:a@b"},
  };
  for (const Case& c : cases) {
    // Filled beforehand to show that the name is replaced for each kind, -1 included.
    std::string name = "junk";
    EXPECT_EQ(ExtLinkKind(c.link, &name, c.withExt), c.kind) << c.link;
    EXPECT_EQ(name, c.name) << c.link;
  }
  // The name may be null when only the kind is wanted.
  EXPECT_EQ(ExtLinkKind("a.op4", nullptr, false), 8);
  // A double-byte name whose second byte is a backslash stays one element.
  EXPECT_EQ(ExtLinkKind("/x/\x95\x5c.pt", nullptr, false), 1);
  std::string dbcs;
  ExtLinkKind("/x/\x95\x5c.pt", &dbcs, false);
  EXPECT_EQ(dbcs, "\x95\x5c");
}

TEST(ExtLinkKindTest, UrlTest) {
  const std::pair<const char*, bool> cases[] = {
      {"http://a", true}, {"HTTPS://a", true}, {"Ftp://a", true}, {"mailto:x@y", false},
      {"file:///a", false}, {"http:/a", false}, {"", false}, {"C:\\http://", false}};
  for (auto [text, url] : cases) EXPECT_EQ(ExtIsUrl(text), url) << text;
  // ExtSafeUrl also takes mailto, which ExtIsUrl turns down, but refuses file and javascript.
  EXPECT_TRUE(ExtSafeUrl("mailto:a@b.c"));
  EXPECT_TRUE(ExtSafeUrl("https://x"));
  EXPECT_FALSE(ExtSafeUrl("file:///etc/passwd"));
  EXPECT_FALSE(ExtSafeUrl("javascript:alert(1)"));
}

// A receiver that counts the key presses it gets.
class KeyCounter : public QObject {
 public:
  int keys = 0;

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::KeyPress) ++keys;
    return QObject::event(e);
  }
};

TEST(ExtRunProcessTest, WaitsWhileTimersRunAndInputStaysQueued) {
  App();
  KeyCounter target;
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(20);
  // Posted before the process starts, so it waits in the queue during the whole run; the queue
  // owns the event and deletes it.
  QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
  bool waitingSeen = false;
  // Looks 50 ms into a sleep of 300 ms, while the process is still running.
  QTimer::singleShot(50, [&] { waitingSeen = ExtProcessWaiting(); });
  int code = 0;
  // The result true means that the program ran; its exit code 3 comes back separately.
  ASSERT_TRUE(ExtRunProcess("/bin/sh", {"-c", "sleep 0.3; exit 3"}, true, &code));
  EXPECT_EQ(code, 3);
  // About 15 ticks fit into 0.3 s; asking for only 3 leaves room for a slow machine.
  EXPECT_GE(ticks, 3);
  EXPECT_TRUE(waitingSeen);
  EXPECT_FALSE(ExtProcessWaiting());
  // The key press must not be delivered during the wait. The processEvents call below then hands
  // it over, so it was held back and not lost.
  EXPECT_EQ(target.keys, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(target.keys, 1);
}

TEST(ExtRunProcessTest, ArgumentsArriveWhole) {
  App();
  QTemporaryDir dir;
  const QString out = dir.filePath("args.txt");
  const QString arg = QStringLiteral("a b \"c\" 'd' $HOME;");
  // After -c and the script, sh takes the next argument as $0, here the output file, and the one
  // after it as $1. The script writes the argument count and the text, so a split argument would
  // change the 1 and an expanded $HOME the second line.
  ASSERT_TRUE(ExtRunProcess("/bin/sh", {"-c", "printf '%s\\n' \"$#\" \"$1\" > \"$0\"", out, arg},
                            true));
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0], "1");
  EXPECT_EQ(lines[1], arg);
  // A program that cannot be started gives false whether or not the caller waits.
  EXPECT_FALSE(ExtRunProcess(dir.filePath("missing"), {}, true));
  EXPECT_FALSE(ExtRunProcess(dir.filePath("missing"), {}, false));
}

TEST(ExtRunProcessTest, AssociationTool) {
  App();
  QTemporaryDir dir;
  EXPECT_FALSE(ExtRunAssociationTool({"0", "1"}, dir.path()));  // no tool
  const QString log = dir.filePath("log");
  QFile tool(dir.filePath("Sarneth"));
  ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
  tool.write(QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\n[ \"$1\" = 0 ]\n").arg(log).toUtf8());
  // Closed before the first run, which writes out the buffered text; Linux also refuses to execute
  // a file that is open for writing.
  tool.close();
  tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_TRUE(ExtRunAssociationTool({"0", "0"}, dir.path()));
  EXPECT_FALSE(ExtRunAssociationTool({"2", ".dxf", "Tevara.dxf"}, dir.path()));
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Both calls are in the log, so the false result above came from the exit status and not from a
  // failed start.
  EXPECT_EQ(QString::fromUtf8(f.readAll()), "0 0\n2 .dxf Tevara.dxf\n");
  f.close();
  // Not beside the program: the one on PATH.
  QTemporaryDir elsewhere;
  const QByteArray path = qgetenv("PATH");
  // The script still works with this short PATH because it names /bin/sh in full and uses only
  // shell built-ins.
  qputenv("PATH", dir.path().toUtf8());
  EXPECT_TRUE(ExtRunAssociationTool({"0", "1"}, elsewhere.path()));
  qputenv("PATH", QByteArray("/nonexistent"));
  EXPECT_FALSE(ExtRunAssociationTool({"0", "1"}, elsewhere.path()));
  // The environment belongs to the whole process, so later tests that start programs need the old
  // value back.
  qputenv("PATH", path);
}

// Stands in for the program around the link code. The callbacks from Host point back to this
// object, so it must stay in place while they are used. The recording flag and the confirm answer
// are read at the time of the call.
struct Recorder {
  std::vector<std::string> calls;
  bool recording = false;
  bool confirm = true;
  ExtLinkHost Host() {
    ExtLinkHost h;
    h.setPart = [this](int k, const std::string& p, const std::string& t) {
      calls.push_back("part " + std::to_string(k) + " " + p + " " + t);
    };
    h.setParametric = [this](const std::string& p) { calls.push_back("prm " + p); };
    h.setFitting = [this](const std::string& p) { calls.push_back("fit " + p); };
    h.runMacroFile = [this](const std::string& p, const std::string& t) {
      calls.push_back("macro " + p + " " + t);
      return true;
    };
    h.setExternalProgram = [this](const std::string& p, const std::string& n, int k) {
      calls.push_back("ext " + p + " " + n + " " + std::to_string(k));
    };
    // Hands back a fixed local path, so the table can show that the downloaded copy is used from
    // then on and not the web address.
    h.downloadWebScript = [this](const std::string& u, std::string* local) {
      calls.push_back("get " + u);
      *local = "/tmp/x/_temp_.zfx";
      return true;
    };
    h.confirmRun = [this](const std::string& p) {
      calls.push_back("ask " + p);
      return confirm;
    };
    h.shellOpen = [this](const std::string& t) { calls.push_back("shell " + t); };
    h.openWithAssociation = [this](const std::string& t) { calls.push_back("assoc " + t); };
    h.startProgram = [this](const std::string& p) {
      calls.push_back("start " + p);
      return true;
    };
    h.macroRecording = [this] { return recording; };
    h.recordLinkStep = [this](const std::string& l, const std::string& n) {
      calls.push_back("step " + l + " " + n);
    };
    h.postCommand = [this](unsigned id) { calls.push_back("post " + std::to_string(id)); };
    return h;
  }
};

TEST(ExtOpenByLinkTest, ByKind) {
  struct Case {
    const char* link;
    bool confirm;
    unsigned command;
    std::vector<std::string> calls;
  };
  // The number is both the returned command and the one posted; 0 goes with no post. A refused
  // question ends the list right after the ask line, so a declined web script is not even
  // downloaded. Web pages, macros and files without a known extension go ahead without a question.
  const Case cases[] = {
      {"/d/win.op2", true, 33115, {"fit /d/win.op2", "post 33115"}},
      {"/d/a.jws", true, 32918, {"part 2 /d/a.jws a", "post 32918"}},
      {"/d/a.prm", true, 32971, {"prm /d/a.prm", "post 32971"}},
      {"/d/m.tmc", true, 0, {"macro /d/m.tmc rec"}},
      {"/d/noext", true, 0, {"assoc /d/noext"}},
      {"https://h/p.htm", true, 0, {"shell https://h/p.htm"}},
      {"/d/p.html", true, 0, {"ask /d/p.html", "shell /d/p.html"}},
      {"/d/p.html", false, 0, {"ask /d/p.html"}},
      {"/d/go.lnk", true, 0, {"ask /d/go.lnk", "shell /d/go.lnk"}},
      {"/d/go.lnk", false, 0, {"ask /d/go.lnk"}},
      {"/d/s.vbs", true, 33169, {"ask /d/s.vbs", "ext /d/s.vbs s.vbs 1", "post 33169"}},
      {"/d/s.vbs", false, 0, {"ask /d/s.vbs"}},
      {"/d/t.exe", true, 0, {"ask /d/t.exe", "start /d/t.exe"}},
      {"/d/t.exe", false, 0, {"ask /d/t.exe"}},
      {"http://h/w.zfx", true, 33169,
       {"ask http://h/w.zfx", "get http://h/w.zfx", "ext /tmp/x/_temp_.zfx _temp_.zfx 5",
        "post 33169"}},
      {"http://h/w.zfx", false, 0, {"ask http://h/w.zfx"}},
  };
  for (const Case& c : cases) {
    Recorder r;
    r.confirm = c.confirm;
    EXPECT_EQ(ExtOpenByLink(c.link, "rec", r.Host()), c.command) << c.link;
    EXPECT_EQ(r.calls, c.calls) << c.link;
  }
}

TEST(ExtOpenByLinkTest, RecordedWhileRecording) {
  Recorder r;
  r.recording = true;
  ExtOpenByLink("/d/a.pt", "door", r.Host());
  // The step is recorded after the part is set and before the command is posted. It carries the
  // caller's text door, while the part gets the name a taken from the file.
  EXPECT_EQ(r.calls, (std::vector<std::string>{"part 0 /d/a.pt a", "step /d/a.pt door", "post 32918"}));
  r.calls.clear();
  ExtOpenByLink("/d/page.htm", "door", r.Host());  // opened once confirmed, not recorded
  EXPECT_EQ(r.calls, (std::vector<std::string>{"ask /d/page.htm", "shell /d/page.htm"}));
}

}  // namespace
}  // namespace tv
