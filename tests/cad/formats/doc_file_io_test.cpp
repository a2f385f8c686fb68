// Opening, creating and saving drawings: the open dispatch, the titles the
// opened files get, the save with its backup and the failure paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cad/formats/auto_save.h"
#include "cad/formats/doc_file_io.h"
#include "cad/formats/file_types.h"
#include "cad/formats/native_format.h"
#include "cad/model/draw_doc.h"
#include "cad/model/fig_index.h"
#include "platform/archive.h"
#include "platform/atomic_file.h"
#include "platform/error_report.h"
#include "platform/temp_dir.h"
#include "tests/platform/fifo_guard.h"
#include "tests/support/file_replacer.h"
#include "tests/support/test_support.h"

namespace {

using tv::CDrawDoc;

int AddLine(CDrawDoc& doc, double x) {
  tagFIGLINE l;
  doc.FillFigHead(&l.head);
  l.line = {{x, 0}, {x, 10}};
  return doc.AppendLine(&l);
}

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

int CountFiles(const std::filesystem::path& dir) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

class DocFileIo : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.Create("docio"));
    backup = (dir.Path() / "backup").string() + "/";
    std::filesystem::create_directories(backup);
    app.backupFolder = backup;
    app.programFolder = dir.Path();
    app.addRecentFile = [this](const std::string& p) { recent.push_back(p); };
    app.showStatus = [this](const std::string& t) { status = t; };
    app.warn = [this](const std::string& t) { warnings.push_back(t); };
    app.templ.numbers = &numbers;
  }
  std::string P(const std::string& name) const { return (dir.Path() / name).string(); }
  // Saves a drawing with `lines` lines at path.
  void SaveDrawing(const std::string& path, int lines) {
    CDrawDoc d;
    for (int i = 0; i < lines; ++i) AddLine(d, i);
    ASSERT_TRUE(tv::SaveNativeFile(d, path, false, app));
  }

  cw::TempDir dir;
  std::string backup;
  tv::NumberTables numbers = tv::InitialNumberTables();
  tv::DocFileApp app;
  std::vector<std::string> recent, warnings;
  std::string status;
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scoped{&reports};
};

TEST_F(DocFileIo, OpenedTitlesAndPaths) {
  struct Case {
    std::string file;  // where the drawing is written
    bool opens;
    std::string title;
    bool keepsPath;
  };
  const Case cases[] = {
      {P("plan.tvd"), true, "plan.tvd", true}, {backup + "_back01.tvd", true, "図面", false},
      {P("plan.tvb"), true, "plan", false},    {P("part.xyz"), false, "", false},
      {P("noext"), false, "", false},
  };
  for (const Case& c : cases) {
    SaveDrawing(c.file, 3);
    CDrawDoc doc;
    doc.SetPathAndTitle(P("before.tvd"), false);
    reports.entries.clear();
    recent.clear();
    EXPECT_EQ(tv::OpenDocumentFile(doc, c.file, app), c.opens) << c.file;
    if (!c.opens) {
      // The invalid-format message names the file; the drawing stays.
      ASSERT_EQ(reports.entries.size(), 1u) << c.file;
      EXPECT_EQ(reports.entries[0].message, tv::InvalidFormatText());
      EXPECT_EQ(reports.entries[0].file, c.file);
      EXPECT_EQ(doc.GetPathName(), P("before.tvd"));
      continue;
    }
    EXPECT_EQ(doc.GetTitle(), c.title) << c.file;
    EXPECT_EQ(doc.GetPathName(), c.keepsPath ? c.file : std::string()) << c.file;
    EXPECT_EQ(recent.size(), c.keepsPath ? 1u : 0u) << c.file;
    EXPECT_EQ(doc.m_Lines.Count(), 3) << c.file;
    EXPECT_EQ(doc.m_File.openedFromBackup, c.title == "図面") << c.file;
    EXPECT_GE(doc.m_TextFormats.Count(), 10);
  }
}

TEST_F(DocFileIo, SizeTexts) {
  struct Case {
    std::uint64_t bytes;
    const char* open;
    const char* save;
  };
  const Case cases[] = {{0, "1", "0"},
                        {1, "1", "1"},
                        {1023, "1", "1"},
                        {2048, "3", "2"},
                        {2049, "3", "3"},
                        {1024 * 1234, "1235", "1,234"},
                        {1024ull * 1234567, "1234568", "1,234,567"}};
  for (const Case& c : cases) {
    EXPECT_EQ(tv::OpenSizeText(c.bytes), c.open) << c.bytes;
    EXPECT_EQ(tv::SaveSizeText(c.bytes), c.save) << c.bytes;
  }
  EXPECT_EQ(tv::OpenStatusText("a.tvd", 2048, ""), "a.tvd  3KB 開く");
}

