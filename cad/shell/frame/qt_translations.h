#pragma once
// Qt's own texts in Japanese: the family's installer of Qt's translations.
#include "launcher/qt_translations.h"

namespace tv {

using cw::launcher::InstallQtJapaneseTranslations;

}  // namespace tv
