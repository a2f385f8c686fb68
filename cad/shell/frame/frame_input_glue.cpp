// The main frame's input wiring: the key commands 1225-1296 and the
// option-bar activation 33131-33139, the accelerator tables 128 (the frame)
// and 5 (in-place, off until then), the digit and letter keys of the
// drawing view and the command pane, and files dropped on the window.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QProcess>

#include <algorithm>
#include <cstdint>

#include "cad/shell/dialogs/toolbar_dlg.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/frame_escape.h"
#include "cad/shell/frame/frame_input.h"
#include "cad/parts/fit_option_data.h"
#include "cad/parts/option_symbol_drop.h"
#include "cad/shell/custom/custom_items.h"
#include "cad/shell/frame/custom_run_wiring.h"
#include "cad/shell/frame/macro_wiring.h"
#include "cad/shell/frame/frame_input_qt.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/frame/tool_bar.h"
#include "cad/parts/param_commands.h"
#include "cad/parts/part_placement.h"
#include "cad/shell/frame/ui_globals.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/view/pane_views.h"

namespace tv {

namespace {

QString SymbolMime() { return QString::fromLatin1(kOptionSymbolMime.data(), kOptionSymbolMime.size()); }

QString PathText(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// Key downs of the command pane, key ups that reached the frame unhandled,
// and the drops on the frame.
class FrameInputFilter : public QObject {
 public:
  FrameInputFilter(QObject* parent, FrameInput& in, QWidget* frame, QWidget* view,
                   QWidget* commandPane)
      : QObject(parent), in_(in), frame_(frame), view_(view), commandPane_(commandPane) {}

  // A command pane made after the filter (a frame furnished on its first show).
  void SetCommandPane(QWidget* pane) { commandPane_ = pane; }

  // Keys count when they come from the command pane, or reach the frame
  // from the drawing view; the option bar's fields keep their own.
  bool FromViewOrPane(QObject* o) const {
    if (commandPane_ && (o == commandPane_ || commandPane_->isAncestorOf(qobject_cast<QWidget*>(o))))
      return true;
    if (o != frame_ || !view_) return false;
    QWidget* f = QApplication::focusWidget();
    return f && (f == view_ || view_->isAncestorOf(f));
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        // The drawing view leaves its digit keys (and Shift with a digit
        // key) to the frame; the command pane is asked first.
        return FromViewOrPane(o) && in_.DigitKey(FrameKeyVk(*k));
      }
      case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->isAutoRepeat() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
          return false;
        const int vk = FrameKeyVk(*k);
        if (!FromViewOrPane(o) || vk < 'A' || vk > 'Z') return false;
        in_.LetterKeyUp(vk);
        return true;
      }
      case QEvent::DragEnter:
        if (o == frame_) {
          auto* d = static_cast<QDragEnterEvent*>(e);
          if (d->mimeData()->hasFormat(SymbolMime()) || !DroppedFiles(d->mimeData()).empty())
            d->acceptProposedAction();
          return true;
        }
        return false;
      case QEvent::Drop:
        if (o == frame_) {
          auto* d = static_cast<QDropEvent*>(e);
          // A symbol of the option-file browser starts the fitting command
          // of its kind.
          if (d->mimeData()->hasFormat(SymbolMime())) {
            const QByteArray payload = d->mimeData()->data(SymbolMime());
            const unsigned command =
                TakeOptionSymbolDrop(std::string_view(payload.constData(), payload.size()));
            if (!command) return true;
            d->acceptProposedAction();
            if (in_.bringToFront) in_.bringToFront();
            if (in_.sendCommand) in_.sendCommand(command);
            return true;
          }
          const auto files = DroppedFiles(d->mimeData());
          d->acceptProposedAction();
          in_.DropFiles(files);
          return true;
        }
        return false;
      default:
        return false;
    }
  }

 private:
  FrameInput& in_;
  QWidget* frame_;
  QWidget* view_;
  QWidget* commandPane_;
};

}  // namespace

