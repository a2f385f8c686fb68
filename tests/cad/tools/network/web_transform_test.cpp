/*
 * Checks the parsing of ##ZFX keyword lines and HTML forms, then whole RunWebTransform runs
 * against a local HTTP server. In the run tests Page writes the service's form and its answer
 * under root_, Request writes the program file and fills the run's input, and Hooks supplies
 * callbacks that record into the fixture's members. A run is judged by its WebRunEnd, by the
 * server's log and by what is left in the work files. Page has to come before the run, and a test
 * that wants another prog.zfx must write it after Request, which overwrites that file.
 */
#include "cad/tools/network/web_transform.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>

#include "net_fixture.h"
#include "platform/cp932.h"

namespace tv::net {
namespace {

using test::Fixture;

TEST(WebTransformTest, ZfxKeywords) {
  const ZfxService s = ParseZfx(
      "REM ##ZFXURL http://svc.example/zfx/\r\n"
      "REM ##ZFXSRV index.htm\r\n"
      "REM ##ZFXPVD \x8E\x52\x93\x63\r\n"
      "REM #jw\r\n");
  EXPECT_EQ(s.baseUrl, "http://svc.example/zfx/");
  EXPECT_EQ(s.servicePath, "index.htm");
  // The provider comes back as the raw CP932 bytes of the line; nothing is converted at this
  // stage.
  EXPECT_EQ(s.provider, "\x8E\x52\x93\x63");
  EXPECT_TRUE(ParseZfx("REM #jw\n").provider.empty());
}

TEST(WebTransformTest, FormFieldsFromHtml) {
  // The wanted form is the second one, sits inside a table and mixes quoted with unquoted
  // attributes, so neither position nor strict markup can be relied on to find it.
  const QByteArray html =
      "<html><body><form name=other><input name=a value=1></form>"
      "<table><tr><td><form name=\"zfx\" method=POST action=\"go.cgi\">"
      "<input type=hidden name=typ><textarea name=txt>old</textarea>"
      "<input name=op0 value=\"x\"><input type=checkbox name=c checked>"
      "<select name=s><option value=1>a<option value=2 selected>b</select>"
      "<input type=submit name=go value=Send></form></td></tr></table></body></html>";
  const HtmlForm f = ParseHtmlForm(html, "zfx");
  ASSERT_TRUE(f.found);
  // The page says POST; the parser folds the method to lower case.
  EXPECT_EQ(f.method, "post");
  EXPECT_EQ(f.action, "go.cgi");
  ASSERT_TRUE(f.Find("txt"));
  EXPECT_EQ(f.Find("txt")->value, "old");
  ASSERT_TRUE(f.Find("s"));
  // A select takes the value of its selected option: 2, not the first option's 1 or the label b.
  EXPECT_EQ(f.Find("s")->value, "2");
  EXPECT_TRUE(f.Find("c")->checked);
  // Field a belongs to the form named other and must not leak into this one.
  EXPECT_FALSE(f.Find("a"));
  EXPECT_FALSE(ParseHtmlForm("<p>no form</p>", "zfx").found);
  EXPECT_FALSE(ParseHtmlForm("", "zfx").found);
}

class WebRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    root_ = dir_.filePath("site");
    work_ = dir_.filePath("work");
    QDir().mkpath(root_ + "/svc");
    QDir().mkpath(work_);
    // The directories must exist by now, since the server is handed root_ and the log path as it
    // starts.
    server_ = std::make_unique<Fixture>("http_fixture.py", QStringList{root_, Log()});
    ASSERT_GT(server_->Port(), 0);
    Write(work_ + "/tvd_temp.txt", "hq\r\n");
    Write(work_ + "/tvd_temp.pt", "old figures\r\n");
    Write(root_ + "/svc/r.txt", "lg 0 0 10 10\r\nhd\r\n");
    Write(root_ + "/svc/r.pt", "pt\r\n");
  }
  QString Log() const { return dir_.filePath("log.txt"); }
  // A failed ASSERT here returns from Write only; the calling test carries on, though it is marked
  // failed. The file is closed when f goes out of scope, so the data is on disk before a run
  // starts.
  static void Write(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
  }
  // A file that can't be opened reads as empty, so Requests() gives an empty list while there is
  // no log yet.
  static QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The closing '/' matters: names such as index.htm are appended to this base.
  QString Base() const { return QStringLiteral("http://127.0.0.1:%1/svc/").arg(server_->Port()); }
  // The service's page with the option elements named.
  void Page(const QStringList& options, const QByteArray& setfnt = "r.txt") {
    QByteArray page = "<html><body><form name=zfx method=post action=\"submit\">"
                      "<input type=hidden name=typ><textarea name=txt></textarea>"
                      "<textarea name=pt></textarea><input type=hidden name=keep value=k>";
    for (const QString& o : options) page += "<input name=" + o.toLatin1() + ">";
    page += "<input type=submit value=go></form></body></html>";
    Write(root_ + "/svc/index.htm", page);
    // The answer names the result files in setfnt and setfnp; a test varies setfnt to point the
    // download elsewhere.
    Write(root_ + "/svc/submit.answer",
          "<html><body><form name=zfx><input name=setfnt value=\"" + setfnt +
              "\"><input name=setfnp value=\"r.pt\"></form></body></html>");
  }
  cw::ext::WebRunRequest Request(const QByteArray& base) {
    Write(work_ + "/prog.zfx", "REM ##ZFXURL " + base + "\r\nREM ##ZFXSRV index.htm\r\n" +
                                   "REM ##ZFXPVD \x8E\x52\x93\x63\r\nREM #tv\r\n");
    cw::ext::WebRunRequest r;
    r.programPath = (work_ + "/prog.zfx").toStdString();
    r.exchangeKind = 3;
    r.workDir = work_.toStdString();
    r.interchangePath = "tvd_temp.txt";
    r.figurePath = "tvd_temp.pt";
    // One answer per option element: answers[0] goes to op0, answers[1] to op1, answers[2] to op2.
    // Page therefore needs all three names for a run to get as far as submitting.
    r.answers = {"1", cw::Utf8ToCp932("高さ 10"), "a b"};
    r.showPrompt = [this](const std::string& p) { prompts_.push_back(p); };
    return r;
  }
  WebRunHooks Hooks() {
    WebRunHooks h;
    // The lambda reads accept_ when it is called, so a test may change it at any point before the
    // run.
    h.confirmSubmit = [this](const QString& provider, const QString& host) {
      confirms_ << provider + u'@' + host;
      return accept_;
    };
    h.report = [this](const QString& t) { reports_ << t; };
    // The set lives in the fixture, so a second run within one test still knows the hosts
    // confirmed by the first. Each test gets a new fixture and starts with none.
    h.confirmedHosts = &confirmedHosts_;
    h.fetch.connectTimeoutMs = 5000;
    h.fetch.totalTimeoutMs = 10000;
    return h;
  }
  // The requests the server saw, as {path, fields} objects.
  QList<QJsonObject> Requests() const {
    QList<QJsonObject> out;
    // The log holds one JSON object per line; the piece after the last newline is empty and is
    // skipped.
    for (const QByteArray& line : Read(Log()).split('\n'))
      if (!line.isEmpty()) out << QJsonDocument::fromJson(line).object();
    return out;
  }
  int Posts() const {
    int n = 0;
    // The comparison adds 0 or 1, and only the exact path /svc/submit counts. A service based
    // elsewhere needs another check.
    for (const QJsonObject& r : Requests()) n += r["path"].toString() == "/svc/submit";
    return n;
  }

