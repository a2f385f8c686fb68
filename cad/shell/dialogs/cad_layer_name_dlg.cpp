/*
 * Edits the layer group and layer names of a drawing in a dialog with two lists, groups on the
 * left and the sixteen layers of the listed group on the right. Edits go directly into the
 * CDrawDoc, so there is nothing to cancel: a handler changes the document, sets changed_, refills
 * the affected lists and calls UpdateButtons. listedGroup_ ties the lists together, since a row k
 * stands for layer listedGroup_ * 16 + k. RunDrawingLayerNames supplies the session's data, runs
 * the dialog and then brings the layer state up to date, and the registered command refreshes the
 * view.
 */
#include "cad/shell/dialogs/cad_layer_name_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "cad/layers/layer_name_attr.h"
#include "cad/layers/layer_name_file.h"
#include "cad/layers/layer_renumber.h"
#include "cad/layers/layer_state.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "cad/session/draw_session.h"
#include "cad/shell/dialogs/attr_dlgs.h"
#include "cad/shell/dialogs/layer_dlgs.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/view/draw_view.h"
#include "platform/cp932.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

constexpr unsigned kDrawingLayerNames = 33403;
constexpr int kNamLatest = 262;  // the recent list "Nam List"
const QString kNamFilter = QStringLiteral("レイヤ名称ファイル (*.nam);;すべてのファイル (*)");

// Names and resource strings are held in CP932, while Qt needs Unicode, so text bound for the
// widgets passes through here.
QString U(std::string_view cp932) {
  return QString::fromStdString(cw::Cp932ToUtf8(std::string(cp932)));
}
QString S(unsigned id) { return U(res::StringCp932(id)); }

// The length is bounded because a name that fills its whole field has no terminating zero to stop
// at.
std::string GroupName(const tagLAYERGROUP& g) {
  return std::string(g.name, strnlen(g.name, LAYERGROUP_NAME_MAX));
}
std::string ShortName(const CDraftLayer& l) {
  return std::string(l.name, strnlen(l.name, LAYER_NAME_MAX));
}

// Numbers groups and layers 0 to F, so 10 shows as "A" and 15 as "F".
QString Hex(int n) { return QString::number(n, 16).toUpper(); }

}  // namespace

// ---- 668 "責任主体" --------------------------------------------------------------------

CCadLifeDlg::CCadLifeDlg(QWidget* parent) : CBaseDialog(668, parent) {
  setWindowTitle(QStringLiteral("責任主体"));
  auto* top = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  combo_ = new QComboBox(this);
  combo_->setObjectName(QStringLiteral("1526"));
  // The order of these four strings must match the letters "SDCM" in ChangeResponsibleBody, since
  // just the index passes between the two.
  for (unsigned id = 877; id <= 880; ++id) combo_->addItem(S(id));
  auto* label = new QLabel(QStringLiteral("責任主体(&L):"), this);
  label->setBuddy(combo_);
  row->addWidget(label);
  row->addWidget(combo_, 1);
  top->addLayout(row);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName("1");
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole)->setObjectName("2");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(buttons);
}

// The index is applied here and not in the constructor because the caller sets m_nIndex after
// constructing the dialog. A value outside 0-3 moves to the nearest entry.
void CCadLifeDlg::OnInitDialog() { combo_->setCurrentIndex(std::clamp(m_nIndex, 0, 3)); }

void CCadLifeDlg::accept() {
  m_nIndex = std::max(0, combo_->currentIndex());
  CBaseDialog::accept();
}

// ---- 667 "レイヤ名の設定" ------------------------------------------------------------

