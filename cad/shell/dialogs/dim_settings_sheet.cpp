/*
 * Builds the modal dialogs that edit dimension settings, extension line lengths, leader and
 * balloon options, tolerances and scale options, and copies the finished settings into the profile
 * section. Each dialog fills its controls from the caller's data and writes that data back only
 * after OK, so Cancel leaves it as it was. Number checks belong to the data types: a dialog hands
 * over the typed text, gets back a field id, and keeps itself open with the focus on that field
 * when the id is not zero. The Run functions wrap the classes and return true for OK. Small
 * helpers build the combos, the button row and the keypad's target.
 */
#include "cad/shell/dialogs/dim_settings_sheet.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "cad/annotation/dim_geometry.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/engine/number_input.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/widgets/dialog_base.h"
#include "cad/shell/widgets/picture_combo.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// Two encodings meet here: Q takes UTF-8, while FromCp932 and ToCp932 convert code page 932 text.
// Mixing them up garbles Japanese text but goes unnoticed with plain digits, which have the same
// bytes in both.
QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
QString FromCp932(const std::string& s) { return QString::fromStdString(cw::Cp932ToUtf8(s)); }
std::string ToCp932(const QString& s) { return cw::Utf8ToCp932(s.trimmed().toStdString()); }
// Both overloads return the trimmed text as UTF-8 bytes without checking it; whether it is a
// number is decided later by the data type that receives it.
std::string Ascii(const QLineEdit* e) { return e->text().trimmed().toStdString(); }
std::string Ascii(const QComboBox* c) { return c->currentText().trimmed().toStdString(); }

// An editable millimetre combo: the values and history of the mm kind.
QComboBox* MmCombo(QWidget* parent, const std::string& text) {
  auto* c = new QComboBox(parent);
  c->setEditable(true);
  // Without a completer a half-typed number is not extended to a listed one, and NoInsert keeps
  // Enter from adding the typed text to the list.
  c->setCompleter(nullptr);
  c->setInsertPolicy(QComboBox::NoInsert);
  FillMmCombo([c](const std::string& t) { c->addItem(FromCp932(t)); });
  // The text must be set after the list is filled: the first item added to an empty combo becomes
  // current and puts its own text in the edit.
  c->setEditText(Q(text));
  return c;
}

// OK, キャンセル and "数値ｷｰ(&K)..." at the bottom of a dialog; the keypad
// button fills the edit `target()` gives.
QDialogButtonBox* Buttons(QDialog* dlg, const std::function<QLineEdit*()>& target) {
  auto* buttons = new QDialogButtonBox(dlg);
  auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  auto* keypad = buttons->addButton(QStringLiteral("数値ｷｰ(&K)..."), QDialogButtonBox::ActionRole);
  // Push buttons in a dialog are auto-default unless told otherwise; without this, Enter could
  // open the keypad instead of pressing OK.
  keypad->setAutoDefault(false);
  // The enabled state is taken once, when the dialog is built. The click tests the hook again and
  // also accepts a null target, in which case nothing opens.
  keypad->setEnabled(static_cast<bool>(g_OpenKeypadForItem));
  QObject::connect(keypad, &QPushButton::clicked, dlg, [dlg, target] {
    if (g_OpenKeypadForItem && target()) g_OpenKeypadForItem(target(), dlg, nullptr);
  });
  // QDialog::accept is virtual, so this connection reaches the accept() override of the dialog,
  // which may refuse and keep it open.
  QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
  return buttons;
}

// Remembers which of some edits had the focus last (the keypad's target).
class FocusTracker : public QObject {
 public:
  // Clicking the keypad button can move the focus away from the edit, so the current focus widget
  // cannot tell which number was meant; the tracker keeps the last edit instead. It does not own
  // the edits, and as a child of parent it is deleted with the dialog.
  FocusTracker(QObject* parent, QLineEdit* first) : QObject(parent), last_(first) {}
  void Watch(QLineEdit* e) { e->installEventFilter(this); }
  QLineEdit* Last() const { return last_; }
  void Set(QLineEdit* e) { last_ = e; }

 protected:
  bool eventFilter(QObject* o, QEvent* ev) override {
    if (ev->type() == QEvent::FocusIn)
      if (auto* e = qobject_cast<QLineEdit*>(o)) last_ = e;
    // False lets the event go on to the edit; true would swallow the focus change.
    return false;
  }

 private:
  QLineEdit* last_;
};

QComboBox* NamesCombo(QWidget* parent, const std::vector<std::string>& names, int current) {
  auto* c = new QComboBox(parent);
  for (const std::string& n : names) c->addItem(Q(n));
  // An index outside the list is pulled to the nearest end: with three names, 7 selects item 2 and
  // -1 selects item 0. The list must hold at least one name, as std::clamp needs its lower bound
  // not to exceed the upper one.
  c->setCurrentIndex(std::clamp(current, 0, static_cast<int>(names.size()) - 1));
  return c;
}

QComboBox* ArrowCombo(QWidget* parent, int kind) {
  auto* c = new QComboBox(parent);
  c->setIconSize(QSize(32, 16));
  // Items are pictures without text, added in order from kind 0, so the combo index is the arrow
  // kind itself and callers store currentIndex() directly.
  for (int k = 0; k < kArrowKinds; ++k) c->addItem(DimArrowIcon(k), QString());
  c->setCurrentIndex(std::clamp(kind, 0, kArrowKinds - 1));
  return c;
}

// ---- "オプション" with the scale page ----------------------------------------------------

