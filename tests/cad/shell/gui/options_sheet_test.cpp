// The options sheet: the scale page's rule, the look controls, the sheet
// offscreen (a look applied at once and restored on Cancel, OK returning
// the choices) and storing the options with a stand-in association tool.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QSpinBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <vector>

#include "cad/shell/dialogs/file_ext_dlg.h"
#include "cad/shell/dialogs/options_sheet.h"
#include "cad/shell/dialogs/view_settings_dlgs.h"
#include "platform/profile.h"
#include "cad/shell/frame/options_wiring.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/tools/external/ext_helpers.h"
#include "gui_test_util.h"

namespace tv {
namespace {

// Runs f on the modal dialog once it shows.
void OnModal(std::function<void(QDialog*)> f) {
  // The zero timer fires only once an event loop runs, so OnModal has to be called before the
  // blocking call that opens the dialog. f is captured by copy because OnModal has returned by
  // then.
  QTimer::singleShot(0, [f] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    f(d);
  });
}

// Controls are found by their numeric id, which is stored as the object name. The search goes
// through all descendants, so where an id is used on more than one page, as 1120 is, the caller
// passes the page and not the dialog.
template <class T>
T* Child(QWidget* w, int id) {
  return w->findChild<T*>(QString::number(id));
}

TEST(OptionsSheet, ScaleRule) {
  struct Case {
    int writeScale, dimScale;
    ScalePageState want;
  };
  // With writeScale 0 both groups stay enabled and dimScale is kept. With 1 or 2 one group is
  // disabled, and a dimScale that points into it moves to the other: (1, 2) gives 1 and (2, 1)
  // gives 2. A dimScale of 0 is kept in the rows that have it.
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
  // Looks 5 to 8 share radio 5 and differ only in the colour, so look 6 becomes radio 5 with a
  // colour, and both are needed to get 6 back. Starting from -1 makes an output that was not
  // written fail.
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
  // Records each look in the order it is applied, so the test can check the sequence as well as
  // the final state.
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
    // Radio 5 with the first colour is look 5. Choosing it also enables the colour box, which is
    // disabled for look 2.
    Child<QRadioButton>(d, 1124)->click();  // Office 2007
    EXPECT_TRUE(colour->isEnabled());
    colour->setCurrentIndex(1);  // Black
    d->reject();
  });
  EXPECT_FALSE(RunOptionsSheet(v, false, hooks, nullptr));
  // 5 comes from the radio button, 6 from the colour and the final 2 from Cancel, which applies
  // the opening look again.
  EXPECT_EQ(looks, (std::vector<int>{5, 6, 2}));
  EXPECT_EQ(v.look, 2);
}

TEST(OptionsSheet, OkReturnsChoices) {
  test::TestApp();
  OptionsSheetValues v;
  OnModal([](QDialog* d) {
    auto* tabs = d->findChild<QTabWidget*>();
    QWidget* scale = tabs->widget(0);
    auto* combo = Child<QComboBox>(scale, 1232);
    // The order matters: the layer-group choice is made while its group is still enabled, so the
    // combo change below has to move the check to 1121. This is the (2, 1) row of the scale rule,
    // seen through the controls.
    Child<QRadioButton>(scale, 1120)->setChecked(true);  // layer-group calculation
    combo->setCurrentIndex(2);  // partial drawing only
    EXPECT_FALSE(Child<QRadioButton>(scale, 1120)->isEnabled());
    EXPECT_TRUE(Child<QRadioButton>(scale, 1121)->isChecked());
    Child<QRadioButton>(tabs->widget(2), 1120)->setChecked(true);  // Shift
    Child<QCheckBox>(d, 1517)->setChecked(true);
    Child<QCheckBox>(d, 1574)->setChecked(false);
    Child<QCheckBox>(tabs->widget(5), 1730)->setChecked(true);
    d->accept();
  });
  // The values are checked only after OK, since v is the caller's copy and receives the choices
  // when the sheet returns true.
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
  // With true as the second argument the same sheet opens with a single tab.
  EXPECT_TRUE(RunOptionsSheet(v, true, {}, nullptr));
}

