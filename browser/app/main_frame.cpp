/*
 * Builds the browser's main window around one table of commands and turns menus, tool bar,
 * shortcuts and right clicks into calls on the application object. BuildActions fills the action
 * map that the menus, the tool bar and the popup menus draw on, so it has to run before them; the
 * table's actions then meet in RunCommand, which does the work here or passes the id on. The page
 * scroll bar first lets Qt settle its value and then snaps it to a page and asks a callback to
 * show it. Settings and profile belong to the application: the look, the options sheet and the
 * workspace methods read and write them there. Closing saves the window's state before the
 * application is ended.
 */
#include "browser/app/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QUrl>
#include <QComboBox>
#include <QInputDevice>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "browser/app/commands.h"
#include "browser/app/file_ext_dlg.h"
#include "browser/app/folder_view.h"
#include "browser/app/viewer_app.h"
#include "browser/app/shell_utils.h"
#include "browser/app/viewer_commands.h"
#include "browser/app/viewer_dialogs.h"
#include "browser/app/find_dlgs.h"
#include "browser/app/csv_dlg.h"
#include "browser/app/archive_cmd.h"
#include "browser/app/batch_dlgs.h"
#include "browser/app/ext_apps_dlg.h"
#include "browser/core/archive.h"
#include "browser/core/dialog_rules.h"
#include "launcher/family_programs.h"
#include "launcher/help_window.h"

