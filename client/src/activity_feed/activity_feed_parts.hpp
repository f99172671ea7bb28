#pragma once
// What the feed's reading and its grouping share.
#include <algorithm>
#include <variant>
#include <vector>

#include "client/src/activity_feed/activity_feed.hpp"

namespace client::activity_feed::parts {

inline const source::Room* as_room(const FeedCommentItem& i) { return std::get_if<source::Room>(&i.source); }

inline void newest_first(std::vector<FeedCommentItem>& items) {
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.timestamp > b.timestamp; });
}

}  // namespace client::activity_feed::parts