TEST(OptionsSheet, StartupEntryChangedOnceThroughTheTool) {
  test::TestApp();
  QTemporaryDir dir;
  const QString entry = dir.filePath("Halvion7.desktop");
  const QString log = dir.filePath("log");
  // Opening a temporary QFile for writing creates the empty entry, and the file is closed again at
  // the end of the statement.
  QFile(entry).open(QIODevice::WriteOnly);
  // A stand-in association tool: mode 0 writes or removes the entry.
  QFile tool(dir.filePath("Sarneth"));
  ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
  // The script logs its arguments as one line per run, then creates the entry if the second
  // argument is 1 and removes it otherwise. The log therefore shows both how often the tool ran
  // and with what.
  tool.write(QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\n"
                            "if [ \"$2\" = 1 ]; then : > '%2'; else rm -f '%2'; fi\n")
                 .arg(log, entry)
                 .toUtf8());
  // The script must be flushed and closed before it is run, and it needs the execute permission
  // set below.
  tool.close();
  tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  bool running = true;
  int closed = 0, started = 0;
  OptionsOutside out;
  out.hasStartupShortcut = [&] { return QFile::exists(entry); };
  out.launcherRunning = [&] { return running; };
  // Clearing running lets a later launcherRunning call see the launcher as gone, so a second close
  // would show up in the counter.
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
  // The negation makes the scroll bar differ from the stored setting whatever its default is, so
  // the first store has a real change to save.
  v.scrollBar = s.displays.Scroll_Bar == 0;
  EXPECT_TRUE(StoreOptions(v, s, out));
  EXPECT_FALSE(StoreOptions(v, s, out));  // confirmed again: nothing changes
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(started, 0);
  EXPECT_EQ(s.displays.Startup, 0);
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // One line after two stores proves that the tool ran once, with 0 as its second argument, which
  // removes the entry.
  EXPECT_EQ(f.readAll(), "0 0\n");
  EXPECT_FALSE(QFile::exists(entry));
}

}  // namespace
}  // namespace tv

// ---- view and input dialogs ------------------------------------------------------------------

