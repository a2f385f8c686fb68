#pragma once
// Whether a key is held down right now, asked while the program is busy
// and its event loop does not run (a long parametric script polls Esc):
// the display server's keyboard state, not the events delivered so far.
//
// On X11 the server is asked (at most once per interval; the answer is
// kept in between); elsewhere, or without a display (offscreen), nothing
// is known and the answer is false.  A test sets `source` to stand in for
// the display server.
//
// An Esc that was seen down has done its work (it stopped the run): its
// key events, still queued when the event loop runs again, are dropped up
// to its release (or for a few seconds when no release comes), so that
// they do not also step the command back.

#include <chrono>
#include <functional>

namespace tv {

class KeyStateService {
 public:
  static KeyStateService& Instance();

  // vk: the program's key codes (kKeyEscape ...).
  bool IsDown(int vk);

  // Stands in for the display server when set (tests, other platforms).
  std::function<bool(int vk)> source;
  // The shortest time between two questions to the server.
  std::chrono::milliseconds interval{15};
  // How often the server (or source) was asked.
  int queries = 0;
  // Whether Esc key events are being dropped now.
  bool DroppingEscape() const;
  // Forgets the last answer and stops dropping.
  void Reset();

 private:
  bool Query(int vk);

  std::chrono::steady_clock::time_point m_last{};
  int m_lastKey = -1;
  bool m_lastAnswer = false;
  std::chrono::steady_clock::time_point m_escapeSeen{};
  bool m_dropEscape = false;
  friend class KeyStateFilter;
};

}  // namespace tv
