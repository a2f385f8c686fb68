// The number and parameter dialogs offscreen: a bad value beeps and keeps
// the dialog open with the value unchanged, OK applies, Cancel changes
// nothing; the palettes close on a click; the number keypad's launchers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <string>
#include <vector>

#include "cad/engine/axis_angle.h"
#include "cad/engine/number_input.h"
#include "cad/shell/dialogs/number_dlg.h"
#include "cad/shell/dialogs/number_keypad.h"
#include "cad/shell/dialogs/param_dlgs.h"
#include "cad/shell/dialogs/position_dlgs.h"
#include "gui_test_util.h"

namespace tv {
namespace {

// Finds a control by its object name, which is the decimal id. The result is null both for an
// unknown id and for a control of another type; SetText relies on the second case to find out what
// kind of control it has.
template <class W>
W* Ctl(QWidget* d, int id) {
  return d->findChild<W*>(QString::number(id));
}

// The spin box gets its text through its inner line edit, as setValue would clamp the number
// before the dialog could judge it. An id that fits none of the three types fails the test instead
// of passing silently.
void SetText(QWidget* d, int id, const QString& t) {
  if (auto* c = Ctl<QComboBox>(d, id)) c->setEditText(t);
  else if (auto* s = Ctl<QSpinBox>(d, id)) s->findChild<QLineEdit*>()->setText(t);
  else if (auto* e = Ctl<QLineEdit>(d, id)) e->setText(t);
  else ADD_FAILURE() << "no control " << id;
}

// The id must belong to a combo box or a line edit; a spin box has to be read through Ctl and
// value().
QString Text(QWidget* d, int id) {
  if (auto* c = Ctl<QComboBox>(d, id)) return c->currentText();
  return Ctl<QLineEdit>(d, id)->text();
}

// The connected handlers run before click() returns, so callers can check the dialog on the next
// line. Id 1 is OK and id 2 is Cancel.
void Click(QWidget* d, int id) { Ctl<QAbstractButton>(d, id)->click(); }

// Texts no number field may take.
const std::vector<QString>& BadTexts() {
  // The texts fail for different reasons: 1e400 is beyond the range of a double, while 300 nines
  // still make a finite double and need a range check to be refused.
  static const std::vector<QString> texts = {QString(),
                                             QStringLiteral("abc"),
                                             QStringLiteral("1e400"),
                                             QStringLiteral("nan"),
                                             QString(300, QLatin1Char('9')),
                                             QString(300, QLatin1Char('x')),
                                             QStringLiteral("ｱｲｳ"),
                                             QStringLiteral("1.2.3"),
                                             QStringLiteral("−5")};
  return texts;
}

// The dialogs share global tables and flags, so each test starts from reset values and leaves
// reset values behind for the next one.
class NumberDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application object must exist before a test builds its first widget.
    test::TestApp();
    ResetNumberTables();
    g_NumberOrder = 0;
    beeps = 0;
    g_bSurveyConvention = 0;
  }
  void TearDown() override {
    // The Keypad test stores lambdas here that refer to its local variables. They must be dropped,
    // since those variables are gone once the test body has ended.
    g_KeypadWindows = {};
    ResetNumberTables();
    g_NumberOrder = 0;
    g_bSurveyConvention = 0;
    g_LengthUnit = 0;
  }
  // OK pressed on a shown dialog: whether it closed with OK.
  static bool PressOk(QDialog& d) {
    // The dialog must be shown first: one that was never shown is invisible anyway, and the check
    // on isVisible() would prove nothing. A refused dialog stays open, and the caller has to
    // reject it.
    d.show();
    Click(&d, 1);
    return d.result() == QDialog::Accepted && !d.isVisible();
  }
  int beeps = 0;
};

