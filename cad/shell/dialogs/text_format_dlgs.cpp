/*
 * Shows and edits a drawing's text formats and general text settings. The format page drives a
 * model over the document: a button handler checks the model, runs a small dialog, applies the
 * result and refills the list. The settings page instead holds its input in widgets until Leave
 * checks it and copies it to the caller's values. Both sit in one sheet, whose accept calls Leave
 * first, and RunTextSettingsSheet then reports what changed. The install function ties this to the
 * session: it loads settings before the sheet runs and stores them afterwards.
 */
#include "cad/engine/number_parse.h"
#include "cad/shell/dialogs/text_format_dlgs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <memory>

#include "cad/engine/engine_host.h"
#include "cad/engine/number_input.h"
#include "cad/formats/template_file.h"
#include "cad/res/ids/command_ids.h"
#include "cad/res/res.h"
#include "cad/session/draw_session.h"
#include "cad/shell/dialogs/coord_file_dlg.h"
#include "cad/shell/dialogs/file_dialogs.h"
#include "cad/shell/dialogs/number_keypad.h"
#include "platform/cp932.h"
#include "common/geometry/numfmt.h"

namespace tv {

namespace {

QString U(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Font face names and combo history strings are CP932 and come through here; the model's row texts
// and questions go straight to U as UTF-8. Mixing the two garbles Japanese text.
QString FromCp932(const char* s) { return U(cw::Cp932ToUtf8(s)); }

QString G(double v) { return QString::fromStdString(NumToStringG(v)); }

// A decimal number as every numeric input takes it (no exponents, no
// "inf" or "nan"), within the inputs' common range.
bool ParseNumber(const QString& text, double* out) {
  // Only a result of 1 counts as a number; any other result makes the callers beep and keep their
  // window open.
  return NumParseSigned(cw::Utf8ToCp932(text.trimmed().toStdString()).c_str(), out) == 1;
}

}  // namespace

// ---- add and edit dialog ------------------------------------------------------------------

CFormatAddDlg::CFormatAddDlg(const TextFormatValues& values, bool adding, QWidget* parent)
    : CBaseDialog(425, parent), values_(values) {
  setWindowTitle(QStringLiteral("文字属性"));
  auto* grid = new QGridLayout;
  height_ = new QLineEdit(G(values.height));
  width_ = new QLineEdit(G(values.width));
  spacing_ = new QLineEdit(G(values.spacing));
  // The order height, width, spacing is repeated in accept, where the index of a bad field selects
  // the edit to focus.
  const struct {
    const char* label;
    QLineEdit* edit;
  } rows[] = {{"高さ(&H):", height_}, {"幅(&W):", width_}, {"間隔(&S):", spacing_}};
  int r = 0;
  for (const auto& row : rows) {
    auto* l = new QLabel(QString::fromUtf8(row.label));
    l->setBuddy(row.edit);
    grid->addWidget(l, r, 0);
    grid->addWidget(row.edit, r, 1);
    // The filter feeds both the keypad button, which needs the last focused field, and the copying
    // between height and width.
    row.edit->installEventFilter(this);
    ++r;
  }
  grid->addWidget(new QLabel(QStringLiteral("単位:mm")), r++, 1);
  auto* horizontal = new QRadioButton(QStringLiteral("横書(&Y)"));
  vertical_ = new QRadioButton(QStringLiteral("縦書(&T)"));
  (values.vertical ? vertical_ : horizontal)->setChecked(true);
  auto* dirs = new QHBoxLayout;
  dirs->addWidget(horizontal);
  dirs->addWidget(vertical_);
  font_ = new QPushButton(FromCp932(values.font.lfFaceName));
  connect(font_, &QPushButton::clicked, this, [this] { ChooseFont(); });
  allFonts_ = new QCheckBox(QStringLiteral("すべての字体を変更する(&A)"));
  // A new format has no "all fonts" choice. AllFonts also tests the enabled state, so it gives
  // false while adding.
  allFonts_->setEnabled(!adding);
  auto* keypad = new QPushButton(QStringLiteral("数値ｷｰ(&K)..."));
  // Clicking the button can move the focus off the field, so the target is the edit remembered by
  // eventFilter. Until one has had the focus, the click does nothing.
  connect(keypad, &QPushButton::clicked, this, [this] {
    if (lastFocus_) OpenKeypadForEdit(lastFocus_, this);
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &CFormatAddDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CFormatAddDlg::reject);
  auto* v = new QVBoxLayout(this);
  v->addLayout(grid);
  v->addLayout(dirs);
  v->addWidget(font_);
  v->addWidget(allFonts_);
  v->addWidget(keypad);
  v->addWidget(buttons);
}

bool CFormatAddDlg::AllFonts() const { return allFonts_->isEnabled() && allFonts_->isChecked(); }

bool CFormatAddDlg::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::FocusIn) {
    auto* edit = qobject_cast<QLineEdit*>(o);
    if (edit) lastFocus_ = edit;
    // A height or width of "0" takes the other field's text.
    QLineEdit* other = edit == height_ ? width_ : edit == width_ ? height_ : nullptr;
    // With height "3.5" and width "0", entering the width field fills in "3.5". If both read "0",
    // nothing is copied, and spacing has no partner field, so its zero stays.
    if (other && edit->text().trimmed() == QLatin1String("0") &&
        other->text().trimmed() != QLatin1String("0"))
      edit->setText(other->text());
  }
  return CBaseDialog::eventFilter(o, e);
}

// Writes the chosen font into the dialog's own copy of the values at once. The caller sees it only
// if the dialog is then accepted, since runAddDlg reads Values after OK. Font members other than
// face, weight, italic, underline and strikeout keep their earlier contents.
void CFormatAddDlg::ChooseFont() {
  QFont start(FromCp932(values_.font.lfFaceName));
  start.setItalic(values_.font.lfItalic != 0);
  start.setUnderline(values_.font.lfUnderline != 0);
  start.setStrikeOut(values_.font.lfStrikeOut != 0);
  if (values_.font.lfWeight >= 700) start.setBold(true);
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, start, this, QStringLiteral("フォント"));
  if (!ok) return;
  const std::string face = cw::Utf8ToCp932(f.family().toStdString());
  // Clearing the whole array and copying at most its size less one leaves a zero in the last byte,
  // so the name stays terminated even when the face name is too long and gets cut.
  std::memset(values_.font.lfFaceName, 0, sizeof values_.font.lfFaceName);
  std::strncpy(values_.font.lfFaceName, face.c_str(), sizeof values_.font.lfFaceName - 1);
  // Weights are reduced to two steps: a format of weight 900 opens as bold and, if left bold,
  // comes back as 700.
  values_.font.lfWeight = f.bold() ? 700 : 400;
  values_.font.lfItalic = f.italic() ? 1 : 0;
  values_.font.lfUnderline = f.underline() ? 1 : 0;
  values_.font.lfStrikeOut = f.strikeOut() ? 1 : 0;
  font_->setText(f.family());
}

