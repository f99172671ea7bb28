/*
 * Runs the recorder and the clip player behind the board's audio pins. The page tools reach both
 * through the AppAudio object that arm_page_tools hands them, and audio_windows then deals once
 * per frame with what the tools left behind: a notice, a repaint delay, a tapped pin, a running
 * recording or clip. AudioTakesState holds at most one recorder and one player, and a non-null
 * pointer is what counts as recording or playing. The pending placement lives apart from them in
 * the board's PinState, and commit_active_audio needs both recorder and placement to store a pin.
 */
#include "client/src/app/audio_step.hpp"
#include "client/src/app/audio_step_state.hpp"
#include "client/src/tools/ink.hpp"

#include "client/src/app/overlays.hpp"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "base/src/uuid.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/audio_echo.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/chrome_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/modal_router/audio_windows.hpp"
#include "client/src/app/annotation_document.hpp"
#include "client/src/tools/hit_test.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/markup_codec.hpp"
#include "client/src/tools/record_io.hpp"
#include "shared/src/smart_ink/smart_ink.hpp"
#include "client/src/frame/state_free.hpp"

namespace client::app {
namespace audio_takes {

namespace {

namespace mr = modal_router;

// The recorder and the clip player as the page tools call them.
class AppAudio final : public tools::AudioDevices {
 public:
  explicit AppAudio(PdfViewerApp& app) : app_(app) {}
  base::Result<void> start_recording() override { return audio_takes::start_recording(app_); }
  bool recording() const override { return app_.audio_takes->recorder != nullptr; }
  // pin_tapped is set only when the clip started; audio_windows picks it up later and opens the
  // inspector, so a clip that fails to start opens none.
  base::Result<void> play(const std::vector<uint8_t>& wav, const std::string& author) override {
    auto played = play_clip(app_, wav, author);
    if (played) app_.audio_takes->pin_tapped = true;
    return played;
  }

