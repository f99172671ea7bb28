#include "client/src/rooms/owned_rooms.hpp"

#include <time.h>

#include <algorithm>

#include <imgui.h>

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

void owned_rooms_picker(NewStudentForm& form, std::string& query, const std::vector<const history::HistoryItem*>& rooms,
                        std::uint64_t now, OwnedRoomsPickerLayout* layout) {
  auto rect = [] {
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    return theme::Rect{{a.x, a.y}, {b.x, b.y}};
  };
  auto note = [&](std::string_view text) {
    ImGui::TextDisabled("%.*s", static_cast<int>(text.size()), text.data());
    if (layout) layout->texts.emplace_back(text);
  };
  if (rooms.empty()) {
    note(kNoOwnedRooms);
    return;
  }
  const float width = std::min(ImGui::GetContentRegionAvail().x, 420.0f);
  char buf[256] = {};
  query.copy(buf, sizeof buf - 1);
  ImGui::SetNextItemWidth(width);
  if (ImGui::InputTextWithHint("##owned_rooms_search", "Search your rooms by name, code, tag, or date…", buf, sizeof buf))
    query = buf;
  if (layout) layout->search = rect();
  ImGui::Dummy({0, 4});
  std::vector<const history::HistoryItem*> shown;
  for (const auto* r : rooms)
    if (matches_room_query(*r, query, now)) shown.push_back(r);
  if (shown.empty()) {
    note(kNoRoomsMatch);
    return;
  }
  ImGui::BeginChild("##owned_rooms", {width, 160}, false);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, 4});
  for (const auto* r : shown) {
    const bool selected = form.room_code == r->id;
    std::string label = r->name.value_or(r->id) + "  " + r->id;
    for (const auto& tag : r->tags) label += "  [" + tag + "]";
    const std::string day = relative_day(r->last_accessed, now);
    label += "  · " + day;
    ImGui::PushID(r->id.c_str());
    if (ImGui::Selectable(label.c_str(), selected, 0, {0, 30})) form.room_code = r->id;
    ImGui::PopID();
    if (layout) {
      layout->rows.emplace_back(r->id, rect());
      layout->texts.push_back(std::move(label));
    }
  }
  ImGui::PopStyleVar();
  ImGui::EndChild();
}

}  // namespace client::rooms::roster_ui
