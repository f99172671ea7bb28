#pragma once
// The toast that names a mark another participant added on a page out of view, with a Jump
// button, drawn in the current toolkit context; and the frame steps around the arrival state
// (intake of a received arrival, the beacon a Jump lights, the edge glow).
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "client/src/sync/markup_flash.hpp"
#include "client/src/theme/shapes.hpp"

struct ImDrawList;

namespace client::canvas::overlays {

// The toast's top centre: the board's centre across, 64 points below its top.
theme::Vec2 toast_anchor(const theme::Rect& board);
// Draws `content` on a floating island of the chrome whose top centre is at `top_centre`, recorded
// under `name` so that the tools keep off it (the chrome lies above this module, so its caller
// hands the island in). `content_size` is the size the content takes, without the card's padding.
using IslandFrame = std::function<void(std::string_view name, theme::Vec2 top_centre, theme::Vec2 content_size,
                                       const std::function<void()>& content)>;
// The toast's row: 2 points between its items, and 6 points more before "Jump".
inline constexpr float kToastItemGap = 2;
inline constexpr float kToastChipSpace = 6;
// The row laid out from its items' sizes: the 16-point star, the message and the chip, each on the
// line before while it ends within `limit`, else starting the next line.
struct ToastRow {
  bool message_wraps = false;
  bool chip_wraps = false;
  theme::Vec2 size;  // the content's size
};
ToastRow toast_row(float message_w, float message_h, float chip_w, float chip_h, float limit);
// The toast's row on its island: the star, the message and "Jump". True when "Jump" was clicked.
bool show_toast(const sync::markup_flash::ArrivalToast& toast, theme::Vec2 top_centre, bool dark_rosewood,
                const IslandFrame& island);

struct ArrivalIntake {
  model::MarkupArrivalFlashStyle style = model::MarkupArrivalFlashStyle::vibrant;
  std::string_view local_display_name;
  bool author_is_local = false;  // the account says the name is this user's
  bool author_shown = true;      // the view filter shows the author's marks
  std::vector<std::size_t> visible_pages;
};
// A received arrival: ignored when the style is off, when it is the local user's own (the names
// trimmed and compared without ASCII case), when its author is filtered out, or when its point is
// not finite. True when it was taken.
bool ingest_markup_arrival(sync::markup_flash::ArrivalFlashState& state, const ArrivalIntake& in,
                           std::string_view author, std::uint16_t page, std::string_view kind, float x, float y,
                           std::uint64_t now);

// The frame step of the toast: shows it, and on Jump lights the beacon and answers the page to
// scroll to.
std::optional<std::uint16_t> render_markup_arrival_toast(sync::markup_flash::ArrivalFlashState& state,
                                                         const theme::Rect& board, bool dark_rosewood,
                                                         std::uint64_t now, const IslandFrame& island);

// The frame step of the vignette: the amber edges of the board while an arrival's pulse lasts,
// added to the painter (nothing while the level is 0). True when it painted.
bool render_markup_arrival_vignette(const sync::markup_flash::ArrivalFlashState& state, const theme::Rect& board,
                                    bool dark_rosewood, std::uint64_t now, theme::Shapes& painter);

}  // namespace client::canvas::overlays
