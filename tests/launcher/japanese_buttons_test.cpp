/*
 * Puts the Japanese texts on the standard buttons of a QWizard and of QMessageBoxes, then reads
 * each button's text back. Both tests first make sure a QApplication exists, since widgets cannot
 * be built without one.
 */
#include "launcher/japanese_buttons.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QWizard>

using namespace cw::launcher;

namespace {

// Reuses the application another test in the same process has made, as Qt allows only one at a
// time. QApplication keeps references to argc and argv, so they are static and outlive this call;
// the application itself is never deleted.
QApplication* ButtonsTestApp() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
  static int argc = 1;
  static char name[] = "test_launcher";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return app;
}

}  // namespace

// The installer's wizard: no English standard button is left.
TEST(JapaneseButtons, WizardButtons) {
  ButtonsTestApp();
  QWizard wizard;
  wizard.setWizardStyle(QWizard::ClassicStyle);
  SetJapaneseWizardButtons(wizard);
  const struct {
    QWizard::WizardButton which;
    const char* text;
  } cases[] = {{QWizard::BackButton, "< 戻る(&B)"},
               {QWizard::NextButton, "次へ(&N) >"},
               {QWizard::CommitButton, "次へ(&N) >"},
               {QWizard::FinishButton, "完了"},
               {QWizard::CancelButton, "キャンセル"}};
  for (const auto& c : cases) {
    // Stops the test here on a null button, because the next line dereferences it.
    ASSERT_NE(wizard.button(c.which), nullptr) << c.text;
    EXPECT_EQ(wizard.button(c.which)->text(), QString::fromUtf8(c.text));
  }
}

TEST(JapaneseButtons, MessageBoxButtons) {
  ButtonsTestApp();
  QMessageBox box(QMessageBox::Question, QStringLiteral("Tevara7"), QStringLiteral("?"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  SetJapaneseMessageButtons(box);
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("はい(&Y)"));
  EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("いいえ(&N)"));
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));
  // A box without some of them gains none.
  QMessageBox two(QMessageBox::Question, QStringLiteral("Tevara7"), QStringLiteral("?"),
                  QMessageBox::Yes | QMessageBox::No);
  SetJapaneseMessageButtons(two);
  // button() gives null for a standard button the box does not hold, so null here and a count of
  // two show that nothing was added.
  EXPECT_EQ(two.button(QMessageBox::Cancel), nullptr);
  EXPECT_EQ(two.buttons().size(), 2);
}
