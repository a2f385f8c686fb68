// Pictures of the view in the running program: コピー onto the clipboard
// (bitmap, metafile, a refused clipboard) and Save As each picture and
// page type through the file-type registry.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <fstream>
#include <iterator>

#include "cad/formats/doc_file_io.h"
#include "cad/formats/file_types.h"
#include "cad/output/image/emf_device.h"
#include "cad/session/draw_session.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/frame/paper_wiring.h"
#include "cad/shell/frame/picture_export_wiring.h"
#include "cad/shell/view/draw_view.h"
#include "platform/cp932.h"
#include "tests/cad/shell/gui/gui_test_util.h"
#include "tests/support/status_fakes.h"
#include "tests/support/test_support.h"

namespace tv {
namespace {

using test::FreshFolder;
using test::StartApp;

// Drives picture output through the whole application, from the copy command and the file-type
// registry down to the bytes that come out. Running starts the app on a fresh profile and draws
// one line and one circle, and both tests work on that drawing. They write the export settings
// straight into the live app settings before each command or save. The copy test swaps in a
// recording status bar and a clipboard port that turns every bitmap down, then puts both back. The
// save test checks the files with EmfCheck, xmllint and identify, because the extension alone
// proves nothing.
class RefusingPort : public ClipboardPort {
 public:
  bool SetImage(const QImage&) override { return false; }
};

// A file that cannot be opened gives an empty vector, so callers assert the size before they index
// into it.
std::vector<std::uint8_t> Bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Running {
  std::unique_ptr<CDrawApp> app;
  CDrawView* view = nullptr;
  explicit Running(const std::string& name) {
    app = StartApp(FreshFolder(name) / "profile");
    view = qobject_cast<CDrawView*>(app->MainFrame()->DrawView());
    // A constructor cannot use ASSERT, so a failed cast leaves view null and each test asserts on
    // it first.
    if (!view) return;
    view->resize(400, 300);
    CDrawDoc& doc = view->Session().doc;
    tagBLINE line{{20, 20}, {200, 150}};
    doc.AppendLineGeom(&line, 0);
    tagBCIRC c{150, 100, 30, 0, 360};
    doc.AppendCircleGeom(0, &c);
    view->RedrawBacking();
  }
};

TEST(PictureExport, CopyPutsTheViewOnTheClipboard) {
  Running r("picture-copy");
  ASSERT_NE(r.view, nullptr);
  CDrawDoc& doc = r.view->Session().doc;
  test::RecordingStatusBar bar;
  // bar lives on this test's stack and goes before r does, so the document gets its own status bar
  // back at the end.
  IStatusBar* keep = doc.StatusBar();
  doc.SetStatusBar(&bar);
  SetClipboardPort(nullptr);
  // A reference into the live settings: assigning it changes what the next copy command reads.
  int& type = r.app->Settings().values.papers.Copy_Type;

  type = 1;
  ASSERT_TRUE(r.app->SendCommand(57634));
  const QImage got = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(got.isNull());
  EXPECT_EQ(got.size(), GetCopyRect(r.view, true).size());
  ASSERT_FALSE(bar.prompts.empty());
  EXPECT_EQ(bar.prompts.back().first, cw::Utf8ToCp932("BMPコピー"));

  type = 2;
  ASSERT_TRUE(r.app->SendCommand(57634));
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasFormat("image/emf"));
  EXPECT_TRUE(data->hasFormat("image/x-emf"));
  EXPECT_TRUE(data->hasFormat("image/png"));
  const QByteArray emf = data->data("image/emf");
  EXPECT_TRUE(EmfCheck(std::vector<std::uint8_t>(emf.begin(), emf.end())));
  EXPECT_EQ(bar.prompts.back().first, cw::Utf8ToCp932("EMFコピー"));

