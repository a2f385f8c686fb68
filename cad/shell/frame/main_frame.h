#pragma once
// The main frame of Tevara7: menu bar, six tool bars, the band that carries
// the option bar, the status bar with eleven panes, and the client area
// split into the drawing view and the command column (command pane above
// the key-plan pane).  It remembers the bar layout in the profile, applies
// the user-interface scale and the look, and switches full screen.
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

#include "cad/layers/attr_current.h"
#include "cad/model/doc_services.h"
#include "cad/res/command_router.h"
#include "cad/res/ids/command_ids.h"
#include "cad/shell/dialogs/color_choice.h"
#include "cad/shell/dialogs/text_format_dlgs.h"

class QSplitter;
class QComboBox;
struct tagLAYERGROUP;

namespace tv {

class DrawSession;
class CDrawApp;
class CKoMenuBar;
class CKoToolBar;
class CKoStatusBar;
class CKoColorButton;
class DrawingViewPane;
class CommandPane;
class CCommandTreeView;
class KeyPlanPane;
class CDraftLayer;
class CDrawView;
class OptionBarModel;
class CKoDialogBar;
class FrameInput;
struct ToolBarChoice;

// Moves the dialog so that its right edge lies at the anchor's right and its
// bottom at the anchor's top (frame sizes taken off); the anchor is that of
// the main frame the dialog's parent lies in; nothing without anchor.
void MoveDialogToAnchor(QWidget* dialog);

// The largest command-column width in a row of total pixels and the largest
// key-plan height in a column of total pixels: the drawing view (and the
// command tree above the key plan) keep a quarter, at least 64 pixels.
int MaxCommandPaneWidth(int total);
int MaxKeyPlanHeight(int total);

// The client rectangle of a window whose frame, with these margins, covers
// the work area available.
QRect FrameClientGeometry(const QRect& available, const QMargins& frame);

class FileCommands;
class PrintJob;
class CMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr std::array<unsigned, 6> kToolBarIds = {
      ID_VIEW_TOOLBAR,  ID_TOOLBAR_SELECTION, ID_TOOLBAR_LAYER_GROUP,
      ID_TOOLBAR_LAYER, ID_TOOLBAR_DISPLAY,   ID_TOOLBAR_MEASURE};
  static constexpr std::array<unsigned, 11> kIndicators = {0,   106, 107, 108, 109, 110,
                                                           111, 112, 113, 114, 115};

  explicit CMainFrame(CDrawApp& app);
  ~CMainFrame() override;

  // Creates bars and panes and restores the bar layout (OnCreate,
  // OnCreateClient, LoadFrame).  false when something could not be made.
  bool LoadFrame();
  // Called before LoadFrame for a frame that starts hidden: the menu bar,
  // tool bars, status bar, command tree and interface font are made when
  // it is first shown.  Until then nothing of them is measured or drawn,
  // and the bars' and panes' texts are left unset (the show sets them from
  // the session).
  void FurnishOnShow();
  bool Furnished() const { return furnished_; }
  void setVisible(bool visible) override;

  // ---- bars ----
  CKoMenuBar* MenuBar() const { return menuBar_; }
  CKoToolBar* ToolBarAt(int i) const;
  CKoToolBar* FindToolBar(unsigned barId) const;
  CKoStatusBar* StatusBar() const { return statusBar_; }
  QToolBar* ReBar() const { return reBar_; }
  // The option bar: its model and the strip in the rebar.
  OptionBarModel& OptionBar() const { return *optionModel_; }
  CKoDialogBar* OptionStrip() const { return optionStrip_; }
  DrawingViewPane* DrawView() const { return drawView_; }
  CommandPane* CommandView() const { return commandView_; }
  KeyPlanPane* KeyPlanView() const { return keyPlanView_; }
  QSplitter* OuterSplitter() const { return splitter_; }
  QSplitter* CommandSplitter() const { return commandSplitter_; }

  // ---- layout and state ----
  void LayoutPanes();
  void SaveBarState();
  void LoadBarState();
  // The window's place, size and maximised state ("Workspace"
  // "WindowPlacement"), written when the window closes and taken before it
  // first shows.
  void SavePlacement();
  void RestorePlacement();
  void ApplyAppLook(int look);
  void ShowBarsForInPlace(bool show);
  void ResetAfterLoad();
  void SetComboWidths();
  void ToggleFullScreen();
  bool IsFullScreen() const { return m_bFullScreen; }
  static QString GetTipPart(unsigned id);

