/*
 * Client side of the local sockets: finds a program's sockets by file name, then sends one request
 * per connection and reads one line back. Activating first asks each peer for its state, while
 * closing goes to every socket found and ignores the answers.
 */
#include "launcher/peer_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace cw::launcher {
namespace fs = std::filesystem;

std::vector<fs::path> PeerSockets(const fs::path& base, std::string_view program) {
  std::vector<fs::path> out;
  std::error_code ec;
  std::string prefix = std::string(program) + ".";
  for (const auto& e : fs::directory_iterator(base, ec)) {
    std::string n = e.path().filename().string();
    // The length test demands at least one character between prefix and suffix: "Orvix7.12.sock"
    // passes, "Orvix7.sock" does not.
    if (n.size() > prefix.size() + 5 && n.rfind(prefix, 0) == 0 && n.ends_with(".sock") &&
        fs::is_socket(e.symlink_status(ec)))
      out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<std::string> AskPeer(const fs::path& socket, std::string_view request, int timeoutMs) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path must leave room for the terminating zero that addr{} already supplies; a longer one
  // is refused, not cut.
  if (socket.native().size() >= sizeof addr.sun_path) return std::nullopt;
  std::memcpy(addr.sun_path, socket.c_str(), socket.native().size());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  auto fail = [&] {
    ::close(fd);
    return std::nullopt;
  };
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return fail();
  ucred cred{};
  socklen_t len = sizeof cred;
  // The peer's uid is checked before the request is sent, so another user's process learns nothing
  // from it.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) return fail();
  std::string line = std::string(request) + "\n";
  if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) return fail();
  std::string answer;
  char buf[512];
  while (answer.find('\n') == std::string::npos && answer.size() < 8192) {
    // The timeout applies to each wait for data, not to the whole answer.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return fail();
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    answer.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (auto nl = answer.find('\n'); nl != std::string::npos) answer.resize(nl);
  return answer;
}

bool ActivateProgramWindow(const fs::path& base, std::string_view program) {
  for (const auto& s : PeerSockets(base, program)) {
    // A slash in the state stands for a shown folder; peers with an empty state are skipped.
    auto state = AskPeer(s, "state");
    if (state && state->find('/') != std::string::npos && AskPeer(s, "activate")) return true;
  }
  return false;
}

void CloseProgramWindows(const fs::path& base, std::string_view program) {
  for (const auto& s : PeerSockets(base, program)) AskPeer(s, "close");
}

}  // namespace cw::launcher
