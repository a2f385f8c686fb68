/*
 * Builds the program's main window and ties it to one drawing session. LoadFrame runs OnCreate for
 * the look, the bars and the option bar, then OnCreateClient for the view, the panes and their
 * hooks, then restores the stored placement. A window that waits for its first show gets its bars,
 * fonts and command tree later, from Furnish. Menus, bars and status panes send command ids to the
 * application, whose router holds the command maps of document, view and frame; a timer queries
 * that router to refresh the buttons. closeEvent writes the layout and settings, and the
 * destructor unhooks the session before the members go.
 */
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/frame/help.h"
#include "launcher/help_window.h"
#include "cad/shell/frame/context_menu_qt.h"
#include "cad/shell/frame/ext_wiring.h"
#include "cad/shell/frame/hyperlink_wiring.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QCursor>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <cstring>

#include "cad/annotation/text_edit_commands.h"
#include "cad/annotation/text_format_commands.h"
#include "cad/annotation/text_place_commands.h"
#include "cad/annotation/text_preview_display.h"
#include "cad/annotation/text_layout.h"
#include "cad/engine/draw_context.h"
#include "cad/engine/option_bar_model.h"
#include "cad/engine/option_readback.h"
#include "cad/layers/attr_current.h"
#include "cad/model/record_ops.h"
#include "cad/res/res.h"
#include "cad/shell/dialogs/print_sheet_page.h"
#include "cad/shell/dialogs/attr_dlgs.h"
#include "cad/shell/dialogs/attr_settings_dlgs.h"
#include "cad/shell/dialogs/cad_layer_name_dlg.h"
#include "cad/shell/dialogs/layer_copy_dlgs.h"
#include "cad/shell/dialogs/color_choice.h"
#include "cad/shell/dialogs/custom_list_dlgs.h"
#include "cad/commands/transform_annot.h"
#include "cad/commands/line_commands.h"
#include "cad/commands/cleanup_commands.h"
#include "cad/shell/dialogs/line_dlgs.h"
#include "cad/shell/dialogs/circle_dlgs.h"
#include "cad/shell/dialogs/coord_file_dlg.h"
#include "cad/shell/dialogs/point_dlg.h"
#include "cad/shell/dialogs/hatch_dlgs.h"
#include "cad/shell/settings/hatch_settings_sync.h"
#include "cad/shell/dialogs/part_dlgs.h"
#include "cad/shell/dialogs/subfig_dlgs.h"
#include "cad/shell/dialogs/dim_settings_sheet.h"
#include "cad/shell/dialogs/dim_edit_dlgs.h"
#include "cad/commands/point_settings.h"
#include "cad/shell/dialogs/text_format_dlgs.h"
#include "cad/shell/dialogs/text_find_dlg.h"
#include "cad/shell/dialogs/text_entry_dlgs.h"
#include "cad/shell/dialogs/text_code_dlgs_qt.h"
#include "cad/shell/dialogs/shape_dlgs.h"
#include "cad/shell/dialogs/arc_dlgs.h"
#include "cad/shell/dialogs/context_dlgs.h"
#include "cad/shell/dialogs/inquiry_dlg.h"
#include "cad/shell/dialogs/number_dlg.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/print_job.h"
#include "cad/shell/widgets/file_type_names.h"
#include "cad/shell/widgets/option_bar.h"
#include "cad/shell/frame/file_commands.h"
#include "cad/shell/frame/frame_help.h"
#include "cad/shell/frame/frame_input.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/view/key_plan_pane.h"
#include "cad/shell/widgets/palette_colors.h"
#include "cad/shell/frame/menu_bar.h"
#include "cad/shell/frame/options_wiring.h"
#include "cad/shell/view/command_tree.h"
#include "cad/shell/view/pane_views.h"
#include "cad/shell/frame/shell_images.h"
#include "launcher/frame_fit.h"
#include "cad/shell/frame/status_bar.h"
#include "cad/shell/frame/tool_bar.h"
#include "cad/shell/frame/ui_font.h"
#include "cad/shell/frame/ui_globals.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"
#include "cad/res/ids/command_ids.h"

namespace tv {

namespace {

// The drawing side hands over CP932 text; it is converted here before it reaches a Qt widget.
QString FromCp932(const std::string& t) { return QString::fromStdString(cw::Cp932ToUtf8(t)); }

// The frame's status bar for the document: the message and prompt line,
// the panes by id with their tips, the progress, the layer-group and layer
// panes and the axis-angle pane.
class FrameStatusBar : public IStatusBar {
 public:
  explicit FrameStatusBar(CMainFrame& frame) : frame_(frame) {}
  // What the pane shows now: menus, tips and the file commands write into
  // it too, so a prompt equal to the drawing's last one may still be due.
  std::string GetMessagePaneText() const override {
    // Before the bars exist the answer is an empty text, even when the frame keeps a message for
    // later.
    const CKoStatusBar* bar = frame_.StatusBar();
    return bar ? cw::Utf8ToCp932(bar->GetPaneText(0).toStdString()) : std::string();
  }
  void SetMessagePaneText(const std::string& t) override { frame_.SetMessagePaneText(FromCp932(t)); }
  // The drawing's notes go to the note pane beside the message.
  void SetPromptPane(const std::string& t, int icon) override {
    frame_.SetPromptPaneText(FromCp932(t), icon);
  }
  void SetProgress(const std::string& t, int step) override {
    const QString text = FromCp932(t);
    // An empty text becomes a null pointer, which ShowProgress takes as "keep the text shown"
    // while the progress advances.
    frame_.ShowProgress(t.empty() ? nullptr : &text, step);
  }
  void SetPaneTextById(int pane, const std::string& t) override {
    frame_.SetPaneTextById(static_cast<unsigned>(pane), FromCp932(t));
  }
  void SetPaneTip(int pane, const std::string& t) override {
    frame_.SetPaneTipText(static_cast<unsigned>(pane), FromCp932(t));
  }
  void ShowLayerPanes(int group, const std::string& groupName, int layer,
                      const std::string& layerName) override {
    // The layer pane shows the layer's name, or "%X-%X" for a layer without one.
    const QString text = layerName.empty()
                             ? QStringLiteral("%1-%2").arg(group, 0, 16).arg(layer, 0, 16).toUpper()
                             : FromCp932(layerName);
    // For group 2 and layer 10 without a name the pane reads "2-A".
    frame_.UpdateLayerPanes(group, FromCp932(groupName), layer, text);
  }
  void ShowGridPitchPane(const std::string& t, int icon) override {
    frame_.SetAxisPane(icon, FromCp932(t));
  }

 private:
  CMainFrame& frame_;
};

// The layer-group and layer bars for the document: the buttons' tips
// follow the groups and the layers of the write layer's group.
class FrameLayerBar : public ILayerBar {
 public:
  explicit FrameLayerBar(CMainFrame& frame) : frame_(frame) {}
  void RefreshGroupButtons(CDrawDoc& doc) override {
    for (int g = 0; g < DOC_LAYER_GROUPS; ++g) frame_.UpdateGroupButton(g, doc.m_LayerGroups[g]);
  }
  void RefreshLayerButtons(CDrawDoc& doc) override {
    // Layers are numbered through all groups, 16 to a group: write layer 37 lies in group 2, so
    // the buttons show layers 32 to 47. The clamp keeps an index outside the table from reading
    // past it.
    const int group = std::clamp(doc.m_nCurLayer, 0, DOC_LAYERS - 1) / 16;
    for (int l = 0; l < 16; ++l) frame_.UpdateLayerButton(doc.m_Layers[group * 16 + l], l);
  }

