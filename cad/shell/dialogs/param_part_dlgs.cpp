/*
 * Lets the user pick a parametric script, change its variables and answer the script's questions
 * for a number, a text or a choice. The dialogs keep references to the caller's variables and
 * write the answer through them, so those variables must outlive the dialog. A refused input beeps
 * and returns before the base accept, which leaves the dialog open. The variables dialog works on
 * a loaded script and opens the number dialog for each edit, then rebuilds its list and preview.
 * Colours, the remembered position and the typed-text history come from one shared environment
 * whose callbacks may be unset.
 */
#include "cad/shell/dialogs/param_part_dlgs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "cad/engine/number_input.h"
#include "cad/shell/dialogs/part_dlgs.h"
#include "common/geometry/expr.h"
#include "common/geometry/num.h"
#include "platform/cp932.h"

namespace tv {

namespace {

namespace fs = std::filesystem;

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }
// Prompts, labels, titles and choices arrive as CP932 and take two steps to the screen, CP932 to
// UTF-8 to QString. Passing such text straight to U would garble Japanese characters, because U
// reads its input as UTF-8.
QString FromCp932(const std::string& s) { return U(cw::Cp932ToUtf8(s)); }
std::string ToCp932(const QString& s) { return cw::Utf8ToCp932(s.toStdString()); }

QDialogButtonBox* OkCancelRow(QDialog* d, QBoxLayout* top,
                              const QString& ok = QStringLiteral("OK")) {
  auto* buttons = new QDialogButtonBox(d);
  buttons->addButton(ok, QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  // accept and reject are virtual, so connecting the QDialog members still runs the accept of the
  // derived dialog, with its checks and its storing of the result.
  QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
  top->addWidget(buttons);
  return buttons;
}

QLabel* Prompt(const std::string& cp932, QWidget* parent) {
  auto* l = DlgControl(new QLabel(FromCp932(cp932), parent), 1027);
  l->setObjectName(QStringLiteral("prompt"));
  l->setWordWrap(true);
  return l;
}

// The remembered position of the input dialogs.
void TakeRememberedPos(QWidget* w) {
  const ParamDlgEnv& env = ParamDialogEnv();
  int x = 0, y = 0;
  // Without a callback or a readable position the widget is not moved and the toolkit places it.
  if (env.readPos && PrmParsePos(env.readPos(), &x, &y)) w->move(x, y);
}
void RememberPos(QWidget* w) {
  const ParamDlgEnv& env = ParamDialogEnv();
  // For a window, x() and y() include the frame, as move() does, so storing and restoring the
  // position does not make the dialog creep by the height of its title bar.
  if (env.writePos) env.writePos(PrmPosText(w->x(), w->y()));
}

// The background is copied once, here, while the pen colours are looked up in the environment on
// every call. A palette changed while the dialog is open therefore reaches the next drawing, but a
// changed background does not.
void SetupPreview(CPartPreview* p) {
  const ParamDlgEnv& env = ParamDialogEnv();
  p->background = env.background;
  // A negative index means the highlight colour and an index inside the palette its own entry.
  // Beyond the palette the pen contrasts with the background: with 8 colours, index 8 gives white
  // on 0x000000 and black on any other background, even a dark one. The mask drops the top byte,
  // which is not part of the colour.
  p->penColour = [](int i) {
    const ParamDlgEnv& e = ParamDialogEnv();
    if (i < 0) return e.highlight;
    if (i < static_cast<int>(e.penColours.size())) return e.penColours[static_cast<std::size_t>(i)];
    return (e.background & 0xFFFFFF) == 0 ? 0xFFFFFFu : 0u;
  };
}

// The script's own choices win; the typed history is offered only when splitting them yields
// nothing and the callback is set.
void FillChoices(QComboBox* box, const std::string& choices) {
  std::vector<std::string> items = PrmSplitChoices(choices);
  if (items.empty() && ParamDialogEnv().typedHistory) items = ParamDialogEnv().typedHistory();
  for (const std::string& s : items) box->addItem(FromCp932(s));
}

}  // namespace

ParamDlgEnv& ParamDialogEnv() {
  // A function-local static is built on first use, so the environment is ready however early the
  // shell asks for it. The reference is not const because callers fill the fields through it.
  static ParamDlgEnv env;
  return env;
}

// ---- パラメトリックを開く -----------------------------------------------------------------------

CParmCallDlg::CParmCallDlg(ParmCallState& state, QWidget* parent)
    : CPartBaseDlg(466, parent), state_(state) {
  setWindowTitle(QStringLiteral("パラメトリックを開く"));
  auto* top = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  top->addLayout(left, 1);
  top->addLayout(right, 1);

  // The class declares only state_; this and the other control pointers set below belong to the
  // base class. They are assigned before ConnectBrowser and StartBrowser, which run the browser on
  // them.
  name_ = DlgControl(new QLineEdit(this), 1393);
  name_->setObjectName(QStringLiteral("name"));
  auto* nameLabel = new QLabel(QStringLiteral("ﾌｧｲﾙ名(&N):"), this);
  nameLabel->setBuddy(name_);
  left->addWidget(nameLabel);
  left->addWidget(name_);
  files_ = DlgControl(new QListWidget(this), 1343);
  files_->setObjectName(QStringLiteral("files"));
  left->addWidget(files_, 1);
  comment_ = DlgControl(new QLineEdit(this), 1052);
  comment_->setObjectName(QStringLiteral("comment"));
  comment_->setReadOnly(true);
  left->addWidget(comment_);
  preview_ = DlgControl(new CPartPreview(this), 1279);
  SetupPreview(preview_);
  left->addWidget(preview_, 2);

  location_ = DlgControl(new QLineEdit(this), 1658);
  location_->setObjectName(QStringLiteral("location"));
  location_->setReadOnly(true);
  right->addWidget(location_);
  folders_ = DlgControl(new QListWidget(this), 1344);
  folders_->setObjectName(QStringLiteral("folders"));
  auto* foldersLabel = new QLabel(QStringLiteral("ﾌｧｲﾙの場所(&I):"), this);
  foldersLabel->setBuddy(folders_);
  right->addWidget(foldersLabel);
  right->addWidget(folders_, 1);
  history_ = DlgControl(new QComboBox(this), 1522);
  history_->setObjectName(QStringLiteral("history"));
  auto* historyLabel = new QLabel(QStringLiteral("ﾌｫﾙﾀﾞの履歴(&H):"), this);
  historyLabel->setBuddy(history_);
  right->addWidget(historyLabel);
  right->addWidget(history_);
  show_ = DlgControl(new QCheckBox(QStringLiteral("図表示(&Z)"), this), 1327);
  show_->setObjectName(QStringLiteral("show"));
  right->addWidget(show_);
  OkCancelRow(this, right, QStringLiteral("開く"));

  // The base receives the address of the caller's flag, the same one UpdatePreview reads, so the
  // flag has a single copy and state_ must stay alive as long as the dialog.
  ConnectBrowser(&state_.showFigures);
}

void CParmCallDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  StartBrowser(state_.folder, state_.history, state_.name, state_.showFigures);
}

