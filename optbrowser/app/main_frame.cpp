/*
 * Builds the main window around one table of commands and keeps its controls in step with the
 * application object. The table becomes QActions stored by id, which the menus, context menus and
 * tool bar share, so one state change shows in every place an action is used. A triggered action
 * goes through RunCommand to the application, and UpdateActions then lets the application set the
 * states again, as does a timer. The kind and page boxes report the user's choice to the
 * application, while filling_ marks changes made by the code itself. Closing first asks the
 * application about modified data and can be refused.
 */
#include "optbrowser/app/main_frame.h"
#include "launcher/help_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "browser/app/folder_view.h"
#include "browser/app/shell_utils.h"
#include "optbrowser/app/app_commands.h"
#include "optbrowser/app/symbol_grid.h"
#include "optbrowser/app/viewer_app.h"
#include "optbrowser/core/option_pages.h"

namespace orvix {

namespace {

struct CommandRow {
  int id;
  const char* text;  // menu text (UTF-8)
  const char* keys;  // shortcut, empty for none
  const char* glyph;  // tool-bar glyph, empty for a standard icon or none
};

// Menus and tool bar fetch actions by id, so a command needs a row here before it can be placed in
// either. The order of rows does not matter for that lookup.
constexpr CommandRow kCommands[] = {
    {kCmdSave, "上書き保存(&S)", "Ctrl+S", ""},
    {kCmdSaveAs, "名前を付けて保存(&A)...", "", ""},
    {kCmdPrint, "印刷(&P)...", "Ctrl+P", ""},
    {kCmdEditorNew, "エディタで新規作成(&N)", "Ctrl+N", ""},
    {kCmdEditorOpen, "エディタで開く(&O)", "Ctrl+O", "Ed"},
    {kCmdExit, "終了(&X)", "", ""},
    {kCmdEditMode, "ファイルを編集する(&F)", "", "✎"},
    {kCmdRename, "名前の変更(&R)...", "Ctrl+R", "Rn"},
    {kCmdDelete, "削除(&D)", "", "✕"},
    {kCmdCopyNames, "ファイル名をコピー(&C)", "", ""},
    {kCmdSelectAll, "すべて選択(&L)", "", ""},
    {kCmdPageDisplay, "分割表示(&B)", "", "▦"},
    {kCmdListStyle, "一覧(&L)", "", "☰"},
    {kCmdDetailsStyle, "詳細(&D)", "", "▤"},
    {kCmdPrevPage, "前ページの表示(&F)", "F5", "◀"},
    {kCmdNextPage, "次ページの表示(&N)", "F6", "▶"},
    {kCmdWindowUpdate, "ウィンドウの更新(&W)", "F8", "⟳"},
    {kCmdMakeFolder, "フォルダを作成(&K)...", "", ""},
    {kCmdFindFolder, "フォルダを検索(&R)...", "F4", ""},
    {kCmdMyDocuments, "マイ ドキュメント(&M)", "", ""},
    {kCmdDesktop, "デスクトップ(&D)", "", ""},
    {kCmdUserFolder, "ユーザーフォルダ(&U)", "", ""},
    {kCmdExplorer, "エクスプローラ(&H)", "", ""},
    {kCmdFolderExplorer, "エクスプローラ(&E)", "", ""},
    {kCmdAddFavorite, "お気に入りに追加(&A)", "", ""},
    {kCmdOrganizeFavorites, "お気に入りの整理(&O)...", "", ""},
    {kCmdFavoritesButton, "お気に入り", "", "★"},
    {kCmdHistoryButton, "履歴", "", "H"},
    {kCmdViewOptions, "オプション(&O)...", "", ""},
    {kCmdHelp, "目次(&H)", "F1", ""},
    {kCmdAbout, "バージョン情報(&A)...", "", ""},
};

// The status images: 0 nothing selected, 1 one file, 2 several, 3 files.
QPixmap StatusImage(int index) {
  // Drawn in code on a transparent 14 by 14 ground; index 0 leaves it empty. A one-pixel pen makes
  // drawRect cover one pixel more than its size, so the second sheet at (5, 4) reaches x 12 and y
  // 13, the last row.
  QPixmap pm(14, 14);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  const QColor ink(60, 60, 60);
  auto sheet = [&](int x, int y) {
    p.setPen(ink);
    p.setBrush(Qt::white);
    p.drawRect(x, y, 7, 9);
  };
  switch (index) {
    case 1:
      sheet(3, 2);
      break;
    case 2:
      sheet(1, 1);
      sheet(5, 4);
      break;
    case 3:
      p.setPen(ink);
      p.setBrush(QColor(240, 200, 90));
      p.drawRect(1, 4, 12, 8);
      break;
    default:
      break;
  }
  return pm;
}

}  // namespace

CMainFrame::CMainFrame(CViewerApp& app, QWidget* textView, QWidget* parent)
    : QMainWindow(parent), app_(app), textView_(textView) {
  setWindowTitle(QStringLiteral("Orvix7"));
  // Has to come first: the menus and the tool bar take their entries from actions_.
  BuildActions();
  BuildMenus();
  BuildToolBar();
  BuildStatusBar();

  outer_ = new QSplitter(Qt::Horizontal, this);
  outer_->setObjectName(QStringLiteral("outerSplitter"));
  folderView_ = new lm::CFolderView(outer_);
  inner_ = new QSplitter(Qt::Vertical, outer_);
  inner_->setObjectName(QStringLiteral("innerSplitter"));
  drawView_ = new CDrawView(app_, inner_);
  if (textView_) inner_->addWidget(textView_);
  // Adding a widget the splitter already holds moves it to the end, so these two calls fix the
  // order: folders left, the rest right.
  outer_->addWidget(folderView_);
  outer_->addWidget(inner_);
  // Extra width goes to the right-hand side when the window grows; the folder pane has stretch 0.
  outer_->setStretchFactor(1, 1);
  // The menu is built anew for each click and lives on the stack; exec() blocks until it closes.
  // Its actions belong to the frame and outlive it.
  folderView_->GetHooks().contextMenu = [this](const QPoint& at) {
    QMenu menu(this);
    for (int id : {kCmdMyDocuments, kCmdDesktop, kCmdUserFolder, kCmdFolderExplorer})
      menu.addAction(actions_[id]);
    menu.addSeparator();
    menu.addAction(actions_[kCmdMakeFolder]);
    menu.exec(at);
  };
  inner_->setChildrenCollapsible(true);
  setCentralWidget(outer_);

  // Enabled states follow the application, as idle updates would.
  auto* idle = new QTimer(this);
  // States can lag behind by up to about 300 ms, which is why menus also refresh them just before
  // they open.
  connect(idle, &QTimer::timeout, this, &CMainFrame::UpdateActions);
  idle->start(300);
}

CMainFrame::~CMainFrame() = default;

QAction* CMainFrame::Action(int id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::BuildActions() {
  for (const CommandRow& c : kCommands) {
    auto* a = new QAction(QString::fromUtf8(c.text), this);
    // The tip: the text without its mnemonic and dots.
    QString tip = a->text();
    // "名前の変更(&R)..." becomes "名前の変更": the first alternative takes the mnemonic, the second the
    // dots at the end.
    tip.remove(QRegularExpression(QStringLiteral("\\(&.\\)|\\.\\.\\.$")));
    a->setToolTip(tip);
    a->setStatusTip(tip);
    if (*c.keys) {
      a->setShortcut(QKeySequence(QString::fromLatin1(c.keys)));
      a->setShortcutContext(Qt::WindowShortcut);
    }
    if (*c.glyph) a->setIcon(lm::GlyphIcon(QString::fromUtf8(c.glyph)));
    a->setData(c.id);
    // The lambda keeps its own copy of the id, as c is only a name within the loop.
    const int id = c.id;
    connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
    actions_[c.id] = a;
  }
  // These three have an empty glyph in the table, so their icons are set after the loop.
  actions_[kCmdSave]->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  actions_[kCmdPrint]->setIcon(lm::GlyphIcon(QStringLiteral("P")));
  actions_[kCmdFindFolder]->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  for (int id : {kCmdEditMode, kCmdPageDisplay, kCmdListStyle, kCmdDetailsStyle})
    actions_[id]->setCheckable(true);
}

void CMainFrame::BuildMenus() {
  // 0 in an id list stands for a separator, so it cannot serve as a command id here.
  auto add = [this](QMenu* m, std::initializer_list<int> ids) {
    for (int id : ids) {
      if (id == 0) m->addSeparator();
      else m->addAction(actions_[id]);
    }
  };
  QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
  add(file, {kCmdSave, kCmdSaveAs, 0, kCmdEditMode, kCmdEditorNew, kCmdEditorOpen, 0, kCmdPrint, 0,
             kCmdExit});
  QMenu* edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
  add(edit, {kCmdRename, kCmdDelete, kCmdCopyNames, 0, kCmdSelectAll});
  QMenu* view = menuBar()->addMenu(QStringLiteral("表示(&V)"));
  add(view, {kCmdPageDisplay, kCmdListStyle, kCmdDetailsStyle, 0, kCmdPrevPage, kCmdNextPage, 0,
             kCmdWindowUpdate});
  QMenu* folder = menuBar()->addMenu(QStringLiteral("フォルダ(&O)"));
  add(folder, {kCmdMakeFolder, kCmdFindFolder, 0, kCmdMyDocuments, kCmdDesktop, kCmdUserFolder, 0,
               kCmdExplorer, 0, kCmdAddFavorite, kCmdOrganizeFavorites});
  QMenu* favorites = menuBar()->addMenu(QStringLiteral("お気に入り(&A)"));
  // Filled at the moment of opening, so it shows the list as it is then and needs no update when a
  // favourite is added.
  connect(favorites, &QMenu::aboutToShow, this,
          [this, favorites] { FillFolderMenu(favorites, true); });
  QMenu* history = menuBar()->addMenu(QStringLiteral("履歴(&R)"));
  connect(history, &QMenu::aboutToShow, this, [this, history] { FillFolderMenu(history, false); });
  QMenu* window = menuBar()->addMenu(QStringLiteral("ウィンドウ(&W)"));
  add(window, {kCmdViewOptions});
  QMenu* help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
  add(help, {kCmdHelp, 0, kCmdAbout});
  // Favourites and history are not in this list because FillFolderMenu ends with UpdateActions
  // itself.
  for (QMenu* m : {file, edit, view, folder, window, help})
    connect(m, &QMenu::aboutToShow, this, &CMainFrame::UpdateActions);

  // Context menus by their numbers: 133 the grid, 154 the file list, 169
  // and 170 the text (edit mode on and off), 174 favourites, 175 history.
  auto popup = [this, add](int menuId, std::initializer_list<int> ids) {
    auto* m = new QMenu(this);
    add(m, ids);
    connect(m, &QMenu::aboutToShow, this, &CMainFrame::UpdateActions);
    popups_[menuId] = m;
    return m;
  };
  popup(133, {kCmdPrint, 0, kCmdListStyle, kCmdDetailsStyle, 0, kCmdEditorOpen, kCmdWindowUpdate,
              kCmdEditMode});
  popup(154, {kCmdRename, kCmdDelete, kCmdCopyNames, 0, kCmdPageDisplay, kCmdEditorOpen});
  popup(170, {kCmdEditorOpen, kCmdSave, kCmdSaveAs, 0, kCmdWindowUpdate, kCmdEditMode});
  popup(169, {kCmdEditorOpen, kCmdSave, kCmdSaveAs, 0, kCmdWindowUpdate, kCmdEditMode});
  // Starts empty. Slots run in the order of connection, so the refresh from popup() comes first
  // and the fill, with its own refresh, after it.
  QMenu* fav = popup(174, {});
  connect(fav, &QMenu::aboutToShow, this, [this, fav] { FillFolderMenu(fav, true); });
  QMenu* hist = popup(175, {});
  connect(hist, &QMenu::aboutToShow, this, [this, hist] { FillFolderMenu(hist, false); });
}

void CMainFrame::FillFolderMenu(QMenu* menu, bool favorites) {
  // Deletes the entries the menu itself made; the shared actions have the frame as parent and are
  // only taken out.
  menu->clear();
  const OptSettings& s = app_.S();
  auto folderAction = [&](int id, int index, const std::string& folder) {
    // Mnemonics run 1 to 9, then letters: index 0 gives "&1", index 8 "&9", index 9 'A', index 10
    // 'B'. Both values go into one arg() call, so a "%1" inside a folder name is not replaced.
    QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(
        index + 1 < 10 ? QString::number(index + 1) : QString(QChar('A' + index - 9)),
        QString::fromStdString(folder)));
    connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
  };
  if (favorites) {
    menu->addAction(actions_[kCmdAddFavorite]);
    menu->addAction(actions_[kCmdOrganizeFavorites]);
    if (!s.favorites.empty()) menu->addSeparator();
    // The command id carries the position in the list, not the folder: entry 2 sends
    // kCmdFavoriteFirst + 2. The menu must therefore be refilled whenever the list may have
    // changed, or an entry would name one folder and send the position of another.
    for (std::size_t i = 0; i < s.favorites.size() && i < kMaxFavorites; ++i)
      folderAction(kCmdFavoriteFirst + static_cast<int>(i), static_cast<int>(i), s.favorites[i]);
  } else {
    for (std::size_t i = 0; i < s.history.size() && i < kMaxHistory; ++i)
      folderAction(kCmdHistoryFirst + static_cast<int>(i), static_cast<int>(i), s.history[i]);
    menu->addSeparator();
    QAction* clear = menu->addAction(QStringLiteral("履歴のクリア(&C)"));
    clear->setEnabled(!s.history.empty());
    connect(clear, &QAction::triggered, this, [this] { app_.S().history.clear(); });
  }
  UpdateActions();
}

void CMainFrame::BuildToolBar() {
  toolBar_ = addToolBar(QStringLiteral("標準"));
  toolBar_->setObjectName(QStringLiteral("toolBar128"));
  toolBar_->setIconSize(QSize(16, 16));
  toolBar_->setMovable(false);
  auto dropButton = [this](int id, int menuId) {
    auto* b = new QToolButton(toolBar_);
    b->setDefaultAction(actions_[id]);
    b->setAutoRaise(true);
    toolBar_->addWidget(b);
    // Drops the link to RunCommand made in BuildActions, so a click only opens the menu. This
    // needs BuildActions to have run, and the new connection must follow, as the disconnect
    // removes every triggered link to this window.
    disconnect(actions_[id], &QAction::triggered, this, nullptr);
    connect(actions_[id], &QAction::triggered, this,
            [this, id, menuId] { ShowPopupMenu(menuId, ButtonMenuPoint(id)); });
  };
  dropButton(kCmdFavoritesButton, 174);
  dropButton(kCmdHistoryButton, 175);
  toolBar_->addAction(actions_[kCmdFindFolder]);
  toolBar_->addSeparator();
  toolBar_->addAction(actions_[kCmdEditMode]);
  toolBar_->addAction(actions_[kCmdSave]);
  toolBar_->addSeparator();
  toolBar_->addAction(actions_[kCmdEditorOpen]);
  toolBar_->addAction(actions_[kCmdRename]);
  toolBar_->addAction(actions_[kCmdDelete]);
  toolBar_->addAction(actions_[kCmdPrint]);
  toolBar_->addSeparator();

  kindBox_ = new QComboBox(toolBar_);
  kindBox_->setObjectName(QStringLiteral("kindBox"));
  for (const char* name : kKindNames) kindBox_->addItem(QString::fromUtf8(name));
  kindBox_->setMaxVisibleItems(4);
  pageBox_ = new QComboBox(toolBar_);
  pageBox_->setObjectName(QStringLiteral("pageBox"));
  pageBox_->setMaxVisibleItems(27);
  {
    const QFontMetrics fm(kindBox_->font());
    // One and a half scroll bar widths in whole pixels: an extent of 16 gives 24. With a widest
    // name of 100 pixels the kind box is then at least 100 + 24 + 24 = 148 wide.
    const int margin = style()->pixelMetric(QStyle::PM_ScrollBarExtent) * 3 / 2;
    int widest = 0;
    for (const char* name : kKindNames)
      widest = std::max(widest, fm.horizontalAdvance(QString::fromUtf8(name)));
    kindBox_->setMinimumWidth(widest + margin + 24);
    pageBox_->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("XXXXXXXXXXXXXXXXX.XXX")) +
                              margin);
  }
  toolBar_->addWidget(kindBox_);
  toolBar_->addWidget(pageBox_);
  // activated also fires when the user picks the row already shown, so SetKind can be called with
  // the current kind.
  connect(kindBox_, qOverload<int>(&QComboBox::activated), this, [this](int row) {
    if (!filling_) app_.SetKind(row);
  });
  connect(pageBox_, qOverload<int>(&QComboBox::activated), this, [this](int row) {
    if (filling_) return;
    QString label = pageBox_->itemText(row);
    // A text under 4 characters counts as a page without a title: "12" is passed on as an empty
    // label, "A.DAT" as it stands. GetPageTitle uses the same limit, so change both together.
    if (label.size() < 4) label.clear();
    app_.SwitchToPage(row, label);
  });
  toolBar_->addSeparator();
  toolBar_->addAction(actions_[kCmdWindowUpdate]);
  toolBar_->addAction(actions_[kCmdPrevPage]);
  toolBar_->addAction(actions_[kCmdNextPage]);
  toolBar_->addSeparator();
  toolBar_->addAction(actions_[kCmdPageDisplay]);
  toolBar_->addAction(actions_[kCmdListStyle]);
  toolBar_->addAction(actions_[kCmdDetailsStyle]);
}

