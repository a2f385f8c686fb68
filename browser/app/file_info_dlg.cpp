/*
 * Builds two small dialogs: a read-only sheet of one file's properties and a prompt for a new file
 * name. The sheet is filled once, in its constructor, from the path it is given. The prompt holds
 * one line of text; its OK button runs the name check and closes the dialog if the text passes,
 * after which the caller reads the text back. The same check and message text are open to other
 * callers, so a name typed elsewhere can follow the same rule.
 */
#include "browser/app/file_info_dlg.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "browser/core/file_info.h"

namespace lm {

bool IsValidFileName(const QString& name) {
  // Both separators are in the set, so a name that passes can't lead into another folder.
  static const QString bad = QStringLiteral("\\/,;:*?\"<>|");
  if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")) return false;
  for (QChar c : name)
    if (bad.contains(c)) return false;
  return true;
}

QString InvalidNameMessage() {
  return QString::fromUtf8("ファイル名には次の文字は使えません。 \n         \\ / , ; : * ? \" < > |");
}

CInformationDlg::CInformationDlg(const QString& path, const ViewerSettings&, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("プロパティ"));
  auto* lay = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* icon = new QLabel(this);
  // MatchExtension decides the type from the name alone, so the file's contents are not read for
  // an icon.
  QMimeType mt = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
  QIcon ic = QIcon::fromTheme(mt.iconName(), style()->standardIcon(QStyle::SP_FileIcon));
  icon->setPixmap(ic.pixmap(32, 32));
  auto* name = new QLineEdit(QFileInfo(path).fileName(), this);
  name->setReadOnly(true);
  top->addWidget(icon);
  top->addWidget(name, 1);
  lay->addLayout(top);
  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("propertyList"));
  list_->setColumnCount(2);
  list_->setHeaderLabels({QStringLiteral("項目"), QStringLiteral("内容")});
  list_->setRootIsDecorated(false);
  list_->setAllColumnsShowFocus(true);
  list_->setColumnWidth(0, 104);
  // Passing list_ as parent adds the row to the tree and gives the tree ownership of it.
  for (const PropertyRow& r : FileProperties(path.toStdString()))
    new QTreeWidgetItem(list_, {QString::fromStdString(r.label), QString::fromStdString(r.value)});
  lay->addWidget(list_, 1);
  auto* box = new QDialogButtonBox(this);
  QPushButton* close = box->addButton(QStringLiteral("閉じる"), QDialogButtonBox::AcceptRole);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  lay->addWidget(box);
  resize(420, 360);
}

CRenameDlg::CRenameDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("名前の変更"));
  auto* lay = new QVBoxLayout(this);
  edit_ = new QLineEdit(this);
  lay->addWidget(edit_);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(box, &QDialogButtonBox::accepted, this, &CRenameDlg::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  lay->addWidget(box);
  showMessage = [this](const QString& m) { QMessageBox::warning(this, QStringLiteral("Lumeno7"), m); };
}

QString CRenameDlg::Name() const { return edit_->text(); }

// Empty text skips the check and closes with OK, so a caller has to handle an empty Name(). Text
// such as "a:b" shows the message and returns before QDialog::accept(), which leaves the dialog
// open with the text still in it.
void CRenameDlg::accept() {
  if (!edit_->text().isEmpty() && !IsValidFileName(edit_->text())) {
    showMessage(InvalidNameMessage());
    return;
  }
  QDialog::accept();
}

}  // namespace lm
