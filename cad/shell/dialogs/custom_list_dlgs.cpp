/*
 * Runs the two list dialogs that edit the custom command set and the launcher, and opens the
 * one-entry dialogs they use. A shared base builds the window and handles the buttons, while the
 * two derived classes supply rows, file access and entry editing for their own list. Edits go
 * straight into the shared CustomLists, so closing a dialog cannot undo them. Two flags follow the
 * edits: m_bModified means the main list differs from its file and drives the save query, and
 * m_bChanged means the caller must rebuild its tree. The derived constructors call Build,
 * ShowFileNames and FillList in that order, because these rely on overrides and on widgets made
 * earlier. Double-clicking a runnable row leaves its index in the lists, and the entry point sends
 * the run command after the dialog has closed.
 */
#include "cad/shell/dialogs/custom_list_dlgs.h"

#include "cad/layers/layer_name_file.h"
#include "cad/shell/dialogs/customize_sheet.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

#include "cad/model/attr_tables.h"
#include "cad/res/res.h"
#include "cad/shell/custom/custom_files.h"
#include "cad/shell/dialogs/custom_dlg_util.h"
#include "cad/shell/dialogs/custom_item_dlgs.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/view/draw_view.h"
#include "cad/res/command_router.h"
#include "cad/shell/settings/recent_files.h"
#include "cad/shell/widgets/combo_fill.h"
#include "cad/shell/widgets/list_controls.h"
#include "platform/cp932.h"
#include "platform/mbcs.h"
#include "cad/model/draw_doc.h"

