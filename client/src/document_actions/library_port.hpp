#pragma once
// The library commands over the application's LibraryManager.
#include "client/src/document_actions/library_glue.hpp"
#include "client/src/library/manager.hpp"

#include <string>
#include <utility>
#include <vector>

namespace client::document_actions {

// The archive and forScore importers and the forScore exports are not in this library yet: those
// calls answer with a sentence saying so.
class ManagerPort final : public LibraryPort {
 public:
  explicit ManagerPort(library::LibraryManager& manager) : m_(manager) {}
  const lib::UserLibraryManifest& manifest() const override { return m_.manifest(); }
  lib::UserLibraryManifest& manifest_mut() override { return m_.manifest_mut(); }
  std::uint64_t in_flight() const override { return m_.in_flight(); }
  bool switch_user(const std::optional<std::string>& account) override { return m_.switch_user(account); }
  void note_opened(const std::string& path) override { m_.note_opened(path); }
  // A file's card reads the whole file on the library's thread: while `hold_adds` is set (before
  // the first screen is up) the files asked to be added wait, and `release_adds` hands them over.
  void add_file_async(const std::string& path) override {
    if (hold_adds)
      held_.push_back(path);
    else
      m_.add_file_async(path, std::nullopt);
  }
  void release_adds() {
    hold_adds = false;
    for (const std::string& path : std::exchange(held_, {})) m_.add_file_async(path, std::nullopt);
  }
  const std::vector<std::string>& held_adds() const { return held_; }
  bool hold_adds = false;
  void import_zip_async(const std::string& path) override { m_.import_zip_async(path); }
  void resync_all() override { m_.resync_all(); }
  void resync(std::string_view root_id) override { m_.resync(root_id); }
  std::string link_folder(const std::string& path) override { return m_.link_folder(path); }
  std::optional<lib::FolderTreeNode> folder(std::string_view path) const override { return m_.folder(path); }
  std::optional<std::string> create_library(std::string_view name) override { return m_.create_library(name); }
  std::string create_setlist(std::string_view name) override { return m_.create_setlist(name); }
  bool edit_setlist(std::string_view id, const std::function<void(lib::SetlistRecord&)>& edit) override {
    return m_.edit_setlist(id, edit);
  }
  void delete_setlist(std::string_view id) override { m_.delete_setlist(id); }
  bool replace_score(const lib::ScoreRecord& record) override { return m_.replace_score(record); }
  base::Result<void> reset_sample_scores() override;
  base::Result<void> seed_samples_if_new() override { return m_.seed_samples_if_new(); }
  void inspect_tspak_async(const std::string& path) override;
  void inspect_forscore_async(const std::string& path) override;
  void discard_forscore(const std::string& source) override { m_.discard_forscore(source); }
  base::Result<Bytes> export_csv(const std::vector<lib::ScoreRecord>& records) override;
  base::Result<Bytes> export_setlist_4ss(const lib::SetlistRecord& setlist) override;
  bool is_forscore_candidate(const fs::path& path) const override;
  fs::path imports_dir() const override;

 private:
  library::LibraryManager& m_;
  std::vector<std::string> held_;
};

}  // namespace client::document_actions
