#include "client/src/activity_feed/activity_feed.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include "base/src/ascii.hpp"
#include "base/src/text_space.hpp"
#include "client/src/sync/moderation.hpp"

namespace client::activity_feed {

namespace {

using history::HistoryItem;
using history::ItemType;
using sync::moderation::lower_unicode;

std::string lower_trimmed(std::string_view s) { return lower_unicode(base::trim_unicode_space(s)); }

bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

const source::Room* as_room(const FeedCommentItem& i) { return std::get_if<source::Room>(&i.source); }

std::optional<std::string> usable_name(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  std::string_view t = base::trim_unicode_space(*name);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

FeedCommentItem item_of(FeedSource src, const model::CommentData& c, int64_t fallback) {
  return FeedCommentItem{std::move(src), c.id, c.author, c.text, c.timestamp.value_or(fallback), c.pos, c.page_index};
}

void newest_first(std::vector<FeedCommentItem>& items) {
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.timestamp > b.timestamp; });
}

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
  const bool named = !base::trim_unicode_space(username).empty();
  for (const HistoryItem& item : items) {
    if (item.item_type != ItemType::LocalPdf) continue;
    auto sidecar = read(sidecar_path_for(item.id));
    if (!sidecar) continue;
    std::string title = std::filesystem::path(item.id).filename().string();
    if (title.empty()) title = item.id;
    for (const auto& c : sidecar->comments) {
      const bool is_private = sidecar->private_comments.count(c.id) > 0;
      if (is_private && !(named && c.author == username)) continue;  // another user's private comment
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

std::vector<RoomFeedGroup> ActivityFeedManager::group_by_room(const std::vector<FeedCommentItem>& items) {
  std::vector<RoomFeedGroup> groups;
  std::unordered_map<std::string, std::size_t> at;
  for (const auto& item : items) {
    const auto* room = as_room(item);
    const std::string key = room ? room->code : std::get<source::Local>(item.source).path;
    auto it = at.find(key);
    if (it == at.end()) {
      std::string title = room ? usable_name(room->name).value_or(fmt::format("Room {}", room->code))
                               : std::get<source::Local>(item.source).title;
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
    row.title = history_name ? *history_name : feed_name ? *feed_name : fmt::format("Room {}", code);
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
