#pragma once
// Who decides the page layout shown: the user alone, the room's presenter (whose choice of
// spreads the room follows, unless someone in the room cannot show them), or the presenter a
// follower follows. Also the presenter's layout published to the room: at once on a change, and
// every 5 s as a heartbeat.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "client/src/canvas/page_view.hpp"
#include "client/src/model/presenter_names.hpp"

namespace client::canvas::page_view {

using canvas::PageLayout;
using canvas::PageViewMode;

// Who decides the layout shown here, with what that decision rests on.
namespace role {
// The user alone: not in a room, nobody presents, or another presents and this client does not
// follow.
struct Own {
  friend bool operator==(const Own&, const Own&) = default;
};
// Following the presenter: the presenter's reported layout, none without a presenter or a report.
struct Follower {
  std::optional<PageLayout> presenter_layout;
  friend bool operator==(const Follower&, const Follower&) = default;
};
// This user presents and follows no one: the room's two-page choice and the gate on it.
struct Presenter {
  bool presenting_two_page = false;
  canvas::TwoPageGate two_page_gate = canvas::Allow{};
  friend bool operator==(const Presenter&, const Presenter&) = default;
};
}  // namespace role
struct PageViewRole : std::variant<role::Own, role::Follower, role::Presenter> {
  using variant::variant;
};

struct Published {
  bool any = false;
  bool two_page = false;
  bool cover = false;
  std::uint64_t at_ms = 0;
};

struct PageViewState {
  PageViewMode own_page_view_mode = PageViewMode::Single;
  bool cover_page = false;
  bool following_presenter = false;
  bool presenting_two_page = false;
  bool presenting = false;
  bool republish_layout = false;
  canvas::TwoPageGate two_page_gate = canvas::Allow{};
  Published published_layout;
  std::optional<std::string> status;  // the notice of a fall back to single pages
  // The room's participants and the layouts they reported; the room's messages reach them once
  // `takes_messages` is set.
  canvas::RoomPageLayouts room_page_layouts;
  bool takes_messages = false;
};

// The room as this client sees it now.
struct RoomView {
  bool in_room = false;
  std::optional<std::string> active_presenter;
  std::string me;                              // the name this client goes by in the room
  std::optional<PageLayout> presenter_layout;  // the presenter's last report
  std::string user;                            // the settings' user name
};

inline constexpr std::uint64_t kLayoutHeartbeatMs = 5000;

PageViewRole page_view_role(const PageViewState& s, const RoomView& room);

// A room's page layouts go with that room (entered, left or changed for another): every
// member's report, the two-page gate built from them, and what this client chose and published
// for the room; its own page-view mode stays.
void forget_room(PageViewState& s);

struct Effective {
  PageViewMode mode = PageViewMode::Single;
  bool cover = false;
  friend bool operator==(const Effective&, const Effective&) = default;
};
Effective effective_view(const PageViewState& s, const RoomView& room);

// A request from the page-view menu or the shortcut. True when the user's own mode changed (the
// caller saves it in the settings).
bool choose_page_view_mode(PageViewState& s, const RoomView& room, PageViewMode requested);
bool toggle_page_view_mode(PageViewState& s, const RoomView& room);

// One tick of the room's layout: the gate for this client is given (computed from the room's
// reports), and the layout to publish, when one is due, is returned.
std::optional<PageLayout> tick_room_page_layout(PageViewState& s, const RoomView& room, canvas::TwoPageGate gate,
                                                std::uint64_t now_ms);

}  // namespace client::canvas::page_view
