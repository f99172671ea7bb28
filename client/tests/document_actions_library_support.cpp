/*
 * Stands in for the user library with an in-memory manifest and a call log, and builds the world
 * the library tests act in. The fixture fills the manifest, then ties the runtime, the dialogs and
 * the hooks together so that actions run without an application. What an action does shows up as a
 * change to the manifest, a line in the library's calls or a line in the fixture's done list, each
 * in the order it happened. The methods named async only log their path, so no result follows by
 * itself.
 */
#include "client/tests/document_actions_library_support.hpp"

#include <algorithm>
#include <functional>

#include "client/src/document_actions/favorites_sync.hpp"

namespace document_actions_library_test {

using namespace client::document_actions;
using namespace document_actions_test;

const lib::UserLibraryManifest& FakeLibrary::manifest() const {
  return m;
}

// Handing out the reference already marks the library dirty, whether or not the caller changes
// anything; reads should go through manifest().
lib::UserLibraryManifest& FakeLibrary::manifest_mut() {
  dirty = true;
  return m;
}

std::uint64_t FakeLibrary::in_flight() const {
  return busy;
}

// The prefix keeps an account's key apart from local_default, the key used without an account. An
// unchanged key returns false before anything is logged.
bool FakeLibrary::switch_user(const std::optional<std::string>& account) {
  std::string k = account ? "user:" + lowercase(*account) : "local_default";
  if (k == key) return false;
  key = k;
  calls.push_back("switch " + k);
  return true;
}

void FakeLibrary::note_opened(const std::string& p) {
  calls.push_back("opened " + p);
}

void FakeLibrary::add_file_async(const std::string& p) {
  calls.push_back("add " + p);
}

void FakeLibrary::import_zip_async(const std::string& p) {
  calls.push_back("zip " + p);
}

void FakeLibrary::resync_all() {
  calls.push_back("resync all");
}

void FakeLibrary::resync(std::string_view id) {
  calls.push_back("resync " + std::string(id));
}

std::string FakeLibrary::link_folder(const std::string& p) {
  calls.push_back("link " + p);
  return "r2";
}

// Knows a single folder, whose score ids match the first two records of the fixture; any other
// path gives nothing.
std::optional<lib::FolderTreeNode> FakeLibrary::folder(std::string_view path) const {
  if (path != "Etudes") return std::nullopt;
  lib::FolderTreeNode n;
  n.id = "virtual:Etudes";
  n.name = n.path = "Etudes";
  n.score_ids = {"s1", "s2"};
  n.score_count = 2;
  return n;
}

std::optional<std::string> FakeLibrary::create_library(std::string_view name) {
  calls.push_back("library " + std::string(name));
  return "lib-1";
}

// Returns a fixed id without adding a record, so edit_setlist finds no set-new unless the test
// puts one in the manifest.
std::string FakeLibrary::create_setlist(std::string_view name) {
  calls.push_back("setlist " + std::string(name));
  return "set-new";
}

// The fake's clock stands still at one time, which the setlists it edits carry.
bool FakeLibrary::edit_setlist(std::string_view id, const std::function<void(lib::SetlistRecord&)>& edit) {
  // The time is stamped after the edit and so overrides any value the edit set. An unknown id
  // returns false and leaves dirty alone.
  for (auto& list : m.setlists)
    if (list.id == id) {
      edit(list);
      list.updated_at = 1700000000;
      dirty = true;
      return true;
    }
  return false;
}

void FakeLibrary::delete_setlist(std::string_view id) {
  calls.push_back("delete setlist " + std::string(id));
  // The call is logged even for an unknown id, but dirty is set only when a record was really
  // removed.
  if (std::erase_if(m.setlists, [&](const lib::SetlistRecord& l) { return l.id == id; })) dirty = true;
}

// Reports success without touching the manifest, so tests check the logged id and not the stored
// record.
bool FakeLibrary::replace_score(const lib::ScoreRecord& r) {
  calls.push_back("replace " + r.id);
  return true;
}

base::Result<void> FakeLibrary::reset_sample_scores() {
  calls.push_back("reset samples");
  return base::ok();
}

base::Result<void> FakeLibrary::seed_samples_if_new() {
  calls.push_back("seed");
  return base::ok();
}

void FakeLibrary::inspect_tspak_async(const std::string& p) { calls.push_back("tspak " + p); }

void FakeLibrary::inspect_forscore_async(const std::string& p) { calls.push_back("forscore " + p); }

void FakeLibrary::discard_forscore(const std::string& p) {
  calls.push_back("discard " + p);
}

base::Result<Bytes> FakeLibrary::export_csv(const std::vector<lib::ScoreRecord>& r) {
  // Logs the first score only; at() throws on an empty list, so an export without scores cannot
  // pass unnoticed.
  calls.push_back("csv " + r.at(0).id);
  return Bytes{'i', 'd'};
}

// Fails every time, after logging, to take callers down their error path.
base::Result<Bytes> FakeLibrary::export_setlist_4ss(const lib::SetlistRecord& s) {
  calls.push_back("4ss " + s.id);
  return base::err("a score file is missing");
}

bool FakeLibrary::is_forscore_candidate(const fs::path& p) const {
  return p.extension() == ".4sc";
}

fs::path FakeLibrary::imports_dir() const { return "/imports"; }

lib::ScoreRecord score(std::string id, std::string path, bool missing) {
  lib::ScoreRecord r;
  r.id = std::move(id);
  r.file_path = std::move(path);
  // Reads the record's id, since the parameter was moved from two lines earlier.
  r.title = r.id;
  r.missing = missing;
  return r;
}

// The world and the hooks keep pointers to this object's own members, so a fixture has to stay
// where it was built.
Fixture::Fixture() {
  w.library = &r;
  write_bytes(t / "a.pdf", etude());
  write_bytes(t / "b.pdf", etude());
  library.m.scores = {score("s1", (t / "a.pdf").string()), score("s2", (t / "b.pdf").string()),
                      score("gone", (t / "gone.pdf").string(), true)};
  library.m.scores[0].rating = 7;
  lib::SetlistRecord list;
  list.id = "set1";
  list.name = "Recital/Spring";
  // s1 appears twice, so a test can tell an edit by position from an edit by score id. order()
  // gives s1:0, s2:1, s1:2 at the start.
  list.items = {{"s1", {}, {}, {}, 0}, {"s2", {}, {}, {}, 1}, {"s1", {}, {}, {}, 2}};
  library.m.setlists = {list};
  lib::WatchedDirectoryRoot root;
  root.id = "r1";
  library.m.watched_roots = {root};
  w.dialogs = &dialogs;
  hooks.open_file = [this](const fs::path& p) { done.push_back("open " + p.filename().string()); };
  hooks.host_if_armed = [this](const fs::path& p) { done.push_back("host? " + p.filename().string()); };
  hooks.request_split = [this] { done.push_back("split"); };
  hooks.join_room = [this](const std::string& c) { done.push_back("join " + c); };
  hooks.search_rooms = [this](const std::string& q) { done.push_back("search " + q); };
  hooks.save_room_info = [this](const std::string& c, const client::api::RoomInfo& i) {
    done.push_back("room info " + c + " " + i.title);
  };
  hooks.show_person = [this](const std::string& u) { done.push_back("person " + u); };
  hooks.pick_open_path = [this]() -> std::optional<fs::path> { return t / "b.pdf"; };
  // Ignores the filter it is given and returns three kinds of file, two with capitals in the
  // extension, so the caller has to sort them itself.
  hooks.pick_many = [this](const std::string&, const std::vector<std::string>&) {
    return std::vector<fs::path>{t / "A.PDF", t / "b.Zip", t / "c.txt"};
  };
  hooks.pick_folder = [this]() -> std::optional<fs::path> { return t / "folder"; };
  // What the application's members do with what the actions hand on, without an application.
  hooks.begin_library_import = [this](const fs::path& p) { begin_library_import(r, library, s, p); };
  hooks.begin_forscore_import = [this](const fs::path& p) { begin_forscore_import(r, library, s, p); };
  hooks.save_export = [this](const std::string& name, const std::string& filter, const std::string& ext,
                             std::span<const std::uint8_t> bytes) { save_export(s, w, name, filter, ext, bytes); };
  hooks.start_playback = [this](std::optional<lib::SetlistPlayback> playback) {
    start_playback(r, s, hooks, std::move(playback));
  };
}

Fixture::~Fixture() = default;

void Fixture::apply(const LibraryAction& a) {
  apply_library_action(r, library, s, w, hooks, a);
}

std::string Fixture::toast_text() const {
  return s.toast ? s.toast->text : "";
}

const lib::SetlistRecord& Fixture::setlist() const {
  return library.m.setlists.at(0);
}

// Lists items as they are stored, not sorted by sequence, so a move that forgets to renumber shows
// up.
std::vector<std::string> Fixture::order() const {
  std::vector<std::string> out;
  for (const auto& i : setlist().items) out.push_back(i.score_id + ":" + std::to_string(i.sequence));
  return out;
}

}  // namespace document_actions_library_test