 private:
  PdfViewerApp& app_;
};

}  // namespace

// The new player is started before the old one is replaced, so when the start fails the clip
// already playing goes on.
base::Result<void> play_clip(PdfViewerApp& app, std::vector<std::uint8_t> clip, std::string label) {
  auto started = audio::AudioPlayer::start_with(backend_of(app), std::move(clip), std::move(label));
  if (!started) return base::err(started.error());
  // The new clip replaces the one playing; dropping that one ends its sound.
  app.audio_takes->player = std::move(*started);
  // The track named the clip just replaced. For a tapped pin audio_windows sets it again
  // afterwards.
  app.audio_takes->playing_track.reset();
  return base::ok();
}

namespace {

// The device adapter is made on first use because it needs the application, which make_state does
// not receive.
AudioTakesState& state_of(PdfViewerApp& app) {
  AudioTakesState& s = *app.audio_takes;
  if (!s.devices) s.devices = std::make_unique<AppAudio>(app);
  return s;
}

// Follows board and tools without testing them, so a caller must know that both exist;
// audio_windows checks them before it opens its windows.
tools::PinState& pins_of(PdfViewerApp& app) { return app.board->tools->page.pins; }

// A recording the magic pen lent the Audio tool for hands the pen back; any other hands the board
// to the Mover.
bool finish_magic_pen(PdfViewerApp& app) {
  std::optional<tools::SelectedItem> placed;
  if (const auto& id = app.audio_takes->last_saved_pin) placed = tools::SelectedItem{tools::SelKind::Audio, *id};
  return overlays::hand_pen_back(app, tools::ToolType::Audio, placed);
}

// The ending is settled in a fixed order: the time limit, then a full buffer, then the user's
// choice in the window. The first two save the take, and the window is not drawn in the frame
// where one of them applies.
void run_recording_window(PdfViewerApp& app, platform::shell::Frame& f, bool& document_changed) {
  AudioTakesState& s = *app.audio_takes;
  audio::AudioRecorder& r = *s.recorder;
  mr::RecordingView v;
  v.has_stream = r.live();
  v.device_name = r.device_name();
  v.elapsed = static_cast<float>(audio::seconds_between(r.started_at(), audio::monotonic_now()));
  v.has_signal = r.has_signal();
  v.waveline = r.get_waveline(mr::kWaveValues);
  // Asks for the next frame without waiting for input, so the elapsed time and the waveline keep
  // moving and the limits keep being checked.
  f.request_repaint();
  mr::RecordingEnd end = mr::recording_reached_limit(v) ? mr::RecordingEnd::Save : mr::RecordingEnd::None;
  // A take whose buffer is full records nothing more: it is saved at once, and the user is told
  // why it stopped early.
  if (end == mr::RecordingEnd::None) {
    if (auto full = r.limit_message()) {
      end = mr::RecordingEnd::Save;
      show_toast(*app.board, *full);
    }
  }
  if (end == mr::RecordingEnd::None && f.imgui()) end = mr::render_recording_window(v, s.take_pin.has_value());
  if (end == mr::RecordingEnd::None) return;

  // The placement is noted before the ending runs, because commit_active_audio clears audio_pin.
  mr::RecordingTarget target{s.take_pin, pins_of(app).audio_pin.has_value()};
  mr::RecordingPorts ports;
  ports.commit_take = [&app] { return audio_echo::commit_active_take(app); };
  ports.commit_audio = [&app] { return commit_active_audio(app); };
  ports.drop_recorder = [&s] { s.recorder.reset(); };
  ports.finish_magic_pen = [&app] { return finish_magic_pen(app); };
  ports.select_mover = [&app] { app.chrome->current_tool = tools::ToolType::Mover; };
  mr::end_recording(end, target, ports, document_changed);
  s.take_pin = target.take_pin;
  // Whatever the ending was, recorder and placement are gone afterwards, so the next frame does
  // not enter this window again. After commit_active_audio the recorder has already been moved out
  // and this reset does nothing.
  s.recorder.reset();
  pins_of(app).audio_pin.reset();
  f.request_repaint();
}

void run_playback_window(PdfViewerApp& app, platform::shell::Frame& f) {
  AudioTakesState& s = *app.audio_takes;
  audio::AudioPlayer& p = *s.player;
  // Comes before the test for a user interface, so the clip is advanced even in a frame that draws
  // no window.
  p.advance_synthetic();
  f.request_repaint();
  if (!f.imgui()) return;
  mr::PlaybackView v;
  v.author = p.clip_label();
  v.position = p.position();
  v.total = p.total();
  v.sample_rate = p.sample_rate();
  v.paused = p.paused();
  v.finished = p.finished();
  const mr::PlaybackInput in = mr::render_playback_window(v);
  if (in.seek) p.seek(*in.seek);
  if (in.toggle) p.toggle_play_pause();
  if (in.stop) p.stop();
  // Closing comes last because it destroys the player that `p` refers to; nothing after it may use
  // `p`.
  if (in.close) {
    s.player.reset();
    s.playing_track.reset();
    pins_of(app).playing_pin.reset();
  }
}

}  // namespace

audio::AudioBackend backend_of(const PdfViewerApp& app) {
  return app.headless_audio ? audio::AudioBackend::Synthetic : audio::AudioBackend::Device;
}

base::Result<void> start_recording(PdfViewerApp& app) {
  AudioTakesState& s = *app.audio_takes;
  // A recording already under way counts as success and is left untouched, its take_pin included.
  if (s.recorder) return base::ok();
  auto started = audio::AudioRecorder::start_with(backend_of(app));
  if (!started) return base::err(started.error());
  s.recorder = std::move(*started);
  // Keeps a take_pin left by an earlier recording from being passed to end_recording with this
  // one.
  s.take_pin.reset();
  return base::ok();
}

void arm_page_tools(PdfViewerApp& app, tools::PageToolInput& in, tools::InkTarget& ink, tools::PinTarget& pins) {
  AudioTakesState& s = state_of(app);
  if (app.chrome->current_tool == tools::ToolType::Audio && !in.over_own_kind) {
    const tools::PageResponse& r = in.response;
    // The position of an interaction wins over the mere hover position; with neither there is no
    // hit test.
    const std::optional<tools::Vec2> at = r.interact_pos ? r.interact_pos : r.hover_pos;
    if (at) {
      const tools::Vec2 uv = in.normalise(*at);
      if (auto txn = pins.doc.transact()) {
        const auto hit = tools::hit_test_where(in.page, pins.doc, *txn, tools::move_filter(pins.access),
                                               tools::HitPoint{uv[0], uv[1], in.page_rect.w, in.page_rect.h, in.scale});
        // Only an audio pin as the hit counts. A mark of another kind, or a transaction that could
        // not be had, leaves the flag false.
        in.over_own_kind = hit && hit->kind == tools::SelKind::Audio;
      }
    }
  }
  pins.audio = s.devices.get();
  // The ink tools get a pointer into the state and leave a delay in seconds there, which
  // audio_windows later reads and clears. The state must therefore outlive the use of `ink`.
  ink.repaint_after = &s.ink_repaint_after;
  if (app.history) {
    const history::HistoryConfig& c = app.history->config;
    ink.smart_ink = shared::smart_ink::SmartInkSettings::with_hold_ms(
        c.magic_pen_smart_smoothing_enabled, c.magic_pen_shape_snapping_enabled, c.magic_pen_hold_duration_ms);
  }
}

// Recorder and placement are taken out of the shared state before anything can fail, so each
// return leaves both empty and a second call has nothing to store. If only the placement is
// missing, the local recorder is destroyed on return and its sound is lost.
bool commit_active_audio(PdfViewerApp& app) {
  AudioTakesState& s = *app.audio_takes;
  std::unique_ptr<audio::AudioRecorder> recorder = std::move(s.recorder);
  tools::PinState& pins = pins_of(app);
  const std::optional<tools::PagePoint> at = pins.audio_pin;
  pins.audio_pin.reset();
  if (!recorder || !at || !app.annotations->doc) return false;
  auto wav = audio::AudioRecorder::stop(std::move(recorder));
  if (!wav) {
    show_toast(*app.board, fmt::format("\u26a0\ufe0f {}", wav.error()));
    return false;
  }
  model::AudioData pin;
  pin.id = base::uuid_v7();
  pin.author = app.local_participant_name();
  pin.page_index = at->first;
  pin.pos = at->second;
  pin.wav_bytes = std::move(*wav);
  // The placement was taken on the page as shown; the record is stored on the unturned page.
  const tools::view_frame::TurnScope view_turn(canvas::Rotation::from_degrees(app.board->crop.rotation_degrees));
  platform::crdt::Doc& doc = *app.annotations->doc;
  auto txn = doc.transact_mut();
  if (!txn) return false;
  tools::write_record(*txn, *app.board->tools->written, tools::kinds::audio, pin.id, pin);
  // Set only after the record is written; finish_magic_pen passes this id on as the placed item.
  s.last_saved_pin = pin.id;
  return true;
}

void audio_windows(PdfViewerApp& app, platform::shell::Frame& f, AppServices&) {
  if (!app.audio_takes || !app.board || !app.board->tools) return;
  AudioTakesState& s = state_of(app);
  BoardState& b = *app.board;
  tools::PinState& pins = pins_of(app);
  if (pins.notice) {
    show_toast(b, *pins.notice);
    pins.notice.reset();
  }
  if (s.ink_repaint_after) {
    // Rounded up so that the frame does not come before the delay is over: 0.2504 s gives 251 ms.
    // A delay of zero becomes 1 ms.
    const auto ms = static_cast<long long>(std::ceil(*s.ink_repaint_after * 1000.0));
    f.request_repaint_after(std::chrono::milliseconds(std::max<long long>(ms, 1)));
    s.ink_repaint_after.reset();
  }
  bool changed = false;
  if (s.pin_tapped) {
    // A tapped pin plays in its inspector.
    s.pin_tapped = false;
    // Both marks are needed: pin_tapped says a clip has started, playing_pin says which pin it
    // belongs to. The flag is cleared even when no pin is named.
    if (pins.playing_pin) {
      audio_echo::open_inspector(app, *pins.playing_pin);
      s.playing_track = modal_router::EchoTrack{modal_router::EchoTrack::Kind::PinDemo, *pins.playing_pin};
    }
  }
  if (s.recorder) run_recording_window(app, f, changed);
  if (changed && b.frame) b.frame->document_changed = true;
  // Runs before the player is looked at, so a player or inspector it changes is already seen in
  // its new state below. After that just one branch advances the clip, since run_playback_window
  // does so itself.
  audio_echo::render_audio_inspector(app, f);
  if (s.player) {
    // The inspector shows the playback controls while it is open.
    if (s.inspector) s.player->advance_synthetic();
    else run_playback_window(app, f);
  }
  // Catches each way the player can have gone, so no pin stays marked as playing without a clip.
  if (!s.player) pins.playing_pin.reset();
}

OwnedState<AudioTakesState> make_state() { return OwnedState<AudioTakesState>(new AudioTakesState()); }

bool recording(const PdfViewerApp& app) { return app.audio_takes->recorder != nullptr; }

}  // namespace audio_takes

// Instantiated here, where the state is a complete type; the header only forward-declares it and
// marks this template as extern.
template struct StateFree<AudioTakesState>;

}  // namespace client::app
