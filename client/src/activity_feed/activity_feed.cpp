#include "client/src/activity_feed/activity_feed.hpp"
#include "client/src/activity_feed/activity_feed_parts.hpp"

#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include "base/src/ascii.hpp"
#include "base/src/text_space.hpp"
#include "base/src/utf8.hpp"
#include "client/src/sync/moderation.hpp"
#include "shared/src/markup_access/markup_access.hpp"

namespace client::activity_feed {

namespace {

using history::HistoryItem;
using history::ItemType;
using sync::moderation::lower_unicode;

std::string lower_trimmed(std::string_view s) { return lower_unicode(base::trim_unicode_space(s)); }

bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

using parts::as_room;

FeedCommentItem item_of(FeedSource src, const model::CommentData& c, int64_t fallback) {
  return FeedCommentItem{std::move(src), c.id, c.author, c.text, c.timestamp.value_or(fallback), c.pos, c.page_index};
}

using parts::newest_first;

}  // namespace

bool equal_ascii_ci(std::string_view a, std::string_view b) { return base::equal_ignoring_ascii_case(a, b); }

std::string sidecar_path_for(const std::string& pdf_path) {
  return std::filesystem::path(pdf_path).replace_extension("zorv").string();
}

std::vector<FeedCommentItem> ActivityFeedManager::load_local_comments(const std::vector<HistoryItem>& items,
                                                                      std::string_view username,
                                                                      const SidecarReader& read) {
  std::vector<FeedCommentItem> out;
  if (!read) return out;
  for (const HistoryItem& item : items) {
    if (item.item_type != ItemType::LocalPdf) continue;
    auto sidecar = read(sidecar_path_for(item.id));
    if (!sidecar) continue;
    std::string title = std::filesystem::path(item.id).filename().string();
    // A file name that is not valid text cannot be shown: the whole path stands in.
    if (title.empty() || !base::utf8_valid(title)) title = item.id;
    for (const auto& c : sidecar->comments) {
      const bool is_private = sidecar->private_comments.count(c.id) > 0;
      // Another user's private comment stays out of the feed.
      if (shared::markup_access::hidden_private(is_private, c.author, username)) continue;
      out.push_back(item_of(source::Local{item.id, title}, c, static_cast<int64_t>(item.last_accessed) * 1000));
    }
  }
  return out;
}

std::vector<FeedCommentItem> ActivityFeedManager::load_room_comments(
    const std::vector<HistoryItem>& items, const std::map<std::string, std::vector<model::CommentData>>& cache) {
  std::unordered_map<std::string, const HistoryItem*> rooms;
  for (const HistoryItem& item : items)
    if (item.item_type == ItemType::RemoteRoom) rooms[item.id] = &item;  // a later item wins
  std::vector<FeedCommentItem> out;
  for (const auto& [code, comments] : cache) {
    auto it = rooms.find(code);
    const std::optional<std::string> name = it == rooms.end() ? std::nullopt : it->second->name;
    const int64_t fallback = it == rooms.end() ? 0 : static_cast<int64_t>(it->second->last_accessed) * 1000;
    for (const auto& c : comments) out.push_back(item_of(source::Room{name, code}, c, fallback));
  }
  return out;
}

std::string ActivityFeedManager::source_key(const FeedCommentItem& item) {
  if (const auto* r = as_room(item)) return "room:" + sync::moderation::upper_unicode(r->code);
  return "local:" + std::get<source::Local>(item.source).path;
}

std::vector<FeedCommentItem> ActivityFeedManager::dedupe_by_id(std::vector<FeedCommentItem> items) {
  std::vector<FeedCommentItem> out;
  std::unordered_map<std::string, std::size_t> at;
  for (auto& item : items) {
    auto it = at.find(item.comment_id);
    if (it == at.end()) {
      at.emplace(item.comment_id, out.size());
      out.push_back(std::move(item));
      continue;
    }
    FeedCommentItem& kept = out[it->second];
    const bool room = as_room(item) != nullptr, kept_room = as_room(kept) != nullptr;
    const bool replace = item.timestamp > kept.timestamp || (item.timestamp == kept.timestamp && room && !kept_room) ||
                         (item.timestamp == kept.timestamp && room == kept_room && source_key(item) < source_key(kept));
    if (replace) kept = std::move(item);
  }
  return out;
}

std::vector<FeedCommentItem> ActivityFeedManager::filter_feed(const std::vector<FeedCommentItem>& items,
                                                              std::string_view search,
                                                              const std::optional<std::string>& person,
                                                              const std::vector<std::string>& person_rooms,
                                                              std::string_view username, bool include_own) {
  const std::string q = lower_trimmed(search);
  const std::string me = lower_trimmed(username);
  const std::optional<std::string> who = person ? std::optional<std::string>(lower_trimmed(*person)) : std::nullopt;
  std::vector<FeedCommentItem> kept;
  for (const auto& item : items) {
    const std::string author = lower_trimmed(item.author);
    if (!include_own && !me.empty() && author == me) continue;
    const auto* room = as_room(item);
    if (who) {
      if (!room) continue;
      const bool shared = std::any_of(person_rooms.begin(), person_rooms.end(),
                                      [&](const std::string& c) { return equal_ascii_ci(c, room->code); });
      if (!shared && author != *who) continue;
    }
    if (!q.empty()) {
      bool hit = contains(lower_unicode(item.text), q) || contains(lower_unicode(item.author), q);
      if (room) {
        hit = hit || contains(lower_unicode(room->code), q) || (room->name && contains(lower_unicode(*room->name), q));
      } else {
        const auto& local = std::get<source::Local>(item.source);
        hit = hit || contains(lower_unicode(local.path), q) || contains(lower_unicode(local.title), q);
      }
      if (!hit) continue;
    }
    kept.push_back(item);
  }
  auto out = dedupe_by_id(std::move(kept));
  newest_first(out);
  return out;
}

std::vector<FeedCommentItem> ActivityFeedManager::in_room(const std::vector<FeedCommentItem>& items,
                                                          std::string_view code) {
  std::vector<FeedCommentItem> out;
  for (const auto& item : items)
    if (const auto* r = as_room(item); r && equal_ascii_ci(r->code, code)) out.push_back(item);
  return out;
}

}  // namespace client::activity_feed