void CMainFrame::BuildStatusBar() {
  // Makes one icon and text pair and hands both labels back through the pointers. The prototype
  // text sets the least width, so the pane does not jump as shorter texts come and go.
  auto pane = [this](QLabel** icon, QLabel** text, const QString& prototype) {
    auto* box = new QWidget(statusBar());
    auto* lay = new QHBoxLayout(box);
    lay->setContentsMargins(2, 0, 2, 0);
    lay->setSpacing(4);
    *icon = new QLabel(box);
    *text = new QLabel(box);
    lay->addWidget(*icon);
    lay->addWidget(*text);
    const QFontMetrics fm(statusBar()->font());
    box->setMinimumWidth(fm.horizontalAdvance(prototype) + 18);
    // Permanent widgets stay visible while a temporary message, such as an action's status tip, is
    // shown.
    statusBar()->addPermanentWidget(box);
  };
  pane(&icon175_, &pane175_, QStringLiteral("00 個のファイルを選択 000000KB"));
  pane(&icon177_, &pane177_, QStringLiteral("00 Files"));
  pane175_->setObjectName(QStringLiteral("pane175"));
  pane177_->setObjectName(QStringLiteral("pane177"));
  icon177_->setPixmap(StatusImage(3));
  SetStatusIcon(0);
}