std::vector<std::string> CParmCallDlg::ListFiles(const std::string& folder) const {
  return PrmListFiles(folder);
}

void CParmCallDlg::UpdatePreview() {
  const QString name = name_->text();
  if (name.isEmpty()) {
    preview_->Clear();
    comment_->clear();
    return;
  }
  // folder_ is the folder the browser is in now. state_.folder is only the starting folder until
  // accept stores the new one.
  const fs::path path = fs::path(folder_) / name.toStdString();
  std::string title;
  PrmReadTitle(path, &title);
  comment_->setText(FromCp932(title));
  // The title is shown even when figures are switched off; only running the script for the picture
  // is skipped.
  if (!state_.showFigures) {
    preview_->Clear();
    return;
  }
  preview_->SetPreview(PrmPreview(path, true, 0));
}

void CParmCallDlg::accept() {
  // The path and title go straight into the caller's state, while the folder follows only after
  // the name has been accepted. Cancel leaves state_.folder as it was.
  if (!PrmCallAccept(folder_, name_->text().toStdString(), &state_.path, &state_.title)) {
    QApplication::beep();
    return;
  }
  state_.folder = folder_;
  CBaseDialog::accept();
}

// ---- パラメトリックの数値入力 -------------------------------------------------------------------

CParameKeyDlg::CParameKeyDlg(PrmNumberAsk& ask, QWidget* parent, bool fromValues)
    : CKeyUnitDlg(467, parent), ask_(ask), fromValues_(fromValues) {
  setWindowTitle(QStringLiteral("パラメトリックの数値入力"));
  auto* top = new QVBoxLayout(this);
  top->addWidget(Prompt(ask.prompt, this));
  value_ = DlgControl(new QComboBox(this), 1090);
  value_->setObjectName(QStringLiteral("value"));
  value_->setEditable(true);
  // The default completer of an editable combo would finish a typed 1 as 100 if the list held 100,
  // and the wrong number could be confirmed. NoInsert keeps Enter from adding the typed text to
  // the list.
  value_->setCompleter(nullptr);
  value_->setInsertPolicy(QComboBox::NoInsert);
  // A list needs at least two values to count as a choice. With {5, 10} the combo offers those
  // two; with {5} or an empty list it offers the usual distances instead.
  if (ask.list.size() >= 2) {
    for (double v : ask.list) value_->addItem(U(PrmValueText(v)));
  } else {
    FillDistanceCombo([this](const std::string& s) { value_->addItem(FromCp932(s)); });
  }
  // Must follow the filling, since the first item added to an empty combo becomes current and puts
  // its own text in the edit field.
  value_->setEditText(U(PrmValueText(ask.value)));
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("数値(&V):"), this);
  label->setBuddy(value_);
  row->addWidget(label);
  row->addWidget(value_, 1);
  top->addLayout(row);
  auto* keypad = DlgControl(new QPushButton(QStringLiteral("数値ｷｰ(&K)..."), this), 1265);
  // Push buttons in a QDialog are auto-default, so without this Enter could open the keypad
  // instead of pressing OK.
  keypad->setAutoDefault(false);
  keypad->setEnabled(static_cast<bool>(g_OpenKeypadForItem));
  connect(keypad, &QPushButton::clicked, this, [this] {
    // A number confirmed on the keypad also confirms this dialog, through the same range check as
    // OK. A refused value leaves the dialog open with the text in the field.
    if (g_OpenKeypadForItem && g_OpenKeypadForItem(value_->lineEdit(), this, nullptr)) accept();
  });
  top->addWidget(keypad);
  OkCancelRow(this, top);
}

