// The instance link and the window switcher: several instances in one test
// process, each with a socket of its own in a private folder.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QListWidget>
#include <QLocalServer>
#include <QTest>
#include <QWidget>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <filesystem>
#include <memory>

#include "cad/shell/frame/instance_link.h"
#include "cad/shell/frame/window_switcher.h"
#include "gui_test_util.h"

namespace tv {
namespace {

using test::FreshFolder;
using test::SpinUntil;

// One "instance": a link with a window of its own.
struct Instance {
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  std::unique_ptr<InstanceLink> link;
  QString path;
  int activations = 0;
  Instance(const QString& folder, const QString& name, const QString& title) {
    link = std::make_unique<InstanceLink>(folder, name);
    window->setWindowTitle(title + QStringLiteral(" - Tevara7"));
    link->title = [this] {
      return InstanceTitle(window->windowTitle(), QStringLiteral("Tevara7"));
    };
    link->drawingPath = [this] { return path; };
    link->minimized = [this] { return window->isMinimized(); };
    link->activate = [this] {
      ++activations;
      ActivateProgramWindow(window.get());
    };
  }
};

QString Folder(const std::string& name) {
  test::TestApp();
  return QString::fromStdString((FreshFolder(name) / "sockets").string());
}

TEST(InstanceLink, ListsFindsAndActivatesTheOthers) {
  const QString folder = Folder("link-basic");
  Instance a(folder, "a", "A図面"), b(folder, "b", "B図面"), c(folder, "c", "C図面");
  // Activated in the order c, b, a: a is the current one.
  for (Instance* i : {&c, &b, &a}) {
    ASSERT_TRUE(i->link->Start());
    i->link->MarkActivated();
  }
  b.path = QStringLiteral("/tmp/x/../plan.tvd");
  const std::vector<InstanceInfo> list = a.link->Instances();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list[0].self);
  EXPECT_EQ(list[0].title, QStringLiteral("A図面"));
  EXPECT_EQ(list[1].id, QStringLiteral("b"));
  EXPECT_EQ(list[1].drawingPath, QStringLiteral("/tmp/plan.tvd"));
  EXPECT_EQ(list[2].id, QStringLiteral("c"));
  EXPECT_EQ(c.link->Count(), 3);

  const auto found = c.link->FindDrawing(QStringLiteral("/tmp/plan.tvd"));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->id, QStringLiteral("b"));
  EXPECT_FALSE(c.link->FindDrawing(QStringLiteral("/tmp/other.tvd")).has_value());

  EXPECT_TRUE(a.link->Activate(QStringLiteral("c")));
  EXPECT_TRUE(SpinUntil([&] { return c.activations == 1; }));
  EXPECT_EQ(a.activations + b.activations, 0);
  EXPECT_FALSE(a.link->Activate(QStringLiteral("../c")));

  // An instance that is gone drops out; its socket is removed.
  c.link.reset();
  EXPECT_EQ(a.link->Count(), 2);
}

