#pragma once
// The board's layout and scrolling as values: where every page of the open document stands in
// the scroll area (a column, or two-page spreads), which pages are visible and which one is
// current, when a scroll to a page has settled, the space kept for the floating bars, and the
// offsets that the keys and page-turn inputs scroll to. Nothing here draws; the frame step hands
// these rectangles to the painter and the page bodies.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/src/geometry/geometry.hpp"
#include "client/src/geometry/page_size.hpp"
#include "client/src/canvas/page_view.hpp"
#include "client/src/theme/shapes.hpp"
#include "platform/src/shell/input.hpp"

namespace client::canvas {

using theme::Rect;
using theme::Vec2;

// The gap between the two pages of a spread.
inline constexpr float kSpreadGap = 12.0f;
// The vertical space between consecutive items of the column (pages, or spread rows).
inline constexpr float kItemSpacing = 3.0f;

// True when the crop leaves the page whole and unturned.
bool is_full_page(const geometry::DocumentCrop& crop);

// The width the page shows at zoom 1: its height when the crop turns it a quarter, else its width.
float displayed_page_width(const geometry::PageSize& size, const geometry::DocumentCrop& crop);
// The size a page shows at zoom 1, in points. A page the loader has not reported is 0 × 0.
geometry::PageSize displayed_page_size(const std::optional<geometry::PageSize>& size, const geometry::DocumentCrop& crop);
// The loader's size of a page, when it has reported it (the list may be shorter than the count).
std::optional<geometry::PageSize> reported_size(std::span<const geometry::PageSize> sizes, std::size_t page);

// The view the board lays out this frame: spreads only in TwoPage.
struct BoardView {
  PageViewMode mode = PageViewMode::Single;
  bool cover = false;
  friend bool operator==(const BoardView&, const BoardView&) = default;
};

struct BoardLayoutInput {
  std::span<const geometry::PageSize> page_sizes;
  std::size_t page_count = 0;
  geometry::DocumentCrop crop;
  float zoom = 1.0f;
  BoardView view;
  // Screen position of the content's top-left corner (the visible corner minus the scroll offset).
  Vec2 content_origin;
  // The visible width the items are centred in.
  float visible_width = 0;
  float top_margin = 0;
  float bottom_margin = 0;
};

struct BoardLayout {
  std::vector<Rect> page_rects;  // one per page, in page order
  Vec2 content_size;             // the scrollable content, margins included
};

BoardLayout layout_board(const BoardLayoutInput& in);

// The rectangle the whole uncropped page would cover, so that a page-normalised point (x, y) of
// the view frame stands at min + (x, y) × size.
Rect full_page_rect(const Rect& page_rect, const geometry::DocumentCrop& crop);
Vec2 page_point_to_screen(const Rect& full_page, geometry::NormPoint p);

// ---- visibility and the current page --------------------------------------------------------

// The area a page shares with the visible board area (0 when they do not overlap).
float overlap_area(const Rect& page, const Rect& visible);
// Touching edges count as meeting.
bool meets(const Rect& a, const Rect& b);

struct BestVisible {
  std::size_t page = 0;
  float area = 0;
  // Takes the page when it shows more than the best so far; ties keep the earlier page. Two pages
  // that show as much stand at different places, and each corner carries its own rounding: an
  // area larger by less than a ten-thousandth of the larger one is a tie.
  static constexpr float kTieShare = 1e-4f;
  void offer(std::size_t candidate, const Rect& page_rect, const Rect& visible);
};

// The pages whose rectangles meet the visible area, in layout order.
std::vector<std::size_t> visible_pages(std::span<const Rect> page_rects, const Rect& visible);
// The best-visible page of this frame, starting from the current page with no area.
BestVisible best_visible_page(std::span<const Rect> page_rects, const Rect& visible, std::size_t current);

// The current page after the frame: a pending scroll-to-page request keeps it, and so does a
// frame in which no page is visible at all.
std::size_t next_current_page(std::size_t current, bool request_pending, const BestVisible& best);

// A change of the effective view: the current page must stay in view after the re-layout, so a
// request to scroll to it is due (unless a presenter's viewport is about to place the board).
std::optional<std::size_t> view_change_scroll_request(const BoardView& last, const BoardView& now, std::size_t current,
                                                      bool presenter_viewport_pending);

// ---- the scroll-to-page request -------------------------------------------------------------

struct SettleMemory {
  std::size_t page = 0;
  float top = 0;  // screen y of the page's top edge in the frame before
  friend bool operator==(const SettleMemory&, const SettleMemory&) = default;
};

struct ScrollToPageStep {
  float scroll_by = 0;  // added to the scroll offset: brings the page top to the visible top
  bool settled = false;
  std::optional<SettleMemory> memory;  // what to keep for the next frame (nothing once settled)
};

// One frame of a pending request to scroll page `page` to the top of the visible area.
ScrollToPageStep scroll_to_page_step(std::size_t page, float page_top, float visible_top, bool best_visible_so_far,
                                     const std::optional<SettleMemory>& memory);

// What the pages of one laid-out frame decide: the visible pages, the best-visible page, the
// scroll a pending request asks for and whether it has settled, and the current page after it.
struct BoardFrameInput {
  std::span<const Rect> page_rects;
  Rect visible;
  std::size_t current = 0;
  std::optional<std::size_t> scroll_request;
  std::optional<SettleMemory> memory;
  // The band at the visible top that the floating bars cover: a requested page is brought to its
  // lower edge, so that opening a score shows its first page below the bars, as the top
  // clearance keeps it.
  float top_clearance = 0;
};
struct BoardFrameOutcome {
  std::vector<std::size_t> visible_pages;
  BestVisible best;
  float scroll_by = 0;
  std::optional<std::size_t> scroll_request;  // still pending after this frame
  std::optional<SettleMemory> memory;
  std::size_t current = 0;
};
BoardFrameOutcome settle_board_frame(const BoardFrameInput& in);

// The page that stands for a spread when one page number must name it: in TwoPage without
// cover the even page of the pair, with cover the odd page before an even page.
std::size_t spread_lead_page(std::size_t page, const BoardView& view);
// The spread number used by the dwell check: the page itself outside TwoPage.
std::size_t dwell_page(std::size_t page, const BoardView& view);

// ---- top clearance ----------------------------------------------------------------------------

struct ClearanceInput {
  bool read_only = false;
  bool scrubbing_timeline = false;
  bool tool_settings_shown = false;
  bool full_screen = false;
  bool tip_bar_open = false;
};

// The presenter's pad above and below the pages, which makes room for the viewfinder box. Small
// wobbles of the pad are ignored, and when it changes the content is scrolled by the change so
// that the pages stay where they were on screen.
class ViewfinderPad {
 public:
  // Takes this frame's pad; returns the amount to scroll the content by (0 for none).
  float update(float pad);
  float pad() const { return stored_.value_or(0.0f); }

