// A save killed at any moment: the drawing opens as the old or the new
// one, never damaged, and nothing of the save is left beside it.
// CW_KILL_TRIALS sets the number of trials (scripts/stress_save_kill.sh
// runs many more).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cad/formats/doc_file_io.h"
#include "cad/model/draw_doc.h"
#include "platform/error_report.h"
#include "platform/temp_dir.h"

namespace {

void Fill(tv::CDrawDoc& doc, int lines) {
  doc.m_Lines.Reserve(lines);
  for (int i = 0; i < lines; ++i) {
    tagFIGLINE l;
    doc.FillFigHead(&l.head);
    l.line = {{double(i), 0}, {double(i), 1}};
    doc.AppendLine(&l);
  }
}

std::set<std::string> Names(const std::filesystem::path& dir) {
  std::set<std::string> n;
  for (const auto& e : std::filesystem::directory_iterator(dir)) n.insert(e.path().filename());
  return n;
}

}  // namespace

TEST(SaveKill, KilledSavesLeaveTheOldOrTheNewDrawing) {
  const char* env = std::getenv("CW_KILL_TRIALS");
  const int trials = env ? std::max(1, std::atoi(env)) : 30;
  constexpr int kOld = 200000, kNew = 200001;
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scoped(&reports);
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("kill"));
  const std::string path = (dir.Path() / "big.tvd").string();
  const std::string oldCopy = (dir.Path() / "old.keep").string();

  tv::DocFileApp app;
  app.keepBackup = 1;
  tv::CDrawDoc oldDoc, newDoc;
  Fill(oldDoc, kOld);
  Fill(newDoc, kNew);
  ASSERT_TRUE(tv::SaveNativeFile(oldDoc, oldCopy, false, app));
  oldDoc.ResetForLoad();
  // How long a whole save in a child takes: the kills fall within it.
  auto saveInChild = [&] {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(tv::DoSave(newDoc, path, true, app) ? 0 : 1);
    return child;
  };
  std::filesystem::copy_file(oldCopy, path);
  const auto t0 = std::chrono::steady_clock::now();
  {
    const pid_t child = saveInChild();
    ASSERT_GT(child, 0);
    int st = 0;
    ::waitpid(child, &st, 0);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  }
  const auto saveTime = std::chrono::steady_clock::now() - t0;
  // Some kills come after the save ended.
  const long span = std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count() * 2;

  std::mt19937 rng(20261214);
  int sawOld = 0, sawNew = 0;
  for (int t = 0; t < trials; ++t) {
    std::filesystem::copy_file(oldCopy, path, std::filesystem::copy_options::overwrite_existing);
    const pid_t child = saveInChild();
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(
        std::chrono::microseconds(rng() % static_cast<unsigned long>(span + 1)));
    ::kill(child, SIGKILL);
    int st = 0;
    ::waitpid(child, &st, 0);

    // Opening cleans up what the killed save left.
    tv::CDrawDoc back;
    ASSERT_TRUE(tv::OpenDocumentFile(back, path, app)) << "trial " << t;
    const int lines = back.m_Lines.Count();
    ASSERT_TRUE(lines == kOld || lines == kNew) << "trial " << t << ": " << lines;
    (lines == kOld ? sawOld : sawNew)++;
    app.lock.Release();
    std::set<std::string> names = Names(dir.Path());
    names.erase("big.tvd");
    names.erase("big.tvb");
    names.erase("old.keep");
    EXPECT_TRUE(names.empty()) << "trial " << t << ": " << *names.begin();
    // A ".tvb" present is a whole drawing too (checked now and then).
    if (t % 10 == 0 && std::filesystem::exists(dir.Path() / "big.tvb")) {
      tv::CDrawDoc b;
      ASSERT_TRUE(tv::OpenDocumentFile(b, (dir.Path() / "big.tvb").string(), app)) << t;
    }
  }
  EXPECT_EQ(sawOld + sawNew, trials);
  RecordProperty("old", sawOld);
  RecordProperty("new", sawNew);
  EXPECT_TRUE(reports.entries.empty());
}