TEST_F(DocFileIo, ProposedNames) {
  struct Case {
    std::string path, title;
    bool replace;
    std::string expected;
  };
  const Case cases[] = {
      {"", "図面#2", true, "図面"},
      {"", "a b", true, "a"},
      {"", "x%y", true, "x"},
      {"/d/plan.tvd", "plan.tvd", true, "/d/plan"},
      {"/d/plan.tvd", "plan.tvd", false, "/d/plan"},
      {"/d.x/plan", "plan", true, "/d.x/plan"},
  };
  for (const Case& c : cases) {
    CDrawDoc doc;
    doc.SetPathAndTitle(c.path, false);
    doc.SetTitle(c.title);
    EXPECT_EQ(tv::ProposedSaveName(doc, c.replace), c.expected) << c.title;
  }
  EXPECT_EQ(tv::BackupPathOf("/d/plan.tvd"), "/d/plan.tvb");
  EXPECT_EQ(tv::BackupPathOf("/d.x/plan"), "");
  EXPECT_EQ(tv::BackupPathOf("/d/.tvd"), "");
}

// A new drawing starts from the print record the program hands over, and
// from the built-in one when it hands none.
TEST_F(DocFileIo, NewDrawingTakesTheProgramsPrintRecord) {
  tv::tagPRINTSET programs;
  programs.method = 2;
  programs.factor = 250;
  programs.penWidths[4] = 0.7;
  const tv::tagPRINTSET* const handed[] = {&programs, nullptr};
  for (const tv::tagPRINTSET* given : handed) {
    app.printDefaults = given;
    CDrawDoc doc;
    doc.m_Native.printSettings.monochrome = 1;
    ASSERT_TRUE(tv::NewDocument(doc, app));
    EXPECT_EQ(doc.m_Native.printSettings, given ? programs : tv::tagPRINTSET{});
  }
}

TEST_F(DocFileIo, SaveAsThroughTheDialogRenamesAndReopens) {
  CDrawDoc doc;
  ASSERT_TRUE(tv::NewDocument(doc, app));
  EXPECT_EQ(doc.GetTitle(), "図面");
  EXPECT_EQ(doc.m_TextFormats.Count(), 10);
  EXPECT_EQ(doc.m_nPaper, 3);
  EXPECT_EQ(doc.m_dCurScale, 100);
  AddLine(doc, 1);
  std::string asked;
  app.promptSaveName = [&](std::string* name, const std::string& title) {
    asked = *name + "|" + title;
    *name = P("first.tvd");
    return true;
  };
  ASSERT_TRUE(tv::DoSave(doc, "", true, app));
  EXPECT_EQ(asked, "図面|名前を付けて保存");
  EXPECT_EQ(doc.GetPathName(), P("first.tvd"));
  EXPECT_EQ(doc.GetTitle(), "first.tvd");
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(recent.back(), P("first.tvd"));
  EXPECT_EQ(status.rfind("first.tvd  ", 0), 0u) << status;
  EXPECT_NE(status.find("KB 保存 (V5)"), std::string::npos) << status;
  EXPECT_TRUE(app.lock.Held());
  EXPECT_TRUE(tv::DocFileLock::IsLockedElsewhere(P("first.tvd")));

  CDrawDoc again;
  ASSERT_TRUE(tv::OpenDocumentFile(again, P("first.tvd"), app));
  EXPECT_EQ(again.m_Lines.Count(), 1);
}

TEST_F(DocFileIo, BackupOnSave) {
  struct Case {
    const char* name;
    bool modified;
    bool backupOption;
    bool expectTvb;
  };
  const Case cases[] = {
      {"unmodified", false, true, false},
      {"modified", true, true, true},
      {"option off", true, false, false},
  };
  for (const Case& c : cases) {
    const std::string path = P(std::string(c.name) + ".tvd");
    SaveDrawing(path, 2);
    const std::string old = Slurp(path);
    CDrawDoc doc;
    ASSERT_TRUE(tv::OpenDocumentFile(doc, path, app));
    if (c.modified) AddLine(doc, 5);
    doc.SetModifiedFlag(c.modified);
    app.keepBackup = c.backupOption;
    ASSERT_TRUE(tv::DoSave(doc, path, true, app)) << c.name;
    const std::string tvb = tv::BackupPathOf(path);
    EXPECT_EQ(std::filesystem::exists(tvb), c.expectTvb) << c.name;
    if (c.expectTvb) {
      EXPECT_EQ(Slurp(tvb), old) << c.name;
    }
  }
}

TEST_F(DocFileIo, FailedSaveKeepsOldFileAndBackup) {
  const std::string path = P("keep.tvd");
  SaveDrawing(path, 2);
  std::ofstream(tv::BackupPathOf(path), std::ios::binary) << "previous backup";
  const std::string old = Slurp(path);
  CDrawDoc doc;
  ASSERT_TRUE(tv::OpenDocumentFile(doc, path, app));
  const int bad = AddLine(doc, 3);
  doc.m_Lines[bad].head.subfig = -1;  // the writer refuses it
  app.keepBackup = 1;
  EXPECT_FALSE(tv::DoSave(doc, path, true, app));
  EXPECT_EQ(Slurp(path), old);
  EXPECT_EQ(Slurp(tv::BackupPathOf(path)), "previous backup");
  EXPECT_EQ(CountFiles(dir.Path()), 3);  // keep.tvd, keep.tvb, backup/
  EXPECT_FALSE(reports.entries.empty());

  // Save As to a new name that fails leaves nothing there.
  app.promptSaveName = [&](std::string* name, const std::string&) {
    *name = P("new.tvd");
    return true;
  };
  EXPECT_FALSE(tv::DoSave(doc, "", true, app));
  EXPECT_FALSE(std::filesystem::exists(P("new.tvd")));
  EXPECT_EQ(doc.GetPathName(), path);
}

