// The score library's commands: what a library screen asked for carried out over the library's
// runtime and the document session, the desktop's dialogs that pick a folder or a file to save,
// and a change of the library's user.
#include "client/src/library_window/library_window_parts.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/src/utf8.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/library_window/library_window_inputs.hpp"
#include "client/src/library_window/library_window.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/library_window/library_window_view.hpp"
#include "client/src/document_actions/dialogs.hpp"
#include "client/src/document_actions/library_port.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/library/manager.hpp"
#include "shared/src/library/folder_tree.hpp"
#include "shared/src/library/identity.hpp"

namespace client::library_window {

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

// A folder the screens show that an action took away (its scores removed, its root unlinked) is
// shown no more.
void forget_gone_folder(LibraryWindowState& w) {
  const auto& m = w.runtime.manager->manifest();
  if (w.runtime.ui.selected_folder &&
      !lib::FolderTreeEngine::find_node(lib::FolderTreeEngine::build_tree_with_virtual(m),
                                        *w.runtime.ui.selected_folder))
    w.runtime.ui.select_folder(m, std::nullopt);
}

// The application's operations an action hands on (its members: the imports begun, an export
// saved, a playback started) wait until the document session has been handed back, then are
// called in the order asked.
struct HandedOn {
  std::vector<std::function<void()>> calls;

  void into(da::LibraryHooks& hooks, const LibraryInputs& in) {
    hooks.begin_library_import = [this, app = in.calls](const fs::path& p) {
      calls.push_back([app, p] { app->begin_library_import(p); });
    };
    hooks.begin_forscore_import = [this, app = in.calls](const fs::path& p) {
      calls.push_back([app, p] { app->begin_forscore_import(p); });
    };
    hooks.save_export = [this, app = in.calls](const std::string& name, const std::string& filter,
                                               const std::string& ext, std::span<const std::uint8_t> bytes) {
      calls.push_back([app, name, filter, ext, copy = da::Bytes(bytes.begin(), bytes.end())] {
        app->save_export(name, filter, ext, copy);
      });
    };
    hooks.start_playback = [this, app = in.calls](std::optional<lib::SetlistPlayback> playback) {
      calls.push_back([app, playback = std::move(playback)] { app->start_playback(playback); });
    };
  }
  void run() {
    for (const auto& call : std::exchange(calls, {})) call();
  }
};

}  // namespace

// The preset save path of a run without a window, else the desktop's dialog.
std::optional<fs::path> pick_folder(const LibraryInputs& in, const char* title) {
  if (!in.dialogs) return in.preset_save_path ? take(*in.preset_save_path) : std::nullopt;
  return in.dialogs->pick_folder(title);
}

std::optional<fs::path> pick_save(const LibraryInputs& in, const char* filter, const char* ext,
                                  const std::string& name) {
  if (!in.dialogs) return in.preset_save_path ? take(*in.preset_save_path) : std::nullopt;
  return in.dialogs->save_file("", filter, {ext}, name);
}

void seed_starter_scores(LibraryWindowState& w, const LibraryInputs& in) {
  in->with_session([&](da::DocumentSession&, da::DocumentWorld& world) { da::seed_if_new(w.runtime, *w.port, world); });
}

bool route_opened_file(LibraryWindowState& w, const LibraryInputs& in, const std::string& path) {
  if (!w.port) return false;
  bool taken = false;
  HandedOn later;
  da::LibraryHooks hooks;
  later.into(hooks, in);
  in->with_session(
      [&](da::DocumentSession& s, da::DocumentWorld&) { taken = da::route_library_file(*w.port, s, hooks, path); });
  later.run();
  return taken;
}

