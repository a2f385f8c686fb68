/*
 * Builds the preference pages from the values, runs them modally and writes the controls back only
 * after OK. The scale page is always present; the other pages, and the control pointers that go
 * with them, exist only when scaleOnly is false. Two things happen while the sheet is open: the
 * scale rule moves and disables calculation radios, and a change of appearance is applied at once
 * through the hook. Cancel therefore has to undo the appearance, while the values themselves need
 * no undoing.
 */
#include "cad/shell/dialogs/options_sheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "cad/shell/widgets/property_sheet.h"

namespace tv {

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// The control id becomes the object name, by which the check box can be found again.
QCheckBox* Check(QWidget* page, QVBoxLayout* v, int id, const char* text, bool on) {
  auto* c = new QCheckBox(U(text), page);
  c->setObjectName(QString::number(id));
  c->setChecked(on);
  v->addWidget(c);
  return c;
}

// A group box of radios (ids: the buttons' positions).
QButtonGroup* Radios(QWidget* page, QVBoxLayout* v, const char* title,
                     std::initializer_list<std::pair<int, const char*>> rows, int checked) {
  auto* box = new QGroupBox(U(title), page);
  auto* bv = new QVBoxLayout(box);
  // A button carries two numbers: its object name is the control id, its group id the position
  // from 0. The position is what checkedId returns and what the values store.
  auto* group = new QButtonGroup(page);
  int i = 0;
  for (const auto& [id, text] : rows) {
    auto* r = new QRadioButton(U(text), box);
    r->setObjectName(QString::number(id));
    group->addButton(r, i++);
    bv->addWidget(r);
  }
  // A stored value outside the range picks the nearest button, so a group does not open with
  // nothing checked.
  if (QAbstractButton* b = group->button(std::clamp(checked, 0, i - 1))) b->setChecked(true);
  v->addWidget(box);
  return group;
}

QComboBox* Combo(QWidget* page, QVBoxLayout* v, int id, const char* label,
                 std::initializer_list<const char*> items, int current) {
  auto* row = new QHBoxLayout;
  auto* l = new QLabel(U(label), page);
  auto* c = new QComboBox(page);
  c->setObjectName(QString::number(id));
  for (const char* t : items) c->addItem(U(t));
  // Clamped like the radios: a stored 7 in a list of three selects item 2.
  c->setCurrentIndex(std::clamp(current, 0, c->count() - 1));
  l->setBuddy(c);
  row->addWidget(l);
  row->addWidget(c, 1);
  v->addLayout(row);
  return c;
}

// A label that opens a desktop settings program.
QLabel* LinkLabel(CLinkPropertyPage* page, QVBoxLayout* v, const char* tip, const char* what,
                  const OptionsSheetHooks& hooks) {
  // The href is only a placeholder; without one the label would not emit linkActivated.
  auto* l = new QLabel(QStringLiteral("<a href=\"x\">%1</a>").arg(U(tip)), page);
  l->setObjectName(QStringLiteral("1821"));
  page->SetLinkTool(l, U(tip));
  // The hooks are copied into the slot, but what is kept as a bare pointer, so callers must pass a
  // string that outlives the page, such as a literal.
  QObject::connect(l, &QLabel::linkActivated, page, [what, hooks] {
    if (hooks.openDesktopSettings) hooks.openDesktopSettings(what);
  });
  v->addWidget(l);
  return l;
}

class Page : public CBasePropertyPage {
 public:
  Page(int templateId, const char* caption) : CBasePropertyPage(templateId, 0) {
    setWindowTitle(U(caption));
    box = new QVBoxLayout(this);
  }
  QVBoxLayout* box;
};

class LinkPage : public CLinkPropertyPage {
 public:
  LinkPage(int templateId, const char* caption) : CLinkPropertyPage(templateId) {
    setWindowTitle(U(caption));
    box = new QVBoxLayout(this);
  }
  QVBoxLayout* box;
};

}  // namespace

