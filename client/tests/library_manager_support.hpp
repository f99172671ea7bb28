#pragma once
// What the library manager's tests share: a fresh library root for each test, the manager opened
// on it with a clock the test sets, and the worker's answers drained; the fixture's bodies are in
// library_manager_support.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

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

// What the tests check of a sidecar's bytes, decoded in library_manager_support.cpp: whether they
// decoded and else why, the PDF the state carries and its number of text notes.
struct SidecarSummary {
  bool decoded = false;
  std::string error;
  std::optional<std::vector<std::uint8_t>> embedded_pdf;
  std::size_t texts = 0;
  explicit operator bool() const { return decoded; }
};
SidecarSummary read_sidecar(std::span<const std::uint8_t> bytes);

}  // namespace client::library::testing
