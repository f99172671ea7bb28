#include "client/src/test_driver/test_session.hpp"

#include <stdlib.h>

#include <string>

namespace client::test_driver {

std::shared_ptr<TestSession> TestSession::new_() {
  std::string templ = (std::filesystem::temp_directory_path() / "tessaline-session-XXXXXX").string();
  const char* made = ::mkdtemp(templ.data());
  std::filesystem::path dir = made ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
  std::error_code ec;
  std::filesystem::create_directories(dir / "credentials", ec);
  return std::shared_ptr<TestSession>(new TestSession(dir));
}

TestSession::~TestSession() {
  std::error_code ec;
  if (dir_.filename().string().rfind("tessaline-session-", 0) == 0) std::filesystem::remove_all(dir_, ec);
}

}  // namespace client::test_driver
