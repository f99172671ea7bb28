/*
 * Binds the metronome, the speed trap, hands-free page turning and the acoustic listener to the
 * application. For each, a Deps function bundles borrowed pointers with a host object; the
 * pointers are fixed when the bundle is built, while the host keeps a reference to the application
 * and looks its state up at every call. The seed functions set up the two page-turning aids, and
 * the frame functions then run them, skipping the work when the part that holds their state is
 * missing.
 */
#include "client/src/app/practice_calls.hpp"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>
#include <utility>

#include "client/src/app/app.hpp"
#include "client/src/app/modals_calls.hpp"
#include "client/src/board/board_tools_state.hpp"
#include "client/src/app/board_calls.hpp"
#include "client/src/ui/toolbar/bars_state.hpp"
#include "client/src/ui/chrome/chrome_state.hpp"
#include "client/src/app/preferences_calls.hpp"
#include "client/src/app/ticks_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/instrument_frame/instrument_tools_state.hpp"
#include "client/src/app/audio_takes_calls.hpp"
#include "client/src/app/documents_calls.hpp"
#include "client/src/app/hidden_bars_calls.hpp"
#include "client/src/app/overlays_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/board/board_state.hpp"
#include "client/src/history/history.hpp"
#include "client/src/practice/metronome.hpp"
#include "client/src/practice/speed_trap.hpp"
#include "client/src/sync/room_session.hpp"

namespace client::app::practice_calls {

namespace {

namespace rm = shared::room_messages;

// Null outside a room, which the callers use as their test for being in one. The pointer goes into
// the application's mode and is good only until the mode changes.
const mode::Room* room_of(const PdfViewerApp& app) { return std::get_if<mode::Room>(&app.mode); }

// What the metronome reaches of the application; the head tempo's nods come from the camera's hub.
class AppMetronomeHost : public audio::MetronomeHost {
 public:
  explicit AppMetronomeHost(PdfViewerApp& app) : app_(app) {}
  // Hands out the live settings, so a change made through the reference is in the configuration at
  // once but is stored only by save_settings(). Both need the history to exist.
  shared::metronome::MetronomeConfig& settings() override { return app_.history->config.metronome; }
  void save_settings() override { app_.history->save(); }
  std::string username() override { return app_.local_user(); }
  std::optional<std::string> room_code() override {
    if (const auto* r = room_of(app_)) return r->code;
    return std::nullopt;
  }
  bool is_room_host() override {
    const auto* r = room_of(app_);
    return r && r->hosted;
  }
  std::optional<std::string> room_host_user() override { return rooms::room_host(app_); }
  // Needs a room session object whatever the mode is, since it is dereferenced without a test; the
  // same goes for send_message.
  bool room_connected() override { return sync::connected(*app_.room); }
  void send(const rm::MetronomePulse& m) override { send_message(m); }
  void send(const rm::MetronomeState& m) override { send_message(m); }
  void send(const rm::MetronomeMute& m) override { send_message(m); }
  void stop_ruler_click_track() override {
    // The ruler's player belongs to the board's tools, so before those are made there is no click
    // track to stop.
    if (app_.board->tools) app_.board->tools->instruments->ruler_playback.stop();
  }
  void toast(const std::string& text) override { app_.toast(text); }
  std::vector<shared::metronome::HeadGesture> take_head_steps() override {
    // The camera's hub is reached through the toolbar's state. Without the bars there are no nods
    // to report, and the two setters below drop their values.
    if (!app_.bars) return {};
    return hands_free::of(app_).hub().take_head_steps();
  }
  void set_head_params(const shared::metronome::HeadParams& p) override {
    if (app_.bars) hands_free::of(app_).hub().set_head_params(::client::hands_free::hub::nod_params(p));
  }
  void set_head_tempo(bool on) override {
    if (app_.bars) hands_free::of(app_).hub().set_head_tempo(on);
  }
  bool prefs_metronome_page_open() override { return hands_free::metronome_page_open(app_); }
  void request_frame_within_ms(std::uint32_t ms) override {
    // The handle can be unset, in which case the request is dropped.
    if (app_.repaint) app_.repaint.request_repaint_after(std::chrono::milliseconds(ms));
  }

