/*
 * Replaces the type names in Qt's file dialogs with those of a callback and fits the list's
 * columns to their contents. An event filter on the application sees each dialog's Show event and
 * passes the dialog to NameFileDialogTypes, which marks it so that later shows change nothing. The
 * icon provider installed there asks the callback first and Qt second.
 */
#include "launcher/file_dialog_types.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

#include <utility>

namespace cw::launcher {
namespace {

constexpr const char* kNamed = "cwFileTypesNamed";

// The program's names, the desktop's for the rest.
class NamingProvider : public QFileIconProvider {
 public:
  explicit NamingProvider(FileTypeNamer namer) : namer_(std::move(namer)) {}
  QString type(const QFileInfo& info) const override {
    // Folders skip the namer and keep Qt's type name.
    if (info.isFile() && namer_) {
      const QString name = namer_(info.fileName());
      if (!name.isEmpty()) return name;
    }
    return QFileIconProvider::type(info);
  }

 private:
  FileTypeNamer namer_;
};

// Names the types of each file dialog as it first shows.
class EveryFileDialog : public QObject {
 public:
  EveryFileDialog(FileTypeNamer namer, QObject* parent) : QObject(parent), namer_(std::move(namer)) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show)
      if (auto* d = qobject_cast<QFileDialog*>(o)) NameFileDialogTypes(d, namer_);
    // Show is only observed; false lets it reach the dialog.
    return false;
  }

 private:
  FileTypeNamer namer_;
};

}  // namespace

void NameFileDialogTypes(QFileDialog* dialog, const FileTypeNamer& namer) {
  if (!dialog || dialog->property(kNamed).toBool()) return;
  dialog->setProperty(kNamed, true);
  // The provider lives as long as the dialog.
  auto* provider = new NamingProvider(namer);
  dialog->setIconProvider(provider);
  // The dialog does not take ownership of its icon provider, so it is deleted here when the dialog
  // goes.
  QObject::connect(dialog, &QObject::destroyed, [provider] { delete provider; });
  auto* model = dialog->findChild<QFileSystemModel*>();
  auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  // Without these inner widgets only the column fitting is left out; the provider is already set.
  if (!model || !tree) return;
  auto fit = [tree] {
    for (int c = 0; c < tree->header()->count(); ++c) tree->resizeColumnToContents(c);
  };
  // With tree as the context object the connection ends when the tree is destroyed, so fit never
  // uses a dead pointer.
  QObject::connect(model, &QFileSystemModel::directoryLoaded, tree, fit);
  QObject::connect(model, &QFileSystemModel::layoutChanged, tree, fit);
}

void NameFileDialogTypesEverywhere(FileTypeNamer namer) {
  static EveryFileDialog* filter = nullptr;
  // A later call's namer is ignored. Before the application object exists nothing is installed,
  // and a later call can still do it.
  if (filter || !qApp) return;
  filter = new EveryFileDialog(std::move(namer), qApp);
  qApp->installEventFilter(filter);
}

QString TypeNameOfLabel(const QString& label) {
  QString name = label;
  const qsizetype open = name.lastIndexOf(QLatin1Char('('));
  // Cuts at the last parenthesis: in "Jw_cad 図面 (*.jww)" it is at 10, and trimming drops the space
  // before it. A label that starts with its only parenthesis stays whole.
  if (open > 0) name.truncate(open);
  return name.trimmed();
}

}  // namespace cw::launcher