void CParameKeyDlg::OnInitDialog() {
  CKeyUnitDlg::OnInitDialog();
  // When opened from the variables dialog it has already been moved beside the list, and the
  // remembered position would undo that.
  if (!fromValues_) TakeRememberedPos(this);
  value_->setFocus();
  if (value_->lineEdit()) value_->lineEdit()->selectAll();
}

void CParameKeyDlg::accept() {
  double v = 0;
  // ask_.value is written only after the text has passed with the limits of the question, so a
  // refused entry or Cancel leaves the caller's number unchanged.
  if (!PrmKeyAccept(value_->currentText().trimmed().toStdString(), ask_.low, ask_.high, &v)) {
    QApplication::beep();
    value_->setFocus();
    return;
  }
  ask_.value = v;
  AddDistanceHistory(v);
  CKeyUnitDlg::accept();
}

// QDialog ends both OK and Cancel through done, so the position is kept either way, except for the
// dialog placed by the variables dialog.
void CParameKeyDlg::done(int r) {
  if (!fromValues_) RememberPos(this);
  CKeyUnitDlg::done(r);
}

// ---- パラメトリックの文字入力 / 項目選択 -----------------------------------------------------------

CParameKeyStringDlg::CParameKeyStringDlg(const std::string& prompt, const std::string& choices,
                                         std::string& value, QWidget* parent)
    : CBaseDialog(560, parent), value_(value) {
  setWindowTitle(QStringLiteral("パラメトリックの文字入力"));
  auto* top = new QVBoxLayout(this);
  top->addWidget(Prompt(prompt, this));
  text_ = DlgControl(new QComboBox(this), 1598);
  text_->setObjectName(QStringLiteral("text"));
  text_->setEditable(true);
  text_->setCompleter(nullptr);
  text_->setInsertPolicy(QComboBox::NoInsert);
  FillChoices(text_, choices);
  text_->setEditText(FromCp932(value));
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("文字(&M):"), this);
  label->setBuddy(text_);
  row->addWidget(label);
  row->addWidget(text_, 1);
  top->addLayout(row);
  OkCancelRow(this, top);
  // Japanese input, as in the text-entry dialogs.
  text_->setInputMethodHints(Qt::ImhNone);
}

void CParameKeyStringDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  TakeRememberedPos(this);
  text_->setFocus();
}

void CParameKeyStringDlg::accept() {
  // Any text is accepted, an empty one included. It is stored as CP932, the encoding the prompt
  // and choices came in, and the history receives that same form.
  value_ = ToCp932(text_->currentText());
  if (ParamDialogEnv().addTyped) ParamDialogEnv().addTyped(value_);
  CBaseDialog::accept();
}

void CParameKeyStringDlg::done(int r) {
  RememberPos(this);
  CBaseDialog::done(r);
}

CParameKeyItemDlg::CParameKeyItemDlg(const std::string& prompt, const std::string& choices,
                                     int& index, QWidget* parent)
    : CBaseDialog(588, parent), index_(index) {
  setWindowTitle(QStringLiteral("パラメトリックの項目選択"));
  auto* top = new QVBoxLayout(this);
  top->addWidget(Prompt(prompt, this));
  items_ = DlgControl(new QComboBox(this), 1598);
  items_->setObjectName(QStringLiteral("items"));
  FillChoices(items_, choices);
  // The first choice is preselected, so OK without touching the combo returns 0; with no items it
  // returns -1.
  items_->setCurrentIndex(items_->count() > 0 ? 0 : -1);
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("項目(&M):"), this);
  label->setBuddy(items_);
  row->addWidget(label);
  row->addWidget(items_, 1);
  top->addLayout(row);
  OkCancelRow(this, top);
  // The caller's index is overwritten as soon as the dialog is built, so Cancel leaves -1 and not
  // the value passed in.
  index_ = -1;
}

void CParameKeyItemDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  TakeRememberedPos(this);
}

void CParameKeyItemDlg::accept() {
  index_ = items_->currentIndex();
  CBaseDialog::accept();
}

// ---- パラメトリックの変数 -----------------------------------------------------------------------

