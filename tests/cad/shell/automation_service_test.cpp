// The automation service's activation file and its bus-address check.
#include "cad/shell/automation/automation_service.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tv {
namespace {

namespace fs = std::filesystem;

// An address may list several alternatives separated by semicolons. The fourth case expects one
// tcp entry to make the whole list remote although its first entry is a local socket; tcp to
// localhost counts as remote as well.
TEST(AutomationBus, RemoteAddressesAreRefused) {
  struct Case {
    const char* address;
    bool remote;
  } cases[] = {{"unix:path=/run/user/1000/bus", false},
               {"unix:abstract=/tmp/dbus-x,guid=1", false},
               {"tcp:host=localhost,port=1234", true},
               {"unix:path=/x;tcp:host=a,port=1", true},
               {"nonce-tcp:host=a,port=1", true},
               {"", false}};
  for (const Case& c : cases) EXPECT_EQ(IsRemoteBusAddress(c.address), c.remote) << c.address;
}

TEST(AutomationBus, ActivationFileIsWrittenOnceAndRemoved) {
  // mkdtemp overwrites the X characters in place, so the template has to be a writable array and
  // not a pointer to a literal.
  char tmpl[] = "/tmp/tv-svc-XXXXXX";
  const fs::path root = ::mkdtemp(tmpl);
  const fs::path file = AutomationServiceFilePath(root);
  EXPECT_EQ(file, root / "dbus-1" / "services" / "Tevara.Document.service");
  ASSERT_TRUE(WriteAutomationServiceFile(root, "/opt/cw dir/Tevara7"));
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text,
            "[D-BUS Service]\nName=Tevara.Document\nExec=\"/opt/cw dir/Tevara7\" -Automation\n");
  const auto stamp = fs::last_write_time(file);
  // The content is the same as before, so this call must succeed without touching the file; the
  // equal time stamp below shows that nothing was rewritten.
  ASSERT_TRUE(WriteAutomationServiceFile(root, "/opt/cw dir/Tevara7"));
  EXPECT_EQ(fs::last_write_time(file), stamp);
  EXPECT_TRUE(RemoveAutomationServiceFile(root));
  EXPECT_FALSE(fs::exists(file));
  fs::remove_all(root);
}

}  // namespace
}  // namespace tv
