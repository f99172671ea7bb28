#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "client/src/sync/tls_lifetime.hpp"

namespace {

// A thread that never stops setting up TLS contexts and loading the system's certificates, as the
// network thread does while it connects, and a main thread that leaves the program meanwhile.
// OpenSSL's own exit handler would free its tables under the thread: about one run in five of
// such a program crashed on its way out. Twenty runs in a row must all end cleanly.
[[noreturn]] void exit_while_a_thread_loads_certificates() {
  client::sync::keep_tls_tables_until_exit();
  static std::atomic<int> rounds{0};
  std::thread([] {
    for (;;) {
      if (SSL_CTX* ctx = SSL_CTX_new(TLS_client_method())) {
        SSL_CTX_set_default_verify_paths(ctx);
        SSL_CTX_free(ctx);
      }
      rounds.fetch_add(1);
    }
  }).detach();
  while (rounds.load() < 2) std::this_thread::yield();
  std::exit(0);
}

TEST(TlsLifetimeDeathTest, ProgramEndsCleanlyWhileAThreadLoadsCertificates) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int run = 0; run < 20; ++run) {
    EXPECT_EXIT(exit_while_a_thread_loads_certificates(), ::testing::ExitedWithCode(0), "") << "run " << run;
  }
}

}  // namespace