// Parses into a copy and replaces values_ only when all three fields have passed, so a refused OK
// changes nothing. The first bad field gets the focus and the dialog stays open.
void CFormatAddDlg::accept() {
  TextFormatValues v = values_;
  QLineEdit* edits[] = {height_, width_, spacing_};
  double* fields[] = {&v.height, &v.width, &v.spacing};
  for (int i = 0; i < 3; ++i)
    if (!ParseNumber(edits[i]->text(), fields[i])) {
      QApplication::beep();
      edits[i]->setFocus();
      return;
    }
  // A negative result means that no field is bad; otherwise it is an index into edits, with 0 for
  // height, 1 for width and 2 for spacing.
  const int bad = TextFormatValuesBadField(v);
  if (bad >= 0) {
    QApplication::beep();
    edits[bad]->setFocus();
    return;
  }
  v.vertical = vertical_->isChecked();
  values_ = v;
  CBaseDialog::accept();
}

// ---- move dialog --------------------------------------------------------------------------

CFormatMoveDlg::CFormatMoveDlg(const TextFormatPage& page, QWidget* parent)
    : CBaseDialog(700, parent), page_(page) {
  setWindowTitle(QStringLiteral("文字属性の移動"));
  targets_ = new QComboBox;
  // The combo shows numbers counted from one, while the item data holds the index counted from
  // zero: the entry "5" carries 4, and that is what Chosen puts into dest_.
  for (int n : page.MoveTargets()) targets_->addItem(QString::number(n), n - 1);
  // The first item added became current by itself. Resetting to -1 makes the user choose a target,
  // and OK stays disabled until then. The signal is connected further down, so this reset does not
  // reach Chosen.
  targets_->setCurrentIndex(-1);
  auto* label = new QLabel(QStringLiteral("移動先(&N):"));
  label->setBuddy(targets_);
  use_ = new QLabel;
  sizes_ = new QLabel;
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setEnabled(false);
  connect(buttons, &QDialogButtonBox::accepted, this, &CFormatMoveDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CFormatMoveDlg::reject);
  connect(targets_, &QComboBox::currentIndexChanged, this, [this](int row) { Chosen(row); });
  auto* v = new QVBoxLayout(this);
  auto* h = new QHBoxLayout;
  h->addWidget(label);
  h->addWidget(targets_);
  v->addLayout(h);
  v->addWidget(use_);
  v->addWidget(sizes_);
  v->addWidget(buttons);
}

