// Runs part of a test program again inside a private mount namespace in which
// one folder is a small tmpfs, so a test can fill a real device without
// touching the machine's own mounts.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace cw::test {

// Re-runs this test program as `name --gtest_filter=<filter>` with
// `env` ("KEY=value") added to its environment, in a new mount namespace
// where `folder` is a tmpfs of `size` (mount's size option, e.g. "512k").
// Returns the child's exit code: 77 when the machine allows no private
// mounts, 78 when the program could not be run again, -1 when it did not exit.
// Everything the child needs is made before the fork: between fork and exec
// it calls nothing that takes a lock another thread may hold.
inline int RunInPrivateTmpfs(const std::string& name, const std::string& filter,
                             const std::string& env, const std::string& folder,
                             const std::string& size) {
  std::vector<std::string> envText = {env};
  for (char** e = environ; *e; ++e) envText.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = name, filterArg = "--gtest_filter=" + filter;
  const std::string options = "size=" + size;
  char* argv[] = {self.data(), filterArg.data(), nullptr};
  const pid_t child = ::fork();
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0) ::_exit(77);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(77);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
      ::_exit(77);
    ::execve("/proc/self/exe", argv, envp.data());
    ::_exit(78);
  }
  if (child < 0) return 78;
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace cw::test
