// Lines of a typed length in the running program, driven as a user drives
// them: the command started through the router, values typed into the
// option bar's boxes, clicks pressed and released on the view, Ctrl+Z
// through the frame's accelerator.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <array>
#include <cmath>
#include <vector>

#include "cad/commands/line_options.h"
#include "cad/commands/point_options.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/option_bar_model.h"
#include "cad/res/ids/command_ids.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/widgets/option_bar.h"
#include "gui_test_util.h"

namespace tv::test {
namespace typed_length {

// The program started on a fresh profile, its frame shown so that the view
// has its size and the option bar its widgets.
struct Program {
  std::unique_ptr<CDrawApp> app;
  CMainFrame* frame = nullptr;
  CDrawView* view = nullptr;

  explicit Program(const std::string& folder) {
    app = StartApp(FreshFolder(folder));
    frame = app->MainFrame();
    view = dynamic_cast<CDrawView*>(frame->DrawView());
    frame->resize(1200, 800);
    frame->move(0, 0);
    frame->show();
    QApplication::processEvents();
    WaitForSteadyView();
  }
  // The view's mapping of the paper once the frame's layout has settled: the
  // frame fits itself into the work area a moment after it is shown (the
  // view then fits the paper again), and on a loaded machine clicks placed
  // before that land elsewhere.
  void WaitForSteadyView() {
    if (!view) return;
    EXPECT_TRUE(QTest::qWaitFor([this] { return !frame->FirstFitPending(); }, 10000));
    frame->resize(1200, 800);
    frame->move(0, 0);
    auto probe = [this] {
      const DevPoint a = DcWorldToDevice(view->Context(), 0, 0);
      const DevPoint b = DcWorldToDevice(view->Context(), 100, 100);
      return std::array<int, 6>{a.x, a.y, b.x, b.y, view->Canvas()->width(),
                                view->Canvas()->height()};
    };
    auto last = probe();
    int steady = 0;
    const QDeadlineTimer deadline(5000);
    while (steady < 5 && !deadline.hasExpired()) {
      QTest::qWait(20);
      const auto now = probe();
      steady = now == last ? steady + 1 : 0;
      last = now;
    }
  }
  // The program-wide option values these tests type go back to their
  // defaults for the tests after them.
  ~Program() {
    OptionValues& opts = app->Settings().program.options;
    opts.angleLineLength = 0;
    opts.bTwoPointAngle = 0;
    opts.nCoordKind = 0;
    opts.coordPoint[0] = opts.coordPoint[1] = 0;
  }
  CDrawDoc& Doc() { return view->Session().doc; }
  CommandEngine& Engine() { return view->Session().engine; }