namespace lm {
namespace {

// One row of the command table. The texts are UTF-8 and are read with fromUtf8; an empty glyph
// means the action gets no icon from the table.
struct CommandText {
  int id;
  const char* menu;   // menu text
  const char* tip;    // tool tip
  const char* glyph;  // short text drawn as the button image
};

// Every id that BuildActions sets up by actions_[id] needs a row here. The map's operator[] would
// otherwise insert a null pointer for the missing id, and the call on it would crash. The sort
// rows must likewise cover kSortFirst to kSortLast without a gap.
const CommandText kCommands[] = {
    {cmd::kFavorites, "お気に入り", "お気に入り", "★"},
    {cmd::kHistory, "履歴", "履歴", "履"},
    {cmd::kFindFolder, "フォルダを検索(&R)...", "フォルダ検索(F4)", "探"},
    {cmd::kFindFile, "図面を検索(&F)...", "図面検索(F3)", "図"},
    {cmd::kTextReplace, "文字置換え(&T)...", "文字置換え(Ctrl+H)", ""},
    {cmd::kOpenInTevara, "Tevara7で開く(&B)", "Tevara7で開く", ""},
    {cmd::kOpenInQuonz, "Quonz2で開く(&E)", "Quonz2で開く", ""},
    {cmd::kOpenInWistan, "Wistan4で開く(&A)", "Wistan4で開く", ""},
    {cmd::kStartApp, "アプリケーションを起動(&X)", "アプリケーションを起動", ""},
    {cmd::kAppSettings, "アプリケーションの設定(&S)...", "アプリケーションの設定", ""},
    {cmd::kFolderProperties, "プロパティ(&O)...", "フォルダのプロパティ", ""},
    {cmd::kExportCsv, "CSV形式でエクスポート(&C)...", "CSV形式でエクスポート", ""},
    {cmd::kConvert, "図面変換(&E)...", "図面変換(Ctrl+T)", "変"},
    {cmd::kArchive, "書庫を作成・更新(&W)...", "書庫作成･更新(Ctrl+W)", "書"},
    {cmd::kMail, "メール送信(&M)...", "メール送信(Ctrl+M)", "✉"},
    {cmd::kPrint, "印刷(&P)...", "印刷(Ctrl+P)", "印"},
    {cmd::kPrintSetup, "プリンタの設定(&U)...", "プリンタの設定", ""},
    {cmd::kFileType, "ファイル種類", "ファイル種類/設定", ""},
    {cmd::kFileSwitch, "ファイル", "ファイル", ""},
    {cmd::kRefresh, "ウィンドウの更新(&W)", "更新(F8)", "↻"},
    {cmd::kSortMenu, "表示順序", "表示順序", "⇅"},
    {cmd::kPrevPage, "前ページの表示(&F)", "前ページﾞ(F5)", "◀"},
    {cmd::kNextPage, "次ページの表示(&N)", "次ページ(F6)", "▶"},
    {cmd::kDivide1, "1分割表示(&1)", "1分割表示", "1"},
    {cmd::kDivide4, "4分割表示(&4)", "4分割表示", "4"},
    {cmd::kDivide9, "9分割表示(&9)", "9分割表示", "9"},
    {cmd::kDivide16, "16分割表示(&6)", "16分割表示", "16"},
    {cmd::kDivide25, "25分割表示(&5)", "25分割表示", "25"},
    {cmd::kDivideFree, "任意分割表示(&6)", "任意分割表示/設定", "任"},
    {cmd::kListView, "一覧(&L)", "一覧", "≡"},
    {cmd::kDetailView, "詳細(&D)", "詳細", "詳"},
    {cmd::kSummaryView, "概要(&S)", "TVD概要", "概"},
    {cmd::kDateView, "日時(&T)", "TVD日時", "日"},
    {cmd::kHide, "表示しない(&X)", "非表示", "×"},
    {cmd::kOptions, "オプション(&O)...", "オプション", "⚙"},
    {cmd::kPluginSettings, "プラグインの設定(&P)...", "プラグインの設定", ""},
    {cmd::kDivideSettings, "分割数の設定(&S)...", "分割数の設定", ""},
    {cmd::kTextExt, "テキスト表示(&T)...", "テキスト表示", ""},
    {cmd::kUpdateDrive, "ドライブの更新(&U)", "ドライブの更新", ""},
    {cmd::kAddFavorite, "お気に入りに追加(&A)", "お気に入りに追加", ""},
    {cmd::kClearHistory, "履歴のクリア(&C)", "履歴のクリア", ""},
    {cmd::kFileTypes, "ファイル種類の設定(&K)...", "ファイル種類の設定", ""},
    {cmd::kAppExit, "終了(&X)", "終了", ""},
    {cmd::kNewFolder, "フォルダを作成(&K)...", "フォルダを作成", ""},
    {cmd::kOrganizeFavorites, "お気に入りの整理(&O)...", "お気に入りの整理", ""},
    {cmd::kMyDocuments, "マイ ドキュメント(&M)", "マイ ドキュメント", ""},
    {cmd::kDesktop, "デスクトップ(&D)", "デスクトップ", ""},
    {cmd::kUserFolder, "ユーザーフォルダ(&U)", "ユーザーフォルダ", ""},
    {cmd::kExplorer, "エクスプローラ(&E)", "エクスプローラ", ""},
    {cmd::kCurFolderExplorer, "エクスプローラ(&H)", "エクスプローラ", ""},
    {cmd::kAbout, "バージョン情報(&A)...", "バージョン情報", ""},
    {cmd::kHelpContents, "目次(&H)", "目次", ""},
    {cmd::kHelpIndex, "ヘルプの利用方法(&M)", "ヘルプの利用方法", ""},
    {vcmd::kOpenWithApp, "アプリケーションで開く(&V)", "アプリケーションで開く", ""},
    {vcmd::kDelete, "削除(&D)", "削除", ""},
    {vcmd::kCopyNames, "ファイル名をコピー(&C)", "ファイル名をコピー", ""},
    {vcmd::kExportNames, "ファイル名をエクスポート(&F)...", "ファイル名をエクスポート", ""},
    {vcmd::kSelectAll, "すべて選択する", "すべて選択する", ""},
    {vcmd::kSortFirst + 0, "名前降順(&M)", "名前降順", ""},
    {vcmd::kSortFirst + 1, "名前昇順(&N)", "名前昇順", ""},
    {vcmd::kSortFirst + 2, "サイズ降順(&T)", "サイズ降順", ""},
    {vcmd::kSortFirst + 3, "サイズ昇順(&S)", "サイズ昇順", ""},
    {vcmd::kSortFirst + 4, "更新日時降順(&E)", "更新日時降順", ""},
    {vcmd::kSortFirst + 5, "更新日時昇順(&D)", "更新日時昇順", ""},
};

// The visible bar, in order (0 = separator).
const int kBar[] = {cmd::kFavorites, cmd::kHistory, cmd::kFindFolder, 0, cmd::kFindFile, 0,
                    cmd::kConvert, cmd::kArchive, cmd::kMail, cmd::kPrint, 0, cmd::kFileType,
                    cmd::kFileSwitch, 0, cmd::kRefresh, cmd::kSortMenu, cmd::kPrevPage,
                    cmd::kNextPage, 0, cmd::kDivide1, cmd::kDivide4, cmd::kDivide9, cmd::kDivide16,
                    cmd::kDivide25, cmd::kDivideFree, 0, cmd::kListView, cmd::kDetailView,
                    cmd::kSummaryView, cmd::kDateView, 0, cmd::kHide};

// 2 with a touch screen, 1 with a pen, else 0.
int PenInputState() {
  // A touch screen returns at once because it outranks a pen; a pen only sets the state, since a
  // touch screen may still follow in the list. Devices in the order pen, touch screen therefore
  // give 2, and a pen alone gives 1.
  int state = 0;
  for (const QInputDevice* d : QInputDevice::devices()) {
    if (d->type() == QInputDevice::DeviceType::TouchScreen) return 2;
    if (d->type() == QInputDevice::DeviceType::Stylus || d->type() == QInputDevice::DeviceType::Airbrush)
      state = 1;
  }
  return state;
}

// Takes a colour packed as 0xRRGGBB: 0xFF8000 becomes red 255, green 128, blue 0.
QColor Rgb(uint32_t c) { return QColor((c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff); }
// The reverse of Rgb. Alpha is not packed, so a translucent colour comes back opaque.
uint32_t Hex(const QColor& c) { return uint32_t(c.red()) << 16 | uint32_t(c.green()) << 8 | c.blue(); }

}  // namespace

// The order of the steps matters: the menus and the tool bar need the actions, and the two calls
// at the end need the folder view and the tool bar to exist.
CMainFrame::CMainFrame(CViewerApp& app, QWidget* parent) : QMainWindow(parent), app_(app) {
  setObjectName(QStringLiteral("lumenoMainFrame"));
  setWindowTitle(QStringLiteral("Lumeno7"));
  // A stored look outside 0 to 8 falls back to 1 and is not moved to the nearest end: 12 gives 1.
  // SetApplicationLook, in contrast, clamps 12 to 8.
  look_ = app_.Profile().GetInt("Workspace", "ApplicationLook", 1);
  if (look_ < 0 || look_ > 8) look_ = 1;

  // Default placement: the work area's top-left corner, its height and nine
  // tenths of its width.
  if (QScreen* scr = QGuiApplication::primaryScreen()) {
    QRect work = scr->availableGeometry();
    // Whole-number division: a work area 1920 wide gives 1920 - 192 = 1728.
    setGeometry(work.left(), work.top(), work.width() - work.width() / 10, work.height());
  }
  // Asks the platform for the keys held right now, as no key event needs to have reached the
  // program yet. Shift and Ctrl together replace the default placement by a fixed one at the
  // screen origin.
  const auto mods = QGuiApplication::queryKeyboardModifiers();
  if ((mods & Qt::ShiftModifier) && (mods & Qt::ControlModifier)) setGeometry(0, 0, 1092, 728);

  BuildActions();
  BuildMenus();
  BuildToolBar();
  BuildStatusBar();

  // Client area: the tree on the left, the panes or the list on the right,
  // the page scroll bar at the right edge.
  auto* central = new QWidget(this);
  auto* lay = new QHBoxLayout(central);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  splitter_ = new QSplitter(Qt::Horizontal, central);
  splitter_->setObjectName(QStringLiteral("frameSplitter"));
  folderView_ = new CFolderView(splitter_);
  paneArea_ = new QStackedWidget(splitter_);
  paneArea_->setObjectName(QStringLiteral("paneArea"));
  paneArea_->addWidget(new QWidget(paneArea_));  // the preview panes come here
  // Tree first, panes second: the stretch factor and the collapsible flag below, and the sizes
  // read and set by SaveWorkspace and RestoreWorkspace, all go by these positions.
  splitter_->addWidget(folderView_);
  splitter_->addWidget(paneArea_);
  // The panes have a stretch factor and the tree has none, so widening the window gives the extra
  // width to the panes.
  splitter_->setStretchFactor(1, 1);
  splitter_->setCollapsible(0, false);
  folderView_->setMinimumWidth(100);  // the pane edge stops 100 pixels in
  folderView_->GetHooks().contextMenu = [this](const QPoint& at) {
    // The menu lives on the stack, which works because exec returns only after it has closed. The
    // actions in it belong to the frame and outlive it.
    QMenu menu(this);
    for (int id : {cmd::kMyDocuments, cmd::kDesktop, cmd::kUserFolder, cmd::kExplorer}) menu.addAction(Action(id));
    menu.addAction(Action(cmd::kFolderProperties));
    menu.addSeparator();
    menu.addAction(Action(cmd::kNewFolder));
    menu.exec(at);
  };
  lay->addWidget(splitter_, 1);
  pageBar_ = new QScrollBar(Qt::Vertical, central);
  pageBar_->setObjectName(QStringLiteral("pageScrollBar"));
  pageBar_->hide();
  lay->addWidget(pageBar_);
  setCentralWidget(central);
  // Steps and clicks in the groove arrive by actionTriggered, the end of a drag by sliderReleased.
  // Both paths finish in OnPageScrollEnd.
  connect(pageBar_, &QScrollBar::actionTriggered, this, &CMainFrame::OnPageScroll);
  connect(pageBar_, &QScrollBar::sliderReleased, this, &CMainFrame::OnPageScrollEnd);

  // A replaceable callback that reports whether the dialog was accepted; its users test it for
  // being set. The inner function runs the dialog after placing it two pixels below the type box,
  // so the size has to be adjusted before the move.
  fileTypesDialog = [this] {
    // Opens just below the type box, without resizing.
    return RunFileExtDialog(this, app_.Settings(), [this](QDialog& d) {
      d.adjustSize();
      d.move(typeCombo_->mapToGlobal(QPoint(0, typeCombo_->height() + 2)));
      return d.exec();
    });
  };
  // A negative look applies the one just read without writing it back to the profile.
  SetApplicationLook(-1);
  SetLargeButtons(app_.Settings().largeIcon != 0);
}

CMainFrame::~CMainFrame() = default;

// Gives null for an id that is not in the command table. Callers here use the result unchecked, so
// they must ask only for ids that have a row.
QAction* CMainFrame::Action(int command) const {
  auto it = actions_.find(command);
  return it == actions_.end() ? nullptr : it->second;
}

// Makes one action per table row, owned by the frame and shared by the menus, the tool bar and the
// popups. Enabling or checking an action therefore shows in all the places it appears.
void CMainFrame::BuildActions() {
  for (const auto& c : kCommands) {
    auto* a = new QAction(QString::fromUtf8(c.menu), this);
    a->setToolTip(QString::fromUtf8(c.tip));
    a->setStatusTip(QString::fromUtf8(c.tip));
    if (*c.glyph) a->setIcon(GlyphIcon(QString::fromUtf8(c.glyph)));
    a->setData(c.id);
    // The id is copied into the handler, so each action carries its own command number to
    // RunCommand.
    const int id = c.id;
    connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
    actions_[c.id] = a;
  }
  // No action group is set up here, so Qt toggles just the action that was triggered and does not
  // clear the marks of the others.
  for (int id : {cmd::kDivide1, cmd::kDivide4, cmd::kDivide9, cmd::kDivide16, cmd::kDivide25,
                 cmd::kDivideFree, cmd::kHide})
    actions_[id]->setCheckable(true);
  for (int id = vcmd::kSortFirst; id <= vcmd::kSortLast; ++id) actions_[id]->setCheckable(true);
  actions_[cmd::kPrevPage]->setShortcut(QKeySequence(Qt::Key_F5));
  actions_[cmd::kNextPage]->setShortcut(QKeySequence(Qt::Key_F6));
  actions_[cmd::kRefresh]->setShortcut(QKeySequence(Qt::Key_F8));
  actions_[cmd::kFindFile]->setShortcut(QKeySequence(Qt::Key_F3));
  actions_[cmd::kFindFolder]->setShortcut(QKeySequence(Qt::Key_F4));
  actions_[cmd::kConvert]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  actions_[cmd::kTextReplace]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
  actions_[cmd::kArchive]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
  actions_[cmd::kMail]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  // Tools on the selected files wait for a selection.
  for (int id : {cmd::kConvert, cmd::kTextReplace, cmd::kArchive, cmd::kMail, cmd::kOpenInTevara, cmd::kOpenInQuonz,
                 cmd::kOpenInWistan, cmd::kStartApp})
    actions_[id]->setEnabled(false);
  actions_[cmd::kAppExit]->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
  actions_[cmd::kPrint]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  actions_[cmd::kOpenInTevara]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  actions_[cmd::kOpenInTevara]->setAutoRepeat(false);  // one program per press
  // Replaces the glyph icon that the table gave this action.
  actions_[cmd::kOptions]->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
}

void CMainFrame::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
  file->addAction(Action(cmd::kNewFolder));
  file->addSeparator();
  for (int id : {int(vcmd::kOpenWithApp), int(vcmd::kDelete), int(vcmd::kCopyNames), int(vcmd::kExportNames),
                 int(vcmd::kSelectAll)})
    file->addAction(Action(id));
  file->addSeparator();
  file->addAction(Action(cmd::kFindFolder));
  file->addAction(Action(cmd::kFindFile));
  file->addSeparator();
  file->addAction(Action(cmd::kPrint));
  file->addAction(Action(cmd::kPrintSetup));
  file->addAction(Action(cmd::kExportCsv));
  file->addSeparator();
  file->addAction(Action(cmd::kAppExit));

