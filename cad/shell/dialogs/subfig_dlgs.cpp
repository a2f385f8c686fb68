// The partial-drawing dialogs and the scale dialog of a new scale area.
#include "cad/shell/dialogs/subfig_dlgs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cad/commands/subfig_commands.h"
#include "cad/engine/number_input.h"
#include "cad/layers/subfig_ops.h"
#include "cad/model/draw_doc.h"
#include "cad/session/draw_session.h"
#include "cad/shell/widgets/combo_fill.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// The records and forms hold CP932 text while Qt holds Unicode, so Q converts for display and C
// converts typed text back.
QString Q(const std::string& cp932) { return QString::fromStdString(cw::Cp932ToUtf8(cp932)); }
std::string C(const QString& s) { return cw::Utf8ToCp932(s.toStdString()); }

// The connections name QDialog's accept, but it is virtual, so a dialog's own override with its
// checks still runs on OK.
QDialogButtonBox* Buttons(QDialog* d, bool cancel) {
  auto* buttons = new QDialogButtonBox(d);
  auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  if (cancel) {
    auto* c = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    c->setObjectName(QStringLiteral("2"));
  }
  QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return buttons;
}

QComboBox* EditCombo(QWidget* parent, const char* id) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(id));
  c->setEditable(true);
  // Without this, Qt's built-in completer would extend typed text to a matching list entry, and a
  // number typed by hand could become another one.
  c->setCompleter(nullptr);
  return c;
}

void Fill(QComboBox* c, void (*fill)(const ComboAdd&)) {
  fill([c](const std::string& t) { c->addItem(Q(t)); });
}

// The row images: 0 hidden, 1 shown, 2 hidden and used, 3 shown and used,
// 4 deleted.
QIcon RowImage(int image) {
  // Each icon is drawn on first use and then kept. Drawing late also matters because a QPixmap
  // needs the running GUI application, which static initialisation would come before.
  static QIcon icons[5];
  // A number outside 0 to 4 becomes the deleted cross, which also keeps the array index in range.
  if (image < 0 || image > 4) image = 4;
  if (icons[image].isNull()) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter g(&pm);
    if (image == 4) {
      g.setPen(QPen(QColor(160, 160, 160), 1));
      g.drawLine(3, 3, 12, 12);
      g.drawLine(12, 3, 3, 12);
    } else {
      g.setPen(QPen(QColor(0, 0, 128), 1));
      // Below 4 the number is two flags: bit 1 means shown (white box with a line) and bit 2 means
      // used (red dot). Image 3 is 1 + 2 and gets both, image 2 is a grey box with the dot.
      g.setBrush((image & 1) ? QBrush(QColor(255, 255, 255)) : QBrush(QColor(192, 192, 192)));
      g.drawRect(2, 2, 11, 11);
      if (image & 1) g.drawLine(4, 8, 11, 8);
      if (image & 2) {
        g.setBrush(QColor(200, 0, 0));
        g.setPen(Qt::NoPen);
        g.drawEllipse(8, 8, 6, 6);
      }
    }
    icons[image] = QIcon(pm);
  }
  return icons[image];
}

QTreeWidget* MakeList(QWidget* parent, const QStringList& headers) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(QStringLiteral("1243"));
  list->setRootIsDecorated(false);
  list->setHeaderLabels(headers);
  list->header()->setStretchLastSection(false);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  // With this policy a right click arrives as customContextMenuRequested, which the settings
  // dialog uses as a command instead of opening a menu.
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  return list;
}

// A row outside the list leaves the selection alone. Setting the current item does not emit
// itemClicked, so a refill started by a click does not trigger another click.
void SelectRow(QTreeWidget* list, int row) {
  if (row >= 0 && row < list->topLevelItemCount())
    list->setCurrentItem(list->topLevelItem(row));
}

}  // namespace

// ---- 637 "部分図" ---------------------------------------------------------------------------