void switch_user(LibraryWindowState& w, const LibraryInputs& in, Commands& out,
                 const std::optional<std::string>& account) {
  // The account that was signed in leaves its roster; the next one asks for its own. (None is
  // asked for while no one is signed in, and the account just signed in may have asked already.)
  if (w.account && w.account != account) out.push(commands::Command::ForgetRoster);
  w.account = account;
  if (!manager(w, in)) return;
  bool switched = false;
  in->with_session([&](da::DocumentSession&, da::DocumentWorld& world) {
    switched = da::switch_library_user(w.runtime, *w.port, account, world, [&w] { make_thumbnails(w); });
  });
  if (!switched) return;
  w.runtime.ui.view = library::HubView::Recent;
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

// Asks for what a library command asked to open (each file hosted when it was picked from the
// create-room prompt's library choice); a page to show waits for the score's pages (step), and is
// dropped when nothing opens.
void open_scores(LibraryWindowState& w, Commands& out, const Opens& opens) {
  for (const fs::path& p : opens.files) {
    const bool host = std::find(opens.hosts.begin(), opens.hosts.end(), p) != opens.hosts.end();
    out.push(commands::Command::OpenLibraryScore, commands::LibraryOpen{p, host, opens.split});
  }
  if (opens.files.empty()) w.runtime.pending_page.reset();
}

}  // namespace

void carry_out(LibraryWindowState& w, const LibraryInputs& in, Commands& out, const da::LibraryAction& action) {
  if (!manager(w, in)) return;
  // An edit from the inspector stores only what the user changed since it opened, so that what
  // changed meanwhile in the background (a rescan, an opening) stays.
  if (const auto* edit = std::get_if<act::ReplaceScore>(&action);
      edit && w.runtime.ui.inspector && w.runtime.ui.inspector->score_id == edit->record.id) {
    w.runtime.manager->replace_score(edit->record, &w.runtime.ui.inspector->base);
    // What was stored is the copy the next edit is measured against: a field set back to the
    // value it had when the inspector opened is an edit too.
    w.runtime.ui.inspector->base = edit->record;
    return;
  }
  if (std::holds_alternative<act::CancelHostPick>(action) && in.library_pick_armed) {
    out.push(commands::Command::DisarmLibraryPick);
    w.runtime.ui.picking_room_score = false;
  }
  // A file dialog the action opens runs beside the frames; the action is carried out again with
  // the user's choice.
  da::ResumeWith resume(in.dialogs, [calls = in.calls, action] { calls->apply_library_action(action); });
  Opens opens;
  HandedOn later;
  da::LibraryHooks hooks;
  opens.into(hooks);
  later.into(hooks, in);
  hooks.pick_open_path = [&in]() -> std::optional<fs::path> {
    return in->pick_open_path();
  };
  hooks.pick_many = [&in](const std::string& filter, const std::vector<std::string>& extensions) {
    std::vector<fs::path> files;
    if (in.dialogs) files = da::open_files(*in.dialogs, "", filter, extensions);
    return files;
  };
  hooks.pick_folder = [&in]() { return pick_folder(in, "Link a folder"); };
  hooks.join_room = [&out](const std::string& code) { out.push(commands::Command::JoinRoom, commands::Text{code}); };
  hooks.search_rooms = [&out](const std::string& query) {
    out.push(commands::Command::SearchRooms, commands::Text{query});
  };
  hooks.save_room_info = [&out](const std::string& code, const api::RoomInfo& info) {
    out.push(commands::Command::SaveRoomInfo, commands::RoomInfoEdit{code, info});
  };
  hooks.show_person = [&out](const std::string& user) { show_person(out, user); };
  hooks.launcher = &ui::chrome::system_launcher();
  in->with_session([&](da::DocumentSession& s, da::DocumentWorld& world) {
      da::apply_library_action(w.runtime, *w.port, s, world, hooks, action);
    });
  forget_gone_folder(w);
  open_scores(w, out, opens);
  later.run();
}

