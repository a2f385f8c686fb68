// Every dialog of Lumeno7, shown as the program shows it: each label with a
// mnemonic has the control it names as its buddy, and in 図面変換 Alt+I
// reaches the destination box.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QTest>
#include <functional>
#include <memory>

#include "app_test_main.h"
#include "browser/app/about_dlg.h"
#include "browser/app/batch_dlgs.h"
#include "browser/app/counter_dlg.h"
#include "browser/app/csv_dlg.h"
#include "browser/app/ext_apps_dlg.h"
#include "browser/app/file_ext_dlg.h"
#include "browser/app/file_info_dlg.h"
#include "browser/app/find_dlgs.h"
#include "browser/app/print_dlgs.h"
#include "browser/app/pv_plugin_dlg.h"
#include "browser/app/viewer_app.h"
#include "browser/app/viewer_dialogs.h"
#include "browser/core/viewer_settings.h"
#include "launcher/label_buddies.h"
#include "platform/temp_dir.h"

namespace lm {
namespace lm_mnemonics_test {

struct Program {
  cw::TempDir dir;
  std::unique_ptr<CViewerApp> app;
  Program() {
    TestApp();
    EXPECT_TRUE(dir.Create("lmmnem"));
    app = std::make_unique<CViewerApp>(dir.Path() / "profile");
    app->showMessage = [](const QString&) {};
    EXPECT_TRUE(app->InitInstance({QString::fromStdString(dir.Path().string())}, false));
  }
};

// Shows the dialog as the program does and lists its labels left without
// a buddy.
std::vector<std::string> Unnamed(QDialog& d) {
  d.show();
  QCoreApplication::processEvents();
  std::vector<std::string> out;
  for (QLabel* l : cw::launcher::LabelsWithoutBuddy(&d)) out.push_back(l->text().toStdString());
  d.hide();
  return out;
}

TEST(DialogMnemonics, EveryDialogsLabelsReachTheirControls) {
  Program p;
  CViewerApp& app = *p.app;
  ViewerSettings& s = app.Settings();
  std::vector<std::string> favorites = {"/tmp"};
  QPrinter printer;
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
  } cases[] = {
      {"CAboutDlg", [] { return std::make_unique<CAboutDlg>(); }},
      {"CAuthorDlg", [] { return std::make_unique<CAuthorDlg>(true, QString(), QString(), QStringLiteral("user")); }},
      {"CCheckSaveDlg", [] { return std::make_unique<CCheckSaveDlg>(QStringLiteral("/tmp/a.tvd")); }},
      {"CComdlistDlg", [&] { return std::make_unique<CComdlistDlg>(app); }},
      {"CCommandDlg", [] { return std::make_unique<CCommandDlg>(true, std::vector<std::string>{".tvd"}, std::vector<tagEXTAPP>{}); }},
      {"CCounterDlg", [&] { return std::make_unique<CCounterDlg>(app.Frame()); }},
      {"CCsvDlg", [] { return std::make_unique<CCsvDlg>(CsvDialogValues{}); }},
      {"CDivideDlg", [] { return std::make_unique<CDivideDlg>(3, 3); }},
      {"CFavoriteDlg", [&] { return std::make_unique<CFavoriteDlg>(favorites); }},
      {"CFileConvertDlg", [&] { return std::make_unique<CFileConvertDlg>(app, 700, 0, ".tvd"); }},
      {"CFileExtDlg", [&] { return std::make_unique<CFileExtDlg>(s); }},
      {"CFindFileDlg", [&] { return std::make_unique<CFindFileDlg>(app, app.Frame()); }},
      {"CFindFolderDlg", [&] { return std::make_unique<CFindFolderDlg>(app, app.Frame()); }},
      {"CInformationDlg", [&] { return std::make_unique<CInformationDlg>(QStringLiteral("/tmp"), s); }},
      {"CMakeFolderDlg", [] { return std::make_unique<CMakeFolderDlg>(); }},
      {"COptionSheet", [] { return std::make_unique<COptionSheet>(OptionSheetValues{}); }},
      {"CPluginDlg", [] { return std::make_unique<CPluginDlg>(); }},
      {"CPrintBaseDlg", [&] { return std::make_unique<CPrintBaseDlg>(&printer, app.Frame()); }},
      {"CRenameDlg", [] { return std::make_unique<CRenameDlg>(); }},
      {"CStatusDlg", [] { return std::make_unique<CStatusDlg>(); }},
      {"CTextExtDlg", [] { return std::make_unique<CTextExtDlg>(std::vector<std::string>{"1 TXT"}); }},
      {"CTextReplaceDlg", [] { return std::make_unique<CTextReplaceDlg>(700, "/tmp/", false, std::vector<std::string>{}, ""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QDialog> d = c.make();
    EXPECT_EQ(Unnamed(*d), std::vector<std::string>());
  }
}

// 図面変換: Alt+I moves the focus into "変換先の場所(&I)"'s box, Alt+E to the
// extension's list.
TEST(DialogMnemonics, ConversionDestinationTakesAltI) {
  Program p;
  CFileConvertDlg d(*p.app, 700, 0, ".tvd");
  d.show();
  QApplication::setActiveWindow(&d);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  QTest::keyClick(&d, Qt::Key_I, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), d.TargetEdit());
  QTest::keyClick(&d, Qt::Key_E, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), d.ExtBox());
  d.hide();
}

}  // namespace lm_mnemonics_test
}  // namespace lm
