// Pictures placed on a drawing in the running program: insertion (filters,
// the link note, files that are no pictures, the clipboard left alone),
// painting behind and in front of the drawing, the order and scale
// commands, and the scale dialog.

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QSpinBox>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <fstream>
#include <string>

#include "cad/model/cntr_items.h"
#include "cad/output/qt/picture_items.h"
#include "cad/shell/dialogs/picture_dlgs.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/view/picture_view.h"
#include "gui_test_util.h"
#include "platform/cp932.h"

namespace tv {
namespace {

using test::FreshFolder;
using test::StartApp;

// The prompt pane's notes, kept.
class NoteBar final : public IStatusBar {
 public:
  std::string GetMessagePaneText() const override { return {}; }
  void SetMessagePaneText(const std::string&) override {}
  void SetPromptPane(const std::string& text, int) override { prompt = text; }
  void SetProgress(const std::string&, int) override {}
  void SetPaneTextById(int, const std::string&) override {}
  void SetPaneTip(int, const std::string&) override {}
  void ShowLayerPanes(int, const std::string&, int, const std::string&) override {}
  void ShowGridPitchPane(const std::string&, int) override {}
  // Only the last text is kept, so a test must read it before another command writes a new one.
  std::string prompt;
};

// Writes an 80 by 40 pixel picture of one colour and returns its path. The even fill lets a test
// tell from a single pixel whether the picture is on top.
std::string WritePicture(const std::filesystem::path& dir, const char* name, QColor colour,
                         const char* format) {
  QImage img(80, 40, QImage::Format_RGB32);
  img.fill(colour);
  // 3780 dots per metre is about 96 dpi, so the picture measures about 21.17 by 10.58 mm. The
  // tests derive their expected sizes from 96 dpi.
  img.setDotsPerMeterX(3780);
  img.setDotsPerMeterY(3780);
  const std::string path = (dir / name).string();
  EXPECT_TRUE(img.save(QString::fromStdString(path), format, 95));
  return path;
}

TEST(PictureInsert, FilterListsThePictureTypesAndAllFiles) {
  test::TestApp();
  const FileFilterList rows = InsertObjectFilters();
  // Fatal, because the rows are indexed up to 2 below.
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ("JPEG (*.jpg;*.jpeg)", rows[0].first);
  EXPECT_EQ("*.jpg;*.jpeg", rows[0].second);
  EXPECT_EQ("GIF (*.gif)", rows[1].first);
  EXPECT_EQ("PNG (*.png)", rows[2].first);
  EXPECT_EQ("すべてのファイル (*.*)", rows.back().first);
  EXPECT_EQ("*.*", rows.back().second);
  for (const auto& r : rows) EXPECT_EQ(std::string::npos, r.first.find("Word"));
  // The extension is accepted with or without its dot, and in capitals.
  EXPECT_TRUE(HasInsertableServer("jpg"));
  EXPECT_TRUE(HasInsertableServer(".PNG"));
  EXPECT_FALSE(HasInsertableServer(".doc"));
  EXPECT_FALSE(HasInsertableServer(".tvd"));
}

TEST(PictureInsert, DecodedSizeFollowsTheResolution) {
  test::TestApp();
  const auto dir = FreshFolder("picture-extent");
  const std::string png = WritePicture(dir, "a.png", Qt::red, "PNG");
  QFile f(QString::fromStdString(png));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const std::string bytes = f.readAll().toStdString();
  double w = 0, h = 0;
  ASSERT_TRUE(DecodePictureExtent(PictureFormat::Png, bytes, &w, &h));
  EXPECT_NEAR(80 / 96.0 * 25.4, w, 0.05);
  EXPECT_NEAR(40 / 96.0 * 25.4, h, 0.05);
  // Twenty bytes end inside the PNG's header chunk, after the width and before the height, so no
  // size can be read.
  EXPECT_FALSE(DecodePictureExtent(PictureFormat::Png, bytes.substr(0, 20), &w, &h));
  EXPECT_FALSE(DecodePictureExtent(PictureFormat::Png, "", &w, &h));
}

// A shown main frame with its view and picture layer, where prompts land in notes and message
// boxes in messages. Tests can thus read what the user would be told without a dialog stopping the
// run.
class PictureView : public ::testing::Test {
 protected:
  void SetUp() override {
    app = StartApp(FreshFolder("picture-view"));
    frame = app->MainFrame();
    view = dynamic_cast<CDrawView*>(frame->DrawView());
    ASSERT_NE(view, nullptr);
    // The frame needs a real size and a round of events before the view's context and backing
    // image can be used for pixel checks.
    frame->resize(900, 700);
    frame->show();
    QApplication::processEvents();
    // notes is declared after app and is therefore destroyed before it, so TearDown must detach it
    // from the document while both still exist.
    view->Doc().SetStatusBar(&notes);
    pics = &view->Pictures();
    pics->hooks.message = [this](const QString& t) { messages.push_back(t); };
    dir = FreshFolder("picture-files");
  }
  void TearDown() override {
    // TearDown runs even when SetUp stopped at its assertion, and view is null then.
    if (view) view->Doc().SetStatusBar(nullptr);
  }
  // Repaints the backing image first, so the pixel shows the state after the last command. The
  // point must lie inside the view, since it is not checked against the image's edges.
  QRgb PixelAtWorld(double x, double y) {
    view->RedrawBacking();
    const DevPoint p = DcWorldToDevice(view->Context(), x, y);
    return view->BackingImage().pixel(p.x, p.y);
  }
  bool Send(unsigned id) { return view->Commands().Dispatch(id); }

