// The annotation document's and the room connection's members of the application object, and
// the frame steps that apply what the room sent and send what the frame changed.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "base/src/ascii.hpp"
#include "client/src/api/identity.hpp"
#include "client/src/app/account_session.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/chrome_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/board_tools.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/pages_calls.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/overlays/arrival_toast.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/document_actions/timeline.hpp"
#include "client/src/history/history.hpp"
#include "client/src/rooms/student_controller.hpp"
#include "client/src/start_page/logic.hpp"
#include "client/src/sync/markup_watch.hpp"
#include "client/src/app/annotation_document.hpp"
#include "client/src/sync/room_session.hpp"
#include "platform/src/crdt/annotation_undo.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/room_roster/room_roster.hpp"
#include "shared/src/platform/platform.hpp"

namespace client::sync {

namespace rm = shared::room_messages;

void seed_annotations(app::PdfViewerApp& app, app::AppServices&) {
  // What watches the document being replaced goes first.
  if (app.board) app::release_document(*app.board);
  app.annotations->doc = std::make_unique<platform::crdt::Doc>();
  app.annotations->undo =
      std::make_unique<platform::crdt::UndoManager>(platform::crdt::create_undo_mgr(*app.annotations->doc));
}

namespace {

const app::mode::Room* current_room(const app::PdfViewerApp& app) { return std::get_if<app::mode::Room>(&app.mode); }

// The room's name from the document's "room_metadata", when it holds a text that is not blank.
void adopt_room_name(app::PdfViewerApp& app) {
  auto* room = std::get_if<app::mode::Room>(&app.mode);
  if (!room) return;
  auto meta = app.annotations->doc->get_map("room_metadata");
  if (!meta) return;
  auto txn = app.annotations->doc->transact();
  if (!txn) return;
  const platform::crdt::Value* v = meta->get(*txn, "room_name");
  if (!v || !v->is_string()) return;
  std::string_view name = v->as_string();
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
  if (name.empty() || (room->name && *room->name == name)) return;
  room->name = std::string(name);
  // The first list of who is there can come before the room's state: the connected notice it
  // gave names the room by its code until the name comes.
  if (app.chrome && app.chrome->participant)
    if (auto named =
            shared::room_roster::named_connected_text(app.chrome->participant->title, room->code, room->name))
      app.chrome->participant->title = std::move(*named);
  if (!room->code.empty())
    app.history->track_item_with_name(room->code, history::ItemType::RemoteRoom, app.document->zoom_factor,
                                      app.history->config.username, room->name);
}

constexpr int kScoreAsks = 3;

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

void set_status(app::PdfViewerApp& app, std::string text, platform::shell::Instant now) {
  app.room->status_text = StatusText{std::move(text), now};
}

// The mark being drawn this moment: neither announced nor counted as seen until it is finished.
std::vector<std::string> held_back_marks(const app::PdfViewerApp& app) {
  std::vector<std::string> ids;
  if (app.board->tools && app.board->tools->page.ink.stroke) ids.push_back(app.board->tools->page.ink.stroke->id);
  return ids;
}

// This participant's marks made since the last look, each announced to the room once with its
// kind and place, so that the others' screens flash where it landed.
void watch_local_marks(app::PdfViewerApp& app, const std::string& code) {
  RoomSession& session = *app.room;
  const std::string me = app.local_participant_name();
  const markup_flash::MarkAnchor anchor =
      [](std::string_view map,
         std::span<const uint8_t> record) -> std::optional<std::pair<uint16_t, markup_flash::Point>> {
    const auto at = document_actions::mark_anchor(map, record);
    if (!at) return std::nullopt;
    return std::pair{at->page_index, markup_flash::Point{at->x, at->y}};
  };
  for (auto& flash : session.arrival_watch.announce(*app.annotations->doc, code, me, me, held_back_marks(app),
                                                    markup_flash::unix_now_ms(), anchor))
    (void)send_to_room(session, std::move(flash));
}

// Whether an arrival someone announced is to be flashed here: not this participant's own (the
// names trimmed, letter case aside, or the settings' user name), nor an author the view hides.
// What the intake of an arrival weighs: the style, this participant's names, whether the view
// filter shows the author and the pages in view (a page among them gets a beacon, any other the
// toast).
canvas::overlays::ArrivalIntake arrival_intake(const app::PdfViewerApp& app, const std::string& author,
                                               const std::string& local_name) {
  canvas::overlays::ArrivalIntake in;
  in.style = app.history->config.markup_arrival_flash_style;
  in.local_display_name = local_name;
  const std::string& username = app.history->config.username;
  in.author_is_local = start_page::is_local_user(author, local_name,
                                                 username.empty() ? std::nullopt : std::optional<std::string>(username));
  in.author_shown = tools::shows_markup(app::access_of(app), "", author);
  in.visible_pages = app.board->drawn.visible_pages;
  return in;
}

}  // namespace

void drain_network(app::PdfViewerApp& app, platform::shell::Frame& f, app::AppServices&) {
  RoomSession& session = *app.room;
  const auto* room = current_room(app);
  if (!room) return;
  const std::string code = room->code;
  platform::crdt::Doc& doc = *app.annotations->doc;
  poll_connection(session, doc, code, app.local_participant_name());
  watch_local_marks(app, code);
  bool document_changed = false;
  bool ask_again_for_score = false;
  for (auto& arrival : take_batch(session)) {
    auto& message = arrival.message;
    // A room state is the first document of the score when no score was open before it.
    const bool first_score = !app.document->pdf_bytes;
    if (auto* state = std::get_if<rm::RoomState>(&message)) {
      app::rooms::adopt_room_score(app, state->pdf_bytes);
      app.rooms->joined_without_score = state->pdf_bytes.empty() && !room->hosted;
    }
    // An update that brings marks this client did not hold shows that someone's state reached
    // the room after the first state came (the answer to this client's own resync adds nothing).
    std::optional<platform::crdt::StateVector> held;
    if (app.rooms->joined_without_score && !room->hosted && !app.document->pdf_bytes &&
        std::holds_alternative<rm::SyncUpdate>(message))
      held = doc.state_vector();
    // Own marks made so far go out before an update lands; what it brings is others' and is
    // taken as seen.
    const bool remote_update = std::holds_alternative<rm::SyncUpdate>(message);
    if (remote_update) watch_local_marks(app, code);
    if (absorb_document_message(session, doc, message)) {
      if (remote_update) session.arrival_watch.absorb(doc, held_back_marks(app));
      if (held && doc.state_vector().clocks != held->clocks) ask_again_for_score = true;
      // Pages someone put before the first move this participant's page with its music.
      if (const auto* state = std::get_if<rm::RoomState>(&message); state && state->initial_crdt_state.empty())
        app.adding_pages->deferred_first = first_score;
      else if (std::holds_alternative<rm::RoomMarkups>(message))
        app::pages_calls::follow_page_shift(app, std::exchange(app.adding_pages->deferred_first, false));
      else
        app::pages_calls::follow_page_shift(app, !remote_update && first_score);
      const bool names_room = !std::holds_alternative<rm::SyncUpdate>(message) &&
                              !(std::holds_alternative<rm::RoomState>(message) &&
                                std::get<rm::RoomState>(message).initial_crdt_state.empty());
      // The name can come with the room's first state or, when the host's state reached the
      // server after this client joined, with a later update.
      adopt_room_name(app);
      document_changed = true;
      // The room's own state is in: the private comments this client keeps for it come back.
      if (names_room) app::rooms::room_document_arrived(app);
      f.request_repaint();
      continue;
    }
    if (auto* presence = std::get_if<rm::Presence>(&message)) {
      const std::string me = app.local_participant_name();
      const auto is_me = [&me](std::string_view name) { return base::ascii_lower(trimmed(name)) == base::ascii_lower(trimmed(me)); };
      for (const auto& name : presence->users)
        if (!is_me(name)) app.history->record_user_interaction(name, code);
      // Who came and went since the last list: one notice beside the room's marker.
      const auto change = apply_presence(session, presence->users);
      const auto* room = current_room(app);
      if (auto notice = shared::room_roster::ParticipantNotice::from_change(
              change, is_me, shared::room_roster::room_label(room ? room->name : std::nullopt, code));
          notice && app.chrome)
        app.chrome->participant = chrome::ParticipantToast{notice->text, notice->detail, f.time()};
      auto& seen = app.presence->participant_last_seen;
      seen.clear();
      for (const auto& name : presence->users) seen[name] = f.now();
      chrome::room_participants(app, presence->users, f.time());
      f.request_repaint();
    } else if (auto* error = std::get_if<rm::ServerError>(&message)) {
      set_status(app, fmt::format("Server Error: {}", error->text), f.now());
      app.leave_room();
      break;  // the room is gone: nothing more of it goes into the document
    } else if (auto* update = std::get_if<rm::UpdateRequired>(&message)) {
      session.update_required = *update;
      set_status(app, fmt::format("Update Required: {}", update->message), f.now());
      app.leave_room();
      break;
    } else if (auto* ro = std::get_if<rm::ReadOnly>(&message)) {
      set_read_only(session, ro->read_only);
    } else if (auto* host = std::get_if<rm::HostStatus>(&message)) {
      if (host->host)
        if (auto* r = std::get_if<app::mode::Room>(&app.mode)) r->hosted = true;
    } else if (auto* flash = std::get_if<rm::MarkupArrivalFlash>(&message)) {
      // This participant's own marks are not flashed back at it.
      if (!session.flash_epoch) session.flash_epoch = f.now();
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(f.now() - *session.flash_epoch);
      const std::string local_name = app.local_participant_name();
      canvas::overlays::ingest_markup_arrival(session.arrival_flash, arrival_intake(app, flash->user, local_name),
                                              flash->user, flash->page_index, flash->kind, flash->pos.x, flash->pos.y,
                                              static_cast<uint64_t>(std::max<int64_t>(0, ms.count())));
      f.request_repaint();
    } else if (auto* ask = std::get_if<rm::RequestToPresent>(&message)) {
      ask_to_present(session, ask->from_user_id, ask->from_username);
      f.request_repaint();
    }
    // Other kinds belong to features that apply them themselves; what none takes is dropped.
    session.arrived_audition = std::move(arrival.audition);
    for (const auto& take : session.feature_messages)
      if (take(message)) break;
    session.arrived_audition.reset();
  }
  if (document_changed) app::rooms::cache_current_room_comments(app);
  // The score travels only with a room's first state: a joiner that got the state before the host
  // had sent its own asks for it again, a bounded number of times (a room may have no score).
  if (ask_again_for_score && current_room(app) && app.rooms->score_asks < kScoreAsks) {
    app.rooms->joined_without_score = false;
    ++app.rooms->score_asks;
    app.join_connection(code);
  }
}

}  // namespace client::sync

