/*
 * Exercises the launcher from both ends of its socket link. The menu tests fill a temporary folder
 * with stub programs and compare the command ids CMainWnd builds from it. The peer tests put a
 * socket named after a program into a base folder, answer it from a thread or a PeerServer, and
 * check which requests arrive and what the launcher does with the answers. Where the base comes
 * from PrivateTempBase, XDG_RUNTIME_DIR has to be set first, and it is unset again at the end of
 * the test.
 */
#include "launcher/quick_menu.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <cstring>
#include <fstream>
#include <thread>

#include "launcher/main_wnd.h"
#include "launcher/peer_link.h"
#include "launcher/peer_server.h"
#include "platform/profile.h"
#include "platform/temp_dir.h"
#include "tests/support/qt_test_app.h"

namespace fs = std::filesystem;
using namespace cw::launcher;

namespace {

// The content is only a shebang line, as the menu tests never run these files. What matters is the
// name and the mode: 0755 makes a program, 0644 a plain file.
void Exe(const fs::path& folder, const char* name, unsigned mode = 0755) {
  std::ofstream(folder / name) << "#!/bin/sh\n";
  ::chmod((folder / name).c_str(), mode);
}

// Flattens a menu into ids that can be compared in one step: 0 for a separator, 32773 for an entry
// that opens a submenu, whatever its own data, and the action's data for the others.
std::vector<int> Ids(QMenu& m) {
  std::vector<int> out;
  for (QAction* a : m.actions()) out.push_back(a->isSeparator() ? 0 : a->menu() ? 32773 : a->data().toInt());
  return out;
}

}  // namespace

TEST(Halvion7, ProgramsMenuFollowsTheFolder) {
  tv::test::QtTestApp("test_launcher");
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("launcher"));
  // Programs present in the folder, then the ids expected in the main menu and in the submenu.
  // 32776, 32774 and 32775 appear even for an empty folder. Wistan4 adds 32777 and Quonz2 adds
  // 32778, while Trosvenik alone brings the submenu 32773 holding 32780. Without a submenu
  // program, 32773 is absent and the last list is empty.
  struct Case {
    std::vector<const char*> present;
    std::vector<int> programs;
    std::vector<int> option;
  } cases[] = {
      {{}, {32776, 32774, 32775, 0, 32772}, {}},
      {{"Wistan4", "Quonz2"}, {32776, 32774, 32775, 32777, 32778, 0, 32772}, {}},
      {{"Quonz2", "Trosvenik"}, {32776, 32774, 32775, 32778, 32773, 0, 32772}, {32780}},
      {{"Gadrel", "Trosvenik", "Pelmark", "Wistan4"},
       {32776, 32774, 32775, 32777, 32773, 0, 32772},
       {32779, 32780, 32781}},
  };
  for (const auto& c : cases) {
    // One folder serves all the cases, so the programs of the case before must go first.
    for (const auto& e : fs::directory_iterator(dir.Path())) fs::remove(e.path());
    for (const char* p : c.present) Exe(dir.Path(), p);
    // A file that is not executable and only begins like a program's name must add no entry: the
    // third case still expects 32780 alone in the submenu.
    Exe(dir.Path(), "Pelmark.txt", 0644);
    CMainWnd wnd(dir.Path());
    auto menu = wnd.BuildProgramsMenu();
    EXPECT_EQ(Ids(*menu), c.programs);
    QMenu* option = nullptr;
    for (QAction* a : menu->actions())
      if (a->menu()) option = a->menu();
    EXPECT_EQ(option ? Ids(*option) : std::vector<int>{}, c.option);
    // Holds for the third case only, where the submenu has a single entry whose image and strip
    // can be checked by index.
    if (option && c.option == std::vector<int>{32780}) {
      EXPECT_EQ(option->actions()[0]->property("image").toInt(), 1);
      EXPECT_EQ(option->actions()[0]->property("strip").toInt(), 132);
    }
  }
  CMainWnd wnd(dir.Path());
  auto exitMenu = wnd.BuildExitMenu();
  EXPECT_EQ(Ids(*exitMenu), std::vector<int>{32771});
  EXPECT_EQ(exitMenu->actions()[0]->text(), QString("Halvion7 終了"));
}

TEST(Halvion7, StripsAreMagentaTransparent) {
  tv::test::QtTestApp("test_launcher");
  for (auto [strip, count] : {std::pair{131, 9}, std::pair{132, 3}}) {
    for (int i = 0; i < count; ++i) {
      // Converted to a format with an alpha channel, so that the corner pixel's transparency can
      // be read whatever format the pixmap had.
      QImage img = StripImage(strip, i).toImage().convertToFormat(QImage::Format_ARGB32);
      EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << strip << " " << i;
    }
  }
}