// Row -1 means no choice: the destination becomes -1, OK is disabled and both description labels
// are emptied.
void CFormatMoveDlg::Chosen(int row) {
  dest_ = row < 0 ? -1 : targets_->itemData(row).toInt();
  ok_->setEnabled(dest_ >= 0);
  use_->setText(dest_ >= 0 ? U(page_.MoveTargetUse(dest_)) : QString());
  sizes_->setText(dest_ >= 0 ? U(page_.MoveTargetSizes(dest_)) : QString());
}

// ---- format page --------------------------------------------------------------------------

CFormatPage::CFormatPage(CDrawDoc& doc, bool moveAndInsert, TextSheetContext& ctx, QWidget* parent)
    : CBasePropertyPage(422, 0, parent), model_(doc), ctx_(ctx) {
  setWindowTitle(QStringLiteral("文字属性"));
  list_ = new QTreeWidget;
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setColumnCount(7);
  list_->setHeaderLabels({QStringLiteral("#"), QStringLiteral("高さ"), QStringLiteral("幅"),
                          QStringLiteral("間隔"), QStringLiteral("方向"), QStringLiteral("字体"),
                          QStringLiteral("数")});
  // Six widths serve seven columns, because the last one stretches over the remaining space.
  const int widths[] = {26, 40, 40, 40, 36, 98};
  for (int c = 0; c < 6; ++c) list_->setColumnWidth(c, widths[c]);
  list_->header()->setStretchLastSection(true);
  list_->setMinimumWidth(460);
  auto* label = new QLabel(QStringLiteral("一覧(&L):"));
  label->setBuddy(list_);
  add_ = new QPushButton(QStringLiteral("追加(&A)..."));
  edit_ = new QPushButton(QStringLiteral("編集(&E)..."));
  delete_ = new QPushButton(QStringLiteral("削除(&D)"));
  unused_ = new QPushButton(QStringLiteral("未使用(&U)"));
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(add_);
  buttons->addWidget(edit_);
  buttons->addWidget(delete_);
  buttons->addWidget(unused_);
  // Without this option the move and insert buttons are not created, which is why UpdateButtons
  // tests both pointers before using them.
  if (moveAndInsert) {
    move_ = new QPushButton(QStringLiteral("移動(&M)..."));
    insert_button_ = new QPushButton(QStringLiteral("挿入(&I)..."));
    buttons->addWidget(move_);
    buttons->addWidget(insert_button_);
    connect(move_, &QPushButton::clicked, this, [this] { OnMove(); });
    connect(insert_button_, &QPushButton::clicked, this, [this] {
      // The request is only noted here; RunTextSettingsSheet passes it on to its caller once the
      // sheet has closed.
      insert_ = true;
      emit closeSheet(true);
    });
  }
  buttons->addStretch();
  connect(add_, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(edit_, &QPushButton::clicked, this, [this] { OnEdit(); });
  connect(delete_, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(unused_, &QPushButton::clicked, this, [this] { OnUnused(); });
  connect(list_, &QTreeWidget::currentItemChanged, this, [this] {
    // Clearing and filling the list can change the current item. Without this guard the model's
    // selection would be overwritten halfway through Refill, which still needs it to restore the
    // current row.
    if (filling_) return;
    model_.Select(list_->indexOfTopLevelItem(list_->currentItem()));
    UpdateButtons();
  });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    model_.Select(list_->indexOfTopLevelItem(item));
    emit closeSheet(false);
  });
  auto* left = new QVBoxLayout;
  left->addWidget(label);
  left->addWidget(list_);
  auto* h = new QHBoxLayout(this);
  h->addLayout(left, 1);
  h->addLayout(buttons);

  // The handlers call the dialogs through these function members, so another function can be put
  // in their place. v is changed only on OK, and allFonts may be null, as OnAdd passes it.
  runAddDlg = [this](TextFormatValues& v, bool adding, bool* allFonts) {
    CFormatAddDlg dlg(v, adding, this);
    if (dlg.DoModal() != QDialog::Accepted) return false;
    v = dlg.Values();
    if (allFonts) *allFonts = dlg.AllFonts();
    return true;
  };
  runMoveDlg = [this] {
    CFormatMoveDlg dlg(model_, this);
    return dlg.DoModal() == QDialog::Accepted ? dlg.Destination() : -1;
  };
  // The model must be opened first, since Refill takes the rows and the selection from it.
  model_.Open(ctx.initialFormat);
  Refill();
}

