/*
 * Turns saved and live room comments, local scores and history into one frame's view of the
 * activity page, and turns the screen's answers into state changes and requests. ActivityPageState
 * is what lasts between frames: build_view reads it and lends its search text to the screen, and
 * apply changes it for the next view built. Opening a score or joining a room is only asked for,
 * through the returned Outcome, so the caller has to carry it out.
 */
#include "client/src/rooms/activity_page.hpp"

#include <algorithm>

#include "client/src/sidecar/sidecar_decode.hpp"
#include "client/src/sidecar/sidecar_state_core.hpp"

namespace client::rooms::activity_page {

namespace af = client::activity_feed;
namespace ua = client::ui::activity;
using af::ActivityFeedManager;
using af::equal_ascii_ci;

namespace {

// The casts matter: std::isspace is undefined for negative values, which the bytes of accented
// letters can be where char is signed.
std::string trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

// The first spelling stays: adding "AB1" after "ab1" changes nothing.
void add_once(std::vector<std::string>& codes, const std::string& code) {
  for (const auto& c : codes)
    if (equal_ascii_ci(c, code)) return;
  codes.push_back(code);
}

}  // namespace

void show(ActivityPageState& s, std::optional<std::string> person) {
  // An empty person still fills the outer optional, which means open for everyone; only a reset
  // closes the page.
  s.page = std::move(person);
  s.search.clear();
  s.limit = kPageStep;
  s.chosen_room.reset();
}

CommentCache merged_cache(const CommentCache& saved, const CommentCache& live) {
  CommentCache out = saved;
  // A live list replaces the saved one whole: five saved comments and two live ones under the same
  // code leave two.
  for (const auto& [code, list] : live) out[code] = list;
  return out;
}

std::vector<std::string> person_rooms(const std::string& person, const ActivityInputs& in, const CommentCache& cache) {
  std::vector<std::string> codes;
  for (const auto& u : in.connected)
    if (equal_ascii_ci(u.username, person)) {
      // This assignment replaces the list, so it has to come before the add_once steps below.
      codes = u.shared_rooms;
      break;
    }
  for (const auto& [code, list] : cache)
    if (std::any_of(list.begin(), list.end(), [&](const auto& c) { return equal_ascii_ci(trimmed(c.author), person); }))
      add_once(codes, code);
  for (const auto& item : in.items) {
    if (item.item_type != history::ItemType::RemoteRoom) continue;
    bool theirs = item.owner && equal_ascii_ci(trimmed(*item.owner), person);
    for (const auto& m : item.members) theirs = theirs || equal_ascii_ci(trimmed(m), person);
    if (theirs) add_once(codes, item.id);
  }
  return codes;
}

ua::ActivityView build_view(ActivityPageState& s, const ActivityInputs& in, std::uint8_t width_class) {
  const CommentCache cache = merged_cache(in.saved_cache, in.live_cache);
  std::vector<af::FeedCommentItem> feed = ActivityFeedManager::load_local_comments(in.items, in.username, in.read_sidecar);
  for (auto& item : ActivityFeedManager::load_room_comments(in.items, cache)) feed.push_back(std::move(item));
  // A closed page and one open for everyone both give an empty person here.
  const std::optional<std::string> person = s.page ? *s.page : std::nullopt;
  const std::vector<std::string> rooms = person ? person_rooms(*person, in, cache) : std::vector<std::string>{};
  const auto filtered = ActivityFeedManager::filter_feed(feed, s.search, person, rooms, in.username, s.include_mine);

  ua::ActivityView view;
  view.person = person;
  // Built from the unfiltered feed, so typing in the search does not change what the room rows are
  // made from.
  if (person) view.rooms = ActivityFeedManager::shared_room_rows(rooms, in.items, feed);
  std::vector<af::FeedCommentItem> shown = filtered;
  // A choice counts only while its room is among this person's rows; otherwise it is ignored but
  // stays in the state.
  const bool chosen = s.chosen_room && std::any_of(view.rooms.begin(), view.rooms.end(), [&](const auto& r) {
                        return equal_ascii_ci(r.code, *s.chosen_room);
                      });
  if (chosen) {
    shown = ActivityFeedManager::in_room(filtered, trimmed(*s.chosen_room));
    view.selected_room = s.chosen_room;
  }
  // Has to be read before the cut: with 45 comments and a limit of 20, 20 remain and more are
  // reported. Grouping follows the cut, so the groups hold shown comments only.
  view.has_more = shown.size() > s.limit;
  if (shown.size() > s.limit) shown.resize(s.limit);
  view.groups = ActivityFeedManager::group_by_room(shown);
  view.expanded = s.expanded;
  // Points into the state, which must therefore outlive the view.
  view.search = &s.search;
  view.width_class = width_class;
  view.include_mine = s.include_mine;
  return view;
}

Outcome apply(ActivityPageState& s, const ua::ActivityAction& a, const std::vector<history::HistoryItem>& items) {
  Outcome out;
  std::visit(
      [&](const auto& x) {
        using A = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<A, ua::action::Back>) {
          s.page.reset();
        } else if constexpr (std::is_same_v<A, ua::action::ToggleMine>) {
          s.include_mine = !s.include_mine;
        } else if constexpr (std::is_same_v<A, ua::action::LoadMore>) {
          s.limit += kPageStep;
        } else if constexpr (std::is_same_v<A, ua::action::ToggleExpanded>) {
          // erase returns 0 when the id was not there, and only then is it inserted.
          if (!s.expanded.erase(x.comment_id)) s.expanded.insert(x.comment_id);
        } else if constexpr (std::is_same_v<A, ua::action::SelectRoom>) {
          s.chosen_room = x.code;
          s.limit = kPageStep;
        } else if constexpr (std::is_same_v<A, ua::action::EnterRoom>) {
          s.page.reset();
          out.enter_room = x.code;
        } else if constexpr (std::is_same_v<A, ua::action::OpenComment>) {
          s.page.reset();
          out.page_index = x.page_index;
          out.pin = x.pos;
          // A room without a remembered zoom, or missing from the history, is still joined; the
          // zoom just stays empty.
          if (const auto* room = std::get_if<af::source::Room>(&x.source)) {
            for (const auto& item : items)
              if (item.item_type == history::ItemType::RemoteRoom && item.id == room->code) {
                if (item.zoom_factor) out.zoom = *item.zoom_factor;
                break;
              }
            out.enter_room = room->code;
          } else {
            out.open_score = std::get<af::source::Local>(x.source).path;
          }
        }
      },
      a);
  return out;
}

af::SidecarReader disk_sidecars() {
  return [](const std::string& path) -> std::optional<af::SidecarComments> {
    std::error_code ec;
    // With the error code this overload does not throw, and a failed check reads as no file.
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    auto state = sidecar::load_sidecar(path);
    if (!state) return std::nullopt;
    af::SidecarComments out;
    for (const auto& [id, c] : state->comments) out.comments.push_back(c);
    out.private_comments = state->private_comments;
    return out;
  };
}

}  // namespace client::rooms::activity_page