CCadLayerNameDlg::CCadLayerNameDlg(CDrawDoc& doc, int listedGroup, QWidget* parent)
    : CBaseDialog(667, parent), doc_(doc), listedGroup_(std::clamp(listedGroup, 0, 15)) {
  setWindowTitle(QStringLiteral("レイヤ名の設定"));
  auto* top = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout;

  // Makes a flat single-selection list. Clickable headers are needed because a header click starts
  // a rename.
  auto makeList = [this](const char* id, const QStringList& headers) {
    auto* list = new QTreeWidget(this);
    list->setObjectName(QString::fromLatin1(id));
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHeaderLabels(headers);
    list->header()->setSectionsClickable(true);
    list->header()->setStretchLastSection(true);
    return list;
  };
  groups_ = makeList("1443", {QStringLiteral("#"), QStringLiteral("名称")});
  groups_->setColumnWidth(0, 22);
  groups_->setMinimumWidth(200);
  layers_ = makeList("1205", {QStringLiteral("#"), QStringLiteral("名称"), QStringLiteral("ロング名称")});
  layers_->setColumnWidth(0, 22);
  layers_->setColumnWidth(1, 80);
  layers_->setMinimumWidth(300);

  // The group bar (delete, up, down) and the layer bar (long names, sort,
  // delete, up, down), right-aligned above their lists.
  groupBar_ = new QToolBar(this);
  groupBar_->setObjectName(QStringLiteral("toolbar284"));
  connect(Tool(groupBar_, 1250, QStringLiteral("削除")), &QAction::triggered, this,
          [this] { DeleteGroupName(); });
  connect(Tool(groupBar_, 1349, QStringLiteral("上に移動")), &QAction::triggered, this,
          [this] { MoveGroup(-1); });
  connect(Tool(groupBar_, 1350, QStringLiteral("下に移動")), &QAction::triggered, this,
          [this] { MoveGroup(1); });
  layerBar_ = new QToolBar(this);
  layerBar_->setObjectName(QStringLiteral("toolbar285"));
  connect(Tool(layerBar_, 1791, QStringLiteral("ロング名称")), &QAction::triggered, this,
          [this] { LongNamesFromGroups(); });
  QAction* sort = Tool(layerBar_, 1775, QStringLiteral("並び替え"));
  // The button itself sorts the listed group; the other two scopes are reached through its
  // drop-down menu.
  connect(sort, &QAction::triggered, this, [this] { Sort(1027); });
  auto* sortMenu = new QMenu(this);
  sortMenu->setObjectName(QStringLiteral("286"));
  const std::pair<int, const char*> sorts[] = {
      {1027, "現在レイヤグループだけ並び替え(&S)"},
      {1028, "レイヤグループごとに並び替え(&Z)"},
      {1029, "すべてのレイヤを並び替え(&A)"}};
  for (const auto& [id, text] : sorts) {
    QAction* a = sortMenu->addAction(QString::fromUtf8(text));
    a->setObjectName(QString::number(id));
    // This action is kept so that UpdateButtons can switch it according to CanSortAllLayers.
    if (id == 1029) sortAll_ = a;
    connect(a, &QAction::triggered, this, [this, id = id] { Sort(id); });
  }
  connect(sortMenu, &QMenu::aboutToShow, this, [this] { UpdateButtons(); });
  // The bar creates the tool button for an action by itself, so the button has to be looked up
  // before a menu can be attached to it.
  if (auto* b = qobject_cast<QToolButton*>(layerBar_->widgetForAction(sort))) {
    b->setPopupMode(QToolButton::MenuButtonPopup);
    b->setMenu(sortMenu);
  }
  connect(Tool(layerBar_, 1771, QStringLiteral("削除")), &QAction::triggered, this,
          [this] { DeleteLayerNames(); });
  connect(Tool(layerBar_, 1773, QStringLiteral("上に移動")), &QAction::triggered, this,
          [this] { MoveLayer(-1); });
  connect(Tool(layerBar_, 1774, QStringLiteral("下に移動")), &QAction::triggered, this,
          [this] { MoveLayer(1); });

  // Stacks a caption and its tool bar above a list, and makes the list the caption's buddy so that
  // the Alt shortcut moves the focus there.
  auto column = [this](QWidget* bar, const QString& caption, QTreeWidget* list) {
    auto* box = new QVBoxLayout;
    auto* head = new QHBoxLayout;
    auto* label = new QLabel(caption, this);
    label->setBuddy(list);
    head->addWidget(label);
    head->addStretch(1);
    head->addWidget(bar);
    box->addLayout(head);
    box->addWidget(list);
    return box;
  };
  lists->addLayout(column(groupBar_, QStringLiteral("ﾚｲﾔｸﾞﾙｰﾌﾟ(&G):"), groups_));
  lists->addLayout(column(layerBar_, QStringLiteral("ﾚｲﾔ(&L):"), layers_), 1);
  top->addLayout(lists);

  // The file bar, the standard-name buttons and 閉じる.
  auto* bottom = new QHBoxLayout;
  auto* fileBar = new QToolBar(this);
  fileBar->setObjectName(QStringLiteral("toolbar270"));
  QAction* open = Tool(fileBar, 1285, QStringLiteral("開く"));
  QAction* save = Tool(fileBar, 1286, QStringLiteral("保存"));
  if (auto* b = qobject_cast<QToolButton*>(fileBar->widgetForAction(open))) {
    b->setPopupMode(QToolButton::MenuButtonPopup);
    // The recent files are passed as a function because recentLists is still unset while the
    // constructor runs; the caller assigns it afterwards.
    b->setMenu(AttrRecentMenu(
        this, [this] { return AttrRecentFiles(recentLists, kNamLatest); },
        [this](const QString& file) { OpenNameFile(file); }));
  }
  connect(open, &QAction::triggered, this, [this] {
    const QString file =
        QFileDialog::getOpenFileName(this, QString(), LastFileStart(), kNamFilter);
    if (!file.isEmpty()) OpenNameFile(file);
  });
  connect(save, &QAction::triggered, this, [this] {
    const QString file =
        QFileDialog::getSaveFileName(this, QString(), LastFileStart(), kNamFilter);
    if (!file.isEmpty()) SaveNameFile(file);
  });
  bottom->addWidget(fileBar);
  attrToo_ = new QCheckBox(QStringLiteral("ﾚｲﾔ名属性ﾌｧｲﾙも開く(&F)"), this);
  attrToo_->setObjectName(QStringLiteral("1486"));
  // The public flag follows the box at once, which lets RunDrawingLayerNames read the final state
  // after the dialog has closed.
  connect(attrToo_, &QCheckBox::toggled, this, [this](bool on) { openAttrFileToo = on; });
  bottom->addWidget(attrToo_);
  bottom->addStretch(1);
  responsible_ = new QPushButton(QStringLiteral("責任主体(&R)..."), this);
  responsible_->setObjectName(QStringLiteral("1772"));
  connect(responsible_, &QPushButton::clicked, this, [this] { ChangeResponsibleBody(); });
  bottom->addWidget(responsible_);
  arrange_ = new QPushButton(QStringLiteral("ﾚｲﾔ分け(&L)"), this);
  arrange_->setObjectName(QStringLiteral("1449"));
  connect(arrange_, &QPushButton::clicked, this, [this] { ArrangeByStandardNames(); });
  bottom->addWidget(arrange_);
  auto* close = new QPushButton(QStringLiteral("閉じる"), this);
  close->setObjectName(QStringLiteral("1"));
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  bottom->addWidget(close);
  top->addLayout(bottom);

  // The new item is null when the list loses its current row, and the listed group then stays as
  // it is.
  connect(groups_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* it, QTreeWidgetItem*) {
            if (it) SelectGroup(groups_->indexOfTopLevelItem(it));
          });
  connect(layers_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem*, QTreeWidgetItem*) { UpdateButtons(); });
  connect(groups_, &QTreeWidget::itemDoubleClicked, this, [this] { RenameGroup(); });
  connect(layers_, &QTreeWidget::itemDoubleClicked, this, [this] { RenameLayer(); });
  // A header click renames the selected row after the click is done.
  connect(groups_->header(), &QHeaderView::sectionClicked, this, [this] {
    // The timer has the dialog as its context object, so a rename still pending when the dialog is
    // destroyed is dropped.
    if (groups_->selectedItems().size() == 1) QTimer::singleShot(10, this, [this] { RenameGroup(); });
  });
  connect(layers_->header(), &QHeaderView::sectionClicked, this, [this] {
    if (layers_->selectedItems().size() == 1) QTimer::singleShot(10, this, [this] { RenameLayer(); });
  });

  FillGroupList();
  FillLayerList();
  UpdateButtons();
}