TEST_F(NumberDialogs, LineVertAndParallel) {
  const struct {
    const char* length;
    const char* distance;
    bool ok;
    // Id of the field that must hold the keyboard after a refusal; 0 where OK is expected to work.
    int focus;
  } cases[] = {{"100", "0", true, 0},
               {"0", "5", false, 1219},
               {"100", "-1", false, 1222},
               {"999999", "999999", true, 0},
               {"1000000", "1", false, 1219}};
  for (const auto& c : cases) {
    CLineVertDlg d(50, 25);
    d.refuseBeep = [this] { ++beeps; };
    SetText(&d, 1219, QString::fromLatin1(c.length));
    SetText(&d, 1222, QString::fromLatin1(c.distance));
    // The counter runs on over all rows, so a refusal is measured as one more beep than before.
    const int before = beeps;
    EXPECT_EQ(PressOk(d), c.ok) << c.length << " " << c.distance;
    if (c.ok) {
      EXPECT_EQ(d.m_dLength, std::stod(c.length));
      EXPECT_EQ(d.m_dDistance, std::stod(c.distance));
    } else {
      EXPECT_EQ(beeps, before + 1);
      EXPECT_TRUE(d.isVisible());
      EXPECT_EQ(d.m_dLength, 50);
      EXPECT_EQ(d.m_dDistance, 25);
      auto* field = Ctl<QComboBox>(&d, c.focus);
      // An editable combo box can have the focus itself or in its inner line edit; both mean the
      // same field.
      EXPECT_TRUE(d.focusWidget() == field || d.focusWidget() == field->lineEdit()) << c.focus;
      d.reject();
    }
  }
  // The fourth row was the last one accepted. The fifth was refused for its length, so its good
  // distance of 1 must not reach the list either.
  EXPECT_EQ(NumberComboTexts(kNumDistance).front(), "999999");

  CLineParaDlg p(10);
  p.refuseBeep = [this] { ++beeps; };
  EXPECT_EQ(Text(&p, 1222), "10");
  SetText(&p, 1222, "12.5");
  p.show();
  Click(&p, 2);  // Cancel
  EXPECT_EQ(p.m_dDistance, 10);
  EXPECT_EQ(p.result(), QDialog::Rejected);
  CLineParaDlg q(10);
  q.refuseBeep = [this] { ++beeps; };
  SetText(&q, 1222, "12.5");
  EXPECT_TRUE(PressOk(q));
  EXPECT_EQ(q.m_dDistance, 12.5);
}

TEST_F(NumberDialogs, BadTextsNeverCloseOrStore) {
  for (const QString& t : BadTexts()) {
    // A copy taken before the dialogs run, compared at the end of the round to show that no
    // refused text got into the history.
    const NumberTables tables = g_NumberTables;
    CLineParaDlg p(10);
    SetText(&p, 1222, t);
    EXPECT_FALSE(PressOk(p)) << t.toStdString();
    EXPECT_EQ(p.m_dDistance, 10);
    COffsetDlg o(1, 2);
    SetText(&o, 1212, t);
    EXPECT_FALSE(PressOk(o));
    EXPECT_EQ(o.m_dX, 1);
    CCloudDlg c(10, 2.5);
    SetText(&c, 1231, t);
    EXPECT_FALSE(PressOk(c));
    EXPECT_EQ(c.m_dHeight, 2.5);
    // The spin box takes no such text; whatever it keeps is a count in range.
    CDivideDlg v(5);
    v.showMessage = [](const QString&) {};
    SetText(&v, 1233, t);
    // The result is ignored on purpose: the spin box may fall back to its 5 and close with OK, or
    // be refused. The count is 5 either way.
    PressOk(v);
    EXPECT_EQ(v.m_nCount, 5);
    CLineCopyDlg l;
    // The empty text is left out of the check below because an empty spacing list is a valid OK,
    // as DivideCloudAndLineCopy shows.
    SetText(&l, 1289, t);
    // A long digit text is a (very long) spacing: the list has no range.
    if (!t.isEmpty() && t != QString(300, QLatin1Char('9'))) {
      EXPECT_FALSE(PressOk(l)) << t.toStdString();
      EXPECT_TRUE(l.m_Spacings.empty());
    }
    EXPECT_EQ(g_NumberTables, tables);
    for (QDialog* d : std::initializer_list<QDialog*>{&p, &o, &c, &v, &l}) d->reject();
  }
}

