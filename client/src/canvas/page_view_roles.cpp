/*
 * Works out which page layout this client shows and what it reports to the room. page_view_role
 * settles who decides; the shown view, the mode choice and the toggle build on that role.
 * tick_room_page_layout stores the new gate before anything reads it, settles the presenter's
 * choice, then compares the resulting view with the last report. forget_room belongs between two
 * rooms, since a tick outside a room clears no more than the presenting flag.
 */
#include "client/src/canvas/page_view_roles.hpp"

namespace client::canvas::page_view {

namespace {

bool presenter_is_me(const RoomView& room) {
  return room.in_room && room.active_presenter && model::names_this_client(*room.active_presenter, room.user, room.me);
}
// Waiting is neither blocked nor allowed: it keeps the spreads a presenter already shows but does
// not let one switch to them.
bool blocked(const canvas::TwoPageGate& g) { return std::holds_alternative<canvas::Downgrade>(g); }
bool allowed(const canvas::TwoPageGate& g) { return std::holds_alternative<canvas::Allow>(g); }

}  // namespace

PageViewRole page_view_role(const PageViewState& s, const RoomView& room) {
  if (!room.in_room) return role::Own{};
  // Tested before presenting, so a client that is still following does not act as presenter, even
  // if it is the one named.
  if (s.following_presenter)
    return role::Follower{room.active_presenter ? room.presenter_layout : std::optional<PageLayout>{}};
  if (presenter_is_me(room)) return role::Presenter{s.presenting_two_page, s.two_page_gate};
  return role::Own{};
}

namespace {

Effective effective_of(const PageViewState& s, const PageViewRole& r) {
  if (const auto* f = std::get_if<role::Follower>(&r)) {
    if (!f->presenter_layout) return {PageViewMode::Single, s.cover_page};
    const PageLayout& l = *f->presenter_layout;
    const PageViewMode m = l.is_book_mode  ? PageViewMode::Book
                           : l.is_two_page ? PageViewMode::TwoPage
                                           : PageViewMode::Single;
    return {m, l.two_page_cover};
  }
  if (const auto* p = std::get_if<role::Presenter>(&r))
    return {p->presenting_two_page && !blocked(p->two_page_gate) ? PageViewMode::TwoPage : PageViewMode::Single,
            s.cover_page};
  return {s.own_page_view_mode, s.cover_page};
}

}  // namespace

Effective effective_view(const PageViewState& s, const RoomView& room) {
  return effective_of(s, page_view_role(s, room));
}

bool choose_page_view_mode(PageViewState& s, const RoomView& room, PageViewMode requested) {
  const PageViewRole r = page_view_role(s, room);
  if (std::holds_alternative<role::Follower>(r)) return false;
  if (const auto* p = std::get_if<role::Presenter>(&r);
      p && !p->presenting_two_page && requested == PageViewMode::TwoPage && !allowed(p->two_page_gate))
    return false;
  // A presenter's request changes the room's choice and not the user's own mode, hence false. Book
  // does not count as a two-page choice here and ends in single pages.
  if (presenter_is_me(room) && !s.following_presenter) {
    s.presenting_two_page = requested == PageViewMode::TwoPage;
    return false;
  }
  s.own_page_view_mode = requested;
  return true;
}

bool toggle_page_view_mode(PageViewState& s, const RoomView& room) {
  const PageViewRole r = page_view_role(s, room);
  PageViewMode current = s.own_page_view_mode;
  if (const auto* p = std::get_if<role::Presenter>(&r))
    current = p->presenting_two_page ? PageViewMode::TwoPage : PageViewMode::Single;
  else if (std::holds_alternative<role::Follower>(r))
    current = effective_of(s, r).mode;
  // Any mode but Single goes to Single, so Book toggles to Single and from there to TwoPage. A
  // follower's toggle is refused by choose_page_view_mode.
  return choose_page_view_mode(s, room, current != PageViewMode::Single ? PageViewMode::Single : PageViewMode::TwoPage);
}

void forget_room(PageViewState& s) {
  s.room_page_layouts.clear();
  s.two_page_gate = canvas::Allow{};
  s.presenting = false;
  s.presenting_two_page = false;
  s.following_presenter = false;
  // With no report on record, the next tick in a room publishes at once.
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
    // The first tick as presenter takes over the user's own two-page mode, without a notice if the
    // gate blocks it. On later ticks a block drops the choice, and it does not come back by itself
    // when the gate opens again.
    if (!s.presenting) {
      s.presenting_two_page = s.own_page_view_mode == PageViewMode::TwoPage && !blocked(s.two_page_gate);
    } else if (s.presenting_two_page && blocked(s.two_page_gate)) {
      s.presenting_two_page = false;
      const auto& names = std::get<canvas::Downgrade>(s.two_page_gate).names;
      s.status = canvas::two_page_downgrade_notice(names.empty() ? std::string() : names.front());
    }
    s.presenting = true;
  }
  const Effective e = effective_view(s, room);
  const bool two_page = e.mode == PageViewMode::TwoPage;
  // A change is published at once, an unchanged view again after kLayoutHeartbeatMs: with the last
  // report at 1000 ms, the next is due at 6000.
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
