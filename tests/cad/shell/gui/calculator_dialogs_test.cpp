// The calculator and the keypad sheet offscreen: the display painter by
// pixel probes, the pages by their keys and the keyboard, the sheet and
// the calculator dialog through the number keypad's launchers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "cad/engine/number_input.h"
#include "cad/shell/dialogs/calculator_dlg.h"
#include "cad/shell/dialogs/calculator_display.h"
#include "cad/shell/dialogs/keypad_sheet.h"
#include "cad/shell/dialogs/number_keypad.h"
#include "gui_test_util.h"

namespace tv {
namespace {

constexpr QRgb kGreen = 0xff00ff00;

QImage Paint(const QString& text, bool pair, const QString& prefix, bool memory) {
  QImage img(300, 48, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter g(&img);
  CalcPaintDisplay(g, text, pair, prefix, memory, img.rect());
  return img;
}

bool AnyGreen(const QImage& img, const QRect& r) {
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (img.pixel(x, y) == kGreen) return true;
  return false;
}

// Runs of green pixels on one row.
int GreenRuns(const QImage& img, int y) {
  int runs = 0;
  bool in = false;
  for (int x = 0; x < img.width(); ++x) {
    const bool g = img.pixel(x, y) == kGreen;
    if (g && !in) ++runs;
    in = g;
  }
  return runs;
}

TEST(CalcDisplay, PixelProbes) {
  test::TestApp();
  const QImage plain = Paint(QStringLiteral("1234567"), false, QString(), false);
  // The outer two pixels stay, the face is black, the digits green and
  // kept 20 pixels off the right edge.
  EXPECT_EQ(plain.pixel(0, 0), QColor(Qt::white).rgb());
  EXPECT_EQ(plain.pixel(1, 20), QColor(Qt::white).rgb());
  EXPECT_EQ(plain.pixel(2, 2), 0xff000000);
  EXPECT_EQ(plain.pixel(297, 45), 0xff000000);
  EXPECT_TRUE(AnyGreen(plain, QRect(150, 10, 125, 30)));
  EXPECT_FALSE(AnyGreen(plain, QRect(284, 2, 14, 44)));
  EXPECT_FALSE(AnyGreen(plain, QRect(2, 2, 60, 44)));

  // Thousands ticks on the bottom rows: two for seven digits, one for a
  // negative four-digit number, none for three digits.
  struct TickCase {
    const char* text;
    int ticks;
  };
  const std::vector<TickCase> ticks = {
      {"1234567", 2}, {"-1234", 1}, {"123", 0}, {"1234.5678", 1}, {"E", 0}};
  for (const TickCase& t : ticks) {
    const QImage img = Paint(QString::fromLatin1(t.text), false, QString(), false);
    EXPECT_EQ(GreenRuns(img, 44), t.ticks) << t.text;
  }

  // The memory mark at the top right; the pair prefix at the top left.
  const QImage memory = Paint(QStringLiteral("5"), false, QString(), true);
  EXPECT_TRUE(AnyGreen(memory, QRect(282, 2, 15, 20)));
  EXPECT_FALSE(
      AnyGreen(Paint(QStringLiteral("5"), false, QString(), false), QRect(282, 2, 15, 20)));
  const QImage pair = Paint(QStringLiteral("5"), true, QStringLiteral("100,"), false);
  EXPECT_TRUE(AnyGreen(pair, QRect(4, 2, 60, 20)));
  EXPECT_FALSE(AnyGreen(pair, QRect(282, 2, 15, 20)));
}

template <class W>
W* Ctl(QWidget* d, int id) {
  return d->findChild<W*>(QString::number(id));
}

void Click(QWidget* d, int id) {
  auto* b = Ctl<QAbstractButton>(d, id);
  ASSERT_TRUE(b) << id;
  b->click();
}

class CalcDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    test::TestApp();
    g_KeypadText.clear();
    g_LengthUnit = 0;
    g_CalcOnly = 0;
    g_CalcPageLast = 0;
  }
  void TearDown() override {
    UninstallKeypadWindows();
    g_KeypadWindows = {};
    g_LengthUnit = 0;
    g_CalcOnly = 0;
    g_CalcPageLast = 0;
  }
};

TEST_F(CalcDialogs, CalculatorPageKeys) {
  CCalucPage page;
  auto shown = [&] { return page.Display()->Text(); };
  for (int id : {1001, 1022, 1002, 1012}) Click(&page, id);
  EXPECT_EQ(shown(), "3");
  Click(&page, 1012);
  EXPECT_EQ(shown(), "5");
  Click(&page, 1012);
  EXPECT_EQ(shown(), "7");

  // The keyboard: 9/0= shows "E", Delete clears.
  QTest::keyClicks(&page, QStringLiteral("9/0="));
  EXPECT_EQ(shown(), "E");
  QTest::keyClick(&page, Qt::Key_Delete);
  EXPECT_EQ(shown(), "0");
  QTest::keyClicks(&page, QStringLiteral("5*="));
  EXPECT_EQ(shown(), "25");
  QTest::keyClick(&page, Qt::Key_Plus, Qt::AltModifier);
  EXPECT_TRUE(page.Display()->Memory());
  EXPECT_EQ(Ctl<QLineEdit>(&page, 1289)->text(), "25");

  // The pair key builds x,y and relabels itself.
  QTest::keyClick(&page, Qt::Key_C);
  QTest::keyClicks(&page, QStringLiteral("100,200"));
  EXPECT_EQ(Ctl<QAbstractButton>(&page, 1025)->text(), "CC");
  EXPECT_EQ(page.Display()->Prefix(), "100,");
  g_LengthUnit = 1;
  page.OnKillActive();
  EXPECT_EQ(g_KeypadText, "100,200");
  EXPECT_EQ(g_LengthUnit, 101);
}

TEST_F(CalcDialogs, CentimetrePage) {
  CCmkeyPage page;
  for (int id : {1155 + 3, 1135 + 2, 1175 + 5}) Click(&page, id);
  EXPECT_EQ(page.Display()->Text(), "3020.5");
  Click(&page, 1185 + 7);
  EXPECT_EQ(page.Display()->Text(), "3020.57");
  EXPECT_EQ(Ctl<QAbstractButton>(&page, 1185 + 7)->text(), ".07");
  page.OnKillActive();
  EXPECT_EQ(g_KeypadText, "3020.57");
  EXPECT_EQ(g_LengthUnit, 1);
  Click(&page, 1019);
  EXPECT_EQ(page.Display()->Text(), "-3020.57");
  Click(&page, 1020);
  EXPECT_EQ(page.Display()->Text(), "0");
}

TEST_F(CalcDialogs, SheetPagesAndOk) {
  CNumKeySheet sheet(true, 1);
  ASSERT_EQ(sheet.Tabs()->count(), 4);
  EXPECT_EQ(sheet.Tabs()->currentIndex(), 1);
  QWidget* cm = sheet.Tabs()->currentWidget();
  for (int id : {1155 + 3, 1135 + 2, 1175 + 5, 1185 + 7}) Click(cm, id);
  // Leaving the page hands its value over; the metre page then sets its unit.
  sheet.Tabs()->setCurrentIndex(2);
  EXPECT_EQ(g_KeypadText, "3020.57");
  EXPECT_EQ(g_LengthUnit, 1);
  sheet.show();
  Click(&sheet, 1);
  EXPECT_EQ(sheet.result(), QDialog::Accepted);
  EXPECT_EQ(g_LengthUnit, 2);
  EXPECT_EQ(g_KeypadText, "0");

  CNumKeySheet small(false, 0);
  EXPECT_EQ(small.Tabs()->count(), 2);
}

// Steps run one after another on the modal windows the launchers open.
class ModalScript {
 public:
  explicit ModalScript(std::vector<std::function<bool(QWidget*)>> steps)
      : steps_(std::move(steps)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* w = QApplication::activeModalWidget();
      if (w && next_ < steps_.size() && steps_[next_](w)) ++next_;
    });
    timer_.start(20);
  }
  size_t Done() const { return next_; }

 private:
  std::vector<std::function<bool(QWidget*)>> steps_;
  size_t next_ = 0;
  QTimer timer_;
};

