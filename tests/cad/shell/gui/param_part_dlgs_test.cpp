// The parametric dialogs offscreen: the open browser lists ".prm" files
// with their title and the preview the script draws; the variables dialog
// lists the declarations and "更新" rewrites only the default lines; the
// number dialog refuses expressions.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <fstream>
#include <sstream>

#include "cad/shell/dialogs/param_part_dlgs.h"
#include "cad/shell/dialogs/part_dlgs.h"
#include "common/geometry/expr.h"
#include "gui_test_util.h"
#include "platform/temp_dir.h"

namespace tv {
namespace {

// These tests show the dialogs without exec(): they set the controls, call accept() directly and
// read result() to see whether it was refused. A refused accept leaves the dialog usable, so one
// test can go from a bad value to a good one. The files live in a temporary folder made for each
// test. The first two tests share this script, which has a declaration block in braces, the window
// lines A to D and, after "%%", the drawing lines.
constexpr const char* kScript =
    "!door\n{\n?$100:2000$Width\nW=900\n}\nA=0\nB=W\nC=0\nD=100\n%%\n/ 0 0 W 0\n\\ W 50 W\n";

// Binary mode keeps line ends as they are, so the text can be compared byte for byte with a script
// that was also written in binary.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(ParmCallDlg, ListsPreviewsAndAcceptsCapitalExtensions) {
  test::TestApp();
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("parmcall"));
  std::ofstream(dir.Path() / "door.prm") << kScript;
  std::ofstream(dir.Path() / "note.pt") << "x";
  ParmCallState st;
  st.folder = dir.Path().string();
  CParmCallDlg d(st);
  d.show();
  auto* files = d.findChild<QListWidget*>(QStringLiteral("files"));
  auto* name = d.findChild<QLineEdit*>(QStringLiteral("name"));
  auto* comment = d.findChild<QLineEdit*>(QStringLiteral("comment"));
  ASSERT_TRUE(files && name && comment);
  // note.pt is in the same folder but is left out because of its extension.
  ASSERT_EQ(files->count(), 1);
  files->setCurrentRow(0);
  EXPECT_EQ(name->text(), QStringLiteral("door.prm"));
  EXPECT_EQ(comment->text(), QStringLiteral("door"));
  const PartPreview& p = d.PreviewArea()->Preview();
  EXPECT_TRUE(p.hasWindow);
  // The two lines after "%%" give one path each. The window takes its right edge from B=W, and
  // W=900 makes that 900.
  EXPECT_EQ(p.paths.size(), 2u);
  EXPECT_EQ(p.window.p2.x, 900);

  // The typed name counts, not the row still selected in the list.
  name->setText(QStringLiteral("missing.prm"));
  d.accept();
  EXPECT_NE(d.result(), QDialog::Accepted);
  // The rename comes after the list was filled, so accept() has to look at the folder itself. The
  // title is the file name without its extension, hence "DOOR".
  std::filesystem::rename(dir.Path() / "door.prm", dir.Path() / "DOOR.PRM");
  name->setText(QStringLiteral("DOOR.PRM"));
  d.accept();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(st.title, "DOOR");
  EXPECT_EQ(st.path, (dir.Path() / "DOOR.PRM").string());
}

TEST(ParameValueDlg, ListsDeclarationsAndUpdateKeepsTheBody) {
  test::TestApp();
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("paramevalue"));
  const auto path = dir.Path() / "door.prm";
  std::ofstream(path, std::ios::binary) << kScript;
  // Gives W a known value before the dialog is built, so the 900 expected in the list does not
  // hang on what the evaluator held before.
  PrmEvaluator().ExprEvaluate("W=900");
  double angle = 30;
  CParameValueDlg d(path.string(), angle);
  ASSERT_TRUE(d.Opened());
  // Stands in for the number dialog. The limits come from "?$100:2000$Width", and returning true
  // makes the dialog take a.value.
  d.askNumber = [](PrmNumberAsk& a) {
    EXPECT_EQ(a.low, 100);
    EXPECT_EQ(a.high, 2000);
    a.value = 1200;
    return true;
  };
  d.show();
  ASSERT_EQ(d.List()->topLevelItemCount(), 1);
  EXPECT_EQ(d.List()->topLevelItem(0)->text(0), QStringLiteral("Width"));
  EXPECT_EQ(d.List()->topLevelItem(0)->text(1), QStringLiteral("900"));
  d.EditAll();
  EXPECT_EQ(d.List()->topLevelItem(0)->text(1), QStringLiteral("1200"));
  // The new value reaches the preview as well: the right edge B=W moves from 900 to 1200.
  EXPECT_EQ(d.PreviewArea()->Preview().window.p2.x, 1200);
  d.WriteDefaults();
  std::string want = kScript;
  // Only the five characters of the default change. The question line, the window and the drawing
  // lines must come back byte for byte.
  want.replace(want.find("W=900"), 5, "W=1200");
  EXPECT_EQ(ReadAll(path), want);

  auto* angleBox = d.findChild<QComboBox*>(QStringLiteral("angle"));
  ASSERT_TRUE(angleBox);
  // A full turn is refused, and the dialog stays open for the 45 that follows.
  angleBox->setEditText(QStringLiteral("360"));
  d.accept();
  EXPECT_NE(d.result(), QDialog::Accepted);
  angleBox->setEditText(QStringLiteral("45"));
  d.accept();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(angle, 45);
}

TEST(ParameValueDlg, NoDeclarationAreaDisablesEditAllAndUpdate) {
  test::TestApp();
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("paramenone"));
  const auto path = dir.Path() / "plain.prm";
  // The question stands outside any braces, so there is no declaration block to edit or rewrite.
  std::ofstream(path) << "?W\nW=1\n%%\n/ 0 0 1 1\n";
  double angle = 0;
  CParameValueDlg d(path.string(), angle);
  auto* update = d.findChild<QPushButton*>(QStringLiteral("update"));
  auto* editAll = d.findChild<QPushButton*>(QStringLiteral("editAll"));
  ASSERT_TRUE(update && editAll);
  EXPECT_FALSE(update->isEnabled());
  EXPECT_FALSE(editAll->isEnabled());
}

TEST(ParameKeyDlg, RefusesAnExpressionAndTakesANumber) {
  test::TestApp();
  PrmNumberAsk a;
  a.value = 5;
  a.low = 0;
  a.high = 1000;
  CParameKeyDlg d(a);
  d.show();
  // 2*450 would be 900, which lies within 0 to 1000 and is accepted below as a plain number. The
  // refusal is therefore about the form, not the range, and it leaves a.value at 5.
  d.ValueBox()->setEditText(QStringLiteral("2*450"));
  d.accept();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_EQ(a.value, 5);
  d.ValueBox()->setEditText(QStringLiteral("900"));
  d.accept();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(a.value, 900);
}

TEST(ParameKeyItemDlg, ChoicesSplitAtCommas) {
  test::TestApp();
  // Starting at 7 makes it visible that the constructor sets the index to -1. The empty piece
  // between the commas gives no item, so "right" is index 1, not 2.
  int index = 7;
  CParameKeyItemDlg d("p", "left,,right", index);
  EXPECT_EQ(d.ItemBox()->count(), 2);
  EXPECT_EQ(index, -1);
  d.ItemBox()->setCurrentIndex(1);
  d.accept();
  EXPECT_EQ(index, 1);
}

}  // namespace
}  // namespace tv
