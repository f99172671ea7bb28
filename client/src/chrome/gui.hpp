#pragma once
// The chrome in the toolkit: islands, keys, the generic toast, the timeline bar and menus drawn
// from the values of this module. Each function runs inside the frame and returns what the user
// did; the callers carry it out.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "client/src/chrome/islands.hpp"
#include "client/src/chrome/key.hpp"
#include "client/src/chrome/menus.hpp"
#include "client/src/chrome/timeline.hpp"

namespace client::chrome {

struct KeyResult {
  bool hovered = false, clicked = false, secondary_clicked = false, held = false;
  Rect rect;
};
// One key at the layout cursor; its rectangle is recorded under its name.
KeyResult show_key(ChromeRegistry& reg, const Key& key, AppTheme theme);

// One island: a card with the content inside, placed by its pivot; returns the card's rectangle,
// recorded as an island under `name`.
Rect show_island(ChromeRegistry& reg, std::string_view name, Pivot pivot, Vec2 at, float fade, AppTheme theme,
                 const std::function<void()>& content);

// The disconnected banner of a room at the top of the screen, recorded as "disconnected banner".
void show_disconnected_banner(ChromeRegistry& reg, Vec2 screen_size);

// The generic toast of this frame, near the middle of the screen; it never takes clicks.
void show_generic_toast(std::string_view message, Vec2 screen_size, AppTheme theme);

struct TimelineBarInput {
  Rect free_area;
  const TimelineIndexView* index = nullptr;
  std::optional<int64_t> position;
  bool playing = false;
  uint8_t speed = 0;
};
struct TimelineBarAction {
  enum class Kind : uint8_t { None, Start, Back, Play, Forward, Present, Scrub, Speed, Close } kind = Kind::None;
  uint64_t count = 0;  // for Scrub
};
TimelineBarAction show_timeline_bar(ChromeRegistry& reg, const TimelineBarInput& in, AppTheme theme);

// The rows of an open menu; the index of the row clicked this frame. Rows that do not stay open
// close the menu.
std::optional<std::size_t> show_menu_rows(const std::vector<MenuRow>& rows);

}  // namespace client::chrome

#include "client/src/chrome/view_menu.hpp"

namespace client::chrome {

// What a click in the menu bar chose this frame: a row of one of the menus, a View row, or an
// entry of the View menu's filter submenus.
struct MenuPick {
  std::optional<MenuRow> row;
  std::optional<ViewRow> view;
  std::optional<uint8_t> score_view, recency;
  std::optional<FingeringClick> fingering;
};
struct MenuBarInput {
  MenuContext menu;
  ViewContext view;
  ScoreFilterView filters;
  FingeringFilter fingering;
  bool has_vector_fingerings = false;
};
// The seven menus' bodies, opened from the bar by their titles.
MenuPick show_menu_bar(const MenuBarInput& in);

}  // namespace client::chrome

#include "client/src/chrome/notation_toolbar.hpp"

namespace client::chrome {

// The notation toolbar island at its place: grip, marks, divider, add and close keys; what the
// user did, for `apply_report`.
NotationRowReport show_notation_toolbar(ChromeRegistry& reg, const NotationToolbarItems& items,
                                        const NotationToolbarState& state, Vec2 top_left, AppTheme theme);

}  // namespace client::chrome

#include "client/src/chrome/toast.hpp"

namespace client::chrome {

// The participant toast with its bottom-right corner at the frame's anchor (plus its rise).
void show_participant_toast(ChromeRegistry& reg, const ParticipantToast& toast, const ParticipantFrame& frame,
                            AppTheme theme);

}  // namespace client::chrome

#include "client/src/chrome/overlays.hpp"

namespace client::chrome {

struct OverlayPalette {
  Color32 green, muted, red, text, raised, border, dark_fill, amber;
};
OverlayPalette overlay_palette(AppTheme theme);

// The acoustic page-turn pill with its top-right corner at `corner`; true when clicked.
bool show_acoustic_pill(ChromeRegistry& reg, PillState state, Vec2 corner, AppTheme theme);
// The count-in island's row: what the user did this frame.
CountInReport show_count_in(ChromeRegistry& reg, Vec2 corner, bool running_or_cued, bool mic_running,
                            uint32_t start_bar, std::optional<uint32_t> first_bar_on_stand, uint16_t bpm,
                            AppTheme theme);
// The hands-free flash message at the top centre, while it lasts.
void show_flash(std::string_view text, bool positive, double age, Vec2 screen, AppTheme theme);
// The count badge of this frame at the board's centre.
void show_count_badge(const CountBadge& badge, Vec2 center, AppTheme theme);

}  // namespace client::chrome

namespace client::chrome {

// The banner at the top centre while a past moment is shown; true when "Return to Present" was
// pressed.
bool show_timeline_banner(ChromeRegistry& reg, const TimelineIndexView& index, std::optional<int64_t> position,
                          Rect free_area, AppTheme theme);

// The room key island: the room's name (or "Room") as its title, lit while the room window is open,
// with the live dot; true when clicked.
bool show_room_key(ChromeRegistry& reg, std::string_view room_name, bool window_open, Pivot pivot, Vec2 at, float size,
                   AppTheme theme);
std::string room_key_label(std::string_view room_name);

}  // namespace client::chrome
