/*
 * Checks the text pane's edit mode, its lossless CP932 text, its line reader and the start of an
 * external editor. Text enters through SetDocumentText or CDrawDoc and must leave DocumentText
 * byte for byte, while Line gives cut copies of single lines. The view reports to its owner
 * through callbacks, which the tests fill with counters and fixed answers, so no editor is
 * started.
 */
#include "optbrowser/app/text_view.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QKeyEvent>
#include <memory>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "optbrowser/app/editor_launch.h"
#include "optbrowser/app/ui_commands.h"
#include "optbrowser/core/option_doc.h"
#include "ui_test_app.h"

namespace fs = std::filesystem;
using namespace orvix;

namespace {

// "#建具\r\n2\r\n999\r\n" in CP932 with a stray byte 0x80 kept as it is.
const std::string kPage = "#\x8C\x9A\x8B\xEF\r\n2\r\n999\r\n1 A\x80\r\n";

// Owns one new folder under /tmp and deletes it with its contents at scope end. mkdtemp writes the
// final name into its argument, so the template must be a writable array.
struct TempFolder {
  fs::path path;
  TempFolder() {
    char tmpl[] = "/tmp/ox_text_XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  // Makes the parent folders first, so rel may name subfolders. Binary mode keeps CRLF and CP932
  // bytes as given, and the temporary stream is closed before the path is returned.
  fs::path Write(const std::string& rel, const std::string& text) const {
    fs::create_directories((path / rel).parent_path());
    std::ofstream(path / rel, std::ios::binary) << text;
    return path / rel;
  }
};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(TextView, EditModeOffIsReadOnlyWithTheShortMenu) {
  UiTestApp();
  CTextView view;
  view.SetDocumentText(kPage);
  EXPECT_FALSE(view.EditMode());
  EXPECT_FALSE(view.Writable());
  EXPECT_EQ(view.ContextMenuId(), 170);
  const std::vector<int> shortMenu{uicmd::kEditCopy, 0, uicmd::kEditSelectAll, 0, uicmd::kEditorOpen, 0,
                                   uicmd::kFileSave, uicmd::kFileSaveAs, 0, uicmd::kWindowUpdate,
                                   uicmd::kEditMode};
  EXPECT_EQ(view.ContextMenuCommands(), shortMenu);
  view.show();
  view.setFocus();
  for (char c : std::string("xyz")) {
    // Qt's letter keys are consecutive: 'y' gives Key_X + 1, which is Key_Y.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X + (c - 'x'), Qt::NoModifier, QString(QChar(c)));
    QApplication::sendEvent(&view, &key);
  }
  EXPECT_EQ(view.DocumentText(), kPage);
  EXPECT_FALSE(view.IsTextModified());
  // Copy and select all still work.
  view.RunCommand(uicmd::kEditSelectAll);
  EXPECT_TRUE(view.textCursor().hasSelection());

  bool stored = false;
  view.editModeChanged = [&](bool on) { stored = on; };
  view.RunCommand(uicmd::kEditMode);
  EXPECT_TRUE(view.EditMode());
  EXPECT_TRUE(stored);
  EXPECT_TRUE(view.Writable());
  EXPECT_EQ(view.ContextMenuId(), 169);
  EXPECT_EQ(view.ContextMenuCommands().front(), uicmd::kEditUndo);
  EXPECT_EQ(view.DocumentText(), kPage);  // the switch leaves the text alone
  EXPECT_FALSE(view.IsTextModified());
  // The menu carries the check mark of the edit mode.
  std::unique_ptr<QMenu> menu(view.BuildContextMenu(nullptr));
  // Stays false if the menu has no edit mode entry, so a lost entry fails the test like a lost
  // check mark.
  bool checked = false;
  for (QAction* a : menu->actions())
    if (a->data().toInt() == uicmd::kEditMode) checked = a->isChecked();
  EXPECT_TRUE(checked);

  // Outside page display the control is disabled and read-only.
  view.SetPageDisplay(false);
  EXPECT_FALSE(view.isEnabled());
  EXPECT_FALSE(view.Writable());
  EXPECT_EQ(view.ContextMenuId(), 170);
}

TEST(TextView, LinesAsCp932AndLosslessText) {
  UiTestApp();
  CTextView view;
  view.SetDocumentText(kPage);
  // The page has four CRLF ends, and the last one opens no fifth line. An index outside 0 to 3
  // gives an empty string.
  ASSERT_EQ(view.LineCount(), 4);
  EXPECT_EQ(view.Line(0, kGridLineBytes), "#\x8C\x9A\x8B\xEF");
  EXPECT_EQ(view.Line(3, kGridLineBytes), "1 A\x80");
  EXPECT_EQ(view.Line(4, kGridLineBytes), "");
  EXPECT_EQ(view.Line(-1, kGridLineBytes), "");
  // A long line is cut before a double-byte character that would not fit.
  std::string longLine(254, 'a');
  // The line has 254 + 4 = 258 bytes. The grid's limit has no room for the whole first pair, so
  // 254 bytes remain; the drag limit takes all 258.
  longLine += "\x8C\x9A\x8C\x9A";
  view.SetDocumentText(longLine + "\r\n");
  EXPECT_EQ(view.Line(0, kGridLineBytes), std::string(254, 'a'));
  EXPECT_EQ(view.Line(0, kDragLineBytes), longLine);
  // Edits reach the lines at once.
  view.SetEditMode(true);
  const unsigned before = view.Revision();
  view.moveCursor(QTextCursor::Start);
  view.insertPlainText("9");
  EXPECT_NE(view.Revision(), before);
  EXPECT_EQ(view.Line(0, 3), "9aa");
  EXPECT_TRUE(view.IsTextModified());
  // Scrolling puts a line at the top.
  std::string many;
  for (int i = 0; i < 200; ++i) many += std::to_string(i) + "\r\n";
  view.SetDocumentText(many);
  view.resize(300, 200);
  view.show();
  view.ScrollToLine(50);
  EXPECT_EQ(view.FirstVisibleLine(), 50);
  // A carriage return inside a line ends it for the readers.
  view.SetDocumentText("1 A\rB\r\n2\r\n");
  EXPECT_EQ(view.Line(0, kGridLineBytes), "1 A");
  EXPECT_EQ(view.DocumentText(), "1 A\rB\r\n2\r\n");
  // LF files stay LF.
  view.SetDocumentText("1\n999\n");
  EXPECT_EQ(view.DocumentText(), "1\n999\n");
}

TEST(TextView, WindowUpdateRedrawsEditsAndReloadsOtherwise) {
  UiTestApp();
  CTextView view;
  int redraws = 0, reloads = 0;
  view.redrawGrid = [&] { ++redraws; };
  view.reloadDisplayMode = [&] { ++reloads; };
  view.SetDocumentText(kPage);
  // The modified flag decides: unchanged text is reloaded, edited text is redrawn from the view,
  // so that a refresh does not throw edits away.
  view.RunCommand(uicmd::kWindowUpdate);
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(redraws, 0);
  view.SetEditMode(true);
  view.moveCursor(QTextCursor::End);
  view.insertPlainText("1 1 0 0 10 10\r\n");
  view.RunCommand(uicmd::kWindowUpdate);
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(reloads, 1);
  EXPECT_TRUE(view.IsTextModified());  // redrawn, not saved
}

TEST(TextView, DocumentLoadsAndStoresThroughTheView) {
  UiTestApp();
  TempFolder t;
  const fs::path file = t.Write("JW_OPT1.DAT", kPage);
  CTextView view;
  CDrawDoc doc(&view);
  ASSERT_TRUE(doc.OnOpenDocument(file));
  EXPECT_EQ(view.DocumentText(), kPage);
  view.SetEditMode(true);
  view.moveCursor(QTextCursor::End);
  view.insertPlainText("#end");
  EXPECT_TRUE(view.IsTextModified());
  ASSERT_TRUE(doc.OnFileSave());
  // The bytes on disk are the old page, stray 0x80 included, plus the addition. Saving also clears
  // the modified flag.
  EXPECT_EQ(ReadAll(file), kPage + "#end");
  EXPECT_FALSE(view.IsTextModified());
  ASSERT_TRUE(doc.OnNewDocument());
  // An empty document counts as no lines, although Qt's text document still holds one empty block.
  EXPECT_EQ(view.LineCount(), 0);
  EXPECT_FALSE(view.IsTextModified());
}

// The field codes %U, %F, %u-style file places become the single path, %% becomes one percent
// sign, and %i, %c and %k vanish. A command without a file code gets the path at its end.
TEST(TextEditor, ExecLinesBecomeArgumentLists) {
  struct Case {
    std::string exec;
    std::vector<std::string> args;
  } cases[] = {
      {"textedit %U", {"textedit", "/d/JW_OPT1.DAT"}},
      {"\"/opt/My Ed/ed\" --new %f", {"/opt/My Ed/ed", "--new", "/d/JW_OPT1.DAT"}},
      {"ed --percent=100%% %f", {"ed", "--percent=100%", "/d/JW_OPT1.DAT"}},
      {"\"/opt/a\\\"b/ed\" %F", {"/opt/a\"b/ed", "/d/JW_OPT1.DAT"}},
      {"plain", {"plain", "/d/JW_OPT1.DAT"}},
      {"ed %i %c %k %f", {"ed", "/d/JW_OPT1.DAT"}},
  };
  for (const auto& c : cases) EXPECT_EQ(EditorArgumentsOfExec(c.exec, "/d/JW_OPT1.DAT"), c.args) << c.exec;
  // With no file the code is dropped and leaves no empty argument behind.
  EXPECT_EQ(EditorArgumentsOfExec("textedit %U", ""), (std::vector<std::string>{"textedit"}));
}

TEST(TextEditor, DefaultApplicationStartsWithTheFile) {
  UiTestApp();
  TempFolder t;
  t.Write("apps/vendor/my-editor.desktop",
          "[Desktop Entry]\nType=Application\nName=Ed\nExec=\"/opt/My Ed/ed\" --new %f\n");
  CTextView view;
  EditorLauncher& ed = view.Editor();
  ed.applicationFolders = {t.path / "apps"};
  // A dash in the id may stand for a folder step: vendor-my-editor.desktop is found as
  // vendor/my-editor.desktop, while the second dash stays part of the name.
  ed.queryDefault = [] { return std::string("vendor-my-editor.desktop"); };
  QString program;
  QStringList args;
  // Records the command and reports success, so no process is started.
  ed.startDetached = [&](const QString& p, const QStringList& a) {
    program = p;
    args = a;
    return true;
  };
  view.documentPath = [] { return std::string("/d/JW_OPT1.DAT"); };
  view.currentFilePath = [] { return std::string("/d/JW_OPT2B.DAT"); };
  ASSERT_TRUE(view.OnEditorOpen());
  EXPECT_EQ(program, "/opt/My Ed/ed");
  EXPECT_EQ(args, (QStringList{"--new", "/d/JW_OPT1.DAT"}));
  // In list mode the list's current file is opened.
  view.SetPageDisplay(false);
  ASSERT_TRUE(view.OnEditorOpen());
  EXPECT_EQ(args, (QStringList{"--new", "/d/JW_OPT2B.DAT"}));
  ASSERT_TRUE(view.OnEditorNew());
  EXPECT_EQ(args, (QStringList{"--new"}));
  EXPECT_EQ(ed.DesktopFileOfId("vendor-my-editor.desktop"), t.path / "apps/vendor/my-editor.desktop");
  EXPECT_TRUE(ed.DesktopFileOfId("missing.desktop").empty());
  EXPECT_TRUE(ed.DesktopFileOfId("../x.desktop").empty());
}

TEST(TextView, DamagedBytesComeBackUnchanged) {
  UiTestApp();
  CTextView view;
  // A fixed seed gives the same bytes on each run, so the round number printed on failure is
  // enough to repeat it.
  unsigned seed = 12345;
  for (int round = 0; round < 20; ++round) {
    std::string bytes;
    const int n = 1 + round * 37;
    for (int i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      // Takes bits 16 to 23, because the low bits of such a generator repeat after short cycles.
      bytes += static_cast<char>((seed >> 16) & 0xFF);
    }
    view.SetDocumentText(bytes);
    EXPECT_EQ(view.DocumentText(), bytes) << round;
    for (int i = 0; i < view.LineCount(); ++i) EXPECT_LE(view.Line(i, kGridLineBytes).size(), kGridLineBytes);
  }
}
