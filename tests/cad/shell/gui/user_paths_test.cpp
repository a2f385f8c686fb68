// Whole user paths through the started program: the real frame, view and
// command tree offscreen, driven only by what a user does (a menu command,
// a click in the drawing at a world point, a key on the view, a number typed
// into the option bar, an answer to a window that opens) and checked after
// each step on the drawing and on the screen (the prompt, the view's
// pixels, the undo item).  Each path is a table of steps.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPrinter>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cad/annotation/text_entry.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/draw_context.h"
#include "cad/engine/entity_draw.h"
#include "cad/engine/recording_device.h"
#include "cad/engine/option_bar_model.h"
#include "cad/formats/dxf/dxf_options.h"
#include "cad/formats/dxf/dxf_write.h"
#include "cad/formats/file_types.h"
#include "cad/output/pdf/pdf_export.h"
#include "cad/output/pdf/pdf_writer.h"
#include "cad/output/qt/image_device.h"
#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/res/ids/command_ids.h"
#include "cad/session/draw_session.h"
#include "cad/shell/dialogs/line_dlgs.h"
#include "cad/shell/dialogs/text_entry_dlgs.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/file_commands.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/frame/menu_bar.h"
#include "cad/shell/frame/print_job.h"
#include "cad/shell/frame/status_bar.h"
#include "cad/shell/settings/recent_files.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/widgets/option_bar.h"
#include "cad/shell/widgets/picture_combo.h"
#include "gui_test_util.h"
#include "platform/cp932.h"

namespace tv::userpaths {
namespace {

namespace fs = std::filesystem;

// ---- the program under the user's hands -------------------------------------------------

// Answers the file dialogs with the paths queued.
class UserPathFileDialog : public FileDialogUi {
 public:
  std::deque<std::string> answers;
  std::vector<FileDialogSetup> shown;  // every dialog as it opened
  FileDialogResult Run(const FileDialogSetup& setup) override {
    shown.push_back(setup);
    FileDialogResult r;
    if (answers.empty()) return r;
    r.outcome = FileDialogResult::Ok;
    r.path = answers.front();
    answers.pop_front();
    r.currentFolder = fs::path(r.path).parent_path().string();
    r.selectedFilter = 1;
    return r;
  }
};

struct UserPathRun {
  fs::path home;
  std::unique_ptr<CDrawApp> app;
  CMainFrame* frame = nullptr;
  CDrawView* view = nullptr;
  QWidget* canvas = nullptr;
  UserPathFileDialog files;
  // What the last step left to compare with (a snapshot of the drawing).
  std::vector<std::string> remembered;

  CDrawDoc& Doc() { return view->Session().doc; }
  CommandEngine& Engine() { return view->Session().engine; }
  QString Prompt() const { return frame->StatusBar()->GetPaneText(0); }
};

// The live records of a store.
template <class Store>
int UserPathLive(const Store& s) {
  int n = 0;
  for (int i = 0; i < s.Count(); ++i) n += s[i].head.state >= 0;
  return n;
}

// The live lines a user sees: the free lines and the live polylines' segments.
int LiveLines(UserPathRun& r) {
  int n = 0;
  DocLines(r.Doc()).ForEach([&](const LineView& l) { n += l.head.state >= 0; });
  return n;
}
int LiveCircles(UserPathRun& r) { return UserPathLive(r.Doc().m_Circles); }
int LiveTexts(UserPathRun& r) { return UserPathLive(r.Doc().m_Texts); }
int LiveDims(UserPathRun& r) { return UserPathLive(r.Doc().m_Dims); }

// Every live line, rounded, as text (for comparing two states).
std::vector<std::string> UserPathLineTexts(UserPathRun& r) {
  std::vector<std::string> v;
  const CDrawDoc& d = r.Doc();
  auto num = [](double x) { return std::to_string(std::lround(x * 1000)); };
  DocLines(d).ForEach([&](const LineView& l) {
    if (l.head.state < 0) return;
    std::string a = num(l.line.p1.x) + "," + num(l.line.p1.y);
    std::string b = num(l.line.p2.x) + "," + num(l.line.p2.y);
    if (b < a) std::swap(a, b);
    v.push_back(a + " " + b + " L" + std::to_string(l.head.layer) + " C" +
                std::to_string(l.head.color));
  });
  std::sort(v.begin(), v.end());
  return v;
}

// Clicks land on whole pixels: a point is the clicked one within a pixel or two.
bool HasLine(UserPathRun& r, double x1, double y1, double x2, double y2, double tol = 1) {
  auto at = [tol](tagBPOINT p, double x, double y) {
    return std::abs(p.x - x) <= tol && std::abs(p.y - y) <= tol;
  };
  return DocLines(r.Doc()).ForEach([&](const LineView& l) {
    return l.head.state >= 0 && ((at(l.line.p1, x1, y1) && at(l.line.p2, x2, y2)) ||
                                 (at(l.line.p1, x2, y2) && at(l.line.p2, x1, y1)));
  });
}

// Whether the view shows something other than its background around a
// world point (the widget grabbed as the user sees it); a clicked point
// lies within a pixel or two of the one asked for.
bool ShownAt(UserPathRun& r, double x, double y, int radius = 2) {
  QApplication::processEvents();
  const QImage shot = r.canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const DevPoint p = DcWorldToDevice(r.view->Context(), x, y);
  const QRgb bg = shot.pixel(2, 2) & 0xFFFFFF;
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      const int px = p.x + dx, py = p.y + dy;
      if (px < 0 || py < 0 || px >= shot.width() || py >= shot.height()) continue;
      if ((shot.pixel(px, py) & 0xFFFFFF) != bg) return true;
    }
  return false;
}

// Whether the view shows something other than its background at a device
// pixel `dx`, `dy` away from where a world point lies.
bool ShownBeside(UserPathRun& r, double x, double y, int dx, int dy) {
  QApplication::processEvents();
  const QImage shot = r.canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const DevPoint p = DcWorldToDevice(r.view->Context(), x, y);
  const QRgb bg = shot.pixel(2, 2) & 0xFFFFFF;
  const int px = p.x + dx, py = p.y + dy;
  if (px < 0 || py < 0 || px >= shot.width() || py >= shot.height()) return false;
  return (shot.pixel(px, py) & 0xFFFFFF) != bg;
}

// Whether the live line lying along y (within a pixel or two) from x1 to
// x2 shows on every pixel of its row between its ends: no gap left in it.
bool LineWhole(UserPathRun& r, double x1, double x2, double y) {
  QApplication::processEvents();
  const QImage shot = r.canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb bg = shot.pixel(2, 2) & 0xFFFFFF;
  bool found = false, whole = true;
  DocLines(r.Doc()).ForEach([&](const LineView& l) {
    if (l.head.state < 0 || std::abs(l.line.p1.y - y) > 1 || std::abs(l.line.p2.y - y) > 1 ||
        std::abs(std::min(l.line.p1.x, l.line.p2.x) - x1) > 1 ||
        std::abs(std::max(l.line.p1.x, l.line.p2.x) - x2) > 1)
      return;
    found = true;
    const DevPoint a = DcWorldToDevice(r.view->Context(), l.line.p1.x, l.line.p1.y);
    const DevPoint b = DcWorldToDevice(r.view->Context(), l.line.p2.x, l.line.p2.y);
    for (int x = std::min(a.x, b.x) + 1; x < std::max(a.x, b.x) - 1; ++x)
      if ((shot.pixel(x, a.y) & 0xFFFFFF) == bg) whole = false;
  });
  return found && whole;
}

// The centre of the circle of radius `rad` that the circle command places
// with the point p at the anchor (0 top left, 1 top centre ... 8 bottom
// right) of its box.
tagBPOINT CircleCentreFor(double px, double py, double rad, int anchor) {
  const int col = anchor % 3, row = anchor / 3;
  return {px + (1 - col) * rad, py + (row - 1) * rad};
}

// The radius on the drawing of a radius typed in real millimetres.
double CircleRadiusShown(UserPathRun& r, double typed) {
  const double scale = r.Doc().m_dDisplayScale > 0 ? r.Doc().m_dDisplayScale : 1.0;
  return typed / scale;
}

// The four points of a circle half way between its axes, away from the
// cross-hair through the pointer.
std::vector<tagBPOINT> CircleSamples(const tagBPOINT& c, double rad) {
  const double d = rad * std::sqrt(0.5);
  return {{c.x + d, c.y + d}, {c.x - d, c.y + d}, {c.x - d, c.y - d}, {c.x + d, c.y - d}};
}

// Whether the rubber band's circle shows about c, and the one about `gone`
// (another centre) shows nowhere off the first.
bool RubberCircleAt(UserPathRun& r, const tagBPOINT& c, double rad, const tagBPOINT* gone) {
  for (const tagBPOINT& p : CircleSamples(c, rad))
    if (!ShownAt(r, p.x, p.y, 2)) return false;
  if (!gone) return true;
  for (const tagBPOINT& p : CircleSamples(*gone, rad)) {
    if (std::abs(std::hypot(p.x - c.x, p.y - c.y) - rad) < rad * 0.2) continue;
    if (ShownAt(r, p.x, p.y, 1)) return false;
  }
  return true;
}

// The left edge of an option-bar control, in the bar.
int ControlLeft(UserPathRun& r, int id) {
  QWidget* w = r.frame->OptionStrip()->Control(id);
  return w ? w->mapTo(r.frame->OptionStrip(), QPoint(0, 0)).x() : -1;
}

// The standard tool bar's line-type combo.
QComboBox* LineTypeCombo(UserPathRun& r) {
  for (CLineComboBox* c : r.frame->findChildren<CLineComboBox*>())
    if (c->isVisible()) return c;
  return nullptr;
}

// The menu item of a command as the menu shows it when opened.
QAction* UserPathMenuItem(UserPathRun& r, unsigned id) {
  for (QAction* b : r.frame->MenuBar()->actions()) {
    if (!b->menu()) continue;
    QMetaObject::invokeMethod(b->menu(), "aboutToShow");
    if (QAction* a = FindMenuAction(b->menu(), id)) return a;
  }
  return nullptr;
}

bool UndoItemEnabled(UserPathRun& r) {
  QAction* a = UserPathMenuItem(r, ID_EDIT_UNDO);
  return a && a->isEnabled();
}

// ---- the step language ------------------------------------------------------------------

enum class UserStep {
  Command,     // a command by its menu id
  ClickWorld,  // a left click in the drawing at a world point
  Key,         // a key on the view ("Esc", "Enter", "Ctrl+Z", "Ctrl+Y", "Delete")
  Press,       // a click on the option bar's button or check box `id`
  Type,        // a number typed into the option bar's box `id`, then Enter
  Choose,      // the button `text` of the next window to open is clicked
  Entry,       // the next window to open gets this text, then OK ("" Esc)
  Expect,      // a check of the drawing or the screen
  Do,          // something the user does outside the drawing (a file chosen)
  Move,        // the pointer moved over the drawing to a world point, no button
};

struct UserPathStep {
  UserStep op;
  int id = 0;
  double x = 0, y = 0;
  std::string text;
  std::function<bool(UserPathRun&)> check;
  std::vector<std::string> fields;
};

UserPathStep MakeUserStep(UserStep op, int id, double x, double y, std::string text,
                          std::function<bool(UserPathRun&)> check = {}) {
  UserPathStep s;
  s.op = op;
  s.id = id;
  s.x = x;
  s.y = y;
  s.text = std::move(text);
  s.check = std::move(check);
  return s;
}
UserPathStep Command(int id) { return MakeUserStep(UserStep::Command, id, 0, 0, {}); }
UserPathStep ClickWorld(double x, double y) { return MakeUserStep(UserStep::ClickWorld, 0, x, y, {}); }
UserPathStep Key(std::string k) { return MakeUserStep(UserStep::Key, 0, 0, 0, std::move(k)); }
UserPathStep MoveWorld(double x, double y) { return MakeUserStep(UserStep::Move, 0, x, y, {}); }
UserPathStep Choose(std::string button) {
  return MakeUserStep(UserStep::Choose, 0, 0, 0, std::move(button));
}
UserPathStep Press(int control) { return MakeUserStep(UserStep::Press, control, 0, 0, {}); }
UserPathStep Type(int control, std::string t) {
  return MakeUserStep(UserStep::Type, control, 0, 0, std::move(t));
}
// The fields of the next window to open, in order ({""}: cancelled by Esc).
UserPathStep Entry(std::vector<std::string> fields) {
  UserPathStep s = MakeUserStep(UserStep::Entry, 0, 0, 0, {});
  s.fields = std::move(fields);
  return s;
}
UserPathStep Expect(std::string what, std::function<bool(UserPathRun&)> f) {
  return MakeUserStep(UserStep::Expect, 0, 0, 0, std::move(what), std::move(f));
}
UserPathStep Do(std::string what, std::function<bool(UserPathRun&)> f) {
  return MakeUserStep(UserStep::Do, 0, 0, 0, std::move(what), std::move(f));
}

struct UserPath {
  const char* name;
  std::vector<UserPathStep> steps;
  const char* disabled = nullptr;  // why the path is not walked yet
};

void UserPathKey(UserPathRun& r, const std::string& k) {
  struct KeyName {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
  };
  static const KeyName keys[] = {
      {"Esc", Qt::Key_Escape, Qt::NoModifier},     {"Enter", Qt::Key_Return, Qt::NoModifier},
      {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},  {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier},
      {"Delete", Qt::Key_Delete, Qt::NoModifier},  {"End", Qt::Key_End, Qt::NoModifier},
      {"Ctrl+S", Qt::Key_S, Qt::ControlModifier},
  };
  for (const KeyName& n : keys)
    if (k == n.name) {
      // The keys go where the keyboard is: the drawing after a click in it.
      QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : r.canvas;
      QTest::keyClick(to, n.key, n.mods);
      return;
    }
  ADD_FAILURE() << "no key " << k;
}

void UserPathType(UserPathRun& r, int control, const std::string& text) {
  QWidget* w = r.frame->OptionStrip()->Control(control);
  auto* box = qobject_cast<QComboBox*>(w);
  QLineEdit* edit = box ? box->lineEdit() : qobject_cast<QLineEdit*>(w);
  if (!edit) {
    ADD_FAILURE() << "no box " << control << " on the option bar";
    return;
  }
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromStdString(text));
  QTest::keyClick(edit, Qt::Key_Return);
}

