#pragma once
// What the library commands' tests share: a library in memory that records what it was asked, and
// a fixture holding it with a session, a world and hooks that record what the application was
// asked to do. Their bodies are in document_actions_library_support.cpp.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/document_actions/library_glue.hpp"
#include "client/tests/document_actions_support.hpp"

namespace document_actions_library_test {

namespace lib = shared::library;
using client::document_actions::Bytes;

// A library in memory that records what it was asked.
struct FakeLibrary : client::document_actions::LibraryPort {
  lib::UserLibraryManifest m = lib::UserLibraryManifest::new_("local_default");
  std::vector<std::string> calls;
  std::uint64_t busy = 0;
  bool dirty = false;
  std::string key = "local_default";

  const lib::UserLibraryManifest& manifest() const override;
  lib::UserLibraryManifest& manifest_mut() override;
  std::uint64_t in_flight() const override;
  bool switch_user(const std::optional<std::string>& account) override;
  void note_opened(const std::string& p) override;
  void add_file_async(const std::string& p) override;
  void import_zip_async(const std::string& p) override;
  void resync_all() override;
  void resync(std::string_view id) override;
  std::string link_folder(const std::string& p) override;
  std::optional<lib::FolderTreeNode> folder(std::string_view path) const override;
  std::optional<std::string> create_library(std::string_view name) override;
  std::string create_setlist(std::string_view name) override;
  bool edit_setlist(std::string_view id, const std::function<void(lib::SetlistRecord&)>& edit) override;
  void delete_setlist(std::string_view id) override;
  bool replace_score(const lib::ScoreRecord& r) override;
  base::Result<void> reset_sample_scores() override;
  base::Result<void> seed_samples_if_new() override;
  void inspect_tspak_async(const std::string& p) override;
  void inspect_forscore_async(const std::string& p) override;
  void discard_forscore(const std::string& p) override;
  base::Result<Bytes> export_csv(const std::vector<lib::ScoreRecord>& r) override;
  base::Result<Bytes> export_setlist_4ss(const lib::SetlistRecord& s) override;
  bool is_forscore_candidate(const document_actions_test::fs::path& p) const override;
  document_actions_test::fs::path imports_dir() const override;
};

lib::ScoreRecord score(std::string id, std::string path, bool missing = false);

struct Fixture {
  document_actions_test::Scratch t;
  FakeLibrary library;
  client::document_actions::LibraryRuntime r;
  client::document_actions::DocumentSession s;
  client::document_actions::DocumentWorld w;
  client::document_actions::LibraryHooks hooks;
  document_actions_test::QueueDialogs dialogs;
  std::vector<std::string> done;  // what the application was asked to do
  Fixture();
  ~Fixture();
  void apply(const client::document_actions::LibraryAction& a);
  std::string toast_text() const;
  const lib::SetlistRecord& setlist() const;
  std::vector<std::string> order() const;
};

}  // namespace document_actions_library_test