CSubfigAddDlg::CSubfigAddDlg(CDrawDoc& doc, QWidget* parent) : CBaseDialog(637, parent), doc_(doc) {
  // The constructor builds empty controls; the record, its index and the figures flag are set by
  // the caller afterwards and are loaded in OnInitDialog.
  setWindowTitle(QStringLiteral("部分図"));
  auto* grid = new QGridLayout(this);
  int r = 0;
  grid->addWidget(new QLabel(QStringLiteral("名称(&N):"), this), r, 0);
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("1393"));
  name_->setMaxLength(256);
  grid->addWidget(name_, r++, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("尺度(&S):"), this), r, 0);
  scale_ = EditCombo(this, "1232");
  ComboAddScaleList(scale_);
  grid->addWidget(scale_, r, 1);
  reduce_ = new QRadioButton(QStringLiteral("縮尺(&A)"), this);
  reduce_->setObjectName(QStringLiteral("1276"));
  enlarge_ = new QRadioButton(QStringLiteral("倍尺(&B)"), this);
  enlarge_->setObjectName(QStringLiteral("1120"));
  auto* kinds = new QHBoxLayout;
  kinds->addWidget(reduce_);
  kinds->addWidget(enlarge_);
  auto* kindBox = new QWidget(this);
  kindBox->setLayout(kinds);
  grid->addWidget(kindBox, r++, 2, 1, 2);
  math_ = new QRadioButton(QStringLiteral("数学座標系(&M)"), this);
  math_->setObjectName(QStringLiteral("1718"));
  survey_ = new QRadioButton(QStringLiteral("測量座標系(&C)"), this);
  survey_->setObjectName(QStringLiteral("1121"));
  auto* coords = new QHBoxLayout;
  coords->addWidget(math_);
  coords->addWidget(survey_);
  auto* coordBox = new QWidget(this);
  coordBox->setLayout(coords);
  grid->addWidget(coordBox, r++, 0, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("&X座標:"), this), r, 0);
  x_ = EditCombo(this, "1212");
  Fill(x_, &FillMmCombo);
  grid->addWidget(x_, r, 1);
  grid->addWidget(new QLabel(QStringLiteral("&Y座標:"), this), r, 2);
  y_ = EditCombo(this, "1213");
  Fill(y_, &FillMmCombo);
  grid->addWidget(y_, r++, 3);
  grid->addWidget(new QLabel(QStringLiteral("角度(&R):"), this), r, 0);
  angle_ = EditCombo(this, "1214");
  Fill(angle_, &FillAngleCombo);
  grid->addWidget(angle_, r++, 1);
  grid->addWidget(new QLabel(QStringLiteral("ﾚｲﾔｸﾞﾙｰﾌﾟ(&G):"), this), r, 0);
  group_ = new QComboBox(this);
  group_->setObjectName(QStringLiteral("1485"));
  grid->addWidget(group_, r, 1);
  grid->addWidget(new QLabel(QStringLiteral("ﾚｲﾔ(&L):"), this), r, 2);
  layer_ = new QComboBox(this);
  layer_->setObjectName(QStringLiteral("1481"));
  grid->addWidget(layer_, r++, 3);
  // Entry i stands for number i, shown as a hexadecimal digit (10 as "A"), so the combo index is
  // stored and restored directly without parsing the text.
  for (int i = 0; i < 16; ++i) {
    const QString t = QString::number(i, 16).toUpper();
    group_->addItem(t);
    layer_->addItem(t);
  }
  none_ = new QCheckBox(QStringLiteral("指定なし(&V)"), this);
  none_->setObjectName(QStringLiteral("1434"));
  grid->addWidget(none_, r++, 1);
  connect(none_, &QCheckBox::toggled, this, [this](bool on) {
    group_->setEnabled(!on);
    layer_->setEnabled(!on);
  });
  figures_ = new QCheckBox(QStringLiteral("図形も変更する(&Z)"), this);
  figures_->setObjectName(QStringLiteral("1360"));
  grid->addWidget(figures_, r++, 0, 1, 2);
  auto* keypad = new QPushButton(QStringLiteral("数値ｷｰ(&K)..."), this);
  keypad->setObjectName(QStringLiteral("1265"));
  // Otherwise the button would become the default one when focused, and Enter would open the
  // keypad instead of pressing OK.
  keypad->setAutoDefault(false);
  grid->addWidget(keypad, r, 0);
  // The keypad fills the last focused of X, Y and angle.
  auto lastEdit = std::make_shared<QLineEdit*>(x_->lineEdit());
  // The target pointer is shared by these lambdas and the button's, because it must live on after
  // the constructor returns.
  for (QComboBox* c : {x_, y_, angle_})
    connect(c->lineEdit(), &QLineEdit::cursorPositionChanged, this,
            [lastEdit, c] { *lastEdit = c->lineEdit(); });
  // The button is enabled by the hook's state at construction; the click tests the hook again,
  // since calling an empty std::function would throw.
  keypad->setEnabled(static_cast<bool>(g_OpenKeypadForItem));
  connect(keypad, &QPushButton::clicked, this, [this, lastEdit] {
    if (g_OpenKeypadForItem) g_OpenKeypadForItem(*lastEdit, this, nullptr);
  });
  grid->addWidget(Buttons(this, true), r, 1, 1, 3);
}

