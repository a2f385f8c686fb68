// A number typed into a number box is the number typed: the boxes of the
// option bar and of the number windows list the values used before, and a
// typed "50" must not turn into a listed "5000" that begins with it.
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
#include "cad/shell/dialogs/param_dlgs.h"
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

TEST(NumberTyping, ATypedNumberIsNotCompletedFromTheList) {
  test::TestApp();
  ResetNumberTables();
  const QStringList listed{QStringLiteral("5000"), QStringLiteral("1000.5"), QStringLiteral("30")};
  struct Case {
    const char* where;
    std::function<QComboBox*(QWidget* parent, OptionBarModel& m)> make;
  };
  const Case cases[] = {
      {"a number window's box",
       [](QWidget* parent, OptionBarModel&) { return MakeNumberCombo(parent, 1001, kNumDistance); }},
      {"the option bar's box",
       [](QWidget* parent, OptionBarModel& m) {
         m.command = 32804;
         auto* bar = new CKoDialogBar(m, parent);
         m.BuildOptionBar(407);
         return qobject_cast<QComboBox*>(bar->Control(1222));
       }},
  };
  for (const Case& c : cases) {
    QWidget top;
    OptionBarModel model;
    QComboBox* box = c.make(&top, model);
    ASSERT_NE(box, nullptr) << c.where;
    box->clear();
    box->addItems(listed);
    top.show();
    top.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&top)) << c.where;
    for (const char* typed : {"50", "1000", "3"})
      EXPECT_EQ(TypedIntoNumberBox(box, QString::fromLatin1(typed)).toStdString(), typed)
          << c.where;
  }
}

}  // namespace
}  // namespace tv