  QMenu* view = menuBar()->addMenu(QStringLiteral("表示(&V)"));
  for (int id : {cmd::kDivide1, cmd::kDivide4, cmd::kDivide9, cmd::kDivide16, cmd::kDivide25,
                 cmd::kDivideFree, cmd::kHide})
    view->addAction(Action(id));
  view->addSeparator();
  for (int id : {cmd::kListView, cmd::kDetailView, cmd::kSummaryView, cmd::kDateView}) view->addAction(Action(id));
  view->addSeparator();
  view->addAction(Action(cmd::kDivideSettings));
  view->addAction(Action(cmd::kTextExt));
  view->addAction(Action(cmd::kFileTypes));
  view->addSeparator();
  view->addAction(Action(cmd::kPrevPage));
  view->addAction(Action(cmd::kNextPage));
  QMenu* sortMenu = view->addMenu(QStringLiteral("表示順序(&O)"));
  for (int id = vcmd::kSortFirst; id <= vcmd::kSortLast; ++id) sortMenu->addAction(Action(id));
  view->addSeparator();
  view->addAction(Action(cmd::kRefresh));
  view->addAction(Action(cmd::kUpdateDrive));

  QMenu* fav = menuBar()->addMenu(QStringLiteral("お気に入り(&A)"));
  // The favourites and history menus are filled anew each time they open, since the lists can
  // change in between and the entries carry list positions.
  connect(fav, &QMenu::aboutToShow, this, [this, fav] { FillFolderMenu(fav, true); });
  QMenu* hist = menuBar()->addMenu(QStringLiteral("履歴(&I)"));
  connect(hist, &QMenu::aboutToShow, this, [this, hist] { FillFolderMenu(hist, false); });