TEST_F(CalcDialogs, LaunchersOpenTheWindows) {
  InstallKeypadWindows({});
  g_KeypadWindows.modifiers = [] { return Qt::KeyboardModifiers(); };
  ASSERT_TRUE(g_OpenKeypadForItem);
  QLineEdit edit;
  edit.setText(QStringLiteral("8"));
  // The sheet opens on the mm page; on the calculator page 8 + = and OK.
  ModalScript script({[](QWidget* w) {
    auto* sheet = qobject_cast<CNumKeySheet*>(w);
    if (!sheet) return false;
    EXPECT_EQ(sheet->Tabs()->currentIndex(), 0);
    sheet->Tabs()->setCurrentIndex(3);
    EXPECT_TRUE(sheet->Calculator()->Command(1027));  // "前回値": the edit's 8
    for (int id : {1022, 1012, 1026}) Click(sheet->Calculator(), id);
    return true;
  }});
  g_CalcPageLast = 0;
  EXPECT_TRUE(g_OpenKeypadForItem(&edit, nullptr, nullptr));
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_EQ(edit.text(), "16");
  EXPECT_EQ(g_LengthUnit, 0);
  EXPECT_EQ(g_CalcPageLast, 1);

  // "電卓のみ" switches to the calculator alone, which then gives 7 on OK.
  ModalScript second({[](QWidget* w) {
                        auto* sheet = qobject_cast<CNumKeySheet*>(w);
                        if (!sheet) return false;
                        EXPECT_EQ(sheet->Tabs()->currentIndex(), 3);
                        Click(sheet->Calculator(), 1265);
                        return true;
                      },
                      [](QWidget* w) {
                        auto* dlg = qobject_cast<CCalucDlg*>(w);
                        if (!dlg) return false;
                        QTest::keyClick(dlg->Page(), Qt::Key_7);
                        Click(dlg, 1);
                        return true;
                      }});
  EXPECT_TRUE(g_OpenKeypadForItem(&edit, nullptr, nullptr));
  EXPECT_EQ(second.Done(), 2u);
  EXPECT_EQ(edit.text(), "7");
  EXPECT_EQ(g_CalcOnly, 1);
  EXPECT_EQ(g_LengthUnit, 0);
}

}  // namespace
}  // namespace tv
