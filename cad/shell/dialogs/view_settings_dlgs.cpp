/*
 * Builds the drag display, mouse, pan and figure display dialogs in code and moves the settings
 * into and out of their controls. Each runner creates its dialog on the stack, fills the controls
 * from `AppSettings`, runs it modally and reads the controls back while they still exist. The
 * mouse and figure dialogs write nothing to the settings unless OK was accepted; the drag dialog
 * stores its state however it is closed. Control ids serve as object names, which the mouse dialog
 * uses to find labels and the field to focus. List and radio positions are the stored values, some
 * with an offset, so the order of entries must not change.
 */
#include "cad/shell/dialogs/view_settings_dlgs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "cad/shell/settings/app_settings.h"
#include "cad/shell/widgets/dialog_base.h"

namespace tv {

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// Places the label in `col` and the box in the column after it. At least one item is needed,
// because the clamp below would otherwise get an upper bound under its lower one.
QComboBox* AddCombo(QWidget* parent, QGridLayout* g, int row, int col, int id, const char* label,
                    std::initializer_list<const char*> items, int current) {
  auto* l = new QLabel(U(label), parent);
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::number(id));
  for (const char* t : items) c->addItem(U(t));
  // A saved value outside the list selects the nearest entry: 7 in a list of three selects index
  // 2.
  c->setCurrentIndex(std::clamp(current, 0, c->count() - 1));
  l->setBuddy(c);
  // The mouse dialog looks its labels up by this name to change their text or grey them.
  l->setObjectName(QStringLiteral("label%1").arg(id));
  g->addWidget(l, row, col);
  g->addWidget(c, row, col + 1);
  return c;
}

QCheckBox* AddCheck(QWidget* parent, QLayout* v, int id, const char* text, bool on) {
  auto* c = new QCheckBox(U(text), parent);
  c->setObjectName(QString::number(id));
  c->setChecked(on);
  v->addWidget(c);
  return c;
}

QSpinBox* AddSpin(QWidget* parent, QGridLayout* g, int row, int id, const char* label, int lo,
                  int hi, int value) {
  auto* l = new QLabel(U(label), parent);
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::number(id));
  // The range has to come before the value: a new spin box ends at 99 and would cut a value of 200
  // down to that.
  s->setRange(lo, hi);
  s->setValue(value);
  l->setBuddy(s);
  g->addWidget(l, row, 0);
  g->addWidget(s, row, 1);
  return s;
}

// The numbers in `rows` become object names only. The group's own ids are the positions from 0, so
// `checkedId` gives the value to store directly.
QButtonGroup* AddRadios(QWidget* parent, QLayout* v, const char* title,
                        std::initializer_list<std::pair<int, const char*>> rows, int checked) {
  auto* box = new QGroupBox(U(title), parent);
  auto* bv = new QHBoxLayout(box);
  auto* group = new QButtonGroup(parent);
  int i = 0;
  for (const auto& [id, text] : rows) {
    auto* r = new QRadioButton(U(text), box);
    r->setObjectName(QString::number(id));
    group->addButton(r, i++);
    bv->addWidget(r);
  }
  // A saved value out of range checks the nearest button, so one is checked from the start.
  if (auto* b = group->button(std::clamp(checked, 0, i - 1))) b->setChecked(true);
  v->addWidget(box);
  return group;
}

// Six significant digits: 0.125 stays "0.125", while 1.2345678 becomes "1.23457".
QString FormatG(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return QString::fromLatin1(buf);
}

// Accepts only a finite number that fills the whole trimmed text, with a point as decimal sign.
// `*out` may be written even when the result is false, as "1.5x" leaves 1.5 there, so callers must
// look at the result first.
bool ParseDouble(const QString& text, double* out) {
  const std::string s = text.trimmed().toStdString();
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, *out);
  return ec == std::errc() && p == end && std::isfinite(*out);
}

// Only the cancel side is connected. The caller connects `accepted` itself, which lets it put a
// check before closing.
QDialogButtonBox* OkCancel(QDialog* d) {
  auto* b = new QDialogButtonBox(d);
  b->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
  b->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return b;
}

// The mouse dialog: its OK checks the lengths first.
class CMouseDlg : public CBaseDialog {
 public:
  CMouseDlg(QWidget* parent) : CBaseDialog(477, parent) {}
  // Returning false keeps the dialog open; with no function set, OK goes straight through.
  std::function<bool()> check;

