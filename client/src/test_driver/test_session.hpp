#pragma once
// A scripted test run's own folder, so that it never touches the user's settings or session:
// "brimwold_tests/<run id>/<thread>-<uuid>" in the temporary folder, private to this user, holding
// the settings file "history.json" and the credential folder. Making one switches the process to
// test-safe servers for good. The folder goes with the last reference, except while a failure
// unwinds, when it is kept for inspection.
#include <filesystem>
#include <memory>
#include <string>

#include "base/src/result.hpp"

namespace client::test_driver {

class TestSession {
 public:
  static base::Result<std::shared_ptr<TestSession>> create();
  // As create(); a folder that cannot be made ends the process with the sentence (a test run must
  // not fall back to the user's folders).
  static std::shared_ptr<TestSession> new_();
  ~TestSession();
  TestSession(const TestSession&) = delete;
  TestSession& operator=(const TestSession&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  // The credential folder, made when missing.
  std::filesystem::path credential_dir() const;

 private:
  explicit TestSession(std::filesystem::path dir) : dir_(std::move(dir)) {}
  std::filesystem::path dir_;
};

// The thread part of a session folder: the name with every character other than an ASCII letter,
// digit, "_" or "-" made "_", at most 80 characters; "unnamed" without a name.
std::string thread_part(const std::string& name);

}  // namespace client::test_driver
