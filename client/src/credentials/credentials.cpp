/*
 * Keeps a session between runs by writing it as JSON text to the keychain or a file, or holds the
 * record itself in memory for the life of the process. default_store reads the environment, has
 * choose_store build the matching store, and falls back to memory when that is refused. The
 * trimmed profile goes into both the keychain account and the file name, so different profiles
 * keep separate sessions. Text read back passes through parse_credential, so damaged text counts
 * as no session. The signing check runs codesign in a child process and answers the keychain
 * store's biometrics question.
 */
#include "client/src/credentials/credentials.hpp"
#include "base/src/codec_templates.hpp"
#include "base/src/json_codec.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

#include "base/src/atomic_file.hpp"
#include "base/src/diag.hpp"
#include "base/src/json.hpp"
#include "base/src/utf8.hpp"
#include "platform/src/os/keychain.hpp"

extern char** environ;

namespace client::credentials {

namespace fs = std::filesystem;

namespace {

// Returns a view into the caller's text, which must outlive it. For "  a b " the first kept index
// is 2 and the last is 4, so the length is 4 - 2 + 1 = 3 and the result is "a b"; inner spaces
// stay.
std::string_view trim(std::string_view s) {
  const char* ws = " \t\n\r\f\v";
  auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

std::optional<std::string> env_utf8(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  std::string s(v);
  // A value that is not valid UTF-8 counts as unset, so callers take their default for it.
  if (!base::utf8_valid(s)) return std::nullopt;
  return s;
}

}  // namespace

std::string credential_json(const StoredCredential& c) { return base::json::write(c); }

std::optional<StoredCredential> parse_credential(std::string_view text) {
  // The record reader also takes the array form; only an object is a stored session.
  std::string_view t = trim(text);
  // The empty test has to come first, since front() on an empty view is undefined.
  if (t.empty() || t.front() != '{') return std::nullopt;
  auto v = base::json::read<StoredCredential>(t);
  if (!v) return std::nullopt;
  return *v;
}

std::string keychain_account(std::string_view profile) {
  std::string_view p = trim(profile);
  return p.empty() ? std::string("session") : fmt::format("session_{}", p);
}

std::string session_file_name(std::string_view profile) { return keychain_account(profile) + ".json"; }

std::string profile_from_env() { return env_utf8("ZORV_PROFILE").value_or(std::string()); }

// --- keychain --------------------------------------------------------------------------------

KeyringStore KeyringStore::create() { return with_profile(profile_from_env()); }

KeyringStore KeyringStore::with_profile(std::string_view profile) {
  return KeyringStore(std::string(kBundleIdentifier), keychain_account(profile));
}

std::optional<StoredCredential> KeyringStore::load() const {
  auto secret = platform::os::keychain_read(service_, account_);
  // Two layers: the outer one is empty when the read failed, the inner one when it gave no secret.
  // Both end as no session, so the caller cannot tell them apart.
  if (!secret || !secret->has_value()) return std::nullopt;
  return parse_credential(**secret);
}

Result<void> KeyringStore::store(const StoredCredential& credential) {
  return platform::os::keychain_write(service_, account_, "Tessaline session", credential_json(credential));
}

Result<void> KeyringStore::clear() {
  // An item that cannot be addressed is reported: the caller must not take it as removed.
  return platform::os::keychain_delete(service_, account_);
}

// The answer is not cached: each call may start codesign and wait for it to end.
bool KeyringStore::supports_biometrics() const { return has_stable_signing_identity(); }

// --- file ------------------------------------------------------------------------------------

Result<fs::path> session_folder() {
  if (auto dir = env_utf8("ZORV_CREDENTIAL_DIR"); dir && !dir->empty()) return fs::path(*dir);
  // HOME is required even when XDG_CONFIG_HOME would give the folder; only ZORV_CREDENTIAL_DIR
  // does without it.
  const char* home = std::getenv("HOME");
  if (!home) {
    return base::err("There is no home folder to keep the session file in: set HOME or ZORV_CREDENTIAL_DIR.");
  }
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) return fs::path(xdg) / "brimwold";
  return fs::path(home) / ".config" / "brimwold";
}

Result<FileStore> FileStore::create() {
  auto dir = session_folder();
  if (!dir) return base::err(dir.error());
  return in_dir(*dir, profile_from_env());
}

FileStore FileStore::in_dir(const fs::path& dir, std::string_view profile) {
  return FileStore(dir / session_file_name(profile));
}

std::optional<StoredCredential> FileStore::load() const {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  // An empty file leaves the text empty, which parse_credential turns into no session.
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  std::string s = text.str();
  if (!base::utf8_valid(s)) return std::nullopt;
  return parse_credential(s);
}

Result<void> FileStore::store(const StoredCredential& credential) {
  // A bare file name has no parent, and create_directories would fail on the empty path. Folders
  // that already exist are no error.
  if (path_.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(path_.parent_path(), ec);
    if (ec) return base::err(ec.message());
  }
  const std::string text = credential_json(credential);
  return base::write_file_atomic_with(path_, [&](base::AtomicSink& sink) -> Result<void> {
    // The temporary file is owner-only before the token goes into it.
    if (::chmod(sink.temp_path().c_str(), 0600) != 0) return base::err(std::strerror(errno));
    return sink.write(text);
  });
}

Result<void> FileStore::clear() {
  std::error_code ec;
  fs::remove(path_, ec);
  // A file that is already gone counts as cleared, so clearing twice succeeds. Other errors go
  // back to the caller, because the token may still be on disk.
  if (ec && ec != std::errc::no_such_file_or_directory) return base::err(ec.message());
  return base::ok();
}

// --- memory ----------------------------------------------------------------------------------

MemoryStore::MemoryStore() : slot_(std::make_shared<Slot>()) {}

// The copy is made while the lock is held, so a store or clear on another thread cannot change the
// record halfway through.
std::optional<StoredCredential> MemoryStore::load() const {
  std::lock_guard lock(slot_->mutex);
  return slot_->value;
}

Result<void> MemoryStore::store(const StoredCredential& credential) {
  std::lock_guard lock(slot_->mutex);
  slot_->value = credential;
  return base::ok();
}

Result<void> MemoryStore::clear() {
  std::lock_guard lock(slot_->mutex);
  slot_->value.reset();
  return base::ok();
}

// --- choosing --------------------------------------------------------------------------------

Result<std::unique_ptr<CredentialStore>> choose_store(std::optional<std::string_view> setting) {
  // No setting and a blank one both become an empty view and select the keychain. " file " selects
  // the file store, while "File" matches nothing and is refused.
  std::string_view v = setting ? trim(*setting) : std::string_view();
  if (v.empty() || v == "keychain" || v == "keyring")
    return std::unique_ptr<CredentialStore>(std::make_unique<KeyringStore>(KeyringStore::create()));
  if (v == "memory") return std::unique_ptr<CredentialStore>(std::make_unique<MemoryStore>());
  if (v == "file") {
    auto store = FileStore::create();
    if (!store) return base::err(store.error());
    return std::unique_ptr<CredentialStore>(std::make_unique<FileStore>(std::move(*store)));
  }
  return base::err(fmt::format("ZORV_CREDENTIAL_STORE={} is not a credential store: use keychain, file or memory.", v));
}

// The result is never null: a refused setting still yields a working store, though its session
// ends with the process.
std::unique_ptr<CredentialStore> default_store() {
  auto setting = env_utf8("ZORV_CREDENTIAL_STORE");
  auto chosen = choose_store(setting ? std::optional<std::string_view>(*setting) : std::nullopt);
  if (chosen) return std::move(*chosen);
  base::diag_err("auth", chosen.error() + " The session is kept in memory until you quit.");
  return std::make_unique<MemoryStore>();
}

// --- signing identity ------------------------------------------------------------------------

bool report_names_team(std::string_view report) {
  // "TeamIdentifier=ABC" passes; "TeamIdentifier=not set", as an ad hoc signature reports, fails
  // the second test, and a report without the field fails the first.
  return report.find("TeamIdentifier=") != std::string_view::npos &&
         report.find("TeamIdentifier=not set") == std::string_view::npos;
}

bool has_stable_signing_identity() {
  constexpr const char* kCodesign = "/usr/bin/codesign";
  if (::access(kCodesign, X_OK) != 0) return false;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return false;
  int pipefd[2];
  if (::pipe(pipefd) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // codesign writes its details to standard error, so that is what goes into the pipe; standard
  // output is discarded.
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], 2);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  std::string exe_text = exe.string();
  char* argv[] = {const_cast<char*>(kCodesign), const_cast<char*>("-dv"), const_cast<char*>("--verbose=2"),
                  exe_text.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, kCodesign, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipefd[1]);
  if (rc != 0) {
    ::close(pipefd[0]);
    return false;
  }
  std::string report;
  char buf[4096];
  // The loop ends when read returns 0, which needs every write end closed; that is why the parent
  // closed its own before reading.
  ssize_t n;
  while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0) report.append(buf, static_cast<size_t>(n));
  ::close(pipefd[0]);
  // Waiting comes after the pipe is drained, since a child blocked on a full pipe would never
  // exit. The wait reaps the child, and the report's text alone decides the answer.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return report_names_team(base::utf8_lossy(report));
}

}  // namespace client::credentials