 protected:
  void accept() override {
    if (check && !check()) return;
    CBaseDialog::accept();
  }
};

// Writes `*touchPan` on OK only. With `enabled` false the radio buttons show the present choice
// but cannot be changed.
bool RunPanDialog(int* touchPan, bool enabled, QWidget* parent) {
  CBaseDialog d(709, parent);
  d.setWindowTitle(U("パンの設定"));
  auto* v = new QVBoxLayout(&d);
  auto* radios = AddRadios(&d, v, "機能",
                           {{1828, "左右ﾄﾞﾗｯｸﾞをﾏｳｽと同じ機能にする(&M)"},
                            {1120, "ﾄﾞﾗｯｸﾞを画面移動の機能にする(&P)"}},
                           *touchPan);
  for (QAbstractButton* b : radios->buttons()) b->setEnabled(enabled);
  auto* buttons = OkCancel(&d);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  v->addWidget(buttons);
  if (d.DoModal() != QDialog::Accepted) return false;
  *touchPan = std::max(0, radios->checkedId());
  return true;
}

}  // namespace

// Returns the control id of the first value out of range, or 0 when all fit; the mouse dialog uses
// the id to focus that field. The limits themselves are allowed. With `most` at 200, lengths 60
// and 36 and 30 zoom dots give 0, while a cross of 18 gives 1208.
int CheckMouseLengths(int plus, int cross, int zoomDots, int most) {
  if (plus < 6 || plus > most) return 1270;
  if (cross < 20 || cross > most) return 1208;
  if (zoomDots < 5 || zoomDots > 400) return 1207;
  return 0;
}

// `which` follows the order of the three drag lists in the mouse dialog, and out-of-range values
// are clamped. The text is UTF-8 and has to go through `U` before it is shown.
const char* MouseDragLabel(bool bothButtons, int which) {
  static const char* both[] = {"両ﾎﾞﾀﾝ左上(&L):", "両ﾎﾞﾀﾝ右上(&R):", "両ﾎﾞﾀﾝ右下(&S):"};
  static const char* left[] = {"左ﾎﾞﾀﾝ左上(&L):", "左ﾎﾞﾀﾝ右上(&R):", "左ﾎﾞﾀﾝ右下(&S):"};
  which = std::clamp(which, 0, 2);
  return bothButtons ? both[which] : left[which];
}

void RunDragSettingsDialog(AppSettings& s, QWidget* parent) {
  auto& D = s.displays;
  CBaseDialog d(433, parent);
  d.setWindowTitle(U("ドラッグ表示の設定"));
  auto* v = new QVBoxLayout(&d);
  auto* g = new QGridLayout;
  // The order of these six boxes must match the `values` table after the dialog, which pairs them
  // by index.
  QComboBox* combos[6] = {
      AddCombo(&d, g, 0, 0, 1228, "位置(&P):", {"しない", "絶対座標", "グリッド通過点"}, D.Point_Drag),
      AddCombo(&d, g, 1, 0, 1229, "線分(&L):", {"しない", "絶対座標", "相対座標", "長さ角度"},
               D.Line_Drag),
      AddCombo(&d, g, 2, 0, 1271, "対角(&R):", {"しない", "絶対座標", "相対座標"}, D.Rect_Drag),
      AddCombo(&d, g, 3, 0, 1272, "3角(&3):", {"しない", "絶対座標", "高さ"}, D.Triangle_Drag),
      AddCombo(&d, g, 4, 0, 1273, "円(&C):", {"しない", "絶対座標", "相対座標", "半径"}, D.Circle_Drag),
      AddCombo(&d, g, 5, 0, 1274, "円弧(&A):", {"しない", "絶対座標", "半径"}, D.Arc_Drag)};
  v->addLayout(g);
  auto* unit = AddCheck(&d, v, 1337, "少数点有効桁で表示する(&U)", D.Unit_Drag);
  auto* fig = AddCheck(&d, v, 1618, "ﾄﾞﾗｯｸﾞを図形表示する(&D)", D.Fig_Drag);
  auto* buttons = new QDialogButtonBox(&d);
  buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::AcceptRole)->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  v->addWidget(buttons);
  // The result is not looked at: there is no cancel button, and closing the window or pressing
  // Escape stores the controls as well.
  d.DoModal();
  int* values[6] = {&D.Point_Drag, &D.Line_Drag, &D.Rect_Drag, &D.Triangle_Drag, &D.Circle_Drag,
                    &D.Arc_Drag};
  for (int i = 0; i < 6; ++i) *values[i] = combos[i]->currentIndex();
  D.Unit_Drag = unit->isChecked();
  D.Fig_Drag = fig->isChecked();
}

