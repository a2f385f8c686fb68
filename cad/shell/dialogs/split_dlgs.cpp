/*
 * Asks whether to go on with an operation on a partial drawing's entities, and supplies the split
 * display commands with this question and two rename dialogs. Each hook builds its dialog on the
 * stack, loads its members from the caller's values, runs it modally and copies the results back
 * only after acceptance, so a cancel leaves the caller's values as they were. The parent pointer
 * is captured by the hooks and has to outlive them.
 */
#include "cad/shell/dialogs/split_dlgs.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "cad/layers/split_commands.h"
#include "cad/res/res.h"
#include "cad/shell/dialogs/layer_dlgs.h"
#include "cad/shell/frame/ui_globals.h"
#include "platform/cp932.h"

namespace tv {

CDivSubfigDlg::CDivSubfigDlg(QWidget* parent) : CBaseDialog(677, parent) {
  setWindowTitle(QStringLiteral("Tevara7"));
  auto* top = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  // The warning icon on a flat button, 32 pixels at the interface's scale.
  auto* icon = new QToolButton(this);
  icon->setObjectName(QStringLiteral("1467"));
  // A scale of 1.5 gives 48 pixels; a scale of zero or less counts as 1.0 and gives 32.
  const int side = static_cast<int>(std::floor(32 * (g_UiScale > 0 ? g_UiScale : 1.0)));
  icon->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
  icon->setIconSize(QSize(side, side));
  icon->setAutoRaise(true);
  icon->setFocusPolicy(Qt::NoFocus);
  row->addWidget(icon, 0, Qt::AlignTop);
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("1027"));
  text_->setTextFormat(Qt::PlainText);
  row->addWidget(text_, 1);
  top->addLayout(row);
  check_ = new QCheckBox(QStringLiteral("部分図も削除する(&D)"), this);
  check_->setObjectName(QStringLiteral("1486"));
  top->addWidget(check_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* yes = new QPushButton(QStringLiteral("はい"), this);
  yes->setObjectName(QStringLiteral("1"));
  yes->setDefault(true);
  auto* no = new QPushButton(QStringLiteral("いいえ"), this);
  no->setObjectName(QStringLiteral("2"));
  buttons->addWidget(yes);
  buttons->addWidget(no);
  top->addLayout(buttons);
  connect(yes, &QPushButton::clicked, this, &CDivSubfigDlg::accept);
  connect(no, &QPushButton::clicked, this, &CDivSubfigDlg::reject);
}

// The text and the check state are assigned between construction and DoModal, so they go into the
// controls here and not in the constructor.
void CDivSubfigDlg::OnInitDialog() {
  text_->setText(QString::fromStdString(cw::Cp932ToUtf8(m_strText)));
  check_->setChecked(m_bDeleteSubfig);
}

void CDivSubfigDlg::accept() {
  m_bDeleteSubfig = check_->isChecked();
  CBaseDialog::accept();
}

bool RunDivSubfigDialog(const std::string& text, bool* check, QWidget* parent) {
  CDivSubfigDlg dlg(parent);
  dlg.m_strText = text;
  // A null check pointer shows the box unchecked, and its final state is then dropped.
  dlg.m_bDeleteSubfig = check && *check;
  if (dlg.DoModal() != QDialog::Accepted) return false;
  if (check) *check = dlg.m_bDeleteSubfig;
  return true;
}

void InstallSplitDialogs(SplitDisplayCommands& split, QWidget* parent) {
  SplitDisplayHooks& k = split.Hooks();
  k.askWithSubfigCheck = [parent](const std::string& text, bool* check) {
    return RunDivSubfigDialog(text, check, parent);
  };
  // Both name pointers are read without a test, so the caller must pass valid strings.
  k.renameLayer = [parent](std::string* shortName, std::string* longName) {
    CLayerNameDlg dlg(parent);
    dlg.m_strName = *shortName;
    dlg.m_strLongName = *longName;
    if (dlg.DoModal() != QDialog::Accepted) return false;
    *shortName = dlg.m_strName;
    *longName = dlg.m_strLongName;
    return true;
  };
  k.renameName = [parent](int captionId, int maxBytes, std::string* name) {
    CClassNameDlg dlg(parent);
    // Caption id 0 keeps the dialog's own caption; any other id is looked up in the string
    // resources, whose text is read as UTF-8.
    if (captionId != 0) {
      const std::string_view caption = res::String(static_cast<unsigned>(captionId));
      dlg.m_strCaption = QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
    }
    dlg.m_nMaxLength = maxBytes;
    dlg.m_strName = *name;
    if (dlg.DoModal() != QDialog::Accepted) return false;
    *name = dlg.m_strName;
    return true;
  };
}

}  // namespace tv