namespace tv {

namespace {

// File and entry names are kept as CP932 bytes in the lists, so Qt text passes through here before
// it is stored.
std::string C(const QString& s) { return cw::Utf8ToCp932(s.toStdString()); }
std::filesystem::path FsPath(const QString& s) { return std::filesystem::path(s.toStdString()); }

// Compares a stored CP932 name with a Qt path, ignoring case. An empty stored name matches
// nothing. The test is purely textual: a relative and an absolute spelling of one file count as
// different.
bool SameFile(const std::string& a, const QString& b) {
  return !a.empty() && U8(a).compare(b, Qt::CaseInsensitive) == 0;
}

// The last image stands for a launcher entry of unknown kind. LauncherRow also uses it as the
// exclusive upper bound for the images of known kinds.
constexpr int kUnknownLinkImage = kCustomImageCount - 1;

}  // namespace

// ---------------------------------------------------------------------------
// Row texts

QString EntryLayerText(int group, int layer) {
  // Digits are hexadecimal and a negative value is left out. Group 2 with layer 10 gives "[2] A",
  // group 2 with layer -1 gives "[2]", group -1 with layer 10 gives "A", and two negative values
  // give an empty text.
  if (group < 0) return layer >= 0 ? QString::number(layer, 16).toUpper() : QString();
  const QString g = QStringLiteral("[%1]").arg(QString::number(group, 16).toUpper());
  return layer >= 0 ? g + QStringLiteral(" ") + QString::number(layer, 16).toUpper() : g;
}

// The brackets show the Shift state: an entry "Wall" with key W reads "Wall(W)", and with Shift
// "Wall<W>". Both '-' and 0 count as no key and leave the bare name.
QString EntryNameText(const std::string& name, char key, int shift) {
  const QString n = U8(name);
  if (key == '-' || key == 0) return n;
  return shift ? QStringLiteral("%1<%2>").arg(n, QChar(key))
               : QStringLiteral("%1(%2)").arg(n, QChar(key));
}

namespace {

// Writes columns 2 to 5, so r.texts must already hold six strings. A keep value (-1) leaves its
// column blank, as does a colour outside the table or a width of 0.
void AttrColumns(EntryRow& r, int group, int layer, int colour, int lineType, int width) {
  r.texts[2] = EntryLayerText(group, layer);
  if (colour >= 0 && colour < static_cast<int>(g_ColorTable.size()))
    r.texts[3] = QString::number(g_ColorTable[static_cast<std::size_t>(colour)]);
  if (lineType >= 0) r.texts[4] = U8(AttrLineTypeName(lineType));
  if (width > 0) r.texts[5] = U8(WidthText(width));
}

}  // namespace

// Turns one entry into six column texts and an image index. The folder start and end rows return
// early with the name alone, so the attribute columns are reached only by ordinary entries.
EntryRow CustomRow(const tagCUSTOMITEM& e) {
  EntryRow r;
  r.texts = QStringList(6, QString());
  if (e.kind == CUSTOM_KIND_FOLDER || e.kind == CUSTOM_KIND_FOLDER_END) {
    r.texts[0] = U8(e.name);
    r.image = e.kind == CUSTOM_KIND_FOLDER ? 0 : 2;
    return r;
  }
  r.texts[0] = EntryNameText(e.name, e.key, e.shift);
  if (e.kind == CUSTOM_KIND_VIEW_LAYERS) {
    r.image = 6;
    r.texts[1] = QStringLiteral("<表示レイヤ>");
    return r;
  }
  // Image 5 marks an entry without a command, 3 a command with a stored parameter and 4 a command
  // without one.
  r.image = e.command == 0 ? 5 : !e.param.empty() ? 3 : 4;
  if (e.command != 0) {
    // The menu text is a string_view and need not end in a zero byte, so its length is passed
    // along with the pointer.
    const std::string_view t = CmdMenuText(e.command);
    r.texts[1] = QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
  }
  // For an ordinary entry, kind doubles as the layer group, with -1 meaning keep. The folder and
  // display-layer kinds have already returned above, so they cannot appear here as a group.
  AttrColumns(r, e.kind, e.layer, e.colour, e.lineType, e.width);
  return r;
}

EntryRow LauncherRow(const tagLAUNCHITEM& e) {
  EntryRow r;
  r.texts = QStringList(6, QString());
  if (e.kind == CUSTOM_KIND_FOLDER || e.kind == CUSTOM_KIND_FOLDER_END) {
    r.texts[0] = U8(e.name);
    r.image = e.kind == CUSTOM_KIND_FOLDER ? 0 : 2;
    return r;
  }
  r.texts[0] = EntryNameText(e.name, e.key, e.shift);
  // Link kinds start at image 7, so kind 0 shows image 7 and kind 2 image 9. A negative kind, or
  // one whose image would reach the last slot, falls back to the unknown image.
  r.image = e.linkKind >= 0 && e.linkKind + 7 < kUnknownLinkImage ? e.linkKind + 7
                                                                  : kUnknownLinkImage;
  // A web address is shown whole; for other entries the column has just the last part of the path.
  if (ExtIsUrl(e.text)) r.texts[1] = U8(e.text);
  else r.texts[1] = QString::fromStdString(std::filesystem::path(cw::Cp932ToUtf8(e.text)).filename().string());
  AttrColumns(r, e.kind, e.layer, e.colour, e.lineType, e.width);
  return r;
}

// Gives "a.cst + b.cst" when a second file is linked, and the main name alone otherwise.
QString ListFileNames(const std::string& main, const std::string& linked) {
  QString s = U8(main);
  if (!linked.empty()) s += QStringLiteral(" + ") + U8(linked);
  return s;
}

// ---------------------------------------------------------------------------
// CEntryListDlg

CEntryListDlg::CEntryListDlg(int templateId, CustomLists& lists, QWidget* parent)
    : CBaseDialog(templateId, parent), lists_(lists) {}

// Makes the widgets the other methods use, so it must run before FillList, ShowFileNames or the
// button updates. It runs from the derived constructors and not the base one, where a call to
// ColumnOneTitle could not reach an override.
void CEntryListDlg::Build(const QString& caption) {
  setWindowTitle(caption);
  auto* top = new QVBoxLayout(this);
  struct Tool {
    unsigned id;
    const char* tip;
    QStyle::StandardPixmap icon;
  };
  // The ids in these two tables are what OnButton switches on, and they also become the object
  // names of the actions. Changing one here means changing the matching case and the lookups in
  // EnableEdit and UpdateMoveButtons.
  static const Tool kEdit[] = {{1348, "追加", QStyle::SP_FileDialogNewFolder},
                               {1249, "編集", QStyle::SP_FileDialogDetailedView},
                               {1250, "削除", QStyle::SP_TrashIcon},
                               {1349, "上に移動", QStyle::SP_ArrowUp},
                               {1350, "下に移動", QStyle::SP_ArrowDown}};
  static const Tool kFile[] = {{1248, "新規", QStyle::SP_FileIcon},
                               {1285, "開く", QStyle::SP_DialogOpenButton},
                               {1286, "保存", QStyle::SP_DialogSaveButton},
                               {1613, "追加開く", QStyle::SP_FileDialogStart},
                               {1624, "一時連結", QStyle::SP_FileLinkIcon},
                               {1625, "連結解除", QStyle::SP_DialogDiscardButton}};
  auto makeBar = [this](const Tool* tools, std::size_t n, const QString& name) {
    auto* bar = new QToolBar(this);
    bar->setObjectName(name);
    bar->setIconSize(QSize(16, 16));
    for (std::size_t i = 0; i < n; ++i) {
      const Tool& t = tools[i];
      QAction* a = bar->addAction(style()->standardIcon(t.icon), QString::fromUtf8(t.tip));
      // EnableEdit and UpdateMoveButtons find the action by this decimal name among the children
      // of the bar.
      a->setObjectName(QString::number(t.id));
      a->setData(t.id);
      a->setToolTip(QString::fromUtf8(t.tip));
      const unsigned id = t.id;
      connect(a, &QAction::triggered, this, [this, id] { OnButton(id); });
      // Open, append and link also offer recent files, so these three get a drop-down menu besides
      // their plain click.
      if (id == 1285 || id == 1613 || id == 1624) {
        a->setMenu(RecentMenu(id));
        ToolBarSetDropDown(id, bar);
      }
    }
    return bar;
  };
  bar1_ = makeBar(kEdit, std::size(kEdit), QStringLiteral("253"));
  // Bar 1 sits on the list's top edge, flush right.
  auto* listBox = new QVBoxLayout;
  listBox->setSpacing(2);
  auto* head = new QHBoxLayout;
  head->addStretch(1);
  head->addWidget(bar1_);
  listBox->addLayout(head);

  list_ = new CListCtrlEx(this);
  list_->setObjectName(QStringLiteral("1243"));
  list_->setColumnCount(6);
  list_->setHeaderLabels({QStringLiteral("名称"), ColumnOneTitle(), QStringLiteral("レイヤ"),
                          QStringLiteral("色"), QStringLiteral("線種"), QStringLiteral("太さ")});
  list_->m_nColorColumn = 3;
  list_->setRootIsDecorated(false);
  list_->SetSmallImageList(&CustomEntryImages());
  const int listWidth = 560;
  list_->setMinimumSize(listWidth, 300);
  const int scroll = list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // The five fixed columns add up to 324 (122 + 46 + 26 + 86 + 44), and the name column takes the
  // rest less the scroll bar. With a 16-pixel scroll bar it is 560 - 16 - 324 = 220 wide. A change
  // to one fixed width needs the same change in 324.
  const int widths[6] = {listWidth - scroll - 324, 122, 46, 26, 86, 44};
  for (int c = 0; c < 6; ++c) list_->header()->resizeSection(c, widths[c]);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
    const int row = list_->currentIndex().row();
    // When no row is current the old selection is kept, so m_nSelected can outlast the highlight.
    // OnButton therefore checks it against the row count before using it.
    if (row >= 0) m_nSelected = row;
    UpdateMoveButtons(m_nSelected);
  });
  connect(list_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* it) { OnDoubleClick(list_->indexOfTopLevelItem(it)); });
  listBox->addWidget(list_, 1);
  top->addLayout(listBox, 1);

  files_ = new QLineEdit(this);
  files_->setObjectName(QStringLiteral("1484"));
  files_->setReadOnly(true);
  top->addWidget(files_);
  // The check box exists only if the derived constructor made it before calling Build; made later,
  // it would never enter the layout.
  if (sameTime_) top->addWidget(sameTime_);

  bar2_ = makeBar(kFile, std::size(kFile), QStringLiteral("228"));
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(bar2_);
  bottom->addStretch(1);
  auto* close = new QPushButton(QStringLiteral("閉じる"), this);
  close->setObjectName(QStringLiteral("1"));
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &CEntryListDlg::accept);
  bottom->addWidget(close);
  top->addLayout(bottom);
}