// Needs m_rec, m_nIndex and m_bFigures set beforehand. The record passes through SubfigFormOf,
// which turns it into the texts and choices that accept later gathers in the same form type.
void CSubfigAddDlg::OnInitDialog() {
  const SubfigForm f = SubfigFormOf(m_rec);
  name_->setText(Q(f.name));
  scale_->setEditText(Q(f.scale));
  (f.enlarge ? enlarge_ : reduce_)->setChecked(true);
  (f.coordSystem == 1 ? survey_ : math_)->setChecked(true);
  x_->setEditText(Q(f.x));
  y_->setEditText(Q(f.y));
  angle_->setEditText(Q(f.angle));
  none_->setChecked(f.noSxfLayer);
  group_->setCurrentIndex(f.sxfGroup);
  layer_->setCurrentIndex(f.sxfLayer);
  // Set directly because toggled fires only on a change: a box that is already unchecked and stays
  // so would not update the two combos.
  group_->setEnabled(!f.noSxfLayer);
  layer_->setEnabled(!f.noSxfLayer);
  figures_->setChecked(m_bFigures);
  // A new record is edited under index 0 (see OnAdd), so the option to change figures too is open
  // just for indexes above 0.
  figures_->setEnabled(m_nIndex > 0);
}

// Gathers the controls into a form and lets CheckSubfigForm judge it against the document. On an
// error the dialog beeps, moves the focus and stays open with m_rec and m_bFigures unchanged; the
// caller sees new values only after success.
void CSubfigAddDlg::accept() {
  SubfigForm f;
  f.name = C(name_->text());
  f.scale = C(scale_->currentText().trimmed());
  f.enlarge = enlarge_->isChecked();
  f.coordSystem = survey_->isChecked() ? 1 : 0;
  f.x = C(x_->currentText().trimmed());
  f.y = C(y_->currentText().trimmed());
  f.angle = C(angle_->currentText().trimmed());
  f.noSxfLayer = none_->isChecked();
  f.sxfGroup = group_->currentIndex();
  f.sxfLayer = layer_->currentIndex();
  // The check works on a copy of the record, so a refused form cannot leave m_rec half changed.
  tagSUBFIG out = m_rec;
  const SubfigFormError e = CheckSubfigForm(doc_, f, m_nIndex, &out);
  if (e != SubfigFormError::None) {
    // The beep and message members, when set, replace the Qt beep and the modal warning box.
    if (beep) beep();
    else QApplication::beep();
    if (e == SubfigFormError::DuplicateName) {
      const QString text = QStringLiteral("同じ名称が既にあります。");
      if (message) message(text);
      else QMessageBox::warning(this, windowTitle(), text);
    }
    QWidget* focus = name_;
    // The error is mapped to a control id, the same number used as object name above. An id
    // without a case puts the focus on the name field.
    switch (SubfigFormErrorControl(e)) {
      case 1232:
        focus = scale_;
        break;
      case 1212:
        focus = x_;
        break;
      case 1213:
        focus = y_;
        break;
      case 1214:
        focus = angle_;
        break;
      default:
        break;
    }
    focus->setFocus();
    return;
  }
  m_rec = out;
  m_bFigures = figures_->isChecked();
  CBaseDialog::accept();
}

