// The hyperlink commands and the network tools in the running program: the
// link dialog, 33361 and its browse mode through the router with the option
// bar's counts, FTP open (33259) showing its dialog and the update check
// wired into the about box.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "cad/commands/hyperlink_commands.h"
#include "cad/engine/display_state.h"
#include "cad/engine/option_bar_model.h"
#include "cad/res/ids/command_ids.h"
#include "cad/shell/dialogs/link_dlg.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/file_commands.h"
#include "cad/shell/frame/help.h"
#include "cad/shell/frame/hyperlink_wiring.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/view/draw_view.h"
#include "cad/tools/external/ext_web_hook.h"
#include "cad/tools/network/ftp_dialogs.h"

#include <fstream>
#include "gui_test_util.h"
#include "tests/support/test_support.h"
#include "platform/cp932.h"

namespace tv::test {
namespace {

// Shows the link dialog alone and then starts the whole program, sending commands through its
// router as a menu would. The program tests read the results from the draw session, the option
// bar, the profile and the document. Dialogs that would block are rejected by a timer or replaced
// by a recorder, and each program start gets a fresh folder so that saved settings do not carry
// over.
TEST(LinkDialog, CountsMenuBrowseAndOk) {
  TestApp();
  CLinkDlgData data;
  data.parts = 2;
  data.groups = 1;
  data.link = "abc";
  CLinkDlg dlg(data);
  dlg.chooseFile = [] { return QStringLiteral("/home/u/図面.tvd"); };
  dlg.show();
  QApplication::processEvents();
  auto* counts = dlg.findChild<QLabel*>(QStringLiteral("1027"));
  auto* link = dlg.findChild<QLineEdit*>(QStringLiteral("1053"));
  ASSERT_TRUE(counts && link);
  EXPECT_EQ(counts->text(), QStringLiteral("2 部品, 1 ｸﾞﾙｰﾌﾟ"));
  EXPECT_EQ(link->text(), "abc");
  EXPECT_EQ(link->cursorPosition(), 3);
  dlg.OnLinkMenu(1028);
  // The menu entry inserts its prefix at the cursor, which stands after the three letters of the
  // existing link.
  EXPECT_EQ(link->text(), "abcftp://");
  dlg.OnBrowse();
  // A chosen file replaces the whole text, unlike the menu entry above.
  EXPECT_EQ(link->text(), QStringLiteral("/home/u/図面.tvd"));
  dlg.accept();
  // Accepting writes the text back into the caller's data, converted to CP932.
  EXPECT_EQ(cw::Cp932ToUtf8(data.link), "/home/u/図面.tvd");
}

TEST(HyperlinkInTheProgram, SetModeThenBrowseModeThroughTheRouter) {
  auto app = StartApp(FreshFolder("hyperlink-frame"));
  auto* view = dynamic_cast<CDrawView*>(app->MainFrame()->DrawView());
  ASSERT_NE(view, nullptr);
  DrawSession& s = view->Session();
  ASSERT_NE(SessionHyperlinks(s), nullptr);
  OptionBarModel& bar = app->MainFrame()->OptionBar();

  const tagBLINE l{{0, 0}, {100, 0}};
  const int part = s.doc.NewNamedPart("door", nullptr, "http://www.example.jp/door.htm");
  s.doc.AppendLineGeom(&l, -part);
  // The mode in the option bar decides what the same command does: 0 edits links, 1 further down
  // turns it into the browse command.
  bar.values.nLinkMode = 0;
  ASSERT_TRUE(app->Router().Send(ID_HYPERLINK));
  EXPECT_EQ(s.engine.nCommand, ID_HYPERLINK);
  ASSERT_EQ(bar.Template(), kLinkOptionStrip);
  ASSERT_TRUE(bar.Find(kLinkCountsText));
  EXPECT_EQ(cw::Cp932ToUtf8(bar.Find(kLinkCountsText)->caption), "部品=1, グループ=0, 文字=0");
  EXPECT_TRUE(bar.Find(kLinkBrowseButton)->enabled);
  app->Router().Send(32830);

  bar.values.nLinkMode = 1;
  ASSERT_TRUE(app->Router().Send(ID_HYPERLINK));
  EXPECT_EQ(s.engine.nCommand, ID_OPEN_HYPERLINK);
  EXPECT_EQ(s.settings.display.bLinkMode, 1);
  // The point lies in the middle of the line from (0, 0) to (100, 0), so the link of the part it
  // belongs to is found.
  TrackHyperlinkCursor(s, {50, 0});
  EXPECT_EQ(SessionHyperlinks(s)->LinkTarget(), "http://www.example.jp/door.htm");
  app->Router().Send(32830);
  // Leaving the command also switches the link mode in the display settings off again.
  EXPECT_EQ(s.settings.display.bLinkMode, 0);
}

TEST(NetworkInTheProgram, FtpOpenShowsItsDialogAndTheHooksAreSet) {
  auto app = StartApp(FreshFolder("network-frame"));
  EXPECT_TRUE(static_cast<bool>(Help().checkForUpdate));
  EXPECT_TRUE(static_cast<bool>(cw::ext::WebRunner()));
  QString title;
  // Queued before the command is sent, because Send does not return until the modal dialog has
  // been closed.
  QTimer::singleShot(0, [&title] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    title = w->windowTitle();
    EXPECT_EQ(w->objectName(), "595");
    static_cast<QDialog*>(w)->reject();
  });
  EXPECT_TRUE(app->Router().Send(33259));
  EXPECT_EQ(title, QStringLiteral("FTPサイトから開く"));
  app->Profile().Reload();
  // The default of -1 tells a missing entry from a stored 0, and the reload makes sure that the
  // value comes from the saved profile.
  EXPECT_EQ(app->Profile().GetInt("FTP", "Active", -1), 0);
}

TEST(NetworkInTheProgram, FetchedDxfOpensUntitledAndModified) {
  const auto folder = FreshFolder("ftp-fetched");
  auto app = StartApp(folder / "profile");
  auto* view = dynamic_cast<CDrawView*>(app->MainFrame()->DrawView());
  ASSERT_NE(view, nullptr);
  const std::string fetched = (folder / "__ftp__.dxf").string();
  {
    std::ofstream out(fetched);
    // A minimal DXF with a single line from (0, 0) to (100, 50) on layer 0. The block closes the
    // stream before the file is opened.
    out << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n100\n21\n50\n"
           "0\nENDSEC\n0\nEOF\n";
  }
  FileCommands* files = app->MainFrame()->Files();
  bool fileNew = false;
  net::OpenFetchedDrawing(
      fetched, "plan.dxf",
      [files](const std::string& path, const std::string& title) {
        return files->OpenAsUntitled(path, title);
      },
      [&fileNew] { fileNew = true; });
  // The second callback would start a new drawing. It must not run when opening has succeeded.
  EXPECT_FALSE(fileNew);
  const CDrawDoc& doc = view->Session().doc;
  EXPECT_EQ(doc.GetTitle(), "plan.dxf");
  EXPECT_TRUE(doc.GetPathName().empty());
  // With no path and the modified mark set, the fetched drawing counts as unsaved. That matters
  // because the temporary file is deleted after loading.
  EXPECT_TRUE(doc.IsModified());
  EXPECT_FALSE(std::filesystem::exists(fetched));
  EXPECT_EQ(app->MainFrame()->windowTitle(), QStringLiteral("plan.dxf - Tevara7"));

  // Save As starts in the user's documents folder, not in the root (no
  // drawing folder is known yet).
  struct Recorder : FileDialogUi {
    std::vector<FileDialogSetup> shown;
    // Keeps the setup it was given and returns an empty result, which counts as a cancelled
    // dialog, so Save As reports false.
    FileDialogResult Run(const FileDialogSetup& setup) override {
      shown.push_back(setup);
      return {};  // cancelled
    }
  } ui;
  std::filesystem::create_directories(folder / "home" / "Documents");
  // Points the home folder into the test folder, so that the expected documents folder does not
  // depend on the user running the test.
  cw::test::ScopedEnv home("HOME", (folder / "home").c_str());
  cw::test::ScopedEnv config("XDG_CONFIG_HOME", (folder / "xdg").c_str());
  // A remembered drawing folder would be used as the start folder, so it is emptied to reach the
  // fallback.
  app->Settings().values.folder.tvd.clear();
  files->dialogUi = &ui;
  EXPECT_FALSE(files->OnFileSaveAs());
  // The recorder is a local object that goes before the program does, so the pointer to it must
  // not stay behind.
  files->dialogUi = nullptr;
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].initialFolder, (folder / "home" / "Documents").string());
  EXPECT_EQ(ui.shown[0].fileName, "plan.dxf");
}

}  // namespace
}  // namespace tv::test