// Windows still to be answered.
int g_UserPathEntriesWaiting = 0;

// Answers the next window that opens modally: its fields typed in order
// and OK (the text window's own OK button, else Enter), or Esc when the
// only field is empty.
void UserPathAnswerEntry(const std::vector<std::string>& fields) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  ++g_UserPathEntriesWaiting;
  QObject::connect(timer, &QTimer::timeout, timer, [timer, fields, left = 300]() mutable {
    QWidget* m = QApplication::activeModalWidget();
    if (!m && --left > 0) return;
    timer->stop();
    timer->deleteLater();
    --g_UserPathEntriesWaiting;
    if (!m) {
      ADD_FAILURE() << "no window opened for " << (fields.empty() ? "" : fields[0]);
      return;
    }
    const bool cancel = fields.size() == 1 && fields[0].empty();
    std::vector<QComboBox*> boxes;
    if (auto* t = qobject_cast<CText1Window*>(m)) boxes = {t->Combo()};
    else if (auto* a = qobject_cast<CLineAngleDlg*>(m)) boxes = {a->LengthCombo(), a->AngleCombo()};
    else
      for (QComboBox* b : m->findChildren<QComboBox*>())
        if (b->isEditable()) boxes.push_back(b);
    if (cancel) {
      if (!boxes.empty()) boxes[0]->setEditText(QStringLiteral("捨てる文字"));
      QTest::keyClick(m, Qt::Key_Escape);
      return;
    }
    for (std::size_t i = 0; i < fields.size() && i < boxes.size(); ++i) {
      const QString t = QString::fromStdString(fields[i]);
      boxes[i]->setFocus();
      boxes[i]->lineEdit()->selectAll();
      // Keys for what a keyboard types directly; an input method's result
      // arrives as the whole text.
      bool ascii = true;
      for (QChar c : t) ascii = ascii && c.unicode() < 128;
      if (ascii) QTest::keyClicks(boxes[i]->lineEdit(), t);
      else boxes[i]->setEditText(t);
    }
    if (auto* ok = m->findChild<QAbstractButton*>(QStringLiteral("1"))) ok->click();
    else QTest::keyClick(m, Qt::Key_Return);
  });
  timer->start();
}

// Clicks the button named `button` in the next window to open (a pop-up
// window the program shows beside a tool bar button).
void UserPathChoose(const std::string& button) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  ++g_UserPathEntriesWaiting;
  QObject::connect(timer, &QTimer::timeout, timer, [timer, button, left = 300]() mutable {
    QAbstractButton* hit = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible())
        if (auto* b = w->findChild<QAbstractButton*>(QString::fromStdString(button))) hit = b;
    if (!hit && --left > 0) return;
    timer->stop();
    timer->deleteLater();
    --g_UserPathEntriesWaiting;
    if (!hit) {
      ADD_FAILURE() << "no window with button " << button << " opened";
      return;
    }
    hit->click();
  });
  timer->start();
}