  QMenu* tools = menuBar()->addMenu(QStringLiteral("ツール(&T)"));
  tools->addAction(Action(cmd::kConvert));
  tools->addAction(Action(cmd::kTextReplace));
  tools->addAction(Action(cmd::kArchive));
  tools->addAction(Action(cmd::kMail));
  tools->addSeparator();
  tools->addAction(Action(cmd::kOpenInTevara));
  tools->addAction(Action(cmd::kOpenInQuonz));
  tools->addAction(Action(cmd::kOpenInWistan));
  tools->addAction(Action(cmd::kStartApp));
  tools->addAction(Action(cmd::kAppSettings));
  tools->addAction(Action(cmd::kCurFolderExplorer));
  tools->addAction(Action(cmd::kFolderProperties));
  tools->addSeparator();
  tools->addAction(Action(cmd::kPluginSettings));
  tools->addAction(Action(cmd::kOptions));

  QMenu* help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
  help->addAction(Action(cmd::kHelpContents));
  help->addAction(Action(cmd::kHelpIndex));
  help->addSeparator();
  help->addAction(Action(cmd::kAbout));
  // The update rules of the commands run whenever a menu opens.
  for (QMenu* m : menuBar()->findChildren<QMenu*>())
    connect(m, &QMenu::aboutToShow, this, [this] {
      // findChildren also finds submenus, so the sort menu is covered. For the favourites and
      // history menus this connection comes after the one that fills them, and Qt calls handlers
      // in the order of connection, so the rules run on the finished menu. The command object may
      // be absent, hence the test.
      if (CViewerCommands* c = app_.Commands()) c->UpdateActions(*this);
    });
  // This action appears in no menu; adding it to the window is what makes its shortcut work. It
  // passes the same data as kHelpContents in RunCommand, so the two must be changed together.
  auto* f1 = new QAction(this);
  f1->setShortcut(QKeySequence(Qt::Key_F1));
  f1->setShortcutContext(Qt::WindowShortcut);
  connect(f1, &QAction::triggered, this, [this] { WinHelpInternal(0x20080); });
  addAction(f1);
}

void CMainFrame::BuildToolBar() {
  toolBar_ = addToolBar(QStringLiteral("標準"));
  // saveState and restoreState recognise a tool bar by its object name, so a changed name would no
  // longer match the layouts already stored.
  toolBar_->setObjectName(QStringLiteral("standardBar"));
  toolBar_->setIconSize(QSize(16, 16));
  for (int id : kBar) {
    // Separators are recorded too, and each branch below adds exactly one action to the bar. A
    // position in barCommands_ thus equals the position in toolBar_->actions(): kFindFolder is 2,
    // the separator 3 and kFindFile 4.
    barCommands_.push_back(id);
    if (id == 0) {
      toolBar_->addSeparator();
    } else if (id == cmd::kFileType) {
      typeCombo_ = new QComboBox(toolBar_);
      typeCombo_->setObjectName(QStringLiteral("fileTypeCombo"));
      typeCombo_->setToolTip(QStringLiteral("ファイル種類/設定"));
      const ViewerSettings& s = app_.Settings();
      for (const auto& row : s.types) typeCombo_->addItem(QString::fromStdString(row.description));
      // Two rows more than the list has now, so that it opens without scrolling.
      typeCombo_->setMaxVisibleItems(static_cast<int>(s.types.size()) + 2);
      typeCombo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
      lastTypeRow_ = s.typeRow;
      typeCombo_->setCurrentIndex(s.typeRow);
      // activated comes from a choice by the user and not from setCurrentIndex, so setting the row
      // in code does not apply a filter or open the dialog. It also comes when the current row is
      // chosen again, which lets the last row open its dialog repeatedly.
      connect(typeCombo_, &QComboBox::activated, this, &CMainFrame::OnTypeComboActivated);
      typeCombo_->installEventFilter(this);
      QAction* a = toolBar_->addWidget(typeCombo_);
      a->setData(id);
    } else if (id == cmd::kFileSwitch) {
      fileCombo_ = new QComboBox(toolBar_);
      fileCombo_->setObjectName(QStringLiteral("fileSwitchCombo"));
      fileCombo_->setToolTip(QStringLiteral("ファイル"));
      fileCombo_->setMaxVisibleItems(27);
      fileCombo_->setMinimumContentsLength(21);
      // Stays disabled until ClearFileSwitchCombo is called with true.
      fileCombo_->setEnabled(false);
      fileCombo_->installEventFilter(this);
      QAction* a = toolBar_->addWidget(fileCombo_);
      a->setData(id);
    } else {
      toolBar_->addAction(Action(id));
    }
  }
  // Drop-down buttons open their menu below the button.
  for (int id : {cmd::kFavorites, cmd::kHistory}) {
    auto* b = qobject_cast<QToolButton*>(toolBar_->widgetForAction(Action(id)));
    if (b) b->setPopupMode(QToolButton::InstantPopup);
  }
  toolBar_->installEventFilter(this);
  // Mouse events go to the button widgets themselves, so the filter on the bar alone would not see
  // them. The two combo boxes already have it; Qt keeps one installation per filter and object, so
  // their events are not handled twice.
  for (QAction* a : toolBar_->actions())
    if (QWidget* w = toolBar_->widgetForAction(a)) w->installEventFilter(this);
}

void CMainFrame::BuildStatusBar() {
  // Sample texts that set the minimum widths: each pane is as wide as its sample in the label's
  // font, plus 18 pixels. The panes then keep their width while the numbers in them change.
  const char* widthTexts[] = {"000000 個のファイルを選択 00000000KB", "0000 Files", "0000 / 0000"};
  for (int i = 0; i < 3; ++i) {
    panes_[i] = new QLabel(statusBar());
    panes_[i]->setObjectName(QStringLiteral("statusPane%1").arg(i));
    panes_[i]->setMinimumWidth(panes_[i]->fontMetrics().horizontalAdvance(QString::fromUtf8(widthTexts[i])) + 18);
    // Permanent widgets are not covered by temporary messages, so the status tips of the actions
    // leave these texts visible.
    statusBar()->addPermanentWidget(panes_[i]);
  }
}

void CMainFrame::SetStatusTexts(const QString& selection, const QString& files, const QString& page) {
  panes_[0]->setText(selection);
  panes_[1]->setText(files);
  panes_[2]->setText(page);
}

// Returns the position in the bar's action list, separators counted, of the item under a screen
// point, or -1. Items without a visible widget, such as those that do not fit on a narrow bar, are
// passed over.
int CMainFrame::RightClickButton(const QPoint& globalPos) const {
  const auto acts = toolBar_->actions();
  for (int i = static_cast<int>(acts.size()) - 1; i >= 0; --i) {
    QWidget* w = toolBar_->widgetForAction(acts[i]);
    if (!w || !w->isVisible()) continue;
    QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
    if (r.contains(globalPos)) return i;
  }
  return -1;
}

// Catches right-button and context menu events of the tool bar and its direct children; other
// events go on to the base class. A right click counts only when press and release fall on the
// same item.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
      event->type() == QEvent::MouseButtonDblClick) {
    auto* me = static_cast<QMouseEvent*>(event);
    bool onBar = watched == toolBar_;
    if (!onBar)
      if (auto* w = qobject_cast<QWidget*>(watched)) onBar = w->parentWidget() == toolBar_;
    if (onBar && me->button() == Qt::RightButton) {
      int index = RightClickButton(me->globalPosition().toPoint());
      if (event->type() == QEvent::MouseButtonPress) {
        rightDown_ = index;
      } else if (event->type() == QEvent::MouseButtonRelease) {
        // Pressed on item 0 and released on item 1 gives command 0, which runs nothing. The test
        // for index >= 0 matters because -1 also stands for "nothing pressed": without it, a
        // release beside the buttons would match. The second press of a double click leaves
        // rightDown_ at -1, so its release runs nothing either.
        int command = index >= 0 && index == rightDown_ ? ToolBarRightClickCommand(index) : 0;
        rightDown_ = -1;
        // Run from the event loop, after this mouse event is finished, because a command may open
        // a menu or a modal dialog.
        if (command) QTimer::singleShot(0, this, [this, command] { RunCommand(command); });
      }
      return true;  // right-button messages never reach the buttons
    }
  }
  // Stops the main window's standard context menu, which would offer to hide the tool bar.
  if (event->type() == QEvent::ContextMenu) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (watched == toolBar_ || (w && w->parentWidget() == toolBar_)) return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