CParameValueDlg::CParameValueDlg(const std::string& path, double& angle, QWidget* parent)
    : CBaseDialog(468, parent), path_(path), angle_(angle) {
  setWindowTitle(QStringLiteral("パラメトリックの変数"));
  // A failed load does not stop the construction; the result is kept for Opened(), which the
  // caller can ask.
  opened_ = PrmLoadScript(fs::path(path), &script_);
  auto* top = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  top->addLayout(left, 1);
  top->addLayout(right, 1);

  list_ = DlgControl(new QTreeWidget(this), 1243);
  list_->setObjectName(QStringLiteral("variables"));
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setHeaderLabels({QStringLiteral("項目"), QStringLiteral("値")});
  list_->header()->setStretchLastSection(false);
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list_->header()->setDefaultAlignment(Qt::AlignRight);
  auto* listLabel = new QLabel(QStringLiteral("変数(&V):"), this);
  listLabel->setBuddy(list_);
  left->addWidget(listLabel);
  left->addWidget(list_, 1);
  auto* buttons = new QHBoxLayout;
  auto* edit = DlgControl(new QPushButton(QStringLiteral("編集(&E)..."), this), 1249);
  editAll_ = DlgControl(new QPushButton(QStringLiteral("すべて編集(&L)..."), this), 1209);
  update_ = DlgControl(new QPushButton(QStringLiteral("更新(&U)"), this), 1347);
  update_->setObjectName(QStringLiteral("update"));
  editAll_->setObjectName(QStringLiteral("editAll"));
  for (QPushButton* b : {edit, editAll_, update_}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  left->addLayout(buttons);

  comment_ = DlgControl(new QLineEdit(this), 1052);
  comment_->setReadOnly(true);
  right->addWidget(comment_);
  preview_ = DlgControl(new CPartPreview(this), 1279);
  SetupPreview(preview_);
  right->addWidget(preview_, 1);
  auto* checks = new QHBoxLayout;
  show_ = DlgControl(new QCheckBox(QStringLiteral("図表示(&Z)"), this), 1327);
  // This box has no handler of its own; Ask reads it when the next variable is edited.
  changes_ = DlgControl(new QCheckBox(QStringLiteral("変更箇所(&P)"), this), 1333);
  redraw_ = DlgControl(new QPushButton(QStringLiteral("再表示(&V)"), this), 1346);
  redraw_->setAutoDefault(false);
  // Set before toggled is connected, so it does not start a Redraw while the other controls are
  // still being built. The first drawing comes from the end of the constructor.
  show_->setChecked(true);
  checks->addWidget(show_);
  checks->addWidget(changes_);
  checks->addWidget(redraw_);
  right->addLayout(checks);
  auto* angleRow = new QHBoxLayout;
  angleBox_ = DlgControl(new QComboBox(this), 1214);
  angleBox_->setObjectName(QStringLiteral("angle"));
  angleBox_->setEditable(true);
  angleBox_->setCompleter(nullptr);
  angleBox_->setInsertPolicy(QComboBox::NoInsert);
  FillAngleCombo([this](const std::string& s) { angleBox_->addItem(FromCp932(s)); });
  angleBox_->setEditText(U(PrmValueText(angle)));
  auto* angleLabel = new QLabel(QStringLiteral("角度(&A):"), this);
  angleLabel->setBuddy(angleBox_);
  angleRow->addWidget(angleLabel);
  angleRow->addWidget(angleBox_, 1);
  auto* keypad = DlgControl(new QPushButton(QStringLiteral("数値ｷｰ(&K)..."), this), 1265);
  keypad->setAutoDefault(false);
  keypad->setEnabled(static_cast<bool>(g_OpenKeypadForItem));
  connect(keypad, &QPushButton::clicked, this, [this] {
    // Unlike in the number dialog, the keypad's result is ignored here: it fills the angle and the
    // dialog stays open.
    if (g_OpenKeypadForItem) g_OpenKeypadForItem(angleBox_->lineEdit(), this, nullptr);
  });
  angleRow->addWidget(keypad);
  right->addLayout(angleRow);
  OkCancelRow(this, right);

  connect(edit, &QPushButton::clicked, this, [this] { EditSelected(); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { EditSelected(); });
  connect(editAll_, &QPushButton::clicked, this, [this] { EditAll(); });
  connect(update_, &QPushButton::clicked, this, [this] { WriteDefaults(); });
  connect(redraw_, &QPushButton::clicked, this, [this] { Redraw(); });
  connect(show_, &QCheckBox::toggled, this, [this] { Redraw(); });

  std::string title;
  if (PrmTitleOf(script_, &title)) comment_->setText(FromCp932(title));
  // Last, because Fill and Redraw use the script, the list, the buttons and the preview set up
  // above. The -1 selects no row.
  Fill(-1);
  Redraw();
}

// Rebuilds items_ and the rows together, so row r of the list is always items_[r]; EditSelected
// and Ask depend on this. Sorting the list or skipping an entry would make edits hit the wrong
// variable. A select outside the rows, such as 3 with three variables, selects nothing.
void CParameValueDlg::Fill(int select) {
  items_ = PrmListVariables(script_, PrmEvaluator());
  // Deletes the row objects, so no QTreeWidgetItem pointer taken earlier may be used after a Fill.
  list_->clear();
  for (const PrmVariableItem& it : items_) {
    auto* row = new QTreeWidgetItem(list_);
    row->setText(0, FromCp932(it.decl.label));
    row->setText(1, U(PrmValueText(it.value)));
    row->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  }
  const bool any = !items_.empty();
  editAll_->setEnabled(any);
  update_->setEnabled(any);
  if (select >= 0 && select < list_->topLevelItemCount()) {
    QTreeWidgetItem* it = list_->topLevelItem(select);
    list_->setCurrentItem(it);
    list_->scrollToItem(it);
  }
}

// Returns false when the user cancels, and the answer itself travels back in a.value. index must
// be a valid position in items_, as it is not checked here. The highlighted preview stays until
// the callers end with Redraw.
bool CParameValueDlg::Ask(PrmNumberAsk& a, int index) {
  if (show_->isChecked() && changes_->isChecked()) {
    // The elements of the variable being edited are highlighted.
    const std::string& v = items_[static_cast<std::size_t>(index)].variable;
    // Only the first byte of the variable's name is passed as the tag, so L1 gives 'L'; an empty
    // name gives 0, the value Redraw uses.
    const char tag = v.empty() ? 0 : v[0];
    preview_->SetPreview(PrmPreviewOf(script_, false, tag));
  }
  if (askNumber) return askNumber(a);
  CParameKeyDlg d(a, this, true);
  // The list's geometry is relative to this dialog, so it is mapped to the screen before the
  // number dialog is moved to the list's upper right corner.
  d.move(mapToGlobal(list_->geometry().topRight()));
  return d.DoModal() == QDialog::Accepted;
}

void CParameValueDlg::EditSelected() {
  std::vector<int> rows;
  for (QTreeWidgetItem* it : list_->selectedItems()) rows.push_back(list_->indexOfTopLevelItem(it));
  // The selection does not have to come in row order, so the variables are sorted to be asked from
  // top to bottom.
  std::sort(rows.begin(), rows.end());
  int last = -1;
  for (int r : rows) {
    bool stopped = false;
    // Each row is its own range from r to r, so unselected rows between two selected ones are not
    // asked. The returned index does not tell this loop about a Cancel, so the callback notes it
    // in stopped. With rows 4, 1 and 2 selected the order is 1, 2, 4, and Cancel at 2 means 4 is
    // not asked.
    last = PrmEditVariables(items_, r, r, PrmEvaluator(), [&](PrmNumberAsk& a, int i) {
      const bool ok = Ask(a, i);
      stopped = !ok;
      return ok;
    });
    if (stopped) break;
  }
  // With nothing selected last is still -1, and the list is rebuilt without a selection.
  Fill(last);
  Redraw();
}

void CParameValueDlg::EditAll() {
  // An empty list would make the last index below -1. With five variables the range is 0 to 4,
  // handled in one call.
  if (items_.empty()) return;
  PrmEditVariables(items_, 0, static_cast<int>(items_.size()) - 1, PrmEvaluator(),
                   [this](PrmNumberAsk& a, int i) { return Ask(a, i); });
  Fill(0);
  list_->setFocus();
  Redraw();
}

void CParameValueDlg::WriteDefaults() {
  if (!PrmWriteDefaults(fs::path(path_), PrmEvaluator())) {
    accept();
    return;
  }
  // Fill and Redraw work from the copy in script_, so it is read again after the write to follow
  // the file.
  PrmLoadScript(fs::path(path_), &script_);
}

void CParameValueDlg::Redraw() {
  // The redraw button is usable only while the figure is shown. As show_ calls this function on
  // every toggle, the button always follows the box.
  redraw_->setEnabled(show_->isChecked());
  if (!show_->isChecked()) {
    preview_->Clear();
    return;
  }
  preview_->SetPreview(PrmPreviewOf(script_, false, 0));
}

void CParameValueDlg::accept() {
  double a = 0;
  const std::string text = angleBox_->currentText().trimmed().toStdString();
  // A bad angle returns here, before the caller's angle and the angle history are touched, and
  // puts the focus back on the field.
  if (!NumParseAngleSigned360(text.c_str(), &a)) {
    QApplication::beep();
    angleBox_->setFocus();
    return;
  }
  angle_ = a;
  AddAngleHistory(a);
  CBaseDialog::accept();
}

}  // namespace tv
