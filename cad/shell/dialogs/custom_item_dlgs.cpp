/*
 * Runs the dialogs that edit one custom, launcher or display-layer entry, and the one that picks
 * from the command history. For an entry the caller sets the dialog's members, the controls are
 * built from them, and accept() writes the results back. For custom and launcher entries accept()
 * first gathers a plain values struct, which a check function normalises and judges without
 * touching a widget; a refusal keeps the dialog open. Names are CP932 bytes in the lists and
 * values structs, and Qt strings in the controls. An attribute value of -1 means not set and has
 * its own combo row.
 */
#include "cad/shell/dialogs/custom_item_dlgs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <span>

#include "cad/model/attr_tables.h"
#include "cad/res/res.h"
#include "cad/shell/custom/custom_items.h"
#include "cad/shell/dialogs/attr_color_button.h"
#include "cad/shell/dialogs/custom_dlg_util.h"
#include "cad/shell/dialogs/param_dlgs.h"
#include "cad/shell/widgets/combo_fill.h"
#include "cad/shell/widgets/list_controls.h"
#include "cad/shell/widgets/owner_buttons.h"
#include "cad/shell/widgets/palette_colors.h"
#include "cad/shell/widgets/palette_dlgs.h"
#include "cad/shell/widgets/picture_combo.h"
#include "platform/cp932.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

