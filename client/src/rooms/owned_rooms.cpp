/*
 * Filters a history down to the rooms a user hosts and draws them as a searchable list that writes
 * the chosen room's id into a form. Rooms travel as pointers into the history, so its items must
 * stay in place while the pointers are used. On each frame the picker applies the query, draws a
 * row for each match, and marks the row whose id equals the form's code. Search and rows derive
 * the day text from the same `now`, so what a row shows can also be searched for.
 */
#include "client/src/rooms/owned_rooms.hpp"

#include <time.h>

#include <algorithm>

#include <imgui.h>

#include <fmt/format.h>

#include "client/src/api/conventions.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/icons.hpp"
#include "client/src/theme/style.hpp"
#include "client/src/theme/controls.hpp"
#include "shared/src/unicode/properties.hpp"

namespace client::rooms::roster_ui {

namespace {

// Gives an empty string when the time cannot be converted or formatted, so callers show or search
// nothing instead of failing.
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
    // Newest first; the id breaks ties, so rooms with the same access time keep one order whatever
    // the history's order.
    if (a->last_accessed != b->last_accessed) return a->last_accessed > b->last_accessed;
    return a->id < b->id;
  });
  return out;
}

// Counts spans of 24 hours, not calendar days: with `now` 200000 and `t` 100000 the 100000 seconds
// between give one day, "Yesterday". 604799 seconds is still "6 days ago", and from 604800 on the
// date is shown. A time ahead of `now` counts as zero, since the unsigned subtraction would wrap,
// and reads "Today".
std::string relative_day(std::uint64_t t, std::uint64_t now) {
  std::uint64_t elapsed = t > now ? 0 : now - t;
  std::uint64_t days = elapsed / 86400;
  if (days == 0) return "Today";
  if (days == 1) return "Yesterday";
  if (elapsed < 604800) return fmt::format("{} days ago", days);
  return utc_format(t, "%b %-d, %Y");
}

// The query is one substring, not separate words: "yest" finds rooms opened a day ago, but a name
// and a tag typed together match only if one field holds both. Dates also match in year-month-day
// form, which the row itself does not show.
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

