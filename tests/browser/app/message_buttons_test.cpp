// Lumeno7's message boxes speak Japanese like the rest of the family: the
// program's start installs the buttons' texts, whatever Qt's own
// translations are, and every box it asks or warns with shows them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "app_test_main.h"
#include "browser/app/file_list_view.h"
#include "browser/app/viewer_app.h"
#include "browser/app/viewer_commands.h"
#include "platform/temp_dir.h"
#include "tests/support/qt_test_app.h"

namespace lm {
namespace lm_button_texts_test {


QStringList Sorted(QStringList l) {
  l.sort();
  return l;
}

TEST(LumenoMessageButtons, QuestionsAndWarningsShowJapaneseButtons) {
  TestApp();
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("lmbuttons"));
  CViewerApp app(dir.Path() / "profile");
  ASSERT_TRUE(app.InitInstance({QString::fromStdString(dir.Path().string())}, false));
  ASSERT_NE(app.Commands(), nullptr);
  ASSERT_NE(app.FileList(), nullptr);
  const QStringList yesNo = Sorted({QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)")});
  const QStringList ok = {QStringLiteral("OK")};
  struct Case {
    const char* name;
    std::function<void()> open;
    QStringList buttons;
  };
  const Case cases[] = {
      {"the commands' question", [&] { app.Commands()->GetHooks().ask(QStringLiteral("削除しますか？")); }, yesNo},
      {"the file list's question", [&] { app.FileList()->ask(QStringLiteral("上書きしますか？")); }, yesNo},
      {"the commands' message", [&] { app.Commands()->GetHooks().message(QStringLiteral("できませんでした。")); }, ok},
      {"the program's message", [&] { app.showMessage(QStringLiteral("できませんでした。")); }, ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tv::test::ButtonsOfTheNextMessageBox(c.open).join(u'|').toStdString(), c.buttons.join(u'|').toStdString());
  }
}

}  // namespace lm_button_texts_test
}  // namespace lm
