/*
 * Shows a modal dialog with three radio buttons for the format drawings are saved in and hands the
 * choice back as a number from 0 to 2. That number is the button's position, so the order of the
 * rows is part of the contract with the callers.
 */
#include "cad/shell/dialogs/save_format_dlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tv {

CSaveFormatDlg::CSaveFormatDlg(int mode, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("プロパティ"));
  auto* top = new QVBoxLayout(this);
  auto* tabs = new QTabWidget(this);
  auto* page = new QWidget(tabs);
  page->setObjectName(QStringLiteral("653"));
  auto* pageLayout = new QVBoxLayout(page);
  auto* group = new QGroupBox(QStringLiteral("Tevara図面の保存形式"), page);
  auto* groupLayout = new QVBoxLayout(group);
  // Row order defines the mode value. The "&" marks the shortcut letter.
  const struct {
    const char* text;
    const char* id;
  } rows[3] = {{"Tevara5 - Tevara&7 形式", "1746"},
               {"Tevara5 ver.&500-5.98", "1120"},
               {"Tevara ver.100-&4.70", "1121"}};
  for (int i = 0; i < 3; ++i) {
    // The buttons share one parent, which makes Qt keep them mutually exclusive.
    buttons_[i] = new QRadioButton(QString::fromUtf8(rows[i].text), group);
    buttons_[i]->setObjectName(QString::fromLatin1(rows[i].id));
    groupLayout->addWidget(buttons_[i]);
  }
  // A mode outside 0 to 2, such as 5, selects the first button.
  buttons_[mode >= 0 && mode <= 2 ? mode : 0]->setChecked(true);
  pageLayout->addWidget(group);
  pageLayout->addStretch(1);
  tabs->addTab(page, QStringLiteral("保存"));
  top->addWidget(tabs);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(box);
}

int CSaveFormatDlg::Mode() const {
  for (int i = 0; i < 3; ++i)
    if (buttons_[i]->isChecked()) return i;
  return 0;
}

bool RunSaveFormatDialog(int* mode, QWidget* parent) {
  CSaveFormatDlg dlg(*mode, parent);
  // On cancel *mode is left untouched.
  if (dlg.exec() != QDialog::Accepted) return false;
  *mode = dlg.Mode();
  return true;
}

}  // namespace tv