// With writeScale 1 the sub-figure choice is disabled and a dimScale of 2 becomes 1; with 2 the
// layer group is disabled and 1 becomes 2. A dimScale of 0, the current scale, is valid with each
// switch item and is kept.
ScalePageState ScalePageRule(int writeScale, int dimScale) {
  ScalePageState s{dimScale, true, true};
  if (writeScale == 1) {
    s.subfigEnabled = false;
    if (s.dimScale != 0) s.dimScale = 1;
  } else if (writeScale == 2) {
    s.layerGroupEnabled = false;
    if (s.dimScale != 0) s.dimScale = 2;
  }
  return s;
}

// Looks 0-4 are radios of their own with colour 0; 5-8 share radio 5 and differ in colour. Look 7
// gives radio 5 and colour 2. A look outside 0-8 is clamped first.
void LookToControls(int look, int* radio, int* colour) {
  look = std::clamp(look, 0, 8);
  *radio = std::min(look, 5);
  *colour = look >= 5 ? look - 5 : 0;
}

// The inverse: radio 5 with colour 2 gives 7. For the lower radios the colour is ignored, and -1,
// no button checked, counts as 0.
int LookFromControls(int radio, int colour) {
  return radio < 5 ? std::max(radio, 0) : 5 + std::clamp(colour, 0, 3);
}

