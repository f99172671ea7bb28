#pragma once
// Where the session outlives the process: the keychain (the default), a file or process memory.
// The application owns exactly one store, chosen when it is built, and calls it on the UI thread.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/src/fields.hpp"
#include "base/src/result.hpp"

namespace client::credentials {

using base::Result;

// The saved session. The token is never logged or shown.
struct StoredCredential {
  std::string token;
  std::string email;
  TESSALINE_RECORD(StoredCredential, token, email)
  bool operator==(const StoredCredential&) const = default;
};

// {"token":"...","email":"..."}, compact.
std::string credential_json(const StoredCredential& c);
// Both members required, others ignored; anything else (a repeated or missing member, a value
// that is not a string, text that is not an object) is no session.
std::optional<StoredCredential> parse_credential(std::string_view text);

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  virtual std::optional<StoredCredential> load() const = 0;
  virtual Result<void> store(const StoredCredential& credential) = 0;
  virtual Result<void> clear() = 0;
  virtual bool supports_biometrics() const = 0;
  virtual std::string_view backend_name() const = 0;
};

// The service name of the application's keychain items.
inline constexpr std::string_view kBundleIdentifier = "app.tessaline.desktop";

// "session", or "session_" and the profile trimmed at both ends.
std::string keychain_account(std::string_view profile);
// "session.json", or "session_<profile>.json" with the profile trimmed.
std::string session_file_name(std::string_view profile);
// ZORV_PROFILE when set and valid UTF-8, else empty.
std::string profile_from_env();

class KeyringStore final : public CredentialStore {
 public:
  static KeyringStore create();  // for ZORV_PROFILE
  static KeyringStore with_profile(std::string_view profile);
  std::optional<StoredCredential> load() const override;
  Result<void> store(const StoredCredential& credential) override;
  Result<void> clear() override;
  bool supports_biometrics() const override;
  std::string_view backend_name() const override { return "macos-keychain"; }
  const std::string& service() const { return service_; }
  const std::string& account() const { return account_; }

 private:
  KeyringStore(std::string service, std::string account) : service_(std::move(service)), account_(std::move(account)) {}
  std::string service_;
  std::string account_;
};

class FileStore final : public CredentialStore {
 public:
  // At the location the environment gives (see session_folder); fails when it gives none.
  static Result<FileStore> create();
  static FileStore in_dir(const std::filesystem::path& dir, std::string_view profile);
  std::optional<StoredCredential> load() const override;
  // Writes through a temporary file with the permission bits 0600, then renames it into place.
  Result<void> store(const StoredCredential& credential) override;
  Result<void> clear() override;
  bool supports_biometrics() const override { return false; }
  std::string_view backend_name() const override { return "file"; }
  const std::filesystem::path& path() const { return path_; }

 private:
  explicit FileStore(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

class MemoryStore final : public CredentialStore {
 public:
  MemoryStore();
  std::optional<StoredCredential> load() const override;
  Result<void> store(const StoredCredential& credential) override;
  Result<void> clear() override;
  bool supports_biometrics() const override { return false; }
  std::string_view backend_name() const override { return "memory"; }

 private:
  struct Slot {
    std::mutex mutex;
    std::optional<StoredCredential> value;
  };
  std::shared_ptr<Slot> slot_;
};

// The folder of the session file: ZORV_CREDENTIAL_DIR when set and not empty; else
// $XDG_CONFIG_HOME/brimwold when XDG_CONFIG_HOME is set (even empty); else $HOME/.config/brimwold.
// Without HOME (and without ZORV_CREDENTIAL_DIR) there is none: the session is not written into
// whatever folder the program happens to run in.
Result<std::filesystem::path> session_folder();

// The store ZORV_CREDENTIAL_STORE asks for (trimmed, compared exactly): "memory"; "file";
// "keychain", "keyring", unset or blank: the keychain. Any other value is refused with a
// sentence, so that a typing slip never sends the token to a plain file.
Result<std::unique_ptr<CredentialStore>> choose_store(std::optional<std::string_view> setting);
// choose_store of the environment; a refusal is written to standard error and the session is
// then kept in memory only.
std::unique_ptr<CredentialStore> default_store();

// Whether a codesign report (its standard error) names a team identity.
bool report_names_team(std::string_view report);
// Yes when the running executable is signed with a team identity ("/usr/bin/codesign" asked);
// no when that command does not exist, as on systems without it.
bool has_stable_signing_identity();

}  // namespace client::credentials
