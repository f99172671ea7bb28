#include "platform/src/os/keychain.hpp"

#include <libsecret/secret.h>

namespace platform::os {

namespace {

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
  if (error) g_error_free(error);
  return text;
}

bool addressable(std::string_view service, std::string_view account) { return !service.empty() && !account.empty(); }

}  // namespace

base::Result<std::optional<std::string>> keychain_read(std::string_view service, std::string_view account) {
  if (!addressable(service, account)) return base::err("no keyring entry");
  std::string s(service), a(account);
  GError* error = nullptr;
  gchar* secret =
      secret_password_lookup_sync(schema(), nullptr, &error, "service", s.c_str(), "account", a.c_str(), nullptr);
  if (error) return base::err(take_error(error, "the keyring could not be read"));
  if (!secret) return std::optional<std::string>();
  std::string out(secret);
  secret_password_free(secret);
  return std::optional<std::string>(std::move(out));
}

base::Result<void> keychain_write(std::string_view service, std::string_view account, std::string_view label,
                                  std::string_view secret) {
  if (!addressable(service, account)) return base::err("no keyring entry");
  std::string s(service), a(account), l(label), p(secret);
  GError* error = nullptr;
  gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, l.c_str(), p.c_str(), nullptr,
                                               &error, "service", s.c_str(), "account", a.c_str(), nullptr);
  if (error || !stored) return base::err(take_error(error, "the keyring refused the item"));
  return base::ok();
}

base::Result<void> keychain_delete(std::string_view service, std::string_view account) {
  if (!addressable(service, account)) return base::err("no keyring entry");
  std::string s(service), a(account);
  GError* error = nullptr;
  secret_password_clear_sync(schema(), nullptr, &error, "service", s.c_str(), "account", a.c_str(), nullptr);
  if (error) return base::err(take_error(error, "the keyring item could not be removed"));
  return base::ok();
}

}  // namespace platform::os
