// The feed grouped by room or score, the rows of the rooms shared with a person, and a comment's
// preview; apart from reading and filtering the comments (activity_feed.cpp).
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/src/ascii.hpp"
#include "base/src/text_space.hpp"
#include "client/src/activity_feed/activity_feed.hpp"
#include "client/src/activity_feed/activity_feed_parts.hpp"
#include "client/src/sync/moderation.hpp"

namespace client::activity_feed {

namespace {

using history::HistoryItem;
using history::ItemType;
using sync::moderation::lower_unicode;

using parts::as_room;

std::optional<std::string> usable_name(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  std::string_view t = base::trim_unicode_space(*name);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

using parts::newest_first;

}  // namespace

std::vector<RoomFeedGroup> ActivityFeedManager::group_by_room(const std::vector<FeedCommentItem>& items) {
  std::vector<RoomFeedGroup> groups;
  std::unordered_map<std::string, std::size_t> at;
  for (const auto& item : items) {
    const auto* room = as_room(item);
    const std::string key = room ? room->code : std::get<source::Local>(item.source).path;
    auto it = at.find(key);
    if (it == at.end()) {
      std::string title =
          room ? usable_name(room->name).value_or("Room " + room->code) : std::get<source::Local>(item.source).title;
      at.emplace(key, groups.size());
      groups.push_back(RoomFeedGroup{key, std::move(title), {item}, item.timestamp, room == nullptr});
      continue;
    }
    RoomFeedGroup& g = groups[it->second];
    g.items.push_back(item);
    g.latest = std::max(g.latest, item.timestamp);
  }
  std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.latest > b.latest; });
  for (auto& g : groups) newest_first(g.items);
  return groups;
}

std::vector<SharedRoomRow> ActivityFeedManager::shared_room_rows(const std::vector<std::string>& codes,
                                                                 const std::vector<HistoryItem>& items,
                                                                 const std::vector<FeedCommentItem>& feed) {
  std::vector<SharedRoomRow> rows;
  for (const auto& given : codes) {
    const std::string code(base::trim_unicode_space(given));
    if (code.empty()) continue;
    if (std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return equal_ascii_ci(r.code, code); })) continue;
    SharedRoomRow row{code, "", 0, 0};
    std::optional<std::string> feed_name;
    for (const auto& item : feed) {
      const auto* r = as_room(item);
      if (!r || !equal_ascii_ci(r->code, code)) continue;
      ++row.comment_count;
      row.latest = std::max(row.latest, item.timestamp);
      if (!feed_name) feed_name = usable_name(r->name);
    }
    std::optional<std::string> history_name;
    for (const auto& h : items) {
      if (h.item_type == ItemType::RemoteRoom && equal_ascii_ci(h.id, code)) {
        history_name = usable_name(h.name);
        break;
      }
    }
    row.title = history_name ? *history_name : feed_name ? *feed_name : "Room " + code;
    rows.push_back(std::move(row));
  }
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    if (a.latest != b.latest) return a.latest > b.latest;
    return lower_unicode(a.title) < lower_unicode(b.title);
  });
  return rows;
}

std::pair<std::string, bool> ActivityFeedManager::preview_text(std::string_view text, std::size_t max_chars) {
  const std::string_view t = base::trim_unicode_space(text);
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    const auto nl = t.find('\n', start);
    std::string_view line = t.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  const bool many = lines.size() > 2;
  std::string preview = many ? std::string(lines[0]) + "\n" + std::string(lines[1]) : std::string(t);
  auto rtrim = [](std::string& s) { s.resize(base::trim_unicode_space("x" + s).size() - 1); };
  // Count characters (UTF-8 lead bytes) and cut after the first max_chars.
  std::size_t chars = 0, cut = preview.size();
  for (std::size_t i = 0; i < preview.size(); ++i) {
    if ((static_cast<unsigned char>(preview[i]) & 0xc0) == 0x80) continue;
    if (chars == max_chars) {
      cut = i;
      break;
    }
    ++chars;
  }
  if (cut < preview.size()) {
    preview.resize(cut);
    rtrim(preview);
    return {preview + "...", true};
  }
  if (many) {
    rtrim(preview);
    return {preview + "...", true};
  }
  return {preview, false};
}

}  // namespace client::activity_feed