TEST_F(NumberDialogs, Offset) {
  COffsetDlg d(3, 4);
  d.refuseBeep = [this] { ++beeps; };
  EXPECT_EQ(d.windowTitle(), QStringLiteral("オフセット座標"));
  // A pair typed into the X field is split when a button is pressed: X takes 10 and Y takes 20,
  // replacing the 4, and then the sign of X alone changes.
  SetText(&d, 1212, "10,20");
  Click(&d, 1608);  // ± of X
  EXPECT_EQ(Text(&d, 1212), "-10");
  EXPECT_EQ(Text(&d, 1213), "20");
  SetText(&d, 1212, "0");
  // Both signs change, but a zero must stay "0" and not turn into "-0".
  Click(&d, 1616);  // ±XY
  EXPECT_EQ(Text(&d, 1212), "0");
  EXPECT_EQ(Text(&d, 1213), "-20");
  SetText(&d, 1212, "abc");
  Click(&d, 1608);
  EXPECT_EQ(beeps, 1);
  // Two dots separate a pair just as a comma does, so this is 1 and 2, and the exchange then
  // leaves 2 and 1.
  SetText(&d, 1212, "1..2");
  Click(&d, 1607);  // ↑↓
  EXPECT_EQ(Text(&d, 1212), "2");
  EXPECT_EQ(Text(&d, 1213), "1");
  SetText(&d, 1212, "10,20");
  EXPECT_TRUE(PressOk(d));
  EXPECT_EQ(d.m_dX, 10);
  EXPECT_EQ(d.m_dY, 20);

  // The surveying convention shows and takes the values exchanged.
  g_bSurveyConvention = 1;
  COffsetDlg s(3, 4, QStringLiteral("基点からの距離"));
  s.refuseBeep = [this] { ++beeps; };
  EXPECT_EQ(s.windowTitle(), QStringLiteral("基点からの距離"));
  EXPECT_EQ(Text(&s, 1212), "4");
  EXPECT_EQ(Text(&s, 1213), "3");
  // With the convention on, the first field holds Y. Typing 7 there must change m_dY and leave
  // m_dX at 3.
  SetText(&s, 1212, "7");
  EXPECT_TRUE(PressOk(s));
  EXPECT_EQ(s.m_dX, 3);
  EXPECT_EQ(s.m_dY, 7);
}

