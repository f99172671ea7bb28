#pragma once
// The chrome in the toolkit: islands, keys, the generic toast, the timeline bar and menus drawn
// from the values of this module. Each function runs inside the frame and returns what the user
// did; the callers carry it out.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "client/src/ui/chrome/islands.hpp"
#include "client/src/ui/chrome/key.hpp"
#include "client/src/ui/chrome/menus.hpp"
#include "client/src/ui/timeline_bar.hpp"
#include "client/src/theme/widget_types.hpp"

struct ImDrawList;

namespace client::ui::chrome {

namespace detail {
// The islands' toolkit side, each returning the rectangle it recorded (the card's, or the bare
// content's); the generic forms below hand back the content's own value instead.
Rect island_card(AppTheme theme, const std::function<void()>& content);
Rect show_island_card(ImGuiContext* gui, std::string_view name, Pivot pivot, Vec2 at, float fade, AppTheme theme,
                      const std::function<void()>& content);
Rect show_passive_island_card(ImGuiContext* gui, std::string_view name, Pivot pivot, Vec2 at, float fade,
                              AppTheme theme, const std::function<void()>& content);
Rect bare_content(ImGuiContext* gui, std::string_view name, Pivot pivot, Vec2 at, float fade,
                  const std::function<void()>& content);

// Runs `show` with a body that draws `content` once and keeps what it returns, then returns it.
template <class F, class Show>
std::invoke_result_t<F&> keep_value(F& content, Show&& show) {
  using R = std::invoke_result_t<F&>;
  if constexpr (std::is_void_v<R>) {
    show(std::function<void()>([&content] { content(); }));
  } else {
    std::optional<R> value;
    show(std::function<void()>([&content, &value] { value.emplace(content()); }));
    return std::move(*value);
  }
}
}  // namespace detail

// The card of an island with the content inside it, in the floating area begun by the caller:
// the content within 4 points of margin, the theme's rounded card painted under it though built
// after it. Returns what the content returned; the card's rectangle is the island's.
template <class F>
std::invoke_result_t<F&> island_body(AppTheme theme, F&& content) {
  return detail::keep_value(content, [&](const std::function<void()>& body) { detail::island_card(theme, body); });
}
// One island: the floating area of `name` with its pivot at `at`, its card and content at the
// opacity `fade`; the card's rectangle is recorded under `name` and among this frame's islands
// (`rect_of` reads it). The card takes the pointer everywhere on it, its margins included.
// Returns what the content returned.
template <class F>
std::invoke_result_t<F&> show_island(ImGuiContext* gui, std::string_view name, Pivot pivot, Vec2 at, float fade,
                                     AppTheme theme, F&& content) {
  return detail::keep_value(content, [&](const std::function<void()>& body) {
    detail::show_island_card(gui, name, pivot, at, fade, theme, body);
  });
}
// The same island for a notice that takes no input: the pointer passes through it to the board,
// its rectangle is recorded under `name` only, not among the islands that cover the board, and it
// stands where it is placed, not kept inside the screen.
template <class F>
std::invoke_result_t<F&> show_passive_island(ImGuiContext* gui, std::string_view name, Pivot pivot, Vec2 at,
                                             float fade, AppTheme theme, F&& content) {
  return detail::keep_value(content, [&](const std::function<void()>& body) {
    detail::show_passive_island_card(gui, name, pivot, at, fade, theme, body);
  });
}
// Paints on the islands' layer, in an area of its own id that takes no input and covers `area`:
// over the islands shown before it in the frame, under every dialog, popup and menu as they are.
void paint_on_island_layer(std::string_view id, Rect area, const std::function<void(ImDrawList&)>& paint);
// Where an island that keeps itself on screen will stand when it is shown this frame with its
// pivot at `at`: its size and its shift onto the screen as the last frame left them. None when it
// was not shown in the last frame.
std::optional<Rect> island_place(std::string_view name, Pivot pivot, Vec2 at);
// An island at (x, y), opaque.
// Called inside an island's window: the island lies over the islands shown after it in the frame
// too (a card opened beside the rail over its neighbours), still under every upper window.
void keep_over_the_islands();

template <class F>
std::invoke_result_t<F&> island_at(ImGuiContext* gui, std::string_view name, Pivot pivot, F&& content, float x,
                                   float y, AppTheme theme) {
  return show_island(gui, name, pivot, {x, y}, 1.0f, theme, content);
}
// An island at (x, y) at the opacity `fade` (the islands that follow the board's motion).
template <class F>
std::invoke_result_t<F&> island_at_faded(ImGuiContext* gui, std::string_view name, Pivot pivot, F&& content,
                                         float x, float y, float fade, AppTheme theme) {
  return show_island(gui, name, pivot, {x, y}, fade, theme, content);
}
// Whether the window under the pointer is one shown above the window being drawn (it and its
// child windows are not): a menu, a dropdown or a dialog over an island. What the island tests
// against the pointer by hand, where it lays out no control, is then not under the pointer.
bool covered_under_pointer();

// A frameless island: the content alone at the opacity `fade`, with no frame and no card; the
// content's own rectangle is recorded as the island's. Where it laid out no control a press
// passes to the page beneath. Returns what the content returned.
template <class F>
std::invoke_result_t<F&> bare_at_faded(ImGuiContext* gui, std::string_view name, Pivot pivot, Vec2 at, float fade,
                                       F&& content) {
  return detail::keep_value(content, [&](const std::function<void()>& body) {
    detail::bare_content(gui, name, pivot, at, fade, body);
  });
}

// The divider between groups of rail keys: a 36 × 7 point place, whatever the size of the rail's
// keys, holding a 1-point hairline from 14 points left of its centre to 14 right of it, fading out
// towards both ends, in the border colour.
void rail_divider(AppTheme theme);
// The divider between the keys of a pill: a place 7 points wide and `height` high holding its
// 1-point bar in the border colour, on the line of the keys.
void pill_divider(AppTheme theme, float height);

// The disconnected banner of a room at the top of the screen, recorded as "disconnected banner".
void show_disconnected_banner(ImGuiContext* gui, Vec2 screen_size);

// The generic toast of this frame, near the middle of the screen; it never takes clicks.
namespace toast {
void show(ImGuiContext* gui, std::string_view message);
}
// While a picture is being turned into a PDF: the whole window is one panel, a column centred
// across it: 35 % of the window's height of space, a spinner 45 points across, 20 points, then
// this sentence in the heading style. Returns where the spinner and the sentence went.
inline constexpr std::string_view kConvertingPicture = "Converting image to PDF while you wait...";
struct ConvertingPanel {
  Rect spinner, sentence;
  float sentence_size = 0;
};
ConvertingPanel show_converting_panel(Vec2 screen_size);

struct TimelineBarInput {
  Rect free_area;
  const RehearsalTimelineIndex* index = nullptr;
  std::optional<uint64_t> position;  // none: the live present
  bool playing = false;
  uint8_t speed = 0;
};
struct TimelineBarAction {
  enum class Kind : uint8_t { None, Start, Back, Play, Forward, Present, Scrub, Speed, Close } kind = Kind::None;
  uint64_t count = 0;  // for Scrub
};
TimelineBarAction render_timeline_bar(ImGuiContext* gui, const TimelineBarInput& in, AppTheme theme);
// The bar's slider over the marks at the cursor: 220 × 30, recorded as "timeline_slider"; the
// count of moments the user picked this frame by a click or a drag, none otherwise.
std::optional<uint64_t> slider(ImGuiContext* gui, uint64_t total, uint64_t shown);

// The rows of an open menu; the index of the row clicked this frame. Rows that do not stay open
// close the menu.
// `hovers`, when given, holds each row's hover text (empty: none), shown enabled or not.
std::optional<std::size_t> show_menu_rows(const std::vector<MenuRow>& rows,
                                          const std::vector<std::string>* hovers = nullptr);

}  // namespace client::ui::chrome

