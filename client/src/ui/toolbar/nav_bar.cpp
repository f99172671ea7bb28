/*
 * Works out from plain input structs what the bottom bar shows, without drawing it. The functions
 * share no state and keep nothing between calls, so a result depends on the arguments alone. The
 * texts they return are views of string literals and outlive the inputs.
 */
#include "client/src/ui/toolbar/nav_bar.hpp"

#include <algorithm>

#include "client/src/model/presenter_names.hpp"

namespace client::ui::toolbar {

BottomBarPlan bottom_bar_plan(const BottomBarInput& in) {
  BottomBarPlan p;
  const bool in_room = in.mode == BoardMode::Room;
  p.metronome_mute = !(in_room && in.hosts_room) && in.metronome_corner_mute_shown;
  p.audition_mute = in.owner_audition_running;
  // Returns before the presenter is looked at, so the presenting flags stay false and the room
  // pill appears only to carry a mute button.
  if (!in.page_controls || in.full_screen) {
    p.corner_only = true;
    if (p.metronome_mute || p.audition_mute) p.room_pill = RoomPill::Frameless;
    return p;
  }
  p.page_pill = in.page_count > 0 || in.in_setlist;
  p.page_keys = in.page_count > 0;
  p.setlist_controls = in.in_setlist;
  if (in.mode == BoardMode::Local) {
    p.room_pill = RoomPill::Local;
    return p;
  }
  p.presents = in.active_presenter && model::names_this_client(*in.active_presenter, in.user_name, in.room_name);
  // Start and stop exclude each other, since this needs presents to be false.
  const bool host_not_presenting = in.hosts_room && !p.presents;
  if (p.metronome_mute || p.presents || host_not_presenting || p.audition_mute) p.room_pill = RoomPill::Frameless;
  p.stop_presenting = p.presents;
  p.start_presenting = host_not_presenting;
  return p;
}

std::optional<uint32_t> page_index_for(int64_t typed, uint32_t page_count) {
  if (page_count == 0) return std::nullopt;
  // Clamping comes before the subtraction: of 12 pages, 150 becomes 12 and gives index 11, while 0
  // becomes 1 and gives index 0.
  return static_cast<uint32_t>(std::clamp<int64_t>(typed, 1, page_count) - 1);
}

std::string_view metronome_mute_label(bool muted) {
  return muted ? "\U0001f507 Unmute metronome" : "\U0001f50a Mute metronome";
}

std::string_view audition_mute_label(bool muted) {
  return muted ? "\U0001f507 Unmute audition" : "\U0001f50a Mute audition";
}

PageViewKey page_view_key(const PageViewInput& in) {
  PageViewKey k;
  switch (in.role) {
    case PageViewRole::Presenting: k.facing = in.presentation_facing; break;
    case PageViewRole::Following: k.facing = in.presenter_facing.value_or(in.own_facing); break;
    case PageViewRole::Free: k.facing = in.own_facing; break;
  }
  if (in.role == PageViewRole::Following) {
    k.enabled = false;
    k.tooltip = "Following the presenter's page layout.";
  } else if (in.role == PageViewRole::Presenting && !in.presentation_facing && !in.every_viewer_can_face) {
    // Only switching to facing pages is blocked; a presentation already showing two pages keeps
    // its key and can go back to one.
    k.enabled = false;
    k.tooltip =
        "Two-Page presentation is unavailable because one or more viewers are on a phone or do not support "
        "side-by-side view.";
  }
  k.label = k.facing ? "Facing pages" : "One page";
  // A disabled key keeps the reason set above as its tooltip.
  if (k.enabled)
    k.tooltip = k.facing ? "Showing two pages side by side. Click for one page."
                         : "Showing one page. Click for facing pages.";
  return k;
}

}  // namespace client::ui::toolbar
