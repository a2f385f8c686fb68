#include "cad/shell/frame/qt_translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include "gui_test_util.h"

namespace {

// The standard buttons of a dialog read in Japanese once Qt's translations
// are installed, and in English again after they are removed.
TEST(QtTranslations, StandardButtonsReadJapanese) {
  tv::test::TestApp();
  QTranslator* t = tv::InstallQtJapaneseTranslations(*qApp);
  if (!t) GTEST_SKIP() << "Qt's Japanese translations are not installed (qt6-translations-l10n)";
  {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
  }
  QCoreApplication::removeTranslator(t);
  delete t;
  QDialogButtonBox box(QDialogButtonBox::Cancel);
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
}

}  // namespace
