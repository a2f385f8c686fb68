/*
 * Overwrites Qt's captions on wizard and message box buttons with fixed Japanese texts.
 */
#include "launcher/japanese_buttons.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QWizard>

namespace cw::launcher {

void SetJapaneseWizardButtons(QWizard& wizard) {
  wizard.setButtonText(QWizard::BackButton, QStringLiteral("< 戻る(&B)"));
  wizard.setButtonText(QWizard::NextButton, QStringLiteral("次へ(&N) >"));
  // A commit page shows this button in place of Next, so both read the same.
  wizard.setButtonText(QWizard::CommitButton, QStringLiteral("次へ(&N) >"));
  wizard.setButtonText(QWizard::FinishButton, QStringLiteral("完了"));
  wizard.setButtonText(QWizard::CancelButton, QStringLiteral("キャンセル"));
}

// button() gives null for a button the box lacks, so add the standard buttons before calling this.
void SetJapaneseMessageButtons(QMessageBox& box) {
  const struct {
    QMessageBox::StandardButton which;
    const char* text;
  } texts[] = {{QMessageBox::Yes, "はい(&Y)"}, {QMessageBox::No, "いいえ(&N)"}, {QMessageBox::Cancel, "キャンセル"}};
  for (const auto& t : texts)
    if (QAbstractButton* b = box.button(t.which)) b->setText(QString::fromUtf8(t.text));
}

}  // namespace cw::launcher
