/*
 * Shows the windows around an external program: one for its argument line, two that ask for start
 * options, and one while it runs. Text arrives as CP932, becomes a QString through Q() and goes
 * back through Cp(); only the file name in the progress window is UTF-8 already. キャンセル and 終了 both
 * end an option dialog as rejected, so Quit() has to be asked to tell them apart. The progress
 * window has no class of its own: the caller gets a function that removes it.
 */
#include "cad/shell/dialogs/ext_dlgs.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>

#include "platform/cp932.h"

namespace tv {

namespace {

QString Q(const std::string& cp932) { return QString::fromStdString(cw::Cp932ToUtf8(cp932)); }
std::string Cp(const QString& s) { return cw::Utf8ToCp932(s.toStdString()); }

QDialogButtonBox* OkCancel(QDialog* d) {
  auto* box = new QDialogButtonBox(d);
  auto* ok = DlgControl(box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), 1);
  ok->setDefault(true);
  DlgControl(box->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole), 2);
  QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return box;
}

// OK, Cancel and "終了": the last one ends the whole run (*quit set).
QDialogButtonBox* OkCancelQuit(QDialog* d, bool* quit) {
  auto* box = OkCancel(d);
  auto* end = DlgControl(box->addButton(QStringLiteral("終了(&X)"), QDialogButtonBox::ResetRole),
                         1465);
  // The reset role makes the box emit neither accepted nor rejected, so this button needs its own
  // connection. *quit is set first so that it is already true when the rejection is reported. It
  // must live as long as the button can be clicked; here it is a member of the dialog.
  QObject::connect(end, &QPushButton::clicked, d, [d, quit] {
    *quit = true;
    d->reject();
  });
  return box;
}

}  // namespace

// ---- 561 ------------------------------------------------------------------------------------

CExecuteBatDlg::CExecuteBatDlg(const std::string& caption, const std::string& description,
                               const std::vector<std::string>& history, QWidget* parent)
    : CBaseDialog(561, parent) {
  setWindowTitle(Q(caption));
  auto* top = new QVBoxLayout(this);
  description_ = DlgControl(new QPlainTextEdit(this), 1289);
  description_->setReadOnly(true);
  description_->setPlainText(Q(description));
  top->addWidget(description_, 1);
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("引数(&A):"), this);
  args_ = DlgControl(new QComboBox(this), 1598);
  args_->setEditable(true);
  args_->setCompleter(nullptr);
  for (const std::string& h : history) args_->addItem(Q(h));
  // Adding the first entry to an empty combo selects it and puts it in the edit line, so the line
  // is cleared again. SetArguments can fill it afterwards.
  args_->setCurrentText(QString());
  label->setBuddy(args_);
  row->addWidget(label);
  row->addWidget(args_, 1);
  auto* open = DlgControl(new QPushButton(QStringLiteral("開く(&O)..."), this), 1285);
  open->setAutoDefault(false);
  connect(open, &QPushButton::clicked, this, [this] {
    // Looked up at the click, so openEditor may be set after construction; while it is empty the
    // button does nothing.
    if (openEditor) openEditor();
  });
  row->addWidget(open);
  top->addLayout(row);
  top->addWidget(OkCancel(this));
  // The argument line takes the typing; the description is only read.
  description_->setFocusPolicy(Qt::ClickFocus);
  args_->setFocus();
  resize(420, 240);
}

void CExecuteBatDlg::SetArguments(const std::string& text) { args_->setCurrentText(Q(text)); }

std::string CExecuteBatDlg::Arguments() const { return Cp(args_->currentText()); }

// ---- 572 ------------------------------------------------------------------------------------

