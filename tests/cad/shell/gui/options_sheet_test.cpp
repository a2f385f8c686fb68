// The options sheet: the scale page's rule, the look controls, the sheet
// offscreen (a look applied at once and restored on Cancel, OK returning
// the choices) and storing the options with a stand-in association tool.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <vector>

#include "cad/shell/dialogs/options_sheet.h"
#include "cad/shell/frame/options_wiring.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/tools/external/ext_helpers.h"
#include "gui_test_util.h"

namespace tv {
namespace {

// Runs f on the modal dialog once it shows.
void OnModal(std::function<void(QDialog*)> f) {
  QTimer::singleShot(0, [f] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    f(d);
  });
}

template <class T>
T* Child(QWidget* w, int id) {
  return w->findChild<T*>(QString::number(id));
}

TEST(OptionsSheet, ScaleRule) {
  struct Case {
    int writeScale, dimScale;
    ScalePageState want;
  };
  const Case cases[] = {
      {0, 1, {1, true, true}}, {0, 2, {2, true, true}}, {1, 2, {1, true, false}},
      {1, 0, {0, true, false}}, {2, 1, {2, false, true}}, {2, 0, {0, false, true}},
  };
  for (const Case& c : cases) {
    const ScalePageState s = ScalePageRule(c.writeScale, c.dimScale);
    EXPECT_EQ(s.dimScale, c.want.dimScale);
    EXPECT_EQ(s.layerGroupEnabled, c.want.layerGroupEnabled);
    EXPECT_EQ(s.subfigEnabled, c.want.subfigEnabled);
  }
  for (int look = 0; look <= 8; ++look) {
    int radio = -1, colour = -1;
    LookToControls(look, &radio, &colour);
    EXPECT_EQ(radio, std::min(look, 5));
    EXPECT_EQ(LookFromControls(radio, colour), look);
  }
}

TEST(OptionsSheet, LookAppliedAtOnceAndRestoredOnCancel) {
  test::TestApp();
  std::vector<int> looks;
  OptionsSheetHooks hooks;
  hooks.applyLook = [&](int look) { looks.push_back(look); };
  OptionsSheetValues v;
  v.look = 2;
  OnModal([](QDialog* d) {
    auto* tabs = d->findChild<QTabWidget*>();
    ASSERT_EQ(tabs->count(), 6);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("尺度"));
    EXPECT_EQ(tabs->tabText(5), QStringLiteral("その他"));
    auto* colour = Child<QComboBox>(d, 1225);
    EXPECT_FALSE(colour->isEnabled());
    Child<QRadioButton>(d, 1124)->click();  // Office 2007
    EXPECT_TRUE(colour->isEnabled());
    colour->setCurrentIndex(1);  // Black
    d->reject();
  });
  EXPECT_FALSE(RunOptionsSheet(v, false, hooks, nullptr));
  EXPECT_EQ(looks, (std::vector<int>{5, 6, 2}));
  EXPECT_EQ(v.look, 2);
}

TEST(OptionsSheet, OkReturnsChoices) {
  test::TestApp();
  OptionsSheetValues v;
  OnModal([](QDialog* d) {
    auto* combo = Child<QComboBox>(d, 1232);
    Child<QRadioButton>(d, 1120)->setChecked(true);  // layer-group calculation
    combo->setCurrentIndex(2);  // partial drawing only
    EXPECT_FALSE(d->findChildren<QRadioButton*>(QStringLiteral("1120"))[0]->isEnabled());
    d->findChildren<QRadioButton*>(QStringLiteral("1120"))[1]->setChecked(true);  // Shift
    Child<QCheckBox>(d, 1517)->setChecked(true);
    Child<QCheckBox>(d, 1574)->setChecked(false);
    Child<QCheckBox>(d, 1730)->setChecked(true);
    d->accept();
  });
  ASSERT_TRUE(RunOptionsSheet(v, false, {}, nullptr));
  EXPECT_EQ(v.writeScale, 2);
  EXPECT_EQ(v.dimScale, 2);
  EXPECT_EQ(v.seqKey, 4);
  EXPECT_TRUE(v.editLayer);
  EXPECT_FALSE(v.scrollBar);
  EXPECT_EQ(v.hitSave[1], 1);
  OnModal([](QDialog* d) {
    EXPECT_EQ(d->findChild<QTabWidget*>()->count(), 1);
    d->accept();
  });
  EXPECT_TRUE(RunOptionsSheet(v, true, {}, nullptr));
}

TEST(OptionsSheet, StartupEntryChangedOnceThroughTheTool) {
  test::TestApp();
  QTemporaryDir dir;
  const QString entry = dir.filePath("Halvion7.desktop");
  const QString log = dir.filePath("log");
  QFile(entry).open(QIODevice::WriteOnly);
  // A stand-in association tool: mode 0 writes or removes the entry.
  QFile tool(dir.filePath("Sarneth"));
  ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
  tool.write(QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\n"
                            "if [ \"$2\" = 1 ]; then : > '%2'; else rm -f '%2'; fi\n")
                 .arg(log, entry)
                 .toUtf8());
  tool.close();
  tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  bool running = true;
  int closed = 0, started = 0;
  OptionsOutside out;
  out.hasStartupShortcut = [&] { return QFile::exists(entry); };
  out.launcherRunning = [&] { return running; };
  out.closeLauncher = [&] {
    ++closed;
    running = false;
  };
  out.startLauncher = [&] { ++started; };
  out.runAssociationTool = [&](const QStringList& p) { return ExtRunAssociationTool(p, dir.path()); };
  AppSettings s;
  OptionsSheetValues v = OptionsFromSettings(s, 1, true, QFile::exists(entry));
  EXPECT_TRUE(v.startup);
  v.startup = false;
  v.scrollBar = s.displays.Scroll_Bar == 0;
  EXPECT_TRUE(StoreOptions(v, s, out));
  EXPECT_FALSE(StoreOptions(v, s, out));  // confirmed again: nothing changes
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(started, 0);
  EXPECT_EQ(s.displays.Startup, 0);
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "0 0\n");
  EXPECT_FALSE(QFile::exists(entry));
}

}  // namespace
}  // namespace tv