bool RunMouseSettingsDialog(AppSettings& s, const MouseDialogEnv& env, QWidget* parent,
                            bool* touchPanChanged) {
  auto& D = s.displays;
  CMouseDlg d(parent);
  d.setWindowTitle(U("マウスの設定"));
  auto* v = new QVBoxLayout(&d);
  auto* cursor = AddRadios(&d, v, "ｶｰｿﾙ形状", {{1516, "ｸﾛｽ(&J)"}, {1125, "矢印(&A)"}}, D.Cursor);
  v->addWidget(new QLabel(U("Tevara7再起動で有効"), &d));
  auto* g = new QGridLayout;
  // The settings hold half lengths and the fields show full ones: a stored 30 appears as 60, and
  // an entered 61 is stored as 61 / 2 = 30. The wide range leaves it to `CheckMouseLengths` to
  // refuse a value, with a beep and the focus on the field.
  auto* plus = AddSpin(&d, g, 0, 1270, "＋のﾄﾞｯﾄ長さ(&C):", 0, 99999, D.Cursor_Length * 2);
  auto* cross = AddSpin(&d, g, 1, 1208, "X のﾄﾞｯﾄ長さ(&X);", 0, 99999, D.X_Length * 2);
  auto* most = new QLabel(QStringLiteral("最大値: %1").arg(env.most), &d);
  most->setObjectName(QStringLiteral("1052"));
  g->addWidget(most, 1, 2);
  auto* zoom = AddSpin(&d, g, 2, 1207, "拡大ﾓｰﾄﾞﾄﾞｯﾄ数(&T):", 0, 99999, D.Big_Dot);
  v->addLayout(g);
  // The choices 5, 6 and 7 sit at positions 0 to 2, hence the 5 taken off here and added again on
  // OK.
  auto* hit = AddRadios(&d, v, "図形選択の範囲", {{1687, "&5"}, {1120, "&6"}, {1121, "&7"}},
                        D.Hit_Dot - 5);
  auto* buttonMode = AddRadios(&d, v, "画面操作ﾄﾞﾗｯｸﾞ",
                               {{1799, "左ﾎﾞﾀﾝ(&H)"}, {1800, "両ﾎﾞﾀﾝ(&B)"}}, D.Both_Button);
  auto* dg = new QGridLayout;
  const std::initializer_list<const char*> actions = {"全体図", "次画面", "前画面",
                                                      "図形範囲", "100%", "縮小"};
  // The labels start empty because their wording depends on the button mode; `labels` below fills
  // them in.
  QComboBox* drags[3] = {AddCombo(&d, dg, 0, 0, 1614, "", actions, D.LU_Drag),
                         AddCombo(&d, dg, 1, 0, 1615, "", actions, D.RU_Drag),
                         AddCombo(&d, dg, 2, 0, 1818, "", actions, D.LD_Drag)};
  auto* right = AddCombo(&d, dg, 3, 0, 1227, "右ﾎﾞﾀﾝ(&G):", {"画面移動", "点検出"}, D.Right_Drag);
  // The pitch maps to an index in steps of 5 degrees: 15 gives 15 / 5 - 1 = 2, and OK turns index
  // 2 back into 5 * 3 = 15. A stored 0 gives -1, which `AddCombo` clamps to the first entry.
  auto* angle = AddCombo(&d, dg, 4, 0, 1214, "角度ﾋﾟｯﾁ(&P):", {"5度", "10度", "15度"},
                         D.Drag_Angle / 5 - 1);
  auto* dbl = AddCombo(&d, dg, 5, 0, 1376, "両ﾎﾞﾀﾝ ｸﾘｯｸ(&O):", {"選択終了", "画面移動"},
                       D.Double_Down);
  auto* wheel = AddCombo(&d, dg, 6, 0, 1377, "ﾎｲｰﾙ(&W):", {"手前で縮小", "手前で拡大"}, D.Wheel);
  v->addLayout(dg);
  auto* one = AddCheck(&d, v, 1519, "1点指定で拡大縮小する(&1)", D.Big_One);
  auto* dclick = AddCheck(&d, v, 1600, "左ﾎﾞﾀﾝ ﾀﾞﾌﾞﾙｸﾘｯｸで選択終了する(&D)", D.Dclick);
  auto* area = AddCheck(&d, v, 1730, "範囲選択のﾄﾞﾗｯｸﾞでﾓｰﾄﾞ切替える(&Z)", D.Drag_Area);
  auto* link = new QLabel(QStringLiteral("<a href=\"m\">%1</a>").arg(U("マウスのプロパティ...")), &d);
  link->setObjectName(QStringLiteral("1821"));
  link->setToolTip(U("マウスのプロパティ..."));
  link->setCursor(Qt::PointingHandCursor);
  QObject::connect(link, &QLabel::linkActivated, &d, [env] {
    if (env.openMouseSettings) env.openMouseSettings();
  });
  v->addWidget(link);
  // A working copy for the nested pan dialog, so that cancelling the mouse dialog also drops a
  // choice already confirmed there.
  int touchPan = D.Touch_Pan;
  auto* row = new QHBoxLayout;
  auto* standard = new QPushButton(U("すべて標準(&S)"), &d);
  standard->setObjectName(QStringLiteral("1209"));
  standard->setAutoDefault(false);
  auto* pan = new QPushButton(U("ﾊﾟﾝ(&N)..."), &d);
  pan->setObjectName(QStringLiteral("1827"));
  pan->setAutoDefault(false);
  pan->setEnabled(env.touch);
  row->addWidget(standard);
  row->addWidget(pan);
  row->addStretch(1);
  auto* buttons = OkCancel(&d);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  row->addWidget(buttons);
  v->addLayout(row);

  // Fits the three drag labels to the chosen button mode and enables the two-button click setting,
  // with its label, only in two-button mode.
  auto labels = [&d, buttonMode, dbl] {
    const bool both = buttonMode->checkedId() == 1;
    const int ids[3] = {1614, 1615, 1818};
    for (int i = 0; i < 3; ++i)
      if (auto* l = d.findChild<QLabel*>(QStringLiteral("label%1").arg(ids[i])))
        l->setText(U(MouseDragLabel(both, i)));
    dbl->setEnabled(both);
    if (auto* l = d.findChild<QLabel*>(QStringLiteral("label1376"))) l->setEnabled(both);
  };
  // The first call is needed because `idClicked` comes only from a user's click, not from the
  // initial selection.
  labels();
  QObject::connect(buttonMode, &QButtonGroup::idClicked, &d, labels);
  // Fills in the standard values in the controls only, so cancel still discards them. The full
  // lengths 60 and 36 are stored as 30 and 18, and angle index 2 means 15 degrees. The pan choice
  // is left as it is.
  QObject::connect(standard, &QPushButton::clicked, &d, [=] {
    cursor->button(0)->setChecked(true);
    plus->setValue(60);
    cross->setValue(36);
    hit->button(0)->setChecked(true);
    zoom->setValue(30);
    buttonMode->button(1)->setChecked(true);
    drags[0]->setCurrentIndex(1);
    drags[1]->setCurrentIndex(0);
    drags[2]->setCurrentIndex(2);
    right->setCurrentIndex(0);
    angle->setCurrentIndex(2);
    dbl->setCurrentIndex(1);
    wheel->setCurrentIndex(1);
    one->setChecked(false);
    dclick->setChecked(true);
    area->setChecked(false);
    // Checking a button from code does not emit `idClicked`, so the labels have to be refreshed by
    // hand.
    labels();
  });
  QObject::connect(pan, &QPushButton::clicked, &d,
                   [&touchPan, &d, env] { RunPanDialog(&touchPan, env.touchBoth, &d); });
  // Runs from `CMouseDlg::accept` while `DoModal` is active, so the references to the dialog and
  // to `env` are still valid.
  d.check = [plus, cross, zoom, &d, &env] {
    const int bad = CheckMouseLengths(plus->value(), cross->value(), zoom->value(), env.most);
    if (bad == 0) return true;
    if (env.beep) env.beep();
    // The returned control id is also the object name, which is how the refused field is found.
    if (auto* w = d.findChild<QWidget*>(QString::number(bad))) w->setFocus();
    return false;
  };
  if (d.DoModal() != QDialog::Accepted) return false;
  // `checkedId` is -1 when no button is checked; the lower bound keeps that out of the settings.
  D.Cursor = std::max(0, cursor->checkedId());
  D.Cursor_Length = plus->value() / 2;
  D.X_Length = cross->value() / 2;
  D.Hit_Dot = std::max(0, hit->checkedId()) + 5;
  D.Big_Dot = zoom->value();
  D.Both_Button = std::max(0, buttonMode->checkedId());
  D.LU_Drag = drags[0]->currentIndex();
  D.RU_Drag = drags[1]->currentIndex();
  D.LD_Drag = drags[2]->currentIndex();
  D.Right_Drag = right->currentIndex();
  D.Drag_Angle = 5 * (angle->currentIndex() + 1);
  D.Double_Down = dbl->currentIndex();
  D.Wheel = wheel->currentIndex();
  D.Big_One = one->isChecked();
  D.Dclick = dclick->isChecked();
  D.Drag_Area = area->isChecked();
  // Has to be compared before the next line overwrites the old value.
  if (touchPanChanged) *touchPanChanged = touchPan != D.Touch_Pan;
  D.Touch_Pan = touchPan;
  return true;
}