 private:
  CMainFrame& frame_;
};

// The paper of the plain drawing view until the document supplies its own.
constexpr int kPlainViewPaper = 3;  // A3
constexpr unsigned kNumberSettingsCommand = 32983;  // "数値の設定"
constexpr unsigned kLayerNameAttrCommand = 33402;  // "レイヤ名属性の設定"

// The length is passed along because a string view need not end in a zero byte.
QString Str(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
QString ResString(unsigned id) { return Str(res::String(id)); }

constexpr unsigned kAlignRight = 0x4000, kAlignBottom = 0x8000;

// Floating bars and bars at the top or left give 0, so the code that hides bars of a maximized
// frame leaves them alone.
unsigned BarAlignment(const QMainWindow* w, QToolBar* bar) {
  if (bar->isFloating()) return 0;
  switch (w->toolBarArea(bar)) {
    case Qt::RightToolBarArea:
      return kAlignRight;
    case Qt::BottomToolBarArea:
      return kAlignBottom;
    default:
      return 0;
  }
}

int ScrollBarWidth() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

}  // namespace

// Puts a dialog above the status pane that opened it, allowing for the dialog's own borders. With
// an anchor at x 600, y 1000, width 80 and a dialog of 316 x 240 outside and 300 x 200 inside,
// right is 664 and bottom 960, so the frame goes to (348, 720). Dialogs whose owner does not sit
// in the main frame are not moved.
void MoveDialogToAnchor(QWidget* dialog) {
  QWidget* owner = dialog ? dialog->parentWidget() : nullptr;
  const auto* mainFrame = owner ? qobject_cast<const CMainFrame*>(owner->window()) : nullptr;
  if (!mainFrame) return;
  const QRect& anchor = mainFrame->AnchorRect();
  // The anchor is set only while a status pane click is handled; at other times it is empty and
  // the dialog keeps its place.
  if (anchor.left() == anchor.right() + 1 || anchor.isNull()) return;
  const QRect frame = dialog->frameGeometry();
  const QRect inner = dialog->geometry();
  const int frameW = frame.width() - inner.width();
  const int frameH = frame.height() - inner.height();
  const int right = anchor.x() + anchor.width() - frameW;
  const int bottom = anchor.y() - frameH;
  dialog->move(right - frame.width(), bottom - frame.height());
}

CMainFrame::CMainFrame(CDrawApp& app) : app_(app), printJob_(std::make_unique<PrintJob>()) {
  setObjectName(QStringLiteral("MainFrame"));
  setWindowTitle(QStringLiteral("無題 - Tevara7"));
  // Closing hides the window but does not delete the object, so the code that runs after the close
  // can still reach it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // An explicit minimum keeps the layout from resizing the window's
  // limits each time a bar shows or hides.
  setMinimumSize(320, 240);
  // The frame starts covering the work area of the screen, its title bar
  // and borders included; the window system reports the frame's size once
  // the window is framed, when the frame is fitted into the work area.
  if (QScreen* s = QGuiApplication::primaryScreen()) setGeometry(s->availableGeometry());
  RegisterCommands();
  // The code dialogs of the text entry open over this frame.
  InstallTextCodeDialogs(this);
}

void CMainFrame::showEvent(QShowEvent* e) {
  // The buttons get their pictures before the window is first drawn.
  for (CKoToolBar* b : toolBars_)
    if (b) b->HoldPictures(false);
  QMainWindow::showEvent(e);
  // Later shows skip the fitting, so a place the user chose meanwhile is kept.
  if (!firstFit_) return;
  firstFit_ = false;
  // The window manager reports the frame once it has framed the window,
  // which may be well after the window is mapped: a frame that does not
  // lie inside the work area then covers it.
  cw::launcher::FitFrameWhenFramed(*this, [](const QRect& work, const QRect&) { return work; });
}

// The drawing view is a child widget and is deleted after the members. Its document and session
// must therefore drop their pointers to the status bar adapter, the layer bar adapter and the
// attribute hooks first, or they would be left pointing at destroyed objects.
CMainFrame::~CMainFrame() {
  if (auto* view = dynamic_cast<CDrawView*>(drawView_)) {
    view->Session().doc.SetStatusBar(nullptr);
    view->Session().doc.SetLayerBar(nullptr);
    view->Session().layers.bar = nullptr;
    view->Session().SetAttrToolBar(nullptr);
  }
  // The colour pickers' hooks point into this frame and its session.
  app_.Ui().ProgramPalette = nullptr;
  colorHooks = {};
  TextCodeDlgs() = {};
  // The application outlives this step, and its callbacks and router targets lead into the frame
  // and the view, so they are cleared here.
  app_.SetSessionCommands(nullptr);
  app_.newDocument = nullptr;
  app_.mayOpenDocumentFile = nullptr;
  app_.Router().SetTarget(CmdTarget::Document, nullptr);
  app_.Router().SetTarget(CmdTarget::View, nullptr);
  app_.Router().SetTarget(CmdTarget::Frame, nullptr);
  // The option strip observes the option model: the model lives until the
  // strip (a child of the rebar, deleted after the members) is gone.
  if (optionStrip_ && optionModel_) {
    // Ownership passes from the member to the strip's destroyed signal, which deletes the model
    // exactly when its observer is gone.
    OptionBarModel* model = optionModel_.release();
    QObject::connect(optionStrip_, &QObject::destroyed, [model] { delete model; });
  }
}

// Null for an index outside 0 to 5, and for a bar that is not made yet.
CKoToolBar* CMainFrame::ToolBarAt(int i) const {
  return i >= 0 && i < 6 ? toolBars_[static_cast<std::size_t>(i)] : nullptr;
}

// Null for an unknown id and before the bars are made, so callers test the result.
CKoToolBar* CMainFrame::FindToolBar(unsigned barId) const {
  for (CKoToolBar* b : toolBars_)
    if (b && b->BarId() == barId) return b;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Creation

bool CMainFrame::LoadFrame() {
  // OnCreate comes first: OnCreateClient hangs hooks on the option model without testing it, and
  // it writes the current attributes to the combos. A false result means that a menu or tool bar
  // resource was not found.
  if (!OnCreate() || !OnCreateClient()) return false;
  // A frame that waits for its first show has no bars to lay out yet; Furnish makes this call for
  // it.
  if (furnished_) LoadBarLayout();
  RestorePlacement();
  SetUpInput();
  WireOptionBarInput();
  // Dropped drawings go to the File menu's opener.
  if (fileCommands_)
    Input().startInstance = [this](const std::filesystem::path& p) { fileCommands_->OpenDropped(p); };
  app_.Router().SetTarget(CmdTarget::Frame, &commands_);
  // Tool buttons and the command tree are refreshed four times a second. Menu entries are not part
  // of this: they are queried as their menu opens.
  connect(&uiTimer_, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);
  uiTimer_.start(250);
  return true;
}

// The bar state is read first because it decides on large icons, and SetComboWidths makes the
// line-type combo wider for those.
void CMainFrame::LoadBarLayout() {
  LoadBarState();
  // The size of "9.99" in the combo's font sizes the two combos.
  if (lineWidthCombo_) {
    QFontMetrics fm(lineWidthCombo_->font());
    const QRect r = fm.boundingRect(QStringLiteral("9.99"));
    m_nComboTextWidth = r.width();
    m_nComboTextHeight = r.height();
    lineWidthCombo_->setMaxVisibleItems(16);
  }
  if (lineTypeCombo_) lineTypeCombo_->setMaxVisibleItems(15);
  SetComboWidths();
}

// The tree is wired before Create, so its hooks are in place while it fills. It has no parent
// until it is put into the command splitter, which then owns it.
void CMainFrame::CreateCommandTree() {
  auto* tree = new CCommandTreeView;
  WireCommandTree(tree);
  tree->Create();
  commandView_ = tree;
}

// Has to be called before LoadFrame, which skips the bars and the tree when the flag is off. The
// first setVisible(true) then builds them.
void CMainFrame::FurnishOnShow() { furnished_ = false; }

// The missing parts are built before the base class shows the window, so its first picture already
// has the bars.
void CMainFrame::setVisible(bool visible) {
  if (visible && !furnished_) Furnish();
  QMainWindow::setVisible(visible);
}

void CMainFrame::Furnish() {
  // Set first, so that a nested setVisible does not build the bars a second time and the helpers
  // below treat the frame as complete.
  furnished_ = true;
  // As a frame shown at its start is built: the interface font, the bars
  // with the band, the command tree above the key plan, the bar layout.
  ApplyUiFonts();
  if (!CreateBars()) return;
  MakeOptionStrip();
  CreateCommandTree();
  // The key plan already stands in the splitter, so the tree is inserted at index 0 to come above
  // it.
  commandSplitter_->insertWidget(0, commandView_);
  WatchCommandPaneKeys();
  LoadBarLayout();
  // The bars and panes then show what the session holds, the message line
  // what it was last given.
  const QString message = keptMessage_;
  app_.BuildMenuBar(app_.FullMenu());
  ResetAfterLoad();
  // The zoom pane did not exist when the view was made, so its text is asked for again.
  if (auto* view = dynamic_cast<CDrawView*>(drawView_))
    view->Session().status.ShowZoom(0, tagBPOINT{0, 0});
  // ResetAfterLoad has just written the idle text into the message pane, so the kept message has
  // to follow it.
  if (!message.isEmpty()) SetMessagePaneText(message);
  UpdateCommandUI();
}

bool CMainFrame::OnCreate() {
  // -1 applies the look already chosen without writing it to the profile.
  ApplyAppLook(-1);

  // Display scale.
  const double dpi = screen() ? screen()->logicalDotsPerInchX() : 96.0;
  // 96 dots per inch count as scale 1: at 144 the scale is 1.5 and the high-resolution flag is on.
  // Without a screen 96 is assumed.
  g_HighDpi = dpi > 96.0;
  g_UiScale = dpi / 96.0;

  if (furnished_) ApplyUiFonts();

  cw::Profile& prof = app_.Profile();
  m_bToolTips = prof.GetInt("Settings", "ToolTips", 1) != 0;
  std::uint8_t def[6];
  // Without a stored entry m_DefaultBar keeps the values it was created with.
  if (prof.GetBinary("Settings", "Default_Bar", def, sizeof def))
    std::copy(def, def + 6, m_DefaultBar.begin());

  if (furnished_) {
    // Fails when menu 128 or the data of a tool bar is not in the resources; LoadFrame then fails
    // too.
    if (!CreateBars()) return false;
  } else {
    // A frame that waits for its first show keeps the current line type
    // and width in the two combos as a shown one does; the bars take them
    // when the frame is furnished, and the band is made then.
    MakeStandardCombos(this);
  }
  CreateOptionBar();
  setAcceptDrops(false);
  return true;
}

void CMainFrame::ApplyUiFonts() {
  ChooseUiFonts();
  // With no face chosen the application keeps the toolkit's font.
  if (!g_UiFontFace.empty()) {
    QFont f = QApplication::font();
    f.setFamilies({QString::fromStdString(g_UiFontFace)});
    QApplication::setFont(f);
  }
}

QToolBar* CMainFrame::NewReBar() {
  auto* bar = new QToolBar(QStringLiteral("オプションバー"), this);
  // saveState and restoreState recognise bars by their object names, so a changed name would lose
  // the stored place of the band.
  bar->setObjectName(QStringLiteral("ReBar59396"));
  bar->setAllowedAreas(Qt::TopToolBarArea);
  bar->setMovable(false);
  return bar;
}

// Makes the menu bar, the six tool bars and the status bar, then docks them. The status bar has to
// exist before InitStatusPanes and the tool bars before docking, because both use the pointers
// without a test.
bool CMainFrame::CreateBars() {
  // Menu bar.
  menuBar_ = new CKoMenuBar(this);
  const res::Menu* main = res::FindMenu(128);
  if (!main) return false;
  menuBar_->LoadMenu(*main);
  menuBar_->postCommand = [this](unsigned id) { app_.PostCommand(id); };
  setMenuBar(menuBar_);
  connect(menuBar_, &QMenuBar::triggered, this, [this](QAction* a) {
    // Entries without a command give 0 and send nothing.
    if (unsigned id = ActionCommand(a)) app_.SendCommand(id);
  });
  // Connecting the top menus reaches the sub-menus too, since ConnectMenu calls itself for them.
  for (QAction* a : menuBar_->actions())
    if (a->menu()) ConnectMenu(a->menu());

  CreateToolBars();
  // CreateToolBars stops at the first bar whose data is not found, leaving the rest null; this
  // loop turns that into a failure.
  for (CKoToolBar* b : toolBars_)
    if (!b) return false;
  // Status bar.
  statusBar_ = new CKoStatusBar(this);
  statusBar_->setObjectName(QStringLiteral("StatusBar59393"));
  statusBar_->SetIndicators(std::vector<unsigned>(kIndicators.begin(), kIndicators.end()));
  statusBar_->SetPaneInfo(0, 0, SBPS_NOBORDERS | SBPS_STRETCH, 120);
  statusBar_->tipsEnabled = [this] { return m_bToolTips; };
  // While the print preview is open the panes do not react to clicks.
  statusBar_->clicksIgnored = [this] { return printJob_->bPrintPreview != 0; };
  statusBar_->onPaneClick = [this](int pane, bool right, bool icon) {
    OnStatusPaneClick(pane, right, icon);
  };
  setStatusBar(statusBar_);
  // Above 800 pixels the layer-group pane shows its text; on a narrower screen it shrinks to its
  // icon. An unknown screen counts as wide.
  m_bWideScreen = !screen() || screen()->geometry().width() > 800;
  for (int i = 1; i < 11; ++i) FitPaneToString(kIndicators[static_cast<std::size_t>(i)]);
  struct TipText {
    unsigned id;
    const char* tip;
    const char* text;
  };
  static const TipText kTips[] = {
      {0, "ヘルプ", ""},
      {107, "レイヤの一覧/分割表示", ""},
      {108, "レイヤの設定/分割表示", ""},
      {110, "ドラッグ表示の設定", "X="},
      {111, "ドラッグ表示の設定", "Y="},
      {112, "用紙の設定/用紙と縮尺の変更", ""},
      {113, "縮尺の設定/オプション", ""},
      {115, "軸角度の設定/切替え", ""},
  };
  for (int i = 10; i >= 0; --i) {
    const unsigned id = kIndicators[static_cast<std::size_t>(i)];
    for (const TipText& t : kTips) {
      if (t.id != id) continue;
      statusBar_->SetTipText(i, QString::fromUtf8(t.tip));
      statusBar_->SetPaneText(i, QString::fromUtf8(t.text));
    }
  }
  InitStatusPanes();
  // Panes 2 and 3 are lent to the progress display. Their ids and styles are kept here so that
  // ShowProgress can give them back.
  statusBar_->GetPaneInfo(2, savedIds_[0], savedStyles_[0], groupWidth_);
  int w = 0;
  statusBar_->GetPaneInfo(3, savedIds_[1], savedStyles_[1], w);
  layerWidth_ = w;

  // Docking: 59392 left of 33452 at the top, the option-bar band below
  // them, 33453-33455 at the bottom, 33456 on the right (hidden).
  addToolBar(Qt::TopToolBarArea, toolBars_[0]);
  addToolBar(Qt::TopToolBarArea, toolBars_[1]);
  addToolBar(Qt::BottomToolBarArea, toolBars_[2]);
  addToolBar(Qt::BottomToolBarArea, toolBars_[3]);
  addToolBar(Qt::BottomToolBarArea, toolBars_[4]);
  addToolBar(Qt::RightToolBarArea, toolBars_[5]);
  toolBars_[0]->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
  // Hidden by default; a stored layout read later may show it.
  toolBars_[5]->hide();
  if (!reBar_) reBar_ = NewReBar();
  reBar_->setMinimumHeight(toolBars_[0]->sizeHint().height());
  // The break puts the option band on a row of its own below the two upper bars.
  addToolBarBreak(Qt::TopToolBarArea);
  addToolBar(Qt::TopToolBarArea, reBar_);
  reBar_->show();
  return true;
}

void CMainFrame::CreateToolBars() {
  for (std::size_t i = 0; i < 6; ++i) {
    const unsigned id = kToolBarIds[i];
    const res::ToolBar* data = res::FindToolBar(id);
    // Returning here leaves this bar and the following ones null, which CreateBars checks.
    if (!data) return;
    auto* bar = new CKoToolBar(id, Str(data->text), this);
    // While the frame is not visible the buttons wait with their pictures; showEvent releases
    // them.
    bar->HoldPictures(!isVisible());
    bar->sendCommand = [this](unsigned cmd) { app_.SendCommand(cmd); };
    bar->postCommand = [this](unsigned cmd) { app_.PostCommand(cmd); };
    bar->tipsEnabled = [this] { return m_bToolTips; };
    bar->buttonTip = [this](unsigned cmd) { return GetButtonTipText(cmd); };
    bar->buttonDescription = [this](unsigned cmd) { return GetButtonDescription(cmd); };
    // An empty text means the pointer has left the button, and the message pane goes back to the
    // running command's prompt.
    bar->showStatus = [this](const QString& text) {
      if (text.isEmpty()) RestorePromptPane();
      else SetMessagePaneText(text);
    };
    bar->showMenu = [this](unsigned menu, QPoint at) {
      const res::Menu* m = res::FindMenu(menu);
      // The resource must start with a popup entry, whose children become the menu; other shapes
      // are ignored.
      if (!m || m->items.empty() || m->items.front().kind != res::MenuItemKind::Popup) return;
      QMenu* popup = BuildPopupMenu(m->items.front(), this);
      ConnectMenu(popup);
      // ConnectMenu does not connect the triggered signal, so the action returned by exec is the
      // one place where the command is sent.
      if (QAction* a = popup->exec(at))
        if (unsigned cmd = ActionCommand(a)) app_.SendCommand(cmd);
      popup->deleteLater();
    };
    // The callbacks above are set before the buttons are made, so they are ready for whatever
    // SetButtons does.
    bar->SetButtons(data->buttons);
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bar, &QWidget::customContextMenuRequested, this,
            [this, bar](QPoint p) { ShowToolBarMenu(bar->mapToGlobal(p)); });
    toolBars_[i] = bar;
  }
  toolBars_[1]->RemoveButtonsAfter(ID_ADD_MODE);
  toolBars_[4]->RemoveButtonsAfter(ID_ZOOM_PERCENT_FIRST + 3);
  toolBars_[5]->RemoveButtonsAfter(ID_MEASURE_AREA);
  // The third and fourth bars get small fixed buttons, 23 pixels square around a 16-pixel picture.
  for (std::size_t i : {std::size_t{2}, std::size_t{3}}) {
    toolBars_[i]->setIconSize(QSize(16, 16));
    for (QToolButton* b : toolBars_[i]->findChildren<QToolButton*>()) b->setFixedSize(23, 23);
  }
  OnResetStandardToolBar();
}

void CMainFrame::OnResetStandardToolBar() {
  CKoToolBar* bar = toolBars_[0];
  // Open: a button with the recent-file menu.
  if (QAction* open = bar->FindButton(ID_FILE_OPEN)) {
    open->setText(ResString(ID_FILE_OPEN));
    auto* menu = new QMenu(this);
    // The entries are the children of the first item of menu 271. Without that resource the button
    // gets an empty menu.
    if (const res::Menu* m = res::FindMenu(271); m && !m->items.empty())
      AppendMenuItems(menu, res::Children(m->items.front()));
    ConnectMenu(menu);
    // This menu hangs on a tool button, not on the menu bar, so the menu bar's triggered signal
    // does not report its actions and it needs its own connection.
    connect(menu, &QMenu::triggered, this, [this](QAction* a) {
      if (unsigned id = ActionCommand(a)) app_.SendCommand(id);
    });
    open->setMenu(menu);
    if (auto* tb = qobject_cast<QToolButton*>(bar->widgetForAction(open)))
      tb->setPopupMode(QToolButton::MenuButtonPopup);
  }
  if (QAction* color = bar->FindButton(ID_CYCLE_FIGURE_COLOR))
    colorButton_ = new CKoColorButton(color, this);
  // The combos of a frame furnished on its first show exist already, with
  // the line type and width chosen meanwhile.
  if (!lineTypeCombo_) MakeStandardCombos(bar);
  // The two combos take the places of the plain buttons with these command ids.
  bar->ReplaceWithWidget(ID_CYCLE_LINE_TYPE, lineTypeCombo_);
  bar->ReplaceWithWidget(ID_CYCLE_LINE_WIDTH, lineWidthCombo_);
  // The colour may have been set before the button existed; the last one was kept for this moment.
  if (shownColor_) SetColorButtonColor(*shownColor_);
}

// The parent is the standard tool bar, or the frame itself while the bars are still waiting for
// the first show. In the second case CreateBars moves the same combos into the bar, with their
// selection.
void CMainFrame::MakeStandardCombos(QWidget* parent) {
  const int sb = ScrollBarWidth();
  lineTypeCombo_ = MakeLineTypeCombo(2 * sb, parent);
  // activated fires when the user picks an entry, not when the program changes the index, so the
  // hooks that select a line type do not send the command back.
  connect(lineTypeCombo_, &QComboBox::activated, this, [this] {
    app_.SendCommand(ID_CYCLE_LINE_TYPE);
    RestorePromptPane();
  });
  const auto& widths = app_.Settings().values.prints.Line_Wide;
  lineWidthCombo_ =
      MakeLineWidthCombo(widths.data(), static_cast<int>(widths.size()), 2 * sb, parent);
  connect(lineWidthCombo_, &QComboBox::activated, this, [this] {
    app_.SendCommand(ID_CYCLE_LINE_WIDTH);
    RestorePromptPane();
  });
}

// The layer state's options and bars, and the standard tool bar's colour,
// line-type and width controls, for the document's session.
void CMainFrame::WireLayerControls(DrawSession& s) {
  const AppSettings& v = app_.Settings().values;
  // The layer bar adapter must already be made; the session gets a bare pointer and does not own
  // it.
  s.layers.bar = docLayerBar_.get();
  s.layers.options.keepWriteLayer = v.papers.Write_Layer != 0;
  // Reads the setting anew at each call, since setScaleOptions changes it before calling this
  // again.
  const auto takeWriteScale = [this, &s] {
    const int writeScale = app_.Settings().values.papers.Write_Scale;
    s.layers.options.writeScale = writeScale;
    // "Write_Scale" 1: the write partial drawing leaves the current scale.
    s.docSettings.keepScaleOnSubfig = writeScale == 1;
  };
  takeWriteScale();
  // Jw_cad and SXF drawings bring scale rules of their own; a new drawing
  // goes back to the user's.
  s.setScaleOptions = [this, takeWriteScale](int value) {
    app_.Settings().SetScaleOptions(value);
    takeWriteScale();
  };
  s.layers.options.viewColorDiffers = v.displays.View_Color != v.displays.Back_Color;
  s.docSettings.layersShownReadable = v.papers.View_Layer != 0;
  s.docSettings.layersShownEditable = v.papers.Edit_Layer != 0;
  // New drawings take the printed line patterns of the settings.
  s.docSettings.lineTypes = v.prints.Line_Types;
  // The hidden-layer history: one line per layer under the status bar's
  // layer pane; a click on a line chooses it, a click beside closes.
  s.layers.hooks.chooseHiddenLayer = [this](const std::vector<std::string>& lines) {
    QMenu menu(this);
    menu.setTitle(QStringLiteral("非表示レイヤ履歴"));
    for (std::size_t i = 0; i < lines.size(); ++i)
      menu.addAction(FromCp932(lines[i]))->setData(static_cast<int>(i));
    QAction* chosen = menu.exec(QCursor::pos());
    // The result is the index of the line in the list passed in, or -1 when the menu was closed
    // without a choice.
    return chosen ? chosen->data().toInt() : -1;
  };
  AttrToolBarHooks& bar = attrBar_;
  bar.showColor = [this](std::uint32_t rgb) { SetColorButtonColor(rgb); };
  bar.selectLineType = [this](int n) {
    // An index outside the list leaves the selection as it is.
    if (lineTypeCombo_ && n >= 0 && n < lineTypeCombo_->count()) lineTypeCombo_->setCurrentIndex(n);
  };
  bar.lineTypeSelection = [this] { return lineTypeCombo_ ? lineTypeCombo_->currentIndex() : 0; };
  bar.setLineTypeTip = [this](const std::string& tip) {
    if (lineTypeCombo_) lineTypeCombo_->setToolTip(FromCp932(tip));
  };
  bar.fillWidthItems = [this](const std::vector<std::string>& items) {
    if (!lineWidthCombo_) return;
    // Clearing the combo loses the selection, so the position is kept and cut to the new length:
    // position 5 with four new entries becomes 3. With no entries it becomes -1, which means no
    // selection.
    const int keep = lineWidthCombo_->currentIndex();
    lineWidthCombo_->clear();
    for (const std::string& t : items) lineWidthCombo_->addItem(QString::fromStdString(t));
    lineWidthCombo_->setCurrentIndex(std::min(keep, lineWidthCombo_->count() - 1));
  };
  bar.selectWidthPos = [this](int pos) {
    if (lineWidthCombo_ && pos >= 0 && pos < lineWidthCombo_->count())
      lineWidthCombo_->setCurrentIndex(pos);
  };
  // A combo that does not exist yet answers 0, the first width.
  bar.widthSelectionPos = [this] { return lineWidthCombo_ ? lineWidthCombo_->currentIndex() : 0; };
  s.SetAttrToolBar(&attrBar_);
  AppAttributes app = s.CurrentAttrs();
  app.SetBasicColors(v.displays.Color16);
  SyncPrintSettings(v, app.settings.basicIndexes, s.settings.print);
  app.settings.toolTips = m_bToolTips;
  // The document's colour and line type on the bar; the width button keeps
  // its standard widths with the width chosen there, which new entities take.
  CDrawDoc& doc = s.doc;
  const int width = app.ToolBarGetWidthIndex();
  // A width index outside the document's table is ignored and the document keeps its own.
  if (width >= 0 && width < DOC_WIDTHS) doc.m_nCurWidth = width;
  SetCurrentAttributes(doc, app, doc.m_nCurColor, doc.m_nCurLineType, -1, true);
  // The colour pickers: the program's colour table and basic colours, the
  // current colour through the attribute state, the colour-to-layer rule
  // and the drawing's copy of the table through the layer state.
  app_.Ui().ProgramPalette = [&current = app.settings] {
    PaletteColors pc;
    pc.table = &g_ColorTable;
    pc.basic = current.basicColors;
    pc.basicIndex = current.basicIndexes;
    return pc;
  };
  colorHooks.SetApplicationColor = [&s](int index) { s.CurrentAttrs().SetCurrentColor(index); };
  colorHooks.Message = [this](unsigned id) { app_.MessageBoxId(id); };
  colorHooks.DocColorSelectsLayer = [&s](const CDrawDoc&) { return s.layers.colorMode != 0; };
  colorHooks.DocShowWriteLayer = [&s](CDrawDoc&, int layer) {
    s.layers.SetWriteLayer(-1, layer);
    s.layers.RefreshLayerDisplay(true);
  };
  // Both values are copied into the hook, which does not read the settings again when it runs.
  const bool reverse = v.displays.Reverse_Color != 0;
  const std::uint32_t background = v.displays.Back_Color;
  colorHooks.DocCopyColorTable = [reverse, background](CDrawDoc& d, const PaletteColors&) {
    CopyColorTable(d, true, reverse, background);
  };
}

// Makes the drawing view from the settings, fills the hooks of its session, connects it to the
// router, the file commands and the status bar, and last puts view, tree and key plan into the
// splitters. Many hooks hold the raw view pointer or references into the settings, so they must
// not be called after either has gone.
bool CMainFrame::OnCreateClient() {
  const AppSettings& v = app_.Settings().values;
  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setObjectName(QStringLiteral("OuterSplitter"));
  // Panes may shrink to nothing; full screen uses this to take the key plan away.
  splitter_->setChildrenCollapsible(true);
  commandSplitter_ = new QSplitter(Qt::Vertical);
  commandSplitter_->setObjectName(QStringLiteral("CommandSplitter"));
  // A frame that waits for its first show gets the tree from Furnish.
  if (furnished_) CreateCommandTree();
  const unsigned back = v.displays.Back_Color;
  const unsigned contrast = app_.Settings().contrastColor;
  // The drawing view with its document, and the key plan beside it.
  const auto& d = v.displays;
  DrawViewConfig c;
  c.mouse.dragThreshold = d.Big_Dot;
  c.mouse.twoButtonOps = d.Both_Button != 0;
  c.mouse.panCtrlSelector = d.Right_Drag;
  c.mouse.doubleClickEnds = d.Dclick != 0;
  c.mouse.upLeftAction = d.LU_Drag;
  c.mouse.upRightAction = d.RU_Drag;
  c.mouse.downLeftAction = d.LD_Drag;
  c.mouse.clickCentres = d.Double_Down != 0;
  c.mouse.wheelTowardZoomsIn = d.Wheel;
  c.mouse.keepSelectingKeys = static_cast<unsigned>(d.Seq_Key);
  c.mouse.angleStep = d.Drag_Angle;
  c.mouse.areaByDirection = d.Drag_Area != 0;
  c.mouse.zoomByClick = d.Big_One != 0;
  c.mouse.spaceKey = d.Space_Key;
  c.mouse.swapPageKeys = d.Big_Key;
  c.moveN = d.Move_Pitch;
  c.scrollBars = d.Scroll_Bar != 0;
  c.aperture = d.Hit_Dot;
  c.lineWidthDisplay = d.View_Wide;
  c.background = back;
  c.gridColour = d.Grid_Color;
  c.selected = d.Hit_Color;
  c.keyPlanMode = d.KeyPlan;
  c.paperIndex = kPlainViewPaper;
  c.penColoursSet = true;
  std::copy(d.Color16.begin(), d.Color16.end(), c.penColours.begin());
  c.reverseColours = d.Reverse_Color != 0;
  c.program = &app_.Settings().program;
  auto* view = new CDrawView(c);
  // The grid's and the axis angle's options live in the settings.
  {
    DrawSession& ds = view->Session();
    ds.gridCommands.options = GridOptionsFromSaved(d.Grid_Big, d.Grid_Hit, d.Grid_4, d.Grid_Type);
    ds.gridCommands.Hooks().showFractionMenu = [this] { ShowGridMenu(); };
    // Changes go back into the settings values in their saved form, the reverse of the conversion
    // above. Nothing is written to the profile at this point.
    ds.gridCommands.Hooks().optionsChanged = [this](const GridOptions& o) {
      auto& D = app_.Settings().values.displays;
      GridOptionsToSaved(o, &D.Grid_Big, &D.Grid_Hit, &D.Grid_4, &D.Grid_Type);
    };
    AxisLineSettings& line = ds.settings.axisLine;
    line.bAxisLineToGridPass = d.Grid_Axis != 0 ? 1 : 0;
    line.bAxisLineToOrigin = d.Origin_Axis != 0 ? 1 : 0;
    line.nAxisLineRange = d.angle_180 != 0 ? 1 : 0;
    auto& runAxis = ds.axisCommands.Hooks().runDialog;
    // The profile keeps the line options as the dialog is accepted.
    runAxis = [this, run = runAxis](CSetAngleDlgData& data) {
      // The earlier hook is captured before it is replaced, and this one runs it. Without an
      // earlier hook the result is 2, so nothing is stored; only the result 1 copies the three
      // options into the settings.
      const int r = run ? run(data) : 2;
      if (r == 1) {
        auto& D = app_.Settings().values.displays;
        D.Grid_Axis = data.bToGridPass ? 1 : 0;
        D.Origin_Axis = data.bToOrigin ? 1 : 0;
        D.angle_180 = data.nRange == 1 ? 1 : 0;
      }
      return r;
    };
  }
  InstallLineCommandDialogs(*view->Session().lineCommands, this);
  InstallShapeCommandDialogs(*view->Session().shapeCommands, this);
  InstallCircleCommandDialogs(*view->Session().circleCommands, this);
  InstallArcCommandDialogs(*view->Session().arcCommands, this);
  InstallContextCommandServices(*view->Session().contextCommands, this);
  InstallMeasureDialogs(
      view->Session(),
      [&S = app_.Settings()](const std::string& t) { S.AddTypedHistory(t); }, this);
  InstallDimEditDialogs(*view->Session().dimAttrCommands, this, app_.Settings().program.dim,
                        &app_.Settings().program.textEntry);
  InstallPartDialogs(view->Session(), app_.Settings(), this);
  InstallSubfigDialogs(view->Session(), &app_.Settings().values.papers.Subfig, this);
  InstallPartPlaceDialogs(view->Session(), *view->Session().partPlaceCommands, app_.Settings(),
                          this);
  InstallTextFindDialog(this);
  // "点の設定": the program's marker factors and width, kept in group 23.
  {
    auto& D = app_.Settings().values.displays;
    PointSettingsCommands& points = *view->Session().pointSettings;
    // The session gets the stored markers now; later changes come back through the save hook,
    // which updates the settings values first and then writes group 23 from them.
    points.SetMarkers(D.Marker_Factor, D.Marker_Wide);
    points.Hooks().runDialog = [this](CPointDlgData& data) { return RunPointDialog(data, this); };
    points.Hooks().save = [this](const std::array<double, kPointMarkerKinds>& factors, int width) {
      auto& M = app_.Settings().values.displays;
      M.Marker_Wide = width;
      std::copy(factors.begin(), factors.end(), M.Marker_Factor.begin());
      app_.Settings().LoadSaveSettings(23);
    };
  }
  // "寸法の設定", the sheet "補助線", the leader and balloon dialogs (from
  // their option bars' buttons) and the tolerance dialog; OK writes the
  // settings group the dialog edits.
  {
    DimSettingsCommands& dims = *view->Session().dimSettingsCommands;
    dims.Hooks().runSheet = [this, view](DimSettingsSheetData& d) {
      // The sheet can open a further attribute dialog over itself; the callback gets the window
      // that dialog has to lie on.
      return RunDimSettingsSheet(d, this, [view](QWidget* over) {
        CPrimAttrDlg dlg(view->Session().doc, over);
        dlg.DoModal();
      });
    };
    dims.Hooks().runExtLineSheet = [this](DimExtLineSheetData& d) {
      return RunDimExtLineSheet(d, this);
    };
    dims.Hooks().runLeaderDialog = [this](CDimLabelDlgData& d) { return RunDimLabelDialog(d, this); };
    dims.Hooks().save = [this](int group) {
      DrawAppSettings& a = app_.Settings();
      // The edited dimension settings are carried over to the profile's form before the group is
      // written, otherwise the old values would be saved.
      DimSheetSettingsToProfile(a);
      a.LoadSaveSettings(group);
      // Group 6 also touches the scale options and the number of decimals, so the application's
      // number format is rebuilt at once.
      if (group == 6) {
        a.LoadSaveScaleOptions(true);
        app_.m_nDecimalDigits = a.program.dim.DecimalDigits;
        app_.UpdateNumberFormat();
      }
    };
    dims.Hooks().refreshOptionBar = [this] { optionModel_->BuildOptionBar(0); };
    // The buttons over these dialogs show the settings they edit.
    optionModel_->hooks.buttonCaption = [&S = app_.Settings().program.dim](int id) {
      return cw::Utf8ToCp932(DimSettingsButtonCaption(id, S));
    };
    // Handlers for option bar buttons form a chain: each captures the hook installed before it and
    // passes on ids it does not know. Replacing the hook without calling the earlier one would cut
    // off the buttons behind it.
    optionModel_->hooks.subsystem = [&dims, next = optionModel_->hooks.subsystem](int id) {
      if (id == 1407) dims.OpenExtLineSheet();
      else if (id == 1410) dims.OpenLeaderDialog(true);
      else if (id == 1412) dims.OpenLeaderDialog(false);
      else if (next) next(id);
    };
    // The tolerance dialog opens beside the point clicked last, inside the view.
    view->Session().dimToleranceCommands->Hooks().runDialog = [this, view](
                                                                  DimToleranceDlgData& d,
                                                                  const tagBPOINT& near) {
      // The clicked point is in drawing coordinates and has to be turned into canvas pixels before
      // the dialog can be placed beside it.
      const DevPoint p = DcWorldToDevice(view->Context(), &near);
      return RunDimToleranceDialogAt(d, this, view->Canvas(), QPoint(p.x, p.y));
    };
  }
  // The hatch pattern dialog (also the hatch option bar's "..."), the pitch
  // editor and the perspective hatch's counts; the option bar lists the
  // nine patterns with their pitches.
  {
    InstallHatchDialogs(
        view->Session(), this,
        [this] {
          HatchPitchesToProfile(app_.Settings());
          app_.Settings().LoadSaveSettings(24);
        },
        [this] { optionModel_->BuildOptionBar(0); });
    optionModel_->hooks.hatchPatterns = [&hatch = app_.Settings().program.hatch] {
      return HatchPatternEntries(hatch);
    };
    // The option model can outlive the members of the frame while the child widgets are being
    // deleted, so the view is held by a guarded pointer.
    optionModel_->hooks.hatchScale = [v = QPointer<CDrawView>(view),
                                      &hatch = app_.Settings().program.hatch] {
      // Scale 1 stands in when the view is gone or the drawing's scale is 0.
      const double s = v && v->Doc().m_dCurScale != 0 ? v->Doc().m_dCurScale : 1.0;
      return HatchListScale(s, hatch);
    };
    // This link is asked before the dimension one: 1398 opens the hatch settings here, while 1407
    // passes through next and reaches the sheet for extension lines.
    optionModel_->hooks.subsystem = [v = QPointer<CDrawView>(view),
                                     next = optionModel_->hooks.subsystem](int id) {
      if (id == 1398 && v) v->Session().hatchSettings->OnHatchSettings();
      else if (next) next(id);
    };
  }
  InstallCoordFileDialogs(*view->Session().coordFileCommands, this, [this](const std::string& m) {
    app_.MessageBoxText(QString::fromStdString(m), 1);
  });
  {
    auto& D = app_.Settings().values.displays;
    // The dialogs get the addresses of the settings fields, so these must stay where they are as
    // long as the dialogs can open.
    InstallTextFormatDialogs(view->Session(), view->Host(), this,
                             {&D.Text_Space, &app_.Settings().program.textEntry.bWordSort,
                              &D.Text_Adjust, &app_.Settings().program.dim.Format, &textInfo_});
    // The text layout reads the program's text display settings; the text
    // settings sheet may change the half-width spacing.
    auto applyTextSettings = [&D, &T = app_.Settings().program.text] {
      T.HalveHalfWidthSpacing = D.Text_Space;
      // "移動・ｺﾋﾟｰ等で文字の角度を調整する": moved and copied texts stay upright.
      T.TextKeepUpright = D.Text_Adjust;
      // A setting outside 0 to 10 is drawn to the nearer end.
      T.SimpleTextDots = std::clamp(D.Kanji_Dot, 0, 10);
      T.OverstrikeShift = D.Text_Offset;
      T.EraseUnderText = D.Text_Clean;
      T.EraseMarginUpDown = D.Text_Clean_Offset[0];
      T.EraseMarginLeftRight = D.Text_Clean_Offset[1];
    };
    InstallTextEntryDialogs(this);
    NameFileTypesInEveryDialog();
    {
      // The entry dialogs share the typed-text history and the recent
      // word-list files with the settings; the commands hand them the
      // program's text entry settings.
      DrawAppSettings& S = app_.Settings();
      TextEntryEnv& te = TextEntry();
      te.history = [&S] { return S.values.papers.Word; };
      te.addHistory = [&S](const std::string& t) { S.AddTypedHistory(t); };
      te.recentWordFiles = [&S] {
        std::vector<std::string> files;
        // Without such a list the result is an empty list of files.
        if (RecentFileList* l = S.recent.GetKeyedRecentList(258))
          for (int i = 0; i < l->GetSize(); ++i) files.push_back((*l)[i]);
        return files;
      };
      // The live preview: the typed text's frame at the view's cursor, measured
      // with the defaults the text command places with.
      te.previewParams = [view] {
        return TextPreviewDefaults(view->Session().doc, view->Session().settings.options);
      };
      te.showPreview = [view](const TextPreviewFrame* f) { view->ShowTextPreview(f); };
      // The text search's whole-string match is kept in the profile.
      S.program.textFind.exact = S.values.displays.Find_Whole != 0;
      // A word-list file opened joins the recent word-list files.
      te.wordSettingsChanged = [&S](const TextEntrySettings& t) {
        // Text settings without a word-list file add nothing to the recent list.
        if (!t.wordFile.empty()) S.recent.RecentListAdd(258, t.wordFile);
      };
    }
    // The display settings go in before the widths are computed, because the half-width spacing
    // changes them. The hook below keeps the same order after the settings sheet.
    applyTextSettings();
    TextRecomputeAllWidths(view->Doc());
    view->Session().textFormatCommands->Hooks().recomputeWidths = [applyTextSettings, view] {
      applyTextSettings();
      TextRecomputeAllWidths(view->Doc());
    };
  }
  {
    AttrDialogHost attrHost;
    attrHost.profile = &app_.Profile();
    attrHost.openDialog = [this](int id) { app_.PostCommand(static_cast<unsigned>(id)); };
    attrHost.sendCommand = [this](int id) { app_.SendCommand(static_cast<unsigned>(id)); };
    // The host mostly gets functions instead of values here, so a dialog sees the state at the
    // time it asks, not the one at installation.
    attrHost.colorMode = [view] { return view->Doc().m_Native.colorMode; };
    attrHost.standardWidth = [this] { return app_.Settings().values.displays.Wide_Base; };
    attrHost.basicIndexes = [view] { return view->Session().settings.currentAttrs.basicIndexes; };
    attrHost.recent = &app_.Settings().recent;
    attrHost.layerNameAttrs = &view->Session().settings.layerNameAttrs;
    InstallAttributeDialogs(view->Session().attributes, attrHost, this);
  }
  {
    // The text placing commands: messages, the number settings dialog, the
    // dimension values' separators, and dropped text files.
    TextPlaceHooks& k = view->Session().textPlaceCommands->Hooks();
    k.message = [this](const std::string& t) {
      app_.MessageBoxFlags(QString::fromStdString(cw::Cp932ToUtf8(t)), 0);
    };
    k.runNumberSettings = [this] {
      // The dialog works directly on the table in the settings.
      RunNumberDialog(this, &app_.Settings().values.displays.Number_Table);
    };
    k.dimensionThousands = [this] { return app_.Settings().values.dimensions.block.Comma != 0; };
    k.focusView = [view] { view->setFocus(); };
    Input().importText = [view](const std::filesystem::path& p) {
      return view->Session().textPlaceCommands->StartTextFromFile(p);
    };
  }
  // Posted, unlike the host's sendCommand below, which runs the command through SendCommand.
  view->postToMainWindow = [this](int id) { app_.PostCommand(static_cast<unsigned>(id)); };
  ViewEngineHost& host = view->Host();
  WireOptionBar(view);
  // The drag display re-reads a few option values while it draws.
  view->Session().drag.optionText = [this](int id) { return optionModel_->ControlText(id); };
  view->Session().drag.optionChecked = [this](int id) {
    // An id without a control on the option bar counts as not checked.
    const OptionControl* c = optionModel_->Find(id);
    return c && c->checked;
  };
  host.sendCommand = [this](int id) { app_.SendCommand(static_cast<unsigned>(id)); };
  host.postCommand = [this](int id) { app_.PostCommand(static_cast<unsigned>(id)); };
  host.custom = &app_.Custom();
  host.messagePane = [this](const std::string& t) {
    SetMessagePaneText(QString::fromStdString(cw::Cp932ToUtf8(t)));
  };
  // Id 0 takes the note away, and then no picture is wanted; other ids show picture 1 beside the
  // text.
  host.statusWarn = [this](int id) { SetPromptPane(id, id ? 1 : -1); };
  // The right-button menus of the view and the status bar's layer pop-ups.
  InstallContextMenus(*this, app_, *view);
  InstallHyperlinkWiring(*this, *view);
  InstallExtTransformWiring(*this, app_, *view);
  // The engine's message boxes: questions, warnings and notes of the
  // commands (the figure clean-up, delete all …).
  host.messageBox = [this](const std::string& t, unsigned flags) {
    return app_.MessageBoxFlags(QString::fromStdString(cw::Cp932ToUtf8(t)), flags);
  };
  // The frame's own map is added by LoadFrame; the destructor clears all three targets.
  app_.Router().SetTarget(CmdTarget::View, &view->Commands());
  app_.Router().SetTarget(CmdTarget::Document, &view->Session().docCommands);
  // The document gets a bare pointer to this adapter. The frame owns it, and the destructor takes
  // it back from the document before it dies.
  docStatus_ = std::make_unique<FrameStatusBar>(*this);
  view->Session().doc.SetStatusBar(docStatus_.get());
  // The zoom pane shows the unit (written by the application) while the
  // program's "Unit_Status" is on, else the drawing's zoom.
  view->Session().status.m_bUnitDisplay = app_.Settings().values.displays.Unit_Status != 0;
  docLayerBar_ = std::make_unique<FrameLayerBar>(*this);
  view->Session().doc.SetLayerBar(docLayerBar_.get());
  // Comes after the layer bar adapter is made, since its pointer is handed to the layer state
  // here.
  WireLayerControls(view->Session());
  ShowDrawingPanes();
  app_.SetSessionCommands(&view->Session().appCommands);
  fileCommands_ = std::make_unique<FileCommands>(app_, *this, *view);
  fileCommands_->activateInstanceWithPath = [](const QString& path) {
    return ActivateInstanceWithDrawing(path.toStdString());
  };
  fileCommands_->Register(commands_);
  app_.mayOpenDocumentFile = [this](const std::string& path) {
    // Without file commands there is nothing to object, and the file may be opened.
    return !fileCommands_ || fileCommands_->MayOpen(path);
  };
  app_.newDocument = [this](bool onlyRenew) {
    if (!fileCommands_) return false;
    DocFileApp& files = fileCommands_->FileApp();
    // With onlyRenew a new drawing is made only when a failed open has asked for one; otherwise
    // the call does nothing and returns false.
    if (onlyRenew && !files.renewAfterFailedOpen) return false;
    // Cleared before OnFileNew, so one failed open leads to one renewal.
    files.renewAfterFailedOpen = false;
    fileCommands_->OnFileNew();
    return true;
  };
  view->Host().resetTreeHighlight = [this] {
    if (commandView_) commandView_->SelectExpandedItem();
  };
  auto* keyPlan = new CKeyView(view, back, contrast);
  keyPlan->showLayers = d.KeyPlan != 0;
  keyPlan->runCommand = [this](unsigned id) { app_.SendCommand(id); };
  keyPlanView_ = keyPlan;
  // Without the tree the key plan is the single pane for now, and Furnish later inserts the tree
  // above it.
  if (commandView_) commandSplitter_->addWidget(commandView_);
  commandSplitter_->addWidget(keyPlanView_);
  drawView_ = view;
  WirePrintArea(*this, *view);
  // Column 0 puts the drawing on the left, column 1 on the right. Sizes read from the splitter are
  // therefore indexed by this value, with the command panes at 1 minus it.
  if (app_.Ui().nDrawingViewColumn == 0) {
    splitter_->addWidget(drawView_);
    splitter_->addWidget(commandSplitter_);
  } else {
    splitter_->addWidget(commandSplitter_);
    splitter_->addWidget(drawView_);
  }
  // Extra width of the window goes to the drawing; the command panes keep theirs.
  splitter_->setStretchFactor(app_.Ui().nDrawingViewColumn, 1);
  splitter_->setStretchFactor(1 - app_.Ui().nDrawingViewColumn, 0);
  setCentralWidget(splitter_);
  drawView_->setFocus();
  connect(splitter_, &QSplitter::splitterMoved, this, [this] {
    // Sizes set while the layout is under way, or in full screen, are not the user's choice and
    // must not replace the remembered width.
    if (!app_.Ui().bLayoutReady || m_bFullScreen) return;
    const QList<int> s = splitter_->sizes();
    app_.Ui().nCommandPaneWidth = s[1 - app_.Ui().nDrawingViewColumn];
  });
  connect(commandSplitter_, &QSplitter::splitterMoved, this, [this] {
    if (!app_.Ui().bLayoutReady || m_bFullScreen) return;
    // Index 1 is the key plan when the tree stands above it; a missing entry reads as 0.
    app_.Ui().nKeyPlanHeight = commandSplitter_->sizes().value(1);
  });
  return true;
}

// ---------------------------------------------------------------------------
// Layout and bar state

QRect FrameClientGeometry(const QRect& available, const QMargins& frame) {
  return available.marginsRemoved(frame);
}

// Leaves the drawing a quarter of the width, at least 64 pixels: of 1200 the command panes may
// take 900, of 200 they may take 136, and of 50 nothing.
int MaxCommandPaneWidth(int total) { return std::max(total - std::max(total / 4, 64), 0); }

// The same rule for the key plan, which leaves the command tree a quarter of the height or 64
// pixels.
int MaxKeyPlanHeight(int total) { return std::max(total - std::max(total / 4, 64), 0); }

// Shares out the space from the remembered pane sizes without changing them, so a pane cut short
// in a small window gets its old size back in a larger one. The ready flag is off meanwhile, which
// keeps the splitter handlers from storing the cut sizes.
void CMainFrame::LayoutPanes() {
  if (!splitter_) return;
  app_.Ui().bLayoutReady = 0;
  const QList<int> sizes = splitter_->sizes();
  const int total =
      std::max(sizes.value(0) + sizes.value(1), splitter_->width() - splitter_->handleWidth());
  // A remembered width of 1000 in a total of 1200 is cut to 900, and the drawing gets the other
  // 300.
  const int command = std::clamp(app_.Ui().nCommandPaneWidth, 0, MaxCommandPaneWidth(total));
  QList<int> s;
  if (app_.Ui().nDrawingViewColumn == 1) s = {command, total - command};
  else s = {total - command, command};
  splitter_->setSizes(s);
  const int h = std::max(commandSplitter_->height() - commandSplitter_->handleWidth(), 0);
  const int key = std::clamp(app_.Ui().nKeyPlanHeight, 0, MaxKeyPlanHeight(h));
  commandSplitter_->setSizes({h - key, key});
  app_.Ui().bLayoutReady = 1;
}

void CMainFrame::GetToolBarVisibility(std::uint8_t out[6]) const {
  // isHidden tells whether the bar itself was hidden; isVisible would report every bar as off
  // while the frame is not shown.
  for (std::size_t i = 0; i < 6; ++i) out[i] = toolBars_[i] && !toolBars_[i]->isHidden() ? 1 : 0;
}

void CMainFrame::SetToolBarVisibility(const std::uint8_t in[6]) {
  for (std::size_t i = 0; i < 6; ++i) {
    CKoToolBar* b = toolBars_[i];
    if (!b) continue;
    // Only the lowest bit means "shown"; SaveBarState puts marks into higher bits of the same kind
    // of byte.
    const bool show = (in[i] & 1) != 0;
    // True exactly when the wanted state differs from the present one, so bars already right are
    // not touched.
    if (show == b->isHidden()) b->setVisible(show);
  }
}

void CMainFrame::ShowDefaultToolBars() { SetToolBarVisibility(m_DefaultBar.data()); }

void CMainFrame::HideAllToolBars() {
  const std::uint8_t none[6] = {0, 0, 0, 0, 0, 0};
  SetToolBarVisibility(none);
}

void CMainFrame::SaveBarState() {
  // A frame never furnished has no layout of its own to keep.
  if (!furnished_) return;
  cw::Profile& prof = app_.Profile();
  cw::Profile::Batch batch(prof);
  if (m_bLargeIcons) {
    m_bLargeIcons = false;
    for (CKoToolBar* b : toolBars_) b->setIconSize(QSize(16, 16));
  }
  prof.WriteInt("Settings", "LargeIcon", m_bLargeIcons ? 1 : 0);
  std::uint8_t bytes[6];
  GetToolBarVisibility(bytes);
  // In a maximized frame, bars at the right or bottom are hidden before the layout is stored, and
  // their byte gets a mark: a shown bar at the bottom is saved as 0x21, one at the right as 0x41.
  // LoadBarState shows the marked bars again, since the stored layout holds them as hidden.
  if (isMaximized()) {
    for (std::size_t i = 0; i < 6; ++i) {
      CKoToolBar* b = toolBars_[i];
      if (b->isHidden()) continue;
      const unsigned align = BarAlignment(this, b);
      if (align == kAlignRight) {
        b->hide();
        bytes[i] |= 0x40;
      } else if (align == kAlignBottom) {
        b->hide();
        bytes[i] |= 0x20;
      }
    }
  }
  // Written after the marks are set, and before the toolkit's record, which sees the bars as this
  // loop left them.
  prof.WriteBinary("Settings", "Floating", bytes, sizeof bytes);
  prof.WriteInt("Settings", "StatusBar", statusBar_->isHidden() ? 0 : 1);
  // The docking places of the bars (the toolkit's own record).
  const QByteArray state = saveState();
  prof.WriteBinary("Workspace", "BarLayout", state.constData(),
                   static_cast<std::size_t>(state.size()));
  batch.Commit();
}

void CMainFrame::SavePlacement() {
  const QByteArray placement = saveGeometry();
  app_.Profile().WriteBinary("Workspace", "WindowPlacement", placement.constData(),
                             static_cast<std::size_t>(placement.size()));
}

void CMainFrame::RestorePlacement() {
  // A placement that does not read leaves the first start's: the work
  // area of the screen.  One that no longer fits the screen is fitted
  // when the window shows.
  if (auto placement = app_.Profile().GetBinary("Workspace", "WindowPlacement");
      placement && !placement->empty())
    restoreGeometry(QByteArray(reinterpret_cast<const char*>(placement->data()),
                               static_cast<qsizetype>(placement->size())));
}

// Needs the bars and the status bar. The toolkit's record is restored first; the marks read at the
// end then show bars that the record holds as hidden.
void CMainFrame::LoadBarState() {
  cw::Profile& prof = app_.Profile();
  if (auto layout = prof.GetBinary("Workspace", "BarLayout"); layout && !layout->empty())
    restoreState(QByteArray(reinterpret_cast<const char*>(layout->data()),
                            static_cast<qsizetype>(layout->size())));
  statusBar_->setVisible(prof.GetInt("Settings", "StatusBar", 1) != 0);
  bool layout = false;
  if (prof.GetInt("Settings", "LargeIcon", 0) != 0) {
    m_bLargeIcons = true;
    // Large icons are at least 20 pixels: scale 1 gives 16 x 1.25 = 20, scale 1.5 gives 24.
    const int s = static_cast<int>(16 * std::max(g_UiScale, 1.25));
    for (CKoToolBar* b : toolBars_) b->setIconSize(QSize(s, s));
    layout = true;
  }
  std::uint8_t bytes[6];
  if (prof.GetBinary("Settings", "Floating", bytes, sizeof bytes)) {
    for (std::size_t i = 0; i < 6; ++i) {
      // 0x60 covers both marks, 0x20 for the bottom and 0x40 for the right.
      if (bytes[i] & 0x60) toolBars_[i]->show();
      if (bytes[i] & 0x20) layout = true;
    }
  }
  if (layout) LayoutPanes();
}

// With a scroll bar of 16, a text of 28 and a frame width of 2, the extra is 12 and the width
// combo gets 16 + 28 + 8 + 12 = 64; the line-type combo gets twice that, 128. The text size must
// have been measured before, as LoadBarLayout does.
void CMainFrame::SetComboWidths() {
  const int sb = ScrollBarWidth();
  // The toolkit's combo frame and text margins come on top of the widths
  // the drop button and the text need.
  const int frame = 2 * QApplication::style()->pixelMetric(QStyle::PM_ComboBoxFrameWidth) + 8;
  const int a = sb + m_nComboTextWidth + sb / 2 + frame;
  if (lineWidthCombo_) lineWidthCombo_->setFixedWidth(a);
  if (lineTypeCombo_) {
    int w = 2 * a;
    // Large icons add between 10 and 12 pixels, as the scale is held between 1.25 and 1.5.
    if (m_bLargeIcons) w += static_cast<int>(8 * std::min(std::max(g_UiScale, 1.25), 1.5));
    lineTypeCombo_->setFixedWidth(w);
  }
}

// Brings panes, prompts and number format in line with the session, for a frame just loaded or
// furnished. It overwrites the message pane with the idle text, so a message that should stay must
// be set afterwards.
void CMainFrame::ResetAfterLoad() {
  const AppSettings& v = app_.Settings().values;
  // The three trees have consecutive command ids; a stored tab outside 0 to 2 is drawn to the
  // nearer end, so 5 selects the third.
  app_.PostCommand(ID_STANDARD_TREE_INPUT +
                   static_cast<unsigned>(std::clamp(v.settings.treeTabIndex, 0, 2)));
  LayoutPanes();
  ShowDrawingPanes();
  SetPromptPane(0, -1);
  SetMessagePaneText(ResString(57345));
  // The text passed does not matter for pane 114: SetPaneTipText chooses that tip from the unit
  // setting.
  SetPaneTipText(114, QString());
  app_.UpdateNumberFormat();
}

// A look of 0 or more is limited to 8, taken over and stored; a negative one just applies the
// present look again. The style and palette are set for the whole application, not for this window
// alone.
void CMainFrame::ApplyAppLook(int look) {
  if (look >= 0) app_.Ui().nAppLook = std::clamp(look, 0, 8);
  // The low byte is red and the third byte blue, the order in which the colour is packed further
  // down. The first five entries are not used, as those looks take their tone from the palette.
  static const unsigned kBar[9] = {0, 0, 0, 0, 0, 0xFFEFE3, 0xD5D5D5, 0xF7EEE9, 0xD9CAC4};
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  // Starting from the standard palette each time keeps the darkening below from adding up over
  // repeated changes.
  QPalette pal = QApplication::style()->standardPalette();
  if (app_.Ui().nAppLook >= 5) {
    const QColor bar = ColorFromRef(kBar[app_.Ui().nAppLook]);
    pal.setColor(QPalette::Window, bar);
    pal.setColor(QPalette::Button, bar);
    app_.Ui().LookColors.bar = kBar[app_.Ui().nAppLook];
    app_.Ui().LookColors.pane1 = app_.Ui().nAppLook == 8 ? 0xECE2E1 : kBar[app_.Ui().nAppLook];
    app_.Ui().LookColors.pane2 = app_.Ui().nAppLook == 6 ? 0 : 0xFFFFFF;
  } else {
    // Looks 0-4: the toolkit's palette, with slightly different bar tones.
    static const int kShade[5] = {0, 0, 4, 8, 12};
    // Looks 0 and 1 keep the tone, since a factor of 100 changes nothing; look 3 darkens it with
    // 108.
    QColor bar = pal.color(QPalette::Window).darker(100 + kShade[app_.Ui().nAppLook]);
    pal.setColor(QPalette::Window, bar);
    const unsigned ref = static_cast<unsigned>(bar.red()) |
                         (static_cast<unsigned>(bar.green()) << 8) |
                         (static_cast<unsigned>(bar.blue()) << 16);
    app_.Ui().LookColors.bar = app_.Ui().LookColors.pane1 = app_.Ui().LookColors.pane2 = ref;
  }
  app_.Ui().LookColors.commandTreeBack = app_.Ui().nAppLook == 5 ? 0xFFF6F1 : 0xF6F6F6;
  QApplication::setPalette(pal);
  if (commandView_) commandView_->SetBackColor(app_.Ui().LookColors.commandTreeBack);
  if (keyPlanView_) keyPlanView_->update();
  update();
  // An application of the present look is not a choice, so the profile stays as it is.
  if (look >= 0) app_.Profile().WriteInt("Workspace", "ApplicationLook", app_.Ui().nAppLook);
}

// The calls come in pairs: hiding stores which bars are on, and showing restores that record.
// Showing without an earlier hide would apply whatever the record holds.
void CMainFrame::ShowBarsForInPlace(bool show) {
  if (!furnished_) return;
  menuBar_->setVisible(show);
  if (show) {
    SetToolBarVisibility(inPlaceBars_.data());
  } else {
    GetToolBarVisibility(inPlaceBars_.data());
    HideAllToolBars();
  }
  reBar_->setVisible(show);
  // Remembered before the bar is touched, so a status bar the user had switched off stays off when
  // the bars come back.
  if (!show) inPlaceStatusBar_ = !statusBar_->isHidden();
  if (inPlaceStatusBar_) statusBar_->setVisible(show);
  if (commandView_) commandView_->setEnabled(show);
}

// Entering stores the bars, tree mode, scroll bars and pane sizes and then replaces them; leaving
// puts them back. The stored values are good for one round, because the next entry overwrites
// them.
void CMainFrame::ToggleFullScreen() {
  if (!furnished_) return;
  if (!m_bFullScreen) {
    m_nSavedShowCmd = windowState();
    savedShowValid_ = true;
    GetToolBarVisibility(savedBars_.data());
    savedStatusBar_ = !statusBar_->isHidden();
    savedTreeMode_ = app_.Ui().nCommandTreeMode;
    savedScrollBars_ = app_.Ui().bViewScrollBars;
    savedPaneWidth_ = app_.Ui().nCommandPaneWidth;
    savedKeyPlanHeight_ = app_.Ui().nKeyPlanHeight;
    HideAllToolBars();
    // Bars waiting to return after a maximize are forgotten, otherwise the resize that follows
    // would show them in full screen.
    m_HiddenBars.clear();
    statusBar_->hide();
    if (drawView_) drawView_->SetScrollBarsVisible(false);
    app_.Ui().bViewScrollBars = 0;
    setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) |
                   Qt::WindowFullScreen);
    // The mode is changed before the rebuild command is sent, so the tree is built for full
    // screen.
    app_.Ui().nCommandTreeMode = 1;
    app_.SendCommand(ID_STANDARD_TREE_INPUT);
    app_.SendCommand(ID_REBUILD_STANDARD_TREE);
    // LayoutPanes below reads these two, so the narrow pane and the missing key plan are set
    // through them. The user's sizes wait in the saved copies.
    app_.Ui().nCommandPaneWidth = 30;
    app_.Ui().nKeyPlanHeight = 0;
  } else {
    app_.Ui().nCommandTreeMode = savedTreeMode_;
    app_.SendCommand(ID_REBUILD_STANDARD_TREE);
    SetToolBarVisibility(savedBars_.data());
    statusBar_->setVisible(savedStatusBar_);
    app_.Ui().bViewScrollBars = savedScrollBars_;
    if (drawView_) drawView_->SetScrollBarsVisible(savedScrollBars_ != 0);
    // Brings back the state from before, a maximized window included, when one was stored.
    if (savedShowValid_) setWindowState(m_nSavedShowCmd);
    savedShowValid_ = false;
    app_.Ui().nCommandPaneWidth = savedPaneWidth_;
    app_.Ui().nKeyPlanHeight = savedKeyPlanHeight_;
  }
  LayoutPanes();
  // Changed last, so a window state event that arrives while leaving still finds full screen and
  // does not hide the docked bars as for a maximize.
  m_bFullScreen = !m_bFullScreen;
}