FrameInput& CMainFrame::Input() {
  if (!input_) input_ = std::make_unique<FrameInput>();
  return *input_;
}

void CMainFrame::SetUpInput() {
  FrameInput& in = Input();
  auto& menus = app_.Settings().values.menus;
  in.keys = &menus.Key;
  in.shiftKeys = &menus.ShiftKey;
  in.sendCommand = [this](unsigned id) { return app_.SendCommand(id); };
  in.postCommand = [this](unsigned id) { app_.PostCommand(id); };
  in.shiftDown = [] { return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier; };
  in.activateDrawView = [this] {
    if (drawView_) drawView_->setFocus(Qt::ShortcutFocusReason);
  };
  in.sendToDrawView = [this](unsigned id) {
    if (auto* view = dynamic_cast<CDrawView*>(drawView_)) view->Commands().Dispatch(id);
  };
  in.bringToFront = [this] {
    raise();
    activateWindow();
  };
  // The custom set's and the launcher's keys: an entry found runs as a
  // posted command (33105, 33157).
  CustomLists& lists = app_.Custom().lists;
  lists.post = [this](unsigned id) { app_.PostCommand(id); };
  in.runCustomCommandKey = [&lists](char c, bool shift) {
    return lists.RunCustomItemByChar(c, shift);
  };
  in.runLauncherKey = [&lists](char c, bool shift) {
    return lists.RunLauncherItemByChar(c, shift);
  };
  InstallCustomRunWiring(*this, app_);
  InstallMacroWiring(*this, app_);
  in.runToolBarDialog = [this](ToolBarChoice& c) {
    QStringList names;
    for (CKoToolBar* b : toolBars_) names << (b ? b->windowTitle() : QString());
    return RunToolBarDialog(c, names, this);
  };
  // A drawing opens in a program of its own; the file is one argument.
  in.startInstance = [](const std::filesystem::path& p) {
    QProcess::startDetached(QCoreApplication::applicationFilePath(), {PathText(p)});
  };
  // Until the parametric, option-set and object openers take the
  // files, the message line names the file a drop would open.
  auto report = [this](const std::filesystem::path& p) { SetMessagePaneText(PathText(p)); };
  // A dropped part becomes the remembered part; the drop then runs Open part.
  if (!in.setPartFile)
    in.setPartFile = [this](int kind, const std::filesystem::path& p, const std::string& name) {
      SetPartFile(app_.Settings().program.part, kind, p.string(), name);
    };
  // A dropped script becomes the parametric command's script; the command
  // reads its header when it starts.
  if (!in.setParametricFile)
    in.setParametricFile = [this](const std::filesystem::path& p) {
      PrmSettings& prm = app_.Settings().program.part.Prm;
      prm.path = p.string();
      prm.name.clear();
    };
  // A dropped option symbol: the browser's option file in the private
  // folder is read (and deleted) by the fitting or line-symbol command the
  // drop runs next.
  if (!in.setOptionSetFile)
    in.setOptionSetFile = [](int, const std::filesystem::path&) {
      FitSetDroppedOptionFile(FitOptionDataPath());
    };
  if (!in.placeImage) in.placeImage = report;
  if (!in.setObjectFile) in.setObjectFile = report;

  commands_.OnRange(kCmdKeyPlainFirst, kCmdKeyShiftFirst + kKeyCount - 1,
                    [this](unsigned id) { Input().OnKeyCommandId(id); });
  commands_.OnRange(kCmdOptionControlFirst, kCmdOptionControlLast, [this](unsigned id) {
    Input().ActivateOptionControl(static_cast<int>(id - kCmdOptionControlFirst + 1));
  });

  commands_.OnRange(kCmdTreeModeFirst, kCmdTreeTabLast,
                    [this](unsigned id) { Input().OnCommandPaneCommand(id); });
  commands_.On(kCmdNextTreeTab, [this] { Input().OnCommandPaneCommand(kCmdNextTreeTab); });
  commands_.On(kCmdFocusDrawView, [this] {
    if (drawView_) drawView_->setFocus(Qt::ShortcutFocusReason);
  });
  commands_.On(kCmdFocusCommandPane, [this] {
    if (commandView_) commandView_->setFocus(Qt::ShortcutFocusReason);
  });
  commands_.On(kCmdFocusOptionBar, [this] {
    if (Input().focusOptionBar) Input().focusOptionBar();
  });
  // The status panes' ids stay enabled.
  for (unsigned first : {106u, 112u})
    commands_.OnUpdateRange(first, first + 3, [](CmdUI& ui) { ui.Enable(); });

  commands_.On(kCmdToolBarSettings, [this] {
    ToolBarChoice c;
    std::uint8_t bytes[6];
    GetToolBarVisibility(bytes);
    std::copy(bytes, bytes + 6, c.visible.begin());
    std::copy(m_DefaultBar.begin(), m_DefaultBar.end(), c.defaultBar.begin());
    c.toolTips = m_bToolTips;
    c.largeIcons = m_bLargeIcons;
    if (Input().runToolBarDialog && Input().runToolBarDialog(c)) ApplyToolBarChoice(c);
  });

  const auto run = [this](unsigned id) { app_.SendCommand(id); };
  AddAcceleratorActions(this, 128, run);
  for (QAction* a : AddAcceleratorActions(this, 5, run)) a->setEnabled(false);

  // Esc in the command pane, the option strip or a bar ends the running
  // command as it does in the drawing view.
  InstallFrameEscape(this, drawView_, [this] { app_.PostCommand(kCmdCommandEnd); });

  auto* filter = new FrameInputFilter(this, in, this, drawView_, commandView_);
  inputFilter_ = filter;
  installEventFilter(filter);
  WatchCommandPaneKeys();
  setAcceptDrops(true);
}

