/*
 * Checks how a program learns of a newer version from a small text file on a web site, and how it
 * downloads files. Pure text functions are tested directly; the rest runs against a Python HTTP
 * server or against sockets opened in the test. Callbacks record what the user would have been
 * asked or told, so silence can be tested as well as messages. Background checks deliver their
 * result through the event loop, which the tests have to keep turning.
 */
#include "cad/tools/network/update_check.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>

#include "net_fixture.h"

namespace tv::net {
namespace {

using test::App;
using test::Fixture;

TEST(UpdateCheckTest, VersionTextsAsIntegers) {
  struct Case {
    const char* text;
    int number;
  };
  // Versions become hundredths, so they compare as integers. Two decimals count: "7.3" is 7 * 100
  // + 30 = 730 and thus above 7.25, while the third digit of "7.259" is cut off. A leading blank
  // is skipped, and a text that does not start with a number gives -1.
  const Case cases[] = {{"7.03", 703}, {"7.25", 725}, {"7.3", 730},  {"7", 700},
                        {"7.259", 725}, {" 8.00", 800}, {"x7", -1}, {"", -1}};
  for (const Case& c : cases) EXPECT_EQ(VersionNumber(c.text), c.number) << c.text;
  EXPECT_EQ(PublishedVersion("726"), 726);
  // A UTF-8 byte order mark before the number is skipped and words after a blank are ignored. The
  // literal is split because the digits would otherwise be read as part of the hex escape.
  EXPECT_EQ(PublishedVersion("\xEF\xBB\xBF" "726 latest"), 726);
  EXPECT_EQ(PublishedVersion("new"), 0);
  EXPECT_EQ(CompareVersions("7.25", 726), UpdateState::Newer);
  EXPECT_EQ(CompareVersions("7.25", 725), UpdateState::Current);
  // A published value of 0 stands for an unreadable text and must not count as news.
  EXPECT_EQ(CompareVersions("7.25", 0), UpdateState::Current);
  // The base address may come with or without its closing slash; the path is joined with exactly
  // one.
  EXPECT_EQ(VersionFileUrl("https://a.example/x").toString(),
            "https://a.example/x/download/Tevara7.txt");
  EXPECT_EQ(DownloadPageUrl("https://a.example/").toString(),
            "https://a.example/download/tevara7.htm");
}

// The callbacks hold a pointer to this object, so it has to outlive the check that uses them. The
// reply is read when a question comes, so changing answer works for later questions too.
struct Seen {
  QStringList asked, informed, warned;
  QList<QUrl> opened;
  bool answer = true;
  UpdateCheckHost Host() {
    UpdateCheckHost h;
    h.askYesNo = [this](const QString& q) {
      asked << q;
      return answer;
    };
    h.inform = [this](const QString& t) { informed << t; };
    h.warn = [this](const QString& t) { warned << t; };
    h.openUrl = [this](const QUrl& u) {
      opened << u;
      return true;
    };
    return h;
  }
};

class UpdateServerTest : public ::testing::Test {
 protected:
  // The server's root is the temporary directory itself, so the download folder must be created
  // here before Publish can write into it.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QDir(dir_.path()).mkpath("download");
    server_ = std::make_unique<Fixture>("http_fixture.py",
                                        QStringList{dir_.path(), dir_.filePath("log.txt")});
    ASSERT_GT(server_->Port(), 0) << server_->StdErr().toStdString();
  }
  void Publish(const QByteArray& line) {
    QFile f(dir_.filePath("download/Tevara7.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(line);
  }
  // The installed version is 7.25, so the tests publish 725 for no news and 726 for an update.
  UpdateCheckSetup Setup() const {
    UpdateCheckSetup s;
    s.baseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(server_->Port());
    s.currentVersion = "7.25";
    s.fetch.connectTimeoutMs = 5000;
    s.fetch.totalTimeoutMs = 10000;
    return s;
  }
  QTemporaryDir dir_;
  std::unique_ptr<Fixture> server_;
};

TEST_F(UpdateServerTest, SameVersionIsNewest) {
  Publish("725\r\n");
  Seen seen;
  // The first argument decides whether the user hears about a check without news or one that
  // failed. The result is 0 here because no update page was opened.
  EXPECT_EQ(CheckForUpdate(true, Setup(), seen.Host()), 0);
  ASSERT_EQ(seen.informed.size(), 1);
  EXPECT_EQ(seen.informed[0], QStringLiteral("現在のバージョンが最新版Tevara7です。 "));
  EXPECT_TRUE(seen.asked.isEmpty());
  EXPECT_TRUE(seen.warned.isEmpty());
}

TEST_F(UpdateServerTest, AnAnswerThatIsNoVersionCouldNotBeChecked) {
  // 200 answers the site may give instead of its version file.
  const QByteArray answers[] = {
      "<!DOCTYPE html>\n<html><body><h1>Service Unavailable</h1></body></html>\n",
      "",
      "\r\n726\r\n",
      "726abc\n",
      "0\n",
      "-726\n",
  };
  for (const QByteArray& answer : answers) {
    Publish(answer);
    Seen seen;
    EXPECT_EQ(CheckForUpdate(true, Setup(), seen.Host()), 0) << answer.toStdString();
    EXPECT_EQ(seen.warned, QStringList{QStringLiteral("アップテートの確認ができませんでした。")})
        << answer.toStdString();
    EXPECT_TRUE(seen.informed.isEmpty()) << answer.toStdString();
    EXPECT_TRUE(seen.asked.isEmpty()) << answer.toStdString();
    // The same bad answer must stay silent when the check was not asked for by the user.
    Seen quiet;
    EXPECT_EQ(CheckForUpdate(false, Setup(), quiet.Host()), 0);
    EXPECT_TRUE(quiet.warned.isEmpty() && quiet.informed.isEmpty() && quiet.asked.isEmpty())
        << answer.toStdString();
  }
  int published = 0;
  EXPECT_TRUE(ParsePublishedVersion("\xEF\xBB\xBF" "726 latest", &published));
  EXPECT_EQ(published, 726);
}

TEST_F(UpdateServerTest, NewerVersionAsksAndOpensThePage) {
  Publish("726\n");
  Seen seen;
  // The result is 1 when the user agrees and the page is opened. The number 726 is shown to the
  // user as 7.26.
  EXPECT_EQ(CheckForUpdate(true, Setup(), seen.Host()), 1);
  ASSERT_EQ(seen.asked.size(), 1);
  EXPECT_TRUE(seen.asked[0].startsWith(QStringLiteral("Tevara7 ver.7.26 にアップデート")))
      << seen.asked[0].toStdString();
  ASSERT_EQ(seen.opened.size(), 1);
  EXPECT_EQ(seen.opened[0], DownloadPageUrl(Setup().baseUrl));
  // After a refusal the result is 0. The list of opened pages is not cleared between the runs, so
  // it has to stay at one.
  seen.answer = false;
  EXPECT_EQ(CheckForUpdate(true, Setup(), seen.Host()), 0);
  EXPECT_EQ(seen.opened.size(), 1);
}

TEST_F(UpdateServerTest, BackgroundCheckAsksOnlyForNewer) {
  Publish("726\n");
  Seen seen;
  // Declared after seen, so it is destroyed first, while the lists that the callbacks write to
  // still exist.
  QObject context;
  CheckForUpdateInBackground(&context, Setup(), seen.Host());
  QElapsedTimer t;
  t.start();
  // The reply arrives through the event loop, so events are processed until the question comes;
  // ten seconds are the limit for a failure.
  while (seen.asked.isEmpty() && t.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(seen.asked.size(), 1);
}

TEST(UpdateCheckTest, ClosedPortSilentInBackgroundMessageFromAboutBox) {
  App();
  // A port that was free a moment ago: nobody listens there.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const int port = probe.serverPort();
  probe.close();
  UpdateCheckSetup setup;
  setup.baseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(port);
  setup.currentVersion = "7.25";
  setup.fetch.connectTimeoutMs = 3000;
  setup.fetch.totalTimeoutMs = 5000;

  Seen seen;
  {
    // The context object ends with this block, before the direct checks reuse the same recorder.
    QObject context;
    CheckForUpdateInBackground(&context, setup, seen.Host());
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1500) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  EXPECT_TRUE(seen.asked.isEmpty());
  EXPECT_TRUE(seen.informed.isEmpty());
  EXPECT_TRUE(seen.warned.isEmpty());

  // The two calls differ in the first argument alone. The list is empty after the silent one, so
  // the single warning must come from the second.
  EXPECT_EQ(CheckForUpdate(false, setup, seen.Host()), 0);
  EXPECT_TRUE(seen.warned.isEmpty());
  EXPECT_EQ(CheckForUpdate(true, setup, seen.Host()), 0);
  ASSERT_EQ(seen.warned.size(), 1);
  EXPECT_EQ(seen.warned[0], QStringLiteral("アップテートの確認ができませんでした。"));
}

// Qt's warnings while a check runs.
QStringList& QtWarnings() {
  static QStringList warnings;
  return warnings;
}

TEST_F(UpdateServerTest, ChecksLeaveQtWithoutWarnings) {
  Publish("725\r\n");
  // A server that takes the request and never answers, and one that
  // answers part of the version file and then stalls.
  QTcpServer silent, half;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  ASSERT_TRUE(half.listen(QHostAddress::LocalHost, 0));
  // Promises a body of 100 bytes and sends two, so the transfer starts well and then ends by
  // timeout.
  QObject::connect(&half, &QTcpServer::newConnection, &half, [&half] {
    while (QTcpSocket* s = half.nextPendingConnection())
      s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100\r\n\r\n72");
  });
  const QString bases[] = {Setup().baseUrl,
                           QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()),
                           QStringLiteral("http://127.0.0.1:%1/").arg(half.serverPort())};
  QtWarnings().clear();
  // The handler applies to the whole process, so the previous one is kept and put back before the
  // test ends.
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg) QtWarnings() << text;
      });
  for (const QString& base : bases) {
    UpdateCheckSetup setup = Setup();
    setup.baseUrl = base;
    // The total limit of 1500 ms lies below the 2000 ms of event processing further down, so a
    // stalled background check times out within its own round.
    setup.fetch.connectTimeoutMs = 700;
    setup.fetch.totalTimeoutMs = 1500;
    setup.fetch.maxBytes = 4096;  // as the program asks
    Seen seen;
    CheckForUpdate(true, setup, seen.Host());
    // One notice per check is expected: the good server leads to the message about the newest
    // version, a stalled one to the warning.
    EXPECT_EQ(seen.informed.size() + seen.warned.size(), 1) << base.toStdString();
    QObject context;
    CheckForUpdateInBackground(&context, setup, seen.Host());
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  qInstallMessageHandler(previous);
  EXPECT_TRUE(QtWarnings().isEmpty()) << QtWarnings().join('\n').toStdString();
}

TEST_F(UpdateServerTest, DownloadKeepsLinesWithNewlineEnds) {
  QFile f(dir_.filePath("data.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Line ends change from CRLF to LF, the empty line stays, and the last line gains the newline it
  // lacked.
  f.write("hd\r\nlg 1 2 3 4\r\n\r\nlast");
  f.close();
  const std::string local = dir_.filePath("out.txt").toStdString();
  QStringList prompts;
  QString error;
  ASSERT_TRUE(DownloadUrlToFile(QUrl(QStringLiteral("http://127.0.0.1:%1/data.txt")
                                         .arg(server_->Port())),
                                local, [&](const QString& p) { prompts << p; }, &error))
      << error.toStdString();
  QFile out(QString::fromStdString(local));
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(out.readAll(), QByteArray("hd\nlg 1 2 3 4\n\nlast\n"));
  ASSERT_EQ(prompts.size(), 1);
  EXPECT_TRUE(prompts[0].endsWith(QStringLiteral("/data.txtをダウンロードしています...")));
  // A missing file leaves the local file as it was.
  EXPECT_FALSE(DownloadUrlToFile(QUrl(QStringLiteral("http://127.0.0.1:%1/none.txt")
                                          .arg(server_->Port())),
                                 local, {}, &error));
  out.seek(0);
  EXPECT_EQ(out.readAll(), QByteArray("hd\nlg 1 2 3 4\n\nlast\n"));
  // A size cap ends the download.
  FetchOptions small;
  // The file has 22 bytes, so a limit of 4 is passed and the download has to fail.
  small.maxBytes = 4;
  EXPECT_FALSE(DownloadUrlToFile(QUrl(QStringLiteral("http://127.0.0.1:%1/data.txt")
                                          .arg(server_->Port())),
                                 local, {}, &error, small));
}

TEST_F(UpdateServerTest, AFailedDownloadIsToldInJapanese) {
  QFile f(dir_.filePath("data.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("0123456789");
  f.close();
  QTcpServer probe;  // a port nobody listens on
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const int closedPort = probe.serverPort();
  probe.close();
  const QString here = QStringLiteral("http://127.0.0.1:%1/").arg(server_->Port());
  FetchOptions small;
  small.maxBytes = 4;
  struct Case {
    QString url;
    FetchOptions options;
    QString why;
  };
  // One row per kind of failure: a missing file is reported with its HTTP status, 10 bytes exceed
  // the cap of 4, and a port without a listener cannot be reached.
  const Case cases[] = {
      {here + "none.txt", {}, QStringLiteral("サーバが要求を断りました (HTTP 404)。")},
      {here + "data.txt", small, QStringLiteral("ファイルが大きすぎます。")},
      {QStringLiteral("http://127.0.0.1:%1/x.txt").arg(closedPort), {},
       QStringLiteral("サーバに接続できません。")},
  };
  const std::string local = dir_.filePath("out.txt").toStdString();
  for (const Case& c : cases) {
    QString error;
    EXPECT_FALSE(DownloadUrlToFile(QUrl(c.url), local, {}, &error, c.options));
    // The text has three lines: the address, a general sentence that the download failed, and the
    // reason from the row.
    EXPECT_EQ(error, c.url + QStringLiteral("\nダウンロードできませんでした。\n") + c.why)
        << error.toStdString();
  }
}

}  // namespace
}  // namespace tv::net