  // Declared before server_ and so destroyed after it: the server is gone before its directory is
  // removed.
  QTemporaryDir dir_;
  QString root_, work_;
  std::unique_ptr<Fixture> server_;
  std::vector<std::string> prompts_;
  QStringList confirms_, reports_;
  std::set<QString> confirmedHosts_;
  bool accept_ = true;
};

TEST_F(WebRunTest, FormFilledSubmittedAndResultsDownloaded) {
  Page({"op0", "op1", "op2"});
  EXPECT_EQ(RunWebTransform(Request(Base().toLatin1()), Hooks()), WebRunEnd::Done);
  ASSERT_EQ(Posts(), 1);
  QJsonObject post;
  for (const QJsonObject& r : Requests())
    if (r["path"].toString() == "/svc/submit") post = r["fields"].toObject();
  EXPECT_EQ(post["typ"].toString(), "tv");
  EXPECT_EQ(post["txt"].toString(), "hq\r\n");
  EXPECT_EQ(post["pt"].toString(), "old figures\r\n");
  EXPECT_EQ(post["op0"].toString(), "1");
  EXPECT_EQ(post["op1"].toString(), QStringLiteral("高さ 10"));
  EXPECT_EQ(post["op2"].toString(), "a b");
  // A hidden field the run has no value for is sent back as the page gave it.
  EXPECT_EQ(post["keep"].toString(), "k");
  // The server's files have CRLF line ends; the downloaded copies are stored with LF.
  EXPECT_EQ(Read(work_ + "/tvd_temp.txt"), QByteArray("lg 0 0 10 10\nhd\n"));
  EXPECT_EQ(Read(work_ + "/tvd_temp.pt"), QByteArray("pt\n"));
  // Confirmed once with provider and host, then not again in this run.
  ASSERT_EQ(confirms_.size(), 1);
  EXPECT_EQ(confirms_[0], QStringLiteral("山田@127.0.0.1:%1").arg(server_->Port()));
  EXPECT_EQ(RunWebTransform(Request(Base().toLatin1()), Hooks()), WebRunEnd::Done);
  EXPECT_EQ(confirms_.size(), 1);
  ASSERT_FALSE(prompts_.empty());
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(cw::Cp932ToUtf8(prompts_.front()).rfind("山田 様、提供の", 0), 0u);
}

