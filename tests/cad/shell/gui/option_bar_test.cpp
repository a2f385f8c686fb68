// The Qt option-bar strip mirrors its model and reports actions back.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "cad/engine/number_input.h"
#include "cad/engine/option_bar_model.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/widgets/option_bar.h"
#include "gui_test_util.h"
#include "platform/cp932.h"

namespace tv {
namespace {

QString U(const std::string& cp932) { return QString::fromStdString(cw::Cp932ToUtf8(cp932)); }

TEST(OptionBarStrip, MirrorsTheModel) {
  test::TestApp();
  ResetNumberTables();
  OptionBarModel m;
  m.command = 32799;
  m.values.linePair[0] = 2;
  m.values.linePair[1] = -2;
  CKoDialogBar bar(m);
  m.BuildOptionBar(404);
  // Every control of the strip has its widget, in tab order.
  for (const OptionControl& c : m.Controls()) EXPECT_TRUE(bar.Control(c.id)) << c.id;
  auto* button = qobject_cast<QPushButton*>(bar.Control(kIdcCommandButton));
  ASSERT_TRUE(button);
  EXPECT_EQ(button->text(), U(m.Find(kIdcCommandButton)->caption));
  EXPECT_TRUE(button->isChecked());
  auto* combo = qobject_cast<QComboBox*>(bar.Control(1376));
  ASSERT_TRUE(combo);
  EXPECT_EQ(combo->lineEdit()->text(), QStringLiteral("2,-2"));
  EXPECT_EQ(combo->count(), static_cast<int>(m.Find(1376)->items.size()));
  m.SetOptionBarItemText(1376, "5,5");
  EXPECT_EQ(combo->lineEdit()->text(), QStringLiteral("5,5"));
  m.EnableOptionBarItem(1376, false);
  EXPECT_FALSE(combo->isEnabled());
  m.ShowOptionBarItem(1606, false);
  EXPECT_TRUE(bar.Control(1606)->isHidden());
  // A rebuild with another strip replaces the widgets.
  m.BuildOptionBar(407);
  EXPECT_FALSE(bar.Control(1376));
  EXPECT_TRUE(bar.Control(1222));
}

// A field's label with a mnemonic ("角取りの長さ(&4):", "XY辺(&3):") has the
// field as its buddy: the "&" shows as an underline, not as a character,
// and Alt with the letter takes the keyboard to the field.
TEST(OptionBarStrip, LabelMnemonicsLeadToTheirFields) {
  test::TestApp();
  ResetNumberTables();
  struct Case {
    int command, strip, field;
  };
  for (const Case c : {Case{32861, 585, 1384}, Case{32861, 585, 1231}, Case{32863, 491, 1227},
                       Case{32812, 417, 1631}}) {
    OptionBarModel m;
    m.command = static_cast<unsigned>(c.command);
    CKoDialogBar bar(m);
    m.BuildOptionBar(c.strip);
    QWidget* field = bar.Control(c.field);
    ASSERT_TRUE(field) << c.strip << " " << c.field;
    auto* label =
        qobject_cast<QLabel*>(field->property("optionLabel").value<QObject*>());
    ASSERT_TRUE(label) << c.strip << " " << c.field;
    EXPECT_EQ(label->text(), U(m.Find(c.field)->caption));
    EXPECT_TRUE(label->text().contains(QLatin1Char('&'))) << c.strip << " " << c.field;
    EXPECT_EQ(label->buddy(), field) << c.strip << " " << c.field;
  }
}

TEST(OptionBarStrip, ActionsReachTheModel) {
  test::TestApp();
  ResetNumberTables();
  OptionBarModel m;
  m.command = 32799;
  CKoDialogBar bar(m);
  m.BuildOptionBar(404);
  bar.show();
  auto* check = qobject_cast<QCheckBox*>(bar.Control(kIdcHorzVert));
  ASSERT_TRUE(check);
  check->click();
  EXPECT_EQ(m.drag->lineDirection, 90);
  EXPECT_TRUE(m.Find(kIdcHorzVert)->checked);
  auto* combo = qobject_cast<QComboBox*>(bar.Control(1376));
  combo->lineEdit()->setFocus();
  combo->lineEdit()->selectAll();
  QTest::keyClicks(combo->lineEdit(), "3,4");
  EXPECT_EQ(m.ControlText(1376), "3,4");
  unsigned read = 0;
  m.hooks.readOptionValues = [&](unsigned c) { read = c; };
  QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(read, 32799u);
  EXPECT_EQ(m.values.linePair[0], 3);
  EXPECT_EQ(m.values.linePair[1], 4);
  int posted = 0;
  m.hooks.postCommand = [&](int id) { posted = id; };
  qobject_cast<QPushButton*>(bar.Control(kIdcCommandButton))->click();
  EXPECT_EQ(posted, 32830);
}

TEST(OptionBarStrip, ControlsShowTheirTipAlsoInTheStatusBar) {
  test::TestApp();
  ResetNumberTables();
  OptionBarModel m;
  std::string status;
  m.hooks.statusTip = [&](const std::string& t) { status = t; };
  CKoDialogBar bar(m);
  m.BuildOptionBar(418);
  const std::string tip(res::StringCp932(1214));
  ASSERT_FALSE(tip.empty());
  QWidget* angle = bar.Control(1214);
  ASSERT_TRUE(angle);
  EXPECT_EQ(angle->toolTip(), U(tip));
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(angle, &enter);
  EXPECT_EQ(status, tip);
  // A control without a text has no tip and leaves the status bar alone.
  status.clear();
  QWidget* button = bar.Control(kIdcCommandButton);
  ASSERT_TRUE(button);
  EXPECT_TRUE(button->toolTip().isEmpty());
  QCoreApplication::sendEvent(button, &enter);
  EXPECT_TRUE(status.empty());
}

TEST(OptionBarStrip, SitsInTheFrameUnderTheToolBars) {
  auto app = test::StartApp(test::FreshFolder("option-bar"));
  CMainFrame* f = app->MainFrame();
  ASSERT_TRUE(f);
  CKoDialogBar* strip = f->OptionStrip();
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->parentWidget(), f->ReBar());
  EXPECT_EQ(f->OptionBar().Template(), kStripIdle);
  EXPECT_TRUE(strip->Control(kIdcTitle));
  // A drawing command shows its own strip, ending it the idle strip again.
  auto* view = dynamic_cast<CDrawView*>(f->DrawView());
  ASSERT_TRUE(view);
  CommandEngine& engine = view->Session().engine;
  engine.BeginCommand(32799, 0);
  EXPECT_EQ(f->OptionBar().Template(), 404);
  EXPECT_EQ(f->OptionBar().command, 32799u);
  EXPECT_TRUE(strip->Control(1376));
  // The strip's values reach the drag constraints of the engine.
  f->OptionBar().Click(kIdcHorzVert);
  EXPECT_EQ(engine.State().dragConstraints.lineDirection, 90);
  app->SendCommand(32830);
  EXPECT_EQ(f->OptionBar().Template(), kStripIdle);
  EXPECT_EQ(f->OptionBar().command, 0u);
}

// "数値の設定" from the menu runs the number-table dialog, whose display
// order goes into the settings saved at exit.
TEST(OptionBarStrip, NumberSettingsCommandStoresTheOrder) {
  auto app = test::StartApp(test::FreshFolder("number-settings"));
  app->Settings().values.displays.Number_Table = 0;
  bool shown = false;
  QTimer::singleShot(0, [&] {
    QWidget* d = QApplication::activeModalWidget();
    ASSERT_NE(d, nullptr);
    shown = true;
    d->findChild<QRadioButton*>(QStringLiteral("1120"))->setChecked(true);
    d->findChild<QAbstractButton*>(QStringLiteral("1"))->click();
  });
  app->SendCommand(32983);
  EXPECT_TRUE(shown);
  EXPECT_EQ(app->Settings().values.displays.Number_Table, 1);
  g_NumberOrder = 0;
}

}  // namespace
}  // namespace tv