bool RunScaleOptions(int* scale, int* writeScale, QWidget* parent,
                     LayerAccessOptions* layer = nullptr) {
  // Both scale pointers are in and out and must not be null. A null layer leaves out the layer
  // page, and the scale page is then the only tab.
  CBaseDialog dlg(656, parent);
  dlg.setWindowTitle(QStringLiteral("オプション"));
  auto* top = new QVBoxLayout(&dlg);
  auto* tabs = new QTabWidget(&dlg);
  // The layer page (562) comes first when asked for.
  QCheckBox* layerChecks[4] = {};
  if (layer) {
    auto* lp = new QWidget(tabs);
    auto* lv = new QVBoxLayout(lp);
    const std::pair<int, const char*> rows[] = {
        {1513, "書込みﾚｲﾔは読取り可能にする(&W)"},
        {1515, "表示ﾚｲﾔも読取り可能にする(&V)"},
        {1517, "表示ﾚｲﾔも編集可能にする(&E)"},
        {1514, "操作ごとにﾚｲﾔのﾃﾞｰﾀ有無をﾁｪｯｸする(&D)"}};
    // The order must match rows above and the four reads after OK, since the boxes are tied to
    // their options only by index: 0 write, 1 view, 2 edit, 3 data check.
    const bool values[] = {layer->writeLayer, layer->viewLayer, layer->editLayer,
                           layer->layerData};
    for (int i = 0; i < 4; ++i) {
      layerChecks[i] = new QCheckBox(QString::fromUtf8(rows[i].second), lp);
      layerChecks[i]->setObjectName(QString::number(rows[i].first));
      layerChecks[i]->setChecked(values[i]);
      lv->addWidget(layerChecks[i]);
    }
    lv->addStretch(1);
    tabs->addTab(lp, QStringLiteral("レイヤ"));
  }
  auto* page = new QWidget(tabs);
  auto* v = new QVBoxLayout(page);
  auto* switchRow = new QHBoxLayout;
  auto* combo = NamesCombo(page,
                           {"書込みﾚｲﾔｸﾞﾙｰﾌﾟと書込み部分図の尺度", "書込みﾚｲﾔｸﾞﾙｰﾌﾟの尺度のみ",
                            "書込み部分図の尺度のみ"},
                           *writeScale);
  auto* label = new QLabel(QStringLiteral("尺度の切替え(&S)"), page);
  label->setBuddy(combo);
  switchRow->addWidget(label);
  switchRow->addWidget(combo, 1);
  v->addLayout(switchRow);
  auto* group = new QGroupBox(QStringLiteral("寸法値の計算"), page);
  auto* gv = new QVBoxLayout(group);
  auto* radios = new QButtonGroup(page);
  const char* names[] = {"現在の尺度で計算(&C)", "ﾚｲﾔｸﾞﾙｰﾌﾟの尺度で計算(&G)",
                         "部分図の尺度で計算(&B)"};
  for (int i = 0; i < 3; ++i) {
    auto* r = new QRadioButton(QString::fromUtf8(names[i]), group);
    // The button id is the stored scale value, 0 to 2, so the order of names fixes the meaning of
    // the number.
    radios->addButton(r, i);
    gv->addWidget(r);
  }
  // A stored value outside 0 to 2 is clamped so that one button starts checked; checkedId() would
  // give -1 for a group with none.
  if (auto* b = radios->button(std::clamp(*scale, 0, 2))) b->setChecked(true);
  v->addWidget(group);
  tabs->addTab(page, QStringLiteral("尺度"));
  top->addWidget(tabs);
  // These pages have no number box, so the keypad gets a null target and its button does nothing
  // here.
  top->addWidget(Buttons(&dlg, [] { return nullptr; }));
  // Cancel returns before any of the pointers is written, so the caller can pass its values
  // without keeping a copy.
  if (dlg.DoModal() != QDialog::Accepted) return false;
  *scale = std::max(0, radios->checkedId());
  *writeScale = combo->currentIndex();
  if (layer) {
    layer->writeLayer = layerChecks[0]->isChecked();
    layer->viewLayer = layerChecks[1]->isChecked();
    layer->editLayer = layerChecks[2]->isChecked();
    layer->layerData = layerChecks[3]->isChecked();
  }
  return true;
}

// ---- the sheet "寸法の設定" --------------------------------------------------------------

