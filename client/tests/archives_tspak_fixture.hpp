#pragma once
// The fixture the library archive's tests share: a temporary folder per test, a sample library
// whose PDFs and annotations are held in memory, and ZIPs written by Python's zipfile.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "client/src/archives/tspak.hpp"
#include "shared/src/library/identity.hpp"
#include "shared/src/library/manifest.hpp"

#include "client/tests/archives_test_support.hpp"

namespace archives_tspak_test {

using namespace client::archives;
namespace lib = shared::library;
namespace fs = std::filesystem;

class TspakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(::testing::TempDir()) / ("tspak_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }

  static Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }
  static std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void write(const fs::path& p, std::string_view content) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }

  // A score whose "file" is held in `files` by path.
  lib::ScoreRecord score(std::string id, std::string path, std::string title) {
    lib::ScoreRecord r = lib::ScoreRecord::new_(std::move(id), std::move(path), "");
    r.title = std::move(title);
    return r;
  }

  ReadPdf reader() {
    return [this](const lib::ScoreRecord& r) -> std::optional<Bytes> {
      auto it = files.find(r.file_path);
      if (it == files.end()) return std::nullopt;
      return bytes(it->second);
    };
  }
  ReadAnnotations sidecars() {
    return [this](const lib::ScoreRecord& r, const std::string&) -> std::optional<Bytes> {
      auto it = notes.find(r.file_path);
      if (it == notes.end()) return std::nullopt;
      return bytes(it->second);
    };
  }

  // A library of four scores: two with the same content, one missing, one in a tracked folder;
  // one setlist over all four.
  lib::UserLibraryManifest sample_library() {
    auto m = lib::UserLibraryManifest::new_("user1");
    m.watched_roots.push_back(lib::WatchedDirectoryRoot{"root_1", "/music", "Guitar", true, false, {}, 1});
    auto a = score("score_a", "/x/My:Song?.pdf", "My Song");
    auto b = score("score_b", "/y/Copy.pdf", "Copy of My Song");
    auto c = score("score_c", "/z/Gone.pdf", "Gone");
    c.missing = true;
    auto d = score("score_d", "/music/Etudes/Book1/No3.pdf", "No. 3");
    d.root_id = "root_1";
    d.relative_path = "Etudes/Book1/No3.pdf";
    m.scores = {a, b, c, d};
    lib::SetlistRecord s{"set_1", "Concert", std::nullopt, {}, 100, 200};
    for (std::string id : {"score_c", "score_a", "score_d", "score_b"})
      s.items.push_back(lib::SetlistItem{id, std::nullopt, std::nullopt, std::nullopt, s.items.size()});
    m.setlists = {s};
    files = {{"/x/My:Song?.pdf", "%PDF-1.4 song"}, {"/y/Copy.pdf", "%PDF-1.4 song"},
             {"/music/Etudes/Book1/No3.pdf", "%PDF-1.4 etude"}};
    notes = {{"/x/My:Song?.pdf", "song notes"}, {"/y/Copy.pdf", "copy notes"}};
    return m;
  }

  TspakExportResult export_to(const lib::UserLibraryManifest& m, const fs::path& target, bool annotations) {
    TspakExportOptions o;
    o.app_version = "1.2.3";
    o.created_at = 1'700'000'000;
    o.include_annotations = annotations;
    auto r = export_library_to_path(m, target, o, reader(), sidecars());
    EXPECT_TRUE(r) << (r ? "" : r.error());
    return r ? *r : TspakExportResult{};
  }

  using Entries = std::vector<std::tuple<std::string, std::string, bool>>;
  // Builds ZIPs with Python's zipfile, in one run: each from (name, content, deflate) triples.
  std::vector<fs::path> python_zips(const std::vector<std::pair<std::string, Entries>>& archives) {
    std::vector<archives_test::ZipArchive> zips;
    std::vector<fs::path> out;
    for (const auto& [name, entries] : archives) {
      out.push_back(root / name);
      zips.push_back({out.back(), {}});
      for (const auto& [n, c, d] : entries) zips.back().entries.push_back({n, c, d});
    }
    archives_test::python_zips(zips);
    return out;
  }
  fs::path python_zip(const std::string& name, const Entries& entries) { return python_zips({{name, entries}})[0]; }

  fs::path root;
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> notes;
};

inline std::string hash_of(std::string_view s) { return lib::sha256_hex(s); }

}  // namespace archives_tspak_test
