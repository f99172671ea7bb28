#pragma once
// The client's face of the score library: it owns the current user's manifest, applies every
// change on the UI thread, hands slow work to the library worker and takes the answers back in
// poll, once per frame, which also decides when library.json is written.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/archives/forscore_import.hpp"
#include "client/src/archives/tspak_results.hpp"
#include "client/src/library/pdf_text.hpp"
#include "client/src/library/samples.hpp"
#include "client/src/library/storage.hpp"
#include "shared/src/library/folder_tree.hpp"
#include "shared/src/library/manifest.hpp"
#include "shared/src/library/metadata.hpp"
#include "shared/src/platform/platform.hpp"

namespace client::library {

class SyncController;

// Answers for the forScore import dialog: an error sentence, or the inspected collection, or
// what the import added.
struct ForscoreEvent {
  enum class Kind : uint8_t { Inspected, Imported };
  Kind kind = Kind::Inspected;
  std::string source_path;  // the inspected source; empty for Imported
  std::string error;
  std::optional<archives::ForscoreCollectionManifest> collection;
  std::optional<archives::ForscoreImportResult> imported;
  bool operator==(const ForscoreEvent&) const = default;
};

// Answers for the library-archive dialogs: an error sentence, or what the export wrote, what the
// preview found, or what the import added.
struct TspakEvent {
  enum class Kind : uint8_t { Exported, Inspected, Imported };
  Kind kind = Kind::Exported;
  std::string path;  // the target of an export, the archive inspected or imported
  std::string error;
  std::optional<archives::TspakExportResult> exported;
  std::optional<archives::TspakPreview> preview;
  std::optional<archives::TspakImportResult> imported;
  bool operator==(const TspakEvent&) const = default;
};

struct PollReport {
  std::vector<std::string> added;     // score ids added
  std::vector<std::string> resynced;  // tracked folders whose scan was applied
  std::vector<std::string> errors;    // sentences for the user
  std::vector<ForscoreEvent> forscore;
  std::vector<TspakEvent> tspak;
  uint64_t duplicates = 0;  // files not added: the library already held that content
  bool is_empty() const {
    return added.empty() && resynced.empty() && errors.empty() && forscore.empty() && tspak.empty() && duplicates == 0;
  }
  bool operator==(const PollReport&) const = default;
};

struct ManagerServices {
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  Clock now = [] { return std::chrono::steady_clock::now(); };
  std::function<void()> wake;                       // asks the window for a frame (from the worker thread)
  lib::FirstPageText first_page = first_page_text;  // first-page text of a PDF, for metadata inference
  // The sample scores to offer; none: the built-in ones, read on first use.
  std::optional<std::vector<EmbeddedSample>> samples;
  // Written into the header of the library archives this program exports.
  std::string app_version = std::string(shared::platform::kClientVersion);
};

class LibraryManager {
 public:
  // Defined in manager_jobs.cpp, where the worker is complete.
  LibraryManager(LibraryManager&&) noexcept;
  LibraryManager& operator=(LibraryManager&&) noexcept;
  ~LibraryManager();

  static LibraryManager open(std::filesystem::path root, const std::optional<std::string>& account,
                             std::optional<std::string> profile, ManagerServices services = {});

  const lib::UserLibraryManifest& manifest() const { return manifest_; }
  lib::UserLibraryManifest& manifest_mut() {
    dirty_ = true;
    return manifest_;
  }
  const LibraryStorage& storage() const { return storage_; }
  bool dirty() const { return dirty_; }
  // How many times the manifest was changed since the library opened: what the screens' kept
  // views follow.
  uint64_t revision() const { return dirty_.changes; }
  uint64_t in_flight() const;

  bool switch_user(const std::optional<std::string>& account);
  PollReport poll();
  // Writes library.json now when it has unsaved changes (poll waits a second between writes);
  // for the end of the program.
  base::Result<void> save_if_dirty();