TEST_F(DocFileIo, ReadOnlyBackupIsWarnedAndTheSaveStaysAtomic) {
  const std::string path = P("ro.tvd");
  SaveDrawing(path, 2);
  const std::string tvb = tv::BackupPathOf(path);
  std::ofstream(tvb, std::ios::binary) << "locked backup";
  std::filesystem::permissions(tvb, std::filesystem::perms::owner_read);
  CDrawDoc doc;
  ASSERT_TRUE(tv::OpenDocumentFile(doc, path, app));
  AddLine(doc, 9);
  doc.SetModifiedFlag(true);
  app.keepBackup = 1;
  ASSERT_TRUE(tv::DoSave(doc, path, true, app));
  EXPECT_EQ(Slurp(tvb), "locked backup");
  ASSERT_EQ(warnings.size(), 1u);
  CDrawDoc back;
  ASSERT_TRUE(tv::OpenDocumentFile(back, path, app));
  EXPECT_EQ(back.m_Lines.Count(), 3);
}

TEST_F(DocFileIo, UnknownTypeFailsWithAMessageAndNoRename) {
  CDrawDoc doc;
  doc.SetPathAndTitle(P("a.tvd"), false);
  app.promptSaveName = [&](std::string* name, const std::string&) {
    *name = P("a.xyz");
    return true;
  };
  EXPECT_FALSE(tv::DoSave(doc, "", true, app));
  ASSERT_EQ(reports.entries.size(), 1u);
  EXPECT_EQ(reports.entries[0].message, tv::InvalidFormatText());
  EXPECT_EQ(doc.GetPathName(), P("a.tvd"));
  EXPECT_FALSE(std::filesystem::exists(P("a.xyz")));
}

TEST_F(DocFileIo, SaveAsTemplateKeepsTitleAndPath) {
  CDrawDoc doc;
  doc.SetPathAndTitle(P("drawing.tvd"), false);
  status = "before";
  app.promptSaveName = [&](std::string* name, const std::string&) {
    *name = P("settings.tvt");
    return true;
  };
  ASSERT_TRUE(tv::DoSave(doc, "", true, app));
  EXPECT_TRUE(std::filesystem::exists(P("settings.tvt")));
  EXPECT_EQ(doc.GetPathName(), P("drawing.tvd"));
  EXPECT_EQ(doc.GetTitle(), "drawing.tvd");
  EXPECT_EQ(status, "before");

  // Opening it sets it aside for the next new drawing.
  CDrawDoc other;
  EXPECT_FALSE(tv::OpenDocumentFile(other, P("settings.tvt"), app));
  EXPECT_TRUE(app.renewAfterFailedOpen);
  EXPECT_EQ(app.nextTemplate, P("settings.tvt"));
  EXPECT_TRUE(reports.entries.empty());
  ASSERT_TRUE(tv::NewDocument(other, app));
  EXPECT_TRUE(app.nextTemplate.empty());
}

TEST_F(DocFileIo, OverwriteQuestion) {
  const std::string path = P("ask.tvd");
  SaveDrawing(path, 1);
  CDrawDoc doc;
  ASSERT_TRUE(tv::OpenDocumentFile(doc, path, app));
  app.askOverwrite = 1;
  std::string asked;
  app.askYesNo = [&](const std::string& q) {
    asked = q;
    return false;
  };
  EXPECT_FALSE(tv::DoSave(doc, path, true, app));
  EXPECT_EQ(asked, path + " を上書き保存しますか？");
}

TEST_F(DocFileIo, AutoSaveNeitherAsksNorBacksUp) {
  const std::string path = P("auto.tvd");
  SaveDrawing(path, 1);
  CDrawDoc doc;
  ASSERT_TRUE(tv::OpenDocumentFile(doc, path, app));
  AddLine(doc, 4);
  doc.SetModifiedFlag(true);
  app.autoSavePath = tv::AutoSaveName(backup, 3);
  app.askOverwrite = 1;
  app.keepBackup = 1;
  app.askYesNo = [](const std::string&) -> bool { throw std::logic_error("asked"); };
  ASSERT_TRUE(tv::AutoSave(doc, app));
  EXPECT_TRUE(std::filesystem::exists(app.autoSavePath));
  EXPECT_FALSE(std::filesystem::exists(tv::BackupPathOf(app.autoSavePath)));
  EXPECT_EQ(doc.GetPathName(), path);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(app.askOverwrite, 1);
  EXPECT_EQ(app.keepBackup, 1);
}

TEST_F(DocFileIo, LockedFileQuestion) {
  const std::string path = P("locked.tvd");
  SaveDrawing(path, 1);
  std::string asked;
  app.askYesNo = [&](const std::string& q) {
    asked = q;
    return false;
  };
  EXPECT_TRUE(tv::ConfirmOpenIfLocked(path, app));
  tv::DocFileLock other;
  ASSERT_TRUE(other.Hold(path));
  EXPECT_FALSE(tv::ConfirmOpenIfLocked(path, app));
  EXPECT_EQ(asked, path + " は他で開かれています。\n［上書き保存］できませんが開きますか？");
  EXPECT_TRUE(tv::ConfirmOpenIfLocked(P("locked.tvt"), app));
  // This program's own drawing is not locked against itself.
  other.Release();
  ASSERT_TRUE(app.lock.Hold(path));
  asked.clear();
  EXPECT_TRUE(tv::ConfirmOpenIfLocked(path, app));
  EXPECT_TRUE(asked.empty());
}

