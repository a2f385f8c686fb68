// Orvix7: the option-file browser.
#include <QApplication>

#include "browser/app/file_type_names.h"
#include "launcher/qt_translations.h"
#include "optbrowser/app/viewer_app.h"

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Orvix7"));
  QApplication::setOrganizationName(QStringLiteral("CW"));
  // Qt's dialogs (the printer set-up, file dialogs) in Japanese too.
  cw::launcher::InstallQtJapaneseTranslations(qapp);
  // The drawing formats named in the file dialogs' type column.
  lm::NameFileTypesInEveryDialog();
  const auto mods = QGuiApplication::queryKeyboardModifiers();
  const bool shift = mods & Qt::ShiftModifier;
  const bool shiftCtrl = shift && (mods & Qt::ControlModifier);
  orvix::CViewerApp app;
  QStringList args = QApplication::arguments();
  args.removeFirst();
  if (!app.InitInstance(args, shift, shiftCtrl)) return 1;
  const int rc = QApplication::exec();
  app.ExitInstance();
  return rc;
}
