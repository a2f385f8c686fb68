/*
 * Lets the user pick or type a search string and a whole-match option. The caller's data holds
 * CP932 text, so strings become UTF-8 for the widgets and CP932 again in accept. The rest of the
 * program reaches the dialog through the function that the install step stores in
 * TextFindRunDialog.
 */
#include "cad/shell/dialogs/text_find_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/cp932.h"

namespace tv {

namespace {

QString FromCp932(const std::string& s) { return QString::fromStdString(cw::Cp932ToUtf8(s)); }

}  // namespace

CTextFindDlg::CTextFindDlg(CTextFindDlgData& data, QWidget* parent)
    : CBaseDialog(kDlgTextFind, parent), data_(data) {
  setWindowTitle(QStringLiteral("文字検索"));
  auto* top = new QVBoxLayout(this);
  auto* label = new QLabel(QStringLiteral("検索する文字列(&M):"), this);
  text_ = new QComboBox(this);
  text_->setEditable(true);
  text_->setCompleter(nullptr);
  text_->setInsertPolicy(QComboBox::NoInsert);
  text_->setMinimumContentsLength(30);
  // The history goes in before setEditText, because the first item added to an empty combo box
  // becomes current and replaces the edit text.
  for (const std::string& h : data.history) text_->addItem(FromCp932(h));
  text_->setEditText(FromCp932(data.text));
  text_->lineEdit()->selectAll();
  label->setBuddy(text_);
  top->addWidget(label);
  top->addWidget(text_);
  exact_ = new QCheckBox(QStringLiteral("完全一致(&W)"), this);
  exact_->setChecked(data.exact);
  top->addWidget(exact_);
  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("2"));
  connect(buttons, &QDialogButtonBox::accepted, this, &CTextFindDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(buttons);
}

void CTextFindDlg::accept() {
  // Cancel goes to reject and skips these writes, so the caller's text and option stay as they
  // were.
  data_.text = cw::Utf8ToCp932(text_->currentText().toStdString());
  data_.exact = exact_->isChecked();
  QDialog::accept();
}

int ShowTextFindDialog(CTextFindDlgData& data, QWidget* parent) {
  CTextFindDlg dlg(data, parent);
  return dlg.DoModal() == QDialog::Accepted ? 1 : 2;
}

void InstallTextFindDialog(QWidget* parent) {
  // The stored function keeps the bare parent pointer, so parent must outlive its use.
  TextFindRunDialog() = [parent](CTextFindDlgData& d) { return ShowTextFindDialog(d, parent); };
}

}  // namespace tv