// A drawing opened while another program has it open is marked so that a
// save does not go over the other's file; opened again by itself, or saved
// under a name, it is not.
TEST_F(DocFileIo, DrawingOpenedWhileLockedElsewhereIsMarked) {
  const std::string path = P("shared.tvd");
  SaveDrawing(path, 1);
  tv::DocFileLock other;
  ASSERT_TRUE(other.Hold(path));
  CDrawDoc doc;
  ASSERT_TRUE(tv::OpenDocumentFile(doc, path, app));
  EXPECT_TRUE(doc.m_File.openedLockedElsewhere);
  EXPECT_TRUE(app.lock.Held());
  other.Release();
  // Our own lock is no other program's.
  ASSERT_TRUE(tv::OpenDocumentFile(doc, path, app));
  EXPECT_FALSE(doc.m_File.openedLockedElsewhere);
  ASSERT_TRUE(other.Hold(path));
  ASSERT_TRUE(tv::OpenDocumentFile(doc, path, app));
  ASSERT_TRUE(doc.m_File.openedLockedElsewhere);
  const std::string copy = P("shared-2.tvd");
  ASSERT_TRUE(tv::DoSave(doc, copy, true, app));
  EXPECT_FALSE(doc.m_File.openedLockedElsewhere);
  EXPECT_EQ(doc.GetPathName(), copy);
  // A drawing of another type is never marked.
  const std::string dxf = P("shared.dxf");
  ASSERT_TRUE(tv::DoSave(doc, dxf, false, app));
  ASSERT_TRUE(other.Hold(dxf));
  ASSERT_TRUE(tv::OpenDocumentFile(doc, dxf, app));
  EXPECT_FALSE(doc.m_File.openedLockedElsewhere);
}

// A FIFO or a folder named like a drawing of any type is refused up front
// with the format message, before any reader opens it (nor waits on it),
// and the lock question does not open it either.
TEST_F(DocFileIo, WhatIsNoPlainFileIsNoDrawing) {
  for (const char* name : {"pipe.tvd", "pipe.tvb", "pipe.tvt", "pipe.jww", "pipe.jwc", "pipe.dxf",
                           "pipe.sfc", "pipe.qnz", "dir.tvd", "dir.dxf", "dir.tvt"}) {
    SCOPED_TRACE(name);
    const std::string path = P(name);
    const bool fifo = std::string(name).rfind("pipe", 0) == 0;
    if (fifo) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else {
      ASSERT_TRUE(std::filesystem::create_directory(path));
    }
    reports.entries.clear();
    CDrawDoc doc;
    AddLine(doc, 5);
    bool opened = true, mayOpen = false;
    cw_test::FifoGuard guard(path);
    guard.Run([&] {
      mayOpen = tv::ConfirmOpenIfLocked(path, app);
      opened = tv::OpenDocument(doc, path, app);
    });
    EXPECT_FALSE(guard.Blocked());
    EXPECT_TRUE(mayOpen);
    EXPECT_FALSE(opened);
    ASSERT_EQ(reports.entries.size(), 1u);
    // Said for what it is: a folder, or no regular file.
    EXPECT_EQ(reports.entries[0].message, fifo ? "通常のファイルではありません。"
                                               : "この名前はフォルダーです。ファイルではありません。");
    EXPECT_EQ(reports.entries[0].file, path);
    EXPECT_EQ(doc.m_Lines.Count(), 1);  // the drawing stays as it was
    EXPECT_TRUE(app.nextTemplate.empty());
  }
}

// A save killed part-way (another process, its lock gone with it) leaves
// its temporary file beside the drawing; opening the drawing removes it,
// whatever the type.
TEST_F(DocFileIo, WhatAKilledSaveLeftGoesWhenTheDrawingIsOpened) {
  for (const char* name : {"a.tvd", "a.dxf", "a.jwc", "a.sfc"}) {
    SCOPED_TRACE(name);
    const std::string path = P(name);
    CDrawDoc doc;
    ASSERT_TRUE(tv::NewDocument(doc, app));
    AddLine(doc, 5);
    ASSERT_TRUE(tv::DoSave(doc, path, false, app));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
      cw::AtomicFile out;
      const char state = out.Create(path) && out.Write(std::string(100000, 'x')) ? 'w' : 'f';
      if (::write(ready[1], &state, 1) != 1) ::_exit(3);
      ::pause();
      ::_exit(0);
    }
    char state = 0;
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(state, 'w');
    ::kill(saver, SIGKILL);
    int status = 0;
    ::waitpid(saver, &status, 0);
    const int before = CountFiles(dir.Path());
    CDrawDoc back;
    ASSERT_TRUE(tv::OpenDocumentFile(back, path, app));
    app.lock.Release();
    EXPECT_EQ(CountFiles(dir.Path()), before - 1);
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
      EXPECT_NE(e.path().filename().string().rfind(std::string(".") + name, 0), 0u) << e.path();
  }
}

