// The keychain against a real Secret Service (GNOME Keyring in a private D-Bus session, started
// by tests/support/with_secret_service.sh). Built as a program of its own, since it needs that
// session around it.
#include <gtest/gtest.h>

#include "platform/src/os/keychain.hpp"

namespace {

using platform::os::keychain_delete;
using platform::os::keychain_read;
using platform::os::keychain_write;

constexpr const char* kService = "app.tessaline.desktop.test";

TEST(SecretServiceKeychain, WritesReplacesReadsAndDeletes) {
  auto missing = keychain_read(kService, "session");
  ASSERT_TRUE(missing.has_value()) << missing.error();
  EXPECT_FALSE(missing->has_value());

  ASSERT_TRUE(keychain_write(kService, "session", "Tessaline session", R"({"token":"t1","email":"a@b"})"));
  ASSERT_TRUE(keychain_write(kService, "session", "Tessaline session", R"({"token":"t2","email":"a@b"})"));
  auto read = keychain_read(kService, "session");
  ASSERT_TRUE(read.has_value()) << read.error();
  ASSERT_TRUE(read->has_value());
  EXPECT_EQ(**read, R"({"token":"t2","email":"a@b"})");

  // Items of another account (profile) are apart.
  auto other = keychain_read(kService, "session_teacher");
  ASSERT_TRUE(other.has_value());
  EXPECT_FALSE(other->has_value());

  ASSERT_TRUE(keychain_delete(kService, "session"));
  auto gone = keychain_read(kService, "session");
  ASSERT_TRUE(gone.has_value());
  EXPECT_FALSE(gone->has_value());
  // Deleting what is not there succeeds.
  EXPECT_TRUE(keychain_delete(kService, "session"));
}

TEST(SecretServiceKeychain, AnItemThatCannotBeAddressedFails) {
  for (auto r : {keychain_delete(kService, ""), keychain_write("", "session", "x", "y")}) {
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "no keyring entry");
  }
  auto read = keychain_read(kService, "");
  ASSERT_FALSE(read.has_value());
}

}  // namespace
