/*
 * Lets the user choose the included file types, either by selecting rows or by typing an
 * extension, with a check box switching between the two. The dialog holds a reference to the
 * settings but writes to them only in accept, once the input has passed its check. Row i of the
 * list stands for s.types[i] in all loops, so the list must not be sorted or filtered.
 * RunFileExtDialog afterwards moves the typed extension into the settings and their history.
 */
#include "browser/app/file_ext_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "browser/core/file_set.h"
#include "browser/core/viewer_settings.h"

namespace lm {
namespace {

// A menu entry: command, text and up to five extensions. Unused places in exts are null and must
// be skipped when reading.
struct Pattern {
  int command;
  const char* text;
  const char* exts[5];
};
// The extensions are compared exactly with types[i].ext, so they need the dot and the same case as
// there.
const Pattern kPatterns[] = {
    {32875, "Tevara(&B)", {".tvd", ".pt", ".prm"}},
    {32876, "部品・図形(&N)", {".pt", ".jws", ".jwk"}},
    {32877, "SXF(&S)", {".sfc", ".p21"}},
    {32878, "AutoCAD(&A)", {".dwg", ".dxf"}},
    {32879, "JW_CAD(&J)", {".jww", ".jwc", ".jws", ".jwk"}},
    {32880, "JW_CAD図面(&W)", {".jww", ".jwc"}},
    {32881, "JW_CAD図形(&Z)", {".jws", ".jwk"}},
    {32882, "画像(&I)", {".tif", ".bmp", ".jpg", ".gif", ".png"}},
    {32883, "メタファイル(&M)", {".emf", ".wmf"}},
    {32884, "Office(&O)", {".doc", ".xls", ".ppt"}},
};

}  // namespace

CFileExtDlg::CFileExtDlg(ViewerSettings& s, QWidget* parent) : QDialog(parent), s_(s) {
  setWindowTitle(QStringLiteral("ファイル種類"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("一覧(&L):"), this), 0, 0);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("typeList"));
  list_->setSelectionMode(QAbstractItemView::MultiSelection);
  for (int i = 0; i < s.typeCount; ++i) {
    // Drops the first character for display: ".dwg" is shown as "DWG".
    QString e = QString::fromStdString(s.types[static_cast<size_t>(i)].ext).mid(1).toUpper();
    auto* item = new QListWidgetItem(e, list_);
    // Selection belongs to the list, so this works only because the item was created with list_ as
    // its owner.
    item->setSelected(s.types[static_cast<size_t>(i)].included != 0);
  }
  grid->addWidget(list_, 1, 0, 4, 1);
  all_ = new QPushButton(QStringLiteral("全て選択(&A)"), this);
  none_ = new QPushButton(QStringLiteral("全て解除(&R)"), this);
  pattern_ = new QPushButton(QStringLiteral("ﾊﾟﾀｰﾝ(&P)"), this);
  grid->addWidget(all_, 1, 1);
  grid->addWidget(none_, 2, 1);
  grid->addWidget(pattern_, 3, 1);
  custom_ = new QCheckBox(QStringLiteral("任意(&O)"), this);
  custom_->setChecked(s.optionExtMode != 0);
  grid->addWidget(custom_, 5, 0);
  grid->addWidget(new QLabel(QStringLiteral("拡張子(&E):"), this), 6, 0);
  customBox_ = new QComboBox(this);
  customBox_->setEditable(true);
  customBox_->setCompleter(nullptr);
  for (const std::string& e : s.optionExt) customBox_->addItem(QString::fromStdString(e).toUpper());
  // The custom text starts empty; the history shows its first entry.
  if (customBox_->count()) customBox_->setCurrentIndex(0);
  grid->addWidget(customBox_, 7, 0);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
  connect(box, &QDialogButtonBox::accepted, this, &CFileExtDlg::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  grid->addWidget(box, 5, 1, 3, 1);
  connect(custom_, &QCheckBox::toggled, this, &CFileExtDlg::OnCustom);
  connect(all_, &QPushButton::clicked, this, &CFileExtDlg::OnSelectAll);
  connect(none_, &QPushButton::clicked, this, &CFileExtDlg::OnSelectNone);
  connect(pattern_, &QPushButton::clicked, this, [this] {
    // Built anew for each click and gone when the handler ends; exec blocks until the menu closes,
    // so the actions live long enough to be triggered.
    QMenu menu(this);
    for (const Pattern& p : kPatterns) {
      const int id = p.command;
      connect(menu.addAction(QString::fromUtf8(p.text)), &QAction::triggered, this,
              [this, id] { OnPatternCommand(id); });
    }
    menu.exec(pattern_->mapToGlobal(QPoint(0, pattern_->height())));
  });
  // A replaceable callable; accept tests it first, so it may also be emptied.
  beep = [] { QApplication::beep(); };
  // The check box was set before its signal was connected, so the matching enabled state has to be
  // set here once.
  UpdateControls();
}

// Finds a button by its number; an unknown number gives null.
QPushButton* CFileExtDlg::Button(int id) const {
  return id == 145 ? all_ : id == 1078 ? none_ : id == 1126 ? pattern_ : nullptr;
}

QString CFileExtDlg::CustomText() const { return customBox_->currentText().trimmed(); }

// Controls are only disabled, not cleared, so the row selection survives switching to the typed
// extension and back.
void CFileExtDlg::UpdateControls() {
  const bool on = custom_->isChecked();
  list_->setEnabled(!on);
  all_->setEnabled(!on);
  none_->setEnabled(!on);
  pattern_->setEnabled(!on);
  customBox_->setEnabled(on);
}

void CFileExtDlg::OnCustom(bool) { UpdateControls(); }
void CFileExtDlg::OnSelectAll() {
  for (int i = 0; i < list_->count(); ++i) list_->item(i)->setSelected(true);
}
void CFileExtDlg::OnSelectNone() {
  for (int i = 0; i < list_->count(); ++i) list_->item(i)->setSelected(false);
}

// A pattern replaces the selection instead of adding to it: 32878 selects the ".dwg" and ".dxf"
// rows among the first 24 and deselects all others, later rows included. An unknown command
// changes nothing.
void CFileExtDlg::OnPatternCommand(int command) {
  const Pattern* p = nullptr;
  for (const Pattern& x : kPatterns)
    if (x.command == command) p = &x;
  if (!p) return;
  for (int i = 0; i < list_->count(); ++i) {
    bool on = false;
    // Only the first 24 rows belong to patterns.
    if (i < 24)
      for (const char* e : p->exts)
        if (e && s_.types[static_cast<size_t>(i)].ext == e) on = true;
    list_->item(i)->setSelected(on);
  }
}

void CFileExtDlg::accept() {
  // A refused OK leaves the settings as they were.
  if (custom_->isChecked() && CustomText().isEmpty()) {
    if (beep) beep();
    customBox_->setFocus();
    return;
  }
  // Bounded by both counts, so neither array nor list is read past its end. The flags are stored
  // in both modes, which keeps the row selection for the next time.
  for (int i = 0; i < s_.typeCount && i < list_->count(); ++i)
    s_.types[static_cast<size_t>(i)].included = list_->item(i)->isSelected() ? 1 : 0;
  s_.optionExtMode = custom_->isChecked() ? 1 : 0;
  QDialog::accept();
}

// run can take the place of exec, for example to drive the dialog without showing it; anything but
// Accepted leaves the typed text unused.
bool RunFileExtDialog(QWidget* parent, ViewerSettings& s, const std::function<int(QDialog&)>& run) {
  CFileExtDlg dlg(s, parent);
  const int r = run ? run(dlg) : dlg.exec();
  if (r != QDialog::Accepted) return false;
  std::string text = dlg.CustomText().toStdString();
  // One leading dot is dropped, so ".dwg" and "dwg" are stored alike; the case stays as typed.
  // Empty text leaves history and customExt alone.
  if (!text.empty() && text[0] == '.') text.erase(0, 1);
  if (!text.empty()) {
    AddRecentCustomExt(s, text);
    s.customExt = text;
  }
  return true;
}

}  // namespace lm
