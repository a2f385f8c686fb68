#pragma once
// Labels with a mnemonic ("変換先の場所(&I):") move the focus to the control
// they name: every label of a window that carries one and has no buddy gets
// the control that follows it in its layout.  The programs of the family
// install the rule once for every window they show.
#include <QList>
#include <QString>

class QApplication;
class QLabel;
class QWidget;

namespace cw::launcher {

// Whether the text holds a mnemonic ('&' before a character other than '&').
bool HasMnemonic(const QString& text);

// Gives every label under root whose text carries a mnemonic and that has no
// buddy the control that follows it in its layout: the field of its row in
// a form layout, the next item of a box layout, the first occupied cell to
// the right or, failing that, the one below in a grid (a nested layout gives its first control
// that takes the focus).  Returns how many labels got a buddy.
int AttachLabelBuddies(QWidget* root);

// The labels under root with a mnemonic and no buddy (what is left after
// AttachLabelBuddies: labels with no control after them).
QList<QLabel*> LabelsWithoutBuddy(QWidget* root);

// Runs AttachLabelBuddies on every window of app when it shows (dialogs,
// property sheets, the frames); installed once, later calls do nothing.
void InstallLabelBuddies(QApplication& app);

}  // namespace cw::launcher
