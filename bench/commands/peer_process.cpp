/*
 * Runs a child program directly through posix_spawn, feeds it optional text and collects what it
 * prints, and locates the scripts such a child may run. The two functions share no state: a caller
 * looks up a script path first and then passes it on among the arguments. Failures come back as an
 * empty result, not as an exception or a message.
 */
#include "peer_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>

extern char** environ;

namespace benchpeer {

std::optional<std::string> RunPeerProcess(const std::vector<std::string>& args,
                                          const std::string& input) {
  if (args.empty()) return std::nullopt;
  const bool feed = !input.empty();
  int in[2] = {-1, -1}, out[2];
  if (::pipe(out) != 0) return std::nullopt;
  if (feed && ::pipe(in) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return std::nullopt;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (feed) {
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    // The child must not keep the write end of its own input, or it would never see the end of it.
    posix_spawn_file_actions_addclose(&fa, in[1]);
  }
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  // posix_spawn takes writable char pointers, so argv points into this copy, which has to outlive
  // the call.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);
  if (feed) {
    ::close(in[0]);
    // A write may take only part of the input, so done marks where the next one starts.
    for (std::size_t done = 0; rc == 0 && done < input.size();) {
      const ssize_t w = ::write(in[1], input.data() + done, input.size() - done);
      if (w <= 0) break;
      done += static_cast<std::size_t>(w);
    }
    ::close(in[1]);
  }
  std::string text;
  char buf[4096];
  // Output is drained before waitpid, since a child stuck on a full pipe would never exit.
  for (ssize_t n; rc == 0 && (n = ::read(out[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  if (rc != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return std::nullopt;
  return text;
}

std::filesystem::path PeerScriptPath(const char* name) {
  namespace fs = std::filesystem;
  std::vector<fs::path> tries = {fs::path(__FILE__).parent_path() / name};
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) tries.push_back(exe.parent_path() / "../../../bench/commands" / name);
  for (const fs::path& p : tries)
    if (fs::exists(p, ec)) return p;
  return {};
}

}  // namespace benchpeer