  void note_opened(const std::string& path);
  void note_annotations_saved(const std::string& sidecar_path);
  // With `inspector_base`, the copy the inspector started from, only the details the user edited
  // are merged into the stored record, so changes made meanwhile in the background (a rescan,
  // an opening, a confirmation) stay. Rating and difficulty are limited to 5.
  bool replace_score(const lib::ScoreRecord& edited, const lib::ScoreRecord* inspector_base = nullptr);
  std::optional<std::string> create_library(std::string_view name);
  std::string create_setlist(std::string_view name);
  bool edit_setlist(std::string_view id, const std::function<void(lib::SetlistRecord&)>& edit);
  void delete_setlist(std::string_view id);
  std::string link_folder(const std::string& path);
  void resync(std::string_view root_id);
  void resync_all();
  std::optional<lib::FolderTreeNode> folder(std::string_view path) const;
  void add_file_async(const std::string& path, std::optional<std::string> virtual_folder);
  void import_zip_async(const std::string& zip_path);
  // The folder a forScore source is unpacked into: the same source always maps to the same one.
  std::filesystem::path forscore_staging_dir(const std::string& source) const;
  // Inspects on the worker into the source's fresh staging folder; the collection comes back in
  // a later poll.
  void inspect_forscore_async(const std::string& source);
  // Writes the collection's PDFs on the worker (into options.destination, by default the imports
  // folder's "forscore"), then a later poll adds them to the library and saves it.
  // `source`: what was inspected, whose unpacked folder the job removes when it is done.
  void import_forscore_async(archives::ForscoreCollectionManifest collection, archives::ForscoreImportOptions options,
                             const std::string& source = {});
  void discard_forscore(const std::string& source);
  // The archive is written on the worker from a copy of the library as it is now.
  void export_tspak_async(const std::string& target, bool include_annotations);
  void inspect_tspak_async(const std::string& archive);
  // New PDFs are staged on the worker into imports/tspak; the records are merged by poll.
  void import_tspak_async(const std::string& archive, archives::ConflictPolicy policy);
  base::Result<void> seed_samples_if_new();
  base::Result<std::vector<std::filesystem::path>> reset_sample_scores();

 private:
  LibraryManager(LibraryStorage storage, lib::UserLibraryManifest m, std::optional<std::string> profile,
                 ManagerServices services);
  // Hands a job to the worker, started on first use (library/worker.hpp); called in
  // manager_jobs.cpp alone, where the jobs are complete.
  template <class J>
  void submit(J job);
  base::Result<std::vector<PlacedSample>> write_samples();
  base::Result<void> save_now();

  // The worker, with its jobs, held behind a pointer.
  std::unique_ptr<SyncController> sync_;
  LibraryStorage storage_;
  lib::UserLibraryManifest manifest_;
  std::optional<std::string> profile_;
  std::optional<std::chrono::steady_clock::time_point> last_save_;
  ManagerServices services_;
  // Whether the manifest has changes not yet written; every change (each `= true`) is counted.
  struct ChangeMark {
    bool unsaved = false;
    uint64_t changes = 0;
    ChangeMark& operator=(bool changed) {
      unsaved = changed;
      if (changed) ++changes;
      return *this;
    }
    operator bool() const { return unsaved; }
  };
  ChangeMark dirty_;
  bool keep_file_ = false;                   // an unreadable library.json that could not be moved aside
  std::vector<std::string> pending_errors_;  // reported by the next poll
  std::vector<ForscoreEvent> pending_forscore_;
  std::vector<TspakEvent> pending_tspak_;
  // Libraries of earlier users whose save failed at a change of user: kept in memory, still
  // dirty, written again by poll and taken back when that user returns.
  std::vector<lib::UserLibraryManifest> unsaved_;
  std::optional<std::chrono::steady_clock::time_point> last_unsaved_try_;
};

// The two edits the application makes through edit_setlist: appending a score (no bookmark,
// custom title or notes; its sequence is the number of entries before it) and removing the
// first entry of a score, which renumbers the rest.
std::function<void(lib::SetlistRecord&)> append_score_edit(std::string score_id);
std::function<void(lib::SetlistRecord&)> remove_score_edit(std::string score_id);

// The ZIP's stem as one path component that cannot leave the imports folder.
std::string import_folder_name(const std::string& zip_path);

}  // namespace client::library