  std::unique_ptr<CDrawApp> app;
  CMainFrame* frame = nullptr;
  CDrawView* view = nullptr;
  PictureItemsView* pics = nullptr;
  NoteBar notes;
  std::vector<QString> messages;
  std::filesystem::path dir;
};

TEST_F(PictureView, BehindAndInFrontOfALine) {
  CDrawDoc& doc = view->Doc();
  const tagBPOINT o = DcGetWorldCentre(view->Context());
  // 200 units long, far wider than the picture of about 21, so the line crosses it from side to
  // side.
  tagBLINE l{{o.x - 100, o.y}, {o.x + 100, o.y}};
  ASSERT_GE(doc.AppendLineGeom(&l, 0), 0);
  // Put on the clipboard before any insertion and compared after the last one.
  const QString before = QStringLiteral("untouched");
  QGuiApplication::clipboard()->setText(before);

  // PNG keeps this colour exactly, which the equality checks on single pixels rely on; a JPEG
  // could shift it.
  const QColor colour(10, 200, 30);
  const std::string red = WritePicture(dir, "red.png", colour, "PNG");
  ASSERT_TRUE(pics->InsertFile(red, false));
  CntrItemList& list = DocCntrItems(doc);
  ASSERT_EQ(1, list.Count());
  CDrawCntrItem* a = list.At(0);
  EXPECT_EQ(1, a->m_bBehind);  // the first item goes behind
  EXPECT_EQ(a, pics->Selected());
  EXPECT_NEAR(80 / 96.0 * 25.4, a->x2 - a->x1, 0.01);
  EXPECT_TRUE(doc.IsModified());
  // The line shows over the red picture; beside it the picture.
  const QRgb onLine = PixelAtWorld(o.x, o.y);
  // Three units off the line is still on the picture, whose half height is about 5.29.
  const QRgb beside = PixelAtWorld(o.x, o.y + 3);
  EXPECT_NE(colour.rgb(), onLine);
  EXPECT_EQ(colour.rgb(), beside);

  // In front of the drawing: the picture hides the line.
  ASSERT_TRUE(Send(ID_CNTR_ORDER_FRONT_OF_DRAWING));
  EXPECT_EQ(cw::Utf8ToCp932("Tevara6保存"), notes.prompt);
  EXPECT_EQ(0, a->m_bBehind);
  EXPECT_EQ(colour.rgb(), PixelAtWorld(o.x, o.y));

  // A JPEG with the link option: the note, and it is embedded all the same
  // after the last item's flag.
  const std::string green = WritePicture(dir, "green.jpg", Qt::yellow, "JPEG");
  ASSERT_TRUE(pics->InsertFile(green, true));
  EXPECT_EQ(cw::Utf8ToCp932("ﾘﾝｸ不可"), notes.prompt);
  ASSERT_EQ(2, list.Count());
  EXPECT_EQ(0, list.At(1)->m_bBehind);
  // Files that are no pictures are not embedded.
  const std::filesystem::path doc1 = dir / "letter.doc";
  std::ofstream(doc1) << "x";
  EXPECT_FALSE(pics->InsertFile(doc1.string(), false));
  EXPECT_FALSE(pics->InsertFile((dir / "plan.tvd").string(), false));
  // One message for each refused file. The count covers the whole test, so it also shows that the
  // two good insertions raised none.
  EXPECT_EQ(2u, messages.size());
  EXPECT_EQ(2, list.Count());
  // The user's clipboard is never used for inserting.
  EXPECT_EQ(before, QGuiApplication::clipboard()->text());

  // Order and delete through the view's commands.
  CDrawCntrItem* g = list.At(1);
  // The order, scale and delete commands act on the selected item, so it is selected first.
  pics->Select(g);
  ASSERT_TRUE(Send(ID_CNTR_ORDER_TO_BACK));
  // Index 0 is the back of the stack, so sending an item to the back moves it from 1 to 0.
  EXPECT_EQ(g, list.At(0));
  CmdUI ui;
  ui.id = ID_ITEM_SCALE_CMD;
  ASSERT_TRUE(view->Commands().Update(ui));
  EXPECT_TRUE(ui.enabled);
  ASSERT_TRUE(Send(ID_ITEM_DELETE_CMD));
  EXPECT_EQ(1, list.Count());
  EXPECT_EQ(nullptr, pics->Selected());
  // A fresh CmdUI for each query, so that enabled does not carry over from the one before.
  ui = CmdUI{};
  ui.id = ID_ITEM_DELETE_CMD;
  view->Commands().Update(ui);
  EXPECT_FALSE(ui.enabled);
  ui = CmdUI{};
  ui.id = ID_ITEM_VERB_MENU;
  view->Commands().Update(ui);
  EXPECT_FALSE(ui.enabled);
}

TEST_F(PictureView, DroppedFileAndScaleCommand) {
  const std::string red = WritePicture(dir, "drop.bmp", Qt::blue, "BMP");
  pics->SetDroppedFile(red);
  int asked = 0;
  // Counts how often the file dialog would open and answers as if it were cancelled.
  pics->hooks.promptFile = [&](const std::string&, const FileFilterList&, std::string*, bool*) {
    ++asked;
    return false;
  };
  ASSERT_TRUE(Send(ID_INSERT_OBJECT_CMD));
  // The dropped file was taken without asking. It serves one insertion only, so the next command
  // has to prompt.
  EXPECT_EQ(0, asked);
  CntrItemList& list = DocCntrItems(view->Doc());
  ASSERT_EQ(1, list.Count());
  CDrawCntrItem* item = list.At(0);
  Send(ID_INSERT_OBJECT_CMD);  // no dropped file any more: the dialog
  EXPECT_EQ(1, asked);

  // OK without changes leaves the drawing unmodified.
  view->Doc().SetModifiedFlag(false);
  // Returns true but leaves the values as they came, which is OK pressed on an untouched dialog.
  pics->hooks.scaleDialog = [](int*, int*, bool*, double, double) { return true; };
  Send(ID_ITEM_SCALE_CMD);
  EXPECT_FALSE(view->Doc().IsModified());
  // Centre and width are taken before scaling. At 250 percent a width of 21.17 becomes 52.92, and
  // the centre must stay where it was.
  const double cx = (item->x1 + item->x2) / 2, w = item->x2 - item->x1;
  pics->hooks.scaleDialog = [](int* h, int* w2, bool*, double, double) {
    *h = 250;
    *w2 = 250;
    return true;
  };
  Send(ID_ITEM_SCALE_CMD);
  EXPECT_TRUE(view->Doc().IsModified());
  EXPECT_EQ(250, item->m_nHScale);
  EXPECT_NEAR(w * 2.5, item->x2 - item->x1, 1e-6);
  EXPECT_NEAR(cx, (item->x1 + item->x2) / 2, 1e-9);
}

TEST(ItemScaleDlg, KeepAspectResetAndRange) {
  test::TestApp();
  // The height comes before the width in both pairs: 100 and 100 percent, then 40 mm high and 30
  // mm wide at full scale.
  CItemScaleDlg dlg(100, 100, true, 40.0, 30.0);
  auto* height = dlg.findChild<QSpinBox*>(QStringLiteral("1236"));
  auto* width = dlg.findChild<QSpinBox*>(QStringLiteral("1235"));
  auto* hmm = dlg.findChild<QLabel*>(QStringLiteral("1052"));
  auto* wmm = dlg.findChild<QLabel*>(QStringLiteral("1053"));
  auto* keep = dlg.findChild<QCheckBox*>(QStringLiteral("1582"));
  auto* reset = dlg.findChild<QPushButton*>(QStringLiteral("1583"));
  ASSERT_TRUE(height && width && hmm && wmm && keep && reset);
  EXPECT_EQ(QStringLiteral("40.00 mm"), hmm->text());
  EXPECT_EQ(QStringLiteral("30.00 mm"), wmm->text());
  EXPECT_TRUE(keep->isChecked());
  // With the aspect kept, setting the height alone moves the width too: 40 mm becomes 100 and 30
  // mm becomes 75.
  height->setValue(250);
  EXPECT_EQ(250, width->value());
  EXPECT_EQ(QStringLiteral("100.00 mm"), hmm->text());
  EXPECT_EQ(QStringLiteral("75.00 mm"), wmm->text());
  reset->click();
  EXPECT_EQ(100, height->value());
  EXPECT_EQ(QStringLiteral("40.00 mm"), hmm->text());
  EXPECT_EQ(QStringLiteral("30.00 mm"), wmm->text());

  std::vector<QString> refused;
  dlg.showMessage = [&](const QString& t) { refused.push_back(t); };
  // The values just outside the accepted range of 1 to 5000. QSpinBox clamps setValue to its own
  // range, so the boxes must allow more than that for accept() to see these.
  for (int bad : {0, 5001}) {
    // Unlinked, so that the bad height does not spread to the width.
    keep->setChecked(false);
    height->setValue(bad);
    dlg.accept();
    EXPECT_EQ(QDialog::Rejected, dlg.result()) << bad;
  }
  // A new QDialog already has the result Rejected, so it is the two messages that prove both
  // values were turned down.
  EXPECT_EQ(2u, refused.size());
  // Both ends of the range in one go, which also shows that the two values are independent once
  // the aspect is released.
  height->setValue(5000);
  width->setValue(1);
  dlg.accept();
  EXPECT_EQ(QDialog::Accepted, dlg.result());
  EXPECT_EQ(5000, dlg.HeightPercent());
  EXPECT_EQ(1, dlg.WidthPercent());
  EXPECT_FALSE(dlg.KeepAspect());
}

TEST(ObjectDlg, CheckShowsTypeProgramAndInsertable) {
  test::TestApp();
  CObjectDlg dlg;
  auto* list = dlg.findChild<QListWidget*>(QStringLiteral("1243"));
  auto* ext = dlg.findChild<QLineEdit*>(QStringLiteral("1289"));
  auto* check = dlg.findChild<QPushButton*>(QStringLiteral("1671"));
  auto* type = dlg.findChild<QLabel*>(QStringLiteral("1052"));
  auto* program = dlg.findChild<QLabel*>(QStringLiteral("1027"));
  auto* ok = dlg.findChild<QLabel*>(QStringLiteral("1028"));
  ASSERT_TRUE(list && ext && check && type && program && ok);
  EXPECT_GE(list->count(), 3);
  EXPECT_FALSE(check->isEnabled());
  // Stands in for the desktop's lookup, so the texts do not depend on the programs installed on
  // the machine.
  dlg.lookup = [](const QString& e) {
    ObjectTypeInfo i;
    i.typeText = e == QStringLiteral("jpg") ? QStringLiteral("JPEG 画像") : e + " ファイル";
    i.program = QStringLiteral("VIEWER");
    i.insertable = e == QStringLiteral("jpg");
    return i;
  };
  ext->setText(QStringLiteral("jpg"));
  EXPECT_TRUE(check->isEnabled());
  check->click();
  EXPECT_EQ(QStringLiteral("JPEG 画像"), type->text());
  EXPECT_EQ(QStringLiteral("VIEWER"), program->text());
  // The dialog is never shown, so isVisible() would be false for every label; isHidden() tells
  // whether this one was hidden explicitly.
  EXPECT_FALSE(ok->isHidden());
  ext->setText(QStringLiteral("doc"));
  check->click();
  // The second check has to hide the label again, not just leave it from the jpg before.
  EXPECT_TRUE(ok->isHidden());
  ext->clear();
  EXPECT_FALSE(check->isEnabled());
  // The desktop's own answer for a picture type marks it insertable.
  EXPECT_TRUE(CObjectDlg::Lookup(QStringLiteral(".png")).insertable);
  // The static Lookup goes past the hook set above, and a type that is no picture is not
  // insertable.
  EXPECT_FALSE(CObjectDlg::Lookup(QStringLiteral("pdf")).insertable);
}

}  // namespace
}  // namespace tv
