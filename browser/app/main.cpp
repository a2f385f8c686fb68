// Lumeno7: the drawing-file browser.
#include <QApplication>
#include <cstdio>

#include "browser/app/viewer_app.h"
#include "browser/app/file_type_names.h"
#include "launcher/qt_translations.h"
#include "platform/usage_switch.h"

int main(int argc, char** argv) {
  // The usage needs no window (nor a display): printed before anything starts.
  if (cw::AsksForUsage(argc, argv)) {
    std::fputs("使い方: Lumeno7 [フォルダー | ファイル]\n"
               "\n"
               "  フォルダー            最初に表示するフォルダー\n"
               "  ファイル              そのファイルのあるフォルダーを表示する (ファイルは開かない)\n"
               "  -h, --help            この使い方を表示して終了する\n"
               "\n"
               "Shift キーを押したまま起動すると、ウィンドウの配置を初期状態に戻します。\n",
               stdout);
    return 0;
  }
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