  // A world point (paper millimetres) of the view, in the canvas's pixels.
  QPoint At(double x, double y) {
    const DevPoint d = DcWorldToDevice(view->Context(), x, y);
    return {d.x, d.y};
  }
  tagBPOINT World(QPoint p) { return DcDeviceToWorld(view->Context(), {p.x(), p.y()}); }
  void MoveTo(QPoint p) {
    QMouseEvent m(QEvent::MouseMove, QPointF(p), view->Canvas()->mapToGlobal(QPointF(p)),
                  Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->Canvas(), &m);
  }
  // The cursor brought to p, then the left button pressed and released there.
  void Click(QPoint p) {
    MoveTo(p);
    QTest::mousePress(view->Canvas(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(view->Canvas(), Qt::LeftButton, Qt::NoModifier, p);
    QApplication::processEvents();
  }
  // Text typed into an option-bar box, as the keys type it.
  void Type(int id, const char* text) {
    auto* combo = qobject_cast<QComboBox*>(frame->OptionStrip()->Control(id));
    ASSERT_NE(combo, nullptr) << id;
    combo->lineEdit()->setFocus();
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QString::fromUtf8(text));
  }
  void Press(int id) {
    auto* b = qobject_cast<QAbstractButton*>(frame->OptionStrip()->Control(id));
    ASSERT_NE(b, nullptr) << id;
    b->click();
    QApplication::processEvents();
  }
  // Ctrl+Z: the frame's accelerator.
  void Undo() {
    QAction* undo = nullptr;
    for (QAction* a : frame->actions())
      if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Z) && a->isEnabled()) undo = a;
    if (undo) undo->trigger();
    else app->SendCommand(ID_EDIT_UNDO);
    QApplication::processEvents();
  }
  std::vector<tagBLINE> LiveLines() {
    std::vector<tagBLINE> out;
    for (int i = 0; i < Doc().m_Lines.Count(); ++i)
      if (Doc().m_Lines[i].head.state >= 0) out.push_back(Doc().m_Lines[i].line);
    return out;
  }
  // A typed length of the current unit in paper millimetres.
  double Paper(double typed) {
    EXPECT_EQ(Doc().m_nLengthUnit, 0);
    return Doc().m_dCurScale != 0 ? typed / Doc().m_dCurScale : typed;
  }
};

double DirectionOf(const tagBPOINT& a, const tagBPOINT& b) {
  return std::atan2(b.y - a.y, b.x - a.x) * 57.29577951471995;
}

// 長さと角度から線: the length typed into the bar's "長さ" box is the line's;
// the first click gives the start, the second the direction.
TEST(TypedLengthLines, LineFromLengthAndAngleTakesTheBarsLength) {
  Program p("typed-length-angle");
  ASSERT_NE(p.view, nullptr);
  p.app->SendCommand(ID_LINE_LENGTH_ANGLE);
  ASSERT_EQ(p.Engine().nCommand, static_cast<int>(ID_LINE_LENGTH_ANGLE));
  ASSERT_EQ(p.frame->OptionBar().Template(), 697);
  EXPECT_EQ(p.frame->OptionBar().Find(1384)->caption, std::string("\x92\xB7\x82\xB3"));  // 長さ
  p.Type(1384, "5000");
  const tagBPOINT centre = DcGetWorldCentre(p.view->Context());
  const QPoint start = p.At(centre.x - 60, centre.y - 40);
  p.Click(start);
  EXPECT_EQ(p.Engine().State().step, 2);
  EXPECT_EQ(p.Engine().State().promptId, 939);
  // The direction: up and to the right at about 34 degrees, farther away
  // than the length, then nearer than it.
  const struct {
    QPoint towards;
  } clicks[] = {{{start.x() + 300, start.y() - 200}}, {{start.x() + 20, start.y() + 20}}};
  for (const auto& c : clicks) {
    if (p.Engine().State().step == 1) p.Click(start);
    p.MoveTo({(start.x() + c.towards.x()) / 2, (start.y() + c.towards.y()) / 2});
    p.Click(c.towards);
  }
  const std::vector<tagBLINE> lines = p.LiveLines();
  ASSERT_EQ(lines.size(), 2u);
  const tagBPOINT s = p.World(start);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const tagBLINE& l = lines[i];
    EXPECT_NEAR(l.p1.x, s.x, 1e-6) << i;
    EXPECT_NEAR(l.p1.y, s.y, 1e-6) << i;
    EXPECT_NEAR(GeoDistance(&l.p1, &l.p2), p.Paper(5000), 1e-6) << i;
    EXPECT_NEAR(DirectionOf(l.p1, l.p2), DirectionOf(s, p.World(clicks[i].towards)), 1e-6) << i;
  }
  // The box shows the length again after a restart of the command.
  p.app->SendCommand(ID_LINE_LENGTH_ANGLE);
  EXPECT_EQ(p.frame->OptionBar().ControlText(1384), "5000");
}