bool RunViewPrimitiveDialog(AppSettings& s, ViewRunValues& run, QWidget* parent,
                            ViewPrimitiveChanges* changes) {
  auto& D = s.displays;
  CBaseDialog d(483, parent);
  d.setWindowTitle(U("図形表示の設定"));
  auto* v = new QVBoxLayout(&d);
  auto* textBox = new QGroupBox(U("文字"), &d);
  auto* tv = new QVBoxLayout(textBox);
  auto* tg = new QGridLayout;
  auto* mode =
      AddCombo(&d, tg, 0, 0, 1694, "表示(&V):", {"表示しない", "表示する", "矩形表示する"}, run.textMode);
  auto* kanji = AddSpin(&d, tg, 1, 1365, "簡易表示のﾄﾞｯﾄ数(&D):", 0, 10, D.Kanji_Dot);
  auto* offsetLabel = new QLabel(U("^bの左にずらす率(&B):"), &d);
  auto* offset = new QLineEdit(FormatG(D.Text_Offset), &d);
  offset->setObjectName(QStringLiteral("1482"));
  offsetLabel->setBuddy(offset);
  tg->addWidget(offsetLabel, 2, 0);
  tg->addWidget(offset, 2, 1);
  tv->addLayout(tg);
  auto* variable = AddCheck(&d, tv, 1492, "埋め込み文字を常に表示する(&A)", D.Text_Variable);
  auto* cut = AddCheck(&d, tv, 1637, "，．を詰めて表示する(&C)", D.Text_Cut);
  auto* clean = AddCheck(&d, tv, 1455, "文字矩形内の図形を消す(&B)", D.Text_Clean);
  auto* offBox = new QGroupBox(U("文字矩形のｵﾌｾｯﾄ"), &d);
  auto* og = new QGridLayout(offBox);
  QDoubleSpinBox* offs[2];
  const char* offLabels[2] = {"上下(&U):", "左右(&M):"};
  const int offIds[2] = {1292, 1291};
  for (int i = 0; i < 2; ++i) {
    auto* l = new QLabel(U(offLabels[i]), offBox);
    offs[i] = new QDoubleSpinBox(offBox);
    offs[i]->setObjectName(QString::number(offIds[i]));
    offs[i]->setRange(-10, 10);
    // `setValue` rounds to the current number of decimals, which is 2 in a new box; set later,
    // this would turn a stored 1.234 into 1.23.
    offs[i]->setDecimals(3);
    offs[i]->setSuffix(QStringLiteral(" mm"));
    offs[i]->setValue(D.Text_Clean_Offset[i]);
    l->setBuddy(offs[i]);
    og->addWidget(l, i, 0);
    og->addWidget(offs[i], i, 1);
  }
  tv->addWidget(offBox);
  v->addWidget(textBox);
  // The capture copies the array of pointers, so the slot keeps working on the same two boxes.
  // Clearing the check sets both offsets to 0, and ticking it again does not bring the former
  // values back.
  auto enableOffsets = [clean, offs] {
    const bool on = clean->isChecked();
    for (QDoubleSpinBox* o : offs) {
      o->setEnabled(on);
      if (!on) o->setValue(0);
    }
  };
  // The check box got its state before the connection below existed, so the offsets are brought
  // into line once by hand. If the box starts clear, OK stores both offsets as 0.
  enableOffsets();
  QObject::connect(clean, &QCheckBox::toggled, &d, enableOffsets);
  auto* figBox = new QGroupBox(U("図形"), &d);
  auto* fv = new QVBoxLayout(figBox);
  auto* hatch = AddCheck(&d, fv, 1329, "ﾊｯﾁﾝｸﾞを表示する(&H)", run.hatches);
  auto* scaleArea = AddCheck(&d, fv, 1330, "縮尺領域を表示する(&S)", run.scaleAreas);
  v->addWidget(figBox);
  auto* sxfBox = new QGroupBox(U("SXF画像"), &d);
  auto* sv = new QVBoxLayout(sxfBox);
  auto* sxf = AddCheck(&d, sv, 1795, "最背面に表示する(&K)", D.SXF_Image);
  v->addWidget(sxfBox);
  auto* refBox = new QGroupBox(U("参照"), &d);
  auto* rv = new QVBoxLayout(refBox);
  auto* refer = AddCheck(&d, rv, 1777, "参照図形を表示する(&R)", run.references);
  auto* rg = new QGridLayout;
  auto* wide = AddSpin(&d, rg, 0, 1639, "線の太さ(&W):", 1, 10, D.Refer_Wide);
  auto* height = AddSpin(&d, rg, 1, 1252, "文字の高さ(&T):", 2, 20, D.Refer_Text);
  rv->addLayout(rg);
  auto* bold = AddCheck(&d, rv, 1801, "太字(&F)", D.Refer_Bold);
  auto* italic = AddCheck(&d, rv, 1326, "斜体(&I)", D.Refer_Italic);
  v->addWidget(refBox);
  auto* buttons = OkCancel(&d);
  // OK closes the dialog only if the shift rate can be read; otherwise the text is selected for
  // retyping and the dialog stays open.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &d, [&d, offset] {
    double value = 0;
    if (!ParseDouble(offset->text(), &value)) {
      offset->setFocus();
      offset->selectAll();
      return;
    }
    d.accept();
  });
  v->addWidget(buttons);
  if (d.DoModal() != QDialog::Accepted) return false;
  // The changes are worked out before the settings are overwritten, since afterwards old and new
  // would be equal. The stored switches are compared with 0 first, so any nonzero value counts as
  // checked.
  ViewPrimitiveChanges c;
  c.referWide = wide->value() != D.Refer_Wide;
  c.textWidths = variable->isChecked() != (D.Text_Variable != 0) || cut->isChecked() != (D.Text_Cut != 0);
  run.textMode = mode->currentIndex();
  run.hatches = hatch->isChecked();
  run.scaleAreas = scaleArea->isChecked();
  run.references = refer->isChecked();
  D.Kanji_Dot = kanji->value();
  // The result can be ignored: the same text was already parsed successfully before the dialog
  // accepted.
  ParseDouble(offset->text(), &D.Text_Offset);
  D.Text_Variable = variable->isChecked();
  D.Text_Cut = cut->isChecked();
  D.Text_Clean = clean->isChecked();
  D.Text_Clean_Offset[0] = offs[0]->value();
  D.Text_Clean_Offset[1] = offs[1]->value();
  // Derived from the two offsets, so it has to be set again whenever they change; one nonzero
  // offset is enough.
  D.textCleanOffsetSet = D.Text_Clean_Offset[0] != 0 || D.Text_Clean_Offset[1] != 0;
  D.SXF_Image = sxf->isChecked();
  D.Refer_Wide = wide->value();
  D.Refer_Text = height->value();
  D.Refer_Bold = bold->isChecked();
  D.Refer_Italic = italic->isChecked();
  // Filled only after OK; a caller that does not need it may pass null.
  if (changes) *changes = c;
  return true;
}

}  // namespace tv
