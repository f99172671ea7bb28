#include "client/src/library_window/library_window.hpp"
#include "client/src/library_window/library_window_parts.hpp"
#include "client/src/library_window/library_window_state.hpp"
#include "client/src/library_window/library_window_view.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <utility>

#include "client/src/frame/commands.hpp"
#include "client/src/library_window/library_window_inputs.hpp"
#include "client/src/document_actions/library_port.hpp"
#include "client/src/document_actions/score_map.hpp"
#include "client/src/library/manager.hpp"
#include "client/src/library/thumbnails.hpp"
#include "client/src/library/tspak_dialog.hpp"

namespace client::library_window {

namespace lib = shared::library;

namespace {

namespace da = document_actions;
namespace act = document_actions::action;
namespace fa = library::forscore_action;
namespace fp = library::forscore_phase;
namespace fs = std::filesystem;
using library::LibraryCategory;

}  // namespace


library::LibraryManager* manager(LibraryWindowState& w, const LibraryInputs& in) {
  if (w.runtime.manager || !in.settings_folder) return w.runtime.manager.get();
  library::ManagerServices services;
  services.wake = [hook = w.repaint_hook] {
    std::lock_guard<std::mutex> lock(hook->mutex);
    if (hook->handle) hook->handle.request_repaint();
  };
  w.runtime.manager = std::make_unique<library::LibraryManager>(library::LibraryManager::open(
      *in.settings_folder, w.account, da::profile_from_env(std::getenv("ZORV_PROFILE")), services));
  w.port = std::make_unique<da::ManagerPort>(*w.runtime.manager);
  w.port->hold_adds = !in.first_screen_up;
  make_thumbnails(w);
  // The start page opens on the Recent face: the starter scores, and the recent rooms beside them.
  w.runtime.ui.view = library::HubView::Recent;
  return w.runtime.manager.get();
}

void enable_seeding(LibraryWindowState& w, const LibraryInputs& in) {
  if (!manager(w, in)) return;
  w.runtime.seeding_enabled = true;
  seed_starter_scores(w, in);
}

namespace {
void follow_account(LibraryWindowState& w, const LibraryInputs& in, Commands& out);
}  // namespace

void note_opened(LibraryWindowState& w, const LibraryInputs& in, Commands& out, const std::filesystem::path& pdf) {
  // The opening is noted in the library of the account signed in now: one that signed in since
  // the library's last step is followed first, so the record does not go to the library left.
  follow_account(w, in, out);
  if (manager(w, in)) da::library_note_opened(*w.port, pdf);
}

void follow_user(LibraryWindowState& w, const LibraryInputs& in, Commands& out,
                 const std::optional<std::string>& account) {
  const std::optional<std::string> who = account && !account->empty() ? account : std::nullopt;
  w.followed = who;
  switch_user(w, in, out, who);
}

void show(LibraryWindowState& w) {
  w.scroll_to_card = true;
  w.runtime.ui.view = library::HubView::Library;
}

void show_library_hub(LibraryWindowState& w, const LibraryInputs& in, Commands& out, LibraryCategory category) {
  if (!manager(w, in)) return;
  show(w);
  w.runtime.ui.set_category(w.runtime.manager->manifest(), category);
  // The hub is on the dashboard (the application puts an open score away for it); a room stays,
  // and says where.
  if (!in.on_dashboard && !in.local_document)
    toast(out, "It is in your Score Library, on the dashboard once you leave the room.");
}

bool has_scores(LibraryWindowState& w, const LibraryInputs& in) {
  const library::LibraryManager* m = manager(w, in);
  return m && !m->manifest().scores.empty();
}



namespace {

// The folder the forScore import stores its PDFs in. The dialog runs beside the frames: the
// folder chosen is taken when it comes, while the import's window is still open.
void choose_forscore_destination(LibraryWindowState& w, const LibraryInputs& in) {
  da::ResumeWith resume(in.dialogs, [&w, in] { choose_forscore_destination(w, in); });
  if (auto folder = pick_folder(in, "Store PDFs in"); folder && w.runtime.forscore_import)
    w.runtime.forscore_import->chosen_destination = *folder;
}

}  // namespace

void apply_forscore(LibraryWindowState& w, const LibraryInputs& in,
                    const library::ForscoreDialogAction& action) {
  if (!w.runtime.forscore_import || !manager(w, in)) return;
  library::ForscoreImportState& d = *w.runtime.forscore_import;
  auto close = [&] {
    // While the import runs its job reads the unpacked files and removes them itself.
    if (!std::holds_alternative<fp::Done>(d.phase) && !std::holds_alternative<fp::Importing>(d.phase))
      w.runtime.manager->discard_forscore(d.source.string());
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
          archives::ForscoreCollectionManifest collection = std::move(*d.manifest);
          d.manifest.reset();
          d.phase = fp::Importing{};
          w.runtime.manager->import_forscore_async(std::move(collection), std::move(options), d.source.string());
        } else if constexpr (std::is_same_v<A, fa::ChooseDestination>) {
          choose_forscore_destination(w, in);
        } else if constexpr (std::is_same_v<A, fa::PlaySetlist>) {
          close();
          in->apply_library_action(act::PlaySetlist{a.setlist_id});
        } else if constexpr (std::is_same_v<A, fa::ShowSetlist>) {
          close();
          in->show_library_hub(LibraryCategory::Setlists);
          w.runtime.ui.selected_setlist = a.setlist_id;
        } else if constexpr (std::is_same_v<A, fa::ShowLibrary>) {
          close();
          in->show_library_hub(LibraryCategory::AllScores);
        }
      },
      action);
}

