#include "client/src/app/rooms.hpp"

#include "client/src/app/app.hpp"
#include "client/src/history/history.hpp"

namespace client::app {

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

bool signed_in() {
  // Accounts come with the account client; until then nobody is signed in.
  return false;
}

bool on_dashboard(const PdfViewerApp& app) { return std::holds_alternative<mode::Dashboard>(app.mode); }

// Steps that belong to later features, each empty until that feature exists.
void fetch_invitations(PdfViewerApp&, sh::Frame&) {}                       // the account client's invitation list
void fetch_recent_rooms(PdfViewerApp&, sh::Frame&) {}                      // the account client's recent rooms
void start_room_status_worker(PdfViewerApp&, std::vector<std::string>) {}  // the room service client

}  // namespace

RoomsState::RoomsState() {
  auto [tx, rx] = base::channel<RoomStatuses>();
  room_status_tx = std::move(tx);
  room_status_rx = std::move(rx);
}

std::string room_status_url(const std::function<std::optional<std::string>(const char*)>& env, bool test_servers) {
  if (test_servers) return env("STATUS_SERVER_URL").value_or("http://127.0.0.1:9/status");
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

namespace rooms {

void seed(PdfViewerApp& app, AppServices& services) {
  RoomsState& r = *app.rooms;
  r.room_comments_cache = app.history->config.room_comments_cache;
  const sh::Instant now = services.clock();
  r.room_status_polled = now - 10s;  // the first dashboard frame polls at once
  r.invitations_polled = now;
  r.recent_rooms_polled = now;
}

void poll_invitations(PdfViewerApp& app, sh::Frame& f, AppServices&) {
  // 120 s while the live watch is on, which comes with the account client.
  const sh::Instant now = f.now();
  if (signed_in() && now - app.rooms->invitations_polled >= 20s) {
    app.rooms->invitations_polled = now;
    fetch_invitations(app, f);
  }
}

void poll_recent_rooms(PdfViewerApp& app, sh::Frame& f, AppServices&) {
  const sh::Instant now = f.now();
  if (on_dashboard(app) && signed_in() && now - app.rooms->recent_rooms_polled >= 30s) {
    app.rooms->recent_rooms_polled = now;
    fetch_recent_rooms(app, f);
  }
}

void poll_room_status(PdfViewerApp& app, sh::Frame& f, AppServices&) {
  const sh::Instant now = f.now();
  if (on_dashboard(app) && now - app.rooms->room_status_polled >= 5s) {
    app.rooms->room_status_polled = now;
    std::vector<std::string> codes = room_codes_of(app.history->config);
    if (!codes.empty()) start_room_status_worker(app, std::move(codes));
  }
}

void take_room_statuses(PdfViewerApp& app, sh::Frame& f, AppServices&) {
  while (auto msg = app.rooms->room_status_rx.try_recv()) {
    app.rooms->room_statuses = std::move(*msg);
    f.request_repaint();
  }
}

void pace_repaint(PdfViewerApp& app, sh::Frame& f, AppServices&) {
  if (signed_in() || on_dashboard(app)) f.request_repaint_after(1000ms);
}

}  // namespace rooms
}  // namespace client::app
