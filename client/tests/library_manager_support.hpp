#pragma once
// What the library manager's tests share: a fresh library root for each test, the manager opened
// on it with a clock the test sets, and the worker's answers drained; the fixture's bodies are in
// library_manager_support.cpp, compiled once for the tests.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "client/src/library/manager.hpp"

namespace client::library::testing {

class LibraryManagerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  LibraryManager open();

  // Polls until the worker has answered every job (bounded: a stuck worker fails the test).
  PollReport drain(LibraryManager& m);

  void write(const std::filesystem::path& p, const std::string& content);
  std::string pdf(const std::string& tag);
  std::filesystem::path manifest_file();

  std::filesystem::path root;
  ManagerServices services;
  std::chrono::steady_clock::time_point clock{};
};

}  // namespace client::library::testing
