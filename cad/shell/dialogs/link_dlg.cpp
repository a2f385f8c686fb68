/*
 * Edits one hyperlink text held in CP932 through a Qt field in Unicode. The constructor shows the
 * name and link from the data, and OnInitDialog() adds the counts and places the caret. The piece
 * menu and the file browser change only the field; accept() is the one place that writes the link
 * back, so Cancel leaves the data as it was.
 */
#include "cad/shell/dialogs/link_dlg.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "cad/shell/widgets/owner_buttons.h"
#include "platform/cp932.h"

namespace tv {

namespace {

QString FromCp932(const std::string& s) { return QString::fromStdString(cw::Cp932ToUtf8(s)); }
std::string ToCp932(const QString& s) { return cw::Utf8ToCp932(s.toStdString()); }

}  // namespace

CLinkDlg::CLinkDlg(CLinkDlgData& data, QWidget* parent) : CBaseDialog(kTemplate, parent), data_(data) {
  setWindowTitle(QStringLiteral("ハイパーリンク"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("名称:"), this), 0, 0);
  name_ = DlgControl(new QLabel(FromCp932(data.name), this), kName);
  grid->addWidget(name_, 0, 1, 1, 2);
  counts_ = DlgControl(new QLabel(this), kCounts);
  grid->addWidget(counts_, 0, 3);
  link_ = DlgControl(new QLineEdit(FromCp932(data.link), this), kLink);
  link_->setMinimumWidth(300);
  auto* linkLabel = new QLabel(QStringLiteral("ﾌｧｲﾙ名またはURL(&L):"), this);
  linkLabel->setBuddy(link_);
  grid->addWidget(linkLabel, 1, 0, 1, 4);
  menu_ = DlgControl(new CMenuButton(this), kMenu);
  menu_->setText(QStringLiteral(">"));
  menu_->m_bOpenRight = true;
  // Neither this button nor the browse button may become the default, so Enter in the link field
  // goes to OK.
  menu_->setAutoDefault(false);
  menu_->setFixedWidth(24);
  auto* row = new QHBoxLayout;
  row->addWidget(link_, 1);
  row->addWidget(menu_);
  grid->addLayout(row, 2, 0, 1, 4);
  auto* browse = DlgControl(new QPushButton(QStringLiteral("参照(&R)..."), this), kBrowse);
  browse->setAutoDefault(false);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(browse);
  buttons->addStretch(1);
  buttons->addWidget(box);
  grid->addLayout(buttons, 3, 0, 1, 4);
  connect(box, &QDialogButtonBox::accepted, this, &CLinkDlg::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(browse, &QPushButton::clicked, this, &CLinkDlg::OnBrowse);
  connect(menu_, &QPushButton::clicked, this,
          [this] { menu_->TrackMenu(269, [this](unsigned id) { OnLinkMenu(id); }); });
}

void CLinkDlg::OnInitDialog() {
  counts_->setText(FromCp932(data_.CountsText()));
  ShowLinkText();
}

// Puts the caret after the last character so that typing continues the link; called again after
// each change made by the menu or the browser.
void CLinkDlg::ShowLinkText() {
  link_->setFocus();
  link_->setCursorPosition(static_cast<int>(link_->text().size()));
}

void CLinkDlg::OnLinkMenu(unsigned item) {
  if (item == kBrowse) {
    OnBrowse();
    return;
  }
  // A temporary data object lets AppendMenuItem() work on the text as currently typed, without
  // touching data_ before OK.
  CLinkDlgData d;
  d.link = ToCp932(link_->text());
  d.AppendMenuItem(static_cast<int>(item));
  link_->setText(FromCp932(d.link));
  ShowLinkText();
}

void CLinkDlg::OnBrowse() {
  const QString file = chooseFile ? chooseFile()
                                  : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                                 QStringLiteral("すべてのファイル (*)"));
  // An empty name means the browser was cancelled, and the link stays. A chosen file replaces the
  // whole text, unlike a menu piece, which is added to it.
  if (file.isEmpty()) return;
  link_->setText(file);
  ShowLinkText();
}

void CLinkDlg::accept() {
  // Converted back to CP932 before the base class closes the dialog, so the caller finds the new
  // link once DoModal() returns.
  data_.link = ToCp932(link_->text());
  CBaseDialog::accept();
}

bool RunLinkDialog(CLinkDlgData& data, QWidget* parent) {
  CLinkDlg dlg(data, parent);
  return dlg.DoModal() == QDialog::Accepted;
}

}  // namespace tv