// The last row opens the file types dialog before it takes effect; the other rows apply at once.
// With six rows and row 2 in use, choosing row 5 and cancelling puts the box back to 2 and leaves
// the filter alone.
void CMainFrame::OnTypeComboActivated(int row) {
  const int last = typeCombo_->count() - 1;
  if (row != last || (fileTypesDialog && fileTypesDialog())) {
    lastTypeRow_ = row;
    app_.SetTypeFilter(row);
  } else {
    typeCombo_->setCurrentIndex(lastTypeRow_);
  }
}

// Shows a row without applying its filter; that is left to the caller. lastTypeRow_ moves along so
// that a later cancelled dialog returns to this row. Rows out of range are ignored.
void CMainFrame::SelectFileTypeItem(int row) {
  if (row < 0 || row >= typeCombo_->count()) return;
  typeCombo_->setCurrentIndex(row);
  lastTypeRow_ = row;
}

void CMainFrame::ClearFileSwitchCombo(bool enable) {
  fileCombo_->clear();
  fileComboEnabled_ = enable;
  fileCombo_->setEnabled(enable);
}
void CMainFrame::AddFileSwitchItem(const QString& text) { fileCombo_->addItem(text); }
// Returns the row found, or -1 with the selection unchanged. The whole text must match, including
// case, and the first of equal entries wins.
int CMainFrame::SelectFileSwitchItem(const QString& text) {
  int i = fileCombo_->findText(text);
  if (i >= 0) fileCombo_->setCurrentIndex(i);
  return i;
}

// A negative max hides the bar. Otherwise max is the highest position the bar can take, and one
// step moves by a full page: with 9 panes, 9 positions.
void CMainFrame::ShowPageScrollBar(int max, int pos) {
  if (max < 0) {
    pageBar_->hide();
    return;
  }
  // At least 1, so a pane count of 0 cannot give a bar that does not move.
  int d = std::max(app_.Settings().paneCount, 1);
  pageBar_->setRange(0, max);
  pageBar_->setSingleStep(d);
  pageBar_->setPageStep(d);
  // Set after the range, because Qt limits the value to the range in force at that moment.
  pageBar_->setValue(pos);
  pageBar_->show();
}