QLabel* CMainFrame::StatusPane(int id) {
  return id == 175 ? pane175_ : id == 177 ? pane177_ : nullptr;
}

void CMainFrame::SetStatusIcon(int index) {
  // The selection can be reported often; the picture is drawn again only when the index changes.
  if (index == statusIcon_) return;
  statusIcon_ = index;
  icon175_->setPixmap(StatusImage(index));
}

void CMainFrame::SetStatusTexts(const QString& selection, const QString& count) {
  pane175_->setText(selection);
  pane177_->setText(count);
}

void CMainFrame::PlaceWindow(bool shiftCtrl) {
  if (shiftCtrl) {
    // The frame's own corner at the origin, at the fixed size asked for.
    firstFit_ = false;
    move(0, 0);
    resize(1092, 728);
    return;
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect work = screen->availableGeometry();
  // setLeft moves the left edge and keeps the right one: a work area 1920 wide from 0 starts at
  // 192 and becomes 1728 wide.
  work.setLeft(work.left() + work.width() / 10);
  setGeometry(work);
}

void CMainFrame::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Fits the frame on the first show only, so hiding and showing again leaves the window where the
  // user put it. PlaceWindow with shiftCtrl clears the flag, and has to run before the first show
  // for that to count.
  if (!firstFit_) return;
  firstFit_ = false;
  // PlaceWindow places the client area; the window manager's title bar and
  // borders come around it and are known once it has framed the window,
  // which may be well after the window is mapped.
  lm::FitFrameIntoWorkArea(*this);
}