#include "client/src/ui/chrome/view_menu.hpp"
#include "client/src/ui/chrome/score_map_menu.hpp"

namespace client::ui::chrome {

// What a click in the menu bar chose this frame: a row of one of the menus, a View row, or an
// entry of the View menu's filter submenus.
struct MenuPick {
  std::optional<MenuRow> row;
  std::optional<ViewRow> view;
  std::optional<uint8_t> score_view, recency;
  std::optional<FingeringClick> fingering;
  std::optional<uint8_t> voice;  // the Voice Layers row clicked: 0 every voice, else the solo
  std::optional<ScoreMapPick> score_map;
};
struct MenuBarInput {
  MenuContext menu;
  ViewContext view;
  ScoreFilterView filters;
  FingeringFilter fingering;
  bool has_vector_fingerings = false;
  ScoreMapMenuInput score_map;
  // The application's About window flag, which the Help menu is given: its "About Tessaline"
  // sets it (none: a bar drawn with no program behind it, whose About opens nothing).
  bool* about_open = nullptr;
};
// The bar's menus by number, in the bar's order.
inline constexpr std::array<std::string_view, 7> kMenuTitles = {"File",       "Edit",          "View", "Tools",
                                                                 "Navigation", "Collaboration", "Help"};
// The seven menus' bodies, as the program that owns them draws them: body `index` (File 0 to
// Help 6) sets the menu-open flag it is handed, applies the menu style and draws its rows; what
// was clicked goes into `pick`.
class MenuBodies {
 public:
  virtual ~MenuBodies() = default;
  virtual void render_menu_items(std::size_t index, bool& menu_open, const MenuBarInput& in, MenuPick& pick) const = 0;
};
// The bodies with the chrome's own library rows, for a bar drawn with no program behind it.
const MenuBodies& own_menu_bodies();
// The bar's titles (Tools left out while the timeline shows a past moment), each opening its body.
MenuPick show_menu_bar(const MenuBarInput& in, const MenuBodies& bodies);
// The open menu being drawn into: what the bar reads this frame, and where the entry clicked
// goes. Entries added to it are drawn at once, in the order they are added.
struct MenuArea {
  const MenuBarInput& in;
  MenuPick& pick;
};
// What the application draws into an open menu at one place of it.
using MenuPiece = std::function<void(MenuArea&)>;
// Rows drawn into the menu; a click on one picks it.
void add_menu_rows(MenuArea& area, const std::vector<MenuRow>& rows);
void add_view_rows(MenuArea& area, const std::vector<ViewRow>& rows);
// The File menu's two library entries, "Export Library…" and "Import Library…", drawn into the
// menu's area after "Import forScore Collection...".
void file_menu_library_items(MenuArea& area);
// The View menu's entries that the application adds, each into the menu's area: the page layout's
// three entries, the score map's part submenu, "Show Part Lines" and split entry; the followed
// bar's highlight, the transposition entry; the two mark filter submenus and then the timeline's
// row.
void page_view_menu_items(MenuArea& area);
void view_menu_score_map_items(MenuArea& area);
void view_menu_highlight_bar_item(MenuArea& area);
void view_menu_transposition_item(MenuArea& area);
void view_menu_score_filter_items(MenuArea& area);
struct ViewMenuItems {
  using Piece = MenuPiece;
  Piece page_view, score_map, highlight_bar, transposition, score_filters;
};
// The Help menu's body, given only the About window's flag: "Why Tessaline Exists..." opens the
// story page in the system's browser (a browser that does not start is only noted), "About
// Tessaline" sets the flag, each in the frame of the click.
void help_menu_items(bool& about_open);
// Body `index`; `library_items` draws the File menu's library entries at their place, and
// `view_items` the View menu's pieces the application adds, each at its place among the menu's
// own rows.
void render_menu_items(std::size_t index, bool& menu_open, const MenuBarInput& in, MenuPick& pick,
                       const MenuPiece& library_items, const ViewMenuItems& view_items);
// The body of the printed fingerings submenu, drawn beside the View menu's rows.
void view_menu_fingering_filter_items(const MenuBarInput& in, MenuPick& pick);

// The Part pill at the board's top right: a multi-choice dropdown "part_picker" captioned "Part"
// with the label of the parts shown, 150 points wide, offering "All (Full Score)" and each part.
std::optional<ScoreMapPick> show_part_pill(ImGuiContext* gui, Vec2 top_right, float fade,
                                           const shared::score_map::ScoreMap& map, const std::vector<uint16_t>& shown,
                                           AppTheme theme);

}  // namespace client::ui::chrome

