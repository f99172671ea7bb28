/*
 * Keeps a page's data alive between frames and records what drawing it gives back. A test fills a
 * Page and runs its body once per frame. Each run builds a new view pointing into the Page, draws
 * it, and leaves the rectangles in layout and any action in got.
 */
#pragma once
// What the start page's harness tests share: a page's inputs kept between frames, and a few
// records and lookups they build their pages from.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "imgui.h"

#include "client/src/start_page/start_page.hpp"

namespace client::start_page::render_testing {

inline ImVec2 centre(const theme::Rect& r) { return {r.center().x, r.center().y}; }

inline bool has_text(const StartLayout& l, std::string_view s) {
  return std::find(l.texts.begin(), l.texts.end(), s) != l.texts.end();
}

inline history::HistoryItem room(std::string code, std::uint64_t last, bool hosted) {
  history::HistoryItem it;
  it.id = std::move(code);
  it.item_type = history::ItemType::RemoteRoom;
  it.last_accessed = last;
  it.hosted = hosted;
  return it;
}

struct Page {
  std::vector<api::PendingInvitation> invitations;
  std::vector<history::HistoryItem> items;
  std::vector<RecentPerson> people;
  Presence presence;
  std::string join;
  std::optional<api::Identity> identity;
  std::optional<std::pair<std::string, std::string>> undo;
  StartLayout layout;
  std::optional<DashboardAction> got;

  StartView view() {
    StartView v;
    v.invitations = &invitations;
    v.history_items = &items;
    v.recent_people = &people;
    v.presence = &presence;
    v.join_text = &join;
    // Null means signed out. Like the other pointers it leads into this Page, which must outlive
    // the view.
    v.identity = identity ? &*identity : nullptr;
    v.undo = undo;
    v.now = 1'000'000;
    return v;
  }
  std::function<void()> body() {
    // Captures this, so the Page must stay in place while the function is in use.
    return [this] {
      // A frame without an action leaves got alone, so tests reset it between clicks.
      if (auto a = render_start_page(view(), &layout)) got = a;
    };
  }
};

inline api::Identity anna() {
  api::Identity i;
  i.token = "t";
  i.email = "anna@example.com";
  i.username = "anna";
  return i;
}

}  // namespace client::start_page::render_testing
