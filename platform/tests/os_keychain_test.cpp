// The keyring without a session message bus: where none is running and none can be launched, a
// read, a write and a removal fail at once with the same sentence; where dbus-launch could start
// one, the keyring library is asked as before.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/src/os/keychain.hpp"
#include "tests/support/scoped_env.hpp"

namespace {

namespace fs = std::filesystem;

using ::tests::support::ScopedEnv;

constexpr const char* kNoBus =
    "no session message bus to reach the keyring (none is running and dbus-launch is not installed)";

TEST(Keychain, WithNoBusAndNothingToLaunchOneEveryCallFailsAtOnce) {
  const fs::path dir = fs::temp_directory_path() / ("keychain-no-bus-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "runtime");
  fs::create_directories(dir / "bin");
  ScopedEnv env;
  env.set("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  env.set("SECRET_BACKEND", std::nullopt);
  env.set("XDG_RUNTIME_DIR", (dir / "runtime").string());
  env.set("DISPLAY", ":99");
  env.set("PATH", (dir / "bin").string());

  const auto read = platform::os::keychain_read("app.tessaline.desktop.test", "session");
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error(), kNoBus);
  const auto written = platform::os::keychain_write("app.tessaline.desktop.test", "session", "Tessaline session", "{}");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), kNoBus);
  const auto removed = platform::os::keychain_delete("app.tessaline.desktop.test", "session");
  ASSERT_FALSE(removed.has_value());
  EXPECT_EQ(removed.error(), kNoBus);

  // A dbus-launch on the path (one that finds no bus): the library is asked, and its answer is
  // not this sentence.
  {
    std::ofstream(dir / "bin" / "dbus-launch") << "#!/bin/sh\nexit 1\n";
  }
  fs::permissions(dir / "bin" / "dbus-launch", fs::perms::owner_all);
  env.set("PATH", (dir / "bin").string() + ":/usr/bin:/bin");
  const auto asked = platform::os::keychain_read("app.tessaline.desktop.test", "session");
  ASSERT_FALSE(asked.has_value());
  EXPECT_NE(asked.error(), kNoBus);
  fs::remove_all(dir);
}

}  // namespace
