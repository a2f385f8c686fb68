#pragma once
// Runs this benchmark program anew with some arguments: what it writes on
// its standard output, the resources it used and the wall time of the
// whole process.  The "in a new process" benchmarks measure what a user
// waits for: every page the child touches is fresh.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace bench_formats {

// Runs /proc/self/exe with args; false when it could not start or did not
// exit with 0.
inline bool RunSelf(const std::vector<std::string>& args, std::string* out, struct rusage* ru,
                    double* wallMs) {
  std::error_code ec;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  if (ec) return false;
  std::vector<std::string> argvText;
  argvText.reserve(args.size() + 1);
  argvText.push_back(self);
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) return false;
  const auto t0 = std::chrono::steady_clock::now();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, self.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[1]);
  out->clear();
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
    out->append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  *ru = {};
  if (rc != 0 || ::wait4(pid, &status, 0, ru) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return false;
  *wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return true;
}

// The processor time (user and system) of a finished child, ms.
inline double ChildCpuMs(const struct rusage& ru) {
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
}

}  // namespace bench_formats