namespace client::app {

namespace rm = shared::room_messages;

void PdfViewerApp::clear_annotation_undo() { annotations->undo->clear(); }

// The account's roster name when signed in, else the guest lesson's student name, else the
// settings' user name.
std::string PdfViewerApp::local_participant_name() const {
  if (const api::Identity* id = account::identity(*this)) return id->roster_name();
  if (rooms && rooms->students && rooms->students->guest) return rooms->students->guest->student_name;
  return history->config.username;
}

void PdfViewerApp::start_join(const std::string& code) {
  sync::RoomSession& session = *room;
  // A newer version was found: rooms wait for it (the update window opens).
  if (app::rooms::update_blocks_rooms(*this)) {
    session.status_text = sync::StatusText{"An update is required to join collaborative rooms.",
                                           platform::shell::Clock::now()};
    return;
  }
  // A local score being left keeps its marks in its own file; the room brings its own score, so
  // leaving the room never writes the room's marks over the score's.
  if (std::holds_alternative<mode::LocalDocument>(mode)) autosave_annotations();
  document->path.reset();
  document->pdf_bytes.reset();
  sync::disconnect(session);
  if (session.watch && annotations->doc) annotations->doc->unobserve(*session.watch);
  // A room starts from its own document: marks of the local document (private ones included)
  // never reach the room.
  sync::seed_annotations(*this, services);
  rooms->private_restored_for.reset();
  rooms->joined_without_score = false;
  rooms->score_asks = 0;
  // The room's entry in the history gives its name, the zoom it was left at and the host flag: a
  // teacher coming back to a room of their own hosts it again, and a lesson begins with the join.
  bool hosted = false;
  std::optional<std::string> name;
  for (const auto& item : history->config.items)
    if (item.item_type == history::ItemType::RemoteRoom && item.id == code) {
      hosted = item.hosted;
      name = item.name;
      if (item.zoom_factor) document->zoom_factor = *item.zoom_factor;
      break;
    }
  rooms->students->room_joined(
      hosted, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count());
  sync::watch_local_changes(session, *annotations->doc);
  join_connection(code);
  mode = mode::Room{code, name, hosted};
  // The room joins the recent rooms, here and on the account.
  history->track_item_with_name(code, history::ItemType::RemoteRoom, document->zoom_factor, std::nullopt, name);
  history->save_soon();
  app::rooms::push_recent_room(*this, code);
}

void PdfViewerApp::join_connection(const std::string& code) {
  sync::RoomSession& session = *room;
  sync::disconnect(session);
  const std::string url = sync::server_address(session, test_session != nullptr);
  platform::shell::RepaintHandle wake = repaint;
  // The session's token goes with the join when signed in; the network thread leaves it out over
  // a connection others could read.
  sync::connect(session, url,
                rm::JoinRoom{code, account::session_token(*this), std::string(shared::platform::kClientVersion)},
                [wake] {
                  if (wake) wake.request_repaint();
                });
}

void PdfViewerApp::broadcast_crdt_update() {
  if (const auto* r = std::get_if<mode::Room>(&mode)) sync::broadcast_crdt_update(*room, *annotations->doc, r->code);
}

void PdfViewerApp::leave_room() {
  sync::disconnect(*room);
  // Nothing reaches the room any more: a score's own file takes back the room's private notes.
  if (document->path) app::rooms::private_comments_home(*this);
  room->arrival_flash.clear();
  room->arrival_watch.reset();
  if (document->path)
    mode = mode::LocalDocument{*document->path};
  else
    mode = mode::Dashboard{};
}

}  // namespace client::app