// Qt emits this after moving the slider position but before taking it over as the value. value()
// is therefore still the old position, and whatever slider position is set here becomes the new
// value.
void CMainFrame::OnPageScroll(int action) {
  if (busy && busy()) {
    // Undoes the move: Qt then takes over the old value, and no page is turned.
    pageBar_->setSliderPosition(pageBar_->value());
    return;
  }
  int d = std::max(app_.Settings().paneCount, 1);
  PageScroll kind;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: kind = PageScroll::LineUp; break;
    case QAbstractSlider::SliderSingleStepAdd: kind = PageScroll::LineDown; break;
    case QAbstractSlider::SliderPageStepSub: kind = PageScroll::PageUp; break;
    case QAbstractSlider::SliderPageStepAdd: kind = PageScroll::PageDown; break;
    case QAbstractSlider::SliderToMinimum: kind = PageScroll::Top; break;
    case QAbstractSlider::SliderToMaximum: kind = PageScroll::Bottom; break;
    case QAbstractSlider::SliderMove: return;  // tracking: settles on release
    default: return;
  }
  int pos = PageScrollMove(pageBar_->value(), kind, d, pageBar_->sliderPosition(), pageBar_->maximum());
  pageBar_->setSliderPosition(pos);
  // Delayed until Qt has taken over the slider position, as OnPageScrollEnd reads value().
  QTimer::singleShot(0, this, &CMainFrame::OnPageScrollEnd);
}

// Snaps the bar to a position given by PageScrollSnap and shows that page. Without a firstShown
// callback the first position counts as 0.
void CMainFrame::OnPageScrollEnd() {
  int d = std::max(app_.Settings().paneCount, 1);
  int first = firstShown ? firstShown() : 0;
  int pos = pageBar_->value();
  // The snapped position can lie beyond the end of the bar, so it is limited to the maximum before
  // it is compared and shown.
  int target = std::min(PageScrollSnap(pos, d, first), pageBar_->maximum());
  // The page is already on screen: just the bar is put straight, and nothing is loaded again.
  if (target == first) {
    pageBar_->setValue(target);
    return;
  }
  pageBar_->setValue(target);
  if (showPage) showPage(target);
}

// Makes a fresh menu for each use. It deletes itself when closed, so the caller must show it and
// must not keep the pointer.
QMenu* CMainFrame::ButtonMenu(int command) {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  if (command == cmd::kFavorites) {
    menu->addAction(Action(cmd::kAddFavorite));
    FillFolderMenu(menu, true);
  } else if (command == cmd::kHistory) {
    menu->addAction(Action(cmd::kClearHistory));
    FillFolderMenu(menu, false);
  } else if (command == cmd::kSortMenu) {
    for (int id = vcmd::kSortFirst; id <= vcmd::kSortLast; ++id) menu->addAction(Action(id));
  }
  if (CViewerCommands* c = app_.Commands()) c->UpdateActions(*this);
  return menu;
}

void CMainFrame::FillFolderMenu(QMenu* menu, bool favorites) {
  ViewerSettings& s = app_.Settings();
  // Deletes the folder entries of the previous filling, which the menu owns. The frame's own
  // actions are only taken out and can be added again.
  menu->clear();
  if (favorites) {
    // Adding is possible up to 15 entries, so the list ends at 16 by this route.
    Action(cmd::kAddFavorite)->setEnabled(s.favorites.size() < 16);
    Action(cmd::kOrganizeFavorites)->setEnabled(!s.favorites.empty());
    menu->addAction(Action(cmd::kAddFavorite));
    menu->addAction(Action(cmd::kOrganizeFavorites));
    if (!s.favorites.empty()) menu->addSeparator();
    for (size_t i = 0; i < s.favorites.size(); ++i) {
      std::string f = s.favorites[i];
      QAction* a = menu->addAction(style()->standardIcon(QStyle::SP_DirIcon),
                                   FolderMenuText(static_cast<int>(i), QString::fromStdString(f)));
      // The id is the list position added to kFavoriteFirst: the third entry gets kFavoriteFirst +
      // 2. It names a position and not a folder, so it is valid only while the list stays as it
      // was at filling.
      a->setData(cmd::kFavoriteFirst + static_cast<int>(i));
      const int id = cmd::kFavoriteFirst + static_cast<int>(i);
      connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
    }
  } else {
    // Fewer than two entries: no list and no clear item.
    if (s.history.size() < 2) return;
    // History entries are numbered like the favourites, but from kHistoryFirst.
    for (size_t i = 0; i < s.history.size(); ++i) {
      std::string f = s.history[i];
      QAction* a = menu->addAction(style()->standardIcon(QStyle::SP_DirIcon),
                                   FolderMenuText(static_cast<int>(i), QString::fromStdString(f)));
      a->setData(cmd::kHistoryFirst + static_cast<int>(i));
      const int id = cmd::kHistoryFirst + static_cast<int>(i);
      connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
    }
    menu->addSeparator();
    menu->addAction(Action(cmd::kClearHistory));
  }
}

QSize CMainFrame::GetPaneAreaSize() const { return paneArea_->size(); }

