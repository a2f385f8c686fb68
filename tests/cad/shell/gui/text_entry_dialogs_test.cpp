// The text entry windows offscreen: the combo's text reaches the data, the
// close box cancels, Ctrl+Enter ends the multi-line window with OK while
// Ctrl+E/J/L/R change nothing, and the outside editor named by $VISUAL is
// started without a shell; its file goes away on every path.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cad/annotation/text_entry.h"
#include "cad/shell/dialogs/text_entry_dlgs.h"
#include "gui_test_util.h"
#include "platform/cp932.h"

namespace tv {
namespace {

class TextEntryDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    test::TestApp();
    saved_ = TextEntry();
    TextEntry() = TextEntryEnv{};
    TextEntry().bShowWordList = 0;
    TextFreePending();
    const char* v = std::getenv("VISUAL");
    if (v) oldVisual_ = v;
    hadVisual_ = v != nullptr;
  }
  void TearDown() override {
    TextEntry() = saved_;
    TextFreePending();
    if (hadVisual_) setenv("VISUAL", oldVisual_.c_str(), 1);
    else unsetenv("VISUAL");
  }

 private:
  TextEntryEnv saved_;
  std::string oldVisual_;
  bool hadVisual_ = false;
};

TEST_F(TextEntryDialogs, OneLineWindowShowsThePendingTextAndTheOptionalButtons) {
  TextSetPending(cw::Utf8ToCp932("平面図"));
  CText1Dlg data;
  data.bShowOptionalButtons = false;
  data.OnInitDialog();
  CText1Window w(data);
  EXPECT_EQ(w.Combo()->currentText(), QStringLiteral("平面図"));
  EXPECT_FALSE(w.findChild<QAbstractButton*>(QStringLiteral("1290"))->isVisibleTo(&w));
  EXPECT_FALSE(w.findChild<QAbstractButton*>(QStringLiteral("1291"))->isVisibleTo(&w));
  w.Combo()->setEditText(QStringLiteral("1.25+2.5"));
  EXPECT_EQ(data.text, "1.25+2.5");
  ASSERT_TRUE(w.Action(kIdcTextCalc)->isEnabled());
  w.Action(kIdcTextCalc)->trigger();
  EXPECT_EQ(w.Combo()->currentText(), QStringLiteral("1.25+2.5=3.75"));
  w.Combo()->setEditText(QString());
  EXPECT_FALSE(w.Action(kIdcTextCalc)->isEnabled());
}

TEST_F(TextEntryDialogs, WindowShowsTheLoadedWordListAsItIs) {
  CText1Dlg data;
  data.words = {"abc", cw::Utf8ToCp932("平面図")};
  data.bWordListEnabled = true;
  data.text = "abc";
  CText1Window w(data);
  ASSERT_EQ(w.Words()->count(), 2);
  EXPECT_EQ(w.Words()->item(1)->text(), QStringLiteral("平面図"));
  EXPECT_EQ(data.words.size(), 2u);
  EXPECT_FALSE(w.Action(kIdcWordAdd)->isEnabled());  // already listed
  w.Words()->item(1)->setSelected(true);
  emit w.Words()->itemClicked(w.Words()->item(1));
  EXPECT_EQ(w.Combo()->currentText(), QStringLiteral("平面図"));
  EXPECT_TRUE(w.Action(kIdcWordDelete)->isEnabled());
}

TEST_F(TextEntryDialogs, CloseBoxCancels) {
  CText1Dlg data;
  data.OnInitDialog();
  CText1Window w(data);
  w.show();
  w.Combo()->setEditText(QStringLiteral("abc"));
  w.close();
  EXPECT_NE(w.result(), kTextIdOk);
  EXPECT_TRUE(data.bClosed);
}

TEST_F(TextEntryDialogs, MultiLineCtrlKeys) {
  CTextnDlg data;
  data.text = "a\r\nb";
  CTextnWindow w(data);
  w.show();
  for (Qt::Key k : {Qt::Key_E, Qt::Key_J, Qt::Key_L, Qt::Key_R}) {
    QTest::keyClick(w.Edit(), k, Qt::ControlModifier);
    EXPECT_EQ(w.Edit()->toPlainText(), QStringLiteral("a\nb")) << k;
    EXPECT_TRUE(w.isVisible());
  }
  QTest::keyClick(w.Edit(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(w.result(), kTextIdOk);
  EXPECT_EQ(data.text, "a\r\nb");
}

TEST_F(TextEntryDialogs, EditorFromVisualEditsTheTextAndItsFileGoes) {
  const auto dir = test::FreshFolder("text-editor");
  const auto script = dir / "fake editor.sh";
  // The script's path holds a blank: quoted in $VISUAL, split without a shell.
  std::ofstream(script)
      << "#!/bin/sh\n[ \"$1\" = \"--flag\" ] || exit 3\nprintf 'added\\n' >> \"$2\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  struct C {
    std::string visual;
    const char* expected;
  };
  const C cases[] = {
      {"\"" + script.string() + "\" --flag", "orig\r\nadded\r\n"},
      {(dir / "no-such-editor").string(), "orig\r\n"},
  };
  for (const C& c : cases) {
    setenv("VISUAL", c.visual.c_str(), 1);
    std::filesystem::path seen;
    TextEntry().runEditor = [&](const std::filesystem::path& f) {
      seen = f;
      return RunTextEditor(f);
    };
    CTextnDlg data;
    data.text = "orig\r\n";
    data.OnEditor();
    EXPECT_EQ(data.text, c.expected) << c.visual;
    ASSERT_FALSE(seen.empty());
    EXPECT_FALSE(std::filesystem::exists(seen)) << c.visual;
  }
}

TEST_F(TextEntryDialogs, ReplacementWindowsFillTheirData) {
  CTextRepDlg rep;
  rep.historyItems = {"h1", "h2"};
  rep.search = "h1";
  CTextRepWindow w(rep);
  EXPECT_EQ(w.SearchCombo()->currentText(), QStringLiteral("h1"));
  w.ReplaceCombo()->setEditText(QStringLiteral("置換"));
  w.accept();
  EXPECT_EQ(rep.replace, cw::Utf8ToCp932("置換"));
  CTextrDlg r;
  CTextrWindow rw(r);
  rw.Combo()->setEditText(QStringLiteral("v"));
  rw.accept();
  EXPECT_EQ(r.result, "v");
}

}  // namespace
}  // namespace tv