 private:
  template <class M>
  void send_message(const M& m) {
    // Wraps each of the three message types in the one payload type the room connection takes, so
    // the send overloads share this path.
    sync::send_to_room(*app_.room, rm::MessagePayload{m});
  }
  PdfViewerApp& app_;
};

}  // namespace

namespace {

// The application as the metronome sees it.
class AppMetronome final : public practice::metronome::Host {
 public:
  explicit AppMetronome(PdfViewerApp& app) : app_(app) {}
  std::unique_ptr<audio::MetronomeHost> make_host() const override { return std::make_unique<AppMetronomeHost>(app_); }
  bool synthetic() const override { return app_.audio_output_mode == 1; }
  // Tells the metronome whether the settings can be asked for: settings() and save_settings() on
  // the other host dereference this same pointer.
  bool settings_read() const override { return app_.history != nullptr; }

 private:
  PdfViewerApp& app_;
};

// The application as the speed trap sees it.
class AppSpeedTrap final : public practice::speed_trap::Host {
 public:
  explicit AppSpeedTrap(PdfViewerApp& app) : app_(app) {}
  std::string document() const override {
    // Empty both when no document is open and when the open one has no path.
    return app_.document && app_.document->path ? app_.document->path->string() : std::string();
  }
  bool following_presenter() const override { return app_.rooms->presenter.follow.following; }
  std::vector<::client::rooms::comments::ShownComment> shown_comments() const override {
    return rooms::shown_comments(app_);
  }
  std::string viewer() const override { return rooms::comment_viewer(app_).identity(); }
  void note_rush(std::string comment_id, double at) const override {
    overlays::note_rush(app_, std::move(comment_id), at);
  }
  audio::AudioBackend backend() const override { return audio_takes::backend_of(app_); }

 private:
  PdfViewerApp& app_;
};

}  // namespace

// The room pointer is the one held at this moment; a bundle kept across a change of room would
// still point at the former one.
practice::metronome::Deps metronome_deps(PdfViewerApp& app) {
  return {.host = std::make_shared<const AppMetronome>(app), .room = app.room.get()};
}

// Gives the driver lookup a fresh bundle on each call, so it sees the present room; the
// application's audio state must exist.
audio::MetronomeDriver& metronome(PdfViewerApp& app) { return practice::metronome::driver(*app.audio, metronome_deps(app)); }

practice::speed_trap::Deps speed_trap_deps(PdfViewerApp& app) {
  return {.board = app.board.get(), .host = std::make_shared<const AppSpeedTrap>(app)};
}

}  // namespace client::app::practice_calls

namespace client::app::hands_free {

namespace hf = ::client::hands_free;

// The bars must exist. frame() tests for them first, while seed() and steer() leave that to their
// callers.
hf::HandsFree& of(PdfViewerApp& app) { return app.bars->toolbox.hands_free; }

namespace {

// The application as hands-free page turning sees it.
class AppHandsFree final : public practice::hands_free::Host {
 public:
  explicit AppHandsFree(PdfViewerApp& app) : app_(app) {}
  history::HistoryManager* history() const override { return app_.history.get(); }
  bool preferences_open() const override { return app_.ticks && app_.ticks->preferences_open; }
  void close_preferences() const override {
    if (app_.ticks) app_.ticks->preferences_open = false;
  }
  platform::shell::RepaintHandle repaint() const override { return app_.repaint; }

 private:
  PdfViewerApp& app_;
};

}  // namespace

practice::hands_free::Deps deps(PdfViewerApp& app) {
  return {.board = app.board.get(), .host = std::make_shared<const AppHandsFree>(app)};
}

bool metronome_page_open(const PdfViewerApp& app) {
  // The page number stays set while the window is closed, so the open flag has to be tested along
  // with it.
  return app.ticks && app.ticks->preferences_open && app.chrome &&
         app.chrome->preferences.page == static_cast<std::uint8_t>(preferences::PreferencesPage::Metronome);
}

// Call once both the bars and the history are there: one holds the state to fill, the other the
// stored gesture settings.
void seed(PdfViewerApp& app) { practice::hands_free::seed(of(app), app.history->config.hands_free.config); }

hf::CameraHandle no_camera(hf::GestureHub) { return hf::CameraHandle{}; }

void frame(PdfViewerApp& app, platform::shell::Frame& f, bool board_shown) {
  if (app.bars) practice::hands_free::frame(of(app), deps(app), f, board_shown);
}

std::optional<float> steer(PdfViewerApp& app, double now_s, std::span<const float> page_tops, float visible_top,
                           float offset, float viewport_height, float content_height) {
  return practice::hands_free::steer(of(app), now_s, page_tops, visible_top, offset, viewport_height, content_height);
}

}  // namespace client::app::hands_free

