/*
 * Reads and writes the presenter entry in the shared room document and keeps the local follow
 * state in step with it. A local change goes through write_active_presenter, which commits the
 * entry and then broadcasts it, while a change from another client arrives in on_remote_change
 * together with the presenter read beforehand. Decisions rest on get_active_presenter, which drops
 * an entry naming someone outside the room. Toasts are optional: without a callback the same state
 * changes happen silently.
 */
#include "client/src/rooms/presenter.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "client/src/sync/room_link.hpp"
#include "client/src/model/presenter_names.hpp"

namespace client::rooms {

namespace rm = shared::room_messages;

std::string now_presenting_toast(std::string_view name) { return fmt::format("👑 {} is now the presenter", name); }

std::optional<std::string> stored_presenter(const platform::crdt::Doc& doc) {
  auto txn = doc.transact();
  if (!txn) return std::nullopt;
  auto map = doc.get_map("room_metadata");
  if (!map) return std::nullopt;
  const platform::crdt::Value* v = map->get(*txn, "active_presenter_id");
  // Standing down stores an empty text, so empty has to read the same as a missing key.
  if (!v || !v->is_string() || v->as_string().empty()) return std::nullopt;
  return std::string(v->as_string());
}

bool PresenterRoom::is_local(std::string_view name) const {
  return model::names_this_client(name, local_user, room_name);
}

namespace {

// The local test means this client counts even while the members list does not name it.
bool is_member(const PresenterRoom& room, std::string_view name) {
  return room.is_local(name) || std::find(room.members.begin(), room.members.end(), name) != room.members.end();
}

void say(PresenterRoom& room, std::string text) {
  if (room.toast) room.toast(std::move(text));
}

}  // namespace

std::optional<std::string> Presenter::get_active_presenter(const PresenterRoom& room) const {
  if (!room.doc) return std::nullopt;
  auto p = stored_presenter(*room.doc);
  if (!p || !is_member(room, *p)) return std::nullopt;
  return p;
}

// Being named in the entry is not enough: a client that has switched to following, or has stood
// down, is not presenting.
bool Presenter::actively_presenting(const PresenterRoom& room) const {
  return room.is_local(get_active_presenter(room)) && !follow.following &&
         !follow.presenting_suspended;
}

void Presenter::write_active_presenter(PresenterRoom& room, const std::string& name) {
  if (!room.doc) return;
  {
    // The block ends the write transaction before the document is handed to the broadcast or asked
    // for its clocks.
    auto map = room.doc->get_or_insert_map("room_metadata");
    auto txn = room.doc->transact_mut();
    if (!txn) return;
    map.insert(*txn, "active_presenter_id", platform::crdt::Value(name));
  }
  if (room.link) {
    if (!sync::broadcast_crdt_update(*room.link, *room.doc, room.room_code))
      room.link->last_sv = room.doc->clocks();  // no connection: the write stays local
  }
}

bool Presenter::crown_presenter(PresenterRoom& room, const std::string& user_id, const std::string& display_name) {
  // Refusal comes before the write, so a refused call leaves the document and the follow state
  // alone and shows no toast. user_id is what gets stored and matched; display_name only appears
  // in the toast.
  if (!room.host || !is_member(room, user_id)) return false;
  write_active_presenter(room, user_id);
  say(room, now_presenting_toast(display_name));
  if (room.is_local(user_id)) {
    follow.following = false;
    follow.presenter_page.reset();
  } else {
    follow.following = true;
    follow.presenter_page.reset();
  }
  follow.presenter_view.reset();
  follow.presenting_suspended = false;
  return true;
}

void Presenter::stand_down_as_presenter(PresenterRoom& room) {
  write_active_presenter(room, "");
  follow.following = false;
  // Keeps actively_presenting false whatever the entry says, until a crowning or a newly seen
  // presenter clears it.
  follow.presenting_suspended = true;
  follow.presenter_page.reset();
  follow.presenter_view.reset();
  say(room, std::string(kYouStoppedPresenting));
}

void Presenter::trigger_stop_presenting(PresenterRoom& room) {
  if (room.in_room() && room.is_local(get_active_presenter(room))) stand_down_as_presenter(room);
}

bool Presenter::trigger_request_present(PresenterRoom& room) {
  if (!room.in_room() || room.host) return false;
  if (room.is_local(get_active_presenter(room))) return false;
  if (!room.link->net_tx) return false;
  // Asked under the name the room lists this client by: the host crowns the request's name, which
  // the other participants then find among the room's members and in this client's viewports.
  if (!room.link->net_tx->send(rm::RequestToPresent{room.room_code, room.room_name, room.room_name})) return false;
  say(room, std::string(kRequestedToPresent));
  return true;
}

void Presenter::follow_after_change(PresenterRoom& room, const std::string& presenter) {
  say(room, now_presenting_toast(presenter));
  if (room.is_local(presenter)) {
    follow.following = false;
    follow.presenter_page.reset();
    follow.presenter_view.reset();
  } else {
    follow.following = true;
    follow.presenter_page.reset();
  }
  if (get_active_presenter(room)) follow.presenting_suspended = false;
}

// Example: "Ana" before and after does nothing; nobody or "Ana" before and "Ben" after starts
// following Ben, unless Ben is this client; "Ana" before and nobody after ends the following. An
// entry whose user is no longer a member reads as nobody here.
void Presenter::on_remote_change(PresenterRoom& room, const std::optional<std::string>& before) {
  auto now = get_active_presenter(room);
  if (now) {
    if (before == now) return;
    follow_after_change(room, *now);
    return;
  }
  if (!before) return;
  if (follow.following) {
    follow.following = false;
    follow.presenter_page.reset();
    follow.presenter_view.reset();
    say(room, std::string(kPresenterStopped));
  }
}

bool Presenter::accept_request(PresenterRoom& room, const std::string& user_id, const std::string& name) {
  // Every request of that user goes, then the user is crowned under the name the request gave
  // (crowning itself refuses a guest or someone who is not in the room).
  if (room.link) {
    // The requests are removed before the crowning is tried, so a refused crowning uses them up
    // too.
    auto& q = room.link->present_requests;
    q.erase(std::remove_if(q.begin(), q.end(), [&](const auto& r) { return r.first == user_id; }), q.end());
  }
  return crown_presenter(room, user_id, name);
}

void Presenter::toggle_follow() {
  bool was = follow.following;
  follow.following = !was;
  follow.presenter_page.reset();
  // The presenter's framing applied last is forgotten either way.
  follow.presenter_view.reset();
}

}  // namespace client::rooms