// A drawing and its ".tvb" that became two names of one file (a copy made
// with links): saves keep the old drawing as the backup and leave nothing
// beside them.
TEST_F(DocFileIo, ABackupThatIsTheDrawingsOwnFileIsKept) {
  const std::string path = P("linked.tvd");
  const std::string tvb = tv::BackupPathOf(path);
  SaveDrawing(path, 2);
  ASSERT_EQ(::link(path.c_str(), tvb.c_str()), 0);
  const std::string old = Slurp(path);
  app.keepBackup = 1;
  for (int save = 0; save < 2; ++save) {
    SCOPED_TRACE(save);
    CDrawDoc doc;
    ASSERT_TRUE(tv::OpenDocumentFile(doc, path, app));
    AddLine(doc, 7 + save);
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(tv::DoSave(doc, path, true, app));
    app.lock.Release();
    EXPECT_EQ(CountFiles(dir.Path()), 3);  // linked.tvd, linked.tvb, backup/
  }
  CDrawDoc b;
  ASSERT_TRUE(tv::OpenDocumentFile(b, tvb, app));
  EXPECT_EQ(b.m_Lines.Count(), 3);  // the drawing before the second save
  EXPECT_TRUE(reports.entries.empty());
  EXPECT_NE(Slurp(tvb), old);
}

// Drawings and backups reached through symbolic links: the ".tvb" holds
// the drawing as it was before each save, a file of its own; a link to
// the drawing stays a link and the file it points at takes the new drawing.
TEST_F(DocFileIo, BackupsThroughSymbolicLinksHoldTheOldDrawing) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    bool drawingIsLink;  // the drawing is opened and saved through a link
    const char* tvbLink;  // what the ".tvb" beside it links to ("" none)
    bool otherDevice;  // the link points onto another file system (a copy is kept)
  };
  const Case cases[] = {
      {"through_link", true, "", false},
      {"tvb_to_drawing", false, "tvb_to_drawing.tvd", false},
      {"both", true, "real/both.tvd", false},
      {"tvb_to_link", true, "tvb_to_link.tvd", false},
      {"tvb_dangling", false, "nowhere.tvd", false},
      {"other_device", true, "", true},
  };
  fs::create_directories(dir.Path() / "real");
  // Memory where the machine has it, else the same disk.
  const cw::test::MemoryFolder elsewhere(dir.Path() / "real");
  app.keepBackup = 1;
  int saves = 0, held = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string(c.name) + ".tvd";
    const fs::path realFolder = c.otherDevice ? elsewhere.Path() : dir.Path() / "real";
    const fs::path real = c.drawingIsLink ? realFolder / name : dir.Path() / name;
    const std::string path = P(name);
    const std::string tvb = tv::BackupPathOf(path);
    SaveDrawing(real.string(), 1);
    if (c.drawingIsLink) fs::create_symlink(c.otherDevice ? real : fs::path("real") / name, path);
    if (*c.tvbLink) fs::create_symlink(c.tvbLink, tvb);
    for (int save = 0; save < 2; ++save) {
      SCOPED_TRACE(save);
      CDrawDoc doc;
      ASSERT_TRUE(tv::OpenDocumentFile(doc, path, app));
      const int before = doc.m_Lines.Count();
      AddLine(doc, 20 + save);
      doc.SetModifiedFlag(true);
      ASSERT_TRUE(tv::DoSave(doc, path, true, app));
      app.lock.Release();
      ++saves;
      // The drawing: still reached the same way, the new one.
      EXPECT_EQ(fs::is_symlink(path), c.drawingIsLink);
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(real)));
      CDrawDoc now;
      ASSERT_TRUE(tv::OpenDocumentFile(now, path, app));
      app.lock.Release();
      EXPECT_EQ(now.m_Lines.Count(), before + 1);
      // The backup: a plain file of its own with the drawing before the save.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(tvb)));
      EXPECT_FALSE(fs::equivalent(tvb, real));
      CDrawDoc kept;
      ASSERT_TRUE(tv::OpenDocumentFile(kept, tvb, app));
      if (kept.m_Lines.Count() == before && !fs::equivalent(tvb, real)) ++held;
      EXPECT_EQ(kept.m_Lines.Count(), before);
    }
    // Nothing of the saves is left beside the files.
    for (const fs::path& folder : {dir.Path(), realFolder})
      for (const auto& e : fs::directory_iterator(folder))
        EXPECT_NE(e.path().filename().string().rfind(".", 0), 0u) << e.path();
  }
  EXPECT_EQ(held, saves) << "backups holding the old drawing: " << held << " of " << saves;
  EXPECT_TRUE(warnings.empty());
  EXPECT_TRUE(reports.entries.empty());
}

