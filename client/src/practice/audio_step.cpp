#include "client/src/practice/audio_step.hpp"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "base/src/uuid.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/canvas/page_view.hpp"
#include "client/src/history/history.hpp"
#include "client/src/modal_router/audio_windows.hpp"
#include "client/src/practice/audio_echo.hpp"
#include "client/src/practice/audio_step_state.hpp"
#include "client/src/tools/hit_hooks.hpp"
#include "client/src/tools/ink.hpp"
#include "client/src/tools/mark_kinds.hpp"
#include "client/src/tools/markup_codec.hpp"
#include "client/src/tools/record_io.hpp"
#include "client/src/canvas/view_frame/view_frame.hpp"
#include "platform/src/crdt/doc.hpp"
#include "platform/src/shell/app.hpp"
#include "shared/src/smart_ink/smart_ink.hpp"

namespace client::practice::audio_takes {

namespace {

namespace mr = modal_router;

// The recorder and the clip player as the page tools call them.
class TakeDevices final : public tools::AudioDevices {
 public:
  TakeDevices(AudioTakesState& s, Deps d) : s_(s), d_(std::move(d)) {}
  base::Result<void> start_recording() override { return audio_takes::start_recording(s_, d_); }
  bool recording() const override { return s_.recorder != nullptr; }
  base::Result<void> play(const std::vector<uint8_t>& wav, const std::string& author) override {
    auto played = play_clip(s_, d_, wav, author);
    if (played) s_.pin_tapped = true;
    return played;
  }

