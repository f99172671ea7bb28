#pragma once
// The pictures of rooms and scores that the start page and the library share: a room's preview
// (a parchment with the room's monogram, its title and who plays in it), the memory of the last
// preview painted for each room, and the "Resume" badge laid over a recent picture.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/api/room_records.hpp"
#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/theme/tokens.hpp"
#include "client/src/theme/controls.hpp"

namespace client::library {
struct Thumbnail;
}

namespace client::start_page {

// What a room's preview painted: the picture's rectangle, whether the score's page was shown
// (else the parchment), where the title and (when drawn) the code lie, the collaborators' avatar
// squares and the line naming them.
struct RoomArt {
  theme::Rect rect;
  bool score_picture = false;
  theme::Rect title;
  std::optional<theme::Rect> code;
  std::vector<theme::Rect> avatars;
  std::string collaborators;
  bool operator==(const RoomArt&) const = default;
};

// The colour of a person's face: one of accent, success, danger, text and bright accent, chosen
// by the 32-bit FNV-1a hash of the name's bytes modulo 5 (so an empty name takes success).
std::size_t face_colour_index(std::string_view name);
theme::Color32 face_colour(std::string_view name, const theme::Tokens& palette);
// The room search over a card: the folded query within its code, title, notes, name, owner,
// key or one of its composers, arrangers, genres or tags; a blank query matches every card.
bool room_card_matches(const api::RoomCard& card, std::string_view query);

// The heading a room's preview shows: the room's title, else its name, else its code.
std::string room_heading(const api::RoomCard& card);
// The parchment behind a room's preview: #a08e6e on a dark background, #e8e8ec in IvoryWhite,
// else #f3ead6.
theme::Color32 parchment(theme::AppTheme theme, const theme::Tokens& palette);
// The title as the parchment shows it within `room` points at 17 points of the serif face: while
// too wide and at least 5 characters long, two characters (then trailing spaces) come off and
// "…" goes on.
std::string parchment_title(std::string_view title, float room, const std::function<float(std::string_view)>& measure);
// The preview's foot strip for `count` collaborators in a card `width` wide: the avatars shown
// (at most 3), the avatar band (12 a further avatar, 16 the first), the gap after it, the room
// the live dot takes, and the width left for the collaborators line.
struct FootStrip {
  std::size_t avatars = 0;
  float band = 0, gap = 0, dot = 0, line_room = 0;
};
FootStrip foot_strip(std::size_t count, bool live, float width);
// The preview's shapes without its texts and picture: the shadow, the parchment with its inner
// frame (none over a score's page), the outline, the foot pill (around a collaborators line this
// wide), the live dot pulsing over two seconds of `time`, and the avatars' discs and monograms.
struct PreviewLook {
  theme::Tokens palette;
  theme::AppTheme theme = theme::AppTheme::SonataGold;
  bool score_picture = false;
  double time = 0;
  float line_width = 0;
};
theme::Shapes room_preview_shapes(theme::Rect rect, const api::RoomCard& card, bool live, const PreviewLook& look);
// Paints the preview into the current window, remembers it for the frame under the room's code and
// returns it. With the first page of the room's score at hand, the page stands for the parchment
// and the title lies in a pill over it. A live room's dot pulses: its caller asks for the next
// frame within 80 ms.
RoomArt paint_preview(theme::Rect rect, const api::RoomCard& card, bool live, const library::Thumbnail* page = nullptr);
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
