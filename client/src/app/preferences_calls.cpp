#include "client/src/app/preferences_calls.hpp"

#include "client/src/app/account_calls.hpp"
#include "client/src/app/app.hpp"
#include "client/src/app/chrome_calls.hpp"
#include "client/src/bars/bars_state.hpp"
#include "client/src/app/instrument_calls.hpp"
#include "client/src/app/rooms_calls.hpp"
#include "client/src/ticks/ticks_state.hpp"
#include "client/src/chrome/chrome_state.hpp"
#include "client/src/history/history.hpp"

namespace client::app::preferences {

namespace ia = instrument_steps::instrument_audition;

preferences_window::Deps deps(PdfViewerApp& app) {
  return {.history = [&app] { return app.history.get(); },
          .open = &app.ticks->preferences_open,
          .before_opening =
              [&app] {
                if (app.ticks->hooks.reset_preferences) app.ticks->hooks.reset_preferences();
              },
          .strip = &app.bars->toolbox.strip,
          .rails = app.rails.get(),
          .chrome = app.chrome.get(),
          .board = app.board.get(),
          .audio = app.audio.get(),
          .hands_free = &app.bars->toolbox.hands_free,
          .set_secondary_toolbar = [&app](std::size_t rail, bool shown) { (void)app.set_secondary_toolbar(rail, shown); },
          .set_instrument_profile =
              [&app](const shared::instrument_profile::InstrumentProfile& next) {
                account::set_instrument_profile(app, next);
              },
          .set_audition_enabled = [&app](bool on) { ia::set_audition_enabled(instrument_calls::deps(app), on); },
          .rebuild_audition = [&app] { ia::rebuild_audition(instrument_calls::deps(app)); },
          .retime_audition = [&app] { ia::retime_audition(instrument_calls::deps(app)); },
          .stand_reading = [&app] { return chrome::stand_reading(app); },
          .blocked_people_section = [&app] { rooms::blocked_people_section(app); },
          .key_rows = [&app] { return app.frame_slots.key_rows(); }};
}

bool is_open(const PdfViewerApp& app) { return app.ticks && app.ticks->preferences_open; }

void seed(PdfViewerApp& app) {
  ::client::ticks::TickHooks& hooks = app.ticks->hooks;
  // Ctrl+Shift+A: the camera's pause, or, with hands-free page turning off, how to turn it on.
  hooks.toggle_hands_free_pause = [&app](double now_s) {
    app.bars->toolbox.hands_free.toggle_pause(app.history->config.hands_free.enabled, now_s);
  };
  hooks.reset_preferences = [&app] {
    if (!app.chrome) return;
    app.chrome->preferences.gesture_peaks = {};
    app.chrome->preferences.head_peaks = {};
  };
}

}  // namespace client::app::preferences
