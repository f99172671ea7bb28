#pragma once
// The central canvas: the open document's pages in a scrolling column, each page's texture with
// its stored marks painted over it, laid out by the board's rules at the document's zoom.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "client/src/canvas/part_view.hpp"
#include "client/src/canvas/board.hpp"
#include "client/src/canvas/overlays/action_slots.hpp"
#include "client/src/canvas/page_load.hpp"
#include "client/src/canvas/paint/page_frame.hpp"
#include "client/src/pdf_search/pdf_search.hpp"
#include "client/src/theme/color.hpp"

struct ImGuiContext;
struct ImDrawList;

namespace platform::crdt {
class Doc;
}
namespace client::canvas::paint {
struct PagePlacement;
struct MarkupSeams;
struct MarksInProgress;
struct MarkupInput;
struct PagePaint;
}  // namespace client::canvas::paint

namespace client::canvas {

// The board's own window, under every bar and window of the chrome.
inline constexpr const char* kBoardWindow = "##board";

// The board's scroll as its frame has it: the vertical offset, the height of the content and of
// the visible area; `moved` once something of the frame stored a new offset.
struct BoardScroll {
  float offset = 0;
  float content_height = 0;
  float viewport_height = 0;
  bool moved = false;
};

// The room kept above the first page for the floating bars, settled (called inside the board's
// window): the clearance of the previous frame is kept in the toolkit's memory of the board
// under a fixed key (none before the first frame, which only stores it). When `clearance`
// differs from it by more than 0.5 points the offset is shifted by the difference, clamped to
// the content, so that the pages stay where they are on screen; then the new clearance is
// stored. True when it changed.
bool settle_top_clearance(ImGuiContext* gui, float clearance, BoardScroll& scroll);
// The clearance the board's last frame kept (none before the board first ran).
std::optional<float> last_top_clearance(ImGuiContext* gui);

// What the board keeps between frames.
struct BoardDrawState {
  std::size_t current_page = 0;
  std::optional<std::size_t> scroll_request;
  std::optional<SettleMemory> settle;
  // The canvas's visible rectangle of the last frame (none before the canvas first ran).
  std::optional<Rect> viewport;
  // A scroll asked for in visible heights of the board (half pages of the pedal), applied by the
  // next frame and set back to 0.
  float pending_scroll = 0;
  // A scroll across asked for in points (a follower centring the presenter's point), applied and
  // set back to 0 likewise.
  float pending_scroll_x = 0;
  // The presenter's room above and below the pages for the viewfinder box.
  ViewfinderPad pad;
  // A page area to centre once (page, rectangle normalised in the page's canonical frame).
  std::optional<std::pair<std::size_t, geometry::NormRect>> reveal;
  // The page whose reveal request this frame's layout centred (none before the layout): the
  // presenter's framing of that page waits for the next frame.
  std::optional<std::size_t> revealed_page;
  // The playback time (ms) of the last bar of a playing score that the board followed.
  std::optional<std::uint32_t> score_follow_key;
  // The identity of the last auditioned passage, tapped note or room dial the board scrolled to.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> audition_follow_key;
  // A primary drag that started on the board's background (beside or between the pages) is under
  // way: it scrolls the board.
  bool background_drag = false;
  // Each page's top in the board's content as the last frame laid it out, at this zoom, and the
  // room it kept above a page brought to the top: a page asked for is scrolled to before the
  // frame is laid out, so that the frame of the key already shows it.
  std::vector<float> content_tops;
  float tops_zoom = 0;
  float tops_clearance = 0;
  // The highlighter's ink as plain see-through shapes: so from the start, until its multiply pass
  // is installed on a window's GPU (then the printed notes under it stay dark).
  bool plain_highlighter = true;
};

// The bar a playing score is in, for the board to follow: its page, its rectangle normalised
// in the canonical frame, and the playback time in ms that tells one bar's turn from the next.
struct ScoreFollow {
  std::size_t page = 0;
  geometry::NormRect bar;
  std::uint32_t key = 0;
};

// What the passage audition keeps in sight: a page-normalised rectangle of the canonical frame
// on a page, and the identity of what it shows (another one is followed again).
struct AuditionFollow {
  std::size_t page = 0;
  geometry::NormRect rect;
  std::pair<std::uint64_t, std::uint64_t> key{};
};

struct BoardPageArea;
struct BoardPageItem;

struct BoardDrawInput {
  const PageLoad* load = nullptr;
  float zoom = 1.0f;
  geometry::DocumentCrop crop;
  BoardView view;
  const platform::crdt::Doc* doc = nullptr;
  const paint::MarkupSeams* seams = nullptr;
  theme::Color32 canvas_color{0x20, 0x20, 0x20, 255};
  float pixels_per_point = 1.0f;
  // A page drawn texel on pixel is copied: the right way up into the framebuffer as it is, turned
  // from the nearest texel with no blend. Under a software OpenGL both are far cheaper a pixel
  // than the toolkit's filtered, blended draw, which gives the same pixels there, but the turned
  // copy has a pixel program of its own to build (about 20 ms). That one is left off until the
  // first screen is up, whose frame builds only the toolkit's.
  bool copy_pages = true;
  // The board's panel area, the part of the window it fills (none: the whole work area).
  std::optional<Rect> panel;
  // The room a presenter keeps above and below the pages, so that the box of a follower's view
  // can reach a page's top and bottom (0: none).
  float viewfinder_pad = 0;
  // The room kept above the first page for the floating bars over the board's top (0, 68 or
  // 102 points); when it changes the pages stay where they are on screen.
  float top_clearance = 0;
  // Settles a change of the clearance (the application's `settle_top_clearance`, which also lets
  // the chrome's motion record know); without it the board settles it alone.
  std::function<void(float clearance, BoardScroll& scroll)> settle_clearance;
  // The tools of the page, run for each page shown before its marks are painted (inside the
  // board's window, so that they can make the page's interactive item over `shown`, the part of
  // the page on screen): they read the page's input and fill in what they are drawing on it; true
  // when the page's area is hovered this frame.
  std::function<bool(const paint::PagePlacement& placement, const Rect& shown, std::span<const Rect> page_rects,
                     paint::MarksInProgress& drawing)>
      page_tools;
  // The overlay layers of a page (comments, pins, tapes, pointers, flashes, part lines, beacons),
  // put into its painting's layer slots just before its marks are painted.
  std::function<void(paint::MarkupInput& markup)> page_layers;
  // The in-place editors of page `page` or a band of it off the board (it has no tools, marks or
  // cursors to run there): a text or comment being typed on it keeps its keyboard while it is
  // away. `markup` makes what its editors are handed, asked for only when one is open on it.
  std::function<void(std::size_t page, const std::function<paint::MarkupInput()>& markup)> off_board_page;
  // The pointer's look over a page (the ink ring, the tool's badge), drawn after its marks on the
  // board's own draw list; `shown` is the part of the page on screen.
  std::function<void(const paint::PagePlacement& placement, const Rect& shown, ImDrawList* dl)> page_cursors;
  // A follower's scroll to the presenter's framing on `page` (its whole page at `full` in
  // `visible`), run as the page's follow rule while that framing waits for this page.
  std::function<void(std::size_t page, const Rect& full, const Rect& visible)> presenter_follow;
  // The zoom fitted to the board's visible rectangle of this frame, called once it is known and
  // before the pages are laid out (a follower's fit to the presenter's framing); none leaves the
  // zoom as it is.
  std::function<std::optional<float>(const Rect& visible)> fit_zoom;
  // The chosen parts' bands of the score map: while parts are chosen, the board shows their bands
  // one under the other in place of the pages (the part view), none when their layout has none.
  const part_view::Plan* part_plan = nullptr;
  // In the part view, a frame that takes no go-to-page request hands the presenter's framing in
  // over this frame's bands: the band of the plan it names (its index in `part_plan`), none when
  // no framing waits or it names no band. Asking takes the framing.
  std::function<std::optional<std::size_t>()> presenter_band;
  // This frame's keys: the arrows and Page Up and Page Down scroll the board, unless a text
  // field or another widget takes the keyboard.
  std::span<const platform::shell::KeyEvent> keys;
  bool keyboard_taken = false;
  // The search's matches, painted on their pages over the page image: the current one pulsing
  // (`time_s` is the frame clock in seconds). While `search_jump` is set the board brings the
  // current match into the middle of the view, from wherever it stands.
  const std::vector<pdf_search::SearchMatch>* search = nullptr;
  std::size_t search_current = 0;
  bool search_jump = false;
  // The frame clock in seconds (the search's pulse).
  double time_s = 0;
  // The page of a presenter's framing still waiting to be applied: while one is pending the
  // board follows nothing else.
  std::optional<std::size_t> presenter_page;
  // The playing score's bar, when a score plays and its handle is not dragged; followed once per
  // bar unless the user is dragging on the board.
  std::optional<ScoreFollow> score_follow;
  std::optional<AuditionFollow> audition_follow;
  bool pointer_dragging = false;
  // Hands-free scrolling, after the keys: given the screen tops of the page rectangles, the
  // visible area's top, the scroll offset, the visible height and the content height, the offset
  // to scroll to this frame (none: leave it).
  std::function<std::optional<float>(std::span<const float> page_tops, float visible_top, float offset,
                                     float viewport_height, float content_height)>
      steer;
  // The scrolls to a page the board asks for itself (to the search's match) go the application's
  // one road, which sets `scroll_request` of the state drawn; without it the board sets the
  // request itself.
  std::function<void(std::size_t page)> ask_scroll;
  // Lays out one page (the application's `render_board_page`); without it the board calls the
  // canvas's own.
  std::function<void(BoardPageArea& area, std::size_t page, const Rect& visible)> render_page;
  // Runs the body of one page or band (the application's `board_page_body`); without it the
  // board calls the canvas's own.
  std::function<void(BoardPageArea& area, const BoardPageItem& item, const Rect& visible)> page_body;
};

struct BoardDrawn;
struct BoardDrawInput;

// The layout area of one frame of the board as its pages are laid out in it: what
// `render_board_page` draws into and fills.
struct BoardPageArea {
  ImDrawList* draw_list = nullptr;
  BoardDrawState* state = nullptr;
  const BoardDrawInput* input = nullptr;
  std::span<const Rect> page_rects;
  paint::PagePaint* page_paint = nullptr;
  BoardDrawn* drawn = nullptr;
  // A page asked for is still on its way once this frame's scroll is taken: the search's match
  // waits for it.
  bool request_pending = false;
  // Where the board is to be centred this frame (the search's current match, a reveal, a followed
  // passage or bar); none: the part view, which centres nothing.
  std::optional<Rect>* centre_on = nullptr;
  // The page asked for as the frame began: while it is on its way no page follows anything.
  std::optional<std::size_t> scroll_request;
  // Whether the whole pages follow the reveal, the presenter, the audition and the playing score
  // (not in the part view).
  bool follows = false;
};

// The follow rules of whole page `page`, its whole page standing at `full`, the first that
// applies acting: the page asked for, a reveal on it, the presenter's framing, else
// the auditioned passage and then the playing score's bar.
void follow_page(BoardPageArea& area, std::size_t page, const Rect& full, const Rect& visible);

// One whole page at its place in the area: its image (only when it meets the clip area), then
// its page body with the visible area.
void render_board_page(BoardPageArea& area, std::size_t page, const Rect& visible);

// One page, or one band of a page in the part view, as the board hands it to its body.
struct BoardPageItem {
  std::size_t page = 0;
  // Which band of the strip's layout this is (none: the whole page).
  std::optional<std::size_t> band;
  Rect shown;  // where the page or band stands on screen
  Rect full;   // where the whole page before any crop would stand: its normalised points map to it
  // In the part view, the page's bands on screen this frame, so that its editors stand in one.
  std::vector<paint::PagePlacement::Band> bands;
  // This band's place among `bands`.
  std::size_t band_of_page = 0;
};

// What the board runs for each page or band right after its image: the search's hits on it, a
// whole page's follow rules, the page's tools and pointer input, its overlays, its marks (only where the page meets the clip
// rectangle) and the pointer cursors over it.
void board_page_body(BoardPageArea& area, const BoardPageItem& item, const Rect& visible);

// What one frame drew, for the rest of the frame and for tests.
// A page and a point across its whole (uncropped) rectangle, 0..1.
struct PagePointer {
  std::size_t page = 0;
  Vec2 at;
};

struct BoardDrawn {
  std::vector<Rect> page_rects;
  // The page whose area the pointer hovers this frame and the pointer across that page's whole
  // rectangle (none: the pointer is over no page's area, or under a bar or window above them).
  std::optional<PagePointer> pointer;
  // The board showed the chosen parts' bands in place of the pages (the part view), and the bands
  // it drew (empty outside it).
  bool part_view = false;
  std::vector<part_view::DrawnBand> bands;
  std::vector<std::size_t> band_plan;  // the plan's band each drawn band shows, in their order
  std::vector<std::size_t> visible_pages;
  // The page the visible area shows most of (the current page before any page is seen), where
  // the board stands even while a page asked for is still on its way.
  std::size_t best_visible = 0;
  // The page bodies run this frame (one per page or band laid out), and those of whole pages off
  // the board, which ended after their follow rules.
  std::size_t page_bodies = 0;
  std::size_t bodies_off_board = 0;
  std::size_t marks_shapes = 0;  // shapes the markup pass painted over the visible pages
  // The highlighter's ink as plain shapes (strokes and voice marks), where it is drawn plain.
  std::size_t highlighter_shapes = 0;
  float pixels_per_point = 1;    // the screen's, which the page images are drawn for
  // The keys moved the board's scroll this frame (it takes effect in the next one).
  bool key_scrolled = false;
  // The document has no pages yet: the "Opening score…" placeholder stood in for them.
  bool placeholder = false;
  // The search highlights painted, on screen, and the current match's last rectangle among them.
  std::vector<Rect> match_rects;
  std::optional<Rect> current_match;
  // A page's painting found a bar fix written or deleted since the last frame.
  bool document_changed = false;
  // What the open comment's window decided this frame, while its page was painted: the board
  // carries it out once the pages are drawn.
  overlays::ActionSlots actions;
  // The current match was brought into view: the search's request is done.
  bool search_jumped = false;
  // Hands-free scrolling moved the board this frame.
  bool steered = false;
  // The top clearance changed this frame (the pages kept still on screen).
  bool clearance_changed = false;
  // A reveal request was centred, or the playing bar was brought into view, this frame.
  bool revealed = false;
  bool score_followed = false;
  // The board scrolled to what the passage audition keeps in sight this frame.
  bool audition_followed = false;
};

// Lays out and draws the pages in a window filling the main viewport.
// The state as a new score starts it, the GPU the marks' pictures are made on kept.
void reset_board_draw(BoardDrawState& state);

// The rhythm editor's anchor: where the board painted the ruler whose rhythm editor is open, its
// custom rails with it, kept in the toolkit's memory for the frame it was painted in; none in a
// frame whose painting did not reach that ruler (its page not on screen).
std::optional<Rect> rhythm_anchor(ImGuiContext* gui);

BoardDrawn render_board(ImGuiContext* imgui, BoardDrawState& state, const BoardDrawInput& in);

// The crop of a page image painted into a screen rectangle as one textured quad (top-left,
// top-right, bottom-right, bottom-left; triangles 0-1-2 and 0-2-3) in the tint: each corner takes
// the texture point that the crop, turned by `quarter_turns` (0 to 3) with the view, brings there.
// A page whose image has not come yet is painted in the tint alone.
void paint_page(ImDrawList* area, const PageTexture& texture, const Rect& screen, const geometry::NormRect& crop,
                int quarter_turns, theme::Color32 tint);

}  // namespace client::canvas
