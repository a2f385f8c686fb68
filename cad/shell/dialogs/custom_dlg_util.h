#pragma once
// Small pieces shared by the custom entry and list dialogs: CP932 to Qt,
// labelled controls, the OK/Cancel row, the key combo, the file-dialog
// filters written as "label|pattern|…||", and the entry images (bitmap 198).
#include <QIcon>
#include <QString>

#include <string>
#include <vector>

class QComboBox;
class QDialog;
class QDialogButtonBox;
class QLabel;
class QWidget;

namespace tv {

// CP932 bytes as a Qt string.
QString U8(const std::string& cp932);
// A label whose mnemonic focuses buddy.
QLabel* Buddy(const QString& text, QWidget* buddy);
// OK (control 1) and "キャンセル" (2) wired to accept and reject.
QDialogButtonBox* DlgOkCancel(QDialog* d);
// The key combo 1354: "0"-"9", "A"-"Z", an edit of one character that
// turns letters to upper case.
QComboBox* MakeKeyCombo(QWidget* parent);
// "label|*.a;*.b|…||" as a Qt filter list ("label (*.a *.b);;…"); "*.*"
// becomes "*".
QString QtFilterFromList(const std::string& list);
// The 28 images of the entry lists (16 pixels): 0 closed folder, 1 open
// folder, 2 folder end, 3 entry with parameter text, 4 entry with command,
// 5 entry without command, 6 display-layer entry, 7 and up the launcher's
// link kinds, the last for an unknown kind.
const std::vector<QIcon>& CustomEntryImages();
inline constexpr int kCustomImageCount = 28;

}  // namespace tv