void CEntryListDlg::paintEvent(QPaintEvent* e) {
  CBaseDialog::paintEvent(e);
  // Both widgets are null until Build has run, and there is nothing to frame before that.
  if (!list_ || !bar1_) return;
  QPainter g(this);
  DlgDrawToolBarFrame(list_, this, bar1_, g);
  DlgDrawControlFrame(list_, this, g);
}

void CEntryListDlg::Message(const QString& text) {
  if (showMessage) showMessage(text);
  else QMessageBox::warning(this, windowTitle(), text);
}

// An empty result means the user cancelled, and the callers then do nothing. The openFileName
// hook, when set, replaces the file dialog and must keep to the same rule.
QString CEntryListDlg::AskOpen(const QString& start) {
  if (openFileName) return openFileName(start);
  return QFileDialog::getOpenFileName(this, QString(), start, QtFilterFromList(Filter()));
}

QString CEntryListDlg::AskSave(const QString& start) {
  if (saveFileName) return saveFileName(start);
  return QFileDialog::getSaveFileName(this, QString(), start, QtFilterFromList(Filter()));
}

// The addRecent hook takes precedence over the settings. With neither set, the path is simply not
// recorded.
void CEntryListDlg::AddRecent(const QString& path) {
  if (addRecent) addRecent(path);
  else if (settings && !path.isEmpty())
    settings->recent.RecentListAdd(RecentKey(), path.toStdString());
}

namespace {

// The recent list's command 1589 goes back to the dialog that opened the
// drop-down.
class ListRecentHost : public RecentCommandHost {
 public:
  explicit ListRecentHost(CEntryListDlg& d) : d_(d) {}
  void SendToOwner(int command) override {
    // The command carries no path: the chosen file is read from recent.chosenPath, and
    // OnRecentPicked then decides by the remembered button whether to open, append or link it.
    if (command == 1589 && d_.settings)
      d_.OnRecentPicked(QString::fromStdString(d_.settings->recent.chosenPath));
  }
  void ShowMessage(int stringId) override {
    const std::string_view t = res::String(static_cast<unsigned>(stringId));
    QMessageBox::warning(&d_, d_.windowTitle(),
                         QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())));
  }

 private:
  CEntryListDlg& d_;
};

}  // namespace

// The menu is made once per button but refilled whenever it is about to show, so it reflects the
// recent files of that moment.
QMenu* CEntryListDlg::RecentMenu(unsigned button) {
  auto* menu = new QMenu(this);
  connect(menu, &QMenu::aboutToShow, this, [this, menu, button] {
    menu->clear();
    // OnDropDown may ask about unsaved changes before the list appears. If it refuses, the close
    // is queued, because the menu is not yet visible inside aboutToShow and closing it directly
    // would have no effect.
    if (!OnDropDown(button)) {
      QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
      return;
    }
    QStringList files;
    int first = 0;
    if (recentFiles) {
      files = recentFiles();
    } else if (settings) {
      RecentFileList* l = settings->recent.RecentListPrepare(RecentKey(), this);
      if (l) {
        // Command ids run on from this one in list order, so entry i is sent as first + i. With
        // the recentFiles hook it stays 0 and is not used.
        first = l->FirstCommand();
        for (int i = 0; i < l->GetSize(); ++i) files << QString::fromStdString((*l)[i]);
      }
    }
    bool any = false;
    for (int i = 0; i < files.size(); ++i) {
      // A gap is skipped but still counts, which keeps label and command in step with the list
      // position. For the files a, empty, c the menu shows "1 a" and "3 c", with commands first +
      // 0 and first + 2.
      if (files[i].isEmpty()) continue;
      any = true;
      QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(files[i]));
      const QString file = files[i];
      const int command = first + i;
      connect(a, &QAction::triggered, this, [this, file, command] {
        // Files from the hook have no command in the settings, so their path goes straight to
        // OnRecentPicked. Otherwise the settings handle the command and answer through the host,
        // which is a local object and lives only for that call.
        if (recentFiles || !settings) {
          OnRecentPicked(file);
          return;
        }
        ListRecentHost host(*this);
        settings->OnRecentCommand(command, host);
      });
    }
    if (!any) menu->addAction(QStringLiteral("(なし)"))->setEnabled(false);
  });
  return menu;
}

// The two edit buttons follow the argument, but the move buttons are only switched off here.
// Turning them on depends on the row and is left to UpdateMoveButtons.
void CEntryListDlg::EnableEdit(bool any) {
  for (unsigned id : {1249u, 1250u})
    if (QAction* a = bar1_->findChild<QAction*>(QString::number(id))) a->setEnabled(any);
  if (!any)
    for (unsigned id : {1349u, 1350u})
      if (QAction* a = bar1_->findChild<QAction*>(QString::number(id))) a->setEnabled(false);
}

