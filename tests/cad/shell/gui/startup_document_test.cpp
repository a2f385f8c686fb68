// The program's first drawing: a new drawing made as File New makes it, the
// drawing named on the command line, a template named there, or the last
// drawing when the settings ask for it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cad/formats/doc_file_io.h"
#include "cad/formats/template_file.h"
#include "cad/model/draw_doc.h"
#include "cad/shell/frame/file_commands.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/view/draw_view.h"
#include "gui_test_util.h"

namespace tv {
namespace {

using test::FreshFolder;

// The program started from home/bin (its program folder, where
// "Default.tvt" is looked for) on the profile home/profile.
std::unique_ptr<CDrawApp> StartIn(const std::filesystem::path& home,
                                  std::vector<std::string> args = {}) {
  test::TestApp();
  std::filesystem::create_directories(home / "bin");
  AppOptions o;
  o.exePath = home / "bin" / "Tevara7";
  o.profileFolder = home / "profile";
  auto app = std::make_unique<CDrawApp>(o);
  app->showMessages = false;
  EXPECT_TRUE(app->InitInstance(args));
  app->CloseSplash();
  return app;
}

CDrawDoc& DocOf(CDrawApp& app) {
  auto* view = qobject_cast<CDrawView*>(app.MainFrame()->DrawView());
  EXPECT_NE(view, nullptr);
  return view->Session().doc;
}

// A drawing file: a new drawing on paper code `paper` at scale `scale`
// with `lines` lines.
void WriteDrawing(const std::string& path, int paper, double scale, int lines) {
  CDrawDoc doc;
  DocFileApp files;
  ASSERT_TRUE(NewDocument(doc, files));
  doc.m_nPaper = paper;
  doc.m_dDisplayScale = doc.m_dCurScale = scale;
  for (auto& g : doc.m_LayerGroups) g.scale = scale;
  for (int i = 0; i < lines; ++i) {
    tagFIGLINE l;
    doc.FillFigHead(&l.head);
    l.line = {{double(i), 0}, {double(i), 10}};
    ASSERT_GE(doc.AppendLine(&l), 0);
  }
  ASSERT_TRUE(SaveNativeFile(doc, path, false, files));
}

void WriteTemplateFile(const std::filesystem::path& path, int paper, double scale) {
  CDrawDoc doc;
  DocFileApp files;
  ASSERT_TRUE(NewDocument(doc, files));
  doc.m_nPaper = paper;
  doc.m_dDisplayScale = doc.m_dCurScale = scale;
  for (auto& g : doc.m_LayerGroups) g.scale = scale;
  TemplateProgram program;
  ASSERT_TRUE(WriteTemplate(doc, path, program));
}

TEST(StartupDocument, StartWithAPathOpensIt) {
  const auto home = FreshFolder("startup-path");
  const std::string path = (home / "plan.tvd").string();
  WriteDrawing(path, 4, 20.0, 3);
  auto app = StartIn(home, {path});
  const CDrawDoc& doc = DocOf(*app);
  EXPECT_EQ(doc.GetPathName(), path);
  EXPECT_EQ(doc.m_Lines.Count(), 3);
  EXPECT_EQ(doc.m_nPaper, 4);
  EXPECT_DOUBLE_EQ(doc.m_dCurScale, 20.0);
  EXPECT_EQ(app->MainFrame()->windowTitle(), QStringLiteral("plan.tvd - Tevara7"));
}

TEST(StartupDocument, StartWithATemplateMakesANewDrawingFromIt) {
  const auto home = FreshFolder("startup-template");
  const auto templ = home / "a1.tvt";
  WriteTemplateFile(templ, 1, 200.0);  // A1, 1:200
  auto app = StartIn(home, {templ.string()});
  const CDrawDoc& doc = DocOf(*app);
  EXPECT_EQ(doc.m_nPaper, 1);
  EXPECT_DOUBLE_EQ(doc.m_dCurScale, 200.0);
  EXPECT_EQ(doc.GetPathName(), "");
  EXPECT_EQ(doc.GetTitle(), "図面");
}

TEST(StartupDocument, LastDrawingOpensWhenTheSettingsAskForIt) {
  const auto home = FreshFolder("startup-last");
  const std::string path = (home / "last.tvd").string();
  WriteDrawing(path, 3, 100.0, 2);
  {
    auto first = StartIn(home, {path});
    first->Settings().values.papers.Open_Last = 1;
    first->Profile().WriteInt("Papers", "Open_Last", 1);
  }  // the exit keeps the open drawing as the last one
  auto app = StartIn(home);
  const CDrawDoc& doc = DocOf(*app);
  EXPECT_EQ(doc.GetPathName(), path);
  EXPECT_EQ(doc.m_Lines.Count(), 2);
}

// The start-up time ends with the first frame that shows the start's
// drawing: the drawing named on the command line is opened when the first
// frame counted is painted, and the frame painted before the open does not
// count.
TEST(StartupDocument, FirstFrameCountedShowsTheOpenedDrawing) {
  const auto home = FreshFolder("startup-first-frame");
  const std::string path = (home / "frame.tvd").string();
  WriteDrawing(path, 4, 20.0, 5);
  test::TestApp();
  std::filesystem::create_directories(home / "bin");
  AppOptions o;
  o.exePath = home / "bin" / "Tevara7";
  o.profileFolder = home / "profile";
  CDrawApp app(o);
  app.showMessages = false;
  int framesCounted = 0;
  int linesAtFrame = -1;
  std::string pathAtFrame;
  QObject::connect(&app, &CDrawApp::firstFramePainted, &app, [&] {
    ++framesCounted;
    const CDrawDoc& doc = DocOf(app);
    linesAtFrame = doc.m_Lines.Count();
    pathAtFrame = doc.GetPathName();
  });
  ASSERT_TRUE(app.InitInstance({path}));
  app.CloseSplash();
  QElapsedTimer waited;
  waited.start();
  while (!app.StartupMilliseconds() && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  ASSERT_TRUE(app.StartupMilliseconds().has_value());
  EXPECT_GT(*app.StartupMilliseconds(), 0.0);
  EXPECT_EQ(framesCounted, 1);
  EXPECT_EQ(pathAtFrame, path);
  EXPECT_EQ(linesAtFrame, 5);
}

}  // namespace
}  // namespace tv
