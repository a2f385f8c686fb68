// Logic of the shell that needs no window: command line, folders, pane hit
// test and click table, anchor placement, pop-up placement, splash picture
// fit, font choice, colour helper.
#include <gtest/gtest.h>

#include <QRect>

#include <string>
#include <vector>

#include "cad/shell/frame/app_folders.h"
#include "cad/shell/frame/command_line.h"
#include "cad/shell/widgets/dialog_base.h"
#include "cad/shell/frame/menu_bar.h"
#include "cad/shell/frame/splash_wnd.h"
#include "cad/shell/frame/status_bar.h"
#include "cad/shell/frame/ui_font.h"

namespace tv {
namespace {

TEST(CommandLine, Switches) {
  struct Case {
    std::vector<std::string> args;
    int shell;
    std::string file;
    int dxf, dwg;
    bool splash, embedded, automated;
  };
  // The two format flags are not exclusive: "-dwg" expects both dxf and dwg at 1, while "-dxf"
  // leaves dwg at 0. An unknown switch such as "-DXF" does not stop the file after it from being
  // opened.
  const Case cases[] = {
      {{}, CCommandLineInfoX::FileNew, "", 0, 0, true, false, false},
      {{"/tmp/a.tvd"}, CCommandLineInfoX::FileOpen, "/tmp/a.tvd", 0, 0, true, false, false},
      {{"-dxf", "/tmp/a.dxf"}, CCommandLineInfoX::FileOpen, "/tmp/a.dxf", 1, 0, true, false, false},
      {{"-dwg", "/tmp/b.dxf"}, CCommandLineInfoX::FileOpen, "/tmp/b.dxf", 1, 1, true, false, false},
      // The program's own switches are case-sensitive.
      {{"-DXF", "/tmp/a.dxf"}, CCommandLineInfoX::FileOpen, "/tmp/a.dxf", 0, 0, true, false, false},
      // The framework's switches are not.
      {{"-embedding"}, CCommandLineInfoX::FileNew, "", 0, 0, false, true, false},
      {{"--Automation"}, CCommandLineInfoX::FileNew, "", 0, 0, false, false, true},
      {{"-Unregister"}, CCommandLineInfoX::AppUnregister, "", 0, 0, true, false, false},
      {{"-p", "/tmp/a.tvd"}, CCommandLineInfoX::FilePrint, "/tmp/a.tvd", 0, 0, true, false, false},
  };
  for (const Case& c : cases) {
    // A fresh object per row, so that no switch or file name carries over from the row before.
    CCommandLineInfoX info;
    info.Parse(c.args);
    // The first argument labels a failure; the row without arguments has none to index.
    const std::string where = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(info.m_nShellCommand, c.shell) << where;
    EXPECT_EQ(info.m_strFileName, c.file) << where;
    EXPECT_EQ(info.dxf, c.dxf) << where;
    EXPECT_EQ(info.dwg, c.dwg) << where;
    EXPECT_EQ(info.m_bShowSplash, c.splash) << where;
    EXPECT_EQ(info.m_bRunEmbedded, c.embedded) << where;
    EXPECT_EQ(info.m_bRunAutomated, c.automated) << where;
  }
}

TEST(CommandLine, PrintToTakesPrinterDriverPort) {
  CCommandLineInfoX info;
  // The four arguments after "-pt" are taken by position: file, printer, driver, port.
  info.Parse({"-pt", "/tmp/a.tvd", "lp0", "drv", "port"});
  EXPECT_EQ(info.m_nShellCommand, CCommandLineInfoX::FilePrintTo);
  EXPECT_EQ(info.m_strFileName, "/tmp/a.tvd");
  EXPECT_EQ(info.m_strPrinterName, "lp0");
  EXPECT_EQ(info.m_strDriverName, "drv");
  EXPECT_EQ(info.m_strPortName, "port");
  CCommandLineInfoX t;
  t.Parse({"--startup-time", "--quit-after-start"});
  EXPECT_TRUE(t.startupTime);
  EXPECT_TRUE(t.quitAfterStart);
  // Neither long switch names a file, so the command stays at FileNew.
  EXPECT_EQ(t.m_nShellCommand, CCommandLineInfoX::FileNew);
}

TEST(AppFolders, InstalledAndPortable) {
  // The backup folder is built from the second argument and the temporary paths from the third.
  // The others come from the program's path: "/usr/lib/cw/bin/Tevara7" gives "/usr/lib/cw" as the
  // install folder, one level above "bin".
  const AppFolders inst =
      ComputeAppFolders("/usr/lib/cw/bin/Tevara7", "/home/u/.local/share", "/run/user/7/CW");
  EXPECT_TRUE(inst.installed);
  // This path ends in a slash but tempFolder does not, which matters to code that appends a file
  // name.
  EXPECT_EQ(inst.backupFolder, "/home/u/.local/share/Calderwyn/Tevara7/");
  EXPECT_EQ(inst.tempFolder, "/run/user/7/CW/Tevara7");
  EXPECT_EQ(inst.copyBufferPath, "/run/user/7/CW/Tevara7/_copys_.pt");
  EXPECT_EQ(inst.scratchFilePath, "/run/user/7/CW/Tevara7/_temp_.tmp");
  EXPECT_EQ(inst.helpFilePath, "/usr/lib/cw/bin/Mirtel.chm");
  EXPECT_EQ(inst.lumenoPath, "/usr/lib/cw/bin/Lumeno7");
  EXPECT_EQ(inst.kanjiTablePath, "/usr/lib/cw/Standard/Kanji.stk");
  // The shipped data ("File/Word.txt") lies in the install folder.
  EXPECT_EQ(inst.dataFolder, std::filesystem::path("/usr/lib/cw"));

  const AppFolders port = ComputeAppFolders("/home/u/cw/bin/Tevara7", "/d", "/c");
  EXPECT_FALSE(port.installed);
  // The automatic copies are the user's data, wherever the program lies.
  EXPECT_EQ(port.backupFolder, "/d/Calderwyn/Tevara7/");
  // Without a data folder the result is empty, not a path that starts at the root.
  EXPECT_EQ(ComputeAppFolders("/home/u/cw/bin/Tevara7", "", "/c").backupFolder, "");
  // Portable copies keep their temporary files in the private folder too.
  EXPECT_EQ(port.tempFolder, "/c/Tevara7");
  EXPECT_EQ(port.dataFolder, std::filesystem::path("/home/u/cw"));

  // The prefix has to match whole path parts from the start: "/usrlocal" merely begins with the
  // letters of "/usr", and "/home/usr" has "usr" in the wrong place.
  EXPECT_TRUE(IsUnderSystemPrefix("/opt/cw"));
  EXPECT_FALSE(IsUnderSystemPrefix("/usrlocal/cw"));
  EXPECT_FALSE(IsUnderSystemPrefix("/home/usr"));
}

TEST(StatusBar, PaneHitTest) {
  // Three panes side by side.
  const std::vector<QRect> rects = {QRect(0, 0, 100, 20), QRect(102, 0, 50, 20),
                                    QRect(154, 0, 40, 20)};
  struct Case {
    QPoint p;
    // Panes with an index below this cannot be hit; the point then counts as a miss.
    int lowest;
    int hit;
  };
  // QRect(0, 0, 100, 20) covers x from 0 to 99 and the next pane starts at 102, so x = 101 belongs
  // to neither. The last pane ends at 193, yet x = 300 still hits it.
  const Case cases[] = {
      {{10, 5}, 0, 0},  {{120, 5}, 0, 1},  {{101, 5}, 0, -1},  // between panes
      {{160, 5}, 0, 2}, {{300, 5}, 0, 2},  // the last pane reaches to the right
      {{10, 5}, 2, -1}, {{120, 5}, 2, -1}, {{160, 5}, 2, 2},  // right button: from pane 2
  };
  for (const Case& c : cases)
    EXPECT_EQ(PaneHitTest(rects, c.p, c.lowest), c.hit) << c.p.x() << " lowest " << c.lowest;
  // With no panes there is no last one to extend to the right, so the result is -1.
  EXPECT_EQ(PaneHitTest({}, QPoint(1, 1), 0), -1);
}

TEST(StatusBar, ClickTable) {
  using K = StatusClickAction;
  struct Case {
    unsigned pane;
    bool right, icon, unit;
    K::Kind kind;
    unsigned id;
  };
  // The same pane can act differently by button, icon and unit. A left click on pane 107 gives
  // 33394 on the icon and 33213 beside it. Pane 114 opens menu 277 on a left click when unit is
  // false, but runs 32913 when it is true. Rows of kind None or NoteMessage expect id 0.
  const Case cases[] = {
      {0, false, false, true, K::Command, 57670},   {0, true, false, true, K::None, 0},
      {106, false, true, true, K::NoteMessage, 0},  {106, true, true, true, K::None, 0},
      {107, false, true, true, K::Command, 33394},  {107, false, false, true, K::Command, 33213},
      {107, true, true, true, K::Menu, 291},        {107, true, false, true, K::Command, 33100},
      {108, true, true, true, K::Menu, 290},        {109, true, true, true, K::Menu, 292},
      {110, false, false, true, K::Command, 32912}, {111, true, false, true, K::None, 0},
      {112, true, false, true, K::Command, 32981},  {113, true, true, true, K::Command, 33385},
      {114, false, false, false, K::Menu, 277},     {114, false, false, true, K::Command, 32913},
      {114, true, false, true, K::Command, 33367},  {115, false, true, true, K::Command, 32798},
      {115, false, false, true, K::Command, 32777}, {115, true, false, true, K::Command, 32798},
  };
  for (const Case& c : cases) {
    const K a = StatusPaneAction(c.pane, c.right, c.icon, c.unit);
    EXPECT_EQ(a.kind, c.kind) << c.pane << " right " << c.right << " icon " << c.icon;
    EXPECT_EQ(a.id, c.id) << c.pane << " right " << c.right << " icon " << c.icon;
  }
}

TEST(Dialogs, AnchorClamp) {
  // These edges are left + width and top + height; QRect::right() and bottom() would return one
  // less, 499 and 399.
  const QRect anchor(100, 100, 400, 300);  // right 500, bottom 400
  struct Case {
    QPoint p;
    QSize dlg;
    QPoint expect;
  };
  // The right and bottom limits win over the left and top ones. A dialog of 80 at y = 390 would
  // end at 470, so it moves to 400 - 80 = 320. One of 600 by 500 lands at 500 - 600 = -100 and 400
  // - 500 = -100 and is not pushed back to 100.
  const Case cases[] = {
      {{200, 150}, {100, 80}, {200, 150}},
      {{50, 50}, {100, 80}, {100, 100}},
      // 3 pixels left of the right edge: flush right.
      {{497 + 5, 150}, {100, 80}, {400, 150}},
      {{200, 390}, {100, 80}, {200, 320}},
      // Larger than the anchor: aligned to the bottom and right edges.
      {{50, 50}, {600, 500}, {-100, -100}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClampToAnchor(c.p, c.dlg, anchor), c.expect) << c.p.x() << "," << c.p.y();
}

TEST(Menus, BottomPopupPlacement) {
  // The given point is where the menu's lower edge goes: 700 - 200 = 500. Pushed left, x becomes
  // 1280 - 150 - 1 = 1129, one pixel short of the screen width.
  EXPECT_EQ(CBottomPopupMenu::PlaceAbove(QPoint(100, 700), QSize(150, 200), 1280),
            QPoint(100, 500));
  // Near the right edge the menu is pushed left.
  EXPECT_EQ(CBottomPopupMenu::PlaceAbove(QPoint(1200, 700), QSize(150, 200), 1280),
            QPoint(1129, 500));
}

TEST(Splash, PictureFit) {
  // A picture 2 pixels off the wanted width is kept, one 3 pixels off is scaled. The height
  // follows the width and drops its fraction: 100 * 400 / 397 is 100.7, hence 100.
  EXPECT_EQ(CSplashWnd::FitPicture(QSize(200, 100), 400), QSize(400, 200));
  EXPECT_EQ(CSplashWnd::FitPicture(QSize(398, 100), 400), QSize(398, 100));
  EXPECT_EQ(CSplashWnd::FitPicture(QSize(397, 100), 400), QSize(400, 100));
}

TEST(UiFont, Choice) {
  auto with = [](std::vector<std::string> present) {
    // The list is captured by value because the outer parameter is gone by the time the returned
    // predicate is called.
    return [present](std::string_view f) {
      for (const std::string& p : present)
        if (p == f) return true;
      return false;
    };
  };
  struct Case {
    std::vector<std::string> present;
    std::string dialog, list;
  };
  // Dialog and list faces are chosen separately, each with its own fallback: "IPAPGothic" alone
  // serves the dialog while the list falls back to "Fix".
  const Case cases[] = {
      {{}, "Gen", "Fix"},
      {{"MeiryoKe_UIGothic"}, "MeiryoKe_UIGothic", "Fix"},
      {{"MeiryoKe_UIGothic", "MeiryoKe_Gothic"}, "MeiryoKe_UIGothic", "MeiryoKe_Gothic"},
      {{"IPAGothic", "IPAPGothic"}, "IPAGothic", "IPAGothic"},
      {{"IPAPGothic"}, "IPAPGothic", "Fix"},
      {{"Noto Sans CJK JP", "Noto Sans Mono CJK JP"}, "Noto Sans CJK JP", "Noto Sans Mono CJK JP"},
  };
  for (const Case& c : cases) {
    const UiFontChoice ch = ChooseUiFontFaces(with(c.present), "Gen", "Fix");
    EXPECT_EQ(ch.dialogFace, c.dialog);
    EXPECT_EQ(ch.listFace, c.list);
  }
}

TEST(UiFont, ColorLightenAndFontRecords) {
  // The amount is added to each colour byte by itself: 16 is 0x10, so 0x10, 0x20, 0x30 become
  // 0x20, 0x30, 0x40. A byte that would pass 0xFF stops there, as 0xF0 + 32 does, and does not
  // carry into its neighbour.
  EXPECT_EQ(ColorLighten(0x102030, 16), 0x203040u);
  EXPECT_EQ(ColorLighten(0xF0F0F0, 32), 0xFFFFFFu);
  LOGFONTA f;
  // Set beforehand so that the check for 0 below proves the call clears old contents.
  f.lfItalic = 1;
  GdiInitArialLogFont(&f, -12, 700);
  EXPECT_EQ(f.lfHeight, -12);
  EXPECT_EQ(f.lfWeight, 700);
  EXPECT_EQ(f.lfPitchAndFamily, 0x20);
  EXPECT_EQ(f.lfItalic, 0);
  EXPECT_STREQ(f.lfFaceName, "Arial");
}

}  // namespace
}  // namespace tv
