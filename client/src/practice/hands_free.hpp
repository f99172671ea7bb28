#pragma once
// Hands-free page turning over the board: once a frame the camera runs while page turning or the
// metronome's head tempo wants it, the newest gesture turns the page through the board's one
// scroll owner or is left to the board's frame as a scroll, and a camera that failed switches
// page turning off with a toast.
#include <functional>
#include <optional>
#include <span>

#include "client/src/hands_free/hands_free.hpp"
#include "platform/src/shell/app.hpp"

namespace client::board {
struct BoardState;
}
namespace client::frame::commands {
struct Commands;
}
namespace client::history {
class HistoryManager;
}

namespace client::practice::hands_free {

// What hands-free reads of the others: the board (its pages as last drawn, its toasts); the
// queue its page turns are asked through; through small calls the settings (none before they are
// read), whether the preferences window is open and closing it, and the handle through which the
// camera asks for a frame.
struct Deps {
  board::BoardState* board = nullptr;
  frame::commands::Commands* queue = nullptr;
  std::function<history::HistoryManager*()> history;
  std::function<bool()> preferences_open;
  std::function<void()> close_preferences;
  std::function<platform::shell::RepaintHandle()> repaint;
};

// The hub takes the stored gesture settings, and the camera is the webcam.
void seed(::client::hands_free::HandsFree& h, const shared::gesture::GestureConfig& config);
// Once a frame; `board_shown` false on frames without a board.
void frame(::client::hands_free::HandsFree& h, const Deps& d, platform::shell::Frame& f, bool board_shown);

// The board's hands-free scroll for this frame (the board's own geometry, the commands the hub
// holds, the input time); the offset to move to.
std::optional<float> steer(::client::hands_free::HandsFree& h, double now_s, std::span<const float> page_tops,
                           float visible_top, float offset, float viewport_height, float content_height);

// The live readings for the preferences: none while the camera is off.
std::optional<shared::gesture::GestureReadings> readings(const ::client::hands_free::HandsFree& h);
// The head's tilt from its resting position while the head tracker follows a face.
std::optional<float> head_tilt(const ::client::hands_free::HandsFree& h);

}  // namespace client::practice::hands_free
