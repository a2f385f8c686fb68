#include "cad/shell/frame/frame_help.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QUrl>

#include "cad/shell/dialogs/conversion_sheet.h"
#include "cad/shell/frame/about_dlg.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/help.h"
#include "cad/shell/frame/instance_link.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/frame/print_job.h"
#include "cad/shell/frame/ui_globals.h"
#include "cad/shell/frame/window_switcher.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/widgets/dialog_base.h"

namespace tv {

namespace {

QPointer<InstanceLink> g_Instances;
HelpContextState g_HelpState;

const QString kProgram = QStringLiteral("Tevara7");

int RunningCommand(CMainFrame& frame) {
  if (auto* view = dynamic_cast<CDrawView*>(frame.DrawView()))
    return view->Session().engine.nCommand;
  return 0;
}

// The frame's activation stamps the link; a frame first shown (an
// automation client's program, kept unseen until the client shows it)
// joins the link then.
class FrameWatch : public QObject {
 public:
  FrameWatch(CMainFrame& frame, InstanceLink& link) : QObject(&frame), frame_(frame), link_(link) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != &frame_) return false;
    if (e->type() == QEvent::Show && !link_.Listening()) link_.Start();
    if (e->type() == QEvent::ActivationChange && frame_.isActiveWindow()) link_.MarkActivated();
    return false;
  }

 private:
  CMainFrame& frame_;
  InstanceLink& link_;
};

// Ends context-help mode (cursor back).
void EndContextHelp() {
  if (!g_HelpState.contextHelp) return;
  g_HelpState.contextHelp = false;
  QApplication::restoreOverrideCursor();
}

// The page of the DXF page's inner sheet that holds w (save, open, layer
// names, line types, styles, templates), or null.
CConvPage* InnerDxfPage(QWidget* w) {
  for (; w; w = w->parentWidget()) {
    auto* page = qobject_cast<CConvPage*>(w);
    if (!page || qobject_cast<CDxfSheet*>(page)) continue;
    for (QWidget* up = page->parentWidget(); up; up = up->parentWidget())
      if (qobject_cast<CDxfSheet*>(up)) return page;
  }
  return nullptr;
}

// Escape ends context-help mode; F1 in a dialog opens the dialog's topic,
// on an inner DXF page that page's own topic.
class ContextHelpWatch : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (g_HelpState.contextHelp && key == Qt::Key_Escape) {
      EndContextHelp();
      return true;
    }
    if (key == Qt::Key_F1 && o->isWidgetType()) {
      if (CConvPage* page = InnerDxfPage(static_cast<QWidget*>(o)))
        return HelpOnF1(key, static_cast<unsigned>(page->TemplateId()));
      auto* dlg = qobject_cast<CBaseDialog*>(static_cast<QWidget*>(o)->window());
      if (dlg && dlg->isModal()) return HelpOnF1(key, static_cast<unsigned>(dlg->TemplateId()));
    }
    return false;
  }
};

}  // namespace

InstanceLink* ProgramInstances() { return g_Instances.data(); }

bool ActivateInstanceWithDrawing(const std::string& path) {
  InstanceLink* link = ProgramInstances();
  if (!link || path.empty()) return false;
  const auto found = link->FindDrawing(QString::fromStdString(path));
  if (!found || found->self) return false;
  return link->Activate(found->id);
}

void WinHelpInternal(CMainFrame& frame, unsigned data, unsigned command) {
  g_HelpState.runningCommand = RunningCommand(frame);
  g_HelpState.printPreview = frame.Printing().bPrintPreview != 0;
  const bool wasContext = g_HelpState.contextHelp;
  const HelpRequest r = WinHelpRequest(data, command, g_HelpState);
  if (wasContext && !g_HelpState.contextHelp) QApplication::restoreOverrideCursor();
  HelpCall(&frame, r.command, r.data);
}

void InstallHelpAndSwitcher(CDrawApp& app, CMainFrame& frame) {
  Help().pages.folder = (app.Folders().programFolder / "help").string();

  CommandMap& fc = frame.Commands();
  CMainFrame* f = &frame;
  fc.On(kCmdHelpContents, [f] { HelpCall(f, kHelpDisplayToc, 0); });
  fc.On(kCmdHelpFinder, [f] { HelpCall(f, kHelpDisplayToc, 0); });
  fc.On(kCmdHelpF1, [f] { WinHelpInternal(*f, kMainFrameHelpId, kWinHelpContext); });
  fc.On(kCmdHelpUsage, [] { HelpShowTopic(kCmdHelpUsage); });
  fc.On(kCmdSupport, [] { HelpShowTopic(kCmdSupport); });
  fc.On(kCmdFileFormatHelp, [&app] {
    ShellOpenUrl(QUrl::fromLocalFile(QString::fromStdString(app.Folders().helpFilePath)));
  });
  fc.On(kCmdMakerSite, [] { ShellOpenUrl(QUrl(QString::fromStdString(Help().makerSiteAddress))); });
  // Shift+F1: the next command chosen shows its topic instead of running.
  fc.On(kCmdContextHelp, [] {
    if (g_HelpState.contextHelp) return;
    g_HelpState.contextHelp = true;
    QApplication::setOverrideCursor(Qt::WhatsThisCursor);
  });
  app.commandFilter = [f](unsigned id) {
    if (!g_HelpState.contextHelp || id == kCmdContextHelp) return false;
    WinHelpInternal(*f, id + 0x10000, kWinHelpContext);
    return true;
  };
  qApp->installEventFilter(new ContextHelpWatch(&frame));

  app.Commands().On(kCmdAbout, [&app, f] {
    CAboutDlg dlg(QString::fromStdString(app.Settings().productVersion),
                  QString::fromStdString(app.Settings().legalNotice), f);
    dlg.DoModal();
  });

  // The instance link.
  auto* link =
      new InstanceLink(InstanceLink::DefaultFolder(kProgram, app.Profile().FilePath()), {}, &frame);
  link->title = [f] { return InstanceTitle(f->windowTitle(), kProgram); };
  link->drawingPath = [f] {
    if (auto* view = dynamic_cast<CDrawView*>(f->DrawView()))
      return QString::fromStdString(view->Session().doc.GetPathName());
    return QString();
  };
  link->minimized = [f] { return f->isMinimized(); };
  link->activate = [f] { ActivateProgramWindow(f); };
  // An unseen program is no instance a user could switch to or hand a
  // drawing to: an automation client's joins the link when it is shown.
  if (!app.CommandLine().m_bRunAutomated) link->Start();
  frame.installEventFilter(new FrameWatch(frame, *link));
  g_Instances = link;
  app.countProgramWindows = [link] { return link->Count(); };
  fc.On(kCmdWindowSwitcher, [f, link] { ShowWindowSwitcher(*link, f); });
}

}  // namespace tv