// ---- 636 "部分図の設定" ------------------------------------------------------------------------

namespace {

// One tool bar entry; a null text marks a separator, whose id is not used.
struct ToolDef {
  int id;
  const char* text;
};
constexpr ToolDef kTools[] = {
    {1747, "書込み部分図"}, {1748, "全表示/非表示"}, {0, nullptr},
    {1348, "追加"},         {1249, "編集"},          {1250, "削除"},
    {0, nullptr},           {1719, "部分図移動"},    {1720, "基準点のみ移動"},
    {1721, "属性変更"},
};

}  // namespace

CSubfigDlg::CSubfigDlg(CDrawDoc& doc, SubfigDialogModel& model, QWidget* parent)
    : CBaseDialog(636, parent), doc_(doc), model_(model) {
  setWindowTitle(QStringLiteral("部分図の設定"));
  auto* top = new QVBoxLayout(this);
  auto* head = new QHBoxLayout;
  auto* listLabel = new QLabel(QStringLiteral("一覧(&L):"), this);
  head->addWidget(listLabel);
  head->addStretch(1);
  tools_ = new QToolBar(this);
  tools_->setObjectName(QStringLiteral("268"));
  tools_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (const ToolDef& t : kTools) {
    if (!t.text) {
      tools_->addSeparator();
      continue;
    }
    QAction* a = tools_->addAction(QString::fromUtf8(t.text));
    a->setObjectName(QString::number(t.id));
    const int id = t.id;
    connect(a, &QAction::triggered, this, [this, id] {
      switch (id) {
        case 1747:
          OnWrite();
          break;
        case 1748:
          OnToggleAll();
          break;
        case 1348:
          OnAdd();
          break;
        case 1249:
          OnEdit();
          break;
        case 1250:
          OnDelete();
          break;
        default:
          // The three remaining ids give the move kinds by subtraction: 1719 becomes 1, 1720
          // becomes 2 and 1721 becomes 3. A new entry in kTools needs its own case above, or it
          // would land here with a meaningless kind.
          OnMove(id - 1718);
          break;
      }
    });
  }
  head->addWidget(tools_);
  top->addLayout(head);
  list_ = MakeList(this, {QString(), QStringLiteral("#"), QStringLiteral("名称"),
                          QStringLiteral("尺度"), QStringLiteral("座標系"), QStringLiteral("角度"),
                          QStringLiteral("図形")});
  list_->setMinimumSize(560, 260);
  // The label stands above the tool bar's row: Alt+L reaches the list below.
  listLabel->setBuddy(list_);
  const int widths[] = {22, 32, 200, 70, 60, 40, 40};
  for (int c = 0; c < 7; ++c) list_->setColumnWidth(c, widths[c]);
  // The name column takes the width the others leave, so its 200 in the table above does not fix
  // its size.
  list_->header()->setSectionResizeMode(2, QHeaderView::Stretch);
  connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
    RowClick(list_->indexOfTopLevelItem(item), column);
  });
  connect(list_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int) { RowDoubleClick(list_->indexOfTopLevelItem(item)); });
  connect(list_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // itemAt returns null over the empty part of the list, and such a right click is ignored.
    if (QTreeWidgetItem* item = list_->itemAt(p)) RowRightClick(list_->indexOfTopLevelItem(item));
  });
  top->addWidget(list_);
  auto* bottom = new QHBoxLayout;
  confirm_ = new QCheckBox(QStringLiteral("部分図を確認表示する(&V)"), this);
  confirm_->setObjectName(QStringLiteral("1297"));
  // The check is written to the model at once, not on OK, so closing the dialog another way does
  // not undo it.
  connect(confirm_, &QCheckBox::toggled, this, [this](bool on) { model_.confirmView = on; });
  bottom->addWidget(confirm_);
  bottom->addStretch(1);
  bottom->addWidget(Buttons(this, false));
  top->addLayout(bottom);
  // The default editor runs the form on copies and writes back after OK. It is a replaceable
  // member, and an editor put in its place must return false to make the callers drop the edit.
  editRecord = [this](tagSUBFIG& rec, int index, bool& figures) {
    CSubfigAddDlg dlg(doc_, this);
    dlg.m_rec = rec;
    dlg.m_nIndex = index;
    dlg.m_bFigures = figures;
    if (dlg.DoModal() != QDialog::Accepted) return false;
    rec = dlg.m_rec;
    figures = dlg.m_bFigures;
    return true;
  };
  Refill();
}

