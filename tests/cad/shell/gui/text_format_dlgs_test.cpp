// The text settings sheet offscreen: the format page's rows and buttons, its
// add and move paths with the dialogs replaced, the add dialog's checks.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "cad/shell/dialogs/text_format_dlgs.h"
#include "gui_test_util.h"

namespace tv {
namespace {

// Searches nested children too and compares the whole text, including the '&' of the shortcut.
// Null means there is no such button, which the tests use to prove a button absent.
QPushButton* Button(QWidget* w, const QString& text) {
  for (QPushButton* b : w->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

// The ten standard formats and five more (11..15).
void FifteenFormats(CDrawDoc& doc) {
  // Indexes count from zero and shown numbers from one: i = 11 becomes format 12 with height and
  // width 12.0. The other fields are copied from the tenth format.
  for (int i = 10; i < 15; ++i) {
    tagTEXTFORMAT f = doc.m_TextFormats[9];
    f.height = f.width = 1.0 + i;
    doc.AppendTextFormat(&f);
  }
}

TEST(TextFormatSheet, RowsAndButtonsOfTheFormatPage) {
  test::TestApp();
  struct C {
    bool moveAndInsert;
    bool hasMove;
  };
  // The same flag governs both the move and the insert button; the rows and the delete button must
  // be the same either way.
  for (const C& c : {C{true, true}, C{false, false}}) {
    CDrawDoc doc;
    FifteenFormats(doc);
    TextSheetContext ctx;
    ctx.initialFormat = 11;
    CFormatPage page(doc, c.moveAndInsert, ctx);
    EXPECT_EQ(page.List()->topLevelItemCount(), 15);
    EXPECT_EQ(page.List()->topLevelItem(11)->text(0), QStringLiteral("12"));
    EXPECT_EQ(page.List()->topLevelItem(11)->text(1), QStringLiteral("12.0"));
    EXPECT_EQ(page.List()->topLevelItem(11)->text(6), QStringLiteral("0"));
    EXPECT_EQ(Button(&page, QStringLiteral("移動(&M)...")) != nullptr, c.hasMove);
    EXPECT_EQ(Button(&page, QStringLiteral("挿入(&I)...")) != nullptr, c.hasMove);
    EXPECT_TRUE(Button(&page, QStringLiteral("削除(&D)"))->isEnabled());
  }
}

TEST(TextFormatSheet, AddWithWidthZeroShowsTheHeightAsWidth) {
  test::TestApp();
  CDrawDoc doc;
  TextSheetContext ctx;
  CFormatPage page(doc, true, ctx);
  // Replaces the add dialog: the hook fills the values as a user would, and true stands for OK.
  page.runAddDlg = [](TextFormatValues& v, bool adding, bool*) {
    EXPECT_TRUE(adding);
    v.height = 6.5;
    // A width of 0 means "same as the height", so the new row must show 6.5 in its width column.
    v.width = 0;
    return true;
  };
  page.OnAdd();
  ASSERT_EQ(page.List()->topLevelItemCount(), 11);
  // The added row becomes the current one, after the ten formats a new drawing has.
  EXPECT_EQ(page.List()->currentItem()->text(2), QStringLiteral("6.5"));
  EXPECT_TRUE(page.Model().Changed());
}

TEST(TextFormatSheet, MoveOntoAUsedFormatAsksMessage949) {
  test::TestApp();
  CDrawDoc doc;
  FifteenFormats(doc);
  const tagBPOINT p{0, 0};
  // Puts one text on format index 14, shown as 15, which makes the target of the move a used
  // format and brings up the question.
  doc.AppendTextAt(14, "A", 0, 0, &p);
  TextSheetContext ctx;
  QString asked;
  // Keeps the question for the comparison and answers yes, so the move goes on.
  ctx.ask = [&asked](const QString& q) {
    asked = q;
    return true;
  };
  ctx.initialFormat = 11;
  CFormatPage page(doc, true, ctx);
  // The move dialog's answer is a zero-based index, hence 14 here and 15 in the message.
  page.runMoveDlg = [] { return 14; };
  page.OnMove();
  EXPECT_EQ(asked, QStringLiteral("文字属性 15 は使用している文字がありますが、移動しますか？ "));
  // The source row stays in the list but shows "." in place of its number, while row 14 now has
  // the moved height 12.0 instead of its own 15.0.
  EXPECT_EQ(page.List()->topLevelItem(11)->text(0), QStringLiteral("."));
  EXPECT_EQ(page.List()->topLevelItem(14)->text(1), QStringLiteral("12.0"));
}

TEST(TextFormatSheet, AddDialogRefusesBadNumbers) {
  test::TestApp();
  struct C {
    const char *h, *w, *s;
    bool accepted;
    double width;
  };
  // Height must be above 0, while width may be 0 but not negative. With width 5 a spacing of -6 is
  // refused; with width 4 a spacing of -5 passes. "nan", "inf" and "1e1" are refused although
  // common number parsers read them, and blanks around a number are ignored.
  const C cases[] = {{"5", "0", "0", true, 0},   {"0", "5", "0", false, 0},
                     {"5", "-1", "0", false, 0}, {"5", "5", "-6", false, 0},
                     {"5", "x", "0", false, 0},  {"5", "4", "-5", true, 4},
                     {"5", "5", "nan", false, 0}, {"5", "inf", "0", false, 0},
                     {"5", "1e1", "0", false, 0}, {" 5 ", " 4.5", "0 ", true, 4.5}};
  for (const C& c : cases) {
    TextFormatValues v;
    CFormatAddDlg d(v, true);
    d.HeightEdit()->setText(QString::fromLatin1(c.h));
    d.WidthEdit()->setText(QString::fromLatin1(c.w));
    d.SpacingEdit()->setText(QString::fromLatin1(c.s));
    // The checks run in accept() itself, so a refused input leaves the result different from
    // Accepted.
    d.accept();
    EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted) << c.h << " " << c.w << " " << c.s;
    if (c.accepted) {
      EXPECT_EQ(d.Values().width, c.width);
    }
  }
}

TEST(TextFormatSheet, TextSettingsPageChecksTheAngle) {
  test::TestApp();
  TextInfoValues v;
  CTextInfoPage page(v);
  page.AngleCombo()->setEditText(QStringLiteral("360"));
  // Leave() checks the fields and answers false to refuse. The refusal isn't lasting: once the
  // angle is corrected to -30, the same page can be left and its values are in v.
  EXPECT_FALSE(page.Leave());
  page.AngleCombo()->setEditText(QStringLiteral("-30"));
  page.SpacingCombo()->setEditText(QStringLiteral("2.5"));
  page.HalveCheck()->setChecked(true);
  EXPECT_TRUE(page.Leave());
  EXPECT_EQ(v.angle, -30);
  EXPECT_EQ(v.lineSpacing, 2.5);
  EXPECT_TRUE(v.halveHalfWidthSpacing);
}

}  // namespace
}  // namespace tv