class DimSettingsSheet : public CBaseDialog {
 public:
  // data must outlive the sheet, which keeps a reference to it. All edits go to the copy work_,
  // and accept() writes the copy back in one step. An empty colorAndLayer disables its button.
  DimSettingsSheet(DimSettingsSheetData& data, QWidget* parent,
                   std::function<void(QWidget*)> colorAndLayer)
      : CBaseDialog(0, parent),
        data_(data),
        work_(data),
        colorAndLayer_(std::move(colorAndLayer)) {
    setWindowTitle(QStringLiteral("寸法の設定"));
    auto* top = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    // The tracker must exist before the pages are built, because ArrowPage runs its mode handler
    // once and that handler reads focus_->Last(). It starts with null as no edit has been created
    // yet.
    focus_ = new FocusTracker(this, nullptr);
    tabs_->addTab(LinePage(), QStringLiteral("寸法線"));
    tabs_->addTab(ValPage(), QStringLiteral("寸法値"));
    tabs_->addTab(ArrowPage(), QStringLiteral("矢印"));
    top->addWidget(tabs_);
    // The factor box now exists and becomes the keypad's starting target on the arrow page.
    focus_->Set(factor_);
    for (QLineEdit* e : {extend_->lineEdit(), gap_, length_, angle_, factor_}) focus_->Watch(e);
    top->addWidget(Buttons(this, [this] { return KeypadTarget(); }));
    // Connected only after the tabs are added: adding the first tab already changes the current
    // index, and LeavePage would then run before the sheet is complete.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int now) {
      // The signal comes after the tab has changed, so a refused page is brought back by a second
      // change. That change emits the signal again, and switching_ stops it from checking the page
      // once more.
      if (switching_) return;
      if (!LeavePage(current_)) {
        switching_ = true;
        tabs_->setCurrentIndex(current_);
        switching_ = false;
        // The tab is restored first, so the field is on the visible page when it takes the focus.
        FocusField(refused_);
        return;
      }
      current_ = now;
    });
  }

  void accept() override {
    // Only the page in front needs checking here. Each page left earlier had to pass LeavePage
    // before the tab could change, and a page never opened still has the text it was given.
    if (!LeavePage(current_)) {
      FocusField(refused_);
      return;
    }
    Collect();
    data_ = work_;
    QDialog::accept();
  }

 private:
  QWidget* LinePage() {
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    make_ = new QCheckBox(QStringLiteral("寸法図形にする(&Z)"), page);
    makeLabel_ = new QCheckBox(QStringLiteral("引出し線を寸法図形にする(&L)"), page);
    makeBalloon_ = new QCheckBox(QStringLiteral("ﾊﾞﾙｰﾝを寸法図形にする(&B)"), page);
    make_->setChecked(work_.line.Make);
    makeLabel_->setChecked(work_.line.Make_Label);
    makeBalloon_->setChecked(work_.line.Make_Balloon);
    make_->setObjectName(QStringLiteral("make"));
    makeLabel_->setObjectName(QStringLiteral("makeLabel"));
    makeBalloon_->setObjectName(QStringLiteral("makeBalloon"));
    // The tick is stored in work_ before LowerBoxesEnabled() is asked, because the rule works on
    // the data and not on the widget. A lower box that gets disabled keeps its tick, and Collect
    // still stores it.
    auto enableLower = [this] {
      work_.line.Make = make_->isChecked();
      makeLabel_->setEnabled(work_.line.LowerBoxesEnabled());
      makeBalloon_->setEnabled(work_.line.LowerBoxesEnabled());
    };
    connect(make_, &QCheckBox::clicked, this, enableLower);
    // clicked fires only for user actions, so the starting state needs this direct call.
    enableLower();
    v->addWidget(make_);
    v->addWidget(makeLabel_);
    v->addWidget(makeBalloon_);
    auto* row = new QHBoxLayout;
    extend_ = MmCombo(page, work_.line.extend);
    auto* l = new QLabel(QStringLiteral("矢印内向きの突出長さ(&T):"), page);
    l->setBuddy(extend_);
    row->addWidget(l);
    row->addWidget(extend_, 1);
    row->addWidget(new QLabel(QStringLiteral("mm"), page));
    v->addLayout(row);
    auto* group = new QGroupBox(QStringLiteral("端部の種類"), page);
    auto* g = new QGridLayout(group);
    const std::vector<std::string> names = CDimLinePageData::ComboNames();
    for (int i = 0; i < 7; ++i) {
      arrows_[i] = ArrowCombo(group, work_.line.combo[static_cast<std::size_t>(i)]);
      // Four rows to a column, each entry taking a label cell and a combo cell: entry 2 goes to
      // row 2, columns 0 and 1, and entry 5 to row 1, columns 2 and 3.
      g->addWidget(new QLabel(Q(names[static_cast<std::size_t>(i)]), group), i % 4, (i / 4) * 2);
      g->addWidget(arrows_[i], i % 4, (i / 4) * 2 + 1);
    }
    v->addWidget(group);
    auto* attr = new QPushButton(QStringLiteral("色とﾚｲﾔ(&Z)..."), page);
    attr->setAutoDefault(false);
    attr->setEnabled(static_cast<bool>(colorAndLayer_));
    // The hook receives the sheet as parent for its own window and nothing of work_, so what it
    // changes does not pass through Collect or accept().
    connect(attr, &QPushButton::clicked, this, [this] {
      if (colorAndLayer_) colorAndLayer_(this);
    });
    v->addWidget(attr, 0, Qt::AlignLeft);
    v->addStretch(1);
    return page;
  }

  QWidget* ValPage() {
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    scaleButton_ = new QPushButton(Q(CDimValPageData::ScaleText(work_.val.Scale)), page);
    scaleButton_->setAutoDefault(false);
    connect(scaleButton_, &QPushButton::clicked, this, [this] {
      // The options dialog works on local copies. After its OK the values go into work_ directly,
      // as Collect has no control to read them from, and they reach the caller only with the
      // sheet's own OK.
      int s = work_.val.Scale, w = work_.val.Write_Scale;
      if (!RunScaleOptions(&s, &w, this)) return;
      work_.val.TakeScale(s, w);
      scaleButton_->setText(Q(CDimValPageData::ScaleText(s)));
    });
    v->addWidget(scaleButton_);
    auto* commaRow = new QHBoxLayout;
    comma_ = NamesCombo(page, CDimValPageData::CommaNames(), work_.val.Comma);
    auto* cl = new QLabel(QStringLiteral("3桁区切り(&C):"), page);
    cl->setBuddy(comma_);
    commaRow->addWidget(cl);
    commaRow->addWidget(comma_, 1);
    v->addLayout(commaRow);
    zeroCut_ = new QCheckBox(QStringLiteral("少数点以下のｾﾞﾛをｶｯﾄ(&Z)"), page);
    upLeft_ = new QCheckBox(QStringLiteral("寸法線の上と左に描く(&P)"), page);
    kanji_ = new QCheckBox(QStringLiteral("全角文字で描く(&B)"), page);
    kanji2_ = new QCheckBox(QStringLiteral("記号を全角文字で描く(&S)"), page);
    zeroCut_->setChecked(work_.val.ZeroCut);
    upLeft_->setChecked(work_.val.UpLeft);
    kanji_->setChecked(work_.val.Kanji);
    kanji2_->setChecked(work_.val.Kanji2);
    // Same pattern as on the line page: store the tick, ask the data whether the second box
    // applies, then call once by hand for the starting state.
    auto enableKanji2 = [this] {
      work_.val.Kanji = kanji_->isChecked();
      kanji2_->setEnabled(work_.val.Kanji2Enabled());
    };
    connect(kanji_, &QCheckBox::clicked, this, enableKanji2);
    enableKanji2();
    for (QCheckBox* c : {zeroCut_, upLeft_, kanji_, kanji2_}) v->addWidget(c);
    auto* group = new QGroupBox(QStringLiteral("小数点有効桁"), page);
    auto* g = new QGridLayout(group);
    // The item index equals the digit count. A stored count above 4 is shown as 4, and OK then
    // stores 4.
    const std::vector<std::string> digits = {"0", "1", "2", "3", "4"};
    digits_[0] = NamesCombo(group, digits, work_.val.DecimalDigits);
    // Rows and array slots differ in order: the circumference row uses Unders[1], the row below it
    // Unders[0] and the angle row Unders[2]. Collect repeats this mapping; changing one side alone
    // would swap the two counts at each OK.
    digits_[1] = NamesCombo(group, digits, work_.val.Unders[1]);
    digits_[2] = NamesCombo(group, digits, work_.val.Unders[0]);
    digits_[3] = NamesCombo(group, digits, work_.val.Unders[2]);
    typeR_ = NamesCombo(group, CDimValPageData::TypeRNames(), work_.val.TypeR);
    typeA_ = NamesCombo(group, CDimValPageData::TypeANames(), work_.val.TypeA);
    const char* names[] = {"直線寸法(&D):", "円周寸法:", "径寸法:", "角度寸法:"};
    for (int i = 0; i < 4; ++i) {
      auto* l = new QLabel(QString::fromUtf8(names[i]), group);
      l->setBuddy(digits_[i]);
      g->addWidget(l, i, 0);
      g->addWidget(digits_[i], i, 1);
    }
    g->addWidget(typeR_, 2, 2);
    g->addWidget(typeA_, 3, 2);
    g->addWidget(new QLabel(QStringLiteral("[新規作成]で寸法の小数点有効桁を有効"), group), 4, 0, 1,
                 3);
    g->addWidget(new QLabel(QStringLiteral("にするには、ﾃﾝﾌﾟﾚｰﾄに保存してください。"), group), 5, 0,
                 1, 3);
    v->addWidget(group);
    auto* gapRow = new QHBoxLayout;
    gap_ = new QLineEdit(Q(work_.val.gap), page);
    gap_->setObjectName(QStringLiteral("gap"));
    auto* gl = new QLabel(QStringLiteral("寸法線からの距離(&L):"), page);
    gl->setBuddy(gap_);
    gapRow->addWidget(gl);
    gapRow->addWidget(gap_, 1);
    gapRow->addWidget(new QLabel(QStringLiteral("mm"), page));
    v->addLayout(gapRow);
    v->addStretch(1);
    return page;
  }

  QWidget* ArrowPage() {
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    sxf_ = new QRadioButton(QStringLiteral("SXF互換にする(&X)"), page);
    user_ = new QRadioButton(QStringLiteral("長さと開角を設定する(&Y)"), page);
    (work_.arrow.mode == 1 ? user_ : sxf_)->setChecked(true);
    v->addWidget(sxf_);
    v->addWidget(user_);
    auto* g = new QGridLayout;
    length_ = new QLineEdit(Q(work_.arrow.length), page);
    angle_ = new QLineEdit(Q(work_.arrow.angle), page);
    auto* ll = new QLabel(QStringLiteral("矢印の長さ(&N):"), page);
    auto* al = new QLabel(QStringLiteral("矢印の開角(&A):"), page);
    ll->setBuddy(length_);
    al->setBuddy(angle_);
    g->addWidget(ll, 0, 0);
    g->addWidget(length_, 0, 1);
    g->addWidget(al, 1, 0);
    g->addWidget(angle_, 1, 1);
    v->addLayout(g);
    auto* listLabel = new QLabel(QStringLiteral("一覧(&L):"), page);
    list_ = new QTreeWidget(page);
    list_->setRootIsDecorated(false);
    list_->setColumnCount(2);
    list_->setIconSize(QSize(32, 16));
    list_->setHeaderLabels({QStringLiteral("種類"), QStringLiteral("倍率")});
    // Kind 0 is left out, so kind k sits at list row k - 1. The row kept in work_.arrow.row is the
    // kind, not the list position.
    for (int k = 1; k < kArrowKinds; ++k) {
      auto* item = new QTreeWidgetItem(list_);
      item->setIcon(0, DimArrowIcon(k));
      item->setText(0, Q(CDimArrowPageData::KindName(k)));
    }
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    listLabel->setBuddy(list_);
    v->addWidget(listLabel);
    v->addWidget(list_, 1);
    auto* row = new QHBoxLayout;
    factor_ = new QLineEdit(page);
    auto* fl = new QLabel(QStringLiteral("倍率(&S):"), page);
    fl->setBuddy(factor_);
    change_ = new QPushButton(QStringLiteral("変更(&C)"), page);
    change_->setAutoDefault(false);
    row->addWidget(fl);
    row->addWidget(factor_, 1);
    row->addWidget(change_);
    v->addLayout(row);
    // The typed factor is taken over only through this button; no other code reads factor_. The
    // list is refreshed only when ChangeFactor reports success, so a refused text stays in the box
    // to be corrected.
    connect(change_, &QPushButton::clicked, this, [this] {
      if (work_.arrow.ChangeFactor(Ascii(factor_), [] { QApplication::beep(); })) ShowArrowRows();
    });
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
      // The signal can come with a null item when the list has no current row; the last chosen
      // kind is then kept.
      if (!item) return;
      // List position 2 becomes kind 3. ShowArrowRows then replaces the text in the factor box
      // with that of the new kind, so a typed factor not yet confirmed is lost.
      work_.arrow.row = list_->indexOfTopLevelItem(item) + 1;
      ShowArrowRows();
    });
    auto onMode = [this] {
      work_.arrow.mode = user_->isChecked() ? 1 : 0;
      ShowArrowRows();
      // In mode 0 the length and angle boxes give up their place as keypad target to the factor
      // box.
      if (work_.arrow.mode == 0 && (focus_->Last() == length_ || focus_->Last() == angle_))
        focus_->Set(factor_);
    };
    // The two radio buttons exclude each other on the same page, so each change of mode toggles
    // sxf_ and one connection covers both directions.
    connect(sxf_, &QRadioButton::toggled, this, onMode);
    // This fires the handler above, which uses factor_ and change_, so it has to come after they
    // are created. A stored row of 0 is clamped to 1, selects list position 0, and the handler
    // writes 1 back.
    list_->setCurrentItem(list_->topLevelItem(std::clamp(work_.arrow.row, 1, 11) - 1));
    onMode();
    return page;
  }

  // The cells, the factor box and the mode's enabled boxes.
  void ShowArrowRows() {
    // Everything shown is read from work_.arrow, so a caller must change the data first and then
    // call this; the text in the factor box is overwritten each time.
    const CDimArrowPageData& a = work_.arrow;
    for (int k = 1; k < kArrowKinds; ++k) list_->topLevelItem(k - 1)->setText(1, Q(a.CellText(k)));
    length_->setEnabled(a.LengthAngleEnabled());
    angle_->setEnabled(a.LengthAngleEnabled());
    factor_->setText(Q(a.FactorText()));
    factor_->setEnabled(a.FactorEnabled());
    change_->setEnabled(a.FactorEnabled());
  }

  QLineEdit* KeypadTarget() {
    switch (tabs_->currentIndex()) {
      case 0:
        return extend_->lineEdit();
      case 1:
        return gap_;
      default: {
        QLineEdit* e = focus_->Last();
        // The tracker covers all pages, so its last edit may be the gap box of another tab. Only
        // the three boxes of this page count, and a disabled one gives way to the factor box.
        if (e == length_ || e == angle_ || e == factor_) return e->isEnabled() ? e : factor_;
        return factor_;
      }
    }
  }

  // Reads the choices of all pages but none of the text boxes; LeavePage fetches the texts of the
  // page it checks. Scale, arrow row and factors are missing here because their handlers write to
  // work_ at once.
  void Collect() {
    work_.line.Make = make_->isChecked();
    work_.line.Make_Label = makeLabel_->isChecked();
    work_.line.Make_Balloon = makeBalloon_->isChecked();
    for (int i = 0; i < 7; ++i)
      work_.line.combo[static_cast<std::size_t>(i)] = arrows_[i]->currentIndex();
    work_.val.Comma = comma_->currentIndex();
    work_.val.ZeroCut = zeroCut_->isChecked();
    work_.val.UpLeft = upLeft_->isChecked();
    work_.val.Kanji = kanji_->isChecked();
    work_.val.Kanji2 = kanji2_->isChecked();
    work_.val.DecimalDigits = digits_[0]->currentIndex();
    work_.val.Unders[1] = digits_[1]->currentIndex();
    work_.val.Unders[0] = digits_[2]->currentIndex();
    work_.val.Unders[2] = digits_[3]->currentIndex();
    work_.val.TypeR = typeR_->currentIndex();
    work_.val.TypeA = typeA_->currentIndex();
    work_.arrow.mode = user_->isChecked() ? 1 : 0;
  }

  // Page numbers follow the order of the addTab calls: 0 line, 1 value, otherwise arrow. The
  // result is true when the page's data accepts its texts; otherwise refused_ holds the field id
  // for FocusField, and the caller must stay on the page.
  bool LeavePage(int page) {
    Collect();
    const auto beep = [] { QApplication::beep(); };
    switch (page) {
      case 0:
        work_.line.extend = Ascii(extend_);
        refused_ = work_.line.OnKillActive(beep);
        break;
      case 1:
        work_.val.gap = Ascii(gap_);
        refused_ = work_.val.OnKillActive(beep);
        break;
      default:
        work_.arrow.length = Ascii(length_);
        work_.arrow.angle = Ascii(angle_);
        refused_ = work_.arrow.OnKillActive(beep);
        // After a passed check the cells and the factor box are redrawn from the data, which also
        // drops a factor that was typed but not confirmed.
        if (!refused_) ShowArrowRows();
        break;
    }
    return refused_ == 0;
  }

  // An id without a widget in this sheet leaves the focus where it is.
  void FocusField(int field) {
    QWidget* w = nullptr;
    switch (field) {
      case kDimFieldExtend:
        w = extend_;
        break;
      case kDimFieldGap:
        w = gap_;
        break;
      case kDimFieldArrowLength:
        w = length_;
        break;
      case kDimFieldArrowAngle:
        w = angle_;
        break;
      default:
        break;
    }
    if (w) {
      w->setFocus();
      // The field may be a plain edit or an editable combo, and a combo's text has to be selected
      // through its inner edit; one of the two casts gives null.
      if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
      if (auto* c = qobject_cast<QComboBox*>(w)) c->lineEdit()->selectAll();
    }
  }

  // The caller's data, written only in accept().
  DimSettingsSheetData& data_;
  DimSettingsSheetData work_;
  std::function<void(QWidget*)> colorAndLayer_;
  QTabWidget* tabs_ = nullptr;
  FocusTracker* focus_ = nullptr;
  // The page last accepted as current; while a tab change is being checked it still names the page
  // being left.
  int current_ = 0;
  int refused_ = 0;
  bool switching_ = false;
  QCheckBox *make_ = nullptr, *makeLabel_ = nullptr, *makeBalloon_ = nullptr;
  QComboBox* extend_ = nullptr;
  QComboBox* arrows_[7] = {};
  QPushButton* scaleButton_ = nullptr;
  QComboBox* comma_ = nullptr;
  QCheckBox *zeroCut_ = nullptr, *upLeft_ = nullptr, *kanji_ = nullptr, *kanji2_ = nullptr;
  QComboBox* digits_[4] = {};
  QComboBox *typeR_ = nullptr, *typeA_ = nullptr;
  QLineEdit* gap_ = nullptr;
  QRadioButton *sxf_ = nullptr, *user_ = nullptr;
  QLineEdit *length_ = nullptr, *angle_ = nullptr, *factor_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QPushButton* change_ = nullptr;
};

