#pragma once
// The standard buttons of the family's wizards and message boxes read in
// Japanese, whatever the desktop's language and whether or not Qt's own
// translations are installed.
class QMessageBox;
class QWizard;

namespace cw::launcher {

// "< 戻る(&B)", "次へ(&N) >", "完了", "キャンセル" on the wizard's buttons.
void SetJapaneseWizardButtons(QWizard& wizard);
// "はい(&Y)", "いいえ(&N)", "キャンセル" on those of the box's buttons it has.
void SetJapaneseMessageButtons(QMessageBox& box);

}  // namespace cw::launcher