QString CMainFrame::GetTipPart(unsigned id) { return Str(res::StringTipPart(res::String(id))); }

QString CMainFrame::GetButtonTipText(unsigned id) const {
  if (id == ID_CYCLE_FIGURE_COLOR) return QStringLiteral("色#%1/設定").arg(CurrentColorIndex());
  // The sixteen group buttons, and the sixteen layer buttons below, take the texts that
  // UpdateGroupButton and UpdateLayerButton stored: the fourth button reads entry 3. Other buttons
  // use the resource text.
  if (id >= ID_LAYER_GROUP_FIRST && id <= ID_LAYER_GROUP_FIRST + 15)
    return m_GroupButtonTexts[id - ID_LAYER_GROUP_FIRST];
  if (id >= ID_LAYER_FIRST && id <= ID_LAYER_FIRST + 15)
    return m_LayerButtonTexts[id - ID_LAYER_FIRST];
  return GetTipPart(id);
}

int CMainFrame::CurrentColorIndex() const {
  auto* view = dynamic_cast<CDrawView*>(drawView_);
  // Colour 0 is reported while there is no drawing view.
  return view ? view->Doc().m_nCurColor : 0;
}

void CMainFrame::UpdateGroupButton(int index, const tagLAYERGROUP& group) {
  if (index < 0 || index >= 16) return;
  // The tool bar may still be missing and is then passed as null. The text below is stored in any
  // case, so the tip is right once the bar is made.
  SetLayerButtonImage(FindToolBar(ID_TOOLBAR_LAYER_GROUP), ID_LAYER_GROUP_FIRST + index,
                      LayerGroupImageIndex(index, &group), index);
  char scale[64];
  NumFormatScale(group.scale, scale, sizeof scale);
  QString text = QString::fromLatin1(scale);
  // The name may fill its whole field without a closing zero, so its length is limited by the
  // field size.
  const std::string name(group.name, strnlen(group.name, sizeof group.name));
  // A named group shows its name, a space and the scale; an unnamed one shows the scale alone.
  if (!name.empty()) text = FromCp932(name) + QLatin1Char(' ') + text;
  m_GroupButtonTexts[static_cast<std::size_t>(index)] = text;
}