// Another program saves the drawing again and again (a new file renamed
// over it) while this one opens it: each open reads one whole file, the
// one it looked at, and none is refused.  The two versions differ in size
// and layout; Jw_cad drawings from other programs for ".jww".
TEST_F(DocFileIo, OpensWhileAnotherProgramReplacesTheFileReadOneWholeFile) {
  namespace fs = std::filesystem;
  constexpr int kOpens = 150;
  const fs::path jwwDir = fs::path(CW_TESTDATA_DIR) / "jww";
  fs::create_directories(dir.Path() / "versions");
  // The replaced file in memory where the machine allows: the other
  // program's many saves then wait for no disk.
  const cw::test::MemoryFolder memory(dir.Path());
  for (const char* type : {"tvd", "jwc", "jww"}) {
    SCOPED_TRACE(type);
    std::vector<std::string> versions;
    if (std::string(type) == "jww") {
      for (const char* name : {"Test2.jww", "Test7.jww"}) versions.push_back(Slurp(jwwDir / name));
      if (versions[0].empty() || versions[1].empty()) continue;  // no test drawings here
    } else {
      const tv::FileTypeEntry* entry = tv::FileTypes().FindByExtension(type);
      ASSERT_TRUE(entry && entry->write);
      for (const int lines : {1, 400}) {
        CDrawDoc d;
        for (int i = 0; i < lines; ++i) AddLine(d, i);
        const std::string v = (dir.Path() / "versions" / (std::to_string(lines) + "." + type)).string();
        ASSERT_TRUE(entry->write(d, v, app));
        versions.push_back(Slurp(v));
      }
    }
    // The counts of what each version opens as.
    std::vector<int> counts;
    for (std::size_t i = 0; i < versions.size(); ++i) {
      const std::string v = P(std::string("v") + std::to_string(i) + "." + type);
      std::ofstream(v, std::ios::binary) << versions[i];
      CDrawDoc d;
      ASSERT_TRUE(tv::OpenDocumentFile(d, v, app));
      app.lock.Release();
      counts.push_back(d.m_Lines.Count());
    }
    ASSERT_NE(counts[0], counts[1]);

    const std::string path = (memory.Path() / (std::string("plan.") + type)).string();
    cw::test::FileReplacer replacer(path, versions);
    ASSERT_TRUE(replacer.Started());
    int refused = 0, mixed = 0;
    bool seen[2] = {false, false};
    std::string said;
    // kOpens at least, and on until both versions were opened: a loaded
    // machine may not run the other program for a while.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int i = 0;
         i < kOpens || (!(seen[0] && seen[1]) && std::chrono::steady_clock::now() < until);
         ++i) {
      reports.entries.clear();
      CDrawDoc doc;
      if (!tv::OpenDocumentFile(doc, path, app)) {
        ++refused;
        for (const auto& e : reports.entries) said = e.message;
        continue;
      }
      app.lock.Release();
      const int n = doc.m_Lines.Count();
      if (n == counts[0]) seen[0] = true;
      else if (n == counts[1]) seen[1] = true;
      else ++mixed;
    }
    const long replaced = replacer.Stop();
    EXPECT_TRUE(seen[0] && seen[1]);
    EXPECT_GT(replaced, 1);
    EXPECT_EQ(refused, 0) << "refused opens of " << kOpens << " (" << replaced
                          << " replacements): " << refused << "; last said: " << said;
    EXPECT_EQ(mixed, 0);
  }
}

TEST_F(DocFileIo, RegistryRows) {
  const tv::FileTypeRegistry& r = tv::FileTypes();
  EXPECT_NE(r.FindByExtension(".TVD"), nullptr);
  EXPECT_NE(r.FindByExtension("jws"), nullptr);
  EXPECT_NE(r.FindByExtension("dxf"), nullptr);
  EXPECT_NE(r.FindByExtension("sfc"), nullptr);
  EXPECT_NE(r.FindByExtension("P21"), nullptr);
  const auto save = r.DialogRows(false);
  ASSERT_EQ(save.size(), 6u);
  EXPECT_NE(save[0].find("|*.tvd"), std::string::npos);
  EXPECT_NE(save[1].find("|*.tvt"), std::string::npos);
  EXPECT_NE(save[2].find("|*.dxf"), std::string::npos);
  EXPECT_NE(save[3].find("|*.sfc"), std::string::npos);
  EXPECT_NE(save[4].find("|*.p21"), std::string::npos);
  EXPECT_NE(save[5].find("|*.jwc"), std::string::npos);
  EXPECT_EQ(r.DialogRows(true).size(), 11u);
  // Check overlays are opened, never saved.
  const tv::FileTypeEntry* qnz = r.FindByExtension("qnz");
  ASSERT_NE(qnz, nullptr);
  EXPECT_TRUE(qnz->read);
  EXPECT_FALSE(qnz->write);
}

}  // namespace

namespace {

TEST(DocSerialize, TheDocumentsOwnSerializeIsTheNativeFormat) {
  tv::CDrawDoc doc;
  tagBLINE l{{1, 2}, {3, 4}};
  doc.AppendLineGeom(&l, 0);
  doc.m_Native.itemColors[2] = 7;
  std::vector<std::uint8_t> bytes;
  {
    cw::CArchive ar(std::string("mem.tvd"));
    ar.m_pDocument = &doc;
    ar.SetSink([&](const std::uint8_t* d, std::size_t n) { bytes.insert(bytes.end(), d, d + n); });
    doc.Serialize(ar);
    ar.Flush();
  }
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "[Tevara]");
  tv::CDrawDoc back;
  cw::CArchive in(std::move(bytes), "mem.tvd");
  in.m_pDocument = &back;
  back.Serialize(in);
  EXPECT_EQ(back.m_Native.openFailed, 0);
  ASSERT_EQ(back.m_Lines.Count(), 1);
  EXPECT_EQ(back.m_Lines[0].line.p2.y, 4);
  EXPECT_EQ(back.m_Native.itemColors[2], 7);
}

}  // namespace