void CMainFrame::SizePanes(int* driveX) {
  // Before the first layout the central widget may have no width yet; the window's own is used
  // then.
  const int client = centralWidget()->width() > 0 ? centralWidget()->width() : width();
  // driveX is read and written: a value of 0 or less is replaced by a fifth of the width and
  // returned to the caller. A client of 1000 gives 200 for the folders and 800 for the rest.
  if (*driveX <= 0) *driveX = client / 5;
  outer_->setSizes({*driveX, std::max(1, client - *driveX)});
  const int screenH = QGuiApplication::primaryScreen()
                          ? QGuiApplication::primaryScreen()->geometry().height()
                          : 1000;
  // The splitter scales sizes to the room it has, so the screen height just means "everything".
  // The 0 collapses the second pane, the text view when there is one, which the collapsible
  // setting in the constructor permits.
  inner_->setSizes({screenH, 0});
}

void CMainFrame::SetLargeButtons(bool on) {
  toolBar_->setIconSize(on ? QSize(32, 32) : QSize(16, 16));
}

void CMainFrame::RunCommand(int id) {
  app_.OnCommand(id);
  // Shows the command's effect at once instead of at the next timer tick.
  UpdateActions();
}

void CMainFrame::UpdateActions() {
  for (auto& [id, a] : actions_) app_.UpdateCommand(id, a);
  // The box is no action, so its state is kept in pageBoxEnabled_ and applied again with each
  // refresh.
  pageBox_->setEnabled(pageBoxEnabled_);
}