void CMainFrame::WatchCommandPaneKeys() {
  auto* filter = static_cast<FrameInputFilter*>(inputFilter_);
  if (!filter || !commandView_) return;
  filter->SetCommandPane(commandView_);
  // The pane's trees and tab strip take the keys while they have the focus.
  commandView_->installEventFilter(filter);
  for (QWidget* w : commandView_->findChildren<QWidget*>()) w->installEventFilter(filter);
}

void CMainFrame::ApplyToolBarChoice(const ToolBarChoice& c) {
  SetToolBarVisibility(c.visible.data());
  std::copy(c.defaultBar.begin(), c.defaultBar.end(), m_DefaultBar.begin());
  // The buttons ask for their tips when shown: the switch is enough.  The
  // line-type button's tip is set with its line type: it is set again.
  m_bToolTips = c.toolTips;
  if (auto* view = dynamic_cast<CDrawView*>(drawView_)) {
    AppAttributes attrs = view->Session().CurrentAttrs();
    attrs.settings.toolTips = m_bToolTips;
    attrs.SelectLineTypeButton(attrs.ToolBarGetLineType());
  }
  if (c.largeIcons != m_bLargeIcons) {
    app_.Ui().bLayoutReady = 0;
    m_bLargeIcons = c.largeIcons;
    const int s = m_bLargeIcons ? static_cast<int>(16 * std::max(g_UiScale, 1.25)) : 16;
    for (CKoToolBar* b : toolBars_)
      if (b) b->setIconSize(QSize(s, s));
    SetComboWidths();
    for (CKoToolBar* b : toolBars_)
      if (b) b->adjustSize();
    app_.Ui().bLayoutReady = 1;
    LayoutPanes();
  }
  cw::Profile& prof = app_.Profile();
  prof.WriteBinary("Settings", "Default_Bar", m_DefaultBar.data(), m_DefaultBar.size());
  prof.WriteInt("Settings", "ToolTips", m_bToolTips ? 1 : 0);
}

}  // namespace tv