CExeoptDlg::CExeoptDlg(const std::string& prompt, QWidget* parent) : CBaseDialog(572, parent) {
  setWindowTitle(QStringLiteral("起動オプション"));
  auto* top = new QVBoxLayout(this);
  top->addWidget(DlgControl(new QLabel(Q(prompt), this), 1027));
  answer_ = DlgControl(new QLineEdit(this), 1289);
  top->addWidget(answer_);
  answer_->setFocus();
  top->addWidget(OkCancelQuit(this, &quit_));
  // The input method starts switched off; SetImeWanted(true) turns it on.
  SetImeWanted(false);
}

void CExeoptDlg::SetImeWanted(bool on) { answer_->setAttribute(Qt::WA_InputMethodEnabled, on); }

std::string CExeoptDlg::Answer() const { return Cp(answer_->text()); }

// ---- 574 ------------------------------------------------------------------------------------

void CExeoptSelDlg::SplitChoice(const std::string& text, std::string* caption,
                                std::vector<std::string>* items) {
  // For example "Pick|  a||b|" gives the caption "Pick" and the items "a", "" and "b". An empty
  // piece between two bars is kept, so Selected() still matches the position in the text.
  items->clear();
  const std::size_t bar = text.find('|');
  *caption = text.substr(0, bar);
  // Without a bar the whole text is the caption and the list stays empty.
  if (bar == std::string::npos) return;
  std::string rest = text.substr(bar + 1);
  for (;;) {
    const std::size_t next = rest.find('|');
    std::string piece = rest.substr(0, next);
    const std::size_t first = piece.find_first_not_of(' ');
    // An empty or all-blank piece has no first character to start from, and substr(npos) would
    // throw.
    piece = first == std::string::npos ? std::string() : piece.substr(first);
    if (next == std::string::npos) {
      if (!rest.empty()) items->push_back(piece);
      break;
    }
    items->push_back(piece);
    rest = rest.substr(next + 1);
  }
}

CExeoptSelDlg::CExeoptSelDlg(const std::string& text, QWidget* parent)
    : CBaseDialog(574, parent) {
  setWindowTitle(QStringLiteral("起動オプション選択"));
  std::string caption;
  std::vector<std::string> items;
  SplitChoice(text, &caption, &items);
  auto* top = new QVBoxLayout(this);
  top->addWidget(DlgControl(new QLabel(Q(caption), this), 1027));
  items_ = DlgControl(new QComboBox(this), 1090);
  for (const std::string& i : items) items_->addItem(Q(i));
  // With no items the index stays -1, and Selected() returns that.
  items_->setCurrentIndex(0);
  top->addWidget(items_);
  top->addWidget(OkCancelQuit(this, &quit_));
}

int CExeoptSelDlg::Selected() const { return items_->currentIndex(); }

std::function<void()> ShowExtRunProgress(QWidget* parent, const std::string& fileName,
                                         std::function<void()> cancel) {
  // A range of 0 to 0 makes the bar a busy one. The parent owns the window; without a parent only
  // the returned function deletes it.
  auto* d = new QProgressDialog(
      QStringLiteral("%1 を実行しています…").arg(QString::fromStdString(fileName)),
      QStringLiteral("キャンセル"), 0, 0, parent);
  d->setWindowTitle(QStringLiteral("外部プログラム"));
  d->setWindowModality(Qt::ApplicationModal);
  d->setAutoReset(false);
  d->setAutoClose(false);
  d->setMinimumDuration(0);
  // The button, Esc (reject) and the window's close box.
  QObject::connect(d, &QProgressDialog::canceled, d, [cancel] { cancel(); });
  QObject::connect(d, &QDialog::rejected, d, [cancel] { cancel(); });
  d->show();
  // A weak hold: if the parent has destroyed the window, or the returned function has already run,
  // held is null and the call does nothing.
  QPointer<QProgressDialog> held(d);
  return [held] {
    if (!held) return;
    // The signals are cut before the delete so that taking the window away can't be reported as a
    // cancel.
    QObject::disconnect(held, nullptr, nullptr, nullptr);
    delete held.data();
  };
}

}  // namespace tv
