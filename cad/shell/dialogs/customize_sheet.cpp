/*
 * Lets the user edit two menu tables and two key tables through a property sheet, with modal
 * choosers that pick the commands. Page edits go straight into the caller's tables through
 * custom:: functions, and the page then rebuilds its list from the table, so the list is a view
 * and not a second copy. Questions to the user pass through a CustomizeHooks object which the
 * sheet owns and its pages hold by reference. Table captions are CP932 while the choosers hand
 * back UTF-8, so text is converted where it enters or leaves a table. Reading a shortcut file
 * closes the sheet with a flag that tells the caller to open it again.
 */
#include "cad/shell/dialogs/customize_sheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cad/res/res.h"
#include "cad/shell/frame/shell_images.h"
#include "platform/cp932.h"

namespace tv {
namespace {

// The length is passed along, so the text needs no terminating zero.
QString Q(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
// These two are for text stored in the tables; chooser results are UTF-8 and must not go through
// FromCp932.
QString FromCp932(const std::string& s) { return Q(cw::Cp932ToUtf8(s)); }
std::string ToCp932(const QString& s) { return cw::Utf8ToCp932(s.toStdString()); }

QPushButton* Button(QWidget* parent, int id, const char* text) {
  return DlgControl(new QPushButton(QString::fromUtf8(text), parent), id);
}

// The pictures of the menu page's rows: submenu start, end, separator, no kind, then the
// kinds with a picture of their own (the first command of each kind).
const std::vector<QIcon>& MenuRowIcons() {
  // Built on the first call and kept, because pixmaps need a running QApplication.
  // CUserMenuPage::FillList indexes this vector with custom::UserMenuImage, so the order is a
  // contract: 0 to 2 are the special rows, 3 is the blank, and kind k sits at 4 + k, which puts
  // kind 2 at index 6.
  static const std::vector<QIcon> icons = [] {
    std::vector<QIcon> v;
    v.push_back(CommandIcon(custom::kCmdSubmenuStart));
    v.push_back(CommandIcon(custom::kCmdSubmenuEnd));
    v.push_back(CommandIcon(custom::kCmdMenuSeparator));
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    v.push_back(QIcon(blank));
    for (int k = 0; k < custom::kKindImages; ++k) {
      const auto cmds = custom::ChooserCommands(k);
      // A kind without commands still takes a slot; skipping it would shift the pictures of the
      // kinds after it.
      v.push_back(cmds.empty() ? QIcon(blank) : CommandIcon(cmds.front().id));
    }
    return v;
  }();
  return icons;
}

// "a|*.a|b|*.*||" as Qt's "a (*.a);;b (*)".
QString QtFilter(std::string_view mfc) {
  // Dropping empty parts removes the closing "||", leaving text and pattern in turn. "S|*.x;*.y||"
  // splits into "S" and "*.x;*.y" and ends as "S (*.x *.y)".
  const QStringList parts = Q(mfc).split(QLatin1Char('|'), Qt::SkipEmptyParts);
  QStringList rows;
  // Steps over pairs; a last text without a pattern is left out.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString pattern = parts[i + 1];
    pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
    // As a Qt wildcard "*.*" asks for a dot in the name, so "*" is used to show names without an
    // extension too.
    if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
    QString text = parts[i];
    // Qt takes the patterns from the parentheses, so a text that already has them is kept as it
    // stands.
    if (!text.contains(QLatin1Char('('))) text += QStringLiteral(" (%1)").arg(pattern);
    rows << text;
  }
  return rows.join(QStringLiteral(";;"));
}

}  // namespace

// ---- command chooser ---------------------------------------------------------------------

void CCommandChooser::Build(QWidget* dlg, bool withSubmenu) {
  // Fills in the widget pointers as children of dlg, and has to run before ChooserLayout and
  // OkCancel, which use them. The ok pointer stays null until OkCancel sets it, which is why the
  // handlers test it.
  kinds = DlgControl(new QListWidget(dlg), kIdcCustKinds);
  commands = DlgControl(new QListWidget(dlg), kIdcCustCommands);
  ids = DlgControl(new QListWidget(dlg), 1353);
  // Runs parallel to the commands list: row n here holds the id of the command shown in row n
  // there. Both must be cleared and filled together.
  ids->hide();
  description = DlgControl(new QLabel(dlg), kIdcCustDescription);
  description->setWordWrap(true);
  description->setMinimumHeight(36);
  for (const auto& k : custom::ChooserKinds(withSubmenu)) {
    auto* it = new QListWidgetItem(Q(k.caption), kinds);
    // The kind's position travels with the item, so the row number need not equal it when the list
    // of kinds depends on withSubmenu.
    it->setData(Qt::UserRole, k.position);
  }
  // The slots capture the chooser itself, so it must stay at one address while the dialog lives;
  // both dialogs hold it as a member.
  QObject::connect(kinds, &QListWidget::currentRowChanged, dlg, [this] { OnSelectKind(); });
  QObject::connect(commands, &QListWidget::currentRowChanged, dlg,
                   [this] { OnSelectCommand(); });
}

// Refills the commands for the current kind. Everything belonging to the old kind goes first, and
// OK stays disabled until a command is selected in the new list.
void CCommandChooser::OnSelectKind() {
  commands->clear();
  ids->clear();
  description->clear();
  if (ok) ok->setEnabled(false);
  QListWidgetItem* k = kinds->currentItem();
  // With no current kind both lists stay empty.
  if (!k) return;
  for (const auto& c : custom::ChooserCommands(k->data(Qt::UserRole).toInt())) {
    commands->addItem(Q(c.text));
    ids->addItem(QString::number(c.id));
  }
}

// An id of 0 stands for no selection, which empties the description and disables OK.
void CCommandChooser::OnSelectCommand() {
  const unsigned id = SelectedCommand();
  description->setText(id ? Q(custom::CommandDescription(id)) : QString());
  if (ok) ok->setEnabled(id != 0);
}

// Looks up the selected row in the parallel ids list. The row is checked against the ids, not the
// commands, because a command's text is added before its id; a row with no id yet counts as no
// selection.
unsigned CCommandChooser::SelectedCommand() const {
  const int row = commands ? commands->currentRow() : -1;
  if (row < 0 || row >= ids->count()) return 0;
  // Reads back the decimal text that OnSelectKind wrote.
  return ids->item(row)->text().toUInt();
}

std::string CCommandChooser::SelectedText() const {
  QListWidgetItem* it = commands ? commands->currentItem() : nullptr;
  return it ? it->text().toStdString() : std::string();
}

// Gives the stored position and not the list row; -1 means that no kind is selected.
int CCommandChooser::SelectedKind() const {
  QListWidgetItem* k = kinds ? kinds->currentItem() : nullptr;
  return k ? k->data(Qt::UserRole).toInt() : -1;
}

namespace {
// Kinds and commands side by side with the description under them.
QGridLayout* ChooserLayout(QWidget* dlg, CCommandChooser& c) {
  // Expects Build to have run. The grid is returned without a parent, and the caller's addLayout
  // takes it over.
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("種類(&C):"), dlg), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("ｺﾏﾝﾄﾞ(&O):"), dlg), 0, 1);
  grid->addWidget(c.kinds, 1, 0);
  grid->addWidget(c.commands, 1, 1);
  grid->addWidget(c.description, 2, 0, 1, 2);
  c.kinds->setMinimumSize(150, 220);
  c.commands->setMinimumSize(200, 220);
  return grid;
}