TEST_F(WebRunTest, MissingOptionElementEndsBeforeSubmitting) {
  Page({"op0", "op1"});
  // Three answers meet two option elements, so op2 is the one not found.
  EXPECT_EQ(RunWebTransform(Request(Base().toLatin1()), Hooks()), WebRunEnd::ElementMissing);
  EXPECT_EQ(Posts(), 0);
  EXPECT_FALSE(Requests().isEmpty());  // the page itself was read
  EXPECT_EQ(Read(work_ + "/tvd_temp.txt"), QByteArray("hq\r\n"));
}

TEST_F(WebRunTest, DeclinedSubmissionSendsNothing) {
  Page({"op0", "op1", "op2"});
  accept_ = false;
  EXPECT_EQ(RunWebTransform(Request(Base().toLatin1()), Hooks()), WebRunEnd::Declined);
  EXPECT_EQ(Posts(), 0);
}

TEST_F(WebRunTest, ResultOffTheServiceOriginIsRefused) {
  // A base without its closing '/' lets the answer's path reach another
  // port; such a result is not read.
  Page({"op0", "op1", "op2"}, "0/svc/r.txt");
  const QByteArray base = QStringLiteral("http://127.0.0.1:%1").arg(server_->Port()).toLatin1();
  // This base has no /svc/, so the page and its answer are also needed at the site's root.
  Write(root_ + "/index.htm", Read(root_ + "/svc/index.htm"));
  Write(root_ + "/submit.answer", Read(root_ + "/svc/submit.answer"));
  auto request = Request(base);
  // Replaces the file Request has just written. The leading '/' of /index.htm keeps the page's own
  // address on the right port.
  Write(work_ + "/prog.zfx", "REM ##ZFXURL " + base + "\r\nREM ##ZFXSRV /index.htm\r\n");
  EXPECT_EQ(RunWebTransform(request, Hooks()), WebRunEnd::OffOrigin);
  EXPECT_EQ(reports_.size(), 1);
  // No provider in this file: the prompt starts with the service's text.
  ASSERT_FALSE(prompts_.empty());
  EXPECT_EQ(cw::Cp932ToUtf8(prompts_.front()).rfind("[外部変形]", 0), 0u);
  EXPECT_EQ(Read(work_ + "/tvd_temp.txt"), QByteArray("hq\r\n"));
}

TEST_F(WebRunTest, AbortEndsTheWait) {
  Page({"op0", "op1", "op2"});
  // A loopback listener that takes the connection and never answers.
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  auto request =
      Request(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()).toLatin1());
  int polls = 0;
  // False for three polls and true from the fourth. The abort has to take effect before the
  // timeouts set in Hooks, or the run would not end as Aborted.
  request.abortRequested = [&polls] { return ++polls > 3; };
  EXPECT_EQ(RunWebTransform(request, Hooks()), WebRunEnd::Aborted);
  EXPECT_GT(polls, 3);
}

TEST_F(WebRunTest, KindTwoSendsNoFigureText) {
  Page({"op0", "op1", "op2"});
  auto request = Request(Base().toLatin1());
  request.exchangeKind = 2;
  request.figurePath.clear();
  Write(work_ + "/tvd_temp.txt", "hq\r\n");
  EXPECT_EQ(RunWebTransform(request, Hooks()), WebRunEnd::Done);
  QJsonObject post;
  for (const QJsonObject& r : Requests())
    if (r["path"].toString() == "/svc/submit") post = r["fields"].toObject();
  // The program file still says #tv, so it is the exchange kind that decides typ.
  EXPECT_EQ(post["typ"].toString(), "jw");
  EXPECT_EQ(post["pt"].toString(), "");
  // The answer still names r.pt, but without a figure path the old file stays as it was.
  EXPECT_EQ(Read(work_ + "/tvd_temp.pt"), QByteArray("old figures\r\n"));
}

}  // namespace
}  // namespace tv::net