void CMainFrame::UpdateLayerButton(const CDraftLayer& layer, int index) {
  if (index < 0 || index >= 16) return;
  SetLayerButtonImage(FindToolBar(ID_TOOLBAR_LAYER), ID_LAYER_FIRST + index,
                      layer.GetImageIndex(index), index);
  const std::string name = layer.GetName();
  // A layer without a name is called by its hexadecimal digit, so index 10 gives "レイヤA".
  m_LayerButtonTexts[static_cast<std::size_t>(index)] =
      name.empty() ? QStringLiteral("レイヤ") + QString::number(index, 16).toUpper()
                   : FromCp932(name);
}

QString CMainFrame::GetMessageString(unsigned id) const {
  // Searched from the end, so that of several texts for the same id the one added last counts. Ids
  // without a user text fall back to the resource.
  for (auto it = userCommandStrings_.rbegin(); it != userCommandStrings_.rend(); ++it)
    if (it->first == id) return it->second;
  return Str(res::StringStatusPart(res::String(id)));
}

QString CMainFrame::GetButtonDescription(unsigned id) const {
  QString d = GetMessageString(id);
  // A plain click steps the display state; the one written to is chosen
  // with Ctrl (a shown, editable one).
  if (id >= ID_LAYER_GROUP_FIRST && id <= ID_LAYER_GROUP_FIRST + 15)
    d += QStringLiteral("\n編集可能なレイヤグループをCtrlキーを押しながらクリックすると、"
                        "書込みレイヤグループにします。");
  else if (id >= ID_LAYER_FIRST && id <= ID_LAYER_FIRST + 15)
    d += QStringLiteral("\n編集可能なレイヤをCtrlキーを押しながらクリックすると、"
                        "書込みレイヤにします。");
  return d;
}