// The id becomes the object name, and UpdateButtons finds its actions by that name, so both places
// must use the same number.
QAction* CCadLayerNameDlg::Tool(QToolBar* bar, int id, const QString& text) {
  QAction* a = bar->addAction(text);
  a->setObjectName(QString::number(id));
  a->setToolTip(text);
  return a;
}

// Applies what the caller set after construction, then sizes the lists.
void CCadLayerNameDlg::OnInitDialog() {
  attrToo_->setChecked(openAttrFileToo);
  groups_->setCurrentItem(groups_->topLevelItem(listedGroup_));
  for (QTreeWidget* list : {groups_, layers_}) {
    // Both lists get room for all sixteen rows without scrolling. With rows of 18, a header of 24
    // and a frame of 1, the height is 288 + 24 + 2 + 4 = 318. The minimum of 16 covers a list that
    // reports no row height.
    const int rowHeight = std::max(list->sizeHintForRow(0), 16);
    list->setMinimumHeight(rowHeight * 16 + list->header()->height() + 2 * list->frameWidth() + 4);
  }
  UpdateButtons();
}

// The askYesNo callback replaces the message box when it is set. Anything other than Yes counts as
// a refusal.
bool CCadLayerNameDlg::Ask(const QString& text) {
  if (askYesNo) return askYesNo(text);
  return QMessageBox::question(this, QApplication::applicationName(), text) == QMessageBox::Yes;
}

