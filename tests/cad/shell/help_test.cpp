// The help: the mapping of help ids to topics, the frame's F1 answers, the
// pages written from the resource data and the page chosen for a request.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <fstream>
#include <sstream>

#include "cad/shell/frame/help.h"
#include "tests/support/test_support.h"

namespace {

using tv::HelpContextState;
using tv::HelpRequest;

TEST(Help, IdMappingByRange) {
  struct Case {
    unsigned data, topic;
  };
  // Three ranges subtract their base, so 0x10000 + 33265 gives 33265. The pairs at the borders pin
  // where each range starts: 0x50000 gives 0, but one less falls in the range that always gives
  // 128.
  const Case cases[] = {
      {0x50000 + 1243, 1243},  // a dialog control
      {0x50000, 0},           {0x4FFFF, 128},  // non-client areas
      {0x40000, 128},         {0x20000 + 597, 597},  // a dialog resource
      {0x20000, 0},           {0x10000 + 33265, 33265},  // a command
      {0x10000, 0},           {0xFFFF, 0xFFFF},  // not above 0xFFFF: unchanged
      {57609, 57609},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(tv::MapHelpId(c.data), c.topic);
  }
}

TEST(Help, FrameRequests) {
  struct Case {
    const char* what;
    unsigned data, command;
    HelpContextState before;
    HelpRequest request;
    bool flagAfter;
  };
  // 0x20080 maps to 0x80, which is 128, the topic expected when context help is on. Without
  // context help that id is ignored: a running command such as 32799 decides first, even in
  // preview, then preview gives 57609, and otherwise the default topic is shown. Context help in
  // turn wins over a running command.
  const Case cases[] = {
      {"F1, idle", 0x20080, 1, {false, 0, false}, {tv::kHelpDisplayTopic, 0}, false},
      {"F1, selecting is no command",
       0x20080,
       1,
       {false, 1, false},
       {tv::kHelpDisplayTopic, 0},
       false},
      {"F1 during a command", 0x20080, 1, {false, 32799, false}, {tv::kHelpContext, 32799}, false},
      {"F1 during a command in preview",
       0x20080,
       1,
       {false, 32799, true},
       {tv::kHelpContext, 32799},
       false},
      {"F1 in print preview", 0x20080, 1, {false, 0, true}, {tv::kHelpContext, 57609}, false},
      {"the early answers keep the flag",
       0x20080,
       0,
       {true, 0, false},
       {tv::kHelpDisplayTopic, 0},
       true},
      {"context help on the frame's id",
       0x20080,
       1,
       {true, 32799, false},
       {tv::kHelpContext, 128},
       false},
      {"context help on a command",
       0x10000 + 57601,
       1,
       {true, 0, false},
       {tv::kHelpContext, 57601},
       false},
      {"a control's help id",
       0x50000 + 1522,
       1,
       {false, 0, false},
       {tv::kHelpContext, 1522},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // WinHelpRequest changes the state it is given, so each case works on a copy. The flag is
    // checked afterwards because context help is used up by one answer, except where command is 0.
    HelpContextState s = c.before;
    EXPECT_EQ(tv::WinHelpRequest(c.data, c.command, s), c.request);
    EXPECT_EQ(s.contextHelp, c.flagAfter);
  }
}

// A file that cannot be opened gives an empty string, so a page that was not generated shows up as
// a failed search in the checks.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Help, PagesFromTheResourceDataAndThePageOfARequest) {
  cw::test::TempFolder tmp;
  const std::string out = tmp.Str("help");
  QProcess gen;
  gen.start(QStringLiteral(CW_PYTHON),
            {QString::fromUtf8(CW_SOURCE_DIR) + QStringLiteral("/cad/res/gen_help.py"),
             QString::fromUtf8(CW_SOURCE_DIR) + QStringLiteral("/cad/res/data"), QString::fromStdString(out),
             QString::fromUtf8(CW_SOURCE_DIR) + QStringLiteral("/cad/res/help/getting-started.html")});
  // Waits up to 60 seconds. The result is also false when the interpreter could not be started, so
  // the exit code is read only after a real run.
  ASSERT_TRUE(gen.waitForFinished(60000));
  ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();

  // The contents list the main menu's commands; the keys page the
  // accelerators; a command's page its status text, menu text and keys.
  const std::string index = ReadAll(tmp.Path() / "help/index.html");
  EXPECT_NE(index.find("topics/57601.html"), std::string::npos);
  EXPECT_NE(index.find("バージョン情報"), std::string::npos);
  const std::string keys = ReadAll(tmp.Path() / "help/keys.html");
  EXPECT_NE(keys.find("Ctrl+Tab"), std::string::npos);
  EXPECT_NE(keys.find("topics/33265.html"), std::string::npos);
  const std::string open = ReadAll(tmp.Path() / "help/topics/57601.html");
  EXPECT_NE(open.find("Ctrl+O"), std::string::npos);
  EXPECT_NE(open.find("開く"), std::string::npos);

  // Works on the folder just generated, because the page chosen depends on which topic files exist
  // there.
  tv::HelpPages pages{out};
  struct Case {
    HelpRequest r;
    std::string page;
  };
  // Topic 1522 is a control's id without a page and falls back to the index, whereas 57609, the
  // print preview answer, must have a page of its own.
  const Case cases[] = {
      {{tv::kHelpDisplayTopic, 0}, "index.html"},
      {{tv::kHelpDisplayToc, 0}, "index.html"},
      {{tv::kHelpContext, 57601}, "topics/57601.html"},
      {{tv::kHelpContext, 1522}, "index.html"},  // no page of its own
      {{tv::kHelpContext, 57609}, "topics/57609.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(pages.PagePath(c.r), (tmp.Path() / "help" / c.page).string());
  }
}

}  // namespace