#include "client/src/ui/chrome/notation_toolbar.hpp"

namespace client::ui::chrome {

// What the toolbar's marks remember between frames: when each appeared (none before the first
// frame) and which one is being dragged.
inline constexpr double kNotationAppearTime = 0.22;
struct NotationRowMemory {
  std::optional<std::vector<std::pair<NotationSymbol, double>>> appeared;
  std::optional<std::size_t> dragged;
};
inline constexpr std::string_view kNotationItemHelp =
    "Click, then click the score to stamp it; your tool comes back after. Drag to reorder.";
inline constexpr std::string_view kRecentHelp = "Hold it: then every click on the score stamps it, no palette.";
inline constexpr std::string_view kRecentHeldHelp =
    "Each click on the score stamps it. Click again or press Esc to go back to the palette.";

// The row's memory, in the toolkit's temporary memory of `gui`: absent until the row's first
// frame, kept while the context lives.
NotationRowMemory& notation_row_memory(ImGuiContext* gui);
// Where the toolbar's items row draws: at the layout cursor of the toolkit's context, at the
// input time `now` (seconds), in the theme.
struct NotationRowArea {
  ImGuiContext* gui = nullptr;
  double now = 0;
  AppTheme th = AppTheme::DarkRosewood;
};
// The marks of the toolbar, each with its digit and its remove badge, reordered by drag and drop,
// the armed one lit: fills the report's clicked mark, mark to remove and move.
void notation_items_row(NotationRowArea& area, const NotationToolbarItems& items, std::optional<NotationSymbol> armed,
                        NotationRowReport& rep);
// The items row as the program draws it (the application's own, bound by the chrome's frame);
// without one the toolbar draws `notation_items_row` itself.
using NotationItemsRow = std::function<void(NotationRowArea&, const NotationToolbarItems&,
                                            std::optional<NotationSymbol>, NotationRowReport&)>;

namespace notation_toolbar {
// How one mark of the toolbar looks this frame: grown in (0..1), hovered and lit (animated),
// pressed (its scale).
struct ItemLook {
  float appear = 1, hover = 0, lit = 0, press = 1;
  bool armed = false, hovered = false, dragged = false;
};
// One mark in its 36-point cell, with its digit (`index` from 0).
void paint_item(Rect cell, NotationSymbol s, std::size_t index, const ItemLook& look, AppTheme theme);
// The corner badge of a mark, shown while the pointer is near the mark (`near`) or over the badge:
// true when clicked.
bool remove_badge_widget(ImGuiContext* gui, Rect cell, NotationSymbol s, uint32_t id, bool near, AppTheme theme);
// The hairline across the toolbar between the marks and its keys.
void across_divider(AppTheme theme);
// The round add key (true when clicked) and the close key.
bool add_key(ImGuiContext* gui, bool picker_open, bool empty, AppTheme theme);
bool close_key(ImGuiContext* gui, AppTheme theme);
// One cell of the picker: true when clicked (a cell the full bar cannot take is not).
bool picker_cell(ImGuiContext* gui, const NotationToolbarItems& items, NotationSymbol s, AppTheme theme);
// The recent marks in a row of 26-point cells at the layout cursor, the held one lit; the mark
// clicked this frame.
std::optional<NotationSymbol> recents_row(ImGuiContext* gui, std::span<const NotationSymbol> recents,
                                          std::optional<NotationSymbol> held, AppTheme theme);
}  // namespace notation_toolbar

// The notation toolbar island at its place: grip, marks, divider, add and close keys; what the
// user did, for `apply_report`. `now` is the input time in seconds (for the marks' growing in).
NotationRowReport show_notation_toolbar(ImGuiContext* gui, const NotationToolbarItems& items,
                                        const NotationToolbarState& state, Vec2 top_left, double now, AppTheme theme,
                                        const NotationItemsRow& row = {});
// The picker beside the toolbar: every mark by group; the mark clicked this frame, to be taken off
// the bar when on it, else added.
std::optional<NotationSymbol> show_notation_picker(ImGuiContext* gui, const NotationToolbarItems& items, Vec2 anchor,
                                                   float height_limit, AppTheme theme);
}  // namespace client::ui::chrome