TEST_F(NumberDialogs, DivideCloudAndLineCopy) {
  const struct {
    const char* text;
    bool ok;
  } counts[] = {{"2", true}, {"1000", true}, {"1001", false}, {"1", false}, {"10000", false}};
  for (const auto& c : counts) {
    CDivideDlg d(5);
    QString shown;
    d.showMessage = [&](const QString& m) { shown = m; };
    // The spin box lets through more than the dialog accepts, so 1001 and 10000 reach the dialog's
    // own check, which takes 2 to 1000 and answers with the message.
    EXPECT_EQ(Ctl<QSpinBox>(&d, 1233)->maximum(), 10000);
    d.show();  // typed into the shown spin box
    SetText(&d, 1233, QString::fromLatin1(c.text));
    EXPECT_EQ(PressOk(d), c.ok) << c.text;
    EXPECT_EQ(d.m_nCount, c.ok ? std::stoi(c.text) : 5);
    EXPECT_EQ(shown, c.ok ? QString() : CDivideDlg::RangeMessage());
    d.reject();
  }

  // The height may be at most half the chord: for a chord of 10, 5 passes and 5.01 does not. The
  // last two rows test the upper limit of the chord, 1000.
  const struct {
    const char* chord;
    const char* height;
    bool ok;
  } clouds[] = {
      {"10", "5", true}, {"10", "5.01", false}, {"1000", "1", true}, {"1000.5", "1", false}};
  for (const auto& c : clouds) {
    CCloudDlg d(20, 4);
    SetText(&d, 1230, QString::fromLatin1(c.chord));
    SetText(&d, 1231, QString::fromLatin1(c.height));
    EXPECT_EQ(PressOk(d), c.ok) << c.chord << " " << c.height;
    EXPECT_EQ(d.m_dChord, c.ok ? std::stod(c.chord) : 20);
    d.reject();
  }
  EXPECT_EQ(NumberComboTexts(kNumMm).front(), "1");

  CLineCopyDlg l;
  // "2000*2" stands for the same spacing twice, so three entries give four values.
  SetText(&l, 1289, "1000,2000*2,3000");
  EXPECT_TRUE(PressOk(l));
  EXPECT_EQ(l.m_Spacings, (std::vector<double>{1000, 2000, 2000, 3000}));
  EXPECT_EQ(l.m_bEnd, 0);
  CLineCopyDlg empty;
  EXPECT_TRUE(PressOk(empty));
  EXPECT_TRUE(empty.m_Spacings.empty());
  CLineCopyDlg refused;
  SetText(&refused, 1289, "1000*1001");
  EXPECT_FALSE(PressOk(refused));
  SetText(&refused, 1289, ",1000");
  EXPECT_FALSE(PressOk(refused));
  // This button also closes with Accepted, even with a refused text still in the field. Callers
  // must look at m_bEnd to tell it from OK.
  Click(&refused, 1465);  // 終了
  EXPECT_EQ(refused.result(), QDialog::Accepted);
  EXPECT_EQ(refused.m_bEnd, 1);
  EXPECT_TRUE(refused.m_Spacings.empty());
}

TEST_F(NumberDialogs, Palettes) {
  const struct {
    int id;
    int index;
  } positions[] = {{1239, 0}, {1123, 4}, {1127, 8}};
  for (const auto& c : positions) {
    COrgposDlg d(4);
    d.show();
    Click(&d, c.id);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.m_nIndex, c.index);
  }
  CTextAlignDlg a(0);
  a.show();
  Click(&a, 1124);
  EXPECT_EQ(a.m_nIndex, 5);

  COrgpartDlg p(2);
  p.show();
  Click(&p, 1414);  // checked: no position
  EXPECT_EQ(p.m_bOriginal, 1);
  EXPECT_EQ(p.m_nIndex, -1);
  EXPECT_EQ(p.result(), QDialog::Accepted);
  // The second argument starts the dialog with the box checked, so the click below takes the check
  // away.
  COrgpartDlg q(2, true);
  q.show();
  Click(&q, 1414);  // unchecked: the centre
  EXPECT_EQ(q.m_bOriginal, 0);
  EXPECT_EQ(q.m_nIndex, 4);
  EXPECT_TRUE(Ctl<QRadioButton>(&q, 1123)->isChecked());
  COrgpartDlg r(2, true);
  r.show();
  Click(&r, 1121);  // a radio clears the check
  EXPECT_EQ(r.m_bOriginal, 0);
  EXPECT_EQ(r.m_nIndex, 2);

  PaletteAnchor below{true, 100, 50, 80, 0x2800};
  EXPECT_EQ(PalettePosition(below, 30), QPoint(100, 50));
  // With 0 in the last field the lower edge stays at 80: y is 80 - 30 = 50, and 80 - 20 = 60 for
  // the smaller palette.
  PaletteAnchor above{true, 100, 50, 80, 0};
  EXPECT_EQ(PalettePosition(above, 30), QPoint(100, 50));
  EXPECT_EQ(PalettePosition(above, 20), QPoint(100, 60));

  CInqunderDlg m(MeasureDigits{1, 2, 3, 0, 1});
  EXPECT_EQ(Ctl<QComboBox>(&m, 1586)->count(), 5);
  // The row index is stored as the number of digits, so row 4 gives coord 4, while the untouched
  // area keeps its 3.
  Ctl<QComboBox>(&m, 1585)->setCurrentIndex(4);
  Ctl<QCheckBox>(&m, 1666)->setChecked(true);
  EXPECT_TRUE(PressOk(m));
  EXPECT_EQ(m.m_Digits.coord, 4);
  EXPECT_EQ(m.m_Digits.area, 3);
  EXPECT_EQ(m.m_Digits.bTsubo, 1);
  EXPECT_EQ(m.m_Digits.bTruncate, 1);
  CInqunderDlg n(MeasureDigits{1, 2, 3, 0, 1});
  Ctl<QComboBox>(&n, 1585)->setCurrentIndex(4);
  n.show();
  Click(&n, 2);
  EXPECT_EQ(n.m_Digits.coord, 1);
}

