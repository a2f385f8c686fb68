#pragma once
// Qt's own texts (the standard buttons, the file dialog's labels, context
// menus of edit fields) in Japanese, like the rest of the program, whatever
// the desktop's language.
class QCoreApplication;
class QTranslator;

namespace tv {

// Installs Qt's Japanese translations from Qt's translation folder into app
// (which owns the translator); null when they are not installed (the texts
// stay English).
QTranslator* InstallQtJapaneseTranslations(QCoreApplication& app);

}  // namespace tv
