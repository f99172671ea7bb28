#pragma once
// Hands-free page turning over the board: once a frame the camera runs while page turning or the
// metronome's head tempo wants it, the newest gesture turns the page through the board's one
// scroll owner or is left to the board's frame as a scroll, and a camera that failed switches
// page turning off with a toast.
#include <memory>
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

// What hands-free reads of the others through small calls.
class Host {
 public:
  virtual ~Host() = default;
  // The settings, none before they are read.
  virtual history::HistoryManager* history() const = 0;
  // Whether the preferences window is open, and closing it.
  virtual bool preferences_open() const = 0;
  virtual void close_preferences() const = 0;
  // The handle through which the camera asks for a frame.
  virtual platform::shell::RepaintHandle repaint() const = 0;
};

// What hands-free reads of the others: the board (its pages as last drawn, its toasts), and its
// host.
struct Deps {
  board::BoardState* board = nullptr;
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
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