// ---- the sheet "補助線" -----------------------------------------------------------------

class DimExtLineSheet : public CBaseDialog {
 public:
  // Works on a copy like the settings sheet, with two pages over one array of five lengths: boxes
  // 0 to 2 on the first page, 3 and 4 on the second.
  DimExtLineSheet(DimExtLineSheetData& data, QWidget* parent)
      : CBaseDialog(0, parent), data_(data), work_(data) {
    setWindowTitle(QStringLiteral("補助線"));
    auto* top = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    const char* labels[] = {"終点(&A):", "寸法値(&B):", "始点(&C):", "終点(&A):", "寸法値(&B):"};
    for (int p = 0; p < 2; ++p) {
      auto* page = new QWidget(tabs_);
      auto* v = new QVBoxLayout(page);
      v->addWidget(new QLabel(p == 0 ? QStringLiteral("[補助線間隔]をﾁｪｯｸした場合の間隔")
                                     : QStringLiteral("[合計]寸法を選択した場合の間隔"),
                              page));
      auto* g = new QGridLayout;
      for (int i = p == 0 ? 0 : 3; i < (p == 0 ? 3 : 5); ++i) {
        boxes_[i] = MmCombo(page, work_.length[i]);
        auto* l = new QLabel(QString::fromUtf8(labels[i]), page);
        l->setBuddy(boxes_[i]);
        // The remainder restarts the rows on the second page: boxes 3 and 4 go to rows 0 and 1.
        g->addWidget(l, i % 3, 0);
        g->addWidget(boxes_[i], i % 3, 1);
      }
      v->addLayout(g);
      v->addWidget(new QLabel(QStringLiteral("単位：mm"), page));
      if (p == 0) {
        fix_ = new QCheckBox(
            QStringLiteral("[線間補助線][点間補助線]で始点から寸法値の長さを一定にする(&F)"), page);
        fix_->setChecked(work_.Length_Fix);
        v->addWidget(fix_);
      }
      v->addStretch(1);
      tabs_->addTab(page, p == 0 ? QStringLiteral("直線") : QStringLiteral("合計"));
    }
    top->addWidget(tabs_);
    focus_ = new FocusTracker(this, boxes_[0]->lineEdit());
    for (QComboBox* c : boxes_) focus_->Watch(c->lineEdit());
    top->addWidget(Buttons(this, [this] { return focus_->Last(); }));
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int now) {
      if (switching_) return;
      if (!Leave(current_)) {
        switching_ = true;
        tabs_->setCurrentIndex(current_);
        switching_ = false;
        return;
      }
      current_ = now;
    });
  }

  void accept() override {
    if (!Leave(current_)) return;
    work_.Length_Fix = fix_->isChecked();
    data_ = work_;
    QDialog::accept();
  }

 private:
  bool Leave(int page) {
    // All five texts are copied each time, but only the given page is checked.
    for (int i = 0; i < 5; ++i) work_.length[i] = Ascii(boxes_[i]);
    const int bad = work_.OnKillActive(page, [] { QApplication::beep(); });
    if (bad) {
      // The field ids run on from kDimFieldLength0 in box order, so kDimFieldLength0 + 3 leads to
      // boxes_[3]. New ids must keep this order, or the index is wrong.
      QComboBox* c = boxes_[bad - kDimFieldLength0];
      c->setFocus();
      c->lineEdit()->selectAll();
    }
    return bad == 0;
  }

  DimExtLineSheetData& data_;
  DimExtLineSheetData work_;
  QTabWidget* tabs_ = nullptr;
  QComboBox* boxes_[5] = {};
  QCheckBox* fix_ = nullptr;
  FocusTracker* focus_ = nullptr;
  int current_ = 0;
  bool switching_ = false;
};

