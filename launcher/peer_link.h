#pragma once
// Talking to the running programs of this user.  Each program that takes
// part listens on a local socket "<base>/<Program>.<pid>.sock" (base:
// cw::PrivateTempBase()) and answers one line a request:
//   "state"    -> the folder the window shows ("" when none)
//   "activate" -> brings its window forward (restored when minimised)
//   "close"    -> closes its window as the user would
//   "quit"     -> ends the program
// Only peers of the caller's own uid are spoken to (SO_PEERCRED).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cw::launcher {

// The sockets of program under base, oldest name order.
std::vector<std::filesystem::path> PeerSockets(const std::filesystem::path& base, std::string_view program);
// Sends one request and reads the one-line answer; nullopt when the peer
// cannot be reached, is another user's or does not answer within timeoutMs.
std::optional<std::string> AskPeer(const std::filesystem::path& socket, std::string_view request,
                                   int timeoutMs = 500);

// Brings forward the first window of program showing a folder; false when
// there is none.
bool ActivateProgramWindow(const std::filesystem::path& base, std::string_view program);
// Sends "close" to every window of program.
void CloseProgramWindows(const std::filesystem::path& base, std::string_view program);

}  // namespace cw::launcher
