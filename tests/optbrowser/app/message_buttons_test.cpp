// Orvix7's message boxes speak Japanese like the rest of the family: the
// program's start installs the buttons' texts, whatever Qt's own
// translations are, and every box it asks or warns with shows them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "optbrowser/app/file_list_ctrl.h"
#include "optbrowser/app/text_view.h"
#include "optbrowser/app/viewer_app.h"
#include "platform/temp_dir.h"
#include "ui_test_app.h"
#include "tests/support/qt_test_app.h"

namespace orvix {
namespace ox_button_texts_test {


QStringList OxSorted(QStringList l) {
  l.sort();
  return l;
}

TEST(OrvixMessageButtons, QuestionsAndWarningsShowJapaneseButtons) {
  UiTestApp();
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("oxbuttons"));
  CViewerApp app(dir.Path() / "profile");
  ASSERT_TRUE(app.InitInstance({QString::fromStdString(dir.Path().string())}, false));
  ASSERT_NE(app.TextView(), nullptr);
  ASSERT_NE(app.FileList(), nullptr);
  struct Case {
    const char* name;
    std::function<void()> open;
    QStringList buttons;
  };
  const Case cases[] = {
      {"save the changes", [&] { app.TextView()->AskSaveChanges("a.opt"); },
       OxSorted({QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)"), QStringLiteral("キャンセル")})},
      {"the file list's question", [&] { app.FileList()->ask(QStringLiteral("削除しますか？")); },
       OxSorted({QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)")})},
      {"the program's message", [&] { app.showMessage(QStringLiteral("できませんでした。")); }, {QStringLiteral("OK")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tv::test::ButtonsOfTheNextMessageBox(c.open).join(u'|').toStdString(), c.buttons.join(u'|').toStdString());
  }
}

}  // namespace ox_button_texts_test
}  // namespace orvix