// splitDisplay is set after construction, so it is first looked at here; the confirming view
// cannot be chosen while the split display is on.
void CSubfigDlg::OnInitDialog() {
  confirm_->setEnabled(!splitDisplay);
  Refill();
}

// Finds an action by the id stored as its object name, and returns null for an id that is not on
// the tool bar.
QAction* CSubfigDlg::Action(int id) const {
  return tools_->findChild<QAction*>(QString::number(id));
}

// Rebuilds the list from the model after a command. Clearing deletes the items, so a
// QTreeWidgetItem pointer must not be kept across a call; the handlers turn it into a row number
// first. Row numbers serve as record indexes (OnEdit uses one on m_Subfigs), so rows must stay in
// record order with none left out.
void CSubfigDlg::Refill() {
  const std::vector<SubfigRow> rows = model_.Rows();
  list_->clear();
  for (const SubfigRow& r : rows) {
    auto* item = new QTreeWidgetItem(list_);
    item->setIcon(0, RowImage(r.image));
    item->setText(1, Q(r.number));
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(2, Q(r.name));
    item->setText(3, Q(r.scale));
    item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(4, Q(r.coord));
    item->setTextAlignment(4, Qt::AlignCenter);
    item->setText(5, Q(r.angle));
    item->setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(6, Q(r.used));
    item->setTextAlignment(6, Qt::AlignCenter);
  }
  // The selection lives in the model and survives the rebuild; the buttons are updated after it
  // because they depend on the model's state.
  SelectRow(list_, model_.selected);
  UpdateButtons();
}

// Adding (1348) and toggling all (1748) are not set here and so stay enabled. Moving just the base
// point (1720) follows the same condition as editing.
void CSubfigDlg::UpdateButtons() {
  auto set = [this](int id, bool on) {
    if (QAction* a = Action(id)) a->setEnabled(on);
  };
  set(1747, model_.CanMakeWrite());
  set(1249, model_.CanEdit());
  set(1720, model_.CanEdit());
  set(1250, model_.CanDelete());
  set(1719, model_.CanMove());
  set(1721, model_.CanAttributes());
}

// The model decides from the column what the click means, and the refill shows the result.
void CSubfigDlg::RowClick(int row, int column) {
  model_.Click(row, column);
  Refill();
}

// A right click is a shortcut: it selects the row and makes it the write target in one step.
void CSubfigDlg::RowRightClick(int row) {
  model_.selected = row;
  OnWrite();
}

void CSubfigDlg::RowDoubleClick(int row) {
  model_.selected = row;
  OnEdit();
}

void CSubfigDlg::OnWrite() {
  model_.MakeWrite(model_.selected);
  Refill();
}

void CSubfigDlg::OnToggleAll() {
  model_.ToggleAll();
  Refill();
}

void CSubfigDlg::OnAdd() {
  // The new record starts at the paper corner when that hook is set, otherwise at the origin.
  // Nothing reaches the model until the editor has accepted it.
  tagSUBFIG rec = NewSubfigRecord(doc_, paperCorner ? paperCorner() : tagBPOINT{0, 0});
  bool figures = false;
  if (!editRecord || !editRecord(rec, 0, figures)) return;
  model_.Add(rec);
  Refill();
}

