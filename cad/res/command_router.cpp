/*
 * Maps numeric command ids to handlers and finds the one that answers. A CommandMap keeps its
 * entries in registration order, and lookups scan them linearly, so where ranges overlap the
 * earlier entry goes first. The CommandRouter holds borrowed map pointers and asks them in kOrder,
 * either at once or from a queue drained by Pump. Menu and button state takes a separate path
 * through the update entries.
 */
#include "cad/res/command_router.h"

#include <utility>

namespace tv {

CommandMap& CommandMap::On(unsigned id, Handler h) {
  entries_.push_back(Entry{id, id, 0, std::move(h), {}, {}});
  return *this;
}

CommandMap& CommandMap::OnRange(unsigned first, unsigned last, RangeHandler h) {
  // Reversed bounds are put in order, since a range with first above last would match no id.
  if (first > last) std::swap(first, last);
  entries_.push_back(Entry{first, last, 1, {}, std::move(h), {}});
  return *this;
}

CommandMap& CommandMap::OnExtended(unsigned first, unsigned last, ExtendedHandler h) {
  if (first > last) std::swap(first, last);
  entries_.push_back(Entry{first, last, 2, {}, {}, std::move(h)});
  return *this;
}

CommandMap& CommandMap::OnUpdate(unsigned id, UpdateHandler h) {
  updates_.push_back(UpdateEntry{id, id, std::move(h)});
  return *this;
}

CommandMap& CommandMap::OnUpdateRange(unsigned first, unsigned last, UpdateHandler h) {
  if (first > last) std::swap(first, last);
  updates_.push_back(UpdateEntry{first, last, std::move(h)});
  return *this;
}

std::size_t CommandMap::RegisterFromTable(
    std::string_view className, const std::function<Handler(std::string_view)>& resolver) {
  std::size_t n = 0;
  for (const res::CommandInfo& c : res::Commands()) {
    std::string_view h = c.handler;
    // "CDrawDoc::OnX" splits at 8 into the class "CDrawDoc" and the name "OnX"; the class must
    // match exactly.
    std::size_t sep = h.find("::");
    if (sep == std::string_view::npos || h.substr(0, sep) != className) continue;
    Handler fn = resolver(h.substr(sep + 2));
    if (!fn) continue;
    On(c.id, std::move(fn));
    ++n;
  }
  return n;
}

bool CommandMap::Dispatch(unsigned id) const {
  for (const Entry& e : entries_) {
    if (id < e.first || id > e.last) continue;
    switch (e.kind) {
      case 0:
        // An empty plain or range handler still takes the id and ends the routing, while an empty
        // extended one counts as declined.
        if (e.plain) e.plain();
        return true;
      case 1:
        if (e.range) e.range(id);
        return true;
      default:
        if (e.extended && e.extended(id)) return true;
        break;  // declined: later entries and later targets may take it
    }
  }
  return false;
}

bool CommandMap::Update(CmdUI& ui) const {
  for (const UpdateEntry& u : updates_) {
    if (ui.id < u.first || ui.id > u.last) continue;
    ui.enabled = true;  // an update handler starts from enabled, as the class library does
    if (u.handler) u.handler(ui);
    return true;
  }
  return false;
}

// Extended handlers are not run here, so an id can be covered although Dispatch then returns
// false.
bool CommandMap::Covers(unsigned id) const {
  for (const Entry& e : entries_) {
    if (id >= e.first && id <= e.last) return true;
  }
  return false;
}

void CommandMap::Clear() {
  entries_.clear();
  updates_.clear();
}

void CommandRouter::SetTarget(CmdTarget target, const CommandMap* map) {
  maps_[static_cast<int>(target)] = map;
}

const CommandMap* CommandRouter::Target(CmdTarget target) const {
  return maps_[static_cast<int>(target)];
}

bool CommandRouter::Send(unsigned id) {
  for (CmdTarget t : kOrder) {
    // Re-read the map each time: a handler may change the targets (a new view or document).
    if (const CommandMap* m = maps_[static_cast<int>(t)]; m && m->Dispatch(id)) return true;
  }
  return false;
}

bool CommandRouter::SendTo(CmdTarget target, unsigned id) {
  const CommandMap* m = maps_[static_cast<int>(target)];
  return m && m->Dispatch(id);
}

void CommandRouter::Post(unsigned id) { queue_.push_back(id); }

std::size_t CommandRouter::Pump() {
  // The count is fixed on entry: with 3 queued and one more posted by a handler, 3 are delivered
  // and 1 stays. The empty check is for handlers that clear or pump the queue themselves.
  std::size_t n = queue_.size();
  std::size_t done = 0;
  while (done < n && !queue_.empty()) {
    unsigned id = queue_.front();
    // Removed before sending, so a nested Pump cannot deliver the same command again.
    queue_.pop_front();
    Send(id);
    ++done;
  }
  return done;
}

CmdUI CommandRouter::Query(unsigned id) const {
  CmdUI ui;
  ui.id = id;
  for (CmdTarget t : kOrder) {
    const CommandMap* m = maps_[static_cast<int>(t)];
    if (m && m->Update(ui)) {
      ui.handled = true;
      return ui;
    }
  }
  // Reached only when no target has an update entry, so even the application's update handler
  // outranks a command handler in the view.
  for (CmdTarget t : kOrder) {
    const CommandMap* m = maps_[static_cast<int>(t)];
    if (m && m->Covers(id)) {
      ui.enabled = true;
      ui.handled = true;
      return ui;
    }
  }
  ui.enabled = false;
  return ui;
}

}  // namespace tv
