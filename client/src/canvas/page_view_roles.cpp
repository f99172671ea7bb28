#include "client/src/canvas/page_view_roles.hpp"

namespace client::canvas::page_view {

namespace {

bool presenter_is_me(const RoomView& room) {
  return room.in_room && room.active_presenter && model::names_this_client(*room.active_presenter, room.user, room.me);
}
bool blocked(const canvas::TwoPageGate& g) { return std::holds_alternative<canvas::TwoPageDowngrade>(g); }
bool allowed(const canvas::TwoPageGate& g) { return std::holds_alternative<canvas::TwoPageAllow>(g); }

}  // namespace

Role page_view_role(const PageViewState& s, const RoomView& room) {
  if (!room.in_room) return Role::Own;
  if (s.following_presenter) return Role::Follower;
  if (presenter_is_me(room)) return Role::Presenter;
  return Role::Own;
}

Effective effective_view(const PageViewState& s, const RoomView& room) {
  switch (page_view_role(s, room)) {
    case Role::Own: return {s.own_page_view_mode, s.cover_page};
    case Role::Follower: {
      if (!room.active_presenter || !room.presenter_layout) return {PageViewMode::Single, s.cover_page};
      const PageLayout& l = *room.presenter_layout;
      const PageViewMode m = l.is_book_mode  ? PageViewMode::Book
                             : l.is_two_page ? PageViewMode::TwoPage
                                             : PageViewMode::Single;
      return {m, l.two_page_cover};
    }
    case Role::Presenter:
      return {s.presenting_two_page && !blocked(s.two_page_gate) ? PageViewMode::TwoPage : PageViewMode::Single, s.cover_page};
  }
  return {s.own_page_view_mode, s.cover_page};
}

bool choose_page_view_mode(PageViewState& s, const RoomView& room, PageViewMode requested) {
  const Role role = page_view_role(s, room);
  if (role == Role::Follower) return false;
  if (role == Role::Presenter && !s.presenting_two_page && requested == PageViewMode::TwoPage && !allowed(s.two_page_gate))
    return false;
  if (presenter_is_me(room) && !s.following_presenter) {
    s.presenting_two_page = requested == PageViewMode::TwoPage;
    return false;
  }
  s.own_page_view_mode = requested;
  return true;
}

bool toggle_page_view_mode(PageViewState& s, const RoomView& room) {
  PageViewMode current = s.own_page_view_mode;
  switch (page_view_role(s, room)) {
    case Role::Own: current = s.own_page_view_mode; break;
    case Role::Presenter: current = s.presenting_two_page ? PageViewMode::TwoPage : PageViewMode::Single; break;
    case Role::Follower: current = effective_view(s, room).mode; break;
  }
  return choose_page_view_mode(s, room, current != PageViewMode::Single ? PageViewMode::Single : PageViewMode::TwoPage);
}

void forget_room(PageViewState& s) {
  s.room_page_layouts.clear();
  s.two_page_gate = canvas::TwoPageAllow{};
  s.presenting = false;
  s.presenting_two_page = false;
  s.following_presenter = false;
  s.published_layout = Published{};
  s.republish_layout = false;
  s.status.reset();
}

std::optional<PageLayout> tick_room_page_layout(PageViewState& s, const RoomView& room, canvas::TwoPageGate gate,
                                                std::uint64_t now_ms) {
  if (!room.in_room) {
    s.presenting = false;
    return std::nullopt;
  }
  s.two_page_gate = std::move(gate);
  if (!presenter_is_me(room) || s.following_presenter) {
    s.presenting = false;
  } else {
    if (!s.presenting) {
      s.presenting_two_page = s.own_page_view_mode == PageViewMode::TwoPage && !blocked(s.two_page_gate);
    } else if (s.presenting_two_page && blocked(s.two_page_gate)) {
      s.presenting_two_page = false;
      const auto& names = std::get<canvas::TwoPageDowngrade>(s.two_page_gate).names;
      s.status = canvas::two_page_downgrade_notice(names.empty() ? std::string() : names.front());
    }
    s.presenting = true;
  }
  const Effective e = effective_view(s, room);
  const bool two_page = e.mode == PageViewMode::TwoPage;
  bool due = !s.published_layout.any || s.published_layout.two_page != two_page || s.published_layout.cover != e.cover ||
             now_ms - s.published_layout.at_ms >= kLayoutHeartbeatMs;
  if (!due) {
    due = s.republish_layout;
    s.republish_layout = false;
  }
  if (!due) return std::nullopt;
  s.published_layout = Published{true, two_page, e.cover, now_ms};
  PageLayout layout;
  layout.two_page_supported = true;
  layout.is_two_page = two_page;
  layout.two_page_cover = e.cover;
  return layout;
}

}  // namespace client::canvas::page_view