// ---- "引出し線" / "バルーン" --------------------------------------------------------------

class DimLabelDialog : public CBaseDialog {
 public:
  // One class serves both dialogs. The balloon form has a radius box; the leader form has the text
  // position buttons and the coordinate check box instead. The pointers of the absent controls
  // stay null, and accept() tests them before use.
  DimLabelDialog(CDimLabelDlgData& data, QWidget* parent)
      : CBaseDialog(0, parent), data_(data), work_(data) {
    const bool balloon = work_.balloon;
    setWindowTitle(balloon ? QStringLiteral("バルーン") : QStringLiteral("引出し線"));
    auto* top = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    length_ = MmCombo(this, work_.length);
    last_ = MmCombo(this, work_.lastLength);
    none_ = new QCheckBox(QStringLiteral("指定なし(&N)"), this);
    noneLast_ = new QCheckBox(QStringLiteral("指定なし(&M)"), this);
    none_->setChecked(work_.noLength);
    noneLast_->setChecked(work_.noLastLength);
    auto* ll = new QLabel(
        balloon ? QStringLiteral("引出し線の長さ(&A):") : QStringLiteral("引出し線長さ(&A):"),
        this);
    ll->setBuddy(length_);
    auto* xl = new QLabel(QStringLiteral("最終線の長さ(&B):"), this);
    xl->setBuddy(last_);
    g->addWidget(ll, 0, 0);
    g->addWidget(length_, 0, 1);
    g->addWidget(none_, 0, 2);
    g->addWidget(xl, 1, 0);
    g->addWidget(last_, 1, 1);
    g->addWidget(noneLast_, 1, 2);
    int row = 2;
    if (balloon) {
      radius_ = MmCombo(this, work_.radius);
      auto* rl = new QLabel(QStringLiteral("半径(&I):"), this);
      rl->setBuddy(radius_);
      g->addWidget(rl, row, 0);
      g->addWidget(radius_, row++, 1);
    }
    // The row counter moves past the radius only for balloons, so the direction stands in row 3
    // there and in row 2 for leaders.
    direction_ = NamesCombo(this, CDimLabelDlgData::DirectionNames(), work_.LR);
    auto* dl = new QLabel(QStringLiteral("方向(&D):"), this);
    dl->setBuddy(direction_);
    g->addWidget(dl, row, 0);
    g->addWidget(direction_, row++, 1);
    top->addLayout(g);
    if (!balloon) {
      auto* box = new QGroupBox(this);
      auto* h = new QHBoxLayout(box);
      textPos_ = new QButtonGroup(this);
      const char* names[] = {"線上(&U)", "線下(&D)", "端点(&E)"};
      for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(names[i]), box);
        textPos_->addButton(r, i);
        h->addWidget(r);
      }
      if (auto* b = textPos_->button(std::clamp(work_.Text_L, 0, 2))) b->setChecked(true);
      top->addWidget(box);
      xy_ = new QCheckBox(QStringLiteral("文字ﾀﾞｲｱﾛｸﾞに座標値を表示(&Z)"), this);
      xy_->setChecked(work_.XY);
      top->addWidget(xy_);
    }
    continuous_ = new QCheckBox(QStringLiteral("連続指定する(&V)"), this);
    continuous_->setChecked(work_.continuous);
    top->addWidget(continuous_);

    focus_ = new FocusTracker(this, length_->lineEdit());
    focus_->Watch(length_->lineEdit());
    focus_->Watch(last_->lineEdit());
    if (radius_) focus_->Watch(radius_->lineEdit());
    top->addWidget(Buttons(this, [this] { return focus_->Last(); }));

    auto enable = [this] {
      // The tick is stored first because LengthEnabled() answers from work_. The length, its check
      // box and the direction follow that answer; the last length stays available.
      work_.continuous = continuous_->isChecked();
      const bool on = work_.LengthEnabled();
      length_->setEnabled(on);
      none_->setEnabled(on);
      direction_->setEnabled(on);
    };
    connect(continuous_, &QCheckBox::clicked, this, enable);
    enable();
    // The first argument tells work_ which length is meant: 0 is the leader length, 1 the last
    // one.
    Pair(0, length_, none_);
    Pair(1, last_, noneLast_);
  }

  void accept() override {
    work_.length = Ascii(length_);
    work_.lastLength = Ascii(last_);
    if (radius_) work_.radius = Ascii(radius_);
    work_.LR = direction_->currentIndex();
    if (textPos_) work_.Text_L = std::max(0, textPos_->checkedId());
    if (xy_) work_.XY = xy_->isChecked();
    work_.continuous = continuous_->isChecked();
    // OnOK returns the first thing to settle as a field id. Only kDimFieldNone copies work_ to the
    // caller and closes; otherwise the dialog stays open with the typed texts kept in work_.
    switch (work_.OnOK([] { QApplication::beep(); })) {
      case kDimFieldNone:
        data_ = work_;
        QDialog::accept();
        return;
      case kDimFieldLeaderLength:
        length_->setFocus();
        return;
      case kDimFieldLastLength:
        last_->setFocus();
        return;
      default:
        if (radius_) radius_->setFocus();
        return;
    }
  }

 private:
  // A length box and its 指定なし box.
  void Pair(int box, QComboBox* combo, QCheckBox* none) {
    connect(none, &QCheckBox::clicked, this, [this, box, combo, none](bool checked) {
      work_.OnNoneClicked(box, checked);
      if (checked) combo->setEditText(QStringLiteral("0"));
      // The tick is read back from work_, which has the last word and may differ from what was
      // clicked. setChecked does not emit clicked, so this cannot call itself.
      none->setChecked(box == 0 ? work_.noLength : work_.noLastLength);
    });
    // textEdited comes only from the user's own editing, so the 0 written by the check box handler
    // does not land here and undo the tick.
    connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, box, none](const QString& t) {
      work_.OnLengthEdited(box, t.trimmed().toStdString());
      none->setChecked(box == 0 ? work_.noLength : work_.noLastLength);
    });
    // Choosing from the list does not count as editing the text, so it needs its own connection; a
    // chosen length always clears the tick.
    connect(combo, qOverload<int>(&QComboBox::activated), this, [this, box, combo, none](int) {
      work_.OnLengthChosen(box, Ascii(combo));
      none->setChecked(false);
    });
  }

  CDimLabelDlgData& data_;
  CDimLabelDlgData work_;
  QComboBox *length_ = nullptr, *last_ = nullptr, *radius_ = nullptr, *direction_ = nullptr;
  QCheckBox *none_ = nullptr, *noneLast_ = nullptr, *xy_ = nullptr, *continuous_ = nullptr;
  // Null in the balloon form, like xy_; radius_ is null in the leader form.
  QButtonGroup* textPos_ = nullptr;
  FocusTracker* focus_ = nullptr;
};