// Completes the chooser by giving it the OK button, so it must follow Build, whose commands list
// it also connects.
QDialogButtonBox* OkCancel(QDialog* dlg, CCommandChooser& c) {
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
  box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  c.ok = box->button(QDialogButtonBox::Ok);
  // Nothing is selected yet; OnSelectCommand enables the button once there is a valid id.
  c.ok->setEnabled(false);
  // QDialog::accept is virtual, so this reaches the dialog's own accept() with its checks.
  QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
  // A double click takes the same way as OK, including the checks in the override.
  QObject::connect(c.commands, &QListWidget::itemDoubleClicked, dlg, [dlg] { dlg->accept(); });
  return box;
}
}  // namespace

// The order matters: Build creates the widgets, ChooserLayout places them, and OkCancel hooks the
// button into the chooser.
CAddMenuDlg::CAddMenuDlg(bool withSubmenu, QWidget* parent) : CBaseDialog(kDlgAddMenu, parent) {
  setWindowTitle(QStringLiteral("コマンドの選択"));
  chooser_.Build(this, withSubmenu);
  auto* v = new QVBoxLayout(this);
  v->addLayout(ChooserLayout(this, chooser_));
  v->addWidget(OkCancel(this, chooser_));
}

// Copies the selection into the result members before closing, so the caller can read them after
// DoModal. Returning without the base call keeps the dialog open.
void CAddMenuDlg::accept() {
  m_nCommand = chooser_.SelectedCommand();
  if (m_nCommand == 0) {
    QApplication::beep();
    return;
  }
  m_strCaption = chooser_.SelectedText();
  m_nKind = chooser_.SelectedKind();
  CBaseDialog::accept();
}