TEST_F(NumberDialogs, NumberSettings) {
  CNumberDlg d;
  d.refuseBeep = [this] { ++beeps; };
  std::vector<QString> shown;
  d.showMessage = [&](const QString& m) { shown.push_back(m); };
  d.show();
  EXPECT_EQ(Ctl<QListWidget>(&d, 1603)->count(), 10);
  EXPECT_EQ(Text(&d, 1292), "0");

  // 15 + 6 entries: message 721, counts reset, nothing changes.
  Ctl<QSpinBox>(&d, 1233)->setValue(15);
  Ctl<QSpinBox>(&d, 1234)->setValue(6);
  Click(&d, 1358);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], QStringLiteral("履歴と固定値は 0以上で合計は最大20です。"));
  EXPECT_EQ(Ctl<QSpinBox>(&d, 1233)->value(), 10);
  EXPECT_EQ(Ctl<QSpinBox>(&d, 1234)->value(), 0);
  Ctl<QSpinBox>(&d, 1233)->setValue(15);
  Ctl<QSpinBox>(&d, 1234)->setValue(6);
  Ctl<QComboBox>(&d, 1526)->setCurrentIndex(kNumAngle);
  EXPECT_EQ(shown.size(), 2u);
  // The refused change must also put the selection back, or the counts on show would belong to
  // another list.
  EXPECT_EQ(Ctl<QComboBox>(&d, 1526)->currentIndex(), kNumDistance);
  Ctl<QSpinBox>(&d, 1233)->setValue(15);
  Ctl<QSpinBox>(&d, 1234)->setValue(6);
  EXPECT_FALSE(PressOk(d));
  EXPECT_EQ(shown.size(), 3u);

  // Fixed values of the angle: 400 beeps, -359.9 is taken.
  Ctl<QComboBox>(&d, 1526)->setCurrentIndex(kNumAngle);
  Ctl<QSpinBox>(&d, 1233)->setValue(10);
  Ctl<QSpinBox>(&d, 1234)->setValue(2);
  Click(&d, 1358);
  // An assertion, because item(0) is dereferenced further down.
  ASSERT_EQ(Ctl<QListWidget>(&d, 1245)->count(), 2);
  SetText(&d, 1291, "400");
  Click(&d, 1251);
  EXPECT_EQ(beeps, 1);
  SetText(&d, 1291, "-359.9");
  Click(&d, 1251);
  EXPECT_EQ(Ctl<QListWidget>(&d, 1245)->item(0)->text(), "-359.9");
  // The dialog works on its own copy; the global tables change when OK is pressed.
  EXPECT_EQ(g_NumberTables, InitialNumberTables());  // nothing before OK
  Ctl<QRadioButton>(&d, 1120)->setChecked(true);
  EXPECT_TRUE(PressOk(d));
  EXPECT_EQ(g_NumberOrder, 1);
  EXPECT_EQ(g_NumberTables[kNumAngle].nFixed, 2);
  EXPECT_EQ(g_NumberTables[kNumAngle].fixed[0], -359.9);
  EXPECT_EQ(NumberComboTexts(kNumAngle).front(), "-359.9");

  // Cancel changes nothing.
  const NumberTables before = g_NumberTables;
  CNumberDlg c;
  c.refuseBeep = [this] { ++beeps; };
  c.show();
  Ctl<QSpinBox>(&c, 1233)->setValue(3);
  Click(&c, 1358);
  Click(&c, 2);
  EXPECT_EQ(g_NumberTables, before);
  EXPECT_EQ(g_NumberOrder, 1);
}

