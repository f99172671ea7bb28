#include "platform/src/os/keychain.hpp"

#include <libsecret/secret.h>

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

}  // namespace

base::Result<std::optional<std::string>> keychain_read(std::string_view service, std::string_view account) {
  if (!addressable(service, account)) return base::err("no keyring entry");
  std::string s(service), a(account);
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
  const Libsecret& api = libsecret();
  if (!api.ready) return base::err("the keyring item could not be removed");
  GError* error = nullptr;
  api.clear(schema(), nullptr, &error, "service", s.c_str(), "account", a.c_str(), nullptr);
  if (error) return base::err(take_error(error, "the keyring item could not be removed"));
  return base::ok();
}

}  // namespace platform::os
