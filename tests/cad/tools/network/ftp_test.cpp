/*
 * Exercises an FTP tool from its text parsers and saved site list up to a client that moves files
 * and a dialog driven through its widgets. The server tests share a fixture that lays out folders
 * in a temporary directory and runs a Python FTP server over them on a loopback port. Start has to
 * run before Server, which reads that port. Dialog tests pass hooks instead of real message boxes;
 * the hooks write to locals of the test, so those locals are declared before the dialog. The
 * download failure tests compare the reported reason and also the bytes left in the local folder.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <elf.h>
#include <link.h>

#include <filesystem>
#include <map>
#include <memory>

#include "cad/tools/network/ftp_client.h"
#include "cad/tools/network/ftp_dialogs.h"
#include "cad/tools/network/ftp_sites.h"
#include "net_fixture.h"
#include "platform/profile.h"

namespace tv::net {
namespace {

using test::App;
using test::Fixture;

TEST(FtpParseTest, ServerTexts) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    int port;
    bool tls;
  };
  // The scheme is matched without regard to case, a path such as /pub is dropped, and a missing
  // port becomes 21. ftpes sets the TLS flag but keeps port 21. An IPv6 host keeps its brackets,
  // so the colons inside "[::1]:2100" are not taken for the port's. A foreign scheme, a user and
  // password before the host, a port above 65535 and an empty text are refused.
  const Case cases[] = {
      {"ftp.example.jp", true, "ftp.example.jp", 21, false},
      {"ftp://ftp.example.jp/", true, "ftp.example.jp", 21, false},
      {"FTP://h:2121/pub", true, "h", 2121, false},
      {"ftpes://h", true, "h", 21, true},
      {"[::1]:2100", true, "[::1]", 2100, false},
      {"http://h/", false, "", 21, false},
      {"u:p@h", false, "", 21, false},
      {"h:99999", false, "", 21, false},
      {"", false, "", 21, false},
  };
  for (const Case& c : cases) {
    const FtpServer s = ParseFtpServer(c.text);
    EXPECT_EQ(s.ok, c.ok) << c.text;
    // For a refused text only the ok flag counts; the host, port and TLS columns of such a row are
    // never compared.
    if (!c.ok) continue;
    EXPECT_EQ(s.host, c.host) << c.text;
    EXPECT_EQ(s.port, c.port) << c.text;
    EXPECT_EQ(s.tls, c.tls) << c.text;
  }
}

TEST(FtpParseTest, ListingsAndNames) {
  // Three lines go in and two entries come out, because the cdir line describes the listed folder
  // itself. The time 20240102030405 is cut to minutes, giving 2024/01/02 03:04. A name starts
  // after the blank that ends the facts and may hold blanks itself.
  const auto mlsd = ParseMlsd(
      "type=cdir;modify=20240101000000; .\r\n"
      "type=dir;modify=20240102030405; sub dir\r\n"
      "type=file;size=1234567;modify=20231231235900; plan.dxf\r\n");
  ASSERT_EQ(mlsd.size(), 2u);
  EXPECT_TRUE(mlsd[0].isFolder);
  EXPECT_EQ(mlsd[0].name, "sub dir");
  EXPECT_EQ(mlsd[0].modified, "2024/01/02 03:04");
  EXPECT_EQ(mlsd[1].size, 1234567);
  EXPECT_EQ(ThousandsSeparated(mlsd[1].size), "1,234,567");
  EXPECT_EQ(ThousandsSeparated(999), "999");

  // Unix and DOS styles are mixed in one text, so the style has to be told line by line. "total 8"
  // yields no entry, which leaves five. A Unix line with a year carries no clock time and gets
  // 00:00, and a link keeps just the name before the arrow. The DOS date is month-day-year:
  // 12-01-23 01:30PM becomes 2023/12/01 13:30.
  const auto list = ParseList(
      "total 8\r\n"
      "drwxr-xr-x   2 owner group        4096 Mar 03  2021 old\r\n"
      "-rw-r--r--   1 owner group       52000 Mar 03  2021 a b.tvd\r\n"
      "lrwxrwxrwx   1 owner group           5 Mar 03  2021 ln -> a\r\n"
      "12-01-23  01:30PM       <DIR>          Win\r\n"
      "12-01-23  09:05AM                  42 w.jwc\r\n");
  ASSERT_EQ(list.size(), 5u);
  EXPECT_TRUE(list[0].isFolder);
  EXPECT_EQ(list[0].modified, "2021/03/03 00:00");
  EXPECT_EQ(list[1].name, "a b.tvd");
  EXPECT_EQ(list[1].size, 52000);
  EXPECT_EQ(list[2].name, "ln");
  EXPECT_TRUE(list[3].isFolder);
  EXPECT_EQ(list[3].modified, "2023/12/01 13:30");
  EXPECT_EQ(list[4].size, 42);

  // A remote name is reduced to its last part, with both kinds of slash as separators, so that it
  // cannot lead out of the local folder. When nothing usable remains (.., a trailing slash, a
  // control character) the result is empty, and a caller has to treat that as no name.
  const std::pair<const char*, const char*> names[] = {
      {"plan.dxf", "plan.dxf"}, {"../../etc/passwd", "passwd"}, {"a\\b.tvd", "b.tvd"},
      {"..", ""},               {"x/", ""},                    {"bad\x01name", ""}};
  for (const auto& [in, out] : names) EXPECT_EQ(PlainRemoteName(in), out) << in;
}

// The libraries the running program asked the loader for at start
// (DT_NEEDED of the executable itself).
std::vector<std::string> FtpTestStartLibraries() {
  std::vector<std::string> names;
  // The callback is passed as a plain function pointer, so the lambda can capture nothing; the
  // vector travels through the void pointer instead.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        const ElfW(Dyn)* dyn = nullptr;
        // Program header addresses are relative to where the object was loaded. Adding dlpi_addr
        // makes the pointer right for a position-independent executable too, where that base is
        // not zero.
        for (int i = 0; i < info->dlpi_phnum; ++i)
          if (info->dlpi_phdr[i].p_type == PT_DYNAMIC)
            dyn = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
        // A nonzero return ends the walk. A program without a dynamic section therefore gives an
        // empty list, which the caller has to tell apart from a list without libcurl.
        if (!dyn) return 1;
        const char* strtab = nullptr;
        // Two passes are needed: a DT_NEEDED entry holds just an offset into the string table, and
        // the table's own entry may come after it. The d_ptr value is used as a ready address,
        // which relies on the loader having relocated it in place.
        for (const ElfW(Dyn)* d = dyn; d->d_tag != DT_NULL; ++d)
          if (d->d_tag == DT_STRTAB) strtab = reinterpret_cast<const char*>(d->d_un.d_ptr);
        for (const ElfW(Dyn)* d = dyn; strtab && d->d_tag != DT_NULL; ++d)
          if (d->d_tag == DT_NEEDED)
            static_cast<std::vector<std::string>*>(out)->push_back(strtab + d->d_un.d_val);
        return 1;  // the first object is the program itself
      },
      &names);
  return names;
}

// libcurl (and the TLS, LDAP and SSH libraries behind it) is not loaded with
// the program: it comes with the first FTP connection.
TEST(FtpLoadTest, CurlIsNotLoadedWithTheProgram) {
  const std::vector<std::string> needed = FtpTestStartLibraries();
  // With an empty list the loop below would pass without having looked at anything.
  ASSERT_FALSE(needed.empty());
  // A substring search is used because the names carry suffixes, as in libcurl.so.4.
  for (const std::string& name : needed) EXPECT_EQ(name.find("libcurl"), std::string::npos) << name;
}

TEST(FtpSitesTest, ProfileKeepsSitesWithoutPasswords) {
  QTemporaryDir dir;
  cw::Profile profile("Tevara7", dir.path().toStdString());
  const std::vector<FtpSite> sites = {{"ftp://a.example", "taro yamada"}, {"b.example", "u"}};
  // Three sites are saved first so that the shorter second list has something to clean up. Entries
  // count from 0, so two sites fill Item#0 and Item#1, and a leftover Item#2 would mean that the
  // old third site survived.
  ASSERT_TRUE(SaveFtpSites(profile, {{"x", "1"}, {"y", "2"}, {"z", "3"}}));
  ASSERT_TRUE(SaveFtpSites(profile, sites));
  profile.Reload();
  EXPECT_EQ(LoadFtpSites(profile), sites);
  EXPECT_FALSE(profile.HasValue("FTP", "Item#2"));
  // The entry is split at its first blank, so an account may contain blanks but a server may not.
  const FtpSite split = SplitSiteEntry("host account with blanks");
  EXPECT_EQ(split.server, "host");
  EXPECT_EQ(split.account, "account with blanks");
}

// A server with folders and files, user "taro" with a password holding a blank.
class FtpServerTest : public ::testing::Test {
 protected:
  static constexpr const char* kPassword = "se cret";
  // The application object has to exist before a test builds a dialog. A fatal failure in SetUp
  // keeps the test body from running.
  void SetUp() override {
    App();
    ASSERT_TRUE(dir_.isValid());
    root_ = dir_.filePath("root");
    temp_ = dir_.filePath("tmp");
    for (const char* d : {"root/b_dir", "root/A_dir/inner", "tmp"}) QDir(dir_.path()).mkpath(d);
    Write("root/plan.dxf", "0\nSECTION\n");
    Write("root/z.txt", "text");
    Write("root/Beta.tvd", "tvd");
    Write("root/A_dir/in.jwc", "jwc");
  }
  // Runs the server script with root folder, user and password in this order; extra arguments
  // follow, as the TLS test uses for its certificate file. A port of 0 means that the script
  // printed no usable number, and its error output is then shown.
  void Start(const QStringList& extra = {}) {
    server_ = std::make_unique<Fixture>(
        "ftp_fixture.py", QStringList{root_, "taro", kPassword} + extra);
    ASSERT_GT(server_->Port(), 0) << server_->StdErr().toStdString();
  }
  // Paths are relative to the temporary directory, and the folder must exist already because QFile
  // does not create it. Opening for writing truncates, so calling this again resets a file to
  // known content. The data is flushed when f goes out of scope.
  void Write(const QString& rel, const QByteArray& data) {
    QFile f(dir_.filePath(rel));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  }
  std::string Server(const char* scheme = "") const {
    return std::string(scheme) + "127.0.0.1:" + std::to_string(server_->Port());
  }
  // Reads the first column of the top-level rows in shown order, so that comparing it checks
  // sorting as well as content.
  static QStringList Rows(QTreeWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) rows << list->topLevelItem(i)->text(0);
    return rows;
  }

  QTemporaryDir dir_;
  QString root_, temp_;
  std::unique_ptr<Fixture> server_;
};

TEST_F(FtpServerTest, ClientListsDownloadsAndReportsTheServersText) {
  Start();
  FtpClient client;
  FtpOptions options;
  ASSERT_TRUE(client.Connect(ParseFtpServer(Server()), "taro", kPassword, options))
      << client.LastError();
  std::vector<FtpEntry> entries;
  // A_dir holds the folder inner and the file in.jwc, hence two entries.
  ASSERT_TRUE(client.List("/A_dir", &entries)) << client.LastError();
  ASSERT_EQ(entries.size(), 2u);
  const std::string local = (temp_ + "/got.jwc").toStdString();
  ASSERT_TRUE(client.Download("/A_dir", "in.jwc", local)) << client.LastError();
  QFile got(QString::fromStdString(local));
  ASSERT_TRUE(got.open(QIODevice::ReadOnly));
  EXPECT_EQ(got.readAll(), QByteArray("jwc"));
  // A refused download leaves the file of the earlier one.
  EXPECT_FALSE(client.Download("", "none.dxf", local));
  QFile again(QString::fromStdString(local));
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_EQ(again.readAll(), QByteArray("jwc"));

  // Only the login is tried in active mode; this test makes no listing or transfer with it.
  options.activeMode = true;
  FtpClient active;
  ASSERT_TRUE(active.Connect(ParseFtpServer(Server()), "taro", kPassword, options))
      << active.LastError();

  FtpClient wrong;
  EXPECT_FALSE(wrong.Connect(ParseFtpServer(Server()), "taro", "nope", options));
  // rfind with position 0 is a starts-with test: the error text has to begin with the server's own
  // reply code, 530 for a refused login.
  EXPECT_EQ(wrong.LastError().rfind("530", 0), 0u) << wrong.LastError();
  EXPECT_FALSE(wrong.Connected());
}

TEST_F(FtpServerTest, DialogBrowsesFoldersFirstAndOpensADrawing) {
  Start();
  // The store starts empty, so the first connection has to go through askPassword.
  MemoryPasswordStore passwords;
  QStringList messages;
  int asked = 0;
  FtpDialogHooks hooks;
  hooks.message = [&](const QString& t) { messages << t; };
  hooks.askPassword = [&](const QString&, const QString& account, QString* pw) {
    ++asked;
    EXPECT_EQ(account, "taro");
    *pw = QString::fromLatin1(kPassword);
    return true;
  };
  hooks.tempFolder = temp_.toStdString();
  // The wanted site is put second on purpose, so that its move to the front can be seen.
  // ChooseServer counts the sites from 1.
  CFtpFileDlg dlg({{"other.invalid", "x"}, {Server("ftp://"), "taro"}}, passwords, hooks);
  // Widgets are found by object name, and these names are numbers written as text. Here 1243 is
  // the file list, 1658 shows the folder, 1393 takes the file name and 1526 selects the type.
  // findChild gives null for a changed name or widget class, which the next assertion catches.
  auto* list = dlg.findChild<QTreeWidget*>("1243");
  auto* folder = dlg.findChild<QLineEdit*>("1658");
  ASSERT_TRUE(list && folder);

  dlg.ChooseServer(2);
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
  EXPECT_EQ(dlg.Sites().front().server, Server("ftp://"));  // moved to the front
  EXPECT_EQ(Rows(list), (QStringList{"A_dir", "b_dir", "Beta.tvd", "plan.dxf", "z.txt"}));
  EXPECT_EQ(folder->text(), "/");

  // A file type keeps the folders and the files of that type.
  auto* type = dlg.findChild<QComboBox*>("1526");
  ASSERT_TRUE(type);
  type->setCurrentIndex(3);  // DXF
  dlg.OnTypeChanged();
  EXPECT_EQ(Rows(list), (QStringList{"A_dir", "b_dir", "plan.dxf"}));
  // The last type is selected again because the DXF filter would hide in.jwc in the folder opened
  // next.
  type->setCurrentIndex(type->count() - 1);
  dlg.OnTypeChanged();

  // Row 0 is A_dir, and opening a folder row enters it. Below the root the first row is "..", so
  // the same step repeated leads back up to "/".
  list->setCurrentItem(list->topLevelItem(0));
  dlg.OnOpen();
  EXPECT_EQ(Rows(list), (QStringList{"..", "inner", "in.jwc"}));
  EXPECT_EQ(folder->text(), "/A_dir");
  list->setCurrentItem(list->topLevelItem(0));
  // The name box is emptied first, which leaves OnOpen with just the selected row to act on.
  dlg.findChild<QLineEdit*>("1393")->clear();
  dlg.OnOpen();
  EXPECT_EQ(folder->text(), "/");

  // A name that is not there.
  dlg.findChild<QLineEdit*>("1393")->setText("missing.dxf");
  dlg.OnOpen();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(u'\n'));
  EXPECT_TRUE(messages[0].contains(QStringLiteral("ファイルが見つかりません。")));

  // The same site again in this run: the password is not asked again.
  dlg.ChooseServer(1);
  EXPECT_EQ(asked, 1);

  dlg.findChild<QLineEdit*>("1393")->clear();
  // value(0) gives a null item instead of failing when the row is absent, so a missing plan.dxf
  // shows up at the result check below.
  list->setCurrentItem(list->findItems("plan.dxf", Qt::MatchExactly).value(0));
  dlg.OnOpen();
  ASSERT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.RemoteName(), "plan.dxf");
  // The fetched copy has a fixed base name and takes just the extension from the remote file:
  // plan.dxf becomes __ftp__.dxf. The original name therefore has to be carried separately by
  // RemoteName.
  EXPECT_EQ(dlg.LocalPath(), (temp_ + "/__ftp__.dxf").toStdString());
  ASSERT_TRUE(QFile::exists(QString::fromStdString(dlg.LocalPath())));

  std::string openedTitle;
  QByteArray openedData;
  // The file is read inside the callback because the temporary copy must be gone once the call
  // returns. The title has to be the remote name, not __ftp__.dxf. The last callback must not run
  // when opening succeeds.
  OpenFetchedDrawing(
      dlg.LocalPath(), dlg.RemoteName(),
      [&](const std::string& path, const std::string& title) {
        openedTitle = title;
        QFile f(QString::fromStdString(path));
        if (f.open(QIODevice::ReadOnly)) openedData = f.readAll();
        return true;
      },
      [] { FAIL() << "File New instead of the drawing"; });
  EXPECT_EQ(openedTitle, "plan.dxf");
  EXPECT_EQ(openedData, QByteArray("0\nSECTION\n"));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dlg.LocalPath())));
}

TEST_F(FtpServerTest, DialogShowsTheServersTextForAWrongPassword) {
  Start();
  MemoryPasswordStore passwords;
  // A stored password is found under account@server. No askPassword hook is set, so the login has
  // to use this entry.
  passwords.Write("taro@" + Server(), "wrong");
  QStringList messages;
  FtpDialogHooks hooks;
  hooks.message = [&](const QString& t) { messages << t; };
  CFtpFileDlg dlg({{Server(), "taro"}}, passwords, hooks);
  dlg.ChooseServer(1);
  ASSERT_EQ(messages.size(), 1);
  // Said in Japanese; the server's own text comes after as the detail.
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("FTPサイトへ接続できません。\n"
                                                    "アカウントまたはパスワードが違います。")))
      << messages[0].toStdString();
  EXPECT_TRUE(messages[0].endsWith(QStringLiteral("\n\nサーバの応答: 530 Authentication failed.")))
      << messages[0].toStdString();
  EXPECT_EQ(dlg.findChild<QTreeWidget*>("1243")->topLevelItemCount(), 0);
  // The refused password is not kept.
  std::string kept;
  EXPECT_FALSE(passwords.Read("taro@" + Server(), &kept)) << kept;
}

TEST_F(FtpServerTest, APasswordIsKeptOnlyAfterTheLoginTookIt) {
  Start();
  MemoryPasswordStore passwords;
  QStringList messages, typed{"wrong", kPassword};
  int asked = 0;
  FtpDialogHooks hooks;
  hooks.message = [&](const QString& t) { messages << t; };
  // Hands out the typed passwords one after another: the wrong one on the first call, the right
  // one on the second. The counter also proves how often the dialog asked; a third call would get
  // an empty text.
  hooks.askPassword = [&](const QString&, const QString&, QString* pw) {
    *pw = typed.value(asked++);
    return true;
  };
  const std::string key = "taro@" + Server();
  CFtpFileDlg dlg({{Server(), "taro"}}, passwords, hooks);
  auto* list = dlg.findChild<QTreeWidget*>("1243");
  std::string kept;

  dlg.ChooseServer(1);  // the wrong one: refused, not kept
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(messages.size(), 1);
  EXPECT_FALSE(passwords.Read(key, &kept)) << kept;
  EXPECT_EQ(list->topLevelItemCount(), 0);

  dlg.ChooseServer(1);  // asked again; the right one is kept
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(messages.size(), 1) << messages.join('|').toStdString();
  ASSERT_TRUE(passwords.Read(key, &kept));
  EXPECT_EQ(kept, kPassword);
  EXPECT_GT(list->topLevelItemCount(), 0);

  dlg.ChooseServer(1);  // and no longer asked
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(messages.size(), 1);
}

// Files of a folder, name → content.
std::map<QString, QByteArray> FolderFiles(const QString& path) {
  std::map<QString, QByteArray> files;
  // Hidden files are included so that a leftover partial file with a leading dot would show. A
  // file that cannot be opened is entered as "?", which differs from the contents the tests
  // expect.
  for (const QFileInfo& info : QDir(path).entryInfoList(QDir::Files | QDir::Hidden)) {
    QFile f(info.filePath());
    files[info.fileName()] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?");
  }
  return files;
}

TEST_F(FtpServerTest, AFailedDownloadLeavesTheLocalFileAsItWas) {
  QByteArray big(40000, 'x');
  // A repeating alphabet is used rather than one letter, so that shifted or repeated blocks would
  // differ in content and not just in length.
  for (int i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  Write("root/b_dir/cut_big.bin", big);  // the server sends 20 000 bytes of it
  Write("root/b_dir/whole.bin", big);
  Start();
  const QString keep = dir_.filePath("keep");
  QDir(dir_.path()).mkpath("keep");
  const QString target = keep + "/mine.bin";
  struct Case {
    const char* remote;
    bool ok;
    FtpFailure failure;
  };
  const Case cases[] = {
      {"cut_big.bin", false, FtpFailure::Partial},
      {"none.bin", false, FtpFailure::Refused},  // 550
      {"whole.bin", true, FtpFailure::None},
  };
  FtpClient client;
  ASSERT_TRUE(client.Connect(ParseFtpServer(Server()), "taro", kPassword, FtpOptions{}))
      << client.LastError();
  // One connected client serves the three rows. A cut or refused transfer must leave it able to
  // fetch the whole file afterwards, and the success must reset the failure to None.
  for (const Case& c : cases) {
    Write("keep/mine.bin", "the user's own file");
    EXPECT_EQ(client.Download("/b_dir", c.remote, target.toStdString()), c.ok) << c.remote;
    EXPECT_EQ(client.Failure(), c.failure) << c.remote << ": " << client.LastError();
    // The whole folder is compared, not just the target, so a partial file left beside it fails
    // the test too.
    const std::map<QString, QByteArray> expected = {
        {"mine.bin", c.ok ? big : QByteArray("the user's own file")}};
    EXPECT_TRUE(FolderFiles(keep) == expected) << c.remote;
  }
  // The last row succeeded, so the reply text of the earlier refusal must not linger.
  EXPECT_EQ(client.ServerReply().size(), 0u);

  // The same through the dialog: said in Japanese, the user's file kept.
  MemoryPasswordStore passwords;
  passwords.Write("taro@" + Server(), kPassword);
  QStringList messages;
  FtpDialogHooks hooks;
  hooks.message = [&](const QString& t) { messages << t; };
  // This remote file goes through the save dialog's hook, which is offered the remote name and
  // answers with the path of a file that already exists.
  hooks.saveAs = [&](const QString& proposed) {
    EXPECT_EQ(proposed, "cut_big.bin");
    return target;
  };
  CFtpFileDlg dlg({{Server(), "taro"}}, passwords, hooks);
  dlg.ChooseServer(1);
  dlg.ListFolder("/b_dir");
  // The last row above replaced the file with the big one, so it is reset before the dialog runs.
  Write("keep/mine.bin", "the user's own file");
  dlg.findChild<QLineEdit*>("1393")->setText("cut_big.bin");
  dlg.OnOpen();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], QStringLiteral("cut_big.bin\nファイルを受け取れませんでした。\n"
                                        "転送が途中で終わりました。"));
  EXPECT_TRUE(FolderFiles(keep) == (std::map<QString, QByteArray>{
                                        {"mine.bin", QByteArray("the user's own file")}}));
}

// A server that does not answer SIZE and closes the data connection early
// still reports success: the transfer is held against the listing's size,
// and where no size is known the user's file is replaced only when the
// user says so.
TEST_F(FtpServerTest, ATransferOfTheWrongLengthNeverReplacesTheUsersFile) {
  QByteArray big(40000, 'x');
  for (int i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  Write("root/b_dir/nosize_cut_big.bin", big);  // 20 000 bytes of it come
  Write("root/b_dir/nosize_whole.bin", big);
  Start();
  const QString keep = dir_.filePath("keep");
  QDir(dir_.path()).mkpath("keep");
  const QString target = keep + "/mine.bin";
  struct Case {
    const char* remote;
    long long listed;  // -1: not known
    int replace;  // the user's answer: -1 not asked for, 0 no, 1 yes
    bool ok;
    FtpFailure failure;
  };
  // With a known size the received length decides and the user is not asked: 20000 bytes against
  // 40000 are too few, 40000 against 40000 fit, and 40000 against 12345 are refused as well, so
  // any difference counts. With -1 nothing can be compared and the user's answer decides: no keeps
  // the old file and reports Unchecked, yes replaces it.
  const Case cases[] = {
      {"nosize_cut_big.bin", 40000, -1, false, FtpFailure::Partial},
      {"nosize_whole.bin", 40000, -1, true, FtpFailure::None},
      {"nosize_whole.bin", 12345, -1, false, FtpFailure::Partial},
      {"nosize_cut_big.bin", -1, 0, false, FtpFailure::Unchecked},
      {"nosize_whole.bin", -1, 1, true, FtpFailure::None},
  };
  FtpClient client;
  ASSERT_TRUE(client.Connect(ParseFtpServer(Server()), "taro", kPassword, FtpOptions{}))
      << client.LastError();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.remote) + " listed " + std::to_string(c.listed));
    Write("keep/mine.bin", "the user's own file");
    int asked = 0;
    // The callback is the question whether to replace an existing file that cannot be checked.
    // Counting its calls shows that it is put once at most.
    const bool ok = client.Download("/b_dir", c.remote, target.toStdString(), c.listed, [&] {
      ++asked;
      return c.replace == 1;
    });
    EXPECT_EQ(ok, c.ok) << client.LastError();
    EXPECT_EQ(client.Failure(), c.failure) << client.LastError();
    EXPECT_EQ(asked, c.replace < 0 ? 0 : 1);
    const std::map<QString, QByteArray> expected = {
        {"mine.bin", c.ok ? big : QByteArray("the user's own file")}};
    EXPECT_TRUE(FolderFiles(keep) == expected);
  }

  // Through the dialog, whose listing shows the size: said, the file kept.
  MemoryPasswordStore passwords;
  passwords.Write("taro@" + Server(), kPassword);
  QStringList messages;
  FtpDialogHooks hooks;
  hooks.message = [&](const QString& t) { messages << t; };
  // Questions go into the same list as messages, so an unwanted question would raise the count
  // checked below above one.
  hooks.ask = [&](const QString& t) {
    messages << t;
    return true;
  };
  hooks.saveAs = [&](const QString&) { return target; };
  CFtpFileDlg dlg({{Server(), "taro"}}, passwords, hooks);
  dlg.ChooseServer(1);
  dlg.ListFolder("/b_dir");
  Write("keep/mine.bin", "the user's own file");
  dlg.findChild<QLineEdit*>("1393")->setText("nosize_cut_big.bin");
  dlg.OnOpen();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], QStringLiteral("nosize_cut_big.bin\nファイルを受け取れませんでした。\n"
                                        "転送が途中で終わりました。"));
  EXPECT_TRUE(FolderFiles(keep) == (std::map<QString, QByteArray>{
                                        {"mine.bin", QByteArray("the user's own file")}}));
}

// A file whose size no one gives (no SIZE answer, none in the listing)
// saved to a new local file, or fetched as a drawing to open: what came is
// kept, and the user hears that it may not be whole.
TEST_F(FtpServerTest, ATransferNoSizeCanCheckIsSaid) {
  QByteArray big(40000, 'x');
  for (int i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  Write("root/b_dir/unsized_cut_big.bin", big);  // 20 000 bytes of it come
  Write("root/b_dir/unsized_cut_plan.dxf", big);
  Write("root/b_dir/nosize_whole.bin", big);
  Start();
  const QString keep = dir_.filePath("keep");
  QDir(dir_.path()).mkpath("keep");
  // Says that the file's size is unknown and that it therefore cannot be confirmed that everything
  // arrived.
  const QString note = QStringLiteral("\nファイルの大きさが分からないため、全部受け取れたか確かめられません。");

  // The listing gives no size for the file, SIZE is not answered.
  FtpClient client;
  ASSERT_TRUE(client.Connect(ParseFtpServer(Server()), "taro", kPassword, FtpOptions{}))
      << client.LastError();
  std::vector<FtpEntry> entries;
  ASSERT_TRUE(client.List("/b_dir", &entries)) << client.LastError();
  // The name prefix selects what the server does: files starting with unsized_ are listed without
  // a size, which the parser reports as -1, while nosize_whole.bin is still listed with 40000.
  for (const FtpEntry& e : entries)
    EXPECT_EQ(e.size, e.name.rfind("unsized_", 0) == 0 ? -1 : 40000) << e.name;
  struct Case {
    const char* remote;
    long long listed;
    bool checked;
  };
  const Case cases[] = {
      {"unsized_cut_big.bin", -1, false},
      {"nosize_whole.bin", 40000, true},
      {"nosize_whole.bin", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.remote) + " listed " + std::to_string(c.listed));
    const std::string local = (keep + "/new.bin").toStdString();
    // The target must not exist beforehand, since an existing file would bring up the replace
    // question.
    QFile::remove(QString::fromStdString(local));
    int asked = 0;
    EXPECT_TRUE(client.Download("/b_dir", c.remote, local, c.listed, [&] {
      ++asked;
      return true;
    })) << client.LastError();
    EXPECT_EQ(asked, 0);  // nothing of the user's is replaced
    // A download can succeed without having been checked. SizeChecked is what tells the two kinds
    // of success apart, and a size from the listing is enough to make it true.
    EXPECT_EQ(client.SizeChecked(), c.checked);
  }

  // Through the dialog: said once the file is kept.
  struct DialogCase {
    const char* remote;
    bool drawing;  // fetched to be opened (no save dialog)
  };
  for (const DialogCase& c : {DialogCase{"unsized_cut_big.bin", false},
                              DialogCase{"unsized_cut_plan.dxf", true}}) {
    SCOPED_TRACE(c.remote);
    MemoryPasswordStore passwords;
    passwords.Write("taro@" + Server(), kPassword);
    QStringList messages;
    FtpDialogHooks hooks;
    hooks.message = [&](const QString& t) { messages << t; };
    // The prefix makes a question differ from a plain message, so the exact comparison below fails
    // if the dialog asks.
    hooks.ask = [&](const QString& t) {
      messages << "asked: " + t;
      return true;
    };
    const QString target = keep + "/fresh.bin";
    QFile::remove(target);
    hooks.saveAs = [&](const QString&) { return target; };
    hooks.tempFolder = temp_.toStdString();
    CFtpFileDlg dlg({{Server(), "taro"}}, passwords, hooks);
    dlg.ChooseServer(1);
    dlg.ListFolder("/b_dir");
    dlg.findChild<QLineEdit*>("1393")->setText(c.remote);
    dlg.OnOpen();
    EXPECT_EQ(messages, QStringList{QString::fromLatin1(c.remote) + note});
    // A drawing is fetched to the temporary folder without the saveAs hook, so its path comes from
    // the dialog; the other file is where the hook pointed.
    const QString got = c.drawing ? QString::fromStdString(dlg.LocalPath()) : target;
    QFile kept(got);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << got.toStdString();
    EXPECT_EQ(kept.size(), 20000);
    // Fetching a drawing closes the dialog as accepted. Saving another file leaves it open, and
    // its result stays at the initial Rejected.
    EXPECT_EQ(dlg.result(), c.drawing ? QDialog::Accepted : QDialog::Rejected);
  }
}

TEST_F(FtpServerTest, AnotherFileIsSavedFromTheUsersFolder) {
  Start();
  QDir(dir_.path()).mkpath("drawings");
  MemoryPasswordStore passwords;
  passwords.Write("taro@" + Server(), kPassword);
  QStringList messages;
  // No saveAs hook is set here, so a real QFileDialog has to appear, starting in saveFolder.
  FtpDialogHooks hooks;
  hooks.message = [&](const QString& t) { messages << t; };
  hooks.saveFolder = dir_.filePath("drawings").toStdString();
  CFtpFileDlg dlg({{Server(), "taro"}}, passwords, hooks);
  dlg.ChooseServer(1);
  ASSERT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
  // The save dialog is looked at and cancelled (closed anyway after 10 s).
  QString shownFolder, shownFile;
  QElapsedTimer clock;
  clock.start();
  QTimer poll;
  poll.setInterval(50);
  // OnOpen blocks while the save dialog is open, so the timer has to be running before the call;
  // it fires in the dialog's own event loop. The shown folder and file are read before reject,
  // which lets OnOpen return. Some other modal window is closed after 10 seconds, so that the test
  // does not hang.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* files = qobject_cast<QFileDialog*>(modal)) {
      shownFolder = files->directory().absolutePath();
      shownFile = files->selectedFiles().value(0);
      files->reject();
    } else if (modal && modal != &dlg && clock.elapsed() > 10000) {
      modal->close();
    }
  });
  poll.start();
  dlg.findChild<QLineEdit*>("1393")->setText("z.txt");
  dlg.OnOpen();
  poll.stop();
  EXPECT_EQ(shownFolder, dir_.filePath("drawings"));
  EXPECT_EQ(shownFile, dir_.filePath("drawings/z.txt"));
  // Cancelling the save dialog is not an error and must stay silent.
  EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(FtpServerTest, ExplicitTlsVerifiesTheCertificate) {
  const QString key = dir_.filePath("key.pem"), cert = dir_.filePath("cert.pem");
  QProcess openssl;
  // The client connects by number, so the certificate has to name the address as an IP entry among
  // its alternative names.
  openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                            "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                            "-keyout", key, "-out", cert});
  ASSERT_TRUE(openssl.waitForFinished(30000));
  ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
  // The server takes one file holding the certificate followed by its key.
  QFile both(dir_.filePath("both.pem"));
  ASSERT_TRUE(both.open(QIODevice::WriteOnly));
  for (const QString& part : {cert, key}) {
    QFile f(part);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    both.write(f.readAll());
  }
  // Closing writes out the buffered bytes before another process reads the file.
  both.close();
  Start({both.fileName()});

  FtpOptions options;
  // The certificate is self-signed, so it serves as its own authority.
  options.caFile = cert.toStdString();
  FtpClient client;
  // The login runs over the verified TLS connection.  (Listings are not
  // tried: this fixture's data connections fail under TLS with curl.)
  ASSERT_TRUE(client.Connect(ParseFtpServer(Server("ftpes://")), "taro", kPassword, options))
      << client.LastError();
  FtpClient wrong;
  EXPECT_FALSE(wrong.Connect(ParseFtpServer(Server("ftpes://")), "taro", "x", options));
  // A 530 reply shows that the TLS connection stood and that the password was what failed.
  EXPECT_EQ(wrong.LastError().rfind("530", 0), 0u) << wrong.LastError();

  // Without trusting the certificate the server is refused.
  FtpClient untrusted;
  // No file of this name is written, so there is nothing the certificate could be verified
  // against.
  options.caFile = dir_.filePath("none.pem").toStdString();
  EXPECT_FALSE(
      untrusted.Connect(ParseFtpServer(Server("ftpes://")), "taro", kPassword, options));
  // A plain server address with TLS required is refused by a plain server too.
  FtpClient plain;
  // The running server is still the TLS one; the address without a scheme asks for a login without
  // TLS, and that login has to fail.
  EXPECT_FALSE(plain.Connect(ParseFtpServer(Server()), "taro", kPassword, FtpOptions{}));
}

}  // namespace
}  // namespace tv::net