TEST_F(NumberDialogs, NumberDialogRunnerWritesTheOrderSetting) {
  int setting = 0;
  // RunNumberDialog blocks in its own event loop. The timer is set beforehand and fires inside
  // that loop, when the dialog is the active modal widget.
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<CNumberDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    Ctl<QRadioButton>(d, 1120)->setChecked(true);
    Click(d, 1);
  });
  EXPECT_EQ(RunNumberDialog(nullptr, &setting), 1);
  EXPECT_EQ(setting, 1);
  EXPECT_EQ(g_NumberOrder, 1);
}

TEST_F(NumberDialogs, Keypad) {
  QLineEdit edit;
  edit.setText("12");
  // Ctrl recalls entry 2 and Shift entry 3 straight into the field, without opening the sheet;
  // opened must stay 0.
  g_RecallValues[2] = "1234.5";
  g_RecallValues[3] = "30";
  int opened = 0;
  g_KeypadWindows.runFullSheet = [&](int) {
    ++opened;
    // The sheet changes the unit before it is cancelled, so the launcher has something to put
    // back.
    g_LengthUnit = 2;
    return 2;  // cancelled
  };
  // Replaces the real keyboard state, so that the test can pretend a key is held down.
  g_KeypadWindows.modifiers = [] { return Qt::KeyboardModifiers(Qt::ControlModifier); };
  EXPECT_TRUE(OpenKeypadForItem(&edit, nullptr, nullptr));
  EXPECT_EQ(edit.text(), "1234.5");
  EXPECT_EQ(opened, 0);
  g_KeypadWindows.modifiers = [] { return Qt::KeyboardModifiers(Qt::ShiftModifier); };
  EXPECT_TRUE(OpenKeypadForItem(&edit, nullptr, nullptr));
  EXPECT_EQ(edit.text(), "30");

  // Cancel restores the unit shown before.
  g_KeypadWindows.modifiers = [] { return Qt::KeyboardModifiers(); };
  g_LengthUnit = 1;
  EXPECT_FALSE(OpenKeypadForItem(&edit, nullptr, nullptr));
  EXPECT_EQ(g_LengthUnit, 1);
  EXPECT_EQ(edit.text(), "30");

  // OK on the calculator page: the page is remembered, the unit taken.
  int formats = 0;
  g_KeypadWindows.updateNumberFormat = [&] { ++formats; };
  g_KeypadWindows.runFullSheet = [&](int page) {
    EXPECT_EQ(page, 1);
    g_KeypadText = "77";
    // The unit comes back as 102 and must end up as 2: the launcher takes off the hundred.
    g_LengthUnit = 102;
    return 1;
  };
  QPushButton unit;
  EXPECT_TRUE(OpenKeypadForItem(&edit, nullptr, &unit));
  EXPECT_EQ(edit.text(), "77");
  EXPECT_EQ(g_LengthUnit, 2);
  EXPECT_EQ(g_CalcPageLast, 1);
  EXPECT_EQ(formats, 1);
  EXPECT_EQ(unit.text(), QStringLiteral("単位(&m)"));
  // TearDown does not reset the remembered page, so it is done here for the tests that follow.
  g_CalcPageLast = 0;

  // Without keypad windows nothing opens.
  g_KeypadWindows = {};
  // Clearing the windows also cleared this function. It is set again with no key held, so that no
  // recall can answer in place of the sheet.
  g_KeypadWindows.modifiers = [] { return Qt::KeyboardModifiers(); };
  EXPECT_FALSE(OpenKeypadForEdit(&edit, nullptr));
  EXPECT_FALSE(OpenKeypadForItem(&edit, nullptr, nullptr));
}

}  // namespace
}  // namespace tv