void UserPathMove(UserPathRun& r, double x, double y) {
  const DevPoint p = DcWorldToDevice(r.view->Context(), x, y);
  const QPoint at(p.x, p.y);
  QTest::mouseMove(r.canvas, at);
  QMouseEvent move(QEvent::MouseMove, QPointF(at), r.canvas->mapToGlobal(QPointF(at)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(r.canvas, &move);
}

void UserPathClick(UserPathRun& r, double x, double y) {
  const DevPoint p = DcWorldToDevice(r.view->Context(), x, y);
  const QPoint at(p.x, p.y);
  QTest::mouseMove(r.canvas, at);
  QMouseEvent move(QEvent::MouseMove, QPointF(at), r.canvas->mapToGlobal(QPointF(at)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(r.canvas, &move);
  QTest::mouseClick(r.canvas, Qt::LeftButton, Qt::NoModifier, at);
}

std::unique_ptr<UserPathRun> StartUserPathRun(const std::string& name) {
  auto r = std::make_unique<UserPathRun>();
  r->home = test::FreshFolder("user-path-" + name);
  r->app = test::StartApp(r->home / "profile");
  r->frame = r->app->MainFrame();
  r->frame->resize(1200, 800);
  r->frame->move(0, 0);
  r->frame->show();
  r->frame->activateWindow();
  r->view = qobject_cast<CDrawView*>(r->frame->DrawView());
  r->canvas = r->view ? r->view->Canvas() : nullptr;
  r->frame->Files()->dialogUi = &r->files;
  // The frame's layout settles after it shows (it fits itself into the work
  // area a moment later): the clicks map world points through the view as
  // the user then sees it.
  test::SpinUntil([&] { return !r->frame->FirstFitPending(); }, 10000);
  QSize last;
  test::SpinUntil([&] {
    const QSize now = r->canvas ? r->canvas->size() : QSize();
    const bool same = now == last;
    last = now;
    test::Spin(100);
    return same;
  }, 3000);
  if (r->view) r->view->RefreshView();
  test::Spin(20);
  return r;
}

void RunUserPath(const UserPath& path) {
  SCOPED_TRACE(path.name);
  auto r = StartUserPathRun(path.name);
  ASSERT_NE(r->view, nullptr);
  int n = 0;
  for (const UserPathStep& s : path.steps) {
    ++n;
    switch (s.op) {
      case UserStep::Command:
        r->app->SendCommand(static_cast<unsigned>(s.id));
        break;
      case UserStep::ClickWorld:
        UserPathClick(*r, s.x, s.y);
        break;
      case UserStep::Move:
        UserPathMove(*r, s.x, s.y);
        break;
      case UserStep::Key:
        UserPathKey(*r, s.text);
        break;
      case UserStep::Type:
        UserPathType(*r, s.id, s.text);
        break;
      case UserStep::Press:
        if (QWidget* w = r->frame->OptionStrip()->Control(s.id))
          QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        else
          ADD_FAILURE() << "no control " << s.id << " on the option bar";
        break;
      case UserStep::Choose:
        UserPathChoose(s.text);
        break;
      case UserStep::Entry:
        UserPathAnswerEntry(s.fields);
        break;
      case UserStep::Expect:
      case UserStep::Do:
        QApplication::processEvents();
        EXPECT_TRUE(s.check(*r)) << "step " << n << ": " << s.text << "\n  prompt: "
                                 << r->Prompt().toStdString()
                                 << "\n  command: " << r->Engine().nCommand << " step "
                                 << r->Engine().State().step << "\n  lines "
                                 << ::testing::PrintToString(UserPathLineTexts(*r))
                                 << "\n  circles " << LiveCircles(*r) << " texts "
                                 << LiveTexts(*r) << " dimensions " << LiveDims(*r)
                                 << "\n  scale 1:" << r->Doc().m_dDisplayScale;
        break;
    }
    QApplication::processEvents();
  }
  // Every window the path answers opened.
  EXPECT_TRUE(test::SpinUntil([] { return g_UserPathEntriesWaiting == 0; }, 4000));
}

// ---- the paths ----------------------------------------------------------------------------

const QString kIdlePrompt = QStringLiteral("コマンドを選択、［F1］ヘルプ表示");

// The drawing as it stands, kept to compare with later.
UserPathStep Remember() {
  return Do("the drawing noted", [](UserPathRun& r) {
    r.remembered = UserPathLineTexts(r);
    return true;
  });
}
UserPathStep ExpectRemembered(std::string what) {
  return Expect(std::move(what), [](UserPathRun& r) { return UserPathLineTexts(r) == r.remembered; });
}
UserPathStep ExpectLines(int n) {
  return Expect(std::to_string(n) + " lines", [n](UserPathRun& r) { return LiveLines(r) == n; });
}
UserPathStep ExpectIdle() {
  return Expect("no command runs, the idle prompt shows",
                [](UserPathRun& r) { return r.Engine().nCommand == 0 && r.Prompt() == kIdlePrompt; });
}
UserPathStep ExpectShown(double x, double y, bool shown = true, int radius = 2) {
  return Expect(std::string(shown ? "the view shows " : "the view shows nothing at ") +
                    std::to_string(x) + "," + std::to_string(y),
                [=](UserPathRun& r) { return ShownAt(r, x, y, radius) == shown; });
}
UserPathStep ExpectLineWhole() {
  return Expect("the line beneath shows whole, no gap where the other crossed it",
                [](UserPathRun& r) { return LineWhole(r, 100, 300, 100); });
}
// A line by two clicks of 2点間線, the command ended by Esc.
std::vector<UserPathStep> TwoClickLine(double x1, double y1, double x2, double y2) {
  return {Command(ID_TWO_POINT_LINE), ClickWorld(x1, y1), ClickWorld(x2, y2), Key("Esc")};
}

// The rectangle's XY box where it was noted.
UserPathStep BoxInPlace() {
  return Expect("the XY box where it was", [](UserPathRun& r) {
    return std::to_string(ControlLeft(r, 1631)) == r.remembered.at(0);
  });
}

std::vector<UserPathStep> Join(std::initializer_list<std::vector<UserPathStep>> parts) {
  std::vector<UserPathStep> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

std::vector<UserPath> UserPaths() {
  return {
      {"two-click line, picked and deleted",
       {
           Command(ID_SNAP_FREE_POINT),
           Command(ID_TWO_POINT_LINE),
           Expect("the line's prompt", [](UserPathRun& r) { return r.Prompt() != kIdlePrompt; }),
           Expect("nothing to undo yet", [](UserPathRun& r) { return !UndoItemEnabled(r); }),
           ClickWorld(100, 100),
           ClickWorld(200, 150),
           Expect("one line as clicked",
                  [](UserPathRun& r) { return LiveLines(r) == 1 && HasLine(r, 100, 100, 200, 150); }),
           ExpectShown(150, 125),
           Expect("undo offered", [](UserPathRun& r) { return UndoItemEnabled(r); }),
           Key("Esc"),
           ExpectIdle(),
           Command(ID_DELETE_FIGURES),
           ClickWorld(150, 125),
           ExpectLines(0),
           ExpectShown(150, 125, false),
       }},
      {"typed-length line by the angle line's window, picked and deleted",
       {
           Command(ID_SNAP_FREE_POINT),
           Command(ID_ANGLE_LINE),
           Entry({"5000", "30"}),  // millimetres of the drawing at 1:100
           ClickWorld(100, 100),
           Expect("a line 50 long at 30 degrees",
                  [](UserPathRun& r) {
                    return LiveLines(r) == 1 &&
                           HasLine(r, 100, 100, 100 + 50 * std::cos(M_PI / 6),
                                   100 + 50 * std::sin(M_PI / 6));
                  }),
           ExpectShown(100 + 25 * std::cos(M_PI / 6), 100 + 25 * std::sin(M_PI / 6)),
           Key("Esc"),
           ExpectIdle(),
           Command(ID_DELETE_FIGURES),
           ClickWorld(100 + 25 * std::cos(M_PI / 6), 100 + 25 * std::sin(M_PI / 6)),
           ExpectLines(0),
       }},
      {"line of a typed length toward a click, picked and deleted",
       {
           Command(ID_SNAP_FREE_POINT),
           Command(ID_LINE_LENGTH_ANGLE),
           Type(1384, "5000"),  // the length box, millimetres of the drawing at 1:100
           ClickWorld(100, 100),
           ClickWorld(300, 100),
           Expect("a line 50 long toward the second click",
                  [](UserPathRun& r) { return LiveLines(r) == 1 && HasLine(r, 100, 100, 150, 100); }),
           ExpectShown(125, 100),
           Key("Esc"),
           ExpectIdle(),
           Command(ID_DELETE_FIGURES),
           ClickWorld(125, 100),
           ExpectLines(0),
       }},
      {"rectangle by two corners, picked by one side and deleted",
       {
           Command(ID_SNAP_FREE_POINT),
           Command(ID_RECTANGLE),
           ClickWorld(100, 100),
           ClickWorld(220, 170),
           ExpectLines(4),
           Expect("its four sides",
                  [](UserPathRun& r) {
                    return HasLine(r, 100, 100, 220, 100) && HasLine(r, 220, 100, 220, 170) &&
                           HasLine(r, 220, 170, 100, 170) && HasLine(r, 100, 170, 100, 100);
                  }),
           ExpectShown(160, 100),
           Key("Esc"),
           Command(ID_DELETE_FIGURES),
           ClickWorld(160, 100),
           ExpectLines(0),
           ExpectShown(160, 170, false),
       }},
      {"double line, picked by one side and deleted",
       {
           Command(ID_SNAP_FREE_POINT),
           Command(ID_TWO_POINT_LINE),
           Type(1376, "1000,-1000"),
           ClickWorld(100, 100),
           ClickWorld(260, 100),
           Expect("two sides 20 apart",
                  [](UserPathRun& r) {
                    return LiveLines(r) == 2 && HasLine(r, 100, 90, 260, 90) &&
                           HasLine(r, 100, 110, 260, 110);
                  }),
           ExpectShown(180, 110),
           Key("Esc"),
           Command(ID_DELETE_FIGURES),
           ClickWorld(180, 110),
           ExpectLines(0),
           ExpectShown(180, 90, false),
       }},
      {"offset, trim and fillet, undone while a command runs, then redone",
       Join({
           {Command(ID_SNAP_FREE_POINT)},
           TwoClickLine(100, 100, 300, 100),
           TwoClickLine(150, 50, 150, 250),
           TwoClickLine(400, 100, 550, 100),
           TwoClickLine(400, 100, 400, 250),
           {
               ExpectLines(4),
               Remember(),
               Command(ID_OFFSET),
               Type(1376, "2000"),
               ClickWorld(280, 100),
               Key("End"),
               Expect("offset lines", [](UserPathRun& r) { return LiveLines(r) > 4; }),
               Command(ID_TRIM),
               ClickWorld(250, 100),
               ClickWorld(150, 170),
               Expect("the corner kept as clicked",
                      [](UserPathRun& r) {
                        return HasLine(r, 150, 100, 300, 100) &&
                               HasLine(r, 150, 100, 150, 250);
                      }),
               Command(ID_ROUND_CORNER),
               Type(1227, "1000"),
               ClickWorld(250, 100),
               ClickWorld(150, 200),
               Expect("a fillet arc", [](UserPathRun& r) { return LiveCircles(r) == 1; }),
               Do("the edited drawing noted",
                  [](UserPathRun& r) {
                    r.remembered = UserPathLineTexts(r);
                    return true;
                  }),
               // A line begun: the first click taken, the second awaited.
               Command(ID_TWO_POINT_LINE),
               ClickWorld(600, 250),
               Expect("the line's second point awaited",
                      [](UserPathRun& r) { return r.Engine().State().step == 2; }),
               Key("Ctrl+Z"),
               Expect("the first Ctrl+Z takes the start point back, the drawing stays",
                      [](UserPathRun& r) {
                        return r.Engine().nCommand == ID_TWO_POINT_LINE &&
                               r.Engine().State().step == 1 && UserPathLineTexts(r) == r.remembered;
                      }),
               Key("Ctrl+Z"),
               Expect("the fillet undone", [](UserPathRun& r) { return LiveCircles(r) == 0; }),
               Key("Ctrl+Z"),
               Expect("the trim undone", [](UserPathRun& r) { return HasLine(r, 150, 50, 150, 250); }),
               Key("Ctrl+Z"),
               Expect("back to the four lines drawn first, the line command still running",
                      [](UserPathRun& r) {
                        return LiveLines(r) == 4 && LiveCircles(r) == 0 &&
                               HasLine(r, 100, 100, 300, 100) && HasLine(r, 150, 50, 150, 250) &&
                               r.Engine().nCommand == ID_TWO_POINT_LINE;
                      }),
               ExpectShown(150, 60),
               Key("Ctrl+Y"),
               Key("Ctrl+Y"),
               Key("Ctrl+Y"),
               ExpectRemembered("redo brings every edit back"),
               Expect("the fillet is back", [](UserPathRun& r) { return LiveCircles(r) == 1; }),
               ExpectShown(150, 60, false),
           },
       })},
      {"three texts placed, the fourth cancelled",
       {
           Command(ID_SNAP_FREE_POINT),
           Entry({"一"}),
           Command(ID_TEXT),
           Entry({"二"}),
           ClickWorld(100, 100),
           Entry({"三"}),
           ClickWorld(100, 150),
           Entry({""}),
           ClickWorld(100, 200),
           Expect("the three texts typed",
                  [](UserPathRun& r) {
                    std::vector<std::string> t;
                    const CDrawDoc& d = r.Doc();
                    for (int i = 0; i < d.m_Texts.Count(); ++i)
                      if (d.m_Texts[i].head.state >= 0 && d.m_Texts[i].attr.text)
                        t.push_back(cw::Cp932ToUtf8(d.m_Texts[i].attr.text.view()));
                    std::sort(t.begin(), t.end());
                    std::vector<std::string> want{"一", "三", "二"};
                    std::sort(want.begin(), want.end());
                    return t == want;
                  }),
           ExpectShown(101, 101, true, 8),
           Expect("the cancelled text is not placed",
                  [](UserPathRun& r) {
                    const CDrawDoc& d = r.Doc();
                    for (int i = 0; i < d.m_Texts.Count(); ++i)
                      if (d.m_Texts[i].head.state >= 0 && d.m_Texts[i].attr.text &&
                          d.m_Texts[i].attr.text.view() == cw::Utf8ToCp932("捨てる文字"))
                        return false;
                    return true;
                  }),
           Key("Esc"),
           ExpectIdle(),
       }},
      {"a dimension, and a hatch of a closed outline",
       {
           Command(ID_SNAP_FREE_POINT),
           Command(ID_TWO_POINT_DIMENSION),
           Press(1617),
           ClickWorld(100, 250),
           ClickWorld(200, 250),
           Expect("one dimension", [](UserPathRun& r) { return LiveDims(r) == 1; }),
           Key("Esc"),
           Command(ID_RECTANGLE),
           ClickWorld(100, 100),
           ClickWorld(200, 160),
           Key("Esc"),
           Command(ID_REGION_HATCH),
           ClickWorld(150, 100),
           ClickWorld(90, 90),
           ClickWorld(210, 170),
           Expect("hatch lines inside the outline, none outside",
                  [](UserPathRun& r) {
                    int inside = 0;
                    const CDrawDoc& d = r.Doc();
                    for (int i = 0; i < d.m_Lines.Count(); ++i) {
                      const tagFIGLINE& l = d.m_Lines[i];
                      if (l.head.state < 0) continue;
                      for (const tagBPOINT& p : {l.line.p1, l.line.p2})
                        if (p.x < 99 || p.x > 201 || p.y < 99 || p.y > 161) return false;
                      const bool side = (std::abs(l.line.p1.x - l.line.p2.x) < 1e-6 &&
                                         (std::abs(l.line.p1.x - 100) < 1 || std::abs(l.line.p1.x - 200) < 1)) ||
                                        (std::abs(l.line.p1.y - l.line.p2.y) < 1e-6 &&
                                         (std::abs(l.line.p1.y - 100) < 1 || std::abs(l.line.p1.y - 160) < 1));
                      inside += !side;
                    }
                    return inside >= 3;
                  }),
       }},
      {"chamfer of a corner, undone while a command runs, then redone",
       Join({
           {Command(ID_SNAP_FREE_POINT)},
           TwoClickLine(100, 100, 250, 100),
           TwoClickLine(100, 100, 100, 250),
           {
               Remember(),
               Command(ID_CHAMFER),
               Type(1384, "1000"),  // the chamfer's length
               ClickWorld(200, 100),
               ClickWorld(100, 200),
               // 10 along the chamfer at 45 degrees; both lines are cut back,
               // as "最初の線も変更" is on in a fresh strip.
               Expect("both lines cut back and the chamfer across the corner",
                      [](UserPathRun& r) {
                        const double k = 10 / std::sqrt(2.0);
                        return LiveLines(r) == 3 && HasLine(r, 100, 100 + k, 100, 250) &&
                               HasLine(r, 100, 100 + k, 100 + k, 100) &&
                               HasLine(r, 100 + k, 100, 250, 100);
                      }),
               ExpectShown(100 + 5 / std::sqrt(2.0), 100 + 5 / std::sqrt(2.0)),
               Command(ID_TWO_POINT_LINE),
               ClickWorld(300, 250),
               Key("Ctrl+Z"),
               Key("Ctrl+Z"),
               ExpectRemembered("the corner as drawn"),
               Key("Ctrl+Y"),
               ExpectLines(3),
           },
       })},
      {"layer and colour changed, then a line drawn",
       Join({
           {Command(ID_SNAP_FREE_POINT)},
           TwoClickLine(100, 100, 200, 100),
           // Layer 3 from the layer menu, the second basic colour from the
           // colour button's window.
           {Command(ID_WRITE_LAYER_FIRST + 3), Choose("5102"), Command(ID_CYCLE_FIGURE_COLOR)},
           TwoClickLine(100, 150, 200, 150),
           {
               Expect("the new line on layer 3 in another colour",
                      [](UserPathRun& r) {
                        const CDrawDoc& d = r.Doc();
                        const tagFIGLINE* first = nullptr;
                        const tagFIGLINE* second = nullptr;
                        for (int i = 0; i < d.m_Lines.Count(); ++i)
                          if (d.m_Lines[i].head.state >= 0)
                            (first ? second : first) = &d.m_Lines[i];
                        return first && second && first->head.layer == 0 &&
                               second->head.layer == 3 && second->head.color != first->head.color;
                      }),
               Expect("the status bar shows layer 3",
                      [](UserPathRun& r) { return r.Doc().m_nCurLayer == 3; }),
               ExpectShown(150, 150),
           },
       })},
      {"saved, closed, reopened from the recent list",
       Join({
           {Command(ID_SNAP_FREE_POINT)},
           TwoClickLine(100, 100, 200, 100),
           TwoClickLine(120, 80, 120, 200),
           {
               Remember(),
               Do("the file named in the save window",
                  [](UserPathRun& r) {
                    r.files.answers.push_back((r.home / "walked.tvd").string());
                    return true;
                  }),
               Command(57604),
               Expect("the file is written",
                      [](UserPathRun& r) { return fs::exists(r.home / "walked.tvd"); }),
               Command(ID_FILE_NEW),
               ExpectLines(0),
               ExpectShown(150, 100, false),
               Command(kRecentDrawingFirst),
               ExpectRemembered("the drawing as saved"),
               ExpectShown(150, 100),
               Expect("its name in the title",
                      [](UserPathRun& r) { return r.frame->windowTitle().startsWith("walked.tvd"); }),
           },
       })},
      // What lies under an entity that goes stays whole on the screen: the
      // crossing pixel of the line beneath is checked after each way the
      // crossing line leaves (undone, deleted, deletion redone).
      {"a crossing line undone, deleted and its deletion redone, the line beneath stays whole",
       Join({
           {Command(ID_SNAP_FREE_POINT)},
           TwoClickLine(100, 100, 300, 100),
           TwoClickLine(200, 50, 200, 150),
           {
               ExpectLines(2),
               ExpectLineWhole(),
               Key("Ctrl+Z"),
               ExpectLines(1),
               ExpectShown(200, 127, false, 0),
               ExpectLineWhole(),
               Key("Ctrl+Y"),
               ExpectLines(2),
               Command(ID_DELETE_FIGURES),
               ClickWorld(200, 130),
               ExpectLines(1),
               ExpectShown(200, 127, false, 0),
               ExpectLineWhole(),
               Key("Esc"),
               Key("Ctrl+Z"),
               ExpectLines(2),
               ExpectShown(200, 127, true, 1),
               Key("Ctrl+Y"),
               ExpectLines(1),
               ExpectShown(200, 127, false, 0),
               ExpectLineWhole(),
           },
       })},
      // What the screen shows around a running command follows what the
      // user does next: no cross-hair left after Esc, the command's prompt
      // back after the line-type combo, the controls after the origin
      // button kept in place.
      // The circle of a typed radius follows the pointer by its anchor; the
      // anchor changed by its key (the 原点 button activated while the
      // pointer rests on the drawing, as F-keys do) moves the rubber band's
      // circle at once, before the pointer moves again.
      {"the circle's rubber band follows its anchor changed while the pointer rests",
       {
           Command(ID_SNAP_FREE_POINT),
           Command(ID_CIRCLE),
           Type(1227, "4000"),
           Press(1420),
           MoveWorld(200, 150),
           Do("the anchor and the circle noted",
              [](UserPathRun& r) {
                const int a = r.frame->OptionBar().values.nCircleAnchor;
                r.remembered = {std::to_string(a)};
                const double rad = CircleRadiusShown(r, 4000);
                return RubberCircleAt(r, CircleCentreFor(200, 150, rad, a), rad, nullptr);
              }),
           Do("the anchor changed by its key, the pointer left where it is",
              [](UserPathRun& r) {
                auto* b = qobject_cast<QAbstractButton*>(r.frame->OptionStrip()->Control(1388));
                if (!b) return false;
                b->click();
                return true;
              }),
           Expect("the circle about the new anchor, none about the old",
                  [](UserPathRun& r) {
                    const int was = std::stoi(r.remembered.at(0));
                    const int a = r.frame->OptionBar().values.nCircleAnchor;
                    if (a == was) return false;
                    const double rad = CircleRadiusShown(r, 4000);
                    const tagBPOINT old = CircleCentreFor(200, 150, rad, was);
                    return RubberCircleAt(r, CircleCentreFor(200, 150, rad, a), rad, &old);
                  }),
           Key("Esc"),
       }},
      {"the screen follows Esc, the line-type combo and the origin button",
       {
           Command(ID_SNAP_FREE_POINT),
           Command(ID_TWO_POINT_LINE),
           MoveWorld(200, 150),
           Expect("the cross-hair at the pointer",
                  [](UserPathRun& r) {
                    return ShownBeside(r, 200, 150, 0, 6) && ShownBeside(r, 200, 150, 6, 0);
                  }),
           Key("Esc"),
           ExpectIdle(),
           Expect("no cross-hair left after Esc",
                  [](UserPathRun& r) {
                    return !ShownBeside(r, 200, 150, 0, 6) && !ShownBeside(r, 200, 150, 6, 0);
                  }),
           // The prompt of a running command stays after the line-type combo.
           Command(ID_TWO_POINT_LINE),
           Do("the prompt noted",
              [](UserPathRun& r) {
                r.remembered = {r.Prompt().toStdString()};
                return true;
              }),
           Do("a line type picked from the tool bar's combo",
              [](UserPathRun& r) {
                QComboBox* c = LineTypeCombo(r);
                if (!c) return false;
                QEvent enter(QEvent::Enter);
                QApplication::sendEvent(c, &enter);
                c->setCurrentIndex(2);
                emit c->activated(2);
                return true;
              }),
           Expect("the command's prompt shows again",
                  [](UserPathRun& r) { return r.Prompt().toStdString() == r.remembered.at(0); }),
           Do("the pointer leaves the combo",
              [](UserPathRun& r) {
                QComboBox* c = LineTypeCombo(r);
                if (!c) return false;
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(c, &leave);
                return true;
              }),
           Expect("still the command's prompt",
                  [](UserPathRun& r) { return r.Prompt().toStdString() == r.remembered.at(0); }),
           Key("Esc"),
           // The rectangle's origin button cycles through its anchors; the
           // XY box after it stays where the pointer expects it.
           Command(ID_RECTANGLE),
           Do("the box's place noted",
              [](UserPathRun& r) {
                r.remembered = {std::to_string(ControlLeft(r, 1631))};
                return ControlLeft(r, 1631) > 0;
              }),
           Press(1388), BoxInPlace(), Press(1388), BoxInPlace(), Press(1388), BoxInPlace(),
           Press(1388), BoxInPlace(), Press(1388), BoxInPlace(), Press(1388), BoxInPlace(),
           Press(1388), BoxInPlace(), Press(1388), BoxInPlace(), Press(1388), BoxInPlace(),
           Press(1388), BoxInPlace(),
           Key("Esc"),
       }},
      {"a Jw_cad drawing opened and printed to PDF",
       {
           Do("the drawing chosen in the open window",
              [](UserPathRun& r) {
                const fs::path jww = fs::path(CW_TESTDATA_DIR) / "jww" / "木造平面例.jww";
                r.files.answers.push_back(jww.string());
                return fs::exists(jww);
              }),
           Command(ID_FILE_OPEN),
           Expect("its lines are read", [](UserPathRun& r) { return LiveLines(r) > 100; }),
           Do("the PDF writer chosen in the print window",
              [](UserPathRun& r) {
                const std::string pdf = (r.home / "walked.pdf").string();
                r.frame->Printing().Hooks().runPrintDialog = [pdf](QPrintDialog& d) {
                  d.printer()->setOutputFormat(QPrinter::PdfFormat);
                  d.printer()->setOutputFileName(QString::fromStdString(pdf));
                  return int(QDialog::Accepted);
                };
                return true;
              }),
           Command(57607),
           Do("the print window left to the user again",
              [](UserPathRun& r) {
                r.frame->Printing().Hooks().runPrintDialog = nullptr;
                return true;
              }),
           Expect("one page of drawing in the PDF",
                  [](UserPathRun& r) {
                    const fs::path pdf = r.home / "walked.pdf";
                    if (!fs::exists(pdf) || fs::file_size(pdf) < 1000) return false;
                    QProcess p;
                    p.start("pdfinfo", {QString::fromStdString(pdf.string())});
                    if (!p.waitForFinished(20000)) return false;
                    const QString out = QString::fromUtf8(p.readAllStandardOutput());
                    return out.contains(QRegularExpression("Pages:\\s+1\\b"));
                  }),
           Expect("the page shows the drawing",
                  [](UserPathRun& r) {
                    const fs::path stem = r.home / "walked-page";
                    QProcess p;
                    p.start("pdftoppm", {"-r", "50", "-png", "-singlefile",
                                         QString::fromStdString((r.home / "walked.pdf").string()),
                                         QString::fromStdString(stem.string())});
                    if (!p.waitForFinished(30000)) return false;
                    const QImage page(QString::fromStdString(stem.string() + ".png"));
                    int dark = 0;
                    for (int y = 0; y < page.height(); ++y)
                      for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 128;
                    return dark > 500;
                  }),
       }},
  };
}

// ---- the arrowhead pictures of 2点間寸法 -------------------------------------------------

// The primitives one end's head is drawn with on a recording device:
// each call near the tip by its kind and fill ("Polygon:fg", "Ellipse:bg",
// "Polyline3" ...), the dimension line's own segment left out.
std::string RecordedHead(CDrawDoc& doc, int dim, int end) {
  const tagFIGDIM& d = doc.m_Dims[dim];
  const tagBPOINT tip = d.arrowPos[end];
  RecordingDevice dev(400, 400);
  DrawContext dc;
  DcInit(&dc, doc.m_LineTypes.data(), 1.0);
  DcSetDeviceRect(&dc, 0, 0, 400, 400);
  DcSetWorldWindow(&dc, tip.x - 10, tip.y - 10, tip.x + 10, tip.y + 10);
  DcFitWindow(&dc, nullptr);
  DcPushDC(&dc, &dev);
  DcSetCopyMode(&dc);
  DisplayState display;
  display.crBackground = 0xFFFFFF;
  EntityDrawer drawer(doc, &display);
  drawer.SetContext(&dc);
  drawer.DrawInColourAt(FIG_DIM, dim, 0x000000, &dc);
  DcPopDC(&dc);
  DcFree(&dc);
  const DevPoint at = {200, 200};
  std::vector<std::string> parts;
  for (const DevCall& c : dev.calls) {
    if (c.op == DevOp::Text || c.op == DevOp::GlyphRun) continue;
    // Near the tip: the call's box or a point within 150 device pixels.
    bool nearTip = false;
    for (const DevPoint& p : c.points) nearTip |= std::abs(p.x - at.x) < 150 && std::abs(p.y - at.y) < 150;
    if (c.op == DevOp::Ellipse || c.op == DevOp::Arc || c.op == DevOp::Rectangle)
      nearTip |= std::abs((c.box.left + c.box.right) / 2 - at.x) < 150 &&
                 std::abs((c.box.top + c.box.bottom) / 2 - at.y) < 150;
    if (!nearTip) continue;
    std::string fill;
    if (c.op == DevOp::Polygon || c.op == DevOp::Ellipse || c.op == DevOp::Rectangle)
      fill = c.brush.null ? "" : c.brush.color == 0xFFFFFFu ? ":bg" : ":fg";
    switch (c.op) {
      case DevOp::Line:
        // The dimension line runs on from the tip along its direction.
        if (c.points.size() == 2 && c.points[0].y == c.points[1].y) continue;
        parts.push_back("Line");
        break;
      case DevOp::Polyline:
        parts.push_back("Polyline" + std::to_string(c.points.size()));
        break;
      case DevOp::Polygon:
        parts.push_back("Polygon" + fill);
        break;
      case DevOp::Ellipse:
        parts.push_back("Ellipse" + fill);
        break;
      case DevOp::Arc:
        parts.push_back("Arc");
        break;
      default:
        parts.push_back("Other");
        break;
    }
  }
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ",") + p;
  return out;
}

// Each picture of the start (始点) and end (終点) combos of 2点間寸法, picked
// in the option strip of the started program, gives a dimension whose head
// is the one the picture shows: the kind stored (the kind the picture is
// drawn for), the primitives the screen draws it with (on the recording
// device) and the entities a DXF file gets.
TEST(ArrowPictures, EachPictureIsTheHeadStoredAndDrawn) {
  struct Head {
    int kind;
    const char* screen;  // the recording device's primitives
    const char* dxf;     // the DXF entities at the tip
    const char* pdf;     // the PDF paths at the tip
  };
  // In the PDF: "fc" a filled round path, "S3" an open stroke of three
  // points, "S4" a closed one, "Bw4" a closed path filled white and
  // stroked, "f4" filled in the pen colour, "Sc" a stroked round path.
  // Kinds by their meaning: 1 filled dot, 2 open arrow, 3 closed arrow, 4
  // closed in the background colour, 5 filled closed arrow, 6 circle, 7
  // circle in the background colour, 8 square in the background colour, 9
  // filled square, 10 oblique stroke, 11 wave mark.
  const Head heads[] = {
      {0, "", "", ""},
      {1, "Ellipse:fg", "POINT", "fc"},
      {2, "Line,Line", "POLYLINE3", "S3"},
      {3, "Line,Line,Line", "POLYLINE4", "S4"},
      {4, "Polygon:bg", "POLYLINE4", "Bw4"},
      {5, "Polygon:fg", "POLYLINE4", "f4"},
      {6, "Ellipse", "CIRCLE", "Sc"},
      {7, "Ellipse:bg", "CIRCLE", "Bwc"},
      {8, "Polygon:bg", "POLYLINE5", "Bw5"},
      {9, "Polygon:fg", "POLYLINE5", "f5"},
      {10, "Line", "LINE", "S2"},
      {11, "Arc,Arc", "ARC,ARC", "Sc,Sc"},
  };
  struct Pick {
    int control;  // 1529 始点, 1530 終点
    int index;
    int end;
    int kind;
  };
  std::vector<Pick> picks;
  for (int i = 0; i < 11; ++i) picks.push_back({1529, i, 0, i + 1});  // no "none" item
  for (int i = 0; i < 12; ++i) picks.push_back({1530, i, 1, i});
  auto r = StartUserPathRun("arrow-pictures");
  ASSERT_NE(r->view, nullptr);
  r->app->SendCommand(ID_SNAP_FREE_POINT);
  r->app->SendCommand(ID_TWO_POINT_DIMENSION);
  // 寸法線 on: the dimensions stay dimension figures.
  if (auto* box = qobject_cast<QAbstractButton*>(r->frame->OptionStrip()->Control(1617));
      box && !box->isChecked())
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
  struct Made {
    Pick pick;
    int dim;
    tagBPOINT tip;
  };
  std::vector<Made> made;
  double y = 12;
  for (const Pick& p : picks) {
    SCOPED_TRACE(std::to_string(p.control) + " item " + std::to_string(p.index));
    auto* combo = dynamic_cast<CArrowComboBox*>(r->frame->OptionStrip()->Control(p.control));
    ASSERT_NE(combo, nullptr);
    // The user picks the item from the open list.
    combo->setCurrentIndex(p.index);
    emit combo->activated(p.index);
    QApplication::processEvents();
    const int before = r->Doc().m_Dims.Count();
    UserPathClick(*r, 60, y);
    UserPathClick(*r, 160, y);
    QApplication::processEvents();
    ASSERT_EQ(r->Doc().m_Dims.Count(), before + 1);
    const int dim = before;
    const tagFIGDIM& d = r->Doc().m_Dims[dim];
    EXPECT_EQ(d.arrowKind[p.end], p.kind) << "stored";
    const Head& want = heads[p.kind];
    EXPECT_EQ(RecordedHead(r->Doc(), dim, p.end), want.screen) << "kind " << p.kind;
    // The chosen item's picture is that of the kind stored.
    EXPECT_EQ(ArrowPictureKind(combo->ItemData(p.index)), p.kind) << "picture";
    made.push_back({p, dim, d.arrowPos[p.end]});
    // The next one higher, clear of this one's heads.
    y += 12;
  }
  // The DXF file of the drawing: the entities at each tip.
  const fs::path dxf = r->home / "arrows.dxf";
  ASSERT_TRUE(WriteDxfFile(r->Doc(), dxf, DxfWriteParams{}, DxfOptions{}, DxfWriteHooks{}));
  // The file holds real lengths: the drawing's coordinates times its scale.
  const double scale = r->Doc().m_dDisplayScale > 0 ? r->Doc().m_dDisplayScale : 1.0;
  std::string tips;
  for (const Made& m : made)
    tips += std::to_string(m.tip.x * scale) + " " + std::to_string(m.tip.y * scale) + "\n";
  const fs::path tipFile = r->home / "tips.txt";
  std::ofstream(tipFile) << tips;
  const char* judge = R"(
import sys, ezdxf, math
doc = ezdxf.readfile(sys.argv[1])
tips = [tuple(map(float, l.split())) for l in open(sys.argv[2]) if l.strip()]
ents = list(doc.modelspace())
def near(e, x, y):
    t = e.dxftype()
    pts = []
    if t == 'LINE': pts = [e.dxf.start, e.dxf.end]
    elif t == 'POLYLINE': pts = [tuple(p)[:2] for p in e.points()]
    elif t in ('CIRCLE', 'ARC'): pts = [e.dxf.center]
    elif t == 'POINT': pts = [e.dxf.location]
    return pts and all(math.hypot(p[0]-x, p[1]-y) < 5 * float(sys.argv[3]) for p in pts)
for x, y in tips:
    found = []
    for e in ents:
        if not near(e, x, y): continue
        t = e.dxftype()
        if t == 'POLYLINE': t += str(len(list(e.points())))
        found.append(t)
    print(','.join(sorted(found)))
)";
  QProcess py;
  py.start(QStringLiteral(CW_PYTHON),
           {QStringLiteral("-c"), QString::fromUtf8(judge), QString::fromStdString(dxf.string()),
            QString::fromStdString(tipFile.string()), QString::number(scale)});
  ASSERT_TRUE(py.waitForFinished(60000));
  const QStringList rows =
      QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'));
  ASSERT_GE(rows.size(), static_cast<qsizetype>(made.size())) << py.readAllStandardError().toStdString();
  for (std::size_t i = 0; i < made.size(); ++i) {
    const Made& m = made[i];
    EXPECT_EQ(rows[static_cast<qsizetype>(i)].toStdString(), heads[m.pick.kind].dxf)
        << m.pick.control << " item " << m.pick.index << " kind " << m.pick.kind;
  }

  // The PDF file the program's ".pdf" type writes: qpdf finds it sound,
  // and the paths painted at each tip (their points all near it) are the
  // head's, filled or stroked as the picture shows.
  const FileTypeEntry* pdfType = FileTypes().Find("pdf");
  ASSERT_TRUE(pdfType && pdfType->write);
  const fs::path pdf = r->home / "arrows.pdf";
  ASSERT_TRUE(pdfType->write(r->Doc(), pdf, r->frame->Files()->FileApp()));
  // The tips in the page's points, as the writer maps the drawing.
  const PdfPage page = PdfPageOf(r->Doc(), PdfExportOptions{});
  CPdfWriter mapper;
  mapper.SetPageTransform(page.scale, {page.width / 2, page.height / 2}, page.drawingCentre);
  mapper.SetNumberFormat(3);
  std::string pdfTips;
  for (const Made& m : made) pdfTips += mapper.FormatPoint(m.tip) + "\n";
  const fs::path pdfTipFile = r->home / "pdf-tips.txt";
  std::ofstream(pdfTipFile) << pdfTips;
  double near = 5 * PDF_PT_PER_MM;
  if (double s = 1; mapper.GetTextScale(&s)) near *= s;
  // Each painted path: its paint (S stroke, f fill, B both, white fills
  // marked "w"), then "c" when it has curves, else its count of points.
  const char* pdfJudge = R"(
import sys, re, math, subprocess
check = subprocess.run(['qpdf', '--check', sys.argv[1]], capture_output=True, text=True)
if check.returncode != 0:
    print('qpdf --check failed:', check.stdout, check.stderr); sys.exit(1)
data = subprocess.run(['qpdf', '--show-object=6', '--filtered-stream-data', sys.argv[1]],
                      capture_output=True, check=True).stdout.decode('latin-1')
tips = [tuple(map(float, l.split())) for l in open(sys.argv[2]) if l.strip()]
near = float(sys.argv[3])
tok = re.compile(r'\((?:\\.|[^\\)])*\)|<[^>]*>|\[|\]|/[^\s/\[\]()<>]+|[-+]?(?:\d+\.?\d*|\.\d+)|[A-Za-z*\'"]+')
nums, paths, pts, curves, fill, intext = [], [], [], False, 'k', False
for t in tok.findall(data):
    if intext:
        intext = t != 'ET'; continue
    if re.match(r'[-+.\d]', t): nums.append(float(t)); continue
    if t == 'BT': intext = True
    elif t in ('m', 'l'): pts.append(tuple(nums[-2:]))
    elif t == 'c': pts += [tuple(nums[-6:-4]), tuple(nums[-4:-2]), tuple(nums[-2:])]; curves = True
    elif t == 're':
        x, y, w, h = nums[-4:]; pts += [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]
    elif t == 'rg': fill = 'w' if nums[-3:] == [1, 1, 1] else 'k'
    elif t == 'g': fill = 'w' if nums[-1:] == [1] else 'k'
    elif t in ('S', 's', 'f', 'F', 'f*', 'B', 'B*', 'b', 'b*', 'n'):
        paint = {'s': 'S', 'F': 'f', 'f*': 'f', 'B*': 'B', 'b': 'B', 'b*': 'B'}.get(t, t)
        if paint in ('f', 'B') and fill == 'w': paint += 'w'
        if paint != 'n': paths.append((paint + ('c' if curves else str(len(pts))), pts))
        pts, curves = [], False
    nums = []
for x, y in tips:
    found = [p for p, q in paths if q and all(math.hypot(a - x, b - y) < near for a, b in q)]
    print(','.join(sorted(found)))
)";
  QProcess judgePdf;
  judgePdf.start(QStringLiteral(CW_PYTHON),
                 {QStringLiteral("-c"), QString::fromUtf8(pdfJudge),
                  QString::fromStdString(pdf.string()), QString::fromStdString(pdfTipFile.string()),
                  QString::number(near)});
  ASSERT_TRUE(judgePdf.waitForFinished(60000));
  const QString pdfOut = QString::fromUtf8(judgePdf.readAllStandardOutput());
  ASSERT_EQ(judgePdf.exitCode(), 0) << pdfOut.toStdString()
                                    << judgePdf.readAllStandardError().toStdString();
  const QStringList pdfRows = pdfOut.split(QLatin1Char('\n'));
  ASSERT_GE(pdfRows.size(), static_cast<qsizetype>(made.size()));
  for (std::size_t i = 0; i < made.size(); ++i) {
    const Made& m = made[i];
    EXPECT_EQ(pdfRows[static_cast<qsizetype>(i)].toStdString(), heads[m.pick.kind].pdf)
        << m.pick.control << " item " << m.pick.index << " kind " << m.pick.kind;
  }
}

// ---- the option strip's caption-following buttons ---------------------------------------------

// The application font for the time of a test.
class AppFontFor {
 public:
  explicit AppFontFor(const QFont& f) : old_(QApplication::font()) { QApplication::setFont(f); }
  ~AppFontFor() { QApplication::setFont(old_); }
  AppFontFor(const AppFontFor&) = delete;
  AppFontFor& operator=(const AppFontFor&) = delete;

 private:
  QFont old_;
};

// A button of the option strip whose caption follows a setting (原点 shows
// the anchor's name) keeps the controls after it where they are as the
// caption changes: the user clicks a box after it where it was drawn.  The
// strip is shown in the Japanese Gothic face at a size whose anchor names
// are wider than the button's own width, as a user's desktop font can be.
TEST(OptionStripCaptions, ControlsAfterACaptionButtonStayInPlace) {
  struct Case {
    int command;
    int button;
  };
  const Case cases[] = {
      {ID_RECTANGLE, 1388},
      {ID_CIRCLE, 1388},
  };
  auto r = StartUserPathRun("caption-buttons");
  ASSERT_NE(r->view, nullptr);
  QFont face(QStringLiteral("IPAGothic"));
  face.setPixelSize(18);
  AppFontFor font(face);
  QApplication::processEvents();
  for (const Case& c : cases) {
    SCOPED_TRACE("command " + std::to_string(c.command) + " button " + std::to_string(c.button));
    r->app->SendCommand(static_cast<unsigned>(c.command));
    QApplication::processEvents();
    CKoDialogBar* strip = r->frame->OptionStrip();
    auto* button = qobject_cast<QAbstractButton*>(strip->Control(c.button));
    ASSERT_NE(button, nullptr);
    // The controls after the button, by their left edges.
    std::vector<std::pair<int, int>> after;
    bool past = false;
    for (const OptionControl& oc : r->frame->OptionBar().Controls()) {
      if (oc.id == c.button) past = true;
      else if (past && strip->Control(oc.id) && strip->Control(oc.id)->isVisible())
        after.emplace_back(oc.id, ControlLeft(*r, oc.id));
    }
    ASSERT_FALSE(after.empty());
    // Some caption is wider than the button's own width: without room
    // made for it the controls after it would move.
    int widest = 0;
    for (const std::string& t : r->frame->OptionBar().CaptionChoices(c.button)) {
      QPushButton probe(QString::fromStdString(cw::Cp932ToUtf8(t)));
      probe.setFont(button->font());
      widest = std::max(widest, probe.sizeHint().width());
    }
    ASSERT_GT(widest, r->frame->OptionBar().Find(c.button)->width) << "the font is too small";
    // Round every caption the button has and back to the first.
    const QString first = button->text();
    for (int press = 0; press < 12; ++press) {
      QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
      QApplication::processEvents();
      for (const auto& [id, left] : after)
        EXPECT_EQ(ControlLeft(*r, id), left)
            << "control " << id << " after the caption " << button->text().toStdString();
    }
    EXPECT_NE(button->text(), first) << "the caption changed";
    r->app->SendCommand(ID_END_COMMAND);
    QApplication::processEvents();
  }
}

// 座標 restarts 円 and 長方形 with their other command, whose name on the
// strip's first button is longer: the controls after the button stay where
// they are as it is ticked and unticked.
TEST(OptionStripCaptions, TickingCoordinatesKeepsTheControlsInPlace) {
  auto r = StartUserPathRun("coordinate-toggle");
  ASSERT_NE(r->view, nullptr);
  for (unsigned command : {static_cast<unsigned>(ID_CIRCLE), static_cast<unsigned>(ID_RECTANGLE)}) {
    SCOPED_TRACE("command " + std::to_string(command));
    r->app->SendCommand(command);
    QApplication::processEvents();
    std::vector<int> ids;
    for (const OptionControl& oc : r->frame->OptionBar().Controls())
      if (oc.id != kIdcCommandButton && r->frame->OptionStrip()->Control(oc.id)) ids.push_back(oc.id);
    ASSERT_FALSE(ids.empty());
    std::vector<int> lefts;
    for (int id : ids) lefts.push_back(ControlLeft(*r, id));
    for (int press = 0; press < 2; ++press) {
      auto* box = qobject_cast<QAbstractButton*>(r->frame->OptionStrip()->Control(1420));
      ASSERT_NE(box, nullptr);
      QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(4, box->height() / 2));
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      const unsigned running = r->frame->OptionBar().command;
      EXPECT_EQ(running, press == 0 ? command + 1 : command);
      for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(ControlLeft(*r, ids[i]), lefts[i])
            << "control " << ids[i] << " with command " << running;
    }
    r->app->SendCommand(ID_END_COMMAND);
    QApplication::processEvents();
  }
}

class UserPathTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(UserPathTest, WalksThePath) {
  const UserPath path = UserPaths()[GetParam()];
  // CW_USER_PATHS_ALL=1 walks the held-back paths too.
  if (path.disabled && !std::getenv("CW_USER_PATHS_ALL"))
    GTEST_SKIP() << path.name << ": " << path.disabled;
  RunUserPath(path);
}

// Each path's test is named after the path.
std::string UserPathTestName(const ::testing::TestParamInfo<std::size_t>& info) {
  std::string n;
  bool gap = false;
  for (const char* c = UserPaths()[info.param].name; *c; ++c) {
    const bool word = std::isalnum(static_cast<unsigned char>(*c));
    if (!word) {
      gap = true;
      continue;
    }
    if (gap && !n.empty()) n += '_';
    gap = false;
    n += *c;
  }
  return n;
}

INSTANTIATE_TEST_SUITE_P(UserPaths, UserPathTest,
                         ::testing::Range<std::size_t>(0, UserPaths().size()), UserPathTestName);

// ---- saving a drawing opened from another format -----------------------------------------

// Each type the program opens, opened from File > Open, changed, then saved
// with Ctrl+S and closed with the close question answered.  A type the
// program writes is saved where it was; any other (a Jw_cad drawing, and the
// parts, which leave the drawing untitled) asks for a name with the
// program's own type chosen, and a cancelled save leaves the window open
// for the user to close without saving.  The read error is never shown.
TEST(UserPathSaving, EachOpenedTypeIsSavedWithCtrlSAndTheCloseQuestion) {
  const fs::path src = CW_SOURCE_DIR;
  struct Case {
    const char* ext;
    fs::path file;
    bool written;  // saved in place
    bool part;  // goes to the part placement, the drawing stays
  };
  const Case cases[] = {
      {"jww", src / "tests/fuzz/jww_drawing/seeds/v700.jww", false, false},
      {"jws", src / "tests/fuzz/jww_drawing/seeds/v700.jww", false, true},
      {"jwk", src / "tests/fuzz/jwc_drawing/seeds/sample.jwc", false, true},
      {"jwc", src / "tests/fuzz/jwc_drawing/seeds/sample.jwc", true, false},
      {"dxf", src / "tests/fuzz/dxf_drawing/seeds/text.dxf", true, false},
      {"sfc", src / "tests/cad/formats/data/sxf/golden.sfc", true, false},
      {"p21", src / "tests/cad/formats/data/sxf/golden.p21", true, false},
      {"tvd", src / "tests/fuzz/native_drawing/seeds/older.tvd", true, false},  // older layout
  };
  const std::string readError = "ファイル形式が違います";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    auto r = StartUserPathRun(std::string("save-") + c.ext);
    ASSERT_NE(r->view, nullptr);
    const fs::path opened = r->home / (std::string("drawing.") + c.ext);
    fs::copy_file(c.file, opened, fs::copy_options::overwrite_existing);
    std::vector<std::string> asked;
    int answer = QMessageBox::Yes;
    r->frame->Files()->ask = [&](const QString& q, bool) {
      asked.push_back(q.toStdString());
      return answer;
    };
    auto drawLine = [&](double y) {
      r->app->SendCommand(ID_SNAP_FREE_POINT);
      for (const UserPathStep& s : TwoClickLine(100, y, 200, y)) {
        if (s.op == UserStep::Command) r->app->SendCommand(static_cast<unsigned>(s.id));
        else if (s.op == UserStep::ClickWorld) UserPathClick(*r, s.x, s.y);
        else UserPathKey(*r, s.text);
        QApplication::processEvents();
      }
    };
    auto open = [&] {
      r->files.answers = {opened.string()};
      r->app->SendCommand(ID_FILE_OPEN);
      QApplication::processEvents();
      // A part is placed by a command of its own; Esc leaves it.
      if (c.part) UserPathKey(*r, "Esc");
    };
    auto noReadError = [&] {
      for (const std::string& m : r->app->shownMessages)
        if (m.find(readError) != std::string::npos) return false;
      return true;
    };
    // A drawing is changed: the opened one, or for a part the drawing it
    // would go into.
    if (c.part) {
      drawLine(100);
      open();
    } else {
      open();
      EXPECT_TRUE(r->frame->windowTitle().startsWith(QString::fromStdString(opened.filename().string())))
          << r->frame->windowTitle().toStdString();
      drawLine(100);
    }
    ASSERT_TRUE(r->Doc().IsModified());

    // Ctrl+S.
    const auto before = fs::last_write_time(opened);
    const std::size_t dialogs = r->files.shown.size();
    const fs::path named = r->home / "named.tvd";
    if (!c.written) r->files.answers = {named.string()};
    r->canvas->setFocus();
    UserPathKey(*r, "Ctrl+S");
    QApplication::processEvents();
    EXPECT_TRUE(noReadError());
    EXPECT_FALSE(r->Doc().IsModified()) << "the drawing is saved";
    if (c.written) {
      EXPECT_EQ(r->files.shown.size(), dialogs) << "saved without a dialog";
      EXPECT_NE(fs::last_write_time(opened), before) << "written where it was";
    } else {
      ASSERT_EQ(r->files.shown.size(), dialogs + 1) << "a save dialog";
      const FileDialogSetup& d = r->files.shown.back();
      EXPECT_FALSE(d.open);
      ASSERT_GE(d.selectedFilter, 1);
      EXPECT_EQ(d.filters[static_cast<std::size_t>(d.selectedFilter - 1)].second, "*.tvd");
      EXPECT_EQ(d.defaultExt, "tvd");
      if (!c.part) {
        EXPECT_EQ(d.fileName, "drawing");
      }
      EXPECT_TRUE(fs::exists(named));
      EXPECT_TRUE(r->frame->windowTitle().startsWith("named.tvd"));
      EXPECT_EQ(fs::last_write_time(opened), before) << "the opened file is left alone";
    }

    // The close question on the freshly opened file, changed.
    if (c.part) {
      r->app->SendCommand(ID_FILE_NEW);
      drawLine(140);
      open();
    } else {
      open();
      drawLine(140);
    }
    ASSERT_TRUE(r->Doc().IsModified());
    answer = QMessageBox::Yes;
    r->files.answers.clear();  // the save dialog, if one opens, is cancelled
    asked.clear();
    const bool closed = r->frame->close();
    QApplication::processEvents();
    EXPECT_EQ(asked.size(), 1u) << "one question";
    EXPECT_TRUE(noReadError());
    EXPECT_EQ(closed, c.written) << "はい saves in place, or asks for a name and the cancel stays";
    if (!closed) {
      answer = QMessageBox::No;
      EXPECT_TRUE(r->frame->close()) << "いいえ closes without saving";
    }
  }
}

// 保存の設定 from the menu shows the folder of the automatic copies as it is
// on disk: the real path, the home folder written "~".
TEST(UserPathSaving, TheSaveSettingsShowTheFolderTheCopiesGoTo) {
  auto r = StartUserPathRun("save-settings");
  const std::string folder = r->app->Settings().backupFolder;
  ASSERT_FALSE(folder.empty());
  QString shown;
  bool seen = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QWidget* m = QApplication::activeModalWidget();
    if (!m) return;
    seen = true;
    for (QLineEdit* e : m->findChildren<QLineEdit*>())
      if (e->isReadOnly()) shown = e->text();
    m->close();
  });
  timer.start(10);
  r->app->SendCommand(32985);  // 保存の設定
  timer.stop();
  ASSERT_TRUE(seen) << "no window opened";
  std::string path = shown.toStdString();
  const char* home = std::getenv("HOME");
  if (path.rfind("~", 0) == 0 && home) path = home + path.substr(1);
  EXPECT_EQ(fs::path(path).lexically_normal(), fs::path(folder).lexically_normal())
      << shown.toStdString();
  EXPECT_TRUE(fs::is_directory(path)) << shown.toStdString();
}

}  // namespace
}  // namespace tv::userpaths
