#include "client/src/start_page/room_art.hpp"

#include <algorithm>
#include <map>

#include "imgui.h"
#include "imgui_internal.h"
#include "client/src/bidi/bidi.hpp"
#include "client/src/library/pictures.hpp"
#include "client/src/library/thumbnails.hpp"
#include "client/src/start_page/logic.hpp"
#include "client/src/start_page/start_page.hpp"
#include "client/src/sync/room_search.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/draw.hpp"
#include "client/src/theme/paint.hpp"
#include "client/src/theme/style.hpp"

namespace client::start_page {
namespace {

std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1));
}

// The previews painted, per toolkit context and room code; rewritten by every frame that paints
// the room, never saved.
std::map<std::pair<ImGuiContext*, std::string>, RoomArt>& painted() {
  static std::map<std::pair<ImGuiContext*, std::string>, RoomArt> arts;
  return arts;
}

// The rooms' card rectangles, kept the same way.
std::map<std::pair<ImGuiContext*, std::string>, theme::Rect>& card_rects() {
  static std::map<std::pair<ImGuiContext*, std::string>, theme::Rect> rects;
  return rects;
}

std::string collaborators_of(const api::RoomCard& card) {
  namespace rs = sync::room_search;
  return rs::collaborators_label(rs::collaborators(card.hosted, card.owner_name, card.members));
}

}  // namespace

std::string room_heading(const api::RoomCard& card) {
  if (std::string t = trimmed(card.info.title); !t.empty()) return t;
  if (card.room_name)
    if (std::string n = trimmed(*card.room_name); !n.empty()) return n;
  return card.room_code;
}

theme::Shapes room_preview_shapes(theme::Rect r, const api::RoomCard& card, bool live, const theme::Tokens& t) {
  theme::Shapes out;
  // The parchment: the raised surface, a faint staff across its lower half.
  out.push_back(theme::RectShape{r, 8, t.surface_alt, {1, t.border}});
  const theme::Color32 line = theme::from_unmultiplied(t.border.r, t.border.g, t.border.b, 150);
  const float staff_top = r.min.y + r.height() * 0.58f;
  for (int i = 0; i < 5; ++i) {
    const float y = staff_top + static_cast<float>(i) * 6;
    if (y > r.max.y - 8) break;
    out.push_back(theme::LineShape{{r.min.x + 12, y}, {r.max.x - 12, y}, {1, line}});
  }
  const std::string heading = room_heading(card);
  const float radius = std::clamp(r.height() * 0.16f, 12.0f, 22.0f);
  const theme::Vec2 disc{r.min.x + 14 + radius, r.min.y + 14 + radius};
  for (auto& s : theme::paint_monogram(disc, radius, theme::monogram_initials(heading), avatar_colour(heading, t),
                                       false, t))
    out.push_back(std::move(s));
  // Bottom right: the top-right corner is where a "Resume" badge goes.
  if (live) out.push_back(theme::CircleShape{{r.max.x - 14, r.max.y - 14}, 4, t.success, {}});
  return out;
}

RoomArt paint_room_preview(theme::Rect r, const api::RoomCard& card, bool live, const library::Thumbnail* page) {
  const theme::Tokens t = theme::tokens();
  if (page && page->texture != 0) {
    library::paint_page_cover(r, *page, 8, t);
    if (live) theme::paint_here({theme::CircleShape{{r.max.x - 14, r.max.y - 14}, 4, t.success, {1, t.surface}}});
    RoomArt art{r, theme::monogram_initials(room_heading(card)), collaborators_of(card)};
    painted()[{ImGui::GetCurrentContext(), card.room_code}] = art;
    return art;
  }
  theme::paint_here(room_preview_shapes(r, card, live, t));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float radius = std::clamp(r.height() * 0.16f, 12.0f, 22.0f);
  const float left = r.min.x + 14 + 2 * radius + 10, top = r.min.y + 14;
  const float room = std::max(r.max.x - 24 - left, 30.0f);
  auto measure = [](float size) { return [size](std::string_view s) { return theme::measure_text(s, size).x; }; };
  const std::string heading = room_heading(card);
  theme::draw_text(dl, {left, top + 2}, elide_to_width(heading, room, measure(15)), 15, t.text_strong);
  if (heading != card.room_code) theme::draw_text(dl, {left, top + 22}, card.room_code, 11, t.text_muted);
  RoomArt art{r, theme::monogram_initials(heading), collaborators_of(card)};
  const std::string with = elide_to_width(art.collaborators, std::max(r.width() - 40, 30.0f), measure(11));
  theme::draw_text(dl, {r.min.x + 12, r.max.y - 20}, with, 11, t.accent);
  painted()[{ImGui::GetCurrentContext(), card.room_code}] = art;
  return art;
}

std::optional<RoomArt> room_art(std::string_view room_code) {
  auto& arts = painted();
  if (auto it = arts.find({ImGui::GetCurrentContext(), std::string(room_code)}); it != arts.end()) return it->second;
  return std::nullopt;
}

theme::Response room_card(std::string_view room_code, const std::function<void()>& body) {
  theme::Response r = theme::well_row_grained("library_room", true, body);
  card_rects()[{ImGui::GetCurrentContext(), std::string(room_code)}] = r.rect;
  if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  return r;
}

std::optional<theme::Rect> room_card_rect(std::string_view room_code) {
  auto& rects = card_rects();
  if (auto it = rects.find({ImGui::GetCurrentContext(), std::string(room_code)}); it != rects.end()) return it->second;
  return std::nullopt;
}

std::string foot_label(std::string_view text, theme::Color32 colour, float reserved) {
  const float room = std::max(ImGui::GetContentRegionAvail().x - reserved, 30.0f);
  const std::string shown = elide_to_width(bidi::bidi_reshape(text), room,
                                           [](std::string_view x) { return theme::measure_text(x, 11).x; });
  ImGui::Dummy({room, 22});
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  theme::draw_text_anchored(ImGui::GetWindowDrawList(), {a.x, (a.y + b.y) / 2}, {0, 0.5f}, shown, 11, colour);
  return shown;
}

void in_column(float width, const std::function<void()>& content) {
  ImGuiWindow* win = ImGui::GetCurrentWindow();
  const float saved_content = win->ContentRegionRect.Max.x, saved_work = win->WorkRect.Max.x;
  const float end = ImGui::GetCursorScreenPos().x + width;
  win->ContentRegionRect.Max.x = std::min(saved_content, end);
  win->WorkRect.Max.x = std::min(saved_work, end);
  ImGui::BeginGroup();
  ImGui::Dummy({width, 0});
  content();
  ImGui::EndGroup();
  win->ContentRegionRect.Max.x = saved_content;
  win->WorkRect.Max.x = saved_work;
}

ResumeBadge resume_badge_layout(theme::Rect art, theme::Vec2 text) {
  const float w = text.x + 12, h = text.y + 4;
  const theme::Vec2 at{art.max.x - 6 - w, art.min.y + 6};
  return {{at, {at.x + w, at.y + h}}, {at.x + 6, at.y + 2}};
}

void paint_resume_badge(theme::Rect art) {
  const theme::Vec2 size = theme::measure_text("Resume", 10);
  const ResumeBadge b = resume_badge_layout(art, size);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  theme::paint(dl, theme::RectShape{b.pill, b.pill.height() / 2, theme::from_unmultiplied(0, 0, 0, 168), {}});
  theme::draw_text(dl, b.text_at, "Resume", 10, theme::rgb(237, 228, 214));
}

}  // namespace client::start_page