namespace {

// The split-by-instrument probe of the cards: the answers that came are shown from this frame on,
// and the scores queued since the last probe are handed to the next.
// A probe still at work is looked at again in 250 ms rather than every frame.
void take_split_answers(LibraryWindowState& w, const LibraryInputs& in, platform::shell::Frame& f) {
  library::LibraryUiState& ui = w.runtime.ui;
  if (!in.score_map) return;
  if (document_actions::tick_library_split_probe(*in.score_map, in.score_map_engine, ui.split_probe_queue,
                                                 ui.split_offers))
    f.request_repaint();
  else if (in.score_map->library_probe.has_value() || !ui.split_probe_queue.empty())
    f.request_repaint_after(std::chrono::milliseconds(250));
}

void follow_account(LibraryWindowState& w, const LibraryInputs& in, Commands& out) {
  if (!in.account_flow) return;
  std::optional<std::string> who;
  if (in.identity_email && !in.identity_email->empty()) who = in.identity_email;
  // Only a change of the signed-in account switches: a library chosen by a call stays until then.
  if (!w.followed || *w.followed != who) {
    const bool first = !w.followed;
    w.followed = who;
    if (!first || who) switch_user(w, in, out, who);
  }
  if (who) out.push(commands::Command::LoadRoster);
}

}  // namespace

