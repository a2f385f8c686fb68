/*
 * Builds two dialogs around the automatic backup copies: one edits the save options, the other
 * lists the copies and yields the path of the one to open. CAutoSaveDlg takes its values in the
 * constructor and returns them through Values(), storing no settings itself. CBackupDlg reads the
 * folder in FillBackupList, keeps entries_ in step with the list rows, and leaves the result in
 * chosen_ for the caller to read once the dialog is accepted. Optional callbacks replace the
 * delete question and supply browsing, settings and the current time.
 */
#include "cad/shell/dialogs/auto_save_dlg.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <ctime>

namespace tv {

// The parameter backupFolder is just the text for the read-only field. It hides the member of the
// same name, which the caller sets separately and which OnDeleteBackups works on.
CAutoSaveDlg::CAutoSaveDlg(const AutoSaveValues& v, const QString& backupFolder, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("保存の設定"));
  auto* top = new QVBoxLayout(this);

  auto* autoBox = new QGroupBox(QStringLiteral("自動保存"), this);
  auto* ag = new QGridLayout(autoBox);
  autoSave_ = new QCheckBox(QStringLiteral("自動保存をする(&S)"), autoBox);
  autoSave_->setChecked(v.autoSave);
  ag->addWidget(autoSave_, 0, 0, 1, 3);
  auto* spanLabel = new QLabel(QStringLiteral("保存間隔(&T):"), autoBox);
  span_ = new QSpinBox(autoBox);
  span_->setRange(1, 60);
  // A stored value outside the range is brought to the nearest limit before it shows, so 0 becomes
  // 1 and 90 becomes 60. Values() then returns the limited number even if the user touches
  // nothing.
  span_->setValue(std::clamp(v.span, 1, 60));
  spanLabel->setBuddy(span_);
  ag->addWidget(spanLabel, 1, 0);
  ag->addWidget(span_, 1, 1);
  ag->addWidget(new QLabel(QStringLiteral("分おき"), autoBox), 1, 2);
  auto* filesLabel = new QLabel(QStringLiteral("最大ﾌｧｲﾙ数(&N):"), autoBox);
  files_ = new QSpinBox(autoBox);
  files_->setRange(1, 20);
  files_->setValue(std::clamp(v.files, 1, 20));
  filesLabel->setBuddy(files_);
  ag->addWidget(filesLabel, 2, 0);
  ag->addWidget(files_, 2, 1);
  ag->addWidget(new QLabel(QStringLiteral("ﾌｧｲﾙの場所:"), autoBox), 3, 0);
  auto* where = new QLineEdit(backupFolder, autoBox);
  where->setReadOnly(true);
  // The whole folder shows, from its start.
  where->setMinimumWidth(std::min(where->fontMetrics().horizontalAdvance(backupFolder) + 16, 640));
  where->setCursorPosition(0);
  ag->addWidget(where, 3, 1, 1, 2);
  top->addWidget(autoBox);