// Keeps references to both tables and reads them to show what a key does at present; they must
// outlive the dialog. The assignment itself is left to the caller.
CAddKeyDlg::CAddKeyDlg(const custom::KeyTable& plain, const custom::KeyTable& shift,
                       QWidget* parent)
    : CBaseDialog(kDlgAddKey, parent), plain_(plain), shiftTable_(shift) {
  setWindowTitle(QStringLiteral("キーボードの割付け"));
  chooser_.Build(this, false);
  key_ = DlgControl(new QComboBox(this), kIdcCustKey);
  key_->setEditable(true);
  // Without a completer a typed character is not extended or replaced by a matching item.
  key_->setCompleter(nullptr);
  for (int i = 0; i < custom::kUserKeys; ++i)
    key_->addItem(QString(QLatin1Char(custom::KeyCharOfIndex(i))));
  key_->lineEdit()->setMaxLength(1);
  // The first item added to an empty combo becomes current, so the selection and the text are
  // cleared to open with no key chosen.
  key_->setCurrentIndex(-1);
  key_->setEditText(QString());
  shift_ = DlgControl(new QCheckBox(QStringLiteral("&Shift"), this), kIdcCustShift);
  current_ = DlgControl(new QLabel(this), kIdcCustCurrentCommand);
  // textEdited reports typing but not setText, so putting the upper-case letter back does not run
  // this slot again.
  connect(key_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
    const QString up = t.toUpper();
    if (up != t) key_->lineEdit()->setText(up);
    UpdateCurrent();
  });
  // Covers keys picked from the list, which textEdited does not report. Typing may reach
  // UpdateCurrent twice, which merely sets the same label again.
  connect(key_, &QComboBox::currentTextChanged, this, [this] { UpdateCurrent(); });
  connect(shift_, &QCheckBox::toggled, this, [this] { UpdateCurrent(); });

  auto* v = new QVBoxLayout(this);
  v->addLayout(ChooserLayout(this, chooser_));
  auto* keyRow = new QHBoxLayout;
  auto* keyLabel = new QLabel(QStringLiteral("ｼｮｰﾄｶｯﾄｷｰ(&K):"), this);
  keyLabel->setBuddy(key_);
  keyRow->addWidget(keyLabel);
  keyRow->addWidget(key_);
  keyRow->addWidget(shift_);
  keyRow->addStretch();
  v->addLayout(keyRow);
  auto* curRow = new QHBoxLayout;
  curRow->addWidget(new QLabel(QStringLiteral("現在のｺﾏﾝﾄﾞ:"), this));
  curRow->addWidget(current_, 1);
  v->addLayout(curRow);
  v->addWidget(OkCancel(this, chooser_));
}

// Shows the command that the entered key has now, with or without Shift, so the user sees what
// would be replaced. A result of 0 leaves the label empty.
void CAddKeyDlg::UpdateCurrent() {
  const int cmd = custom::AssignedCommand(plain_, shiftTable_,
                                          key_->currentText().toUpper().toStdString(),
                                          shift_->isChecked());
  current_->setText(cmd ? Q(CmdMenuText(static_cast<unsigned>(cmd))) : QString());
}