// A peer that answers like a program window: its folder, then the request.
TEST(Halvion7, PeersAnswerTheirRequests) {
  tv::test::QtTestApp("test_launcher");
  cw::TempDir base;
  ASSERT_TRUE(base.Create("peers"));
  fs::path sock = base.Path() / "Lumeno7.1.sock";
  int srv = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  // The structure starts zeroed and the copy stops one byte short, so the path stays terminated.
  std::strncpy(a.sun_path, sock.c_str(), sizeof a.sun_path - 1);
  ASSERT_EQ(::bind(srv, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ::listen(srv, 8);
  std::vector<std::string> got;
  std::string folder = "/home/u/drawings";
  std::thread t([&] {
    // Serves exactly the three requests expected below, one connection each. t.join() waits for
    // all of them, so a request that is never sent leaves the test hanging.
    for (int i = 0; i < 3; ++i) {
      int c = ::accept(srv, nullptr, nullptr);
      char buf[64] = {};
      ssize_t n = ::recv(c, buf, sizeof buf - 1, 0);
      std::string req(buf, n > 0 ? static_cast<size_t>(n) : 0);
      got.push_back(req);
      // Only "state" is answered with the folder; the others get an empty line, which is still an
      // answer.
      std::string ans = (req == "state\n" ? folder : std::string()) + "\n";
      ::send(c, ans.data(), ans.size(), MSG_NOSIGNAL);
      ::close(c);
    }
  });
  EXPECT_EQ(PeerSockets(base.Path(), "Lumeno7"), std::vector<fs::path>{sock});
  EXPECT_TRUE(PeerSockets(base.Path(), "Orvix7").empty());
  EXPECT_TRUE(ActivateProgramWindow(base.Path(), "Lumeno7"));
  CloseProgramWindows(base.Path(), "Lumeno7");
  t.join();
  ::close(srv);
  // Read only after the join, so got needs no lock although the thread fills it.
  EXPECT_EQ(got, (std::vector<std::string>{"state\n", "activate\n", "close\n"}));
  EXPECT_FALSE(AskPeer(base.Path() / "none.sock", "state"));
}

// Displays\Viewer 1 starts a new Lumeno7 even with one showing a folder.
TEST(Halvion7, ViewerSettingStartsANewBrowser) {
  tv::test::QtTestApp("test_launcher");
  cw::TempDir home;
  ASSERT_TRUE(home.Create("viewer"));
  fs::path runtime = home.Path() / "run";
  fs::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home.Path() / "cfg").c_str(), 1);
  // Asked for after XDG_RUNTIME_DIR is set, so that the socket is made where the launcher will
  // look for it.
  fs::path base = cw::PrivateTempBase();
  ASSERT_FALSE(base.empty());
  fs::path sock = base / "Lumeno7.9.sock";
  int srv = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, sock.c_str(), sizeof a.sun_path - 1);
  ASSERT_EQ(::bind(srv, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ::listen(srv, 8);
  std::thread t([&] {
    // The thread ends after two connections, and t.join() below waits for both.
    for (int i = 0; i < 2; ++i) {
      int c = ::accept(srv, nullptr, nullptr);
      char buf[64] = {};
      ::recv(c, buf, sizeof buf - 1, 0);
      std::string ans = std::string(buf) == "state\n" ? "/data\n" : "\n";
      ::send(c, ans.data(), ans.size(), MSG_NOSIGNAL);
      ::close(c);
    }
  });
  std::vector<fs::path> started;
  for (int viewer : {0, 1}) {
    // Written before the window is made and the command is run, so this pass works with the new
    // setting.
    cw::Profile("Tevara7").WriteInt("Displays", "Viewer", viewer);
    CMainWnd wnd(home.Path());
    wnd.start = [&](const fs::path& p) { started.push_back(p); };
    wnd.OnCommand(ID_BROWSER);
    // started is kept across the passes, so the viewer value is also the expected total: 0 after
    // the first pass and 1 after the second.
    EXPECT_EQ(started.size(), static_cast<size_t>(viewer)) << viewer;
  }
  t.join();
  ::close(srv);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], home.Path() / "Lumeno7");
  ::unsetenv("XDG_RUNTIME_DIR");
  ::unsetenv("XDG_CONFIG_HOME");
}

// A program's listening side answers what Halvion7 asks.
TEST(Halvion7, PeerServerAnswersTheLauncher) {
  tv::test::QtTestApp("test_launcher");
  cw::TempDir home;
  ASSERT_TRUE(home.Create("server"));
  fs::path runtime = home.Path() / "run";
  fs::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  std::vector<std::string> calls;
  // The callbacks go by position: the folder to report, activate, close, quit. The last must not
  // run here, or "quit" would show up in calls.
  PeerServer server("Orvix7", {[] { return std::string("/work/opt"); }, [&] { calls.push_back("activate"); },
                               [&] { calls.push_back("close"); }, [&] { calls.push_back("quit"); }});
  ASSERT_TRUE(server.Listen());
  fs::path base = cw::PrivateTempBase();
  std::optional<std::string> state;
  bool activated = false;
  // The client asks from its own thread because the server needs this thread's event loop to
  // answer; asking from here would block the loop that has to reply.
  std::thread t([&] {
    state = AskPeer(PeerSockets(base, "Orvix7").at(0), "state", 2000);
    activated = ActivateProgramWindow(base, "Orvix7");
    CloseProgramWindows(base, "Orvix7");
  });
  while (calls.size() < 2) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  t.join();
  EXPECT_EQ(state, "/work/opt");
  EXPECT_TRUE(activated);
  EXPECT_EQ(calls, (std::vector<std::string>{"activate", "close"}));
  server.Close();
  // Closing the server must also take its socket out of the list, or the launcher would go on
  // finding a program that no longer listens.
  EXPECT_TRUE(PeerSockets(base, "Orvix7").empty());
  ::unsetenv("XDG_RUNTIME_DIR");
}
