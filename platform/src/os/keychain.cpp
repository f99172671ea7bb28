#include "platform/src/os/keychain.hpp"

#include <libsecret/secret.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/src/shared_library.hpp"

namespace platform::os {

namespace {

// libsecret, opened on the first use of the keyring; its calls are null when it is not installed,
// and every call then fails as one the service refused.
struct Libsecret {
  decltype(&secret_password_lookup_sync) lookup = nullptr;
  decltype(&secret_password_store_sync) store = nullptr;
  decltype(&secret_password_clear_sync) clear = nullptr;
  decltype(&secret_password_free) free = nullptr;
  decltype(&g_error_free) error_free = nullptr;
  bool ready = false;
};

const Libsecret& libsecret() {
  static const Libsecret api = [] {
    static const base::SharedLibrary lib({"libsecret-1.so.0"});
    Libsecret a;
    a.ready = lib.bind(a.lookup, "secret_password_lookup_sync") && lib.bind(a.store, "secret_password_store_sync") &&
              lib.bind(a.clear, "secret_password_clear_sync") && lib.bind(a.free, "secret_password_free") &&
              lib.bind(a.error_free, "g_error_free");
    return a;
  }();
  return api;
}

// One schema for the application's items: the attributes "service" and "account".
const SecretSchema* schema() {
  static const SecretSchema s = {"app.tessaline.Credential",
                                 SECRET_SCHEMA_NONE,
                                 {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr};
  return &s;
}

std::string take_error(GError* error, std::string_view fallback) {
  std::string text = error && error->message ? error->message : std::string(fallback);
  if (error) libsecret().error_free(error);
  return text;
}

bool addressable(std::string_view service, std::string_view account) { return !service.empty() && !account.empty(); }

const char* set_env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// Whether a program of this name can be run from the search path (GLib's default path when none
// is set).
bool on_search_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  const std::string dirs = path ? path : "/bin:/usr/bin:.";
  for (std::size_t from = 0; from <= dirs.size();) {
    const std::size_t to = std::min(dirs.find(':', from), dirs.size());
    const std::string dir = to > from ? dirs.substr(from, to - from) : ".";
    if (::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    from = to + 1;
  }
  return false;
}

// The keyring service is reached over the session's message bus. With no bus named in the
// environment, none at the runtime folder's "bus" socket and a display to ask, GLib forks the
// whole program to run dbus-launch and find one: where no dbus-launch is installed that can only
// fail, and the fork of a large process is most of what a read costs. The same failure, then,
// without the fork. (libsecret's file backend, asked for or in a sandbox, needs no bus.)
bool bus_out_of_reach() {
  if (const char* backend = set_env("SECRET_BACKEND"); backend && std::string_view(backend) != "service") return false;
  struct stat st {};
  if (::stat("/.flatpak-info", &st) == 0) return false;
  if (set_env("DBUS_SESSION_BUS_ADDRESS")) return false;
  if (const char* runtime = set_env("XDG_RUNTIME_DIR");
      runtime && ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
    return false;
  return set_env("DISPLAY") && !on_search_path("dbus-launch");
}

constexpr const char* kNoBus =
    "no session message bus to reach the keyring (none is running and dbus-launch is not installed)";

}  // namespace

base::Result<std::optional<std::string>> keychain_read(std::string_view service, std::string_view account) {
  if (!addressable(service, account)) return base::err("no keyring entry");
  std::string s(service), a(account);
  if (bus_out_of_reach()) return base::err(kNoBus);
  const Libsecret& api = libsecret();
  if (!api.ready) return base::err("the keyring could not be read");
  GError* error = nullptr;
  gchar* secret = api.lookup(schema(), nullptr, &error, "service", s.c_str(), "account", a.c_str(), nullptr);
  if (error) return base::err(take_error(error, "the keyring could not be read"));
  if (!secret) return std::optional<std::string>();
  std::string out(secret);
  api.free(secret);
  return std::optional<std::string>(std::move(out));
}

base::Result<void> keychain_write(std::string_view service, std::string_view account, std::string_view label,
                                  std::string_view secret) {
  if (!addressable(service, account)) return base::err("no keyring entry");
  std::string s(service), a(account), l(label), p(secret);
  if (bus_out_of_reach()) return base::err(kNoBus);
  const Libsecret& api = libsecret();
  if (!api.ready) return base::err("the keyring refused the item");
  GError* error = nullptr;
  gboolean stored = api.store(schema(), SECRET_COLLECTION_DEFAULT, l.c_str(), p.c_str(), nullptr, &error, "service",
                              s.c_str(), "account", a.c_str(), nullptr);
  if (error || !stored) return base::err(take_error(error, "the keyring refused the item"));
  return base::ok();
}

base::Result<void> keychain_delete(std::string_view service, std::string_view account) {
  if (!addressable(service, account)) return base::err("no keyring entry");
  std::string s(service), a(account);
  if (bus_out_of_reach()) return base::err(kNoBus);
  const Libsecret& api = libsecret();
  if (!api.ready) return base::err("the keyring item could not be removed");
  GError* error = nullptr;
  api.clear(schema(), nullptr, &error, "service", s.c_str(), "account", a.c_str(), nullptr);
  if (error) return base::err(take_error(error, "the keyring item could not be removed"));
  return base::ok();
}

}  // namespace platform::os