void CMainFrame::ResetPageBox(bool enable) {
  // While filling_ is set the handlers of the two boxes ignore what they receive, so filling
  // cannot switch the page or kind.
  filling_ = true;
  pageBox_->clear();
  filling_ = false;
  pageBoxEnabled_ = enable;
  pageBox_->setEnabled(enable);
}

void CMainFrame::AddPageEntry(const QString& text) {
  filling_ = true;
  // The row is the page number used by SwitchToPage and GetPageTitle, so entries have to be added
  // in page order after ResetPageBox.
  pageBox_->addItem(text);
  filling_ = false;
}

QString CMainFrame::GetPageTitle(int page) const {
  // A page outside the box gives an empty title, the same answer as for a page whose text is too
  // short to be one.
  if (page < 0 || page >= pageBox_->count()) return {};
  const QString t = pageBox_->itemText(page);
  return t.size() < 4 ? QString() : t;
}

void CMainFrame::SelectPage(int page) {
  filling_ = true;
  pageBox_->setCurrentIndex(page);
  filling_ = false;
  // repaint() draws right away, so the new page shows even if the caller keeps the event loop busy
  // afterwards.
  toolBar_->repaint();
}

void CMainFrame::SelectKind(int kind) {
  filling_ = true;
  kindBox_->setCurrentIndex(kind);
  filling_ = false;
}