void CSubfigDlg::OnEdit() {
  const int row = model_.selected;
  // A double click comes here without passing the tool button, so its disabled state gives no
  // protection and the condition is tested again, before the row is used as an index.
  if (!model_.CanEdit()) return;
  tagSUBFIG rec = doc_.m_Subfigs[row];
  bool figures = figuresOption;
  if (!editRecord || !editRecord(rec, row, figures)) return;
  // The figures choice is remembered for the next edit once the form was accepted, even if the
  // model then does not end the dialog.
  figuresOption = figures;
  // True from Edit closes the whole settings dialog as accepted; false keeps it open with the list
  // refreshed.
  if (model_.Edit(row, rec, figures)) {
    CBaseDialog::accept();
    return;
  }
  Refill();
}

void CSubfigDlg::OnDelete() {
  model_.Delete(model_.selected);
  Refill();
}

void CSubfigDlg::OnMove(int kind) {
  // The dialog closes as accepted only if the model takes the move; otherwise it stays open
  // unchanged.
  if (model_.EndWithMove(kind)) CBaseDialog::accept();
}

// ---- 675 "書込み部分図" ------------------------------------------------------------------------

CSubfigSelDlg::CSubfigSelDlg(CDrawDoc& doc, bool keepWriteLayer, QWidget* parent)
    : CBaseDialog(675, parent), doc_(doc), keepWriteLayer_(keepWriteLayer) {
  // This dialog has no buttons: a click on a row chooses it and closes, while a click on the icon
  // column only switches its display.
  setWindowTitle(QStringLiteral("書込み部分図"));
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(2, 2, 2, 2);
  list_ = MakeList(this, {QString(), QStringLiteral("#"), QStringLiteral("名称")});
  list_->setColumnWidth(0, 22);
  list_->setColumnWidth(1, 32);
  list_->header()->setSectionResizeMode(2, QHeaderView::Stretch);
  list_->setMinimumSize(240, 200);
  connect(list_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
    RowClick(list_->indexOfTopLevelItem(item), column);
  });
  top->addWidget(list_);
  Refill();
}

void CSubfigSelDlg::Refill() {
  list_->clear();
  const std::vector<SubfigRow> rows = SubfigRows(doc_);
  for (const SubfigRow& r : rows) {
    auto* item = new QTreeWidgetItem(list_);
    item->setIcon(0, RowImage(r.image));
    item->setText(1, Q(r.number));
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(2, Q(r.name));
  }
  // The document's current partial drawing is highlighted; this relies on the row position being
  // the record index.
  SelectRow(list_, doc_.m_nCurSubfig);
}

void CSubfigSelDlg::RowClick(int row, int column) {
  // Rows of records that are not live are listed but cannot be chosen or switched.
  if (!SubfigIsLive(doc_, row)) return;
  if (column == 0) {
    // The flag is set when a toggle took effect and is not reset, so a later cancel still reports
    // that the display changed.
    if (ToggleSubfigShown(doc_, row, keepWriteLayer_)) m_bChanged = true;
    Refill();
    return;
  }
  m_nChosen = row;
  accept();
}

// ---- 711 "部分図一覧" -------------------------------------------------------------------------

CSubfigListDlg::CSubfigListDlg(CDrawDoc& doc, QWidget* parent)
    : CBaseDialog(711, parent), doc_(doc) {
  setWindowTitle(QStringLiteral("部分図一覧"));
  auto* top = new QVBoxLayout(this);
  list_ = MakeList(this, {QStringLiteral("#"), QStringLiteral("名称"), QStringLiteral("尺度"),
                          QStringLiteral("座標系"), QStringLiteral("角度"),
                          QStringLiteral("基準点")});
  const int widths[] = {30, 120, 70, 60, 40, 80};
  for (int c = 0; c < 6; ++c) list_->setColumnWidth(c, widths[c]);
  list_->setMinimumSize(420, 200);
  for (const SubfigRow& r : SubfigRows(doc_)) {
    // Skipping records breaks the match of row and index, so the index is stored in the item. With
    // records 0, 1 and 3 live, the third row carries 3.
    if (!r.live) continue;
    auto* item = new QTreeWidgetItem(list_);
    item->setData(0, Qt::UserRole, r.index);
    item->setText(0, QString::number(r.index));
    item->setText(1, Q(r.name));
    item->setText(2, Q(r.scale));
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(3, Q(r.coord));
    item->setTextAlignment(3, Qt::AlignCenter);
    item->setText(4, Q(r.angle));
    item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(5, Q(r.base));
    item->setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
  }
  // Preselecting the first row lets OK work at once; with no live record there is no current item,
  // and accept refuses.
  if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
  top->addWidget(list_);
  top->addWidget(Buttons(this, true));
}