namespace client::app::acoustic {

namespace {

// The application as the listener sees it.
class AppListener final : public practice::acoustic::Host {
 public:
  explicit AppListener(PdfViewerApp& app) : app_(app) {}
  // With a value, its two numbers become the count-in's fields in the same order; without one, the
  // count-in shown is removed.
  void show_count_in(std::optional<std::array<double, 2>> at) const override {
    ui::chrome::ChromeState& c = *app_.chrome;
    if (at)
      c.count_in = ui::chrome::ChromeState::CountIn{(*at)[0], (*at)[1]};
    else
      c.count_in.reset();
  }
  std::uint64_t start_bar() const override {
    const ui::chrome::ChromeState& s = *app_.chrome;
    // A chosen bar counts only for the reading it was chosen in. If bar 12 was picked under
    // reading serial 4 and the serial is now 5, the answer is 1 and not 12.
    if (s.count_in_bar && s.count_in_bar_of == hidden_bars::reading_serial(app_)) return *s.count_in_bar;
    return 1;
  }
  history::HistoryManager* history() const override { return app_.history.get(); }
  std::shared_ptr<const std::vector<score_reader::notation::PageNotation>> reading() const override {
    return modals::score_reading(app_);
  }
  void read_score_in_view() const override { modals::read_score_in_view(app_); }
  bool preferences_open() const override { return app_.ticks && app_.ticks->preferences_open; }
  audio::AudioBackend backend() const override { return audio_takes::backend_of(app_); }

 private:
  PdfViewerApp& app_;
};

}  // namespace

// Several members point straight into the chrome state, and highlight_bar into the history's
// configuration, so those objects must stay in place while the bundle is in use. Without a history
// highlight_bar is null and stays null in this bundle, even if a history is made later.
practice::acoustic::Deps deps(PdfViewerApp& app) {
  ui::chrome::ChromeState& c = *app.chrome;
  return {.board = app.board.get(),
          .queue = app.commands.get(),
          .turning_enabled = &c.turning_enabled,
          .highlight_bar = app.history ? &app.history->config.acoustic_turn.highlight_bar : nullptr,
          .cued = &c.cued,
          .following_started = &c.following_started,
          .host = std::make_shared<const AppListener>(app)};
}

AcousticTurn* of(PdfViewerApp& app) {
  if (!app.chrome) return nullptr;
  // The chrome holds its page-turn services by a base type. The cast gives null when none are
  // installed or when they are of another kind, so callers must test the result.
  return dynamic_cast<AcousticTurn*>(app.chrome->page_turn.get());
}

// Needs the chrome, and should follow the making of the history and the bars: deps() takes its
// pointers now, and the toolbox's hub is passed along only if the bars exist. Calling it again
// replaces the installed listener with a new one.
void seed(PdfViewerApp& app) {
  std::optional<::client::acoustic_turn::ListenerHub> hub;
  if (app.bars) hub = app.bars->toolbox.hub;
  app.chrome->page_turn = std::make_shared<AcousticTurn>(deps(app), std::move(hub));
}

::client::acoustic_turn::StopFlag no_microphone(::client::acoustic_turn::ListenerHub) {
  // Each call makes a separate flag, so setting one does not touch another run's.
  return std::make_shared<std::atomic<bool>>(false);
}

void frame(PdfViewerApp& app, platform::shell::Frame& f, bool board_shown) {
  if (AcousticTurn* t = of(app)) practice::acoustic::frame(*t, f, board_shown);
}

std::optional<canvas::overlays::ListenerPage> listener_page(PdfViewerApp& app, std::uint16_t page) {
  const AcousticTurn* t = of(app);
  // No listener gives no value, the same type of answer the canvas gets for a page, so it needs no
  // separate test for a missing listener.
  if (!t) return std::nullopt;
  return practice::acoustic::listener_page(*t, page);
}

}  // namespace client::app::acoustic
