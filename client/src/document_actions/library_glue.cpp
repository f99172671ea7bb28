#include "client/src/document_actions/library_glue.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/src/percent.hpp"
#include "base/src/utf8.hpp"
#include "client/src/chrome/launch.hpp"
#include "client/src/document_actions/save.hpp"
#include "client/src/document_actions/session.hpp"
#include "shared/src/library/operations.hpp"

namespace client::document_actions {

namespace {

std::string lower_ext(const fs::path& p) {
  std::string e = p.extension().string();
  if (!e.empty()) e.erase(0, 1);
  for (char& c : e)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return e;
}

bool same_path(const std::string& a, const fs::path& b) { return fs::path(a).lexically_normal() == b.lexically_normal(); }

const lib::ScoreRecord* record_for_path(const lib::UserLibraryManifest& m, const fs::path& p) {
  for (const auto& s : m.scores)
    if (same_path(s.file_path, p)) return &s;
  return nullptr;
}

lib::SetlistRecord* setlist_mut(lib::UserLibraryManifest& m, std::string_view id) {
  for (auto& s : m.setlists)
    if (s.id == id) return &s;
  return nullptr;
}

std::uint64_t now_s(const LibraryHooks& hooks) { return hooks.unix_now_s ? hooks.unix_now_s() : 0; }

void open_stop(LibraryRuntime& r, LibraryHooks& hooks, const lib::SetlistStop& stop) {
  if (hooks.open_file) hooks.open_file(stop.path);
  r.pending_page = stop.start_page > 0 ? std::optional<std::uint64_t>(stop.start_page) : std::nullopt;
}

std::optional<fs::path> take_queued(std::optional<fs::path>& queued) {
  auto p = std::move(queued);
  queued.reset();
  return p;
}

}  // namespace

std::optional<std::string> profile_from_env(const char* value) {
  if (!value) return std::nullopt;
  std::string v(value);
  if (base::utf8_lossy(v) != v) return std::nullopt;
  return v;
}

void seed_if_new(LibraryRuntime& r, LibraryPort& library, const DocumentWorld& world) {
  if (!r.seeding_enabled) return;
  if (auto seeded = library.seed_samples_if_new(); !seeded && world.err_line)
    world.err_line(fmt::format("starter scores not seeded: {}", seeded.error()));
}

bool switch_library_user(LibraryRuntime& r, LibraryPort& library, const std::optional<std::string>& account,
                         const DocumentWorld& world) {
  if (!library.switch_user(account)) return false;
  r.ui = LibraryScreens{};
  r.playback.reset();
  r.advance_requested = false;
  r.forscore_import.reset();
  r.forscore_importing = false;
  r.export_prompt.reset();
  r.tspak_import.reset();
  r.tspak_importing = false;
  r.rescan_pending = true;
  seed_if_new(r, library, world);
  return true;
}

bool rescan_if_due(LibraryRuntime& r, LibraryPort& library, bool on_dashboard, bool focused, Clock::time_point now) {
  const bool gained = focused && !r.was_focused;
  const bool was_on_dashboard = r.was_on_dashboard;
  r.was_on_dashboard = on_dashboard;
  r.was_focused = focused;
  if (!on_dashboard) return false;
  bool due = r.rescan_pending || !was_on_dashboard;
  if (gained) {
    const auto since = r.last_rescan ? std::chrono::duration_cast<std::chrono::seconds>(now - *r.last_rescan).count() : 0;
    if (!r.last_rescan || since > 4) due = true;
  }
  if (!due) return false;
  r.rescan_pending = false;
  if (library.manifest().watched_roots.empty() || library.in_flight() > 0) return false;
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
  const fs::path sidecar = fs::path(path).replace_extension(".zorv");
  if (record_for_path(m, sidecar)) {
    library.note_opened(sidecar.string());
    return;
  }
  std::error_code ec;
  if (lower_ext(path) == "pdf" && fs::is_regular_file(path, ec)) library.add_file_async(path.string());
}

void reveal_in_file_manager(chrome::Launcher& launcher, const fs::path& path) {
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

bool route_library_file(LibraryRuntime& r, LibraryPort& library, DocumentSession& s, const fs::path& path) {
  const std::string ext = lower_ext(path);
  if (ext == "tspak") {
    begin_library_import(r, library, s, path);
    return true;
  }
  if (library.is_forscore_candidate(path)) {
    begin_forscore_import(r, library, s, path);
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
  if (r.tspak_import && r.tspak_importing) {
    toast(s, "One library is still being imported. Try again when it has finished.");
    return;
  }
  r.tspak_import = path.string();
  r.tspak_importing = false;
  if (auto started = library.inspect_tspak_async(path.string()); !started) toast(s, started.error());
}

void begin_forscore_import(LibraryRuntime& r, LibraryPort& library, DocumentSession& s, const fs::path& path) {
  if (r.forscore_import && !r.forscore_importing) library.discard_forscore(*r.forscore_import);
  r.forscore_import = path.string();
  r.forscore_importing = false;
  if (auto started = library.inspect_forscore_async(path.string()); !started) toast(s, started.error());
}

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

bool save_export(DocumentSession& s, DocumentWorld& world, const std::string& file_name,
                 const std::string& filter_name, const std::string& extension, std::span<const std::uint8_t> bytes) {
  std::optional<fs::path> target;
  if (s.sandboxed) {
    target = take_queued(s.queued_save_path);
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
  if (!playback) {
    toast(s, "Nothing to play: the files in it are missing.");
    return;
  }
  r.playback = std::move(playback);
  if (r.playback->index < r.playback->stops.size()) open_stop(r, hooks, r.playback->stops[r.playback->index]);
}

namespace {

struct Dispatch {
  LibraryRuntime& r;
  LibraryPort& library;
  DocumentSession& s;
  DocumentWorld& world;
  LibraryHooks& hooks;

  const lib::ScoreRecord* record(std::string_view id) const { return library.manifest().score(id); }

  bool refuse_missing(std::string_view id) {
    const auto* rec = record(id);
    if (rec && rec->missing) {
      toast(s, "That score's file is missing. Resync its folder or reveal where it was.");
      return true;
    }
    return false;
  }

  std::optional<std::string> open_by_id(std::string_view id) {
    r.playback.reset();
    const auto* rec = record(id);
    if (!rec) return std::nullopt;
    std::string path = rec->file_path;
    if (hooks.open_file) hooks.open_file(path);
    return path;
  }

  void edit_setlist(std::string_view id, const std::function<void(lib::SetlistRecord&)>& edit) {
    if (!setlist_mut(const_cast<lib::UserLibraryManifest&>(library.manifest()), id)) return;
    auto* list = setlist_mut(library.manifest_mut(), id);
    edit(*list);
    list->updated_at = now_s(hooks);
  }

  void operator()(const action::OpenScore& a) {
    if (refuse_missing(a.id)) return;
    if (auto path = open_by_id(a.id); path && hooks.host_if_armed) hooks.host_if_armed(*path);
  }
  void operator()(const action::CancelHostPick&) { r.host_pick = 0; }
  void operator()(const action::OpenAndSplit& a) {
    if (open_by_id(a.id) && hooks.request_split) hooks.request_split();
  }
  void operator()(const action::OpenAtPage& a) {
    if (refuse_missing(a.id)) return;
    auto path = open_by_id(a.id);
    if (!path) return;
    if (hooks.host_if_armed) hooks.host_if_armed(*path);
    r.pending_page = a.page;
  }
  void operator()(const action::AddFiles&) {
    if (s.sandboxed || !hooks.pick_many) return;
    for (const auto& p : hooks.pick_many("Scores", {"pdf", "PDF", "zip", "ZIP"})) {
      if (lower_ext(p) == "zip")
        library.import_zip_async(p.string());
      else
        library.add_file_async(p.string());
    }
  }
  void operator()(const action::OpenFile&) {
    if (!hooks.pick_open_path) return;
    if (auto p = hooks.pick_open_path()) {
      if (hooks.open_file) hooks.open_file(*p);
      if (hooks.host_if_armed) hooks.host_if_armed(*p);
    }
  }
  void operator()(const action::ImportForscore&) {
    std::optional<fs::path> p;
    if (s.sandboxed)
      p = take_queued(s.queued_import_path);
    else if (world.dialogs)
      p = world.dialogs->open_file("", "forScore", {"4sc", "4ss", "4sb", "csv", "zip"});
    if (p) begin_forscore_import(r, library, s, *p);
  }
  void operator()(const action::ExportLibrary&) { request_library_export(r, library, s); }
  void operator()(const action::ImportLibrary&) {
    std::optional<fs::path> p;
    if (s.sandboxed)
      p = take_queued(s.queued_import_path);
    else if (world.dialogs)
      p = world.dialogs->open_file("", "Tessaline library", {"tspak"});
    if (p) begin_library_import(r, library, s, *p);
  }
  void operator()(const action::LinkFolder&) {
    if (s.sandboxed || !hooks.pick_folder) return;
    if (auto p = hooks.pick_folder()) (void)library.link_folder(p->string());
  }
  void operator()(const action::ResyncAll&) {
    if (library.manifest().watched_roots.empty()) {
      toast(s, "No folders are tracked yet. Link a folder under Folders and it stays in sync.");
      return;
    }
    library.resync_all();
    toast(s, "Syncing your tracked folders\u2026");
  }
  void operator()(const action::ResyncRoot& a) { library.resync(a.root_id); }
  void operator()(const action::UnlinkRoot& a) {
    lib::unlink_root(library.manifest_mut(), a.root_id);
    r.ui.selected_folder.reset();
  }
  void operator()(const action::Reveal& a) {
    if (s.sandboxed || !hooks.launcher) return;
    reveal_in_file_manager(*hooks.launcher, a.path);
  }
  void operator()(const action::PlayFolder& a) {
    auto node = library.folder(a.path);
    std::optional<lib::SetlistRecord> list;
    if (node) list = lib::folder_setlist(library.manifest(), *node, a.recursive);
    if (!list || list->items.empty()) {
      toast(s, "Nothing to play: there are no scores in that folder.");
      return;
    }
    start_playback(r, s, hooks, lib::SetlistPlayback::new_(*list, library.manifest()));
  }
  void operator()(const action::TagFolder& a) {
    auto node = library.folder(a.path);
    std::size_t n = 0;
    if (node) {
      auto copy = library.manifest();
      n = lib::batch_tag(copy, *node, a.tags);
      if (n > 0) library.manifest_mut() = std::move(copy);
    }
    toast(s, fmt::format("Tagged {} {}", n, n == 1 ? "score" : "scores"));
  }
  void operator()(const action::CreateLibrary& a) {
    if (auto id = library.create_library(a.name)) r.ui.selected_library = *id;
  }
  void operator()(const action::AddVirtualFolder& a) {
    auto copy = library.manifest();
    if (copy.add_virtual_folder(a.path)) library.manifest_mut() = std::move(copy);
  }
  void operator()(const action::ReplaceScore& a) { library.replace_score(a.record); }
  void operator()(const action::ConfirmMetadata& a) {
    if (!record(a.id)) return;
    auto* rec = library.manifest_mut().score_mut(a.id);
    rec->confidence = lib::MetadataConfidence::UserVerified;
    rec->rating = std::min<std::uint8_t>(rec->rating, 5);
    rec->difficulty = std::min<std::uint8_t>(rec->difficulty, 5);
  }
  void operator()(const action::RemoveScore& a) {
    if (record(a.id)) library.manifest_mut().remove_score(a.id);
    r.ui.inspector_open = false;
  }
  void operator()(const action::ExportScoreCsv& a) {
    const auto* rec = record(a.id);
    if (!rec) return;
    auto csv = library.export_csv({*rec});
    if (!csv) {
      toast(s, fmt::format("Could not save index.csv: {}", csv.error()));
      return;
    }
    save_export(s, world, "index.csv", "forScore index", "csv", *csv);
  }
  void operator()(const action::CreateSetlist& a) { r.ui.selected_setlist = library.create_setlist(a.name); }
  void operator()(const action::AddToSetlist& a) {
    for (const auto& list : library.manifest().setlists)
      if (list.id == a.setlist_id)
        for (const auto& item : list.items)
          if (item.score_id == a.score_id) return;
    edit_setlist(a.setlist_id, [&](lib::SetlistRecord& list) {
      lib::SetlistItem item;
      item.score_id = a.score_id;
      item.sequence = list.items.size();
      list.items.push_back(std::move(item));
    });
  }
  void operator()(const action::RemoveScoreFromSetlist& a) {
    edit_setlist(a.setlist_id, [&](lib::SetlistRecord& list) {
      auto it = std::find_if(list.items.begin(), list.items.end(),
                             [&](const lib::SetlistItem& i) { return i.score_id == a.score_id; });
      if (it != list.items.end()) list.items.erase(it);
      list.renumber();
    });
  }
  void operator()(const action::RemoveSetlistItem& a) {
    edit_setlist(a.setlist_id, [&](lib::SetlistRecord& list) { list.remove_item(a.index); });
  }
  void operator()(const action::MoveSetlistItem& a) {
    edit_setlist(a.setlist_id, [&](lib::SetlistRecord& list) { list.move_item(a.from, a.to); });
  }
  void operator()(const action::DeleteSetlist& a) {
    const auto& lists = library.manifest().setlists;
    if (std::none_of(lists.begin(), lists.end(), [&](const lib::SetlistRecord& l) { return l.id == a.setlist_id; }))
      return;
    std::erase_if(library.manifest_mut().setlists, [&](const lib::SetlistRecord& l) { return l.id == a.setlist_id; });
  }
  void operator()(const action::PlaySetlist& a) {
    std::optional<lib::SetlistPlayback> playback;
    for (const auto& list : library.manifest().setlists)
      if (list.id == a.setlist_id) playback = lib::SetlistPlayback::new_(list, library.manifest());
    start_playback(r, s, hooks, std::move(playback));
  }
  void operator()(const action::ExportSetlist& a) {
    for (const auto& list : library.manifest().setlists) {
      if (list.id != a.setlist_id) continue;
      auto package = library.export_setlist_4ss(list);
      if (!package) {
        toast(s, fmt::format("Could not build the setlist: {}", package.error()));
        return;
      }
      save_export(s, world, list.name + ".4ss", "forScore setlist", "4ss", *package);
      return;
    }
  }
  void operator()(const action::CopyToRoom& a) {
    auto path = open_by_id(a.id);
    if (!path) return;
    const bool open = s.current_pdf_path && (same_path(*path, *s.current_pdf_path) ||
                                             same_path(fs::path(*path).replace_extension(".pdf").string(),
                                                       *s.current_pdf_path));
    r.room_setup_path = hooks.converting_picture || open ? std::optional<fs::path>(*path) : std::nullopt;
  }
  void operator()(const action::WalkIntoRoom& a) {
    r.host_pick = 0;
    if (hooks.join_room) hooks.join_room(a.code);
  }
  void operator()(const action::SearchRooms& a) {
    if (hooks.search_rooms) hooks.search_rooms(a.query);
  }
  void operator()(const action::SaveRoomInfo& a) {
    if (hooks.save_room_info) hooks.save_room_info(a.code, a.info);
  }
  void operator()(const action::ShowPerson& a) {
    if (hooks.show_person) hooks.show_person(a.user);
  }
  void operator()(const action::AskResetSamples&) { r.ui.reset_confirmation = true; }
  void operator()(const action::ResetSamples&) {
    const auto open = s.current_pdf_path;
    bool reopen = false;
    if (s.mode == Mode::LocalDocument && s.pdf_bytes && open) {
      for (const auto& rec : library.manifest().scores)
        if (rec.is_sample && same_path(rec.file_path, *open)) reopen = true;
      if (reopen) s.current_pdf_path.reset();
    }
    if (auto done = library.reset_sample_scores(); !done) {
      toast(s, fmt::format("Could not reset the sample scores: {}", done.error()));
    } else {
      toast(s, "Sample scores reset: their markings are as they shipped.");
    }
    if (reopen && hooks.open_file) hooks.open_file(*open);
  }
};

}  // namespace

void apply_library_action(LibraryRuntime& r, LibraryPort& library, DocumentSession& s, DocumentWorld& world,
                          LibraryHooks& hooks, const LibraryAction& a) {
  std::visit(Dispatch{r, library, s, world, hooks}, a);
}

}  // namespace client::document_actions