// ---- "寸法許容差" ------------------------------------------------------------------------

// A positioned dialog: it opens beside the point clicked last.
class DimToleranceDialog : public CMoveDialog {
 public:
  DimToleranceDialog(DimToleranceDlgData& data, QWidget* parent)
      : CMoveDialog(0, parent), data_(data) {
    setWindowTitle(QStringLiteral("寸法許容差"));
    auto* top = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    upper_ = new QComboBox(this);
    lower_ = new QComboBox(this);
    for (QComboBox* c : {upper_, lower_}) {
      c->setEditable(true);
      c->setCompleter(nullptr);
      c->setInsertPolicy(QComboBox::NoInsert);
      FillMmCombo([c](const std::string& t) { c->addItem(FromCp932(t)); });
    }
    // The tolerance texts are held in code page 932, unlike the UTF-8 texts passed to MmCombo, so
    // they are converted here and back in accept().
    upper_->setEditText(FromCp932(data.upper));
    lower_->setEditText(FromCp932(data.lower));
    sign_ = NamesCombo(this, DimToleranceDlgData::SignModeNames(), data.signMode);
    auto* ul = new QLabel(QStringLiteral("(&1) ＋"), this);
    auto* dl = new QLabel(QStringLiteral("(&2) －"), this);
    auto* sl = new QLabel(QStringLiteral("符号(&S):"), this);
    ul->setBuddy(upper_);
    dl->setBuddy(lower_);
    sl->setBuddy(sign_);
    g->addWidget(ul, 0, 0);
    g->addWidget(upper_, 0, 1);
    g->addWidget(dl, 1, 0);
    g->addWidget(lower_, 1, 1);
    g->addWidget(sl, 2, 0);
    g->addWidget(sign_, 2, 1);
    top->addLayout(g);
    focus_ = new FocusTracker(this, upper_->lineEdit());
    focus_->Watch(upper_->lineEdit());
    focus_->Watch(lower_->lineEdit());
    top->addWidget(Buttons(this, [this] { return focus_->Last(); }));
    auto enable = [this] {
      // A temporary data object carries only the sign mode, so the enabled rule stays in the data
      // type and the caller's data is not touched before OK.
      DimToleranceDlgData d;
      d.signMode = sign_->currentIndex();
      lower_->setEnabled(d.LowerEnabled());
    };
    // currentIndexChanged fires for each real change of the index, including one made from code,
    // but not for the starting value, hence the direct call.
    connect(sign_, qOverload<int>(&QComboBox::currentIndexChanged), this, enable);
    enable();
  }