// Checks the key first and the command second; a failure beeps and leaves the dialog open. The
// result members for key, Shift and caption are set once both checks have passed.
void CAddKeyDlg::accept() {
  const QString text = key_->currentText().toUpper();
  // Masking makes the cast to char fit, but it also folds other characters onto ASCII: U+00C1
  // becomes 0x41, "A". The test on the unmasked value in the next statement refuses such input.
  const char c = text.isEmpty() ? '\0' : static_cast<char>(text.at(0).unicode() & 0x7F);
  if (text.isEmpty() || text.at(0).unicode() > 0x7F || !custom::KeyIndexOfChar(c) ||
      (c >= 'a' && c <= 'z')) {
    QApplication::beep();
    key_->setFocus();
    return;
  }
  m_nCommand = chooser_.SelectedCommand();
  if (m_nCommand == 0) {
    QApplication::beep();
    return;
  }
  m_cKey = c;
  m_bShift = shift_->isChecked();
  m_strCaption = chooser_.SelectedText();
  CBaseDialog::accept();
}

// ---- hooks -------------------------------------------------------------------------------

CustomizeHooks DefaultCustomizeHooks() {
  // In the two chooser hooks the output arguments are written after OK and left untouched on
  // cancel, so callers must look at the returned flag first.
  CustomizeHooks h;
  h.chooseCommand = [](QWidget* parent, bool withSubmenu, std::string& caption,
                       unsigned& command, int& kind) {
    CAddMenuDlg dlg(withSubmenu, parent);
    if (dlg.DoModal() != QDialog::Accepted) return false;
    caption = dlg.m_strCaption;
    command = dlg.m_nCommand;
    kind = dlg.m_nKind;
    return true;
  };
  h.chooseKey = [](QWidget* parent, const custom::KeyTable& plain, const custom::KeyTable& shift,
                   char& key, bool& withShift, unsigned& command) {
    CAddKeyDlg dlg(plain, shift, parent);
    if (dlg.DoModal() != QDialog::Accepted) return false;
    key = dlg.m_cKey;
    withShift = dlg.m_bShift;
    command = dlg.m_nCommand;
    return true;
  };
  h.chooseFile = [](QWidget* parent, bool save) {
    const QString filter = QtFilter(res::String(kStrShortcutFilter));
    const QString path = save ? QFileDialog::getSaveFileName(parent, QString(), QString(), filter)
                              : QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    // An empty path is how the pages recognise a cancelled file dialog.
    if (path.isEmpty()) return std::string();
    std::string p = path.toStdString();
    // A name typed without an extension gets the file type's.
    if (save && std::filesystem::path(p).extension().empty()) p += ".sct";
    return p;
  };
  h.message = [](QWidget* parent, const QString& text) {
    QMessageBox::warning(parent, QStringLiteral("カスタマイズ"), text);
  };
  h.beep = [] { QApplication::beep(); };
  return h;
}

// ---- menu page ---------------------------------------------------------------------------

CUserMenuPage::CUserMenuPage(custom::UserMenuTable& table, int captionId, CustomizeHooks& hooks,
                             QWidget* parent)
    : CBasePropertyPage(kDlgUserMenuPage, captionId, parent), table_(table), hooks_(hooks) {
  // Both menu pages use this class; the table reference decides which menu is edited. The table
  // and the hooks must outlive the page.
  list_ = DlgControl(new QListWidget(this), kIdcCustList);
  // Clicks and keys do not start an edit; OnRename opens the editor explicitly.
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setMinimumSize(260, 300);
  command_ = DlgControl(new QLabel(this), kIdcCustCommandText);
  add_ = Button(this, kIdcCustAdd, "追加(&A)...");
  del_ = Button(this, kIdcCustDelete, "削除(&R)");
  rename_ = Button(this, kIdcCustRename, "名称変更(&N)");
  up_ = Button(this, kIdcCustUp, "上へ移動(&U)");
  down_ = Button(this, kIdcCustDown, "下へ移動(&D)");

  auto* grid = new QGridLayout(this);
  grid->addWidget(list_, 0, 0, 6, 1);
  grid->addWidget(add_, 0, 1);
  grid->addWidget(del_, 1, 1);
  grid->addWidget(rename_, 2, 1);
  grid->addWidget(up_, 3, 1);
  grid->addWidget(down_, 4, 1);
  auto* cmdRow = new QHBoxLayout;
  cmdRow->addWidget(new QLabel(QStringLiteral("ｺﾏﾝﾄﾞ:"), this));
  cmdRow->addWidget(command_, 1);
  grid->addLayout(cmdRow, 6, 0, 1, 2);

  connect(add_, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(del_, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(rename_, &QPushButton::clicked, this, [this] { OnRename(); });
  connect(up_, &QPushButton::clicked, this, [this] { OnMove(true); });
  connect(down_, &QPushButton::clicked, this, [this] { OnMove(false); });
  connect(list_, &QListWidget::currentRowChanged, this, [this] { OnSelect(); });
  // itemChanged also fires when FillList sets icons and flags. The filling_ flag keeps those
  // changes from being taken for a rename, which would rebuild the list in the middle of being
  // built.
  connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* it) {
    if (!filling_) OnEdited(list_->row(it), it->text());
  });
  // Comes last because it uses the buttons and the label. An already full table is shown without
  // the warning.
  FillList(0, false);
}