namespace {

// ---- the library archive's windows ------------------------------------------------------------

// The archive's file, then the export into it. The save dialog runs beside the frames: the export
// starts once the file is chosen.
void export_library_to_file(LibraryWindowState& w, const LibraryInputs& in, Commands& out, bool with_annotations) {
  da::ResumeWith resume(in.dialogs,
                        [&w, in, &out, with_annotations] { export_library_to_file(w, in, out, with_annotations); });
  if (auto picked = pick_save(in, "Tessaline library", "tspak", library::kExportFileName); picked && w.runtime.manager) {
    const fs::path target = library::tspak_target(*picked);
    w.runtime.manager->export_tspak_async(target.string(), with_annotations);
    toast(out, "Exporting your library\u2026");
  }
}

void export_prompt(LibraryWindowState& w, const LibraryInputs& in, Commands& out) {
  const ArchiveAnswer answer = tspak_export_dialog::render(w);
  const library::TspakExportAnswer chosen =
      library::export_answer(answer.confirm && !answer.cancel, w.runtime.export_prompt->include_annotations);
  if (!answer.confirm && !answer.cancel) return;
  w.runtime.export_prompt.reset();
  if (chosen == library::TspakExportAnswer::Cancel) return;
  export_library_to_file(w, in, out, chosen == library::TspakExportAnswer::WithAnnotations);
}

void tspak_import(LibraryWindowState& w, const LibraryInputs& in) {
  namespace tp = library::tspak_phase;
  using Out = library::TspakImportOutcome;
  const auto outcome = tspak_import_modal::render(w);
  if (!outcome) return;
  library::TspakImportState& d = *w.runtime.tspak_import;
  auto close = [&] {
    // A reading still running is ignored when it reports; an import cannot be closed.
    w.runtime.tspak_import.reset();
  };
  switch (*outcome) {
    case Out::Cancel:
    case Out::Close: close(); break;
    case Out::ViewInLibrary:
      close();
      in->show_library_hub(LibraryCategory::AllScores);
      break;
    case Out::Import:
      if (!std::holds_alternative<tp::Ready>(d.phase)) break;
      d.phase = tp::Importing{};
      w.runtime.manager->import_tspak_async(d.path.string(), d.policy);
      break;
  }
}

}  // namespace

void follow_focus(LibraryWindowState& w, const platform::shell::RawInput& input) {
  bool focused = input.focused;
  for (const auto& e : input.events)
    if (const auto* change = std::get_if<platform::shell::FocusChanged>(&e)) focused = change->focused;
  w.window_focused = focused;
}

void step(LibraryWindowState& w, const LibraryInputs& in, Commands& out, platform::shell::Frame& f) {
  // A request for the setlist's next stop lives for one frame, whatever else this frame does.
  const bool advance = std::exchange(w.runtime.advance_requested, false);
  follow_account(w, in, out);
  if (!manager(w, in)) return;
  if (!w.runtime.repaint_hooked && in.repaint) {
    std::lock_guard<std::mutex> lock(w.repaint_hook->mutex);
    w.repaint_hook->handle = in.repaint;
    w.runtime.repaint_hooked = true;
  }
  // The owed rescan is looked at before the library's answers are taken: a job whose answer is
  // still untaken counts as running.
  if (da::rescan_if_due(w.runtime, *w.port, in.on_dashboard, w.window_focused, f.now())) f.request_repaint();
  // The library's answers of this frame are taken first and told after the split probes and the
  // thumbnails have been looked at.
  library::PollReport report = w.runtime.manager->poll();
  take_split_answers(w, in, f);
  follow_thumbnails(w, in);
  // Thumbnails still being drawn are looked for again in 150 ms.
  if (w.runtime.thumbnails->poll(*w.thumbnail_sink))
    f.request_repaint();
  else if (w.runtime.thumbnails->pending() > 0)
    f.request_repaint_after(std::chrono::milliseconds(150));
  take_answers(w, out, f, std::move(report), in.on_dashboard && w.runtime.ui.view == library::HubView::Library);
  // The card of a score added on opening reads the whole file on the library's thread: it waits
  // for the first screen, which does not show it.
  if (in.first_screen_up && w.port->hold_adds) w.port->release_adds();
  // A step past the last page of a setlist's score goes on to the setlist's next score, when it
  // has one; its start page then waits for the score's pages.
  if (advance && w.runtime.playback) {
    press_setlist(w, out, {.next = true});
    f.request_repaint();
  }
  follow_pending_page(w, in, out, f);
  const bool on_dashboard = in.on_dashboard;
  if (on_dashboard) ask_for_rooms_once(w, in, out);
  w.runtime.ui.can_copy_to_room = in.signed_in;
  if (in.instruments) w.runtime.ui.instruments = *in.instruments;
  w.runtime.ui.library_revision = w.runtime.manager->revision();
}

