#pragma once
// Command routing of Tevara7: numeric command ids (shared by menus, tool bars, keys, the
// command tree, macros and the option bar) mapped to handlers on the view, the document,
// the frame and the application.  Each of the four keeps a message map (CommandMap) of
// command handlers, range handlers, extended handlers (which may decline so that routing
// goes on) and update handlers (enabled, checked, text).  A command goes to the first
// target, in the order view, document, frame, application, whose map handles it.
// Send delivers at once; Post queues the command until the shell pumps the queue.
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cad/res/res.h"

namespace tv {

enum class CmdTarget { View = 0, Document = 1, Frame = 2, Application = 3 };

// The state an update handler fills in for one command (a menu item, a tool-bar button).
struct CmdUI {
  unsigned id = 0;
  bool enabled = false;
  int checked = 0;  // 0 unchecked, 1 checked, 2 indeterminate
  std::optional<std::string> text;  // a new item text (UTF-8), when the handler sets one
  bool handled = false;  // an update handler or a command handler was found

  void Enable(bool on = true) { enabled = on; }
  void SetCheck(int state = 1) { checked = state; }
  void SetRadio(bool on = true) { checked = on ? 1 : 0; }
  void SetText(std::string t) { text = std::move(t); }
};

class CommandMap {
 public:
  using Handler = std::function<void()>;
  using RangeHandler = std::function<void(unsigned id)>;
  using ExtendedHandler = std::function<bool(unsigned id)>;  // false: not handled, routing goes on
  using UpdateHandler = std::function<void(CmdUI&)>;

  // ON_COMMAND
  CommandMap& On(unsigned id, Handler h);
  // ON_COMMAND_RANGE: the handler receives the id
  CommandMap& OnRange(unsigned first, unsigned last, RangeHandler h);
  // ON_COMMAND_EX (single id or range)
  CommandMap& OnExtended(unsigned first, unsigned last, ExtendedHandler h);
  // ON_UPDATE_COMMAND_UI (single id or range)
  CommandMap& OnUpdate(unsigned id, UpdateHandler h);
  CommandMap& OnUpdateRange(unsigned first, unsigned last, UpdateHandler h);

  // Registers, for every command of the resource table whose handler belongs to the class
  // (for example "CDrawDoc"), the function the resolver returns for the handler's name;
  // names the resolver does not know are skipped.  Returns how many were registered.
  std::size_t RegisterFromTable(
      std::string_view className,
      const std::function<Handler(std::string_view handlerName)>& resolver);

  // Runs the first entry (in registration order) that takes the id; true when handled.
  bool Dispatch(unsigned id) const;
  // Runs the first update entry that covers the id; true when one was found.
  bool Update(CmdUI& ui) const;
  // Whether a command entry covers the id (extended entries count).
  bool Covers(unsigned id) const;

  void Clear();
  bool Empty() const { return entries_.empty() && updates_.empty(); }

 private:
  struct Entry {
    unsigned first, last;
    int kind;  // 0 plain, 1 range, 2 extended
    Handler plain;
    RangeHandler range;
    ExtendedHandler extended;
  };
  struct UpdateEntry {
    unsigned first, last;
    UpdateHandler handler;
  };
  std::vector<Entry> entries_;
  std::vector<UpdateEntry> updates_;
};

class CommandRouter {
 public:
  // The maps of the active view, its document, the frame and the application; null clears.
  // The router does not own them.
  void SetTarget(CmdTarget target, const CommandMap* map);
  const CommandMap* Target(CmdTarget target) const;

  // Routes the command now: view, document, frame, application.  True when a handler took it.
  bool Send(unsigned id);
  // Routes the command to one target only (a frame sending to itself, a view to itself).
  bool SendTo(CmdTarget target, unsigned id);
  // Queues the command; it is delivered by Pump, in the order posted.
  void Post(unsigned id);
  // Delivers the commands queued before this call, oldest first (commands they post wait for
  // the next pump).  Returns how many were delivered.
  std::size_t Pump();
  std::size_t PendingCount() const { return queue_.size(); }
  void ClearQueue() { queue_.clear(); }

  // The enabled, checked and text state of a command for its menu item or button: the first
  // target with an update handler decides; without one, a command with a handler is enabled
  // and one without is disabled.
  CmdUI Query(unsigned id) const;

  // Routing order, first to last.
  static constexpr CmdTarget kOrder[4] = {CmdTarget::View, CmdTarget::Document, CmdTarget::Frame,
                                          CmdTarget::Application};

 private:
  const CommandMap* maps_[4] = {nullptr, nullptr, nullptr, nullptr};
  std::deque<unsigned> queue_;
};

}  // namespace tv