void CEntryListDlg::FillList(int row) {
  {
    // Clearing and refilling would otherwise fire the selection handler and overwrite m_nSelected.
    // The blocker ends with this scope, so the selection made below does reach the handler.
    QSignalBlocker block(list_);
    list_->clear();
    for (int i = 0; i < Count(); ++i) {
      const EntryRow r = Row(i);
      auto* item = new QTreeWidgetItem(list_);
      for (int c = 0; c < r.texts.size(); ++c) item->setText(c, r.texts[c]);
      if (r.image >= 0 && r.image < kCustomImageCount)
        item->setIcon(0, CustomEntryImages()[static_cast<std::size_t>(r.image)]);
    }
  }
  const int n = Count();
  if (n > 0) {
    // The wanted row is pulled into the list: with 5 entries, row 7 selects 4 and row -1 selects
    // 0. The empty list is handled separately, since the upper bound would be -1 and lie below the
    // lower one.
    m_nSelected = std::clamp(row, 0, n - 1);
    list_->setFocus();
    list_->setCurrentItem(list_->topLevelItem(m_nSelected));
    list_->SelectItemVisible(m_nSelected);
    EnableEdit(true);
    UpdateMoveButtons(m_nSelected);
  } else {
    m_nSelected = -1;
    EnableEdit(false);
  }
}

// A folder's start and end rows cannot be moved with the buttons. Other rows can go up unless they
// are first and down unless they are last, and a row outside the list disables both.
void CEntryListDlg::UpdateMoveButtons(int row) {
  const int n = Count();
  bool up = false, down = false;
  if (row >= 0 && row < n) {
    const int k = Kind(row);
    const bool marker = k == CUSTOM_KIND_FOLDER || k == CUSTOM_KIND_FOLDER_END;
    up = !marker && row > 0;
    down = !marker && row < n - 1;
  }
  if (QAction* a = bar1_->findChild<QAction*>(QStringLiteral("1349"))) a->setEnabled(up);
  if (QAction* a = bar1_->findChild<QAction*>(QStringLiteral("1350"))) a->setEnabled(down);
}

void CEntryListDlg::ShowFileNames() { files_->setText(ListFileNames(MainName(), LinkedName())); }