namespace {

TEST_F(DocFileIo, AFileOfAnotherTypeIsHandedOnAfterTheSave) {
  tv::FileTypeRegistry types = tv::MakeBuiltinFileTypes();
  tv::FileTypeEntry other;
  other.type = "oth";
  other.extensions = {"oth"};
  other.write = [](CDrawDoc&, const std::filesystem::path& p, tv::DocFileApp&) {
    std::ofstream(p) << "x";
    return true;
  };
  types.Register(other);
  app.types = &types;
  struct Case {
    const char* name;
    bool automation;
    bool handedOn;
  };
  const Case cases[] = {{"a.oth", false, true}, {"b.oth", true, false}, {"c.tvd", false, false}};
  for (const Case& c : cases) {
    std::vector<std::string> opened;
    app.openSaved = [&](const std::string& path, const std::string& type) {
      opened.push_back(path + "|" + type);
    };
    app.automationSave = c.automation;
    CDrawDoc doc;
    ASSERT_TRUE(tv::NewDocument(doc, app));
    ASSERT_TRUE(tv::DoSave(doc, P(c.name), false, app)) << c.name;
    EXPECT_EQ(opened.size(), c.handedOn ? 1u : 0u) << c.name;
    if (c.handedOn) {
      EXPECT_EQ(opened[0], P(c.name) + "|oth");
    }
  }
  app.automationSave = false;
  app.types = nullptr;
}

// The distance from p to the segment a-b.
double OpenIndexSegmentDistance(const tagBLINE& l, const tagBPOINT& p) {
  const double dx = l.p2.x - l.p1.x, dy = l.p2.y - l.p1.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - l.p1.x) * dx + (p.y - l.p1.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (l.p1.x + t * dx), p.y - (l.p1.y + t * dy));
}

// An opened drawing comes with its spatial index laid out: the first
// queries find every kind built (nothing left for the first pick or snap
// to build), their candidates hold every line a walk finds near, and
// lines moved or appended after the open are found without a new build.
TEST_F(DocFileIo, OpenedDrawingHasItsSpatialIndexReady) {
  const std::string path = P("many.tvd");
  {
    CDrawDoc d;
    for (int i = 0; i < 3000; ++i) {
      tagFIGLINE l;
      d.FillFigHead(&l.head);
      l.line = {{(i % 60) * 7.0, (i / 60) * 5.0}, {(i % 60) * 7.0 + 4, (i / 60) * 5.0 + 3}};
      d.AppendLine(&l);
    }
    for (int i = 0; i < 1500; ++i) {
      tagBPOINT at{(i % 50) * 9.0, -50.0 - (i / 50) * 6.0};
      d.AppendTextAt(0, "AB", 0, 0, &at);
    }
    ASSERT_TRUE(tv::SaveNativeFile(d, path, false, app));
  }
  CDrawDoc doc;
  ASSERT_TRUE(tv::OpenDocumentFile(doc, path, app, nullptr));
  ASSERT_EQ(doc.m_Lines.Count(), 3000);
  tv::FigSpatialIndex& index = tv::FigSpatialIndex::Of(doc);
  EXPECT_EQ(index.Builds(FIG_LINE), 1);
  EXPECT_EQ(index.Builds(FIG_TEXT), 1);
  EXPECT_EQ(index.Builds(FIG_CIRCLE), 0);  // nothing to index

  auto checkNear = [&](const tagBPOINT& p, double r) {
    std::vector<int> cand;
    ASSERT_TRUE(index.Candidates(doc, FIG_LINE, p, r, &cand));
    for (int i = 0; i < doc.m_Lines.Count(); ++i)
      if (OpenIndexSegmentDistance(doc.m_Lines[i].line, p) <= r) {
        EXPECT_TRUE(std::binary_search(cand.begin(), cand.end(), i))
            << "line " << i << " near " << p.x << "," << p.y;
      }
  };
  for (int q = 0; q < 200; ++q)
    checkNear({(q * 37 % 430) + 0.25 * (q % 4), (q * 53 % 255) + 0.5}, q % 3 == 0 ? 0.2 : 2.5);
  std::vector<int> cand;
  ASSERT_TRUE(index.Candidates(doc, FIG_TEXT, tagBPOINT{9, -50}, 2, &cand));
  EXPECT_FALSE(cand.empty());

  // Edits after the open: a line moved in place (reported) and one appended.
  doc.m_Lines[17].line = {{-300, -300}, {-290, -300}};
  doc.NoteFigChange(FIG_LINE, 17);
  const int added = AddLine(doc, 1000);
  checkNear({-295, -300}, 1);
  checkNear({1000, 5}, 1);
  checkNear({(17 % 60) * 7.0 + 2, 1.5}, 2.5);
  EXPECT_EQ(index.Builds(FIG_LINE), 1);
  EXPECT_EQ(index.Builds(FIG_TEXT), 1);
  ASSERT_TRUE(index.Candidates(doc, FIG_LINE, tagBPOINT{1000, 5}, 1, &cand));
  EXPECT_TRUE(std::binary_search(cand.begin(), cand.end(), added));
}

