#pragma once
// What every layer of a page's markup painting shares: where the page lies on screen, how page
// points and page-normalised points map there, record colours, the selection marks, and the two
// highlighter lists that the layers fill and the highlighter layer paints in its slot.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "client/src/highlighter_layer/highlighter_layer.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::canvas::paint {

using theme::Color32;
using theme::Rect;
using theme::Shapes;
using theme::Vec2;

using RecordPoint = std::array<float, 2>;
using RecordColor = std::array<std::uint8_t, 4>;

// Where the board puts one page this frame.
struct PagePlacement {
  std::uint16_t page_index = 0;
  Rect page_rect;   // the whole (uncropped) page on screen
  Rect visible;     // the painter is clipped to it
  float scale = 1;  // screen points per page point
  // In the part view, where the page is drawn in bands and painted once for each: every band of
  // the page drawn this frame, in order, and which of them this painting is for (`page_rect` and
  // `visible` are that band's). Empty elsewhere.
  struct Band {
    Rect page_rect;  // the whole page as this band places it
    Rect visible;    // the band's part of the board
  };
  std::vector<Band> bands;
  std::size_t band = 0;
  // The band's place in the strip's layout, which names its area; none for a whole page.
  std::optional<std::size_t> band_index;
};

// The key the highlighter's multiply pass keeps a painting's buffers under: the page's index for a
// whole page; in the part view, where one page is painted once for each of its bands in one
// frame and every band's mesh is prepared before any is drawn, each band a key of its own (the
// band's number above the page's 16 bits), so that no band draws another band's ink.
std::uint32_t highlighter_key(const PagePlacement& p);

// The visible rectangle an editor or window anchored at the page-normalised point `at` (view
// frame) is kept inside during this painting of its page, or none when another band of the page
// shows it: one window a page, in the band that holds its anchor, else in the band nearest to it.
std::optional<Rect> overlay_area(const PagePlacement& p, Vec2 at);

struct PageFrame {
  PagePlacement placement;

  explicit PageFrame(const PagePlacement& p) : placement(p) {}
  Vec2 size() const { return {placement.page_rect.width(), placement.page_rect.height()}; }
  float h() const { return placement.page_rect.height(); }
  float scale() const { return placement.scale; }
  // A page-normalised point on screen.
  Vec2 norm(RecordPoint p) const {
    return {placement.page_rect.min.x + p[0] * size().x, placement.page_rect.min.y + p[1] * size().y};
  }
  // A point in page points on screen.
  Vec2 page_point(Vec2 p) const { return placement.page_rect.min + p * placement.scale; }
  // The page's size in page points.
  Vec2 page_points() const { return {size().x / placement.scale, size().y / placement.scale}; }
};

// A stored colour (unmultiplied bytes) as the painter takes it: premultiplied in linear light.
Color32 record_color(RecordColor c);

inline constexpr Color32 kSelectionBlue = theme::rgb(0x1E, 0x90, 0xFF);

// The selection marks every layer shares.
theme::CircleShape handle_ring(Vec2 at);
theme::CircleShape small_handle_ring(Vec2 at);
// A selected mark's bounding rectangle on screen, grown by 3 points, corner radius 3, 1.5 wide.
theme::RectShape selection_frame(const Rect& bounds);

// One entry of a highlighter list: the screen points, the colour as stored, the screen width (the
// highlighter layer's own record).
using HighlighterEntry = highlighter_layer::HighlighterStroke;

struct HighlighterLists {
  std::vector<HighlighterEntry> strokes;
  std::vector<HighlighterEntry> voices;
};

// Shapes [begin, end) of a page's list drawn cut at the rectangle's edges.
struct ClippedShapes {
  std::size_t begin = 0, end = 0;
  Rect clip;
};

// Where a layer adds its shapes, and the runs of them that are drawn cut to a rectangle.
struct LayerOut {
  Shapes& shapes;
  HighlighterLists& highlighter;
  std::vector<ClippedShapes>* clipped = nullptr;
};

}  // namespace client::canvas::paint
