// The rooms' steps over their own state: the polls of the account's invitations and recent rooms
// and of the rooms' live statuses, and the presenter followed; with the room-status address.
#include "client/src/rooms_frame/rooms.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "base/src/workers.hpp"
#include "client/src/api/conventions.hpp"
#include "client/src/api/rooms.hpp"
#include "client/src/frame/commands.hpp"
#include "client/src/rooms_frame/rooms_inputs.hpp"
#include "client/src/history/history.hpp"

namespace client::rooms_frame {

namespace sh = platform::shell;
using namespace std::chrono_literals;

namespace {

// Placeholders for the service's deployment values.
constexpr const char* kDefaultCollabUrl = "wss://collab.tessaline.app/ws/";
constexpr const char* kServiceHosts[] = {"tessaline.app", "tessaline.org"};
constexpr const char* kDefaultStatusUrl = "https://tessaline.app/api/rooms/status";

void erase_all(std::string& s, std::string_view what) {
  for (auto pos = s.find(what); pos != std::string::npos; pos = s.find(what)) s.erase(pos, what.size());
}

std::optional<std::string> env_value(const char* name) {
  if (const char* v = std::getenv(name)) return std::string(v);
  return std::nullopt;
}

// One poll of the rooms' live statuses on a worker of its own: the map it gets back goes over the
// room-status channel (and wakes the window); a failure is dropped, the next poll tries again.
void start_room_status_worker(RoomsState& r, const RoomsInputs& in, std::vector<std::string> codes) {
  std::string url = room_status_url(env_value, api::no_default_servers());
  std::optional<std::string> token = in.session_token;
  platform::shell::RepaintHandle wake = in.repaint;
  base::spawn_or_end(*in.workers, [url = std::move(url), token = std::move(token), codes = std::move(codes),
                                   tx = r.room_status_tx, wake]() mutable {
    std::optional<std::string_view> t;
    if (token) t = *token;
    if (auto statuses = api::rooms::fetch_room_statuses(api::curl_transport(), url, t, codes)) {
      (void)tx.send(std::move(*statuses));
      if (wake) wake.request_repaint();
    }
  });
}

}  // namespace

std::string room_status_url(const std::function<std::optional<std::string>(const char*)>& env, bool test_servers) {
  // A test run asks only a server on this machine, read from the process's environment as every
  // test server is: an address elsewhere gives the one on which nothing answers.
  if (test_servers) return api::test_server_from_env("STATUS_SERVER_URL", "http://127.0.0.1:9/status");
  if (auto status = env("STATUS_SERVER_URL")) return *status;
  std::string collab = env("CRDT_SERVER_URL").value_or(kDefaultCollabUrl);
  for (const char* host : kServiceHosts)
    if (collab.find(host) != std::string::npos) return kDefaultStatusUrl;
  for (std::string_view cut : {"ws://", "wss://", ":8080/", "/ws/", "/"}) erase_all(collab, cut);
  return "http://" + collab + ":8082/status";
}

std::vector<std::string> room_codes_of(const history::HistoryConfig& config) {
  std::vector<std::string> codes;
  for (const auto& item : config.items)
    if (item.item_type == history::ItemType::RemoteRoom) codes.push_back(item.id);
  return codes;
}

void stamp_polls(RoomsState& r, sh::Instant built_at) {
  r.invitations_polled = built_at;
  r.recent_rooms_polled = built_at;
  r.room_status_polled = built_at - std::chrono::seconds(10);
}

// A poll's clock not stamped at the building starts at the first frame that runs it: due at once
// when `at_once`, else a period later.
namespace {
sh::Instant& poll_clock(std::optional<sh::Instant>& last, sh::Instant now, sh::Duration period, bool at_once) {
  if (!last) last = at_once ? now - period : now;
  return *last;
}
}  // namespace

void poll_invitations(RoomsState& r, const RoomsInputs& in, commands::Commands& out, sh::Frame& f) {
  // The live watch brings invitations as they come: then the list is only checked every 120 s.
  const sh::Instant now = f.now();
  const auto period = in.signed_in && in.invitations_watched ? 120s : 20s;
  sh::Instant& polled = poll_clock(r.invitations_polled, now, period, false);
  if (in.signed_in && now - polled >= period) {
    polled = now;
    out.push(commands::Command::RefreshInvitations);
  }
}

void poll_recent_rooms(RoomsState& r, const RoomsInputs& in, commands::Commands& out, sh::Frame& f) {
  const sh::Instant now = f.now();
  sh::Instant& polled = poll_clock(r.recent_rooms_polled, now, 30s, false);
  // The clock is reset only by a request: a list the service keeps again is asked for at once.
  if (in.on_dashboard && in.signed_in && in.rooms_served && now - polled >= 30s) {
    polled = now;
    out.push(commands::Command::RefreshRecentRooms);
  }
}

void poll_room_status(RoomsState& r, const RoomsInputs& in, commands::Commands&, sh::Frame& f) {
  const sh::Instant now = f.now();
  sh::Instant& polled = poll_clock(r.room_status_polled, now, 5s, true);
  if (in.on_dashboard && now - polled >= 5s) {
    polled = now;
    std::vector<std::string> codes = room_codes_of(*in.settings);
    if (!codes.empty()) start_room_status_worker(r, in, std::move(codes));
  }
}

void take_room_statuses(RoomsState& r, const RoomsInputs& in, commands::Commands&, sh::Frame& f) {
  while (auto msg = r.room_status_rx.try_recv()) {
    r.room_statuses = std::move(*msg);
    // Who waits in each recent room is what the dashboard's and the library's room cards say.
    if (in.presence) *in.presence = r.room_statuses;
    f.request_repaint();
  }
}

void pace_repaint(RoomsState&, const RoomsInputs& in, commands::Commands&, sh::Frame& f) {
  if (in.signed_in || in.on_dashboard) f.request_repaint_after(1000ms);
}

namespace {

// The presenter's view of the room with its notices queued as toasts.
::client::rooms::PresenterRoom with_toasts(::client::rooms::PresenterRoom room, commands::Commands& out) {
  room.toast = [&out](std::string text) { out.push(commands::Command::ShowToast, commands::Text{std::move(text)}); };
  return room;
}

}  // namespace

void follow_presenter(RoomsState& r, const ::client::rooms::PresenterRoom& seen, commands::Commands& out,
                      platform::shell::Frame& f) {
  if (!seen.in_room()) {
    r.presenter_seen.reset();
    return;
  }
  if (presenter_changed(r, seen, r.presenter_seen, out)) f.request_repaint();
}

bool presenter_changed(RoomsState& r, const ::client::rooms::PresenterRoom& seen,
                       const std::optional<std::string>& before, commands::Commands& out) {
  ::client::rooms::PresenterRoom room = with_toasts(seen, out);
  if (!room.in_room()) return false;
  ::client::rooms::Presenter& p = r.presenter;
  const std::optional<std::string> now = p.get_active_presenter(room);
  if (now == before) return false;
  p.on_remote_change(room, before);
  r.presenter_seen = now;
  return true;
}

void carry_out_presenter_command(RoomsState& r, const ::client::rooms::PresenterRoom& seen, commands::Commands& out,
                                 commands::Command c) {
  ::client::rooms::PresenterRoom room = with_toasts(seen, out);
  ::client::rooms::Presenter& p = r.presenter;
  bool acted = false;
  switch (c) {
    case commands::Command::CrownPresenter: acted = p.crown_presenter(room, room.local_user, room.local_user); break;
    case commands::Command::StandDown:
      // Only the presenter stands down (the menu, the shortcut and the room pill all offer it to
      // the presenter alone).
      acted = room.is_local(p.get_active_presenter(room));
      p.trigger_stop_presenting(room);
      break;
    case commands::Command::RequestPresent: p.trigger_request_present(room); break;
    default: break;
  }
  // This window's own change is not news to it. A refused crowning changed nothing: a presenter
  // that arrived from the room before it is still news.
  if (acted && room.in_room()) r.presenter_seen = p.get_active_presenter(room);
}

}  // namespace client::rooms_frame