QMenu* CMainFrame::PopupMenu(int menuId) {
  auto it = popups_.find(menuId);
  return it == popups_.end() ? nullptr : it->second;
}

void CMainFrame::ShowPopupMenu(int menuId, const QPoint& at) {
  // popup() returns at once, unlike exec(), so the menu must outlive this call; those in popups_
  // have the frame as parent. An unknown number shows nothing.
  if (QMenu* m = PopupMenu(menuId)) m->popup(at);
}

QPoint CMainFrame::ButtonMenuPoint(int id) const {
  QAction* a = Action(id);
  QWidget* w = a ? toolBar_->widgetForAction(a) : nullptr;
  // The drop-down buttons were put in with addWidget, so the tool bar ties them to an action of
  // its own and widgetForAction does not find them; they are found by their default action
  // instead.
  if (!w) {
    for (QToolButton* b : toolBar_->findChildren<QToolButton*>())
      if (b->defaultAction() == a) w = b;
  }
  if (!w) return mapToGlobal(QPoint(0, 0));
  // The menu opens 9 pixels right of the button's left edge and 3 above the bar's lower edge: a
  // bar 30 high gives y 27 within it. With no button found it opens at the window's corner.
  const QPoint left = w->mapToGlobal(QPoint(9, 0));
  const QPoint bottom = toolBar_->mapToGlobal(QPoint(0, toolBar_->height() - 3));
  return {left.x(), bottom.y()};
}

void CMainFrame::closeEvent(QCloseEvent* e) {
  if (!app_.SaveModified()) {
    e->ignore();
    return;
  }
  // Runs only after SaveModified has agreed. main calls ExitInstance again after the event loop,
  // so it has to bear a second call.
  app_.ExitInstance();
  e->accept();
  // The help window goes with the program: left open it would keep the
  // process running after the main window.
  cw::launcher::CloseHelpWindow();
}

}  // namespace orvix