// The meeting point for the table's actions, the folder entries and right clicks on the bar. It
// may also be called directly, so conditions that must hold are tested here and not left to a
// disabled action, as with printing.
void CMainFrame::RunCommand(int command) {
  ViewerSettings& s = app_.Settings();
  switch (command) {
    case cmd::kFavorites:
    case cmd::kHistory:
    case cmd::kSortMenu: {
      QMenu* m = ButtonMenu(command);
      QWidget* b = toolBar_->widgetForAction(Action(command));
      // Just inside the lower edge of the button, or at the mouse pointer when the bar has no
      // widget for the command. popup returns at once, which is why the menu is on the heap and
      // deletes itself.
      QPoint at = b ? b->mapToGlobal(QPoint(9, b->height() - 3)) : QCursor::pos();
      m->popup(at);
      break;
    }
    case cmd::kAddFavorite:
      app_.RunViewerCommand(command);
      break;
    case cmd::kNewFolder:
      app_.OnNewFolder();
      break;
    case cmd::kPrint:
      if (app_.CanPrint()) app_.OnPrint();
      break;
    case cmd::kPrintSetup:
      app_.OnPrintSetup();
      break;
    case cmd::kFindFolder:
      ShowFindFolderDlg(app_);
      break;
    case cmd::kFindFile:
      ShowFindFileDlg(app_);
      break;
    case cmd::kExportCsv:
      OnExportCsv(app_);
      break;
    case cmd::kArchive:
      OnArchive(app_);
      break;
    case cmd::kConvert:
      OnConvertDrawings(app_);
      break;
    case cmd::kOpenInTevara:
      OnOpenIn(app_, app_.Settings().cadExe);
      break;
    case cmd::kOpenInQuonz:
      OnOpenIn(app_, app_.Settings().quonzExe);
      break;
    case cmd::kOpenInWistan:
      OnOpenIn(app_, app_.Settings().wistanExe);
      break;
    case cmd::kStartApp:
      OnStartApplication(app_);
      break;
    case cmd::kAppSettings:
      OnApplicationSettings(app_);
      break;
    case cmd::kFolderProperties:
      OnFolderProperties(app_);
      break;
    case cmd::kTextReplace:
      OnTextReplace(app_);
      break;
    case cmd::kMail:
      OnSendMail(app_);
      break;
    case cmd::kOrganizeFavorites:
      app_.OnOrganizeFavorites();
      break;
    case cmd::kMyDocuments:
    case cmd::kDesktop:
    case cmd::kUserFolder:
    case cmd::kExplorer:
    case cmd::kCurFolderExplorer:
      app_.OnFolderMenu(command);
      break;
    case cmd::kClearHistory:
      app_.RunViewerCommand(command);
      break;
    case cmd::kRefresh:
      // The same folder with refresh set, which asks for a reload and not for a change of folder.
      app_.SetCurrentFolder(s.curFolder, true);
      break;
    case cmd::kUpdateDrive:
      folderView_->OnUpdateDrive();
      break;
    case cmd::kExpandFolder:
      folderView_->OnExpandFolder(s.curFolder);
      break;
    case cmd::kDivide1: case cmd::kDivide4: case cmd::kDivide9: case cmd::kDivide16:
    case cmd::kDivide25: case cmd::kDivideFree: case cmd::kHide:
      app_.OnDivide(command);
      break;
    case cmd::kListView: case cmd::kDetailView: case cmd::kSummaryView: case cmd::kDateView:
      // Maps the four commands to list styles: list 0, details 1, summary 2, date 3.
      app_.SetListStyle(command == cmd::kListView ? 0 : command == cmd::kDetailView ? 1
                        : command == cmd::kSummaryView ? 2 : 3);
      break;
    case cmd::kDivideSettings:
      app_.OnDivideSettings();
      break;
    case cmd::kPrevPage:
    case cmd::kNextPage:
      emit app_.PageTurn(command == cmd::kPrevPage ? -1 : 1);
      break;
    case cmd::kTextExt:
      app_.OnTextExtensions();
      break;
    case cmd::kFileTypes:
      // An accepted dialog selects and applies the last row, the same result as choosing that row
      // in the type box.
      if (fileTypesDialog && fileTypesDialog()) {
        SelectFileTypeItem(typeCombo_->count() - 1);
        app_.SetTypeFilter(typeCombo_->count() - 1);
      }
      break;
    case cmd::kOptions:
      OnOptions();
      break;
    case cmd::kPluginSettings:
      app_.OnPluginSettings();
      break;
    case cmd::kHelpContents:
      WinHelpInternal(0x20080);
      break;
    case cmd::kHelpIndex:
      WinHelpInternal(cmd::kHelpIndex);
      break;
    case cmd::kAbout:
      app_.RunViewerCommand(command);
      break;
    case cmd::kAppExit:
      // Goes through closeEvent, so leaving by the menu saves the same things as closing the
      // window.
      close();
      break;
    default:
      // Takes the ids without a case above, among them the sort orders, the file commands and the
      // entries of the favourites and history menus.
      app_.RunViewerCommand(command);
      break;
  }
}

// Applies a look to the frame and the folder tree. A look of 0 or more is clamped to 0 to 8, kept
// and written to the profile; a negative one repaints with the current look and writes nothing.
void CMainFrame::SetApplicationLook(int look) {
  if (look >= 0) look_ = std::clamp(look, 0, 8);
  const int l = look_;
  // Starts from the style's own palette and not from the frame's current one, so that changing
  // looks repeatedly does not build one on another.
  QPalette base = QApplication::style()->standardPalette();
  BasePalette bp;
  bp.window = Hex(base.color(QPalette::Base));
  bp.highlight = Hex(base.color(QPalette::Highlight));
  bp.text = Hex(base.color(QPalette::Text));
  bp.face = Hex(base.color(QPalette::Button));
  bp.faceText = Hex(base.color(QPalette::ButtonText));
  bp.shadow = Hex(base.color(QPalette::Mid));
  LookColors c = ColorsOfLook(l, bp);
  QPalette pal = base;
  QColor face = Rgb(c.c[4]);
  pal.setColor(QPalette::Window, face);
  pal.setColor(QPalette::Button, face);
  // Look 6 sets its window and button text to black instead of keeping the style's colours.
  if (l == 6) {
    pal.setColor(QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::ButtonText, Qt::black);
  }
  setPalette(pal);
  QColor treeBack = Rgb(c.c[0]);
  QColor treeText = Rgb(c.c[2]);
  if (folderView_) folderView_->OnTreeColor(treeBack, treeText);
  if (look >= 0) app_.Profile().WriteInt("Workspace", "ApplicationLook", look_);
  update();
}

void CMainFrame::SetLargeButtons(bool on) {
  largeButtons_ = on;
  toolBar_->setIconSize(on ? QSize(32, 32) : QSize(16, 16));
}