void CMainFrame::AddUserCommandString(unsigned id, const QString& text) {
  // An earlier text for the same id is not removed; the search from the end passes over it.
  userCommandStrings_.emplace_back(id, text);
}

void CMainFrame::ClearUserCommandStrings() { userCommandStrings_.clear(); }

void CMainFrame::SetColorButtonColor(std::uint32_t rgb) {
  // Kept for the button of a frame furnished later.
  shownColor_ = rgb;
  // Without a button yet the stored colour is enough: OnResetStandardToolBar applies it.
  if (colorButton_) colorButton_->SetColor(ColorFromRef(rgb));
}

// ---------------------------------------------------------------------------
// Status bar helpers

int CMainFrame::PaneIndex(unsigned id) const {
  // -1 also stands for "no status bar yet", so callers with a test on the index need no other one.
  return statusBar_ ? statusBar_->CommandToIndex(id) : -1;
}

void CMainFrame::SetMessagePaneText(const QString& text) {
  // A frame not furnished yet keeps the last message for its status bar.
  if (!statusBar_) keptMessage_ = text;
  else if (statusBar_->GetPaneText(0) != text) statusBar_->SetPaneText(0, text);
}

// The message pane shows the prompt of the running command, or the idle text 57345 when no command
// runs or its prompt is empty. Menus and buttons call this when their own hint goes away.
void CMainFrame::RestorePromptPane() {
  QString prompt;
  if (auto* view = qobject_cast<CDrawView*>(drawView_); view && view->Session().engine.nCommand != 0)
    prompt = FromCp932(view->Session().engine.PromptLine());
  SetMessagePaneText(prompt.isEmpty() ? ResString(57345) : prompt);
}

