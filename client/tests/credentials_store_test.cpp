// The credential stores: their JSON form, where the session file lives, how it is written, and
// which store the environment chooses.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "client/src/credentials/credentials.hpp"
#include "client/tests/auth_test_support.hpp"
#include "client/tests/history_test_support.hpp"

namespace client::credentials {
namespace {

using auth::testing::ScopedEnv;
using history::testing::slurp;
using history::testing::spit;
using history::testing::TempDir;

unsigned mode_of(const std::filesystem::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(StoredCredentialJson, WritesTokenThenEmailAndReadsStrictly) {
  EXPECT_EQ(credential_json({"t", "a@b"}), R"({"token":"t","email":"a@b"})");
  struct Case {
    const char* text;
    bool loads;
  } cases[] = {
      {R"({"token":"t","email":"a@b"})", true},
      {R"({"email":"a@b","token":"t","extra":3})", true},
      {R"({"token":"t"})", false},
      {R"({"token":"t","token":"u","email":"a@b"})", false},
      {R"({"token":1,"email":"a@b"})", false},
      {R"(["t","a@b"])", false},
      {"not json", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_credential(c.text).has_value(), c.loads) << c.text;
}

TEST(CredentialStoreChoice, FollowsTheSettingExactly) {
  TempDir dir;
  ScopedEnv env{{"ZORV_CREDENTIAL_DIR", dir.path().string()}};
  struct Case {
    std::optional<std::string> setting;
    std::string backend;  // empty: refused
  } cases[] = {
      {"  memory ", "memory"},
      {"keyring", "macos-keychain"},
      {"keychain", "macos-keychain"},
      {std::nullopt, "macos-keychain"},
      {"   ", "macos-keychain"},
      {"file", "file"},
      {"Memory", ""},
      {"plaintext", ""},
  };
  for (const auto& c : cases) {
    auto store = choose_store(c.setting ? std::optional<std::string_view>(*c.setting) : std::nullopt);
    if (c.backend.empty()) {
      ASSERT_FALSE(store) << *c.setting;
      EXPECT_NE(store.error().find("is not a credential store"), std::string::npos);
    } else {
      ASSERT_TRUE(store) << store.error();
      EXPECT_EQ((*store)->backend_name(), c.backend);
    }
  }
  // The environment's unknown value falls back to memory: nothing reaches a plain file.
  ScopedEnv bad{{"ZORV_CREDENTIAL_STORE", "Memory"}};
  auto fallback = default_store();
  EXPECT_EQ(fallback->backend_name(), "memory");
  ASSERT_TRUE(fallback->store({"t", "e"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(SessionFileLocation, FollowsTheEnvironment) {
  struct Case {
    std::optional<std::string> dir, home, xdg, profile;
    std::string want;  // empty: no location
  } cases[] = {
      {std::nullopt, "/Users/ann", std::nullopt, std::nullopt, "/Users/ann/.config/brimwold/session.json"},
      {std::nullopt, "/Users/ann", std::nullopt, "teacher", "/Users/ann/.config/brimwold/session_teacher.json"},
      {"/tmp/creds", "/Users/ann", std::nullopt, std::nullopt, "/tmp/creds/session.json"},
      {"", "/Users/ann", "/x", std::nullopt, "/x/brimwold/session.json"},
      {std::nullopt, "/Users/ann", "", std::nullopt, "brimwold/session.json"},
      {std::nullopt, "/h", std::nullopt, "   ", "/h/.config/brimwold/session.json"},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    ScopedEnv env{
        {"ZORV_CREDENTIAL_DIR", c.dir}, {"HOME", c.home}, {"XDG_CONFIG_HOME", c.xdg}, {"ZORV_PROFILE", c.profile}};
    auto store = FileStore::create();
    if (c.want.empty()) {
      ASSERT_FALSE(store);
      EXPECT_NE(store.error().find("HOME"), std::string::npos);
    } else {
      ASSERT_TRUE(store) << store.error();
      EXPECT_EQ(store->path().string(), c.want);
    }
  }
}

TEST(KeyringStoreNaming, AccountFollowsTheTrimmedProfile) {
  EXPECT_EQ(KeyringStore::with_profile("").account(), "session");
  EXPECT_EQ(KeyringStore::with_profile("   ").account(), "session");
  EXPECT_EQ(KeyringStore::with_profile(" teacher ").account(), "session_teacher");
  EXPECT_EQ(KeyringStore::with_profile("").service(), kBundleIdentifier);
}

TEST(FileStore, WritesOwnerOnlyAtomicallyAndReadsBack) {
  TempDir dir;
  FileStore store = FileStore::in_dir(dir / "nested/deeper", "");
  EXPECT_FALSE(store.load());
  ASSERT_TRUE(store.store({"tok", "ann@example.com"}));
  EXPECT_EQ(slurp(store.path()), R"({"token":"tok","email":"ann@example.com"})");
  EXPECT_EQ(mode_of(store.path()), 0600u);
  // An existing, wider file is rewritten owner-only too, and no temporary file is left behind.
  ::chmod(store.path().c_str(), 0644);
  ASSERT_TRUE(store.store({"tok2", "ann@example.com"}));
  EXPECT_EQ(mode_of(store.path()), 0600u);
  EXPECT_EQ(store.load(), (StoredCredential{"tok2", "ann@example.com"}));
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(store.path().parent_path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1u);
}

TEST(FileStore, UnreadableOrForeignContentIsNoSession) {
  TempDir dir;
  FileStore store = FileStore::in_dir(dir.path(), "teacher");
  EXPECT_EQ(store.path().filename(), "session_teacher.json");
  spit(store.path(), R"({"token":"t"})");
  EXPECT_FALSE(store.load());
  spit(store.path(), "\xff\xfe");
  EXPECT_FALSE(store.load());
}

TEST(CredentialStores, ClearTwiceSucceedsInFileAndMemory) {
  TempDir dir;
  FileStore file = FileStore::in_dir(dir.path(), "");
  MemoryStore memory;
  for (CredentialStore* s : std::initializer_list<CredentialStore*>{&file, &memory}) {
    ASSERT_TRUE(s->store({"t", "e"}));
    EXPECT_TRUE(s->load());
    EXPECT_TRUE(s->clear());
    EXPECT_TRUE(s->clear());
    EXPECT_FALSE(s->load()) << s->backend_name();
    EXPECT_FALSE(s->supports_biometrics());
  }
}

TEST(SigningIdentity, ReportNamesATeamOnlyWhenOneIsSet) {
  EXPECT_TRUE(report_names_team("Identifier=app\nTeamIdentifier=ABCDE12345\n"));
  EXPECT_FALSE(report_names_team("Identifier=app\nTeamIdentifier=not set\n"));
  EXPECT_FALSE(report_names_team("code object is not signed at all"));
  // Without the command (as here), the answer is no.
  if (::access("/usr/bin/codesign", X_OK) != 0) {
    EXPECT_FALSE(has_stable_signing_identity());
  }
}

}  // namespace
}  // namespace client::credentials