int CUserMenuPage::SelectedRow() const { return list_->currentRow(); }

// Rebuilds the list from the table and selects the row nearest to the wanted one. The other
// methods call it after changing the table, which keeps list row i equal to table entry i.
void CUserMenuPage::FillList(int row, bool warn) {
  filling_ = true;
  list_->clear();
  const int n = custom::UserMenuCount(table_);
  const auto& icons = MenuRowIcons();
  for (int i = 0; i < n; ++i) {
    const auto& e = table_[static_cast<std::size_t>(i)];
    auto* it = new QListWidgetItem(FromCp932(e.caption), list_);
    it->setIcon(icons[static_cast<std::size_t>(custom::UserMenuImage(e))]);
    it->setFlags(it->flags() | Qt::ItemIsEditable);
  }
  filling_ = false;
  add_->setEnabled(n < custom::kUserMenuEntries);
  if (n > 0) {
    // The wanted row may lie outside the list: with 3 entries, row 3 becomes 2 and row -1 becomes
    // 0.
    const int r = std::clamp(row, 0, n - 1);
    list_->setCurrentRow(r);
    list_->scrollToItem(list_->item(r));
    del_->setEnabled(true);
    rename_->setEnabled(true);
    // Called directly so that the command text and the move buttons match the table even if
    // setCurrentRow reported no change.
    OnSelect();
  } else {
    // OnSelect returns early without a row, so the empty state has to be set here.
    command_->clear();
    for (QPushButton* b : {del_, rename_, up_, down_}) b->setEnabled(false);
  }
  // OnAdd is the caller that asks for the warning, so it appears when an added entry fills the
  // table and not after a move or a rename.
  if (n >= custom::kUserMenuEntries && warn && hooks_.message)
    hooks_.message(this, QStringLiteral("メニューに定義できる数は %1 までです。")
                             .arg(custom::kUserMenuEntries));
}

// Shows the selected entry's command and asks the model whether it can move either way. Clearing
// the list reports row -1, which the range check drops.
void CUserMenuPage::OnSelect() {
  const int row = list_->currentRow();
  if (row < 0 || row >= custom::UserMenuCount(table_)) return;
  command_->setText(Q(custom::UserMenuCommandText(table_[static_cast<std::size_t>(row)])));
  up_->setEnabled(custom::CanMoveUserMenuEntry(table_, row, true));
  down_->setEnabled(custom::CanMoveUserMenuEntry(table_, row, false));
}

// Asks for a command and adds it to the table. The model chooses the place and returns it in row,
// which is then selected; with a result other than Added the list stays as it was.
void CUserMenuPage::OnAdd() {
  std::string caption;
  unsigned command = 0;
  int kind = -1;
  if (!hooks_.chooseCommand || !hooks_.chooseCommand(this, true, caption, command, kind)) return;
  int row = -1;
  const auto r = custom::AddUserMenuEntry(table_, cw::Utf8ToCp932(caption),
                                          static_cast<int>(command), kind, &row);
  if (r == custom::AddResult::Added) FillList(row, true);
}

