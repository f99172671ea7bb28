#pragma once
// The pictures of rooms and scores that the start page and the library share: a room's preview
// (a parchment with the room's monogram, its title and who plays in it), the memory of the last
// preview painted for each room, and the "Resume" badge laid over a recent picture.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "client/src/api/room_records.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/widgets/controls.hpp"

namespace client::library {
struct Thumbnail;
}

namespace client::start_page {

// What a room's preview painted: where, with which initials and collaborators line.
struct RoomArt {
  theme::Rect rect;
  std::string initials;
  std::string collaborators;
  bool operator==(const RoomArt&) const = default;
};

// The heading a room's preview shows: the room's title, else its name, else its code.
std::string room_heading(const api::RoomCard& card);
// The preview's shapes for a room in `rect`; `live` adds the green dot of a room in use now.
theme::Shapes room_preview_shapes(theme::Rect rect, const api::RoomCard& card, bool live, const theme::Tokens& palette);
// Paints the preview into the current window, remembers it for the frame under the room's code and
// returns it. With the first page of the room's score at hand, the page covers the preview.
RoomArt paint_room_preview(theme::Rect rect, const api::RoomCard& card, bool live,
                           const library::Thumbnail* page = nullptr);
// The preview last painted for a room in this toolkit context, if any.
std::optional<RoomArt> room_art(std::string_view room_code);

// One room as a card, on the start page and in the library alike: the theme's grained well around
// `body`, sensing clicks on the whole card, with the pointing hand while hovered; its rectangle
// is remembered for the frame under the room's code. The caller decides what a click does.
theme::Response room_card(std::string_view room_code, const std::function<void()>& body);
std::optional<theme::Rect> room_card_rect(std::string_view room_code);
// A card's foot label: the text shaped for right-to-left display, cut with "…" to the available
// width less `reserved` (at least 30 points) at 11 points, drawn in `colour` on a row at least 22
// points tall. Returns the text drawn.
std::string foot_label(std::string_view text, theme::Color32 colour, float reserved);
// Draws `content` in a column `width` points wide from the cursor (the available width ends there).
void in_column(float width, const std::function<void()>& content);

// The "Resume" badge in the top-right corner of a picture: its pill and where its text starts.
struct ResumeBadge {
  theme::Rect pill;
  theme::Vec2 text_at;
};
ResumeBadge resume_badge_layout(theme::Rect art, theme::Vec2 text_size);
void paint_resume_badge(theme::Rect art);

}  // namespace client::start_page