void CCadLayerNameDlg::FillGroupList() {
  // Signals are blocked because setting the current item would otherwise call SelectGroup, which
  // refills the layer list in the middle of this update.
  QSignalBlocker block(groups_);
  // Rows are created on the first fill and then reused, so later refreshes change just the texts
  // and keep the scroll position.
  if (groups_->topLevelItemCount() != DOC_LAYER_GROUPS) {
    groups_->clear();
    for (int g = 0; g < DOC_LAYER_GROUPS; ++g) groups_->addTopLevelItem(new QTreeWidgetItem);
  }
  for (int g = 0; g < DOC_LAYER_GROUPS; ++g) {
    QTreeWidgetItem* it = groups_->topLevelItem(g);
    it->setText(0, Hex(g));
    it->setText(1, U(GroupName(doc_.m_LayerGroups[g])));
  }
  groups_->setCurrentItem(groups_->topLevelItem(listedGroup_));
}

void CCadLayerNameDlg::FillLayerList() {
  QSignalBlocker block(layers_);
  // The selected row is read before the list can be cleared, so that it can be restored at the
  // end.
  const int row = SelectedLayerRow();
  if (layers_->topLevelItemCount() != 16) {
    layers_->clear();
    for (int k = 0; k < 16; ++k) layers_->addTopLevelItem(new QTreeWidgetItem);
  }
  for (int k = 0; k < 16; ++k) {
    // Layers lie in one array, sixteen to a group: row 3 of group 2 is layer 2 * 16 + 3 = 35.
    const CDraftLayer& l = doc_.m_Layers[listedGroup_ * 16 + k];
    QTreeWidgetItem* it = layers_->topLevelItem(k);
    it->setText(0, Hex(k));
    it->setText(1, U(ShortName(l)));
    it->setText(2, l.longName ? U(l.longName.view()) : QString());
  }
  if (row >= 0) layers_->setCurrentItem(layers_->topLevelItem(row));
}