namespace {

namespace th = client::theme;

// The picker's colours in one theme (the fills stored premultiplied, as every theme colour).
struct PickerColours {
  th::Color32 row, row_hover, outline, accent, selected, on_accent, strong, muted;
};

// The rows follow the numeric order of `th::AppTheme`. The modulus keeps the index inside the
// table, so it must grow with it when a theme is added.
PickerColours picker_colours(th::AppTheme theme) {
  using th::rgb;
  using th::rgba;
  static const PickerColours k[] = {
      {rgb(0x1A, 0x16, 0x13), rgb(0x20, 0x1B, 0x17), rgb(0x5A, 0x4A, 0x38), rgb(0xD2, 0xA0, 0x5C), rgba(86, 70, 17, 36),
       rgb(0x26, 0x1A, 0x0E), rgb(0xF2, 0xDD, 0xB8), rgb(0x96, 0x8E, 0x84)},
      {rgb(0xFF, 0xFF, 0xFF), rgb(0xEA, 0xEA, 0xED), rgb(0xD2, 0xD2, 0xD7), rgb(0x56, 0x56, 0x5A), rgba(30, 30, 32, 36),
       rgb(0xFF, 0xFF, 0xFF), rgb(0x12, 0x12, 0x14), rgb(0x58, 0x58, 0x5D)},
      {rgb(0xFA, 0xF5, 0xED), rgb(0xEF, 0xE6, 0xD8), rgb(0xD8, 0xC8, 0xB0), rgb(0x94, 0x55, 0x17), rgba(58, 30, 4, 36),
       rgb(0xFF, 0xFF, 0xFF), rgb(0x1C, 0x15, 0x0D), rgb(0x63, 0x55, 0x46)},
      {rgb(0xFA, 0xF5, 0xED), rgb(0xEF, 0xE6, 0xD8), rgb(0xD8, 0xC8, 0xB0), rgb(0x94, 0x55, 0x17), rgba(58, 30, 4, 36),
       rgb(0xFF, 0xFF, 0xFF), rgb(0x1C, 0x15, 0x0D), rgb(0x63, 0x55, 0x46)},
      {rgb(0xF8, 0xFB, 0xFF), rgb(0xE8, 0xF0, 0xF8), rgb(0xCC, 0xDA, 0xEA), rgb(0x1C, 0x69, 0xC4), rgba(5, 39, 79, 36),
       rgb(0xFF, 0xFF, 0xFF), rgb(0x0E, 0x1A, 0x2A), rgb(0x4A, 0x5E, 0x76)},
  };
  return k[static_cast<std::size_t>(theme) % 5];
}

ImU32 ink(th::Color32 c) { return th::to_toolkit(c); }

float text_width(std::string_view text, float size) { return th::measure_text(text, size).x; }

// One tag as a chip at `at` (top-left); gives its width.
float paint_tag(ImDrawList* dl, ImVec2 at, float height, std::string_view tag, th::Color32 fill, th::Color32 text) {
  // Six points of padding on each side. In a row 30 high the chip is 12.5 high and starts 8.75
  // below the top.
  const float w = text_width(tag, 10.5f) + 12;
  const float top = at.y + (height - (10.5f + 2)) / 2;
  dl->AddRectFilled({at.x, top}, {at.x + w, top + 10.5f + 2}, ink(fill), 8);
  th::draw_text(dl, {at.x + 6, top + 1}, tag, 10.5f, text);
  return w;
}

// One room's row: the radio ring, the room tile, the name, code and tags, and the day.
bool room_row(const history::HistoryItem& r, bool selected, std::uint64_t now, const PickerColours& c,
              theme::Rect* where) {
  ImGui::PushID(r.id.c_str());
  // ImGui asserts on an invisible button of zero width, so at least one point is kept.
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  // The button is the row's only item and takes both the click and the layout space; everything
  // after it is painted over its rectangle.
  const bool clicked = ImGui::InvisibleButton("##owned_room", {width, 30});
  const bool hovered = ImGui::IsItemHovered();
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  if (where) *where = {{a.x, a.y}, {b.x, b.y}};
  const float h = th::animate_bool(ImGui::GetID(("owned_room" + r.id).c_str()), hovered, 0.12f);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // One point wider on each side, so the outline drawn along the edge is not cut.
  dl->PushClipRect({a.x - 1, a.y - 1}, {b.x + 1, b.y + 1}, true);
  if (selected) {
    dl->AddRectFilled(a, b, ink(c.selected), 14);
    dl->AddRect(a, b, ink(c.accent), 14, 0, 1.5f);
  } else {
    dl->AddRectFilled(a, b, ink(th::lerp_opaque(c.row, c.row_hover, h)), 14);
    dl->AddRect(a, b, ink(th::lerp_opaque(c.outline, c.accent, h)), 14, 0, 1);
  }
  const float mid = (a.y + b.y) / 2;
  const ImVec2 ring{a.x + 17, mid};
  dl->AddCircle(ring, 5, ink(selected ? c.accent : th::lerp_opaque(c.muted, c.accent, h)), 20, 1.2f);
  if (selected) dl->AddCircleFilled(ring, 2.6f, ink(c.accent), 16);
  // Placed from the ring's centre by its radius 5 and a gap of 8: for a row starting at 0 the ring
  // is at 17, the tile runs from 30 to 52, and the text starts at 60.
  const th::Rect tile{{ring.x + 5 + 8, mid - 11}, {ring.x + 5 + 8 + 22, mid + 11}};
  dl->AddRectFilled({tile.min.x, tile.min.y}, {tile.max.x, tile.max.y}, ink(selected ? c.accent : c.selected), 6);
  th::Shapes icon;
  th::icon_music_room(icon, {{tile.min.x + 3.5f, tile.min.y + 3.5f}, {tile.max.x - 3.5f, tile.max.y - 3.5f}},
                      selected ? c.on_accent : c.accent);
  th::paint(dl, icon);
  const std::string day = relative_day(r.last_accessed, now);
  // The day is measured first because it is right-aligned and the text gets what is left: in a row
  // 420 wide, a day 50 wide ends the text area at 350.
  const float day_w = text_width(day, 10.5f);
  th::draw_text(dl, {b.x - 12 - day_w, mid - 10.5f / 2 - 1}, day, 10.5f, c.muted);
  // The text area, clipped: the name (or the code), the code, then the tags.
  const float left = tile.max.x + 8, right = b.x - 12 - day_w - 8;
  // In a very narrow row the day leaves no room, and the name, code and tags are skipped.
  if (right > left) {
    dl->PushClipRect({left, a.y}, {right, b.y}, true);
    float x = left;
    const std::string& name = r.name && !r.name->empty() ? *r.name : r.id;
    // Bold: the name drawn twice, the second 0.6 points to the right, as the bold labels are.
    th::draw_text(dl, {x, mid - 12.5f / 2 - 1}, name, 12.5f, c.strong);
    th::draw_text(dl, {x + 0.6f, mid - 12.5f / 2 - 1}, name, 12.5f, c.strong);
    x += text_width(name, 12.5f) + 8;
    th::draw_text(dl, {x, mid - 10.5f / 2 - 1}, r.id, 10.5f, c.accent);
    x += text_width(r.id, 10.5f) + 8;
    // Tags are not measured against the space left; those past the right edge are cut by the clip
    // rectangle.
    for (const auto& tag : r.tags) x += paint_tag(dl, {x, a.y}, b.y - a.y, tag, c.row_hover, c.muted) + 8;
    dl->PopClipRect();
  }
  dl->PopClipRect();
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  ImGui::PopID();
  return clicked;
}

}  // namespace