 private:
  AudioTakesState& s_;
  Deps d_;
};

void toast(const Deps& d, std::string text) {
  if (d.board) board::show_toast(*d.board, std::move(text));
}

}  // namespace

base::Result<void> play_clip(AudioTakesState& s, const Deps& d, std::vector<std::uint8_t> clip, std::string label) {
  auto started = audio::AudioPlayer::start_with(backend_of(d), std::move(clip), std::move(label));
  if (!started) return base::err(started.error());
  // The new clip replaces the one playing; dropping that one ends its sound.
  s.player = std::move(*started);
  s.playing_track.reset();
  return base::ok();
}

base::Result<void> play_pin(AudioTakesState& s, const Deps& d, std::string_view pin_id, std::vector<std::uint8_t> clip,
                            std::string label) {
  auto played = play_clip(s, d, std::move(clip), std::move(label));
  if (played) s.playing_track = modal_router::EchoTrack{modal_router::EchoTrack::Kind::PinDemo, std::string(pin_id)};
  return played;
}

namespace {

void arm(AudioTakesState& s, const Deps& d) {
  if (!s.devices) s.devices = std::make_unique<TakeDevices>(s, d);
}

// A recording the magic pen lent the Audio tool for hands the pen back; any other hands the board
// to the Mover.
bool finish_magic_pen(AudioTakesState& s, const Deps& d) {
  std::optional<tools::SelectedItem> placed;
  if (const auto& id = s.last_saved_pin) placed = tools::SelectedItem{tools::selected::Audio{*id}};
  return d->hand_pen_back(placed);
}

void run_recording_window(AudioTakesState& s, const Deps& d, tools::PinState& pins, platform::shell::Frame& f,
                          bool& document_changed) {
  audio::AudioRecorder& r = *s.recorder;
  mr::RecordingView v;
  v.modal_rule = d.modal_rule;
  v.has_stream = r.live();
  v.device_name = r.device_name();
  v.elapsed = static_cast<float>(audio::seconds_between(r.started_at(), audio::monotonic_now()));
  v.has_signal = r.has_signal();
  v.waveline = r.get_waveline(mr::kWaveValues);
  f.request_repaint();
  mr::RecordingEnd end = mr::recording_reached_limit(v) ? mr::RecordingEnd::Save : mr::RecordingEnd::None;
  // A take whose buffer is full records nothing more: it is saved at once, and the user is told
  // why it stopped early.
  if (end == mr::RecordingEnd::None) {
    if (auto full = r.limit_message()) {
      end = mr::RecordingEnd::Save;
      toast(d, *full);
    }
  }
  if (end == mr::RecordingEnd::None && f.imgui()) end = mr::render_recording_window(v, s.take_pin.has_value());
  if (end == mr::RecordingEnd::None) return;

  mr::RecordingTarget target{s.take_pin, pins.pending_audio_note.has_value()};
  mr::RecordingPorts ports;
  ports.commit_take = [&s, &d] { return audio_echo::commit_active_take(s, d); };
  ports.commit_audio = [&d] { return d->commit_active_audio(); };
  ports.drop_recorder = [&s] { s.recorder.reset(); };
  ports.finish_magic_pen = [&s, &d] { return finish_magic_pen(s, d); };
  ports.select_mover = [&d] { d->pick_tool(model::ToolType::Mover); };
  mr::end_recording(end, target, ports, document_changed);
  s.take_pin = target.take_pin;
  s.recorder.reset();
  pins.pending_audio_note.reset();
  f.request_repaint();
}

void run_playback_window(AudioTakesState& s, tools::PinState& pins, platform::shell::Frame& f) {
  audio::AudioPlayer& p = *s.player;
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
  if (in.close) {
    s.player.reset();
    s.playing_track.reset();
    pins.playing_pin.reset();
  }
}

}  // namespace

audio::AudioBackend backend_of(const Deps& d) {
  return d->synthetic() ? audio::AudioBackend::Synthetic : audio::AudioBackend::Device;
}

base::Result<void> start_recording(AudioTakesState& s, const Deps& d) {
  if (s.recorder) return base::ok();
  auto started = audio::AudioRecorder::start_with(backend_of(d));
  if (!started) return base::err(started.error());
  s.recorder = std::move(*started);
  s.take_pin.reset();
  return base::ok();
}

void arm_page_tools(AudioTakesState& s, const Deps& d, tools::PageToolInput& in, tools::InkTarget& ink,
                    tools::PinTarget& pins) {
  arm(s, d);
  if (d->current_tool() == model::ToolType::Audio && !in.over_own_kind) {
    const tools::PageResponse& r = in.response;
    const std::optional<tools::Vec2> at = r.interact_pos ? r.interact_pos : r.hover_pos;
    if (at) {
      const tools::Vec2 uv = in.normalise(*at);
      if (auto txn = pins.doc.transact()) {
        const auto hit = tools::hit_on_page(pins.hits, in, pins.doc, *txn, tools::move_filter(pins.access), uv);
        in.over_own_kind = hit && hit->kind() == tools::SelKind::Audio;
      }
    }
  }
  pins.audio = s.devices.get();
  ink.repaint_after = &s.ink_repaint_after;
  if (const history::HistoryManager* h = d->history()) {
    const history::HistoryConfig& c = h->config;
    ink.smart_ink = shared::smart_ink::SmartInkSettings::with_hold_ms(
        c.magic_pen_smart_smoothing_enabled, c.magic_pen_shape_snapping_enabled, c.magic_pen_hold_duration_ms);
  }
}

bool commit_active_audio(AudioTakesState& s, const Deps& d, bool in_room) {
  std::unique_ptr<audio::AudioRecorder> recorder = std::move(s.recorder);
  // Without a recording nothing is placed, and a pin waiting for one keeps waiting.
  if (!recorder) return false;
  tools::PinState* pins = d->pins();
  auto wav = audio::AudioRecorder::stop(std::move(recorder));
  if (!wav) {
    if (pins) pins->pending_audio_note.reset();
    toast(d, fmt::format("\u26a0\ufe0f {}", wav.error()));
    return false;
  }
  if (!pins) return false;
  const std::optional<tools::PagePoint> at = pins->pending_audio_note;
  pins->pending_audio_note.reset();
  platform::crdt::Doc* document = d->document();
  sidecar::SidecarState* written = d->written();
  // A recording started from no pin on a page is discarded.
  if (!at || !document || !written) return false;
  model::AudioData pin;
  pin.id = base::uuid_v7();
  pin.author = d->author();
  pin.page_index = at->first;
  pin.pos = at->second;
  pin.wav_bytes = std::move(*wav);
  // The placement was taken on the page as shown; the record is stored on the unturned page.
  const canvas::view_frame::TurnScope view_turn(geometry::Rotation::from_degrees(d.board->crop.rotation_degrees));
  auto txn = document->transact_mut();
  if (!txn) return false;
  tools::write_placed_record(*txn, *written, tools::kinds::audio, pin.id, pin, in_room);
  s.last_saved_pin = pin.id;
  return true;
}

namespace {

// What the windows show, as they last drew: a change the board makes after them shows in the
// next frame.
AudioTakesState::Shown shown_now(const AudioTakesState& s) {
  return {s.recorder != nullptr, s.inspector.has_value(), s.player != nullptr};
}

// What the pin tools left for the windows: their notice becomes the toast, the ink tools' hold
// asks its repaint, and a tapped pin opens its inspector, where it plays.
void take_pin_tools(AudioTakesState& s, board::BoardState& b, tools::PinState& pins, platform::shell::Frame& f) {
  if (pins.notice) {
    board::show_toast(b, *pins.notice);
    pins.notice.reset();
    f.request_repaint();
  }
  if (s.ink_repaint_after) {
    const auto ms = static_cast<long long>(std::ceil(*s.ink_repaint_after * 1000.0));
    f.request_repaint_after(std::chrono::milliseconds(std::max<long long>(ms, 1)));
    s.ink_repaint_after.reset();
  }
  if (s.pin_tapped) {
    s.pin_tapped = false;
    if (pins.playing_pin) {
      audio_echo::open_inspector(s, *pins.playing_pin);
      s.playing_track = modal_router::EchoTrack{modal_router::EchoTrack::Kind::PinDemo, *pins.playing_pin};
    }
  }
}

}  // namespace

void render_audio_windows(AudioTakesState& s, const Deps& d, platform::shell::Frame& f, app::frame::FrameCtx& ctx) {
  tools::PinState* pins_now = d->pins();
  if (!d.board || !pins_now) return;
  arm(s, d);
  board::BoardState& b = *d.board;
  tools::PinState& pins = *pins_now;
  // A pin played by a row drawn before the windows (the Mover's Play Voice Note) opens here.
  take_pin_tools(s, b, pins, f);
  bool changed = false;
  if (s.recorder) run_recording_window(s, d, pins, f, changed);
  if (changed) ctx.document_changed = true;
  d->render_audio_inspector(f);
  if (s.player) {
    // The inspector shows the playback controls while it is open.
    if (s.inspector) s.player->advance_synthetic();
    else run_playback_window(s, pins, f);
  }
  if (!s.player) pins.playing_pin.reset();
  s.shown = shown_now(s);
}

void hand_over_from_board(AudioTakesState& s, const Deps& d, platform::shell::Frame& f) {
  tools::PinState* pins = d->pins();
  if (!d.board || !pins) return;
  take_pin_tools(s, *d.board, *pins, f);
  // A recording started, a pin tapped or a clip played on the board after the windows drew: the
  // next frame shows its window, asked for at once.
  if (shown_now(s) != s.shown) f.request_repaint();
}

bool recording(const AudioTakesState& s) { return s.recorder != nullptr; }

void install(AudioTakesState& s, const Deps& d, frame::Registry& slots) {
  slots.bind("audio windows", d.host.get());
  // Drawn by the application's `render_audio_windows`, which calls back into this module.
  slots.fill("audio windows", [d](platform::shell::Frame& f) { d->render_audio_windows(f); });
  slots.fill("audio from the board", [&s, d](platform::shell::Frame& f) { hand_over_from_board(s, d, f); });
  // The recording window stands over its shield until the take is saved or discarded.
  slots.window("Audio recording", frame::Modality::Modal, [&s] { return s.recorder != nullptr; });
}

}  // namespace client::practice::audio_takes