// 角度線 asks length and angle in its dialog; with "2点角度" it becomes the
// line from length and angle, whose box shows the dialog's length.
TEST(TypedLengthLines, AngleLineDialogLengthReachesTheTwoPointBar) {
  Program p("typed-length-dialog");
  ASSERT_NE(p.view, nullptr);
  p.app->SendCommand(ID_ANGLE_LINE);
  ASSERT_EQ(p.Engine().nCommand, static_cast<int>(ID_ANGLE_LINE));
  QTimer::singleShot(0, [] {
    QWidget* dlg = QApplication::activeModalWidget();
    ASSERT_NE(dlg, nullptr);
    auto* length = dlg->findChild<QComboBox*>(QStringLiteral("1219"));
    auto* angle = dlg->findChild<QComboBox*>(QStringLiteral("1214"));
    ASSERT_NE(length, nullptr);
    ASSERT_NE(angle, nullptr);
    length->setEditText(QStringLiteral("2500"));
    angle->setEditText(QStringLiteral("90"));
    qobject_cast<QDialog*>(dlg)->accept();
  });
  const tagBPOINT centre = DcGetWorldCentre(p.view->Context());
  const QPoint at = p.At(centre.x, centre.y);
  p.Click(at);
  std::vector<tagBLINE> lines = p.LiveLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(GeoDistance(&lines[0].p1, &lines[0].p2), p.Paper(2500), 1e-6);
  EXPECT_NEAR(DirectionOf(lines[0].p1, lines[0].p2), 90, 1e-6);
  // "2点角度" on: the two-point variant, its box holding 2500.
  p.Press(1797);
  QApplication::processEvents();
  ASSERT_EQ(p.Engine().nCommand, static_cast<int>(ID_LINE_LENGTH_ANGLE));
  EXPECT_EQ(p.frame->OptionBar().ControlText(1384), "2500");
  p.Click(at);
  p.Click(p.At(centre.x + 80, centre.y));
  lines = p.LiveLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(GeoDistance(&lines[1].p1, &lines[1].p2), p.Paper(2500), 1e-6);
  EXPECT_NEAR(DirectionOf(lines[1].p1, lines[1].p2), 0, 1e-6);
}

// 座標線: the prompt of the command; the start clicked, then "5000,0" with
// 作成 goes 5000 to the right of the last point with 相対座標 and to 5000
// from the origin with 絶対座標.
TEST(TypedLengthLines, CoordinateLineRelativeAndAbsolute) {
  Program p("typed-length-coord");
  ASSERT_NE(p.view, nullptr);
  p.app->SendCommand(ID_COORDINATE_LINE);
  ASSERT_EQ(p.Engine().nCommand, static_cast<int>(ID_COORDINATE_LINE));
  EXPECT_EQ(p.Engine().State().promptId, 422);
  // No start yet: only absolute coordinates.
  EXPECT_TRUE(p.frame->OptionStrip()->Control(1488)->isHidden());
  const tagBPOINT centre = DcGetWorldCentre(p.view->Context());
  const QPoint at = p.At(centre.x - 50, centre.y);
  p.Click(at);
  EXPECT_FALSE(p.frame->OptionStrip()->Control(1488)->isHidden());
  p.Press(1488);
  p.Type(1631, "5000,0");
  p.Press(1394);
  const tagBPOINT s = p.World(at);
  std::vector<tagBLINE> lines = p.LiveLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].p1.x, s.x, 1e-6);
  EXPECT_NEAR(lines[0].p2.x, s.x + p.Paper(5000), 1e-6);
  EXPECT_NEAR(lines[0].p2.y, s.y, 1e-6);
  // Again: from the end of the last.
  p.Press(1394);
  lines = p.LiveLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NEAR(lines[1].p1.x, s.x + p.Paper(5000), 1e-6);
  EXPECT_NEAR(lines[1].p2.x, s.x + p.Paper(10000), 1e-6);
  // 絶対座標: to the point 5000,0 from the drawing's origin.
  p.Press(1487);
  p.Press(1394);
  lines = p.LiveLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NEAR(lines[2].p1.x, s.x + p.Paper(10000), 1e-6);
  EXPECT_NEAR(lines[2].p2.x, p.Doc().m_Origin.x + p.Paper(5000), 1e-6);
  EXPECT_NEAR(lines[2].p2.y, p.Doc().m_Origin.y, 1e-6);
  EXPECT_EQ(p.Engine().State().promptId, 422);
}

