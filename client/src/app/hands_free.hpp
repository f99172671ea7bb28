#pragma once
// The application side of hands-free page turning: once a frame it decides whether the camera
// thread runs, turns a camera failure into a notice and switches hands-free off, keeps the
// engine's settings in step with the stored ones, and carries the newest gesture to the board.
// It also answers the preferences' live meters and the metronome's head tempo.
#include <optional>
#include <span>

#include "client/src/hands_free/hands_free.hpp"

namespace platform::shell {
class Frame;
}

namespace client::app {

class PdfViewerApp;

namespace hands_free {

// The camera thread and hook set up, the hub built from the stored gesture settings.
void seed(PdfViewerApp& app);
// Once a frame; `board_shown` false on frames without a board.
void frame(PdfViewerApp& app, platform::shell::Frame& f, bool board_shown);
// The camera's side of the application.
::client::hands_free::HandsFree& of(PdfViewerApp& app);
const ::client::hands_free::HandsFree& of(const PdfViewerApp& app);

// Whether the preferences window shows its Metronome page (its head meter needs the camera).
bool metronome_page_open(const PdfViewerApp& app);

// The board's hands-free scroll for this frame (the board's own geometry, the commands the hub
// holds, the input time); the offset to move to.
std::optional<float> steer(PdfViewerApp& app, double now_s, std::span<const float> page_tops, float visible_top,
                           float offset, float viewport_height, float content_height);

// The live readings for the preferences: none while the camera is off.
std::optional<shared::gesture::GestureReadings> readings(const PdfViewerApp& app);
// The head's tilt from its resting position while the head tracker follows a face.
std::optional<float> head_tilt(const PdfViewerApp& app);

}  // namespace hands_free
}  // namespace client::app