  auto* saveBox = new QGroupBox(QStringLiteral("上書き保存"), this);
  auto* sv = new QVBoxLayout(saveBox);
  ask_ = new QCheckBox(QStringLiteral("上書き保存の確認をする(&O)"), saveBox);
  ask_->setChecked(v.ask);
  backup_ = new QCheckBox(QStringLiteral("ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙ(*.tvb)を作成する(&B)"), saveBox);
  backup_->setChecked(v.backup);
  sv->addWidget(ask_);
  sv->addWidget(backup_);
  top->addWidget(saveBox);
  top->addWidget(new QLabel(
      QStringLiteral("※ ｵﾌﾞｼﾞｪｸﾄが挿入されている場合は、ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙを作成できません。"), this));

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  // An ActionRole button triggers neither accepted nor rejected, so it needs its own connection,
  // and the dialog stays open after the deletion.
  QPushButton* del = buttons->addButton(QStringLiteral("削除(&D)"), QDialogButtonBox::ActionRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(del, &QPushButton::clicked, this, [this] { OnDeleteBackups(); });
  top->addWidget(buttons);
  span_->setFocus();
}

AutoSaveValues CAutoSaveDlg::Values() const {
  AutoSaveValues v;
  v.autoSave = autoSave_->isChecked();
  v.span = span_->value();
  v.files = files_->value();
  v.ask = ask_->isChecked();
  v.backup = backup_->isChecked();
  return v;
}

// The confirmDelete callback takes the place of the message box when it is set. The box has No as
// its default button, so pressing Enter at once deletes nothing.
void CAutoSaveDlg::OnDeleteBackups() {
  const QString q = QStringLiteral("バックアップ フォルダのファイルをすべて削除しますか？");
  const bool yes = confirmDelete ? confirmDelete(q)
                                 : QMessageBox::warning(this, windowTitle(), q,
                                                        QMessageBox::Yes | QMessageBox::No,
                                                        QMessageBox::No) == QMessageBox::Yes;
  if (yes) DeleteBackups(backupFolder);
}

CBackupDlg::CBackupDlg(std::string backupFolder, const QString& folderText, QWidget* parent)
    : QDialog(parent), folder_(std::move(backupFolder)) {
  setWindowTitle(QStringLiteral("バックアップを開く"));
  auto* top = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("一覧(&N):"), this);
  clock_ = new QLabel(this);
  clock_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  head->addWidget(label);
  head->addWidget(clock_, 1);
  top->addLayout(head);
  list_ = new QListWidget(this);
  QFont f = list_->font();
  f.setPointSizeF(f.pointSizeF() + 1);
  list_->setFont(f);
  label->setBuddy(list_);
  top->addWidget(list_, 1);
  auto* where = new QLineEdit(folderText, this);
  where->setReadOnly(true);
  top->addWidget(where);
  auto* buttons = new QDialogButtonBox(this);
  open_ = buttons->addButton(QStringLiteral("開く"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  QPushButton* browseButton =
      buttons->addButton(QStringLiteral("参照(&B)..."), QDialogButtonBox::ActionRole);
  QPushButton* settingsButton =
      buttons->addButton(QStringLiteral("設定(&S)..."), QDialogButtonBox::ActionRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &CBackupDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // With no copies the list still holds a placeholder row that can be double-clicked; the disabled
  // open button is what marks it as not openable.
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
    if (open_->isEnabled()) accept();
  });
  // A browsed path goes straight into chosen_ and closes the dialog, whatever row is selected. An
  // empty path means the browsing was cancelled and keeps the dialog open.
  connect(browseButton, &QPushButton::clicked, this, [this] {
    if (!browse) return;
    const std::string p = browse();
    if (p.empty()) return;
    chosen_ = p;
    QDialog::accept();
  });
  // The list is read again afterwards because the settings dialog can delete copies, which would
  // leave stale rows here.
  connect(settingsButton, &QPushButton::clicked, this, [this] {
    if (settings) settings();
    FillBackupList();
  });
  FillBackupList();
  resize(420, 320);
}

void CBackupDlg::FillBackupList() {
  // The moment is taken once and used for both the clock and ListBackups, so the time shown and
  // the ages in the list agree.
  const std::time_t t = now ? now() : std::time(nullptr);
  char buf[32];
  std::tm tm{};
  ::localtime_r(&t, &tm);
  std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M", &tm);
  clock_->setText(QString::fromUtf8(buf));
  list_->clear();
  entries_ = ListBackups(folder_, t);
  if (entries_.empty()) {
    // This row has no counterpart in entries_, so the open button is disabled and accept() checks
    // the row against the size of entries_.
    list_->addItem(QStringLiteral("ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙなし"));
    open_->setEnabled(false);
    return;
  }
  for (const BackupEntry& e : entries_) list_->addItem(QString::fromStdString(e.label));
  list_->setCurrentRow(0);
  open_->setEnabled(true);
}

// Row n of the list is entries_[n]. Without a valid row, or with just the placeholder showing, the
// call returns and the dialog stays open.
void CBackupDlg::accept() {
  if (chosen_.empty()) {
    const int row = list_->currentRow();
    if (row < 0 || row >= static_cast<int>(entries_.size())) return;
    chosen_ = entries_[static_cast<std::size_t>(row)].path;
  }
  QDialog::accept();
}

}  // namespace tv