// Rebuilds all rows from the model and is called after each change to it. The model, not the list
// widget, holds the true selection.
void CFormatPage::Refill() {
  filling_ = true;
  list_->clear();
  for (int i = 0; i < model_.Count(); ++i) {
    const std::vector<std::string> cells = model_.Row(i);
    auto* item = new QTreeWidgetItem;
    for (int c = 0; c < 7; ++c) {
      // Each model row must supply at least seven cells, in the order of the header labels. Column
      // 5, the font name, is aligned left and the others right.
      item->setText(c, U(cells[static_cast<std::size_t>(c)]));
      item->setTextAlignment(c, (c == 5 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    }
    list_->addTopLevelItem(item);
  }
  filling_ = false;
  // The guard is already off, so selecting the item runs the normal handler and selects the same
  // index in the model again. A selection outside the list gives a null item and is skipped, hence
  // the separate UpdateButtons call below.
  if (QTreeWidgetItem* item = list_->topLevelItem(model_.Selection())) list_->setCurrentItem(item);
  UpdateButtons();
}

void CFormatPage::UpdateButtons() {
  add_->setEnabled(model_.CanAdd());
  edit_->setEnabled(model_.CanEdit());
  delete_->setEnabled(model_.CanDelete());
  unused_->setEnabled(model_.CanRemoveUnused());
  if (move_) move_->setEnabled(model_.CanMove());
  if (insert_button_) insert_button_->setEnabled(model_.CanInsert());
}

void CFormatPage::OnAdd() {
  if (!model_.CanAdd()) return;
  TextFormatValues v;
  // Starting both sizes at zero lets the dialog's focus rule help: after typing a height, moving
  // to the width field copies it there.
  v.height = 0;
  v.width = 0;
  v.font = model_.DefaultFont();
  if (!runAddDlg || !runAddDlg(v, true, nullptr)) return;
  model_.Add(v);
  Refill();
}

void CFormatPage::OnEdit() {
  const tagTEXTFORMAT* f = model_.Selected();
  if (!f) return;
  // The values are copied before the dialog runs, so cancelling leaves the format untouched. On
  // OK, all tells the model whether "change all fonts" was ticked.
  TextFormatValues v = TextFormatValuesOf(*f);
  bool all = false;
  if (!runAddDlg || !runAddDlg(v, false, &all)) return;
  model_.Edit(v, all);
  Refill();
}

void CFormatPage::OnDelete() {
  if (!model_.CanDelete()) return;
  model_.Delete();
  Refill();
}

void CFormatPage::OnUnused() {
  if (!model_.CanRemoveUnused()) return;
  model_.RemoveUnused();
  Refill();
}

// Moves the selected format to the zero-based index from runMoveDlg, where a negative value means
// cancelled. The model may put a question through ask, which goes to the context's own function if
// set and else to a message box. The list is rebuilt only if Move reports success.
void CFormatPage::OnMove() {
  if (!model_.CanMove() || !runMoveDlg) return;
  const int to = runMoveDlg();
  if (to < 0) return;
  auto ask = [this](const std::string& q) {
    if (ctx_.ask) return ctx_.ask(U(q));
    return QMessageBox::question(this, QStringLiteral("Tevara7"), U(q)) == QMessageBox::Yes;
  };
  if (model_.Move(to, ask)) Refill();
}

// ---- text settings page -------------------------------------------------------------------

CTextInfoPage::CTextInfoPage(TextInfoValues& values, QWidget* parent)
    : CBasePropertyPage(424, 0, parent), values_(values) {
  setWindowTitle(QStringLiteral("文字情報"));
  angle_ = new QComboBox;
  spacing_ = new QComboBox;
  for (QComboBox* c : {angle_, spacing_}) {
    c->setEditable(true);
    c->setCompleter(nullptr);
  }
  // The lists are filled before the edit texts are set, because the first item added would
  // otherwise replace the current value.
  FillAngleCombo([this](const std::string& t) { angle_->addItem(FromCp932(t.c_str())); });
  FillMmCombo([this](const std::string& t) { spacing_->addItem(FromCp932(t.c_str())); });
  angle_->setEditText(G(values.angle));
  spacing_->setEditText(G(values.lineSpacing));
  auto* form = new QGridLayout;
  auto* la = new QLabel(QStringLiteral("角度(&A):"));
  la->setBuddy(angle_);
  auto* ls = new QLabel(QStringLiteral("行間(&G):"));
  ls->setBuddy(spacing_);
  form->addWidget(la, 0, 0);
  form->addWidget(angle_, 0, 1);
  form->addWidget(ls, 1, 0);
  form->addWidget(spacing_, 1, 1);
  auto* group = new QGroupBox(QStringLiteral("原点"));
  auto* g = new QGridLayout(group);
  origin_ = new QButtonGroup(this);
  // Button ids run row by row through the 3 by 3 grid: id 5 sits in row 1, column 2, counting from
  // zero. An origin outside 0 to 8 finds no button and leaves all unchecked, which Leave stores as
  // 0.
  for (int i = 0; i < 9; ++i) {
    auto* b = new QRadioButton;
    origin_->addButton(b, i);
    g->addWidget(b, i / 3, i % 3);
  }
  if (QAbstractButton* b = origin_->button(values.origin)) b->setChecked(true);
  halve_ = new QCheckBox(QStringLiteral("半角文字の間隔を1/2にする(&H)"));
  syllabary_ = new QCheckBox(QStringLiteral("単語を50音順に表示する(&S)"));
  adjust_ = new QCheckBox(QStringLiteral("移動・ｺﾋﾟｰ等で文字の角度を調整する(&J)"));
  halve_->setChecked(values.halveHalfWidthSpacing);
  syllabary_->setChecked(values.syllabaryOrder);
  adjust_->setChecked(values.adjustAngleOnMove);
  auto* keypad = new QPushButton(QStringLiteral("数値ｷｰ(&K)..."));
  connect(keypad, &QPushButton::clicked, this, [this] {
    QComboBox* c = spacing_->hasFocus() || spacing_->lineEdit()->hasFocus() ? spacing_ : angle_;
    if (auto* d = qobject_cast<QDialog*>(window())) OpenKeypadForEdit(c->lineEdit(), d);
  });
  auto* v = new QVBoxLayout(this);
  v->addLayout(form);
  v->addWidget(group);
  v->addWidget(halve_);
  v->addWidget(syllabary_);
  v->addWidget(adjust_);
  v->addWidget(keypad);
  v->addStretch();
}

// Checks both numbers before storing either, so a refusal leaves the caller's values and the input
// histories alone. The angle must lie strictly between -360 and 360: 359.5 passes and 360 is
// refused. A false result keeps the sheet open.
bool CTextInfoPage::Leave() {
  double angle = 0, spacing = 0;
  if (!ParseNumber(angle_->currentText(), &angle) || !(angle > -360 && angle < 360)) {
    QApplication::beep();
    angle_->setFocus();
    return false;
  }
  if (!ParseNumber(spacing_->currentText(), &spacing)) {
    QApplication::beep();
    spacing_->setFocus();
    return false;
  }
  values_.angle = angle;
  values_.lineSpacing = spacing;
  AddAngleHistory(angle);
  AddMmHistory(spacing);
  values_.origin = origin_->checkedId() < 0 ? 0 : origin_->checkedId();
  values_.halveHalfWidthSpacing = halve_->isChecked();
  values_.syllabaryOrder = syllabary_->isChecked();
  values_.adjustAngleOnMove = adjust_->isChecked();
  return true;
}

// ---- the sheet ----------------------------------------------------------------------------

namespace {

// Holds the format page and, unless the mode is FormatOnly or the context has no info, the
// settings page. The insert button and a double click in the list close it through accept too, so
// they also have to pass Leave.
class CTextSettingsSheet : public CBasePropertySheet {
 public:
  CTextSettingsSheet(CDrawDoc& doc, TextSheetMode mode, TextSheetContext& ctx, QWidget* parent)
      : CBasePropertySheet(QStringLiteral("文字の設定"), parent) {
    format = new CFormatPage(doc, mode == TextSheetMode::Full, ctx);
    AddPage(format);
    if (mode != TextSheetMode::FormatOnly && ctx.info) {
      info = new CTextInfoPage(*ctx.info);
      AddPage(info);
    }
    QObject::connect(format, &CFormatPage::closeSheet, this, [this](bool) { accept(); });
  }
  void accept() override {
    if (info && !info->Leave()) {
      // The user may be looking at the format page, so the page with the refused input is brought
      // to the front.
      Tabs()->setCurrentWidget(info);
      return;
    }
    CBasePropertySheet::accept();
  }
  CFormatPage* format = nullptr;
  CTextInfoPage* info = nullptr;
};

}  // namespace

TextSheetResult RunTextSettingsSheet(CDrawDoc& doc, TextSheetMode mode, TextSheetContext& ctx,
                                     QWidget* parent) {
  // Taken before the sheet runs, because Leave writes into the same ctx.info object and the old
  // state would be lost.
  const bool halveBefore = ctx.info && ctx.info->halveHalfWidthSpacing;
  CTextSettingsSheet sheet(doc, mode, ctx, parent);
  sheet.DoModal();
  TextSheetResult r;
  // The dialog result is not consulted: the selection is stored and the model's changes are
  // reported however the sheet was closed.
  if (ctx.storeSelection) ctx.storeSelection(sheet.format->Model().Selection());
  r.formatsChanged = sheet.format->Model().Changed();
  r.insertRequested = sheet.format->InsertRequested();
  r.halfWidthSpacingChanged = ctx.info && ctx.info->halveHalfWidthSpacing != halveBefore;
  return r;
}

// ---- wiring -------------------------------------------------------------------------------

void InstallTextFormatDialogs(DrawSession& session, EngineHost& host, QWidget* parent,
                              TextInfoStore store) {
  TextFormatHooks& k = session.textFormatCommands->Hooks();
  DrawSession* s = &session;
  std::shared_ptr<TextInfoValues> own;
  // Stands in when the store has no values object. It is shared by the copies of runSheet and
  // lives between runs, so a setting with no other storage, such as the angle, is kept for the
  // next opening.
  if (!store.values) own = std::make_shared<TextInfoValues>();
  k.runSheet = [s, parent, store, own](TextSheetMode mode) {
    CDrawDoc& doc = s->doc;
    const int family = s->engine.nCommandFamily;
    int* dimFormat = store.dimensionFormat;
    // A reference into the document, so storeSelection writes the new number straight to it.
    int& textFormat = doc.m_Native.currentTextFormat;
    TextSheetContext ctx;
    ctx.initialFormat = family == ID_FAMILY_TEXT || !dimFormat ? textFormat : *dimFormat;
    // The selection becomes the dimension value format while a dimension
    // command runs, else the current text format; the other number is
    // reset to 0 when it names a deleted or missing format.
    ctx.storeSelection = [&doc, &textFormat, dimFormat, family](int sel) {
      if (family == ID_FAMILY_DIMENSIONS && dimFormat) {
        *dimFormat = sel;
        doc.ValidateTextFormatIndex(&textFormat);
      } else {
        textFormat = sel;
        if (dimFormat) doc.ValidateTextFormatIndex(dimFormat);
      }
    };
    TextInfoValues& info = store.values ? *store.values : *own;
    info.origin = s->docSettings.textAlignCode;
    info.lineSpacing = s->docSettings.lineSpacing;
    const auto load = [](const int* from, bool& to) {
      // A null pointer leaves the value already in info. Any nonzero number loads as true and is
      // saved as 1, so a stored 5 becomes 1 after one run.
      if (from) to = *from != 0;
    };
    load(store.halveHalfWidthSpacing, info.halveHalfWidthSpacing);
    load(store.syllabaryOrder, info.syllabaryOrder);
    load(store.adjustAngleOnMove, info.adjustAngleOnMove);
    ctx.info = &info;
    const TextSheetResult r = RunTextSettingsSheet(doc, mode, ctx, parent);
    // info was filled from these settings before the run, so whatever the sheet did not change is
    // written back with the same value.
    s->docSettings.textAlignCode = info.origin;
    s->docSettings.lineSpacing = info.lineSpacing;
    const auto save = [](int* to, bool from) {
      if (to) *to = from ? 1 : 0;
    };
    save(store.halveHalfWidthSpacing, info.halveHalfWidthSpacing);
    save(store.syllabaryOrder, info.syllabaryOrder);
    save(store.adjustAngleOnMove, info.adjustAngleOnMove);
    return r;
  };
  // path is set only after an accepted dialog with an Ok outcome and a path that is not empty; in
  // the other cases the caller's string is untouched.
  k.chooseTemplate = [parent](std::string& path) {
    FileDialogSetup setup;
    setup.open = true;
    setup.filters = FilterRowsFromText(std::string(res::String(703)));
    setup.selectedFilter = setup.filters.empty() ? 0 : 1;
    setup.defaultExt = "tvt";
    CFileDialogEx dlg(setup, parent);
    if (dlg.exec() != QDialog::Accepted) return false;
    const FileDialogResult r = dlg.Result();
    if (r.outcome != FileDialogResult::Ok || r.path.empty()) return false;
    path = r.path;
    return true;
  };
  k.readTemplateFormats = [s](const std::string& path) {
    // ReadTemplate needs this object, but it is dropped on return; only the effect on the document
    // and the returned result remain.
    TemplateProgram program;
    return ReadTemplate(s->doc, std::filesystem::path(path), "[text]", program);
  };
  // The hooks keep references or pointers to the host, session and parent, so these must live as
  // long as the hooks can be called.
  k.refreshView = [&host] { host.RefreshView(); };
}

}  // namespace tv
