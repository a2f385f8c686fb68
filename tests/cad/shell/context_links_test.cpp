// Links of the entity context menu: web and mail addresses go to the URL
// handler, files are opened only after the user confirmed their full path;
// missing files and programs are refused.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "cad/commands/context_commands.h"
#include "cad/shell/dialogs/context_dlgs.h"

namespace {

// Each callback appends its argument to its own list, so the four list sizes tell which way a link
// went. The callbacks hold a pointer to this object, which therefore has to outlive the opener
// built from it.
struct Recorder {
  QStringList refused, asked, urls, files;
  bool answer = true;
  tv::LinkOpener Opener() {
    tv::LinkOpener o;
    o.refuse = [this](const QString& t) { refused << t; };
    o.confirm = [this](const QString& t) {
      asked << t;
      return answer;
    };
    o.openUrl = [this](const QString& u) {
      urls << u;
      return true;
    };
    o.openFile = [this](const QString& p) {
      files << p;
      return true;
    };
    return o;
  }
};

TEST(ContextLinks, OpenedRefusedOrAskedByKind) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString doc = dir.filePath("plan.pdf");
  const QString program = dir.filePath("run.sh");
  for (const QString& p : {doc, program}) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  // Both files hold the same single byte and both exist. What sets run.sh apart is its name and
  // the owner's execute bit, so its refusal in the table is not the one for a missing file.
  QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  struct Case {
    const char* name;
    tv::LinkRequest link;
    bool answer;
    bool opened;
    // Expected number of calls of each callback. A declined file has asked 1 and files 0: the
    // question was put, nothing was opened and the result is false. A link of kind None reaches no
    // callback at all, not even refuse.
    int urls, files, refused, asked;
  };
  const std::string docPath = doc.toStdString();
  const std::string programPath = program.toStdString();
  const std::string missingPath = dir.filePath("missing.txt").toStdString();
  const std::vector<Case> cases = {
      {"web", {tv::LinkKind::Web, "https://example.org"}, true, true, 1, 0, 0, 0},
      {"mail", {tv::LinkKind::Mail, "mailto:a@example.org"}, true, true, 1, 0, 0, 0},
      {"file confirmed", {tv::LinkKind::File, docPath}, true, true, 0, 1, 0, 1},
      {"file declined", {tv::LinkKind::File, docPath}, false, false, 0, 0, 0, 1},
      {"missing file", {tv::LinkKind::File, missingPath}, true, false, 0, 0, 1, 0},
      {"program", {tv::LinkKind::File, programPath}, true, false, 0, 0, 1, 0},
      {"nothing", {tv::LinkKind::None, ""}, true, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Recorder r;
    r.answer = c.answer;
    EXPECT_EQ(tv::OpenContextLink(c.link, r.Opener()), c.opened) << c.name;
    EXPECT_EQ(r.urls.size(), c.urls) << c.name;
    EXPECT_EQ(r.files.size(), c.files) << c.name;
    EXPECT_EQ(r.refused.size(), c.refused) << c.name;
    EXPECT_EQ(r.asked.size(), c.asked) << c.name;
    // The question names the full path, and the handler gets that path.
    if (c.asked > 0) {
      // Only the start is compared, because the question may go on after the path.
      EXPECT_TRUE(r.asked.front().startsWith(doc)) << c.name;
    }
    if (c.files > 0) {
      EXPECT_EQ(r.files.front(), doc) << c.name;
    }
  }
}

}  // namespace
