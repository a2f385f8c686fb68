// Shows the widgets on a real display and photographs the screen when
// OX_SCREENSHOT names an output folder (run by hand under Xvfb with
// QT_QPA_PLATFORM=xcb); skipped otherwise.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QAbstractButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "optbrowser/app/file_list_ctrl.h"
#include "optbrowser/app/find_folder_dlg.h"
#include "optbrowser/app/option_dlg.h"
#include "optbrowser/app/text_view.h"
#include "ui_test_app.h"

namespace fs = std::filesystem;
using namespace orvix;

namespace {

// Runs the event loop for about ms milliseconds. The 20 ms limit per pass brings control back to
// the clock check even when events keep coming.
void Settle(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Calls the external import program on the root window, so all the windows land in one picture.
// The call waits until the program ends, and its exit code is not used.
void Shoot(const std::string& file) {
  QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                               QString::fromStdString(file)});
}

}  // namespace

TEST(UiScreenshot, ListTextAndOptions) {
  const char* out = std::getenv("OX_SCREENSHOT");
  if (!out) GTEST_SKIP() << "OX_SCREENSHOT not set";
  UiTestApp();
  LookController looks;
  looks.SetApplicationLook(5);
  const fs::path dir = fs::path(out) / "opts";
  fs::create_directories(dir);
  const char* names[] = {"JW_OPT1.DAT", "JW_OPT1B.DAT", "JW_OPT1C.DAT", "JW_OPT1D.DAT", "JW_OPT2.DAT"};
  int i = 0;
  for (const char* n : names) {
    // File i carries i * 300 filler bytes, from 0 to 1200, so the sizes in the list differ.
    std::ofstream(dir / n, std::ios::binary) << "# \x8C\x9A\x8B\xEF " << i << "\r\n2\r\n999\r\n"
                                             << std::string(static_cast<size_t>(i * 300), 'x');
    ++i;
  }
  OptSettings s;
  CFileListCtrl list(s);
  list.SetLookColors(looks.Colors());
  list.setWindowTitle("list");
  list.resize(700, 300);
  list.move(10, 10);
  list.show();
  // The third argument is the file to be current, here page C.
  list.FillList(dir.string(), 0, (dir / "JW_OPT1C.DAT").string());
  list.OnColumnClick(1);

  CTextView text;
  text.setWindowTitle("text");
  std::ifstream in(dir / "JW_OPT1.DAT", std::ios::binary);
  text.SetDocumentText("#\x8C\x9A\x8B\xEF\r\n2\r\n999\r\n1 \x83\x68\x83\x41\r\n1 1 0 0 100 0 2\r\n999\r\n");
  text.SetEditMode(true);
  text.resize(500, 250);
  text.move(10, 360);
  text.show();

  COptionDlg dlg(5, false);
  dlg.move(760, 10);
  dlg.show();

  CFindFolderDlg find;
  find.currentKind = [] { return 0; };
  find.SetStartPlace(out);
  find.move(760, 360);
  find.show();
  find.OnSearchStart();
  // Waits up to five seconds for the search, so that its results can be in the picture.
  find.WaitForSearch(5000);
  // The windows need turns of the event loop to be painted before the screen is taken.
  Settle(800);
  Shoot((fs::path(out) / "ox_ui.png").string());
}