// True means the caller may go on: nothing was modified, the save succeeded, or the user declined
// to save. False means a cancel or a failed save, and the caller must stop. Answering No leaves
// m_bModified set, so a second call would ask again.
bool CEntryListDlg::QuerySave() {
  if (!m_bModified) return true;
  // A list that already has a file is written back to it without a question; the prompt below is
  // for an unnamed list.
  if (!MainName().empty()) return SaveFile(U8(MainName())) == 1;
  const int r = askSaveAs ? askSaveAs()
                          : QMessageBox::warning(
                                this, windowTitle(), QStringLiteral("名前を付けて保存しますか？"),
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (r == QMessageBox::Cancel) return false;
  if (r == QMessageBox::No) return true;
  const QString file = AskSave(U8(MainName()));
  if (file.isEmpty()) return false;
  return SaveFile(file) == 1;
}

// Returns 1 when written and 2 when writing failed. The name and the modified flag change only
// after success, so a failed save leaves the list still marked as unsaved.
int CEntryListDlg::SaveFile(const QString& path) {
  std::string message;
  if (!WriteMain(path, &message)) {
    Message(message.empty() ? path : U8(message));
    return 2;
  }
  // MainName returns a reference into CustomLists, so this assignment changes the shared state and
  // not a copy.
  MainName() = C(path);
  ShowFileNames();
  m_bModified = false;
  if (RecentOnSave()) AddRecent(path);
  return 1;
}

bool CEntryListDlg::OpenFile(const QString& path, bool replace) {
  // If the file is already linked, its linked entries are dropped first, so that they are not
  // loaded twice, once as linked and once as main.
  if (SameFile(LinkedName(), path)) ClearLinked();
  std::string message;
  // Target 1 is the main list and 0 the linked one, the same numbers ClearMain and ClearLinked
  // use. With replace false the entries are added to those already there.
  if (!ReadInto(path, 1, replace, &message)) {
    Message(message.empty() ? path : U8(message));
    // The lists may have changed even though the read failed, so the rows are rebuilt to match
    // what is now held.
    FillList(m_nSelected);
    return false;
  }
  if (replace) {
    MainName() = C(path);
    ShowFileNames();
    AfterOpen(path);
  }
  FillList(0);
  // After a replacing open the list equals its file. After an append it holds more than the file
  // named by MainName, so it counts as unsaved.
  m_bModified = !replace;
  m_bChanged = true;
  AddRecent(path);
  return true;
}

// The main file cannot be linked to itself, and the attempt returns false without a message. A
// successful link sets m_bChanged but not m_bModified, because the main list has nothing new to
// save.
bool CEntryListDlg::LinkFile(const QString& path) {
  if (SameFile(MainName(), path)) return false;
  std::string message;
  if (!ReadInto(path, 0, true, &message)) {
    Message(message.empty() ? path : U8(message));
    return false;
  }
  LinkedName() = C(path);
  ShowFileNames();
  m_bChanged = true;
  AddRecent(path);
  return true;
}

void CEntryListDlg::OnButton(unsigned id) {
  const int n = Count();
  // Reduces a missing or out-of-range selection to -1, which the edit, delete and move cases
  // refuse and the add case passes on to InsertRowAfter.
  const int sel = m_nSelected >= 0 && m_nSelected < n ? m_nSelected : -1;
  switch (id) {
    case 1348: {
      const int pos = InsertRowAfter(sel, n);
      // A cancelled dialog returns before the flags are touched, so it triggers neither a save nor
      // a rebuild.
      if (!AddEntry(pos)) return;
      m_bModified = m_bChanged = true;
      FillList(pos);
      return;
    }
    case 1249:
      if (sel < 0 || !EditEntry(sel)) return;
      m_bModified = m_bChanged = true;
      FillList(sel);
      return;
    case 1250:
      if (sel < 0) return;
      DeleteEntry(sel);
      m_bModified = m_bChanged = true;
      // Count() is read again after the deletion. Removing row 4 of 5 selects row 3, and removing
      // the sole row passes -1 to an empty list.
      FillList(std::min(sel, Count() - 1));
      return;
    case 1349:
    case 1350: {
      if (sel < 0) return;
      const int to = MoveEntry(sel, id == 1349);
      // An unchanged row means nothing moved, and the list must not be marked as modified.
      if (to == sel) return;
      m_bModified = m_bChanged = true;
      FillList(to);
      return;
    }
    case 1248:
      // The query has to come first, since the entries and the file name it would save are wiped
      // right below.
      if (!QuerySave()) return;
      ClearMain();
      ClearLinked();
      MainName().clear();
      LinkedName().clear();
      ShowFileNames();
      FillList(0);
      m_bModified = false;
      m_bChanged = true;
      return;
    case 1285:
    case 1613: {
      // Only a plain open discards the current entries, so only it asks about saving. Appending
      // keeps them.
      if (id == 1285 && !QuerySave()) return;
      const QString file = AskOpen(U8(MainName()));
      if (file.isEmpty()) return;
      OpenFile(file, id == 1285);
      return;
    }
    case 1286: {
      // The save button asks for a file name each time, unlike QuerySave, which reuses the known
      // one.
      const QString file = AskSave(U8(MainName()));
      if (!file.isEmpty()) SaveFile(file);
      return;
    }
    case 1624: {
      const QString file = AskOpen(U8(LinkedName()));
      if (!file.isEmpty()) LinkFile(file);
      return;
    }
    case 1625:
      ClearLinked();
      LinkedName().clear();
      ShowFileNames();
      m_bChanged = true;
      return;
    default:
      return;
  }
}

bool CEntryListDlg::OnDropDown(unsigned id) {
  // The query runs here because a recent file picked later is opened without a further question.
  if (id == 1285 && !QuerySave()) return false;
  // The recent list reports just a path, so the button whose menu was opened is remembered for
  // OnRecentPicked.
  m_nDropButton = id;
  return true;
}

void CEntryListDlg::OnRecentPicked(const QString& path) {
  switch (m_nDropButton) {
    case 1285:
      OpenFile(path, true);
      break;
    case 1613:
      OpenFile(path, false);
      break;
    case 1624:
      LinkFile(path);
      break;
    default:
      break;
  }
}

void CEntryListDlg::OnDoubleClick(int row) {
  if (row < 0 || row >= Count() || !DoubleClickRuns(row)) return;
  if (!QuerySave()) return;
  SetRunIndex(row);
  // Calls the base accept, not this class's own, which would run QuerySave a second time and
  // repeat the question after a No.
  CBaseDialog::accept();
}

void CEntryListDlg::accept() {
  if (!QuerySave()) return;
  CBaseDialog::accept();
}

void CEntryListDlg::reject() {
  // The lists are edited in place: leaving is closing.
  if (!QuerySave()) return;
  CBaseDialog::reject();
}

// ---------------------------------------------------------------------------
// 534 "カスタムの設定"

namespace {

bool AskFolderName(QWidget* parent, std::string& name) {
  bool ok = false;
  const QString text = QInputDialog::getText(parent, QStringLiteral("フォルダ名"), QString(),
                                             QLineEdit::Normal, U8(name), &ok);
  if (!ok) return false;
  // Two limits apply: 16 characters, then the 18 bytes of an entry. Sixteen full-width characters
  // take 32 bytes in CP932, so 9 of them remain. The name is written only after OK.
  name = CutEntryName(C(text.left(16)));
  return true;
}

}  // namespace

CCustomDlg::CCustomDlg(CustomLists& lists, CDrawDoc* doc, QWidget* parent)
    : CEntryListDlg(534, lists, parent), doc_(doc) {
  sameTime_ = new QCheckBox(QStringLiteral("ﾚｲﾔ名称ﾌｧｲﾙも開く(&F)"), this);
  sameTime_->setObjectName(QStringLiteral("1486"));
  // The state comes from the lists and is written back by RunCustomListDialog once the dialog has
  // closed.
  sameTime_->setChecked(lists.sameTime[0]);
  Build(QStringLiteral("カスタムの設定"));
  ShowFileNames();
  FillList(0);
}

bool CCustomDlg::SameTime() const { return sameTime_->isChecked(); }

int CCustomDlg::Count() const { return static_cast<int>(lists_.custom.size()); }
EntryRow CCustomDlg::Row(int i) const { return CustomRow(lists_.custom[static_cast<std::size_t>(i)]); }
int CCustomDlg::Kind(int i) const { return lists_.custom[static_cast<std::size_t>(i)].kind; }

bool CCustomDlg::AddEntry(int position) {
  tagCUSTOMITEM e;
  const bool ok = runItemDialog ? runItemDialog(e, true) : RunCustomItemDialog(this, &e, false, true, &lists_);
  if (!ok) return false;
  // The parameter text is emptied whatever the dialog returned, so a new entry starts without one.
  e.param.clear();
  // The key is claimed before the insert, while the new entry is not yet in the list and cannot
  // lose its own key. EditEntry has to pass its row instead.
  if (e.kind != CUSTOM_KIND_FOLDER && e.key != '-') lists_.TakeKey(e.key, e.shift != 0);
  auto& v = lists_.custom;
  v.insert(v.begin() + position, e);
  // A folder takes two rows, a start and an end with the same name. Added at position 3, they
  // occupy rows 3 and 4, and entries placed between them lie inside the folder.
  if (e.kind == CUSTOM_KIND_FOLDER) {
    tagCUSTOMITEM end;
    end.name = e.name;
    end.kind = CUSTOM_KIND_FOLDER_END;
    v.insert(v.begin() + position + 1, end);
  }
  return true;
}

// Works on copies and stores the result at the end, so a cancel at any point leaves the list as it
// was. Which dialog opens depends on the kind of the entry.
bool CCustomDlg::EditEntry(int row) {
  tagCUSTOMITEM e = lists_.custom[static_cast<std::size_t>(row)];
  if (e.kind == CUSTOM_KIND_VIEW_LAYERS) {
    tagCUSTOMITEM d = e;
    if (!(runViewNameDialog ? runViewNameDialog(d) : RunViewNameDialog(this, &d, &lists_))) return false;
    if (d.name.empty()) return false;
    // Only name, key and Shift are taken over, so the rest of the display-layer entry stays as
    // stored. Shift is dropped when there is no key.
    e.name = d.name;
    e.key = d.key;
    e.shift = d.key == '-' ? 0 : d.shift;
  } else if (e.kind == CUSTOM_KIND_FOLDER || e.kind == CUSTOM_KIND_FOLDER_END) {
    std::string name = e.name;
    if (!(runFolderNameDialog ? runFolderNameDialog(name) : AskFolderName(this, name))) return false;
    e.name = name;
  } else {
    tagCUSTOMITEM d = e;
    if (!(runItemDialog ? runItemDialog(d, false) : RunCustomItemDialog(this, &d, false, false, &lists_)))
      return false;
    e.kind = d.kind;
    e.layer = d.layer;
    e.colour = d.colour;
    e.lineType = d.lineType;
    e.width = d.width;
    e.command = d.command;
    e.name = d.name;
    e.key = d.key;
    e.shift = d.shift;
    // The dialog shows the parameter read-only and empties it when a new command is chosen. So an
    // empty result clears it, and otherwise the stored text is kept unchanged.
    if (d.param.empty()) e.param.clear();
  }
  // The row is passed so that the entry being edited is told apart from another holder of the same
  // key.
  if (e.key != '-') lists_.TakeKey(e.key, e.shift != 0, row);
  lists_.custom[static_cast<std::size_t>(row)] = e;
  return true;
}

void CCustomDlg::DeleteEntry(int row) { DeleteListEntry(lists_.custom, row); }
int CCustomDlg::MoveEntry(int row, bool up) { return MoveListEntry(lists_.custom, row, up); }
void CCustomDlg::ClearMain() { lists_.ClearCustomList(1); }
void CCustomDlg::ClearLinked() { lists_.ClearCustomList(0); }
std::string& CCustomDlg::MainName() { return lists_.customFile; }
std::string& CCustomDlg::LinkedName() { return lists_.linkedCustomFile; }

bool CCustomDlg::ReadInto(const QString& path, int target, bool clear, std::string* message) {
  return ReadCustomFile(lists_, FsPath(path), target, clear, message);
}

bool CCustomDlg::WriteMain(const QString& path, std::string* message) {
  return WriteCustomFile(lists_.custom, FsPath(path), message);
}

// Looks for a layer-name file beside the opened list: "dir/plan.v2.cst" leads to
// "dir/plan.v2.nam", as only the last suffix is replaced. The name is remembered only if the read
// succeeded. Without a hook and without a document nothing is read.
void CCustomDlg::AfterOpen(const QString& path) {
  if (!sameTime_->isChecked()) return;
  const QString nam = QFileInfo(path).path() + QLatin1Char('/') +
                      QFileInfo(path).completeBaseName() + QStringLiteral(".nam");
  bool read = false;
  if (readLayerNames) read = readLayerNames(nam);
  else if (doc_) read = LayerReadNameFile(FsPath(nam), *doc_, nullptr);
  if (read) lists_.layerNameFile = C(nam);
}

// Folder rows do not run, but display-layer entries do.
bool CCustomDlg::DoubleClickRuns(int row) const {
  const int k = Kind(row);
  return k != CUSTOM_KIND_FOLDER && k != CUSTOM_KIND_FOLDER_END;
}

void CCustomDlg::SetRunIndex(int row) { lists_.customRunIndex = row; }

std::string CCustomDlg::Filter() const {
  return "カスタム ファイル (*.cst)|*.cst|すべてのファイル|*.*||";
}

// ---------------------------------------------------------------------------
// 559 "ランチャーの設定"

CFigureAttrDlg::CFigureAttrDlg(CustomLists& lists, QWidget* parent)
    : CEntryListDlg(559, lists, parent) {
  Build(QStringLiteral("ランチャーの設定"));
  ShowFileNames();
  FillList(0);
}

int CFigureAttrDlg::Count() const { return static_cast<int>(lists_.launcher.size()); }
EntryRow CFigureAttrDlg::Row(int i) const {
  return LauncherRow(lists_.launcher[static_cast<std::size_t>(i)]);
}
int CFigureAttrDlg::Kind(int i) const { return lists_.launcher[static_cast<std::size_t>(i)].kind; }

bool CFigureAttrDlg::AddEntry(int position) {
  tagLAUNCHITEM e;
  if (!(runItemDialog ? runItemDialog(e, true) : RunLauncherItemDialog(this, &e, true, &lists_)))
    return false;
  if (e.kind != CUSTOM_KIND_FOLDER && e.key != '-') lists_.TakeLauncherKey(e.key, e.shift != 0);
  // A folder has no target, so a path left in the dialog is not carried into its entry.
  const std::string text = e.kind == CUSTOM_KIND_FOLDER ? std::string() : e.text;
  lists_.AddLauncherItem(e, text, 1, position);
  if (e.kind == CUSTOM_KIND_FOLDER) {
    tagLAUNCHITEM end;
    end.name = e.name;
    end.kind = CUSTOM_KIND_FOLDER_END;
    // The end row goes directly after the start row, as in the custom list, so that the pair
    // encloses whatever is later placed between them.
    lists_.AddLauncherItem(end, std::string(), 1, position + 1);
  }
  return true;
}

bool CFigureAttrDlg::EditEntry(int row) {
  tagLAUNCHITEM e = lists_.launcher[static_cast<std::size_t>(row)];
  if (e.kind == CUSTOM_KIND_FOLDER || e.kind == CUSTOM_KIND_FOLDER_END) {
    std::string name = e.name;
    if (!(runFolderNameDialog ? runFolderNameDialog(name) : AskFolderName(this, name))) return false;
    lists_.launcher[static_cast<std::size_t>(row)].name = name;
    return true;
  }
  tagLAUNCHITEM d = e;
  if (!(runItemDialog ? runItemDialog(d, false) : RunLauncherItemDialog(this, &d, false, &lists_)))
    return false;
  if (d.key != '-') lists_.TakeLauncherKey(d.key, d.shift != 0, row);
  // The path may have been changed in the dialog, so its kind is worked out again. Without a
  // classifier it becomes -1, which LauncherRow shows with the unknown image.
  d.linkKind = lists_.classify ? lists_.classify(d.text) : -1;
  lists_.launcher[static_cast<std::size_t>(row)] = d;
  return true;
}

void CFigureAttrDlg::DeleteEntry(int row) { DeleteListEntry(lists_.launcher, row); }
int CFigureAttrDlg::MoveEntry(int row, bool up) { return MoveListEntry(lists_.launcher, row, up); }
void CFigureAttrDlg::ClearMain() { lists_.ClearLauncherList(1); }
void CFigureAttrDlg::ClearLinked() { lists_.ClearLauncherList(0); }
std::string& CFigureAttrDlg::MainName() { return lists_.launcherFile; }
std::string& CFigureAttrDlg::LinkedName() { return lists_.linkedLauncherFile; }

bool CFigureAttrDlg::ReadInto(const QString& path, int target, bool clear, std::string* message) {
  return ReadLauncherFile(lists_, FsPath(path), target, clear, message);
}

bool CFigureAttrDlg::WriteMain(const QString& path, std::string* message) {
  return WriteLauncherFile(lists_.launcher, FsPath(path), message);
}

// Needs a target, and a kind of -1 (keep the group) or a real group. Folder kinds lie below -1 and
// are excluded even if they hold a text.
bool CFigureAttrDlg::DoubleClickRuns(int row) const {
  return !lists_.launcher[static_cast<std::size_t>(row)].text.empty() &&
         lists_.launcher[static_cast<std::size_t>(row)].kind >= -1;
}

void CFigureAttrDlg::SetRunIndex(int row) { lists_.launcherRunIndex = row; }

std::string CFigureAttrDlg::Filter() const {
  return "ランチャー ファイル (*.fig)|*.fig|すべてのファイル|*.*||";
}

// ---------------------------------------------------------------------------
// Entry points

bool RunCustomItemDialog(QWidget* parent, tagCUSTOMITEM* item, bool fixedCommand,
                         bool folderEnabled, const CustomLists* lists) {
  CAddCustomDlg dlg(parent);
  // Without lists the hook stays unset, and the dialog falls back to the application's own set.
  if (lists)
    dlg.keyHolder = [lists](char key, bool shift) { return CustomKeyHolderName(*lists, key, shift); };
  dlg.m_strName = U8(item->name);
  // An entry stores '-' for no key while the dialog uses an empty text, so the two are translated
  // on the way in.
  dlg.m_strKey = item->key == '-' ? QString() : QString(QChar(item->key));
  dlg.m_bShift = item->shift != 0;
  // A folder's kind is negative and would make no valid group, so the group starts at -1 and
  // m_bFolder carries the folder state instead.
  dlg.m_nGroup = item->kind >= 0 ? item->kind : -1;
  dlg.m_nLayer = item->layer;
  dlg.m_nColor = item->colour;
  dlg.m_nLineType = item->lineType;
  dlg.m_nWidth = item->width;
  dlg.m_nCommand = item->command;
  dlg.m_strParam = U8(item->param);
  dlg.m_bFolder = item->kind == CUSTOM_KIND_FOLDER;
  // A fixed command stays fixed only when it has a menu text.
  dlg.m_bEnableCommand = !(fixedCommand && item->command != 0 && !CmdMenuText(item->command).empty());
  dlg.m_bEnableFolder = folderEnabled;
  // "(ｺﾏﾝﾄﾞの選択...)": the customisation's command chooser.
  dlg.chooseCommand = [&dlg](std::uint32_t& id, QString& text) {
    CAddMenuDlg menu(false, &dlg);
    if (menu.DoModal() != QDialog::Accepted) return false;
    id = menu.m_nCommand;
    text = QString::fromStdString(menu.m_strCaption);
    return true;
  };
  // The item is written only below this point, so a cancel leaves the caller's entry untouched.
  if (dlg.DoModal() != QDialog::Accepted) return false;
  item->name = cw::Utf8ToCp932(dlg.m_strName.toStdString());
  // Takes the key that the OK rule checked and upper-cased, not the raw text the user typed.
  item->key = dlg.m_cKey;
  item->shift = dlg.m_bShift ? 1 : 0;
  // On OK the dialog sets the group to -11 for a folder, so this one assignment restores both
  // meanings of kind.
  item->kind = dlg.m_nGroup;
  item->layer = dlg.m_nLayer;
  item->colour = dlg.m_nColor;
  item->lineType = dlg.m_nLineType;
  item->width = dlg.m_nWidth;
  item->command = dlg.m_nCommand;
  item->param = cw::Utf8ToCp932(dlg.m_strParam.toStdString());
  return true;
}

// Passes just name, key and Shift in and out; the other fields of the entry are not touched.
bool RunViewNameDialog(QWidget* parent, tagCUSTOMITEM* item, const CustomLists* lists) {
  CViewNameDlg dlg(parent);
  if (lists)
    dlg.keyHolder = [lists](char key, bool shift) { return CustomKeyHolderName(*lists, key, shift); };
  dlg.m_strName = U8(item->name);
  dlg.m_strKey = item->key == '-' ? QString() : QString(QChar(item->key));
  dlg.m_bShift = item->shift != 0;
  if (dlg.DoModal() != QDialog::Accepted) return false;
  item->name = cw::Utf8ToCp932(dlg.m_strName.toStdString());
  item->key = dlg.m_cKey;
  item->shift = dlg.m_bShift ? 1 : 0;
  return true;
}

bool RunLauncherItemDialog(QWidget* parent, tagLAUNCHITEM* item, bool folderEnabled,
                           const CustomLists* lists) {
  CAddFigureDlg dlg(parent);
  if (lists) {
    dlg.keyHolder = [lists](char key, bool shift) {
      return LauncherKeyHolderName(*lists, key, shift);
    };
    // An unset classifier is not copied, so the dialog keeps its own default for this member.
    if (lists->classify) dlg.system.linkKind = lists->classify;
  }
  dlg.m_strName = U8(item->name);
  dlg.m_strPath = U8(item->text);
  dlg.m_strKey = item->key == '-' ? QString() : QString(QChar(item->key));
  dlg.m_bShift = item->shift != 0;
  dlg.m_nGroup = item->kind >= 0 ? item->kind : -1;
  dlg.m_nLayer = item->layer;
  dlg.m_nColor = item->colour;
  dlg.m_nLineType = item->lineType;
  dlg.m_nWidth = item->width;
  dlg.m_bFolder = item->kind == CUSTOM_KIND_FOLDER;
  dlg.m_bEnableFolder = folderEnabled;
  if (dlg.DoModal() != QDialog::Accepted) return false;
  item->name = cw::Utf8ToCp932(dlg.m_strName.toStdString());
  item->text = cw::Utf8ToCp932(dlg.m_strPath.toStdString());
  item->key = dlg.m_cKey;
  item->shift = dlg.m_bShift ? 1 : 0;
  item->kind = dlg.m_nGroup;
  item->layer = dlg.m_nLayer;
  item->colour = dlg.m_nColor;
  item->lineType = dlg.m_nLineType;
  item->width = dlg.m_nWidth;
  return true;
}

// Returns the chosen row, or -1 both for a cancel and for an OK without a selection. The history
// length is stored only on OK.
int RunHistoryDialog(QWidget* parent, CustomLists& lists) {
  CHistoryDlg dlg(lists, parent);
  if (dlg.DoModal() != QDialog::Accepted) return -1;
  lists.historyMax = dlg.m_nLength;
  return dlg.m_nSelected;
}

bool RunCustomListDialog(CustomLists& lists, QWidget* parent, CDrawDoc* doc,
                         const std::function<void(unsigned)>& send, DrawAppSettings* settings) {
  // Clears an index left by an earlier run, which would otherwise start that entry again when the
  // dialog closes.
  lists.customRunIndex = -1;
  CCustomDlg dlg(lists, doc, parent);
  dlg.settings = settings;
  // The result is ignored because edits are already in the lists. What to do next is read from
  // m_bChanged and the run index.
  dlg.DoModal();
  lists.sameTime[0] = dlg.SameTime();
  // The rebuild is sent before the run command, so the tree is asked to catch up with the edited
  // list first.
  if (send && dlg.m_bChanged) send(kCmdRebuildCustomTree);
  if (send && lists.customRunIndex >= 0) send(kCmdRunCustomItem);
  return dlg.m_bChanged;
}

bool RunLauncherListDialog(CustomLists& lists, QWidget* parent,
                           const std::function<void(unsigned)>& send, DrawAppSettings* settings) {
  // As in the custom dialog, this must be reset so that only a double-click in this session starts
  // an entry.
  lists.launcherRunIndex = -1;
  CFigureAttrDlg dlg(lists, parent);
  dlg.settings = settings;
  dlg.DoModal();
  if (send && dlg.m_bChanged) send(kCmdRebuildLauncherTree);
  if (send && lists.launcherRunIndex >= 0) send(kCmdRunLauncherItem);
  return dlg.m_bChanged;
}

void InstallCustomRunDialogs(CustomRunHooks& hooks, const CustomLists& lists, QWidget* parent) {
  // The hooks can be called long after this function returns. The guarded pointer turns null if
  // the parent widget is destroyed, and the dialog then opens without a parent.
  QPointer<QWidget> owner(parent);
  // The lists are captured by reference and must outlive the hooks. Folders are disabled here,
  // since the hook edits a single entry.
  hooks.editCustomItem = [owner, &lists](tagCUSTOMITEM* item, bool fixedCommand) {
    return RunCustomItemDialog(owner, item, fixedCommand, false, &lists);
  };
  hooks.editViewName = [owner, &lists](tagCUSTOMITEM* item) {
    return RunViewNameDialog(owner, item, &lists);
  };
  hooks.chooseHistory = [owner](CustomLists& lists) { return RunHistoryDialog(owner, lists); };
}

void RegisterCustomDialogCommands(CommandMap& map, CMainFrame& frame, CDrawApp& app) {
  auto send = [&app](unsigned id) { app.PostCommand(id); };
  // The handlers below keep references to the lists, the frame and the application, so these must
  // live as long as the command map can call them.
  CustomLists& lists = app.Custom().lists;
  DrawAppSettings* settings = &app.Settings();
  map.On(kCmdCustomSettings, [&frame, &lists, send, settings] {
    // The view is looked up when the command runs, not at registration. If it is not a CDrawView
    // the dialog gets no document, and AfterOpen then reads no layer names.
    auto* view = dynamic_cast<CDrawView*>(frame.DrawView());
    RunCustomListDialog(lists, &frame, view ? &view->Doc() : nullptr, send, settings);
  });
  map.On(kCmdLauncherSettings, [&frame, &lists, send, settings] {
    RunLauncherListDialog(lists, &frame, send, settings);
  });
  // Command memory, display-layer memory and the history open these dialogs.
  InstallCustomRunDialogs(app.Custom().runner.Hooks(), lists, &frame);
}

}  // namespace tv