namespace tv {
namespace {

TEST(ViewInputDialogs, MouseLengthsAndLabels) {
  // The limit is 2000. 0 accepts the lengths, and any other result is the number of the refused
  // field: 1270 for plus, 1208 for cross, 1207 for zoom. Each refused row has one bad value, such
  // as plus 5 where 6 passes, or cross 19 where 20 passes.
  const struct {
    int plus, cross, zoom, want;
  } cases[] = {{6, 20, 5, 0},         {5, 20, 5, 1270},   {2001, 36, 30, 1270}, {60, 19, 30, 1208},
               {60, 2001, 30, 1208}, {60, 36, 401, 1207}, {2000, 2000, 400, 0}};
  for (const auto& c : cases) EXPECT_EQ(CheckMouseLengths(c.plus, c.cross, c.zoom, 2000), c.want);
  EXPECT_STREQ(MouseDragLabel(false, 1), "左ﾎﾞﾀﾝ右上(&R):");
  EXPECT_STREQ(MouseDragLabel(true, 2), "両ﾎﾞﾀﾝ右下(&S):");
}

TEST(ViewInputDialogs, MouseDialogRefusesAndStoresHalves) {
  test::TestApp();
  AppSettings s;
  int beeps = 0;
  MouseDialogEnv env;
  // The limit applies to the full length typed in the field, so 4001 is refused. The setting holds
  // half the length: 6 is stored as 3.
  env.most = 2000;
  env.beep = [&] { ++beeps; };
  OnModal([](QDialog* d) {
    auto* plus = Child<QSpinBox>(d, 1270);
    plus->setValue(4001);
    d->accept();
    EXPECT_TRUE(d->isVisible());  // refused, kept open
    plus->setValue(6);
    // click() is used so that the dialog reacts as it does to a user: the mode change disables
    // combo 1376 and rewrites the drag label.
    Child<QRadioButton>(d, 1799)->click();  // left-button mode
    EXPECT_FALSE(Child<QComboBox>(d, 1376)->isEnabled());
    EXPECT_EQ(d->findChild<QLabel*>("label1615")->text(), QStringLiteral("左ﾎﾞﾀﾝ右上(&R):"));
    Child<QComboBox>(d, 1214)->setCurrentIndex(1);
    d->accept();
  });
  ASSERT_TRUE(RunMouseSettingsDialog(s, env, nullptr));
  // Only the first accept is refused, so there is exactly one beep.
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(s.displays.Cursor_Length, 3);
  EXPECT_EQ(s.displays.Both_Button, 0);
  EXPECT_EQ(s.displays.Drag_Angle, 10);
}

TEST(ViewInputDialogs, FigureDisplayOffsetsAndDrag) {
  test::TestApp();
  AppSettings s;
  s.displays.Text_Clean = 1;
  // The offset is loaded because Text_Clean is on. Clearing the check box disables the field and
  // sets it to 0, and that 0 is what OK stores.
  s.displays.Text_Clean_Offset[0] = 1.5;
  ViewRunValues run;
  ViewPrimitiveChanges changes;
  OnModal([](QDialog* d) {
    auto* up = Child<QDoubleSpinBox>(d, 1292);
    EXPECT_TRUE(up->isEnabled());
    EXPECT_DOUBLE_EQ(up->value(), 1.5);
    Child<QCheckBox>(d, 1455)->setChecked(false);
    EXPECT_FALSE(up->isEnabled());
    EXPECT_DOUBLE_EQ(up->value(), 0);
    // toggle() leaves the box different from how it opened, whatever its starting state, so there
    // is a change to report.
    Child<QCheckBox>(d, 1637)->toggle();
    Child<QCheckBox>(d, 1329)->setChecked(false);
    Child<QComboBox>(d, 1694)->setCurrentIndex(2);
    d->accept();
  });
  // Results go to three places: lasting settings to s, values of the running view to run, and
  // flags for what was altered to changes.
  ASSERT_TRUE(RunViewPrimitiveDialog(s, run, nullptr, &changes));
  EXPECT_EQ(s.displays.Text_Clean, 0);
  EXPECT_DOUBLE_EQ(s.displays.Text_Clean_Offset[0], 0);
  EXPECT_TRUE(changes.textWidths);
  EXPECT_FALSE(changes.referWide);
  EXPECT_FALSE(run.hatches);
  EXPECT_EQ(run.textMode, 2);
  // The drag dialog keeps its values however it closes.
  OnModal([](QDialog* d) {
    Child<QComboBox>(d, 1229)->setCurrentIndex(3);
    d->reject();
  });
  RunDragSettingsDialog(s, nullptr);
  EXPECT_EQ(s.displays.Line_Drag, 3);
}

// ---- file association ------------------------------------------------------------------------

struct XdgHome {
  // Members are destroyed after the destructor body, so the variables are unset before the folder
  // they point to is deleted.
  QTemporaryDir dir;
  XdgHome() {
    // Child processes inherit these variables, so the association tool and xdg-mime work in the
    // temporary folder and leave the user's own associations alone. An XdgHome must exist before
    // either of them is started.
    qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    qputenv("XDG_CONFIG_DIRS", dir.filePath("etc").toUtf8());
    QDir().mkpath(dir.filePath("data/applications"));
    QDir().mkpath(dir.filePath("config"));
  }
  ~XdgHome() {
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CONFIG_DIRS");
  }
};

// Asks the desktop's own tool, as a check independent of the program's lookup. The result is empty
// if no default is set or xdg-mime cannot be started, and the trailing newline is trimmed.
QString XdgMimeDefault(const QString& type) {
  QProcess p;
  p.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
  p.waitForFinished(10000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(FileAssociation, AssociateAndRemoveWithTheTool) {
  const QString toolDir = QString::fromUtf8(CW_BINARY_DIR) + QStringLiteral("/bin");
  if (!QFileInfo::exists(toolDir + "/Sarneth")) GTEST_SKIP() << "no association tool built";
  test::TestApp();
  XdgHome xdg;
  std::vector<std::string> messages;
  FileExtHooks h;
  h.runTool = [&](const QStringList& p) { return ExtRunAssociationTool(p, toolDir); };
  h.message = [&](const std::string& m) { messages.push_back(m); };
  int asked = 0;
  // Answers No and counts the questions. The total of 1 at the end shows that the first
  // association, made with -1, asked nothing.
  h.ask = [&](const std::string& q) {
    EXPECT_EQ(q, "他のプログラムに関連付けされていますが、変更しますか？");
    ++asked;
    return false;
  };
  const FileExtEntry dxf = FileExtEntries(false)[0];
  ASSERT_EQ(dxf.ext, "DXF");
  // State 1 means that this program opens the extension. It is checked before, after associating
  // and after removing, so the test does not depend on an earlier association.
  EXPECT_NE(FindFileExtOpener("DXF").state, 1);
  ASSERT_TRUE(AssociateFileExt(dxf, "", -1, h));
  EXPECT_EQ(XdgMimeDefault("image/vnd.dxf"), QStringLiteral("calderwyn-tevara7.desktop"));
  EXPECT_EQ(FindFileExtOpener("DXF").state, 1);
  ASSERT_TRUE(RemoveFileExt(dxf, h));
  EXPECT_NE(XdgMimeDefault("image/vnd.dxf"), QStringLiteral("calderwyn-tevara7.desktop"));
  EXPECT_NE(FindFileExtOpener("DXF").state, 1);
  EXPECT_TRUE(messages.empty());
  // Owned by another program: the question, and No changes nothing.
  EXPECT_FALSE(AssociateFileExt(dxf, "", 0, h));
  EXPECT_EQ(asked, 1);
  // A failing tool reports with the extension.
  FileExtHooks failing = h;
  // The copy keeps the message hook, which still writes to the same vector. Only the tool is
  // replaced.
  failing.runTool = [](const QStringList&) { return false; };
  EXPECT_FALSE(RemoveFileExt(FileExtEntries(false)[1], failing));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "拡張子SFCの関連付け削除に失敗しました。");
}

TEST(FileAssociation, AfterSaveSettings) {
  QTemporaryDir dir;
  cw::Profile profile("Tevara7", dir.path().toStdString());
  std::vector<std::string> messages;
  FileExtHooks h;
  h.message = [&](const std::string& m) { messages.push_back(m); };
  EXPECT_FALSE(ApplyAfterSave(profile, "pdf", 2, dir.filePath("missing").toStdString(), h));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "指定したプログラムが見つかりません。");
  // The default -5 comes back only if the key is absent, so a refused program leaves the profile
  // unwritten.
  EXPECT_EQ(profile.GetInt("Relation", "pdf", -5), -5);
  EXPECT_TRUE(ApplyAfterSave(profile, "pdf", 2, "/bin/sh", h));
  EXPECT_EQ(profile.GetInt("Relation", "pdf", 0), 2);
  EXPECT_EQ(profile.GetString("Relation", "pdf.Open"), "/bin/sh");
  // Storing 0 with an empty path removes the program entry, which is why the default "none" is
  // returned below.
  EXPECT_TRUE(ApplyAfterSave(profile, "pdf", 0, "", h));
  EXPECT_EQ(profile.GetString("Relation", "pdf.Open", "none"), "none");
  const auto list = FileExtEntries(true);
  ASSERT_EQ(list.size(), 13u);
  EXPECT_EQ(list[5].ext, "dwg");
  EXPECT_EQ(FileExtEntries(false)[4].icon, 8);
}

}  // namespace
}  // namespace tv
