#pragma once
// The fixture the library archive's tests share: a temporary folder per test, a sample library
// whose PDFs and annotations are held in memory, and ZIPs written by Python's zipfile. Its
// functions are defined in archives_tspak_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "client/src/archives/tspak.hpp"
#include "shared/src/library/manifest.hpp"

namespace archives_tspak_test {

using namespace client::archives;
namespace lib = shared::library;
namespace fs = std::filesystem;

class TspakTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }
  static std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }
  static std::string read(const fs::path& p);
  void write(const fs::path& p, std::string_view content);

  // A score whose "file" is held in `files` by path.
  lib::ScoreRecord score(std::string id, std::string path, std::string title);

  ReadPdf reader();
  ReadAnnotations sidecars();

  // A library of four scores: two with the same content, one missing, one in a tracked folder;
  // one setlist over all four.
  lib::UserLibraryManifest sample_library();

  TspakExportResult export_to(const lib::UserLibraryManifest& m, const fs::path& target, bool annotations);

  using Entries = std::vector<std::tuple<std::string, std::string, bool>>;
  // Builds ZIPs with Python's zipfile, in one run: each from (name, content, deflate) triples.
  std::vector<fs::path> python_zips(const std::vector<std::pair<std::string, Entries>>& archives);
  fs::path python_zip(const std::string& name, const Entries& entries);

  fs::path root;
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> notes;
};

std::string hash_of(std::string_view s);

}  // namespace archives_tspak_test
