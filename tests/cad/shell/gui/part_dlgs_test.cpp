// The part dialogs offscreen: "部品" refuses a bad angle or factor and
// takes good ones; "部品を開く" lists the part files of a folder, previews
// the selected one with its comment line and refuses a missing file.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <fstream>

#include "cad/engine/number_input.h"
#include "cad/shell/dialogs/part_dlgs.h"
#include "gui_test_util.h"
#include "platform/temp_dir.h"

namespace tv {
namespace {

// Both dialogs are driven by setting their fields and calling accept() directly, with result()
// showing whether the input was taken. One dialog object goes through several refusals before a
// good input closes it, so every refusal must leave it usable. Results come back through the
// objects given to the constructor: the placement values and failed field for one, the state with
// the chosen file for the other.
TEST(PartDlg, RefusesABadAngleOrFactorAndTakesGoodOnes) {
  test::TestApp();
  ResetNumberTables();
  PartPlacementValues v;
  v.xFactor = 2;
  v.yFactor = 4;
  CPartDlgData data = PartDlgInit(v, false);
  CPartDlg d(data, false, v);
  auto* angle = d.findChild<QComboBox*>(QStringLiteral("angle"));
  auto* factor = d.findChild<QComboBox*>(QStringLiteral("factor"));
  ASSERT_TRUE(angle && factor);
  // Unequal factors show as a pair, x first.
  EXPECT_EQ(factor->currentText(), QStringLiteral("2,4"));
  angle->setEditText(QStringLiteral("360"));
  d.accept();
  EXPECT_NE(d.result(), QDialog::Accepted);
  // failedField names the field that stopped accept(): 1 for the angle, 2 for the factor.
  EXPECT_EQ(data.failedField, 1);
  angle->setEditText(QStringLiteral("-359.5"));
  factor->setEditText(QStringLiteral("0"));
  d.accept();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_EQ(data.failedField, 2);
  // The angle was good this time, but the zero factor stops the accept, and the stored factor
  // keeps its old 2.
  EXPECT_EQ(v.xFactor, 2);
  // Two dots separate a pair just as the comma does, so "3..5" gives x 3 and y 5.
  factor->setEditText(QStringLiteral("3..5"));
  d.accept();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(v.angle, -359.5);
  EXPECT_EQ(v.xFactor, 3);
  EXPECT_EQ(v.yFactor, 5);
}

TEST(PartCallDlg, ListsPreviewsAndRefusesMissingFiles) {
  test::TestApp();
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("partcall"));
  std::ofstream(dir.Path() / "door.pt")
      << "{\n\tA=0.0\n\tB=10.0\n\tC=0.0\n\tD=5.0\n}\nscale\t50\nversion:\n\t5\nlink:\n\n"
         "comment:\n\tdoor\ndata:\n/\t0.0 0.0 10.0 5.0 0 1 0 3 1\n";
  std::ofstream(dir.Path() / "note.txt") << "x";
  PartCallDlgState st;
  st.folder = dir.Path().string();
  CPartCallDlg d(st);
  d.show();
  auto* files = d.findChild<QListWidget*>(QStringLiteral("files"));
  auto* name = d.findChild<QLineEdit*>(QStringLiteral("name"));
  auto* comment = d.findChild<QLineEdit*>(QStringLiteral("comment"));
  ASSERT_TRUE(files && name && comment);
  ASSERT_EQ(files->count(), 1);
  EXPECT_EQ(files->item(0)->text(), QStringLiteral("door.pt"));
  files->setCurrentRow(0);
  EXPECT_EQ(name->text(), QStringLiteral("door.pt"));
  // The line joins the file's "scale 50" with the text under "comment:".
  EXPECT_EQ(comment->text(), QStringLiteral("1:50  door"));
  EXPECT_TRUE(d.PreviewArea()->Preview().hasWindow);
  // The data section holds one line, hence one path.
  EXPECT_EQ(d.PreviewArea()->Preview().paths.size(), 1u);

  name->setText(QStringLiteral("missing.pt"));
  d.accept();
  EXPECT_NE(d.result(), QDialog::Accepted);
  // This differs from the real file only in case and is refused like the missing one, so the name
  // has to match exactly.
  name->setText(QStringLiteral("DOOR.pt"));
  d.accept();
  EXPECT_NE(d.result(), QDialog::Accepted);
  name->setText(QStringLiteral("door.pt"));
  d.accept();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(st.choice.kind, 0);
  EXPECT_EQ(st.choice.title, "door");
}

}  // namespace
}  // namespace tv
