#pragma once
// The bottom bar as plain decisions: which of the page pill, the room pill and the corner mute
// buttons are drawn, what the page field lands on, and the labels of the mute buttons and the
// page-view key. The toolkit side is options_bar.cpp.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace client::ui::toolbar {

enum class BoardMode : uint8_t { Dashboard, Local, Room };

struct BottomBarInput {
  bool page_controls = true;
  bool full_screen = false;
  BoardMode mode = BoardMode::Local;
  bool hosts_room = false;
  uint32_t page_count = 0;
  bool in_setlist = false;
  // The presenter the room names, by the user name it stores; compared with the user's own names:
  // the settings' user name (also the one the room metronome knows this user by) and the name this
  // client goes by in the room.
  std::optional<std::string> active_presenter;
  std::string user_name;
  std::string room_name;
  bool metronome_corner_mute_shown = false;  // the room metronome tracker's answer for this user
  bool owner_audition_running = false;       // the room owner's audition runs here and has a player
};

enum class RoomPill : uint8_t { None, Local, Frameless };

struct BottomBarPlan {
  bool corner_only = false;  // page controls off or full screen: only the mute buttons
  bool metronome_mute = false, audition_mute = false;
  bool page_pill = false;
  bool page_keys = false;  // previous, the page field and next: only with pages
  bool setlist_controls = false;
  RoomPill room_pill = RoomPill::None;
  bool presents = false;
  bool stop_presenting = false, start_presenting = false;
};
BottomBarPlan bottom_bar_plan(const BottomBarInput& in);

// The page index a typed or dragged page number lands on (pages counted from 1), kept in the
// document; none when the document has no pages.
std::optional<uint32_t> page_index_for(int64_t typed, uint32_t page_count);

std::string_view metronome_mute_label(bool muted);
std::string_view audition_mute_label(bool muted);
inline constexpr std::string_view kMetronomeMuteTip = "The room owner's metronome. Muting it is yours alone.";
inline constexpr std::string_view kAuditionMuteTip =
    "The room owner's audition. Muting is yours alone: the dial and note names carry on.";

// The page-view key.
enum class PageViewRole : uint8_t { Free, Following, Presenting };
struct PageViewInput {
  PageViewRole role = PageViewRole::Free;
  bool own_facing = false;                    // the user's facing-pages setting
  std::optional<bool> presenter_facing;       // following: the presenter's layout when known
  bool presentation_facing = false;           // presenting: the presentation's facing flag
  bool every_viewer_can_face = true;          // presenting: all viewers can show two pages
};
struct PageViewKey {
  bool enabled = true;
  bool facing = false;
  std::string_view label, tooltip;
};
PageViewKey page_view_key(const PageViewInput& in);

}  // namespace client::ui::toolbar
