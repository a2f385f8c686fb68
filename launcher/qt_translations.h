#pragma once
// Qt's own texts (the standard buttons, the file and print dialogs' labels,
// context menus of edit fields) in Japanese, like the rest of the family's
// programs, whatever the desktop's language.
class QCoreApplication;
class QTranslator;

namespace cw::launcher {

// Installs Qt's Japanese translations from Qt's translation folder into app
// (which owns the translator); null when they are not installed (the texts
// stay English).
QTranslator* InstallQtJapaneseTranslations(QCoreApplication& app);

// The standard buttons of message boxes and button boxes ("はい(&Y)",
// "いいえ(&N)", "OK", "キャンセル" ...) in Japanese whether or not Qt's
// translations are installed: a translator of the family's own, installed
// once into app (a later call returns the one installed).
QTranslator* InstallJapaneseButtonTexts(QCoreApplication& app);

}  // namespace cw::launcher