// The sheet works on a copy of the values, so a cancelled sheet leaves the settings as they were.
// The look is the exception: it is applied while the sheet is open and has to be put back. Returns
// whether the sheet was accepted.
bool CMainFrame::OnOptions() {
  const int before = look_;
  OptionSheetValues v;
  const ViewerSettings& s = app_.Settings();
  v.autoType = s.autoType;
  v.viewHide = s.viewHide;
  v.viewAttr = s.viewAttr;
  v.viewArea = s.viewArea;
  v.viewLayer = s.viewLayer;
  v.memo = s.memo;
  v.printSpan = s.printSpan;
  v.look = look_;
  v.largeButtons = largeButtons_;
  v.touchPan = s.touchPan;
  v.penInput = PenInputState();
  COptionSheet sheet(v, this);
  sheet.onLookChanged = [this](int look) { SetApplicationLook(look); };
  if (sheet.exec() != QDialog::Accepted) {
    // Trying a look has also written it to the profile; this call writes the earlier one back as
    // well as showing it.
    if (look_ != before) SetApplicationLook(before);
    return false;
  }
  v = sheet.Values();
  ViewerSettings& w = app_.Settings();
  w.autoType = v.autoType;
  w.viewHide = v.viewHide;
  w.viewAttr = v.viewAttr;
  w.viewArea = v.viewArea;
  w.viewLayer = v.viewLayer;
  // A negative memo value, and below it a print span of 0 or less, leaves the present setting
  // unchanged.
  if (v.memo >= 0) w.memo = v.memo;
  if (v.printSpan > 0) w.printSpan = v.printSpan;
  if (v.largeButtons != largeButtons_) SetLargeButtons(v.largeButtons);
  if (v.touchPan != w.touchPan) {
    w.touchPan = v.touchPan;
    // Written at once and only when changed; the other values taken over above go into the
    // settings object alone.
    app_.Profile().WriteInt("Settings", "Touch_Pan", w.touchPan);
  }
  // Compared before the model gets the new flag, since afterwards the two would be equal and the
  // tree would not be refreshed.
  bool hiddenChanged = folderView_->Model()->ShowHidden() != (w.viewHide != 0);
  folderView_->Model()->SetShowHidden(w.viewHide != 0);
  if (hiddenChanged) {
    FolderTreeModel* m = folderView_->Model();
    // Folders already read into the tree were chosen under the old flag, so the subtree of each
    // root is refreshed.
    for (int i = 0; i < m->RootCount(); ++i) m->RefreshSubtree(m->index(i, 0));
  }
  return true;
}

// A folder set in the member goes first; otherwise the help lies beside the program file.
QString CMainFrame::HelpFolder() const {
  if (!helpFolder.isEmpty()) return helpFolder;
  return QCoreApplication::applicationDirPath() + QStringLiteral("/help-lumeno");
}

// Turns the help data into a topic and the topic into a page, then shows it. An openUrl callback,
// if set, takes the place of the help window and reports success in the same way.
void CMainFrame::WinHelpInternal(unsigned data) {
  std::string page = HelpPagePath(HelpFolder().toStdString(), HelpTopicOf(data));
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(page));
  // The pages show in the program's own help window; a page that is not
  // there is said in a message that names the help file.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool shown = openUrl ? openUrl(url)
                             : cw::launcher::ShowHelpPage(url.toLocalFile(), QStringLiteral("Lumeno7 ヘルプ"));
  // Override cursors are stacked in Qt, so each one set must be restored once, before the message
  // below is shown.
  QApplication::restoreOverrideCursor();
  if (!shown && app_.showMessage)
    app_.showMessage(QStringLiteral("ヘルプを開けませんでした。\nヘルプ ファイル: ") + url.toLocalFile());
}

// Writes the bar layout and the window placement as one batch. The tree width goes into the
// settings object, not the profile, so this must run before those settings are saved or dropped.
void CMainFrame::SaveWorkspace() {
  cw::Profile::Batch batch(app_.Profile());
  QByteArray state = saveState();
  QByteArray geo = saveGeometry();
  app_.Profile().WriteBinary("Workspace", "State", state.constData(), static_cast<size_t>(state.size()));
  app_.Profile().WriteBinary("Workspace", "Geometry", geo.constData(), static_cast<size_t>(geo.size()));
  QList<int> sizes = splitter_->sizes();
  // A width of 0 says nothing about the user's choice, so the earlier width is kept.
  if (!sizes.isEmpty() && sizes[0] > 0) app_.Settings().treeWidth = sizes[0];
  batch.Commit();
}

// The geometry is restored first because the tree width below is worked out from the width of the
// window.
void CMainFrame::RestoreWorkspace() {
  // restoreGeometry moves a window saved on a screen that is gone onto an available one.
  if (auto geo = app_.Profile().GetBinary("Workspace", "Geometry"))
    restoreGeometry(QByteArray(reinterpret_cast<const char*>(geo->data()), static_cast<qsizetype>(geo->size())));
  if (auto st = app_.Profile().GetBinary("Workspace", "State"))
    restoreState(QByteArray(reinterpret_cast<const char*>(st->data()), static_cast<qsizetype>(st->size())));
  // With no stored width the tree gets a fifth of the window but at least 120: 1500 gives 300, and
  // 500 gives 120 instead of 100. A stored 1200 in a window of 1000 becomes 500.
  int w = app_.Settings().treeWidth;
  if (w <= 0) w = std::max(width() / 5, 120);
  else if (w > width()) w = width() / 2;  // a tree wider than the window is halved
  // The panes are given at least 1, as the tree's minimum of 120 can exceed the width of a very
  // narrow window.
  splitter_->setSizes({w, std::max(width() - w, 1)});
}

void CMainFrame::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Show events come again whenever the window is shown anew; fitting it each time would undo the
  // user's own placement.
  if (!firstFit_) return;
  firstFit_ = false;
  // The placement above is of the client area; the window manager adds its
  // title bar and borders around it, and reports them once it has framed
  // the window, which may be well after the window is mapped.
  FitFrameIntoWorkArea(*this);
}

// The workspace is saved while the application is still running, as it needs the settings and the
// profile. main calls ExitInstance again after the event loop ends, so that method has to bear a
// second call.
void CMainFrame::closeEvent(QCloseEvent* e) {
  app_.Settings().largeIcon = largeButtons_ ? 1 : 0;
  app_.Profile().WriteInt("Settings", "LargeIcon", app_.Settings().largeIcon);
  SaveWorkspace();
  app_.ExitInstance();
  QMainWindow::closeEvent(e);
  // The help window goes with the program: left open it would keep the
  // process running after the main window.
  cw::launcher::CloseHelpWindow();
}

}  // namespace lm