void owned_rooms_picker(NewStudentForm& form, std::string& query, const std::vector<const history::HistoryItem*>& rooms,
                        std::uint64_t now, OwnedRoomsPickerLayout* layout) {
  auto rect = [] {
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    return theme::Rect{{a.x, a.y}, {b.x, b.y}};
  };
  const PickerColours c = picker_colours(th::active_theme());
  auto note = [&](std::string_view text) {
    theme::label(theme::StyledText{std::string(text), 12, c.muted});
    if (layout) layout->texts.emplace_back(text);
  };
  // Both early returns come before `BeginChild` and `PushStyleVar`, so the ImGui stacks stay
  // balanced.
  if (rooms.empty()) {
    note(kNoOwnedRooms);
    return;
  }
  const float width = std::min(ImGui::GetContentRegionAvail().x, 420.0f);
  theme::field_with_icon_bidi("##owned_rooms_search", query, theme::hint("Search your rooms by name, code, tag, or date…"),
                           th::icon_lens, width);
  // Must follow the field directly, as `rect` reads the last item.
  if (layout) layout->search = rect();
  theme::extra_gap(4);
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
    theme::Rect where;
    // The selection is compared before the click is known, so a clicked row is highlighted from
    // the next frame.
    if (room_row(*r, form.room_code == r->id, now, c, &where)) form.room_code = r->id;
    if (layout) {
      layout->rows.emplace_back(r->id, where);
      // Rebuilds as text what the row paints, for example "Theory  AB12  [jazz]  · Today"; a room
      // without a name gives its id twice, as on screen.
      std::string label = (r->name && !r->name->empty() ? *r->name : r->id) + "  " + r->id;
      for (const auto& tag : r->tags) label += "  [" + tag + "]";
      layout->texts.push_back(label + "  · " + relative_day(r->last_accessed, now));
    }
  }
  ImGui::PopStyleVar();
  ImGui::EndChild();
}

}  // namespace client::rooms::roster_ui
