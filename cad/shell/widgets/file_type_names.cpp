#include "cad/shell/widgets/file_type_names.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

#include <string>

#include "cad/formats/file_types.h"

namespace tv {
namespace {

// The registry's names, the desktop's for the rest.
class FileTypeNameProvider : public QFileIconProvider {
 public:
  QString type(const QFileInfo& info) const override {
    if (info.isFile()) {
      const QString name = FileTypeNameOf(info.fileName());
      if (!name.isEmpty()) return name;
    }
    return QFileIconProvider::type(info);
  }
};

constexpr const char* kNamed = "cwFileTypesNamed";

// Names the types of each file dialog as it first shows.
class EveryFileDialog : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show)
      if (auto* d = qobject_cast<QFileDialog*>(o)) NameFileTypes(d);
    return false;
  }
};

}  // namespace

QString FileTypeNameOf(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return {};
  const FileTypeEntry* e = FileTypes().FindByExtension(fileName.mid(dot + 1).toStdString());
  if (!e) return {};
  std::string label = e->label;
  // "Jw_cad 図面 (*.jww)" names the type "Jw_cad 図面".
  const std::size_t pattern = label.rfind(" (");
  if (pattern != std::string::npos && pattern > 0) label.resize(pattern);
  else if (const std::size_t bare = label.rfind('('); bare != std::string::npos && bare > 0)
    label.resize(bare);
  return QString::fromStdString(label).trimmed();
}

void NameFileTypes(QFileDialog* dialog) {
  if (!dialog || dialog->property(kNamed).toBool()) return;
  dialog->setProperty(kNamed, true);
  // The provider lives as long as the dialog.
  auto* provider = new FileTypeNameProvider;
  dialog->setIconProvider(provider);
  QObject::connect(dialog, &QObject::destroyed, [provider] { delete provider; });
  auto* model = dialog->findChild<QFileSystemModel*>();
  auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!model || !tree) return;
  auto fit = [tree] {
    QHeaderView* h = tree->header();
    for (int c = 0; c < h->count(); ++c) tree->resizeColumnToContents(c);
  };
  QObject::connect(model, &QFileSystemModel::directoryLoaded, tree, fit);
  QObject::connect(model, &QFileSystemModel::layoutChanged, tree, fit);
}

void NameFileTypesInEveryDialog() {
  static EveryFileDialog* filter = nullptr;
  if (filter || !qApp) return;
  filter = new EveryFileDialog(qApp);
  qApp->installEventFilter(filter);
}

}  // namespace tv