// The model returns the row to select afterwards, and FillList clamps it.
void CUserMenuPage::OnDelete() {
  const int row = list_->currentRow();
  if (row < 0) return;
  FillList(custom::DeleteUserMenuEntry(table_, row), false);
}

// Starts the edit and returns at once; the new text arrives later through itemChanged and
// OnEdited. The list gets the focus first because the click left it on the button.
void CUserMenuPage::OnRename() {
  QListWidgetItem* it = list_->currentItem();
  if (!it) return;
  list_->setFocus();
  list_->editItem(it);
}

// Stores the caption as CP932 and rebuilds the list, so the row shows the text as the table now
// holds it.
void CUserMenuPage::OnEdited(int row, const QString& text) {
  custom::RenameUserMenuEntry(table_, row, ToCp932(text));
  FillList(row, false);
}

// The selection follows the entry to the row that the model returns.
void CUserMenuPage::OnMove(bool up) {
  const int row = list_->currentRow();
  if (row < 0) return;
  FillList(custom::MoveUserMenuEntry(table_, row, up), false);
}

// ---- key page ----------------------------------------------------------------------------

CUserKeyPage::CUserKeyPage(custom::KeyTable& plain, custom::KeyTable& shift,
                           CustomizeHooks& hooks, QWidget* parent)
    : CBasePropertyPage(kDlgUserKeyPage, 0, parent), plain_(plain), shift_(shift), hooks_(hooks) {
  // The base class gets caption id 0, so the title is set here.
  setWindowTitle(QStringLiteral("キーボード"));
  list_ = DlgControl(new QTreeWidget(this), kIdcCustList);
  list_->setRootIsDecorated(false);
  list_->setColumnCount(2);
  list_->setHeaderLabels({QStringLiteral("キー"), QStringLiteral("コマンド")});
  list_->header()->resizeSection(0, 74);
  list_->header()->setStretchLastSection(true);
  list_->setMinimumSize(260, 300);
  auto* add = Button(this, kIdcCustAdd, "追加(&A)...");
  del_ = Button(this, kIdcCustDelete, "削除(&R)");
  auto* grid = new QGridLayout(this);
  grid->addWidget(list_, 0, 0, 3, 1);
  grid->addWidget(add, 0, 1);
  grid->addWidget(del_, 1, 1);
  grid->setRowStretch(2, 1);
  connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(del_, &QPushButton::clicked, this, [this] { OnDelete(); });
  // Command 0 is passed when the returned row is of no interest; the first row is selected
  // separately.
  FillList(0);
  if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
}

// Rebuilds the rows from both key tables and returns the last row that has the given command, so
// that OnAdd can select it.
int CUserKeyPage::FillList(int command) {
  list_->clear();
  const auto rows = custom::KeyRows(plain_, shift_);
  for (const auto& r : rows) {
    auto* it = new QTreeWidgetItem(list_, {Q(r.key), Q(r.command)});
    // This value is what UnassignKeyRow needs to find the key again; the visible text is not
    // parsed.
    it->setData(0, Qt::UserRole, r.data);
  }
  del_->setEnabled(!rows.empty());
  return custom::LastRowOfCommand(rows, command);
}

// A cancelled dialog or a refused assignment leaves the list alone.
void CUserKeyPage::OnAdd() {
  char key = 0;
  bool withShift = false;
  unsigned command = 0;
  if (!hooks_.chooseKey || !hooks_.chooseKey(this, plain_, shift_, key, withShift, command)) return;
  if (!custom::AssignKey(plain_, shift_, key, withShift, static_cast<int>(command))) return;
  const int row = FillList(static_cast<int>(command));
  // topLevelItem gives null for a row out of range, so a command that was not found leaves nothing
  // to select.
  if (QTreeWidgetItem* it = list_->topLevelItem(row)) list_->setCurrentItem(it);
}