void pick_forscore_import(LibraryWindowState& w, const LibraryInputs& in) {
  if (!manager(w, in)) return;
  // The file dialog runs beside the frames: the picker is asked again with the user's choice.
  da::ResumeWith resume(in.dialogs, [calls = in.calls] { calls->pick_forscore_import(); });
  HandedOn later;
  da::LibraryHooks hooks;
  later.into(hooks, in);
  in->with_session(
      [&](da::DocumentSession& s, da::DocumentWorld& world) { da::pick_forscore_import(w.runtime, s, world, hooks); });
  later.run();
}

void import_library_archive(LibraryWindowState& w, const LibraryInputs& in) {
  if (!manager(w, in)) return;
  // The file dialog runs beside the frames: the choice is asked again with the user's answer.
  da::ResumeWith resume(in.dialogs, [&w, in] { import_library_archive(w, in); });
  std::optional<fs::path> archive;
  in->with_session([&](da::DocumentSession& s, da::DocumentWorld& world) {
    archive = da::pick_library_archive(w.runtime, s, world);
  });
  if (archive) in->begin_library_import(*archive);
}

void begin_library_import(LibraryWindowState& w, const LibraryInputs& in, const fs::path& path) {
  if (!manager(w, in)) return;
  in->with_session(
      [&](da::DocumentSession& s, da::DocumentWorld&) { da::begin_library_import(w.runtime, *w.port, s, path); });
}

void begin_forscore_import(LibraryWindowState& w, const LibraryInputs& in, const fs::path& path) {
  if (!manager(w, in)) return;
  in->with_session(
      [&](da::DocumentSession& s, da::DocumentWorld&) { da::begin_forscore_import(w.runtime, *w.port, s, path); });
}

void save_export(LibraryWindowState& w, const LibraryInputs& in, const std::string& file_name,
                 const std::string& filter_name, const std::string& extension, std::span<const std::uint8_t> bytes) {
  if (!manager(w, in)) return;
  // The save dialog runs beside the frames: the same bytes are saved again with the user's answer.
  da::ResumeWith resume(
      in.dialogs, [calls = in.calls, file_name, filter_name, extension, copy = da::Bytes(bytes.begin(), bytes.end())] {
        calls->save_export(file_name, filter_name, extension, copy);
      });
  in->with_session([&](da::DocumentSession& s, da::DocumentWorld& world) {
    da::save_export(s, world, file_name, filter_name, extension, bytes);
  });
}

void start_playback(LibraryWindowState& w, const LibraryInputs& in, Commands& out,
                    std::optional<lib::SetlistPlayback> playback) {
  if (!manager(w, in)) return;
  Opens opens;
  da::LibraryHooks hooks;
  opens.into(hooks);
  in->with_session([&](da::DocumentSession& s, da::DocumentWorld&) {
    da::start_playback(w.runtime, s, hooks, std::move(playback));
  });
  open_scores(w, out, opens);
}

void request_library_export(LibraryWindowState& w, const LibraryInputs& in) {
  if (!manager(w, in)) return;
  in->with_session([&](da::DocumentSession& s, da::DocumentWorld&) { da::request_library_export(w.runtime, *w.port, s); });
}

void note_annotations_saved(LibraryWindowState& w, const LibraryInputs& in, const fs::path& sidecar) {
  if (library::LibraryManager* m = manager(w, in)) m->note_annotations_saved(base::utf8_lossy(sidecar.string()));
}

std::optional<da::SetlistControls> setlist_controls(LibraryWindowState& w, const LibraryInputs& in) {
  if (!w.runtime.playback) return std::nullopt;
  std::optional<da::SetlistControls> controls;
  in->with_session([&](da::DocumentSession& s, da::DocumentWorld&) { controls = da::setlist_controls(w.runtime, s); });
  return controls;
}

void press_setlist(LibraryWindowState& w, Commands& out, const da::SetlistPresses& presses) {
  if (!(presses.previous || presses.next || presses.end)) return;
  Opens opens;
  da::LibraryHooks hooks;
  opens.into(hooks);
  da::apply_setlist_presses(w.runtime, hooks, presses);
  open_scores(w, out, opens);
}

}  // namespace client::library_window
