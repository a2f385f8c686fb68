// The command tree pane's wiring: its options, group list and entry lists
// from the application, running items as posted commands, its menus
// through the frame's menus, the tree settings (33080) and the tree's help
// (33081).
#include <QByteArrayView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>

#include "cad/shell/custom/custom_items.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/frame_input.h"
#include "cad/shell/frame/help.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/frame/menu_bar.h"
#include "cad/shell/frame/tool_bar.h"
#include "cad/shell/view/command_tree.h"
#include "cad/shell/view/command_tree_dlg.h"
#include "platform/cp932.h"

namespace tv {

namespace {

CommandTreeEntry EntryOf(const CustomItem& c) {
  CommandTreeEntry e;
  e.name = c.name;
  e.key = c.key;
  e.shift = c.shift != 0;
  e.kind = c.kind;
  e.command = c.command;
  e.hasParam = !c.param.empty();
  return e;
}

CommandTreeEntry EntryOf(const LauncherItem& l) {
  CommandTreeEntry e;
  e.name = l.name;
  e.key = l.key;
  e.shift = l.shift != 0;
  e.kind = l.kind;
  e.linkKind = l.linkKind;
  return e;
}

template <class Item>
std::vector<CommandTreeEntry> EntriesOf(const std::vector<Item>& items) {
  std::vector<CommandTreeEntry> out;
  out.reserve(items.size());
  for (const Item& i : items) out.push_back(EntryOf(i));
  return out;
}

}  // namespace

// A list's file name as UTF-8: names read from the settings are UTF-8
// already, names kept as the profile's CP932 bytes are converted.
std::string FileNameUtf8(const std::string& name) {
  return QByteArrayView(name.data(), static_cast<qsizetype>(name.size())).isValidUtf8()
             ? name
             : cw::Cp932ToUtf8(name);
}

CommandTreeList CustomTreeList(const CustomLists& lists) {
  return {FileNameUtf8(lists.customFile), EntriesOf(lists.custom), EntriesOf(lists.linkedCustom)};
}

CommandTreeList LauncherTreeList(const CustomLists& lists) {
  return {FileNameUtf8(lists.launcherFile), EntriesOf(lists.launcher),
          EntriesOf(lists.linkedLauncher)};
}

void CMainFrame::WireCommandTree(CCommandTreeView* pane) {
  CommandTreeHooks& h = pane->Hooks();
  // Alt with a key in the tree goes on to the main window (its menu
  // mnemonics and the option bar's Alt keys).
  h.forwardSysKey = [this](QKeyEvent* e) {
    QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(),
                   static_cast<ushort>(e->count()));
    QCoreApplication::sendEvent(this, &copy);
  };
  h.options = [this] {
    const auto& t = app_.Settings().values.commandTrees;
    TreeOptions o;
    o.large = t.Large != 0;
    o.collapse = t.Collapse != 0;
    o.expand = t.Expand != 0;
    o.switchTab = t.Tab != 0;
    return o;
  };
  h.groups = [this] {
    const auto& t = app_.Settings().values.commandTrees.Tree;
    return std::vector<int>(t.begin(), t.end());
  };
  CustomLists& lists = app_.Custom().lists;
  h.customList = [&lists] { return CustomTreeList(lists); };
  h.launcherList = [&lists] { return LauncherTreeList(lists); };
  h.run.post = [this](unsigned id) { app_.PostCommand(id); };
  h.run.send = [this](unsigned id) { app_.SendCommand(id); };
  h.run.setCustomRunIndex = [&lists](int i) { lists.customRunIndex = i; };
  h.run.setLauncherRunIndex = [&lists](int i) { lists.launcherRunIndex = i; };
  // Commands run from the standard tree enter the history.
  h.run.historyMax = [&lists] { return lists.historyMax; };
  h.run.addHistory = [&lists](unsigned id) {
    lists.AddHistoryItem(CustomLists::HistoryEntryForCommand(id));
  };
  // While a macro is recorded a command run from the tree becomes a step.
  h.run.macroRecording = [&lists] { return lists.MacroRecording(); };
  h.run.appendMacroStep = [&lists](const std::string& name, unsigned command) {
    tagCUSTOMITEM step = CustomLists::HistoryEntryForCommand(command);
    step.name = name;
    lists.AddMacroItem(step);
  };
  h.trackMenu = [this](unsigned menuId, QPoint global) {
    const res::Menu* m = res::FindMenu(menuId);
    if (!m || m->items.empty() || m->items.front().kind != res::MenuItemKind::Popup) return;
    QMenu popup(this);
    AppendMenuItems(&popup, res::Children(m->items.front()));
    ConnectMenu(&popup);
    OnMenuAboutToShow(&popup);
    if (QAction* a = popup.exec(global))
      if (unsigned id = ActionCommand(a)) app_.PostCommand(id);
  };
  h.tabChanged = [this](int tab) { Input().treeTab = tab; };
  Input().commandTreeTab = [pane] { return pane->CurrentTab(); };
  Input().sendToCommandPane = [pane](unsigned id) { pane->OnPaneCommand(id); };

  commands_.On(kCmdTreeSettings, [this] { OnCommandTreeSettings(); });
  commands_.On(kCmdTreeHelp, [] { HelpShowTopic(kCmdTreeHelp); });
}

void CMainFrame::OnCommandTreeSettings() {
  AppSettings& v = app_.Settings().values;
  auto& t = v.commandTrees;
  TreeSettingsValues app{t.Large, t.Collapse, t.Expand, t.Tab, v.settings.TreeLR,
                         v.settings.treeTabState};
  const int rememberedBefore = app.rememberTab;
  TreeSettingsValues dialog = app;
  bool listChanged = false;
  const bool ok = RunUserTreeDialog(dialog, t.Tree, listChanged, this);
  const TreeSettingsOutcome out = ApplyTreeSettings(ok, dialog, listChanged, app);
  t.Large = app.large;
  t.Collapse = app.collapse;
  t.Expand = app.expand;
  t.Tab = app.tab;
  v.settings.TreeLR = app.treeLR;
  v.settings.treeTabState = app.rememberTab;
  app_.Settings().LoadSaveSettings(out.saveGroups ? 14 : 15);
  // The remember-tab flag is written with the pane layout (group 27), which
  // is otherwise saved only while the flag is on: switching it off must
  // reach the file too, or the next start would still restore a tab.
  if (app.rememberTab != rememberedBefore) {
    v.settings.treeTabIndex = CommandView() ? CommandView()->CurrentTab() : 0;
    app_.Settings().LoadSaveSettings(27);
  }
  if (out.rebuild) app_.SendCommand(kCmdRebuildStandardTree);
}

}  // namespace tv