void CMainFrame::SetPromptPane(int stringId, int image) {
  // The same note is not drawn again, which also makes repeated clearing with id 0 cheap.
  if (!statusBar_ || stringId == noteId_) return;
  QString text;
  if (stringId != 0) {
    text = ResString(static_cast<unsigned>(stringId));
    // The resource holds the note and, after a line break, a longer tip: of "note\ntip" the pane
    // shows "note". The tip is shown when the pane is clicked.
    const int nl = text.indexOf(QLatin1Char('\n'));
    if (nl > 0) text = text.left(nl);
  }
  ShowNote(text, image, stringId != 0);
  noteId_ = stringId;
  // The status bar keeps a copy of the id; the two have to change together, here as in
  // SetPromptPaneText and ShowProgress.
  statusBar_->m_nNoteId = stringId;
}

void CMainFrame::SetPromptPaneText(const QString& text, int image) {
  if (!statusBar_) return;
  ShowNote(text, image, !text.isEmpty());
  // A note given by its text has no id: the next note by id always shows.
  noteId_ = text.isEmpty() ? 0 : -1;
  statusBar_->m_nNoteId = noteId_;
}

void CMainFrame::ShowNote(const QString& text, int image, bool shown) {
  if (shown) {
    // The pane is made as wide as its text plus 18 pixels for the picture.
    statusBar_->SetPaneInfo(1, 106, SBPS_NORMAL, statusBar_->TextWidth(text) + 18);
    const auto& notes = PaneImages(PaneImageList::Note);
    // A picture number outside the list, such as -1, shows the note without a picture.
    statusBar_->SetPaneIcon(1, image >= 0 && image < static_cast<int>(notes.size())
                                   ? notes[static_cast<std::size_t>(image)]
                                   : QPixmap());
    statusBar_->SetPaneText(1, text);
  } else {
    statusBar_->SetPaneIcon(1, QPixmap());
    // A pane of width 0, disabled and without a border, takes no room beside the message.
    statusBar_->SetPaneInfo(1, 106, SBPS_DISABLED | SBPS_NOBORDERS, 0);
  }
}

