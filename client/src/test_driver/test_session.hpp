#pragma once
// A scripted test run's own folder, so that it never touches the user's settings or session.
#include <filesystem>
#include <memory>

namespace client::test_driver {

class TestSession {
 public:
  // A fresh folder in the system's temporary folder.
  static std::shared_ptr<TestSession> new_();
  ~TestSession();
  TestSession(const TestSession&) = delete;
  TestSession& operator=(const TestSession&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  // Where the session's credential file lives.
  std::filesystem::path credential_dir() const { return dir_ / "credentials"; }

 private:
  explicit TestSession(std::filesystem::path dir) : dir_(std::move(dir)) {}
  std::filesystem::path dir_;
};

}  // namespace client::test_driver