// A drawing of another format, read by its reader through the open the
// frame uses, comes with its spatial index whole when the open returns: no
// build is left running beside the first frame for the first pick to wait
// for, every kind large enough is built once, and the candidates hold every
// record near a point, judged by the records as they were stored (the
// readers may move the drawing onto its paper).  The drawings: one written
// by the DXF, SXF and JW_CAD writers, and a Jw_cad drawing of a test file's
// records repeated.
TEST_F(DocFileIo, ImportedDrawingHasItsSpatialIndexWholeWhenTheOpenEnds) {
  CDrawDoc source;
  for (int i = 0; i < 3000; ++i) {
    tagFIGLINE l;
    source.FillFigHead(&l.head);
    l.line = {{(i % 60) * 7.0, (i / 60) * 5.0}, {(i % 60) * 7.0 + 4, (i / 60) * 5.0 + 3}};
    source.AppendLine(&l);
  }
  for (int i = 0; i < 1500; ++i) {
    tagFIGCIRC c;
    source.FillFigHead(&c.head);
    c.circ.cx = (i % 50) * 9.0;
    c.circ.cy = -50.0 - (i / 50) * 6.0;
    c.circ.r = 2;
    c.circ.start = 0;
    c.circ.sweep = 360;
    source.AppendCircle(&c);
  }
  const std::string jww = P("repeat.jww");
  int status = -1;
  cw::test::RunProgram({CW_PYTHON, std::string(CW_SOURCE_DIR) + "/tests/cad/formats/jww_gen.py",
                        "repeat", std::string(CW_TESTDATA_DIR) + "/jww/Test7.jww", "6000", jww},
                       &status);
  ASSERT_EQ(status, 0);
  for (const char* type : {"dxf", "sfc", "jwc", "jww"}) {
    SCOPED_TRACE(type);
    std::string path = jww;
    if (std::string(type) != "jww") {
      const tv::FileTypeEntry* entry = tv::FileTypes().FindByExtension(type);
      ASSERT_TRUE(entry && entry->write);
      path = P(std::string("plan.") + type);
      ASSERT_TRUE(entry->write(source, path, app));
    }
    CDrawDoc doc;
    ASSERT_TRUE(tv::OpenDocumentFile(doc, path, app, nullptr));
    ASSERT_GE(doc.m_Lines.Count(), tv::kFigIndexMinCount);
    ASSERT_TRUE(doc.m_pFigIndex);
    EXPECT_FALSE(doc.m_pFigIndex->Busy()) << "a build still runs after the open";
    tv::FigSpatialIndex& index = tv::FigSpatialIndex::Of(doc);
    const bool circles = doc.m_Circles.Count() >= tv::kFigIndexMinCount;
    EXPECT_EQ(index.Builds(FIG_LINE), 1);
    EXPECT_EQ(index.Builds(FIG_CIRCLE), circles ? 1 : 0);
    std::vector<int> cand;
    for (int i = 0; i < doc.m_Lines.Count(); i += 7) {
      const tagBLINE& l = doc.m_Lines[i].line;
      const tagBPOINT mid{(l.p1.x + l.p2.x) / 2, (l.p1.y + l.p2.y) / 2};
      ASSERT_TRUE(index.Candidates(doc, FIG_LINE, mid, 0.01, &cand));
      EXPECT_TRUE(std::binary_search(cand.begin(), cand.end(), i)) << "line " << i;
    }
    for (int i = 0; circles && i < doc.m_Circles.Count(); i += 5) {
      const tagBCIRC& c = doc.m_Circles[i].circ;
      ASSERT_TRUE(index.Candidates(doc, FIG_CIRCLE, tagBPOINT{c.cx + c.r, c.cy}, 0.01, &cand));
      EXPECT_TRUE(std::binary_search(cand.begin(), cand.end(), i)) << "circle " << i;
    }
    // The queries found everything built: nothing was built again.
    EXPECT_EQ(index.Builds(FIG_LINE), 1);
    EXPECT_EQ(index.Builds(FIG_CIRCLE), circles ? 1 : 0);
    EXPECT_EQ(index.Pending(FIG_LINE), 0);
  }
}

// An open that nobody will pick in (a hidden instance converting a
// drawing) lays no index out; the first query builds what it asks for.
TEST_F(DocFileIo, OpenWithoutPickingLaysNoIndexOut) {
  const std::string path = P("convert.tvd");
  {
    CDrawDoc d;
    for (int i = 0; i < 3000; ++i) AddLine(d, i * 3.0);
    ASSERT_TRUE(tv::SaveNativeFile(d, path, false, app));
  }
  CDrawDoc doc;
  app.prepareIndex = false;
  const bool opened = tv::OpenDocumentFile(doc, path, app, nullptr);
  app.prepareIndex = true;
  ASSERT_TRUE(opened);
  ASSERT_EQ(doc.m_Lines.Count(), 3000);
  tv::FigSpatialIndex& index = tv::FigSpatialIndex::Of(doc);
  EXPECT_EQ(index.Builds(FIG_LINE), 0);
  std::vector<int> cand;
  ASSERT_TRUE(index.Candidates(doc, FIG_LINE, tagBPOINT{3, 0}, 1, &cand));
  EXPECT_EQ(index.Builds(FIG_LINE), 1);
  EXPECT_TRUE(std::binary_search(cand.begin(), cand.end(), 1));
}

}  // namespace