void CMainFrame::SetPaneTextById(unsigned id, const QString& text) {
  const int i = PaneIndex(id);
  // An id without a pane is ignored, as is a call made before the status bar exists.
  if (i >= 0) statusBar_->SetPaneText(i, text);
}

// Only two panes are served: 109 takes the text given, while 114 ignores it and chooses between
// the unit and the zoom tip. Tips for other ids are dropped.
void CMainFrame::SetPaneTipText(unsigned id, const QString& text) {
  const int i = PaneIndex(id);
  if (i < 0) return;
  if (id == 109) statusBar_->SetTipText(i, text);
  else if (id == 114)
    statusBar_->SetTipText(i, app_.Settings().values.displays.Unit_Status
                                  ? QStringLiteral("単位と有効桁の設定/表示切替")
                                  : QStringLiteral("表示倍率メニュー/表示切替"));
}

void CMainFrame::UpdateLayerPanes(int groupImage, const QString& groupText, int layerImage,
                                  const QString& layerText) {
  if (!statusBar_) return;
  const auto& groups = PaneImages(PaneImageList::LayerGroup);
  const auto& layers = PaneImages(PaneImageList::Layer);
  const int g = PaneIndex(107), l = PaneIndex(108);
  // The picture is kept even while the progress uses the pane, and ShowProgress puts the latest
  // one back at the end. The same holds for the group text and for the layer pane below.
  if (g >= 0 && groupImage >= 0 && groupImage < static_cast<int>(groups.size())) {
    groupIcon_ = groups[static_cast<std::size_t>(groupImage)];
    if (!progress_) statusBar_->SetPaneIcon(g, groupIcon_);
  }
  if (g >= 0 && m_bWideScreen) {
    // Texts of up to 8 characters share the standard width of string 107, so the pane does not
    // jump between ordinary names; longer ones widen it.
    groupWidth_ = groupText.size() > 8 ? statusBar_->TextWidth(groupText) + 18
                                       : statusBar_->TextWidth(ResString(107)) + 18;
    groupText_ = groupText;
    if (!progress_) {
      statusBar_->SetPaneWidth(g, groupWidth_);
      statusBar_->SetPaneText(g, groupText);
    }
  }
  if (l >= 0 && layerImage >= 0 && layerImage < static_cast<int>(layers.size())) {
    layerIcon_ = layers[static_cast<std::size_t>(layerImage)];
    if (!progress_) statusBar_->SetPaneIcon(l, layerIcon_);
  }
  layerText_ = layerText;
  if (l >= 0 && !progress_) statusBar_->SetPaneText(l, layerText);
}

void CMainFrame::SetAxisPane(int image, const QString& text) {
  const int i = PaneIndex(115);
  if (i < 0) return;
  const auto& axis = PaneImages(PaneImageList::Axis);
  // Look 6 uses a second set of pictures placed four further on: picture 1 becomes 5.
  const int img = image + (app_.Ui().nAppLook == 6 ? 4 : 0);
  if (img >= 0 && img < static_cast<int>(axis.size()))
    statusBar_->SetPaneIcon(i, axis[static_cast<std::size_t>(img)]);
  statusBar_->SetPaneText(i, text);
}

void CMainFrame::ShowDrawingPanes() {
  auto* view = dynamic_cast<CDrawView*>(drawView_);
  if (!view) return;
  DrawSession& s = view->Session();
  // The panes and buttons are written anew from the document, which holds the state; nothing is
  // read back from them.
  s.status.ShowWriteLayer(s.doc.m_nCurLayer);
  s.status.UpdatePaperScalePanes();
  if (docLayerBar_) {
    docLayerBar_->RefreshGroupButtons(s.doc);
    docLayerBar_->RefreshLayerButtons(s.doc);
  }
}

void CMainFrame::InitStatusPanes() {
  // The indices are used without a test, so the indicator list must contain these four ids.
  const int g = PaneIndex(107), l = PaneIndex(108), p = PaneIndex(109), a = PaneIndex(115);
  groupIcon_ = PaneImages(PaneImageList::LayerGroup)[0];
  layerIcon_ = PaneImages(PaneImageList::Layer)[0];
  statusBar_->SetPaneIcon(g, groupIcon_);
  statusBar_->SetPaneIcon(l, layerIcon_);
  statusBar_->SetPaneIcon(p, PaneImages(PaneImageList::Layer)[16]);
  statusBar_->SetPaneIcon(a, PaneImages(PaneImageList::Axis)[0]);
  if (m_bWideScreen) {
    groupWidth_ = FitPaneToString(107);
    FitPaneToString(109);
  } else {
    // 18 pixels are the room that the fitted panes add for the picture, so here the pane shows no
    // text beside it.
    groupWidth_ = 18;
    statusBar_->SetPaneInfo(g, 107, SBPS_DISABLED, 18);
    FitPaneToText(109, QStringLiteral("XX"));
  }
  layerWidth_ = FitPaneToString(108);
  FitPaneToString(115);
}

// Returns the width set, or 0 when there is no such pane. The callers keep it to restore the pane
// after a progress display.
int CMainFrame::FitPaneToText(unsigned id, const QString& text) {
  const int i = PaneIndex(id);
  if (i < 0) return 0;
  const int w = statusBar_->TextWidth(text) + 18;
  statusBar_->SetPaneWidth(i, w);
  return w;
}

int CMainFrame::FitPaneToString(unsigned id) { return FitPaneToText(id, ResString(id)); }

// Works in three phases: step 0 takes over the first panes, steps 1 to 10 move the bar, and a
// negative step gives the panes back. A run goes 0, 1 to 10, -1; without the closing call the
// layer panes would stay covered.
void CMainFrame::ShowProgress(const QString* text, int step) {
  if (!statusBar_) return;
  if (step == 0) {
    QString shown;
    if (text) shown = QString::fromStdString(app_.Settings().DisplayPath(text->toStdString()));
    // The note is cleared first because its pane is reused for the path.
    SetPromptPane(0, -1);
    statusBar_->SetPaneWidth(0, 0);
    statusBar_->SetPaneInfo(1, 0, SBPS_NOBORDERS, statusBar_->TextWidth(shown));
    statusBar_->SetPaneIcon(1, QPixmap());
    statusBar_->SetPaneText(1, shown);
    statusBar_->SetPaneText(2, QString());
    statusBar_->SetPaneIcon(2, QPixmap());
    statusBar_->SetPaneWidth(2, 200);
    statusBar_->EnablePaneProgressBar(2, 10, false);
    statusBar_->SetPaneText(3, QString());
    statusBar_->SetPaneIcon(3, QPixmap());
    // The great width lets this pane take the rest of the bar and pushes the panes after it out of
    // view.
    statusBar_->SetPaneWidth(3, 10000);
    progress_ = true;
    // Painted at once, since the work being reported may keep the event loop from running.
    statusBar_->repaint();
    return;
  }
  // Steps and ends without an opening step 0 change nothing.
  if (!progress_) return;
  if (step > 0) {
    // A step above 10 leaves the bar where it is, but its text is still shown.
    if (step <= 10) statusBar_->SetPaneProgress(2, step);
    if (text) statusBar_->SetPaneText(3, *text);
    statusBar_->repaint();
    return;
  }
  statusBar_->SetPaneInfo(0, 0, SBPS_STRETCH | SBPS_NOBORDERS, 1);
  statusBar_->SetPaneInfo(1, 106, SBPS_DISABLED | SBPS_NOBORDERS, 0);
  // The note pane was emptied directly, so both copies of the id are reset; otherwise the same
  // note would later be taken for one already shown.
  noteId_ = 0;
  statusBar_->m_nNoteId = 0;
  statusBar_->EnablePaneProgressBar(2, -1, false);
  // Cleared before the panes are restored, so UpdateLayerPanes writes to them directly again.
  progress_ = false;
  // Ids and styles come from the time of creation, the width, pictures and texts from the latest
  // update, which may have arrived during the progress.
  statusBar_->SetPaneInfo(2, savedIds_[0], savedStyles_[0], groupWidth_);
  statusBar_->SetPaneInfo(3, savedIds_[1], savedStyles_[1], layerWidth_);
  statusBar_->SetPaneIcon(2, groupIcon_);
  statusBar_->SetPaneText(2, groupText_);
  statusBar_->SetPaneIcon(3, layerIcon_);
  statusBar_->SetPaneText(3, layerText_);
  statusBar_->SetPaneText(0, ResString(57345));
}

void CMainFrame::SetAnchorFromPane(int pane) {
  // A negative pane clears the anchor, and dialogs then keep their own place.
  if (pane < 0 || !statusBar_) {
    anchorRect_ = QRect();
    return;
  }
  const QRect r = statusBar_->GetItemRect(pane);
  const QPoint origin = statusBar_->mapToGlobal(QPoint(0, 0));
  const int screenW = screen() ? screen()->geometry().width() : 1 << 20;
  const int left = origin.x() + r.left();
  // The right edge stays on the screen: on one 1920 wide, a pane from 1900 to 1940 is cut at 1919.
  // Without a known screen a very large width switches the limit off.
  const int right = std::min(origin.x() + r.left() + r.width(), screenW - 1);
  anchorRect_ =
      QRect(QPoint(left, origin.y()), QPoint(right - 1, origin.y() + statusBar_->height() - 1));
}

// The pane becomes the anchor while its action runs, so that dialogs and menus opened by it appear
// above it. The anchor is cleared at the end, or later dialogs would be drawn to the same pane.
void CMainFrame::OnStatusPaneClick(int pane, bool right, bool iconPart) {
  const unsigned id = statusBar_->GetItemID(pane);
  // The anchor: the pane, for pane 110 the pane after it.
  SetAnchorFromPane(id == 110 ? pane + 1 : pane);
  const StatusClickAction act =
      StatusPaneAction(id, right, iconPart, app_.Settings().values.displays.Unit_Status != 0);
  switch (act.kind) {
    case StatusClickAction::Command:
      // Sent and not posted: the command has to run while the anchor is still set.
      app_.SendCommand(act.id);
      break;
    case StatusClickAction::Menu:
      ShowAnchoredPopupMenu(act.id);
      break;
    case StatusClickAction::NoteMessage:
      // Notes given by their text carry -1 and have no resource to take a longer message from.
      if (noteId_ > 0) {
        const QString tip = Str(res::StringTipPart(res::String(static_cast<unsigned>(noteId_))));
        if (!tip.isEmpty()) app_.MessageBoxText(tip, 2);
      }
      break;
    case StatusClickAction::None:
      break;
  }
  anchorRect_ = QRect();
  statusBar_->m_nPressedPane = -1;
}

void CMainFrame::ShowAnchoredPopupMenu(unsigned menuId) {
  const res::Menu* m = res::FindMenu(menuId);
  if (!m || m->items.empty() || m->items.front().kind != res::MenuItemKind::Popup) return;
  CBottomPopupMenu popup(this);
  AppendMenuItems(&popup, res::Children(m->items.front()));
  ConnectMenu(&popup);
  // Called directly, so the entries and their states are complete before ExecAbove runs.
  OnMenuAboutToShow(&popup);
  QAction* a = popup.ExecAbove(anchorRect_.topLeft());
  if (unsigned id = ActionCommand(a)) app_.SendCommand(id);
}

void CMainFrame::ShowGridMenu() {
  const res::Menu* m = res::FindMenu(206);
  if (!m || m->items.empty() || m->items.front().kind != res::MenuItemKind::Popup) return;
  // The cursor position serves when no visible tool bar has the grid button; otherwise the menu
  // opens just below the button.
  QPoint at = QCursor::pos();
  for (CKoToolBar* bar : toolBars_) {
    if (!bar || !bar->isVisible()) continue;
    QAction* a = bar->FindButton(kCmdGridToggle);
    QWidget* w = a ? bar->widgetForAction(a) : nullptr;
    if (w && w->isVisible()) {
      at = w->mapToGlobal(QPoint(0, w->height()));
      break;
    }
  }
  QMenu popup(this);
  AppendMenuItems(&popup, res::Children(m->items.front()));
  ConnectMenu(&popup);
  OnMenuAboutToShow(&popup);
  if (QAction* a = popup.exec(at))
    if (unsigned id = ActionCommand(a)) app_.SendCommand(id);
}

void CMainFrame::ShowToolBarMenu(QPoint global) {
  const res::Menu* m = res::FindMenu(309);
  if (!m || m->items.empty()) return;
  QMenu popup(this);
  AppendMenuItems(&popup, res::Children(m->items.front()));
  // This menu is not passed to ConnectMenu, so its entries are filled and checked by hand here.
  OnMenuAboutToShow(&popup);
  if (QAction* a = popup.exec(global))
    if (unsigned id = ActionCommand(a)) app_.SendCommand(id);
}

// ---------------------------------------------------------------------------
// Menus and command state

void CMainFrame::ConnectMenu(QMenu* menu) {
  // The property marks a menu as connected. A second pass would double the connections and run
  // each handler twice.
  if (!menu || menu->property("cwConnected").toBool()) return;
  menu->setProperty("cwConnected", true);
  connect(menu, &QMenu::aboutToShow, this, [this, menu] { OnMenuAboutToShow(menu); });
  connect(menu, &QMenu::hovered, this, [this](QAction* a) {
    // The hint follows the entry under the pointer, and the running command's prompt returns when
    // the menu closes.
    if (unsigned id = ActionCommand(a)) SetMessagePaneText(GetMessageString(id));
  });
  connect(menu, &QMenu::aboutToHide, this, [this] { RestorePromptPane(); });
  for (QAction* a : menu->actions())
    if (a->menu()) ConnectMenu(a->menu());
}