#include "client/src/ui/chrome/toast.hpp"

namespace client::ui::chrome {

// The participant toast with its bottom-right corner at (x, y) plus its rise, faded and risen by
// its age on the toolkit's input clock, in the active theme.
namespace toast {
void show(ImGuiContext* gui, const ParticipantToast& toast, float x, float y);
}  // namespace toast

}  // namespace client::ui::chrome

#include "client/src/ui/chrome/overlays.hpp"

namespace client::ui::chrome {

struct OverlayPalette {
  Color32 green, muted, red, text, raised, border, dark_fill, amber;
};
OverlayPalette overlay_palette(AppTheme theme);

// The acoustic page-turn pill with its top-right corner at `corner`: a frameless island, or in
// full-screen reading a plain area; true when clicked.
bool show_acoustic_pill(ImGuiContext* gui, PillState state, Vec2 corner, bool fullscreen, AppTheme theme);
// The hands-free flash message at the top centre, while it lasts.
void show_flash(std::string_view text, bool positive, double age, Vec2 screen, AppTheme theme);
// The pedal's page badge, its bottom-right corner 20 px left of and 64 px above the window's,
// with a chevron pointing the way the page went and "Page N" (N counts from 1).
void show_pedal_badge(std::size_t page, bool forward, float opacity, Vec2 screen);
namespace hands_free {
// The hands-free pill laid at the top-left corner of `area` (the options bar places it): its
// interaction result, whose click the caller turns into a pause or a resume.
theme::Response pill(Rect area, bool paused);
}  // namespace hands_free
// The compact hands-free toggle at the screen's top-right corner in full-screen reading; true when
// clicked.
bool show_hands_free_toggle(ImGuiContext* gui, bool paused, Vec2 screen);
// The sound check panel at the layout cursor: the instrument chips, Start or Stop, and what is
// heard. Returns the instrument whose chip was clicked this frame (the one shown selected too: the
// caller stores it when the stored choice differs); `start_stop` tells a click on Start or Stop. The chips' rectangles are recorded as "sound_check:" and their labels.
std::optional<uint8_t> sound_check_panel(ImGuiContext* gui, uint8_t instrument, bool running,
                                         const std::optional<SoundCheckReading>& reading, bool& start_stop,
                                         AppTheme theme);
namespace sound_check {
// One of the panel's label lines at the layout cursor: `text` in `ink` at `size` points.
void line(std::string_view text, Color32 ink, float size);
}  // namespace sound_check
namespace acoustic_turn {
// The listening page turn's status pill at the layout cursor: the ear sign and the state's word
// in the state's colour on the raised surface, with the state's tooltip; its interaction result.
theme::Response pill(PillState state, AppTheme theme);
// One count badge on the foreground layer: `text` ("3", "2", "1" or "Go!") in its disc centred
// at `center`, `fraction` of the beat gone (the badge pops at the beat's start).
void paint_count_badge(std::string_view text, Vec2 center, float fraction, AppTheme theme);
}  // namespace acoustic_turn

}  // namespace client::ui::chrome

namespace client::ui::chrome {

// The banner at the top centre while a past moment is shown; true when "Return to Present" was
// pressed.
bool render_timeline_banner(ImGuiContext* gui, const RehearsalTimelineIndex& index, std::optional<uint64_t> position,
                            Rect free_area, AppTheme theme);

// The room key island: the room's name (or "Room") as its title, lit while the room window is open,
// with the live dot; true when clicked.
// While the join pulse runs, `pulse_age` is the time since it started: the dot swells and a ring
// spreads from it; the result says whether the pulse is still running (a repaint is then wanted).
struct RoomKeyResult {
  bool clicked = false;
  bool pulsing = false;
};
RoomKeyResult show_room_key(ImGuiContext* gui, std::string_view room_name, bool window_open, Pivot pivot, Vec2 at,
                            float size, std::optional<double> pulse_age, AppTheme theme);
// The live dot's shapes at `center`: the plain dot, or the pulse's dot and ring.
theme::Shapes room_dot_shapes(Vec2 center, std::optional<double> pulse_age, Color32 green);
std::string room_key_label(std::string_view room_name);

}  // namespace client::ui::chrome
