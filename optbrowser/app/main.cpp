// Orvix7: the option-file browser.
#include <QApplication>
#include <cstdio>

#include "browser/app/file_type_names.h"
#include "launcher/qt_translations.h"
#include "platform/usage_switch.h"
#include "optbrowser/app/viewer_app.h"

int main(int argc, char** argv) {
  // The usage needs no window (nor a display): printed before anything starts.
  if (cw::AsksForUsage(argc, argv)) {
    std::fputs("使い方: Orvix7 [フォルダー | ファイル]\n"
               "\n"
               "  フォルダー            最初に表示する JW_OPT ファイルのフォルダー\n"
               "  ファイル              そのファイルのあるフォルダーを表示する (ファイルは開かない)\n"
               "  -h, --help            この使い方を表示して終了する\n"
               "\n"
               "Shift キーを押したまま起動すると、ウィンドウの配置を初期状態に戻します\n"
               "(Shift と Ctrl では画面の左上に決まった大きさで置きます)。\n",
               stdout);
    return 0;
  }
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
