// The offset snap mode asks its offset in dialog 497 over the view.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include "cad/engine/number_input.h"
#include "cad/engine/snap.h"
#include "cad/shell/dialogs/param_dlgs.h"
#include "view_test_util.h"

namespace tv {
namespace {

using test::MakeView;

// Answers the next modal dialog: types x into 1212 and presses the button.
void AnswerOffsetDialog(const QString& x, int button, bool* seen) {
  QTimer::singleShot(0, [=] {
    auto* d = qobject_cast<COffsetDlg*>(QApplication::activeModalWidget());
    *seen = d != nullptr;
    if (!d) return;
    d->findChild<QComboBox*>(QStringLiteral("1212"))->setEditText(x);
    d->findChild<QAbstractButton*>(QString::number(button))->click();
  });
}

TEST(OffsetDialogWiring, OffsetModeAsksTheDialog) {
  auto p = MakeView();
  DrawSession& s = p.view->Session();
  ASSERT_TRUE(static_cast<bool>(s.runOffsetDialog));
  s.snap.modes.nOffsetMode = 1;
  bool seen = false;
  AnswerOffsetDialog(QStringLiteral("10,20"), 1, &seen);
  tagBPOINT out{};
  s.snap.GetSnappedPoint(&out, tagBPOINT{100, 100});
  EXPECT_TRUE(seen);
  EXPECT_EQ(s.snap.modes.OffsetDx, 10);
  EXPECT_EQ(s.snap.modes.OffsetDy, 20);

  // Cancel: nothing typed is taken.
  s.snap.modes.nOffsetMode = 1;
  AnswerOffsetDialog(QStringLiteral("30,40"), 2, &seen);
  s.snap.GetSnappedPoint(&out, tagBPOINT{100, 100});
  EXPECT_TRUE(seen);
  EXPECT_NE(s.snap.modes.OffsetDx, 30);
  ResetNumberTables();
}

}  // namespace
}  // namespace tv