QString Utf8View(std::string_view t) {
  return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

// A menu item's text without its mnemonic marker and key text.
QString PlainMenuText(std::string_view t) {
  QString s = Utf8View(t);
  // The key text goes first, so that the pattern anchored at the end can find the mnemonic:
  // "Line(&L)\tCtrl+L" becomes "Line(&L)" and then "Line". An "&" inside the word, as in "&Open",
  // is removed after that.
  const qsizetype tab = s.indexOf(QLatin1Char('\t'));
  if (tab >= 0) s.truncate(tab);
  s.remove(QRegularExpression(QStringLiteral("\\(&.\\)$")));
  s.remove(QLatin1Char('&'));
  return s.trimmed();
}

// Popups become branches and get no id, so reading their user data gives 0.
// ChooseCommandFromGroups uses that 0 to tell a branch from a command.
void AddMenuItems(QTreeWidgetItem* parent, std::span<const res::MenuItem> items) {
  for (const res::MenuItem& it : items) {
    if (it.kind == res::MenuItemKind::Separator) continue;
    auto* node = new QTreeWidgetItem(parent, {PlainMenuText(it.text)});
    if (it.kind == res::MenuItemKind::Popup) AddMenuItems(node, res::Children(it));
    else node->setData(0, Qt::UserRole, it.id);
  }
}

// Until the menu customisation's chooser is installed: the commands of the
// command-group menus as a tree.
bool ChooseCommandFromGroups(QWidget* parent, std::uint32_t& id, QString& text) {
  QDialog dlg(parent);
  dlg.setWindowTitle(QStringLiteral("コマンドの選択"));
  auto* top = new QVBoxLayout(&dlg);
  auto* tree = new QTreeWidget(&dlg);
  tree->setHeaderHidden(true);
  tree->setMinimumSize(260, 360);
  for (unsigned menuId : res::CommandGroupMenus()) {
    const res::Menu* m = res::FindMenu(menuId);
    if (!m || m->items.empty()) continue;
    auto* group = new QTreeWidgetItem(tree, {PlainMenuText(m->items.front().text)});
    AddMenuItems(group, res::Children(m->items.front()));
  }
  QObject::connect(tree, &QTreeWidget::itemDoubleClicked, &dlg, [&dlg](QTreeWidgetItem* it) {
    if (it->data(0, Qt::UserRole).toUInt() != 0) dlg.accept();
  });
  top->addWidget(tree);
  top->addWidget(DlgOkCancel(&dlg));
  // OK without a current row, or on a branch with id 0, counts as no choice and leaves id and text
  // as they were.
  if (dlg.exec() != QDialog::Accepted || !tree->currentItem()) return false;
  const unsigned chosen = tree->currentItem()->data(0, Qt::UserRole).toUInt();
  if (chosen == 0) return false;
  id = chosen;
  const std::string_view menuText = CmdMenuText(chosen);
  text = menuText.empty() ? tree->currentItem()->text(0) : Utf8View(menuText);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Combo positions

int LayerComboIndex(int value) { return value >= 0 && value <= 15 ? value : 16; }
// Row 16 is the row for no layer, and a combo without a selection gives -1 too. A value outside 0
// to 15 therefore comes back as -1: 20 goes to row 16 and then to -1.
int LayerFromComboIndex(int index) { return index >= 0 && index <= 15 ? index : -1; }

// The row after the last line type stands for none: -1 and values from ATTR_LINE_TYPES up land
// there, and LineTypeFromComboIndex turns it back into -1.
int LineTypeComboIndex(int lineType) {
  return lineType >= 0 && lineType < ATTR_LINE_TYPES ? lineType : ATTR_LINE_TYPES;
}
int LineTypeFromComboIndex(int index) {
  return index >= 0 && index < ATTR_LINE_TYPES ? index : -1;
}

// There is no row for width 10, so 9 gives row 8, 11 gives row 9 and 16 gives row 14. A negative
// width means none, row 15. Width 0, 10 or above 16 selects nothing.
int WidthComboIndex(int width) {
  if (width < 0) return 15;
  if (width >= 1 && width <= 9) return width - 1;
  if (width >= 11 && width <= 16) return width - 2;
  return -1;
}
// Undoes WidthComboIndex: row 9 gives 11, and row 15 gives -1 for none. No selection gives 0,
// which differs from none and selects no row when it is shown again.
int WidthFromComboIndex(int index) {
  if (index < 0) return 0;
  if (index <= 8) return index + 1;
  if (index <= 14) return index + 2;
  return -1;
}

// ---------------------------------------------------------------------------
// Rules

bool KeyFromText(std::string_view text, char& key) {
  if (text.empty()) {
    key = '-';
    return true;
  }
  // The cast is needed because toupper is undefined for negative values, which the bytes of
  // non-ASCII text can be. Such a byte then fails the range test and key keeps its old value. Only
  // the first byte counts, so "ab" gives 'A'.
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) {
    key = c;
    return true;
  }
  return false;
}

// Normalises v while it checks. The order decides which field the dialog points to: a missing name
// is reported before a bad key, and that before an entry with nothing set.
ItemDlgCheck CheckCustomDlg(CustomDlgValues& v) {
  if (v.name.empty()) return ItemDlgCheck::Name;
  v.key = '-';
  if (v.folder) {
    // For a folder the group field carries the kind, so it must not be read as a layer group. The
    // key was set to '-' before this return, so typed key text is ignored.
    v.lineType = v.width = v.layer = -1;
    v.group = CUSTOM_KIND_FOLDER;
    v.command = 0;
    v.shift = false;
    return ItemDlgCheck::Ok;
  }
  if (!KeyFromText(v.keyText, v.key)) return ItemDlgCheck::Key;
  if (v.key == '-') v.shift = false;
  if (v.command != 0) return ItemDlgCheck::Ok;
  // Without a command the entry must change something; values from 0 up count as set. Such an
  // entry passes only where the key controls are on, otherwise a command is required.
  const bool anySet =
      v.group >= 0 || v.layer >= 0 || v.colour >= 0 || v.lineType >= 0 || v.width >= 0;
  if (v.keyControls && anySet) return ItemDlgCheck::Ok;
  return ItemDlgCheck::NothingSet;
}

// Checks name, path, program and key in that order and normalises v on the way. A probe that is
// not set answers no: without fileExists a path that is not an address is refused, and without
// linkKind the kind is unknown.
ItemDlgCheck CheckLauncherDlg(LauncherDlgValues& v, const LauncherDlgSystem& sys) {
  if (v.name.empty()) return ItemDlgCheck::Name;
  v.key = '-';
  if (v.folder) {
    v.group = CUSTOM_KIND_FOLDER;
    v.lineType = v.width = v.layer = -1;
    v.shift = false;
    return ItemDlgCheck::Ok;
  }
  const bool url = ExtIsUrl(v.path);
  if (!url && !(sys.fileExists && sys.fileExists(v.path))) return ItemDlgCheck::Path;
  const int kind = sys.linkKind ? sys.linkKind(v.path) : -1;
  if (!url && kind < 0 && !(sys.hasProgram && sys.hasProgram(v.path)))
    return ItemDlgCheck::NoProgram;
  if (!KeyFromText(v.keyText, v.key)) return ItemDlgCheck::Key;
  if (v.key == '-') v.shift = false;
  return ItemDlgCheck::Ok;
}

// Returns the part after the first blank of the item's text, so "A bc" gives "bc"; an unknown item
// or a text without a blank gives nothing. The byte search works for CP932 because 0x20 is not a
// trail byte.
std::string UrlMenuAppendText(unsigned item) {
  const res::Menu* m = res::FindMenu(278);
  if (!m) return {};
  const res::MenuItem* it = res::FindMenuItem(*m, item);
  if (!it) return {};
  const std::string_view t = it->textCp932;
  const std::size_t blank = t.find(' ');
  if (blank == std::string_view::npos) return {};
  return std::string(t.substr(blank + 1));
}

// With a known kind the extension is cut, so "plan.jwk" gives "plan"; with an unknown kind
// "plan.xyz" stays whole.
std::string NameFromPath(const std::string& path, bool kindKnown) {
  const std::filesystem::path p(cw::Cp932ToUtf8(path));
  const std::string name = (kindKnown ? p.stem() : p.filename()).string();
  return CutEntryName(cw::Utf8ToCp932(name));
}

std::string CutEntryName(const std::string& name) {
  if (name.size() <= kCustomNameBytes) return name;
  // Steps by whole characters so that a two-byte CP932 character is not split. If one starts on
  // the last allowed byte, its end lies past the limit and the cut falls before it, one byte
  // short.
  std::size_t end = 0;
  while (end < name.size()) {
    const std::size_t next = cw::MbCharNext(name, end);
    if (next > kCustomNameBytes) break;
    end = next;
  }
  return name.substr(0, end);
}

QString CustomKeyHolderName(const CustomLists& l, char key, bool shift) {
  const int i = l.FindCustomItemByKey(key, shift);
  if (i < 0) return {};
  return U8(l.custom[static_cast<std::size_t>(i)].name);
}

QString LauncherKeyHolderName(const CustomLists& l, char key, bool shift) {
  const int i = l.FindLauncherItemByKey(key, shift);
  if (i < 0) return {};
  return U8(l.launcher[static_cast<std::size_t>(i)].name);
}

// ---------------------------------------------------------------------------
// CAddAttrBaseDlg

CAddAttrBaseDlg::CAddAttrBaseDlg(int templateId, QWidget* parent)
    : CBaseDialog(templateId, parent) {}

// The controls are made on the first call and afterwards just set from the members, so a second
// call adds no duplicate widgets. They are not placed here; AddLayerRows puts them in the grid.
void CAddAttrBaseDlg::InitAttrControls() {
  if (!colour_) {
    colour_ = MakeAttrColorButton(this, 1278, m_nColor);
    connect(colour_, &QPushButton::clicked, this,
            [this] { OnColorButton(colour_->lastInStrip); });
  }
  colour_->SetColorIndex(m_nColor);
  if (!lineType_) {
    auto* combo = new CLineComboBox(this);
    combo->setObjectName(QStringLiteral("1229"));
    CLineComboBox::AddLineTypes(combo, 16);
    SetPictureItemHeight(combo);
    lineType_ = combo;
  }
  lineType_->setCurrentIndex(LineTypeComboIndex(m_nLineType));
}

void CAddAttrBaseDlg::FillWidthCombo(QComboBox* combo) {
  combo->clear();
  // The rows must match WidthComboIndex and WidthFromComboIndex, which put "×" at row 15; that
  // holds while ATTR_WIDTH_POS_NONE is 15.
  for (int p = 0; p < ATTR_WIDTH_POS_NONE; ++p)
    combo->addItem(U8(WidthText(AttrWidthFromListPos(p))));
  combo->addItem(QStringLiteral("×"));
  combo->setCurrentIndex(WidthComboIndex(m_nWidth));
}

// The colour goes into m_nColor at once, which is why TakeAttrControls does not read it. A
// cancelled picker returns early and keeps the old colour.
void CAddAttrBaseDlg::OnColorButton(bool nearRightEdge) {
  int index = m_nColor;
  if (nearRightEdge) {
    index = -1;
  } else if (pickColor) {
    if (!pickColor(index)) return;
  } else {
    const PaletteColors pc = ProgramPalette();
    CColorBtnDlg grid(pc, this);
    grid.m_pAnchorWnd = colour_;
    // The small grid comes first; the full palette opens when the grid was closed by its request
    // for other colours. A grid closed without either leaves the colour alone.
    if (grid.DoModal() == QDialog::Accepted) {
      index = grid.m_nChosen;
    } else if (grid.m_bOtherRequested) {
      CPallet216Dlg palette(pc, this);
      palette.m_nCurrent = m_nColor;
      if (palette.DoModal() != QDialog::Accepted) return;
      index = palette.m_nCurrent;
    } else {
      return;
    }
  }
  m_nColor = index;
  if (colour_) colour_->SetColorIndex(index);
}

void CAddAttrBaseDlg::TakeAttrControls() {
  if (lineType_) m_nLineType = LineTypeFromComboIndex(lineType_->currentIndex());
  if (width_) m_nWidth = WidthFromComboIndex(width_->currentIndex());
}

// ---------------------------------------------------------------------------
// CAddTreeBaseDlg

CAddTreeBaseDlg::CAddTreeBaseDlg(int templateId, QWidget* parent)
    : CAddAttrBaseDlg(templateId, parent) {}

// The 17 rows are 16 layers and the row for none. width_ stays empty here; FillWidthCombo fills it
// when InitTreeControls runs, so this call has to come first.
void CAddTreeBaseDlg::MakeLayerControls() {
  group_ = new QComboBox(this);
  group_->setObjectName(QStringLiteral("1485"));
  ComboAddLayerNumbers(17, group_);
  layer_ = new QComboBox(this);
  layer_->setObjectName(QStringLiteral("1481"));
  ComboAddLayerNumbers(17, layer_);
  width_ = new QComboBox(this);
  width_->setObjectName(QStringLiteral("1218"));
}

int CAddTreeBaseDlg::AddLayerRows(QGridLayout* grid, int row) {
  MakeLayerControls();
  // Makes colour_ and lineType_ and selects the current values; without it the grid lines below
  // would place null widgets.
  InitTreeControls();
  grid->addWidget(Buddy(QStringLiteral("ﾚｲﾔｸﾞﾙｰﾌﾟ(&G):"), group_), row, 0);
  grid->addWidget(group_, row, 1);
  grid->addWidget(Buddy(QStringLiteral("ﾚｲﾔ(&L):"), layer_), row, 2);
  grid->addWidget(layer_, row++, 3);
  grid->addWidget(new QLabel(QStringLiteral("線色:"), this), row, 0);
  grid->addWidget(colour_, row, 1);
  grid->addWidget(Buddy(QStringLiteral("線種(&T):"), lineType_), row, 2);
  grid->addWidget(lineType_, row++, 3);
  grid->addWidget(Buddy(QStringLiteral("線幅(&W):"), width_), row, 0);
  grid->addWidget(width_, row++, 1);
  return row;
}

void CAddTreeBaseDlg::MakeKeyControls(const std::function<void()>& refresh) {
  key_ = MakeKeyCombo(this);
  shift_ = new QCheckBox(QStringLiteral("Shift"), this);
  shift_->setObjectName(QStringLiteral("1324"));
  keyHolder_ = new QLabel(this);
  keyHolder_->setObjectName(QStringLiteral("1280"));
  keyHolder_->setMinimumWidth(120);
  // Each connection holds its own copy of refresh, so it does not depend on the caller's object.
  // All three controls exist before the first connection, so a refresh set off by setEditText
  // finds the shift box and the holder label.
  connect(key_, &QComboBox::editTextChanged, this, [refresh] { refresh(); });
  connect(key_, &QComboBox::activated, this, [this, refresh] {
    CopyKeyFromList(key_);
    refresh();
  });
  connect(shift_, &QCheckBox::clicked, this, [refresh] { refresh(); });
}

void CAddTreeBaseDlg::InitTreeControls() {
  InitAttrControls();
  if (group_) group_->setCurrentIndex(LayerComboIndex(m_nGroup));
  if (layer_) layer_->setCurrentIndex(LayerComboIndex(m_nLayer));
  if (width_) FillWidthCombo(width_);
}

void CAddTreeBaseDlg::EnableAttrControls(bool enable) {
  for (QWidget* w : std::initializer_list<QWidget*>{group_, layer_, colour_, lineType_, width_})
    if (w) w->setEnabled(enable);
}

void CAddTreeBaseDlg::CopyKeyFromList(QComboBox* combo) {
  if (combo && combo->currentIndex() >= 0) combo->setEditText(combo->currentText());
}

void CAddTreeBaseDlg::TakeTreeControls() {
  TakeAttrControls();
  if (group_) m_nGroup = LayerFromComboIndex(group_->currentIndex());
  if (layer_) m_nLayer = LayerFromComboIndex(layer_->currentIndex());
}

// ---------------------------------------------------------------------------
// 535 "カスタム"

CAddCustomDlg::CAddCustomDlg(QWidget* parent) : CAddTreeBaseDlg(535, parent) {
  setWindowTitle(QStringLiteral("カスタム"));
}

void CAddCustomDlg::OnInitDialog() {
  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  name_ = new QLineEdit(m_strName, this);
  name_->setObjectName(QStringLiteral("1393"));
  // This limit counts characters while the list limit counts bytes, so a name of two-byte
  // characters can still be too long; accept() cuts it with CutEntryName.
  name_->setMaxLength(static_cast<int>(kCustomNameBytes));
  int row = 0;
  grid->addWidget(Buddy(QStringLiteral("名称(&N):"), name_), row, 0);
  grid->addWidget(name_, row++, 1, 1, 3);

  MakeKeyControls([this] { ShowKeyHolder(); });
  // A key set here sends editTextChanged and so a first refresh, before the shift box is set.
  // setChecked does not send clicked, so ShowKeyHolder is called again at the end to show the
  // right holder.
  key_->setEditText(m_strKey.left(1));
  shift_->setChecked(m_bShift);
  grid->addWidget(Buddy(QStringLiteral("キー(&K):"), key_), row, 0);
  grid->addWidget(key_, row, 1);
  grid->addWidget(shift_, row, 2);
  grid->addWidget(keyHolder_, row++, 3);

  command_ = new QComboBox(this);
  command_->setObjectName(QStringLiteral("1491"));
  command_->addItem(QStringLiteral("(なし)"));
  command_->addItem(QStringLiteral("(ｺﾏﾝﾄﾞの選択...)"));
  const std::string_view menuText = CmdMenuText(m_nCommand);
  // Row 2 exists only while a command is shown; OnCommandChoice relies on that when it tests
  // count() > 2.
  if (m_nCommand != 0 && !menuText.empty()) {
    command_->addItem(QString::fromUtf8(menuText.data(), static_cast<qsizetype>(menuText.size())));
    command_->setCurrentIndex(2);
  } else {
    command_->setCurrentIndex(0);
  }
  connect(command_, &QComboBox::activated, this, [this](int i) { OnCommandChoice(i); });
  grid->addWidget(Buddy(QStringLiteral("コマンド(&C):"), command_), row, 0);
  grid->addWidget(command_, row++, 1, 1, 3);

  param_ = new QLineEdit(m_strParam, this);
  param_->setObjectName(QStringLiteral("1572"));
  param_->setReadOnly(true);
  grid->addWidget(new QLabel(QStringLiteral("パラメータ:"), this), row, 0);
  grid->addWidget(param_, row++, 1, 1, 3);

  row = AddLayerRows(grid, row);

  folder_ = new QCheckBox(QStringLiteral("ﾌｫﾙﾀﾞにする(&F)"), this);
  folder_->setObjectName(QStringLiteral("1521"));
  folder_->setChecked(m_bFolder);
  connect(folder_, &QCheckBox::clicked, this, [this] { OnFolderCheck(); });
  grid->addWidget(folder_, row++, 0, 1, 2);
  top->addLayout(grid);
  top->addWidget(DlgOkCancel(this));

  EnableAttrControls(!m_bFolder);
  command_->setEnabled(!m_bFolder && m_bEnableCommand);
  folder_->setEnabled(m_bEnableFolder);
  key_->setEnabled(m_bEnableKey);
  shift_->setEnabled(m_bEnableKey);
  ShowKeyHolder();
  name_->setFocus();
}

void CAddCustomDlg::ShowKeyHolder() {
  if (!keyHolder_ || !key_) return;
  char key = '-';
  const std::string text = key_->currentText().toStdString();
  QString holder;
  // KeyFromText accepts empty text as no key, so the empty case is tested first and no holder is
  // looked up for '-'.
  if (!text.empty() && KeyFromText(text, key))
    holder = keyHolder ? keyHolder(key, shift_->isChecked()) : QString();
  keyHolder_->setText(holder);
}

void CAddCustomDlg::OnFolderCheck() {
  m_bFolder = folder_->isChecked();
  EnableAttrControls(!m_bFolder);
  command_->setEnabled(!m_bFolder && m_bEnableCommand);
}

// Runs on a user's pick; setCurrentIndex does not send activated, so the calls below do not
// re-enter. Row 0 clears the command, row 1 opens the chooser and row 2 is the command already
// set.
void CAddCustomDlg::OnCommandChoice(int index) {
  if (index == 0) {
    if (command_->count() > 2) command_->removeItem(2);
    command_->setCurrentIndex(0);
    m_nCommand = 0;
    m_strParam.clear();
    param_->clear();
    return;
  }
  if (index != 1) return;
  std::uint32_t id = m_nCommand;
  QString text;
  const bool ok = chooseCommand ? chooseCommand(id, text) : ChooseCommandFromGroups(this, id, text);
  // The combo now shows the chooser row, so a cancelled choice moves it back to the row for the
  // present command.
  if (!ok) {
    command_->setCurrentIndex(command_->count() > 2 ? 2 : 0);
    return;
  }
  if (command_->count() > 2) command_->setItemText(2, text);
  else command_->addItem(text);
  if (name_->text().isEmpty()) name_->setText(text);
  // The parameter belongs to the old command and goes when the command changes; choosing the same
  // one again keeps it.
  if (id != m_nCommand) {
    m_nCommand = id;
    m_strParam.clear();
    param_->clear();
  }
  command_->setCurrentIndex(2);
}

void CAddCustomDlg::accept() {
  CustomDlgValues v;
  v.name = CutEntryName(cw::Utf8ToCp932(name_->text().toStdString()));
  v.keyText = key_->currentText().toStdString();
  v.shift = shift_->isChecked();
  v.folder = folder_->isChecked();
  TakeTreeControls();
  v.group = m_nGroup;
  v.layer = m_nLayer;
  v.colour = m_nColor;
  v.lineType = m_nLineType;
  v.width = m_nWidth;
  v.command = m_nCommand;
  v.keyControls = m_bEnableKey;
  switch (CheckCustomDlg(v)) {
    case ItemDlgCheck::Ok:
      break;
    case ItemDlgCheck::Name:
      RefuseBeep();
      name_->setFocus();
      return;
    case ItemDlgCheck::Key:
      RefuseBeep();
      key_->setFocus();
      return;
    // This is NothingSet. The focus moves to the command just when the key controls are off, where
    // CheckCustomDlg accepts nothing but a command.
    default:
      RefuseBeep();
      if (!m_bEnableKey) command_->setFocus();
      return;
  }
  // The members are set from v because CheckCustomDlg may have changed it, for example the group
  // of a folder or shift without a key. It does not change v.colour, so m_nColor needs no copy.
  m_strName = U8(v.name);
  m_strKey = v.key == '-' ? QString() : QString(QChar(v.key));
  m_cKey = v.key;
  m_bShift = v.shift;
  m_bFolder = v.folder;
  m_nGroup = v.group;
  m_nLayer = v.layer;
  m_nLineType = v.lineType;
  m_nWidth = v.width;
  m_nCommand = v.command;
  if (v.folder) m_strParam.clear();
  CBaseDialog::accept();
}

// ---------------------------------------------------------------------------
// 558 "表示レイヤ"

CViewNameDlg::CViewNameDlg(QWidget* parent) : CBaseDialog(558, parent) {
  setWindowTitle(QStringLiteral("表示レイヤ"));
}

void CViewNameDlg::OnInitDialog() {
  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  name_ = new QLineEdit(m_strName, this);
  name_->setObjectName(QStringLiteral("1393"));
  name_->setMaxLength(static_cast<int>(kCustomNameBytes));
  grid->addWidget(Buddy(QStringLiteral("名称(&N):"), name_), 0, 0);
  grid->addWidget(name_, 0, 1, 1, 3);
  key_ = MakeKeyCombo(this);
  key_->setEditText(m_strKey.left(1));
  shift_ = new QCheckBox(QStringLiteral("Shift"), this);
  shift_->setObjectName(QStringLiteral("1324"));
  shift_->setChecked(m_bShift);
  keyHolder_ = new QLabel(this);
  keyHolder_->setObjectName(QStringLiteral("1280"));
  keyHolder_->setMinimumWidth(120);
  grid->addWidget(Buddy(QStringLiteral("キー(&K):"), key_), 1, 0);
  grid->addWidget(key_, 1, 1);
  grid->addWidget(shift_, 1, 2);
  grid->addWidget(keyHolder_, 1, 3);
  // Connected after the starting values are set, so filling the fields calls nothing; the call at
  // the end shows the first holder.
  connect(key_, &QComboBox::editTextChanged, this, [this] { ShowKeyHolder(); });
  connect(key_, &QComboBox::activated, this, [this] {
    key_->setEditText(key_->currentText());
    ShowKeyHolder();
  });
  connect(shift_, &QCheckBox::clicked, this, [this] { ShowKeyHolder(); });
  top->addLayout(grid);
  top->addWidget(DlgOkCancel(this));
  ShowKeyHolder();
  name_->setFocus();
}

void CViewNameDlg::ShowKeyHolder() {
  char key = '-';
  const std::string text = key_->currentText().toStdString();
  QString holder;
  if (!text.empty() && KeyFromText(text, key))
    holder = keyHolder ? keyHolder(key, shift_->isChecked()) : QString();
  keyHolder_->setText(holder);
}

void CViewNameDlg::accept() {
  char key = '-';
  // The key is the one reason for a refusal; an empty name is accepted. No member is stored before
  // this test passes.
  if (!KeyFromText(key_->currentText().toStdString(), key)) {
    RefuseBeep();
    key_->setFocus();
    return;
  }
  m_strName = U8(CutEntryName(cw::Utf8ToCp932(name_->text().toStdString())));
  m_cKey = key;
  m_strKey = key == '-' ? QString() : QString(QChar(key));
  m_bShift = key != '-' && shift_->isChecked();
  CBaseDialog::accept();
}

// ---------------------------------------------------------------------------
// 557 "ランチャー"

namespace {

// The pieces join into one string, so each must end with the bar that closes its last pattern. The
// double bar at the end gives QtFilterFromList the empty label it stops at.
const char* const kLauncherBrowseFilter =
    "部品(*.pt)|*.pt|図形(*.jwk;*.jws)|*.jwk;*.jws|ﾊﾟﾗﾒﾄﾘｯｸ(*.prm)|*.prm|建具平面(*.op1)|*.op1|"
    "建具断面(*.op2)|*.op2|建具立面(*.op3)|*.op3|線記号変形(*.op4)|*.op4|バッチ(*.bat)|*.bat|"
    "スクリプト(.vbs;.js;.pls;rb;fen)|*.vbs;*.js;*.pls;*.rb;*.fen|マクロ(*.tmc)|*.tmc|"
    "HTML(htm;html)|*.htm;*html|実行ファイル(*.exe)|*.exe|すべてのファイル|*.*||";

// Whether the desktop knows a program for the file: an executable file
// runs itself; otherwise the default application of its type.
bool DesktopHasProgram(const std::string& pathCp932) {
  const QString path = U8(pathCp932);
  const QFileInfo info(path);
  if (info.isFile() && info.isExecutable()) return true;
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (tool.isEmpty()) return true;  // nothing to ask: let the opener decide
  const QString mime = QMimeDatabase().mimeTypeForFile(info).name();
  QProcess p;
  p.start(tool, {QStringLiteral("query"), QStringLiteral("default"), mime});
  // Waits up to three seconds, blocking the dialog. A tool that fails to start or to answer in
  // time counts as a yes, so the entry is not refused for lack of an answer. QProcess ends a tool
  // still running when p goes out of scope.
  if (!p.waitForFinished(3000)) return true;
  return !p.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

CAddFigureDlg::CAddFigureDlg(QWidget* parent) : CAddTreeBaseDlg(557, parent) {
  setWindowTitle(QStringLiteral("ランチャー"));
}

void CAddFigureDlg::OnInitDialog() {
  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  int row = 0;
  name_ = new QLineEdit(m_strName, this);
  name_->setObjectName(QStringLiteral("1393"));
  name_->setMaxLength(static_cast<int>(kCustomNameBytes));
  grid->addWidget(Buddy(QStringLiteral("名称(&N):"), name_), row, 0);
  grid->addWidget(name_, row++, 1, 1, 3);

  path_ = new QLineEdit(m_strPath, this);
  path_->setObjectName(QStringLiteral("1484"));
  path_->setMinimumWidth(260);
  url_ = new CMenuButton(this);
  url_->setObjectName(QStringLiteral("1243"));
  url_->setText(QStringLiteral(">"));
  url_->m_bOpenRight = true;
  url_->setAutoDefault(false);
  url_->setFixedWidth(24);
  connect(url_, &QPushButton::clicked, this,
          [this] { url_->TrackMenu(278, [this](unsigned id) { OnUrlMenu(id); }); });
  browse_ = new QPushButton(QStringLiteral("..."), this);
  browse_->setObjectName(QStringLiteral("1642"));
  browse_->setAutoDefault(false);
  browse_->setFixedWidth(30);
  connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
  grid->addWidget(Buddy(QStringLiteral("ﾌｧｲﾙ名またはURL(&Z):"), path_), row++, 0, 1, 4);
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(path_, 1);
  pathRow->addWidget(url_);
  pathRow->addWidget(browse_);
  grid->addLayout(pathRow, row++, 0, 1, 4);

  MakeKeyControls([this] { ShowKeyHolder(); });
  key_->setEditText(m_strKey.left(1));
  shift_->setChecked(m_bShift);
  grid->addWidget(Buddy(QStringLiteral("キー(&K):"), key_), row, 0);
  grid->addWidget(key_, row, 1);
  grid->addWidget(shift_, row, 2);
  grid->addWidget(keyHolder_, row++, 3);

  row = AddLayerRows(grid, row);

  folder_ = new QCheckBox(QStringLiteral("ﾌｫﾙﾀﾞにする(&F)"), this);
  folder_->setObjectName(QStringLiteral("1521"));
  folder_->setChecked(m_bFolder);
  folder_->setEnabled(m_bEnableFolder);
  connect(folder_, &QCheckBox::clicked, this, [this] { OnFolderCheck(); });
  grid->addWidget(folder_, row++, 0, 1, 2);
  top->addLayout(grid);
  top->addWidget(DlgOkCancel(this));
  EnableForFolder();
  ShowKeyHolder();
  name_->setFocus();
}

// A folder has neither key nor target, so more is switched off than by OnFolderCheck in the custom
// dialog, which leaves the key controls alone. It has to run once the controls exist, and again on
// each click of the folder box.
void CAddFigureDlg::EnableForFolder() {
  const bool on = !folder_->isChecked();
  EnableAttrControls(on);
  for (QWidget* w : std::initializer_list<QWidget*>{key_, shift_, path_, url_, browse_})
    w->setEnabled(on);
}

void CAddFigureDlg::OnFolderCheck() {
  m_bFolder = folder_->isChecked();
  EnableForFolder();
}

void CAddFigureDlg::ShowKeyHolder() {
  if (!keyHolder_ || !key_) return;
  char key = '-';
  const std::string text = key_->currentText().toStdString();
  QString holder;
  if (!text.empty() && KeyFromText(text, key))
    holder = keyHolder ? keyHolder(key, shift_->isChecked()) : QString();
  keyHolder_->setText(holder);
}

void CAddFigureDlg::OnUrlMenu(unsigned item) {
  const std::string add = UrlMenuAppendText(item);
  if (add.empty()) return;
  path_->setText(path_->text() + U8(add));
  path_->setFocus();
  path_->setCursorPosition(static_cast<int>(path_->text().size()));
}

void CAddFigureDlg::OnBrowse() {
  const QString start = path_->text();
  const QString file =
      browse ? browse(start)
             : QFileDialog::getOpenFileName(this, QString(), start,
                                            QtFilterFromList(kLauncherBrowseFilter));
  if (file.isEmpty()) return;
  path_->setText(file);
  // A name is proposed only for an empty field. Without a linkKind probe the kind is unknown and
  // the name keeps its extension.
  if (name_->text().isEmpty()) {
    const std::string p = cw::Utf8ToCp932(file.toStdString());
    const int kind = system.linkKind ? system.linkKind(p) : -1;
    name_->setText(U8(NameFromPath(p, kind >= 0)));
  }
}

void CAddFigureDlg::accept() {
  LauncherDlgValues v;
  v.name = CutEntryName(cw::Utf8ToCp932(name_->text().toStdString()));
  v.path = cw::Utf8ToCp932(path_->text().toStdString());
  v.keyText = key_->currentText().toStdString();
  v.shift = shift_->isChecked();
  v.folder = folder_->isChecked();
  TakeTreeControls();
  v.group = m_nGroup;
  v.layer = m_nLayer;
  v.colour = m_nColor;
  v.lineType = m_nLineType;
  v.width = m_nWidth;
  // Defaults go into a copy, so system stays as the caller set it. linkKind gets none; without it
  // an existing file has to pass hasProgram.
  LauncherDlgSystem sys = system;
  if (!sys.fileExists)
    sys.fileExists = [](const std::string& p) {
      std::error_code ec;
      return !p.empty() && std::filesystem::is_regular_file(cw::Cp932ToUtf8(p), ec);
    };
  if (!sys.hasProgram) sys.hasProgram = DesktopHasProgram;
  switch (CheckLauncherDlg(v, sys)) {
    case ItemDlgCheck::Ok:
      break;
    case ItemDlgCheck::Name:
      RefuseBeep();
      name_->setFocus();
      return;
    case ItemDlgCheck::Path:
      RefuseBeep();
      path_->setFocus();
      return;
    case ItemDlgCheck::NoProgram: {
      const QString text = QStringLiteral("ファイルに関連付けされたアプリケーションがありません。");
      if (showMessage) showMessage(text);
      else QMessageBox::warning(this, windowTitle(), text);
      path_->setFocus();
      return;
    }
    default:
      RefuseBeep();
      key_->setFocus();
      return;
  }
  m_strName = U8(v.name);
  // Taken from the field and not from v.path, so the text does not pass through CP932 and back. A
  // folder stores no path even if one was typed.
  m_strPath = v.folder ? QString() : path_->text();
  m_cKey = v.key;
  m_strKey = v.key == '-' ? QString() : QString(QChar(v.key));
  m_bShift = v.shift;
  m_bFolder = v.folder;
  m_nGroup = v.group;
  m_nLayer = v.layer;
  m_nLineType = v.lineType;
  m_nWidth = v.width;
  CBaseDialog::accept();
}

// ---------------------------------------------------------------------------
// 568 "コマンドの履歴"

CHistoryDlg::CHistoryDlg(CustomLists& lists, QWidget* parent)
    : CBaseDialog(568, parent), lists_(lists) {
  setWindowTitle(QStringLiteral("コマンドの履歴"));
  auto* top = new QVBoxLayout(this);
  list_ = new CListCtrlEx(this);
  list_->setObjectName(QStringLiteral("1243"));
  list_->setColumnCount(2);
  list_->setHeaderLabels({QStringLiteral("コマンド"), QStringLiteral("パラメータ")});
  list_->setRootIsDecorated(false);
  list_->SetSmallImageList(&CustomEntryImages());
  list_->setMinimumSize(360, 220);
  list_->header()->resizeSection(0, 130);
  list_->header()->setStretchLastSection(true);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
  top->addWidget(list_, 1);
  auto* row = new QHBoxLayout;
  length_ = new QSpinBox(this);
  length_->setObjectName(QStringLiteral("1233"));
  length_->setRange(0, kHistoryMost);
  length_->setValue(std::clamp(lists_.historyMax, 0, kHistoryMost));
  row->addWidget(Buddy(QStringLiteral("履歴の数(&N):"), length_));
  row->addWidget(length_);
  row->addStretch(1);
  row->addWidget(DlgOkCancel(this));
  top->addLayout(row);

  // Entries beyond the maximum go first (last first), then one row per
  // entry, newest first.
  lists_.TrimHistory();
  // Rows keep the order of lists_.history, so a row number is also the entry's index; accept()
  // returns it as such.
  for (const tagCUSTOMITEM& e : lists_.history) {
    auto* item = new QTreeWidgetItem(list_);
    QString name = U8(e.name);
    if (name.isEmpty()) {
      const std::string_view t = CmdMenuText(e.command);
      name = QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    }
    item->setText(0, name);
    item->setText(1, U8(e.param));
    item->setIcon(0, CustomEntryImages()[e.param.empty() ? 4u : 3u]);
  }
  if (list_->topLevelItemCount() > 0) list_->setCurrentItem(list_->topLevelItem(0));
}

void CHistoryDlg::accept() {
  QTreeWidgetItem* cur = list_->currentItem();
  // A current row may be deselected, so both are checked; -1 means no entry was chosen. The new
  // length is left in m_nLength for the caller, and lists_.historyMax is not changed here.
  m_nSelected = cur && cur->isSelected() ? list_->indexOfTopLevelItem(cur) : -1;
  m_nLength = length_->value();
  CBaseDialog::accept();
}

}  // namespace tv
