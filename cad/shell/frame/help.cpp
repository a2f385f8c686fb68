/*
 * Turns a help request into an HTML page on disk and shows it. WinHelpRequest settles the topic
 * from the clicked id and the frame's state, MapHelpId strips the id's range offset, and HelpCall
 * gets the file from HelpPages and displays it. HelpOnF1 goes through HelpShowTopic, which skips
 * the mapping, so its id must already be a topic number. The page folder and the optional URL
 * handler live in the shared Help() object, whose folder must be set before the first call.
 */
#include "cad/shell/frame/help.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QWidget>

#include <filesystem>
#include <system_error>

#include "launcher/help_window.h"

namespace tv {

// The tests run from the highest range down, so the first match picks the offset: 0x20080 gives
// 0x80 (128), while 0x1FFFF still belongs to the 0x10000 range and gives 0xFFFF.
unsigned MapHelpId(unsigned data) {
  if (data >= 0x50000) return data - 0x50000;
  if (data >= 0x40000) return 128;
  if (data > 0x1FFFF) return data - 0x20000;
  if (data > 0xFFFF) return data - 0x10000;
  return data;
}

HelpRequest WinHelpRequest(unsigned data, unsigned command, HelpContextState& state) {
  // A request made in context-help mode carries the id of what was
  // clicked; only the frame's own id is answered specially otherwise.
  if (!(command == kWinHelpContext && state.contextHelp) && data == kMainFrameHelpId) {
    if (state.runningCommand > 2) {
      // The added 0x10000 is what MapHelpId takes off again below: command 33501 becomes 99037 and
      // comes back as topic 33501.
      data = static_cast<unsigned>(state.runningCommand) + 0x10000;
    } else if (state.printPreview) {
      return {kHelpContext, kPrintPreviewTopic};
    } else {
      return {kHelpDisplayTopic, 0};
    }
  }
  state.contextHelp = false;
  return {kHelpContext, MapHelpId(data)};
}

std::string HelpPages::PagePath(const HelpRequest& r) const {
  const std::filesystem::path base(folder);
  if (r.command == kHelpContext) {
    const std::filesystem::path topic = base / "topics" / (std::to_string(r.data) + ".html");
    // With an error code passed in, a failed lookup does not throw and counts as a missing page.
    std::error_code ec;
    if (std::filesystem::is_regular_file(topic, ec)) return topic.string();
  }
  return (base / "index.html").string();
}

HelpServices& Help() {
  static HelpServices services;
  return services;
}

bool ShellOpenUrl(const QUrl& url) {
  if (Help().openUrl) return Help().openUrl(url);
  return QDesktopServices::openUrl(url);
}

void HelpCall(QWidget* window, unsigned command, unsigned data) {
  (void)window;
  const bool gui = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
  if (gui) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const QString page = QString::fromStdString(Help().pages.PagePath({command, data}));
  // The pages show in the program's own help window (no browser needed);
  // a page that is not there is said, with the help file.
  const bool shown = Help().openUrl ? Help().openUrl(QUrl::fromLocalFile(page))
                                    : cw::launcher::ShowHelpPage(page, QStringLiteral("Tevara7 ヘルプ"));
  if (gui) QGuiApplication::restoreOverrideCursor();
  if (!shown) {
    const QString text = QStringLiteral("ヘルプを開けませんでした。\nヘルプ ファイル: ") + page;
    QWidget* main = nullptr;
    // The loop does not stop at a match, so the last main window listed wins; with none, the box
    // has no parent.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->inherits("QMainWindow")) main = w;
    QMessageBox::warning(main, QStringLiteral("Tevara7"), text);
  }
}

void HelpShowTopic(unsigned id) {
  QWidget* main = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("QMainWindow")) main = w;
  HelpCall(main, kHelpContext, id);
}

bool HelpOnF1(int key, unsigned id) {
  if (key != 0x70 && key != Qt::Key_F1) return false;
  HelpShowTopic(id);
  return true;
}

}  // namespace tv
