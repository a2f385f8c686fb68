// The file dialogs of Lumeno7 and Orvix7 name the drawing formats in their
// type column (the file-type box's labels, not the desktop's "unknown") and
// fit their columns to what they show.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>

#include "app_test_main.h"
#include "browser/app/file_type_names.h"

namespace lm {
namespace {

// Returns true as soon as the condition holds, or false once more than ms have passed; events are
// handled in between, so that the dialog can go on working.
template <class Done>
bool Within(int ms, Done done) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

TEST(FileDialogTypes, EveryDrawingFormatIsNamedAndTheColumnsFit) {
  TestApp();
  // Called before the dialog is made, so that the dialog gets the names from the start.
  NameFileTypesInEveryDialog();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const struct {
    const char* file;
    const char* type;
  } cases[] = {
      {"plan.jww", "Jww図面"}, {"part.jws", "Jww図形"},  {"old.jwc", "JWC図面"},
      {"sym.jwk", "JWC図形"},  {"site.dxf", "DXFﾌｧｲﾙ"}, {"a.sfc", "SFCﾌｧｲﾙ"},
      {"b.p21", "P21ﾌｧｲﾙ"},    {"room.tvd", "Tevara"},
  };
  // One byte is enough, as the names are expected from the extension. Each QFile closes at the end
  // of its round, so the files are complete before the dialog lists them.
  for (const auto& c : cases) {
    QFile f(dir.filePath(QString::fromUtf8(c.file)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  // A dialog as the toolkit's static functions make it.
  QFileDialog d(nullptr, QStringLiteral("開く"), dir.path());
  // Only Qt's own dialog has the model and tree looked up below as children; a native one would
  // offer neither.
  d.setOption(QFileDialog::DontUseNativeDialog, true);
  d.setViewMode(QFileDialog::Detail);
  d.resize(900, 500);
  d.show();
  auto* model = d.findChild<QFileSystemModel*>();
  auto* tree = d.findChild<QTreeView*>(QStringLiteral("treeView"));
  ASSERT_NE(model, nullptr);
  ASSERT_NE(tree, nullptr);
  const QModelIndex root = model->index(dir.path());
  // The model reads the folder in the background, so the rows are counted until all the files are
  // there.
  ASSERT_TRUE(Within(5000, [&] { return model->rowCount(root) == int(std::size(cases)); }));
  for (const auto& c : cases) {
    // Column 2 of a QFileSystemModel is the type.
    const QModelIndex i = model->index(dir.filePath(QString::fromUtf8(c.file)), 2);
    EXPECT_EQ(model->data(i).toString().toStdString(), c.type) << c.file;
  }
  // The condition is never met, so this simply handles events for 200 ms and gives the columns
  // time to be fitted.
  Within(200, [] { return false; });
  for (int col = 0; col < tree->header()->count(); ++col) {
    if (tree->header()->isSectionHidden(col)) continue;
    // The widest text of the column in pixels, without margins or icons, is the least the column
    // must offer.
    int widest = 0;
    for (int row = 0; row < model->rowCount(root); ++row)
      widest = std::max(widest, tree->fontMetrics().horizontalAdvance(
                                    model->data(model->index(row, col, root)).toString()));
    EXPECT_GE(tree->columnWidth(col), widest) << "column " << col;
  }
}

}  // namespace
}  // namespace lm
