// Lumeno7: the drawing-file browser.
#include <QApplication>

#include "browser/app/viewer_app.h"
#include "browser/app/file_type_names.h"
#include "launcher/qt_translations.h"

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lumeno7"));
  QApplication::setOrganizationName(QStringLiteral("CW"));
  // Qt's dialogs (the printer set-up, file dialogs) in Japanese too.
  cw::launcher::InstallQtJapaneseTranslations(qapp);
  // The drawing formats named in the file dialogs' type column.
  lm::NameFileTypesInEveryDialog();
  const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
  lm::CViewerApp app;
  QStringList args = QApplication::arguments();
  args.removeFirst();
  if (!app.InitInstance(args, shift)) return 1;
  int rc = QApplication::exec();
  app.ExitInstance();
  return rc;
}
