/*
 * Carries the library's work between the port, the runtime record and the hooks: switching users,
 * rescanning tracked folders, routing files to importers, saving exports and starting playback.
 * The functions keep no state of their own; what must last between calls, such as the dialogs, the
 * owed rescan and the playback, lives in LibraryRuntime. Imports are only begun here: the dialog's
 * state is set first, then the port inspects the source asynchronously. A user switch leaves a
 * rescan owed, which rescan_if_due picks up on the dashboard.
 */
#include "client/src/document_actions/library_glue.hpp"

#include "client/src/document_actions/library_dispatch.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <thread>

#include "base/src/percent.hpp"
#include "base/src/utf8.hpp"
#include "client/src/ui/chrome/launch.hpp"
#include "client/src/document_actions/save.hpp"
#include "client/src/document_actions/session.hpp"
#include "shared/src/library/operations.hpp"

namespace client::document_actions {

namespace library_steps {

// Gives the extension without its dot, in lower case: "Song.PDF" gives "pdf", and a name without
// an extension gives an empty string. Only A to Z are folded; other bytes stay as they are.
std::string lower_ext(const fs::path& p) {
  std::string e = p.extension().string();
  if (!e.empty()) e.erase(0, 1);
  for (char& c : e)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return e;
}

// Compares the spelling only, without touching the disk: "/a/../b.pdf" equals "/b.pdf", but a
// symbolic link and its target differ.
bool same_path(const std::string& a, const fs::path& b) {
  return fs::path(a).lexically_normal() == b.lexically_normal();
}

std::optional<fs::path> take_queued(std::optional<fs::path>& queued) {
  auto p = std::move(queued);
  // A moved-from optional still counts as holding a value, so without the reset the same path
  // would be taken again by the next call.
  queued.reset();
  return p;
}

}  // namespace library_steps

std::optional<fs::path> take_preset_save(const DocumentWorld& world) {
  return world.library ? library_steps::take_queued(world.library->preset_save_path) : std::nullopt;
}

using namespace library_steps;

namespace {

// The pointer leads into the manifest's own scores, so it must not be kept across a change to
// them. Null when no path matches.
const lib::ScoreRecord* record_for_path(const lib::UserLibraryManifest& m, const fs::path& p) {
  for (const auto& s : m.scores)
    if (same_path(s.file_path, p)) return &s;
  return nullptr;
}

void open_stop(LibraryRuntime& r, LibraryHooks& hooks, const lib::SetlistStop& stop) {
  if (hooks.open_file) hooks.open_file(stop.path);
  // Set after the open, so it stands whatever the hook did to it. A start page of 0 means no page
  // is asked for, and clears one left from an earlier stop.
  r.pending_page = stop.start_page > 0 ? std::optional<std::uint64_t>(stop.start_page) : std::nullopt;
}

}  // namespace

std::optional<std::string> profile_from_env(const char* value) {
  if (!value) return std::nullopt;
  std::string v(value);
  // Text that changes when invalid UTF-8 is replaced was not valid, and is refused rather than
  // used as an altered key.
  if (base::utf8_lossy(v) != v) return std::nullopt;
  return v;
}

// A failure is only reported on the error line, if there is one; the caller carries on without the
// starter scores.
void seed_if_new(LibraryRuntime& r, LibraryPort& library, const DocumentWorld& world) {
  if (!r.seeding_enabled) return;
  if (auto seeded = library.seed_samples_if_new(); !seeded && world.err_line)
    world.err_line(fmt::format("starter scores not seeded: {}", seeded.error()));
}

bool switch_library_user(LibraryRuntime& r, LibraryPort& library, const std::optional<std::string>& account,
                         const DocumentWorld& world, const std::function<void()>& new_thumbnails) {
  // When the port reports no switch, nothing is reset, so open dialogs and playback survive a
  // repeated call.
  if (!library.switch_user(account)) return false;
  // A running forScore import reads its unpacked files and removes them itself; any other
  // dialog's are removed now.
  if (r.forscore_import &&
      !std::holds_alternative<::client::library::forscore_phase::Importing>(r.forscore_import->phase))
    library.discard_forscore(r.forscore_import->source.string());
  ::client::library::reset(r.ui);
  if (new_thumbnails) new_thumbnails();
  r.playback.reset();
  r.advance_requested = false;
  ::client::library::close_forscore(r.forscore_import);
  r.export_prompt.reset();
  r.tspak_import.reset();
  r.rescan_pending = true;
  seed_if_new(r, library, world);
  return true;
}

bool rescan_if_due(LibraryRuntime& r, LibraryPort& library, bool on_dashboard, bool focused, Clock::time_point now) {
  const bool gained = focused && !r.was_focused;
  const bool was_on_dashboard = r.was_on_dashboard;
  // Both flags are stored before any return, so the next frame compares with this one even when
  // nothing is rescanned.
  r.was_on_dashboard = on_dashboard;
  r.was_focused = focused;
  if (!on_dashboard) return false;
  bool due = r.rescan_pending || !was_on_dashboard;
  if (gained) {
    const auto since =
        r.last_rescan ? std::chrono::duration_cast<std::chrono::seconds>(now - *r.last_rescan).count() : 0;
    // `since` is in whole seconds, cut off: 4.9 s counts as 4 and is too soon, 5.0 s is due.
    // Without an earlier rescan, gaining focus is enough.
    if (!r.last_rescan || since > 4) due = true;
  }
  if (!due) return false;
  r.rescan_pending = false;
  if (library.manifest().watched_roots.empty() || library.in_flight() > 0) return false;
  // The time moves only when a resync really starts, so a call that ends above doesn't delay the
  // next one on focus.
  r.last_rescan = now;
  library.resync_all();
  return true;
}

void library_note_opened(LibraryPort& library, const fs::path& path) {
  const auto& m = library.manifest();
  if (record_for_path(m, path)) {
    library.note_opened(path.string());
    return;
  }
  // The extension is replaced on a copy: for "/m/a.pdf" the record of "/m/a.zorv" is looked up.
  // The file's own record goes first.
  const fs::path sidecar = fs::path(path).replace_extension(".zorv");
  if (record_for_path(m, sidecar)) {
    library.note_opened(sidecar.string());
    return;
  }
  std::error_code ec;
  // The error code overload keeps an unreadable path from throwing; such a path just isn't added.
  if (lower_ext(path) == "pdf" && fs::is_regular_file(path, ec)) library.add_file_async(path.string());
}

void show_in_file_manager(ui::chrome::Launcher& launcher, const fs::path& path) {
  // Every byte but the unreserved ones is escaped, so nothing in a name can end the argument's
  // quoted string.
  std::string uri = "file://";
  bool first = true;
  for (const auto& part : fs::absolute(path).lexically_normal()) {
    const std::string text = part.string();
    if (text == "/") continue;
    uri += "/" + base::percent_encode_unreserved(text);
    first = false;
  }
  if (first) uri += "/";
  auto shown = launcher.run({"gdbus", "call", "--session", "--dest", "org.freedesktop.FileManager1", "--object-path",
                             "/org/freedesktop/FileManager1", "--method", "org.freedesktop.FileManager1.ShowItems",
                             "['" + uri + "']", ""});
  if (shown) return;
  (void)launcher.start({"xdg-open", fs::absolute(path).parent_path().string()});
}

// The path is made absolute before the thread starts, so a later change of working directory can't
// alter it. The thread owns its path but only refers to the launcher.
void reveal_in_file_manager(ui::chrome::Launcher& launcher, const fs::path& path) {
  // The file manager's service may take a while to come up and answer: the window goes on at
  // once, and the question is asked on a thread of its own.
  std::thread([&launcher, path = fs::absolute(path)] { show_in_file_manager(launcher, path); }).detach();
}

bool route_library_file(LibraryPort& library, DocumentSession& s, LibraryHooks& hooks, const fs::path& path) {
  const std::string ext = lower_ext(path);
  if (ext == "tspak") {
    if (hooks.begin_library_import) hooks.begin_library_import(path);
    return true;
  }
  // Asked before the plain zip test, so a forScore candidate that ends in ".zip" goes to the
  // forScore importer.
  if (library.is_forscore_candidate(path)) {
    if (hooks.begin_forscore_import) hooks.begin_forscore_import(path);
    return true;
  }
  if (ext == "zip") {
    library.import_zip_async(path.string());
    toast(s, fmt::format("Adding {} to your library\u2026", base::utf8_lossy(path.filename().string())));
    return true;
  }
  return false;
}

void begin_library_import(LibraryRuntime& r, LibraryPort& library, DocumentSession& s, const fs::path& path) {
  namespace tp = ::client::library::tspak_phase;
  // Only a running import blocks a new one; a dialog in any other phase is replaced by the new
  // path.
  if (r.tspak_import && std::holds_alternative<tp::Importing>(r.tspak_import->phase)) {
    toast(s, "One library is still being imported. Try again when it has finished.");
    return;
  }
  r.tspak_import = ::client::library::TspakImportState{path, tp::Inspecting{}, archives::ConflictPolicy::KeepMine};
  library.inspect_tspak_async(path.string());
}

void begin_forscore_import(LibraryRuntime& r, LibraryPort& library, DocumentSession&, const fs::path& path) {
  // Its scores being staged right now, the last source's files stay for the import that reads them.
  if (r.forscore_import &&
      !std::holds_alternative<::client::library::forscore_phase::Importing>(r.forscore_import->phase))
    library.discard_forscore(r.forscore_import->source.string());
  ::client::library::open_forscore(r.forscore_import, path, library.imports_dir());
  library.inspect_forscore_async(path.string());
}

// Records marked missing aren't counted: 10 records with 3 missing offer 7. Setlists alone are
// enough to open the prompt.
void request_library_export(LibraryRuntime& r, const LibraryPort& library, DocumentSession& s) {
  const auto& m = library.manifest();
  const auto present = static_cast<std::uint64_t>(
      std::count_if(m.scores.begin(), m.scores.end(), [](const lib::ScoreRecord& x) { return !x.missing; }));
  if (present == 0 && m.setlists.empty()) {
    toast(s, "Your library is empty: there is nothing to export yet.");
    return;
  }
  r.export_prompt = ExportPrompt{present, m.setlists.size(), true};
}

// A sandboxed run takes the queued path, which serves one save only; otherwise the dialog asks.
// With no target it returns false without a toast, as after a cancelled dialog.
bool save_export(DocumentSession& s, DocumentWorld& world, const std::string& file_name, const std::string& filter_name,
                 const std::string& extension, std::span<const std::uint8_t> bytes) {
  std::optional<fs::path> target;
  if (s.sandboxed) {
    target = take_preset_save(world);
  } else if (world.dialogs) {
    auto proposed = export_target("", file_name);
    target = world.dialogs->save_file("", filter_name, {extension}, proposed ? proposed->string() : std::string());
  }
  if (!target) return false;
  const std::string shown = base::utf8_lossy(target->string());
  if (auto wrote = write_out(world, *target, bytes); !wrote) {
    toast(s, fmt::format("Could not save {}: {}", shown, wrote.error()));
    return false;
  }
  toast(s, fmt::format("Saved {}", shown));
  return true;
}

void start_playback(LibraryRuntime& r, DocumentSession& s, LibraryHooks& hooks,
                    std::optional<lib::SetlistPlayback> playback) {
  // An absent playback leaves the one already in the runtime untouched.
  if (!playback) {
    toast(s, "Nothing to play: the files in it are missing.");
    return;
  }
  r.playback = std::move(playback);
  // The bounds check covers a playback without stops, which is kept but opens nothing.
  if (r.playback->index < r.playback->stops.size()) open_stop(r, hooks, r.playback->stops[r.playback->index]);
}

}  // namespace client::document_actions