  void GetToolBarVisibility(std::uint8_t out[6]) const;
  void SetToolBarVisibility(const std::uint8_t in[6]);
  void ShowDefaultToolBars();
  void HideAllToolBars();
  QString GetButtonTipText(unsigned id) const;
  // The drawing's current colour (its index in the colour table), which
  // the colour button's tip shows; 0 without a drawing.
  int CurrentColorIndex() const;
  // The images (display state) and tips of layer-group button index
  // (0-15): the group's scale text, after its name and a blank when it has
  // one; of layer button index: the layer's name, or "レイヤ" and the index
  // in hexadecimal without one.
  void UpdateGroupButton(int index, const tagLAYERGROUP& group);
  void UpdateLayerButton(const CDraftLayer& layer, int index);
  QString GetMessageString(unsigned id) const;
  // What a tool-bar button's tip shows below its text and the status bar
  // while the pointer is over it: the command's message string; the
  // layer-group and layer buttons add how a click makes the group or layer
  // the one written to (a line of its own).
  QString GetButtonDescription(unsigned id) const;
  void AddUserCommandString(unsigned id, const QString& text);
  void ClearUserCommandStrings();
  void SetColorButtonColor(std::uint32_t rgb);

  // ---- status bar ----
  void SetMessagePaneText(const QString& text);
  // The message pane back to the running command's prompt (the idle
  // message when none runs) after a tool bar or menu showed its text there.
  void RestorePromptPane();
  void SetPromptPane(int stringId, int image);
  // The note pane with a text of its own (one line) and icon image (0
  // note, 1 warning, 2 hint; negative none); an empty text hides it.
  void SetPromptPaneText(const QString& text, int image);
  void SetPaneTextById(unsigned id, const QString& text);
  void SetPaneTipText(unsigned id, const QString& text);
  void UpdateLayerPanes(int groupImage, const QString& groupText, int layerImage,
                        const QString& layerText);
  void SetAxisPane(int image, const QString& text);
  void InitStatusPanes();
  // The drawing's own panes: the write layer's group and layer, paper,
  // scale, partial drawing and axis angle.
  void ShowDrawingPanes();
  int FitPaneToText(unsigned id, const QString& text);
  int FitPaneToString(unsigned id);
  // text null: no text; step 0 starts, 1-10 moves, negative ends.
  void ShowProgress(const QString* text, int step);
  bool InProgress() const { return progress_; }
  void SetAnchorFromPane(int pane);
  // The anchor rectangle (screen coordinates) through which pop-ups and
  // small dialogs open above the status-bar pane that was clicked; empty
  // when unused.
  const QRect& AnchorRect() const { return anchorRect_; }
  // The colour choice's links into this frame's session (set while it
  // lives).
  DrawingColorHooks colorHooks;
  // The click on a status-bar pane (pane index, right button, icon part).
  void OnStatusPaneClick(int pane, bool right, bool iconPart);

  // ---- commands ----
  CommandMap& Commands() { return commands_; }
  // Refreshes the enabled and checked state of bar buttons and panes.
  void UpdateCommandUI();
  // Menus (and their sub-menus) get their state and prompts when shown;
  // a menu is connected once.
  void ConnectMenu(QMenu* menu);
  // The frame's keys, option-bar activation and dropped files
  // (frame_input.h); its hooks to the option bar and the file openers are
  // connected by their owners.
  FrameInput& Input();
  // The File menu (open, new, save, auto-save); null before the view.
  FileCommands* Files() const { return fileCommands_.get(); }
  // The frame's printing: the print job with the print sheet's state.
  PrintJob& Printing() { return *printJob_; }
  // Applies what the tool-bar settings dialog returned and stores
  // "Default_Bar" and "ToolTips".
  void ApplyToolBarChoice(const ToolBarChoice& c);

  // Settings of the frame.
  bool m_bToolTips = true;
  std::array<std::uint8_t, 6> m_DefaultBar = {1, 1, 1, 1, 1, 0};
  bool m_bLargeIcons = false;
  bool m_bWideScreen = true;
  int m_nStatusPanes = 11;
  int m_nDialogPlacement = 10240;
  int m_nComboTextWidth = 0;
  int m_nComboTextHeight = 0;
  std::array<QString, 16> m_GroupButtonTexts;
  std::array<QString, 16> m_LayerButtonTexts;
  std::vector<QPointer<CKoToolBar>> m_HiddenBars;