bool RunOptionsSheet(OptionsSheetValues& v, bool scaleOnly, const OptionsSheetHooks& hooks,
                     QWidget* parent) {
  CBasePropertySheet sheet(U("オプション"), parent, 0);

  // ---- 尺度
  auto* scale = new Page(656, "尺度");
  auto* switchCombo = Combo(scale, scale->box, 1232, "尺度の切替え(&S)",
                            {"書込みﾚｲﾔｸﾞﾙｰﾌﾟと書込み部分図の尺度", "書込みﾚｲﾔｸﾞﾙｰﾌﾟの尺度のみ",
                             "書込み部分図の尺度のみ"},
                            v.writeScale);
  auto* calc = Radios(scale, scale->box, "寸法値の計算",
                      {{1655, "現在の尺度で計算(&C)"},
                       {1120, "ﾚｲﾔｸﾞﾙｰﾌﾟの尺度で計算(&G)"},
                       {1121, "部分図の尺度で計算(&B)"}},
                      v.dimScale);
  scale->box->addStretch(1);
  // Enables the radios the switch item allows and checks the choice the rule returns, so the
  // checked radio is never a disabled one. The calculation is read from the radios each time, not
  // from v.
  auto applyScaleRule = [switchCombo, calc] {
    const ScalePageState s = ScalePageRule(switchCombo->currentIndex(), std::max(0, calc->checkedId()));
    calc->button(1)->setEnabled(s.layerGroupEnabled);
    calc->button(2)->setEnabled(s.subfigEnabled);
    calc->button(s.dimScale)->setChecked(true);
  };
  // Run once by hand because the stored pair may break the rule: writeScale 1 with dimScale 2
  // opens with radio 1 checked, and OK then stores 1.
  applyScaleRule();
  QObject::connect(switchCombo, &QComboBox::currentIndexChanged, scale, applyScaleRule);
  sheet.AddPage(scale);

  // These stay null in the scale-only form; nothing below may use them before the scaleOnly
  // return.
  QCheckBox* layerChecks[4] = {};
  QButtonGroup *seq = nullptr, *space = nullptr, *lookRadios = nullptr, *ctrl = nullptr;
  QCheckBox *bigKey = nullptr, *scrollBar = nullptr, *draft = nullptr, *icon = nullptr,
            *shadow = nullptr;
  QCheckBox *startup = nullptr, *viewer = nullptr, *fep = nullptr, *update = nullptr,
            *shellNew = nullptr, *hitPoint = nullptr, *hitFigure = nullptr;
  QComboBox* colour = nullptr;
  // lookBefore is the look to go back to, lookShown the one last sent to applyLook.
  const int lookBefore = v.look;
  int lookShown = v.look;
  if (!scaleOnly) {
    // ---- レイヤ
    auto* layer = new Page(562, "レイヤ");
    layerChecks[0] = Check(layer, layer->box, 1513, "書込みﾚｲﾔは読取り可能にする(&W)", v.writeLayer);
    layerChecks[1] = Check(layer, layer->box, 1515, "表示ﾚｲﾔも読取り可能にする(&V)", v.viewLayer);
    layerChecks[2] = Check(layer, layer->box, 1517, "表示ﾚｲﾔも編集可能にする(&E)", v.editLayer);
    layerChecks[3] =
        Check(layer, layer->box, 1514, "操作ごとにﾚｲﾔのﾃﾞｰﾀ有無をﾁｪｯｸする(&D)", v.layerData);
    layer->box->addStretch(1);
    sheet.AddPage(layer);

    // ---- 入力
    auto* key = new LinkPage(684, "入力");
    // The key is stored as 4 or 8, not as a position: 4 selects the second radio, any other value
    // the first.
    seq = Radios(key, key->box, "連続指定ｷｰ", {{1242, "Ctrl(&1)"}, {1120, "Shift(&2)"}},
                 v.seqKey == 4 ? 1 : 0);
    space = Radios(key, key->box, "ｽﾍﾟｰｽ ｷｰ", {{1786, "拡大縮小(&B)"}, {1121, "選択終了(&E)"}},
                   v.spaceKey);
    bigKey = Check(key, key->box, 1520, "拡大縮小ｷｰを切替える(&K)", v.bigKey);
    LinkLabel(key, key->box, "キーボードのプロパティ...", "keyboard", hooks);
    key->box->addStretch(1);
    sheet.AddPage(key);

    // ---- 表示
    auto* view = new LinkPage(565, "表示");
    int radio = 0, col = 0;
    LookToControls(v.look, &radio, &col);
    lookRadios = Radios(view, view->box, "外観",
                        {{1826, "Windows 2000(&1)"},
                         {1120, "Office XP(&2)"},
                         {1121, "Windows XP(&3)"},
                         {1122, "Office 2003(&4)"},
                         {1123, "VS 2005(&5)"},
                         {1124, "Office 2007(&6)"}},
                        radio);
    colour = Combo(view, view->box, 1225, "配色(&C):", {"Blue", "Black", "Silver", "Aqua"}, col);
    // The colours belong to the sixth radio only.
    colour->setEnabled(radio == 5);
    scrollBar = Check(view, view->box, 1574, "ｽｸﾛｰﾙ ﾊﾞｰを表示する(&B)", v.scrollBar);
    LinkLabel(view, view->box, "画面のデザイン...", "color", hooks);
    view->box->addStretch(1);
    // Captures lookShown and hooks by reference, which holds because the slot runs only while this
    // function waits in DoModal. It keeps the colour combo in step with the radio and applies the
    // look as a preview.
    auto lookChanged = [lookRadios, colour, &lookShown, &hooks] {
      const int r = std::max(0, lookRadios->checkedId());
      colour->setEnabled(r == 5);
      lookShown = LookFromControls(r, colour->currentIndex());
      if (hooks.applyLook) hooks.applyLook(lookShown);
    };
    // Connected after the initial selection, so opening the page applies no look. idClicked
    // reports clicks by the user, not setChecked.
    QObject::connect(lookRadios, &QButtonGroup::idClicked, view, lookChanged);
    QObject::connect(colour, &QComboBox::currentIndexChanged, view, lookChanged);
    sheet.AddPage(view);

    // ---- メニュー
    auto* menu = new Page(708, "メニュー");
    draft = Check(menu, menu->box, 1525, "作図ﾒﾆｭｰを追加する(&M)", v.draftMenu);
    icon = Check(menu, menu->box, 1750, "ｼｮｰﾄｶｯﾄ ﾒﾆｭｰにｱｲｺﾝを表示する(&I)", v.menuIcon);
    shadow = Check(menu, menu->box, 1612, "ﾒﾆｭｰに影を表示する(&K)", v.menuShadow);
    ctrl = Radios(menu, menu->box, "Ctrl+右ｸﾘｯｸの点選択ｼｮｰﾄｶｯﾄﾒﾆｭｰ",
                  {{1417, "標準(&S)"}, {1120, "1度だけ(&1)"}}, v.ctrlMenu);
    menu->box->addWidget(new QLabel(U("Tevara7再起動で有効"), menu));
    menu->box->addStretch(1);
    sheet.AddPage(menu);

    // ---- その他
    auto* etc = new Page(541, "その他");
    startup = Check(etc, etc->box, 1796, "Windows起動時にHalvion7を起動する(&Q)", v.startup);
    viewer = Check(etc, etc->box, 1571, "Lumeno7/Orvix7を複数起動する(&V)", v.viewer);
    fep = Check(etc, etc->box, 1235, "起動時に[文字]ﾀﾞｲｱﾛｸﾞﾎﾞｯｸｽで漢字ﾓｰﾄﾞにする(&F)", v.fep);
    update = Check(etc, etc->box, 1360, "日毎の最初のTevara7起動時にｱｯﾌﾟﾃﾞｰﾄをﾁｪｯｸする(&U)",
                   v.checkUpdate);
    shellNew = Check(etc, etc->box, 1806, "ｴｸｽﾌﾟﾛｰﾗのｼｮｰﾄｶｯﾄﾒﾆｭｰに新規作成を追加する(&N)",
                     v.shellNew);
    hitPoint = Check(etc, etc->box, 1592, "点選択ﾓｰﾄﾞを記憶する(&H)", v.hitSave[0] != 0);
    hitFigure = Check(etc, etc->box, 1730, "図形選択ﾓｰﾄﾞを記憶する(&Z)", v.hitSave[1] != 0);
    etc->box->addStretch(1);
    sheet.AddPage(etc);
  }

  if (sheet.DoModal() != QDialog::Accepted) {
    // Compares with the look last shown, so going from 1 to 3 and back to 1 before Cancel applies
    // nothing more.
    if (lookShown != lookBefore && hooks.applyLook) hooks.applyLook(lookBefore);
    return false;
  }
  // The controls are read after the sheet has closed, so the pages must still exist here. v is not
  // written before this point.
  v.writeScale = switchCombo->currentIndex();
  v.dimScale = std::max(0, calc->checkedId());
  // The other pages were not built; their values in v stay as the caller passed them.
  if (scaleOnly) return true;
  v.writeLayer = layerChecks[0]->isChecked();
  v.viewLayer = layerChecks[1]->isChecked();
  v.editLayer = layerChecks[2]->isChecked();
  v.layerData = layerChecks[3]->isChecked();
  // Back from the position to the stored key: 1 gives 4, otherwise 8.
  v.seqKey = seq->checkedId() == 1 ? 4 : 8;
  v.spaceKey = std::max(0, space->checkedId());
  v.bigKey = bigKey->isChecked();
  v.look = LookFromControls(std::max(0, lookRadios->checkedId()), colour->currentIndex());
  v.scrollBar = scrollBar->isChecked();
  v.draftMenu = draft->isChecked();
  v.menuIcon = icon->isChecked();
  v.menuShadow = shadow->isChecked();
  v.ctrlMenu = std::max(0, ctrl->checkedId());
  v.startup = startup->isChecked();
  v.viewer = viewer->isChecked();
  v.fep = fep->isChecked();
  v.checkUpdate = update->isChecked();
  v.shellNew = shellNew->isChecked();
  // Any nonzero stored mode was shown as checked and is written back as 1.
  v.hitSave[0] = hitPoint->isChecked() ? 1 : 0;
  v.hitSave[1] = hitFigure->isChecked() ? 1 : 0;
  return true;
}

}  // namespace tv
