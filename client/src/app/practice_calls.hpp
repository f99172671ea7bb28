#pragma once
// What the practice aids read of the rest of the application, bound once when they are installed:
// each record's calls look at the application's states when the feature calls them. Hands-free
// page turning's state is the toolbox's, and the camera's frame runs among the board's timed
// features: the calls that reach it are gathered here too.
#include <optional>
#include <span>

#include "client/src/audio/metronome_driver.hpp"
#include "client/src/practice/acoustic_turn.hpp"
#include "client/src/practice/hands_free.hpp"

namespace client::practice::metronome {
struct Deps;
}
namespace client::practice::speed_trap {
struct Deps;
}

namespace client::app {

class PdfViewerApp;

namespace practice_calls {

// The metronome's host over the settings, the room connection, the toasts and the camera's nods;
// the synthetic device in runs without sound.
practice::metronome::Deps metronome_deps(PdfViewerApp& app);
// The application's metronome, made when missing.
audio::MetronomeDriver& metronome(PdfViewerApp& app);

// The speed trap's board, document count, presenter, comments, viewer, halo and alert sound.
practice::speed_trap::Deps speed_trap_deps(PdfViewerApp& app);

}  // namespace practice_calls

// Hands-free page turning as the rest of the application reaches it.
namespace hands_free {

// The camera's side of the application.
::client::hands_free::HandsFree& of(PdfViewerApp& app);
// The board, the settings, the preferences window and the repaint handle.
practice::hands_free::Deps deps(PdfViewerApp& app);
// The hub built from the stored gesture settings.
void seed(PdfViewerApp& app);
// The camera starter of a scripted run: it starts nothing and hands back a stop flag of its own,
// set to false, so that no camera is opened by a test object.
::client::hands_free::CameraHandle no_camera(::client::hands_free::GestureHub hub);
// The camera's work of one frame among the board's timed features; `board_shown` false on frames
// without a board.
void frame(PdfViewerApp& app, platform::shell::Frame& f, bool board_shown);
// Whether the preferences window shows its Metronome page (its head meter needs the camera).
bool metronome_page_open(const PdfViewerApp& app);
// The board's hands-free scroll for this frame.
std::optional<float> steer(PdfViewerApp& app, double now_s, std::span<const float> page_tops, float visible_top,
                           float offset, float viewport_height, float content_height);

}  // namespace hands_free

// Turning pages by listening as the rest of the application reaches it.
namespace acoustic {

using practice::acoustic::AcousticTurn;

// The board, the chrome's listening controls, the settings, the reading, the preferences window,
// the count-in's device and the speed trap.
practice::acoustic::Deps deps(PdfViewerApp& app);
// The listener of the running application (none in a test that put other services in place).
AcousticTurn* of(PdfViewerApp& app);
// Installs the listener as the board's page-turn services.
void seed(PdfViewerApp& app);
// The microphone starter of a scripted run: it starts nothing and hands back a fresh stop flag set
// to false, so that no microphone is opened by a test object.
::client::acoustic_turn::StopFlag no_microphone(::client::acoustic_turn::ListenerHub hub);
// The listener's work of one frame among the board's timed features (none without the listener);
// `board_shown` false when the frame ends before the board is drawn.
void frame(PdfViewerApp& app, platform::shell::Frame& f, bool board_shown);
// What the page canvas shows of the listener on one page.
std::optional<canvas::overlays::ListenerPage> listener_page(PdfViewerApp& app, std::uint16_t page);

}  // namespace acoustic
}  // namespace client::app
