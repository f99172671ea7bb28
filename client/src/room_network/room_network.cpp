// The room's messages applied each frame, and this participant's own new marks announced.
#include "client/src/room_network/room_network.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/src/ascii.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/canvas/canvas_state.hpp"
#include "client/src/canvas/overlays/arrival_toast.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/chrome_frame/chrome_frame.hpp"
#include "client/src/document_actions/timeline.hpp"
#include "client/src/history/history.hpp"
#include "client/src/rooms_frame/rooms.hpp"
#include "client/src/start_page/logic.hpp"
#include "client/src/sync/markup_watch.hpp"
#include "client/src/sync/room_session.hpp"
#include "platform/src/crdt/doc.hpp"
#include "platform/src/shell/app.hpp"
#include "shared/src/room_roster/room_roster.hpp"

namespace client::room_network {

namespace rm = shared::room_messages;

namespace {

const model::mode::Room* current_room(const Deps& d) { return std::get_if<model::mode::Room>(&d->mode()); }

// The room's name from the document's "room_metadata", when it holds a text that is not blank.
void adopt_room_name(const Deps& d) {
  auto* room = std::get_if<model::mode::Room>(&d->mode());
  if (!room) return;
  platform::crdt::Doc& doc = *d->document();
  auto meta = doc.get_map("room_metadata");
  if (!meta) return;
  auto txn = doc.transact();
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
  if (d->chrome().participant)
    if (auto named = shared::room_roster::named_connected_text(d->chrome().participant->title, room->code, room->name))
      d->chrome().participant->title = std::move(*named);
  history::HistoryManager& history = *d->history();
  if (room->code.empty()) return;
  history.track_item_with_name(room->code, history::ItemType::RemoteRoom, d->zoom(), history.config.username,
                               room->name);
  // The account's copy of the room learns its name too (a join sent it before the name came).
  d->push_recent_room(room->code);
}

constexpr int kScoreAsks = 3;

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

void set_status(const Deps& d, std::string text, platform::shell::Instant now) {
  d->session().status_text = sync::StatusText{std::move(text), now};
}

// The mark being drawn this moment: neither announced nor counted as seen until it is finished.
std::vector<std::string> held_back_marks(const Deps& d) {
  std::vector<std::string> ids;
  if (d->board().tools && d->board().tools->page.ink.stroke) ids.push_back(d->board().tools->page.ink.stroke->id);
  return ids;
}

// This participant's marks made since the last look, each announced to the room once with its
// kind and place, so that the others' screens flash where it landed. The others are told the
// display name, the local participant name (the roster name when signed in, a guest's student
// name, else the settings' user name), which this program also writes into the marks' author; a
// mark whose author is the settings' user name is this user's too. An announcement is a moment's
// news: made while the connection is down it is dropped, not kept for the next connection, where
// it would flash a mark long since made.
void watch_local_marks(const Deps& d, const std::string& code) {
  sync::RoomSession& session = d->session();
  const std::string me = d->local_name();
  const std::string& user_name = d->history()->config.username;
  const sync::markup_flash::MarkAnchor anchor =
      [](std::string_view map,
         std::span<const uint8_t> record) -> std::optional<std::pair<uint16_t, sync::markup_flash::Point>> {
    const auto at = document_actions::mark_anchor(map, record);
    if (!at) return std::nullopt;
    return std::pair{at->page_index, sync::markup_flash::Point{at->point[0], at->point[1]}};
  };
  for (auto& flash : session.arrival_watch.announce(*d->document(), code, me, user_name, held_back_marks(d),
                                                    sync::markup_flash::unix_now_ms(), anchor))
    if (sync::connected(session)) (void)sync::send_to_room(session, std::move(flash));
}

// Whether an arrival someone announced is to be flashed here: not this participant's own (the
// names trimmed, letter case aside, or the settings' user name), nor an author the view hides.
// What the intake of an arrival weighs: the style, this participant's names, whether the view
// filter shows the author and the pages in view (a page among them gets a beacon, any other the
// toast).
canvas::overlays::ArrivalIntake arrival_intake(const Deps& d, const std::string& author,
                                               const std::string& local_name) {
  canvas::overlays::ArrivalIntake in;
  const history::HistoryConfig& config = d->history()->config;
  in.style = config.markup_arrival_flash_style;
  in.local_display_name = local_name;
  const std::string& username = config.username;
  in.author_is_local = start_page::is_local_user(author, local_name,
                                                 username.empty() ? std::nullopt : std::optional<std::string>(username));
  in.author_shown = d->author_shown(author);
  in.visible_pages = d->board().drawn.visible_pages;
  return in;
}

}  // namespace

void adopt_room_crdt(const Deps& d, std::span<const std::uint8_t> state, bool first) {
  sync::RoomSession& session = d->session();
  platform::crdt::Doc& doc = *d->document();
  const std::optional<std::string> presenter = d->active_presenter();
  // In one write transaction, as the room's: the vector last sent moves on with what the room
  // holds, but this client's own changes not yet sent still go out with the next update. A state
  // that does not decode leaves the document as it was; the rest still runs.
  (void)sync::adopt_room_document(session, doc, state);
  // What the room's state brings is the room's, taken as seen and announced by no one here. The
  // watch takes the merged marks rather than starting afresh: a fresh start would take a stroke
  // still in hand as seen too, and it would never be announced.
  session.arrival_watch.absorb(doc, held_back_marks(d));
  // The room's document may name another presenter: followed, or let go, at once.
  d->presenter_changed_from(presenter);
  // Pages someone put before the first: on the first document only its count is taken, later
  // the page in view moves with its music.
  d->follow_page_shift(first);
  // The records the tools keep beside the document are the merged document's: a mark the room
  // brought is one of them as much as one drawn here.
  d->rebuild_records();
  // The room's own document is in: the private comments this client keeps for it come back, and
  // the room's comments are cached afresh.
  d->room_document_arrived();
  d->cache_room_comments();
}

void apply_room_state(const Deps& d, const std::vector<std::uint8_t>& pdf, std::span<const std::uint8_t> state) {
  // A room's state is the first document of the score when no score was open before it.
  const bool first = !d->score_open();
  // The first score is fitted to the screen; another score the room holds replaces the one open,
  // the same bytes are not loaded again.
  d->adopt_room_score(pdf);
  if (!state.empty()) {
    d->adopt_room_crdt(state, first);
    return;
  }
  // The room's marks come later, in their own message: adopted then, as this state's first.
  sync::await_room_markups(d->session());
  d->pages_deferred_first() = first;
}

void watch_own_marks(const Deps& d) {
  const auto* room = current_room(d);
  if (!room || !d->document()) return;
  watch_local_marks(d, room->code);
}

void drain_network(const Deps& d, platform::shell::Frame& f) {
  sync::RoomSession& session = d->session();
  const auto* room = current_room(d);
  if (!room) return;
  const std::string code = room->code;
  platform::crdt::Doc& doc = *d->document();
  sync::poll_connection(session, doc, code, d->local_name());
  watch_local_marks(d, code);
  bool document_changed = false;
  bool ask_again_for_score = false;
  for (auto& arrival : sync::take_batch(session)) {
    auto& message = arrival.message;
    if (auto* state = std::get_if<rm::RoomState>(&message)) {
      d->apply_room_state(state->pdf_bytes, state->initial_crdt_state);
      d->rooms().joined_without_score = state->pdf_bytes.empty() && !room->hosted;
      // The name comes with the room's first state, or with the marks it came without.
      adopt_room_name(d);
      document_changed = true;
      f.request_repaint();
      continue;
    }
    if (auto* markups = std::get_if<rm::RoomMarkups>(&message)) {
      std::fprintf(stdout, "Adopting deferred room markups (%zu bytes)\n", markups->crdt_state.size());
      d->adopt_room_crdt(markups->crdt_state, std::exchange(d->pages_deferred_first(), false));
      sync::room_markups_arrived(session, f.time());
      adopt_room_name(d);
      document_changed = true;
      f.request_repaint();
      continue;
    }
    if (auto* update = std::get_if<rm::SyncUpdate>(&message)) {
      // An update that brings marks this client did not hold shows that someone's state reached
      // the room after the first state came (the answer to this client's own resync adds nothing).
      std::optional<platform::crdt::StateVector> held;
      if (d->rooms().joined_without_score && !room->hosted && !d->score_open()) held = doc.state_vector();
      // Own marks made so far go out before an update lands; what it brings is others' and is
      // taken as seen (a stroke still in hand stays watched, to be announced when it is done).
      watch_local_marks(d, code);
      sync::absorb_room_update(session, doc, update->crdt_delta);
      session.arrival_watch.absorb(doc, held_back_marks(d));
      if (held && doc.state_vector().clocks != held->clocks) ask_again_for_score = true;
      // Pages someone put before the first move this participant's page with its music.
      d->follow_page_shift(false);
      // The name can come, when the host's state reached the server after this client joined,
      // with a later update.
      adopt_room_name(d);
      document_changed = true;
      f.request_repaint();
      continue;
    }
    if (auto* presence = std::get_if<rm::Presence>(&message)) {
      const std::string me = d->local_name();
      const auto is_me = [&me](std::string_view name) { return base::ascii_lower(trimmed(name)) == base::ascii_lower(trimmed(me)); };
      for (const auto& name : presence->users)
        if (!is_me(name)) d->history()->record_user_interaction(name, code);
      // The connection's own list of who is there; who came and went is told once, by the chrome's
      // roster below, with the room key's pulse.
      sync::apply_presence(session, presence->users);
      const auto* room = current_room(d);
      auto& seen = d->presence().participant_last_seen;
      seen.clear();
      for (const auto& name : presence->users) seen[name] = f.now();
      if (room) chrome_frame::room_participants(d->chrome(), *room, me, presence->users, f.time());
      f.request_repaint();
    } else if (auto* error = std::get_if<rm::ServerError>(&message)) {
      set_status(d, fmt::format("Server Error: {}", error->text), f.now());
      // A guest lesson in this room ends as its own end does: the lesson kept, the pass offered.
      if (d->guest_lesson_in(code)) d->end_guest_lesson();
      d->leave_room();
      break;  // the room is gone: nothing more of it goes into the document
    } else if (auto* update = std::get_if<rm::UpdateRequired>(&message)) {
      session.update_required = *update;
      set_status(d, fmt::format("Update Required: {}", update->message), f.now());
      d->leave_room();
      break;
    } else if (auto* ro = std::get_if<rm::ReadOnly>(&message)) {
      sync::set_read_only(session, ro->read_only);
      // A viewer holds no tool and no selection: nothing in hand could change the room's marks.
      if (ro->read_only) {
        d->chrome().current_tool = tools::ToolType::None;
        d->clear_selection();
      }
    } else if (auto* host = std::get_if<rm::HostStatus>(&message)) {
      if (host->host)
        if (auto* r = std::get_if<model::mode::Room>(&d->mode())) r->hosted = true;
    } else if (auto* flash = std::get_if<rm::MarkupArrivalFlash>(&message)) {
      // This participant's own marks are not flashed back at it.
      const std::string local_name = d->local_name();
      canvas::overlays::ingest_markup_arrival(session.arrival_flash, arrival_intake(d, flash->user, local_name),
                                              flash->user, flash->page_index, flash->kind, flash->pos.x, flash->pos.y,
                                              sync::arrival_clock_ms(f));
      f.request_repaint();
    } else if (auto* ask = std::get_if<rm::RequestToPresent>(&message)) {
      d->history()->record_user_interaction(ask->from_username, code);
      sync::ask_to_present(session, ask->from_user_id, ask->from_username);
      // The request is answered on the share window's live panel, where it is listed.
      d->open_live_panel();
      f.request_repaint();
    }
    // Other kinds belong to features that apply them themselves; what none takes is dropped.
    session.arrived_audition = std::move(arrival.audition);
    for (const auto& take : session.feature_messages)
      if (take(message)) break;
    session.arrived_audition.reset();
  }
  if (document_changed) d->cache_room_comments();
  // The score travels only with a room's first state: a joiner that got the state before the host
  // had sent its own asks for it again, a bounded number of times (a room may have no score).
  if (ask_again_for_score && current_room(d) && d->rooms().score_asks < kScoreAsks) {
    d->rooms().joined_without_score = false;
    ++d->rooms().score_asks;
    d->join_connection(code);
  }
}


void install(const Deps& d, frame::Registry& slots) {
  slots.bind("the room's messages", d.host.get());
  slots.fill("network", [d](platform::shell::Frame& f) { drain_network(d, f); });
}

}  // namespace client::room_network
