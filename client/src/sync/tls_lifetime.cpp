#include "client/src/sync/tls_lifetime.hpp"

#include <openssl/crypto.h>
#include <openssl/ssl.h>

namespace client::sync {

void keep_tls_tables_until_exit() {
  // Only the first initialisation decides whether the exit handler is installed; later calls with
  // the flag are accepted and change nothing.
  static const bool done = [] {
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    OPENSSL_init_ssl(OPENSSL_INIT_NO_ATEXIT, nullptr);
    return true;
  }();
  (void)done;
}

namespace {
// Before main and before any library (libcurl among them) initialises OpenSSL on its own.
[[gnu::constructor]] void keep_tls_tables_at_load() { keep_tls_tables_until_exit(); }
}  // namespace

}  // namespace client::sync