// Must run after each change of names or selection, because the limits of the move buttons depend
// on the position and the last three buttons depend on the names in the document.
void CCadLayerNameDlg::UpdateButtons() {
  auto enable = [](QToolBar* bar, int id, bool on) {
    for (QAction* a : bar->actions())
      if (a->objectName() == QString::number(id)) a->setEnabled(on);
  };
  enable(groupBar_, 1349, listedGroup_ > 0);
  enable(groupBar_, 1350, listedGroup_ < 15);
  const int row = SelectedLayerRow();
  enable(layerBar_, 1773, row > 0);
  // A row of -1, meaning no layer is selected, fails both tests and disables both move buttons.
  enable(layerBar_, 1774, row >= 0 && row < 15);
  const bool standard = AllLayerNamesAreStandard(doc_);
  responsible_->setEnabled(standard);
  arrange_->setEnabled(standard);
  if (sortAll_) sortAll_->setEnabled(CanSortAllLayers(doc_));
}

// Lists the layers of group g. It is reached from the signal of the group list, where the row is
// already current, and sets the row itself when it is not.
void CCadLayerNameDlg::SelectGroup(int g) {
  if (g < 0 || g >= DOC_LAYER_GROUPS) return;
  const bool other = g != listedGroup_;
  listedGroup_ = g;
  if (groups_->currentItem() != groups_->topLevelItem(g)) {
    QSignalBlocker block(groups_);
    groups_->setCurrentItem(groups_->topLevelItem(g));
  }
  // A row selected in the previous group must not carry over to the new one. FillLayerList would
  // restore it, so the selection is cleared first; choosing the same group again keeps it.
  if (other) {
    QSignalBlocker block(layers_);
    layers_->setCurrentItem(nullptr);
    layers_->clearSelection();
  }
  FillLayerList();
  UpdateButtons();
}

// A row outside 0-15 removes the current item, leaving no layer for the layer commands to act on.
void CCadLayerNameDlg::SelectLayerRow(int row) {
  layers_->setCurrentItem(row >= 0 && row < 16 ? layers_->topLevelItem(row) : nullptr);
  UpdateButtons();
}

int CCadLayerNameDlg::SelectedLayerRow() const {
  QTreeWidgetItem* it = layers_->currentItem();
  // Qt can have a current item that is not selected, and the commands must not act on a row that
  // the user does not see highlighted.
  if (!it || !it->isSelected()) return -1;
  return layers_->indexOfTopLevelItem(it);
}

void CCadLayerNameDlg::RenameGroup() {
  // The document's own record is handed to the name dialog. A false result means there is nothing
  // to mark as changed or to redraw.
  if (!AskGroupName(this, doc_.m_LayerGroups[listedGroup_], editGroupName)) return;
  changed_ = true;
  FillGroupList();
  UpdateButtons();
}

void CCadLayerNameDlg::RenameLayer() {
  const int row = SelectedLayerRow();
  if (row < 0) return;
  if (!AskLayerName(this, doc_.m_Layers[listedGroup_ * 16 + row], editLayerName)) return;
  changed_ = true;
  FillLayerList();
  UpdateButtons();
}

void CCadLayerNameDlg::DeleteGroupName() {
  // The whole field is zeroed, so no remains of the old name are left behind the terminator.
  std::memset(doc_.m_LayerGroups[listedGroup_].name, 0, sizeof doc_.m_LayerGroups[0].name);
  changed_ = true;
  FillGroupList();
  UpdateButtons();
}

void CCadLayerNameDlg::DeleteLayerNames() {
  const int row = SelectedLayerRow();
  if (row < 0) return;
  doc_.m_Layers[listedGroup_ * 16 + row].ClearName();
  changed_ = true;
  FillLayerList();
  UpdateButtons();
}

