// The score library's commands: what a library screen asked for carried out over the library's
// runtime and the document session, the desktop's dialogs that pick a folder or a file to save,
// and a change of the library's user.
#include "client/src/app/library_window_parts.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/src/utf8.hpp"
#include "client/src/app/account_session.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/app/library_window.hpp"
#include "client/src/app/library_window_state.hpp"
#include "client/src/app/library_window_view.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/app/start_step_calls.hpp"
#include "client/src/app/ticks.hpp"
#include "client/src/document_actions/dialogs.hpp"
#include "client/src/document_actions/library_port.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/library/manager.hpp"
#include "shared/src/library/folder_tree.hpp"
#include "shared/src/library/identity.hpp"

namespace client::app::library_window {

namespace {

namespace lib = shared::library;
namespace da = document_actions;
namespace act = document_actions::action;
namespace fp = library::forscore_phase;
namespace fs = std::filesystem;

std::optional<fs::path> take(std::optional<fs::path>& queued) {
  auto p = std::move(queued);
  queued.reset();
  return p;
}

// The screens' choices that the commands record in their own screen record move into ours.
void take_screen_choices(LibraryWindowState& w) {
  da::LibraryScreens& r = w.runtime.ui;
  const auto& m = w.manager->manifest();
  if (r.selected_library) w.ui.filter.library_id = std::exchange(r.selected_library, std::nullopt);
  if (r.selected_setlist) w.ui.selected_setlist = std::exchange(r.selected_setlist, std::nullopt);
  if (r.reset_confirmation) w.ui.confirm_reset = std::exchange(r.reset_confirmation, false);
  if (r.selected_folder) r.selected_folder.reset();
  if (w.ui.selected_folder &&
      !lib::FolderTreeEngine::find_node(lib::FolderTreeEngine::build_tree_with_virtual(m), *w.ui.selected_folder))
    w.ui.select_folder(m, std::nullopt);
}

}  // namespace

// The queued path of a run without a window, else the desktop's dialog.
std::optional<fs::path> pick_folder(PdfViewerApp& app, const char* title) {
  da::DocumentSession& s = app.documents->session;
  if (!app.documents->dialogs) return take(s.queued_save_path);
  if (app.documents->dialogs) return app.documents->dialogs->pick_folder(title);
  return std::nullopt;
}

std::optional<fs::path> pick_save(PdfViewerApp& app, const char* filter, const char* ext, const std::string& name) {
  da::DocumentSession& s = app.documents->session;
  if (!app.documents->dialogs) return take(s.queued_save_path);
  if (app.documents->dialogs) return app.documents->dialogs->save_file("", filter, {ext}, name);
  return std::nullopt;
}

void seed_starter_scores(PdfViewerApp& app) {
  LibraryWindowState& w = *app.library;
  documents::with_session(
      app, [&](da::DocumentSession&, da::DocumentWorld& world) { da::seed_if_new(w.runtime, *w.port, world); });
}

bool route_opened_file(PdfViewerApp& app, const std::string& path) {
  LibraryWindowState& lw = *app.library;
  if (!lw.port) return false;
  bool taken = false;
  documents::with_session(app, [&](da::DocumentSession& s, da::DocumentWorld&) {
    taken = da::route_library_file(lw.runtime, *lw.port, s, path);
  });
  if (taken) follow_forscore_start(app);
  return taken;
}

// The forScore dialog opens on a source the commands started to inspect.
void follow_forscore_start(PdfViewerApp& app) {
  LibraryWindowState& w = *app.library;
  const auto& source = w.runtime.forscore_import;
  if (!source || w.runtime.forscore_importing) return;
  if (w.forscore && w.forscore->source == fs::path(*source) &&
      std::holds_alternative<fp::Inspecting>(w.forscore->phase))
    return;
  if (w.forscore && w.forscore->source == fs::path(*source)) return;
  library::open_forscore(w.forscore, *source, w.manager->storage().imports_dir(w.manager->manifest().user_key));
}

void switch_user(PdfViewerApp& app, const std::optional<std::string>& account) {
  LibraryWindowState& w = *app.library;
  w.account = account;
  // The next account to sign in asks for its own roster.
  account::forget_roster(app);
  if (!manager(app)) return;
  bool switched = false;
  documents::with_session(app, [&](da::DocumentSession&, da::DocumentWorld& world) {
    switched = da::switch_library_user(w.runtime, *w.port, account, world);
  });
  if (!switched) return;
  // A running import reads the unpacked files and removes them itself.
  if (w.forscore && !std::holds_alternative<fp::Importing>(w.forscore->phase))
    w.manager->discard_forscore(w.forscore->source.string());
  library::close_forscore(w.forscore);
  w.tspak.reset();
  library::reset(w.ui);
  w.ui.view = library::HubView::Recent;
}

namespace {

// What a library command asked to open, to host if a room pick is armed, and whether the score
// opened is then split by instrument.
struct Opens {
  std::vector<fs::path> files;
  std::vector<fs::path> hosts;
  bool split = false;

