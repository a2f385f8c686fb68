// The test program gives itself a private home when it is run by hand
// (outside the test driver's own test home): settings, caches and
// temporary folders then live in a fresh folder under /tmp, whose path
// holds no hidden component (the folder tree leaves hidden folders out),
// and no display is needed.  Removed again when the program ends.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct PrivateHome {
  std::string root;

  PrivateHome() {
    const char* qpa = ::getenv("QT_QPA_PLATFORM");
    if (!qpa || !*qpa) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The test driver's home of this program: <build>/test-home/<test>.
    const char* home = ::getenv("HOME");
    const char* runtime = ::getenv("XDG_RUNTIME_DIR");
    const std::filesystem::path h = home ? home : "";
    const bool driverHome = h.has_parent_path() && h.parent_path().filename() == "test-home";
    if (driverHome && runtime && *runtime) return;
    char pattern[] = "/tmp/lmapptest-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    root = pattern;
    const std::string run = root + "/run";
    ::mkdir(run.c_str(), 0700);
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
  }
  ~PrivateHome() {
    if (root.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

const PrivateHome g_home;

}  // namespace