// Exchanges the listed group with its neighbour and follows it. With group 3 listed and a step of
// -1, groups 3 and 2 change places and group 2 is listed.
void CCadLayerNameDlg::MoveGroup(int step) {
  const int other = listedGroup_ + step;
  if (other < 0 || other >= DOC_LAYER_GROUPS) return;
  ExchangeLayerGroups(doc_, listedGroup_, other);
  changed_ = true;
  // This has to come before the refills, since both of them read listedGroup_.
  listedGroup_ = other;
  FillGroupList();
  FillLayerList();
  UpdateButtons();
}

void CCadLayerNameDlg::MoveLayer(int step) {
  const int row = SelectedLayerRow();
  const int other = row + step;
  // The row needs its own test: with no selection it is -1, and a step of 1 gives 0 for the other
  // row, which looks valid.
  if (row < 0 || other < 0 || other >= 16) return;
  ExchangeLayers(doc_, listedGroup_ * 16 + row, listedGroup_ * 16 + other);
  changed_ = true;
  FillLayerList();
  // The refill restores the old row, so the selection is then moved to where the layer went.
  // Moving row 4 of group 1 down exchanges layers 20 and 21 and selects row 5.
  SelectLayerRow(other);
}

void CCadLayerNameDlg::LongNamesFromGroups() {
  // This overwrites names throughout the drawing, so it asks first and leaves everything alone on
  // a refusal.
  if (!Ask(S(874))) return;
  SetLongNamesFromGroupNames(doc_);
  changed_ = true;
  FillLayerList();
  UpdateButtons();
}

// The argument is the id of a menu entry and decides the range to sort. An unknown id returns
// before the document is marked as changed.
void CCadLayerNameDlg::Sort(int which) {
  switch (which) {
    case 1027:
      LayerSortByName(doc_, listedGroup_ * 16, 16);
      break;
    case 1028:
      // Each group is sorted as a separate run of sixteen, so a layer stays in its group.
      for (int g = 0; g < DOC_LAYER_GROUPS; ++g) LayerSortByName(doc_, g * 16, 16);
      break;
    case 1029:
      // The condition is tested here as well as for the menu entry, so the sort over all groups
      // depends on the document and not on the state of a button.
      if (!CanSortAllLayers(doc_)) return;
      LayerSortByName(doc_, 0, DOC_LAYERS);
      break;
    default:
      return;
  }
  changed_ = true;
  FillLayerList();
  UpdateButtons();
}

void CCadLayerNameDlg::ArrangeByStandardNames() {
  if (!Ask(S(988))) return;
  std::string log;
  // On failure the text collected in log is the reason shown to the user, through the warn
  // callback if there is one, and the method ends without marking a change.
  if (!ArrangeLayersByStandardNames(doc_, &log)) {
    // Started here there is no import log: the message is shown instead.
    const QString text = U(log).trimmed();
    if (warn) warn(text);
    else QMessageBox::warning(this, QApplication::applicationName(), text);
    return;
  }
  changed_ = true;
  // Rearranging affects the whole drawing, so the listing starts over at the first group.
  listedGroup_ = 0;
  FillGroupList();
  FillLayerList();
  UpdateButtons();
}

void CCadLayerNameDlg::ChangeResponsibleBody() {
  static constexpr std::string_view kLetters = "SDCM";
  const char first = FirstResponsibleBody(doc_);
  // The position in kLetters is the index shown: 'C' gives 2. With no letter found in the drawing
  // the choice starts at 0, which is 'S'.
  int index = first ? static_cast<int>(kLetters.find(first)) : 0;
  bool ok;
  if (chooseResponsibleBody) {
    ok = chooseResponsibleBody(index);
  } else {
    CCadLifeDlg dlg(this);
    dlg.m_nIndex = index;
    ok = dlg.DoModal() == QDialog::Accepted;
    index = dlg.m_nIndex;
  }
  // The index may come from a callback, so it is checked before it is used to pick one of the four
  // letters.
  if (!ok || index < 0 || index > 3) return;
  ReplaceResponsibleBody(doc_, kLetters[static_cast<std::size_t>(index)]);
  changed_ = true;
  FillGroupList();
  FillLayerList();
  UpdateButtons();
}