  void into(da::LibraryHooks& hooks) {
    hooks.open_file = [this](const fs::path& p) { files.push_back(p); };
    hooks.host_if_armed = [this](const fs::path& p) { hosts.push_back(p); };
    hooks.request_split = [this] { split = true; };
  }
};

// Opens what a library command asked for; a page to show waits for the score's pages (step), and
// is dropped when nothing opens.
void open_scores(PdfViewerApp& app, const Opens& opens) {
  for (const fs::path& p : opens.files) {
    if (auto opened = documents::open(app, p); !opened) {
      toast(app, opened.error());
      continue;
    }
    // picked from the create-room prompt's library choice
    if (std::find(opens.hosts.begin(), opens.hosts.end(), p) != opens.hosts.end()) start::host_if_armed(app, p);
    if (opens.split && app.ticks)
      documents::with_session(app, [&](da::DocumentSession& s, da::DocumentWorld&) {
        da::request_split_of_opened(app.ticks->score_map, app.ticks->score_map_engine, s);
      });
  }
  if (opens.files.empty()) app.library->runtime.pending_page.reset();
}

}  // namespace

void carry_out(PdfViewerApp& app, const da::LibraryAction& action) {
  LibraryWindowState& w = *app.library;
  if (!manager(app)) return;
  // An edit from the inspector stores only what the user changed since it opened, so that what
  // changed meanwhile in the background (a rescan, an opening) stays.
  if (const auto* edit = std::get_if<act::ReplaceScore>(&action);
      edit && w.ui.inspector && w.ui.inspector->score_id == edit->record.id) {
    w.manager->replace_score(edit->record, &w.ui.inspector->base);
    // What was stored is the copy the next edit is measured against: a field set back to the
    // value it had when the inspector opened is an edit too.
    w.ui.inspector->base = edit->record;
    return;
  }
  if (std::holds_alternative<act::CancelRoomPick>(action) && start::disarm_library_pick(app))
    w.ui.picking_room_score = false;
  // A file dialog the action opens runs beside the frames; the action is carried out again with
  // the user's choice.
  da::ResumeWith resume(app.documents->dialogs.get(), [&app, action] { carry_out(app, action); });
  Opens opens;
  da::LibraryHooks hooks;
  opens.into(hooks);
  hooks.pick_open_path = [&app] { return documents::pick_file_to_open(app, "", "PDF", {"pdf", "PDF"}); };
  hooks.pick_many = [&app](const std::string& filter, const std::vector<std::string>& extensions) {
    std::vector<fs::path> out;
    if (app.documents->dialogs) out = da::open_files(*app.documents->dialogs, "", filter, extensions);
    return out;
  };
  hooks.pick_folder = [&app]() { return pick_folder(app, "Link a folder"); };
  hooks.join_room = [&app](const std::string& code) { rooms::begin_join(app, code); };
  hooks.search_rooms = [&app](const std::string& query) { search_rooms(app, query); };
  hooks.save_room_info = [&app](const std::string& code, const api::RoomInfo& info) {
    save_room_info(app, code, info);
  };
  hooks.show_person = [&app](const std::string& user) { show_person(app, user); };
  hooks.launcher = &chrome::system_launcher();
  documents::with_session(app, [&](da::DocumentSession& s, da::DocumentWorld& world) {
    da::apply_library_action(w.runtime, *w.port, s, world, hooks, action);
  });
  take_screen_choices(w);
  if (std::holds_alternative<act::RemoveScore>(action)) w.ui.inspector.reset();
  if (std::holds_alternative<act::ImportForscore>(action)) follow_forscore_start(app);
  open_scores(app, opens);
}

void note_annotations_saved(PdfViewerApp& app, const fs::path& sidecar) {
  if (library::LibraryManager* m = manager(app)) m->note_annotations_saved(base::utf8_lossy(sidecar.string()));
}

std::optional<da::SetlistControls> setlist_controls(PdfViewerApp& app) {
  if (!app.library || !app.library->runtime.playback) return std::nullopt;
  std::optional<da::SetlistControls> controls;
  documents::with_session(app, [&](da::DocumentSession& s, da::DocumentWorld&) {
    controls = da::setlist_controls(app.library->runtime, s);
  });
  return controls;
}

void press_setlist(PdfViewerApp& app, const da::SetlistPresses& presses) {
  if (!app.library || !(presses.previous || presses.next || presses.end)) return;
  Opens opens;
  da::LibraryHooks hooks;
  opens.into(hooks);
  da::apply_setlist_presses(app.library->runtime, hooks, presses);
  open_scores(app, opens);
}

}  // namespace client::app::library_window