  void accept() override {
    // Changes are made on a copy, so a refused input leaves data_ as it was.
    DimToleranceDlgData d = data_;
    d.upper = ToCp932(upper_->currentText());
    d.signMode = sign_->currentIndex();
    // In sign mode 1 the lower box is not read and the earlier lower value is kept, so it is there
    // again when another mode is chosen later.
    if (d.signMode != 1) d.lower = ToCp932(lower_->currentText());
    const int bad = d.OnOK([] { QApplication::beep(); });
    if (bad) {
      // An id other than the upper one is taken to mean the lower box.
      QComboBox* c = bad == kDimTolFieldUpper ? upper_ : lower_;
      c->setFocus();
      return;
    }
    data_ = d;
    QDialog::accept();
  }

 private:
  DimToleranceDlgData& data_;
  QComboBox *upper_ = nullptr, *lower_ = nullptr, *sign_ = nullptr;
  FocusTracker* focus_ = nullptr;
};

}  // namespace

QIcon DimArrowIcon(int kind, bool inward) { return QIcon(ArrowKindPixmap(kind, inward)); }

bool RunDimSettingsSheet(DimSettingsSheetData& data, QWidget* parent,
                         const std::function<void(QWidget*)>& colorAndLayer) {
  DimSettingsSheet dlg(data, parent, colorAndLayer);
  return dlg.DoModal() == QDialog::Accepted;
}