namespace {

// Whether the library is picking a score to host a room this frame.
void host_pick_step(LibraryWindowState& w, const LibraryInputs& in, Commands& out) {
  if (!w.runtime.manager) return;
  // A score is picked from the library for a new room only while the library is shown on the
  // start page; leaving it, or the start page, ends the pick.
  w.runtime.ui.picking_room_score =
      in.library_pick_armed && in.on_dashboard && w.runtime.ui.view == library::HubView::Library;
  if (in.library_pick_armed && !w.runtime.ui.picking_room_score) out.push(commands::Command::DisarmLibraryPick);
}

}  // namespace

void dialogs_step(LibraryWindowState& w, const LibraryInputs& in, Commands& out, platform::shell::Frame& f) {
  if (!manager(w, in)) return;
  if (!f.imgui()) return;
  take_hub_answers(w, in, out);
  if (!w.runtime.forscore_import) w.forscore_layout = {};
  if (!w.runtime.export_prompt && !w.runtime.tspak_import) w.archive_layout = {};
  if (w.runtime.forscore_import) {
    if (auto action = forscore_import_modal::render(w, w.runtime.manager->manifest())) {
      f.request_repaint();
      apply_forscore(w, in, *action);
    } else if (std::holds_alternative<fp::Inspecting>(w.runtime.forscore_import->phase) ||
               std::holds_alternative<fp::Importing>(w.runtime.forscore_import->phase)) {
      f.request_repaint_after(std::chrono::milliseconds(125));
    }
  }
  if (w.runtime.export_prompt) {
    export_prompt(w, in, out);
  } else if (w.runtime.tspak_import) {
    tspak_import(w, in);
    if (w.runtime.tspak_import &&
        (std::holds_alternative<library::tspak_phase::Inspecting>(w.runtime.tspak_import->phase) ||
         std::holds_alternative<library::tspak_phase::Importing>(w.runtime.tspak_import->phase)))
      f.request_repaint_after(std::chrono::milliseconds(50));  // the spinner turns
  }
  if (w.runtime.manager->in_flight() > 0) f.request_repaint_after(std::chrono::milliseconds(250));
}

namespace {

// The library's key: importing a forScore collection, with the platform's command key only, read
// under a dialog too.
constexpr commands::Row kKeys[] = {
    {commands::Command::ImportForscore,
     {commands::cmd(platform::shell::Key::I, commands::kShift | commands::kPlatform)},
     1,
     TESSALINE_COMMAND_KEY "+Shift+I",
     nullptr,
     true},
};

}  // namespace

void install(LibraryWindowState& w, const Deps& deps, frame::Registry& slots) {
  slots.bind("score library", deps.host.get());
  slots.window("Export library", frame::Modality::Modal, [&w] { return w.runtime.export_prompt.has_value(); });
  slots.window("Import library", frame::Modality::Modal, [&w] { return w.runtime.tspak_import.has_value(); });
  slots.keys(kKeys);
  slots.fill("library polls", [&w, deps](platform::shell::Frame& f) {
    const std::size_t from = deps.queue->queued.size();
    step(w, deps->inputs(), *deps.queue, f);
    deps->carry_out_asked(from);
  });
  slots.fill("host pick", [&w, deps](platform::shell::Frame&) {
    const std::size_t from = deps.queue->queued.size();
    host_pick_step(w, deps->inputs(), *deps.queue);
    deps->carry_out_asked(from);
  });
  slots.fill("score library", [&w, deps](platform::shell::Frame& f) {
    const std::size_t from = deps.queue->queued.size();
    dialogs_step(w, deps->inputs(), *deps.queue, f);
    deps->carry_out_asked(from);
  });
  for (commands::Command c : {commands::Command::ImportForscore, commands::Command::ExportLibrary,
                              commands::Command::ImportLibrary, commands::Command::ShowLibrary})
    slots.handle(c, [&w, deps](const commands::Queued& q, platform::shell::Frame&) {
      const std::size_t from = deps.queue->queued.size();
      carry_out_command(w, deps->inputs(), *deps.queue, q.command);
      deps->carry_out_asked(from);
    });
}

}  // namespace client::library_window
