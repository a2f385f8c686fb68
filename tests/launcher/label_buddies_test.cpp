// Labels with a mnemonic get the control that follows them as their buddy,
// in every kind of layout the family's dialogs use, and Alt with the letter
// moves the focus there.
#include "launcher/label_buddies.h"

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "tests/support/qt_test_app.h"

using namespace cw::launcher;

namespace label_buddies_test {

TEST(LabelBuddies, EveryKindOfLayout) {
  tv::test::QtTestApp("test_launcher");
  QDialog d;
  auto* form = new QFormLayout(&d);
  // A form row whose field is a row of controls (the 図面変換 dialog's
  // "変換先の場所(&I):"), a plain form row, a grid, a box.
  auto* row = new QHBoxLayout;
  auto* place = new QLineEdit(&d);
  row->addWidget(place, 1);
  row->addWidget(new QPushButton(QStringLiteral("..."), &d));
  form->addRow(QStringLiteral("変換先の場所(&I):"), row);
  auto* kind = new QComboBox(&d);
  auto* kindLabel = new QLabel(QStringLiteral("種類(&K):"), &d);
  form->addRow(kindLabel, kind);
  auto* grid = new QGridLayout;
  auto* gridLabel = new QLabel(QStringLiteral("名前(&N):"), &d);
  auto* name = new QLineEdit(&d);
  grid->addWidget(gridLabel, 0, 0);
  grid->addWidget(name, 0, 1);
  // A gap column between label and field (CSV の "ｻﾌﾞﾌｫﾙﾀﾞ(&S):").
  auto* gapLabel = new QLabel(QStringLiteral("ｻﾌﾞﾌｫﾙﾀﾞ(&S):"), &d);
  auto* mode = new QComboBox(&d);
  grid->addWidget(gapLabel, 1, 0);
  grid->addWidget(mode, 1, 2);
  form->addRow(grid);
  auto* box = new QHBoxLayout;
  auto* boxLabel = new QLabel(QStringLiteral("高さ(&H)"), &d);
  auto* height = new QLineEdit(&d);
  box->addWidget(boxLabel);
  box->addWidget(height);
  form->addRow(box);
  auto* plain = new QLabel(QStringLiteral("A && B"), &d);  // no mnemonic
  form->addRow(plain);

  EXPECT_GE(LabelsWithoutBuddy(&d).size(), 4);
  EXPECT_GE(AttachLabelBuddies(&d), 4);
  EXPECT_TRUE(LabelsWithoutBuddy(&d).isEmpty());
  auto* placeLabel = qobject_cast<QLabel*>(form->itemAt(0, QFormLayout::LabelRole)->widget());
  ASSERT_NE(placeLabel, nullptr);
  EXPECT_EQ(placeLabel->buddy(), place);
  EXPECT_EQ(kindLabel->buddy(), kind);
  EXPECT_EQ(gridLabel->buddy(), name);
  EXPECT_EQ(gapLabel->buddy(), mode);
  EXPECT_EQ(boxLabel->buddy(), height);
  EXPECT_EQ(plain->buddy(), nullptr);
  EXPECT_EQ(AttachLabelBuddies(&d), 0);  // labels that have a buddy keep it
}

// The rule installed for the application reaches a dialog when it shows,
// and Alt with the letter moves the focus to the box.
TEST(LabelBuddies, AltMovesTheFocusInAShownDialog) {
  QApplication& app = *tv::test::QtTestApp("test_launcher");
  InstallLabelBuddies(app);
  QDialog d;
  auto* form = new QFormLayout(&d);
  auto* first = new QLineEdit(&d);
  form->addRow(QStringLiteral("最初(&F):"), first);
  auto* row = new QHBoxLayout;
  auto* place = new QLineEdit(&d);
  row->addWidget(place);
  form->addRow(QStringLiteral("変換先の場所(&I):"), row);
  d.show();
  QApplication::setActiveWindow(&d);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  first->setFocus();
  QTest::keyClick(&d, Qt::Key_I, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), place);
}

}  // namespace label_buddies_test