  SetClipboardPort(std::make_unique<RefusingPort>());
  // Emptied so that back() below can only be a message of the refused copy.
  r.app->shownMessages.clear();
  type = 1;
  r.app->SendCommand(57634);
  ASSERT_FALSE(r.app->shownMessages.empty());
  EXPECT_NE(r.app->shownMessages.back().find("クリップボードにコピーできませんでした。"), std::string::npos);
  SetClipboardPort(nullptr);
  doc.SetStatusBar(keep);
}

TEST(PictureExport, SaveAsEachType) {
  Running r("picture-save");
  ASSERT_NE(r.view, nullptr);
  CDrawDoc& doc = r.view->Session().doc;
  cw::test::TempFolder t;
  DocFileApp files;
  AppSettings::PapersSection& p = r.app->Settings().values.papers;
  p.Export_Image = 2;
  p.Export_Dpi = 72;
  const std::string kinds[] = {"bmp", "jpg", "jpeg", "gif", "emf", "svg", "htm", "html"};
  for (const std::string& ext : kinds) {
    const FileTypeEntry* row = FileTypes().FindByExtension(ext);
    ASSERT_NE(row, nullptr) << ext;
    ASSERT_TRUE(row->write) << ext;
    EXPECT_TRUE(row->inSaveDialog) << ext;
    const std::filesystem::path path = t / ("a." + ext);
    ASSERT_TRUE(row->write(doc, path, files)) << ext;
    const std::vector<std::uint8_t> b = Bytes(path);
    ASSERT_GT(b.size(), 20u) << ext;
    if (ext == "emf") {
      EXPECT_TRUE(EmfCheck(b)) << ext;
    } else if (ext == "svg" || ext == "htm" || ext == "html") {
      int status = 0;
      std::vector<std::string> argv{"xmllint", "--noout", "--nonet"};
      if (ext != "svg") argv.push_back("--html");
      argv.push_back(path.string());
      const std::string report = cw::test::RunProgram(argv, &status);
      EXPECT_EQ(status, 0) << report;
    } else {
      int status = 0;
      const std::string id =
          cw::test::RunProgram({"identify", "-format", "%w %h", path.string()}, &status);
      // The A-size paper of a new drawing at 72 dpi (2.834 px/mm).
      const tagBLINE paper = r.view->Session().PaperRect();
      // 72 dpi is 2834 whole pixels per metre, and the truncation shows: 420 mm gives 1190 pixels
      // with 2.834 but 1191 with 72 / 25.4.
      const int w = static_cast<int>(0.5 + 2.834 * (paper.p2.x - paper.p1.x));
      const int h = static_cast<int>(0.5 + 2.834 * (paper.p2.y - paper.p1.y));
      EXPECT_EQ(id, std::to_string(w) + " " + std::to_string(h)) << ext;
    }
  }
  // Monochrome mode 2: a 1-bit bitmap with two palette entries.
  p.Image_Color = 1;
  ASSERT_TRUE(FileTypes().FindByExtension("bmp")->write(doc, t / "m.bmp", files));
  const std::vector<std::uint8_t> mono = Bytes(t / "m.bmp");
  ASSERT_GT(mono.size(), 62u);
  // The low byte of the bit count, 14 bytes into the info header that follows the 14-byte file
  // header.
  EXPECT_EQ(mono[28], 1);
  // Offset of the pixels: file header, info header and two palette entries of 4 bytes, 62 in all.
  EXPECT_EQ(mono[10], 14 + 40 + 8);
  // The picture of the GIF is the rendered picture, colour for colour.
  p.Image_Color = 0;
  QImage rendered;
  int resolution = 0;
  ASSERT_TRUE(ExportPictureImage(r.view, ImageOptionsOf(*r.app), &rendered, &resolution));
  QImage gif(QString::fromStdString((t / "a.gif").string()));
  ASSERT_FALSE(gif.isNull());
  // Both sides become RGB32 because QImage compares formats too, and a GIF loads with a palette.
  EXPECT_EQ(gif.convertToFormat(QImage::Format_RGB32), rendered.convertToFormat(QImage::Format_RGB32));
}

}  // namespace
}  // namespace tv
