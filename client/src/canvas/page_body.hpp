#pragma once
// What the board's body of one page decides, as values: the search highlights, the page scale,
// the follow rule that scrolls for this page (whether a followed target is already well in view
// is audition_follow's), the score playhead handle's hit box, the interaction id, and which
// markups the active tool may pick up and what taking it up does. The frame step applies them to
// the toolkit.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/canvas/audition_follow/audition_follow.hpp"
#include "client/src/geometry/geometry.hpp"
#include "client/src/theme/shapes.hpp"
#include "client/src/tools/page_input.hpp"
#include "client/src/tools/selected_item.hpp"
#include "client/src/tools/tool_type.hpp"

namespace client::canvas {

using theme::Rect;
using theme::Vec2;

// Screen points per page point: the full page's width over the page's displayed width; 1 when
// that is not a positive finite number (a page without a reported size).
float page_scale(float full_page_width, float displayed_width);

// "pdf_canvas_3" for a whole page, "pdf_canvas_3_1" for band 1 of the strip (a band of page 3).
std::string page_interaction_id(std::size_t page, std::optional<std::size_t> band);

// The opacity of the current search match, pulsing about 3.2 times a second.
std::uint8_t current_match_alpha(double time_s);

// A page-normalised rectangle of the canonical frame on the screen: its corners turned with the
// view, their bounding box mapped through the full page.
Rect view_rect_on_screen(const geometry::NormRect& r, geometry::Rotation turn, const Rect& full_page);

struct SearchHighlights {
  theme::Shapes shapes;
  std::optional<Rect> current;  // the current match's last rectangle, to centre on
};
// The matches of one page (canonical rectangles) turned into the view, mapped through the full
// page and filled: yellow, or pulsing red for the current match.
SearchHighlights search_highlights(const std::vector<std::vector<geometry::NormRect>>& matches,
                                   std::optional<std::size_t> current, geometry::Rotation turn, const Rect& full_page,
                                   double time_s);


// The bar a playing score is in, as the rectangle to follow: corners sorted, widened by 0.03 of
// the page across and 0.02 up and down.
geometry::NormRect playback_follow_rect(geometry::NormRect bar);

// Which scroll rule acts for this page this frame; a pending scroll-to-page request stops all
// others on every page.
enum class PageScroll : std::uint8_t { None, ToPage, Reveal, Presenter, Follow };
struct PageScrollInput {
  std::size_t page = 0;
  std::optional<std::size_t> scroll_request;
  std::optional<std::size_t> reveal_request;
  std::optional<std::size_t> presenter_viewport;
};
PageScroll page_scroll_rule(const PageScrollInput& in);

// The score playhead handle: 10 points either side of the playhead, from 30 above the line's top
// to 6 below its bottom.
Rect score_handle_box(float playhead_x, float line_top, float line_bottom);

// The page image as one textured quad: the page rectangle's corners from the top-left clockwise,
// with the texture coordinates of the crop's corners, white, in two triangles.
struct TexturedVertex {
  Vec2 pos;
  Vec2 uv;
  bool operator==(const TexturedVertex&) const = default;
};
struct PageQuad {
  std::array<TexturedVertex, 4> vertices;
  std::array<std::uint32_t, 6> indices = {0, 1, 2, 0, 2, 3};
  theme::Color32 tint = theme::kWhite;
};
PageQuad page_quad(const Rect& page_rect, const geometry::DocumentCrop& crop);
// The rectangle moved to start on a whole screen pixel, its size rounded to whole pixels, or the
// image's own size where that is within a pixel of it (the image was drawn for this size, its
// sides rounded): a page image then falls pixel on pixel instead of being resampled between them.
Rect pixel_aligned(const Rect& r, float pixels_per_point, std::uint32_t image_width = 0,
                   std::uint32_t image_height = 0);
// Whether a page image of `image_width` × `image_height` drawn into `shown` falls texel on pixel:
// the whole page, turned by any quarter, at the image's own size, its corner on a whole pixel.
// Such an image is copied onto the screen (the nearest texel, no blend: a page is opaque), which
// gives the pixels a filtered, blended draw gives at a fraction of a software OpenGL's work.
bool texel_on_pixel(const Rect& shown, float pixels_per_point, std::uint32_t image_width, std::uint32_t image_height,
                    const geometry::DocumentCrop& crop);

// ---- what the active tool picks up ------------------------------------------------------------

enum class MarkupKind : std::uint8_t {
  Stroke,
  Text,
  Barre,
  Comment,
  Audio,
  ZorvStamp,
  LhStamp,
  StringStamp,
  Ligado,
  FretboardDiagram,
  NotationStamp,
  MetricRuler,
  MaskingTape,
  HairpinGuide,
  ChordStamp,
  ViolinStamp,
  ViolinGuide,
  ViolinFingerboard,
  ViolinHarmonic,
  PianoStamp,
  PianoGuide,
  PianoMark,
  PianoKeyboard,
  VoiceHighlight,
  StaffBar,
  AccidentalStamp,
};

enum class GuideKind : std::uint8_t { Other, Shift, BowRuler, Substitution, PedalLine, HandDistribution };
enum class PianoMarkKind : std::uint8_t { Other, Touch, HarmonicVoicing };

// An item under the pointer, with what the tools that share a kind tell apart by.
struct PickupItem {
  MarkupKind kind = MarkupKind::Stroke;
  std::uint32_t symbol_code = 0;  // violin and piano stamps
  GuideKind guide = GuideKind::Other;
  PianoMarkKind piano_mark = PianoMarkKind::Other;
};

// The active tool is named as the tools name it ("Mover", "Text", "BowStamp", ...).
bool picks_up(std::string_view tool, const PickupItem& item);
// Whether the tool takes up any mark at all (the pen and the highlighter take up none).
bool picks_up_any(std::string_view tool);

// What taking up does on one page this frame, given the mark under the pointer (under the press,
// while one lasts) that the active tool may take up, if any.
struct PickUp {
  std::optional<tools::SelectedItem> select;  // becomes the selection
  bool carry = false;  // a drag starts on it: the drag carries it, whatever the tool
  // A primary click on a writable board: it is also the second selection, the item the tools hold.
  bool hold = false;
  bool reset_pie = false;    // a fingering stamp tool's pie goes back to rest, so no stamp follows
  bool grab_cursor = false;  // the pointer shows the grab hand
  bool clear = false;        // a press where nothing may be taken up lets go of both selections
};
PickUp pick_up(tools::ToolType tool, const tools::PageResponse& r, const std::optional<tools::SelectedItem>& pickable,
               bool writable = true);

}  // namespace client::canvas
