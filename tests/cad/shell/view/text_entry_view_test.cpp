// The entry dialogs reaching the drawing view: the typed text's frame drawn
// at the last cursor position and taken off again, and the keys of the view
// and the command tree noting and resetting the input method.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <vector>

#include "cad/annotation/text_entry.h"
#include "cad/engine/draw_context.h"
#include "cad/shell/view/command_tree.h"
#include "cad/shell/view/pane_views.h"
#include "view_test_util.h"

namespace tv {
namespace {

using test::MakeView;
using test::Spin;

struct FakeIme : TextImeWindow {
  bool open = false;
  std::vector<bool> sets;
  bool IsOpen() const override { return open; }
  void SetOpen(bool o) override {
    open = o;
    sets.push_back(o);
  }
};

// Restores the process-wide entry state.
struct EntryScope {
  TextEntryEnv saved = TextEntry();
  EntryScope() { TextEntry() = TextEntryEnv{}; }
  ~EntryScope() { TextEntry() = saved; }
};

int Differences(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

TEST(TextEntryView, PreviewFrameIsDrawnAtTheCursorAndTakenOff) {
  auto p = MakeView();
  const QPoint at(300, 200);
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(p.view->Canvas()->mapToGlobal(at)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(p.view->Canvas(), &move);
  Spin(10);
  const QImage before = p.view->BackingImage().copy();
  const double w = DcDeviceToWorldLength(p.view->Context(), 100);
  const TextPreviewFrame frame{w, w / 4, 0, 0, 0};
  p.view->ShowTextPreview(&frame);
  const QImage shown = p.view->BackingImage().copy();
  EXPECT_GT(Differences(before, shown), 150);
  // The changed pixels lie on the frame around the cursor.
  const QColor inside = shown.pixelColor(at.x(), at.y());
  EXPECT_EQ(inside, before.pixelColor(at.x(), at.y()));
  EXPECT_EQ(Differences(before.copy(200, 170, 201, 61), shown.copy(200, 170, 201, 61)),
            Differences(before, shown));
  p.view->ShowTextPreview(nullptr);
  EXPECT_EQ(Differences(before, p.view->BackingImage()), 0);
}

TEST(TextEntryView, KeysOfViewAndCommandTreeNoteAndResetTheInputMethod) {
  EntryScope scope;
  FakeIme ime;
  TextEntry().mainIme = &ime;
  auto p = MakeView();
  auto* pane = new CCommandTreeView(p.top.get());
  pane->Create();
  pane->show();
  QWidget* tree = pane->Tree(0);
  Spin(10);
  struct Case {
    bool open;
    Qt::KeyboardModifiers mods;
    int noted;
    std::vector<bool> resets;  // what the key up does to the input method
  };
  // A key the view's dispatcher does not take.
  const Case cases[] = {
      {true, Qt::NoModifier, 1, {false, true}},
      {true, Qt::ControlModifier, 0, {}},
      {true, Qt::AltModifier, 0, {}},
      {false, Qt::NoModifier, 0, {}},
  };
  for (QWidget* target : {p.view->Canvas(), tree}) {
    for (const Case& c : cases) {
      ime.open = c.open;
      g_ImeOpenAtKeyDown = -1;
      QKeyEvent down(QEvent::KeyPress, Qt::Key_Launch0, c.mods);
      QApplication::sendEvent(target, &down);
      EXPECT_EQ(g_ImeOpenAtKeyDown, c.noted);
      ime.sets.clear();
      QKeyEvent up(QEvent::KeyRelease, Qt::Key_Launch0, c.mods);
      QApplication::sendEvent(target, &up);
      EXPECT_EQ(ime.sets, c.resets);
      EXPECT_EQ(g_ImeOpenAtKeyDown, 0);
    }
  }
  // A key the view's dispatcher takes clears the note.
  ime.open = true;
  g_ImeOpenAtKeyDown = 1;
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(p.view->Canvas(), &down);
  EXPECT_EQ(g_ImeOpenAtKeyDown, 0);
}

}  // namespace
}  // namespace tv
