#pragma once
// Who presents in a room: the presenter's user name lives in the room document ("room_metadata",
// key "active_presenter_id"; empty, absent or not text: nobody), so every participant learns of a
// change through the document's ordinary synchronisation. The others follow the presenter's page
// and view; the canvas reads the follow state kept here.
//
// The entry is honoured only when it names a member of the room, and only the host crowns: a
// participant who writes its own name into the shared document does not take the room over.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/src/crdt/doc.hpp"
#include "shared/src/room_messages/room_messages.hpp"

namespace client::sync {
struct RoomLink;
}

namespace client::rooms {

inline constexpr std::string_view kYouStoppedPresenting = "You stopped presenting";
inline constexpr std::string_view kRequestedToPresent = "Requested to present";
inline constexpr std::string_view kPresenterStopped = "Presenter stopped presenting";
std::string now_presenting_toast(std::string_view name);

struct FollowState {
  bool following = false;
  bool presenting_suspended = false;
  std::optional<std::uint64_t> presenter_page;
  std::optional<shared::room_messages::ViewportUpdate> presenter_view;
};

// What the presenter operations act on for one call.
struct PresenterRoom {
  platform::crdt::Doc* doc = nullptr;
  sync::RoomLink* link = nullptr;  // null outside a room
  std::string room_code;
  bool host = false;
  // The settings' user name: this client crowns itself and keeps its follower zoom under it.
  std::string local_user;
  // The room's members (this client among them, by its room name); the presenter entry counts
  // only for them and for this client under either of its names.
  std::vector<std::string> members;
  std::function<void(std::string)> toast;
  // The name this client goes by in the room (presence, the roster): it asks to present under it,
  // and the share window crowns a member under it.
  std::string room_name;

  bool in_room() const { return link != nullptr && !room_code.empty(); }
  // Whether a presenter entry names this client.
  bool is_local(std::string_view name) const;
  bool is_local(const std::string& name) const { return is_local(std::string_view(name)); }
  bool is_local(const std::optional<std::string>& name) const { return name && is_local(*name); }
};

// The entry as stored (any non-empty text), before the membership check.
std::optional<std::string> stored_presenter(const platform::crdt::Doc& doc);

class Presenter {
 public:
  FollowState follow;

  std::optional<std::string> get_active_presenter(const PresenterRoom& room) const;
  bool actively_presenting(const PresenterRoom& room) const;
  void write_active_presenter(PresenterRoom& room, const std::string& name);
  // Refused (false) unless this client hosts the room and the user is one of its members.
  bool crown_presenter(PresenterRoom& room, const std::string& user_id, const std::string& display_name);
  void stand_down_as_presenter(PresenterRoom& room);
  void trigger_stop_presenting(PresenterRoom& room);
  bool trigger_request_present(PresenterRoom& room);
  // After a remote change, given the presenter read before it.
  void on_remote_change(PresenterRoom& room, const std::optional<std::string>& before);
  // The host accepts a queued request: every request of that user goes, then the crowning.
  bool accept_request(PresenterRoom& room, const std::string& user_id, const std::string& name);
  void toggle_follow();

 private:
  void follow_after_change(PresenterRoom& room, const std::string& presenter);
};

}  // namespace client::rooms