// 2点間線 takes a typed length from its strip's "ﾋﾟｯﾁ": a negative length
// pitch is a fixed length, a positive one rounds the drag down to its
// multiples.
TEST(TypedLengthLines, TwoPointLineTakesTheLengthOfItsPitch) {
  Program p("typed-length-pitch");
  ASSERT_NE(p.view, nullptr);
  p.app->SendCommand(ID_TWO_POINT_LINE);
  ASSERT_EQ(p.frame->OptionBar().Template(), 404);
  const tagBPOINT c = DcGetWorldCentre(p.view->Context());
  const struct {
    const char* pitch;
    double towards;  // the second click, this far to the right (paper mm)
    double want;  // the line's length in the typed unit
  } cases[] = {{"-5000", 20, 5000}, {"-5000", 90, 5000}, {"3000", 70, 6000}};
  double y = c.y - 60;
  for (const auto& k : cases) {
    QTimer::singleShot(0, [&k] {
      QWidget* dlg = QApplication::activeModalWidget();
      ASSERT_NE(dlg, nullptr);
      auto* length = dlg->findChild<QComboBox*>(QStringLiteral("1219"));
      ASSERT_NE(length, nullptr);
      length->setEditText(QString::fromUtf8(k.pitch));
      qobject_cast<QDialog*>(dlg)->accept();
    });
    p.Press(1370);
    const QPoint from = p.At(c.x - 60, y);
    p.Click(from);
    p.Click(p.At(c.x - 60 + k.towards, y));
    const std::vector<tagBLINE> lines = p.LiveLines();
    ASSERT_FALSE(lines.empty()) << k.pitch;
    const tagBLINE& l = lines.back();
    EXPECT_NEAR(GeoDistance(&l.p1, &l.p2), p.Paper(k.want), 1e-6) << k.pitch << " " << k.towards;
    EXPECT_NEAR(DirectionOf(l.p1, l.p2), 0, 1e-6) << k.pitch;
    y += 20;
  }
}

// 2点間線 and Ctrl+Z: each press takes back one step, first the pending
// start point, then the lines drawn before through the drawing's undo; the
// command keeps running.
TEST(TypedLengthLines, TwoPointLineUndoWalksBackOneStepAtATime) {
  Program p("typed-length-undo");
  ASSERT_NE(p.view, nullptr);
  p.app->SendCommand(ID_TWO_POINT_LINE);
  ASSERT_EQ(p.Engine().nCommand, static_cast<int>(ID_TWO_POINT_LINE));
  const tagBPOINT c = DcGetWorldCentre(p.view->Context());
  p.Click(p.At(c.x - 50, c.y));
  p.Click(p.At(c.x + 50, c.y));
  p.Click(p.At(c.x - 50, c.y + 30));
  p.Click(p.At(c.x + 50, c.y + 30));
  ASSERT_EQ(p.LiveLines().size(), 2u);
  p.Click(p.At(c.x - 50, c.y + 60));  // a start, pending
  ASSERT_EQ(p.Engine().State().step, 2);
  const struct {
    int step;
    std::size_t lines;
  } after[] = {{1, 2}, {1, 1}, {1, 0}};
  for (std::size_t i = 0; i < std::size(after); ++i) {
    p.Undo();
    EXPECT_EQ(p.Engine().nCommand, static_cast<int>(ID_TWO_POINT_LINE)) << i;
    EXPECT_EQ(p.Engine().State().step, after[i].step) << i;
    EXPECT_EQ(p.LiveLines().size(), after[i].lines) << i;
  }
}

}  // namespace typed_length
}  // namespace tv::test
