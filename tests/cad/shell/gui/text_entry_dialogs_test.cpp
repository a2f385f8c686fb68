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
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "cad/annotation/text_entry.h"
#include "cad/shell/dialogs/text_entry_dlgs.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/view/draw_view.h"
#include "cad/session/draw_session.h"
#include "cad/res/ids/command_ids.h"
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
    settings_.bShowWordList = 0;
    TextFreePending(pending_);
    const char* v = std::getenv("VISUAL");
    if (v) oldVisual_ = v;
    hadVisual_ = v != nullptr;
  }
  void TearDown() override {
    TextEntry() = saved_;
    TextFreePending(pending_);
    if (hadVisual_) setenv("VISUAL", oldVisual_.c_str(), 1);
    else unsetenv("VISUAL");
  }

  PendingText pending_;  // the drawing's pending text the dialogs fill
  TextEntrySettings settings_;  // the program's text entry settings

 private:
  TextEntryEnv saved_;
  std::string oldVisual_;
  bool hadVisual_ = false;
};

TEST_F(TextEntryDialogs, OneLineWindowShowsThePendingTextAndTheOptionalButtons) {
  TextSetPending(pending_, cw::Utf8ToCp932("平面図"));
  CText1Dlg data(pending_, nullptr, &settings_);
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
  CText1Dlg data(pending_, nullptr, &settings_);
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
  CText1Dlg data(pending_, nullptr, &settings_);
  data.OnInitDialog();
  CText1Window w(data);
  w.show();
  w.Combo()->setEditText(QStringLiteral("abc"));
  w.close();
  EXPECT_NE(w.result(), kTextIdOk);
  EXPECT_TRUE(data.bClosed);
}

TEST_F(TextEntryDialogs, MultiLineCtrlKeys) {
  CTextnDlg data(pending_, nullptr, &settings_);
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
    CTextnDlg data(pending_, nullptr, &settings_);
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

// Runs step on the modal window once the event loop that runs it is up
// (given up after five seconds).
void TextEntryWhenModal(std::function<void(QWidget*)> step) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, step, left = 500]() mutable {
    QWidget* m = QApplication::activeModalWidget();
    if (!m && --left > 0) return;
    timer->stop();
    timer->deleteLater();
    if (m) step(m);
  });
  timer->start();
}

// The text command in the program: the entry opens with the keyboard in its
// text field every time, also when it opens again for the next text after a
// click placed one; Esc there keeps the text placed.
TEST(TextEntryInTheProgram, EveryEntryTakesTheKeyboardAndAPlacedTextStays) {
  const TextEntryEnv saved = TextEntry();
  auto app = test::StartApp(test::FreshFolder("text-entry-focus"));
  CMainFrame* f = app->MainFrame();
  ASSERT_NE(f, nullptr);
  f->show();
  f->activateWindow();
  auto* view = qobject_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  auto* canvas = view->findChild<QWidget*>(QStringLiteral("DrawViewCanvas"));
  ASSERT_NE(canvas, nullptr);
  std::vector<std::string> focusedOn;  // per entry: where the keyboard went
  auto answer = [&](bool typeAndOk) {
    return [&focusedOn, typeAndOk](QWidget* m) {
      auto* w = qobject_cast<CText1Window*>(m);
      // The window asks for the keyboard as it shows; give the request a
      // moment to be served.
      EXPECT_TRUE(QTest::qWaitFor([m] { return m->isActiveWindow(); }, 1000))
          << "the entry window never became the active window";
      QWidget* fw = QApplication::focusWidget();
      const bool inField = w && fw && (fw == w->Combo() || w->Combo()->isAncestorOf(fw));
      focusedOn.push_back(inField ? "text field" : fw ? fw->metaObject()->className() : "nothing");
      if (!w) {
        m->close();
        return;
      }
      if (typeAndOk) {
        w->Combo()->setEditText(QStringLiteral("abc"));
        w->findChild<QAbstractButton*>(QStringLiteral("1"))->click();
      } else {
        QTest::keyClick(w, Qt::Key_Escape);
      }
    };
  };
  TextEntryWhenModal(answer(true));
  app->SendCommand(ID_TEXT);
  TextEntryWhenModal(answer(false));
  QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->rect().center());
  EXPECT_EQ(focusedOn, (std::vector<std::string>{"text field", "text field"}));
  CDrawDoc& doc = view->Session().doc;
  int live = 0;
  for (int i = 0; i < doc.m_Texts.Count(); ++i)
    if (doc.m_Texts[i].head.state >= 0) ++live;
  EXPECT_EQ(live, 1);
  app.reset();
  TextEntry() = saved;
}

}  // namespace
}  // namespace tv