bool RunDimExtLineSheet(DimExtLineSheetData& data, QWidget* parent) {
  DimExtLineSheet dlg(data, parent);
  return dlg.DoModal() == QDialog::Accepted;
}

bool RunDimLabelDialog(CDimLabelDlgData& data, QWidget* parent) {
  DimLabelDialog dlg(data, parent);
  return dlg.DoModal() == QDialog::Accepted;
}

bool RunDimToleranceDialog(DimToleranceDlgData& data, QWidget* parent, const QPoint* near) {
  DimToleranceDialog dlg(data, parent);
  // The offset keeps the dialog's corner clear of the point: near at (100, 200) puts it at (116,
  // 216). With null the position is left to the base class.
  if (near) dlg.move(*near + QPoint(16, 16));
  return dlg.DoModal() == QDialog::Accepted;
}

bool RunDimToleranceDialogAt(DimToleranceDlgData& data, QWidget* parent, QWidget* anchor,
                             QPoint at) {
  DimToleranceDialog dlg(data, parent);
  // The anchor has to be set before DoModal, which runs until the dialog is closed.
  dlg.m_pAnchorWnd = anchor;
  dlg.m_ptAnchor = at;
  return dlg.DoModal() == QDialog::Accepted;
}

// Copies one way, from the settings in use to the profile values in memory; nothing is written to
// disk here. A setting added to the dialogs needs a line here too, or the profile keeps its old
// value.
void DimSheetSettingsToProfile(DrawAppSettings& app) {
  AppSettings::DimensionsSection& p = app.values.dimensions;
  const DimSettings& s = app.program.dim;
  p.Make = s.Make;
  p.Make_Label = s.Make_Label;
  p.Make_Balloon = s.Make_Balloon;
  p.Extend = s.Extend;
  DimSettingsBlock& b = p.block;
  b.Gap = s.work.Gap;
  // The five extension line lengths are stored in two places: the first three in the block, the
  // other two in LengthTail below.
  std::copy(s.work.Length, s.work.Length + 3, b.Length);
  // Arrow length and angle share one array in the profile: slot 0 is the length, slot 1 the angle.
  b.LengthAngle[0] = s.work.ArrowLength;
  b.LengthAngle[1] = s.work.ArrowAngle;
  b.TypeR = s.work.TypeR;
  b.Comma = s.work.Comma;
  b.ZeroCut = s.work.ZeroCut;
  std::copy(s.work.Arrow_Type, s.work.Arrow_Type + 7, b.Arrow_Type);
  std::copy(s.work.Unders, s.work.Unders + 3, b.Unders);
  p.LengthTail[0] = s.LengthTail[0];
  p.LengthTail[1] = s.LengthTail[1];
  p.Length_Fix = s.Length_Fix;
  p.LengthAngleMode = s.LengthAngleMode;
  // The whole source array is copied, so the profile's array must have at least as many elements.
  std::copy(s.Arrow_Factor.begin(), s.Arrow_Factor.end(), p.Arrow_Factor.begin());
  p.UpLeft = s.UpLeft;
  p.Kanji = s.Kanji;
  p.Kanji2 = s.Kanji2;
  p.TypeA = s.TypeA;
  p.Scale = s.Scale;
  // The scale switching choice belongs to the papers section, although the dialogs edit it
  // together with the dimension scale.
  app.values.papers.Write_Scale = s.Write_Scale;
  p.Text_L = s.Text_L;
  p.Length_L = s.Length_L;
  p.LengthX_L = s.LengthX_L;
  p.Balloon = s.Balloon;
  p.LR = s.LR;
  p.XY = s.XY;
}

bool RunLayerAndScaleOptions(LayerAccessOptions* layer, int* scale, int* writeScale,
                             QWidget* parent) {
  // The argument order changes here: the layer options come first in this function and last in
  // RunScaleOptions.
  return RunScaleOptions(scale, writeScale, parent, layer);
}

}  // namespace tv