bool CCadLayerNameDlg::OpenNameFile(const QString& file) {
  // A failed read ends here, before changed_ is set or the lists are refilled.
  if (!ReadLayerNameFileOrWarn(this, doc_, file, lastNameFile, recentLists)) return false;
  // With 1486 the layer-name attributes of the same name come along.
  if (attrToo_->isChecked() && layerNameAttrs) {
    std::filesystem::path lna = file.toStdString();
    // Just the extension is exchanged, so "plan.nam" leads to "plan.lna" in the same folder.
    lna.replace_extension(".lna");
    LayerNameAttrList& attrs = *layerNameAttrs;
    std::error_code ec;
    // The attribute file is optional. If it is missing or cannot be read, attrs.path keeps its old
    // value and opening the names still counts as a success. The error_code form of exists()
    // reports a file system error without throwing.
    if (std::filesystem::exists(lna, ec) && attrs.Read(lna, nullptr)) attrs.path = lna.string();
  }
  changed_ = true;
  FillGroupList();
  FillLayerList();
  UpdateButtons();
  return true;
}

// Saving leaves changed_ alone, since the names in the drawing stay the same.
bool CCadLayerNameDlg::SaveNameFile(const QString& file) {
  return WriteLayerNameFileOrWarn(this, doc_, file, lastNameFile, recentLists);
}

// ---- the command ----------------------------------------------------------------------

int RunDrawingLayerNames(DrawSession& session, QWidget* parent, int listedGroup,
                         bool* openAttrFileToo, std::string* lastNameFile,
                         RecentLists* recent) {
  CDrawDoc& doc = session.doc;
  CCadLayerNameDlg dlg(doc, listedGroup, parent);
  // The constructor does not use these pointers, so they can be set afterwards, but this must
  // happen before DoModal, which lets the user open and save files. A null openAttrFileToo leaves
  // the dialog's own default.
  dlg.lastNameFile = lastNameFile;
  dlg.recentLists = recent;
  dlg.layerNameAttrs = &session.settings.layerNameAttrs;
  if (openAttrFileToo) dlg.openAttrFileToo = *openAttrFileToo;
  // The result is ignored because the edits are already in the document, however the dialog was
  // closed.
  dlg.DoModal();
  if (openAttrFileToo) *openAttrFileToo = dlg.openAttrFileToo;
  LayerState& layers = session.layers;
  // Names may have moved between layers, and layers may have been exchanged, so the use of the
  // layers, the display of the write layer and its attributes are all brought up to date, even if
  // nothing was edited.
  doc.UpdateLayersInUse(true);
  if (layers.hooks.showWriteLayer) layers.hooks.showWriteLayer(doc.m_nCurLayer);
  layers.ApplyWriteLayerAttributes(true, doc.m_nCurLayer);
  // The group listed at closing is returned, which can differ from the one passed in.
  return dlg.ListedGroup();
}

void RegisterDrawingLayerNamesCommand(CommandMap& map, CMainFrame& frame, AppSettings& settings,
                                      std::string& lastNameFile, RecentLists& recent) {
  // The handler holds references to the frame, settings, file name and recent lists, so all four
  // must live as long as the map can run the command.
  map.On(kDrawingLayerNames, [&frame, &settings, &lastNameFile, &recent] {
    // The cast gives null when the frame has no drawing view, and the command then does nothing.
    auto* view = dynamic_cast<CDrawView*>(frame.DrawView());
    if (!view) return;
    DrawSession& s = view->Session();
    bool attrToo = settings.papers.Same_Time[2] != 0;
    // The dialog opens on the group of the current layer: layer 35 belongs to group 35 / 16 = 2.
    RunDrawingLayerNames(s, &frame, s.doc.m_nCurLayer / 16, &attrToo, &lastNameFile, &recent);
    // The state of the check box is written back to the settings, so the next call starts with the
    // user's last choice.
    settings.papers.Same_Time[2] = attrToo ? 1 : 0;
    view->RefreshView();
  });
}

}  // namespace tv
