/*
 * Runs the score library for the application: opens it when first needed, advances it every frame
 * and turns the user's choices into changes. step is called with each frame; it follows the
 * signed-in account, polls the thumbnails, and draws the import and archive dialogs if ImGui is
 * there. Choices go through carry_out, or through apply_forscore for the forScore dialog, and both
 * work on the shared LibraryWindowState. The manager and its port exist only after manager has
 * succeeded, so step, switch_user, carry_out and apply_forscore stop when it returns null.
 */
#include "client/src/app/library_window.hpp"
#include "client/src/app/library_window_parts.hpp"
#include "client/src/app/library_window_state.hpp"
#include "client/src/app/library_window_view.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "client/src/app/account.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/documents.hpp"
#include "client/src/app/start_step.hpp"
#include "client/src/document_actions/dialogs.hpp"
#include "client/src/document_actions/library_port.hpp"
#include "client/src/history/history.hpp"
#include "client/src/library/manager.hpp"
#include "client/src/library/thumbnails.hpp"
#include "client/src/os_open/os_open_state.hpp"
#include "shared/src/library/folder_tree.hpp"
#include "shared/src/library/identity.hpp"

namespace client::app {

namespace library_window {

namespace lib = shared::library;

namespace {

namespace da = document_actions;
namespace act = document_actions::action;
namespace fa = library::forscore_action;
namespace fp = library::forscore_phase;
namespace fs = std::filesystem;
using library::LibraryCategory;

}  // namespace

namespace {

// An optional that was moved from still holds a value, so without the reset a later pick would get
// an emptied path. Each queued path thus serves one pick.
std::optional<fs::path> take(std::optional<fs::path>& queued) {
  auto p = std::move(queued);
  queued.reset();
  return p;
}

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

// The screens' choices that the commands record in their own screen record move into ours.
void take_screen_choices(LibraryWindowState& w) {
  da::LibraryScreens& r = w.runtime.ui;
  const auto& m = w.manager->manifest();
  // exchange empties the command's slot as it is read. Otherwise the same choice would be applied
  // again after each later action and override what the user picked since.
  if (r.selected_library) w.ui.filter.library_id = std::exchange(r.selected_library, std::nullopt);
  if (r.selected_setlist) w.ui.selected_setlist = std::exchange(r.selected_setlist, std::nullopt);
  if (r.reset_confirmation) w.ui.confirm_reset = std::exchange(r.reset_confirmation, false);
  if (r.selected_folder) r.selected_folder.reset();
  // A selected folder that is no longer in the tree is deselected, so the selection does not stay
  // on a folder that is gone.
  if (w.ui.selected_folder &&
      !lib::FolderTreeEngine::find_node(lib::FolderTreeEngine::build_tree_with_virtual(m), *w.ui.selected_folder))
    w.ui.select_folder(m, std::nullopt);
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
  w.forscore =
      library::ForscoreImportState::begin(*source, w.manager->storage().imports_dir(w.manager->manifest().user_key));
}

}  // namespace

// Opens the library on first use and returns the same manager afterwards. Callers must be ready
// for null, which comes back while the app has no history or when opening has failed before.
library::LibraryManager* manager(PdfViewerApp& app) {
  LibraryWindowState& w = *app.library;
  if (w.manager || w.open_error || !app.history) return w.manager.get();
  library::ManagerServices services;
  // The callback holds its own copy of repaint, so it does not reach back into app when it is
  // called.
  services.wake = [repaint = app.repaint] {
    if (repaint) repaint.request_repaint();
  };
  const fs::path root = app.history->path.parent_path();
  w.manager = std::make_unique<library::LibraryManager>(
      library::LibraryManager::open(root, w.account, da::profile_from_env(std::getenv("ZORV_PROFILE")), services));
  // The port is made from the manager, so it comes second; the seeding and the import hook below
  // work through it.
  w.port = std::make_unique<da::ManagerPort>(*w.manager);
  // The start page opens on the Recent face: the starter scores, and the recent rooms beside them.
  w.ui.view = library::HubView::Recent;
  w.runtime.seeding_enabled = !app.headless;
  documents::with_session(
      app, [&](da::DocumentSession&, da::DocumentWorld& world) { da::seed_if_new(w.runtime, *w.port, world); });
  if (app.os_open && !app.os_open->library_import)  // a hook set already (a scripted run) stays
    app.os_open->library_import = [&app](const std::string& path) {
      // The state is looked up when a file arrives, not captured now. False tells the caller that
      // the library did not take the file.
      LibraryWindowState& lw = *app.library;
      if (!lw.port) return false;
      bool taken = false;
      documents::with_session(app, [&](da::DocumentSession& s, da::DocumentWorld&) {
        taken = da::route_library_file(lw.runtime, *lw.port, s, path);
      });
      if (taken) follow_forscore_start(app);
      return taken;
    };
  return w.manager.get();
}

void show(PdfViewerApp& app) {
  app.library->scroll_to_card = true;
  app.library->ui.view = library::HubView::Library;
}

void switch_user(PdfViewerApp& app, const std::optional<std::string>& account) {
  LibraryWindowState& w = *app.library;
  // Set before manager is called, so that a library opened here for the first time already opens
  // for this account.
  w.account = account;
  // The next account to sign in asks for its own roster.
  account::forget_roster(app);
  if (!manager(app)) return;
  bool switched = false;
  documents::with_session(app, [&](da::DocumentSession&, da::DocumentWorld& world) {
    switched = da::switch_library_user(w.runtime, *w.port, account, world);
  });
  // The dialogs and the view state belong to the previous user's library, so they are cleared once
  // the switch has happened. If nothing switched, they stay.
  if (!switched) return;
  if (w.forscore) w.manager->discard_forscore(w.forscore->source.string());
  w.forscore.reset();
  w.tspak_preview.reset();
  w.ui = library::LibraryUiState{};
  w.ui.view = library::HubView::Recent;
}

void carry_out(PdfViewerApp& app, const da::LibraryAction& action) {
  LibraryWindowState& w = *app.library;
  if (!manager(app)) return;
  // An edit from the inspector stores only what the user changed since it opened, so that what
  // changed meanwhile in the background (a rescan, an opening) stays.
  if (const auto* edit = std::get_if<act::ReplaceScore>(&action);
      edit && w.ui.inspector && w.ui.inspector->score_id == edit->record.id) {
    // With base at rating 2 and the edit at 4, the rating is stored; a title that is equal in both
    // stays as the manifest has it now.
    w.manager->replace_score(edit->record, &w.ui.inspector->base);
    // What was stored is the copy the next edit is measured against: a field set back to the
    // value it had when the inspector opened is an edit too.
    w.ui.inspector->base = edit->record;
    return;
  }
  // Only an armed value of 1 is put back to 0; another value is left alone. The action still goes
  // on to the commands below.
  if (std::holds_alternative<act::CancelHostPick>(action) && app.start->hosting_armed == 1) {
    app.start->hosting_armed = 0;
    w.ui.picking_room_score = false;
  }
  // The open hook only collects paths here, and they are opened after with_session has returned.
  // It refers to this local vector, so the hooks must not be kept beyond this call.
  std::vector<fs::path> opens;
  da::LibraryHooks hooks;
  hooks.open_file = [&opens](const fs::path& p) { opens.push_back(p); };
  hooks.pick_open_path = [&app] { return documents::pick_file_to_open(app, "", "PDF", {"pdf", "PDF"}); };
  hooks.pick_many = [&app](const std::string& filter, const std::vector<std::string>& extensions) {
    std::vector<fs::path> out;
    if (app.documents->dialogs) out = da::open_files(*app.documents->dialogs, "", filter, extensions);
    return out;
  };
  hooks.pick_folder = [&app]() { return pick_folder(app, "Link a folder"); };
  hooks.join_room = [&app](const std::string& code) { app.start_join(code); };
  hooks.search_rooms = [&app](const std::string& query) { search_rooms(app, query); };
  hooks.save_room_info = [&app](const std::string& code, const api::RoomInfo& info) {
    save_room_info(app, code, info);
  };
  hooks.show_person = [&app](const std::string& user) { show_person(app, user); };
  hooks.unix_now_s = lib::unix_now;
  hooks.launcher = &chrome::system_launcher();
  documents::with_session(app, [&](da::DocumentSession& s, da::DocumentWorld& world) {
    da::apply_library_action(w.runtime, *w.port, s, world, hooks, action);
  });
  // Runs after the command, which leaves its choices in runtime.ui and may have changed the
  // folders.
  take_screen_choices(w);
  if (std::holds_alternative<act::RemoveScore>(action)) w.ui.inspector.reset();
  if (std::holds_alternative<act::ImportForscore>(action)) follow_forscore_start(app);
  for (const fs::path& p : opens) {
    // A file that fails to open is reported and the next one is tried; hosting is considered only
    // for a file that did open.
    if (auto opened = documents::open(app, p); !opened)
      toast(app, opened.error());
    else
      start::host_if_armed(app, p);  // picked from the create-room prompt's library choice
  }
  // A page to show waits for the score's pages (step).
  if (opens.empty()) w.runtime.pending_page.reset();
}

// Applies one choice from the import dialog. d refers into w.forscore, so nothing may touch it
// once close has reset that state.
void apply_forscore(PdfViewerApp& app, const library::ForscoreDialogAction& action) {
  LibraryWindowState& w = *app.library;
  if (!w.forscore || !manager(app)) return;
  library::ForscoreImportState& d = *w.forscore;
  auto close = [&] {
    // In every phase but Done the source is handed to the manager to discard. Clearing
    // forscore_import too keeps follow_forscore_start from opening the dialog again.
    if (!std::holds_alternative<fp::Done>(d.phase)) w.manager->discard_forscore(d.source.string());
    w.forscore.reset();
    w.runtime.forscore_import.reset();
  };
  std::visit(
      [&](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, fa::Cancel> || std::is_same_v<A, fa::Close>) {
          close();
        } else if constexpr (std::is_same_v<A, fa::Import>) {
          if (!d.can_import()) return;
          archives::ForscoreImportOptions options = d.options();
          // The manifest is moved into the import, so the options are read first, while the state
          // is still whole. The reset is needed because the optional would otherwise go on holding
          // an emptied manifest.
          archives::ForscoreCollectionManifest collection = std::move(*d.manifest);
          d.manifest.reset();
          d.phase = fp::Importing{};
          w.runtime.forscore_importing = true;
          w.manager->import_forscore_async(std::move(collection), std::move(options));
        } else if constexpr (std::is_same_v<A, fa::ChooseDestination>) {
          if (auto folder = pick_folder(app, "Store PDFs in")) d.chosen_destination = *folder;
        } else if constexpr (std::is_same_v<A, fa::PlaySetlist>) {
          // The setlist id belongs to the action passed in, not to the dialog state; step passes a
          // local one, so the id outlives close.
          close();
          carry_out(app, act::PlaySetlist{a.setlist_id});
        } else if constexpr (std::is_same_v<A, fa::ShowSetlist>) {
          close();
          show(app);
          w.ui.view = library::HubView::Library;
          w.ui.set_category(w.manager->manifest(), LibraryCategory::Setlists);
          w.ui.selected_setlist = a.setlist_id;
        } else if constexpr (std::is_same_v<A, fa::ShowLibrary>) {
          close();
          show(app);
          w.ui.view = library::HubView::Library;
          w.ui.set_category(w.manager->manifest(), LibraryCategory::AllScores);
        }
      },
      action);
}

namespace {

// The split-by-instrument probe of the cards. The application holds no score-map engine to read
// the queued files with, so each queued score is answered "no split" at once, and no card offers
// one.
void take_split_answers(PdfViewerApp& app, platform::shell::Frame& f) {
  library::LibraryUiState& ui = app.library->ui;
  if (ui.split_probe_queue.empty()) return;
  // exchange leaves an empty queue behind, so the next frame stops at the test above unless more
  // scores were queued.
  for (auto& [id, path] : std::exchange(ui.split_probe_queue, {})) ui.split_offers[id] = false;
  f.request_repaint();
}

void follow_account(PdfViewerApp& app) {
  LibraryWindowState& w = *app.library;
  if (!app.account) return;
  const api::Identity* id = account::identity(app);
  std::optional<std::string> who;
  if (id && !id->email.empty()) who = id->email;
  // Only a change of the signed-in account switches: a library chosen by a call stays until then.
  if (!w.followed || *w.followed != who) {
    // followed is an optional inside an optional: empty outside means no account was looked at
    // yet, empty inside means signed out. Starting signed out therefore only records that, while
    // starting signed in, or a later change, switches the library.
    const bool first = !w.followed;
    w.followed = who;
    if (!first || who) switch_user(app, who);
  }
  if (who) account::load_roster_once(app);
}

void note_opened_document(PdfViewerApp& app) {
  LibraryWindowState& w = *app.library;
  const std::optional<fs::path> open =
      std::holds_alternative<mode::LocalDocument>(app.mode) ? app.document_path() : std::nullopt;
  // noted is cleared when no local document is open, so closing a score and opening the same one
  // again is noted again, while a frame without a change does nothing.
  if (open == w.noted) return;
  w.noted = open;
  if (open) da::library_note_opened(*w.port, *open);
}

}  // namespace

namespace {

// ---- the library archive's windows ------------------------------------------------------------

void export_prompt(PdfViewerApp& app) {
  LibraryWindowState& w = *app.library;
  const ArchiveAnswer answer = draw_export_prompt(w);
  if (answer.confirm) {
    // Read before the reset, which destroys the prompt that holds it. The prompt is closed even if
    // no file is then chosen.
    const bool annotations = w.runtime.export_prompt->include_annotations;
    w.runtime.export_prompt.reset();
    if (auto target = pick_save(app, "Tessaline library", "tspak", "Library.tspak")) {
      const std::string name = target->filename().string();
      w.manager->export_tspak_async(target->string(), annotations);
      toast(app, fmt::format("Exporting your library to {}\u2026", name));
    }
  } else if (answer.cancel) {
    w.runtime.export_prompt.reset();
  }
}

void import_preview(PdfViewerApp& app) {
  LibraryWindowState& w = *app.library;
  const ArchiveAnswer answer = draw_import_preview(w);
  // On confirm the source path stays set while the import runs in the background; cancel clears it
  // along with the preview.
  if (answer.confirm && w.runtime.tspak_import) {
    w.runtime.tspak_importing = true;
    w.manager->import_tspak_async(*w.runtime.tspak_import, w.tspak_policy);
    w.tspak_preview.reset();
  } else if (answer.cancel) {
    w.tspak_preview.reset();
    w.runtime.tspak_import.reset();
  }
}

}  // namespace

void follow_focus(PdfViewerApp& app, const platform::shell::RawInput& input) {
  if (!app.library) return;
  bool focused = input.focused;
  // The events are followed in order and the last one wins: focus lost and then gained in one
  // frame ends as focused. Without such an event input.focused stands.
  for (const auto& e : input.events)
    if (const auto* change = std::get_if<platform::shell::FocusChanged>(&e)) focused = change->focused;
  app.library->window_focused = focused;
}

void step(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  LibraryWindowState& w = *app.library;
  // This comes before manager, so that a user who is signed in from the start gets their own
  // library at once, not the default one first.
  follow_account(app);
  hook_start_page(app);
  if (!manager(app)) return;
  follow_thumbnails(app);
  if (w.thumbnails->poll(*w.thumbnail_sink)) f.request_repaint();
  take_answers(app, f);
  take_menu_choices(app, f);
  note_opened_document(app);
  follow_pending_page(app, f);
  const bool on_dashboard = std::holds_alternative<mode::Dashboard>(app.mode);
  if (on_dashboard) ask_for_rooms_once(app);
  // A score is picked from the library for a new room only while the library is shown on the
  // start page; leaving it ends the pick.
  w.ui.picking_room_score = app.start->hosting_armed == 1 && on_dashboard && w.ui.view == library::HubView::Library;
  if (app.start->hosting_armed == 1 && on_dashboard && !w.ui.picking_room_score) app.start->hosting_armed = 0;
  w.ui.can_copy_to_room = account::signed_in(app);
  w.ui.instruments = app.history->config.instrument_profile;
  take_split_answers(app, f);
  if (da::rescan_if_due(w.runtime, *w.port, on_dashboard, w.window_focused, f.now())) f.request_repaint();
  // Without ImGui the frame ends here: the state above has advanced, but no dialog is drawn or
  // answered.
  if (!f.imgui()) return;
  take_hub_answers(app, on_dashboard);
  // The layouts of windows not shown are emptied, so that no rectangle from an earlier frame is
  // taken for a live one.
  if (!w.forscore) w.forscore_layout = {};
  if (!w.runtime.export_prompt && !w.tspak_preview) w.archive_layout = {};
  if (w.forscore) {
    if (auto action = draw_forscore(w, w.manager->manifest())) {
      f.request_repaint();
      apply_forscore(app, *action);
    } else if (std::holds_alternative<fp::Inspecting>(w.forscore->phase) ||
               std::holds_alternative<fp::Importing>(w.forscore->phase)) {
      // The user may give no input while the source is inspected or imported, so a frame is asked
      // for every 125 ms to keep the dialog current. In the other phases it waits for input.
      f.request_repaint_after(std::chrono::milliseconds(125));
    }
  }
  // One archive window shows at a time: the export prompt holds back a pending import preview
  // until it is answered.
  if (w.runtime.export_prompt)
    export_prompt(app);
  else if (w.tspak_preview)
    import_preview(app);
  // Work under way in the manager keeps the frames coming, so step runs again even without input.
  if (w.manager->in_flight() > 0) f.request_repaint_after(std::chrono::milliseconds(250));
}

}  // namespace library_window
}  // namespace client::app
