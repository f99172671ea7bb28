#include "client/src/rooms/owned_rooms.hpp"

#include <time.h>

#include <algorithm>

#include <fmt/format.h>

#include "client/src/api/conventions.hpp"
#include "shared/src/unicode/properties.hpp"

namespace client::rooms::roster_ui {

namespace {

std::string utc_format(std::uint64_t t, const char* format) {
  if (t > static_cast<std::uint64_t>(253402300799)) return {};  // past the year 9999
  time_t secs = static_cast<time_t>(t);
  struct tm utc {};
  char buf[64] = {0};
  if (!gmtime_r(&secs, &utc) || std::strftime(buf, sizeof buf, format, &utc) == 0) return {};
  return buf;
}

}  // namespace

std::vector<const history::HistoryItem*> owned_rooms(const std::vector<history::HistoryItem>& items) {
  std::vector<const history::HistoryItem*> out;
  for (const auto& it : items)
    if (it.item_type == history::ItemType::RemoteRoom && it.hosted && !it.archived) out.push_back(&it);
  std::stable_sort(out.begin(), out.end(), [](const auto* a, const auto* b) {
    if (a->last_accessed != b->last_accessed) return a->last_accessed > b->last_accessed;
    return a->id < b->id;
  });
  return out;
}

std::string relative_day(std::uint64_t t, std::uint64_t now) {
  std::uint64_t elapsed = t > now ? 0 : now - t;
  std::uint64_t days = elapsed / 86400;
  if (days == 0) return "Today";
  if (days == 1) return "Yesterday";
  if (elapsed < 604800) return fmt::format("{} days ago", days);
  return utc_format(t, "%b %-d, %Y");
}

bool matches_room_query(const history::HistoryItem& room, std::string_view query, std::uint64_t now) {
  std::string q = shared::unicode::lower(api::trim_unicode(query));
  if (q.empty()) return true;
  auto hit = [&](std::string_view s) { return shared::unicode::lower(s).find(q) != std::string::npos; };
  if (hit(room.name.value_or("")) || hit(room.id) || hit(relative_day(room.last_accessed, now)) ||
      hit(utc_format(room.last_accessed, "%Y-%m-%d")))
    return true;
  return std::any_of(room.tags.begin(), room.tags.end(), hit);
}

std::vector<OwnedRoom> as_owned(const std::vector<const history::HistoryItem*>& rooms) {
  std::vector<OwnedRoom> out;
  for (const auto* r : rooms) out.push_back({r->id, r->name});
  return out;
}

}  // namespace client::rooms::roster_ui
