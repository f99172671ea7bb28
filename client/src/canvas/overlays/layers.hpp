#pragma once
// The last layers painted over a page, as shapes from plain inputs: comment badges, audio pins
// with their take badges, masking tapes with the hovered tape and its play badge, other
// participants' pointers, presenter flashes, the dashed part lines of a split score and the
// beacons of arriving marks. The board hands each a page frame; nothing here touches a window.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/geometry/geometry.hpp"
#include "shared/src/score_map/schema.hpp"
#include "client/src/canvas/overlays/flashes.hpp"
#include "client/src/canvas/part_view.hpp"
#include "client/src/canvas/paint/page_frame.hpp"
#include "platform/src/crdt/doc.hpp"
#include "shared/src/audio_echo/audio_echo.hpp"
#include "shared/src/masking_tape/masking_tape.hpp"

namespace client::canvas::overlays {

using paint::PageFrame;
using theme::Color32;

// ---- comment badges ---------------------------------------------------------------------------

struct CommentBadgeColors {
  Color32 fill, ink;
  bool operator==(const CommentBadgeColors&) const = default;
};
// By sign kind (0 or none: a plain comment); an open badge is lighter.
CommentBadgeColors comment_badge_colors(std::optional<std::uint8_t> sign_kind, bool open);

// A page turned too early past a comment, in seconds of the toolkit's clock.
struct Rush {
  std::string comment_id;
  double at = 0;
};
// The strongest of the comment's rush pulses: |sin(3πv)|·(1 − v) over 1.2 s, 0 outside.
float rush_strength(std::span<const Rush> rushes, std::string_view comment_id, double now);

// The 28 × 22 badge centred on the comment's point, at every zoom.
Rect comment_badge_rect(Vec2 at);

struct CommentBadge {
  Vec2 at;  // the comment's point on screen
  std::optional<std::uint8_t> sign_kind;
  bool open = false;
  bool selected = false;
  bool is_private = false;
  float rush = 0;
};
void paint_comment_badge(Shapes& out, const CommentBadge& badge);

// "%H:%M %b %d" of unix milliseconds in UTC with English month names; empty when the
// time lies outside the dates a calendar can show.
std::string comment_time_text(std::int64_t unix_ms);

// ---- audio pins ---------------------------------------------------------------------------------

struct PinPlace {
  std::string key;  // the entry's key in the map
  std::string id;
  std::string author;
  std::uint16_t page = 0;
  std::array<float, 2> pos{0, 0};  // page-normalised, canonical frame
  bool operator==(const PinPlace&) const = default;
};
// The head of a stored pin (id, author, page, point), without copying the recording; none when
// the bytes are not a whole pin.
std::optional<PinPlace> read_pin_place(std::span<const std::uint8_t> bytes);

// Who looks at the pins' takes: the user name as the application holds it, and the role.
struct TakeViewer {
  std::string user;
  shared::audio_echo::TakeRole role = shared::audio_echo::TakeRole::Solo;
  bool operator==(const TakeViewer&) const = default;
};

struct PinTakes {
  std::size_t count = 0;
  bool new_take = false;
};
// An audio pin of one page as its layer paints it: its head (the canonical frame) and its takes.
struct PinOnPage {
  PinPlace place;
  PinTakes takes;
};
// The pins of "audios_map" on `page` that `shows` lets through, in the map's order (a later one
// is painted over an earlier one), read through the page painting's open transaction: the takes
// of "audio_takes_map" counted by the pin each leads with, and marked new when one waits for
// `viewer`. Each pin's head is read without copying its recording; an entry that is no whole pin
// is skipped.
std::vector<PinOnPage> pins_on_page(const platform::crdt::Doc& doc, const platform::crdt::ReadTxn& txn,
                                    std::uint16_t page, const TakeViewer& viewer,
                                    const std::function<bool(std::string_view id, std::string_view author)>& shows);

inline constexpr float kPinRadius = 15.0f;
void paint_audio_pin(Shapes& out, Vec2 at, bool selected, const PinTakes& takes);

// ---- masking tapes ------------------------------------------------------------------------------

// The square play badge in a tape's bottom-right corner: side max(min(h − 4, 22, w/2), 12).
Rect tape_play_badge(const Rect& tape, float scale);

struct TapeOnPage {
  shared::masking_tape::MaskingTapeData tape;  // view frame
  float opacity = 1;
  float unveil = 0;
  bool selected = false;
};
struct TapeLayerInput {
  std::vector<TapeOnPage> tapes;  // in painting order
  std::optional<Vec2> hover;      // page-normalised
  std::optional<std::string> playing_id;
  // Whether hidden notes lie under a tape (none: no play badge).
  std::function<bool(const shared::masking_tape::MaskingTapeData&)> has_hidden_notes;
};
// Returns the hovered tape's index.
std::optional<std::size_t> paint_masking_tapes(Shapes& out, const PageFrame& frame, const TapeLayerInput& in);

// ---- pointers, flashes, part lines, beacons ---------------------------------------------------

struct RemoteCursor {
  std::string name;
  std::uint64_t page = 0;
  std::optional<Vec2> pos;  // page-normalised
};
void paint_pointers(Shapes& out, const PageFrame& frame, std::span<const RemoteCursor> cursors);

void paint_flashes(Shapes& out, const PageFrame& frame, const PresenterFlashes& flashes, std::uint64_t now);

// The dashed part-end lines of the score map and where they stand on screen belong to the part
// view.
using part_view::part_line_segments;
using part_view::PartLine;
using part_view::Segment;
// The part lines of one page of a score map (its layout's lines, in the canvas's form).
std::vector<PartLine> score_map_part_lines(const shared::score_map::ScoreMap& map, std::uint32_t page);

void paint_part_lines(Shapes& out, std::span<const Segment> segments);

// Beacons of arriving marks on this page, their points turned into the view.
void paint_beacons(Shapes& out, const PageFrame& frame, std::span<const sync::markup_flash::ActiveBeacon> beacons,
                   geometry::Rotation turn, bool dark_rosewood);

}  // namespace client::canvas::overlays