 private:
  std::optional<float> stored_;
  float applied_ = 0;
};

struct BoardMargins {
  float top = 0;
  float bottom = 0;
};
BoardMargins board_margins(float pad, float top_clearance);

// Space above the first page kept for the floating bars: 0, 68 or 102 points.
float top_clearance(const ClearanceInput& in);

// The offset after the clearance changed from `previous` to `next`, so that the pages do not move
// on screen; nothing when the change is too small to act on.
std::optional<float> clearance_shift(std::optional<float> previous, float next, float offset, float content_height,
                                     float viewport_height);

// ---- scrolling by keys and page-turn inputs ------------------------------------------------

float max_scroll_offset(float content_height, float viewport_height);
// 12 % of the viewport height, kept within 48..120 points.
float line_step(float viewport_height);
// 85 % of the viewport height.
float page_step(float viewport_height);

// The scroll of this frame's arrow and page keys (presses and repeats with no modifier held);
// nothing counts while a widget takes the keyboard.
float key_scroll_delta(std::span<const platform::shell::KeyEvent> keys, float viewport_height,
                       bool widget_wants_keyboard);

// The offset after scrolling by `delta`, within the content; nothing when it does not move.
std::optional<float> scrolled_offset(float offset, float delta, float content_height, float viewport_height);

// The board position the chrome follows: the visible corner minus the first page's corner.
Vec2 board_position(const Vec2& visible_min, std::span<const Rect> page_rects);

// ---- the placeholder and the dwell alerts --------------------------------------------------

inline constexpr std::string_view kOpeningScoreLabel = "Opening score…";
inline constexpr float kPlaceholderSpinnerSize = 22;
inline constexpr float kPlaceholderLabelSize = 15;
inline constexpr uint32_t kPlaceholderSpinnerRgb = 0xE8B665;
inline constexpr uint32_t kPlaceholderLabelRgb = 0xF2DDB8;

// Where the placeholder stands while the document has no pages: the spinner 40 % down the
// area, centred, and the label's top 8 points under it.
struct PlaceholderLayout {
  Rect spinner;
  float label_top = 0;
};
PlaceholderLayout placeholder_layout(const Rect& area);

}  // namespace client::canvas