  // True until the frame is first shown: its fit into the work area starts
  // then (and goes on until the window manager has framed it).
  bool FirstFitPending() const { return firstFit_; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  // The first show: the frame, borders included, is fitted into the work
  // area (once the window system has reported the frame).
  bool firstFit_ = true;
  // The note pane: text and icon, or hidden.
  void ShowNote(const QString& text, int image, bool shown);
  bool OnCreate();
  bool OnCreateClient();
  // What FurnishOnShow leaves for the first show.
  void Furnish();
  void ApplyUiFonts();
  bool CreateBars();
  QToolBar* NewReBar();
  void MakeStandardCombos(QWidget* parent);
  void CreateCommandTree();
  void LoadBarLayout();
  // The frame's key filter also watches the command pane's keys.
  void WatchCommandPaneKeys();
  void WireLayerControls(DrawSession& session);
  void CreateToolBars();
  void OnResetStandardToolBar();
  void RegisterCommands();
  void CreateOptionBar();  // frame_option_bar.cpp
  void MakeOptionStrip();
  void WatchOptionControls();
  void WireOptionBar(CDrawView* view);
  void WireOptionBarInput();  // the frame input's option-bar hooks
  // The key commands, accelerators, key events and drops (frame_input_glue.cpp).
  void SetUpInput();
  // The command tree pane's hooks, 33080 and 33081 (command_tree_wiring.cpp).
  void WireCommandTree(CCommandTreeView* pane);
  void OnCommandTreeSettings();
  void OnMenuAboutToShow(QMenu* menu);
  void ShowAnchoredPopupMenu(unsigned menuId);
  // The grid's 1/N pop-up (menu 206) below the tool-bar button of 33145,
  // below the cursor when no bar shows that button.
  void ShowGridMenu();
  void ShowToolBarMenu(QPoint global);
  void RestoreHiddenBars();
  QString LookName() const;
  int PaneIndex(unsigned id) const;

  CDrawApp& app_;
  bool furnished_ = true;
  CommandMap commands_;
  CKoMenuBar* menuBar_ = nullptr;
  std::array<CKoToolBar*, 6> toolBars_{};
  CKoStatusBar* statusBar_ = nullptr;
  QToolBar* reBar_ = nullptr;
  std::unique_ptr<OptionBarModel> optionModel_;
  CKoDialogBar* optionStrip_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QSplitter* commandSplitter_ = nullptr;
  DrawingViewPane* drawView_ = nullptr;
  // The status bar as the drawing sees it (its panes and notices).
  std::unique_ptr<IStatusBar> docStatus_;
  // The layer-group and layer bars as the drawing sees them.
  std::unique_ptr<ILayerBar> docLayerBar_;
  CommandPane* commandView_ = nullptr;
  KeyPlanPane* keyPlanView_ = nullptr;
  CKoColorButton* colorButton_ = nullptr;
  QComboBox* lineTypeCombo_ = nullptr;
  QComboBox* lineWidthCombo_ = nullptr;
  // The colour button and the two combo boxes as the session shows the
  // current colour, line type and width on them (handed to the session).
  AttrToolBarHooks attrBar_;
  // The colour the button shows (the button may come later).
  std::optional<std::uint32_t> shownColor_;
  // The message line's text while there is no status bar.
  QString keptMessage_;
  // The key filter of SetUpInput.
  QObject* inputFilter_ = nullptr;
  QTimer uiTimer_;

  // Full screen.
  bool m_bFullScreen = false;
  QRect anchorRect_;
  Qt::WindowStates m_nSavedShowCmd;
  bool savedShowValid_ = false;
  std::array<std::uint8_t, 6> savedBars_{};
  bool savedStatusBar_ = true;
  int savedTreeMode_ = 0;
  int savedScrollBars_ = 1;
  int savedPaneWidth_ = 0;
  int savedKeyPlanHeight_ = 0;

  // In-place bars.
  std::array<std::uint8_t, 6> inPlaceBars_{};
  bool inPlaceStatusBar_ = true;

  // Status bar helpers.
  bool progress_ = false;
  int noteId_ = -1;
  QPixmap groupIcon_, layerIcon_;
  QString groupText_, layerText_;
  int groupWidth_ = 0, layerWidth_ = 0;
  unsigned savedIds_[2] = {107, 108};
  unsigned savedStyles_[2] = {0, 0};

  std::vector<std::pair<unsigned, QString>> userCommandStrings_;
  bool restoringHidden_ = false;
  std::unique_ptr<FrameInput> input_;
  std::unique_ptr<FileCommands> fileCommands_;
  // The text settings page's values between its openings.
  TextInfoValues textInfo_;
  std::unique_ptr<PrintJob> printJob_;
};

}  // namespace tv
