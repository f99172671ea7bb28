/*
 * Connects the metronome driver to the application. A host adapter answers the driver from the
 * saved settings, the current mode, the room link and the board, and sends its messages out to the
 * room. The first call to metronome() builds host and driver and registers the handler that brings
 * room messages back in. The frame step and that handler then share the one driver kept in the
 * application's AudioState.
 */
#include "client/src/app/app_audio.hpp"

#include "client/src/app/app.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/app/board_tools_state.hpp"
#include "client/src/app/hands_free.hpp"
#include "client/src/app/instrument_step_state.hpp"
#include "client/src/app/rooms.hpp"
#include "client/src/audio/audio_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/sync/room_link.hpp"
#include "client/src/sync/room_session.hpp"

namespace client::audio {

namespace rm = shared::room_messages;

namespace {

const app::mode::Room* room_of(const app::PdfViewerApp& app) { return std::get_if<app::mode::Room>(&app.mode); }

// What the metronome reaches of the application; the head tempo's nods come from the camera's hub.
class AppMetronomeHost : public MetronomeHost {
 public:
  explicit AppMetronomeHost(app::PdfViewerApp& app) : app_(app) {}
  // Hands out a reference into the live config, so a change made through it is in memory at once
  // but is written only by save_settings(). The history must exist by then, as nothing here checks
  // it.
  shared::metronome::MetronomeConfig& settings() override { return app_.history->config.metronome; }
  void save_settings() override { app_.history->save(); }
  std::string username() override { return app_.local_participant_name(); }
  std::optional<std::string> room_code() override {
    if (const auto* r = room_of(app_)) return r->code;
    return std::nullopt;
  }
  bool is_room_host() override {
    const auto* r = room_of(app_);
    return r && r->hosted;
  }
  std::optional<std::string> room_host_user() override { return app::rooms::room_host(app_); }
  bool room_connected() override {
    // The link may have no net yet, which counts as not connected.
    const auto& link = *app_.room->link;
    return link.net && link.net->connected->load();
  }
  void send(const rm::MetronomePulse& m) override { send_message(m); }
  void send(const rm::MetronomeState& m) override { send_message(m); }
  void send(const rm::MetronomeMute& m) override { send_message(m); }
  void stop_ruler_click_track() override {
    if (app_.board->tools) app_.board->tools->instruments->ruler_playback.stop();
  }
  void toast(const std::string& text) override { app::show_toast(*app_.board, text); }
  std::vector<shared::metronome::HeadGesture> take_head_steps() override {
    // Without bars the camera's hub is not reached: no steps are returned, and the two setters
    // below do nothing.
    if (!app_.bars) return {};
    return app::hands_free::of(app_).hub().take_head_steps();
  }
  void set_head_params(const shared::metronome::HeadParams& p) override {
    if (app_.bars) app::hands_free::of(app_).hub().set_head_params(::client::hands_free::hub::nod_params(p));
  }
  void set_head_tempo(bool on) override {
    if (app_.bars) app::hands_free::of(app_).hub().set_head_tempo(on);
  }
  bool prefs_metronome_page_open() override { return app::hands_free::metronome_page_open(app_); }
  void request_frame_within_ms(std::uint32_t ms) override {
    if (app_.repaint) app_.repaint.request_repaint_after(std::chrono::milliseconds(ms));
  }

 private:
  // One body for the three send() overloads: it wraps the concrete message in the payload variant
  // that send_to_room takes.
  template <class M>
  void send_message(const M& m) {
    sync::send_to_room(*app_.room, rm::MessagePayload{m});
  }
  app::PdfViewerApp& app_;
};

}  // namespace

MetronomeDriver& metronome(app::PdfViewerApp& app) {
  AudioState& a = *app.audio;
  // Host, driver and handler are made together under this one check, so repeated calls do not
  // register a second handler. The handler keeps a reference to the application, which must stay
  // in place as long as it is registered.
  if (!a.metronome) {
    // The host comes first because the driver is constructed over *a.host.
    a.host = std::make_unique<AppMetronomeHost>(app);
    a.metronome =
        std::make_unique<MetronomeDriver>(*a.host, app.headless_audio ? AudioBackend::Synthetic : AudioBackend::Device);
    // The wire carries no sender the server vouches for: a message's own user name is taken as
    // its sender (the driver follows only states of the current room, never this user's own).
    app.room->feature_messages.push_back(
        [&app](const rm::MessagePayload& message) { return take_metronome_message(app, message); });
  }
  return *a.metronome;
}

void metronome_step(app::PdfViewerApp& app, platform::shell::Frame&, app::AppServices&) {
  // The host's settings come from the history, so without one the driver is neither built from
  // here nor advanced.
  if (!app.history) return;
  metronome(app).metronome_frame();
}

// The result tells whether the message was taken: a MetronomeMute fails the first two tests, is
// ingested by the third and gives true, while another kind gives false without building the
// driver.
bool take_metronome_message(app::PdfViewerApp& app, const rm::MessagePayload& message) {
  if (const auto* s = std::get_if<rm::MetronomeState>(&message)) {
    metronome(app).ingest_metronome_state(*s, s->user);
  } else if (const auto* p = std::get_if<rm::MetronomePulse>(&message)) {
    metronome(app).ingest_metronome_pulse(*p, p->user);
  } else if (const auto* m = std::get_if<rm::MetronomeMute>(&message)) {
    metronome(app).ingest_metronome_mute(*m, m->user);
  } else {
    return false;
  }
  return true;
}

}  // namespace client::audio