// A drawing is found under any spelling of its file: a symbolic link to
// it, a path relative to the working folder, dot segments, a linked folder;
// and still after an atomic save has put a new file under its name.  Another
// file of the same name elsewhere is not it.
TEST(InstanceLink, FindsTheDrawingUnderAnySpellingOfItsFile) {
  const std::filesystem::path top = FreshFolder("link-spellings");
  const QString folder = QString::fromStdString((top / "sockets").string());
  std::filesystem::create_directories(top / "sub");
  std::filesystem::create_directories(top / "elsewhere");
  for (const auto& f : {top / "plan.tvd", top / "elsewhere" / "plan.tvd"}) {
    QFile file(QString::fromStdString(f.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  std::filesystem::create_symlink(top / "plan.tvd", top / "link.tvd");
  std::filesystem::create_directory_symlink(top, top / "linked");
  Instance holder(folder, "holder", "plan.tvd"), asker(folder, "asker", "");
  ASSERT_TRUE(holder.link->Start());
  ASSERT_TRUE(asker.link->Start());
  holder.path = QString::fromStdString((top / "plan.tvd").string());

  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(top.string())));
  const QString t = QString::fromStdString(top.string());
  const QStringList same = {t + QStringLiteral("/link.tvd"), QStringLiteral("./sub/../plan.tvd"),
                            QStringLiteral("plan.tvd"), QStringLiteral("linked/plan.tvd"),
                            t + QStringLiteral("/linked/sub/../link.tvd")};
  for (const QString& spelling : same) {
    const auto found = asker.link->FindDrawing(spelling);
    EXPECT_TRUE(found && found->id == QStringLiteral("holder")) << spelling.toStdString();
  }
  EXPECT_FALSE(asker.link->FindDrawing(QStringLiteral("elsewhere/plan.tvd")).has_value());
  EXPECT_FALSE(asker.link->FindDrawing(QStringLiteral("./sub/plan.tvd")).has_value());

  // The holder opened it through the link: the real path finds it too.
  holder.path = t + QStringLiteral("/link.tvd");
  EXPECT_TRUE(asker.link->FindDrawing(t + QStringLiteral("/plan.tvd")).has_value());

  // An atomic save: a new file (a new inode) renamed over the drawing.
  {
    QFile file(t + QStringLiteral("/plan.tvd.new"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  std::filesystem::rename(top / "plan.tvd.new", top / "plan.tvd");
  EXPECT_TRUE(asker.link->FindDrawing(QStringLiteral("./plan.tvd")).has_value());
  EXPECT_TRUE(QDir::setCurrent(saved));
}

// Another program's instances are asked from outside: the most recently
// activated one comes to the front; with none running nothing answers and
// the caller starts the program.
TEST(InstanceLink, AnotherProgramsLatestInstanceComesToTheFront) {
  const QString folder = Folder("link-sibling");
  EXPECT_FALSE(ActivateAnyInstance(folder));
  Instance older(folder, "1", "閲覧"), newer(folder, "2", "閲覧");
  ASSERT_TRUE(older.link->Start());
  ASSERT_TRUE(newer.link->Start());
  older.link->MarkActivated();
  QTest::qSleep(5);  // activation times are milliseconds
  newer.link->MarkActivated();
  EXPECT_TRUE(ActivateAnyInstance(folder));
  EXPECT_TRUE(SpinUntil([&] { return newer.activations == 1; }));
  EXPECT_EQ(older.activations, 0);
  newer.link.reset();
  older.link.reset();
  EXPECT_FALSE(ActivateAnyInstance(folder));
}

TEST(InstanceLink, AStaleSocketIsRemoved) {
  const QString folder = Folder("link-stale");
  Instance a(folder, "a", "A");
  ASSERT_TRUE(a.link->Start());
  // An instance that died leaves its bound socket behind; a stray file
  // is no instance either.
  const QByteArray dead = QFile::encodeName(folder + QStringLiteral("/dead"));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, dead.constData(), sizeof addr.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
  QFile stray(folder + QStringLiteral("/stray"));
  ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
  stray.close();
  EXPECT_EQ(a.link->Count(), 1);
  EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(dead)));
}

TEST(WindowSwitcher, ListRules) {
  auto entries = [](int n) {
    std::vector<InstanceInfo> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)].id = QString::number(i);
    return v;
  };
  struct Case {
    int count, tabs;
    int chosen;  // -1: nothing
  };
  const Case cases[] = {{0, 0, -1}, {1, 0, -1}, {1, 3, -1}, {2, 0, 1}, {2, 1, 0},
                        {3, 0, 1},  {3, 1, 2},  {3, 2, 0},  {3, 5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " instances, " << c.tabs << " tabs");
    SwitcherList list(entries(c.count));
    for (int i = 0; i < c.tabs; ++i) list.Next();
    if (c.chosen < 0) {
      EXPECT_EQ(list.Chosen(), nullptr);
    } else {
      ASSERT_NE(list.Chosen(), nullptr);
      EXPECT_EQ(list.Chosen()->id, QString::number(c.chosen));
    }
  }
  EXPECT_EQ(InstanceTitle(QStringLiteral("plan.tvd - Tevara7"), QStringLiteral("Tevara7")),
            QStringLiteral("plan.tvd"));
  EXPECT_EQ(InstanceTitle(QStringLiteral("plan.tvd[*] - Tevara7"), QStringLiteral("Tevara7")),
            QStringLiteral("plan.tvd"));
}

TEST(WindowSwitcher, OneInstanceShowsNothing) {
  const QString folder = Folder("switch-one");
  Instance a(folder, "a", "A");
  ASSERT_TRUE(a.link->Start());
  CNextDrawDlg dlg(*a.link);
  EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(a.activations, 0);
}

TEST(WindowSwitcher, ReleaseActivatesThePreviousTabTwiceTheThird) {
  const QString folder = Folder("switch-three");
  Instance a(folder, "a", "A"), b(folder, "b", "B"), c(folder, "c", "C");
  for (Instance* i : {&c, &b, &a}) {
    ASSERT_TRUE(i->link->Start());
    i->link->MarkActivated();
    i->window->show();
  }
  struct Case {
    int tabs;
    Instance* expected;
  };
  const Case cases[] = {{0, &b}, {2, &a}, {1, &c}};
  for (const Case& c2 : cases) {
    SCOPED_TRACE(c2.tabs);
    for (Instance* i : {&a, &b, &c}) i->activations = 0;
    CNextDrawDlg dlg(*a.link, a.window.get());
    dlg.ctrlHeld = [] { return true; };
    ASSERT_TRUE(dlg.Prepare());
    EXPECT_EQ(dlg.ListControl()->count(), 3);
    EXPECT_EQ(dlg.ListControl()->currentRow(), 1);
    EXPECT_EQ(dlg.ListControl()->item(0)->text(), QStringLiteral("A"));
    dlg.show();
    // Tab pressed and released while Ctrl stays down, then Ctrl released.
    for (int t = 0; t < c2.tabs; ++t) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::ControlModifier);
      QApplication::sendEvent(&dlg, &press);
      QApplication::sendEvent(&dlg, &release);
    }
    QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &ctrlUp);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(SpinUntil([&] { return c2.expected->activations == 1; }));
    EXPECT_EQ(a.activations + b.activations + c.activations, 1);
  }
}

TEST(WindowSwitcher, AMinimisedInstanceIsRestored) {
  const QString folder = Folder("switch-min");
  Instance a(folder, "a", "A"), b(folder, "b", "B");
  for (Instance* i : {&b, &a}) {
    ASSERT_TRUE(i->link->Start());
    i->link->MarkActivated();
  }
  b.window->showMinimized();
  ASSERT_TRUE(b.window->isMinimized());
  ASSERT_TRUE(a.link->Instances()[1].minimized);
  CNextDrawDlg dlg(*a.link);
  dlg.ctrlHeld = [] { return true; };
  ASSERT_TRUE(dlg.Prepare());
  dlg.show();
  QTest::keyRelease(&dlg, Qt::Key_Control);
  EXPECT_TRUE(SpinUntil([&] { return b.activations == 1; }));
  EXPECT_FALSE(b.window->isMinimized());
}

}  // namespace
}  // namespace tv
