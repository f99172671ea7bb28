/*
 * Makes, hands out and removes the folder of one test session. create() settles the run id, builds
 * the nested path and makes its three levels; new_() wraps it and exits with code 2 on failure.
 * The path kept in dir_ then serves credential_dir() and the destructor, which deletes the whole
 * tree.
 */
#include "client/src/test_driver/test_session.hpp"

#include <openssl/rand.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

#include <fmt/format.h>

#include "client/src/api/conventions.hpp"
#include "client/src/test_driver/cross_config.hpp"

namespace client::test_driver {

namespace fs = std::filesystem;

namespace {

std::string uuid_v4() {
  unsigned char b[16] = {};
  if (RAND_bytes(b, sizeof b) != 1) return fmt::format("{}-{}", ::getpid(), static_cast<const void*>(b));
  // The top four bits of b[6] become the version, 4, and the top two of b[8] the variant, binary
  // 10: 0xAB turns into 0x4B, 0xFF into 0xBF.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  return fmt::format(
      "{:02x}{:02x}{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}-{:02x}{:02x}{:02x}{:02x}{:02x}{:02x}", b[0],
      b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

std::string current_thread_name() {
  char name[32] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) return {};
  return name;
}

}  // namespace

std::string thread_part(const std::string& name) {
  if (name.empty()) return "unnamed";
  std::string out;
  // Works byte by byte, so a letter that takes two bytes in UTF-8 becomes two underscores;
  // "io::read 1" gives "io__read_1".
  for (char c : name) {
    const bool keep =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    out += keep ? c : '_';
    if (out.size() == 80) break;
  }
  return out;
}

base::Result<std::shared_ptr<TestSession>> TestSession::create() {
  api::set_no_default_servers();
  std::string run_id = fmt::format("adhoc-{}", ::getpid());
  // A value of nothing but white space counts as unset and leaves the "adhoc-" id with the process
  // id.
  if (auto v = process_env("ZORV_TEST_RUN_ID"); v && v->find_first_not_of(" \t\n\v\f\r") != std::string::npos)
    run_id = *v;
  std::error_code ec;
  const fs::path tests = fs::temp_directory_path(ec) / "brimwold_tests";
  // The run id comes from the environment: it names one folder inside, never a path.
  if (run_id.find('/') != std::string::npos || run_id == "." || run_id == "..") run_id = thread_part(run_id);
  const fs::path dir = tests / run_id / (thread_part(current_thread_name()) + "-" + uuid_v4());
  // Outermost first, so that each folder's parent is there before it. The error names the full
  // path whichever level failed.
  for (const fs::path& p : {tests, tests / run_id, dir}) {
    auto made = private_folder(p);
    if (!made) return base::err(fmt::format("cannot create test session dir {}: {}", dir.string(), made.error()));
  }
  // The constructor is private, which std::make_shared could not reach.
  return std::shared_ptr<TestSession>(new TestSession(dir));
}

std::shared_ptr<TestSession> TestSession::new_() {
  auto s = create();
  if (!s) {
    std::fprintf(stderr, "[test-session] %s\n", s.error().c_str());
    std::exit(2);
  }
  return *s;
}

fs::path TestSession::credential_dir() const {
  (void)private_folder(dir_ / "credentials");
  return dir_ / "credentials";
}

TestSession::~TestSession() {
  if (std::uncaught_exceptions() > 0) {
    std::fprintf(stderr, "[test-session] kept for inspection: %s\n", dir_.c_str());
    return;
  }
  // The error_code overload reports a failed removal without throwing, which a destructor must not
  // do.
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

}  // namespace client::test_driver