void CMainFrame::OnMenuAboutToShow(QMenu* menu) {
  // Prepares a menu just before it opens: placeholders are replaced, recent files are filled in,
  // and then the router is asked for the state of the entries. The states come last, so that the
  // new entries get theirs as well.
  const QList<QAction*> items = menu->actions();
  // The tool-bar sub-menu: a single placeholder becomes menu 309's items.
  if (items.size() == 1 && ActionCommand(items[0]) == ID_VIEW_TOOLBAR &&
      menu->title().contains(QStringLiteral("ツールバー"))) {
    if (const res::Menu* m = res::FindMenu(309); m && !m->items.empty()) {
      // The test above asks for a single entry with the placeholder's id, so once the real entries
      // are in place this is not repeated.
      menu->removeAction(items[0]);
      items[0]->deleteLater();
      AppendMenuItems(menu, res::Children(m->items.front()));
    }
  }
  // Recent lists: only the menu that holds a list's items itself (a
  // sub-menu fills itself when it opens).
  for (int first : {kRecentPartFirst, kRecentParameFirst, kRecentBatFirst, kRecentTemplateFirst}) {
    // A list owns eight consecutive ids from its first one. The first list found in the menu is
    // filled and the search ends, so a menu is expected to hold one of these lists.
    if ([&] {
          for (QAction* a : menu->actions())
            if (int id = static_cast<int>(ActionCommand(a)); id >= first && id < first + 8)
              return true;
          return false;
        }()) {
      QtRecentMenu rm(menu);
      app_.Settings().recent.FillRecentMenu(first, rm);
      break;
    }
  }
  {
    // The actions are read again because the steps above may have replaced them.
    const QList<QAction*> now = menu->actions();
    for (int i = 0; i < now.size(); ++i) {
      const int id = static_cast<int>(ActionCommand(now[i]));
      if (id >= kRecentDrawingFirst && id <= kRecentDrawingLast) {
        if (RecentFileList* list = app_.Settings().recent.GetRecentListById(kRecentDrawingFirst)) {
          QtRecentMenu rm(menu);
          // The position of the first drawing entry tells the list where to write; the loop must
          // end here, as the update may change the actions it runs through.
          list->UpdateMenu(rm, i);
        }
        break;
      }
    }
  }
  // Enabled, checked and text state from the command router.
  for (QAction* a : menu->actions()) {
    const unsigned id = ActionCommand(a);
    // Separators have no command, and a sub-menu sets up its own entries when it opens.
    if (id == 0 || a->menu()) continue;
    const CmdUI ui = app_.Router().Query(id);
    a->setEnabled(ui.enabled);
    // An entry becomes checkable the first time its command reports a check and stays so; plain
    // entries get no check box.
    if (ui.checked != 0 && !a->isCheckable()) a->setCheckable(true);
    if (a->isCheckable()) a->setChecked(ui.checked != 0);
    if (ui.text) a->setText(QString::fromStdString(*ui.text));
  }
}

// Runs on the timer, so a button is touched only when its state really differs, which avoids
// needless repainting. Hidden bars are skipped.
void CMainFrame::UpdateCommandUI() {
  const CommandRouter& router = app_.Router();
  for (CKoToolBar* bar : toolBars_) {
    if (!bar || bar->isHidden()) continue;
    for (QAction* a : bar->actions()) {
      const unsigned id = ActionCommand(a);
      if (id == 0) continue;
      const CmdUI ui = router.Query(id);
      if (a->isEnabled() != ui.enabled) a->setEnabled(ui.enabled);
      if (ui.checked != 0 && !a->isCheckable()) a->setCheckable(true);
      if (a->isCheckable() && a->isChecked() != (ui.checked != 0)) a->setChecked(ui.checked != 0);
    }
  }
  if (commandView_) commandView_->UpdateCommandState(router);
}

// Called from the constructor, before bars, view and option model exist. The handlers run later
// but may still meet a frame without bars, which is why they test their pointers.
void CMainFrame::RegisterCommands() {
  // Tool-bar and status-bar visibility.
  commands_.OnRange(kToolBarIds[1], kToolBarIds[5], [this](unsigned id) {
    if (CKoToolBar* b = FindToolBar(id)) b->setVisible(b->isHidden());
  });
  commands_.On(ID_VIEW_TOOLBAR, [this] {
    if (toolBars_[0]) toolBars_[0]->setVisible(toolBars_[0]->isHidden());
  });
  commands_.OnUpdate(ID_VIEW_TOOLBAR,
                     [this](CmdUI& ui) { ui.SetCheck(toolBars_[0] && !toolBars_[0]->isHidden()); });
  commands_.OnUpdateRange(kToolBarIds[1], kToolBarIds[5], [this](CmdUI& ui) {
    CKoToolBar* b = FindToolBar(ui.id);
    ui.SetCheck(b && !b->isHidden());
  });
  commands_.On(ID_TOOLBAR_DEFAULTS, [this] { ShowDefaultToolBars(); });
  commands_.On(ID_TOOLBAR_HIDE_ALL, [this] { HideAllToolBars(); });
  commands_.On(ID_VIEW_STATUS_BAR, [this] {
    if (statusBar_) statusBar_->setVisible(statusBar_->isHidden());
  });
  commands_.OnUpdate(ID_VIEW_STATUS_BAR,
                     [this](CmdUI& ui) { ui.SetCheck(statusBar_ && !statusBar_->isHidden()); });
  commands_.On(ID_FULL_SCREEN, [this] { ToggleFullScreen(); });
  // The option bar's two mode buttons: horizontal/vertical drawing and the
  // coordinate-entry twins of the running command.
  constexpr unsigned kHorizontalVerticalMode = 32998;  // "水平垂直モードで作図する"
  constexpr unsigned kCoordinateMode = 33214;  // "座標モードで作図する"
  commands_.On(kHorizontalVerticalMode, [this] {
    if (optionModel_) optionModel_->OnHorizontalVerticalMode();
  });
  commands_.On(kCoordinateMode, [this] {
    if (optionModel_) optionModel_->OnCoordinateMode();
  });
  // The key plan's "ヘルプ(&H)": its help topic.
  commands_.On(ID_HELP_KEY, [] { HelpShowTopic(ID_HELP_KEY); });
  // "オクジェクト(&O)" of the Edit menu is the place of the selected embedded
  // object's verbs; a drawing holds no embedded objects, so it stays off.
  constexpr unsigned kObjectVerbs = 33484;
  commands_.OnUpdate(kObjectVerbs, [](CmdUI& ui) { ui.Enable(false); });
  // 33367 (a right click on the zoom pane): the pane between the zoom and
  // the unit.  The program's "Unit_Status" is the flag the pane's clicks
  // and tip read, so it changes first.
  commands_.On(ID_CYCLE_UNITS_AND_ZOOM, [this] {
    auto* view = dynamic_cast<CDrawView*>(DrawView());
    if (!view) return;
    int& unit = app_.Settings().values.displays.Unit_Status;
    StatusFormat& status = view->Session().status;
    // The pane's flag gets the old value while the setting takes the new one, so
    // OnToggleUnitDisplay starts from the state still shown.
    status.m_bUnitDisplay = unit != 0;
    unit = unit ? 0 : 1;
    status.OnToggleUnitDisplay();
    // The unit and its digits are the application's to write.
    if (unit) app_.UpdateNumberFormat();
  });
  RegisterColorChoiceCommand(commands_, *this);
  RegisterAttributeSettingsCommands(commands_, *this, app_.Settings(), printJob_->Program());
  RegisterCustomDialogCommands(commands_, *this, app_);
  RegisterLayerDialogCommands(commands_, *this, app_);
  RegisterDrawingLayerNamesCommand(commands_, *this, app_.Settings().values,
                                   app_.Ui().LastLayerNameFile, app_.Settings().recent);
  RegisterPrintMethodCommand(commands_, *this, app_.Settings(), printJob_->Program());
  RegisterOptionCommands(commands_, *this, app_);
  RegisterPrintCommands(commands_, *this, app_);
  commands_.On(kLayerNameAttrCommand, [this] {
    auto* view = dynamic_cast<CDrawView*>(DrawView());
    if (!view) return;
    RunLayerNameAttrDialog(view->Doc(), view->Session().settings.layerNameAttrs,
                           &app_.Settings().recent, this);
    CDrawDoc& doc = view->Doc();
    // The dialog may have changed what a layer name means for the attributes, so the write layer's
    // are applied again before the panes are redrawn.
    view->Session().layers.ApplyWriteLayerAttributes(true, doc.m_nCurLayer);
    ShowDrawingPanes();
  });
  commands_.On(kNumberSettingsCommand, [this] {
    RunNumberDialog(this, &app_.Settings().values.displays.Number_Table);
  });
  commands_.OnUpdate(ID_FULL_SCREEN, [this](CmdUI& ui) { ui.SetCheck(m_bFullScreen); });
  // The two combos of the standard tool bar stay enabled.
  commands_.OnUpdateRange(ID_CYCLE_LINE_TYPE, ID_CYCLE_LINE_WIDTH, [](CmdUI& ui) { ui.Enable(); });
}

// ---------------------------------------------------------------------------
// Window events

void CMainFrame::RestoreHiddenBars() {
  // Showing a bar can lead back here through a resize; the guard keeps the nested call from
  // emptying the list while this loop runs through it.
  if (restoringHidden_) return;
  restoringHidden_ = true;
  for (const QPointer<CKoToolBar>& b : m_HiddenBars)
    if (b) b->show();
  m_HiddenBars.clear();
  restoringHidden_ = false;
}

void CMainFrame::changeEvent(QEvent* e) {
  if (e->type() == QEvent::WindowStateChange && isMaximized() && !m_bFullScreen) {
    auto* se = static_cast<QWindowStateChangeEvent*>(e);
    // Only the step into the maximized state counts, not a later change of a window that already
    // was maximized.
    if (!(se->oldState() & Qt::WindowMaximized)) {
      // Bars docked right or at the bottom are hidden while the frame
      // maximizes and shown again once it has its new size.
      m_HiddenBars.clear();
      for (CKoToolBar* b : toolBars_) {
        if (!b || b->isHidden()) continue;
        const unsigned align = BarAlignment(this, b);
        if (align == kAlignRight || align == kAlignBottom) {
          b->hide();
          m_HiddenBars.emplace_back(b);
        }
      }
      // Covers the case that no resize event follows. Whichever call comes first restores the
      // bars, and the other finds an empty list.
      QTimer::singleShot(0, this, [this] { RestoreHiddenBars(); });
    }
  }
  QMainWindow::changeEvent(e);
}

void CMainFrame::resizeEvent(QResizeEvent* e) {
  // The flag is off while the base class lays out the window, so splitter moves caused by the
  // resize are not stored as the user's pane sizes.
  app_.Ui().bLayoutReady = 0;
  QMainWindow::resizeEvent(e);
  app_.Ui().bLayoutReady = 1;
  LayoutPanes();
  RestoreHiddenBars();
}

void CMainFrame::closeEvent(QCloseEvent* e) {
  // The drawing may refuse to close (its changes not saved).
  if (auto* view = qobject_cast<CDrawView*>(drawView_); view && !view->Session().SaveModified()) {
    // Nothing has been saved or stopped up to here, so a refused close leaves the program running
    // as before.
    e->ignore();
    return;
  }
  app_.SendCommand(ID_END_COMMAND);  // ends the running command
  // The drawing the next start opens when "Open_Last" is set: the one on
  // disk, none for an untitled drawing.
  if (auto* view = qobject_cast<CDrawView*>(drawView_))
    app_.Settings().values.papers.Last_File = view->Session().doc.GetPathName();
  // The search's whole-string choice lives in the program settings while running and returns here
  // to the values it was read from.
  app_.Settings().values.displays.Find_Whole = app_.Settings().program.textFind.exact ? 1 : 0;
  // Full screen is left first, so the layout, placement and pane sizes stored below are the user's
  // normal ones.
  if (m_bFullScreen) ToggleFullScreen();
  SaveBarState();
  SavePlacement();
  // No more state queries are made for a window that is going away.
  uiTimer_.stop();
  e->accept();
  // The help window goes with the program: left open it would keep the
  // process (and the drawing's lock) alive after the main window.
  cw::launcher::CloseHelpWindow();
  // Window destruction: the pane sizes the user set and the command tree's
  // tab; the tab is kept only when asked for ("TreeTab" is "0 0" otherwise).
  if (!m_bFullScreen) {
    // A frame that was never furnished has no tree, and the stored tab stays as it was read.
    if (commandView_) app_.Settings().values.settings.treeTabIndex = commandView_->CurrentTab();
    app_.Settings().values.settings.TreeWidth = app_.Ui().nCommandPaneWidth;
    app_.Settings().values.settings.KeyHeight = app_.Ui().nKeyPlanHeight;
    app_.Settings().LoadSaveSettings(27);
  }
}

}  // namespace tv
