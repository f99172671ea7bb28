#pragma once
// Recorded sound on the board: the Audio tool's click starts the recorder, the recording window
// counts down to its limit and saves the take as an audio pin on the page (or discards it), a
// click on an audio pin plays it in the clip player with its small playback window. The Magic
// Pen's smart-ink settings and its hold repaint are handed to the ink tools here as well.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/src/result.hpp"
#include "client/src/audio/device.hpp"
#include "client/src/app/frame/frame_ctx.hpp"
#include "client/src/frame/registry.hpp"
#include "client/src/model/tool_type.hpp"
#include "client/src/theme/frames.hpp"
#include "client/src/tools/selected_item.hpp"
#include "shared/src/audio_echo/audio_echo.hpp"

namespace client::board {
struct BoardState;
}
namespace client::history {
class HistoryManager;
}
namespace client::sidecar {
struct SidecarState;
}
namespace client::tools {
struct PageToolInput;
struct InkTarget;
struct PinTarget;
struct PinState;
}  // namespace client::tools
namespace platform::crdt {
class Doc;
}

namespace client::practice::audio_takes {

struct AudioTakesState;

// What recorded sound reads of the others through small calls.
class Host {
 public:
  virtual ~Host() = default;
  // The page tools' pins and the mirror of what they wrote (none before the board's tools are
  // made), and the annotation document (none before one is made).
  virtual tools::PinState* pins() const = 0;
  virtual sidecar::SidecarState* written() const = 0;
  virtual platform::crdt::Doc* document() const = 0;
  // The settings, none before they are read.
  virtual history::HistoryManager* history() const = 0;
  // Runs without sound record and play on the synthetic devices.
  virtual bool synthetic() const = 0;
  // The tool in hand, and another put in hand.
  virtual model::ToolType current_tool() const = 0;
  virtual void pick_tool(model::ToolType tool) const = 0;
  // Who the user is to the takes, and whether takes are locked (a room open without editing
  // rights, or the rehearsal timeline open).
  virtual std::string user() const = 0;
  virtual ::shared::audio_echo::TakeRole role() const = 0;
  virtual bool locked() const = 0;
  // The name a new pin is recorded under.
  virtual std::string author() const = 0;
  // The magic pen's hand-back once a recording it lent the Audio tool is done; whether it took
  // the tool back.
  virtual bool hand_pen_back(std::optional<tools::SelectedItem> placed) const = 0;
  // The recording stopped and pinned where it was started (`commit_active_audio` below, by way of
  // the application); true when a pin was placed.
  virtual bool commit_active_audio() const = 0;
  // The audio windows of this frame, drawn by the application (`render_audio_windows` below, by
  // way of the application, with the frame's context).
  virtual void render_audio_windows(platform::shell::Frame& frame) const = 0;
  // The audio inspector of the pin it is open for, drawn once per frame with the recorded
  // sound's windows (by way of the application).
  virtual void render_audio_inspector(platform::shell::Frame& f) const = 0;
};

// What recorded sound reads of the others. The board: its toasts, its crop, the frame's
// document-changed flag; and its host.
struct Deps {
  board::BoardState* board = nullptr;
  // The modal windows' separator line, the application's.
  theme::ModalRule modal_rule;
  std::shared_ptr<const Host> host;
  const Host* operator->() const { return host.get(); }
};

// Whether the microphone records now.
bool recording(const AudioTakesState& s);

// The audio mode of this run: the synthetic devices headless, the system's devices otherwise.
audio::AudioBackend backend_of(const Deps& d);

// Hands the page tools of this frame what they need of this module: the recorder and player
// behind the audio pin blocks, and the Magic Pen's smart-ink settings from the settings. With
// the Audio tool, a pointer over an audio pin is over the tool's own kind: the click plays the
// pin and places no new one.
void arm_page_tools(AudioTakesState& s, const Deps& d, tools::PageToolInput& in, tools::InkTarget& ink,
                    tools::PinTarget& pins);

// Starts the recorder for a new audio note (nothing when it already records); the error says why
// it could not start.
base::Result<void> start_recording(AudioTakesState& s, const Deps& d);

// Starts the clip player on a recording (a WAV take or an audio note), shown under `label`; the
// new clip replaces the one playing. The error says why it could not start.
base::Result<void> play_clip(AudioTakesState& s, const Deps& d, std::vector<std::uint8_t> clip, std::string label);
// The same for an audio pin's own recording, which the player then holds: an inspector open on
// the pin shows its row as the one loaded.
base::Result<void> play_pin(AudioTakesState& s, const Deps& d, std::string_view pin_id, std::vector<std::uint8_t> clip,
                            std::string label);

// Stops the recorder and stores what it recorded as an audio pin (the WAV bytes) at the
// pending placement; true when the collaborative document changed. Nothing is stored when the
// recorder or the placement is missing or the recording cannot be encoded (the user is told). In a
// room the pin goes into the document only; the sidecar state reads it from there.
bool commit_active_audio(AudioTakesState& s, const Deps& d, bool in_room);

// Frame step, before the board: the notices of the pin tools, the hold repaint, the recording
// window with its time limit and endings, the pin's inspector and the playback window. A saved
// recording that changed the annotation document raises the frame context's `document_changed`.
void render_audio_windows(AudioTakesState& s, const Deps& d, platform::shell::Frame& f, app::frame::FrameCtx& ctx);

// Frame step, after the board: what the pin tools left in this frame (a notice, the hold repaint,
// a tapped pin's inspector), and the next frame at once when a window opened or closed since the
// windows drew.
void hand_over_from_board(AudioTakesState& s, const Deps& d, platform::shell::Frame& f);

// Fills the "audio windows" and "audio from the board" slots with the frame steps over the state
// and what it is handed.
void install(AudioTakesState& s, const Deps& d, frame::Registry& slots);

}  // namespace client::practice::audio_takes