// Without a current item it beeps and stays open; otherwise the index comes from the item's stored
// data, not from its row.
void CSubfigListDlg::accept() {
  QTreeWidgetItem* item = list_->currentItem();
  if (!item) {
    QApplication::beep();
    return;
  }
  m_nIndex = item->data(0, Qt::UserRole).toInt();
  CBaseDialog::accept();
}

// ---- 644 "縮尺" ------------------------------------------------------------------------------

CScale1Dlg::CScale1Dlg(CDrawDoc& doc, QWidget* parent) : CBaseDialog(644, parent), doc_(doc) {
  setWindowTitle(QStringLiteral("縮尺"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("尺度(&S):"), this), 0, 0);
  scale_ = EditCombo(this, "1232");
  ComboAddScaleList(scale_);
  // The edit line starts empty, whatever filling the list left in it.
  scale_->setEditText(QString());
  grid->addWidget(scale_, 0, 1);
  reduce_ = new QRadioButton(QStringLiteral("縮尺(&A)"), this);
  reduce_->setObjectName(QStringLiteral("1276"));
  enlarge_ = new QRadioButton(QStringLiteral("倍尺(&B)"), this);
  enlarge_->setObjectName(QStringLiteral("1120"));
  reduce_->setChecked(true);
  grid->addWidget(reduce_, 1, 0);
  grid->addWidget(enlarge_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("部分図(&B):"), this), 2, 0);
  assign_ = new QComboBox(this);
  assign_->setObjectName(QStringLiteral("1676"));
  assign_->addItems({QStringLiteral("割付けない"), QStringLiteral("既存に割付ける"),
                     QStringLiteral("新規に割付ける")});
  grid->addWidget(assign_, 2, 1);
  // activated reports choices by the user only, so OnAssign can set the combo back to its first
  // item without calling itself again.
  connect(assign_, &QComboBox::activated, this, [this](int item) { OnAssign(item); });
  grid->addWidget(Buttons(this, true), 3, 0, 1, 2);
  // Both choosers are replaceable members whose defaults open the list and the form; on cancel
  // they return false and leave their argument alone.
  chooseExisting = [this](int& index) {
    CSubfigListDlg dlg(doc_, this);
    if (dlg.DoModal() != QDialog::Accepted) return false;
    index = dlg.m_nIndex;
    return true;
  };
  makeNew = [this](tagSUBFIG& rec) {
    CSubfigAddDlg dlg(doc_, this);
    dlg.m_rec = rec;
    if (dlg.DoModal() != QDialog::Accepted) return false;
    rec = dlg.m_rec;
    return true;
  };
}


