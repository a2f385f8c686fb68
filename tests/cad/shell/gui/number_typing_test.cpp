// A number or text typed into a box is the one typed: the boxes of the
// option bar, of the number windows and of the text window list the values
// used before, and a typed "50" must not turn into a listed "5000" that
// begins with it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cad/engine/number_input.h"
#include "cad/engine/option_bar_model.h"
#include "cad/annotation/text_entry.h"
#include "cad/shell/dialogs/param_dlgs.h"
#include "cad/shell/dialogs/text_entry_dlgs.h"
#include "cad/shell/widgets/option_bar.h"
#include "gui_test_util.h"

namespace tv {
namespace {

// Types text into the box as a user does (the window active, the keyboard
// in the box); what the box holds before Enter.
QString TypedIntoNumberBox(QComboBox* box, const QString& text) {
  box->lineEdit()->setFocus();
  box->lineEdit()->selectAll();
  QTest::keyClicks(box->lineEdit(), text);
  return box->lineEdit()->text();
}

// What a case shows: the window to make active and the box in it.
struct NumberTypingBox {
  std::unique_ptr<QWidget> window;
  QComboBox* box = nullptr;
};

TEST(NumberTyping, ATypedNumberOrTextIsNotCompletedFromTheList) {
  test::TestApp();
  ResetNumberTables();
  const TextEntryEnv savedEntry = TextEntry();
  TextEntry() = TextEntryEnv{};
  const QStringList listed{QStringLiteral("5000"), QStringLiteral("1000.5"), QStringLiteral("30"),
                           QStringLiteral("1F plan")};
  OptionBarModel model;
  PendingText textPending;
  TextEntrySettings textSettings;
  textSettings.bShowWordList = 0;
  CText1Dlg textData(textPending, nullptr, &textSettings);
  textData.OnInitDialog();
  struct Case {
    const char* where;
    std::function<NumberTypingBox()> make;
  };
  const Case cases[] = {
      {"a number window's box",
       [] {
         NumberTypingBox b{std::make_unique<QWidget>()};
         b.box = MakeNumberCombo(b.window.get(), 1001, kNumDistance);
         return b;
       }},
      {"the option bar's box",
       [&model] {
         NumberTypingBox b{std::make_unique<QWidget>()};
         model.command = 32804;
         auto* bar = new CKoDialogBar(model, b.window.get());
         model.BuildOptionBar(407);
         b.box = qobject_cast<QComboBox*>(bar->Control(1222));
         return b;
       }},
      {"the text window's box",
       [&textData] {
         auto w = std::make_unique<CText1Window>(textData);
         QComboBox* c = w->Combo();
         return NumberTypingBox{std::move(w), c};
       }},
  };
  for (const Case& c : cases) {
    NumberTypingBox b = c.make();
    ASSERT_NE(b.box, nullptr) << c.where;
    b.box->clear();
    b.box->addItems(listed);
    b.window->show();
    b.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(b.window.get())) << c.where;
    for (const char* typed : {"50", "1000", "3", "1F"})
      EXPECT_EQ(TypedIntoNumberBox(b.box, QString::fromLatin1(typed)).toStdString(), typed)
          << c.where;
  }
  TextEntry() = savedEntry;
}

}  // namespace
}  // namespace tv
