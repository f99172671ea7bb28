#pragma once
// Short-lived messages over the board: the generic one-line toast any operation can post, and the
// participant toast that tells who joined or left the room.
#include <optional>
#include <string>
#include <string_view>

#include "client/src/theme/app_theme.hpp"
#include "client/src/theme/color.hpp"
#include "client/src/theme/shapes.hpp"

namespace client::ui::chrome {

using theme::AppTheme;
using theme::Color32;
using theme::Rect;
using theme::Vec2;

inline constexpr double kGenericToastSeconds = 3.0;

struct PendingToast {
  std::optional<std::string> message;
  std::optional<double> posted_at;
};

// One frame of the generic toast: the message to draw, or none (and the pending message is cleared
// once it is 3 seconds old). The caller repaints while a message is returned.
std::optional<std::string> generic_toast_frame(PendingToast& pending, double now);
// Top-left corner of the generic toast's card.
inline Vec2 generic_toast_origin(Vec2 screen_size) { return {screen_size.x / 2, screen_size.y / 2 - 100}; }

// Where a card of the given width stands, and the width its line wraps at (0: not wrapped). It
// stands at its corner whenever it fits there; a card that would run past the window's right edge
// moves left only as far as it must to end inside it (a message cut by the edge cannot be read),
// and one wider than the window starts at its left margin and wraps inside it.
struct ToastPlace {
  Vec2 origin;
  float wrap = 0;
};
inline constexpr float kToastMargin = 8;
ToastPlace generic_toast_place(Vec2 screen_size, float card_width, float padding);

struct ToastColors {
  Color32 fill, text;
};
ToastColors generic_toast_colors(AppTheme theme);

// The banner over a room whose connection is down, until it is back (looked at again every half
// second).
inline constexpr std::string_view kDisconnectedText = "⚠ Disconnected — reconnecting…";
inline constexpr double kDisconnectedRecheck = 0.5;
inline constexpr Color32 kDisconnectedFill{90, 40, 40, 255};
inline constexpr Color32 kDisconnectedInk{255, 220, 220, 255};
inline bool disconnected_banner_shown(bool in_room, bool has_connection, bool connected) {
  return in_room && has_connection && !connected;
}
// Top-left corner of the banner: 130 points left of the screen's centre, 8 points from the top.
inline Vec2 disconnected_banner_origin(Vec2 screen_size) { return {screen_size.x / 2 - 130, 8}; }

inline constexpr double kParticipantFadeIn = 0.2;
inline constexpr double kParticipantSteady = 3.2;
inline constexpr double kParticipantEnd = 3.6;

struct ParticipantToast {
  std::string title;
  std::optional<std::string> detail;
  double shown_at = 0;  // seconds on the toolkit's input clock
  // When the next frame is needed: none when the toast is over, 0 while it fades in or out, else
  // the time until its fade-out starts.
  std::optional<double> next_repaint(double now) const;
};

float participant_opacity(double age);
// How far below its place the card stands at that age: 6 points rising to 0 over the fade-in.
float participant_rise(double age);

// What the frame does with the participant toast.
struct ParticipantFrame {
  bool draw = false;
  Vec2 anchor;  // bottom-right corner of the card, before the rise
  std::optional<double> repaint_after;
};
// Drops the toast outside a room or when it is over; a pointer press before the fade-out starts
// shortens it to the fade-out. `room_pill` is that pill's rectangle this frame, when drawn.
ParticipantFrame participant_toast_frame(std::optional<ParticipantToast>& toast, bool in_room, bool pointer_pressed,
                                         double now, std::optional<Rect> room_pill, Rect free_area);

struct ParticipantColors {
  Color32 title, detail, dot;
};
ParticipantColors participant_colors(AppTheme theme);

}  // namespace client::ui::chrome