// Removes the key's command and keeps the selection near the same place.
void CUserKeyPage::OnDelete() {
  QTreeWidgetItem* it = list_->currentItem();
  if (!it) return;
  const int row = list_->indexOfTopLevelItem(it);
  // Has to be worked out before FillList, which destroys the items.
  const bool last = row == list_->topLevelItemCount() - 1;
  custom::UnassignKeyRow(plain_, shift_, it->data(0, Qt::UserRole).toInt());
  FillList(0);
  const int n = list_->topLevelItemCount();
  // With 5 rows, deleting row 4 selects row 3, while deleting row 1 selects row 1 again, where the
  // next key has moved up. An emptied list gets no selection.
  if (n > 0) list_->setCurrentItem(list_->topLevelItem(std::clamp(last ? row - 1 : row, 0, n - 1)));
}

// ---- common page -------------------------------------------------------------------------

CUserComPage::CUserComPage(const custom::ShortcutTables& tables, CustomizeHooks& hooks,
                           QWidget* parent)
    : CBasePropertyPage(kDlgUserComPage, 0, parent), tables_(tables), hooks_(hooks) {
  // The page keeps its own copy of tables, but the sheet fills it with the addresses of the
  // settings' tables, so a file is read into the live data.
  setWindowTitle(QStringLiteral("共通"));
  auto* group = new QGroupBox(QStringLiteral("ｼｮｰﾄｶｯﾄ ﾒﾆｭｰとｼｮｰﾄｶｯﾄ ｷｰ"), this);
  auto* open = Button(group, kIdcCustOpen, "開く(&O)...");
  auto* save = Button(group, kIdcCustSave, "保存(S)...");
  open->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  auto* h = new QHBoxLayout(group);
  h->addWidget(open);
  h->addWidget(save);
  h->addStretch();
  auto* v = new QVBoxLayout(this);
  v->addWidget(group);
  v->addStretch();
  connect(open, &QPushButton::clicked, this, [this] { OnOpen(); });
  connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
}

// An unset hook counts as a cancel. A read error is shown and the sheet stays open with reopen
// unset.
void CUserComPage::OnOpen() {
  const std::string path = hooks_.chooseFile ? hooks_.chooseFile(this, false) : std::string();
  if (path.empty()) return;
  std::string error;
  if (!custom::ReadShortcutFile(path, tables_, &error)) {
    if (hooks_.message) hooks_.message(this, Q(error));
    return;
  }
  // The sheet closes and opens again with what was read.
  reopen = true;
  // The other pages filled their lists when they were built and are not refreshed from here; a new
  // sheet shows the new tables. If the page is not inside a dialog, the flag alone is set.
  if (QDialog* sheet = qobject_cast<QDialog*>(window())) sheet->accept();
}

// Writes the tables as they stand, including edits made since the sheet opened.
void CUserComPage::OnSave() {
  const std::string path = hooks_.chooseFile ? hooks_.chooseFile(this, true) : std::string();
  if (path.empty()) return;
  std::string error;
  if (!custom::WriteShortcutFile(path, tables_, &error) && hooks_.message)
    hooks_.message(this, Q(error));
}

// ---- the sheet ---------------------------------------------------------------------------

CCustomizeSheet::CCustomizeSheet(AppSettings& settings, CustomizeHooks hooks, QWidget* parent)
    : CClosePropertySheet(QStringLiteral("カスタマイズ"), parent), hooks_(std::move(hooks)) {
  // hooks_ is already filled by the initialiser list, so the pages can take references to it. A
  // hook replaced later through Hooks() therefore reaches them as well.
  auto& m = settings.menus;
  menu_ = new CUserMenuPage(m.Menu, kStrMenuPage, hooks_);
  shiftMenu_ = new CUserMenuPage(m.MenuShift, kStrShiftMenuPage, hooks_);
  keys_ = new CUserKeyPage(m.Key, m.ShiftKey, hooks_);
  com_ = new CUserComPage({&m.Menu, &m.MenuShift, &m.Key, &m.ShiftKey}, hooks_);
  AddPage(menu_);
  AddPage(shiftMenu_);
  AddPage(keys_);
  AddPage(com_);
}

// The result of DoModal is ignored because the pages have already changed the settings; closing
// the sheet does not undo anything. On true the caller is expected to run it again.
bool RunCustomizeSheet(AppSettings& settings, QWidget* parent) {
  CCustomizeSheet sheet(settings, DefaultCustomizeHooks(), parent);
  sheet.DoModal();
  return sheet.ComPage()->reopen;
}

}  // namespace tv