// Item 1 takes an existing partial drawing and item 2 creates one; success closes the dialog right
// away without OK. A cancel or failure returns the combo to "割付けない" and keeps the dialog open.
void CScale1Dlg::OnAssign(int item) {
  if (item == 0) return;
  int index = -1;
  bool ok = false;
  if (item == 1) {
    ok = chooseExisting && chooseExisting(index) && SubfigIsLive(doc_, index);
  } else {
    tagSUBFIG rec = NewSubfigRecord(doc_, m_ptBase);
    rec.angle = m_dAxisAngle;
    // The two numberings differ: coordinate system 1 is stored as mode 2, and any other value as
    // mode 1.
    rec.coordMode = static_cast<std::uint8_t>(m_nCoordSystem == 1 ? 2 : 1);
    double typed = 0;
    // The scale typed so far is carried into the new record if it parses; otherwise the record
    // keeps the scale it was created with.
    if (ParseSubfigScale(C(scale_->currentText().trimmed()), enlarge_->isChecked(), &typed)) rec.scale = typed;
    if (makeNew && makeNew(rec)) {
      index = StoreNewSubfig(doc_, rec);
      // A negative index from StoreNewSubfig means the record was not stored, and is treated like
      // a cancel.
      ok = index >= 0;
    }
  }
  if (!ok) {
    assign_->setCurrentIndex(0);
    return;
  }
  m_nSubfig = index;
  // The scale is taken from the chosen record, as it may differ from the typed text. The base
  // class is called because this class's accept would parse the text again and reset m_nSubfig to
  // -1.
  m_dScale = doc_.m_Subfigs[index].scale;
  CBaseDialog::accept();
}

// OK without an assignment: the typed scale must parse, and -1 tells the caller that no partial
// drawing belongs to the area.
void CScale1Dlg::accept() {
  double v = 0;
  if (!ParseSubfigScale(C(scale_->currentText().trimmed()), enlarge_->isChecked(), &v)) {
    if (beep) beep();
    else QApplication::beep();
    scale_->setFocus();
    return;
  }
  m_dScale = v;
  m_nSubfig = -1;
  CBaseDialog::accept();
}

// ---- installation ----------------------------------------------------------------------------

void InstallSubfigDialogs(DrawSession& session, int* figuresOption, QWidget* parent) {
  SubfigHooks& h = session.subfigCommands->Hooks();
  // The hooks keep pointers to the session, the option and the parent, so all three must outlive
  // them.
  DrawSession* s = &session;
  h.runSettingsDialog = [s, figuresOption, parent](SubfigDialogModel& model) {
    CSubfigDlg dlg(s->doc, model, parent);
    // The option is an int that may be null: null counts as off, and any nonzero value as on. It
    // is written back as 0 or 1 after the run, however the dialog was closed.
    dlg.figuresOption = figuresOption && *figuresOption != 0;
    dlg.splitDisplay = s->engine.Host().IsSplitDisplayOn();
    dlg.paperCorner = [s] { return s->PaperRect().p1; };
    // The dialog opens where it was last left (for the run of the program).
    static QPoint remembered;
    static bool moved = false;
    if (moved) dlg.move(remembered);
    // finished is emitted while the dialog still exists, so its position can be read; the static
    // variables need no capture.
    QObject::connect(&dlg, &QDialog::finished, &dlg, [&dlg] {
      remembered = dlg.pos();
      moved = true;
    });
    dlg.DoModal();
    if (figuresOption) *figuresOption = dlg.figuresOption ? 1 : 0;
  };
  h.runSelectDialog = [s, parent](bool* shownChanged) {
    CSubfigSelDlg dlg(s->doc, s->layers.options.keepWriteLayer, parent);
    const int r = dlg.DoModal();
    // Reported before the result is looked at, because the display can have been switched even
    // when no row was chosen and -1 is returned.
    if (shownChanged) *shownChanged = dlg.m_bChanged;
    return r == QDialog::Accepted ? dlg.m_nChosen : -1;
  };
  h.runScaleDialog = [s, parent](ScaleAreaDlgData& data) {
    CScale1Dlg dlg(s->doc, parent);
    dlg.m_dAxisAngle = data.axisAngle;
    dlg.m_nCoordSystem = data.coordSystem;
    // The paper corner becomes the base point of a partial drawing created from this dialog.
    dlg.m_ptBase = s->PaperRect().p1;
    // 2 means cancelled and leaves data as it was; 1 means the scale and the partial drawing's
    // index, or -1 for none, were stored.
    if (dlg.DoModal() != QDialog::Accepted) return 2;
    data.scale = dlg.m_dScale;
    data.subfig = dlg.m_nSubfig;
    return 1;
  };
}

}  // namespace tv
